/*
 * Exercises the runtime layer's conversions and services without opening a window. The conversion
 * tests walk tables of inputs: one reader expects a decimal comma and refuses any text it cannot
 * take whole, a lenient one takes the number at the front, and a third reports failure as an empty
 * optional instead of throwing. The expected results fix shared rules, such as ties rounding to
 * the even neighbour in numbers and variants alike. The box handler and the write fault are hooks
 * set for the whole process, so the tests that install them clear them through scope guards. The
 * run tests use inner blocks to decide when a run ends.
 */
#include "runtime/Cp1252.h"
#include "runtime/Dates.h"
#include "runtime/FileWrites.h"
#include "runtime/MessageService.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/RunGuard.h"
#include "runtime/Shell.h"
#include "runtime/SqlText.h"
#include "runtime/Variant.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

TEST(Numbers, RoundHalfEven)
{
    // A tie goes to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. The last two
    // cases lie just beside a tie and must go to the nearer number instead.
    const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (auto [in, out] : cases)
        EXPECT_EQ(rt::roundHalfEven(in), out) << in;
    // The range applies to the rounded value: 2147483647.4 lies above the largest 32-bit integer,
    // but rounds down to it and is taken.
    EXPECT_EQ(rt::toInt32(2147483647.4), 2147483647);
    // One past either end of the range, and the two values that have no integer at all. All four
    // must raise the same Overflow error, so a caller needs to handle only one number.
    for (double bad : {2147483648.0, -2147483649.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        try {
            rt::toInt32(bad);
            ADD_FAILURE() << bad;
        } catch (const RtError& e) {
            EXPECT_EQ(e.number(), RtError::Overflow);
        }
    }
    // 32767.5 is a tie whose even neighbour is 32768, one past the 16-bit range, so rounding
    // itself causes the overflow. On the negative side -32768.4 rounds back to the lowest value
    // that fits.
    EXPECT_THROW(rt::toInt16(32767.5), RtError);
    EXPECT_EQ(rt::toInt16(-32768.4), -32768);
}

TEST(Numbers, StrictReadingUsesTheDecimalComma)
{
    struct Case { const char* text; std::optional<double> value; };
    // The whole text must be a number, apart from spaces around it. A point is refused because the
    // comma is the decimal sign, and eight F digits give -1 because the hexadecimal form is read
    // as a signed 32-bit pattern.
    const Case cases[] = {
        {"12", 12}, {"  12  ", 12}, {"1,5", 1.5}, {"-3,25", -3.25}, {"+7", 7}, {"1,5E2", 150}, {"&HFF", 255}, {"&hff", 255},
        {"&O17", 15}, {"&HFFFFFFFF", -1}, {"1.5", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"12a", std::nullopt},
        {"abc", std::nullopt}, {",", std::nullopt}, {"1,5,3", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(rt::readStrict(QString::fromLatin1(c.text)), c.value) << c.text;
    try {
        rt::strictNumber(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), RtError::TypeMismatch);
    }
}

TEST(Numbers, LeadingNumber)
{
    struct Case { const char* text; double value; };
    // Here the point is the decimal sign, so "1,5" stops at the comma and gives 1. Spaces between
    // digits are skipped, which turns "1 2 3" into 123, and a text with no number in front gives 0
    // rather than an error.
    const Case cases[] = {{"12abc", 12}, {"  1.5x", 1.5}, {"1,5", 1}, {"abc", 0}, {"", 0}, {"&H10z", 16}, {"-2.5e1;", -25},
                          {"1 2 3", 123}, {"0", 0}, {"yes", 0}, {"CONSENSE", 0}, {"1#DATE", 1}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rt::leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

// The checked read never throws: a text without a number it can take gives nothing.
TEST(Numbers, CheckedReadingRefusesWhatItCannotRead)
{
    // 400 nines are all valid digits, yet their value is beyond the largest double (about
    // 1.8e308). This separates a refusal for size from a refusal for syntax.
    const QString nines(400, u'9');
    // Two digits from the Arabic script. Unicode classes them as decimal digits, so a reader that
    // asked only whether a character is a digit would take them; the readers here must accept the
    // ASCII ones alone.
    const QString arabic = QString::fromUtf8("\u0663\u0664");
    struct Case { QString text; std::optional<double> whole, leading; };
    // Each text is read in both forms. "1.5" is refused whole but leads with 1.5, and " 1,5 " is
    // the reverse case, 1.5 whole but only 1 in front. Blank text gives nothing in either form,
    // unlike leadingNumber, which answers 0.
    const Case cases[] = {
        {QStringLiteral("12"), 12, 12}, {QStringLiteral(" 1,5 "), 1.5, 1}, {QStringLiteral("1.5"), std::nullopt, 1.5},
        {QStringLiteral("12abc"), std::nullopt, 12}, {QStringLiteral("&HFF"), 255, 255},
        {nines, std::nullopt, std::nullopt}, {QStringLiteral("1e400"), std::nullopt, std::nullopt},
        {QStringLiteral("&H1FFFFFFFF"), std::nullopt, std::nullopt}, {QStringLiteral("-"), std::nullopt, std::nullopt},
        {arabic, std::nullopt, std::nullopt}, {QStringLiteral("7") + arabic, std::nullopt, 7},
        {QString(), std::nullopt, std::nullopt}, {QStringLiteral("  "), std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        // Only the first 12 characters go into the failure message, which keeps the 400 nines out
        // of the output.
        const std::string why = c.text.left(12).toStdString();
        EXPECT_EQ(rt::checkedNumber(c.text), c.whole) << why;
        EXPECT_EQ(rt::checkedNumber(c.text, rt::NumberForm::Leading), c.leading) << why;
    }
    // The whole-number read rounds before it compares with the bounds, and both bounds are
    // included: "2,5" becomes 2, 32767 is accepted and 32768 gives nothing.
    EXPECT_EQ(rt::checkedWhole(QStringLiteral("2,5"), 0, 10), 2);
    EXPECT_EQ(rt::checkedWhole(QStringLiteral("32767"), -32768, 32767), 32767);
    EXPECT_EQ(rt::checkedWhole(QStringLiteral("32768"), -32768, 32767), std::nullopt);
    EXPECT_EQ(rt::checkedWhole(nines, -32768, 32767, rt::NumberForm::Leading), std::nullopt);
}

TEST(Numbers, NumberTextUsesTheComma)
{
    EXPECT_EQ(rt::numberText(3), QStringLiteral("3"));
    EXPECT_EQ(rt::numberText(-2.25), QStringLiteral("-2,25"));
    EXPECT_EQ(rt::numberText(0.1), QStringLiteral("0,1"));
    // A small value switches to exponent form, with at least two digits in the exponent.
    EXPECT_EQ(rt::numberText(0.00001), QStringLiteral("1E-05"));
}

// Whatever number the program writes, the strict reader takes back (to the 15 digits written).
TEST(Numbers, NumberTextReadsBack)
{
    constexpr double top = std::numeric_limits<double>::max();
    // The values crowd the ends of the double range. Rounded to 15 digits, the largest double
    // would become 1.79769313486232E+308, which is more than a double can hold and could not be
    // read back. The text expected below therefore ends in 231.
    const double values[] = {top, -top, std::nextafter(top, 0.0), 1.797693134862315e308, 1.7976931348623e308, 1e308,
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), -1e-300,
                             123456789012345.6, 0.1, 2.0 / 3.0};
    for (double v : values) {
        const QString text = rt::numberText(v);
        std::optional<double> back;
        // The strict reader may throw on a number out of range. Catching it here names the text at
        // fault and lets the remaining values be tried.
        try {
            back = rt::readStrict(text);
        } catch (const RtError& e) {
            ADD_FAILURE() << text.toStdString() << " throws " << e.number();
            continue;
        }
        // Stops the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(back) << text.toStdString();
        // Fifteen digits leave a relative error below 1e-14. For the smallest denormal the product
        // on the right underflows to 0, so that value has to come back exactly.
        EXPECT_LE(std::fabs(*back - v), std::fabs(v) * 1e-14) << text.toStdString();
    }
    EXPECT_EQ(rt::numberText(top).toStdString(), "1,79769313486231E+308");
    EXPECT_EQ(rt::numberText(-top).toStdString(), "-1,79769313486231E+308");
}

TEST(Dates, ReadAndWriteWithoutTheLocale)
{
    struct Case { const char* text; QDate date; };
    // With slashes the day comes first unless the year leads, so "04/01/2020" is 4 January. A time
    // after the date is dropped, and a null QDate in the table means the text must be refused.
    const Case cases[] = {{"04/01/2020", QDate(2020, 1, 4)}, {"4/1/2020", QDate(2020, 1, 4)}, {"2020-01-04", QDate(2020, 1, 4)},
                          {"2020/01/04", QDate(2020, 1, 4)}, {"04/01/2020 10:20:30", QDate(2020, 1, 4)},
                          {"31/02/2020", QDate()}, {"", QDate()}, {"abc", QDate()}, {"2020-13-01", QDate()}, {"29/02/2021", QDate()}};
    for (const Case& c : cases)
        EXPECT_EQ(rt::readDate(QString::fromLatin1(c.text)).value_or(QDate()), c.date) << c.text;
    EXPECT_EQ(rt::dateText(QDate(2020, 1, 4)), QStringLiteral("04/01/2020"));
    EXPECT_EQ(rt::isoDateText(QDate(1939, 1, 7)), QStringLiteral("1939-01-07"));
    EXPECT_EQ(rt::generalDateTimeText(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1))), QStringLiteral("14/12/2026 00:00:01"));
    // At midnight the time is left out altogether, while one second later it is written in full.
    EXPECT_EQ(rt::generalDateTimeText(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0))), QStringLiteral("14/12/2026"));
}

