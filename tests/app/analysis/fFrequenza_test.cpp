// The frequency window and its grid: opening, the four analyses on the real archive, the ranked
// cells and their list, sorting, the period presets, one load at a time.
#include "fFrequenzaTestSupport.h"
#include "HookScopes.h"
#include "runtime/Clock.h"
#include "ui/look/Twips.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace frequenzatest;
using windowtest::click;
using windowtest::part;

namespace {

// Works through the main window, with no frequency window opened beforehand; the tests of
// FrequencyWindow open theirs on a copy of the whole archive.
class FrequencyLaunch : public windowtest::WindowTest {};
class FrequencyWindow : public FrequencyWindowTest {};

// Relies on archiveRows() running from the oldest date to the newest, as the period presets do
// when they take front() for the first draw.
QDate lastDraw() { return archiveRows().back().date; }

} // namespace

TEST_F(FrequencyLaunch, FrequenzaOpensItOnceAndChiudiFinestreClosesIt)
{
    loadMain();
    emit part<isButton>(main, "cmdFrequenze")->Click();
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fFrequenza"));
    ASSERT_TRUE(w);
    auto* f = qobject_cast<fFrequenza*>(w);
    ASSERT_TRUE(f);
    EXPECT_TRUE(windowtest::waitFor([&] { return !f->loadRunning(); }));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("Frequenze"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Frequenza"));
    emit part<isButton>(main, "cmdFrequenze")->Click();
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);

    for (const char* name : {"Splitter1", "picFrequenza", "ctlFrequenze", "grdFrequenze", "picCmd", "picFilter",
                             "capDal", "dtpDa", "capAl", "dtpA", "capPeriodo", "cmbElapsedTime", "PicFrq",
                             "Caption1", "optFrqFilter0", "optFrqFilter1", "optFrqFilter2", "optFrqFilter3",
                             "lstTopTen", "piccmd1", "cmdCercaNumeri", "cmdHelp"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_EQ(part<isButton>(w, "cmdCercaNumeri")->Caption(), QStringLiteral("Elabora"));
    EXPECT_EQ(part<Caption>(w, "capPeriodo")->caption(), QStringLiteral("Nel periodo"));
    EXPECT_EQ(part<QRadioButton>(w, "optFrqFilter3")->text(), QStringLiteral("Tabellone analitico"));

    emit part<isButton>(main, "cmdCloseAll")->Click();
    // Closing leaves the window's deletion pending; the pointer turns null once the deferred
    // deletes have run.
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(mFunctions::loadedForms().size(), 1);
}

TEST_F(FrequencyWindow, OpensOnTheLatenessOfTheLastYear)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(at<QRadioButton>("optFrqFilter2")->isChecked());
    // Option n stands for kind n + 1, so option 2 is kind 3, the lateness.
    EXPECT_EQ(window->analysisKind(), 3);
    EXPECT_EQ(at<QComboBox>("cmbElapsedTime")->currentText(), QStringLiteral("1 anno"));
    // The year is counted back from the last draw in the archive, not from today.
    const QDate from = lastDraw().addDays(-365);
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(from));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(lastDraw()));
    checkGrid(expected(3, from, lastDraw()), "opening");

    ctlList* list = at<ctlList>("lstTopTen");
    EXPECT_EQ(list->ColumnHeader(2), QStringLiteral("RIT."));
    EXPECT_EQ(list->ColumnHeader(3), QStringLiteral("RUOTA"));
    EXPECT_EQ(list->ColumnHeader(4), QStringLiteral("NUMERO"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->Rows(), at<ctlFrequenze>("ctlFrequenze")->GetTopTenList()->size());
    ASSERT_GT(list->Rows(), 0);
    for (int r = 2; r <= list->Rows(); ++r)
        EXPECT_GE(list->cell(r - 1, 2).text().toInt(), list->cell(r, 2).text().toInt());
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
}

