/*
 * Checks the extra controls a CDialogEx can carry: which declarations it takes or refuses, how
 * their properties read back, and how they become widgets of a running dialog. The tests before
 * ControlsAreRealWidgetsOfTheDialog show no dialog and work on the declarations alone. The later
 * ones hand a callback to whenDialogIsUp before they call ShowSave or ShowOpen; the callback
 * drives the dialog and ends it by accepting or cancelling. What it sees is copied into locals and
 * checked after the show has returned.
 */
#include "dialogs/CDialogEx.h"
#include "CDialogExTestSupport.h"

#include "ui/widgets/ItemDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// Wraps Controls_TypeOf for callers that only want the kind; the count is passed on when a pointer
// is given.
int typeOf(const CDialogEx& dlg, int id, int* count = nullptr)
{
    // Starts at a value no test expects, so a Controls_TypeOf that left the count unwritten would
    // fail the comparison instead of passing as 0.
    int n = -99;
    const int kind = dlg.Controls_TypeOf(id, n);
    if (count)
        *count = n;
    return kind;
}

// Gives null when the name is missing and also when the widget under that name is not a W, so a
// non-null result checks the widget class too.
template <typename W>
W* control(QFileDialog* d, int controlId)
{
    // The dialog knows each control under minus the caller's number.
    return d->findChild<W*>(QStringLiteral("control%1").arg(-controlId));
}

} // namespace

// All rows run in order against one dialog, so a row can rely on what the earlier ones declared or
// failed to declare. Number 9 is refused as a menu without caption and then accepted with one,
// which shows that a refused declaration leaves its number free.
TEST(CDialogExControls, DeclarationsFollowTheKindRules)
{
    // Built without a version argument; the cancel label row expects this to behave as version 10.
    CDialogEx dlg;
    const QStringList three{"uno", "due", "tre"};
    struct Step {
        const char* what;
        int container, id, type;
        QString caption;
        QList<Variant> items;
        bool ok;
        int kind, count; // Controls_TypeOf afterwards (-1 = not declared)
    } steps[] = {
        {"check button 5", 0, 5, CDialogEx::ctCheckButton, "a", {}, true, 4, 0},
        {"5 again", 0, 5, CDialogEx::ctText, "b", {}, false, 4, 0},
        {"combo with three captions", 0, 6, CDialogEx::ctComboBox, "", {"uno", "due", "tre"}, true, 2, 3},
        {"combo without items", 0, 7, CDialogEx::ctComboBox, "x", {}, false, -1, 0},
        {"text with a blank caption", 0, 8, CDialogEx::ctText, "   ", {}, false, -1, 0},
        {"menu without caption", 0, 9, CDialogEx::ctMenu, "", {"a"}, false, -1, 0},
        {"menu", 0, 9, CDialogEx::ctMenu, "Menu", {"a", "b"}, true, 8, 2},
        {"separator", 0, 12, CDialogEx::ctSeparator, "", {}, true, 6, 0},
        {"edit box with empty text", 0, 13, CDialogEx::ctEditBox, "", {}, true, 7, 0},
        {"push button without caption", 0, 14, CDialogEx::ctPushButton, " ", {}, false, -1, 0},
        {"in a group that does not exist", 99, 15, CDialogEx::ctCheckButton, "x", {}, false, -1, 0},
        {"group 10", 10, 0, CDialogEx::ctGroup, "Gruppo", {}, true, 0, 0},
        {"group with another kind", 11, 0, CDialogEx::ctText, "x", {}, false, -1, 0},
        {"check button 11 in group 10", 10, 11, CDialogEx::ctCheckButton, "c", {}, true, 4, 0},
        {"a caption that is no text", 0, 16, CDialogEx::ctRadioList, "", {"a", Variant::null()}, false, -1, 0},
        {"identifier above the limit", 0, 0x10000000, CDialogEx::ctText, "x", {}, false, -1, 0},
        {"kind 12", 0, 17, 12, "x", {}, false, -1, 0},
        {"OK caption", 0, 18, CDialogEx::ctOkButton, "Salva", {}, true, 1, 0},
        {"second OK control", 0, 19, CDialogEx::ctOkButton, "Altro", {}, false, -1, 0},
        {"cancel label on version 10", 0, 20, CDialogEx::ctCancelButton, "Annulla", {}, true, 10, 0},
        {"second cancel label", 0, 21, CDialogEx::ctCancelButton, "No", {}, false, -1, 0},
    };
    // The state is read back after refused rows as well: "5 again" must still answer kind 4, the
    // check button declared first, and not the text that was turned down.
    for (const Step& s : steps) {
        EXPECT_EQ(dlg.Controls_Add(s.container, s.id, s.type, s.caption, s.items), s.ok) << s.what;
        int count = 0;
        // A group is declared with its number as the container and 0 as the id, so its row is
        // looked up by the container: the row (10, 0) is checked under 10, the row (10, 11) under
        // 11.
        const int id = s.id ? s.id : s.container;
        EXPECT_EQ(typeOf(dlg, id, &count), s.kind) << s.what;
        EXPECT_EQ(count, s.count) << s.what;
    }
    // The captions go in as a QStringList here, not as a list of Variants, and must give the same
    // kind and count as the combo box in the table.
    CDialogEx arrays;
    EXPECT_TRUE(arrays.Controls_Add(0, 6, CDialogEx::ctComboBox, QString(), three));
    int count = 0;
    EXPECT_EQ(arrays.Controls_TypeOf(6, count), 2);
    EXPECT_EQ(count, 3);
    // Group 10 holds check button 11.
    EXPECT_EQ(typeOf(dlg, 10, &count), 0);
    EXPECT_EQ(count, 1);
    // Property 6 lists a group's members by position, so index 0 gives the number of the first
    // control put into it. The group's count was 0 when it was declared and is 1 now.
    EXPECT_EQ(dlg.Controls_PropertyGet(10, 6, 0), Variant(11));
}

