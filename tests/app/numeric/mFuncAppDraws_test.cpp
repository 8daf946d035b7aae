/*
 * Tests the draw helpers of mFuncApp by running them on a database and recomputing the same
 * results from the archive's text file. ArchiveText holds the parsed file, and modelSamples and
 * modelStatLine rebuild from it what SelfTest and GetStatNums should deliver. The helpers read the
 * global connection and the preloaded wheel table, so both must be set up before a call and reset
 * afterwards. A small hand-made database serves one worked example whose numbers can be followed
 * on paper.
 */
#include "ErrLogCapture.h"
#include "TestSupport.h"
#include "numeric/mFuncAppDraws.h"
#include "numeric/mFuncAppLearning.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"

#include "connector/cConnectionDB.h"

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
        // Initialised by the lambda on the first call only, so the file is parsed once and shared
        // by all tests.
        static const ArchiveText a = [] {
            ArchiveText t;
            QFile f(testsupport::sourcePath(QStringLiteral("data/storico.txt")));
            // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in
            // a lambda that returns one.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            while (!f.atEnd()) {
                const QStringList p = QString::fromLatin1(f.readLine()).trimmed().split(u'\t');
                // A draw line has seven tab-separated fields: date, wheel and five numbers. Other
                // lines are skipped.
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
        // QMap keeps its keys ascending, so walking backwards gives the newest first. The iterator
        // is decremented before it is read because the end position holds no element.
        for (auto it = draws.constEnd(); it != draws.constBegin();) {
            --it;
            if (it.key() <= d)
                out.push_back(it.key());
        }
        return out;
    }
};

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }
double sampleSd(const std::vector<double>& v)
{
    const double m = mean(v);
    double q = 0;
    for (double x : v)
        q += (x - m) * (x - m);
    return std::sqrt(q / double(v.size() - 1));
}

// One copy of the archive serves the whole suite, as copying it for each test would be repeated
// work. The tests therefore share its state.
class ArchiveHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The raw pointer takes over ownership, and TearDownTestSuite deletes it.
        s_db = FixtureDb::copyOfArchive().release();
        gConnection = s_db->open();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the database object it was opened from.
        gConnection.reset();
        mPrecarica::resetWheelTable();
        delete s_db;
        s_db = nullptr;
    }
    static FixtureDb* s_db;
};
FixtureDb* ArchiveHelpers::s_db = nullptr;

// Each number starts at -1, so a test can tell whether SelfTest wrote to it before failing.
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
    // With type 0 each pair uses up two draws, so 3 pairs need 6 dates and the period starts at
    // back[5]. With type 1 neighbouring pairs share a draw: 3 pairs need 4 dates, starting at
    // back[3]. Dates are counted over all wheels.
    const QDate start = back[size_t(type == 0 ? 2 * count - 1 : count)];
    std::vector<QDate> period; // oldest first, the wheel's draws only
    for (auto it = a.draws.constFind(start); it != a.draws.constEnd() && it.key() <= end; ++it)
        if (it.value().contains(wheel))
            period.push_back(it.key());
    in.clear();
    tg.clear();
    // Type 0 pairs draws 0-1, 2-3 and so on; type 1 pairs 0-1, 1-2, 2-3. The earlier draw of a
    // pair goes to the input sample, the later one to the target.
    const size_t step = type == 0 ? 2 : 1;
    for (size_t i = 0; i + 1 < period.size(); i += step) {
        const std::vector<int> x = a.draws.value(period[i]).value(wheel);
        const std::vector<int> y = a.draws.value(period[i + 1]).value(wheel);
        // A whole draw is inserted at once, so its five numbers keep their own order while the
        // draws run from newest to oldest.
        in.insert(in.begin(), x.begin(), x.end()); // the newest draw goes in front
        tg.insert(tg.begin(), y.begin(), y.end());
    }
}

} // namespace

