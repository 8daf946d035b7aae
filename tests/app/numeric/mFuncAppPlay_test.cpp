/*
 * Checks the number-play helpers of mFuncApp: shuffling by seed, laying shuffled numbers out in
 * lines, walking a list in rows, finding repeats and computing learning rates. The expected
 * shuffles are partly literal and partly worked out by modelShuffle, which needs one word of
 * mMersenneTwister for a whole list. Play lines and number sequences rest on the same shuffle, so
 * a change to it shows in several tests at once. An ErrLogCapture stands at the head of each test,
 * before the first call, and is read later for logged errors or shown boxes.
 */
#include "ErrLogCapture.h"
#include "HookScopes.h"
#include "numeric/mFuncAppLearning.h"
#include "numeric/mFuncAppPlay.h"
#include "numeric/mMersenneTwister.h"
#include "runtime/Yield.h"

#include <optional>
#include <gtest/gtest.h>
#include <QStringList>

using namespace mFuncApp;

namespace {
QStringList listOf(const DynArray<QString>& a) { return QStringList(a.values().begin(), a.values().end()); }

// The shuffle rule stated independently: at each step the element at Y mod (remaining) is
// taken, Y being the first tempered word of the block for the seed, shifted right by 5.
std::vector<double> modelShuffle(std::vector<double> v, quint32 seed)
{
    // Y stays the same for the whole shuffle; only the remainder changes as the list shrinks. Each
    // call seeds the generator anew, so two calls with one seed use the same Y.
    mMersenneTwister::MtSeed(seed);
    const quint32 y = mMersenneTwister::MtNextWord() >> 5;
    std::vector<double> out;
    while (!v.empty()) {
        const size_t p = y % v.size();
        out.push_back(v[p]);
        v.erase(v.begin() + long(p));
    }
    return out;
}
} // namespace

TEST(NumberPlay, ShuffleNums2)
{
    ErrLogCapture capture;
    // For seed 1 the remainders of Y by 5, 4, 3 and 2 are 3, 0, 1 and 0: 40 goes first, then 10
    // out of 10,20,30,50, then 30 out of 20,30,50, then 20, and 50 is left.
    EXPECT_EQ(ShuffleNums2(DynArray<double>({10, 20, 30, 40, 50}), 1).values(), std::vector<double>({40, 10, 30, 20, 50}));
    EXPECT_EQ(ShuffleNums2(DynArray<QString>({"10", "20", "30", "40", "50"}), 1).values(), std::vector<double>({40, 10, 30, 20, 50}));
    // Seed 0 makes Y 0, so the front element is taken at each step and the order stays. The text
    // "1,5" is read with a decimal comma.
    EXPECT_EQ(ShuffleNums2(DynArray<Variant>({Variant("1,5"), Variant(2), Variant(3.25)}), 0).values(), std::vector<double>({1.5, 2, 3.25}));
    EXPECT_FALSE(ShuffleNums2(DynArray<double>({7}), 1).isDimensioned());
    EXPECT_FALSE(ShuffleNums2(DynArray<double>(), 1).isDimensioned());
    std::vector<double> ninety;
    for (int i = 1; i <= 90; ++i)
        ninety.push_back(i);
    EXPECT_EQ(ShuffleNums2(DynArray<double>(ninety), 0).values(), ninety);
    for (quint32 seed : {1u, 2u, 3u, 17u, 1000u, 65535u}) {
        const std::vector<double> got = ShuffleNums2(DynArray<double>(ninety), qint32(seed)).values();
        EXPECT_EQ(got, modelShuffle(ninety, seed)) << seed;
        std::vector<double> sorted = got;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, ninety);
    }
    EXPECT_TRUE(capture.bytes().isEmpty());

    // The event loop gets a turn after each element drawn.
    int yields = 0;
    std::optional<testsupport::YieldScope> yieldHook;
    yieldHook.emplace([&] { ++yields; });
    ShuffleNums2(DynArray<double>({1, 2, 3, 4}), 5);
    yieldHook.reset();
    EXPECT_EQ(yields, 3);
}

