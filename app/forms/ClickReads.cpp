#include "ClickReads.h"
#include "WindowKit.h"
#include "core/mMain.h"

#include "runtime/RunGuard.h"
#include "runtime/Variant.h"

namespace ClickReads {

bool readOneState(QObject* window, const std::function<void()>& read, const std::function<void()>& putBack)
{
    // A guard of the click's own: a run of the window that yielded to this click goes on as it
    // was, and this click's tries are not part of its try.
    rt::RunGuard guard(window);
    rt::RunGuard::Run run = guard.start();
    return WindowKit::readOneState(run, read, putBack);
}

std::optional<ArchiveRange> archiveRange()
{
    Variant first, last;
    bool asked = true;
    const bool read = WindowKit::readOrSayWhy([&] {
        try {
            mMain::GetStoricoDateRange(first, last);
        } catch (const std::exception&) {
            asked = false; // no database: the boxes stay as they are
        }
    });
    if (!read || !asked)
        return std::nullopt;
    return ArchiveRange{first.toText(), last.toText()};
}

} // namespace ClickReads
