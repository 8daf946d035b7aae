#include "ArchiveMark.h"
#include "ArchiveCounter.h"
#include "OwnTransaction.h"
#include "connector/cConnectionDB.h"

#include <sqlite3.h>

namespace tessaro {

ArchiveMark ArchiveMark::of(const ado::Connection& cn)
{
    ArchiveMark mark;
    if (!cn.State())
        return mark;
    mark.m_opening = cn.opening();
    mark.m_rollbacks = cn.rollbacks();
    sqlite3_stmt* st = nullptr;
    int rc = cn.prepare(archivecounter::kRead, -1, &st);
    if (rc == SQLITE_OK) {
        rc = cn.step(st);
        if (rc == SQLITE_ROW)
            mark.m_changes = sqlite3_column_int64(st, 0);
    }
    if (rc == SQLITE_DONE) {
        // The counter lost its row: the file is damaged or was edited by hand. Said as the
        // engine says a damaged file, so that the user reads why.
        mark.m_refusal = RtError(RtError::ProviderError,
                                 QStringLiteral("archiveChanges holds no row: ") + QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)),
                                 QStringLiteral("Provider"), SQLITE_CORRUPT);
    } else if (rc != SQLITE_ROW) {
        RtError error = ado::engineError(cn.handle());
        // A database without the counter: the statement names a table the schema lacks, as it is
        // prepared or, for a counter another program dropped since, as its step prepares it again.
        if (rc == SQLITE_ERROR && error.description().startsWith(QLatin1String("no such table")))
            mark.m_anyChange = cn.changeMark();
        else
            mark.m_refusal = std::move(error);
    }
    sqlite3_finalize(st);
    return mark;
}

ArchiveMark ArchiveMark::of(cConnectionDB* connection)
{
    const ado::ConnectionPtr cn = connection ? connection->activeConnection() : nullptr;
    return cn ? of(*cn) : ArchiveMark();
}

bool ArchiveMark::operator==(const ArchiveMark& other) const
{
    if (m_refusal || other.m_refusal || m_anyChange.has_value() != other.m_anyChange.has_value())
        return false;
    if (m_anyChange && !(*m_anyChange == *other.m_anyChange))
        return false;
    return m_opening == other.m_opening && m_rollbacks == other.m_rollbacks && m_changes == other.m_changes;
}

bool keepArchiveCounter(cConnectionDB& cn)
{
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%1%'")
                                                 .arg(QLatin1String(archivecounter::kTable)));
    // The table, its three triggers and its row; the row is looked for only in a table that is there.
    if (rs && !rs->EOF_() && rs->value(0).toInt() == 4) {
        const ado::RecordsetPtr row = cn.rsGetSQL(QString::fromLatin1(archivecounter::kHasRow));
        if (row && !row->EOF_() && row->value(0).toInt() == 1)
            return true;
    }
    QStringList statements;
    for (const char* statement : archivecounter::kMake)
        statements << QString::fromLatin1(statement);
    return executeTogether(cn, statements);
}

} // namespace tessaro
