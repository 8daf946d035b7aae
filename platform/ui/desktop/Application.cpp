/*
 * Puts a catch around Qt's event delivery; the handler notify reports to sits in one slot that
 * setEventErrorHandler replaces.
 */
#include "Application.h"
#include "RunFocus.h"
#include "runtime/RunGuard.h"

#include <cstdio>

namespace ui {
namespace {
EventErrorHandler& handler()
{
    // Built on first use, so a handler can be set before the Application exists.
    static EventErrorHandler h;
    return h;
}
} // namespace

void setEventErrorHandler(EventErrorHandler h) { handler() = std::move(h); }

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    rt::RunGuard::setWatch(watchWindowRun);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (const EventErrorHandler& h = handler()) {
            // A failure of the report itself must not end the program either.
            try {
                h(receiver, error);
                // Returning here skips the stderr line; a report that throws falls through to it
                // with the first error's text.
                return false;
            } catch (const std::exception&) {
            }
        }
        std::fprintf(stderr, "ruvello: %s\n", error.what());
        return false;
    }
}

} // namespace ui
