#pragma once
// Shared by the hand-run benchmarks: the median of several runs, and a private copy of the archive.
#include "connector/cConnectionDB.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/LogFolders.h"
#include "runtime/Memory.h"
#include "runtime/MessageService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Every benchmark runs with the memory setting of the program.
inline const bool kProgramMemory = (rt::keepFreedMemory(), true);

// A memory figure of the process in KiB: "VmHWM" (peak since the last reset) or "VmRSS".
inline long statusKiB(const std::string& key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ':', 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Runs `setup` (not timed) then `body` (timed) `runs` times; with `warm` one untimed run first
// warms the page cache and the statement cache.
inline double medianMs(int runs, const std::function<void()>& body, const std::function<void()>& setup = {}, bool warm = true)
{
    if (warm) {
        if (setup)
            setup();
        body();
    }
    std::vector<double> ms;
    for (int i = 0; i < std::max(1, runs); ++i) {
        if (setup)
            setup();
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Copies the archive database into `dir` (the benchmarks may write), sends the log files there and
// opens a connector on the copy. Null (with a message) when that fails.
inline std::shared_ptr<cConnectionDB> openArchiveCopy(const QTemporaryDir& dir, const QString& source)
{
    const QString db = dir.filePath(QStringLiteral("data.bin"));
    if (!QFile::copy(source, db)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return nullptr;
    }
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const char* log : {"Err.log", "ErrTessaro.log", "ErrConnector.log"})
        rt::setLogFolderOverride(QString::fromLatin1(log), dir.path());
    auto cn = std::make_shared<cConnectionDB>();
    cn->setConnectionString(QStringLiteral("DRIVER=SQLite3 ODBC Driver;Database=") + db
                            + QStringLiteral(";LongNames=0;Timeout=1000;NoTXN=0;SyncPragma=NORMAL;StepAPI=0;"));
    if (!cn->connectionOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(db));
        return nullptr;
    }
    return cn;
}

// Window benchmarks run offscreen unless told otherwise; the offscreen platform's warning at every
// window raised is left out, the figures are what matters.
inline void quietOffscreen()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.contains(QStringLiteral("does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The program's connector on a copy of the archive in `dir`, its wheel table loaded, and every
// message box answered and counted in `boxes`. False (with a message) when that fails.
inline bool openProgramArchive(const QTemporaryDir& dir, const QString& source, int& boxes)
{
    gConnection = openArchiveCopy(dir, source);
    if (!gConnection)
        return false;
    rt::setBoxHandler([&boxes](const rt::BoxRequest&) {
        ++boxes;
        return rt::BoxAnswer::Ok;
    });
    if (!mPrecarica::PreloadRuoteAlias()) {
        std::fprintf(stderr, "cannot load the wheel table\n");
        return false;
    }
    return true;
}

} // namespace bench
