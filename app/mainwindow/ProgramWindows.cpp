#include "ProgramWindows.h"
#include "update/ArchiveUpdate.h"
#include "update/ProgramUpdateCheck.h"
#include "update/UpdateSettings.h"
#include "core/SysParam.h"
#include "fConsense.h"
#include "fSplash.h"
#include "forms/mFuncApp.h"
#include "core/mMain.h"
#include "core/ProgramPlaces.h"
#include "mdiForm3.h"
#include "controls/ControlsAccessibility.h"
#include "forms/ArchiveWaits.h"
#include "forms/FormFactory.h"
#include "forms/mFunctionsWindows.h"

#include "BuildSettings.h"
#include "ui/desktop/DesktopServices.h"
#include "ui/style/ProgramStyle.h"
#include "ui/desktop/QtTexts.h"

#include <QApplication>
#include <memory>

namespace ProgramWindows {

namespace {
void statusLine(const QString& text, const QString& iconKey)
{
    mFuncApp::StBarMessage(text, iconKey.isEmpty() ? std::nullopt : std::optional<QString>(iconKey));
}

// The archive update of "Aggiorna estr.". A click while it runs goes to the running one (which
// ignores it); otherwise a fresh one is made on the program's connector. The click that started
// the run releases it when the run has returned, so it holds the connector no longer than the
// run (the closing sequence must be able to release the connector).
std::unique_ptr<ArchiveUpdate>& archiveUpdate()
{
    static std::unique_ptr<ArchiveUpdate> update;
    return update;
}

mdiForm3::Hooks mainWindowHooks()
{
    mdiForm3::Hooks h;
    h.archiveUpdate = [](mdiForm3&) {
        std::unique_ptr<ArchiveUpdate>& update = archiveUpdate();
        if (!update || !update->isRunning())
            update = std::make_unique<ArchiveUpdate>(gConnection, mMain::programPlaces().downloads, statusLine);
        update->cmdUpdate_Click();
        if (update && !update->isRunning())
            update.reset();
    };
    h.stopArchiveUpdate = [](mdiForm3&) {
        if (const std::unique_ptr<ArchiveUpdate>& update = archiveUpdate())
            update->requestStop();
    };
    h.updateCheck = [](mdiForm3&) {
        return ProgramUpdateCheck(statusLine).run(SysParam.filePath) != ProgramUpdateCheck::Outcome::InstallerStarted;
    };
    return h;
}
} // namespace

mMain::StartupWindows startupWindows()
{
    mMain::StartupWindows w;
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
    w.unloadWindows = [] {
        for (QWidget* form : mFunctions::loadedForms())
            delete form;
    };
    return w;
}

void resetWindowState()
{
    for (QWidget* form : mFunctions::loadedForms())
        delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    archiveUpdate().reset();
    FormFactory::resetMakers();
    mdiForm3::setHooks({});
    gClosing = false;
    resetUpdateSettings();
    mMain::resetProgramState();
}

void nameForDesktop()
{
    QCoreApplication::setApplicationName(QStringLiteral("ruvello"));
    QGuiApplication::setDesktopFileName(QStringLiteral(RUVELLO_APP_ID));
}

bool installQtTranslation() { return ui::installItalianQtTexts(); }

void install()
{
    installQtTranslation();
    ui::installProgramStyle();
    installControlsAccessibility();
    ui::installDesktopServices();
    ArchiveWaits::install();
    mFunctions::TrapEventErrors();
    QApplication::setQuitOnLastWindowClosed(false);
    mMain::setStartupWindows(startupWindows());
    mdiForm3::setHooks(mainWindowHooks());
}

} // namespace ProgramWindows
