#include "AccessibleNews.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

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
class NewsPace;

// The rule of the news that reach the screen reader (installNewsRule) and what it keeps to apply
// it: one object, a child of the application, which stands before the bridge from the moment it is
// made and gives Qt's news back to the bridge as it goes. What it keeps of windows and controls is
// held by guarded pointers, so that nothing of a widget gone is kept or taken for a new one; what
// belongs to one object alone (its paces, the news its window holds, its notices) is a child of
// that object and goes with it.
class NewsRule : public QObject {
public:
    explicit NewsRule(QObject* application) : QObject(application)
    {
        s_installed = this;
        QAccessible::installUpdateHandler(&pass);
    }
    ~NewsRule() override
    {
        QAccessible::installUpdateHandler(nullptr);
        s_installed = nullptr;
    }
    // The rule installed; none before installNewsRule, nor once the application is gone.
    static NewsRule* installed() { return s_installed; }

    // Where the news that pass go instead of the bridge, when given (receiveNewsPassed).
    NewsReceiver receiver = nullptr;
    // True while the news held by a pace are told: they go as they are.
    bool tellingHeld = false;

    // The runs on (windows that hold their news, holdNews), and the paces that wait for them to end.
    void runStarted() { ++m_runsOn; }
    void runEnded() { --m_runsOn; }
    bool runOn() const { return m_runsOn > 0; }
    void waitForRuns(NewsPace* pace) { m_pacesWaitingForRuns.emplace_back(pace); }
    // Tells what the paces that wait for the runs held, once no run is on.
    void tellHeldOnceRunsEnd();

private:
    // Qt's update handler is a plain function: it finds the rule here.
    static inline NewsRule* s_installed = nullptr;

    int m_runsOn = 0;
    std::vector<QPointer<NewsPace>> m_pacesWaitingForRuns;
    // The windows that were on screen once.
    std::vector<QPointer<QWidget>> m_seen;
    // The control the last focus news told of, and the fields whose selection news wait for their own.
    QPointer<QObject> m_focusTold;
    std::vector<QPointer<QLineEdit>> m_selectionsWaiting;
    // The news of being enabled or disabled told while the events being handled are not over, and
    // those that wait for them to be over; true while the waiting ones are told.
    std::vector<QPointer<QWidget>> m_enabledTold;
    std::vector<QPointer<QWidget>> m_enabledWaiting;
    bool m_tellingEnabledWaiting = false;

    static void pass(QAccessibleEvent* event);
    bool reachesScreenReader(const QAccessibleEvent& event);
    bool onScreenOnce(QWidget* window);
    bool rewriteNewsPass(const QAccessibleEvent& event, QWidget* control);
    bool fieldNewsPass(const QAccessibleEvent& event);
    bool enabledNewsPass(const QAccessibleEvent& event, QWidget* control);
    void tellEnabledWaiting();
};

// The pace of the news of one object, a child of it (its name, its announcements, its rewrites):
// kNamesToldPerSecond news in a second at most; a change beyond them is told when the second is
// over, by `tell`, as the object then is. A pace that waits for the runs tells nothing while a run
// is on: what it held is told once the last run has ended.
class NewsPace : public QObject {
public:
    NewsPace(QObject* object, std::function<void()> tell, bool waitsForRuns = false)
        : QObject(object), m_tell(std::move(tell)), m_waitsForRuns(waitsForRuns)
    {
        m_second.setSingleShot(true);
        m_second.setInterval(1000);
        connect(&m_second, &QTimer::timeout, this, [this] {
            m_told = 0;
            if (!m_held)
                return;
            if (runToWaitFor()) {
                m_second.start(); // a run that ends with its window closed releases nothing
                return;
            }
            tellHeldNow();
        });
    }
    // True when a change may be told now; otherwise it is held for the end of the second.
    bool mayTellNow()
    {
        if (NewsRule* rule = runToWaitFor()) {
            hold(*rule);
            return false;
        }
        if (!m_second.isActive() || m_told < kNamesToldPerSecond) {
            countTold();
            return true;
        }
        m_held = true;
        return false;
    }

    // Tells what it held while a run was on (NewsRule::tellHeldOnceRunsEnd).
    void tellHeldAfterRuns()
    {
        if (m_held)
            tellHeldNow();
    }

