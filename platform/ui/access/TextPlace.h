#pragma once

class QPlainTextEdit;

namespace ui {

// Where the user stands in a text pane: its selection (the cursor when nothing is selected) and
// how far it is scrolled. A window that shows a text again takes its place back with it.
struct TextPlace {
    int anchor = 0;
    int position = 0;
    int vScroll = 0;
    int hScroll = 0;
};
TextPlace textPlace(const QPlainTextEdit* pane);
// Puts the pane back at `place`, once it shows the text it showed there (a place beyond the text
// is kept within it).
void setTextPlace(QPlainTextEdit* pane, const TextPlace& place);

} // namespace ui
