#pragma once
#include "KeyCounters.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class cConnectionDB;

// Keys of the tables whose rows the user saves (KeyCounters.h). A key is given once: a
// key freed by a delete never comes back, so a program still holding it cannot overwrite a row
// saved since, and an edit of a row another program deleted finds nothing to change.
namespace tessaro {

// A key for a new row of `table`: one more than the largest key the table ever held. The mark
// is kept in the database's sqlite_sequence table, in the row the engine keeps for a table with
// AUTOINCREMENT keys (every database made from the schema has that table; the first key taken
// on a database goes on from its largest stored key, so the stored keys stay as they are).
// Call it inside the transaction of the new row's insert, before that transaction reads
// anything: its first statement writes, so the write lock is held from before the mark is read
// until the commit, and another program taking a key meanwhile waits.
// 0 when a statement failed (the connector has logged it); throws when the key would pass the
// 32-bit range.
qint32 takeNewKey(cConnectionDB& cn, const keycounter::KeyedTable& table);

// The statements that bring the mark of `table` up to its largest stored key. A delete of rows of
// `table` runs them first, in its own transaction: in a database made before the mark was kept,
// the key of the row deleted would otherwise be given again.
QStringList keepKeysGiven(const keycounter::KeyedTable& table);

// After the statement that edits a saved row: true when it changed a row, false when that could
// not be read (logged by the connector). Throws when it changed none (another program deleted
// the row): an edit must not seem stored. `what` names the row in that error ("the system 7").
bool requireRowsChanged(cConnectionDB& cn, const QString& what);

} // namespace tessaro
