#include "AccessibleNews.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

bool accessibleNewsHeard() { return QAccessible::isActive(); }

void tellAccessibleNews(QAccessibleEvent& event)
{
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

namespace {
QAccessible::State checkedOnly()
{
    QAccessible::State s;
    s.checked = true;
    return s;
}
} // namespace

void tellCheckedChanged(QObject* object, int child)
{
    if (!accessibleNewsHeard())
        return;
    QAccessibleStateChangeEvent event(object, checkedOnly());
    if (child >= 0)
        event.setChild(child);
    tellAccessibleNews(event);
}

void tellCheckedChanged(QAccessibleInterface* cell)
{
    if (!accessibleNewsHeard())
        return;
    QAccessibleStateChangeEvent event(cell, checkedOnly());
    tellAccessibleNews(event);
}

void tellFocus(QObject* object, int child)
{
    if (!accessibleNewsHeard())
        return;
    QAccessibleEvent event(object, QAccessible::Focus);
    event.setChild(child);
    tellAccessibleNews(event);
}

void tellFocusChild(QWidget* control)
{
    if (!control || !control->hasFocus() || !accessibleNewsHeard())
        return;
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
    QAccessibleInterface* part = read ? read->focusChild() : nullptr;
    const int index = part ? read->indexOfChild(part) : -1;
    if (index >= 0)
        tellFocus(control, index);
}

void tellFocusChildSoon(QWidget* control)
{
    if (control && accessibleNewsHeard())
        QMetaObject::invokeMethod(control, [control] { tellFocusChild(control); }, Qt::QueuedConnection);
}

namespace {
// The pace of the name news of one object, a child of it: kNamesToldPerSecond news in a second at
// most; a change beyond them is told when the second is over, by `tell`, as the name then is.
class NamePace : public QObject {
public:
    NamePace(QObject* object, std::function<void()> tell) : QObject(object), m_tell(std::move(tell))
    {
        m_second.setSingleShot(true);
        m_second.setInterval(1000);
        connect(&m_second, &QTimer::timeout, this, [this] {
            m_told = 0;
            if (!m_held)
                return;
            m_held = false;
            mayTellNow();
            m_tell();
        });
    }
    // True when a change may be told now; otherwise it is held for the end of the second.
    bool mayTellNow()
    {
        if (!m_second.isActive()) {
            m_told = 0;
            m_second.start();
        }
        if (m_told < kNamesToldPerSecond) {
            ++m_told;
            return true;
        }
        m_held = true;
        return false;
    }

    // True while a change waits for the end of the second.
    bool holding() const { return m_held; }

private:
    std::function<void()> m_tell;
    QTimer m_second;
    int m_told = 0;
    bool m_held = false;
};

// The child of `object` of class T named `name` (these classes have no meta-object of their own,
// which findChild would need).
template <class T>
T* childOf(QObject* object, const QString& name)
{
    for (QObject* child : object->children())
        if (auto* t = dynamic_cast<T*>(child); t && t->objectName() == name)
            return t;
    return nullptr;
}

// The pace of `object`'s news of one kind (its name, its announcements), made when first needed.
NamePace* paceOf(QObject* object, const QString& kind, std::function<void()> tell)
{
    if (auto* pace = childOf<NamePace>(object, kind))
        return pace;
    auto* pace = new NamePace(object, std::move(tell));
    pace->setObjectName(kind);
    return pace;
}

void tellNameNow(QObject* object)
{
    QAccessibleEvent event(object, QAccessible::NameChanged);
    tellAccessibleNews(event);
}
} // namespace

void tellNameChanged(QObject* object)
{
    if (!object || !accessibleNewsHeard())
        return;
    if (paceOf(object, QStringLiteral("namePace"), [object] { tellNameNow(object); })->mayTellNow())
        tellNameNow(object);
}

void setLabelText(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    if (!accessibleNewsHeard()) {
        // Named by its text again, as Qt names a label.
        if (!label->accessibleName().isEmpty())
            label->setAccessibleName(QString());
        label->setText(text);
        return;
    }
    NamePace* pace = paceOf(label, QStringLiteral("namePace"), [label] { label->setAccessibleName(label->text()); });
    // Qt tells the new name; the text set after it, under that name, tells nothing more.
    if (pace->mayTellNow())
        label->setAccessibleName(text);
    label->setText(text);
}

namespace {
// A notice of a window for announce(): never shown on screen, read as a notification whose name
// is the news.
class Notice : public QWidget {
public:
    explicit Notice(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("accessibleNotice"));
        setVisible(false); // stays hidden when its window shows
    }
};

// A new notice of `window`, the oldest of those it holds gone when it would hold more than
// kNoticesKept.
Notice* newNotice(QWidget* window)
{
    QList<Notice*> held;
    for (QObject* child : window->children())
        if (auto* notice = dynamic_cast<Notice*>(child))
            held << notice;
    for (qsizetype i = 0; i + kNoticesKept <= held.size(); ++i)
        delete held[i];
    return new Notice(window);
}

// The news a window holds (holdNews), a child of it.
class HeldNews : public QObject {
public:
    explicit HeldNews(QWidget* window) : QObject(window) { setObjectName(QStringLiteral("heldNews")); }
    int holds = 0;
    QStringList texts;
};

HeldNews* heldOf(QWidget* window) { return childOf<HeldNews>(window, QStringLiteral("heldNews")); }
} // namespace

void holdNews(QWidget* window)
{
    HeldNews* held = heldOf(window);
    ++(held ? held : new HeldNews(window))->holds;
}

