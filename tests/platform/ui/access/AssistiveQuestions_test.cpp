// What the program answers an assistive technology's questions before Qt's AT-SPI bridge does.
#include "ui/access/AssistiveQuestions.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/GridViewAccessible.h"
#include "ui/access/TextBoundaries.h"

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <climits>
#include <gtest/gtest.h>

using ui::AssistiveAnswer;
using ui::answerAssistiveQuestion;

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kTable = QStringLiteral("org.a11y.atspi.Table");
const QString kText = QStringLiteral("org.a11y.atspi.Text");

QAccessibleInterface* read(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

AssistiveAnswer ask(QObject* o, const QString& in, const char* method, const QVariantList& arguments = {})
{
    return answerAssistiveQuestion(read(o), in, QString::fromLatin1(method), arguments);
}

void expectValues(const AssistiveAnswer& a, const QVariantList& values)
{
    EXPECT_EQ(a.kind, AssistiveAnswer::Values);
    EXPECT_EQ(a.values, values);
}

// A grid of 3 columns and 4 rows, read as the program reads it: column titles first.
struct Grid {
    Grid()
    {
        QAccessible::installFactory(ui::GridViewAccessibleFactory);
        for (int c = 0; c < 3; ++c) {
            ui::GridColumn column;
            column.header = QStringLiteral("C%1").arg(c + 1);
            column.width = 40;
            view.grid()->addColumn(column);
        }
        for (int r = 0; r < 4; ++r) {
            const int row = view.grid()->addRow(); // counted from 1, as its columns
            for (int c = 1; c <= 3; ++c)
                view.grid()->setCellText(row, c, QStringLiteral("%1.%2").arg(row).arg(c));
        }
        view.resize(200, 200);
        view.show();
    }
    ~Grid() { QAccessible::removeFactory(ui::GridViewAccessibleFactory); }
    int indexOf(int row, int column) const
    {
        QAccessibleInterface* t = read(const_cast<ui::GridView*>(&view));
        return t->indexOfChild(t->tableInterface()->cellAt(row, column));
    }
    ui::GridView view;
};

} // namespace

// A child past either end is none, without asking the object (Qt's scroll area reads its list
// of children unchecked).
TEST(AssistiveQuestions, AChildOutsideTheChildrenIsNone)
{
    QScrollArea area;
    area.setWidget(new QWidget);
    area.show();
    const int count = read(&area)->childCount();
    ASSERT_GT(count, 0);
    for (int index : {-1, count, count + 1, INT_MAX})
        EXPECT_EQ(ask(&area, kAccessible, "GetChildAtIndex", {index}).kind, AssistiveAnswer::NoObject) << index;
    EXPECT_EQ(ask(&area, kAccessible, "GetChildAtIndex", {count - 1}).kind, AssistiveAnswer::PassToQt);
}

// Every cell answers its own row and column by its place among the children, the last row's
// too; a place that holds no cell (a column title, past the end) answers none.
TEST(AssistiveQuestions, ACellIsFoundByItsPlaceAsTheGridNumbersIt)
{
    Grid g;
    g.view.selectionModel()->select(g.view.grid()->index(3, 2), QItemSelectionModel::Select);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int i = g.indexOf(r, c);
            ASSERT_EQ(i, (r + 1) * 3 + c);
            expectValues(ask(&g.view, kTable, "GetRowColumnExtentsAtIndex", {i}), {true, r, c, 1, 1, r == 3 && c == 2});
            expectValues(ask(&g.view, kTable, "GetRowAtIndex", {i}), {r});
            expectValues(ask(&g.view, kTable, "GetColumnAtIndex", {i}), {c});
        }
    }
    for (int i : {-1, 0, 2, 15, INT_MAX}) {
        expectValues(ask(&g.view, kTable, "GetRowColumnExtentsAtIndex", {i}), {false, -1, -1, -1, -1, false});
    }
    expectValues(ask(&g.view, kTable, "GetRowAtIndex", {15}), {-1});
}

