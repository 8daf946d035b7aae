#pragma once
// Pastes into text panes the ways a user pastes, and the window check: with data of no format on
// the clipboard (X11's while no program owns it), every text pane of a window is the program's
// own and takes nothing, and the program goes on.
#include "controls/TextPane.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pastetest {

// `data` on the clipboard, and on the selection where the platform has one, while this lives
// (nullptr: nothing at all); the clipboard is cleared afterwards.
class ClipboardHolds {
public:
    explicit ClipboardHolds(const std::function<QMimeData*()>& data)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(data());
        if (clipboard->supportsSelection())
            clipboard->setMimeData(data(), QClipboard::Selection);
    }
    ~ClipboardHolds()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        if (clipboard->supportsSelection())
            clipboard->clear(QClipboard::Selection);
    }
    ClipboardHolds(const ClipboardHolds&) = delete;
    ClipboardHolds& operator=(const ClipboardHolds&) = delete;
};

inline QMimeData* noFormat() { return new QMimeData; }

// Where the pane's text ends, in its viewport: a click or a drop there puts the cursor there.
inline QPoint endOfText(QPlainTextEdit* pane)
{
    QTextCursor end(pane->document());
    end.movePosition(QTextCursor::End);
    return pane->cursorRect(end).center();
}

struct Gesture {
    const char* name;
    std::function<void(QPlainTextEdit*)> send;
    bool pastesSelection = false; // rather than the clipboard
};

// Every way a user pastes into a pane. The middle click pastes the selection, which only some
// platforms have (X11 does, offscreen does not): elsewhere it pastes nothing.
inline const std::vector<Gesture>& gestures()
{
    static const std::vector<Gesture> all = {
        {"Ctrl+V", [](QPlainTextEdit* p) { QTest::keyClick(p, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QPlainTextEdit* p) { QTest::keyClick(p, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"middle click",
         [](QPlainTextEdit* p) { QTest::mouseClick(p->viewport(), Qt::MiddleButton, {}, endOfText(p)); }, true},
        {"context menu",
         [](QPlainTextEdit* p) {
             const std::unique_ptr<QMenu> menu(p->createStandardContextMenu());
             // Only an editable pane's menu has the action; the user can pick it only when enabled.
             auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
             if (paste && paste->isEnabled())
                 paste->trigger();
         }},
        {"drop",
         [](QPlainTextEdit* p) {
             const QMimeData* data = QGuiApplication::clipboard()->mimeData();
             if (!data)
                 return; // a drag always carries data
             // As a drag manager delivers it: the drop goes where the entering drag was taken,
             // and a refused drag only leaves.
             const QPoint at = endOfText(p);
             QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(p->viewport(), &enter);
             if (enter.isAccepted()) {
                 QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                 QApplication::sendEvent(p->viewport(), &drop);
             } else {
                 QDragLeaveEvent leave;
                 QApplication::sendEvent(p->viewport(), &leave);
             }
         }},
        {"paste()", [](QPlainTextEdit* p) { p->paste(); }},
    };
    return all;
}

// With data of no format on the clipboard, every gesture into every text pane of `window`
// leaves its text as it was; each pane is the program's TextPane.
inline void expectPanesIgnoreAnEmptyClipboard(QWidget* window)
{
    ASSERT_TRUE(window);
    const QPointer<QWidget> alive(window);
    const QList<QPlainTextEdit*> panes = window->findChildren<QPlainTextEdit*>();
    ASSERT_FALSE(panes.isEmpty()) << "no text pane in " << window->metaObject()->className();
    const ClipboardHolds empty(noFormat);
    for (QPlainTextEdit* pane : panes) {
        SCOPED_TRACE(pane->objectName().toStdString());
        EXPECT_TRUE(qobject_cast<TextPane*>(pane)) << "a text pane without the paste guard";
        const QString before = pane->toPlainText();
        for (const Gesture& g : gestures()) {
            g.send(pane);
            ASSERT_TRUE(alive) << g.name;
            EXPECT_EQ(pane->toPlainText(), before) << g.name;
        }
    }
}

} // namespace pastetest
