#pragma once
#include <QString>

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
// answer is empty, its start and end -1. Lines are cut at line breaks ('\n' and U+2029).
QString textPiece(const QString& text, int offset, TextUnit unit, int step, int* start, int* end);

} // namespace ui
