#include "Fetch.h"
#include "Connection.h"
#include "runtime/Dates.h"

#include <sqlite3.h>

namespace ado {

namespace {
Variant readValue(sqlite3_stmt* st, int i, bool isDate)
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
        const QString text = QString::fromUtf8(p, sqlite3_column_bytes(st, i));
        if (isDate)
            if (auto d = rt::readDate(text))
                return Variant(*d);
        return Variant(text);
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
            std::vector<Variant> row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.push_back(readValue(st, i, current.columns[i].isDate));
            current.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            connection.fail({});
        }
        sqlite3_finalize(st);
        out.changes += n > 0 ? 0 : sqlite3_changes(db);
        if (n > 0) {
            out.columns = std::move(current.columns);
            out.rows = std::move(current.rows);
        }
    }
    if (!any)
        throw RtError(RtError::ProviderError, QStringLiteral("Command text was not set for the command object."), QStringLiteral("Provider"));
}

} // namespace ado
