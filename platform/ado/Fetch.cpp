#include "Fetch.h"
#include "Connection.h"
#include "Recordset.h"
#include "runtime/Dates.h"

#include <sqlite3.h>
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>
#include <mutex>

namespace ado {

namespace {
// Cell lists of finished results, kept for the next ones: a load of the whole archive would
// otherwise take fresh pages from the system and hand them back every time.
class CellPool {
public:
    std::vector<qint32> take()
    {
        if (m_free.empty())
            return {};
        auto largest = std::max_element(m_free.begin(), m_free.end(),
                                        [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        std::vector<qint32> v = std::move(*largest);
        m_free.erase(largest);
        m_bytes -= v.capacity() * sizeof(qint32);
        return v;
    }
    void give(std::vector<qint32>&& v)
    {
        const size_t bytes = v.capacity() * sizeof(qint32);
        if (bytes == 0 || bytes > kMaxBytes || m_free.size() >= kMaxLists)
            return; // `v` goes back to the system
        v.clear();
        while (m_bytes + bytes > kMaxBytes) { // drop the smallest lists first
            auto smallest = std::min_element(m_free.begin(), m_free.end(),
                                             [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
            m_bytes -= smallest->capacity() * sizeof(qint32);
            m_free.erase(smallest);
        }
        m_bytes += bytes;
        m_free.push_back(std::move(v));
    }

private:
    static constexpr size_t kMaxBytes = size_t(16) << 20;
    static constexpr size_t kMaxLists = 32;
    std::vector<std::vector<qint32>> m_free;
    size_t m_bytes = 0;
};

// One pool for the process, never destroyed: a recordset may outlive every other object.
struct LockedPool {
    std::mutex lock;
    CellPool pool;
};
LockedPool& lockedPool()
{
    static auto* pool = new LockedPool;
    return *pool;
}
std::vector<qint32> takeCells()
{
    LockedPool& p = lockedPool();
    const std::lock_guard<std::mutex> guard(p.lock);
    return p.pool.take();
}
void giveCells(std::vector<qint32>&& cells)
{
    LockedPool& p = lockedPool();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.pool.give(std::move(cells));
}

constexpr int kShortText = 8;
constexpr size_t kShortTexts = 64;

// The first character at or after p that is not a blank, part of a comment or one of `extra`.
const char* skipFiller(const char* p, const char* end, const char* extra)
{
    while (p < end) {
        if (std::isspace(static_cast<unsigned char>(*p)) || (*p != '\0' && std::strchr(extra, *p))) {
            ++p;
        } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
            const char* q = p + 2;
            while (end - q >= 2 && !(q[0] == '*' && q[1] == '/'))
                ++q;
            p = end - q >= 2 ? q + 2 : end;
        } else {
            break;
        }
    }
    return p;
}

// True for a statement that only reads rows (SELECT, WITH, VALUES): it may stay open while other
// reads run, and other open reads need not be finished before it runs.
bool plainRead(sqlite3_stmt* st)
{
    if (!sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0)
        return false;
    const char* sql = sqlite3_sql(st);
    const char* end = sql + std::strlen(sql);
    const char* p = skipFiller(sql, end, "(");
    for (const char* word : {"SELECT", "WITH", "VALUES"}) {
        const auto n = std::ptrdiff_t(std::strlen(word));
        if (end - p >= n && sqlite3_strnicmp(p, word, int(n)) == 0 && (end - p == n || (!std::isalnum(static_cast<unsigned char>(p[n])) && p[n] != '_')))
            return true;
    }
    return false;
}
} // namespace

bool nothingLeft(const char* p, const char* end) { return skipFiller(p, end, ";") == end; }

void RowStore::start(const std::vector<bool>& isDate)
{
    clear();
    m_columns.resize(isDate.size());
    for (size_t i = 0; i < isDate.size(); ++i)
        m_columns[i].isDate = isDate[i];
    m_cells = takeCells();
}

void RowStore::clear()
{
    giveCells(std::move(m_cells));
    m_cells = {};
    m_columns.clear();
    m_rows = 0;
}

void RowStore::Column::date(qint64 day, Kind& kind, qint32& cell)
{
    if (day >= std::numeric_limits<qint32>::min() && day <= std::numeric_limits<qint32>::max()) {
        kind = Date;
        cell = qint32(day);
    } else {
        kind = FarDate;
        cell = qint32(wides.size());
        wides.push_back(day);
    }
}

void RowStore::Column::text(const char* p, int n, Kind& kind, qint32& cell)
{
    if (hasLast && last.is(p, n)) {
        kind = last.kind;
        cell = last.cell;
        return;
    }
    const Seen* seen = nullptr;
    if (n <= kShortText)
        for (const Seen& s : shorts)
            if (s.is(p, n)) {
                seen = &s;
                break;
            }
    if (seen) {
        kind = seen->kind;
        cell = seen->cell;
        return;
    }
    {
        std::optional<QDate> d;
        QString t;
        if (isDate) {
            d = rt::storedDate(std::string_view(p, size_t(n))); // the stored form, without the general parser
            if (!d) {
                t = QString::fromUtf8(p, n);
                d = rt::readDate(t);
            }
        } else {
            t = QString::fromUtf8(p, n);
        }
        if (d) {
            date(d->toJulianDay(), kind, cell);
        } else {
            kind = Text;
            cell = qint32(texts.size());
            texts.push_back(std::move(t));
        }
        if (n <= kShortText && shorts.size() < kShortTexts)
            shorts.push_back({std::string(p, size_t(n)), kind, cell});
    }
    last.raw.assign(p, size_t(n));
    last.kind = kind;
    last.cell = cell;
    hasLast = true;
}

void RowStore::append(sqlite3_stmt* st)
{
    const int width = int(m_columns.size());
    const size_t first = m_rows * size_t(width);
    if (m_cells.size() < first + size_t(width)) // grows by half at a time, not per row
        m_cells.resize(std::max(first + size_t(width), m_cells.size() + m_cells.size() / 2));
    qint32* cells = m_cells.data() + first;
    for (int i = 0; i < width; ++i) {
        Column& c = m_columns[size_t(i)];
        // One call finds the value; reading it through the value is cheaper than per column call.
        sqlite3_value* v = sqlite3_column_value(st, i);
        Kind kind = Null;
        qint32 cell = 0;
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_value_int64(v);
            if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()) {
                kind = Int;
                cell = qint32(n);
            } else {
                kind = Wide;
                cell = qint32(c.wides.size());
                c.wides.push_back(n);
            }
            break;
        }
        case SQLITE_FLOAT:
            kind = Double;
            cell = qint32(c.wides.size());
            c.wides.push_back(std::bit_cast<qint64>(sqlite3_value_double(v)));
            break;
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            kind = Bytes;
            cell = qint32(c.blobs.size());
            c.blobs.emplace_back(static_cast<const char*>(p), sqlite3_value_bytes(v));
            break;
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            c.text(p, sqlite3_value_bytes(v), kind, cell);
            break;
        }
        }
        c.put(m_rows, kind);
        cells[i] = cell;
    }
    ++m_rows;
}

