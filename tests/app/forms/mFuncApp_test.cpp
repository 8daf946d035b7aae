/*
 * Checks the helpers that fill the program's combo boxes, give its controls and buttons their
 * look, and turn selected wheels into text and back. The combo tests need no database, while the
 * wheel tests load the aliases and the list from a fixture database before each test. Helpers that
 * meet an error are expected to report it in a recorded box naming the procedure, so a box count
 * of 0 is the proof that a call ran without one. Many tests first put a control in a state the
 * helper must change or must leave alone, so that a helper doing nothing, or too much, shows up.
 */
#include "CoreTestSupport.h"
#include "HookScopes.h"
#include "forms/mDBWindows.h"
#include "forms/mFunctionsWindows.h"
#include "controls/isButton.h"
#include "forms/mFuncApp.h"
#include "runtime/Yield.h"
#include "ui/look/Colors.h"

#include <optional>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

using namespace coretest;

// A composite control of the program: it styles its own parts.
class ctlComposite : public QWidget {
    Q_OBJECT
public:
    // Both parts are children of the composite, which deletes them. They let the tests look for a
    // helper that reaches past the composite into its parts.
    explicit ctlComposite(QWidget* parent)
        : QWidget(parent), inner(new QLabel(QStringLiteral("inner"), this)), button(new isButton(this, QStringLiteral("b")))
    {
    }
    QLabel* inner;
    isButton* button;
};

