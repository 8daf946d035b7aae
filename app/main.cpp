#include "mainwindow/ProgramWindows.h"
#include "core/mMain.h"
#include "runtime/Memory.h"

#include <QApplication>

int main(int argc, char** argv)
{
    rt::keepFreedMemory();
    QApplication app(argc, argv);
    ProgramWindows::install();
    return mMain::Run();
}
