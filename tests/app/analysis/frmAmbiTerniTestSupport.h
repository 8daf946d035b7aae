#pragma once
// The pair statistics window under test, and the statistics of a pair worked out here by brute
// force from draw rows (plain loops, no SQL, no program code) to check its grid against.
#include "ArchiveText.h"
#include "WindowTestSupport.h"
#include "analysis/frmAmbiTerni.h"
#include "controls/isButton.h"
#include "ui/widgets/GridView.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <map>
#include <vector>

namespace ambitest {

using Row = testsupport::ArchiveRow;

inline const std::array<const char*, 11> kWheels = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

// Grid row of the first statistic of pair (a, b), a < b, in lexicographic pair order.
inline int blockRow(int a, int b)
{
    const int k = (a - 1) * (180 - a) / 2 + (b - a); // 1-based index of the pair
    return 6 * k - 5;
}

// Gap list of a pair: element 0 the draws after its newest outing, then the distances between
// outings, newest first. `wheel` an alias, or empty for all wheels (positions by draw date).
inline std::vector<int> gapList(const std::vector<Row>& rows, int a, int b, const QString& wheel, QDate from, QDate to,
                                bool skipRN)
{
    std::vector<QDate> dates; // positions: newest first
    for (const Row& r : rows)
        if (r.date >= from && r.date <= to && (wheel.isEmpty() ? !(skipRN && r.wheel == QLatin1String("RN")) : r.wheel == wheel))
            dates.push_back(r.date);
    std::sort(dates.begin(), dates.end(), [](const QDate& x, const QDate& y) { return x > y; });
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    std::vector<int> positions;
    for (const Row& r : rows) {
        if (r.date < from || r.date > to)
            continue;
        if (wheel.isEmpty() ? (skipRN && r.wheel == QLatin1String("RN")) : r.wheel != wheel)
            continue;
        bool hasA = false, hasB = false;
        for (int n : r.numbers) {
            hasA |= n == a;
            hasB |= n == b;
        }
        if (hasA && hasB)
            positions.push_back(int(std::find(dates.begin(), dates.end(), r.date) - dates.begin()));
    }
    std::sort(positions.begin(), positions.end());
    std::vector<int> list;
    for (size_t i = 0; i < positions.size(); ++i)
        list.push_back(i == 0 ? positions[0] : positions[i] - positions[i - 1]);
    return list;
}

// The gap lists of every pair at once (index: the pair's block number 1 to 4005), as gapList.
inline std::vector<std::vector<int>> allGapLists(const std::vector<Row>& rows, const QString& wheel, QDate from, QDate to,
                                                 bool skipRN)
{
    auto counted = [&](const Row& r) {
        return r.date >= from && r.date <= to && (wheel.isEmpty() ? !(skipRN && r.wheel == QLatin1String("RN")) : r.wheel == wheel);
    };
    std::vector<QDate> dates;
    for (const Row& r : rows)
        if (counted(r))
            dates.push_back(r.date);
    std::sort(dates.begin(), dates.end(), [](const QDate& x, const QDate& y) { return x > y; });
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    std::map<QDate, int> position;
    for (size_t i = 0; i < dates.size(); ++i)
        position[dates[i]] = int(i);
    std::vector<std::vector<int>> outings(4006);
    for (const Row& r : rows) {
        if (!counted(r))
            continue;
        const int at = position[r.date];
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const int a = r.numbers[size_t(i)], b = r.numbers[size_t(j)];
                if (a >= 1 && a < b && b <= 90)
                    outings[size_t((blockRow(a, b) + 5) / 6)].push_back(at);
            }
    }
    for (std::vector<int>& p : outings) {
        std::sort(p.begin(), p.end());
        for (size_t i = p.size(); i-- > 1;)
            p[i] -= p[i - 1];
    }
    return outings;
}

// Half to even (the default rounding mode of the machine).
inline double even(double v)
{
    std::fesetround(FE_TONEAREST);
    return std::nearbyint(v);
}

