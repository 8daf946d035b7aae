#pragma once
#include "components/cLotto.h"
#include "connector/cConnectionDB.h"
#include "core/mMain.h"

#include <QDate>
#include <QString>

namespace testsupport {

// Deletes the draw of a date ("YYYY-MM-DD") as the program's draw editor does, through the
// program's connection, or, given `other` (a connection of its own), as another program does.
inline void deleteDraw(const QString& date, cConnectionDB* other = nullptr)
{
    if (other) {
        other->Execute(QStringLiteral("DELETE FROM storico WHERE dtEstr='%1'").arg(date));
        return;
    }
    cLotto lotto;
    lotto.setActiveConnection(gConnection);
    lotto.DelEstrazione(Variant(QDate::fromString(date, Qt::ISODate)));
}

// How many rows of a date ("YYYY-MM-DD") the archive holds.
inline int drawRows(const QString& date)
{
    return gConnection->rsGetSQL(QStringLiteral("SELECT count(*) FROM storico WHERE dtEstr='%1'").arg(date))->value(0).toInt();
}

// The newest draw date of the archive, "YYYY-MM-DD".
inline QString newestDrawDate() { return gConnection->rsGetSQL(QStringLiteral("SELECT max(+dtEstr) FROM storico"))->value(0).toText(); }

} // namespace testsupport
