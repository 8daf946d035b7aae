#include "WindowKit.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "mFunctionsWindows.h"

#include "ui/Picture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QListWidget>

namespace WindowKit {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

QColor bgr(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void setTitleLine(const QString& text)
{
    if (QWidget* main = mFunctions::frmFindByName(QStringLiteral("mdiForm3")))
        if (auto* cap = main->findChild<Caption*>(QStringLiteral("capTitle")))
            cap->setCaption(text);
}

isButton* iconButton(QWidget* host, const char* name, QStyle::StandardPixmap pixmap, const QRect& place)
{
    isButton::Design design;
    design.Icon = ui::Picture::icon(QApplication::style()->standardIcon(pixmap).pixmap(16, 16).toImage());
    design.Caption = QString();
    design.IconSize = 16;
    auto* b = new isButton(design, host, QString::fromLatin1(name));
    b->setGeometry(place);
    return b;
}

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