    // Counts a change told whatever the pace, as the object now is: the changes after it wait
    // sooner, and one held is told by it.
    void countTold()
    {
        if (!m_second.isActive()) {
            m_told = 0;
            m_second.start();
        }
        ++m_told;
        m_held = false;
    }

    // True while a change waits for the end of the second.
    bool holding() const { return m_held; }

private:
    std::function<void()> m_tell;
    bool m_waitsForRuns;
    QTimer m_second;
    int m_told = 0;
    bool m_held = false;

    // The rule whose runs this pace waits for, while one is on.
    NewsRule* runToWaitFor() const
    {
        NewsRule* rule = m_waitsForRuns ? NewsRule::installed() : nullptr;
        return rule && rule->runOn() ? rule : nullptr;
    }
    void hold(NewsRule& rule)
    {
        if (!m_held)
            rule.waitForRuns(this);
        m_held = true;
        if (!m_second.isActive())
            m_second.start();
    }
    void tellHeldNow()
    {
        m_held = false;
        mayTellNow();
        m_tell();
    }
};

void NewsRule::tellHeldOnceRunsEnd()
{
    for (const QPointer<NewsPace>& pace : std::exchange(m_pacesWaitingForRuns, {}))
        if (pace)
            pace->tellHeldAfterRuns();
}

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
NewsPace* paceOf(QObject* object, const QString& kind, std::function<void()> tell, bool waitsForRuns = false)
{
    if (auto* pace = childOf<NewsPace>(object, kind))
        return pace;
    auto* pace = new NewsPace(object, std::move(tell), waitsForRuns);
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
    NewsPace* pace = paceOf(label, QStringLiteral("namePace"), [label] { label->setAccessibleName(label->text()); });
    // Qt tells the new name; the text set after it, under that name, tells nothing more.
    if (pace->mayTellNow())
        label->setAccessibleName(text);
    label->setText(text);
}

namespace {
// A notice of a window for announce(): never shown on screen, read as a notification whose name
// is the news. `start`: the notice of the window's last start (announceAtPace's start).
class Notice : public QWidget {
public:
    Notice(QWidget* window, bool start) : QWidget(window), start(start)
    {
        setObjectName(QStringLiteral("accessibleNotice"));
        setVisible(false); // stays hidden when its window shows
    }
    const bool start;
};

// A new notice of `window`, the oldest of those it holds gone when it would hold more than
// kNoticesKept; the notice of its last start stays, but for a new start.
Notice* newNotice(QWidget* window, bool start)
{
    QList<Notice*> held;
    for (QObject* child : window->children())
        if (auto* notice = dynamic_cast<Notice*>(child)) {
            if (!notice->start)
                held << notice;
            else if (start)
                delete notice;
        }
    for (qsizetype i = 0; i + kNoticesKept <= held.size(); ++i)
        delete held[i];
    return new Notice(window, start);
}

// The news a window holds (holdNews), a child of it: a run on, for the rule installed.
class HeldNews : public QObject {
public:
    explicit HeldNews(QWidget* window) : QObject(window), m_rule(NewsRule::installed())
    {
        setObjectName(QStringLiteral("heldNews"));
        if (m_rule)
            m_rule->runStarted();
    }
    ~HeldNews() override
    {
        if (m_rule)
            m_rule->runEnded();
    }
    int holds = 0;
    QStringList texts;
    // The controls enabled or disabled meanwhile, with the state they had before.
    std::vector<std::pair<QPointer<QWidget>, bool>> enabledBefore;

