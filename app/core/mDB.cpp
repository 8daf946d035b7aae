/*
 * Reads and overwrites settings in tCfg through the program's connection, and builds pieces of SQL
 * text for callers. The text values SetConfigValue puts into its UPDATE, and the codes of a wheel
 * list, pass through quoted(), which escapes them with SAPEX before adding apostrophes. An
 * enciphered setting goes through a cRC4 that lives for one call, under whatever settingsKey()
 * returns then, so a value reads back only under the key it was written with.
 */
#include "mDB.h"
#include "cRC4.h"
#include "mFunctions.h"
#include "mMain.h"
#include "mPrecarica.h"

#include "BuildSettings.h"
#include "connector/cConnectionDB.h"
#include "runtime/Cp1252.h"
#include "runtime/SqlText.h"

#include <QRegularExpression>

namespace mDB {
namespace {
// Null, not empty, means that no override is set; settingsKey() tests isNull() for that reason.
// The reference lets setSettingsKey() write to the same static.
QString& keyOverride()
{
    static QString k;
    return k;
}

// Rows changed by the last statement of the connection.
int rowsChanged(cConnectionDB& cn)
{
    // SQLite's changes() reports on the latest INSERT, UPDATE or DELETE of this connection, so no
    // other write may come between the statement of interest and this call.
    ado::RecordsetPtr rs;
    if (!cn.rsOpen(rs, QStringLiteral("SELECT changes() AS n")))
        throw RtError(RtError::ProviderError, QStringLiteral("Cannot read the number of changed rows"));
    const int n = rs->EOF_() ? 0 : rs->value(0).toInt();
    cn.rsClose(rs);
    return n;
}

// Escaping must come before the outer apostrophes are added, or these would be doubled too:
// dell'anno becomes 'dell''anno'.
QString quoted(const QString& s) { return u'\'' + SAPEX(s) + u'\''; }
} // namespace

// ---- Settings store ----

QString settingsKey() { return keyOverride().isNull() ? QStringLiteral(RUVELLO_SETTINGS_KEY) : keyOverride(); }
void setSettingsKey(const QString& key) { keyOverride() = key; }

QString GetConfigValue(const QString& group, const QString& item, bool decipher)
{
    const QString label = QStringLiteral("mDB.GetConfigValue(): chiave=") + group + QStringLiteral(", sezione=") + item;
    return mFunctions::Trap(label, QString(), [&] {
        const Variant v = mMain::connection().rsGet(QStringLiteral("tCfg"), QStringLiteral("chiave"), Variant(group),
                                                    QStringLiteral("Valore"), QStringLiteral("sezione=") + quoted(item));
        QString value = v.toText().trimmed();
        // An empty value skips the cipher, so a missing or blank setting comes back as "" in both
        // modes.
        if (decipher && !value.isEmpty()) {
            cRC4 rc4;
            // DecryptString also overwrites its first argument with the bytes it read from the
            // hexadecimal; the assignment then replaces them with the deciphered text.
            value = rc4.DecryptString(value, settingsKey(), true);
        }
        return value;
    });
}

bool SetConfigValue(const QString& group, const QString& item, const QString& value, bool encipher)
{
    // A value stored enciphered never reaches the log or a box.
    QString label = QStringLiteral("mDB.SetConfigValue(): chiave=") + group + QStringLiteral(", sezione=") + item;
    if (!encipher)
        label += QStringLiteral(", valore=") + value;
    return mFunctions::Trap(label, false, [&] {
        QString text = value;
        if (encipher) {
            // The cipher works on code-page bytes: a character outside it would read back as "?".
            if (!rt::fitsCp1252(value))
                throw RtError(RtError::InvalidCall, QStringLiteral("The value holds characters the settings cipher cannot store"));
            cRC4 rc4;
            text = rc4.EncryptString(value, settingsKey(), true);
        }
        // The UPDATE and the count in rowsChanged() must use the same connection, because
        // changes() is kept per connection.
        cConnectionDB& cn = mMain::connection();
        const QString sql = QStringLiteral("UPDATE tCfg SET valore=") + quoted(text) + QStringLiteral(" WHERE sezione=")
            + quoted(item) + QStringLiteral(" AND chiave=") + quoted(group);
        if (!cn.Execute(Variant(sql)))
            return false; // the connector wrote its own record
        // SQLite counts a matched row even when the new value equals the old one, so 0 means that
        // no row has this chiave and sezione, not that the value was already there.
        if (rowsChanged(cn) == 0) {
            // Settings rows come with the database; a missing one is not added, only recorded.
            QString l = label;
            // LogError replaces the label it is given with the whole record, hence the copy;
            // `true` keeps the box away.
            mFunctions::LogError(l, RtError(RtError::InvalidCall, QStringLiteral("No setting row to update")), true);
            return false;
        }
        return true;
    });
}

// ---- SQL text helpers ----

Variant SAPEX(const Variant& value)
{
    return mFunctions::Trap(QStringLiteral("mDB.SAPEX()"), value, [&] {
        // Numbers, dates and Null keep their type; only text goes on to the QString overload.
        if (!value.isText())
            return value;
        return Variant(SAPEX(value.toText()));
    });
}

QString SAPEX(const QString& value) { return rt::sqlEscape(value); }

QString SqlAnd(const QString& a, const QString& b)
{
    // No parentheses are added. An operand that holds OR must bring its own: joining "a=1 OR b=2"
    // with "c=3" would read as a=1 OR (b=2 AND c=3). With one side empty, a + b is simply the
    // other side.
    return (!a.isEmpty() && !b.isEmpty()) ? a + QStringLiteral(" AND ") + b : a + b;
}

QString SqlOr(const QString& a, const QString& b)
{
    return (!a.isEmpty() && !b.isEmpty()) ? a + QStringLiteral(" OR ") + b : a + b;
}

QString FormatRuoteToSql(const QString& list, bool all, bool byNumber)
{
    return mFunctions::Trap(QStringLiteral("mDB.FormatRuoteToSql()"), QString(), [&] {
        const auto& alias = mPrecarica::gRuoteAlias();
        QStringList codes;
        // `all` ignores `list` and stops at wheel 11, while a list by number may also name wheel
        // 12.
        if (all) {
            for (int w = 1; w <= 11; ++w) {
                if (alias[w].isEmpty())
                    throw RtError(RtError::SubscriptOutOfRange, QStringLiteral("Subscript out of range: no wheel number %1").arg(w));
                codes << alias[w];
            }
        } else {
            // A blank list is no error, but its "" would leave an IN list empty, so callers must
            // handle that result.
            if (list.trimmed().isEmpty())
                return QString();
            // Nine digits at most keep toInt() within 32 bits. Signs and empty items do not match,
            // so "1,,3" is refused as a whole.
            static const QRegularExpression whole(QStringLiteral(R"(^\s*\d{1,9}\s*$)"));
            for (const QString& item : list.split(u',')) {
                int n = 0;
                if (byNumber) {
                    if (!whole.match(item).hasMatch())
                        throw RtError(RtError::TypeMismatch, QStringLiteral("Type mismatch: '%1' is no wheel number").arg(item));
                    n = item.trimmed().toInt();
                    if (n < 1 || n > 12 || alias[n].isEmpty())
                        throw RtError(RtError::SubscriptOutOfRange,
                                      QStringLiteral("Subscript out of range: no wheel number %1").arg(item.trimmed()));
                } else {
                    n = mPrecarica::gRuoteIndex(item.trimmed()).toInt(); // throws for a code not in the table
                }
                // Both routes end in the table's own code, so a code typed in another case comes
                // out as the table spells it. Order and duplicates of the list are kept.
                codes << alias[n];
            }
        }
        QStringList out;
        for (const QString& c : codes)
            out << quoted(c);
        return out.join(u',');
    });
}

} // namespace mDB
