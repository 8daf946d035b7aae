/*
 * Scans the storico rows once and tallies their five number columns per wheel value. A text wheel
 * with an integer from 0 to 90 is counted in a flat array, and other combinations go into a map
 * ordered as the database orders values. Both tallies are then joined into one list and sorted by
 * count, with ties settled by that same value order.
 */
#include "OutingCounts.h"
#include "connector/cConnectionDB.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace tessaro {

namespace {
// The database's order of two values (binary text order): null, numbers, texts, blobs.
int rank(const Variant& v)
{
    // All numeric kinds share one rank, so an integer and a double are compared by value; a kind
    // not listed here ranks, and is later compared, as text.
    switch (v.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null: return 0;
    case Variant::Kind::Bool:
    case Variant::Kind::Int:
    case Variant::Kind::Double: return 1;
    case Variant::Kind::Bytes: return 3;
    default: return 2;
    }
}

int compareBytes(const QByteArray& a, const QByteArray& b)
{
    // The common prefix decides first; when it is equal the shorter value comes first, so BA
    // precedes BAR.
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compareValues(const Variant& a, const Variant& b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1:
        if (a.kind() != Variant::Kind::Double && b.kind() != Variant::Kind::Double) {
            const qint64 x = a.toInt64(), y = b.toInt64();
            return x < y ? -1 : x > y ? 1 : 0;
        } else {
            const long double x = a.kind() == Variant::Kind::Double ? a.toDouble() : (long double)a.toInt64();
            const long double y = b.kind() == Variant::Kind::Double ? b.toDouble() : (long double)b.toInt64();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    case 3: return compareBytes(a.toBytes(), b.toBytes());
    // UTF-8 bytes sort by code point, which a plain QString comparison, working on UTF-16 units,
    // does not do for characters above U+FFFF.
    default: return compareBytes(a.toText().toUtf8(), b.toText().toUtf8());
    }
}

struct KeyLess {
    bool operator()(const std::pair<Variant, Variant>& a, const std::pair<Variant, Variant>& b) const
    {
        const int c = compareValues(a.first, b.first);
        return c != 0 ? c < 0 : compareValues(a.second, b.second) < 0;
    }
};

// Counters of the usual rows: a wheel code met in the archive with numbers 0..90.
struct WheelCounts {
    Variant ruota;
    QString code;
    std::array<qint64, 91> count{};
};
} // namespace

std::optional<std::vector<OutingCount>> countOutings(cConnectionDB& connection, const QString& where)
{
    ado::RecordsetPtr rs;
    if (!connection.rsOpen(rs, QStringLiteral("SELECT st.ruota,st.estr1,st.estr2,st.estr3,st.estr4,st.estr5 FROM storico AS st") + where))
        return std::nullopt;
    std::vector<WheelCounts> wheels;
    std::map<std::pair<Variant, Variant>, qint64, KeyLess> others; // any other wheel value or number
    while (!rs->EOF_()) {
        const Variant ruota = rs->value(0);
        WheelCounts* counts = nullptr;
        if (ruota.isText()) {
            const QString code = ruota.toText();
            // Equal addresses are enough here: w.code holds its buffer during the whole scan, so
            // that address cannot pass to another text meanwhile.
            for (WheelCounts& w : wheels) // a wheel code read before mostly shares its text
                if (w.code.constData() == code.constData()) {
                    counts = &w;
                    break;
                }
            for (size_t i = 0; !counts && i < wheels.size(); ++i)
                if (wheels[i].code == code)
                    counts = &wheels[i];
            // Growing the vector may move its entries, so this pointer serves the current row only
            // and is found again for the next one.
            if (!counts)
                counts = &wheels.emplace_back(WheelCounts{ruota, code, {}});
        }
        for (int i = 1; i <= 5; ++i) {
            const Variant n = rs->value(i);
            // A null or a 95 is not dropped: it is counted in others under its own key.
            if (counts && n.kind() == Variant::Kind::Int && n.toInt64() >= 0 && n.toInt64() <= 90)
                ++counts->count[size_t(n.toInt64())];
            else
                ++others[{ruota, n}];
        }
        rs->MoveNext();
    }
    connection.rsClose(rs);

    std::vector<OutingCount> rows;
    for (const WheelCounts& w : wheels)
        for (int n = 0; n <= 90; ++n)
            if (w.count[size_t(n)] > 0)
                rows.push_back({w.ruota, Variant(qint64(n)), w.count[size_t(n)]});
    for (const auto& [key, num] : others)
        rows.push_back({key.first, key.second, num});
    // With BA 5 and BA 40 both counted 12 times and CA 3 counted 15 times, the order is CA 3, BA
    // 5, BA 40.
    std::sort(rows.begin(), rows.end(), [](const OutingCount& a, const OutingCount& b) {
        if (a.num != b.num)
            return a.num > b.num;
        const int c = compareValues(a.ruota, b.ruota);
        return c != 0 ? c < 0 : compareValues(a.estrazione, b.estrazione) < 0;
    });
    return rows;
}

} // namespace tessaro