TEST_F(FrequencyWindow, AnalysesEqualTheArchiveText)
{
    ASSERT_TRUE(open());
    struct Period {
        const char* what;
        QDate from, to;
    };
    const Period periods[] = {
        {"whole archive", archiveRows().front().date, lastDraw()},
        {"2024", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"wartime", QDate(1943, 1, 1), QDate(1946, 12, 31)},
        {"1990-1994 without RN", QDate(1990, 1, 1), QDate(1994, 12, 31)},
    };
    const char* headers[] = {"SORT.", "FREQ.", "RIT."};
    int sharedRanks = 0;
    for (const Period& p : periods) {
        for (int kind = 1; kind <= 3; ++kind) {
            const std::string what = std::string(p.what) + ", kind " + std::to_string(kind);
            load(kind - 1, p.from, p.to);
            const Expected e = expected(kind, p.from, p.to);
            checkGrid(e, what);
            // The list beside the grid: one row per ranked cell, its value, wheel and number.
            ctlList* list = at<ctlList>("lstTopTen");
            EXPECT_EQ(list->ColumnHeader(2), QString::fromLatin1(headers[kind - 1])) << what;
            const QStringList entries = e.entries();
            ASSERT_EQ(list->Rows(), entries.size()) << what;
            // Multisets compare the rows without their order, because the list is sorted by value
            // while the expectation runs by number and wheel. A row listed twice would still show
            // up as a difference.
            std::multiset<QString> listed, wanted;
            for (int r = 1; r <= list->Rows(); ++r)
                listed.insert(list->cell(r, 3).text() + u'/' + list->cell(r, 4).text() + u'/' + list->cell(r, 2).text());
            for (int n = 1; n <= 90; ++n)
                for (int w = 1; w <= 11; ++w)
                    if (const int rank = e.rank[size_t(w)][size_t(n)]) {
                        wanted.insert(kWheels[size_t(w)] + u'/' + QString::number(n) + u'/' +
                                      e.text[size_t(w)][size_t(n)]);
                        // Counts rank 1 over all twelve analyses, four periods by three kinds.
                        // With a single top cell in each the sum would be at most 12, so more than
                        // that proves a tie in at least one.
                        sharedRanks += rank == 1 ? 1 : 0;
                    }
            EXPECT_EQ(listed, wanted) << what;
        }
    }
    // Ties happen on the real archive: rank 1 is held by more cells than analyses were run.
    EXPECT_GT(sharedRanks, 12);
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
}

TEST_F(FrequencyWindow, PercentagesSortAsText)
{
    ASSERT_TRUE(open());
    // A month: one outing is 7,69 %, two 15,38 %, so the texts mix one and two whole digits.
    const QDate from(2025, 1, 1), to(2025, 1, 31);
    load(1, from, to);
    checkGrid(expected(2, from, to), "January 2025 percentages");
    auto before = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) <= 0; };
    auto number = [](const QString& t) { return rt::strictNumber(t); };
    ctlFrequenze* ctl = at<ctlFrequenze>("ctlFrequenze");
    ctl->grdFrequenze_ColumnClick(2);
    ui::GridModel* g = grid();
    // Counts the places where the sorted texts step down in value, such as 15,38 followed by 7,69;
    // a numeric sort would have none.
    int numericDrops = 0;
    for (int r = 2; r <= 90; ++r) {
        EXPECT_TRUE(before(g->cellText(r - 1, 2), g->cellText(r, 2))) << r;
        numericDrops += number(g->cellText(r - 1, 2)) > number(g->cellText(r, 2)) ? 1 : 0;
    }
    EXPECT_GT(numericDrops, 0) << "a text sort, not a numeric one";

    ctlList* list = at<ctlList>("lstTopTen");
    EXPECT_EQ(list->ColumnHeader(2), QStringLiteral("FREQ."));
    ASSERT_GT(list->Rows(), 1);
    // The list beside the grid runs the other way, descending, and by text too, so a 7,69 stands
    // above a 15,38.
    for (int r = 2; r <= list->Rows(); ++r)
        EXPECT_TRUE(before(list->cell(r, 2).text(), list->cell(r - 1, 2).text())) << r;
    // A list header click sorts only the value column, and alternates starting ascending.
    const QString first = list->cell(1, 3).text() + list->cell(1, 4).text();
    // Wheel and number of the first row identify it, and clicks on their own columns must leave it
    // in place.
    emit list->ColumnClick(3);
    emit list->ColumnClick(4);
    EXPECT_EQ(list->cell(1, 3).text() + list->cell(1, 4).text(), first);
    emit list->ColumnClick(2);
    for (int r = 2; r <= list->Rows(); ++r)
        EXPECT_TRUE(before(list->cell(r - 1, 2).text(), list->cell(r, 2).text())) << r;
    emit list->ColumnClick(2);
    EXPECT_TRUE(before(list->cell(list->Rows(), 2).text(), list->cell(1, 2).text()));
}

