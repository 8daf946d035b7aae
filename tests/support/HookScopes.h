#pragma once
// Every process-wide hook a test sets goes through one of these scopes (or rt::FixedClock for the
// clock, coretest::Boxes for the message boxes): the hook is undone when the scope ends, also
// when a failed assertion ends the test early.
#include "runtime/Shell.h"
#include "runtime/Yield.h"

#include <optional>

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

} // namespace testsupport
