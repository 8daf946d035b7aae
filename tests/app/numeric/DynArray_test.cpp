/*
 * Shows when an array counts as dimensioned: a default-constructed one does not, while one built
 * from elements, from explicit bounds or by splitting an empty text does.
 */
#include "numeric/DynArray2.h"
#include "numeric/TextSplit.h"

#include <gtest/gtest.h>

namespace {

TEST(DynArray, DimensionedOnlyOnceGivenBounds)
{
    DynArray<int> never;
    EXPECT_FALSE(mFunctions::IsArrayDimensioned(never));
    DynArray<int> one({1});
    EXPECT_TRUE(mFunctions::IsArrayDimensioned(one));
    const DynArray<QString> splitOfEmpty = splitText(QString(), QStringLiteral(";"));
    EXPECT_TRUE(mFunctions::IsArrayDimensioned(splitOfEmpty));
    EXPECT_FALSE(mFunctions::IsArrayDimensioned(DynArray2<double>()));
    EXPECT_TRUE(mFunctions::IsArrayDimensioned(DynArray2<double>::bounds(1, 2, 0, 0)));
}

} // namespace
