// The draw export window writing the whole archive (every wheel, every date, the five numbers)
// with a long separator: the bytes written against the same file made from the archive already in
// memory (size and SHA-256), the time of both, and the process's peak resident memory, which must
// stay below 200 MiB whatever the separator's length.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_export_long_separator [separator length, default 4096 (32767 writes about 11 GB)]
//                                   [archive database, default the build's archive fixture]
#include "archive/fEstrattore.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/mMain.h"
#include "forms/FormFactory.h"
#include "ArchiveInMemory.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double kBoundMiB = 200;

double peakMiB() { return double(bench::statusKiB("VmHWM")) / 1024.0; }

QByteArray sha256Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

} // namespace

int main(int argc, char** argv)
{
    bench::quietOffscreen();
    QApplication app(argc, argv);
    const int length = argc > 1 ? std::clamp(atoi(argv[1]), 1, 32767) : 4096;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    int boxes = 0; // a box would mean a failure: none is expected
    if (!bench::openProgramArchive(dir, source, boxes))
        return 1;

    auto* window = qobject_cast<fEstrattore*>(FormFactory::openForm(QStringLiteral("fEstrattore"), QStringLiteral("Estrattore")));
    if (!window)
        return 1;
    window->show();
    QApplication::processEvents();
    window->findChild<QCheckBox*>(QStringLiteral("chkTutte"))->click();
    emit window->findChild<isButton*>(QStringLiteral("cmdCercaNumeri"))->Click();
    while (window->searchRunning())
        QApplication::processEvents();
    const int rows = window->findChild<ctlList*>(QStringLiteral("lstRes"))->Rows();

    // Dashes with one non-ASCII character in the middle, so the line is not plain ASCII.
    QString sep(length, u'-');
    sep[length / 2] = QChar(0x20AC);
    window->findChild<QLineEdit*>(QStringLiteral("txtSep"))->setText(sep);
    const double peakBefore = peakMiB();

    const QString path = dir.filePath(QStringLiteral("export.txt"));
    bool written = false;
    const double exportMs = bench::medianMs(1, [&] { written = window->writeExportFile(path); }, {}, false);
    const double peakAfter = peakMiB();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The limit: the same lines from the archive in memory, in the preview's order (newest date
    // first, wheels ascending), written through the C library.
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;
    const QString limitPath = dir.filePath(QStringLiteral("limit.txt"));
    const double limitMs = bench::medianMs(1, [&] {
        std::vector<const bench::DrawRow*> order;
        order.reserve(mem.rows.size());
        for (const bench::DrawRow& r : mem.rows)
            order.push_back(&r);
        std::stable_sort(order.begin(), order.end(), [](const bench::DrawRow* a, const bench::DrawRow* b) {
            return a->day != b->day ? a->day > b->day : a->wheel < b->wheel;
        });
        const QByteArray sepBytes = sep.toUtf8();
        std::FILE* f = std::fopen(QFile::encodeName(limitPath).constData(), "wb");
        if (!f)
            return;
        for (const bench::DrawRow* r : order) {
            for (int k = 0; k < 5; ++k) {
                if (k > 0)
                    std::fwrite(sepBytes.constData(), 1, size_t(sepBytes.size()), f);
                std::fprintf(f, "%d", r->n[size_t(k)]);
            }
            std::fwrite("\r\n", 1, 2, f);
        }
        std::fclose(f);
    }, {}, false);

    const qint64 size = QFileInfo(path).size();
    const bool same = written && size == QFileInfo(limitPath).size() && sha256Of(path) == sha256Of(limitPath);
    bench::printRatio("export of the whole archive, long separator", exportMs, limitMs, same ? "same" : "DIFFERENT");
    std::printf("    separator %d characters, %d rows, %lld bytes written; message boxes shown: %d\n", length, rows,
                qlonglong(size), boxes);
    std::printf("    peak resident memory %.1f MiB before the export, %.1f MiB after it (bound %.0f MiB): %s\n",
                peakBefore, peakAfter, kBoundMiB, peakAfter < kBoundMiB ? "within" : "ABOVE");
    return same && peakAfter < kBoundMiB && boxes == 0 ? 0 : 1;
}