// The stored form of a date is one text of one date: anything else is no stored date, even
// where a reader of dates would take it.
TEST(Dates, TheStoredFormIsTheTextOfAValidDateAlone)
{
    EXPECT_EQ(rt::storedDate(std::string_view("2019-12-31")), QDate(2019, 12, 31));
    EXPECT_EQ(rt::storedDate(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_EQ(rt::storedDate(Variant(QStringLiteral("1939-01-07"))), QDate(1939, 1, 7));
    // Wrong shapes and impossible dates together: "2023-02-29" has the right shape but names no
    // day, "2019-1-07" lacks a digit, and "2019-01-7 " reaches ten characters only through its
    // space.
    for (const char* text : {"2023-02-29", "2019-13-01", "2019-1-07", "2019-01-7 ", " 2019-01-07", "2019-01-07 00:00", "2019/01/07",
                             "07/01/2019", "20190107", "2019-01-0x", ""}) {
        EXPECT_FALSE(rt::storedDate(std::string_view(text))) << text;
        EXPECT_FALSE(rt::storedDate(Variant(QString::fromLatin1(text)))) << text;
    }
    EXPECT_TRUE(rt::readDate(QStringLiteral("07/01/2019"))) << "a date, but not in the stored form";
    // Only a text is stored as a date.
    EXPECT_FALSE(rt::storedDate(Variant(QDate(2019, 1, 7))));
    // The digits would spell a date, but the value is a number and must not be turned into text
    // first.
    EXPECT_FALSE(rt::storedDate(Variant(20190107)));
    EXPECT_FALSE(rt::storedDate(Variant()));
}

// The inline check of the stored form takes the dates QDate takes, no more: leap years by the
// Gregorian rule (1900 is none, 2000 is one), no year 0, every month's last day.
TEST(Dates, TheInlineStoredDateCheckAgreesWithQDate)
{
    // Months run from 0 to 13 and days from 0 to 32, one step outside the calendar at each end, so
    // both limits are crossed for each year.
    for (const int year : {0, 1, 1600, 1900, 2000, 2023, 2024, 9999})
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day) {
                // Zero padding gives each text the right shape (year 1, month 2, day 3 is
                // "0001-02-03"), so only the calendar can make it fail.
                const std::string text = QStringLiteral("%1-%2-%3")
                                             .arg(year, 4, 10, QLatin1Char('0'))
                                             .arg(month, 2, 10, QLatin1Char('0'))
                                             .arg(day, 2, 10, QLatin1Char('0'))
                                             .toStdString();
                const bool valid = QDate(year, month, day).isValid();
                EXPECT_EQ(rt::isStoredDate(text), valid) << text;
                EXPECT_EQ(rt::storedDate(std::string_view(text)), valid ? std::optional<QDate>(QDate(year, month, day)) : std::nullopt)
                    << text;
            }
}

TEST(Variant, EmptyAndNullStayApart)
{
    Variant empty, null = Variant::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty == null);
    EXPECT_EQ(empty.toText(), QString());
    EXPECT_EQ(null.toText(), QString());
    EXPECT_EQ(empty.toDouble(), 0);
    // Null turns into an empty text just as Empty does, but it has no numeric value, where Empty
    // counts as 0.
    EXPECT_THROW(null.toDouble(), RtError);
    // A text is read with the decimal comma and then rounded to even: "2,5" gives 2 and "3,5"
    // gives 4.
    EXPECT_EQ(Variant(QStringLiteral("2,5")).toInt(), 2);
    EXPECT_EQ(Variant(QStringLiteral("3,5")).toInt(), 4);
    EXPECT_EQ(Variant(2.5).toText(), QStringLiteral("2,5"));
    EXPECT_EQ(Variant(QStringLiteral("07/01/1939")).toDate(), QDate(1939, 1, 7));
    EXPECT_THROW(Variant(QStringLiteral("x")).toDate(), RtError);
}

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // The code page leaves a few bytes without a character. They still need distinct characters of
    // their own here, or the way back could not restore all 256 bytes.
    const QString text = rt::fromCp1252(all);
    // Bytes 0x80 and 0x92 are the euro sign and the curly apostrophe, where the code page departs
    // from Latin-1; 0xC8 has the same code in both.
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x92], QChar(0x2019));
    EXPECT_EQ(text[0xC8], QChar(0xC8));
    EXPECT_EQ(rt::toCp1252(text), all);
    // A character outside the code page becomes a question mark instead of vanishing, so the
    // length is kept.
    EXPECT_EQ(rt::toCp1252(QString(QChar(0x4E2D))), QByteArray("?"));
}

