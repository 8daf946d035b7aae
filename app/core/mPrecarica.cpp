/*
 * Holds the wheel table in one function-local static that the functions here share.
 * PreloadRuoteAlias fills it through the connector that mMain::connection returns, so it belongs
 * after the database is opened. The lookups read the same table in both directions, number to
 * alias by array slot and alias to number text by an upper-case hash.
 */
#include "mPrecarica.h"
#include "mFunctions.h"
#include "mMain.h"

#include "connector/cConnectionDB.h"

#include <QHash>
#include <optional>

namespace mPrecarica {
namespace {
struct WheelTable {
    std::array<QString, 13> alias;
    std::optional<QHash<QString, QString>> index; // upper-case alias -> wheel number text
};
WheelTable& table()
{
    static WheelTable t;
    return t;
}
} // namespace

const std::array<QString, 13>& gRuoteAlias() { return table().alias; }

QString gRuoteIndex(const QString& alias)
{
    const auto& index = table().index;
    if (index) {
        auto it = index->constFind(alias.toUpper());
        if (it != index->constEnd())
            return *it;
    }
    throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: unknown wheel '%1'").arg(alias));
}

bool gRuoteIndexExists() { return table().index.has_value(); }

void resetWheelTable() { table() = WheelTable{}; }

bool PreloadRuoteAlias()
{
    return mFunctions::Trap(QStringLiteral("mPrecarica.PreloadRuoteAlias()"), false, [] {
        cConnectionDB& cn = mMain::connection();
        ado::RecordsetPtr rs;
        if (!cn.rsOpen(rs, QStringLiteral("SELECT enumeratore,enumeratoreBit,ruotaAlias FROM ruote")))
            return false;
        WheelTable& t = table();
        if (!rs->EOF_()) {
            // The index is created at the first row, so a query without rows leaves an earlier
            // index, or its absence, as it was.
            t.index = QHash<QString, QString>();
            while (!rs->EOF_()) {
                const int n = rs->value(QStringLiteral("enumeratore")).toInt();
                const Variant a = rs->value(QStringLiteral("ruotaAlias"));
                if (n < 1 || n > 12)
                    throw RtError::standard(RtError::SubscriptOutOfRange);
                if (a.isNull())
                    throw RtError(94, QStringLiteral("Invalid use of Null"));
                const QString alias = a.toText();
                if (t.index->contains(alias.toUpper()))
                    throw RtError(457, QStringLiteral("This key is already associated with an element of this collection"));
                // Array and index are written after the range, Null and duplicate checks, so a
                // refused row changes neither. An alias "Roma" with number 8 becomes slot 8 and
                // the pair "ROMA", "8".
                t.alias[n] = alias;
                t.index->insert(alias.toUpper(), QString::number(n));
                rs->MoveNext();
            }
        }
        cn.rsClose(rs);
        return true;
    });
}

} // namespace mPrecarica
