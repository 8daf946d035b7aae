#include "WindowKit.h"
#include "controls/Caption.h"
#include "mFunctionsWindows.h"

#include <QApplication>
#include <QWidget>

namespace WindowKit {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void setTitleLine(const QString& text)
{
    if (QWidget* main = mFunctions::frmFindByName(QStringLiteral("mdiForm3")))
        if (auto* cap = main->findChild<Caption*>(QStringLiteral("capTitle")))
            cap->setCaption(text);
}

} // namespace WindowKit
