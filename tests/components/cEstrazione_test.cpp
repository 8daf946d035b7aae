/*
 * Checks cEstrazione, which holds the numbers of a draw for eleven wheels along with a row id per
 * wheel. AddNumero takes a grid column and GetNumero a position one lower; addresses out of bounds
 * throw RtError.
 */
#include "components/cEstrazione.h"
#include "runtime/RtError.h"

#include <climits>
#include <gtest/gtest.h>

namespace {
// Runs the call and returns the number of the RtError it throws, or 0 if it throws nothing; other
// exceptions pass through.
long errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(cEstrazione, NumbersAreStoredAtGridColumnsTwoToSix)
{
    cEstrazione e;
    EXPECT_EQ(e.NumeroConcorso(), 0);
    EXPECT_TRUE(e.DataEstrazione().isEmpty());
    e.AddNumero(1, 2, QStringLiteral("5"), 77);
    // Column 2 is position 1, and column 6 below is position 5.
    EXPECT_EQ(e.GetNumero(1, 1), QStringLiteral("5"));
    EXPECT_EQ(e.GetIdStorico(1), 77);
    e.AddNumero(3, 6, QStringLiteral("90"));
    EXPECT_EQ(e.GetNumero(3, 5), QStringLiteral("90"));
    EXPECT_EQ(e.GetIdStorico(3), 0) << "an omitted row id is 0";
    e.AddNumero(1, 3, QStringLiteral("6"));
    EXPECT_EQ(e.GetIdStorico(1), 0) << "the last call decides the wheel's row id";
    e.setDataEstrazione(QStringLiteral("04/01/2020"));
    EXPECT_EQ(e.DataEstrazione(), Variant(QStringLiteral("04/01/2020")));
}

TEST(cEstrazione, BoundsFailAndStoreNothing)
{
    cEstrazione e;
    const struct {
        int ruota, pos;
        // 9 is the error for an address out of bounds. INT_MIN gives 6, overflow, because taking 1
        // from it leaves the integer range.
        long error;
    } adds[] = {{1, 1, 9}, {1, 7, 9}, {0, 2, 9}, {12, 2, 9}, {1, INT_MIN, 6}};
    for (const auto& c : adds)
        EXPECT_EQ(errorOf([&] { e.AddNumero(c.ruota, c.pos, QStringLiteral("5"), 3); }), c.error) << c.ruota << "," << c.pos;
    for (int w = 1; w <= 11; ++w) {
        EXPECT_EQ(e.GetNumeri(w), QString());
        EXPECT_EQ(e.GetIdStorico(w), 0);
    }
    EXPECT_EQ(errorOf([&] { e.GetNumero(1, 0); }), 9);
    EXPECT_EQ(errorOf([&] { e.GetNumero(1, 6); }), 9);
    EXPECT_EQ(errorOf([&] { e.GetNumeri(0); }), 9);
    EXPECT_EQ(errorOf([&] { e.GetIdStorico(12); }), 9);
}

TEST(cEstrazione, GetNumeriSkipsEmptyPositionsAndClearKeepsIds)
{
    cEstrazione e;
    e.AddNumero(1, 2, QStringLiteral("5"), 11);
    e.AddNumero(1, 4, QStringLiteral("12"), 11);
    e.AddNumero(1, 6, QStringLiteral("90"), 11);
    EXPECT_EQ(e.GetNumeri(1), QStringLiteral("5,12,90"));
    EXPECT_EQ(e.GetNumeri(2), QString());
    e.setNumeroConcorso(42);
    // Clear empties the numbers only; the row ids and NumeroConcorso keep their old values until
    // they are set again.
    e.Clear();
    EXPECT_EQ(e.GetNumeri(1), QString());
    EXPECT_EQ(e.GetIdStorico(1), 11);
    EXPECT_EQ(e.NumeroConcorso(), 42);
}
