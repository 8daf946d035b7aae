// The distances window: opening, the two lists against the archive text, bands, the read-outs.
#include "fDistanzeTestSupport.h"
#include "OneArchiveTestSupport.h"
#include "analysis/NextDistance.h"
#include "controls/Caption.h"
#include "runtime/Clock.h"
#include "runtime/Numbers.h"
#include "ui/look/Twips.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <QToolTip>
#include <optional>

using namespace distancetest;
using windowtest::click;
using windowtest::part;

namespace {

class DistancesWindow : public windowtest::WindowTest {};

QString shown(double v) { return rt::numberText(rt::roundHalfEven(v * 100) / 100); }

} // namespace

TEST_F(DistancesWindow, DistanzeIAOpensItOnceOnAnEmptyArchiveAndChiudiFinestreClosesIt)
{
    loadMain();
    emit part<isButton>(main, "cmdStatistiche")->Click();
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fDistanze"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(qobject_cast<fDistanze*>(w));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("Distanze"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Distanze e Previsioni I.A."));
    emit part<isButton>(main, "cmdStatistiche")->Click();
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);

    for (const char* name : {"cmbElapsedTime", "dtpDa", "dtpA", "lstRes", "optColor0", "optColor4", "lblNP", "txtBA",
                             "txtRN", "chkEscludiRN", "cmdRefreshDistance", "lstRes2", "cmdElaboraDati", "cmdZozuz",
                             "chkTutte", "lstRuote", "ctlPlotVIZU", "opt_Combination0", "opt_Combination4",
                             "txtResStat", "txtResIA", "cmdElaboraPrevIA", "cmdAvanzamento", "cmdStop",
                             "lblcaricamento1", "lblcaricamento2", "Splitter1", "Splitter2"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;

    // No newest date: the boxes stay empty, nothing is loaded and nothing is said.
    EXPECT_EQ(part<QLineEdit>(w, "dtpDa")->text(), QString());
    EXPECT_EQ(part<QLineEdit>(w, "dtpA")->text(), QString());
    ctlList* list = part<ctlList>(w, "lstRes");
    ASSERT_EQ(list->Rows(), 90);
    EXPECT_EQ(list->cell(90, 2).text(), QStringLiteral("90"));
    EXPECT_EQ(list->cell(1, 3).text(), QString());
    EXPECT_EQ(part<ctlList>(w, "lstRes2")->Rows(), 450);
    EXPECT_EQ(boxes.count(), 0u);

    emit part<isButton>(main, "cmdCloseAll")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(DistanceBands, ColoursAtTheirBoundaries)
{
    const struct {
        qint32 distance;
        int band;
        qint32 colour;
    } cases[] = {{0, -1, ui::NoColor}, {8, -1, ui::NoColor}, {9, 0, 8454016}, {17, 0, 8454016}, {18, 1, 65280},
                 {35, 1, 65280},       {36, 2, 49152},       {54, 2, 49152},  {55, 3, 65535},   {74, 3, 65535},
                 {75, 4, 255},         {3001, 4, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(fDistanze::bandOf(c.distance), c.band) << c.distance;
        EXPECT_EQ(fDistanze::bandColour(fDistanze::bandOf(c.distance)), c.colour) << c.distance;
    }
}

class ArchiveDistances : public DistancesWindowTest {};

TEST_F(ArchiveDistances, TheListOfTheLastTwoYearsIsTheArchiveText)
{
    ASSERT_TRUE(open());
    const QDate to = newestDate();
    const QDate from = to.addDays(-730);
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(to));
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(from));
    EXPECT_EQ(at<QComboBox>("cmbElapsedTime")->currentText(), QStringLiteral("2 anni"));
    EXPECT_TRUE(at<QRadioButton>("optColor0")->isChecked());
    EXPECT_TRUE(at<QRadioButton>("opt_Combination0")->isChecked());
    EXPECT_TRUE(at<QCheckBox>("chkEscludiRN")->isChecked());
    ctlList* list = at<ctlList>("lstRes");
    ASSERT_EQ(list->Rows(), 90);
    EXPECT_EQ(list->ColumnHeader(14), QStringLiteral("TUTTE"));
    for (int w = 0; w < 11; ++w) {
        const Series s = wheelSeries(kWheels[w], from, to);
        QStringList band0;
        for (int k = 1; k <= 90; ++k) {
            const std::vector<int>* series = s.find(k);
            ASSERT_TRUE(series) << kWheels[w].toStdString() << k; // two years: every number came out
            EXPECT_EQ(list->cell(k, 3 + w).text(), QString::number((*series)[0])) << kWheels[w].toStdString() << k;
            EXPECT_EQ(list->cell(k, 3 + w).backColor(), fDistanze::bandColour(fDistanze::bandOf((*series)[0])));
            if ((*series)[0] >= 9 && (*series)[0] <= 17)
                band0 << QString::number(k);
        }
        // The classification of the set-up: band "9-17".
        EXPECT_EQ(at<QLineEdit>(("txt" + kWheels[w]).toLatin1().constData())->text(), band0.join(u','));
    }
    const Series all = allWheelSeries(from, to, true);
    for (int k = 1; k <= 90; ++k) {
        EXPECT_EQ(list->cell(k, 14).text(), QString::number(all.find(k)->at(0))) << k;
        EXPECT_EQ(list->cell(k, 14).backColor(), ui::NoColor);
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ArchiveDistances, TheDetailIsTheArchiveText)
{
    ASSERT_TRUE(open());
    const QDate to(2019, 6, 30), from(2012, 1, 1);
    setPeriod(from, to);
    at<QCheckBox>("chkEscludiRN")->setChecked(false);
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_TRUE(waitIdle());
    ctlList* d = at<ctlList>("lstRes2");
    ASSERT_EQ(d->Rows(), 450);
    EXPECT_EQ(d->ColumnHeader(3), QStringLiteral("STAT."));
    for (int col = 0; col < 12; ++col) {
        const bool tutte = col == 11;
        const Series s = tutte ? allWheelSeries(from, to, false) : wheelSeries(kWheels[col], from, to);
        for (int k = 1; k <= 90; ++k) {
            const int r = 5 * (k - 1) + 1;
            const std::vector<int>& series = *s.find(k);
            const std::vector<int> done(series.begin() + 1, series.end());
            ASSERT_FALSE(done.empty());
            double sum = 0;
            for (int g : done)
                sum += g;
            const double mean = sum / double(done.size());
            const std::string where = (tutte ? std::string("TUTTE") : kWheels[col].toStdString()) + " " + std::to_string(k);
            EXPECT_EQ(d->cell(r, 2).text(), QString::number(k));
            EXPECT_EQ(d->cell(r, 4 + col).text(), QString::number(series[0])) << where;
            EXPECT_EQ(d->cell(r + 1, 4 + col).text(), QString::number(*std::min_element(done.begin(), done.end()))) << where;
            EXPECT_EQ(d->cell(r + 2, 4 + col).text(), QString::number(*std::max_element(done.begin(), done.end()))) << where;
            EXPECT_EQ(d->cell(r + 3, 4 + col).text(), shown(mean)) << where;
            const std::optional<double> next = fittedNext(series);
            ASSERT_TRUE(next) << where;
            const QString expected = tutte ? shown(*next - mean)
                                           : QString::number(qint64(rt::roundHalfEven(*next - series[0])));
            // The two fits may differ in the last bits: a value that lies on a half may round apart.
            if (d->cell(r + 4, 4 + col).text() != expected) {
                const double got = rt::strictNumber(d->cell(r + 4, 4 + col).text());
                EXPECT_NEAR(got, rt::strictNumber(expected), tutte ? 0.011 : 1.0) << where;
            }
        }
    }
    // The statistical forecast ran on the cells just loaded: every number it names on a wheel has
    // the value sought, the first whole value from 0 downwards that some number holds.
    const QStringList stat = lines("txtResStat");
    ASSERT_EQ(stat.size(), 12);
    for (int col = 0; col < 11; ++col) {
        ASSERT_TRUE(stat[col].startsWith(kWheels[col] + QStringLiteral(": ")));
        int best = 1;
        for (int k = 1; k <= 90; ++k) {
            const QString t = d->cell(5 * (k - 1) + 5, 4 + col).text();
            const std::optional<double> v = rt::readStrict(t);
            if (v && *v <= 0 && *v >= -100 && (best == 1 || int(*v) > best))
                best = int(*v);
        }
        const QString picked = stat[col].mid(4);
        if (best == 1) {
            EXPECT_TRUE(picked.isEmpty()) << stat[col].toStdString();
            continue;
        }
        int first = 0;
        for (int k = 1; k <= 90 && !first; ++k)
            if (d->cell(5 * (k - 1) + 5, 4 + col).text() == QString::number(best))
                first = k;
        EXPECT_EQ(picked, QString::number(first)) << stat[col].toStdString();
    }
    EXPECT_TRUE(stat[11].startsWith(QStringLiteral("TUTTE: ")));
    EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ArchiveDistances, AShortPeriodShowsNPAndOneBoxPerLoad)
{
    ASSERT_TRUE(open());
    const QDate to(2024, 3, 31), from(2024, 3, 1);
    setPeriod(from, to);
    boxes.shown.clear();
    emit at<isButton>("cmdRefreshDistance")->Click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                 "info|Attenzione: Il periodo selezionato è troppo breve.\r\n"
                                 "Alcuni numeri risultano mai sortiti (N.P.)\r\n"
                                 "Si consiglia di selezionare un periodo temporale di almeno 5 anni.")});
    ctlList* list = at<ctlList>("lstRes");
    int missing = 0;
    for (int w = 0; w < 11; ++w) {
        const Series s = wheelSeries(kWheels[w], from, to);
        for (int k = 1; k <= 90; ++k)
            if (!s.find(k)) {
                EXPECT_EQ(list->cell(k, 3 + w).text(), QStringLiteral("N.P."));
                EXPECT_EQ(list->cell(k, 3 + w).backColor(), ui::NoColor);
                ++missing;
            }
    }
    EXPECT_GT(missing, 0);

    boxes.shown.clear();
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("e le previsioni statistiche potrebbero non essere disponibili.")));
    ctlList* d = at<ctlList>("lstRes2");
    const Series ba = wheelSeries(QStringLiteral("BA"), from, to);
    int once = 0;
    for (int k = 1; k <= 90; ++k) {
        const int r = 5 * (k - 1) + 1;
        const std::vector<int>* s = ba.find(k);
        if (!s) {
            EXPECT_EQ(d->cell(r, 4).text(), QStringLiteral("N.P."));
            for (int i = 1; i <= 4; ++i)
                EXPECT_EQ(d->cell(r + i, 4).text(), QStringLiteral("X"));
        } else if (s->size() == 1) {
            // Drawn once: its own current distance, then 0, 0, 0 and no estimate.
            EXPECT_EQ(d->cell(r, 4).text(), QString::number((*s)[0]));
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(d->cell(r + i, 4).text(), QStringLiteral("0")) << k;
            EXPECT_EQ(d->cell(r + 4, 4).text(), QStringLiteral("--"));
            ++once;
        }
    }
    EXPECT_GT(once, 0);
}