TEST(NumberPlay, PlayLines)
{
    ErrLogCapture capture;
    EXPECT_EQ(GetPlayFormatNums1(QStringLiteral("10#20#30#40#50"), QStringLiteral("#"), 1),
              QStringLiteral("40,10,30,20,50\r\n40,10,20,50\r\n40,10,50\r\n40,10\r\n"));
    EXPECT_EQ(GetPlayFormatNums1(DynArray<double>({10, 20, 30, 40, 50}), QStringLiteral("#"), 1),
              QStringLiteral("40,10,30,20,50\r\n40,10,20,50\r\n40,10,50\r\n40,10\r\n"));
    EXPECT_EQ(GetPlayFormatNums1(QStringLiteral("3;8"), QStringLiteral(";"), 0), QStringLiteral("3,8\r\n3,8\r\n"));
    // After the full list, each line leaves out every third number of the line before, down to two
    // numbers: first 3 and 6 go, then 4, then 5, then 7.
    EXPECT_EQ(GetPlayFormatNums1(QStringLiteral("1#2#3#4#5#6#7"), QStringLiteral("#"), 0),
              QStringLiteral("1,2,3,4,5,6,7\r\n1,2,4,5,7\r\n1,2,5,7\r\n1,2,7\r\n1,2\r\n"));
    // A window of three slides along the list and the last line wraps round to the first number,
    // so five numbers give four lines and 4;9 below gives just 4,9,4.
    EXPECT_EQ(GetPlayFormatNums2(DynArray<double>({40, 10, 30, 20, 50}), QStringLiteral("#"), 0),
              QStringLiteral("40,10,30\r\n10,30,20\r\n30,20,50\r\n20,50,40\r\n"));
    EXPECT_EQ(GetPlayFormatNums2(QStringLiteral("10#20#30#40#50"), QStringLiteral("#"), 1),
              QStringLiteral("40,10,30\r\n10,30,20\r\n30,20,50\r\n20,50,40\r\n"));
    EXPECT_EQ(GetPlayFormatNums2(QStringLiteral("a1#b"), QStringLiteral("#"), 0), QString()); // no number
    capture.boxes.shown.clear();
    EXPECT_EQ(GetPlayFormatNums2(QStringLiteral("4;9"), QStringLiteral(";"), 0), QStringLiteral("4,9,4\r\n"));
    EXPECT_EQ(GetPlayFormatNums2(QStringLiteral("4;9;2"), QStringLiteral(";"), 0), QStringLiteral("4,9,2\r\n9,2,4\r\n"));
    EXPECT_EQ(capture.boxes.count(), 0u);
    // Shuffled lSeed times with seed lSeed: twice here.
    const std::vector<double> twice = modelShuffle(modelShuffle({1, 2, 3, 4}, 2), 2);
    QString first;
    for (double v : twice)
        first += (first.isEmpty() ? "" : ",") + QString::number(v);
    EXPECT_TRUE(GetPlayFormatNums1(QStringLiteral("1#2#3#4"), QStringLiteral("#"), 2).startsWith(first + "\r\n"));
}

TEST(NumberPlay, NextIndexRotation)
{
    ErrLogCapture capture;
    EXPECT_EQ(NextIndexRotation(9, 7, 3), 1);
    EXPECT_EQ(NextIndexRotation(9, 3, 3), 6);
    EXPECT_EQ(NextIndexRotation(5, -7, 0), -2); // the remainder takes the sign of the dividend
    // The result is (second + third) % first, as in (7 + 3) % 9 = 1. The lowest 32-bit integer
    // with -1 needs care, since the plain C++ remainder is undefined there.
    EXPECT_EQ(NextIndexRotation(-1, -2147483647 - 1, 0), 0);
    EXPECT_TRUE(capture.bytes().isEmpty());
}

