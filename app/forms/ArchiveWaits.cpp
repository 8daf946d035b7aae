/*
 * Turns the run time's wait signals into the lifetime of one cursor object.
 */
#include "ArchiveWaits.h"
#include "FormLook.h"

#include "runtime/BusyWait.h"

#include <optional>

namespace ArchiveWaits {

void install()
{
    // The static keeps the cursor between calls; a repeated true replaces it, so one false ends
    // it.
    rt::setDefaultWaitHandler([](bool waiting) {
        static std::optional<FormLook::WaitCursor> hourglass;
        if (waiting)
            hourglass.emplace();
        else
            hourglass.reset();
    });
}

} // namespace ArchiveWaits
