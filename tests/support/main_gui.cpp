#include "ui/Application.h"
#include "ui/DesktopServices.h"
#include "ui/ProgramStyle.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The program's application object, so that errors escaping a handler are caught as in the program.
    ui::Application app(argc, argv);
    // The program's style and fonts, so that windows look and measure as the program shows them.
    ui::installProgramStyle();
    // Boxes and the desktop's opener as the program has them; tests script them where they ask.
    ui::installDesktopServices();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
