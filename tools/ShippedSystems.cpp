/*
 * Builds small covering designs by greedy search and writes them to an SQLite database. For each
 * system, problemOf numbers the t-subsets and tabulates which blocks hold which, greedy picks
 * blocks until no t-subset is uncovered and prunes the spare ones, and coverOf repeats that with
 * shuffled tie orders and keeps the smallest result. Points are bits 0..v-1 inside the search and
 * become 1-based only when coverOf fills the tickets. insertShippedSystems then stores one head
 * row per system and one detail row per ticket.
 */
#include "ShippedSystems.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>

namespace {

using Mask = std::uint32_t;

// Every subset of size `size` of the points 0..n-1, as bit masks in lexicographic order.
std::vector<Mask> subsetsOf(int n, int size)
{
    // Needs size <= n, since the stop test relies on every position having a highest value n -
    // size + i.
    std::vector<Mask> out;
    std::vector<int> pos(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        pos[size_t(i)] = i;
    while (true) {
        Mask m = 0;
        for (int p : pos)
            m |= Mask(1) << p;
        out.push_back(m);
        // Finds the rightmost position that can still move, then packs the later ones right behind
        // it. With n = 5 and size = 3, {0,1,4} has its last position at the limit 4, so the middle
        // one moves to 2 and the next subset is {0,2,3}.
        int i = size - 1;
        while (i >= 0 && pos[size_t(i)] == n - size + i)
            --i;
        if (i < 0)
            return out;
        ++pos[size_t(i)];
        for (int j = i + 1; j < size; ++j)
            pos[size_t(j)] = pos[size_t(j - 1)] + 1;
    }
}

struct Problem {
    std::vector<Mask> blocks;    // candidate tickets
    int perBlock = 0;            // t-subsets in one block
    std::vector<int> tsetsOf;    // block b's t-subset ids at [b * perBlock, (b + 1) * perBlock)
    // Holds tsetCount + 1 offsets, so s + 1 is valid for the last t-subset too.
    std::vector<int> blocksFrom; // t-subset s's blocks at blocksOf[blocksFrom[s] .. blocksFrom[s + 1])
    std::vector<int> blocksOf;
    int tsetCount = 0;
};

// Flat tables: the build runs this for every system, under sanitizers too, so no small vectors.
Problem problemOf(int v, int k, int t)
{
    Problem p;
    p.blocks = subsetsOf(v, k);
    const std::vector<Mask> tsets = subsetsOf(v, t);
    const std::vector<Mask> patterns = subsetsOf(k, t); // which of a block's k points form each t-subset
    p.tsetCount = int(tsets.size());
    p.perBlock = int(patterns.size());
    // A t-subset's id is its rank in the combinatorial number system: sum of C(point, i).
    int binom[33][33] = {};
    // Entries with r > n stay 0 from the initialiser, and idOf depends on that: {0,1} gets C(0,1)
    // + C(1,2) = 0, the lowest id.
    for (int n = 0; n <= 32; ++n) {
        binom[n][0] = 1;
        for (int r = 1; r <= n; ++r)
            binom[n][r] = binom[n - 1][r - 1] + (r <= n - 1 ? binom[n - 1][r] : 0);
    }
    // Points must be taken in ascending order, because the i-th one adds C(point, i). The pair
    // {1,3} gives C(1,1) + C(3,2) = 1 + 3 = 4. Ids run from 0 to tsetCount - 1 without gaps,
    // though not in the order of tsets, of which just the size is used.
    auto idOf = [&](Mask m) {
        int id = 0, i = 1;
        for (int point = 0; point < v; ++point)
            if (m & (Mask(1) << point))
                id += binom[point][i++];
        return id;
    };
    p.tsetsOf.resize(p.blocks.size() * patterns.size());
    std::vector<int> perSet(tsets.size() + 1, 0);
    int points[32];
    for (size_t b = 0; b < p.blocks.size(); ++b) {
        int n = 0;
        for (int i = 0; i < v; ++i)
            if (p.blocks[b] & (Mask(1) << i))
                points[n++] = i;
        for (size_t j = 0; j < patterns.size(); ++j) {
            // Pattern bits index into the block's own points: pattern {0,2} on block {1,4,6} gives
            // the t-subset {1,6}.
            Mask m = 0;
            for (int i = 0; i < k; ++i)
                if (patterns[j] & (Mask(1) << i))
                    m |= Mask(1) << points[i];
            const int id = idOf(m);
            p.tsetsOf[b * patterns.size() + j] = id;
            // Counting one slot further on makes the running sum below leave the start of s, not
            // its end, in perSet[s].
            ++perSet[size_t(id) + 1];
        }
    }
    for (size_t s = 0; s < tsets.size(); ++s)
        perSet[s + 1] += perSet[s];
    // Copied before the fill, which uses perSet as write cursors and moves each start forward.
    p.blocksFrom = perSet;
    p.blocksOf.resize(p.tsetsOf.size());
    for (size_t b = 0; b < p.blocks.size(); ++b)
        for (size_t j = 0; j < patterns.size(); ++j)
            p.blocksOf[size_t(perSet[size_t(p.tsetsOf[b * patterns.size() + j])]++)] = int(b);
    return p;
}

// One greedy covering: the block that covers most uncovered t-subsets each time, ties going
// to the first in `order`; then blocks whose t-subsets all lie in other chosen blocks go.
std::vector<int> greedy(const Problem& p, const std::vector<int>& order)
{
    const int full = p.perBlock;
    // gain[b] is always the number of uncovered t-subsets in block b, so it starts at full and
    // only falls.
    std::vector<int> gain(p.blocks.size(), full);
    std::vector<char> covered(size_t(p.tsetCount), 0);
    int left = p.tsetCount;
    std::vector<int> chosen;
    const int* gains = gain.data();
    // Ends because each uncovered t-subset lies in some block (t <= k <= v), so the best gain is
    // at least 1 while left > 0.
    while (left > 0) {
        int best = order[0];
        int bestGain = gains[best];
        for (int b : order) {
            // Strictly greater, so that the earliest block in `order` wins a tie; shuffling
            // `order` is what makes restarts differ.
            if (gains[b] > bestGain) {
                best = b;
                bestGain = gains[b];
                if (bestGain == full)
                    break;
            }
            if (bestGain == full)
                break;
        }
        chosen.push_back(best);
        for (int j = 0; j < full; ++j) {
            const int s = p.tsetsOf[size_t(best) * size_t(full) + size_t(j)];
            // A t-subset lowers the gains once, when first covered; a second time would break the
            // count in gain.
            if (covered[size_t(s)])
                continue;
            covered[size_t(s)] = 1;
            --left;
            for (int i = p.blocksFrom[size_t(s)]; i < p.blocksFrom[size_t(s) + 1]; ++i)
                --gain[size_t(p.blocksOf[size_t(i)])];
        }
    }
    // Pruning, newest choices first: the early picks carry the most.
    std::vector<int> count(size_t(p.tsetCount), 0);
    for (int b : chosen)
        for (int j = 0; j < full; ++j)
            ++count[size_t(p.tsetsOf[size_t(b) * size_t(full) + size_t(j)])];
    std::vector<int> kept;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        const int* sets = p.tsetsOf.data() + size_t(*it) * size_t(full);
        // A block may go only if each of its t-subsets is in another block still kept. The counts
        // drop at once, so two blocks that back each other up can't both be removed.
        if (std::all_of(sets, sets + full, [&](int s) { return count[size_t(s)] > 1; })) {
            for (int j = 0; j < full; ++j)
                --count[size_t(sets[j])];
        } else {
            kept.push_back(*it);
        }
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

} // namespace

ShippedSystem coverOf(int v, int k, int t)
{
    ShippedSystem sys{v, k, t, {}};
    const Problem p = problemOf(v, k, t);
    std::vector<int> order(p.blocks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Restarts with shuffled tie orders find the smaller coverings of the small cases; the
    // number of restarts shrinks with the size of the search so the whole set stays quick.
    const size_t work = p.blocks.size() * size_t(p.tsetCount);
    // The total includes the first, unshuffled run. For v = 6, k = 3, t = 2 the work is 20 * 15 =
    // 300, giving 200 attempts; for 20, 5, 3 it is 15504 * 1140, giving 2.
    const int attempts = work < 20000 ? 200 : work < 400000 ? 24 : work < 4000000 ? 6 : 2;
    // The seed depends only on the parameters, and the shuffle below is written out because the
    // standard fixes mt19937's output but not how std::shuffle uses it. Replacing it could change
    // the tickets between platforms.
    std::mt19937 random(std::uint32_t(v * 10000 + k * 100 + t));
    std::vector<int> best = greedy(p, order);
    for (int a = 1; a < attempts; ++a) {
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[random() % i]);
        std::vector<int> found = greedy(p, order);
        if (found.size() < best.size())
            best = std::move(found);
    }
    std::sort(best.begin(), best.end(), [&](int a, int b) {
        // Tickets in lexicographic order of their positions.
        const Mask x = p.blocks[size_t(a)], y = p.blocks[size_t(b)];
        // The lowest differing bit decides, and the block that has it comes first. {0,1,4} is 19
        // and {0,2,3} is 13; they first differ at point 1, so {0,1,4} leads despite its larger
        // mask.
        const Mask diff = x ^ y;
        return (x & diff & (~diff + 1)) != 0;
    });
    for (int b : best) {
        std::vector<int> ticket;
        for (int i = 0; i < v; ++i)
            if (p.blocks[size_t(b)] & (Mask(1) << i))
                ticket.push_back(i + 1);
        sys.tickets.push_back(std::move(ticket));
    }
    return sys;
}

std::vector<ShippedSystem> shippedSystems()
{
    // The order here sets the ids insertShippedSystems hands out. Each v yields five systems (k =
    // 2 has no t below it), so v = 6 gets ids 1 to 5 and v = 7 starts at 6.
    std::vector<ShippedSystem> out;
    for (int v = 6; v <= 20; ++v)
        for (int k = 2; k <= 5; ++k)
            for (int t = 2; t <= 3 && t < k; ++t)
                out.push_back(coverOf(v, k, t));
    return out;
}

std::string insertShippedSystems(sqlite3* db)
{
    // Indexed by the guarantee itself, so a larger t in shippedSystems needs a new entry here.
    static const char* const kGuarantee[] = {"", "", "ambo", "terno"};
    sqlite3_stmt* head = nullptr;
    sqlite3_stmt* line = nullptr;
    std::string err;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO tSistemi (idSis,titolo,descrizione,numeri,qtaNumeri,nGiocate,kColonne,garanzia,sisTipo) "
                           "VALUES (?,'Ridotto',?,?,?,?,?,?,'S')",
                           -1, &head, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT INTO tSistemaDetail (idSis,combinazione) VALUES (?,?)", -1, &line, nullptr) !=
            SQLITE_OK) {
        err = sqlite3_errmsg(db);
    }
    int id = 0;
    // After a failed prepare the list is empty, which skips the costly search and goes straight to
    // the cleanup.
    for (const ShippedSystem& s : err.empty() ? shippedSystems() : std::vector<ShippedSystem>{}) {
        ++id;
        std::string numbers;
        for (int i = 1; i <= s.numbers; ++i)
            numbers.append(i > 1 ? "," : "").append(std::to_string(i));
        const std::string description = "Ridotto di " + std::to_string(s.numbers) + " numeri in " +
                                        std::to_string(s.tickets.size()) + " colonne da " +
                                        std::to_string(s.perTicket) + " numeri, garanzia " + kGuarantee[s.guarantee];
        sqlite3_bind_int(head, 1, id);
        sqlite3_bind_text(head, 2, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 3, numbers.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(head, 4, s.numbers);
        sqlite3_bind_int(head, 5, int(s.tickets.size()));
        sqlite3_bind_int(head, 6, s.perTicket);
        sqlite3_bind_int(head, 7, s.guarantee);
        if (sqlite3_step(head) != SQLITE_DONE) {
            err = sqlite3_errmsg(db);
            break;
        }
        // A statement must be reset before it can be bound again; the bindings survive the reset,
        // so every parameter is set anew each round.
        sqlite3_reset(head);
        for (const std::vector<int>& ticket : s.tickets) {
            std::string text;
            for (size_t i = 0; i < ticket.size(); ++i)
                text.append(i ? "," : "").append(std::to_string(ticket[i]));
            sqlite3_bind_int(line, 1, id);
            // SQLite takes its own copy, as `text` dies at the end of this round while the binding
            // stays.
            sqlite3_bind_text(line, 2, text.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(line) != SQLITE_DONE) {
                err = sqlite3_errmsg(db);
                break;
            }
            sqlite3_reset(line);
        }
        // The break above leaves only the ticket loop; this one stops the remaining systems.
        if (!err.empty())
            break;
    }
    // Reached on success and failure alike; finalizing a null statement does nothing. The error
    // text is already copied into err, and no transaction is begun or ended here, so that is up to
    // the caller.
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    return err;
}