// The version handed to the constructor decides what can be declared: 6.0 refuses a cancel label,
// 6.1 takes one but not a second, and 5.1 refuses even a check button and a custom mode.
TEST(CDialogExControls, VersionAndCancelLabelRules)
{
    CDialogEx six(CDialogEx::PlatformVersion{6, 0});
    EXPECT_FALSE(six.Controls_Add(0, 1, CDialogEx::ctCancelButton, QStringLiteral("Annulla")));
    CDialogEx seven(CDialogEx::PlatformVersion{6, 1});
    EXPECT_TRUE(seven.Controls_Add(0, 1, CDialogEx::ctCancelButton, QStringLiteral("Annulla")));
    EXPECT_FALSE(seven.Controls_Add(0, 2, CDialogEx::ctCancelButton, QStringLiteral("Annulla")));
    CDialogEx five(CDialogEx::PlatformVersion{5, 1});
    EXPECT_FALSE(five.Controls_Add(0, 1, CDialogEx::ctCheckButton, QStringLiteral("x")));
    EXPECT_FALSE(five.Controls_SetCustomMode(0x1000));
    int count = 0;
    // The refused check button must not have left an entry behind, hence -1 for number 1.
    EXPECT_EQ(five.Controls_TypeOf(1, count), -1);
}

