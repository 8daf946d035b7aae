#include "AccessibleScope.h"
#include "PasteIntoPanes.h"
#include "controls/ControlsAccessibility.h"
#include "controls/TextPane.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>
#include <climits>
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

// A report's caret is its focus mark: it shows for Tab and once a key is pressed in the report,
// not where the program gave the report the focus nor after a click; a pane that can be typed in
// shows its caret however it got the focus.
TEST(TextPane, AReportsCaretShowsOnlyFromTheKeyboard)
{
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // a steady caret: no blink between the focus and the picture
    auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* report = new TextPane(&window);
    report->setGeometry(0, 40, 200, 100);
    report->setReadOnly(true);
    report->setPlainText(QStringLiteral("L'utente\nBA: 12,34\nNA: 5,67"));
    window.resize(220, 160);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    const QImage plain = report->viewport()->grab().toImage();
    // Whether the pane's pixels around its caret's place differ from the pane without the focus.
    const auto caretShows = [&] {
        QApplication::processEvents();
        const QImage now = report->viewport()->grab().toImage();
        const QRect at = report->cursorRect().adjusted(-2, 0, 2, 0) & now.rect();
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                if (now.pixel(x, y) != plain.pixel(x, y))
                    return true;
        return false;
    };

    report->setFocus();
    ASSERT_TRUE(report->hasFocus());
    EXPECT_FALSE(caretShows()) << "the focus given by the program";
    QTest::keyClick(report, Qt::Key_Down);
    EXPECT_TRUE(caretShows()) << "after a key";
    QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(report->textCursor().position(), 0);
    EXPECT_FALSE(caretShows()) << "after a click";
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(report->hasFocus());
    EXPECT_TRUE(caretShows()) << "reached by Tab";

    report->setReadOnly(false);
    before->setFocus();
    QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(report->hasFocus());
    EXPECT_TRUE(caretShows()) << "a pane that can be typed in, clicked";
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

// A report as a reader reads it: each character's box where it shows, on its own line, and the
// character under a point; the text line by line, each line with its line break; nothing written
// into it.
TEST(TextPane, AReportIsReadLineByLineWhereItShows)
{
    installControlsAccessibility();
    QWidget window;
    auto* report = new TextPane(&window);
    report->setReadOnly(true);
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    report->setGeometry(0, 0, 300, 200);
    const QStringList lines{QStringLiteral("Previsioni"), QStringLiteral("BA: 12 34 56"), QStringLiteral("NA: 5 67"),
                            QStringLiteral("RM: 8 90 1 2")};
    report->setPlainText(lines.join(u'\n'));
    window.resize(320, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(report);
    QAccessibleTextInterface* t = a->textInterface();
    ASSERT_TRUE(t);
    const QString all = report->toPlainText();
    ASSERT_EQ(t->characterCount(), all.size());
    const QRect view(report->viewport()->mapToGlobal(QPoint(0, 0)), report->viewport()->size());

    int lineStart = 0, previousTop = INT_MIN;
    for (int line = 0; line < lines.size(); ++line) {
        SCOPED_TRACE(line);
        for (const int offset : {lineStart, lineStart + 4}) {
            SCOPED_TRACE(offset);
            const QRect box = t->characterRect(offset);
            QTextCursor at(report->document());
            at.setPosition(offset);
            // Where the pane draws its caret before the character.
            EXPECT_EQ(box.topLeft(), report->viewport()->mapToGlobal(report->cursorRect(at).topLeft()));
            EXPECT_FALSE(box.isEmpty());
            EXPECT_TRUE(view.contains(box));
            EXPECT_EQ(t->offsetAtPoint(box.center()), offset);
        }
        const int top = t->characterRect(lineStart).top();
        EXPECT_GT(top, previousTop) << "a line's characters lie on an earlier line";
        previousTop = top;

        const int end = lineStart + int(lines[line].size()) + (line + 1 < lines.size() ? 1 : 0);
        const QString text = all.mid(lineStart, end - lineStart);
        int start = -1, stop = -1;
        EXPECT_EQ(t->textAtOffset(lineStart + 1, QAccessible::LineBoundary, &start, &stop), text);
        EXPECT_EQ(std::pair(start, stop), std::pair(lineStart, end));
        if (line > 0) {
            EXPECT_EQ(t->textAfterOffset(lineStart - 1, QAccessible::LineBoundary, &start, &stop), text);
            EXPECT_EQ(std::pair(start, stop), std::pair(lineStart, end));
        }
        lineStart = end;
    }
    // The end of the text stands on the last line; beside the text and past it, nothing.
    int start = -1, stop = -1;
    EXPECT_EQ(t->textAtOffset(all.size(), QAccessible::LineBoundary, &start, &stop), lines.last());
    EXPECT_TRUE(t->characterRect(all.size()).isEmpty());
    EXPECT_TRUE(t->characterRect(INT_MAX).isEmpty());
    EXPECT_EQ(t->offsetAtPoint(view.bottomRight() - QPoint(20, 20)), -1);

    QAccessibleEditableTextInterface* edit = a->editableTextInterface();
    ASSERT_TRUE(edit);
    edit->insertText(0, QStringLiteral("zzz"));
    edit->deleteText(0, 4);
    EXPECT_EQ(report->toPlainText(), all) << "a report was written into";
    report->setReadOnly(false);
    edit->replaceText(0, 4, QStringLiteral("P"));
    EXPECT_EQ(report->toPlainText(), all.mid(4).prepend(u'P'));
}

// A pane that wraps its lines is read by the lines it shows: a line of the text that takes two
// lines on screen is two lines, each from where it shows to where the next starts, and its
// characters' boxes stand on them. Neither a pane the keyboard cannot edit nor a disabled one is
// written into by any edit.
TEST(TextPane, APaneThatWrapsIsReadByTheLinesItShows)
{
    installControlsAccessibility();
    QWidget window;
    auto* notice = new TextPane(&window);
    notice->setReadOnly(true);
    notice->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QString first = QStringLiteral("Ruvello non garantisce vincite al gioco del Lotto: ogni previsione e' solo una stima");
    notice->setPlainText(first + QStringLiteral("\nfine"));
    notice->setGeometry(0, 0, 200, 200);
    window.resize(220, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(notice);
    QAccessibleTextInterface* t = a->textInterface();
    const QTextLayout* layout = notice->document()->firstBlock().layout();
    ASSERT_GE(layout->lineCount(), 2) << "the first line is not wrapped";
    const int second = layout->lineAt(1).textStart();
    int start = -1, end = -1;
    EXPECT_EQ(t->textAtOffset(0, QAccessible::LineBoundary, &start, &end), first.left(second));
    EXPECT_EQ(std::pair(start, end), std::pair(0, second));
    t->textAfterOffset(0, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(start, second);
    EXPECT_GT(t->characterRect(second).top(), t->characterRect(0).top());
    EXPECT_EQ(t->textAtOffset(int(first.size()) + 2, QAccessible::LineBoundary, &start, &end), QStringLiteral("fine"));

    const QString all = notice->toPlainText();
    QAccessibleEditableTextInterface* edit = a->editableTextInterface();
    for (const bool disabled : {false, true}) {
        notice->setReadOnly(!disabled);
        notice->setEnabled(!disabled);
        edit->insertText(0, QStringLiteral("X"));
        edit->deleteText(0, 3);
        edit->replaceText(0, -1, QStringLiteral("X"));
        a->setText(QAccessible::Value, QStringLiteral("X"));
        EXPECT_EQ(notice->toPlainText(), all) << (disabled ? "a disabled pane" : "a read-only pane") << " was written into";
    }
}

} // namespace
