#include "TextBoundaries.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace ui {

namespace {

bool isLineBreak(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator; }

// Where the pieces of `text` in `unit` start, in order, with 0 first and the length last.
QList<int> edgesOf(const QString& text, TextUnit unit, const QList<int>& lineStarts)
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
        if (!lineStarts.isEmpty()) {
            for (const int at : lineStarts)
                add(at);
            break;
        }
        [[fallthrough]];
    case TextUnit::Paragraph:
        for (int i = 0; i < length; ++i)
            if (isLineBreak(text[i]))
                add(i + 1);
        break;
    case TextUnit::LineEnd:
        // A shown line ends before the line break that ends it, or where the next one starts.
        for (const int at : lineStarts)
            if (at > 0 && at <= length)
                add(isLineBreak(text[at - 1]) ? at - 1 : at);
        for (int i = 0; lineStarts.isEmpty() && i < length; ++i)
            if (isLineBreak(text[i]))
                add(i);
        break;
    case TextUnit::Whole: break;
    }
    edges << length;
    return edges;
}

} // namespace

QString textPiece(const QString& text, int offset, TextUnit unit, int step, int* start, int* end, const QList<int>& lineStarts)
{
    *start = *end = -1;
    if (offset < 0 || offset > text.size() || text.isEmpty())
        return {};
    const QList<int> edges = edgesOf(text, unit, lineStarts);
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

TextUnit unitOf(QAccessible::TextBoundaryType boundary)
{
    switch (boundary) {
    case QAccessible::CharBoundary: return TextUnit::Character;
    case QAccessible::WordBoundary: return TextUnit::WordStart;
    case QAccessible::SentenceBoundary: return TextUnit::SentenceStart;
    case QAccessible::ParagraphBoundary: return TextUnit::Paragraph;
    case QAccessible::LineBoundary: return TextUnit::LineStart;
    case QAccessible::NoBoundary: return TextUnit::Whole;
    }
    return TextUnit::Whole;
}

QString accessibleTextPiece(const QString& text, int caret, int offset, QAccessible::TextBoundaryType boundary, int step,
                            int* start, int* end, const QList<int>& lineStarts)
{
    if (offset == -1)
        offset = int(text.size());
    else if (offset == -2)
        offset = caret;
    return textPiece(text, offset, unitOf(boundary), step, start, end, lineStarts);
}

std::pair<int, int> rangeWithin(int start, int end, int length)
{
    if (end < 0 || end > length)
        end = length;
    start = std::clamp(start, 0, end);
    return {start, end};
}

QString TextReadWhole::text(int start, int end) const
{
    const QString all = readableText();
    const auto [from, to] = rangeWithin(start, end, int(all.size()));
    return all.mid(from, to - from);
}

QString TextReadWhole::attributes(int, int* start, int* end) const
{
    *start = 0;
    *end = characterCount();
    return {};
}

QString TextReadWhole::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    return accessibleTextPiece(readableText(), cursorPosition(), offset, boundary, 0, start, end, lineStarts());
}

QString TextReadWhole::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    return accessibleTextPiece(readableText(), cursorPosition(), offset, boundary, -1, start, end, lineStarts());
}

QString TextReadWhole::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    return accessibleTextPiece(readableText(), cursorPosition(), offset, boundary, 1, start, end, lineStarts());
}

} // namespace ui