TEST_F(FrequencyWindow, TheBoardCoversTheLast730DaysBeforeToday)
{
    const QDate today(2026, 1, 20);
    // The clock is fixed before the window opens, since the board counts its days back from today
    // rather than from the last draw. 730 days before 20 January 2026 is 21 January 2024.
    rt::FixedClock clock(QDateTime(today, QTime(10, 0)));
    ASSERT_TRUE(open());
    const QString before = grid()->cellText(1, 2);
    click(at<QRadioButton>("optFrqFilter3"));
    EXPECT_EQ(window->analysisKind(), 4);
    // The board takes no period, so the period's fields are disabled, and it ranks nothing, so the
    // list beside it disappears.
    EXPECT_FALSE(at<QLineEdit>("dtpDa")->isEnabled());
    EXPECT_FALSE(at<QComboBox>("cmbElapsedTime")->isEnabled());
    EXPECT_FALSE(at<Caption>("capDal")->enabled());
    EXPECT_FALSE(at<ctlList>("lstTopTen")->isVisible());
    EXPECT_EQ(grid()->cellText(1, 2), before) << "choosing leaves the grid alone";

    // The board reads no period: not even a text that is no date holds it back.
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("ieri"));
    emit at<isButton>("cmdCercaNumeri")->Click();
    ASSERT_TRUE(windowtest::waitFor([this] { return !window->loadRunning(); }));
    const auto board = expectedBoard(today.addDays(-730));
    ui::GridModel* g = grid();
    EXPECT_EQ(g->column(1).header, QStringLiteral("RIT."));
    // The board has a row per lateness that occurs, not one per number, so the row count itself
    // depends on the draws.
    ASSERT_EQ(size_t(g->rows()), board.size());
    ASSERT_GT(board.size(), 10u);
    for (int r = 1; r <= g->rows(); ++r) {
        EXPECT_EQ(g->cellBackColor(r, 1), 12030741);
        for (int c = 1; c <= 12; ++c)
            ASSERT_EQ(g->cellText(r, c), board[size_t(r - 1)][size_t(c - 1)]) << "row " << r << " column " << c;
    }
    EXPECT_FALSE(at<ctlFrequenze>("ctlFrequenze")->GetTopTenList().has_value());
    EXPECT_EQ(at<ctlList>("lstTopTen")->Rows(), 0);

    // "RIT." sorts the rows by lateness; "BA" sorts nothing and selects its first cell.
    ctlFrequenze* ctl = at<ctlFrequenze>("ctlFrequenze");
    const QString firstBA = g->cellText(1, 2);
    ctl->grdFrequenze_ColumnClick(2);
    EXPECT_EQ(g->cellText(1, 2), firstBA);
    EXPECT_TRUE(ctl->grid()->cellSelected(1, 2));
    // The board loads with the highest lateness on top; the first click on this column brings 0,
    // the newest draw, to the first row.
    ctl->grdFrequenze_ColumnClick(1);
    EXPECT_EQ(g->cellText(1, 1), QStringLiteral("0"));

    // Two years after the last draw the board has its headers and no rows.
    rt::FixedClock later(QDateTime(lastDraw().addDays(800), QTime(10, 0)));
    // The second clock stands 800 days after the last draw, so the 730 days begin 70 days after it
    // and hold no draw.
    emit at<isButton>("cmdCercaNumeri")->Click();
    ASSERT_TRUE(windowtest::waitFor([this] { return !window->loadRunning(); }));
    EXPECT_EQ(grid()->rows(), 0);
    EXPECT_EQ(grid()->columns(), 12);
}

TEST_F(FrequencyWindow, GridHeaderClicksSortAndShowTheirDirection)
{
    ASSERT_TRUE(open());
    load(0, QDate(2020, 1, 1), QDate(2020, 12, 31));
    ctlFrequenze* ctl = at<ctlFrequenze>("ctlFrequenze");
    ui::GridModel* g = grid();
    EXPECT_EQ(g->column(1).headerIcon, 1) << "down";
    // The grid arrives sorted by number, so the first click on that column reverses it: 1 to 90
    // becomes 90 to 1.
    ctl->grdFrequenze_ColumnClick(1);
    EXPECT_EQ(g->cellText(1, 1), QStringLiteral("90"));
    EXPECT_EQ(g->cellText(90, 1), QStringLiteral("1"));
    EXPECT_EQ(g->column(1).headerIcon, 0) << "up";
    ctl->grdFrequenze_ColumnClick(2);
    // The arrow moves with the sort: the number column loses its own (-1) and BA starts ascending
    // (1).
    EXPECT_EQ(g->column(1).headerIcon, -1);
    EXPECT_EQ(g->column(2).headerIcon, 1);
    for (int r = 2; r <= 90; ++r)
        EXPECT_LE(g->cellText(r - 1, 2).toInt(), g->cellText(r, 2).toInt());
    EXPECT_TRUE(ctl->grid()->cellSelected(1, 2));
}

