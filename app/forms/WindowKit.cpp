#include "WindowKit.h"
#include "mFunctionsWindows.h"

#include <QCheckBox>
#include <QListWidget>

namespace WindowKit {

QColor bgr(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void selectAllFromBox(QListWidget* list, QCheckBox* all, bool& busy)
{
    if (busy)
        return;
    busy = true;
    mFunctions::ListSelectAll(list, all->isChecked());
    busy = false;
}

void boxFromList(QListWidget* list, QCheckBox* all, bool& busy)
{
    if (busy)
        return;
    busy = true;
    all->setChecked(mFunctions::ListCountSelected(list) >= list->count());
    busy = false;
}

} // namespace WindowKit
