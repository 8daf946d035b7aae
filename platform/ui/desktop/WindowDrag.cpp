#include "WindowDrag.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ui {
namespace {
// Follows the mouse while the left button is held and ends with its release. It watches the
// whole application: the release may reach another widget, and moves without a button reach
// no widget that does not track the mouse.
class ManualDrag : public QObject {
public:
    ManualDrag(QWidget* w, const QPoint& grabAt) : QObject(w), m_window(w), m_offset(grabAt - w->frameGeometry().topLeft())
    {
        QCoreApplication::instance()->installEventFilter(this);
        w->grabMouse();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!m_window) {
            finish();
            return false;
        }
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            // A move without the button means its release went elsewhere: the drag is over.
            if (!(me->buttons() & Qt::LeftButton)) {
                finish();
                return false;
            }
            m_window->move(me->globalPosition().toPoint() - m_offset);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                finish();
            return false; // the receiver sees its release
        case QEvent::Hide:
            if (o == m_window)
                finish();
            return false;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_window)
            m_window->releaseMouse();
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
    new ManualDrag(top, QCursor::pos());
}

} // namespace ui
