// The window kit: a window's action run under its guard with its failure trapped, and the typed
// design of a splitter.
#include "ErrLogCapture.h"
#include "controls/Splitter.h"
#include "forms/WindowKit.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Used as the step that fails: it throws an RtError whose number, RtError::Overflow, is the one
// the log must show. Being noreturn, it lets a lambda end on it without anything after.
[[noreturn]] void fail() { throw RtError::standard(RtError::Overflow); }

// A window's guard, the log and the boxes recorded.
class RunTrap : public testing::Test {
protected:
    // The members are built in this order and destroyed in reverse. The guard takes the window's
    // address, so it has to come after the window, and the capture is there before both and
    // outlives both.
    ErrLogCapture capture;
    QWidget window;
    rt::RunGuard guard{&window};
};

} // namespace

TEST_F(RunTrap, AFailureIsTidiedAndLoggedWhileTheRunMayGoOn)
{
    // The run must be live for the false below to mean a failed step and not a guard that never
    // started.
    rt::RunGuard::Run run = guard.start();
    ASSERT_TRUE(run);
    int tidied = 0;
    EXPECT_FALSE(WindowKit::trapRun(run, QStringLiteral("fProva.cmdProva_Click()"), [] { fail(); }, [&] { ++tidied; }));
    EXPECT_EQ(tidied, 1);
    EXPECT_EQ(capture.labels(), QStringList{QStringLiteral("fProva.cmdProva_Click()")});
    EXPECT_EQ(capture.numbers(), std::vector<long>{RtError::Overflow});
    ASSERT_EQ(capture.boxes.count(), 1u);
    EXPECT_EQ(capture.boxes.shown[0].kind, rt::BoxKind::Error);

    // A step that ends well is neither tidied nor logged.
    bool ran = false;
    // The second call uses the same run, which shows that a trapped failure has not ended it. The
    // counters are not reset in between, so 1 tidying and 1 box here are still those of the first
    // call.
    EXPECT_TRUE(WindowKit::trapRun(run, QStringLiteral("fProva.cmdProva_Click()"), [&] { ran = true; }, [&] { ++tidied; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(tidied, 1);
    EXPECT_EQ(capture.boxes.count(), 1u);
}

TEST_F(RunTrap, AFailureAfterAStopTouchesNothing)
{
    rt::RunGuard::Run run = guard.start();
    ASSERT_TRUE(run);
    // The stop comes before the step, so the same failure that was tidied and logged in the test
    // above now leaves only the false result: no tidying, no log bytes and no box.
    guard.requestStop();
    int tidied = 0;
    EXPECT_FALSE(WindowKit::trapRun(run, QStringLiteral("fProva.cmdProva_Click()"), [] { fail(); }, [&] { ++tidied; }));
    EXPECT_EQ(tidied, 0);
    EXPECT_TRUE(capture.bytes().isEmpty());
    EXPECT_EQ(capture.boxes.count(), 0u);
}

TEST_F(RunTrap, AnActionIsANewRunOfItsGuardAndNoneStartsWhileOneIsOn)
{
    int outer = 0, inner = 0;
    WindowKit::runAction(guard, QStringLiteral("fProva.cmdUno_Click()"), [&](rt::RunGuard::Run& run) {
        ++outer;
        EXPECT_TRUE(run.mayGoOn());
        EXPECT_TRUE(guard.isRunning());
        // This call comes while the outer action still holds the guard, so its lambda must not run
        // and inner stays 0. The refusal is silent: the log checked at the end has the label of
        // cmdUno alone.
        WindowKit::runAction(guard, QStringLiteral("fProva.cmdDue_Click()"), [&](rt::RunGuard::Run&) { ++inner; });
        // Failing after the nested call lets one action show two things: the refused call did not
        // disturb it, and a failure still frees the guard, so isRunning() is false afterwards.
        fail();
    });
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(guard.isRunning());
    EXPECT_EQ(capture.labels(), QStringList{QStringLiteral("fProva.cmdUno_Click()")});
}

TEST(SplitterDesign, EveryValueOfADesignReachesTheSplitterUnderItsOwnName)
{
    // Values other than the defaults, so that the splitter stores each one again. The bar's
    // position is left out: the splitter keeps it within the room its host gives.
    const Splitter::Design design{.BorderStyle = 1,
                                  .SplitterAppearance = 0,
                                  .SplitterBorder = 0,
                                  .SplitterColor = 0x54B3EB,
                                  .Orientation = 1,
                                  .SplitterSize = 100,
                                  .Maintain = 0,
                                  .RatioFromTop = 0.25f,
                                  .Child1 = QStringLiteral("picUno"),
                                  .Child2 = QStringLiteral("picDue"),
                                  .MaxSize = 3000,
                                  .MaxSizeAppliesTo = 1,
                                  .MinSize1 = 300,
                                  .MinSize2 = 400,
                                  .MinSizeAux = 500,
                                  .AllowResize = false,
                                  .LiveUpdate = false};
    const QVariantMap given = design.stored();
    // One entry for each field set above. The loop below walks only the keys found in given, so a
    // field that stored() dropped would go unnoticed without this count.
    EXPECT_EQ(given.size(), 17);
    QWidget host;
    Splitter splitter(&host);
    splitter.readProperties(given);
    const QVariantMap kept = splitter.writeProperties();
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        EXPECT_EQ(kept.value(it.key()), it.value()) << it.key().toStdString();
    // The round trip alone would pass if two names were swapped both on reading and on writing;
    // the getters show that a value landed in the property it names.
    EXPECT_EQ(splitter.Orientation(), 1);
    EXPECT_EQ(splitter.Child2(), QStringLiteral("picDue"));
    EXPECT_FLOAT_EQ(splitter.RatioFromTop(), 0.25f);

    // What a design leaves unset reads its default.
    Splitter plain(&host);
    plain.readProperties(Splitter::Design{.Orientation = 1}.stored());
    EXPECT_EQ(plain.Orientation(), 1);
    EXPECT_EQ(plain.SplitterSize(), 45);
    EXPECT_EQ(plain.Maintain(), 1);
    EXPECT_EQ(plain.Child1(), QString());
}
