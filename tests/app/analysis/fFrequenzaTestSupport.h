#pragma once
// The frequency window on the whole shipped archive, and the four analyses computed again from
// the archive text with plain loops to check the window against.
#include "ArchiveText.h"
#include "WindowTestSupport.h"
#include "analysis/ctlFrequenze.h"
#include "analysis/fFrequenza.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "runtime/Numbers.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace frequenzatest {

using testsupport::ArchiveRow;
using testsupport::archiveRows;

const std::array<QString, 12> kWheels = {QString(), "BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

inline int wheelOf(const QString& alias)
{
    for (int w = 1; w <= 11; ++w)
        if (kWheels[size_t(w)] == alias)
            return w;
    return 0;
}

inline QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// One analysis of kinds 1 to 3 over a period: the text of every cell and the rank of every
// ranked cell (0 for none), by wheel 1..11 and number 1..90.
struct Expected {
    std::array<std::array<QString, 91>, 12> text;
    std::array<std::array<int, 91>, 12> rank{};
    // "classifica…#numero…#valore…#ruota…" of every ranked cell, by number then wheel.
    QStringList entries() const
    {
        QStringList out;
        for (int n = 1; n <= 90; ++n)
            for (int w = 1; w <= 11; ++w)
                if (rank[size_t(w)][size_t(n)])
                    out << QStringLiteral("classifica%1#numero%2#valore%3#ruota%4")
                               .arg(rank[size_t(w)][size_t(n)])
                               .arg(n)
                               .arg(text[size_t(w)][size_t(n)], kWheels[size_t(w)]);
        return out;
    }
};

// The rows of the period, newest date first; within a date in the text's wheel order reversed.
inline std::vector<ArchiveRow> periodRows(QDate from, QDate to)
{
    std::vector<ArchiveRow> rows;
    for (const ArchiveRow& r : archiveRows())
        if (r.date >= from && r.date <= to)
            rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), [](const ArchiveRow& a, const ArchiveRow& b) {
        return a.date != b.date ? a.date > b.date : a.wheel > b.wheel;
    });
    return rows;
}

// What the board shows for kind 1 (counts), 2 (percentages of the draw dates) or 3 (lateness),
// worked out afresh from the archive rows of the period.
inline Expected expected(int kind, QDate from, QDate to)
{
    const std::vector<ArchiveRow> rows = periodRows(from, to);
    std::array<std::array<int, 91>, 12> count{};
    std::set<QDate> dates;
    for (const ArchiveRow& r : rows) {
        dates.insert(r.date);
        for (int n : r.numbers)
            ++count[size_t(wheelOf(r.wheel))][size_t(n)];
    }
    Expected e;
    if (kind == 1 || kind == 2) {
        // Kind 1 ranks the ten highest distinct counts; kind 2 the counts of the ten pairs with
        // the most outings, repeats included, a value taking the place of its first repeat.
        std::vector<int> all;
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n)
                if (count[size_t(w)][size_t(n)] > 0)
                    all.push_back(count[size_t(w)][size_t(n)]);
        std::sort(all.rbegin(), all.rend());
        if (kind == 1)
            all.erase(std::unique(all.begin(), all.end()), all.end());
        all.resize(std::min<size_t>(all.size(), 10));
        for (int w = 1; w <= 11; ++w)
            for (int n = 1; n <= 90; ++n) {
                const int c = count[size_t(w)][size_t(n)];
                if (kind == 1) {
                    e.text[size_t(w)][size_t(n)] = QString::number(c);
                } else {
                    const float p = dates.empty() ? 0.0f : float(double(c) / double(dates.size()) * 100.0);
                    e.text[size_t(w)][size_t(n)] = rt::numberText(rt::roundHalfEven(double(p) * 100.0) / 100.0);
                }
                const auto at = std::find(all.begin(), all.end(), c);
                if (c > 0 && at != all.end())
                    e.rank[size_t(w)][size_t(n)] = int(at - all.begin()) + 1;
            }
        return e;
    }
    // Kind 3: the draws of each wheel counted from the newest; a number's lateness is the count
    // at its newest outing. The ranking takes each lateness above the highest taken so far, in
    // reading order, and puts it in front.
    std::array<std::array<int, 91>, 12> late;
    for (auto& w : late)
        w.fill(-1);
    std::array<int, 12> seen{};
    std::vector<int> ranking;
    int placed = 0;
    for (const ArchiveRow& r : rows) {
        const int w = wheelOf(r.wheel);
        for (int n : r.numbers) {
            if (late[size_t(w)][size_t(n)] != -1)
                continue;
            late[size_t(w)][size_t(n)] = seen[size_t(w)];
            ++placed;
            if (seen[size_t(w)] > (ranking.empty() ? 0 : ranking.front()))
                ranking.insert(ranking.begin(), seen[size_t(w)]);
        }
        ++seen[size_t(w)];
        if (placed == 990)
            break;
    }
    ranking.resize(std::min<size_t>(ranking.size(), 10));
    for (int w = 1; w <= 11; ++w)
        for (int n = 1; n <= 90; ++n) {
            const int v = late[size_t(w)][size_t(n)];
            e.text[size_t(w)][size_t(n)] = QString::number(v);
            const auto at = std::find(ranking.begin(), ranking.end(), v);
            if (v > 0 && at != ranking.end())
                e.rank[size_t(w)][size_t(n)] = int(at - ranking.begin()) + 1;
        }
    return e;
}