void releaseNews(QWidget* window)
{
    HeldNews* held = heldOf(window);
    if (!held || --held->holds > 0)
        return;
    const QStringList texts = held->texts;
    delete held;
    for (const QString& text : texts)
        announce(window, text);
}

void announce(QWidget* from, const QString& text)
{
    if (!from || text.isEmpty() || !accessibleNewsHeard())
        return;
    if (HeldNews* held = heldOf(from->window())) {
        held->texts << text;
        return;
    }
    Notice* notice = newNotice(from->window());
    // Qt tells the name: a screen reader that kept an earlier one reads this one.
    notice->setAccessibleName(text);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    tellAccessibleNews(shown);
}

void announceAtPace(QWidget* from, const std::function<QString()>& text)
{
    if (!from || !accessibleNewsHeard())
        return;
    if (paceOf(from, QStringLiteral("newsPace"), [from, text] { announce(from, text()); })->mayTellNow())
        announce(from, text());
}

QAccessibleInterface* NoticeAccessibleFactory(const QString&, QObject* object)
{
    if (auto* notice = dynamic_cast<Notice*>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

namespace {
// A window that was on screen once keeps its news: a screen reader may know its controls.
constexpr const char* kSeen = "seenOnScreen";

bool onScreenOnce(QWidget* window)
{
    if (window->property(kSeen).toBool())
        return true;
    if (!window->windowHandle() || !window->windowHandle()->isVisible())
        return false;
    window->setProperty(kSeen, true);
    return true;
}

// A report pane's text as a screen reader was last told it.
constexpr const char* kToldText = "textToldToScreenReader";
bool g_tellingPaneText = false;

bool changesText(QAccessible::Event type)
{
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
}

// Tells the text `pane` holds now as one change from the text last told.
void tellPaneTextNow(QPlainTextEdit* pane)
{
    const QString told = pane->property(kToldText).toString();
    const QString now = pane->toPlainText();
    if (told == now)
        return;
    pane->setProperty(kToldText, now);
    QAccessibleTextUpdateEvent update(pane, 0, told, now);
    QAccessibleTextCursorEvent caret(pane, pane->textCursor().position());
    g_tellingPaneText = true;
    tellAccessibleNews(update);
    tellAccessibleNews(caret);
    g_tellingPaneText = false;
}

// A read-only pane rewritten in a loop (a run's report growing line by line) sends a text change
// and a caret move per line: its text changes are paced as names are, and once the second is over
// the text is told whole as it then is. The caret's moves while a change waits are not told.
bool paneNewsPass(const QAccessibleEvent& event)
{
    auto* pane = qobject_cast<QPlainTextEdit*>(event.object());
    if (!pane || !pane->isReadOnly() || g_tellingPaneText)
        return true;
    NamePace* pace = paceOf(pane, QStringLiteral("paneTextPace"), [pane] { tellPaneTextNow(pane); });
    if (changesText(event.type())) {
        if (!pace->mayTellNow())
            return false;
        pane->setProperty(kToldText, pane->toPlainText());
        return true;
    }
    return event.type() != QAccessible::TextCaretMoved || !pace->holding();
}

// The control the last focus news told of, and a field's selection news waiting for its own.
QPointer<QObject> g_focusTold;
constexpr const char* kHeld = "selectionNewsHeld";

// The widget that takes the focus for `w`.
const QWidget* focusTaker(const QWidget* w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// A field selects its text as the focus comes in by Tab, before Qt tells the focus (it does once
// the focus event is handled), and unselects it as the focus leaves: its selection is told after
// its focus news, once the events being handled are over, and not while it has no focus.
bool fieldNewsPass(const QAccessibleEvent& event)
{
    if (event.type() == QAccessible::Focus) {
        g_focusTold = event.object();
        return true;
    }
    auto* field = qobject_cast<QLineEdit*>(event.object());
    if (!field || event.type() != QAccessible::TextSelectionChanged)
        return true;
    if (!field->hasFocus())
        return false;
    if (g_focusTold == focusTaker(field))
        return true;
    if (field->property(kHeld).toBool())
        return false;
    field->setProperty(kHeld, true);
    const QPointer<QLineEdit> held(field);
    QMetaObject::invokeMethod(
        field,
        [held] {
            if (!held)
                return;
            held->setProperty(kHeld, false);
            if (!held->hasFocus() || !held->hasSelectedText() || g_focusTold != focusTaker(held))
                return;
            QAccessibleTextSelectionEvent selection(held, held->selectionStart(), held->selectionEnd());
            selection.setCursorPosition(held->cursorPosition());
            tellAccessibleNews(selection);
        },
        Qt::QueuedConnection);
    return false;
}

void passSeenNews(QAccessibleEvent* event)
{
    // Qt has already brought its tables up to date, and its bridge sends nothing for this one.
    if (event->type() == QAccessible::TableModelChanged || !newsReachesScreenReader(*event))
        return;
    // On to the bridge, as Qt sends news without a handler.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&passSeenNews);
}
} // namespace

bool newsReachesScreenReader(const QAccessibleEvent& event)
{
    if (event.type() == QAccessible::ObjectDestroyed)
        return true;
    auto* widget = qobject_cast<QWidget*>(event.object());
    if (!widget || dynamic_cast<Notice*>(widget))
        return true;
    // A drop-down's list is read closed too (its value as it is typed): it goes with its window.
    QWidget* window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return onScreenOnce(window) && paneNewsPass(event) && fieldNewsPass(event);
}

void holdNewsOfUnseenWindows()
{
    static const bool installed = (QAccessible::installUpdateHandler(&passSeenNews), true);
    (void)installed;
}

} // namespace ui
