/*
 * Compares mFuncApp::SelfTest and mFuncApp::GetStatNums, which work on a copy of the archive
 * database, with results worked out again from the archive's text file. ArchiveText parses that
 * file once, and modelSamples and modelStatLine derive from it the samples and the statistics line
 * that the functions should give. The database, the global connection and the wheel table are set
 * up once for the suite and shared by its tests. ErrLogCapture shows whether a call logged an
 * error: successful calls must leave it empty, and failing ones must leave exactly one label.
 */
#include "ErrLogCapture.h"
#include "TestSupport.h"
#include "core/mFuncAppDraws.h"
#include "core/mFuncAppLearning.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"

#include "cConnectionDB.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <cmath>
#include <numeric>
#include <set>

using testsupport::FixtureDb;

namespace {

// The archive text read straight from data/storico.txt: the model the tests compare with.
struct ArchiveText {
    QMap<QDate, QMap<QString, std::vector<int>>> draws; // date -> wheel -> five numbers

    static const ArchiveText& get()
    {
        // A static local, so the file is read on the first call and later calls share the result.
        // The check is an EXPECT because an ASSERT cannot be used in a lambda that returns a
        // value.
        static const ArchiveText a = [] {
            ArchiveText t;
            QFile f(testsupport::sourcePath(QStringLiteral("data/storico.txt")));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            while (!f.atEnd()) {
                const QStringList p = QString::fromLatin1(f.readLine()).trimmed().split(u'\t');
                // A usable line has seven tab-separated fields: date, wheel and five numbers.
                // Anything else, such as a blank line, is skipped.
                if (p.size() != 7)
                    continue;
                std::vector<int> n;
                for (int i = 2; i < 7; ++i)
                    n.push_back(p[i].toInt());
                t.draws[QDate::fromString(p[0], QStringLiteral("yyyy/MM/dd"))][p[1]] = n;
            }
            return t;
        }();
        return a;
    }
    // Draw dates (any wheel) on or before `d`, newest first.
    std::vector<QDate> datesUpTo(const QDate& d) const
    {
        std::vector<QDate> out;
        // The map is sorted by date, so walking it backwards gives the newest first. The step back
        // comes before the read because constEnd() points past the last entry.
        for (auto it = draws.constEnd(); it != draws.constBegin();) {
            --it;
            if (it.key() <= d)
                out.push_back(it.key());
        }
        return out;
    }
};

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }
// Divides by n - 1, so it needs at least two values. For 1, 2, 3 the mean is 2, the squares add up
// to 2 and the result is 1.
double sampleSd(const std::vector<double>& v)
{
    const double m = mean(v);
    double q = 0;
    for (double x : v)
        q += (x - m) * (x - m);
    return std::sqrt(q / double(v.size() - 1));
}

