/*
 * Fills a list widget with wheel names read from the database and starts window drags; the two
 * helpers share no state.
 */
#include "mDBWindows.h"

#include "connector/cConnectionDB.h"
#include "core/mMain.h"
#include "ui/desktop/WindowDrag.h"

#include <QListWidget>

namespace mDB {

bool CaricaListaRuote(QListWidget* list)
{
    // Emptied before the query, so a failed one leaves no stale names behind.
    list->clear();
    cConnectionDB& cn = mMain::connection();
    ado::RecordsetPtr rs;
    if (!cn.rsOpen(rs, QStringLiteral("SELECT ruotaNome From ruote WHERE isvisible=1 ORDER BY sortOrder")))
        return false;
    while (!rs->EOF_()) {
        list->addItem(rs->value(QStringLiteral("ruotaNome")).toText());
        rs->MoveNext();
    }
    cn.rsClose(rs);
    return true;
}

void DragForm(QWidget* form, short button)
{
    if (button != 1 || !form)
        return;
    // No exception leaves this function, and the caller gets no sign of the failure.
    try {
        ui::startWindowDrag(form);
    } catch (...) {
        // A drag that cannot start is simply not started.
    }
}

} // namespace mDB
