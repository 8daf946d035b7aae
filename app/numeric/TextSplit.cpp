/*
 * Cuts a text at a separator. Both functions must agree on the number of pieces, since splitText
 * reserves by countPieces and cAIFunctions::StrToDblArray sizes its array with it.
 */
#include "TextSplit.h"

DynArray<QString> splitText(const QString& text, const QString& sep)
{
    DynArray<QString> out(std::vector<QString>{});
    if (text.isEmpty())
        return out;
    std::vector<QString>& v = out.values();
    if (sep.isEmpty()) {
        v.push_back(text);
        return out;
    }
    v.reserve(size_t(countPieces(text, sep)));
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(sep, from, Qt::CaseSensitive);
        if (at < 0) {
            v.push_back(text.mid(from));
            break;
        }
        v.push_back(text.mid(from, at - from));
        // Skips the whole separator, so "a;;b;" gives "a", "", "b" and "".
        from = at + sep.size();
    }
    return out;
}

qint32 countPieces(const QString& text, const QString& sep)
{
    if (text.isEmpty())
        return 0;
    if (sep.isEmpty())
        return 1;
    qint32 n = 1;
    for (qsizetype at = text.indexOf(sep); at >= 0; at = text.indexOf(sep, at + sep.size()))
        ++n;
    return n;
}
