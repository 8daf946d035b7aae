#include "DesktopServices.h"

#include "runtime/MessageService.h"
#include "runtime/Shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <algorithm>

namespace ui {
namespace {
bool isShownWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && (type == Qt::Window || type == Qt::Dialog);
}

// The window the user is working in: the modal window in front, else the active window, else
// (just after another box closed, before the window manager has given the activation back) a
// shown window of the program, one that stays on top first.
QWidget* boxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isShownWindow(w))
            continue;
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return w;
        if (!shown)
            shown = w;
    }
    return shown;
}

// A box without the on-top flag opens behind a window of the program that stays on top.
bool programHasTopmostWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return isShownWindow(w) && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// Every modal window the program opens (boxes, file dialogs, pickers) comes above a window of
// the program that stays on top: below it, the user could not reach it. Set as the window is
// shown, before the window system maps it.
class ModalsAboveTopmost : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal() || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ||
            !programHasTopmostWindow())
            return false;
        // Changing the widget's flags would hide the window again: the flags go to its native
        // window directly.
        w->overrideWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
        if (QWindow* native = w->windowHandle())
            native->setFlags(native->flags() | Qt::WindowStaysOnTopHint);
        return false;
    }
};

rt::BoxAnswer showQtBox(const rt::BoxRequest& r)
{
    // Owned by the window in use, so the window manager keeps it above that window; made on the
    // heap because the owner may be destroyed while the box is up (and the box with it).
    QPointer<QMessageBox> box = new QMessageBox(boxOwner());
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(r.title);
    box->setText(r.text);
    rt::BoxAnswer answer = rt::BoxAnswer::Ok;
    switch (r.kind) {
    case rt::BoxKind::Question:
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
        answer = box->exec() == QMessageBox::Yes ? rt::BoxAnswer::Yes : rt::BoxAnswer::No;
        break;
    case rt::BoxKind::Error:
    case rt::BoxKind::Information:
    case rt::BoxKind::Warning:
        box->setIcon(r.kind == rt::BoxKind::Error         ? QMessageBox::Critical
                     : r.kind == rt::BoxKind::Information ? QMessageBox::Information
                                                          : QMessageBox::Warning);
        box->setStandardButtons(QMessageBox::Ok);
        box->exec();
        break;
    }
    delete box.data();
    return answer;
}
QString askQtText(const rt::InputRequest& r)
{
    QPointer<QInputDialog> box = new QInputDialog(boxOwner());
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(r.title);
    box->setLabelText(r.prompt);
    box->setTextValue(r.defaultText);
    const bool ok = box->exec() == QDialog::Accepted;
    const QString text = box ? box->textValue() : QString();
    delete box.data();
    return ok ? text : QString();
}
} // namespace

void installDesktopServices()
{
    static QPointer<ModalsAboveTopmost> modals;
    if (!modals) {
        modals = new ModalsAboveTopmost;
        modals->setParent(qApp); // lives as long as the application object
        qApp->installEventFilter(modals);
    }
    rt::setDefaultBoxHandler(showQtBox);
    rt::setDefaultInputHandler(askQtText);
    rt::setDefaultShellOpenHandler([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

} // namespace ui
