#pragma once
// Every process-wide hook a test sets goes through one of these scopes (or rt::FixedClock for the
// clock, coretest::Boxes for the message boxes): the hook is undone when the scope ends, also
// when a failed assertion ends the test early.
#include "runtime/BusyWait.h"
#include "runtime/FileWrites.h"
#include "runtime/Shell.h"
#include "runtime/Yield.h"
#include "ui/desktop/WindowSystem.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QUrl>
#include <functional>

namespace testsupport {

// What a yield does (count yields, run a step) and the time slice, for this scope.
class YieldScope {
public:
    explicit YieldScope(std::function<void()> handler, int sliceMs = 30)
    {
        rt::setYieldHandler(std::move(handler));
        rt::setYieldSlice(sliceMs);
    }
    // Only the time slice (0: events are processed at every yield).
    explicit YieldScope(int sliceMs) { rt::setYieldSlice(sliceMs); }
    ~YieldScope()
    {
        rt::setYieldHandler({});
        rt::setYieldSlice(30);
    }
    YieldScope(const YieldScope&) = delete;
    YieldScope& operator=(const YieldScope&) = delete;
};

// The waits for a lock another connection holds, counted while this lives: `atStart` runs as
// each wait begins and `atEnd` as it ends, after what the wait shows (the busy pointer).
class WaitWatch {
public:
    explicit WaitWatch(std::function<void()> atStart = {}, std::function<void()> atEnd = {})
    {
        rt::setWaitWatcher([this, atStart = std::move(atStart), atEnd = std::move(atEnd)](bool waiting) {
            ++(waiting ? begun : ended);
            if (waiting && atStart)
                atStart();
            if (!waiting && atEnd)
                atEnd();
        });
    }
    ~WaitWatch() { rt::setWaitWatcher({}); }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;
    int begun = 0;
    int ended = 0;
};

// The desktop's opener replaced: every target is recorded and answered with `opens`, or handed
// to `handler`.
class ShellScope {
public:
    explicit ShellScope(bool opens = true)
    {
        rt::setShellOpenHandler([this, opens](const QUrl& url) {
            opened << url;
            return opens;
        });
    }
    explicit ShellScope(rt::ShellOpenHandler handler) { rt::setShellOpenHandler(std::move(handler)); }
    ~ShellScope() { rt::setShellOpenHandler({}); }
    ShellScope(const ShellScope&) = delete;
    ShellScope& operator=(const ShellScope&) = delete;
    QList<QUrl> opened;
};

// A disk that fills while this lives: the writes of fetched and unpacked files take `room` bytes
// in all, the last of them in a short write, then each fails as on a full disk (ENOSPC).
class DiskFillsScope {
public:
    explicit DiskFillsScope(qint64 room) : m_room(room)
    {
        rt::setWriteFault([this](qint64& count) {
            if (m_room == 0)
                return ENOSPC;
            count = std::min(count, m_room);
            m_room -= count;
            return 0;
        });
    }
    ~DiskFillsScope() { rt::setWriteFault({}); }
    DiskFillsScope(const DiskFillsScope&) = delete;
    DiskFillsScope& operator=(const DiskFillsScope&) = delete;
    // The room left.
    qint64 room() const { return m_room; }

private:
    qint64 m_room;
};

// An environment variable set (or, with a null value, removed) for this scope.
class EnvScope {
public:
    EnvScope(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The user's data folder of start-up, for this scope: `folder` instead of the one the test
// program runs with.
class DataHomeScope : public EnvScope {
public:
    explicit DataHomeScope(const QString& folder) : EnvScope("RUVELLO_DATA_HOME", QFile::encodeName(folder)) {}
};

// The window system taken for a Wayland compositor, for this scope, whatever platform the test
// runs on.
class WaylandScope {
public:
    WaylandScope() { ui::setWaylandForTests(true); }
    ~WaylandScope() { ui::setWaylandForTests(std::nullopt); }
    WaylandScope(const WaylandScope&) = delete;
    WaylandScope& operator=(const WaylandScope&) = delete;
};

} // namespace testsupport
