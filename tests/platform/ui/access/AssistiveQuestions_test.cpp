// What the program answers an assistive technology's questions before Qt's AT-SPI bridge does.
#include "ui/access/AssistiveQuestions.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/GridViewAccessible.h"
#include "ui/access/TextBoundaries.h"

#include <QAccessible>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using ui::AssistiveAnswer;
using ui::answerAssistiveMessage;
using ui::answerAssistiveQuestion;

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kTable = QStringLiteral("org.a11y.atspi.Table");
const QString kText = QStringLiteral("org.a11y.atspi.Text");

// Qt keeps one interface for each object and owns it, so callers here do not delete what they get.
QAccessibleInterface* read(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Goes straight to the question, without the check of arguments against a declared interface that
// message() adds. That is why tests using it may pass a plain int where the bus would carry an
// unsigned one.
AssistiveAnswer ask(QObject* o, const QString& in, const char* method, const QVariantList& arguments = {})
{
    return answerAssistiveQuestion(read(o), in, QString::fromLatin1(method), arguments);
}

// Compares the kind as well as the values, because an error or a question passed on to Qt carries
// no values and could match an empty list. A mismatch prints the error and the first value.
void expectValues(const AssistiveAnswer& a, const QVariantList& values)
{
    EXPECT_EQ(a.kind, AssistiveAnswer::Values) << a.error.toStdString() << " " << a.values.value(0).toString().toStdString();
    EXPECT_EQ(a.values, values);
}

// Interfaces as Qt 6.4's bridge declares them in its introspection (a part of each).
const QString kDeclared = QString::fromLatin1(R"xml(
  <interface name="org.a11y.atspi.Accessible">
    <property access="read" type="s" name="Name"/><property access="read" type="s" name="Description"/>
    <property access="read" type="(so)" name="Parent">
      <annotation value="QSpiObjectReference" name="org.qtproject.QtDBus.QtTypeName"/>
    </property>
    <property access="read" type="i" name="ChildCount"/>
    <method name="GetChildAtIndex"><arg direction="in" type="i" name="index"/><arg direction="out" type="(so)"/></method>
    <method name="GetRole"><arg direction="out" type="u"/></method>
  </interface>
  <interface name="org.a11y.atspi.Application">
    <property access="read" type="s" name="ToolkitName"/><property access="readwrite" type="i" name="Id"/>
    <method name="GetLocale"><arg direction="in" type="u" name="lctype"/><arg direction="out" type="s"/></method>
  </interface>
  <interface name="org.a11y.atspi.Component">
    <method name="GetExtents"><arg direction="in" type="u"/><arg direction="out" type="(iiii)"/></method>
  </interface>
  <interface name="org.a11y.atspi.Text">
    <property access="read" type="i" name="CharacterCount"/><property access="read" type="i" name="CaretOffset"/>
    <method name="GetTextAtOffset">
      <arg direction="in" type="i" name="offset"/><arg direction="in" type="u" name="type"/>
      <arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/>
    </method>
    <method name="GetCharacterExtents">
      <arg direction="in" type="i" name="offset"/><arg direction="out" type="i" name="x"/>
      <arg direction="out" type="i" name="y"/><arg direction="out" type="i" name="width"/>
      <arg direction="out" type="i" name="height"/><arg direction="in" type="u" name="coordType"/>
    </method>
    <method name="GetAttributeRun">
      <arg direction="in" type="i" name="offset"/><arg direction="in" type="b" name="includeDefaults"/>
      <arg direction="out" type="a{ss}"/><arg direction="out" type="i"/><arg direction="out" type="i"/>
    </method>
  </interface>
  <interface name="org.a11y.atspi.EditableText">
    <method name="InsertText">
      <arg direction="in" type="i"/><arg direction="in" type="s"/><arg direction="in" type="i"/><arg direction="out" type="b"/>
    </method>
  </interface>
  <interface name="org.a11y.atspi.Value">
    <property access="read" type="d" name="MinimumValue"/><property access="readwrite" type="d" name="CurrentValue"/>
    <method name="SetCurrentValue"><arg direction="in" type="d" name="value"/></method>
  </interface>
)xml");

// The interfaces of kDeclared that `object` has.
ui::Declarations declaredFor(QObject* object)
{
    // The XML is parsed into one entry per interface, and only the entries that fit the object are
    // copied out.
    ui::Declarations all = ui::declaredInterfaces(kDeclared), some;
    QAccessibleInterface* a = read(object);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // Accessible and Component go to each object, the rest by its role or by the interfaces it
        // offers. The dot in ".Text" matters, since "EditableText" ends in "Text" too. Table is
        // not among the declarations, so message() treats it as unknown on any object.
        const bool has = it.key().endsWith(QLatin1String("Accessible"))
                      || (it.key().endsWith(QLatin1String("Application")) && a->role() == QAccessible::Application)
                      || it.key().endsWith(QLatin1String("Component"))
                      || (it.key().endsWith(QLatin1String(".Text")) && a->textInterface())
                      || (it.key().endsWith(QLatin1String("EditableText")) && a->editableTextInterface())
                      || (it.key().endsWith(QLatin1String("Value")) && a->valueInterface());
        if (has)
            some.insert(it.key(), it.value());
    }
    return some;
}

