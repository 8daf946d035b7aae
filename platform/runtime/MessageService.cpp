#include "MessageService.h"

#include <cstdio>

namespace rt {
namespace {
struct Handlers {
    BoxHandler current;
    BoxHandler fallback;
    InputHandler input;
    InputHandler inputFallback;
};

Handlers& handlers()
{
    static Handlers h;
    return h;
}

BoxAnswer toStandardError(const BoxRequest& r)
{
    const QByteArray text = (r.title + QStringLiteral(": ") + r.text + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    return r.kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
}
} // namespace

BoxAnswer showBox(const BoxRequest& request)
{
    const Handlers& h = handlers();
    if (h.current)
        return h.current(request);
    return h.fallback ? h.fallback(request) : toStandardError(request);
}
void setBoxHandler(BoxHandler h) { handlers().current = std::move(h); }
void setDefaultBoxHandler(BoxHandler h) { handlers().fallback = std::move(h); }

QString inputBox(const InputRequest& request)
{
    const Handlers& h = handlers();
    if (h.input)
        return h.input(request);
    return h.inputFallback ? h.inputFallback(request) : QString();
}
void setInputHandler(InputHandler h) { handlers().input = std::move(h); }
void setDefaultInputHandler(InputHandler h) { handlers().inputFallback = std::move(h); }

} // namespace rt