namespace {

// Gives text and data of each item in list order, so one comparison covers content, order and
// count. Data that is not a number reads as 0, the same as the data of "Tutte le estrazioni".
std::vector<std::pair<QString, int>> itemsOf(const QComboBox& c)
{
    std::vector<std::pair<QString, int>> out;
    for (int i = 0; i < c.count(); ++i)
        out.emplace_back(c.itemText(i), c.itemData(i).toInt());
    return out;
}

using Items = std::vector<std::pair<QString, int>>;

// The number beside each text is its length in days, with 30 to a month and 365 to a year: "6
// mesi" is 180 and "5 anni" is 5 x 365 = 1825. The entry for all draws has 0.
const Items kPeriods{{QStringLiteral("Tutte le estrazioni"), 0}, {QStringLiteral("1 settimana"), 7}, {QStringLiteral("2 settimane"), 14},
                     {QStringLiteral("3 settimana"), 21},        {QStringLiteral("1 mese"), 30},      {QStringLiteral("2 mesi"), 60},
                     {QStringLiteral("3 mesi"), 90},             {QStringLiteral("6 mesi"), 180},     {QStringLiteral("1 anno"), 365},
                     {QStringLiteral("5 anni"), 1825}};
const Items kLong{{QStringLiteral("Tutte le estrazioni"), 0}, {QStringLiteral("3 mesi"), 90},   {QStringLiteral("6 mesi"), 180},
                  {QStringLiteral("1 anno"), 365},            {QStringLiteral("2 anni"), 730},  {QStringLiteral("3 anni"), 1095},
                  {QStringLiteral("4 anni"), 1460},           {QStringLiteral("5 anni"), 1825}};
// Kept apart from kLong because the extended list must be kLong followed by exactly these, still
// at 365 days a year: "20 anni" is 7300.
const Items kExtended{{QStringLiteral("6 anni"), 2190}, {QStringLiteral("7 anni"), 2555},  {QStringLiteral("8 anni"), 2920},
                      {QStringLiteral("9 anni"), 3285}, {QStringLiteral("10 anni"), 3650}, {QStringLiteral("20 anni"), 7300}};

TEST(PeriodCombos, PeriodPresetsAppendWithoutClearingOrSelecting)
{
    QComboBox c;
    c.addItem(QStringLiteral("kept"), 99);
    c.setCurrentIndex(0);
    mFuncApp::FillPeriodCombo(&c);
    // The second fill shows that nothing is cleared or merged: 1 kept item and twice the 10
    // presets make 21, duplicates included.
    mFuncApp::FillPeriodCombo(&c);
    Items expected{{QStringLiteral("kept"), 99}};
    expected.insert(expected.end(), kPeriods.begin(), kPeriods.end());
    expected.insert(expected.end(), kPeriods.begin(), kPeriods.end());
    EXPECT_EQ(itemsOf(c), expected);
    EXPECT_EQ(c.currentIndex(), 0);
}

TEST(PeriodCombos, LongPresetsWithAndWithoutTheExtendedPart)
{
    QComboBox shortList, longList;
    mFuncApp::FillLongPeriodCombo(&shortList, false);
    mFuncApp::FillLongPeriodCombo(&longList, true);
    EXPECT_EQ(itemsOf(shortList), kLong);
    Items expected = kLong;
    expected.insert(expected.end(), kExtended.begin(), kExtended.end());
    EXPECT_EQ(itemsOf(longList), expected);
    // A QComboBox without a placeholder selects its first item by itself when it is filled from
    // empty, so -1 means the helper leaves the box with no selection on purpose. Code that uses it
    // has to choose an item itself.
    EXPECT_EQ(shortList.currentIndex(), -1);
}

TEST(PeriodCombos, RecursionComboIsClearedAndTheFirstSelected)
{
    QComboBox c;
    c.addItem(QStringLiteral("old"));
    c.addItem(QStringLiteral("older"));
    // Starting from the second item makes the final index 0 a result of the call and not of the
    // starting state.
    c.setCurrentIndex(1);
    mFuncApp::FillRecursionCombo(&c);
    ASSERT_EQ(c.count(), 3);
    EXPECT_EQ(c.itemText(0), QStringLiteral("1"));
    EXPECT_EQ(c.itemText(2), QStringLiteral("3"));
    EXPECT_EQ(c.currentIndex(), 0);
}

class LookAndLists : public CoreTest {};

TEST_F(LookAndLists, SetControlsGivesEachKindItsLook)
{
    // These colours hold red in the lowest byte and blue in the highest, the reverse of the usual
    // RRGGBB, so 0x0000FF is red and 0xFFFF00 is green plus blue.
    SysParam.txtForeColor = 0x0000FF; // red
    SysParam.txtBgColor = 0xFFFF00;   // cyan
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* memo = new QPlainTextEdit(&form);
    auto* combo = new QComboBox(&form);
    auto* frame = new QFrame(&form); // a panel: its controls belong to the window
    auto* check = new QCheckBox(QStringLiteral("c"), frame);
    auto* label = new QLabel(QStringLiteral("l"), &form);
    auto* option = new QRadioButton(QStringLiteral("o"), &form);
    auto* list = new QListWidget(&form);
    auto* push = new QPushButton(QStringLiteral("p"), &form);
    auto* composite = new ctlComposite(&form);
    // The values of the controls that must stay as they are have to be read before SetControls
    // runs, or the comparisons at the end would compare the new state with itself.
    const QFont pushFont = push->font();
    const QColor innerText = composite->inner->palette().color(QPalette::WindowText);
    // A palette of its own, unlike the cyan set above, makes it visible if the list were given the
    // colours of the input fields along with the font.
    list->setPalette(QPalette(Qt::darkGreen));
    const QPalette listPalette = list->palette();

    mFuncApp::SetControls(&form);

    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(memo), static_cast<QWidget*>(combo)}) {
        EXPECT_EQ(w->palette().color(QPalette::Text), QColor(255, 0, 0)) << w->metaObject()->className();
        EXPECT_EQ(w->palette().color(QPalette::Base), QColor(0, 255, 255)) << w->metaObject()->className();
    }
    for (QWidget* w : {static_cast<QWidget*>(check), static_cast<QWidget*>(label), static_cast<QWidget*>(option)}) {
        EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(Qt::white)) << w->metaObject()->className();
        // The background is read through the widget's own role, since the kinds in this loop need
        // not paint with the same one. The colour shows only with autoFillBackground on, which is
        // checked next.
        EXPECT_EQ(w->palette().color(w->backgroundRole()), QColor(32, 133, 200)) << w->metaObject()->className();
        EXPECT_TRUE(w->autoFillBackground());
    }
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(check), static_cast<QWidget*>(label),
                       static_cast<QWidget*>(list), static_cast<QWidget*>(combo)}) {
        EXPECT_EQ(w->font().family(), QStringLiteral("Verdana")) << w->metaObject()->className();
        EXPECT_EQ(w->font().pointSizeF(), 8.0);
        EXPECT_FALSE(w->font().bold());
    }
    EXPECT_EQ(list->palette().color(QPalette::Base), listPalette.color(QPalette::Base)); // the font only
    EXPECT_EQ(push->font(), pushFont);                                                    // not a kind it styles
    EXPECT_EQ(composite->inner->palette().color(QPalette::WindowText), innerText);        // styles itself
    EXPECT_EQ(boxes.count(), 0u);
}