// A wheel's box is as wide as its numbers and a little more, but never wider than the legend:
// a long list stays inside it, marked as cut, and every number can be read in its tooltip (also
// shown by a click on the mark) or by scrolling the box.
TEST_F(ArchiveDistances, LegendBoxesStayInsideTheLegend)
{
    ASSERT_TRUE(open());
    ctlList* list = at<ctlList>("lstRes");
    auto* legend = at<QWidget>("picLegenda");
    auto* box = at<QLineEdit>("txtBA");
    const struct {
        int inBand; // how many of BA's numbers lie in the band ">75"
        bool fits;
    } cases[] = {{2, true}, {90, false}};
    for (const auto& c : cases) {
        for (int k = 1; k <= 90; ++k)
            list->cell(k, 3).setText(k <= c.inBand ? QStringLiteral("80") : QStringLiteral("1"));
        click(at<QRadioButton>("optColor4"));
        const int textWidth = box->fontMetrics().horizontalAdvance(box->text());
        ASSERT_FALSE(box->isHidden()) << c.inBand;
        EXPECT_LE(box->geometry().right(), legend->width() - 1) << c.inBand;
        EXPECT_EQ(QString(box->toolTip()).remove(u'\n'), box->text()) << c.inBand;
        // The numbers are the box's value; a screen reader does not read them again as its description.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description), QString()) << c.inBand;
        QAction* more = box->findChild<QAction*>(QStringLiteral("moreBA"));
        ASSERT_TRUE(more);
        EXPECT_EQ(more->isVisible(), !c.fits) << c.inBand;
        if (c.fits) {
            EXPECT_EQ(box->width(), textWidth + ui::twipsToPixels(120)) << c.inBand;
        } else {
            EXPECT_GT(textWidth, legend->width()) << "the case needs a list wider than the legend";
            EXPECT_EQ(box->geometry().right(), legend->width() - 1);
            box->setCursorPosition(0);
            box->end(false);
            EXPECT_EQ(box->cursorPosition(), int(box->text().size())) << "the end of the list can be reached";
            for (const QString& line : box->toolTip().split(u'\n'))
                EXPECT_LT(box->fontMetrics().horizontalAdvance(line), 800) << "a tooltip line fits a small screen";
            more->trigger();
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), box->toolTip());
        }
    }
}