TEST(NumberPlay, GenerateNumsSeq)
{
    ErrLogCapture capture;
    const QString nums = QStringLiteral("1;2;3;4;5;6;7;8;9");
    // The walk moves by each listed value plus one, in turn, round the list: +1, +2, +4, +1, +2
    // reach 1, 3, 7, 8 and 1 again, which marks the row. The second row goes on with +4 to 5.
    EXPECT_EQ(listOf(GenerateNumsSeq(nums, 5, 2, QStringLiteral(";"), 0, QStringLiteral("0,1,3"))),
              QStringList({"1;3;7;8;1\tDUPLICATO", "5;6;8;3;4"}));
    // Seed 1 first shuffles the list to 2,6,8,7,5,1,4,3,9; the same walk then picks 2, 8, 4, 3, 2.
    EXPECT_EQ(listOf(GenerateNumsSeq(nums, 5, 2, QStringLiteral(";"), 1, QStringLiteral("0,1,3"))),
              QStringList({"2;8;4;3;2\tDUPLICATO", "5;1;3;8;7"}));
    EXPECT_FALSE(GenerateNumsSeq(QStringLiteral("1;2"), 5, 2, QStringLiteral(";"), 0, QStringLiteral("0,1")).isDimensioned());
    EXPECT_FALSE(GenerateNumsSeq(nums, 5, 2, QStringLiteral(";"), 0, QString()).isDimensioned());
    EXPECT_FALSE(GenerateNumsSeq(QString(), 5, 2, QStringLiteral(";"), 0, QStringLiteral("1")).isDimensioned());
    EXPECT_FALSE(GenerateNumsSeq(nums, 5, 0, QStringLiteral(";"), 0, QStringLiteral("0,1,3")).isDimensioned());
    // Three numbers cannot fill a row of four without a repeat, so the mark is due whatever the
    // seed.
    const DynArray<QString> wide = GenerateNumsSeq(QStringLiteral("1#2#3"), 4, 3, QStringLiteral("#"), 7, QStringLiteral("1,3"));
    ASSERT_EQ(wide.count(), 3);
    for (const QString& t : wide.values())
        EXPECT_TRUE(t.endsWith(QStringLiteral("\tDUPLICATO"))) << t.toStdString();
    EXPECT_TRUE(capture.bytes().isEmpty());
}

TEST(NumberPlay, RepeatedItems)
{
    ErrLogCapture capture;
    // One entry for each equal pair, holding the later place counted from 0: the pairs 0-2, 0-3
    // and 2-3 give 2, 3, 3.
    EXPECT_EQ(GetPosDuplicateInString(DynArray<QString>({"a", "b", "a", "a"})).values(), std::vector<qint32>({2, 3, 3}));
    EXPECT_FALSE(GetPosDuplicateInString(DynArray<QString>({"a", "b", "c"})).isDimensioned());
    EXPECT_EQ(GetPosDuplicateInString(DynArray<QString>({"x", "y", "y", "x"})).values(), std::vector<qint32>({2, 3}));

    // A new piece begins at an item the current piece already holds, here the second 2; the last 1
    // stays because the second piece has none yet.
    EXPECT_EQ(listOf(SplitDuplicateString(QStringLiteral("1;2;3;2;4;1"), QStringLiteral(";"))), QStringList({"1;2;3", "2;4;1"}));
    EXPECT_EQ(listOf(SplitDuplicateString(QStringLiteral("5;5;5"), QStringLiteral(";"))), QStringList({"5", "5", "5"}));
    EXPECT_EQ(listOf(SplitDuplicateString(QStringLiteral("7;8;9"), QStringLiteral(";"))), QStringList({"7;8;9"}));

    EXPECT_EQ(CountItems(QStringLiteral("3;7;3"), QStringLiteral(";"), false), 3);
    EXPECT_EQ(CountItems(QStringLiteral("3;7;3"), QStringLiteral(";"), true), 2);
    EXPECT_EQ(CountItems(QString(), QStringLiteral(";"), true), 0);
    EXPECT_TRUE(capture.bytes().isEmpty());
}

TEST(NumberPlay, LearningRates)
{
    ErrLogCapture capture;
    // (5 + 2 + 5) / 1000 + 9 / 1000000 = 0.012009. A 0 as first or third argument gives 0.05
    // instead.
    EXPECT_DOUBLE_EQ(GetLearningRate(5, 2, 5, 9), 0.012009);
    EXPECT_DOUBLE_EQ(GetLearningRate(0, 2, 5, 9), 0.05);
    EXPECT_DOUBLE_EQ(GetLearningRate(5, 2, 0, 9), 0.05);
    EXPECT_DOUBLE_EQ(GetLearningRate(Variant("3"), Variant("2"), Variant("1,5"), Variant()), 0.0065);
    EXPECT_DOUBLE_EQ(GetLearningRateCirrato(3, 2, 2, 9), 0.019);
    EXPECT_DOUBLE_EQ(GetLearningRateCirrato(3, 2, 2, 100), 0.11);
    EXPECT_DOUBLE_EQ(GetLearningRateCirrato(3, 2, 0, 100), 0.05);
    EXPECT_TRUE(capture.bytes().isEmpty());
}
