/*
 * Moves a top-level window with the mouse, leaving the work to the window system where it accepts
 * the request. Otherwise a ManualDrag filters the window's events and holds the mouse grab until
 * the button is released or the window hides.
 */
#include "WindowDrag.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ui {
namespace {
// Follows the mouse while the button is held; removes itself on release.
class ManualDrag : public QObject {
public:
    // Grabbed at (130, 110) with the frame at (100, 100), the offset is (30, 10); a mouse at (200,
    // 150) then puts the frame at (170, 140).
    ManualDrag(QWidget* w, const QPoint& grabAt) : QObject(w), m_window(w), m_offset(grabAt - w->frameGeometry().topLeft())
    {
        w->installEventFilter(this);
        w->grabMouse();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_window)
            return false;
        if (e->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(e);
            m_window->move(me->globalPosition().toPoint() - m_offset);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            finish();
            return true;
        }
        if (e->type() == QEvent::Hide)
            finish();
        return false;
    }

private:
    void finish()
    {
        if (m_window) {
            m_window->releaseMouse();
            m_window->removeEventFilter(this);
        }
        // Runs inside this object's own event filter, so deletion must wait for the event loop.
        deleteLater();
    }
    QPointer<QWidget> m_window;
    QPoint m_offset;
};
} // namespace

void startWindowDrag(QWidget* window)
{
    if (!window)
        return;
    QWidget* top = window->window();
    if (QWindow* h = top->windowHandle(); h && h->startSystemMove())
        return;
    // The window owns the drag as its child, so it goes with the window if no release comes.
    new ManualDrag(top, QCursor::pos());
}

} // namespace ui
