/*
 * Takes the indexes of storico away and later rebuilds them from their saved SQL. The same object
 * must do both steps, because drop leaves the definitions in m_create and the statistics in a
 * temporary table that restore reads back and removes.
 */
#include "StoricoIndexes.h"
#include "connector/cConnectionDB.h"

namespace tessaro {

bool StoricoIndexesAside::drop(cConnectionDB& cn)
{
    // Indexes the engine makes itself for UNIQUE or PRIMARY KEY constraints have no SQL text and
    // cannot be dropped, so they are left out.
    const ado::RecordsetPtr rs = cn.rsGetSQL(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND lower(tbl_name)='storico' AND sql IS NOT NULL"));
    if (!rs)
        return false;
    QStringList names;
    for (; !rs->EOF_(); rs->MoveNext()) {
        names << rs->value(0).toText();
        m_create << rs->value(1).toText();
    }
    const ado::RecordsetPtr stats =
        cn.rsGetSQL(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='sqlite_stat1'"));
    if (!stats)
        return false;
    // Dropping an index drops its statistics: kept aside, the query plans stay as they were.
    m_stats = stats->value(0).toInt() > 0;
    if (m_stats && !cn.Execute(QStringLiteral("CREATE TEMP TABLE storico_stat1_aside AS SELECT * FROM sqlite_stat1 WHERE lower(tbl)='storico'")))
        return false;
    // The name is copied because replace edits it in place; a quote inside it is doubled to stay
    // within the quoted identifier.
    for (QString name : names)
        if (!cn.Execute(QStringLiteral("DROP INDEX \"") + name.replace(u'"', QStringLiteral("\"\"")) + u'"'))
            return false;
    return true;
}

bool StoricoIndexesAside::restore(cConnectionDB& cn)
{
    for (const QString& sql : m_create)
        if (!cn.Execute(sql))
            return false;
    // The old rows are deleted first so that the saved ones do not end up beside them.
    return !m_stats
        || (cn.Execute(QStringLiteral("DELETE FROM sqlite_stat1 WHERE lower(tbl)='storico'"))
            && cn.Execute(QStringLiteral("INSERT INTO sqlite_stat1 SELECT * FROM temp.storico_stat1_aside"))
            && cn.Execute(QStringLiteral("DROP TABLE temp.storico_stat1_aside"))
            && cn.Execute(QStringLiteral("ANALYZE sqlite_master"))); // the planner reads the statistics again
}

} // namespace tessaro
