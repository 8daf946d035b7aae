#include "TextBoundaries.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace ui {

namespace {

bool isLineBreak(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator; }

// Where the pieces of `text` in `unit` start, in order, with 0 first and the length last.
QList<int> edgesOf(const QString& text, TextUnit unit)
{
    QList<int> edges{0};
    if (text.isEmpty())
        return edges;
    const int length = int(text.size());
    auto add = [&edges, length](qsizetype at) {
        if (at > edges.last() && at < length)
            edges << int(at);
    };
    switch (unit) {
    case TextUnit::Character:
    case TextUnit::WordStart:
    case TextUnit::WordEnd:
    case TextUnit::SentenceStart:
    case TextUnit::SentenceEnd: {
        const QTextBoundaryFinder::BoundaryType type = unit == TextUnit::Character ? QTextBoundaryFinder::Grapheme
                                                     : unit == TextUnit::WordStart || unit == TextUnit::WordEnd
                                                         ? QTextBoundaryFinder::Word
                                                         : QTextBoundaryFinder::Sentence;
        const QTextBoundaryFinder::BoundaryReasons wanted =
            unit == TextUnit::Character ? QTextBoundaryFinder::BoundaryReasons(~0)
            : unit == TextUnit::WordStart || unit == TextUnit::SentenceStart ? QTextBoundaryFinder::StartOfItem
                                                                             : QTextBoundaryFinder::EndOfItem;
        QTextBoundaryFinder finder(type, text);
        // The finder answers -1 past the last boundary.
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary())
            if (unit == TextUnit::Character || (finder.boundaryReasons() & wanted))
                add(at);
        break;
    }
    case TextUnit::LineStart:
    case TextUnit::Paragraph:
        for (int i = 0; i < length; ++i)
            if (isLineBreak(text[i]))
                add(i + 1);
        break;
    case TextUnit::LineEnd:
        for (int i = 0; i < length; ++i)
            if (isLineBreak(text[i]))
                add(i);
        break;
    case TextUnit::Whole: break;
    }
    edges << length;
    return edges;
}

} // namespace

QString textPiece(const QString& text, int offset, TextUnit unit, int step, int* start, int* end)
{
    *start = *end = -1;
    if (offset < 0 || offset > text.size() || text.isEmpty())
        return {};
    const QList<int> edges = edgesOf(text, unit);
    // The piece that starts at the last edge at or before the offset; at the end of the text no
    // character, but the last piece of any other unit, which the caret stands after.
    qsizetype i = std::upper_bound(edges.cbegin(), edges.cend(), offset) - edges.cbegin() - 1;
    if (unit != TextUnit::Character)
        i = std::min(i, edges.size() - 2);
    i += step;
    if (i < 0 || i + 1 >= edges.size())
        return {};
    *start = edges[i];
    *end = edges[i + 1];
    return text.mid(*start, *end - *start);
}

} // namespace ui
