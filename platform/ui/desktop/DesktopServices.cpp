#include "DesktopServices.h"

#include "runtime/MessageService.h"
#include "runtime/Shell.h"
#include "ui/desktop/EscapeKey.h"
#include "ui/access/FocusRules.h"
#include "ui/desktop/TitleBar.h"
#include "ui/desktop/WindowSystem.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <vector>

namespace ui {
namespace {
bool isShownWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

bool staysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// The window that owns `w`: a box's or a dialog's owner; none for a window of its own.
QWidget* ownerOf(const QWidget* w) { return w->parentWidget() ? w->parentWidget()->window() : nullptr; }

// The window the user last worked in: the one that took the last mouse press or key press. When
// it closes (a box answered, a dialog left), the window that owns it takes its place: the focus
// the window manager then gives to another window is not the user's doing.
class LastInput : public QObject {
public:
    QWidget* window() const
    {
        QWidget* w = m_window;
        while (w && !w->isVisible())
            w = ownerOf(w);
        return w;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            m_window = w->window();
            break;
        case QEvent::Hide:
            // Not a window minimised: that one is still the user's.
            if (w == m_window && !e->spontaneous())
                m_window = ownerOf(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

QPointer<LastInput> lastInput;
QPointer<QWidget> mainWindow;

// The window whose action raised a box: the modal window in front, else the window the user last
// worked in, else the main window. Without any of them (no main window yet), the active window,
// else a shown window of the program, one that stays on top first.
QWidget* boxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* worked = lastInput ? lastInput->window() : nullptr)
        return worked;
    if (mainWindow && mainWindow->isVisible())
        return mainWindow;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isShownWindow(w))
            continue;
        if (staysOnTop(w))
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
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return isShownWindow(w) && staysOnTop(w); });
}

// Every modal window the program opens (boxes, file dialogs, pickers) comes above every window of
// the program, those that stay on top included: below one, the user could not reach it. The modal
// window stays on top itself; and while one is up, the program's windows that stay on top leave
// the on-top layer, where a window manager keeps them above a modal window owned by a plain
// window. They go back when the last modal window closes. Only their native windows change:
// changing a widget's flags hides it, and the window's "On Top" tick goes on showing its own.
// Both are set as a window is shown or hidden, before the window system maps it.
class ModalsAboveTopmost : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || !o->isWidgetType() ||
            !static_cast<QWidget*>(o)->isWindow())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Show && w->isModal() && !staysOnTop(w) && programHasTopmostWindow()) {
            w->overrideWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
            if (QWindow* native = w->windowHandle())
                native->setFlags(native->flags() | Qt::WindowStaysOnTopHint);
        }
        settleTopmost();
        return false;
    }

private:
    static void settleTopmost()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool modalUp = std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
            return w->isVisible() && w->isModal();
        });
        for (QWidget* w : windows) {
            QWindow* native = w->windowHandle();
            if (!native || !isShownWindow(w) || w->isModal() || !staysOnTop(w))
                continue;
            if (native->flags().testFlag(Qt::WindowStaysOnTopHint) == modalUp)
                native->setFlag(Qt::WindowStaysOnTopHint, !modalUp);
        }
    }
};

// While a modal window is up (a box, a file dialog, a picker) the pointer is the usual one, even
// when the action that opened it shows the hourglass: a busy pointer over a question reads as
// "still working, wait". The hourglass comes back as the window closes. An application's override
// pointer holds for all its windows, so the usual one goes on top of it for the life of the
// modal window; without an override nothing is set, and the window keeps its own pointers.
class UsualPointerOverModals : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || e->spontaneous() || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Hide) {
            release(w);
            return false;
        }
        if (w->isWindow() && w->isModal() && QGuiApplication::overrideCursor() &&
            std::find(m_over.begin(), m_over.end(), w) == m_over.end()) {
            m_over.push_back(w);
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
            // A window destroyed while shown may not be hidden first.
            connect(w, &QObject::destroyed, this, [this, w] { release(w); });
        }
        return false;
    }

