#include "TableKeys.h"
#include "connector/cConnectionDB.h"
#include "runtime/RtError.h"

#include <limits>

namespace tessaro {

namespace {

// Creates the mark of `table` when it has none, then raises it to its largest stored key, plus `ahead`.
QStringList raiseMark(const QString& table, const QString& keyField, int ahead)
{
    const QString name = u'\'' + table + u'\'';
    return {QStringLiteral("INSERT INTO sqlite_sequence (name,seq) SELECT ") + name
                + QStringLiteral(",0 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name=") + name + u')',
            QStringLiteral("UPDATE sqlite_sequence SET seq=max(coalesce(seq,0),(SELECT coalesce(max(") + keyField
                + QStringLiteral("),0) FROM ") + table + QStringLiteral("))+") + QString::number(ahead)
                + QStringLiteral(" WHERE name=") + name};
}

} // namespace

qint32 takeNewKey(cConnectionDB& cn, const QString& table, const QString& keyField)
{
    for (const QString& statement : raiseMark(table, keyField, 1))
        if (!cn.Execute(statement))
            return 0;
    ado::RecordsetPtr rs;
    if (!cn.rsOpen(rs, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='") + table + u'\''))
        return 0;
    const qint64 key = rs->EOF_() ? 0 : rs->value(0).toInt64();
    cn.rsClose(rs);
    if (key < 1 || key > std::numeric_limits<qint32>::max())
        throw RtError::standard(RtError::Overflow);
    return qint32(key);
}

QStringList keepKeysGiven(const QString& table, const QString& keyField) { return raiseMark(table, keyField, 0); }

bool requireRowsChanged(cConnectionDB& cn, const QString& what)
{
    ado::RecordsetPtr rs;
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
