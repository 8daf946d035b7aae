// The draw export window on the whole shipped archive: from the click on "Cerca" (every wheel,
// every date) to the painted preview, and the export of that preview to a file; each against the
// same result made from the archive already in memory.
// Build a Release tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_fEstrattore [runs] [archive database, default the build's archive fixture]
#include "archive/fEstrattore.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forms/FormFactory.h"
#include "ArchiveInMemory.h"
#include "BenchSupport.h"
#include "BoxesAndLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    bench::quietOffscreen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(RUVELLO_ARCHIVE_DB_BENCH);
    gConnection = bench::openArchiveCopy(dir, source);
    if (!gConnection || !mPrecarica::PreloadRuoteAlias())
        return 1;
    coretest::Boxes boxes; // a box would stop the run: none is expected
    bench::ArchiveInMemory mem;
    if (!mem.load(source))
        return 1;

    auto* window = qobject_cast<fEstrattore*>(FormFactory::openForm(QStringLiteral("fEstrattore"), QStringLiteral("Estrattore")));
    if (!window)
        return 1;
    window->show();
    QApplication::processEvents();
    window->findChild<QCheckBox*>(QStringLiteral("chkTutte"))->click();
    auto* list = window->findChild<ctlList*>(QStringLiteral("lstRes"));
    auto* cerca = window->findChild<isButton*>(QStringLiteral("cmdCercaNumeri"));

    const double previewMs = bench::medianMs(runs, [&] {
        emit cerca->Click();
        while (window->searchRunning())
            QApplication::processEvents();
        window->repaint();
    });
    // The limit: the rows in the preview's order (newest date first, wheels ascending), as texts.
    std::vector<std::array<QString, 8>> limitRows;
    const double previewLimitMs = bench::medianMs(std::max(runs, 5), [&] {
        std::vector<const bench::DrawRow*> order;
        order.reserve(mem.rows.size());
        for (const bench::DrawRow& r : mem.rows)
            order.push_back(&r);
        std::stable_sort(order.begin(), order.end(), [](const bench::DrawRow* a, const bench::DrawRow* b) {
            return a->day != b->day ? a->day > b->day : a->wheel < b->wheel;
        });
        limitRows.assign(order.size(), {});
        for (size_t i = 0; i < order.size(); ++i) {
            const bench::DrawRow& r = *order[i];
            auto& row = limitRows[i];
            row[0] = QString::number(r.contest);
            row[1] = QDate::fromJulianDay(r.day).toString(QStringLiteral("dd/MM/yyyy"));
            for (int k = 0; k < 5; ++k)
                row[size_t(3 + k)] = QString::number(r.n[size_t(k)]);
        }
    });
    bool same = list->Rows() == int(limitRows.size());
    for (int r = 1; same && r <= list->Rows(); r += 997)
        same = list->cell(r, 3).text() == limitRows[size_t(r - 1)][1] && list->cell(r, 9).text() == limitRows[size_t(r - 1)][7];
    bench::printRatio("preview of the whole archive, every wheel", previewMs, previewLimitMs, same ? "same" : "DIFFERENT");
    std::printf("    %d rows listed\n", list->Rows());

    // The export of the preview (the five numbers, ";"), the save dialog left out.
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    const double exportMs = bench::medianMs(runs, [&] { window->writeExportFile(path); });
    const QString limitPath = dir.filePath(QStringLiteral("limit.txt"));
    const double exportLimitMs = bench::medianMs(std::max(runs, 5), [&] {
        QString text;
        text.reserve(int(limitRows.size()) * 18);
        for (const auto& row : limitRows) {
            for (int k = 3; k < 8; ++k) {
                text += row[size_t(k)];
                text += k < 7 ? QStringLiteral(";") : QStringLiteral("\r\n");
            }
        }
        QFile f(limitPath);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    });
    QFile a(path), b(limitPath);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    const QByteArray written = a.readAll();
    bench::printRatio("export of the whole preview to a file", exportMs, exportLimitMs,
                      written == b.readAll() ? "same" : "DIFFERENT");
    std::printf("    %lld bytes written; message boxes shown: %zu\n", qlonglong(written.size()), boxes.count());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
