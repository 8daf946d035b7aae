// The preset number groups and the wheel-group picker of the archive search window.
#include "ArchiveTestSupport.h"
#include "archive/ctlSistemiDef.h"
#include "forms/FormLook.h"
#include "controls/ctlNumSel.h"

#include <QTimer>

using namespace archivetest;
using windowtest::click;

namespace {

class PresetGroups : public windowtest::WindowTest {};

// One control serves the whole table, so state carries from row to row and the order of the rows
// matters. Each row loads a list, fires one button, then checks either the group and a single
// event, or the warning and an untouched group.
TEST_F(PresetGroups, EachButtonBuildsItsGroupFromTheHeadNumber)
{
    ctlSistemiDef c;
    int raised = 0;
    QObject::connect(&c, &ctlSistemiDef::SystemaClick, &c, [&] { ++raised; });
    // Cadenze steps by 10 from the head number 5, Figure by 9, and Fibonacci starts with 5 and its
    // double, then adds the last two terms (5+10=15, 10+15=25). Decine takes the 10 from the list
    // rather than the leading 5, and 90 gives 1 to 9 plus 90. Gemelli and Vertibili need no head
    // number, so they work on an empty list.
    const struct {
        const char* list;
        const char* button;
        const char* group; // nullptr: refused with the warning, no event
        const char* warning;
    } cases[] = {
        {"5,10,33", "cmdCadenze", "5,15,25,35,45,55,65,75,85", nullptr},
        {"5,10,33", "cmdFigure", "5,14,23,32,41,50,59,68,77", nullptr},
        {"5,10,33", "cmdFibonacci", "5,10,15,25,40,65,105,170,275,445", nullptr},
        {"5,10,33", "cmdDecine", "10,11,12,13,14,15,16,17,18,19", nullptr},
        {"90", "cmdDecine", "1,2,3,4,5,6,7,8,9,90", nullptr},
        {"", "cmdGemelli", "11,22,33,44,55,66,77,88", nullptr},
        {"", "cmdVertibili", "12,21,13,31,14,41,15,51,16,61,17,71,18,81", nullptr},
        {"", "cmdCadenze", nullptr, "warning|Selezionare un numero capogioco!"},
        {"3,7", "cmdDecine", nullptr,
         "warning|Selezionare un numero capogioco!\r\n(ES: 10,20,30,40,50,60,70,80,90)"},
    };
    for (const auto& k : cases) {
        c.setSetNumbersFromStr(QString::fromLatin1(k.list));
        // Taken before the click because a refusal must leave the previous row's group standing:
        // the refused cmdCadenze row still holds the cmdVertibili numbers.
        const QString before = c.SistemaOutString();
        const int events = raised;
        boxes.shown.clear();
        emit windowtest::part<isButton>(&c, k.button)->Click();
        if (k.group) {
            EXPECT_EQ(c.SistemaOutString(), QString::fromLatin1(k.group)) << k.button << " " << k.list;
            EXPECT_EQ(raised, events + 1) << k.button;
            EXPECT_EQ(boxes.count(), 0u) << k.button;
        } else {
            EXPECT_EQ(boxes.lines(), QStringList{QString::fromLatin1(k.warning)}) << k.button;
            EXPECT_EQ(c.SistemaOutString(), before) << k.button;
            EXPECT_EQ(raised, events) << k.button;
            // The "3,7" row gives this check its weight, since its list was filled before the
            // refusal; in the other refused row it was already empty.
            EXPECT_EQ(c.SetNumbersFromStr(), QString()) << k.button;
        }
    }
    // A refused decade empties the list, so the next head-number button warns too.
    c.setSetNumbersFromStr(QStringLiteral("3,7"));
    emit windowtest::part<isButton>(&c, "cmdDecine")->Click();
    // Drops the decade's own warning, so the final check sees only the one from cmdCadenze.
    boxes.shown.clear();
    emit windowtest::part<isButton>(&c, "cmdCadenze")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Selezionare un numero capogioco!")});
}

TEST_F(PresetGroups, ButtonsAreSixAndADisabledControlRaisesNothing)
{
    ctlSistemiDef c;
    c.show();
    const char* names[] = {"cmdGemelli", "cmdVertibili", "cmdCadenze", "cmdDecine", "cmdFigure", "cmdFibonacci"};
    for (int i = 0; i < 6; ++i) {
        auto* b = windowtest::part<isButton>(&c, names[i]);
        // The array order is the order from top to bottom: a pitch of 630 with a height of 540
        // leaves a gap of 90, and the sixth button starts at 3150.
        EXPECT_EQ(b->geometry(), FormLook::twipRect(0, i * 630, 1485, 540)) << names[i];
    }
    EXPECT_EQ(c.size(), windowtest::part<QWidget>(&c, "picCmdDef")->size());
    int raised = 0;
    QObject::connect(&c, &ctlSistemiDef::SystemaClick, &c, [&] { ++raised; });
    c.AbilitaCTL(false);
    // A simulated click, not an emitted signal, because disabling has to stop the user's input on
    // its way to the button.
    click(windowtest::part<isButton>(&c, "cmdGemelli"));
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(windowtest::part<isButton>(&c, "cmdGemelli")->enabled());
    c.AbilitaCTL(true);
    // The same click now counts once, which shows that the earlier zero came from the disabled
    // state and not from a missing connection.
    click(windowtest::part<isButton>(&c, "cmdGemelli"));
    EXPECT_EQ(raised, 1);
}

class SearchWindowGroups : public ArchiveWindowTest {};

TEST_F(SearchWindowGroups, APresetFillsTheBoardAndFollowsTheBoardsClicks)
{
    ASSERT_TRUE(open());
    auto* presets = at<ctlSistemiDef>("ctlSistemiDef1");
    auto* board = at<ctlNumSel>("ctlNumbers");
    EXPECT_FALSE(presets->isEnabled()) << "off with the advanced search";
    click(at<QCheckBox>("chkFilter"));
    EXPECT_TRUE(presets->isEnabled());

    // Clicked in the order 33, 4 but handed over as "4,33", so the head number is the smallest one
    // and not the first clicked.
    click(board->cellOf(33));
    click(board->cellOf(4));
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("4,33"));
    emit windowtest::part<isButton>(presets, "cmdFibonacci")->Click();
    // Values past 90 stay in the group; the board ignores them.
    EXPECT_EQ(board->NumbersToString(), QStringLiteral("4,8,12,20,32,52,84"));
    EXPECT_EQ(at<QLineEdit>("txtNumeri")->text(), QStringLiteral("4,8,12,20,32,52,84"));
    EXPECT_EQ(at<Caption>("lblNumSel")->caption(), QStringLiteral("Numeri Selezionati: 7"));
    // The list comes back from the board already cut to seven numbers, without the terms from 136
    // (52+84) upward.
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("4,8,12,20,32,52,84"));

    // Typing and the resets do not reach the control: its next preset starts from its own list.
    QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral(",9"));
    emit at<isButton>("cmdResettaFormNumeriDaCercare")->Click();
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("4,8,12,20,32,52,84"));
    // The head number is still the 4 of the old list, hence 4, 14, 24 up to 84.
    emit windowtest::part<isButton>(presets, "cmdCadenze")->Click();
    EXPECT_EQ(board->NumbersToString(), QStringLiteral("4,14,24,34,44,54,64,74,84"));

    // The searched group lists what the archive text holds.
    selectWheels({QStringLiteral("VE")});
    click(at<QRadioButton>("opt_Combination1"));
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2023"));
    search();
    // The test sets only a start date, so the year 9999 serves as an open end.
    EXPECT_EQ(listedDates(), oracle({4, 14, 24, 34, 44, 54, 64, 74, 84}, 2, {QStringLiteral("VE")}, QDate(2023, 1, 1),
                                    QDate(9999, 1, 1)));
}

