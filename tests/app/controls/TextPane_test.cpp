#include "PasteIntoPanes.h"
#include "controls/TextPane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using pastetest::ClipboardHolds;
using pastetest::Gesture;

namespace {

QMimeData* text()
{
    auto* data = new QMimeData;
    data->setText(QStringLiteral("XYZ"));
    return data;
}

QMimeData* nothing() { return nullptr; }

// Each way of pasting, with each kind of clipboard: data of no format and no data at all paste
// nothing and the program goes on; text pastes at the cursor as a plain pane pastes it.
TEST(TextPane, PastesTextAndNothingFromAClipboardWithoutData)
{
    struct Clipboard {
        const char* name;
        QMimeData* (*data)();
        bool holdsText;
    };
    const Clipboard clipboards[] = {
        {"data of no format", pastetest::noFormat, false},
        {"no data", nothing, false},
        {"text", text, true},
    };
    // Without a selection the middle click has nothing to paste, text or not.
    const bool selection = QGuiApplication::clipboard()->supportsSelection();
    for (const Gesture& g : pastetest::gestures()) {
        for (const Clipboard& c : clipboards) {
            SCOPED_TRACE(std::string(g.name) + ", " + c.name);
            TextPane pane;
            pane.setPlainText(QStringLiteral("abc"));
            pane.moveCursor(QTextCursor::End);
            pane.show();
            const ClipboardHolds holds(c.data);
            EXPECT_EQ(pane.canPaste(), c.holdsText);
            g.send(&pane);
            const bool pastes = c.holdsText && (selection || !g.pastesSelection);
            EXPECT_EQ(pane.toPlainText(), pastes ? QStringLiteral("abcXYZ") : QStringLiteral("abc"));
        }
    }
}

} // namespace