// Takes the path of a real bus message: the member and its arguments are first held against the
// object's declarations, and only then is the question answered.
AssistiveAnswer message(QObject* o, const char* in, const char* member, const QVariantList& arguments = {})
{
    return answerAssistiveMessage(read(o), declaredFor(o), QString::fromLatin1(in), QString::fromLatin1(member), arguments);
}

// Property values travel on the bus inside a variant. Set expects one and Get returns one, so
// tests wrap their plain values with this.
QVariant variant(const QVariant& v) { return QVariant::fromValue(QDBusVariant(v)); }

// A grid of 3 columns and 4 rows, read as the program reads it: column titles first.
struct Grid {
    Grid()
    {
        // Installed before anything asks for the view's interface. Qt remembers the interface it
        // first made for an object, so a later factory would come too late for this view.
        QAccessible::installFactory(ui::GridViewAccessibleFactory);
        for (int c = 0; c < 3; ++c) {
            ui::GridColumn column;
            column.header = QStringLiteral("C%1").arg(c + 1);
            column.width = 40;
            view.grid()->addColumn(column);
        }
        for (int r = 0; r < 4; ++r) {
            const int row = view.grid()->addRow(); // counted from 1, as its columns
            // Each cell's text names its own place, so row 2, column 3 holds "2.3".
            for (int c = 1; c <= 3; ++c)
                view.grid()->setCellText(row, c, QStringLiteral("%1.%2").arg(row).arg(c));
        }
        view.resize(200, 200);
        view.show();
    }
    // Factories are registered for the whole process; without this each grid built by a test would
    // leave one more behind.
    ~Grid() { QAccessible::removeFactory(ui::GridViewAccessibleFactory); }
    // Takes a row and a column counted from 0, as the accessible table counts them, although the
    // grid numbers its rows and columns from 1. The place among the children is found through the
    // cell, not calculated, so that tests can compare it with the formula.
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
    // The count is read from the live object, as a scroll area has inner widgets besides the one
    // set here.
    const int count = read(&area)->childCount();
    ASSERT_GT(count, 0);
    for (int index : {-1, count, count + 1, INT_MAX})
        EXPECT_EQ(ask(&area, kAccessible, "GetChildAtIndex", {index}).kind, AssistiveAnswer::NoObject) << index;
    // The last child that exists is inside the range, so the question goes on to Qt unchanged.
    EXPECT_EQ(ask(&area, kAccessible, "GetChildAtIndex", {count - 1}).kind, AssistiveAnswer::PassToQt);
}

