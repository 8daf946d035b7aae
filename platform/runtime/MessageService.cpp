/*
 * Passes message boxes and input boxes to handlers kept in one process-wide set. A request goes to
 * the replaceable handler if there is one, then to the default, and failing both gets a built-in
 * answer. Both kinds of box run inside the same wrapper, so the surroundings apply whichever of
 * these answers.
 */
#include "MessageService.h"

#include <QScopeGuard>
#include <cstdio>

namespace rt {
namespace {
struct Handlers {
    BoxHandler current;
    BoxHandler fallback;
    InputHandler input;
    InputHandler inputFallback;
    BoxSurroundings around;
};

Handlers& handlers()
{
    // Built on first use, so a handler can be set even while other static objects are being
    // initialised.
    static Handlers h;
    return h;
}

BoxAnswer toStandardError(const BoxRequest& r)
{
    const QByteArray text = (r.title + QStringLiteral(": ") + r.text + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    return r.kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
}

// Asks through `ask`, with what is done around every box.
template <class Ask>
auto surrounded(const Ask& ask)
{
    const std::function<void()> after = handlers().around ? handlers().around() : std::function<void()>();
    // The guard runs `after` on every way out, also when a handler throws. It does so from a
    // destructor, so an exception leaving `after` would end the process.
    const auto answered = qScopeGuard([&after] {
        if (after)
            after();
    });
    return ask();
}
} // namespace

BoxAnswer showBox(const BoxRequest& request)
{
    return surrounded([&request] {
        const Handlers& h = handlers();
        if (h.current)
            return h.current(request);
        return h.fallback ? h.fallback(request) : toStandardError(request);
    });
}
void setBoxHandler(BoxHandler h) { handlers().current = std::move(h); }
void setDefaultBoxHandler(BoxHandler h) { handlers().fallback = std::move(h); }

QString inputBox(const InputRequest& request)
{
    return surrounded([&request] {
        const Handlers& h = handlers();
        if (h.input)
            return h.input(request);
        return h.inputFallback ? h.inputFallback(request) : QString();
    });
}
void setInputHandler(InputHandler h) { handlers().input = std::move(h); }
void setDefaultInputHandler(InputHandler h) { handlers().inputFallback = std::move(h); }
void setBoxSurroundings(BoxSurroundings around) { handlers().around = std::move(around); }

} // namespace rt