Variant RowStore::Column::value(Kind kind, qint32 cell) const
{
    switch (kind) {
    case Null: return Variant::null();
    case Int: return Variant(qint64(cell));
    case Wide: return Variant(qint64(wides[size_t(cell)]));
    case Double: return Variant(std::bit_cast<double>(wides[size_t(cell)]));
    case Text: return Variant(texts[size_t(cell)]);
    case Date: return Variant(QDate::fromJulianDay(cell));
    case FarDate: return Variant(QDate::fromJulianDay(wides[size_t(cell)]));
    case Bytes: return Variant(blobs[size_t(cell)]);
    }
    return {};
}

int runStatements(Connection& connection, const QString& sql, Recordset& rs)
{
    sqlite3* db = connection.handle();
    if (!db)
        connection.fail({});
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    // The engine reads a statement no further than a NUL, so the rest would never be reached:
    // refuse the whole text before any of it runs.
    if (std::memchr(tail, '\0', size_t(utf8.size())))
        throw RtError(RtError::ProviderError, QStringLiteral("The command text holds a NUL character."), QStringLiteral("Provider"));
    bool any = false;
    int changes = 0;
    while (tail < end) {
        sqlite3_stmt* st = nullptr;
        if (connection.prepare(tail, int(end - tail), &st, &tail) != SQLITE_OK)
            connection.fail({});
        if (!st)
            continue; // blank or comment
        any = true;
        const int n = sqlite3_column_count(st);
        const bool read = plainRead(st);
        // Whatever may write waits until the open reads have all their rows: they show the
        // database as it was when they were opened.
        if (!read)
            connection.finishReads();
        if (n > 0) {
            std::vector<FetchColumn> columns;
            columns.resize(size_t(n));
            for (int i = 0; i < n; ++i) {
                columns[size_t(i)].name = QString::fromUtf8(sqlite3_column_name(st, i));
                const char* decl = sqlite3_column_decltype(st, i);
                columns[size_t(i)].isDate = decl && (sqlite3_stricmp(decl, "DATE") == 0 || sqlite3_stricmp(decl, "DATETIME") == 0);
            }
            rs.startRows(std::move(columns));
        }
        // The first row is read here, so that a statement that cannot run fails now.
        int rc = connection.step(st);
        if (rc == SQLITE_ROW && read && nothingLeft(tail, end)) {
            rs.readOn(st, connection);
            return changes;
        }
        while (rc == SQLITE_ROW) {
            if (n > 0)
                rs.m_rows.append(st);
            rc = connection.step(st);
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            connection.fail({});
        }
        sqlite3_finalize(st);
        changes += n > 0 ? 0 : sqlite3_changes(db);
    }
    if (!any)
        throw RtError(RtError::ProviderError, QStringLiteral("Command text was not set for the command object."), QStringLiteral("Provider"));
    return changes;
}

} // namespace ado
