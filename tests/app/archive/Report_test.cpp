// The statistics report written after a search, and its spill file.
#include "ArchiveTestSupport.h"
#include "HookScopes.h"
#include "runtime/Numbers.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cmath>

using namespace archivetest;

namespace {

double choose(int n, int k)
{
    if (k < 0 || n < k)
        return 0;
    double r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

// The temporary folder of the test.
struct TempHere {
    QTemporaryDir dir;
    QByteArray old = qgetenv("TMPDIR");
    TempHere() { qputenv("TMPDIR", QFile::encodeName(dir.path())); }
    ~TempHere()
    {
        if (old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
    }
};

class Report : public ArchiveWindowTest {
protected:
    QString pane()
    {
        // The pane shows what the report wrote.
        QString shown = window->reportText();
        EXPECT_EQ(at<QPlainTextEdit>("txtStatistiche")->toPlainText(), shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return window->reportText();
    }
};

} // namespace

TEST_F(Report, GeneralBlockEqualsTheArchiveText)
{
    ASSERT_TRUE(open());
    const QDate from(2020, 1, 1), to(2024, 12, 31);
    searchFor(QStringLiteral("1,2,3"), 2, {QStringLiteral("BA")}, QStringLiteral("01/01/2020"),
              QStringLiteral("31/12/2024"));

    // Rows of BA with two or more of the numbers, and every draw date of the period.
    std::array<int, 6> c{};
    std::set<QDate> dates, hitDates;
    for (const Row& r : archiveRows()) {
        if (r.date < from || r.date > to)
            continue;
        dates.insert(r.date);
        if (r.wheel != QLatin1String("BA"))
            continue;
        int hits = 0;
        for (int n : r.numbers)
            hits += (n >= 1 && n <= 3) ? 1 : 0;
        if (hits >= 2) {
            ++c[size_t(hits)];
            hitDates.insert(r.date);
        }
    }
    const int ambate = 2 * c[2] + 3 * c[3], ambi = c[2] + 3 * c[3], terni = c[3];
    const double q = (choose(87, 5) + choose(3, 1) * choose(87, 4)) / choose(90, 5);
    const double theory = (1 - q) * 100;
    const double effective = double(hitDates.size()) / double(dates.size()) * 100;
    const QString crlf = QStringLiteral("\r\n");
    const QString expected =
        QStringLiteral("PROBABILITA' TEORICA:") + crlf + QStringLiteral("Combinazione: 2") + crlf +
        QStringLiteral("Numeri: 1,2,3") + crlf + QStringLiteral("Ruote: BA") + crlf +
        QStringLiteral("Probabilità teorica: ") + rt::numberText(theory) + QStringLiteral(" %") + crlf +
        QStringLiteral("Uscita media teorica in N. ") + rt::numberText(100 / theory) + QStringLiteral(" estrazioni") +
        crlf + crlf + QStringLiteral("PROBABILITA' EFFETTIVA:") + crlf + QStringLiteral("Probabilità effettiva con 2 numeri: ") +
        rt::numberText(effective) + QStringLiteral(" %") + crlf + QStringLiteral("Uscita media effettiva in N. ") +
        rt::numberText(100 / effective) + QStringLiteral(" estrazioni") + crlf +
        QStringLiteral("Combinazioni trovate: %1").arg(ambate + ambi + terni) + crlf +
        QStringLiteral("Ambate: %1").arg(ambate) + crlf + QStringLiteral("Ambi: %1").arg(ambi) + crlf +
        QStringLiteral("Terni: %1").arg(terni) + crlf + QStringLiteral("Quaterne: 0") + crlf +
        QStringLiteral("Cinquine: 0") + crlf + crlf;
    ASSERT_GT(hitDates.size(), 0u);
    const QString text = pane();
    EXPECT_EQ(text.left(expected.size()), expected);
    // The distance block follows: its last outing is the newest listed date.
    const QString newest = hitDates.rbegin()->toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(text.contains(QStringLiteral("DISTANZE:\r\nData ultima uscita: ") + newest + crlf));
    EXPECT_TRUE(text.contains(QStringLiteral("N.\tULT.SORT.\tPREC.SORT.\tDIFF(gg)\tDIST.\tRUOTA\tCOMB.\r\n\r\n")));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Report, NoReportWithoutTheAdvancedSearchAndANeverDrawnSetSaysSo)
{
    ASSERT_TRUE(open());
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2024"));
    search();
    EXPECT_EQ(pane(), QString());

    // Five numbers as a Cinquina on one wheel in one week: never came out.
    searchFor(QStringLiteral("1,2,3,4,5"), 5, {QStringLiteral("BA")}, QStringLiteral("01/01/2024"),
              QStringLiteral("07/01/2024"));
    EXPECT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Trovate 0 estrazioni"));
    EXPECT_TRUE(pane().contains(QStringLiteral("DISTANZE:\r\nLa combinazione selezionata non è mai uscita.\r\n\r\n")));
    EXPECT_FALSE(pane().contains(QStringLiteral("Uscita media effettiva")));
}

TEST_F(Report, ManyOutingsAskAndALongReportGoesToAFile)
{
    TempHere temp;
    testsupport::ShellScope shell;
    ASSERT_TRUE(open());
    // Number 1 as an Estratto on every wheel over the whole archive: thousands of outings.
    boxes.answer = rt::BoxAnswer::No;
    searchFor(QStringLiteral("1"), 1, {}, at<QLineEdit>("dtpDa")->text(), at<QLineEdit>("dtpA")->text());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).startsWith(QStringLiteral("Trovati ")));
    EXPECT_TRUE(boxes.text(0).endsWith(
        QStringLiteral(" record.\r\nPer rappresentarli tutti sarà necessario esportarli in un file di testo.\r\nSI=Esporta, NO=Interrompi")));
    // The cut report stays in the pane unless, with the general block, it passes the pane's limit.
    const QString cut = shell.opened.isEmpty() ? pane()
                                               : QString::fromUtf8(testsupport::readAll(shell.opened.front().toLocalFile()));
    const int distances = int(cut.size() - cut.indexOf(QStringLiteral("DISTANZE:")));
    // Rows stop at the first one that reaches 65,000 characters (the pane adds its CR LF).
    EXPECT_GE(distances, 65000 + 2);
    EXPECT_LT(distances, 65000 + 200);

    // Yes: the whole report is too long for the pane and opens from a temporary file.
    boxes.shown.clear();
    boxes.answer = rt::BoxAnswer::Yes;
    shell.opened.clear();
    searchFor(QStringLiteral("1"), 1, {}, at<QLineEdit>("dtpDa")->text(), at<QLineEdit>("dtpA")->text());
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_EQ(shell.opened.size(), 1);
    const QString path = shell.opened.front().toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(temp.dir.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("tmp")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".TXT")));
    const QString general = pane();
    EXPECT_TRUE(general.startsWith(QStringLiteral("PROBABILITA' TEORICA:")));
    EXPECT_FALSE(general.contains(QStringLiteral("DISTANZE:")));
    const QString spilled = QString::fromUtf8(testsupport::readAll(path));
    EXPECT_TRUE(spilled.startsWith(general));
    EXPECT_TRUE(spilled.endsWith(QStringLiteral("\r\n")));
    EXPECT_GT(spilled.size(), 65535);
}
