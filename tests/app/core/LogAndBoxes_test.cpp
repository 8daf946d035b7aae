/*
 * Checks how failures turn into Err.log records and message boxes, and how the box helpers map
 * kinds and answers. The tests raise an error, pass it through LogError or Trap, then compare the
 * log text with the boxes that the fixture caught. LogError gets just a label here, so it must run
 * inside the catch block, where the exception is still the current one.
 */
#include "CoreTestSupport.h"
#include "runtime/Clock.h"

using namespace coretest;

namespace {

class LogAndBoxes : public CoreTest {};

TEST_F(LogAndBoxes, RecordTextFileBytesAndErrorBox)
{
    // The record starts with the current time, so the clock is held still to make the whole text
    // comparable.
    rt::FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(19, 25, 25)));
    mFunctions::setApplicationTitle(QStringLiteral("Ruvello VIZU v4.0.0"));
    QString label = QStringLiteral("mMain.loadSysParam()");
    try {
        throw RtError::standard(RtError::TypeMismatch);
    } catch (const std::exception&) {
        mFunctions::LogError(label);
    }
    const QString record = QStringLiteral("13/12/2026 19:25:25- Procedura: mMain.loadSysParam()\r\nDesc.: Type mismatch\r\nErrore N.: 13");
    EXPECT_EQ(label, record); // the caller's label now holds the record
    // The file wraps the record in line breaks, while the box shows it bare. One record's closing
    // break and the next one's opening break make the empty line between them.
    EXPECT_EQ(errLog(), QStringLiteral("\r\n") + record + QStringLiteral("\r\n"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ruvello VIZU v4.0.0"));
    EXPECT_EQ(boxes.text(0), record);
}

TEST_F(LogAndBoxes, SilentWritesWithoutBoxAndRecordsAreSeparatedByOneEmptyLine)
{
    rt::FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)));
    QString a = QStringLiteral("first()"), b = QStringLiteral("second()");
    try {
        throw RtError(-2147467259, QStringLiteral("provider failed"));
    } catch (const std::exception&) {
        mFunctions::LogError(a, true);
    }
    try {
        // This exception carries no error number; the record takes its text from what() and gives
        // 5 as the number.
        throw std::runtime_error("plain failure");
    } catch (const std::exception&) {
        mFunctions::LogError(b, true);
    }
    EXPECT_EQ(boxes.count(), 0u);
    // At midnight the date stands alone; negative numbers keep their sign.
    EXPECT_EQ(errLog(), QStringLiteral("\r\n02/01/2026- Procedura: first()\r\nDesc.: provider failed\r\nErrore N.: -2147467259\r\n"
                                       "\r\n02/01/2026- Procedura: second()\r\nDesc.: plain failure\r\nErrore N.: 5\r\n"));
}

TEST_F(LogAndBoxes, TrapGivesTheNeutralResultAndLogsTheLabel)
{
    // The second argument is what Trap returns when the callable throws. The lambda spells out its
    // int result because a body that only throws would be deduced as void.
    const int r = mFunctions::Trap(QStringLiteral("mTest.Proc()"), -1, []() -> int { throw RtError::standard(RtError::DivisionByZero); });
    EXPECT_EQ(r, -1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mTest.Proc()\r\nDesc.: Division by zero\r\nErrore N.: 11")));
    EXPECT_EQ(mFunctions::Trap(QStringLiteral("mTest.Proc()"), -1, [] { return 7; }), 7);
    // Still one box: a call that succeeds passes its own result through and reports nothing.
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(LogAndBoxes, MsgAskIsTrueOnlyForAnExplicitYes)
{
    mFunctions::setApplicationTitle(QStringLiteral("Ruvello VIZU v4.0.0"));
    boxes.answer = rt::BoxAnswer::Yes;
    EXPECT_TRUE(mFunctions::MsgAsk(QStringLiteral("Si desidera uscire da Ruvello?")));
    boxes.answer = rt::BoxAnswer::No;
    EXPECT_FALSE(mFunctions::MsgAsk(QStringLiteral("Si desidera uscire da Ruvello?")));
    boxes.answer = rt::BoxAnswer::Ok; // a box closed any other way
    EXPECT_FALSE(mFunctions::MsgAsk(QStringLiteral("Si desidera uscire da Ruvello?")));
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Question);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ruvello VIZU v4.0.0"));
}

TEST_F(LogAndBoxes, EachBoxHasItsKind)
{
    mFunctions::MsgError(QStringLiteral("e"));
    mFunctions::MsgInfo(QStringLiteral("i"));
    mFunctions::MsgWarning(QStringLiteral("w"));
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_EQ(boxes.shown[1].kind, rt::BoxKind::Information);
    EXPECT_EQ(boxes.shown[2].kind, rt::BoxKind::Warning);
    EXPECT_EQ(boxes.text(2), QStringLiteral("w"));
}

} // namespace