// Without the widget layer (the engines alone) a box is written out and asks nothing.
TEST(MessageService, WithoutTheDesktopAQuestionAnswersNoAndANoticeOk)
{
    EXPECT_EQ(rt::showBox({rt::BoxKind::Question, QStringLiteral("T"), QStringLiteral("Uscire?")}), rt::BoxAnswer::No);
    EXPECT_EQ(rt::showBox({rt::BoxKind::Error, QStringLiteral("T"), QStringLiteral("x")}), rt::BoxAnswer::Ok);
    EXPECT_FALSE(rt::openWithAssociatedProgram(QStringLiteral("https://example.org/")));
    rt::setBoxHandler([](const rt::BoxRequest&) { return rt::BoxAnswer::Yes; });
    // The handler outlives this test unless it is cleared, and later boxes would then be answered
    // Yes.
    const auto restore = qScopeGuard([] { rt::setBoxHandler({}); });
    EXPECT_EQ(rt::showBox({rt::BoxKind::Question, QStringLiteral("T"), QStringLiteral("Uscire?")}), rt::BoxAnswer::Yes);
}

// Work that belongs to no window: the guard alone decides.
TEST(RunGuard, OneRunAtATimeKeptObjectsAndAGuardThatGoesFirst)
{
    // Held by pointer so that the test can destroy the guard while its run is still on.
    auto guard = std::make_unique<rt::RunGuard>();
    std::weak_ptr<int> library;
    {
        rt::RunGuard::Run run = guard->start();
        ASSERT_TRUE(run);
        // The refused Run is a temporary that dies on this line. Its end must not finish the run
        // already going, which the count of 1 confirms.
        EXPECT_FALSE(guard->start()); // a second start is refused
        EXPECT_EQ(rt::RunGuard::runningCount(), 1);
        auto object = std::make_shared<int>(7);
        library = object;
        run.keep(object);
        // Once the test drops its own pointer, the run is the sole owner of the object, so the
        // weak pointer shows how long the run keeps it.
        object.reset();
        EXPECT_TRUE(run.yield());
        // The run must outlast its guard without reaching into it: from here it answers that work
        // may not go on, yet it holds its objects until the block ends.
        guard.reset(); // the owner of the work goes while the run is on
        EXPECT_FALSE(run.mayGoOn());
        EXPECT_FALSE(library.expired()); // what the run uses lives as long as the run
    }
    EXPECT_TRUE(library.expired());
    EXPECT_EQ(rt::RunGuard::runningCount(), 0);
}

