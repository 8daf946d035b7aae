#include "mainwindow/ProgramWindows.h"
#include "core/mMain.h"
#include "runtime/Memory.h"
#include "ui/Application.h"

int main(int argc, char** argv)
{
    rt::keepFreedMemory();
    ui::Application app(argc, argv);
    ProgramWindows::install();
    return mMain::Run();
}
