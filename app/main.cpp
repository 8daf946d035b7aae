#include "mainwindow/ProgramWindows.h"
#include "core/mMain.h"
#include "runtime/Memory.h"
#include "ui/desktop/Application.h"

#include <cstdio>

int main(int argc, char** argv)
{
    rt::keepFreedMemory();
    // The windowing system would abort the process: say what is missing instead.
    if (mMain::displayMissing(argc, argv)) {
        std::fputs(mMain::noDisplayLine().constData(), stderr);
        return mMain::ExitNoDisplay;
    }
    ProgramWindows::nameForDesktop();
    ui::Application app(argc, argv);
    ProgramWindows::install();
    return mMain::Run();
}
