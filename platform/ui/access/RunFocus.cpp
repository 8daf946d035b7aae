#include "RunFocus.h"
#include "AccessibleNews.h"
#include "FocusRules.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace ui {

namespace {
// Watches the control a run began on: whether it lost the focus by being disabled, and to what
// control Qt moved the focus then.
class FocusLoss : public QObject {
public:
    explicit FocusLoss(QWidget* had) : m_had(had) { had->installEventFilter(this); }
    // Gives the focus back when Qt moved it off the disabled control and nothing moved it since
    // (the user, or the program to a field it warned about, did not), the control being shown
    // and enabled again. In a window without the keyboard the control is made the one the window
    // gives the keyboard to when it comes back: the keyboard is never taken from another window.
    void giveBack() const
    {
        QWidget* had = m_had;
        if (!had || !m_lost || !had->isVisible() || !had->isEnabled())
            return;
        QWidget* window = had->window();
        const bool active = QApplication::activeWindow() == window;
        QWidget* now = active ? QApplication::focusWidget() : window->focusWidget();
        if (now != m_movedTo.data() || (!now && !active))
            return;
        had->setFocus(Qt::ActiveWindowFocusReason);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_had || m_lost || m_had->isEnabled())
            return false;
        // Qt marks the control disabled before it moves the focus on.
        if (e->type() == QEvent::FocusOut) {
            m_lost = true;
            m_movedTo = QApplication::focusWidget();
        }
        // In a window that has not the keyboard (a box was just answered, and the window manager
        // has not given the window back yet) Qt moves the window's focus on to the next Tab stop
        // without a focus event: the window would give the keyboard there when it comes back.
        QWidget* window = m_had->window();
        if (e->type() == QEvent::EnabledChange && QApplication::activeWindow() != window &&
            window->focusWidget() != m_had && window->focusWidget() == tabStop(m_had, true)) {
            m_lost = true;
            m_movedTo = window->focusWidget();
        }
        return false;
    }

private:
    QPointer<QWidget> m_had;
    QPointer<QWidget> m_movedTo;
    bool m_lost = false;
};
} // namespace

std::function<void()> watchWindowRun(QObject* object)
{
    // Work of no window moves no focus and tells nothing of its own.
    if (!object || !object->isWidgetType())
        return {};
    const QPointer<QWidget> window = static_cast<QWidget*>(object)->window();
    QWidget* had = QApplication::focusWidget();
    const std::shared_ptr<FocusLoss> loss =
        had && had->window() == window ? std::make_shared<FocusLoss>(had) : std::shared_ptr<FocusLoss>();
    holdNews(window);
    return [window, loss] {
        if (!window)
            return;
        if (loss)
            loss->giveBack();
        releaseNews(window);
    };
}

} // namespace ui
