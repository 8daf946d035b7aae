#include "TextPlace.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

namespace ui {

TextPlace textPlace(const QPlainTextEdit* pane)
{
    const QTextCursor cursor = pane->textCursor();
    return {cursor.anchor(), cursor.position(), pane->verticalScrollBar()->value(),
            pane->horizontalScrollBar()->value()};
}

void setTextPlace(QPlainTextEdit* pane, const TextPlace& place)
{
    QTextCursor cursor(pane->document());
    const int end = std::max(0, pane->document()->characterCount() - 1);
    cursor.setPosition(std::clamp(place.anchor, 0, end));
    cursor.setPosition(std::clamp(place.position, 0, end), QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    // After the cursor, which scrolls to itself.
    pane->verticalScrollBar()->setValue(place.vScroll);
    pane->horizontalScrollBar()->setValue(place.hScroll);
}

} // namespace ui
