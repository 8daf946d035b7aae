// The reduced systems that ship with the database: every one keeps its guarantee, and the small
// ones are as small as a covering can be.
#include "TestSupport.h"
#include "ShippedSystems.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Holds one tSistemi row together with its detail lines. wellFormed starts true and is only ever
// cleared, so a single bad line marks the whole system.
struct Stored {
    int id = 0, v = 0, k = 0, t = 0, tickets = 0;
    QString title, description, numbers, kind;
    std::vector<std::uint32_t> lines; // each line as a mask of its positions
    bool wellFormed = true;
};

// Works in two passes over one read-only connection: first the system rows into out, then the
// lines of each system, looked up by its id. The vector is complete before the second pass starts,
// so references into it stay valid.
std::vector<Stored> readShipped(const QString& path)
{
    std::vector<Stored> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT idSis,qtaNumeri,kColonne,garanzia,nGiocate,titolo,descrizione,numeri,sisTipo FROM "
                       "tSistemi ORDER BY idSis",
                       -1, &st, nullptr);
    // The lambda captures st by reference, so it reads from whichever statement st holds at the
    // time: the system rows now, the detail lines after the second prepare.
    auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
    while (sqlite3_step(st) == SQLITE_ROW) {
        Stored s;
        s.id = sqlite3_column_int(st, 0);
        s.v = sqlite3_column_int(st, 1);
        s.k = sqlite3_column_int(st, 2);
        s.t = sqlite3_column_int(st, 3);
        s.tickets = sqlite3_column_int(st, 4);
        s.title = text(5);
        s.description = text(6);
        s.numbers = text(7);
        s.kind = text(8);
        out.push_back(s);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT combinazione FROM tSistemaDetail WHERE idSis=?", -1, &st, nullptr);
    for (Stored& s : out) {
        sqlite3_bind_int(st, 1, s.id);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::uint32_t mask = 0;
            const QStringList items = text(0).split(u',');
            for (const QString& item : items) {
                bool ok = false;
                const int p = item.toInt(&ok);
                // Position p is kept in bit p - 1, so the line "1,3,4" becomes binary 1101. A text
                // that is no number, a position outside 1 to v or a repeated one clears wellFormed
                // and stays out of the mask. The range is tested before the shift, so the shift
                // count stays below v.
                if (!ok || p < 1 || p > s.v || (mask & (1u << (p - 1))))
                    s.wellFormed = false;
                else
                    mask |= 1u << (p - 1);
            }
            if (int(items.size()) != s.k)
                s.wellFormed = false;
            s.lines.push_back(mask);
        }
        // Without the reset the next sqlite3_bind_int would be refused, because a statement that
        // has been stepped cannot take new values.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Every t-subset of v points lies inside one of the lines.
bool keepsGuarantee(int v, int t, const std::vector<std::uint32_t>& lines)
{
    // The masks from 0 to 2^v - 1 are all the subsets of v points, and the popcount keeps those of
    // t points. For v = 20 and t = 3 that leaves 1140 of about a million. v must stay below 32 for
    // the shift.
    for (std::uint32_t m = 0; m < (1u << v); ++m) {
        if (std::popcount(m) != t)
            continue;
        bool inside = false;
        for (std::uint32_t l : lines)
            inside = inside || (l & m) == m;
        if (!inside)
            return false;
    }
    return true;
}

// The smallest number of k-subsets of v points covering every t-subset, by exhaustive search.
int smallestCovering(int v, int k, int t)
{
    // Blocks and t-subsets use the same masks as the stored lines, one bit for each point.
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t m = 0; m < (1u << v); ++m)
        if (std::popcount(m) == k)
            blocks.push_back(m);
    std::vector<std::uint32_t> tsets;
    for (std::uint32_t m = 0; m < (1u << v); ++m)
        if (std::popcount(m) == t)
            tsets.push_back(m);
    // Coverage of each block as a bit set over the t-subsets (at most 35 of them here).
    std::vector<std::uint64_t> cover(blocks.size(), 0);
    for (size_t b = 0; b < blocks.size(); ++b)
        for (size_t s = 0; s < tsets.size(); ++s)
            if ((blocks[b] & tsets[s]) == tsets[s])
                cover[b] |= std::uint64_t(1) << s;
    // A shift by 64 is undefined, so a full word is written out apart. For 35 t-subsets the mask
    // is 2^35 - 1. More than 64 would not fit the bit set.
    const std::uint64_t all = tsets.size() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << tsets.size()) - 1;
    // Depth-first search: got is the coverage gathered so far, left the number of blocks that may
    // still be added. It is a std::function because the lambda has to call itself.
    std::function<bool(size_t, int, std::uint64_t)> search = [&](size_t from, int left, std::uint64_t got) {
        if (got == all)
            return true;
        if (left == 0)
            return false;
        // Going on from b + 1 tries a set of blocks in one order only, not in all its
        // permutations.
        for (size_t b = from; b < blocks.size(); ++b)
            if (search(b + 1, left - 1, got | cover[b]))
                return true;
        return false;
    };
    // Sizes are tried upwards, so the first that succeeds is the smallest. The loop ends when t <=
    // k <= v, since all the blocks together then cover every t-subset.
    for (int size = 1;; ++size)
        if (search(0, size, 0))
            return size;
}

} // namespace

