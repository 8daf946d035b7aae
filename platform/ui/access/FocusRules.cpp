#include "FocusRules.h"
#include "Colors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {
bool g_lastPressByKey = false;

bool modifierAlone(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return true;
    default: return false;
    }
}

// A button of a message box: the one with the focus is the answer Enter gives.
bool boxAnswer(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) && qobject_cast<const QMessageBox*>(w->window());
}

// The control of the focus and whether its mark shows.
class FocusMarkWatch : public QObject {
public:
    using QObject::QObject;

    bool shows(const QWidget* w) const
    {
        // A control whose focus is its part's (a spin box's field) shows the part's mark.
        while (w && w->focusProxy())
            w = w->focusProxy();
        return m_shows && m_focus && m_focus == w && w == QApplication::focusWidget();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            if (o->isWidgetType() && o == QApplication::focusWidget())
                note(static_cast<QWidget*>(o),
                     focusFromKeyboard(static_cast<QFocusEvent*>(e)->reason()) || boxAnswer(static_cast<QWidget*>(o)));
            break;
        case QEvent::KeyPress: {
            // Sent on to the parents when the control leaves it: counted once, at the control.
            QWidget* focus = QApplication::focusWidget();
            if (o != focus)
                break;
            notePress(true);
            if (!modifierAlone(static_cast<QKeyEvent*>(e)->key()))
                note(focus, true);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!o->isWidgetType())
                break;
            notePress(false);
            QWidget* focus = QApplication::focusWidget();
            if (focus && pressedIn(static_cast<QWidget*>(o), focus))
                note(focus, false);
            break;
        }
        default: break;
        }
        return false;
    }

private:
    // A press on the control, on a part of it (a list's rows), or on the control whose part holds
    // its focus (a spin box around its field).
    static bool pressedIn(const QWidget* pressed, const QWidget* focus)
    {
        if (pressed == focus || focus->isAncestorOf(pressed))
            return true;
        return pressed->focusPolicy() != Qt::NoFocus && pressed->isAncestorOf(focus);
    }

    void note(QWidget* w, bool shows)
    {
        if (m_focus == w && m_shows == shows)
            return;
        m_focus = w;
        m_shows = shows;
        w->window()->setAttribute(Qt::WA_KeyboardFocusChange, shows);
        w->update();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            area->viewport()->update();
    }

    QPointer<QWidget> m_focus;
    bool m_shows = false;
};

QPointer<FocusMarkWatch> g_watch;
} // namespace

QWidget* tabStop(QWidget* from, bool forward)
{
    const QWidget* top = from->window();
    const Qt::FocusPolicy tabbed = QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
                                       ? Qt::TabFocus
                                       : Qt::StrongFocus;
    const auto step = [forward](QWidget* w) { return forward ? w->nextInFocusChain() : w->previousInFocusChain(); };
    for (QWidget* w = step(from); w && w != from; w = step(w)) {
        QWidget* target = w;
        while (target->focusProxy())
            target = target->focusProxy();
        const bool composite = target != w && (forward ? target->isAncestorOf(w) : w->isAncestorOf(target));
        const Qt::FocusPolicy policy = target->isEnabled() ? target->focusPolicy() : Qt::NoFocus;
        if ((policy & tabbed) == tabbed && !composite && w->isVisibleTo(top) && w->isEnabled() && target != from)
            return target;
    }
    return nullptr;
}

QColor blackOrWhiteOn(const QList<QColor>& covered)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    double onWhite = 21;
    double onBlack = 21;
    for (const QColor& c : covered) {
        onWhite = std::min(onWhite, contrastRatio(white, c));
        onBlack = std::min(onBlack, contrastRatio(black, c));
    }
    return onWhite >= onBlack ? white : black;
}

void notePress(bool byKey) { g_lastPressByKey = byKey; }

bool focusFromKeyboard(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::MenuBarFocusReason: return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return g_lastPressByKey;
    default: return false;
    }
}

void watchFocusMarks()
{
    if (g_watch || !qApp)
        return;
    g_watch = new FocusMarkWatch(qApp);
    qApp->installEventFilter(g_watch);
}

bool focusMarkShows(const QWidget* w) { return w && g_watch && g_watch->shows(w); }

} // namespace ui
