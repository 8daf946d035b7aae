#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

// The program-wide settings record, filled at start-up and read by every window.
// Colours are 0x00BBGGRR values.
struct SysParamRecord {
    int dbType = 0;
    QString appPath; // "[app.path]" of the settings for what ships (data.bin, the help): ProgramPlaces::shipped
    QString dataPath; // the folder of the user's database (mMain::dataFolder)
    QString dbFileName;
    QString connectionString;
    QString httpUpdate;
    QString httpRoot;
    QString filePath;
    QString fileName;
    QString fileExt;
    QString proxyServer;
    QString userProxy;
    QString pwdProxy;
    bool usaProxy = false;
    short proxyPort = 0;
    bool updateSoftware = false;
    // The main window's image lists and status line, bound when the main window loads.
    QPointer<QObject> imgLittle2;
    QPointer<QObject> imgBig2;
    int gridColorRow1 = 0;
    int gridColorRow2 = 0;
    int lblForeColor = 0;
    int lblBgColor = 0;
    int txtForeColor = 0;
    int txtBgColor = 0;
    QPointer<QObject> capStatBar;
    std::array<int, 11> BgFavorevole{};  // entries 1 to 10
    std::array<int, 11> FntFavorevole{}; // entries 1 to 10
    QString productTitle;
    QString versionText;
    QString helpFile;
    bool consense = false;
};

extern SysParamRecord SysParam;