// A value to 2 decimals, decimal comma, no trailing zeros.
inline QString twoDecimals(double v)
{
    QString t = QString::number(even(v * 100) / 100, 'f', 2);
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(u'.', u',');
}

// The six texts of a pair's block in one column, joined by "|".
inline QString expectedBlock(const std::vector<int>& list, bool allWheels)
{
    if (list.empty())
        return allWheels ? QStringLiteral("N.P.|X|X|X|X|X") : QStringLiteral("N.P.|N.P.|X|X|X|X");
    const int n = int(list.size()) - 1;
    int lo = 0, hi = 0;
    double mean = 0;
    if (n > 0) {
        lo = *std::min_element(list.begin() + 1, list.end());
        hi = *std::max_element(list.begin() + 1, list.end());
        double sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += list[size_t(i)];
        mean = sum / n;
    }
    QString prev = QStringLiteral("--");
    if (n >= 2) {
        // Least-squares line through (x, distance), the oldest distance at x = 1, read at n + 1;
        // worked in the order of operations the program is held to, so that a value that is a
        // half only on paper rounds the same way.
        double s = 0;
        for (int x = 1; x <= n; ++x)
            s += double(x * list[size_t(n - x + 1)]);
        const double a = s / n;
        const double b = double(n + 1) / double(n * n - 1) * 6;
        const double c = double(n + 1) * mean / 2;
        const double estimate = mean + b * (a - c);
        const double left = estimate - list[0];
        prev = allWheels ? twoDecimals(left) : QString::number(qint64(even(left)));
    }
    return QStringList{QString::number(list.size()), QString::number(list[0]), QString::number(lo), QString::number(hi),
                       twoDecimals(mean), prev}
        .join(u'|');
}

// The window tests: the window opened through the factory on the test's connector.
class AmbiWindowTest : public windowtest::WindowTest {
protected:
    void TearDown() override
    {
        if (window)
            window->close();
        windowtest::flushDeletes();
        WindowTest::TearDown();
    }
    frmAmbiTerni* open()
    {
        window = qobject_cast<frmAmbiTerni*>(FormFactory::openForm(QStringLiteral("frmAmbiTerni"), QStringLiteral("AmbiTerni")));
        return window;
    }
    template <class T>
    T* at(const char* name)
    {
        return windowtest::part<T>(window.data(), name);
    }
    ui::GridModel& grid() { return *at<ui::GridView>("lstRes")->grid(); }
    QString cell(int row, int col) { return grid().cellText(row, col); }
    void load() { emit at<isButton>("cmdElaboraDati")->Click(); }
    void filter() { emit at<isButton>("cmdCercaConFiltro")->Click(); }
    // The block of a pair in a column as the grid shows it, joined by "|".
    std::string block(int a, int b, int col)
    {
        QStringList out;
        const int r = blockRow(a, b);
        for (int i = 0; i < 6; ++i)
            out << cell(r + i, col);
        return out.join(u'|').toStdString();
    }
    // Checks the blocks of a pair in all 12 columns against the brute force over `rows`.
    void expectPair(const std::vector<Row>& rows, int a, int b, QDate from, QDate to, bool skipRN)
    {
        const int r = blockRow(a, b);
        EXPECT_EQ(cell(r, 1), QString::number(a));
        EXPECT_EQ(cell(r, 2), QString::number(b));
        for (int c = 4; c <= 15; ++c) {
            const QString wheel = c < 15 ? QString::fromLatin1(kWheels[size_t(c - 4)]) : QString();
            const auto expected = expectedBlock(gapList(rows, a, b, wheel, from, to, skipRN), c == 15);
            EXPECT_EQ(block(a, b, c), expected.toStdString()) << a << "-" << b << " column " << c;
        }
    }

    QPointer<frmAmbiTerni> window;
};

} // namespace ambitest
