// A failed check shows Qt's texts as texts: what the tests' printers make of them.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

TEST(FailurePrinters, ShowTextsAsQuotedText)
{
    const struct {
        std::string printed, expected;
    } cases[] = {
        {::testing::PrintToString(QString::fromUtf8("Probabilità: \"1\"\r\n\tC:\\x\x01")),
         "\"Probabilità: \\\"1\\\"\\r\\n\\tC:\\\\x\\x01\""},
        {::testing::PrintToString(QString()), "\"\""},
        {::testing::PrintToString(QStringList{QStringLiteral("warning|a"), QStringLiteral("b\r\n")}),
         "{ \"warning|a\", \"b\\r\\n\" }"},
        {::testing::PrintToString(QStringList()), "{}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.printed, c.expected);
}
