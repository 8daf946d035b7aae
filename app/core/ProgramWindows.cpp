/*
 * Hands mMain the callbacks that load, show and discard the start-up windows.
 */
#include "ProgramWindows.h"
#include "fConsense.h"
#include "fSplash.h"
#include "mdiForm3.h"

#include <QApplication>

namespace ProgramWindows {

mMain::StartupWindows startupWindows()
{
    mMain::StartupWindows w;
    // Allocated here and not kept: the later callbacks reach the window through
    // mdiForm3::instance().
    w.loadMainWindow = [] { return (new mdiForm3)->Form_Load(); };
    w.showNotice = [] {
        fConsense notice;
        notice.exec();
        return notice.bAccepted;
    };
    w.showSplash = [] {
        fSplash splash;
        splash.exec();
        splash.close(); // unloaded again, harmlessly
    };
    w.showMainWindow = [] {
        if (mdiForm3* m = mdiForm3::instance())
            m->showFromStartup();
    };
    // Start-up ended early: the main window goes without its closing sequence.
    w.discardMainWindow = [] { delete mdiForm3::instance(); };
    return w;
}

void install()
{
    // Otherwise Qt could quit when the notice or the splash closes as the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    mMain::setStartupWindows(startupWindows());
}

} // namespace ProgramWindows