TEST_F(SearchWindowGroups, ZozuzPicksAWheelGroupAndCancelChangesNothing)
{
    ASSERT_TRUE(open());
    click(at<QCheckBox>("chkFilter"));
    auto* wheels = at<QListWidget>("lstRuote");
    const struct {
        int option; // -1: cancel
        const char* expected;
    } cases[] = {{1, "GE,MI,TO,VE"}, {-1, "GE,MI,TO,VE"}, {2, "BA,NA,PA"}, {0, "CA,FI,RM,RN"}};
    // The cancel row follows option 1 and expects that same selection again; the later rows show
    // that a new group replaces the old one instead of adding to it.
    for (const auto& c : cases) {
        bool seen = false;
        // Queued before the button is pressed, because the modal picker holds up the click until
        // it closes; the timer fires inside the picker's own event loop.
        QTimer::singleShot(0, [&] {
            QWidget* picker = QApplication::activeModalWidget();
            if (!picker || picker->objectName() != QStringLiteral("frmZozuz"))
                return;
            seen = true;
            if (c.option < 0) {
                emit windowtest::part<isButton>(picker, "cmdCancel")->Click();
                return;
            }
            windowtest::part<QRadioButton>(picker, QStringLiteral("optZozuz%1").arg(c.option).toLatin1().constData())
                ->setChecked(true);
            emit windowtest::part<isButton>(picker, "cmdOK")->Click();
        });
        emit at<isButton>("cmdZozuz")->Click();
        // Without this check the cancel row would pass even if no picker had opened.
        EXPECT_TRUE(seen) << c.option;
        QStringList selected = mFuncApp::ListSelectedToCsv(wheels, false, true).split(u',');
        // Sorted so that the comparison does not depend on the order of the wheels in the list
        // box.
        selected.sort();
        EXPECT_EQ(selected.join(u','), QString::fromLatin1(c.expected)) << c.option;
        EXPECT_FALSE(at<QCheckBox>("chkTutte")->isChecked()) << c.option;
    }
    // Deferred deletions must run first, or pickers already closed would still count among the
    // top-level widgets.
    windowtest::flushDeletes();
    const QWidgetList tops = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(tops.begin(), tops.end(), [](QWidget* w) { return w->objectName() == QStringLiteral("frmZozuz"); }), 0);
}

} // namespace
