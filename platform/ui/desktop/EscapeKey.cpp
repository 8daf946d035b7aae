#include "EscapeKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {
namespace {
bool isEscape(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return static_cast<const QKeyEvent*>(e)->key() == Qt::Key_Escape;
    default:
        return false;
    }
}

// One Esc, from its first event to its release (its key repeats included), is a popup's when a
// popup was open at any of its events. The application's filters see each event before the
// windows' own filters do.
class PopupEscapes : public QObject {
public:
    bool taken = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!isEscape(e) || static_cast<const QKeyEvent*>(e)->isAutoRepeat())
            return false;
        if (m_ended && e->type() != QEvent::KeyRelease) {
            m_ended = false;
            taken = false;
        }
        const bool inPopup = o->isWidgetType() && static_cast<QWidget*>(o)->window()->windowType() == Qt::Popup;
        taken = taken || inPopup || QApplication::activePopupWidget();
        m_ended = e->type() == QEvent::KeyRelease;
        return false;
    }

private:
    bool m_ended = true;
};

QPointer<PopupEscapes> watch;
} // namespace

void watchPopupEscapes()
{
    if (watch)
        return;
    watch = new PopupEscapes;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

bool escapeForWindow(const QEvent* e)
{
    return (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && isEscape(e) &&
           !(watch && watch->taken);
}

} // namespace ui
