/*
 * Checks a table of numbered cells that each hold a list, filled in rounds. A round passes one
 * count per cell to fill, then puts values through the returned Filler. The lists are read once
 * that Filler is destroyed, hence the inner blocks.
 */
#include "components/GapTable.h"
#include "runtime/RtError.h"

#include <gtest/gtest.h>
#include <vector>

using tessaro::GapTable;

namespace {
std::vector<qint32> v(std::span<const qint32> list) { return {list.begin(), list.end()}; }
using L = std::vector<qint32>;
} // namespace

TEST(GapTable, FillsCountedCellsAndExtendsListsWithTheirElementsFirst)
{
    GapTable t(3);
    std::vector<qint32> counts{2, 0, 1};
    {
        GapTable::Filler f = t.fill(counts);
        f.put(0, 5);
        f.put(2, 7);
        // Puts may switch between cells: 5 and 6 still end up side by side in cell 0, in the order
        // given.
        f.put(0, 6);
    }
    EXPECT_EQ(v(t.list(0)), (L{5, 6}));
    EXPECT_TRUE(t.list(1).empty());
    EXPECT_EQ(v(t.list(2)), (L{7}));

    // Only empty cells: the lists loaded before stay where they are.
    const qint32* before = t.list(0).data();
    counts = {0, 1, 0};
    t.fill(counts).put(1, 9);
    EXPECT_EQ(t.list(0).data(), before);
    EXPECT_EQ(v(t.list(1)), (L{9}));

    // A cell with a list already: the new values go after the old ones.
    counts = {1, 0, 2};
    {
        GapTable::Filler f = t.fill(counts);
        f.put(2, 8);
        f.put(0, 1);
        f.put(2, 3);
    }
    EXPECT_EQ(v(t.list(0)), (L{5, 6, 1}));
    EXPECT_EQ(v(t.list(1)), (L{9}));
    EXPECT_EQ(v(t.list(2)), (L{7, 8, 3}));
}

TEST(GapTable, AFillerKeepsOnlyWhatItWasGivenAndNoMoreThanWasCounted)
{
    GapTable t(2);
    std::vector<qint32> counts{3, 1};
    {
        GapTable::Filler f = t.fill(counts);
        f.put(0, 4);
        f.put(0, 5);
    }
    // Three values were counted for cell 0 and two given, so its list ends at two.
    EXPECT_EQ(v(t.list(0)), (L{4, 5}));
    EXPECT_TRUE(t.list(1).empty());

    counts = {0, 1};
    GapTable::Filler f = t.fill(counts);
    f.put(1, 2);
    EXPECT_THROW(f.put(1, 3), RtError);
    // Room left from an earlier round does not carry over: cell 0 got two of three then, but its
    // count is 0 now.
    EXPECT_THROW(f.put(0, 3), RtError) << "cell 0 was not counted";
}