TEST_F(ArchiveDistances, ClassificationReadsTheListAsItStands)
{
    ASSERT_TRUE(open());
    ctlList* list = at<ctlList>("lstRes");
    // BA as written by hand: 74, 75, 3001 and "N.P." on the first rows, nothing else in a band.
    for (int k = 1; k <= 90; ++k)
        list->cell(k, 3).setText(QStringLiteral("1"));
    list->cell(1, 3).setText(QStringLiteral("74"));
    list->cell(2, 3).setText(QStringLiteral("75"));
    list->cell(3, 3).setText(QStringLiteral("3001"));
    list->cell(4, 3).setText(QStringLiteral("N.P."));
    list->cell(5, 3).setText(QStringLiteral("3000"));
    click(at<QRadioButton>("optColor3"));
    EXPECT_EQ(at<QLineEdit>("txtBA")->text(), QStringLiteral("1"));
    EXPECT_FALSE(at<QLineEdit>("txtBA")->isHidden());
    click(at<QRadioButton>("optColor4"));
    EXPECT_EQ(at<QLineEdit>("txtBA")->text(), QStringLiteral("2,5"));
    click(at<QRadioButton>("optColor0"));
    EXPECT_EQ(at<QLineEdit>("txtBA")->text(), QString());
    EXPECT_TRUE(at<QLineEdit>("txtBA")->isHidden());

    // Sorted by BA descending, the numbers come in the list's order.
    emit list->ColumnClick(3);
    EXPECT_EQ(list->ColumnTag(3), QStringLiteral("DESC"));
    emit list->ColumnClick(3);
    EXPECT_EQ(list->ColumnTag(3), QString());
    EXPECT_EQ(list->cell(1, 2).text(), QStringLiteral("3"));
    click(at<QRadioButton>("optColor4"));
    EXPECT_EQ(at<QLineEdit>("txtBA")->text(), QStringLiteral("5,2"));
    // An ascending sort of a number column.
    emit list->ColumnClick(2);
    emit list->ColumnClick(2);
    EXPECT_EQ(list->cell(1, 2).text(), QStringLiteral("90"));
}