TEST(RunGuard, StopsAskedByTheGuardOrByTheClosingProgram)
{
    rt::RunGuard a, b;
    {
        rt::RunGuard::Run ra = a.start(), rb = b.start();
        // A stop asked of one guard touches that guard's run alone, whereas stopAll reaches the
        // run of the other as well.
        a.requestStop();
        EXPECT_FALSE(ra.mayGoOn());
        EXPECT_TRUE(rb.mayGoOn());
        rt::RunGuard::stopAll();
        EXPECT_FALSE(rb.yield());
    }
    // A new run starts afresh.
    rt::RunGuard::Run again = a.start();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again.mayGoOn());
    // Ends the run ahead of the Run object's destruction, which leaves the guard free to start
    // again within the same scope.
    again.finish();
    EXPECT_FALSE(a.isRunning());
    a.requestStop(); // no run: nothing to stop, the next one is not stopped
    EXPECT_TRUE(a.start().mayGoOn());
}

// Short writes (a disk about to fill, a pipe) followed by good ones: each byte is written once,
// in order, and writing goes on from the first byte not yet written.
TEST(FileWrites, AShortWriteGoesOnFromTheFirstByteNotWritten)
{
    const QByteArray data = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Each list holds the sizes of the short writes. The data has 36 bytes, so {5, 3} leaves 28
    // for the last write, and the third case leaves a single byte.
    const QList<qint64> cases[] = {{1}, {5, 3}, {qint64(data.size()) - 1}};
    for (const QList<qint64>& shortWrites : cases) {
        SCOPED_TRACE(shortWrites.size());
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        int writes = 0;
        // The hook lowers the count by reference before the write takes place, and returns 0 to
        // report no error. After the listed sizes run out it leaves the count alone.
        rt::setWriteFault([&](qint64& count) {
            if (writes < shortWrites.size())
                count = std::min(count, shortWrites[writes]);
            ++writes;
            return 0;
        });
        // The hook captures local variables by reference. The guard is declared after them, so it
        // clears the hook before they go.
        const auto noFault = qScopeGuard([] { rt::setWriteFault({}); });
        EXPECT_EQ(rt::writeAll(file.handle(), data.constData(), data.size()), 0);
        EXPECT_EQ(writes, shortWrites.size() + 1); // the short ones, then one good write of the rest
        // Read through a second file object, which starts at the first byte whatever the position
        // of the handle just written to.
        QFile written(file.fileName());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), data);
    }
}
