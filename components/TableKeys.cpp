#include "TableKeys.h"
#include "connector/cConnectionDB.h"
#include "runtime/RtError.h"

#include <limits>

namespace tessaro {

qint32 takeNewKey(cConnectionDB& cn, const QString& table, const QString& keyField)
{
    const QString name = u'\'' + table + u'\'';
    if (!cn.Execute(QStringLiteral("INSERT INTO sqlite_sequence (name,seq) SELECT ") + name
                    + QStringLiteral(",0 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name=") + name + u')')
        || !cn.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq=max(coalesce(seq,0),(SELECT coalesce(max(") + keyField
                       + QStringLiteral("),0) FROM ") + table + QStringLiteral("))+1 WHERE name=") + name))
        return 0;
    ado::RecordsetPtr rs;
    if (!cn.rsOpen(rs, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=") + name))
        return 0;
    const qint64 key = rs->EOF_() ? 0 : rs->value(0).toInt64();
    cn.rsClose(rs);
    if (key < 1 || key > std::numeric_limits<qint32>::max())
        throw RtError::standard(RtError::Overflow);
    return qint32(key);
}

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
