// Nothing on the clipboard, pasted into the analysis windows' text panes.
#include "PasteIntoPanes.h"
#include "WindowTestSupport.h"

namespace {

class AnalysisPanes : public windowtest::ArchiveCopyTest<QWidget> {};

TEST_F(AnalysisPanes, AnEmptyClipboardPastesNothing)
{
    const char* const windows[][2] = {
        {"fSistemi", "Sistemi"}, {"fDistanze", "Distanze"}, {"frmAmbiTerni", "AmbiTerni"}}; // form, tag
    for (const auto& w : windows) {
        SCOPED_TRACE(w[0]);
        pastetest::expectPanesIgnoreAnEmptyClipboard(openForm(QString::fromLatin1(w[0]), QString::fromLatin1(w[1])));
        if (window)
            window->close();
        EXPECT_TRUE(windowGone());
    }
}

} // namespace