TEST_F(FrequencyWindow, PeriodPresets)
{
    ASSERT_TRUE(open());
    auto* combo = at<QComboBox>("cmbElapsedTime");
    auto* da = at<QLineEdit>("dtpDa");
    auto* a = at<QLineEdit>("dtpA");
    // A null daAfter or aAfter stands for the first or last date of the archive, and logged for
    // one message box. days is the data of the combo's entry, 0 for the whole archive.
    struct Case {
        const char* da;
        const char* a;
        int days;
        const char* daAfter;
        const char* aAfter;
        bool logged;
    };
    const QString first = dateText(archiveRows().front().date), last = dateText(lastDraw());
    // The start is counted back from the last date and replaces whatever the first field held: 31
    // March 2024 less 30 days is 1 March. Less 1825 days, five times 365, it is 2 April 2019, two
    // days past the full five years because of the leap days of 2020 and 2024. Without a last date
    // both fields stay as they are.
    const Case cases[] = {
        {"", "", 0, "", "", false},                                  // both empty: nothing, even the whole archive
        {"x", "", 365, "x", "", false},
        {"05/05/2020", "31/03/2024", 30, "01/03/2024", "31/03/2024", false},
        {"05/05/2020", "31/03/2024", 1825, "02/04/2019", "31/03/2024", false},
        {"05/05/2020", "", 7, "05/05/2020", "", true},              // a first date without a last one
        {"05/05/2020", "31/03/2024", 0, nullptr, nullptr, false},    // the archive's range
    };
    for (const Case& c : cases) {
        da->setText(QString::fromLatin1(c.da));
        a->setText(QString::fromLatin1(c.a));
        boxes.shown.clear();
        combo->setCurrentIndex(combo->findData(c.days));
        // Called outright, so the case runs even when the entry is already current and
        // setCurrentIndex signals nothing.
        window->cmbElapsedTime_Click();
        EXPECT_EQ(da->text(), c.daAfter ? QString::fromLatin1(c.daAfter) : first) << c.da << " " << c.days;
        EXPECT_EQ(a->text(), c.aAfter ? QString::fromLatin1(c.aAfter) : last) << c.a << " " << c.days;
        EXPECT_EQ(boxes.count(), c.logged ? 1u : 0u) << c.da << " " << c.days;
    }
    EXPECT_TRUE(errLog().contains(QStringLiteral("fFrequenza.cmbElapsedTime_Click()")));
}

// "Tutte le estrazioni" while another program holds the archive whole: one box says why and both
// dates stay; once the archive is free, the same choice gives the archive's range.
TEST_F(FrequencyWindow, TheWholeArchiveRefusedSaysWhyAndKeepsTheDates)
{
    ASSERT_TRUE(open());
    // The entry is looked up by its data, 0 days for the whole archive, so its place in the list
    // may change.
    windowtest::expectWholeArchiveHeldKeepsTheDates(boxes, archive->path(), window,
                                                    at<QComboBox>("cmbElapsedTime")->findData(0),
                                                    [&] { window->cmbElapsedTime_Click(); });
}

TEST_F(FrequencyWindow, OneLoadAtATimeAndClosingStopsIt)
{
    ASSERT_TRUE(open());
    const QDate from(1939, 1, 1), to(2025, 12, 31);
    // A load left alone is counted first; its yields are the measure for the interrupted one. It
    // also leaves the option and the dates in place, so the later click on "Elabora" repeats the
    // same analysis.
    int whole = 0;
    {
        testsupport::YieldScope scope([&] { ++whole; }, 0);
        load(2, from, to);
    }
    QPointer<fFrequenza> w = window;
    int yields = 0, refusedAt = 0;
    {
        testsupport::YieldScope scope(
            [&] {
                ++yields;
                // Acts once, from inside the running load. The test on w keeps the hook from
                // reaching into a window already gone.
                if (yields == 20 && w) {
                    // Enter, "Elabora" and a header click during the load change nothing.
                    ui::GridModel* g = part<ctlFrequenze>(w.data(), "ctlFrequenze")->grid()->grid();
                    const QString tag = g->column(2).tag;
                    QTest::keyClick(part<QLineEdit>(w.data(), "dtpA"), Qt::Key_Return);
                    emit part<isButton>(w.data(), "cmdCercaNumeri")->Click();
                    part<ctlFrequenze>(w.data(), "ctlFrequenze")->grdFrequenze_ColumnClick(2);
                    EXPECT_EQ(g->column(2).tag, tag);
                    refusedAt = yields;
                    // close() is called from within the running load, so the window has to outlive
                    // it; it disappears when the load has returned and the deferred deletes have
                    // run.
                    w->close();
                    EXPECT_TRUE(w) << "the window waits for the load";
                }
            },
            0);
        emit at<isButton>("cmdCercaNumeri")->Click();
        ASSERT_TRUE(windowtest::waitFor([&] { windowtest::flushDeletes(); return w.isNull(); }));
    }
    // Without this, a load with fewer than 20 yields would skip the checks in the hook unnoticed.
    EXPECT_EQ(refusedAt, 20);
    // The load stopped after the library's reading: none of the grid's 90 per-number yields.
    EXPECT_GT(whole, 100);
    // A full load yields once per number while filling the grid, so one stopped before that stays
    // at least 90 below the full count: 400 yields, for instance, would allow 310 at most.
    EXPECT_LE(yields, whole - 90);
}

