// Resident memory of the program with the nine analysis windows opened once from their launchers'
// form names and tags, shown and painted offscreen, with no analysis run: the memory of the
// process with the archive open, what the main window adds, then what each window adds as it
// opens, in the order of the main window's buttons. No window reads the archive here, so there is no in-memory limit.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_idle_windows [archive database, default the build's archive fixture]
#include "BenchSupport.h"
#include "forms/FormFactory.h"
#include "mainwindow/mdiForm3.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    bench::quietOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    int boxes = 0;
    if (!bench::openProgramArchive(dir, source, boxes))
        return 1;
    QApplication::processEvents();
    auto rssMiB = [] { return double(bench::statusKiB("VmRSS")) / 1024.0; };
    const double start = rssMiB();
    std::printf("%-14s %8s %10s\n", "window", "adds", "RSS");
    std::printf("%-14s %8s %7.1f MiB\n", "(archive open)", "", start);
    const char* const windows[][2] = {
        {"fMaster", "Storico"},       {"fFrequenza", "Frequenze"}, {"fSistemi", "Sistemi"},
        {"frmCirrato", "Cirrato numbers"}, {"fAI2", "Intelligenza Artificiale"}, {"fDistanze", "Distanze"},
        {"frmAmbiTerni", "AmbiTerni"}, {"fMarkov", "markovchain"}, {"fEstrattore", "Estrattore"},
    };
    // The main window, with no program-update check.
    mdiForm3::setHooks({.updateCheck = [](mdiForm3&) { return true; }});
    auto* main = new mdiForm3;
    if (!main->Form_Load())
        return 1;
    main->show();
    main->repaint();
    QApplication::processEvents();
    double before = rssMiB();
    std::printf("%-14s %+7.1f %7.1f MiB\n", "mdiForm3", before - start, before);
    for (const auto& w : windows) {
        QWidget* window = FormFactory::openForm(QString::fromLatin1(w[0]), QString::fromLatin1(w[1]));
        if (!window) {
            std::fprintf(stderr, "no window %s\n", w[0]);
            return 1;
        }
        window->repaint();
        QApplication::processEvents();
        const double now = rssMiB();
        std::printf("%-14s %+7.1f %7.1f MiB\n", w[0], now - before, now);
        std::fflush(stdout);
        before = now;
    }
    std::printf("\nthe nine windows open, no analysis run: RSS %.1f MiB (aim <= 90 MiB), %.1f MiB above the archive open%s\n",
                before, before - start, boxes ? "  (a message box was shown)" : "");
    return boxes ? 1 : 0;
}