class ArchiveHelpers : public ::testing::Test {
protected:
    // The order matters: the wheel table is loaded after gConnection has been set to the copied
    // archive.
    static void SetUpTestSuite()
    {
        s_db = FixtureDb::copyOfArchive().release();
        gConnection = s_db->open();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    // The connection is let go before the database object it was opened from is deleted, and the
    // wheel table is reset so that nothing loaded here reaches a later suite.
    static void TearDownTestSuite()
    {
        gConnection.reset();
        mPrecarica::resetWheelTable();
        delete s_db;
        s_db = nullptr;
    }
    static FixtureDb* s_db;
};
FixtureDb* ArchiveHelpers::s_db = nullptr;

// Receives the many output arguments of SelfTest. Everything starts at -1 or undimensioned, so a
// test can tell a value that was written from one left alone.
struct SelfTestOut {
    double sdIn = -1, sdTg = -1, avgIn = -1, avgTg = -1, varIn = -1, varTg = -1, zIn = -1, zTg = -1;
    double inMin = -1, inMax = -1, tgMin = -1, tgMax = -1;
    DynArray<double> numsTg, numsIn;
    void run(const QString& date, qint32 count, qint16 type, const QString& wheel)
    {
        mFuncApp::SelfTest(date, count, type, wheel, QStringLiteral("1,2"), QStringLiteral("3"), sdIn, sdTg, avgIn, avgTg, varIn,
                           varTg, zIn, zTg, inMin, inMax, tgMin, tgMax, numsTg, numsIn);
    }
};

// The two samples as the pairing rule makes them, from the archive text.
void modelSamples(const QDate& end, int count, int type, const QString& wheel, std::vector<double>& in, std::vector<double>& tg)
{
    const ArchiveText& a = ArchiveText::get();
    const std::vector<QDate> back = a.datesUpTo(end);
    // Type 0 pairs separate draws and type 1 overlapping ones. With count 3, type 0 goes back to
    // index 5, six dates for three pairs, and type 1 to index 3, four dates for three pairs. The
    // dates are those of any wheel, and the archive must hold that many up to the end date.
    const QDate start = back[size_t(type == 0 ? 2 * count - 1 : count)];
    std::vector<QDate> period; // oldest first, the wheel's draws only
    for (auto it = a.draws.constFind(start); it != a.draws.constEnd() && it.key() <= end; ++it)
        if (it.value().contains(wheel))
            period.push_back(it.key());
    in.clear();
    tg.clear();
    const size_t step = type == 0 ? 2 : 1;
    // Each draw is paired with the one after it; a last draw without a follower is left out. For
    // draws A, B, C, D, type 0 gives the pairs AB and CD, so the first sample holds C then A and
    // the second D then B.
    for (size_t i = 0; i + 1 < period.size(); i += step) {
        const std::vector<int> x = a.draws.value(period[i]).value(wheel);
        const std::vector<int> y = a.draws.value(period[i + 1]).value(wheel);
        in.insert(in.begin(), x.begin(), x.end()); // the newest draw goes in front
        tg.insert(tg.begin(), y.begin(), y.end());
    }
}

} // namespace

