#include "AccessibleScope.h"
#include "PasteIntoPanes.h"
#include "controls/TextPane.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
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

namespace {

// A read-only pane (a report) keeps a keyboard caret: the arrows move it line by line and a screen
// reader is told each move (Qt's text caret news, which its bridge turns into text-caret-moved);
// the keys type nothing, and Tab still leaves the pane.
TEST(TextPane, AReportKeepsACaretThatTheArrowsMove)
{
    testsupport::AccessibleScope heard;
    QWidget window;
    auto* report = new TextPane(&window);
    auto* next = new QLineEdit(&window);
    next->move(0, 200);
    report->setReadOnly(true);
    report->setPlainText(QStringLiteral("CONVERGENZE\nBA: 12,34\nNA: 5,67"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    report->setFocus();
    EXPECT_TRUE(report->isReadOnly());
    EXPECT_TRUE(report->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(report->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(report->textInteractionFlags() & Qt::TextEditable);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(report);
    ASSERT_TRUE(a->textInterface());
    EXPECT_TRUE(a->state().readOnly);

    report->moveCursor(QTextCursor::Start);
    for (const int line : {1, 2}) {
        heard.events.clear();
        QTest::keyClick(report, Qt::Key_Down);
        EXPECT_EQ(report->textCursor().blockNumber(), line);
        EXPECT_FALSE(heard.of(QAccessible::TextCaretMoved).empty()) << "line " << line;
        EXPECT_EQ(a->textInterface()->cursorPosition(), report->textCursor().position());
    }
    QTest::keyClick(report, Qt::Key_Up);
    EXPECT_EQ(report->textCursor().blockNumber(), 1);
    QTest::keyClick(report, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(report->textCursor().selectedText(), QStringLiteral("BA: 12,34"));

    QTest::keyClicks(report, QStringLiteral("x"));
    QTest::keyClick(report, Qt::Key_Delete);
    QTest::keyClick(report, Qt::Key_Return);
    EXPECT_EQ(report->toPlainText(), QStringLiteral("CONVERGENZE\nBA: 12,34\nNA: 5,67")) << "the report stays as it is";

    QTest::keyClick(report, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus()) << "Tab leaves the pane";
}

// A pane that can be typed in stays so; one made read-only and then editable again types again.
TEST(TextPane, AnEditablePaneStaysEditable)
{
    TextPane pane;
    EXPECT_TRUE(pane.textInteractionFlags() & Qt::TextEditable);
    pane.setReadOnly(true);
    pane.setReadOnly(false);
    EXPECT_EQ(pane.textInteractionFlags(), Qt::TextEditorInteraction);
}

} // namespace