TEST_F(ArchiveDistances, TheStatisticalForecastReadsTheDisplayedCells)
{
    ASSERT_TRUE(open());
    ctlList* d = at<ctlList>("lstRes2");
    auto put = [&](int number, int col, const QString& text) { d->cell(5 * (number - 1) + 5, col).setText(text); };
    struct Case {
        const char* why;
        int bet;
        std::vector<std::pair<int, QString>> ba;    // number, COLPI PREV. on BA
        std::vector<std::pair<int, QString>> tutte; // number, COLPI PREV. on TUTTE
        const char* baLine;
        const char* tutteLine;
    };
    const Case cases[] = {
        {"the scan stops at the bet size", 1, {{7, "0"}, {80, "0"}}, {{4, "-0,1"}}, "BA: 7", "TUTTE: 4"},
        {"0, none at -1, two at -2", 3, {{50, "0"}, {12, "-2"}, {3, "-2"}, {1, "X"}, {2, "--"}}, {}, "BA: 50,3,12",
         "TUTTE: "},
        {"nothing between 0 and -100", 1, {{9, "-101"}, {10, "1"}}, {{5, "-0,05"}, {6, "0"}, {8, "-2,01"}}, "BA: ",
         "TUTTE: "},
        {"all wheels from -0,10 down", 2, {}, {{5, "-0,11"}, {6, "-0,1"}, {7, "-2"}}, "BA: ", "TUTTE: 6,5"},
    };
    for (const Case& c : cases) {
        for (int n = 1; n <= 90; ++n)
            for (int col = 4; col <= 15; ++col)
                put(n, col, QStringLiteral("--"));
        for (const auto& [n, t] : c.ba)
            put(n, 4, t);
        for (const auto& [n, t] : c.tutte)
            put(n, 15, t);
        at<QRadioButton>(QStringLiteral("opt_Combination%1").arg(c.bet - 1).toLatin1().constData())->click();
        window->PrevisioneStatistica();
        const QStringList got = lines("txtResStat");
        ASSERT_EQ(got.size(), 12) << c.why;
        EXPECT_EQ(got[0].trimmed(), QString::fromLatin1(c.baLine).trimmed()) << c.why;
        EXPECT_EQ(got[1].trimmed(), QStringLiteral("CA:")) << c.why;
        EXPECT_EQ(got[11].trimmed(), QString::fromLatin1(c.tutteLine).trimmed()) << c.why;
    }
    // The head keeps its blank when nothing is found.
    EXPECT_TRUE(at<QPlainTextEdit>("txtResStat")->toPlainText().contains(QStringLiteral("CA: ")));
}

