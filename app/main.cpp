#include "mainwindow/ProgramWindows.h"
#include "core/mMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProgramWindows::install();
    return mMain::Run();
}
