#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

// Long work on the window thread, one run at a time. A start while a run is on is refused; the
// run asks after every yield whether it may go on (its guard and window alive, no stop asked);
// closing the window during a run asks the run to stop, keeps the window, and closes it once the
// run has unwound (a window that deletes itself on close would otherwise be deleted inside the
// yield of its own handler). The library objects a run uses can be kept alive for the run.
//
//     void fWindow::cmdCarica_Click()
//     {
//         rt::RunGuard::Run run = m_guard.start();
//         if (!run)
//             return;                      // a run is on already
//         run.keep(m_frequenza);
//         for (...) {
//             ...
//             if (!run.yield())
//                 return;                  // touch nothing of the window from here
//         }
//     }
namespace rt {

class RunGuard {
public:
    struct State; // shared by a guard and its run
    class Run {
    public:
        Run() = default;
        Run(Run&&) noexcept = default;
        Run& operator=(Run&& other) noexcept;
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        ~Run() { finish(); }

        // False for a start that was refused.
        explicit operator bool() const { return bool(m_state); }
        // Yields to the event loop, then tells whether the run may go on.
        bool yield();
        // True while the guard and its window live and no stop was asked.
        bool mayGoOn() const;
        // Keeps an object alive until the run ends.
        void keep(std::shared_ptr<const void> object);
        // How many objects the run keeps; releaseKept(n) lets go of those kept after the first
        // `n` (a step done again keeps what it makes anew).
        size_t keptCount() const;
        void releaseKept(size_t n);
        // Ends the run before the token goes; a close that waited for it follows (queued).
        void finish();

    private:
        friend class RunGuard;
        explicit Run(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    // `window`: the window whose close stops the run and waits for it (none for work that
    // belongs to no window).
    explicit RunGuard(QObject* window = nullptr);
    // A run still on is asked to stop; it notices at its next check.
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // A new run, or a refused (false) one while a run is on.
    Run start();
    bool isRunning() const;
    // Asks the run that is on to stop at its next check.
    void requestStop();

    // What the program does around every run, beyond this class's reach (the keyboard's focus):
    // `watch` is told of each start with the guard's window, and gives what to do once that run
    // has ended. An empty function watches nothing.
    using Watch = std::function<std::function<void()>(QObject* window)>;
    static void setWatch(Watch watch);

    // Asks every run of the process to stop (the program is closing).
    static void stopAll();
    // How many runs are on in the process.
    static int runningCount();
    // How many objects the runs on keep.
    static size_t keptByRuns();

private:
    std::shared_ptr<State> m_state;
};

} // namespace rt