// A text its box cannot hold in the design's font at its stand-in's widths takes that font made
// smaller, as little as needed; one that fits keeps the design's size.
TEST_F(LookAndLists, SetControlsFitsALongTextToItsBox)
{
    QWidget form;
    auto* check = new QCheckBox(QStringLiteral("ultima estrazione"), &form);
    check->setGeometry(0, 0, 95, 21);
    auto* label = new QLabel(QStringLiteral("Learning rate:"), &form);
    label->setGeometry(0, 30, 70, 21);
    auto* option = new QRadioButton(QStringLiteral("Ambo"), &form);
    option->setGeometry(0, 60, 95, 21);
    // The room is measured before the call, so the text is held to the box as the design gives it
    // and not to one the styling might have changed.
    const int labelRoom = label->contentsRect().width();

    mFuncApp::SetControls(&form);

    for (QWidget* w : {static_cast<QWidget*>(check), static_cast<QWidget*>(label)}) {
        EXPECT_EQ(w->font().family(), QStringLiteral("Verdana")) << w->metaObject()->className();
        EXPECT_LT(w->font().pointSizeF(), 8.0) << w->metaObject()->className();
        // The size may shrink, but not below 6 points.
        EXPECT_GE(w->font().pointSizeF(), 6.0) << w->metaObject()->className();
    }
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), labelRoom);
    QFont larger = label->font();
    // A font a quarter of a point larger must already overflow. This bounds the shrinking from the
    // other side: a helper that went straight to 6 points would pass the checks above and fail
    // here if a larger size fitted.
    larger.setPointSizeF(larger.pointSizeF() + 0.25);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(label->text()), labelRoom) << "as little as needed";
    // A check box has less room than its 95 pixels, because the indicator takes part of them. The
    // style is asked for the rectangle left to the text.
    QStyleOptionButton opt;
    opt.initFrom(check);
    EXPECT_LE(check->fontMetrics().horizontalAdvance(check->text()),
              check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check).width());
    // "Ambo" is short enough for the same 95 pixels, so it keeps the full 8 points.
    EXPECT_EQ(option->font().pointSizeF(), 8.0);
}

TEST_F(LookAndLists, SetControlsWithoutAWindowIsLogged)
{
    // A null window does not crash the call: it ends in one error box that names the procedure.
    mFuncApp::SetControls(nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mFuncApp.SetControls()")));
}

TEST_F(LookAndLists, StyleButtonsGivesTheSharedLookToTheWindowsButtons)
{
    QWidget form;
    auto* direct = new isButton(&form, QStringLiteral("a"));
    auto* frame = new QFrame(&form);
    auto* inFrame = new isButton(frame, QStringLiteral("b"));
    auto* composite = new ctlComposite(&form);
    // A style other than the shared 8 marks the composite's button, so a helper that descended
    // into the composite would be caught.
    composite->button->setStyle(3);
    // Set first to show that StyleButtons replaces a text colour already chosen, where
    // StyleButton, tested next, keeps it.
    direct->setFontColor(0x123456);
    mFuncApp::StyleButtons(&form);
    for (isButton* b : {direct, inFrame}) {
        EXPECT_TRUE(b->UseCustomColors());
        EXPECT_EQ(b->BackColor(), 0x404040u);
        EXPECT_EQ(b->HighlightColor(), 0x80C0FFu);
        EXPECT_EQ(b->FontColor(), 0xC0C0C0u);
        EXPECT_EQ(b->FontHighlightColor(), 0xFFFFFFu);
        EXPECT_EQ(b->Style(), 8);
        EXPECT_EQ(b->NonThemeStyle(), 8);
        EXPECT_EQ(b->MaskColor(), 0x0080FFu);
    }
    EXPECT_EQ(composite->button->Style(), 3); // the composite styles its own buttons
    EXPECT_FALSE(composite->button->UseCustomColors());
}

TEST_F(LookAndLists, StyleButtonGivesTheLightLookAndKeepsTheTextColours)
{
    isButton b(nullptr, QStringLiteral("b"));
    b.setFontColor(0x112233);
    b.setFontHighlightColor(0x445566);
    // The mask colour starts as something other than 0 because the helper must reset it, while the
    // two text colours set above must come through unchanged.
    b.setMaskColor(0x00FF00);
    mFuncApp::StyleButton(&b);
    EXPECT_TRUE(b.UseCustomColors());
    EXPECT_EQ(b.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(b.HighlightColor(), 0x80C0FFu);
    EXPECT_EQ(b.Style(), 1);
    EXPECT_EQ(b.NonThemeStyle(), 1);
    EXPECT_EQ(b.MaskColor(), 0u);
    EXPECT_EQ(b.FontColor(), 0x112233u);
    EXPECT_EQ(b.FontHighlightColor(), 0x445566u);
}

TEST_F(LookAndLists, SetInputEnabledColoursTheControlInEveryState)
{
    QLineEdit edit;
    mFuncApp::SetInputEnabled(&edit, false);
    EXPECT_FALSE(edit.isEnabled());
    // The disabled colours are the ones shown while disabled.
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Base), ui::toQColor(ui::sysColor(ui::SysColor::InactiveBorder)));
    // Read from the Disabled group of the palette: colours set only for the active group would not
    // show while the field is disabled.
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Text), ui::toQColor(ui::sysColor(ui::SysColor::GrayText)));
    // Grey as seen, whatever the system colours resolve to: no hue, far from the enabled black,
    // and readable on the disabled field.
    const QColor grey = edit.palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue()) << grey.name().toStdString();
    // The two contrasts pull against each other: the grey must stand apart from the black of an
    // enabled field and still be readable on the disabled background.
    EXPECT_GE(ui::contrastRatio(grey, Qt::black), 2.0) << grey.name().toStdString();
    EXPECT_GE(ui::contrastRatio(grey, edit.palette().color(QPalette::Disabled, QPalette::Base)), ui::kTextContrast)
        << grey.name().toStdString();
    // The same control is enabled again, so the grey look has to be undone and not merely left in
    // the palette of another state.
    mFuncApp::SetInputEnabled(&edit, true);
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Base), ui::toQColor(ui::sysColor(ui::SysColor::Window)));
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