TEST_F(ArchiveHelpers, SelfTestAgainstTheArchiveText)
{
    ErrLogCapture capture;
    struct Case { const char* date; int count; int type; const char* wheel; };
    const Case cases[] = {{"30/12/2025", 3, 0, "BA"}, {"30/12/2025", 3, 1, "RM"}, {"15/06/2021", 20, 0, "NA"},
                          {"15/06/2021", 25, 1, "rn"}, {"10/03/1990", 1, 0, "VE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.wheel);
        // The wheel goes to the model in capitals but to SelfTest as written, so the "rn" case
        // also shows that SelfTest accepts lower case.
        const QDate end = QDate::fromString(QString::fromLatin1(c.date), QStringLiteral("dd/MM/yyyy"));
        std::vector<double> in, tg;
        modelSamples(end, c.count, c.type, QString::fromLatin1(c.wheel).toUpper(), in, tg);
        const size_t pairs = c.type == 0 ? size_t(c.count) : size_t(c.count);
        // Five numbers for each pair. This holds only if the wheel was drawn on every date of the
        // period, as a missing draw would leave fewer pairs.
        ASSERT_EQ(in.size(), 5 * pairs);

        SelfTestOut o;
        o.run(QString::fromLatin1(c.date), c.count, qint16(c.type), QString::fromLatin1(c.wheel));
        EXPECT_EQ(o.numsIn.values(), in);
        EXPECT_EQ(o.numsTg.values(), tg);
        EXPECT_NEAR(o.avgIn, mean(in), 1e-12);
        EXPECT_NEAR(o.avgTg, mean(tg), 1e-12);
        EXPECT_NEAR(o.sdIn, sampleSd(in), 1e-9);
        EXPECT_NEAR(o.sdTg, sampleSd(tg), 1e-9);
        EXPECT_DOUBLE_EQ(o.varIn, o.sdIn * o.sdIn);
        EXPECT_DOUBLE_EQ(o.varTg, o.sdTg * o.sdTg);
        // Each mean placed in the other sample's distribution.
        EXPECT_NEAR(o.zIn, (mean(in) - mean(tg)) / sampleSd(tg), 1e-9);
        EXPECT_NEAR(o.zTg, (mean(tg) - mean(in)) / sampleSd(in), 1e-9);
        // Half the width of the range around each mean. For three pairs there are 15 numbers, so
        // it is 1.282 / sqrt(15), about 0.331 of the standard deviation.
        const double hIn = 1.282 * sampleSd(in) / std::sqrt(double(in.size())), hTg = 1.282 * sampleSd(tg) / std::sqrt(double(tg.size()));
        EXPECT_NEAR(o.inMin, mean(in) - hIn, 1e-9);
        EXPECT_NEAR(o.inMax, mean(in) + hIn, 1e-9);
        EXPECT_NEAR(o.tgMin, mean(tg) - hTg, 1e-9);
        EXPECT_NEAR(o.tgMax, mean(tg) + hTg, 1e-9);
    }
    EXPECT_TRUE(capture.bytes().isEmpty()) << capture.bytes().constData();
}

TEST_F(ArchiveHelpers, SelfTestFailures)
{
    struct Case { const char* what; const char* date; int count; int type; const char* wheel; };
    const Case cases[] = {{"unknown wheel", "30/12/2025", 3, 0, "XX"},
                          {"no pairs for type 2", "30/12/2025", 3, 2, "BA"},
                          {"no draw of the wheel in the period", "10/03/1990", 2, 0, "RN"},
                          {"draws without the wheel in the period", "12/05/2005", 20, 1, "RN"},
                          {"more draws than the archive holds", "10/01/1939", 50, 0, "BA"}};
    for (const Case& c : cases) {
        // A new capture and new outputs for each case, so that the one label and the one box
        // belong to this run alone.
        ErrLogCapture capture;
        SelfTestOut o;
        o.run(QString::fromLatin1(c.date), c.count, qint16(c.type), QString::fromLatin1(c.wheel));
        EXPECT_EQ(capture.labels(), QStringList({"mFuncApp.SelfTest()"})) << c.what;
        EXPECT_EQ(capture.boxes.size(), 1u) << c.what;
        EXPECT_EQ(o.avgIn, -1) << c.what; // nothing written before the failure
        EXPECT_FALSE(o.numsIn.isDimensioned()) << c.what;
    }
}

namespace {
// One statistics line from the archive text: outings of two or more of `nums` on one of
// `wheels` in the period, newest first.
QString modelStatLine(const QDate& from, const QDate& to, const std::set<int>& nums, const QStringList& wheels, const QString& title)
{
    // Each record is the number of dates without an outing before the next one, going back in
    // time. Take six dates, newest first: miss, miss, outing on two wheels, miss, outing, miss.
    // The records are 2, 0, 1, 1 with mean 1; outings fell on 2 of 6 dates, so one is expected
    // every 3. The line then shows 1, 2 and 3 - 2 = 1.
    const ArchiveText& a = ArchiveText::get();
    std::vector<int> records;
    int gap = 0, dates = 0, hitDates = 0;
    for (auto it = a.draws.constEnd(); it != a.draws.constBegin();) {
        --it;
        if (it.key() < from || it.key() > to)
            continue;
        // Every archive date in the period counts, even one on which none of the asked wheels was
        // drawn; such a date also lengthens the gap.
        ++dates;
        int hits = 0;
        for (const QString& w : wheels) {
            if (!it.value().contains(w))
                continue;
            int n = 0;
            for (int x : it.value().value(w))
                n += int(nums.count(x));
            if (n >= 2) {
                // A second wheel with an outing on the same date adds a record of 0, while the
                // date itself counts once in hitDates.
                records.push_back(gap);
                gap = 0;
                ++hits;
            }
        }
        if (hits)
            ++hitDates;
        else
            ++gap;
    }
    // The misses older than the oldest outing make a last record of their own, unless there are
    // none.
    if (gap > 0)
        records.push_back(gap);
    // Without an outing there is no line, and the division by hitDates below is never reached.
    if (hitDates == 0)
        return {};
    const int sum = std::accumulate(records.begin(), records.end(), 0);
    const float avg = float(double(sum) / double(records.size()));
    const double expected = 100.0 / (double(hitDates) / dates * 100);
    // nearbyint rounds halves to the even number in the default rounding mode, so a mean of 2.5 is
    // shown as 2 and one of 3.5 as 4.
    return title + QStringLiteral("\tD.MEDIA: %1\tD.ATTUALE: %2\tCOLPI PREV.: %3")
                       .arg(qint64(std::nearbyint(double(avg))))
                       .arg(records[0])
                       .arg(qint64(std::nearbyint(expected)) - records[0]);
}
} // namespace

TEST_F(ArchiveHelpers, GetStatNumsAgainstTheArchiveText)
{
    ErrLogCapture capture;
    // The wheels behind the TUTTE line. RN is not among them, so in the case that asks for it RN
    // counts in the wheels' own line only.
    const QStringList ten = QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE").split(u',');
    struct Case { const char* nums; const char* sep; const char* from; const char* to; const char* wheels; };
    const Case cases[] = {{"5#17#33#60", "#", "01/01/2024", "30/12/2025", "BA,NA"},
                          {"1;2;3;4;5;6;7;8;9;10", ";", "01/06/2020", "31/12/2020", "RM"},
                          {"11,22,33,44,55,66", ",", "01/01/2015", "31/12/2016", "TO,VE,RN"},
                          {"8#80", "#", "01/01/2025", "30/12/2025", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nums);
        std::set<int> nums;
        for (const QString& s : QString::fromLatin1(c.nums).split(QString::fromLatin1(c.sep)))
            nums.insert(s.toInt());
        const QDate from = QDate::fromString(QString::fromLatin1(c.from), QStringLiteral("dd/MM/yyyy"));
        const QDate to = QDate::fromString(QString::fromLatin1(c.to), QStringLiteral("dd/MM/yyyy"));
        const QString wheels = QString::fromLatin1(c.wheels);
        QString expected;
        // With no wheels given, the result has the TUTTE line alone.
        if (!wheels.isEmpty()) {
            const QString line = modelStatLine(from, to, nums, wheels.split(u','), wheels);
            ASSERT_FALSE(line.isEmpty());
            expected = line + QStringLiteral("\r\n");
        }
        // The line break after TUTTE stays even when that line is empty, which is why a period
        // without outings gives a single break below.
        expected += modelStatLine(from, to, nums, ten, QStringLiteral("TUTTE")) + QStringLiteral("\r\n");
        EXPECT_EQ(mFuncApp::GetStatNums(QString::fromLatin1(c.nums), QString::fromLatin1(c.from), QString::fromLatin1(c.to), wheels,
                                        QString::fromLatin1(c.sep)),
                  expected);
    }
    // Without numbers the result is wholly empty, with no line break either.
    EXPECT_EQ(mFuncApp::GetStatNums(QString(), QStringLiteral("01/01/2024"), QStringLiteral("30/12/2025"), QStringLiteral("BA"),
                                    QStringLiteral("#")),
              QString());
    // A period without any outing: both lines are left out.
    EXPECT_EQ(mFuncApp::GetStatNums(QStringLiteral("1#2"), QStringLiteral("01/01/2024"), QStringLiteral("02/01/2024"), QStringLiteral("BA"),
                                    QStringLiteral("#")),
              QStringLiteral("\r\n"));
    // Neither the empty number list nor the period without outings counts as an error, so nothing
    // is logged.
    EXPECT_TRUE(capture.bytes().isEmpty()) << capture.bytes().constData();
}