// Every cell answers its own row and column by its place among the children, the last row's
// too; a place that holds no cell (a column title, past the end) answers none.
TEST(AssistiveQuestions, ACellIsFoundByItsPlaceAsTheGridNumbersIt)
{
    Grid g;
    // Selects just the last cell, so the final flag in the answers below must be true for that
    // cell and false for the other eleven.
    g.view.selectionModel()->select(g.view.grid()->index(3, 2), QItemSelectionModel::Select);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int i = g.indexOf(r, c);
            // Three column titles come first, then three cells for each row. The first cell is
            // child 3, and row 3, column 2 is (3 + 1) * 3 + 2 = 14, which makes 15 the first place
            // past the end.
            ASSERT_EQ(i, (r + 1) * 3 + c);
            // The answer holds, in order, whether a cell was found, its row and column, the two
            // extents, and whether it is selected.
            expectValues(ask(&g.view, kTable, "GetRowColumnExtentsAtIndex", {i}), {true, r, c, 1, 1, r == 3 && c == 2});
            expectValues(ask(&g.view, kTable, "GetRowAtIndex", {i}), {r});
            expectValues(ask(&g.view, kTable, "GetColumnAtIndex", {i}), {c});
        }
    }
    // Places 0 and 2 are real children but column titles, so they fail just as -1 and 15 do, with
    // -1 in place of each number.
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
    // The table has rows 0 to 3 and columns 0 to 2. The pairs step over one edge at a time, and
    // the last pair would overflow an int if the row were multiplied before it was checked.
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
        // Asks the interface directly too, so the bounds hold for callers that do not come through
        // the assistive answers.
        EXPECT_EQ(read(&g.view)->tableInterface()->rowDescription(r), QString()) << r;
        EXPECT_EQ(ask(&g.view, kTable, "GetRowHeader", {r}).kind, AssistiveAnswer::NoObject) << r;
    }
    expectValues(ask(&g.view, kTable, "GetColumnDescription", {3}), {QString()});
    // The last cell is inside the table and goes on to Qt, which shows that the limits refuse
    // nothing valid.
    EXPECT_EQ(ask(&g.view, kTable, "IsSelected", {3, 2}).kind, AssistiveAnswer::PassToQt);
    // Rows are indexed from 0 but described from 1, so row 3 is described as "4".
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
    // Collects the boxes of the ten characters. The answers for the whole range must equal this
    // union, taken from the field's own geometry rather than from fixed pixels.
    QRect whole;
    for (int i = 0; i < 10; ++i)
        whole |= x->characterRect(i);
    ASSERT_FALSE(whole.isEmpty());
    // 10 is the exact end and -1 means up to the end. 11 and INT_MAX lie beyond it and are cut
    // back to the same place.
    for (int end : {10, -1, 11, INT_MAX})
        expectValues(ask(field, kText, "GetRangeExtents", {0, end, 0}), {whole.x(), whole.y(), whole.width(), whole.height()});
    // In the coordinates of the field's parent.
    const QRect inParent = whole.translated(-window.mapToGlobal(QPoint(0, 0)));
    // A start before the text counts as 0. The last argument picks the coordinates, 0 for the
    // screen and 2 for the parent, whose origin is the window's corner here.
    expectValues(ask(field, kText, "GetRangeExtents", {-3, INT_MAX, 2}), {inParent.x(), inParent.y(), inParent.width(), inParent.height()});
    // With the start past the text as well no character is left, and the answer is the empty box
    // at -1, -1.
    expectValues(ask(field, kText, "GetRangeExtents", {INT_MAX, INT_MAX, 0}), {-1, -1, 0, 0});
}

// Words, sentences and lines are cut from their start or from their end as AT-SPI asks, which
// Qt's bridge cannot tell apart; characters are the field's own.
TEST(AssistiveQuestions, APieceOfTextIsCutFromTheStartOrTheEndAsAsked)
{
    QLineEdit field(QStringLiteral("uno  due tre"));
    // In "uno  due tre" the words start at 0, 5 and 9 and end at 3, 8 and 12. Kind 1 cuts at word
    // starts, so offset 4 lies in "uno  " (0 to 5); kind 2 cuts at word ends, so the same offset
    // lies in "  due" (3 to 8). Offset 12, the caret's place after the last character, still
    // belongs to the last word, sentence or line, but holds no character for kind 0.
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
    // Kinds run from 0 to 6. An unknown one is left to Qt instead of being answered with a guess.
    EXPECT_EQ(ask(&field, kText, "GetTextAtOffset", {0, 7}).kind, AssistiveAnswer::PassToQt) << "no such boundary kind";
}

// Lines are cut at line breaks, but in a box that wraps them, where the box wraps them (which the
// box alone knows).
TEST(AssistiveQuestions, ABoxThatWrapsItsLinesCutsThemItself)
{
    QPlainTextEdit report(QStringLiteral("uno\ndue"));
    report.setLineWrapMode(QPlainTextEdit::NoWrap);
    // The break stands at offset 3. Cut from line starts (kind 5) it closes the first line, 0 to
    // 4; cut from line ends (kind 6) it opens the second, 3 to 7.
    expectValues(ask(&report, kText, "GetTextAtOffset", {1, 5}), {QStringLiteral("uno\n"), 0, 4});
    expectValues(ask(&report, kText, "GetTextAtOffset", {5, 6}), {QStringLiteral("\ndue"), 3, 7});
    report.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Both line kinds now depend on the layout and go on to Qt, but only for offsets within the
    // text. The text has 7 characters, so -1 and 8 are still answered here with no piece.
    for (int boundary : {5, 6}) {
        EXPECT_EQ(ask(&report, kText, "GetTextAtOffset", {1, boundary}).kind, AssistiveAnswer::PassToQt) << boundary;
        for (int offset : {-1, 8, INT_MAX})
            expectValues(ask(&report, kText, "GetTextAfterOffset", {offset, boundary}), {QString(), -1, -1});
    }
    // Wrapping matters for lines alone. Words are still cut here, and the break counts as the gap
    // after "uno".
    expectValues(ask(&report, kText, "GetTextAtOffset", {1, 1}), {QStringLiteral("uno\n"), 0, 4});
}

