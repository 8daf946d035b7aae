// The program's windows belong to its menu entry: docks match the windows' class (X11's
// WM_CLASS, whose class Qt takes from the application name) to the entry's StartupWMClass, and
// the desktop file name (Wayland's app id) to the entry's id, to show them under the entry's name
// and icon.
#include "TestSupport.h"
#include "mainwindow/ProgramWindows.h"

#include <QDir>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(DesktopIdentity, TheProgramNamesItsMenuEntry)
{
    const QDir desktop(testsupport::sourcePath(QStringLiteral("desktop")));
    const QStringList entries = desktop.entryList({QStringLiteral("*.desktop")});
    ASSERT_EQ(entries.size(), 1);
    const auto value = [&](const char* key) { return testsupport::desktopEntryValue(desktop.filePath(entries[0]), QLatin1String(key)); };

    const QString name = QCoreApplication::applicationName(), desktopName = QGuiApplication::desktopFileName();
    ProgramWindows::nameForDesktop();
    EXPECT_EQ(QCoreApplication::applicationName(), value("StartupWMClass"));
    EXPECT_EQ(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), entries[0]);
    EXPECT_EQ(value("Icon"), QGuiApplication::desktopFileName());
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(desktopName);
}
