#pragma once
#include <QStringList>

class cConnectionDB;

namespace tessaro {

// The secondary indexes of storico and their statistics, set aside while a large import fills
// the table and made again before it commits: sorting each index once is much faster than
// updating every index row by row. Both steps run inside the caller's transaction, so a failure
// (a draw stored twice included: its unique index cannot be made) undoes them too.
class StoricoIndexesAside {
public:
    // Whether `newRows` rows going into a table that then holds `rowsAfter` rows are worth it:
    // at least a thousand, and at least an eighth of the rows then stored.
    static bool worthIt(qint64 newRows, qint64 rowsAfter) { return newRows >= 1000 && newRows * 8 >= rowsAfter; }

    bool drop(cConnectionDB& cn);
    bool restore(cConnectionDB& cn);

private:
    QStringList m_create;
    bool m_stats = false;
};

} // namespace tessaro