// The text between two offsets ends with the text; a character's box is asked only where a
// character stands.
TEST(AssistiveQuestions, TextAndBoxesEndWithTheText)
{
    QLineEdit field(QStringLiteral("uno  due tre"));
    // An end of -1 or past the text means its end, and a start below 0 means its beginning. A
    // range whose end lies before its start, such as 5 to 2, is empty and is not swapped round.
    for (const auto& [start, end, text] : {std::tuple{0, -1, "uno  due tre"}, std::tuple{0, INT_MAX, "uno  due tre"},
                                           std::tuple{9, INT_MAX, "tre"}, std::tuple{-5, 3, "uno"},
                                           std::tuple{INT_MAX, INT_MAX, ""}, std::tuple{5, 2, ""}})
        expectValues(ask(&field, kText, "GetText", {start, end}), {QString::fromLatin1(text)});
    // 12 is the length of the text: the caret can stand there, but no character does, so it gets
    // the same empty box as offsets further out.
    for (int offset : {-1, 12, 13, INT_MAX})
        expectValues(ask(&field, kText, "GetCharacterExtents", {offset, 0}), {-1, -1, 0, 0});
    // The first and the last character, the two edges where a box must still be given.
    for (int offset : {0, 11}) {
        const QRect box = read(&field)->textInterface()->characterRect(offset);
        expectValues(ask(&field, kText, "GetCharacterExtents", {offset, 0}), {box.x(), box.y(), box.width(), box.height()});
    }
}

// While a modal box shows, what a click or a key would change in a window it blocks is refused
// over AT-SPI as well; the box itself, and the window once the box is gone, are served.
TEST(AssistiveQuestions, AWindowAModalBoxBlocksTakesNoChange)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Chiudi finestre"));
    auto* field = new QLineEdit(QStringLiteral("30/12/2025"));
    auto* count = new QSpinBox;
    count->setRange(0, 90);
    layout->addWidget(button);
    layout->addWidget(field);
    layout->addWidget(count);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QDialog box;
    // The box has no parent. Being modal to the whole application is what makes it block the other
    // window.
    box.setWindowModality(Qt::ApplicationModal);
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    // The refusal has the shape of the method's reply: false where a bool is returned, an empty
    // list for SetCurrentValue, which returns nothing.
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
        {count, "org.a11y.atspi.Value", "SetCurrentValue", {}},
        {button, "org.a11y.atspi.Table", "AddRowSelection", {false}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.method);
        // The same single 0 goes to each method, even to InsertText, which declares three
        // arguments, because ask() does not hold them against a declaration.
        expectValues(ask(c.object, QString::fromLatin1(c.in), c.method, {0}), c.refusal);
    }
    // The button inside the box is not blocked, so its action is passed on.
    EXPECT_EQ(ask(ok, QStringLiteral("org.a11y.atspi.Action"), "DoAction", {0}).kind, AssistiveAnswer::PassToQt);
    // Reading stays allowed in a blocked window; only what would change it is refused.
    EXPECT_EQ(ask(button, QStringLiteral("org.a11y.atspi.Action"), "GetName", {0}).kind, AssistiveAnswer::PassToQt);
    // Moves the value off 0, so that the request repeated after the box is gone makes a change
    // that can be seen.
    count->setValue(5);
    box.hide();
    // Asked of the bridge, or answered as done.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.method);
        const AssistiveAnswer a = ask(c.object, QString::fromLatin1(c.in), c.method, {0});
        // The spin box is let through here because its refusal and its success are both an empty
        // list. Its value, checked after the loop, tells them apart.
        EXPECT_TRUE(a.kind == AssistiveAnswer::PassToQt || (a.kind == AssistiveAnswer::Values && a.values != c.refusal)
                    || c.object == count);
    }
    // The value was 5, so 0 proves that the request was carried out once the box was gone.
    EXPECT_EQ(count->value(), 0);
}