TEST(CDialogExControls, CustomModesRecordTheirBuiltInControls)
{
    CDialogEx basket;
    ASSERT_TRUE(basket.Controls_SetCustomMode(0x1000, QString(), QString(), true));
    // A mode can be set once per dialog; even the same mode is refused the second time.
    EXPECT_FALSE(basket.Controls_SetCustomMode(0x1000));
    // The mode is kept inside the state flags, so the sfCustomMode mask has to give back exactly
    // the value that was set.
    EXPECT_EQ(basket.StateFlags() & CDialogEx::sfCustomMode, 0x1000u);
    int count = -1;
    // In this mode number 0 is taken by a built-in entry of kind 5 whose count starts at 0. The
    // count variable begins at -1 so that the 0 below must have been written by the call.
    EXPECT_EQ(basket.Controls_TypeOf(0, count), 5);
    EXPECT_EQ(count, 0);
    // Two built-in slots after the OK push button: the count group, then the relabelled OK button.
    EXPECT_EQ(basket.Controls_PropertyGet(-2147483647, 3), Variant(QStringLiteral("%s items selected")));
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int. It is the number of the OK push button, here found as the first member of the count
    // group.
    EXPECT_EQ(basket.Controls_PropertyGet(-2147483647, 6, 0), Variant(-2147483647 - 1));

    CDialogEx folders;
    ASSERT_TRUE(folders.Controls_SetCustomMode(0x8000, QString(), QString(), true));
    EXPECT_EQ(folders.Controls_TypeOf(0, count), -1); // no count group, no basket
    EXPECT_EQ(folders.Controls_PropertyGet(-2147483645, 3), Variant(QStringLiteral("Folder: ")));
    EXPECT_FALSE(folders.Controls_Add(0, 3, CDialogEx::ctOkButton, QStringLiteral("x"))); // "def" is taken

    CDialogEx unknown;
    // An unknown mode is refused without claiming the OK button, which is why the caller's own OK
    // control is still accepted on the next line.
    EXPECT_FALSE(unknown.Controls_SetCustomMode(0x5000));
    EXPECT_TRUE(unknown.Controls_Add(0, 3, CDialogEx::ctOkButton, QStringLiteral("Vai")));
    EXPECT_FALSE(unknown.Controls_SetCustomMode(0x8000)); // the OK button is the caller's
}

// Values are written and read with no dialog shown, so what comes back is the stored state,
// including the cases where a write has to be ignored.
TEST(CDialogExControls, PropertiesReadBackAsWritten)
{
    CDialogEx dlg;
    ASSERT_TRUE(dlg.Controls_Add(0, 1, CDialogEx::ctRadioList, QString(), QList<Variant>{"a", "b", "c"}));
    ASSERT_TRUE(dlg.Controls_Add(0, 2, CDialogEx::ctCheckButton, QStringLiteral("Spunta")));
    ASSERT_TRUE(dlg.Controls_Add(0, 3, CDialogEx::ctComboBox, QString(), QList<Variant>{"a", "b", "c", "d"}));
    ASSERT_TRUE(dlg.Controls_Add(0, 4, CDialogEx::ctSeparator, QString()));
    ASSERT_TRUE(dlg.Controls_Add(0, 5, CDialogEx::ctText, QStringLiteral("Testo")));

    // Property 4 of a radio list is the zero-based selected item, and -1 means that none is
    // selected. With three items the valid positions end at 2, so writing 3 below leaves the
    // earlier 1 in place.
    dlg.Controls_PropertySet(1, 4, -1);
    EXPECT_EQ(dlg.Controls_PropertyGet(1, 4), Variant(-1));
    dlg.Controls_PropertySet(1, 4, 1);
    EXPECT_EQ(dlg.Controls_PropertyGet(1, 4), Variant(1));
    dlg.Controls_PropertySet(1, 4, 3); // no such item
    EXPECT_EQ(dlg.Controls_PropertyGet(1, 4), Variant(1));

    dlg.Controls_PropertySet(2, 4, true);
    // The check state is written as a bool but reads back as the number 1.
    EXPECT_EQ(dlg.Controls_PropertyGet(2, 4), Variant(1));
    int count = 0;
    EXPECT_EQ(dlg.Controls_TypeOf(2, count), 4);

    // The last argument picks a single item: only item 2 is switched off, and items 0, 1 and 3
    // must still answer true.
    dlg.Controls_PropertySet(3, 1, false, 2);
    for (int item = 0; item < 4; ++item)
        EXPECT_EQ(dlg.Controls_PropertyGet(3, 1, item), Variant(item != 2)) << item;

    // An undeclared number gives an empty Variant, while the separator, which is declared but has
    // no value of its own, gives 0.
    EXPECT_TRUE(dlg.Controls_PropertyGet(99, 3).isEmpty());
    EXPECT_EQ(dlg.Controls_PropertyGet(4, 4), Variant(0));
    dlg.Controls_PropertySet(5, 3, QString()); // a text keeps a caption
    EXPECT_EQ(dlg.Controls_PropertyGet(5, 3), Variant(QStringLiteral("Testo")));
    dlg.Controls_PropertySet(5, 5, QStringLiteral("mio"));
    EXPECT_EQ(dlg.Controls_PropertyGet(5, 5), Variant(QStringLiteral("mio")));
    dlg.Controls_PropertySet(2, 0, true);
    EXPECT_EQ(dlg.Controls_PropertyGet(2, 0), Variant(true));
    dlg.Controls_PropertySet(5, 0, true); // texts are never prominent
    EXPECT_EQ(dlg.Controls_PropertyGet(5, 0), Variant(false));
}

