// The OK button of the folder and item custom modes: which selected items count, and what a
// selection without a valid item becomes.
#include "dialogs/CDialogEx.h"
#include "CDialogExTestSupport.h"
#include "ui/widgets/ItemDialog.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

using namespace dialogtest;

namespace {

struct OkCase {
    const char* what;
    int mode;
    qint32 flags;                 // FlagsDialog
    std::vector<QStringList> oks; // the selection at each OK press
    bool stillUp;                 // the dialog is still up after the presses
    bool chosen;                  // the show's result
    QStringList expected;         // FileName's paths, relative to the folder ("." the folder)
    int baskets;                  // DialogAddBasketItem raised
};

} // namespace

TEST(CDialogExOkModes, OnlyValidItemsAreTaken)
{
    const std::vector<OkCase> cases = {
        {"folder mode, a file: the folder shown", 0x8000, 0, {{"a.txt"}}, false, true, {"."}, 0},
        {"folder mode, one folder", 0x8000, 0, {{"f1"}}, false, true, {"f1"}, 0},
        {"folder mode, two folders and a file", 0x8000, 0x200, {{"f1", "a.txt", "f2"}}, false, true, {"f1", "f2"}, 0},
        {"folder mode, all files: the folder shown", 0x8000, 0x200, {{"a.txt", "b.txt"}}, false, true, {"."}, 0},
        {"item mode refuses a folder", 0x9000, 0x200, {{"a.txt", "f1"}}, true, false, {}, 0},
        {"item mode, after a refusal a file", 0x9000, 0, {{"f1"}, {"b.txt"}}, false, true, {"b.txt"}, 0},
        {"folder basket drops the files", 0x3000, 0x200, {{"f1", "a.txt"}, {"f2", "f1"}}, true, true, {"f1", "f2"}, 2},
        {"folder basket, only a file: nothing", 0x3000, 0, {{"a.txt"}}, true, false, {}, 0},
    };
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.txt")));
    touch(dir.filePath(QStringLiteral("b.txt")));
    QDir(dir.path()).mkdir(QStringLiteral("f1"));
    QDir(dir.path()).mkdir(QStringLiteral("f2"));

    for (const OkCase& c : cases) {
        CDialogEx dlg;
        ASSERT_TRUE(dlg.Controls_SetCustomMode(c.mode)) << c.what;
        dlg.setFlagsDialog(c.flags);
        dlg.setInitDir(dir.path());
        int baskets = 0;
        QObject ctx; // ends the connection with the locals it writes
        QObject::connect(&dlg, &CDialogEx::DialogAddBasketItem, &ctx,
                         [&](std::shared_ptr<ui::ShellItemArray>, bool&) { ++baskets; });
        bool stillUp = false;
        whenDialogIsUp([&](QFileDialog* d) {
            for (const QStringList& names : c.oks) {
                selectFiles(d, names);
                acceptButton(d)->click();
            }
            stillUp = d->isVisible();
            if (!stillUp)
                return;
            if (auto* done = qobject_cast<QPushButton*>(dlg.IFileDialog()->control(int(0x80000000))))
                done->click(); // a basket ends with its own button
            else
                d->reject();
        });
        EXPECT_EQ(dlg.ShowOpen(nullptr, 1), c.chosen) << c.what;
        EXPECT_EQ(stillUp, c.stillUp) << c.what;
        EXPECT_EQ(baskets, c.baskets) << c.what;
        QStringList expected;
        for (const QString& name : c.expected)
            expected << QDir::cleanPath(dir.filePath(name));
        QStringList got = dlg.FileName().split(QChar(0), Qt::SkipEmptyParts);
        for (QString& path : got)
            path = QDir::cleanPath(path);
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString()) << c.what;
    }
}