// A message whose member its object's interfaces do not declare, or whose arguments are not those
// declared, is answered with an error and never reaches Qt's bridge (which reads arguments that
// are not there); a declared one with its arguments goes on.
TEST(AssistiveQuestions, AMessageIsAnsweredAsItsInterfaceDeclaresIt)
{
    QLineEdit field(QStringLiteral("30/12/2025"));
    QApplication* app = qApp;
    const char* invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    const char* unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
    const char* unknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
    const char* unknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
    const char* properties = "org.freedesktop.DBus.Properties";
    // Types must match exactly: GetLocale declares an unsigned argument and refuses the int 0 but
    // takes 0u. Only "in" arguments count, so GetCharacterExtents wants two although its outputs
    // are declared between them. Set needs its value wrapped in a variant, and the wrapped value
    // must have the property's own type, so the text "3" is refused for the number Id.
    const struct {
        QObject* object;
        const char* in;
        const char* member;
        QVariantList arguments;
        const char* error; // none: the question is asked
    } cases[] = {
        {app, "org.a11y.atspi.Accessible", "GetChildAtIndex", {}, invalid},
        {app, "org.a11y.atspi.Accessible", "GetChildAtIndex", {QStringLiteral("0")}, invalid},
        {app, "org.a11y.atspi.Accessible", "GetChildAtIndex", {0, 0}, invalid},
        {app, "org.a11y.atspi.Accessible", "GetChildAtIndex", {0}, nullptr},
        {app, "org.a11y.atspi.Accessible", "GetRole", {}, nullptr},
        {app, "org.a11y.atspi.Accessible", "GetNothing", {}, unknownMethod},
        {app, "org.a11y.atspi.Application", "GetLocale", {0}, invalid},
        {app, "org.a11y.atspi.Application", "GetLocale", {0u}, nullptr},
        {&field, "org.a11y.atspi.Application", "GetLocale", {0u}, unknownInterface},
        {&field, "org.a11y.atspi.Text", "GetAttributeRun", {}, invalid},
        {&field, "org.a11y.atspi.Text", "GetAttributeRun", {0}, invalid},
        {&field, "org.a11y.atspi.Text", "GetTextAtOffset", {0, 1}, invalid},
        {&field, "org.a11y.atspi.Text", "GetTextAtOffset", {0, 1u}, nullptr},
        {&field, "org.a11y.atspi.Text", "GetCharacterExtents", {0, 0u}, nullptr},
        {&field, "org.a11y.atspi.EditableText", "InsertText", {0, QStringLiteral("X")}, invalid},
        {&field, "org.a11y.atspi.Table", "GetNRows", {}, unknownInterface},
        {&field, "", "GetRole", {}, unknownMethod},
        {app, "org.a11y.atspi.Text", "GetCharacterExtents", {0, 0u}, unknownInterface},
        {app, properties, "GetAll", {}, invalid},
        {app, properties, "GetAll", {0}, invalid},
        {app, properties, "Get", {QStringLiteral("org.a11y.atspi.Accessible")}, invalid},
        {app, properties, "Get", {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Nothing")}, unknownProperty},
        {app, properties, "Get", {QStringLiteral("org.a11y.atspi.Table"), QStringLiteral("NRows")}, unknownInterface},
        {app, properties, "Set", {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("Id"), 3}, invalid},
        {app, properties, "Set", {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("Id"), variant(QStringLiteral("3"))}, invalid},
        {app, properties, "Set", {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name"), variant(QStringLiteral("x"))},
         "org.freedesktop.DBus.Error.PropertyReadOnly"},
        {app, properties, "Delete", {QStringLiteral("org.a11y.atspi.Accessible")}, unknownMethod},
    };
    for (const auto& c : cases) {
        // The interface, member and argument count go into the trace because several cases differ
        // in their arguments alone.
        SCOPED_TRACE(std::string(c.in) + "." + c.member + " (" + std::to_string(c.arguments.size()) + " arguments)");
        const AssistiveAnswer a = message(c.object, c.in, c.member, c.arguments);
        if (c.error) {
            EXPECT_EQ(a.kind, AssistiveAnswer::Error);
            EXPECT_EQ(a.error, QString::fromLatin1(c.error));
        } else {
            // For a well-formed message it is enough that no error comes back. Whether it is
            // answered here or passed to Qt differs from case to case.
            EXPECT_NE(a.kind, AssistiveAnswer::Error) << a.error.toStdString();
        }
    }
    // D-Bus's own questions are the bus library's.
    EXPECT_EQ(message(app, "org.freedesktop.DBus.Introspectable", "Introspect").kind, AssistiveAnswer::PassToQt);
    EXPECT_EQ(message(app, "org.freedesktop.DBus.Peer", "Ping").kind, AssistiveAnswer::PassToQt);
}

// Each interface's properties are given all at once as one by one; the application keeps the
// number the registry gives it.
TEST(AssistiveQuestions, PropertiesAreGivenAllAtOnceAndOneByOne)
{
    QWidget window;
    window.setAccessibleName(QStringLiteral("Estrazioni"));
    auto* field = new QLineEdit(QStringLiteral("30/12/2025"), &window);
    field->setAccessibleName(QStringLiteral("dal"));
    // Puts the caret somewhere other than at the start or the end, so the CaretOffset expected
    // below cannot match by chance.
    field->setCursorPosition(3);
    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    const AssistiveAnswer all = message(field, "org.freedesktop.DBus.Properties", "GetAll", {accessible});
    ASSERT_EQ(all.kind, AssistiveAnswer::Values);
    // GetAll answers with one value, a map from property name to value.
    const QVariantMap properties = all.values.value(0).toMap();
    EXPECT_EQ(properties.value(QStringLiteral("Name")).toString(), QStringLiteral("dal"));
    EXPECT_EQ(properties.value(QStringLiteral("ChildCount")).toInt(), 0);
    EXPECT_TRUE(properties.contains(QStringLiteral("Description")));
    const QString parent = properties.value(QStringLiteral("Parent")).value<QDBusObjectPath>().path();
    // An object's path ends in the id Qt gave its interface, so the parent named by the field must
    // be the window itself.
    EXPECT_EQ(parent, QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(read(&window))));
    // The whole map is compared, so a property missing from it or added to it fails the test as
    // well.
    expectValues(message(field, "org.freedesktop.DBus.Properties", "GetAll", {QStringLiteral("org.a11y.atspi.Text")}),
                 {QVariantMap{{QStringLiteral("CharacterCount"), 10}, {QStringLiteral("CaretOffset"), 3}}});
    // Get hands its value over wrapped in a variant, while the map from GetAll holds the values
    // bare.
    expectValues(message(field, "org.freedesktop.DBus.Properties", "Get", {accessible, QStringLiteral("Name")}),
                 {variant(QStringLiteral("dal"))});

    const QString application = QStringLiteral("org.a11y.atspi.Application");
    // A successful Set has an empty reply. The two reads that follow show that the number was
    // kept, and that both ways of asking find it.
    expectValues(message(qApp, "org.freedesktop.DBus.Properties", "Set", {application, QStringLiteral("Id"), variant(7)}), {});
    expectValues(message(qApp, "org.freedesktop.DBus.Properties", "Get", {application, QStringLiteral("Id")}), {variant(7)});
    expectValues(message(qApp, "org.freedesktop.DBus.Properties", "GetAll", {application}),
                 {QVariantMap{{QStringLiteral("ToolkitName"), QStringLiteral("Qt")}, {QStringLiteral("Id"), 7}}});
}

// A value is set as a number within the control's range, by the method and by the property alike.
TEST(AssistiveQuestions, AValueIsSetWithinItsRange)
{
    QSpinBox box;
    box.setRange(1, 90);
    const QString value = QStringLiteral("org.a11y.atspi.Value");
    const QString current = QStringLiteral("CurrentValue");
    // 0 can serve as the mark of a refusal because the range starts at 1, so the box cannot show
    // it.
    const struct {
        const char* member;
        QVariantList arguments;
        int shown; // 0: refused with an error
    } cases[] = {
        {"SetCurrentValue", {12.0}, 12},
        {"SetCurrentValue", {1e9}, 90},
        {"SetCurrentValue", {-5.0}, 1},
        {"SetCurrentValue", {std::nan("")}, 0},
        {"SetCurrentValue", {12}, 0},
        {"Set", {value, current, variant(40.0)}, 40},
        {"Set", {value, current, variant(1e9)}, 90},
        {"Set", {value, current, variant(std::nan(""))}, 0},
        {"Set", {value, current, variant(40)}, 0},
        {"Set", {value, QStringLiteral("MinimumValue"), variant(40.0)}, 0},
    };
    // Numbers outside the range are moved to the nearest limit, 1e9 to 90 and -5 to 1. NaN has no
    // nearest limit and is refused, as is the int 12, since the interface declares a double.
    // MinimumValue is refused because it is read-only.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.arguments.last().toString().toStdString());
        // Starting each case from 50 lets a refusal be recognised by an unchanged value and keeps
        // one case from helping the next.
        box.setValue(50);
        // The property way goes through the bus's Properties interface, the method way through
        // Value itself; the member's name tells which one the case uses.
        const char* in = QByteArray(c.member) == "Set" ? "org.freedesktop.DBus.Properties" : "org.a11y.atspi.Value";
        const AssistiveAnswer a = message(&box, in, c.member, c.arguments);
        if (c.shown == 0) {
            EXPECT_EQ(a.kind, AssistiveAnswer::Error);
            EXPECT_EQ(box.value(), 50);
        } else {
            expectValues(a, {});
            EXPECT_EQ(box.value(), c.shown);
        }
    }
}

// An inserted text is as long as it is at most, at a place within the text; a text the keyboard
// cannot edit (read-only, disabled) takes no edit and says so.
TEST(AssistiveQuestions, AnInsertedTextIsWhatItIsWhereItCanBe)
{
    QLineEdit field;
    // The length is cut to the text given, so INT_MAX with "X" inserts one character, while 1 with
    // "XY" inserts only the X. A position below 0 means the start and 99 the end. With a negative
    // length or an empty text nothing goes in, yet the answer is still true.
    const struct {
        int position;
        const char* text;
        int length;
        const char* result;
        bool answer; // whether it was inserted, which is true of nothing
    } cases[] = {
        {0, "X", INT_MAX, "X6,12", true}, {0, "X", 100000, "X6,12", true}, {-1, "X", 1, "X6,12", true},
        {2, "XY", 1, "6,X12", true},      {99, "X", 1, "6,12X", true},     {1, "X", -4, "6,12", true},
        {0, "", INT_MAX, "6,12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + c.text + " " + std::to_string(c.length));
        // Each case begins from the same four characters, which makes its result independent of
        // the one before.
        field.setText(QStringLiteral("6,12"));
        expectValues(message(&field, "org.a11y.atspi.EditableText", "InsertText",
                             {c.position, QString::fromLatin1(c.text), c.length}),
                     {c.answer});
        EXPECT_EQ(field.text(), QString::fromLatin1(c.result));
    }
    field.setText(QStringLiteral("6,12"));
    // Each way of blocking edits is tried alone: the second function lifts read-only before it
    // disables the field, otherwise read-only could explain the refusal.
    for (const auto& refuses : {std::function<void()>([&] { field.setReadOnly(true); }),
                                std::function<void()>([&] { field.setReadOnly(false), field.setEnabled(false); })}) {
        refuses();
        for (const char* edit : {"InsertText", "DeleteText", "CutText", "PasteText", "SetTextContents"})
            expectValues(ask(&field, QStringLiteral("org.a11y.atspi.EditableText"), edit, {0, QStringLiteral("X"), 1}), {false});
        // Checks the text as well as the answers, since an edit could be made and still be
        // reported as refused.
        EXPECT_EQ(field.text(), QStringLiteral("6,12"));
    }
    QPlainTextEdit pane(QStringLiteral("Avviso"));
    // The same rule for a text of several lines, which is a different widget class.
    pane.setReadOnly(true);
    expectValues(ask(&pane, QStringLiteral("org.a11y.atspi.EditableText"), "SetTextContents", {QStringLiteral("X")}), {false});
    // Editable again, the pane's edit goes on to Qt, so the refusal came from the read-only state
    // and not from the widget.
    pane.setReadOnly(false);
    EXPECT_EQ(ask(&pane, QStringLiteral("org.a11y.atspi.EditableText"), "DeleteText", {0, 1}).kind, AssistiveAnswer::PassToQt);
}

// The ranges of a text within a box are the runs of characters shown there.
TEST(AssistiveQuestions, TheTextWithinABoxIsTheTextShownThere)
{
    QWidget window;
    auto* field = new QLineEdit(QStringLiteral("uno due"), &window);
    field->setGeometry(10, 10, 300, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleTextInterface* x = read(field)->textInterface();
    // In "uno due" the last word takes offsets 4 to 6. Joining the boxes of its first and last
    // characters covers the whole word.
    const QRect due = x->characterRect(4) | x->characterRect(6);
    using Runs = QList<std::pair<int, int>>;
    // A run is a start and an end, with the end not included: offsets 4 to 6 give 4, 7.
    EXPECT_EQ(ui::textRunsWithin(read(field), due, 0), (Runs{{4, 7}}));
    // The rectangle now stretches from the first character to the last, so everything between them
    // joins into one run instead of two.
    EXPECT_EQ(ui::textRunsWithin(read(field), x->characterRect(0) | due, 0), (Runs{{0, 7}}));
    // The same rectangle given relative to the parent, with the matching coordinate kind, must
    // find the same run.
    EXPECT_EQ(ui::textRunsWithin(read(field), due.translated(-window.mapToGlobal(QPoint(0, 0))), 2), (Runs{{4, 7}}));
    // No character is shown that far away, so the list is empty.
    EXPECT_EQ(ui::textRunsWithin(read(field), QRect(-500, -500, 10, 10), 0), Runs{});
    // Answered as declared (Qt's bridge gives no reply).
    const AssistiveAnswer all = ask(field, kText, "GetBoundedRanges", {0, 0, 9999, 9999, 0u, 0u, 0u});
    ASSERT_EQ(all.kind, AssistiveAnswer::Values);
    // The reply must be an array of structures, each with two integers, a text and a variant. The
    // signature is checked as well as the kind, because a client decodes the reply by it.
    EXPECT_STREQ(QDBusMetaType::typeToSignature(all.values.value(0).metaType()), "a(iisv)");
}

// While a modal box shows, the items of a drop-down's list in a window it blocks take no action:
// their list has no window of its own while it is closed.
TEST(AssistiveQuestions, ADropDownsItemsTakeNoActionUnderABox)
{
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Bari"), QStringLiteral("Cagliari")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Taken from the drop-down's view while the list is closed, so whether the item is blocked has
    // to be worked out from the combo box's window.
    QAccessibleInterface* item = read(combo->view())->child(1);
    ASSERT_TRUE(item);
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    for (const char* action : {"DoAction"})
        expectValues(answerAssistiveQuestion(item, QStringLiteral("org.a11y.atspi.Action"), QString::fromLatin1(action), {0}), {false});
    box.hide();
    // The same item is passed on once the box is gone, so the box caused the refusal and not the
    // closed list.
    EXPECT_EQ(answerAssistiveQuestion(item, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0}).kind,
              AssistiveAnswer::PassToQt);
}

// A focus asked for in a window that is not active brings that window to the front, as a click.
TEST(AssistiveQuestions, AFocusAskedInAnotherWindowBringsItToTheFront)
{
    QWidget first, second;
    auto* field = new QLineEdit(&second);
    // Moves the second window away from the first, which stays at its default place.
    second.move(300, 0);
    second.show();
    first.show();
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    // The focus itself is left to Qt, hence the kind; bringing the window forward happens on the
    // way, as an effect of the question.
    EXPECT_EQ(ask(field, QStringLiteral("org.a11y.atspi.Component"), "GrabFocus").kind, AssistiveAnswer::PassToQt);
    // The window system activates a window in its own time, so the test waits for it instead of
    // looking at once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&second));
}

// Places, boxes and the point asked are in the screen's pixels at every scale (Qt's bridge gives
// its own units): run at the scale of 2 too.
TEST(AssistiveQuestions, PlacesAreInTheScreensPixels)
{
    QDialog window; // a window as AT-SPI counts its coordinates
    window.resize(300, 100);
    auto* field = new QLineEdit(QStringLiteral("uno due"), &window);
    field->setGeometry(10, 20, 200, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const qreal scale = window.devicePixelRatioF();
    // When a scale is requested through the environment it must really be in force, or the test
    // would run at 1 and prove nothing about scaling.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        ASSERT_EQ(scale, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    // Corner and size are scaled and rounded separately. At a scale of 2 the field's 10, 20, 200
    // by 30 becomes 20, 40, 400 by 60.
    const auto pixels = [scale](const QRect& r) {
        return QRect((QPointF(r.topLeft()) * scale).toPoint(), (QSizeF(r.size()) * scale).toSize());
    };
    const QString component = QStringLiteral("org.a11y.atspi.Component");
    const QRect shown(field->mapToGlobal(QPoint(0, 0)), field->size());
    // Kind 0 asks for screen coordinates, and kind 1 on the next line for those of the window,
    // where the field stands at 10, 20 before scaling.
    expectValues(ask(field, component, "GetExtents", {0u}), {pixels(shown)});
    expectValues(ask(field, component, "GetExtents", {1u}), {pixels(QRect(QPoint(10, 20), field->size()))});
    expectValues(ask(field, component, "GetPosition", {0u}), {pixels(shown).x(), pixels(shown).y()});
    expectValues(ask(field, component, "GetSize", {}), {pixels(shown).width(), pixels(shown).height()});
    // The middle is taken after scaling, because the point asked must be in pixels too, not in
    // Qt's units.
    const QPoint middle = pixels(shown).center();
    expectValues(ask(field, component, "Contains", {middle.x(), middle.y(), 0u}), {true});
    // Asked of the window, the point must lead to the field lying under it, named by the path
    // built from its id.
    expectValues(ask(&window, component, "GetAccessibleAtPoint", {middle.x(), middle.y(), 0u}),
                 {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(read(field)))))});

    QAccessibleTextInterface* x = read(field)->textInterface();
    const QRect box = pixels(x->characterRect(4));
    // An empty box would have no usable centre for the questions about a point below.
    ASSERT_FALSE(box.isEmpty());
    expectValues(ask(field, kText, "GetCharacterExtents", {4, 0u}), {box.x(), box.y(), box.width(), box.height()});
    // Offset 4 is the "d" of "due". Its box and the point in that box must agree, so a place read
    // from one answer can be used in the next question.
    expectValues(ask(field, kText, "GetOffsetAtPoint", {box.center().x(), box.center().y(), 0u}), {4});
    // The window's corner is scaled before it is taken away, since the character's box is already
    // in pixels. The helper needs a rectangle, but only its corner is used.
    const QRect inWindow = box.translated(-pixels(QRect(window.mapToGlobal(QPoint(0, 0)), window.size())).topLeft());
    expectValues(ask(field, kText, "GetOffsetAtPoint", {inWindow.center().x(), inWindow.center().y(), 1u}), {4});
}
