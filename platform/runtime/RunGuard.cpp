/*
 * Runs long work in the window's thread, one run per guard, while events are still served. start()
 * hands out a token, and guard, token and close filter share one State that outlives whichever of
 * them goes first. A stop request, a close or the guard's destruction sets flags there instead of
 * interrupting the work, which notices them through yield() or mayGoOn(). finish() takes back what
 * start() set up and then lets a postponed close through.
 */
#include "RunGuard.h"

#include "Yield.h"

#include <QEvent>
#include <algorithm>

namespace rt {

// Shared by the guard and its run, so that a run outliving its guard (or window) still knows.
struct RunGuard::State {
    bool running = false;
    bool stop = false;
    bool guardAlive = true;
    bool closeWaiting = false;
    // Tells a guard made without a window from one whose window has been destroyed: `window` is
    // null in both cases.
    bool hasWindow = false;
    QPointer<QObject> window;
    std::unique_ptr<QObject> closeFilter;
    std::vector<std::shared_ptr<const void>> kept;
    std::function<void()> ended; // the watch's, for this run
};

namespace {
RunGuard::Watch& watch()
{
    static RunGuard::Watch w;
    return w;
}

// Plain pointers are enough: a run's token holds its State until finish() has taken the entry out.
std::vector<RunGuard::State*>& runningStates()
{
    static std::vector<RunGuard::State*> states;
    return states;
}

// Refuses the window's close while its run is on, and remembers to close it afterwards.
class CloseFilter : public QObject {
public:
    explicit CloseFilter(RunGuard::State* state) : m_state(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    RunGuard::State* m_state;
};
} // namespace

bool CloseFilter::eventFilter(QObject* watched, QEvent* e)
{
    // Outside a run the close passes through untouched, as does any other event.
    if (e->type() != QEvent::Close || !m_state->running || watched != m_state->window)
        return false;
    m_state->stop = true;
    m_state->closeWaiting = true;
    e->ignore();
    return true;
}

RunGuard::RunGuard(QObject* window) : m_state(std::make_shared<State>())
{
    m_state->window = window;
    m_state->hasWindow = window != nullptr;
    // The filter gets a plain pointer because the State owns it; a shared one would form a cycle
    // and neither would be freed.
    m_state->closeFilter = std::make_unique<CloseFilter>(m_state.get());
}

RunGuard::~RunGuard()
{
    m_state->guardAlive = false;
    m_state->stop = true;
}

RunGuard::Run RunGuard::start()
{
    State& s = *m_state;
    if (s.running)
        return {};
    s.running = true;
    // Flags left by the run before must go, or a guard stopped once would end each later run at
    // its first check.
    s.stop = false;
    s.closeWaiting = false;
    // Installed (again) at each start, so that it sees a close before any other filter does.
    if (s.window)
        s.window->installEventFilter(s.closeFilter.get());
    runningStates().push_back(&s);
    s.ended = watch() ? watch()(s.window.data()) : std::function<void()>();
    return Run(m_state);
}

void RunGuard::setWatch(Watch w) { watch() = std::move(w); }

bool RunGuard::isRunning() const { return m_state->running; }
void RunGuard::requestStop()
{
    if (m_state->running)
        m_state->stop = true;
}

void RunGuard::stopAll()
{
    for (State* s : runningStates())
        s->stop = true;
}

int RunGuard::runningCount() { return int(runningStates().size()); }

size_t RunGuard::keptByRuns()
{
    size_t n = 0;
    for (const State* s : runningStates())
        n += s->kept.size();
    return n;
}

RunGuard::Run& RunGuard::Run::operator=(Run&& other) noexcept
{
    if (this != &other) {
        // The run held so far ends before the other is taken over, otherwise its State would stay
        // marked as running.
        finish();
        m_state = std::move(other.m_state);
    }
    return *this;
}

bool RunGuard::Run::yield()
{
    yieldToEventLoop();
    return mayGoOn();
}

bool RunGuard::Run::mayGoOn() const
{
    if (!m_state || !m_state->guardAlive || m_state->stop)
        return false;
    // Work of a window goes on only while the window lives.
    return !m_state->hasWindow || m_state->window;
}

void RunGuard::Run::keep(std::shared_ptr<const void> object)
{
    if (m_state)
        m_state->kept.push_back(std::move(object));
}

size_t RunGuard::Run::keptCount() const { return m_state ? m_state->kept.size() : 0; }

void RunGuard::Run::releaseKept(size_t n)
{
    if (m_state && n < m_state->kept.size())
        m_state->kept.resize(n);
}

void RunGuard::Run::finish()
{
    if (!m_state)
        return;
    // Emptying the token first makes a second finish(), such as the destructor's, do nothing. The
    // local pointer keeps the State alive to the end, even if `ended` destroys the guard.
    const std::shared_ptr<State> s = std::move(m_state);
    s->running = false;
    auto& states = runningStates();
    states.erase(std::remove(states.begin(), states.end(), s.get()), states.end());
    s->kept.clear();
    // Moved out before the call, so that the State no longer holds the function while it runs.
    const std::function<void()> ended = std::move(s->ended);
    s->ended = nullptr;
    if (ended)
        ended();
    if (s->window) {
        s->window->removeEventFilter(s->closeFilter.get());
        // Queued, so that the window closes from the event loop and not inside the handler that is
        // still unwinding.
        if (s->closeWaiting)
            QMetaObject::invokeMethod(s->window, "close", Qt::QueuedConnection);
    }
    s->closeWaiting = false;
}

} // namespace rt
