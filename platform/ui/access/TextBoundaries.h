#pragma once
#include <QAccessible>
#include <QList>
#include <QString>
#include <utility>

namespace ui {

// How assistive technologies cut a text into pieces. A word piece runs from the start of a word
// to the start of the next (WordStart: the word and the spaces after it) or from the end of a
// word to the end of the next (WordEnd: the spaces before a word and the word); sentences and
// lines alike. The text before the first edge belongs to the first piece.
enum class TextUnit { Character, WordStart, WordEnd, SentenceStart, SentenceEnd, LineStart, LineEnd, Paragraph, Whole };

// The piece of `text` in `unit` at `offset` (step 0), the one before it (-1) or the one after it
// (1), with where it starts and ends. `offset` runs from 0 to the length: at the length (the caret
// after the last character) no character stands, but the last word, sentence or line does. Where
// there is no such piece (an offset outside the text, a step past either end, an empty text) the
// answer is empty, its start and end -1. Lines are cut at line breaks ('\n' and U+2029), or where
// `lineStarts` says they start when it is given (the lines a box that wraps them shows).
QString textPiece(const QString& text, int offset, TextUnit unit, int step, int* start, int* end,
                  const QList<int>& lineStarts = {});

// The unit Qt's text interface means by `boundary`, as its AT-SPI bridge asks for it: a word,
// sentence or line from its start (AT-SPI's WORD_START: a word and the spaces after it, so that
// a reader moving word by word goes over the spaces too); no boundary is the whole text.
TextUnit unitOf(QAccessible::TextBoundaryType boundary);

// textPiece for a question of Qt's text interface: `offset` as Qt numbers it, -1 for the end of
// the text and -2 for the caret, which stands at `caret`.
QString accessibleTextPiece(const QString& text, int caret, int offset, QAccessible::TextBoundaryType boundary, int step,
                            int* start, int* end, const QList<int>& lineStarts = {});

// A range of a text `length` long asked for by an assistive technology, kept within the text and
// in order: an end before 0 (-1, "to the end") or past the text is the text's end, a start past
// the end is the end. Never an offset outside 0..length, whatever the numbers asked.
std::pair<int, int> rangeWithin(int start, int end, int length);

// The questions of Qt's text interface that the text alone answers, for a control read as a text
// (a field, the item a drop-down list shows, a pane): the text between two offsets and the piece
// at, before or after an offset, as above, and one run of attributes over the whole text, so that
// a screen reader that reads by runs reads the whole text.
class TextReadWhole : public QAccessibleTextInterface {
public:
    QString text(int start, int end) const override;
    QString attributes(int offset, int* start, int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;

protected:
    // The text a reader may read (none of a password field).
    virtual QString readableText() const = 0;
    // Where the lines start as the control shows them; none where they are the text's own,
    // between line breaks.
    virtual QList<int> lineStarts() const { return {}; }
};

} // namespace ui