TEST_F(ArchiveHelpers, SelfTestAgainstTheArchiveText)
{
    ErrLogCapture capture;
    struct Case { const char* date; int count; int type; const char* wheel; };
    // The lower-case wheel checks that SelfTest accepts it as such; the model needs capitals and
    // converts it first. The last case is the smallest possible, one pair with five numbers a
    // side.
    const Case cases[] = {{"30/12/2025", 3, 0, "BA"}, {"30/12/2025", 3, 1, "RM"}, {"15/06/2021", 20, 0, "NA"},
                          {"15/06/2021", 25, 1, "rn"}, {"10/03/1990", 1, 0, "VE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.wheel);
        const QDate end = QDate::fromString(QString::fromLatin1(c.date), QStringLiteral("dd/MM/yyyy"));
        std::vector<double> in, tg;
        modelSamples(end, c.count, c.type, QString::fromLatin1(c.wheel).toUpper(), in, tg);
        const size_t pairs = c.type == 0 ? size_t(c.count) : size_t(c.count);
        // Guards the model itself: if the wheel had missed a date in the period, there would be
        // fewer pairs and the comparison would mean little.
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
        // Half the width of the interval around each mean. For 3 pairs the sample has 15 numbers,
        // so the deviation is multiplied by 1.282 / sqrt(15), about 0.331.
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
        // Capture and outputs are created anew for each case, so the single label and the single
        // message box belong to this call.
        ErrLogCapture capture;
        SelfTestOut o;
        o.run(QString::fromLatin1(c.date), c.count, qint16(c.type), QString::fromLatin1(c.wheel));
        EXPECT_EQ(capture.labels(), QStringList({"mFuncApp.SelfTest()"})) << c.what;
        EXPECT_EQ(capture.boxes.count(), 1u) << c.what;
        EXPECT_EQ(o.avgIn, -1) << c.what; // nothing written before the failure
        EXPECT_FALSE(o.numsIn.isDimensioned()) << c.what;
    }
}

TEST_F(ArchiveHelpers, IsInNumberSet)
{
    struct Row { qint32 n; bool in; };
    // The members expected here belong to the Fibonacci numbers up to 89, which the next test uses
    // as the filter for its pairs.
    for (const Row& r : {Row{89, true}, Row{90, false}, Row{4, false}, Row{1, true}, Row{13, true}, Row{11, false}, Row{55, true}})
        EXPECT_EQ(mFuncApp::IsInNumberSet(r.n, 1), r.in) << r.n;
    EXPECT_TRUE(mFuncApp::IsInNumberSet(26, 2));
    EXPECT_FALSE(mFuncApp::IsInNumberSet(13, 2));
}

TEST_F(ArchiveHelpers, GetNumeriAlternativiAgainstTheArchiveText)
{
    ErrLogCapture capture;
    const ArchiveText& a = ArchiveText::get();
    const std::set<int> fib{1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
    for (const char* wheel : {"BA", "MI", "RN", "ve"}) {
        for (const char* date : {"30/12/2025", "02/01/2010", "15/07/1975"}) {
            const QString w = QString::fromLatin1(wheel).toUpper();
            const QDate end = QDate::fromString(QString::fromLatin1(date), QStringLiteral("dd/MM/yyyy"));
            const std::vector<QDate> back = a.datesUpTo(end);
            // The walk: the latest draw, then 1, 3, 6, ... draws before it.
            QString expected;
            size_t idx = 0;
            // The increments run left to right: n grows first, then idx moves on by n - 1. The
            // positions are therefore 0, 1, 3, 6, 10.
            for (size_t n = 1; idx < back.size(); ++n, idx += n - 1) {
                if (n > 1 && idx >= back.size())
                    break;
                // A date without this wheel gives an empty vector, so no pair forms and the walk
                // goes on.
                const std::vector<int> nums = a.draws.value(back[idx]).value(w);
                std::vector<double> alt;
                for (size_t i = 0; i < nums.size(); ++i)
                    for (size_t k = i + 1; k < nums.size(); ++k) {
                        // Sums above 90 fold back into 1..90: 70 + 33 = 103 becomes 13. A sum of
                        // exactly 90 stays.
                        int s = nums[i] + nums[k];
                        if (s > 90)
                            s -= 90;
                        // Both numbers of a matching pair contribute the number 45 away from them,
                        // for example 12 gives 57 and 60 gives 15.
                        if (fib.count(s))
                            for (int x : {nums[i], nums[k]})
                                alt.push_back(x <= 45 ? x + 45 : x - 45);
                    }
                if (alt.empty())
                    continue;
                // Sorting comes first because std::unique only removes neighbouring repeats.
                std::sort(alt.begin(), alt.end());
                alt.erase(std::unique(alt.begin(), alt.end()), alt.end());
                QStringList parts;
                for (double v : alt)
                    parts << QString::number(v);
                expected = parts.join(u'#');
                break;
            }
            SCOPED_TRACE(std::string(wheel) + " " + date);
            EXPECT_EQ(mFuncApp::GetNumeriAlternativi(QString::fromLatin1(wheel), QString::fromLatin1(date), true), expected);
        }
    }
    EXPECT_TRUE(capture.bytes().isEmpty()) << capture.bytes().constData();

    // Before the first draw of the archive: nothing, without a message.
    EXPECT_EQ(mFuncApp::GetNumeriAlternativi(QStringLiteral("BA"), QStringLiteral("01/01/1939"), true), QString());
    EXPECT_EQ(capture.boxes.count(), 0u);
    // An unknown wheel, a day that does not exist and text that is no date all give an empty
    // result, and unlike a date before the archive each one is logged.
    for (const auto& bad : {std::pair("XX", "30/12/2025"), std::pair("BA", "31/02/2025"), std::pair("BA", "domani")}) {
        ErrLogCapture c2;
        EXPECT_EQ(mFuncApp::GetNumeriAlternativi(QString::fromLatin1(bad.first), QString::fromLatin1(bad.second), true), QString());
        EXPECT_EQ(c2.labels(), QStringList({"mFuncApp.GetNumeriAlternativi()"})) << bad.first << " " << bad.second;
    }
}

TEST(NumberPlayDraws, GetNumeriAlternativiOfTheWorkedExample)
{
    // Two draws on two wheels, small enough to check each pair by hand.
    FixtureDb db("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES "
                 "(1,'2024-01-04','BA',12,44,9,70,33),(1,'2024-01-04','CA',60,41,7,19,28),"
                 "(2,'2024-01-06','BA',60,41,24,66,4),(2,'2024-01-06','CA',60,43,4,6,22);");
    gConnection = db.open();
    ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    ErrLogCapture capture;
    // 06/01 on BA: no pair qualifies (60+41 folds to 11, 24+66 is 90 and stays 90): one draw back.
    EXPECT_EQ(mFuncApp::GetNumeriAlternativi(QStringLiteral("BA"), QStringLiteral("07/01/2024"), true), QStringLiteral("25#54#57#78"));
    // In 12, 44, 9, 70, 33 only 12 + 9 = 21 and 70 + 33 = 103, folded to 13, qualify. Their
    // counterparts are 57, 54, 25 and 78. With false they stay in the order found, with true they
    // are sorted.
    EXPECT_EQ(mFuncApp::GetNumeriAlternativi(QStringLiteral("BA"), QStringLiteral("04/01/2024"), false), QStringLiteral("57#54#25#78"));
    // Only 60 and 43 qualify (103 folds to 13): their counterparts 15 and 88.
    EXPECT_EQ(mFuncApp::GetNumeriAlternativi(QStringLiteral("CA"), QStringLiteral("06/01/2024"), false), QStringLiteral("15#88"));
    EXPECT_TRUE(capture.bytes().isEmpty());
    // This test is not part of the ArchiveHelpers fixture, so it has to undo the global state
    // itself, and the connection must go before db leaves its scope.
    gConnection.reset();
    mPrecarica::resetWheelTable();
}

namespace {
// One statistics line from the archive text: outings of two or more of `nums` on one of
// `wheels` in the period, newest first.
QString modelStatLine(const QDate& from, const QDate& to, const std::set<int>& nums, const QStringList& wheels, const QString& title)
{
    const ArchiveText& a = ArchiveText::get();
    // Each record is the number of draw dates that passed without an outing before one was met,
    // going back in time. Of ten dates with outings on the third and seventh newest, the records
    // are 2, 3 and a remainder of 3.
    std::vector<int> records;
    int gap = 0, dates = 0, hitDates = 0;
    for (auto it = a.draws.constEnd(); it != a.draws.constBegin();) {
        --it;
        if (it.key() < from || it.key() > to)
            continue;
        // Counts each draw date in the period, even one on which none of the chosen wheels was
        // drawn.
        ++dates;
        int hits = 0;
        for (const QString& w : wheels) {
            if (!it.value().contains(w))
                continue;
            int n = 0;
            for (int x : it.value().value(w))
                n += int(nums.count(x));
            if (n >= 2) {
                // A second wheel with an outing on the same date records a gap of 0, yet the date
                // counts once in hitDates.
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
    // The dates before the oldest outing form one last record, which also enters the average.
    if (gap > 0)
        records.push_back(gap);
    if (hitDates == 0)
        return {};
    const int sum = std::accumulate(records.begin(), records.end(), 0);
    // Narrowed to float before rounding, and nearbyint by default rounds halves to even. In the
    // ten-date example 8 / 3 = 2.67 is shown as 3.
    const float avg = float(double(sum) / double(records.size()));
    // The inverse of the share of dates with an outing: 2 of 10 dates are 20 percent, so one is
    // expected every 5 dates. With a newest gap of 2 the forecast is 5 - 2 = 3.
    const double expected = 100.0 / (double(hitDates) / dates * 100);
    return title + QStringLiteral("\tD.MEDIA: %1\tD.ATTUALE: %2\tCOLPI PREV.: %3")
                       .arg(qint64(std::nearbyint(double(avg))))
                       .arg(records[0])
                       .arg(qint64(std::nearbyint(expected)) - records[0]);
}
} // namespace

TEST_F(ArchiveHelpers, GetStatNumsAgainstTheArchiveText)
{
    ErrLogCapture capture;
    // The wheels behind the TUTTE line. RN is not among them, although a case below asks for it by
    // name.
    const QStringList ten = QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE").split(u',');
    struct Case { const char* nums; const char* sep; const char* from; const char* to; const char* wheels; };
    // The separator varies with each case, and the last case names no wheel, so it expects the
    // TUTTE line alone.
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
        if (!wheels.isEmpty()) {
            const QString line = modelStatLine(from, to, nums, wheels.split(u','), wheels);
            // The period must contain an outing, otherwise the model returns an empty text and the
            // expected line would be missing its content.
            ASSERT_FALSE(line.isEmpty());
            expected = line + QStringLiteral("\r\n");
        }
        // The line for the requested wheels comes first, titled with the list as passed, and the
        // line for all ten follows.
        expected += modelStatLine(from, to, nums, ten, QStringLiteral("TUTTE")) + QStringLiteral("\r\n");
        EXPECT_EQ(mFuncApp::GetStatNums(QString::fromLatin1(c.nums), QString::fromLatin1(c.from), QString::fromLatin1(c.to), wheels,
                                        QString::fromLatin1(c.sep)),
                  expected);
    }
    // Without numbers the result is fully empty, whereas a period without outings still leaves one
    // line break.
    EXPECT_EQ(mFuncApp::GetStatNums(QString(), QStringLiteral("01/01/2024"), QStringLiteral("30/12/2025"), QStringLiteral("BA"),
                                    QStringLiteral("#")),
              QString());
    // A period without any outing: both lines are left out.
    EXPECT_EQ(mFuncApp::GetStatNums(QStringLiteral("1#2"), QStringLiteral("01/01/2024"), QStringLiteral("02/01/2024"), QStringLiteral("BA"),
                                    QStringLiteral("#")),
              QStringLiteral("\r\n"));
    EXPECT_TRUE(capture.bytes().isEmpty()) << capture.bytes().constData();
}
