#include "RunFocus.h"
#include "AccessibleNews.h"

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
    // and enabled again and its window still the one with the keyboard.
    void giveBack() const
    {
        QWidget* had = m_had;
        if (!had || !m_lost || !had->isVisible() || !had->isEnabled())
            return;
        QWidget* now = QApplication::focusWidget();
        if (now != m_movedTo.data() || (!now && QApplication::activeWindow() != had->window()))
            return;
        had->setFocus(Qt::ActiveWindowFocusReason);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Qt marks the control disabled before it moves the focus on.
        if (watched == m_had && e->type() == QEvent::FocusOut && !m_had->isEnabled()) {
            m_lost = true;
            m_movedTo = QApplication::focusWidget();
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