TEST_F(FrequencyWindow, APictureAfterALoad)
{
    // Set after SetUp has loaded the settings and before the window opens, so the picture is taken
    // in black on white.
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    window->showNormal();
    window->resize(1400, 860);
    QTest::qWait(50);
    EXPECT_EQ(at<ctlFrequenze>("ctlFrequenze")->width(), at<QWidget>("picFrequenza")->width());
    // The wheel columns share the grid's width.
    const int expectedWidth = rt::toInt32(
        (ui::pixelsToTwips(at<ctlFrequenze>("ctlFrequenze")->width()) - 15.0 * 60) / 11 / 15 - 2);
    EXPECT_EQ(grid()->column(5).width, expectedWidth);
    // The command pane keeps the bar's place; its list reaches down to the button strip.
    auto* pane = at<QWidget>("picCmd");
    auto* strip = at<QWidget>("piccmd1");
    auto* list = at<ctlList>("lstTopTen");
    EXPECT_EQ(pane->width(), ui::twipsToPixels(2500));
    EXPECT_EQ(strip->y() + strip->height(), pane->height());
    // The list reaches from its top to 150 twips above the strip. The sum is done in twips and
    // converted to pixels once at the end, since rounding its parts separately could come out a
    // pixel off.
    EXPECT_EQ(list->height(), ui::twipsToPixels(ui::pixelsToTwips(pane->height()) - ui::pixelsToTwips(list->y()) -
                                                ui::pixelsToTwips(strip->height()) - 150));
    const QImage shot = window->grab().toImage();
    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/fFrequenza.png");
    // Removes the picture of an earlier run, so the size read back below is that of this one.
    QFile::remove(file);
    ASSERT_TRUE(shot.save(file));
    EXPECT_EQ(QImage(file).size(), QSize(1400, 860));
}

TEST_F(FrequencyWindow, StatusAndTitleLinesHelpAndEsc)
{
    // The status and title lines belong to the main window, so it has to be there before the
    // frequency window opens.
    loadMain();
    ASSERT_TRUE(open());
    Caption* status = part<Caption>(main, "capStatBar");
    Caption* title = part<Caption>(main, "capTitle");
    QStringList seen;
    {
        // The status text is gone when the load ends, so it is read at the yields during it.
        testsupport::YieldScope scope([&] { seen << status->caption(); }, 0);
        load(0, QDate(2025, 1, 1), QDate(2025, 12, 31));
    }
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), QStringLiteral("Elaborazione in corso...Attendere..."));
    EXPECT_EQ(status->caption(), QString());
    EXPECT_FALSE(status->CaptionPicture().hasImage());

    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Activation may arrive through the event loop, hence the wait for the title.
    ASSERT_TRUE(windowtest::waitFor([&] { return title->caption() == QStringLiteral("Frequenza"); }));

    testsupport::ShellScope shell;
    emit at<isButton>("cmdHelp")->Click();
    EXPECT_EQ(shell.opened.size(), 1);

    QPointer<fFrequenza> w = window;
    // Esc in a date field closes the whole window, and the title line is emptied with it.
    QTest::keyClick(at<QLineEdit>("dtpDa"), Qt::Key_Escape);
    ASSERT_TRUE(windowtest::waitFor([&] { windowtest::flushDeletes(); return w.isNull(); }));
    EXPECT_EQ(title->caption(), QString());
}