TEST_F(ArchiveDistances, PeriodPresetsAndWheelChoice)
{
    ASSERT_TRUE(open());
    ctlList* list = at<ctlList>("lstRes");
    const QString before = list->cell(1, 3).text();
    auto* combo = at<QComboBox>("cmbElapsedTime");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items.join(u'|'), QStringLiteral("Tutte le estrazioni|3 mesi|6 mesi|1 anno|2 anni|3 anni|4 anni|5 anni"));
    at<QLineEdit>("dtpA")->setText(QStringLiteral("31/12/2020"));
    combo->setCurrentIndex(combo->findData(1825));
    window->cmbElapsedTime_Click();
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(QDate(2020, 12, 31).addDays(-1825)));
    combo->setCurrentIndex(0);
    window->cmbElapsedTime_Click();
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(archiveRows().front().date));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(newestDate()));
    EXPECT_EQ(list->cell(1, 3).text(), before); // nothing reloaded

    auto* wheels = at<QListWidget>("lstRuote");
    auto* all = at<QCheckBox>("chkTutte");
    ASSERT_EQ(wheels->count(), 11);
    click(all);
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 11);
    wheels->item(2)->setSelected(false);
    EXPECT_FALSE(all->isChecked());
    wheels->item(2)->setSelected(true);
    EXPECT_TRUE(all->isChecked());
    click(all);
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 0);

    // The ZOZUZ picker: its second group chosen, then a cancel that changes nothing.
    auto answerPicker = [](const char* option, const char* command) {
        QTimer::singleShot(0, [option, command] {
            QWidget* picker = QApplication::activeModalWidget();
            ASSERT_TRUE(picker);
            part<QRadioButton>(picker, option)->click();
            emit part<isButton>(picker, command)->Click();
        });
    };
    answerPicker("optZozuz1", "cmdOK");
    emit at<isButton>("cmdZozuz")->Click();
    QStringList chosen;
    for (int i = 0; i < wheels->count(); ++i)
        if (wheels->item(i)->isSelected())
            chosen << kWheels[i];
    EXPECT_EQ(chosen, (QStringList{"GE", "MI", "TO", "VE"}));
    answerPicker("optZozuz2", "cmdCancel");
    emit at<isButton>("cmdZozuz")->Click();
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 4);
}

