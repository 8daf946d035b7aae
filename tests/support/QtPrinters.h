#pragma once
// How a failed check shows Qt's texts: as quoted text, not as the bytes of each character. The
// build puts this header in front of every test source, so that GoogleTest finds the printers
// wherever a text or a list of texts is compared.
#include <QString>
#include <QStringList>
#include <ostream>

// "text", with the quote, the backslash and the characters below a blank written as escapes,
// line ends included ("a\r\nb").
inline void PrintTo(const QString& text, std::ostream* os)
{
    QString shown;
    shown.reserve(text.size() + 2);
    shown += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': shown += QStringLiteral("\\\""); break;
        case u'\\': shown += QStringLiteral("\\\\"); break;
        case u'\r': shown += QStringLiteral("\\r"); break;
        case u'\n': shown += QStringLiteral("\\n"); break;
        case u'\t': shown += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                shown += c;
        }
    }
    shown += u'"';
    *os << shown.toStdString();
}

// { "a", "b" }: every text of the list, however many.
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *os << (i ? ", " : " ");
        PrintTo(texts[i], os);
    }
    *os << (texts.isEmpty() ? "}" : " }");
}