// The second argument chooses the form: true makes a check box, false a two-entry drop-down that
// takes the place of the OK control. The third is the starting state.
TEST(CDialogExControls, ReadOnlyOption)
{
    CDialogEx box;
    ASSERT_TRUE(box.Controls_AddReadOnlyOption(7, true, true));
    // One read-only option per dialog: a different number does not make a second one acceptable.
    EXPECT_FALSE(box.Controls_AddReadOnlyOption(8, true));
    EXPECT_EQ(box.Controls_PropertyGet(7, 3), Variant(QStringLiteral("Open as &read-only")));
    EXPECT_EQ(box.Controls_PropertyGet(7, 4), Variant(1));
    EXPECT_EQ(box.Controls_PropertyGet(7, 0), Variant(true));

    CDialogEx dropDown;
    ASSERT_TRUE(dropDown.Controls_AddReadOnlyOption(7, false, true));
    int count = 0;
    EXPECT_EQ(dropDown.Controls_TypeOf(7, count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dropDown.Controls_PropertyGet(7, 3, 0), Variant(QStringLiteral("Open")));
    // The second entry offers the opposite of the starting state. It reads "Open for &write" here,
    // where the option starts as read-only, and "Open as &read-only" when it starts off.
    EXPECT_EQ(dropDown.Controls_PropertyGet(7, 3, 1), Variant(QStringLiteral("Open for &write")));
    // The drop-down answers as kind 1, the OK kind, so a separate OK control is refused as a
    // second one.
    EXPECT_FALSE(dropDown.Controls_Add(0, 9, CDialogEx::ctOkButton, QStringLiteral("x")));
}

// Follows the controls through a whole show: properties set beforehand reach the widgets, changes
// pass both ways while the dialog is up, and the final values remain afterwards.
TEST(CDialogExControls, ControlsAreRealWidgetsOfTheDialog)
{
    QTemporaryDir dir;
    CDialogEx dlg;
    dlg.setInitDir(dir.path());
    ASSERT_TRUE(dlg.Controls_Add(10, 0, CDialogEx::ctGroup, QStringLiteral("Opzioni")));
    ASSERT_TRUE(dlg.Controls_Add(10, 11, CDialogEx::ctCheckButton, QStringLiteral("Intestazione")));
    ASSERT_TRUE(dlg.Controls_Add(0, 12, CDialogEx::ctComboBox, QString(), QList<Variant>{"CR LF", "LF", "CR"}));
    ASSERT_TRUE(dlg.Controls_Add(0, 13, CDialogEx::ctEditBox, QStringLiteral(";")));
    ASSERT_TRUE(dlg.Controls_Add(0, 14, CDialogEx::ctPushButton, QStringLiteral("Anteprima")));
    ASSERT_TRUE(dlg.Controls_Add(0, 15, CDialogEx::ctText, QStringLiteral("Separatore")));
    ASSERT_TRUE(dlg.Controls_Add(0, 16, CDialogEx::ctRadioList, QString(), QList<Variant>{"a", "b"}));
    ASSERT_TRUE(dlg.Controls_Add(0, 17, CDialogEx::ctCancelButton, QStringLiteral("Lascia")));
    ASSERT_TRUE(dlg.Controls_Add(0, 18, CDialogEx::ctMenu, QStringLiteral("Altro"), QList<Variant>{"x", "y"}));
    ASSERT_TRUE(dlg.Controls_AddReadOnlyOption(19, true, false));
    dlg.Controls_PropertySet(16, 2, false); // hidden from the start
    dlg.Controls_PropertySet(14, 1, false); // disabled from the start

    // Holds plain copies because the widgets cannot be read once ShowSave has returned.
    struct Seen {
        QString groupTitle, checkParent, cancelText, textAfter, editLive;
        int comboItems = 0, radios = 0;
        bool radioHidden = false, pushDisabled = false, menuHasItems = false;
    } seen;
    whenDialogIsUp([&](QFileDialog* d) {
        auto* group = control<QGroupBox>(d, 10);
        auto* check = control<QCheckBox>(d, 11);
        auto* combo = control<QComboBox>(d, 12);
        auto* edit = control<QLineEdit>(d, 13);
        auto* menu = control<QToolButton>(d, 18);
        // A missing widget ends the dialog at once, so ShowSave returns and its assertion fails
        // instead of the test waiting on an open dialog.
        if (!group || !check || !combo || !edit || !menu) {
            cancel(d);
            return;
        }
        seen.groupTitle = group->title();
        seen.checkParent = check->parentWidget()->objectName();
        seen.comboItems = combo->count();
        // A radio list is a plain container widget with one radio button per item, so it is
        // fetched as a QWidget and its buttons are counted as children.
        seen.radios = int(control<QWidget>(d, 16)->findChildren<QRadioButton*>().size());
        // isHidden tells whether this widget itself was hidden; a plain "not visible" would also
        // be true when only a parent was not showing.
        seen.radioHidden = control<QWidget>(d, 16)->isHidden();
        seen.pushDisabled = !control<QPushButton>(d, 14)->isEnabled();
        seen.menuHasItems = menu->menu() && menu->menu()->actions().size() == 2;
        seen.cancelText = d->labelText(QFileDialog::Reject);
        check->click();
        combo->setCurrentIndex(2);
        edit->setText(QStringLiteral("|"));
        // Setting a property during the show must change the label at once, and reading one must
        // give the edit box's present text, not the ";" it was declared with.
        dlg.Controls_PropertySet(15, 3, QStringLiteral("Separatore dei campi"));
        seen.textAfter = control<QLabel>(d, 15)->text();
        seen.editLive = dlg.Controls_PropertyGet(13, 3).toText();
        control<QCheckBox>(d, 19)->click(); // read-only
        typeAndAccept(d, QStringLiteral("out"));
    });
    ASSERT_TRUE(dlg.ShowSave());
    EXPECT_EQ(seen.groupTitle, QStringLiteral("Opzioni"));
    EXPECT_EQ(seen.checkParent, QStringLiteral("control-10"));
    EXPECT_EQ(seen.comboItems, 3);
    EXPECT_EQ(seen.radios, 2);
    EXPECT_TRUE(seen.radioHidden);
    EXPECT_TRUE(seen.pushDisabled);
    EXPECT_TRUE(seen.menuHasItems);
    EXPECT_EQ(seen.cancelText, QStringLiteral("Lascia"));
    EXPECT_EQ(seen.textAfter, QStringLiteral("Separatore dei campi"));
    EXPECT_EQ(seen.editLive, QStringLiteral("|"));
    // The last values stay readable after the dialog is gone.
    EXPECT_EQ(dlg.Controls_PropertyGet(11, 4), Variant(1));
    // The combo box was moved to index 2, its third item, and property 4 reports that position.
    EXPECT_EQ(dlg.Controls_PropertyGet(12, 4), Variant(2));
    EXPECT_EQ(dlg.Controls_PropertyGet(13, 3), Variant(QStringLiteral("|")));
    // The lowest bit of FlagsDialog carries the read-only choice; the option was declared
    // unchecked and clicked once.
    EXPECT_EQ(dlg.FlagsDialog() & 1, 1);
    // The table survives the show and serves the next one.
    int count = 0;
    EXPECT_EQ(dlg.Controls_TypeOf(12, count), 2);
}

// The read-only choice is made through the menu attached to the accept button, and picking an
// entry also accepts the dialog.
TEST(CDialogExControls, TheReadOnlyDropDownSitsOnTheOkButton)
{
    QTemporaryDir dir;
    touch(dir.filePath("a.txt"));
    CDialogEx dlg;
    dlg.setInitDir(dir.path());
    ASSERT_TRUE(dlg.Controls_AddReadOnlyOption(3, false, false));
    QStringList captions;
    whenDialogIsUp([&](QFileDialog* d) {
        QMenu* menu = acceptButton(d)->menu();
        if (!menu) {
            cancel(d);
            return;
        }
        for (QAction* a : menu->actions())
            captions << a->text();
        // The name has to be in the box before the entry is triggered, because the trigger ends
        // the dialog with whatever is typed.
        nameEdit(d)->setText(QStringLiteral("a.txt"));
        menu->actions().at(1)->trigger(); // "Open as read-only"
    });
    EXPECT_TRUE(dlg.ShowOpen()) << dlg.LastError();
    EXPECT_EQ(captions, (QStringList{"Open", "Open as &read-only"}));
    EXPECT_EQ(dlg.FlagsDialog() & 1, 1);
}

TEST(CDialogExControls, ScreenshotOfTheSaveDialogWithACustomControl)
{
    QTemporaryDir dir;
    touch(dir.filePath("estrazioni 2024.txt"), "");
    CDialogEx dlg;
    dlg.setFilter(QStringLiteral("Text Files|*.txt|All Files|*.*"));
    dlg.setDefaultExt(QStringLiteral("txt"));
    dlg.setInitDir(dir.path());
    dlg.setFileName(QStringLiteral("estratto"));
    ASSERT_TRUE(dlg.Controls_Add(1, 0, CDialogEx::ctGroup, QStringLiteral("Esportazione")));
    ASSERT_TRUE(dlg.Controls_Add(1, 2, CDialogEx::ctCheckButton, QStringLiteral("Apri il file al termine")));
    ASSERT_TRUE(dlg.Controls_Add(1, 3, CDialogEx::ctComboBox, QString(), QList<Variant>{"Separatore ;", "Separatore ,"}));
    QImage shot;
    bool listed = false;
    whenDialogIsUp([&](QFileDialog* d) {
        d->resize(760, 480);
        auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        // Qt's file system model fills in the background, so the picture waits up to 3 seconds for
        // a first row. A missing view also ends in false and is reported after the show.
        listed = QTest::qWaitFor([&] { return view && view->model()->rowCount(view->rootIndex()) > 0; }, 3000);
        shot = d->grab().toImage();
        cancel(d);
    });
    dlg.ShowSave();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(listed); // the folder's file shows in the picture
    // The macro must expand to a string literal, since it is joined with the text next to it at
    // compile time.
    const QString out = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(shot.save(out + QStringLiteral("/CDialogEx-save.png")));
    // The picture is read back from disk, which proves that it was written. The size matches the
    // resize only at a device pixel ratio of 1, because grab works in device pixels.
    EXPECT_EQ(QImage(out + QStringLiteral("/CDialogEx-save.png")).size(), QSize(760, 480));
}

// In this mode the dialog's own accept button is relabelled to add items, and a separate built-in
// push button carries the OK caption.
TEST(CDialogExControls, ABasketModeShowsItsBuiltInControls)
{
    CDialogEx dlg;
    ASSERT_TRUE(dlg.Controls_SetCustomMode(0x1000, QString(), QString(), true));
    EXPECT_EQ(dlg.Controls_PropertyGet(-2147483647 - 1, 3), Variant(QStringLiteral("OK")));
    QString okLabel, pushText, groupTitle;
    whenDialogIsUp([&](QFileDialog* d) {
        okLabel = d->labelText(QFileDialog::Accept);
        // Built-in controls are named by their own negative number, without the sign change that
        // control() applies. The names are spelled out because the lowest int cannot be negated.
        if (auto* push = d->findChild<QPushButton*>(QStringLiteral("control-2147483648")))
            pushText = push->text();
        if (auto* group = d->findChild<QGroupBox*>(QStringLiteral("control-2147483647")))
            groupTitle = group->title();
        cancel(d);
    });
    EXPECT_FALSE(dlg.ShowOpen());
    EXPECT_EQ(okLabel, QStringLiteral("&Add..."));
    EXPECT_EQ(pushText, QStringLiteral("OK"));
    // The stored caption is "%s items selected"; on screen the placeholder is replaced by the
    // count, shown with four digits for an empty basket.
    EXPECT_EQ(groupTitle, QStringLiteral("0000 items selected"));
    // A save dialog drops the custom mode: it belongs to the open dialog.
    whenDialogIsUp(cancel);
    dlg.ShowSave();
    EXPECT_EQ(dlg.StateFlags() & CDialogEx::sfCustomMode, 0u);
}
