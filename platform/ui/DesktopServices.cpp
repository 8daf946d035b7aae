#include "DesktopServices.h"

#include "runtime/MessageService.h"
#include "runtime/Shell.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace ui {
namespace {
rt::BoxAnswer showQtBox(const rt::BoxRequest& r)
{
    QMessageBox box;
    box.setWindowTitle(r.title);
    box.setText(r.text);
    switch (r.kind) {
    case rt::BoxKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? rt::BoxAnswer::Yes : rt::BoxAnswer::No;
    case rt::BoxKind::Error: box.setIcon(QMessageBox::Critical); break;
    case rt::BoxKind::Information: box.setIcon(QMessageBox::Information); break;
    case rt::BoxKind::Warning: box.setIcon(QMessageBox::Warning); break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return rt::BoxAnswer::Ok;
}
} // namespace

void installDesktopServices()
{
    rt::setDefaultBoxHandler(showQtBox);
    rt::setDefaultShellOpenHandler([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

} // namespace ui