TEST(YieldDepth, CountsTheYieldsOnTheStack)
{
    EXPECT_EQ(rt::yieldDepth(), 0);
    // Declared before the hook, which writes to it by reference, so it outlives the hook even if
    // the test ends early.
    std::vector<int> seen;
    std::optional<testsupport::YieldScope> yieldHook;
    // The hook runs on each yield and yields again until three depths are recorded: the outer
    // yield sees 1, the one inside it 2 and the innermost 3, where the size is no longer below 3
    // and the nesting ends.
    yieldHook.emplace([&] {
        seen.push_back(rt::yieldDepth());
        if (seen.size() < 3)
            rt::yieldToEventLoop(); // a yield inside a yield
    });
    rt::yieldToEventLoop();
    // An optional lets the hook be taken off here, before the checks, instead of at the end of the
    // test.
    yieldHook.reset();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rt::yieldDepth(), 0);
}

class WheelLists : public CoreTest {
protected:
    // The order matters: the preload and the list both read the database, so it has to be in use
    // first. An assertion that fails here keeps the test body from running on a half-filled list.
    void SetUp() override
    {
        CoreTest::SetUp();
        useDb(db);
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        ASSERT_TRUE(mDB::CaricaListaRuote(&list));
        ASSERT_EQ(list.count(), 11);
    }
    // Walks the rows from the top, so the names come in list order whatever the order in which
    // they were selected.
    QStringList selectedNames() const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->isSelected())
                out << list.item(i)->text();
        return out;
    }
    testsupport::FixtureDb db;
    QListWidget list;
};

TEST_F(WheelLists, SelectedItemsAsPositionsTextsOrAliases)
{
    // With nothing selected the result is an empty string.
    EXPECT_EQ(mFuncApp::ListSelectedToCsv(&list, false, false), QString());
    list.item(0)->setSelected(true);
    list.item(2)->setSelected(true);
    // Positions in the text count from 1 while rows count from 0, so rows 0 and 2 give "1,3". With
    // the last flag set, the first flag chooses between names and aliases.
    EXPECT_EQ(mFuncApp::ListSelectedToCsv(&list, false, false), QStringLiteral("1,3"));
    EXPECT_EQ(mFuncApp::ListSelectedToCsv(&list, true, true), QStringLiteral("Bari,Firenze"));
    EXPECT_EQ(mFuncApp::ListSelectedToCsv(&list, false, true), QStringLiteral("BA,FI"));
    list.item(10)->setSelected(true);
    // The blanked row lies between two selected ones, so the result also shows that it leaves no
    // empty place between the commas.
    list.item(1)->setText(QStringLiteral("   "));
    list.item(1)->setSelected(true); // a blank item does not count
    EXPECT_EQ(mFuncApp::ListSelectedToCsv(&list, false, true), QStringLiteral("BA,FI,RN"));
}

