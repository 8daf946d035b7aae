#include "numeric/cAIFunctions.h"
#include "numeric/mFuncAppPlay.h"

#include <gtest/gtest.h>
#include <clocale>
#include <string>

// Number texts use the decimal comma whatever the machine's locale: the same results under
// the C locale and the Italian one (run the tests with LANG=it_IT.UTF-8 too; the locale has
// to be installed, or generated into a folder named by LOCPATH).
class NumberTextLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_saved = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << GetParam() << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

TEST_P(NumberTextLocale, ReadingAndWritingIgnoreTheLocale)
{
    cAIFunctions ai;
    EXPECT_EQ(ai.StrToDblArray(QStringLiteral("1.5;2,25;-3;1,5E2;1.5e1; 0,125 "), QStringLiteral(";")).values(),
              std::vector<double>({1.5, 2.25, -3, 150, 15, 0.125}));
    EXPECT_EQ(ai.ArrayDblStrToIntStr(QStringLiteral("2.5;3.5;-0.4;0,5;1,5;2,5000001"), QStringLiteral(";")), QStringLiteral("2;4;0;0;2;3"));
    EXPECT_EQ(ai.ArrayToString(DynArray<double>({1.5, 2, -0.25, 1234567.125})), QStringLiteral("1,5,2,-0,25,1234567,125"));
    EXPECT_NEAR(ai.StandardDeviation(DynArray<Variant>({Variant("1,5"), Variant("2,5")})), std::sqrt(0.5), 1e-15);
    EXPECT_EQ(ai.LogNatural(Variant("100,0")).toDouble(), 2);
    EXPECT_EQ(mFuncApp::GetPlayFormatNums2(QStringLiteral("1.5#2#3"), QStringLiteral("#"), 0), QStringLiteral("1,5,2,3\r\n2,3,1,5\r\n"));
    auto keys = DynArray2<Variant>::fromRows({{Variant("10,5")}, {Variant("9,75")}});
    ASSERT_TRUE(ai.SortArr2D1Key(keys, true, true, 0));
    EXPECT_EQ(keys(0, 0).toText(), QStringLiteral("9,75"));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberTextLocale, ::testing::Values("C", "C.UTF-8", "it_IT.UTF-8"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });
