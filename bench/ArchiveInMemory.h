#pragma once
// The limit a load is measured against: the same result computed from the archive already held
// in memory (read once, untimed). Each function mirrors one load of the library.
#include <QDate>
#include <QString>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <span>
#include <vector>

namespace bench {

struct DrawRow {
    qint64 day = 0; // Julian day of the draw date
    int wheel = 0;  // 1..11
    int contest = 0;
    std::array<int, 5> n{};
};

// Every row of storico, newest date first, wheels of a date in descending code order (the order
// of the date-ordered scans).
struct ArchiveInMemory {
    std::vector<DrawRow> rows;

    bool load(const QString& dbPath)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return false;
        }
        std::map<std::string, int> wheelOf;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ruotaAlias, enumeratore FROM ruote", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            wheelOf[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "SELECT dtEstr, ruota, concorsoNumero, estr1, estr2, estr3, estr4, estr5 FROM storico "
                               "ORDER BY dtEstr DESC, ruota DESC", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            DrawRow r;
            r.day = QDate::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), Qt::ISODate).toJulianDay();
            r.wheel = wheelOf[reinterpret_cast<const char*>(sqlite3_column_text(st, 1))];
            r.contest = sqlite3_column_int(st, 2);
            for (int i = 0; i < 5; ++i)
                r.n[i] = sqlite3_column_int(st, 3 + i);
            rows.push_back(r);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return !rows.empty();
    }

    // Current delay of every number on every wheel over the rows with five numbers above 0
    // (-1: not drawn); the scan stops once all 990 are placed.
    std::array<std::array<qint16, 91>, 12> ritardi() const
    {
        std::array<std::array<qint16, 91>, 12> tab;
        for (auto& w : tab)
            w.fill(-1);
        std::array<int, 12> rowsOfWheel{};
        int placed = 0;
        for (const DrawRow& r : rows) {
            if (std::any_of(r.n.begin(), r.n.end(), [](int n) { return n <= 0; }))
                continue;
            for (int n : r.n)
                if (tab[r.wheel][n] == -1) {
                    tab[r.wheel][n] = qint16(rowsOfWheel[r.wheel]);
                    ++placed;
                }
            ++rowsOfWheel[r.wheel];
            if (placed == 990)
                break;
        }
        return tab;
    }

    // Outing count of every number on every wheel, and the number of draw dates.
    std::array<std::array<int, 91>, 12> frequenze(int& dates) const
    {
        std::array<std::array<int, 91>, 12> tab{};
        dates = 0;
        qint64 previous = -1;
        for (const DrawRow& r : rows) {
            for (int n : r.n)
                ++tab[r.wheel][n];
            if (r.day != previous) {
                ++dates;
                previous = r.day;
            }
        }
        return tab;
    }

    // Gap lists, every list one contiguous run (as the library keeps them).
    struct GapLists {
        std::vector<qint32> offsets; // start of each cell's list; the last entry is the end
        std::vector<qint32> values;
        std::span<const qint32> list(int cell) const
        {
            return {values.data() + offsets[size_t(cell)], size_t(offsets[size_t(cell) + 1] - offsets[size_t(cell)])};
        }
    };

    // Gap lists of the numbers (pairs = false) or pairs, newest first: of one wheel (cells of the
    // other wheels stay empty), of every wheel each counted in its own rows (wheel -1), or of
    // all wheels counted in draw dates (wheel 0). Cells are numbered as the library numbers them.
    GapLists gaps(bool pairs, int wheel) const
    {
        const int perWheel = pairs ? 4005 : 90;
        const size_t cells = size_t(wheel == 0 ? perWheel : 11 * perWheel);
        GapLists out;
        out.offsets.assign(cells + 1, 0);
        // Calls f(cell, index) for every outing, in scan order.
        auto scan = [&](auto&& f) {
            std::array<qint32, 12> rowsOfWheel{};
            qint32 date = -1;
            qint64 previous = -1;
            for (const DrawRow& r : rows) {
                if (wheel > 0 && r.wheel != wheel)
                    continue;
                if (r.day != previous) {
                    ++date;
                    previous = r.day;
                }
                const qint32 index = wheel == 0 ? date : rowsOfWheel[size_t(r.wheel)]++;
                const int base = wheel == 0 ? 0 : (r.wheel - 1) * perWheel;
                if (pairs) {
                    std::array<int, 5> s = r.n;
                    std::sort(s.begin(), s.end());
                    for (int i = 0; i < 4; ++i)
                        for (int j = i + 1; j < 5; ++j)
                            f(base + (s[i] - 1) * 90 - (s[i] - 1) * s[i] / 2 + (s[j] - s[i] - 1), index);
                } else {
                    for (int n : r.n)
                        f(base + n - 1, index);
                }
            }
        };
        scan([&](int cell, qint32) { ++out.offsets[size_t(cell) + 1]; });
        for (size_t c = 0; c < cells; ++c)
            out.offsets[c + 1] += out.offsets[c];
        out.values.resize(size_t(out.offsets[cells]));
        std::vector<qint32> cursor(out.offsets.begin(), out.offsets.end() - 1), last(cells, 0);
        scan([&](int cell, qint32 index) {
            out.values[size_t(cursor[size_t(cell)]++)] = index - last[size_t(cell)];
            last[size_t(cell)] = index;
        });
        return out;
    }

    // The number search with statistics on one wheel (0: all): rows on which at least k of
    // `numbers` came out, dates with such a row, draw dates with numbers (any wheel), and the
    // outings (one per hit row, plus the trailing gap) with their total distance.
    struct Search {
        std::array<int, 6> c{};
        int datesWithHits = 0;
        int draws = 0;
        int outings = 0;
        qint64 distanceSum = 0;
    };
    Search search(const std::vector<int>& numbers, int k, int wheel = 0) const
    {
        Search s;
        qint64 previous = -1;
        bool dateHit = false, dateHasNumbers = false;
        int g = 0;
        auto closeDate = [&] {
            if (previous < 0)
                return;
            s.datesWithHits += dateHit;
            s.draws += dateHasNumbers;
            if (!dateHit)
                ++g;
        };
        for (const DrawRow& r : rows) {
            if (r.day != previous) {
                closeDate();
                previous = r.day;
                dateHit = dateHasNumbers = false;
            }
            int found = 0;
            for (int n : r.n) {
                found += std::find(numbers.begin(), numbers.end(), n) != numbers.end();
                dateHasNumbers = dateHasNumbers || n != 0;
            }
            if (found >= k && (wheel == 0 || r.wheel == wheel)) {
                ++s.c[size_t(found)];
                dateHit = true;
                ++s.outings;
                s.distanceSum += g;
                g = 0;
            }
        }
        closeDate();
        if (g > 0) {
            ++s.outings;
            s.distanceSum += g;
        }
        return s;
    }
};

// Prints one line of a load measured against its limit.
inline void printRatio(const char* name, double ms, double limitMs, const char* extra = "")
{
    std::printf("%-58s %9.2f ms   limit %8.3f ms   ratio %8.1f %s\n", name, ms, limitMs, limitMs > 0 ? ms / limitMs : 0.0, extra);
    std::fflush(stdout);
}

} // namespace bench