private:
    void release(QObject* w)
    {
        const auto it = std::find(m_over.begin(), m_over.end(), w);
        if (it == m_over.end())
            return;
        m_over.erase(it);
        disconnect(w, &QObject::destroyed, this, nullptr);
        QGuiApplication::restoreOverrideCursor();
    }

    std::vector<QObject*> m_over; // the modal windows shown with the usual pointer
};

// A message box sizes itself, and fixes its size, each time it is shown or laid out again; it
// allows its title a plain font and less room for the title bar's buttons than a window manager
// takes, so a short text would cut the program's title. After each of its own sizings (not the
// window system's, which it would fight) it is widened, within the screen, to show its title
// whole. Its frame is not known before it is shown: the title is given the room of the whole bar.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QMessageBox::resizeEvent(e);
        if (e->spontaneous())
            return;
        const int wide = titleWidth(this, 0);
        if (wide <= width())
            return;
        const QLayout* l = layout();
        setFixedSize(wide, l && l->hasHeightForWidth() ? l->totalHeightForWidth(wide) : height());
    }
};

rt::BoxAnswer showQtBox(const rt::BoxRequest& r)
{
    // Owned by the window whose action raised it, so the window manager keeps it above that window
    // and gives the focus back to it when it closes; made on the heap because the owner may be
    // destroyed while the box is up (and the box with it).
    QPointer<QMessageBox> box = new MessageBox(boxOwner());
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(r.title);
    box->setText(r.text);
    rt::BoxAnswer answer = rt::BoxAnswer::Ok;
    switch (r.kind) {
    case rt::BoxKind::Question:
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
        box->setDefaultButton(r.byDefault == rt::BoxAnswer::No ? QMessageBox::No : QMessageBox::Yes);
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
    // As wide as its title needs, as the program's windows are. Its frame is not known before it
    // is shown: the title is given the room of the whole bar.
    box->adjustSize();
    fitTitle(box, 0);
    const bool ok = box->exec() == QDialog::Accepted;
    const QString text = box ? box->textValue() : QString();
    delete box.data();
    return ok ? text : QString();
}

// Around every box and input box: once it is answered, the keyboard is back on the control that
// had it, when that one is still there, shown and enabled, in its window made active again. The
// window manager gives the keyboard back to a window only (to the window that owns the box, which
// may not be the one the focus was in), and a box a test answers by script moves nothing.
std::function<void()> keyboardBackAfterTheBox()
{
    const QPointer<QWidget> had = QApplication::focusWidget();
    return [had] {
        if (!had || !had->window()->isVisible())
            return;
        QWidget* window = had->window();
        if (QApplication::activeWindow() != window)
            window->activateWindow();
        // A control the box's action hid or disabled can no longer take it (Qt would leave the
        // keyboard on the window itself, where the window's keys do nothing).
        QWidget* control = had->isVisible() && had->isEnabled() ? had.data() : controlOnReturn(window);
        if (control)
            control->setFocus(Qt::ActiveWindowFocusReason);
    };
}

// Sets `filter` on every event of the program, once; it lives as long as the application object.
template <class Filter> void installOnce(QPointer<Filter>& filter)
{
    if (filter)
        return;
    filter = new Filter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}
} // namespace

void installDesktopServices()
{
    static QPointer<ModalsAboveTopmost> modals;
    static QPointer<UsualPointerOverModals> pointer;
    installOnce(modals);
    installOnce(pointer);
    installOnce(lastInput);
    watchWindowSizes();
    watchPopupEscapes();
    rt::setDefaultBoxHandler(showQtBox);
    rt::setDefaultInputHandler(askQtText);
    rt::setBoxSurroundings(keyboardBackAfterTheBox);
    rt::setDefaultShellOpenHandler([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void setMainWindow(QWidget* window) { mainWindow = window; }

QWidget* controlOnReturn(QWidget* window)
{
    if (QWidget* last = window->focusWidget(); last && last != window && last->isVisibleTo(window) && last->isEnabled())
        return last;
    return tabStop(window, true);
}

} // namespace ui