// The analytic board of the draws since `start`: one row per lateness, highest first, the
// lateness and then, per wheel, the numbers last drawn at that lateness joined by ".".
inline std::vector<std::array<QString, 12>> expectedBoard(QDate start)
{
    const std::vector<ArchiveRow> rows = periodRows(start, QDate(9999, 12, 31));
    std::map<int, std::array<QString, 12>, std::greater<int>> byLateness;
    std::array<std::array<bool, 91>, 12> met{};
    int lateness = -1;
    QDate previous;
    for (const ArchiveRow& r : rows) {
        if (r.date != previous) {
            ++lateness;
            previous = r.date;
        }
        const int w = wheelOf(r.wheel);
        QStringList fresh;
        for (int n : r.numbers)
            if (!met[size_t(w)][size_t(n)]) {
                met[size_t(w)][size_t(n)] = true;
                fresh << QString::number(n);
            }
        if (!fresh.isEmpty()) {
            auto& row = byLateness[lateness];
            row[0] = QString::number(lateness);
            row[size_t(w)] = fresh.join(u'.');
        }
    }
    std::vector<std::array<QString, 12>> out;
    for (const auto& [l, row] : byLateness)
        out.push_back(row);
    return out;
}

// The frequency window tests run on a copy of the whole archive with the shipped settings.
class FrequencyWindowTest : public windowtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        archive = testsupport::FixtureDb::copyOfArchive();
        gConnection = archive->open();
        log.apply();
        ASSERT_TRUE(mMain::loadSysParam());
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    void TearDown() override
    {
        if (window)
            window->close();
        windowtest::waitFor([this] { windowtest::flushDeletes(); return window.isNull(); });
        WindowTest::TearDown();
        archive.reset();
    }
    fFrequenza* open()
    {
        window = qobject_cast<fFrequenza*>(FormFactory::openForm(QStringLiteral("fFrequenza"), QStringLiteral("Frequenze")));
        if (window) {
            EXPECT_TRUE(windowtest::waitFor([this] { return !window->loadRunning(); }));
        }
        return window;
    }
    template <class T>
    T* at(const char* name)
    {
        return windowtest::part<T>(window.data(), name);
    }
    ui::GridModel* grid() { return at<ctlFrequenze>("ctlFrequenze")->grid()->grid(); }
    // Chooses an analysis and a period and runs "Elabora" to its end.
    void load(int option, QDate from, QDate to)
    {
        windowtest::click(at<QRadioButton>(QStringLiteral("optFrqFilter%1").arg(option).toLatin1().constData()));
        at<QLineEdit>("dtpDa")->setText(dateText(from));
        at<QLineEdit>("dtpA")->setText(dateText(to));
        emit at<isButton>("cmdCercaNumeri")->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->loadRunning(); }));
    }
    // The grid of kinds 1 to 3 against the expectation: texts, colours by rank, ranked list.
    void checkGrid(const Expected& e, const std::string& what)
    {
        ui::GridModel* g = grid();
        ASSERT_EQ(g->rows(), 90) << what;
        ASSERT_EQ(g->columns(), 12) << what;
        int mismatches = 0;
        for (int n = 1; n <= 90; ++n) {
            ASSERT_EQ(g->cellText(n, 1), QString::number(n)) << what;
            for (int w = 1; w <= 11; ++w) {
                const int rank = e.rank[size_t(w)][size_t(n)];
                const bool ok = g->cellText(n, w + 1) == e.text[size_t(w)][size_t(n)] &&
                                g->cellBackColor(n, w + 1) == (rank ? SysParam.BgFavorevole[size_t(rank)] : ui::NoColor) &&
                                g->cellForeColor(n, w + 1) == (rank ? SysParam.FntFavorevole[size_t(rank)] : ui::NoColor);
                if (!ok && ++mismatches <= 5)
                    ADD_FAILURE() << what << ": number " << n << " on " << kWheels[size_t(w)].toStdString() << " shows "
                                  << g->cellText(n, w + 1).toStdString() << " (back " << g->cellBackColor(n, w + 1)
                                  << "), expected " << e.text[size_t(w)][size_t(n)].toStdString() << " rank " << rank;
            }
        }
        const std::optional<QStringList>& list = at<ctlFrequenze>("ctlFrequenze")->GetTopTenList();
        ASSERT_TRUE(list.has_value()) << what;
        EXPECT_EQ(*list, e.entries()) << what;
    }

    std::unique_ptr<testsupport::FixtureDb> archive;
    QPointer<fFrequenza> window;
};

} // namespace frequenzatest