// A draw deleted in a yield of a load of either list, by this program or by another: the list is
// the one of one state of the archive.
TEST_F(ArchiveDistances, ADrawDeletedDuringALoadLeavesTheListOfOneArchive)
{
    ASSERT_TRUE(open());
    const std::shared_ptr<cConnectionDB> other = archive->open(); // another program
    ASSERT_TRUE(other);
    auto iso = [&](const char* box) { return QDate::fromString(at<QLineEdit>(box)->text(), QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate); };
    const struct {
        const char* button;
        const char* list;
        int firstWheelColumn, allWheelsColumn;
    } lists[] = {{"cmdRefreshDistance", "lstRes", 3, 14}, {"cmdElaboraDati", "lstRes2", 4, 15}};
    for (const auto& c : lists) {
        SCOPED_TRACE(c.button);
        ctlList* list = at<ctlList>(c.list);
        onearchive::Load l;
        l.run = [&] {
            emit at<isButton>(c.button)->Click();
            ASSERT_TRUE(waitIdle());
        };
        l.texts = [&] {
            QStringList all;
            for (int r = 1; r <= list->Rows(); ++r)
                for (int col = 1; col <= list->Columns(); ++col)
                    all << list->cell(r, col).text();
            return all;
        };
        l.columns = list->Columns();
        l.firstWheelShown = [&] { return !list->cell(1, c.firstWheelColumn).text().isEmpty(); };
        l.firstWheelColumn = c.firstWheelColumn;
        l.allWheelsColumn = c.allWheelsColumn;
        l.from = iso("dtpDa");
        l.to = iso("dtpA");
        // The newest draw: every current distance moves with it.
        l.drawToDelete = [] { return testsupport::newestDrawDate(); };
        l.oddDate = gConnection->rsGetSQL(QStringLiteral("SELECT +dtEstr FROM storico WHERE ruota='BA' AND dtEstr>='%1' ORDER BY dtEstr LIMIT 1 OFFSET 50").arg(l.from))
                        ->value(0).toText();
        onearchive::expectOneArchive(l, *other);
    }
}