// A row or a column outside the table names no cell: nothing is selected there, it has no
// extent, no index, no header and no description.
TEST(AssistiveQuestions, ARowOrAColumnOutsideTheTableHoldsNothing)
{
    Grid g;
    const QList<QPair<int, int>> outside = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MAX, INT_MAX}};
    for (const auto& [r, c] : outside) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(r).arg(c).toStdString());
        expectValues(ask(&g.view, kTable, "IsSelected", {r, c}), {false});
        expectValues(ask(&g.view, kTable, "GetIndexAt", {r, c}), {-1});
        expectValues(ask(&g.view, kTable, "GetRowExtentAt", {r, c}), {0});
        expectValues(ask(&g.view, kTable, "GetColumnExtentAt", {r, c}), {0});
        EXPECT_EQ(ask(&g.view, kTable, "GetAccessibleAt", {r, c}).kind, AssistiveAnswer::NoObject);
    }
    for (int r : {-5, -1, 4, INT_MAX}) {
        expectValues(ask(&g.view, kTable, "GetRowDescription", {r}), {QString()});
        EXPECT_EQ(read(&g.view)->tableInterface()->rowDescription(r), QString()) << r;
        EXPECT_EQ(ask(&g.view, kTable, "GetRowHeader", {r}).kind, AssistiveAnswer::NoObject) << r;
    }
    expectValues(ask(&g.view, kTable, "GetColumnDescription", {3}), {QString()});
    EXPECT_EQ(ask(&g.view, kTable, "IsSelected", {3, 2}).kind, AssistiveAnswer::PassToQt);
    EXPECT_EQ(read(&g.view)->tableInterface()->rowDescription(3), QStringLiteral("4"));
}

// The boxes of a range are those of its characters, however far past the text its end is named.
TEST(AssistiveQuestions, ARangesBoxEndsWithTheText)
{
    QWidget window;
    auto* field = new QLineEdit(QStringLiteral("30/12/2025"), &window);
    field->setGeometry(10, 20, 200, 30);
    window.show();
    QAccessibleTextInterface* x = read(field)->textInterface();
    QRect whole;
    for (int i = 0; i < 10; ++i)
        whole |= x->characterRect(i);
    ASSERT_FALSE(whole.isEmpty());
    for (int end : {10, -1, 11, INT_MAX})
        expectValues(ask(field, kText, "GetRangeExtents", {0, end, 0}), {whole.x(), whole.y(), whole.width(), whole.height()});
    // In the coordinates of the field's parent.
    const QRect inParent = whole.translated(-window.mapToGlobal(QPoint(0, 0)));
    expectValues(ask(field, kText, "GetRangeExtents", {-3, INT_MAX, 2}), {inParent.x(), inParent.y(), inParent.width(), inParent.height()});
    expectValues(ask(field, kText, "GetRangeExtents", {INT_MAX, INT_MAX, 0}), {-1, -1, 0, 0});
}

// Words, sentences and lines are cut from their start or from their end as AT-SPI asks, which
// Qt's bridge cannot tell apart; characters are the field's own.
TEST(AssistiveQuestions, APieceOfTextIsCutFromTheStartOrTheEndAsAsked)
{
    QLineEdit field(QStringLiteral("uno  due tre"));
    const struct {
        const char* method;
        int offset, boundary;
        const char* piece;
        int start, end;
    } cases[] = {
        {"GetTextAtOffset", 4, 1, "uno  ", 0, 5},     {"GetTextAtOffset", 4, 2, "  due", 3, 8},
        {"GetTextAfterOffset", 0, 1, "due ", 5, 9},   {"GetTextAfterOffset", 0, 2, "  due", 3, 8},
        {"GetTextBeforeOffset", 12, 1, "due ", 5, 9}, {"GetTextAtOffset", 12, 2, " tre", 8, 12},
        {"GetTextAtOffset", 12, 3, "uno  due tre", 0, 12}, {"GetTextAtOffset", 0, 6, "uno  due tre", 0, 12},
        {"GetTextAtOffset", 13, 1, "", -1, -1},       {"GetTextAfterOffset", INT_MAX, 2, "", -1, -1},
        {"GetTextAtOffset", 4, 0, " ", 4, 5},         {"GetTextAtOffset", 12, 0, "", -1, -1},
        {"GetTextAtOffset", -1, 0, "", -1, -1},       {"GetTextBeforeOffset", 12, 0, "e", 11, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.offset) + " " + std::to_string(c.boundary));
        expectValues(ask(&field, kText, c.method, {c.offset, c.boundary}), {QString::fromLatin1(c.piece), c.start, c.end});
    }
    EXPECT_EQ(ask(&field, kText, "GetTextAtOffset", {0, 7}).kind, AssistiveAnswer::PassToQt) << "no such boundary kind";
}