TEST_F(WheelLists, AliasOfAWheelName)
{
    EXPECT_EQ(mFuncApp::GetRuotaAlias(QStringLiteral("Nazionale")), QStringLiteral("RN"));
    // An unknown name is an ordinary answer, an empty string, and not an error: the box count
    // below stays 0.
    EXPECT_EQ(mFuncApp::GetRuotaAlias(QStringLiteral("Atlantide")), QString());
    EXPECT_EQ(mFuncApp::GetRuotaAlias(QStringLiteral("L'Aquila")), QString()); // quoted safely
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(WheelLists, CheckByAliasesSelectsExactlyTheGroup)
{
    struct Case {
        QString aliases;
        QStringList names;
    } cases[] = {
        {QStringLiteral("NA,BA,PA"), {QStringLiteral("Bari"), QStringLiteral("Napoli"), QStringLiteral("Palermo")}},
        {QStringLiteral("RM,CA,FI,RN"), {QStringLiteral("Cagliari"), QStringLiteral("Firenze"), QStringLiteral("Roma"), QStringLiteral("Nazionale")}},
        {QStringLiteral("MI,GE,TO,VE"), {QStringLiteral("Genova"), QStringLiteral("Milano"), QStringLiteral("Torino"), QStringLiteral("Venezia")}},
        {QStringLiteral("na,XX, BA"), {}}, // aliases compare exactly
        {QString(), {}},
    };
    for (const Case& c : cases) {
        // Everything is selected beforehand, so the call has to clear the wheels outside the group
        // as well as select those in it. This is what gives the last two cases their empty result.
        mFunctions::ListSelectAll(&list, true);
        mFuncApp::LstCheckRuoteByAlias(&list, c.aliases);
        // The expected names are in list order and not in the order of the aliases: "NA,BA,PA"
        // gives Bari first.
        EXPECT_EQ(selectedNames(), c.names) << c.aliases.toStdString();
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(WheelLists, CheckByPositions)
{
    mFunctions::ListSelectAll(&list, true);
    // An empty text is a valid request that clears the selection, and it raises no box.
    mFuncApp::LstCheckRuote(&list, QString());
    EXPECT_TRUE(selectedNames().isEmpty());
    // Positions count from 1 as in ListSelectedToCsv, so 11 is the last of the 11 rows.
    mFuncApp::LstCheckRuote(&list, QStringLiteral("1,3,11"));
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("Bari"), QStringLiteral("Firenze"), QStringLiteral("Nazionale")}));
    EXPECT_EQ(boxes.count(), 0u);
    // A bad position ends the call with the box; those before it stay selected.
    for (const QString& bad : {QStringLiteral("2,x,4"), QStringLiteral("2,12,4"), QStringLiteral("2,0,4")}) {
        // Emptied for each case, so the count of 1 below belongs to this call alone.
        boxes.shown.clear();
        mFuncApp::LstCheckRuote(&list, bad);
        // Each text starts with 2, which selects the second row, Cagliari. The next part is no
        // number, or is 12 or 0, just outside 1 to 11, and ends the call, so the 4 after it
        // selects nothing.
        EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Cagliari")}) << bad.toStdString();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mFuncApp.LstCheckRuote()")));
    }
}

TEST_F(WheelLists, EmptyListsAreLeftAlone)
{
    QListWidget empty;
    // The same "x" raises a box on a filled list, so its silence here shows that an empty list
    // ends the call before the text is judged.
    mFuncApp::LstCheckRuote(&empty, QStringLiteral("x"));
    mFuncApp::LstCheckRuoteByAlias(&empty, QStringLiteral("BA"));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(WheelLists, CheckByAliasesWithoutTheDatabaseIsLogged)
{
    // Only the connection is taken away: the list is still filled and the aliases were preloaded,
    // yet the call must report an error and not pass in silence.
    gConnection.reset();
    mFuncApp::LstCheckRuoteByAlias(&list, QStringLiteral("BA"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mFuncApp.LstCheckRuoteByAlias()")));
}

} // namespace

#include "mFuncApp_test.moc"