// The period the window opens with is derived from the archive its list is read from: the newest
// draw deleted by another program while the list is read at the opening gives the dates and the
// list that opening the window on the archive after the delete gives.
TEST_F(ArchiveDistances, OpenedWhileTheNewestDrawIsDeletedShowsThePeriodOfOneArchive)
{
    const auto opened = [&](const std::function<void()>& atYield) {
        if (window) {
            window->close();
            EXPECT_TRUE(windowtest::waitFor([this] {
                windowtest::flushDeletes();
                return window.isNull();
            }));
        }
        testsupport::YieldScope scope(atYield, 0);
        QStringList texts;
        if (!open() || !waitIdle())
            return texts;
        texts << at<QLineEdit>("dtpDa")->text() << at<QLineEdit>("dtpA")->text();
        ctlList* list = at<ctlList>("lstRes");
        for (int r = 1; r <= list->Rows(); ++r)
            for (int c = 1; c <= list->Columns(); ++c)
                texts << list->cell(r, c).text();
        return texts;
    };
    const std::shared_ptr<cConnectionDB> other = archive->open(); // another program
    ASSERT_TRUE(other);
    testsupport::ShownAroundADelete shown;
    // The first yield is the reads': the lists are written after them.
    ASSERT_NO_FATAL_FAILURE(testsupport::deleteDrawAtYield(opened, testsupport::newestDrawDate(), *other, 1, boxes, shown));
    ASSERT_GT(shown.before.size(), 2);
    ASSERT_NE(shown.before.mid(0, 2), shown.after.mid(0, 2));
    EXPECT_EQ(shown.during.mid(0, 2).join(u' ').toStdString(), shown.after.mid(0, 2).join(u' ').toStdString());
    EXPECT_TRUE(shown.during == shown.after);
}

// An opening that cannot read its lists from one state of the archive, the file held by another
// program from before it or the draws changing at every yield: one box, and the date boxes hold
// the two years up to the newest draw a try read, or up to today when none could be read. Once
// the obstacle is gone, "Ricarica distanze" loads that period.
// The draws changing at every yield of the opening, through every try: the window does not open
// half-filled; one box says why. Opened once they stay, it is whole: its period ends at the newest
// draw and its lists are loaded.
TEST_F(ArchiveDistances, AnOpeningWhoseDrawsChangeThroughEveryTryDoesNotOpen)
{
    const QDate newest = newestDate();
    // A few thousand commits: none waits for the disk.
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("PRAGMA synchronous=OFF")));
    {
        testsupport::InTheWay other(archive->path(), false);
        testsupport::YieldScope scope([&] { other.meet(); }, 0);
        EXPECT_EQ(open(), nullptr);
    }
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("warning|L'archivio storico è stato modificato durante l'elaborazione: ripetere l'operazione.")});
    EXPECT_EQ(mFunctions::loadedForms(), QList<QWidget*>());
    windowtest::flushDeletes();

    boxes.shown.clear();
    ASSERT_TRUE(open() && waitIdle());
    EXPECT_EQ(boxes.lines(), QStringList());
    const QDate from = newest.addDays(-730);
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(newest));
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(from));
    ctlList* list = at<ctlList>("lstRes");
    const Series ba = wheelSeries(QStringLiteral("BA"), from, newest);
    for (int k = 1; k <= 90; ++k) {
        const std::vector<int>* series = ba.find(k);
        ASSERT_TRUE(series) << k; // two years: every number came out
        EXPECT_EQ(list->cell(k, 3).text(), QString::number((*series)[0])) << k;
    }
}

TEST_F(ArchiveDistances, ClosingDuringALoadEndsIt)
{
    ASSERT_TRUE(open());
    QPointer<fDistanze> w = window;
    int yields = 0;
    {
        testsupport::YieldScope scope(
            [&] {
                if (++yields == 10 && w) {
                    // Another load during this one starts nothing.
                    emit part<isButton>(w.data(), "cmdRefreshDistance")->Click();
                    w->close();
                }
            },
            0);
        emit at<isButton>("cmdElaboraDati")->Click();
        ASSERT_TRUE(windowtest::waitFor([&] {
            windowtest::flushDeletes();
            return w.isNull();
        }));
    }
    EXPECT_GE(yields, 10);
}

TEST_F(ArchiveDistances, TheWholeArchiveRefusedSaysWhyAndKeepsThePeriod)
{
    ASSERT_TRUE(open());
    windowtest::expectWholeArchiveHeldKeepsTheDates(boxes, archive->path(), window, 0,
                                                    [&] { window->cmbElapsedTime_Click(); });
}