// Lines are cut at line breaks, but in a box that wraps them, where the box wraps them (which the
// box alone knows).
TEST(AssistiveQuestions, ABoxThatWrapsItsLinesCutsThemItself)
{
    QPlainTextEdit report(QStringLiteral("uno\ndue"));
    report.setLineWrapMode(QPlainTextEdit::NoWrap);
    expectValues(ask(&report, kText, "GetTextAtOffset", {1, 5}), {QStringLiteral("uno\n"), 0, 4});
    expectValues(ask(&report, kText, "GetTextAtOffset", {5, 6}), {QStringLiteral("\ndue"), 3, 7});
    report.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    for (int boundary : {5, 6}) {
        EXPECT_EQ(ask(&report, kText, "GetTextAtOffset", {1, boundary}).kind, AssistiveAnswer::PassToQt) << boundary;
        for (int offset : {-1, 8, INT_MAX})
            expectValues(ask(&report, kText, "GetTextAfterOffset", {offset, boundary}), {QString(), -1, -1});
    }
    expectValues(ask(&report, kText, "GetTextAtOffset", {1, 1}), {QStringLiteral("uno\n"), 0, 4});
}

// The text between two offsets ends with the text; a character's box is asked only where a
// character or the caret stands.
TEST(AssistiveQuestions, TextAndBoxesEndWithTheText)
{
    QLineEdit field(QStringLiteral("uno  due tre"));
    for (const auto& [start, end, text] : {std::tuple{0, -1, "uno  due tre"}, std::tuple{0, INT_MAX, "uno  due tre"},
                                           std::tuple{9, INT_MAX, "tre"}, std::tuple{-5, 3, "uno"},
                                           std::tuple{INT_MAX, INT_MAX, ""}, std::tuple{5, 2, ""}})
        expectValues(ask(&field, kText, "GetText", {start, end}), {QString::fromLatin1(text)});
    for (int offset : {-1, 13, INT_MAX})
        expectValues(ask(&field, kText, "GetCharacterExtents", {offset, 0}), {-1, -1, 0, 0});
    for (int offset : {0, 12})
        EXPECT_EQ(ask(&field, kText, "GetCharacterExtents", {offset, 0}).kind, AssistiveAnswer::PassToQt) << offset;
}

// While a modal box shows, what a click or a key would change in a window it blocks is refused
// over AT-SPI as well; the box itself, and the window once the box is gone, are served.
TEST(AssistiveQuestions, AWindowAModalBoxBlocksTakesNoChange)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Chiudi finestre"));
    auto* field = new QLineEdit(QStringLiteral("30/12/2025"));
    layout->addWidget(button);
    layout->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    const struct {
        QObject* object;
        const char* in;
        const char* method;
        QVariantList refusal;
    } changes[] = {
        {button, "org.a11y.atspi.Action", "DoAction", {false}},
        {button, "org.a11y.atspi.Component", "GrabFocus", {false}},
        {field, "org.a11y.atspi.EditableText", "SetTextContents", {false}},
        {field, "org.a11y.atspi.EditableText", "InsertText", {false}},
        {field, "org.a11y.atspi.EditableText", "DeleteText", {false}},
        {field, "org.a11y.atspi.EditableText", "CutText", {false}},
        {field, "org.a11y.atspi.EditableText", "PasteText", {false}},
        {field, "org.a11y.atspi.Text", "SetSelection", {false}},
        {field, "org.a11y.atspi.Text", "AddSelection", {false}},
        {field, "org.a11y.atspi.Text", "RemoveSelection", {false}},
        {field, "org.a11y.atspi.Text", "SetCaretOffset", {false}},
        {button, "org.a11y.atspi.Value", "SetCurrentValue", {}},
        {button, "org.a11y.atspi.Table", "AddRowSelection", {false}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.method);
        expectValues(ask(c.object, QString::fromLatin1(c.in), c.method, {0}), c.refusal);
    }
    EXPECT_EQ(ask(ok, QStringLiteral("org.a11y.atspi.Action"), "DoAction", {0}).kind, AssistiveAnswer::PassToQt);
    EXPECT_EQ(ask(button, QStringLiteral("org.a11y.atspi.Action"), "GetName", {0}).kind, AssistiveAnswer::PassToQt);
    box.hide();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(ask(c.object, QString::fromLatin1(c.in), c.method, {0}).kind, AssistiveAnswer::PassToQt);
    }
}
