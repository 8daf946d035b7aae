/*
 * Gives out row keys from the counters in sqlite_sequence and checks that an edit reached its row.
 * Both uses of the counter share the statements of raiseCounter: a step of 1 takes a key, a step
 * of 0 only catches up with the stored keys.
 */
#include "TableKeys.h"
#include "connector/cConnectionDB.h"
#include "runtime/RtError.h"

#include <limits>

namespace tessaro {

namespace {

QStringList raiseMark(const keycounter::KeyedTable& table, int ahead)
{
    QStringList statements;
    for (const std::string& statement : keycounter::raiseCounter(table, ahead))
        statements << QString::fromStdString(statement);
    return statements;
}

} // namespace

qint32 takeNewKey(cConnectionDB& cn, const keycounter::KeyedTable& table)
{
    // With a counter at 7 and a largest stored key of 9, the counter becomes max(7, 9) + 1 = 10,
    // and 10 is the key returned.
    for (const QString& statement : raiseMark(table, 1))
        if (!cn.Execute(statement))
            return 0;
    ado::RecordsetPtr rs;
    if (!cn.rsOpen(rs, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='%1'").arg(QLatin1String(table.table))))
        return 0;
    const qint64 key = rs->EOF_() ? 0 : rs->value(0).toInt64();
    cn.rsClose(rs);
    if (key < 1 || key > std::numeric_limits<qint32>::max())
        throw RtError::standard(RtError::Overflow);
    return qint32(key);
}

QStringList keepKeysGiven(const keycounter::KeyedTable& table) { return raiseMark(table, 0); }

bool requireRowsChanged(cConnectionDB& cn, const QString& what)
{
    ado::RecordsetPtr rs;
    // changes() reports the latest INSERT, UPDATE or DELETE of this connection, so no other write
    // may come between the edit and this call.
    if (!cn.rsOpen(rs, QStringLiteral("SELECT changes()")))
        return false;
    const bool changed = !rs->EOF_() && rs->value(0).toInt64() > 0;
    cn.rsClose(rs);
    if (!changed)
        throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: ") + what
                                                + QStringLiteral(" is no longer stored"));
    return true;
}

} // namespace tessaro
