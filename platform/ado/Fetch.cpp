#include "Fetch.h"
#include "Connection.h"
#include "runtime/Dates.h"

#include <sqlite3.h>
#include <cstring>
#include <string>

namespace ado {

namespace {
// 'YYYY-MM-DD', the form dates are stored in, read without the general parser (same result).
std::optional<QDate> isoDate(const char* p, int n)
{
    auto digits = [p](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return std::nullopt;
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

Variant textValue(const char* p, int n, bool isDate)
{
    if (isDate) {
        if (auto d = isoDate(p, n))
            return Variant(*d);
        const QString text = QString::fromUtf8(p, n);
        if (auto d = rt::readDate(text))
            return Variant(*d);
        return Variant(text);
    }
    return Variant(QString::fromUtf8(p, n));
}

// Text values met before in a column, so that a repeated text (a wheel code, the date shared by
// the rows of one draw) is read once and its value shared instead of built again for every row.
class TextReuse {
public:
    const Variant& get(const char* p, int n, bool isDate)
    {
        if (m_hasLast && m_last.size() == size_t(n) && std::memcmp(m_last.data(), p, size_t(n)) == 0)
            return m_lastValue;
        if (n <= kShort)
            for (const auto& [raw, value] : m_short)
                if (raw.size() == size_t(n) && std::memcmp(raw.data(), p, size_t(n)) == 0)
                    return remember(p, n, value);
        Variant value = textValue(p, n, isDate);
        if (n <= kShort && m_short.size() < kShortCount)
            m_short.emplace_back(std::string(p, size_t(n)), value);
        return remember(p, n, value);
    }

private:
    static constexpr int kShort = 8;
    static constexpr size_t kShortCount = 64;
    const Variant& remember(const char* p, int n, const Variant& value)
    {
        m_last.assign(p, size_t(n));
        m_lastValue = value;
        m_hasLast = true;
        return m_lastValue;
    }
    std::vector<std::pair<std::string, Variant>> m_short;
    std::string m_last;
    Variant m_lastValue;
    bool m_hasLast = false;
};

Variant readValue(sqlite3_stmt* st, int i, bool isDate, TextReuse& reuse)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return Variant::null();
    case SQLITE_INTEGER: return Variant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
    case SQLITE_BLOB: {
        const int n = sqlite3_column_bytes(st, i);
        return Variant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), n));
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return reuse.get(p, sqlite3_column_bytes(st, i), isDate);
    }
    }
}
} // namespace

void fetchAll(Connection& connection, const QString& sql, FetchResult& out)
{
    sqlite3* db = connection.handle();
    if (!db)
        connection.fail({});
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    bool any = false;
    while (tail < end) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, tail, int(end - tail), &st, &tail) != SQLITE_OK)
            connection.fail({});
        if (!st)
            continue; // blank or comment
        any = true;
        const int n = sqlite3_column_count(st);
        FetchResult current;
        std::vector<TextReuse> reuse(size_t(std::max(n, 0)));
        if (n > 0) {
            current.columns.resize(n);
            for (int i = 0; i < n; ++i) {
                current.columns[i].name = QString::fromUtf8(sqlite3_column_name(st, i));
                const char* decl = sqlite3_column_decltype(st, i);
                current.columns[i].isDate = decl && (sqlite3_stricmp(decl, "DATE") == 0 || sqlite3_stricmp(decl, "DATETIME") == 0);
            }
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                current.cells.push_back(readValue(st, i, current.columns[i].isDate, reuse[i]));
            ++current.rowCount;
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            connection.fail({});
        }
        sqlite3_finalize(st);
        out.changes += n > 0 ? 0 : sqlite3_changes(db);
        if (n > 0) {
            out.columns = std::move(current.columns);
            out.cells = std::move(current.cells);
            out.rowCount = current.rowCount;
        }
    }
    if (!any)
        throw RtError(RtError::ProviderError, QStringLiteral("Command text was not set for the command object."), QStringLiteral("Provider"));
}

} // namespace ado