    void noteEnabledChange(QWidget* control)
    {
        for (const auto& [noted, before] : enabledBefore)
            if (noted == control)
                return;
        enabledBefore.emplace_back(control, !control->isEnabled());
    }

private:
    QPointer<NewsRule> m_rule;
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
    const auto enabledBefore = std::move(held->enabledBefore);
    delete held;
    if (NewsRule* rule = NewsRule::installed(); rule && !rule->runOn())
        rule->tellHeldOnceRunsEnd();
    // A control disabled for the run and enabled again at its end tells nothing.
    for (const auto& [control, before] : enabledBefore)
        if (control && control->isEnabled() != before) {
            QAccessible::State disabled;
            disabled.disabled = true;
            QAccessibleStateChangeEvent changed(control, disabled);
            tellAccessibleNews(changed);
        }
    for (const QString& text : texts)
        announce(window, text);
}

namespace {
void tellNotice(QWidget* from, const QString& text, bool start)
{
    if (!from || text.isEmpty() || !accessibleNewsHeard())
        return;
    if (HeldNews* held = heldOf(from->window())) {
        held->texts << text;
        return;
    }
    Notice* notice = newNotice(from->window(), start);
    // Qt tells the name: a screen reader that kept an earlier one reads this one.
    notice->setAccessibleName(text);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    tellAccessibleNews(shown);
}
} // namespace

void announce(QWidget* from, const QString& text) { tellNotice(from, text, false); }

void announceAtPace(QWidget* from, const std::function<QString()>& text, bool start)
{
    if (!from || !accessibleNewsHeard())
        return;
    NewsPace* pace = paceOf(from, QStringLiteral("announcePace"), [from, text] { announce(from, text()); }, true);
    if (start) {
        pace->countTold();
        tellNotice(from, text(), true);
    } else if (pace->mayTellNow()) {
        announce(from, text());
    }
}

QAccessibleInterface* NoticeAccessibleFactory(const QString&, QObject* object)
{
    if (auto* notice = dynamic_cast<Notice*>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

namespace {
// A window that was on screen once keeps its news: a screen reader may know its controls.
bool NewsRule::onScreenOnce(QWidget* window)
{
    if (std::find(m_seen.begin(), m_seen.end(), window) != m_seen.end())
        return true;
    if (!window->windowHandle() || !window->windowHandle()->isVisible())
        return false;
    std::erase_if(m_seen, [](const QPointer<QWidget>& seen) { return !seen; });
    m_seen.emplace_back(window);
    return true;
}

bool changesText(QAccessible::Event type)
{
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
}

bool changesSelection(QAccessible::Event type)
{
    return type == QAccessible::Selection || type == QAccessible::SelectionAdd || type == QAccessible::SelectionRemove;
}

QString textOf(QObject* object)
{
    if (auto* pane = qobject_cast<QPlainTextEdit*>(object))
        return pane->toPlainText();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(object);
    QAccessibleTextInterface* text = read ? read->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QString();
}

// The news of a control rewritten in a loop held by its pace: whether its text and its value
// changed, and the states of its parts (a board's numbers, a list's items) in the order they changed.
class RewritePace : public NewsPace {
public:
    explicit RewritePace(QObject* object) : NewsPace(object, [this] { tellHeld(); }, true), m_object(object)
    {
        setObjectName(QStringLiteral("rewritePace"));
    }
    // The text of the control as a screen reader was last told it.
    QString toldText;
    struct State {
        QAccessible::Event type;
        int child;
        QAccessible::State changed;
    };
    bool textHeld = false;
    bool valueHeld = false;
    std::vector<State> states;

    void holdState(const QAccessibleEvent& event)
    {
        QAccessible::State changed;
        if (event.type() == QAccessible::StateChanged)
            changed = static_cast<const QAccessibleStateChangeEvent&>(event).changedStates();
        // A part held already is told once, as it then is.
        for (const State& held : states)
            if (held.type == event.type() && held.child == event.child())
                return;
        states.push_back({event.type(), event.child(), changed});
    }

private:
    QObject* m_object;

    // Tells what was held, as it is now: the text whole as one change from the text last told, the
    // value, and the parts' states, as many as the pace allows (the end of the second told the
    // first); those beyond it wait for the next second.
    void tellHeld()
    {
        NewsRule* rule = NewsRule::installed();
        if (rule)
            rule->tellingHeld = true;
        bool first = true;
        const auto mayTell = [&] { return std::exchange(first, false) || mayTellNow(); };
        if (textHeld && mayTell()) {
            textHeld = false;
            const QString told = std::exchange(toldText, textOf(m_object));
            const QString& now = toldText;
            QAccessibleTextUpdateEvent update(m_object, 0, told, now);
            tellAccessibleNews(update);
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(m_object);
            if (QAccessibleTextInterface* text = read ? read->textInterface() : nullptr) {
                QAccessibleTextCursorEvent caret(m_object, text->cursorPosition());
                tellAccessibleNews(caret);
            }
        }
        if (valueHeld && mayTell()) {
            valueHeld = false;
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(m_object);
            if (QAccessibleValueInterface* value = read ? read->valueInterface() : nullptr) {
                QAccessibleValueChangeEvent changed(m_object, value->currentValue());
                tellAccessibleNews(changed);
            }
        }
        while (!states.empty() && mayTell()) {
            const State held = states.front();
            states.erase(states.begin());
            if (held.type == QAccessible::StateChanged) {
                QAccessibleStateChangeEvent changed(m_object, held.changed);
                changed.setChild(held.child);
                tellAccessibleNews(changed);
            } else {
                QAccessibleEvent changed(m_object, held.type);
                changed.setChild(held.child);
                tellAccessibleNews(changed);
            }
        }
        if (rule)
            rule->tellingHeld = false;
    }
};

RewritePace* rewritePaceOf(QObject* object)
{
    if (auto* pace = childOf<RewritePace>(object, QStringLiteral("rewritePace")))
        return pace;
    return new RewritePace(object);
}

// A control rewritten in a loop (a run's report growing line by line and its scroll bar, a field
// or a board the run fills) sends news per change: they are paced as names are, and once the
// second is over what was held is told as it then is (a text whole, from the text last told). A
// control the user works in tells its changes at once (the keyboard's focus is in it), but for a
// read-only pane, which only the program writes. The caret's moves while a text waits are not told.
bool NewsRule::rewriteNewsPass(const QAccessibleEvent& event, QWidget* control)
{
    if (tellingHeld)
        return true;
    const QAccessible::Event type = event.type();
    auto* pane = qobject_cast<QPlainTextEdit*>(control);
    const bool readOnlyPane = pane && pane->isReadOnly();
    if (type == QAccessible::TextCaretMoved) {
        const RewritePace* pace = childOf<RewritePace>(control, QStringLiteral("rewritePace"));
        return !pace || !pace->textHeld;
    }
    const bool text = changesText(type);
    const bool value = type == QAccessible::ValueChanged;
    const bool state = changesSelection(type) ||
                       (type == QAccessible::StateChanged &&
                        static_cast<const QAccessibleStateChangeEvent&>(event).changedStates().checked);
    if ((!text && !value && !state) || (control->hasFocus() && !(readOnlyPane && text)))
        return true;
    RewritePace* pace = rewritePaceOf(control);
    if (pace->mayTellNow()) {
        if (text)
            pace->toldText = textOf(control);
        return true;
    }
    if (text)
        pace->textHeld = true;
    else if (value)
        pace->valueHeld = true;
    else
        pace->holdState(event);
    return false;
}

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
bool NewsRule::fieldNewsPass(const QAccessibleEvent& event)
{
    if (event.type() == QAccessible::Focus) {
        m_focusTold = event.object();
        return true;
    }
    auto* field = qobject_cast<QLineEdit*>(event.object());
    if (!field || event.type() != QAccessible::TextSelectionChanged)
        return true;
    if (!field->hasFocus())
        return false;
    if (m_focusTold == focusTaker(field))
        return true;
    if (std::find(m_selectionsWaiting.begin(), m_selectionsWaiting.end(), field) != m_selectionsWaiting.end())
        return false;
    std::erase_if(m_selectionsWaiting, [](const QPointer<QLineEdit>& waiting) { return !waiting; });
    m_selectionsWaiting.emplace_back(field);
    const QPointer<QLineEdit> held(field);
    const QPointer<NewsRule> rule(this);
    QMetaObject::invokeMethod(
        field,
        [held, rule] {
            if (!held || !rule)
                return;
            std::erase(rule->m_selectionsWaiting, held);
            if (!held->hasFocus() || !held->hasSelectedText() || rule->m_focusTold != focusTaker(held))
                return;
            QAccessibleTextSelectionEvent selection(held, held->selectionStart(), held->selectionEnd());
            selection.setCursorPosition(held->cursorPosition());
            tellAccessibleNews(selection);
        },
        Qt::QueuedConnection);
    return false;
}

void NewsRule::tellEnabledWaiting()
{
    m_enabledTold.clear();
    m_tellingEnabledWaiting = true;
    for (const QPointer<QWidget>& control : std::exchange(m_enabledWaiting, {}))
        if (control) {
            QAccessible::State disabled;
            disabled.disabled = true;
            QAccessibleStateChangeEvent changed(control, disabled);
            tellAccessibleNews(changed);
        }
    m_tellingEnabledWaiting = false;
}

// Controls enabled or disabled together (a panel with its controls, a board with its 90 numbers,
// a list with its scroll bars) are told as one, by the news of the outermost: a screen reader
// asks the program about each news, and a flood of them delays what the user's key did (the tick
// itself) and makes it drop news. The news of a control whose parent is in its state waits until
// the events being handled are over; the news of a control within one told or waiting, in the
// same state, is dropped, before or after it.
bool NewsRule::enabledNewsPass(const QAccessibleEvent& event, QWidget* control)
{
    if (m_tellingEnabledWaiting || event.type() != QAccessible::StateChanged ||
        !static_cast<const QAccessibleStateChangeEvent&>(event).changedStates().disabled)
        return true;
    const bool enabled = control->isEnabled();
    const auto within = [&](const QWidget* outer, const QWidget* inner) {
        return outer && inner && outer->isAncestorOf(inner) && outer->isEnabled() == inner->isEnabled();
    };
    const auto covers = [&](const QPointer<QWidget>& outer) { return within(outer, control); };
    if (std::any_of(m_enabledTold.begin(), m_enabledTold.end(), covers) ||
        std::any_of(m_enabledWaiting.begin(), m_enabledWaiting.end(), covers))
        return false;
    std::erase_if(m_enabledWaiting, [&](const QPointer<QWidget>& waiting) { return !waiting || within(control, waiting); });
    if (m_enabledTold.empty() && m_enabledWaiting.empty())
        QMetaObject::invokeMethod(this, [this] { tellEnabledWaiting(); }, Qt::QueuedConnection);
    const QWidget* parent = control->isWindow() ? nullptr : control->parentWidget();
    if (!parent || parent->isEnabled() != enabled) {
        m_enabledTold.emplace_back(control);
        return true;
    }
    if (std::find(m_enabledWaiting.begin(), m_enabledWaiting.end(), control) == m_enabledWaiting.end())
        m_enabledWaiting.emplace_back(control);
    return false;
}

// The rule itself: true when the news go on to the screen reader.
bool NewsRule::reachesScreenReader(const QAccessibleEvent& event)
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
    if (!onScreenOnce(window))
        return false;
    // A window closed, or closing, tells nothing more: not its deactivation, which the window
    // system reports as it goes (Qt marks it hidden first, and shown until it is off the screen),
    // nor the focus, texts and states of its controls as they go: a screen reader would read them
    // as news of a window without a name.
    if (!window->isVisible() || window->testAttribute(Qt::WA_WState_Hidden))
        return false;
    // The control that takes the keyboard once its window is back (a box was just answered, and
    // the window manager has not given the window back yet) tells its text, caret and selection
    // with its focus: told before, a screen reader reads them as news of no window, then again.
    const QAccessible::Event type = event.type();
    if ((changesText(type) || type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged) &&
        !window->isActiveWindow() && window->focusWidget() == widget)
        return false;
    if (HeldNews* held = heldOf(window)) {
        // A run disables its window's controls as it starts and enables them again as it ends:
        // a control's state is told once the run has ended, when it then differs. A screen reader
        // asks the program about each news, which a run answers only between its steps: the
        // run's start would come after a news per control, and be dropped with the flood.
        if (event.type() == QAccessible::StateChanged &&
            static_cast<const QAccessibleStateChangeEvent&>(event).changedStates().disabled) {
            held->noteEnabledChange(widget);
            return false;
        }
    }
    if (!enabledNewsPass(event, widget))
        return false;
    // A report a run selects whole is read after the run, with the run's result: its selection
    // is not read meanwhile (where Qt moved the focus, it may have the focus).
    if (event.type() == QAccessible::TextSelectionChanged && heldOf(window) && qobject_cast<QPlainTextEdit*>(widget))
        return false;
    return fieldNewsPass(event) && rewriteNewsPass(event, widget);
}

void NewsRule::pass(QAccessibleEvent* event)
{
    NewsRule* rule = s_installed;
    // Qt has already brought its tables up to date, and its bridge sends nothing for this one.
    if (!QAccessible::isActive() || event->type() == QAccessible::TableModelChanged || !rule->reachesScreenReader(*event))
        return;
    if (rule->receiver) {
        rule->receiver(event);
        return;
    }
    // On to the bridge, as Qt sends news without a handler.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&pass);
}
} // namespace

NewsReceiver receiveNewsPassed(NewsReceiver receiver)
{
    NewsRule* rule = NewsRule::installed();
    return rule ? std::exchange(rule->receiver, receiver) : nullptr;
}

void installNewsRule()
{
    if (!NewsRule::installed())
        new NewsRule(QCoreApplication::instance());
}

} // namespace ui