TEST(ShippedSystems, EveryShippedSystemKeepsItsGuarantee)
{
    const std::vector<Stored> shipped = readShipped(testsupport::archiveDbPath());
    std::set<std::tuple<int, int, int>> kinds;
    for (const Stored& s : shipped) {
        SCOPED_TRACE(s.description.toStdString());
        EXPECT_EQ(s.kind, QStringLiteral("S"));
        EXPECT_EQ(s.title, QStringLiteral("Ridotto"));
        EXPECT_TRUE(s.wellFormed);
        EXPECT_LT(s.t, s.k);
        EXPECT_EQ(s.tickets, int(s.lines.size()));
        QStringList numbers;
        for (int i = 1; i <= s.v; ++i)
            numbers << QString::number(i);
        EXPECT_EQ(s.numbers, numbers.join(u','));
        EXPECT_TRUE(s.description.startsWith(QStringLiteral("Ridotto di %1 numeri in %2 colonne da %3 numeri, garanzia ")
                                                 .arg(s.v)
                                                 .arg(s.tickets)
                                                 .arg(s.k)));
        EXPECT_TRUE(s.description.endsWith(s.t == 2 ? QStringLiteral("ambo") : QStringLiteral("terno")));
        EXPECT_TRUE(keepsGuarantee(s.v, s.t, s.lines));
        // Fewer tickets than the integral system of the same numbers.
        std::uint64_t integral = 1;
        // Builds the binomial coefficient of v over k factor by factor. Each division is exact, as
        // the value after step i is itself a binomial: for v = 6 and k = 3 it goes 4, 10, 20.
        for (int i = 1; i <= s.k; ++i)
            integral = integral * std::uint64_t(s.v - s.k + i) / std::uint64_t(i);
        EXPECT_LT(std::uint64_t(s.tickets), integral);
        kinds.insert({s.v, s.k, s.t});
    }
    // 6 to 20 numbers; tickets of 3, 4, 5 with ambo, of 4 and 5 with terno.
    EXPECT_EQ(shipped.size(), 75u);
    // As many different kinds as rows means that no two systems share v, k and t. The 15 values of
    // v times 5 pairs give the 75, and the loop below proves which ones they are.
    EXPECT_EQ(kinds.size(), 75u);
    for (int v = 6; v <= 20; ++v)
        for (auto [k, t] : {std::pair{3, 2}, {4, 2}, {4, 3}, {5, 2}, {5, 3}})
            EXPECT_TRUE(kinds.count({v, k, t})) << v << " " << k << " " << t;
}

TEST(ShippedSystems, SmallSystemsAreAsSmallAsACoveringCanBe)
{
    // The search is exhaustive, so the cases stop at v = 7, where there are at most 35 blocks and
    // 35 t-subsets.
    const struct {
        int v, k, t;
    } cases[] = {{6, 3, 2}, {6, 4, 2}, {6, 4, 3}, {6, 5, 2}, {6, 5, 3}, {7, 3, 2}, {7, 4, 2}, {7, 5, 2}, {7, 5, 3}};
    for (const auto& c : cases) {
        // Asks coverOf directly and does not open the database; the test above checks the stored
        // rows.
        const ShippedSystem s = coverOf(c.v, c.k, c.t);
        EXPECT_EQ(int(s.tickets.size()), smallestCovering(c.v, c.k, c.t)) << c.v << " " << c.k << " " << c.t;
    }
}
