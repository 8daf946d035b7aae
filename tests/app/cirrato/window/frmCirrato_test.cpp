// The Cirrato windows on the whole shipped archive: the search of convergences checked against
// plain loops over the archive text, the detail window, the training examples and a training
// run with its forecast, and closing at any moment.
#include "AccessibleScope.h"
#include "ArchiveText.h"
#include "DrawDelete.h"
#include "HookScopes.h"
#include "PasteIntoPanes.h"
#include "WindowTestSupport.h"
#include "cirrato/window/fCirratoDetail.h"
#include "cirrato/window/frmCirrato.h"
#include "components/cLotto.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "controls/ctlPlot.h"
#include "forecast/cVIZU_B.h"
#include "forms/DesignArea.h"
#include "ui/widgets/Chart.h"
#include "ui/widgets/GridView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QScopeGuard>
#include <QHelpEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

using windowtest::part;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A convergence as the method defines it, found here from the archive text.
struct Convergence {
    QString wheel1, wheel2;
    int position, n1, n2;
    bool operator==(const Convergence&) const = default;
};

// The draws of one date by wheel alias.
std::map<QString, std::array<int, 5>> drawOf(const QDate& date)
{
    std::map<QString, std::array<int, 5>> out;
    for (const testsupport::ArchiveRow& r : testsupport::archiveRows())
        if (r.date == date)
            out[r.wheel] = r.numbers;
    return out;
}

std::vector<Convergence> convergencesOf(const QDate& date, const QStringList& wheels)
{
    const auto draw = drawOf(date);
    std::vector<Convergence> out;
    std::vector<std::pair<QString, QString>> pairs;
    for (int i = 0; i < wheels.size(); ++i)
        for (int j = i + 1; j < wheels.size(); ++j)
            if (draw.count(wheels[i]) && draw.count(wheels[j]))
                pairs.emplace_back(wheels[i], wheels[j]);
    const auto drawn = std::count_if(wheels.begin(), wheels.end(), [&](const QString& w) { return draw.count(w) > 0; });
    if (drawn < 3)
        return out; // a lone pair equals its own difference: no convergence
    for (int p = 0; p < 5; ++p) {
        double sum = 0;
        for (const auto& [a, b] : pairs) {
            const int d = std::abs(draw.at(a)[size_t(p)] - draw.at(b)[size_t(p)]);
            sum += double(d) * d;
        }
        const int e = int(std::lround(std::sqrt(sum)));
        const int dpm = e % 90;
        for (const auto& [a, b] : pairs) {
            const int n1 = draw.at(a)[size_t(p)], n2 = draw.at(b)[size_t(p)];
            if (std::abs(n1 - n2) == dpm)
                out.push_back({a, b, p + 1, n1, n2});
        }
    }
    return out;
}

std::vector<QDate> datesBetween(const QDate& from, const QDate& to)
{
    std::set<QDate, std::greater<>> dates;
    for (const testsupport::ArchiveRow& r : testsupport::archiveRows())
        if (r.date >= from && r.date <= to)
            dates.insert(r.date);
    return {dates.begin(), dates.end()};
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

const QStringList kWheels{QStringLiteral("BA"), QStringLiteral("FI"), QStringLiteral("MI"), QStringLiteral("NA"),
                          QStringLiteral("RM")};

class CirratoWindow : public windowtest::ArchiveCopyTest<frmCirrato> {
protected:
    void TearDown() override
    {
        mFunctions::FrmCloseALL(QStringLiteral("fCirratoDetail"), QString());
        ArchiveCopyTest::TearDown();
    }
    frmCirrato* open() { return openForm(QStringLiteral("frmCirrato"), QStringLiteral("Cirrato numbers")); }
    void selectWheels(const QStringList& aliases)
    {
        auto* list = at<QListWidget>("lstRuote");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(aliases.contains(list->item(i)->data(Qt::UserRole).toString()));
    }
    void setPeriod(const QDate& from, const QDate& to)
    {
        at<QLineEdit>("dtpDa")->setText(dateText(from));
        at<QLineEdit>("dtpA")->setText(dateText(to));
    }
    void search()
    {
        emit at<isButton>("cmdCercaNumeri")->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
    }
    // The window opened, and the five wheels searched over the last quarter of 2024 (call it under
    // ASSERT_NO_FATAL_FAILURE).
    void openAndSearchTheQuarter()
    {
        ASSERT_TRUE(open());
        selectWheels(kWheels);
        setPeriod(QDate(2024, 10, 1), QDate(2024, 12, 31));
        search();
    }
    std::vector<Convergence> listed()
    {
        ctlList* list = at<ctlList>("lstTrainingSet");
        std::vector<Convergence> out;
        for (int r = 1; r <= list->Rows(); ++r)
            out.push_back({list->cell(r, 4).text(), list->cell(r, 5).text(), list->cell(r, 6).text().toInt(),
                           list->cell(r, 7).text().toInt(), list->cell(r, 8).text().toInt()});
        return out;
    }
    // Selects the first listed convergence of a date, as the user's click reports it.
    void selectConvergence(int row)
    {
        ctlList* list = at<ctlList>("lstTrainingSet");
        list->setCellSelected(row, 2);
        emit list->SelectionChange(row, 2);
    }

};

TEST_F(CirratoWindow, LauncherOpensItWithItsDefaultsAndChiudiFinestreClosesIt)
{
    loadMain();
    emit part<isButton>(main, "cmdCirratoSis")->Click();
    window = qobject_cast<frmCirrato*>(mFunctions::frmFindByName(QStringLiteral("frmCirrato")));
    ASSERT_TRUE(window);
    EXPECT_EQ(mFunctions::formTag(window), QStringLiteral("Cirrato numbers"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Metoto Cirrato"));
    for (const char* name :
         {"Splitter1", "Picture1", "picPlotter", "ctlPlotVIZU", "cmdInfoCirrato", "cmdHelp", "cmbElapsedTime", "dtpDa",
          "dtpA", "cmdZozuz", "chkTutte", "lstRuote", "txtLearningRate", "chkLearningRate", "txtMaxEpoch",
          "chkMaxEpoch", "txtMaxError", "chkMaxError", "txtHiddenNumber", "chkAutoHidden", "chkSortByAsc",
          "ckhDynamicStandardization", "optNormalize0", "optNormalize1", "optNormalize2", "chkEarlyStop", "capDate",
          "cmdDetailOpen", "cmdDetailFormsClose", "listDate", "capConvergenze", "lstTrainingSet", "cmdCercaNumeri",
          "cmdGetTrainingset", "CapTrainingSet", "txtTrainingset", "txtInfoNNT", "cmdElaboraDati", "cmdStop"})
        EXPECT_EQ(window->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;

    // The last week up to the last draw; the network settings at their defaults.
    const QDate last = testsupport::archiveRows().back().date;
    EXPECT_EQ(at<QComboBox>("cmbElapsedTime")->currentText(), QStringLiteral("1 settimana"));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(last));
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(last.addDays(-7)));
    EXPECT_EQ(at<QLineEdit>("txtLearningRate")->text(), QStringLiteral("0,01"));
    EXPECT_EQ(at<QLineEdit>("txtMaxEpoch")->text(), QStringLiteral("-1"));
    EXPECT_EQ(at<QLineEdit>("txtMaxError")->text(), QStringLiteral("5"));
    EXPECT_EQ(at<QLineEdit>("txtHiddenNumber")->text(), QStringLiteral("Auto"));
    EXPECT_FALSE(at<QLineEdit>("txtHiddenNumber")->isEnabled());
    EXPECT_TRUE(at<QCheckBox>("chkSortByAsc")->isChecked());
    EXPECT_TRUE(at<QCheckBox>("chkEarlyStop")->isChecked());
    EXPECT_EQ(window->network().NormalizationType(), 1);

    // "Tutte le estrazioni" gives the whole archive.
    auto* combo = at<QComboBox>("cmbElapsedTime");
    combo->setCurrentIndex(0);
    window->cmbElapsedTime_Click();
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(testsupport::archiveRows().front().date));

    emit part<isButton>(main, "cmdCloseAll")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(CirratoWindow, WheelCountWarningsAndTheLongPeriodQuestion)
{
    ASSERT_TRUE(open());
    const QString twoLines = QStringLiteral("warning|Selezionare almeno 3 ruote!") + kCrLf +
                             QStringLiteral("D.M.P=Diff.Euclidea, il metodo non è applicabile!");
    const QString question = QStringLiteral("question|L'Elaborazione potrebbe richiedere alcuni minuti.") + kCrLf +
                             QStringLiteral("Si desidera continuare?");
    struct Case {
        QStringList wheels;
        int days;
        QStringList boxes;
        bool searched;
    } cases[] = {
        {{}, 7, {QStringLiteral("warning|Selezionare almeno 3 ruote!")}, false},
        {{QStringLiteral("BA"), QStringLiteral("CA")}, 7, {twoLines}, false},
        {{QStringLiteral("BA"), QStringLiteral("CA"), QStringLiteral("FI")}, 121, {question}, false},
        {{QStringLiteral("BA"), QStringLiteral("CA"), QStringLiteral("FI")}, 120, {}, true},
    };
    for (const Case& c : cases) {
        selectWheels(c.wheels);
        setPeriod(QDate(2020, 1, 1).addDays(-c.days), QDate(2020, 1, 1));
        at<Caption>("capDate")->setCaption(QStringLiteral("Date estrazioni"));
        boxes.shown.clear();
        boxes.answer = rt::BoxAnswer::No;
        search();
        EXPECT_EQ(boxes.lines(), c.boxes) << c.days;
        EXPECT_EQ(at<Caption>("capDate")->caption() != QStringLiteral("Date estrazioni"), c.searched) << c.days;
    }
    EXPECT_EQ(at<isButton>("cmdCercaNumeri")->Caption(), QStringLiteral("Cerca"));
}

TEST_F(CirratoWindow, SearchListsTheDrawsAndEveryConvergenceOfThePeriod)
{
    ASSERT_TRUE(open());
    struct Case {
        QDate from, to;
    } cases[] = {{QDate(2024, 10, 1), QDate(2025, 1, 28)}, {QDate(1950, 3, 1), QDate(1950, 6, 30)}};
    boxes.answer = rt::BoxAnswer::Yes; // both periods are longer than 120 days
    for (const Case& c : cases) {
        selectWheels(kWheels);
        setPeriod(c.from, c.to);
        search();
        const std::vector<QDate> dates = datesBetween(c.from, c.to);
        ASSERT_FALSE(dates.empty());
        ctlList* list = at<ctlList>("listDate");
        ASSERT_EQ(list->Rows(), int(dates.size()));
        for (int r = 1; r <= list->Rows(); ++r)
            EXPECT_EQ(list->cell(r, 4).value().toDate(), dates[size_t(r - 1)]);
        EXPECT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Trovate %1 estrazioni").arg(dates.size()));

        std::vector<Convergence> want;
        for (const QDate& d : dates)
            for (const Convergence& cv : convergencesOf(d, kWheels))
                want.push_back(cv);
        EXPECT_EQ(listed(), want);
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(at<Caption>("capConvergenze")->caption(),
                  QStringLiteral("Trovate %1 estrazioni convergenti").arg(want.size()));
    }

    // Sorting: the date header sorts through the hidden column, first up, then down; the first
    // row is selected after each sort.
    ctlList* list = at<ctlList>("listDate");
    window->listDate_ColumnClick(3);
    EXPECT_LT(list->cell(1, 4).value().toDate(), list->cell(2, 4).value().toDate());
    EXPECT_TRUE(list->CellSelected(1, 1));
    window->listDate_ColumnClick(3);
    EXPECT_GT(list->cell(1, 4).value().toDate(), list->cell(2, 4).value().toDate());

    // A period without draws.
    setPeriod(QDate(2030, 1, 1), QDate(2030, 1, 31));
    search();
    EXPECT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Trovate 0 estrazioni"));
    EXPECT_EQ(at<Caption>("capConvergenze")->caption(), QStringLiteral("Trovate 0 estrazioni convergenti"));
}

TEST_F(CirratoWindow, DatesWithFewerThanThreeChosenWheelsGiveNoConvergence)
{
    // 1943 and 1944: CA and PA are missing on many dates, leaving BA with one other wheel or alone.
    ASSERT_TRUE(open());
    const QStringList chosen{QStringLiteral("BA"), QStringLiteral("CA"), QStringLiteral("PA")};
    selectWheels(chosen);
    setPeriod(QDate(1943, 1, 1), QDate(1944, 12, 31));
    boxes.answer = rt::BoxAnswer::Yes;
    search();
    std::vector<Convergence> want;
    int fewer = 0;
    for (const QDate& d : datesBetween(QDate(1943, 1, 1), QDate(1944, 12, 31))) {
        const auto draw = drawOf(d);
        fewer += std::count_if(chosen.begin(), chosen.end(), [&](const QString& w) { return draw.count(w) > 0; }) < 3;
        for (const Convergence& cv : convergencesOf(d, chosen))
            want.push_back(cv);
    }
    EXPECT_GT(fewer, 50);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(listed(), want);
    ctlList* conv = at<ctlList>("lstTrainingSet");
    for (int r = 1; r <= conv->Rows(); ++r) {
        const auto draw = drawOf(conv->cell(r, 3).value().toDate());
        EXPECT_EQ(std::count_if(chosen.begin(), chosen.end(), [&](const QString& w) { return draw.count(w) > 0; }), 3) << r;
    }

    // The detail of the last draw of 1944 (no CA): the BA-PA pair and its difference, nothing green.
    const QDate last(1944, 12, 30);
    ctlList* dates = at<ctlList>("listDate");
    int row = 0;
    for (int r = 1; r <= dates->Rows() && !row; ++r)
        if (dates->cell(r, 4).value().toDate() == last)
            row = r;
    ASSERT_GT(row, 0);
    window->listDate_DblClick(row, 3);
    fCirratoDetail* detail = nullptr;
    for (QWidget* w : mFunctions::loadedForms())
        if (auto* d = qobject_cast<fCirratoDetail*>(w))
            detail = d;
    ASSERT_TRUE(detail);
    ctlList* matrix = part<ctlList>(detail, "lstCirrato");
    ASSERT_EQ(matrix->Rows(), 3);
    const auto draw = drawOf(last);
    ASSERT_EQ(draw.count(QStringLiteral("CA")), 0u);
    const int ba = draw.at(QStringLiteral("BA"))[0], pa = draw.at(QStringLiteral("PA"))[0];
    EXPECT_EQ(matrix->cell(2, 2).text(), QStringLiteral("BA-PA"));
    EXPECT_EQ(matrix->cell(2, 3).text(), QStringLiteral("%1-%2=%3").arg(ba).arg(pa).arg(std::abs(ba - pa)));
    for (int r = 1; r <= matrix->Rows(); ++r)
        for (int c = 2; c <= 7; ++c)
            EXPECT_NE(matrix->cell(r, c).backColor(), 65280) << r << " " << c;
    EXPECT_EQ(part<Caption>(detail, "capConvergenze")->caption(), QStringLiteral("0 convergenze trovate"));
}

TEST_F(CirratoWindow, ADrawDeletedByAnotherWindowDuringTheSearchIsDeletedAndTheSearchStaysWhole)
{
    ASSERT_TRUE(open());
    const QDate from(1950, 1, 1), to(1950, 12, 31);
    const std::vector<QDate> dates = datesBetween(from, to);
    ASSERT_GT(dates.size(), 30u);
    const QDate deleted = dates.front(); // the first one analysed
    std::vector<Convergence> want;
    for (const QDate& d : dates)
        for (const Convergence& cv : convergencesOf(d, kWheels))
            want.push_back(cv);
    ASSERT_FALSE(convergencesOf(deleted, kWheels).empty());
    selectWheels(kWheels);
    setPeriod(from, to);
    boxes.answer = rt::BoxAnswer::Yes;
    cLotto other; // another window's archive object on the same connection
    other.setActiveConnection(gConnection);
    std::optional<bool> written;
    {
        testsupport::YieldScope scope(
            [&] {
                if (!written && window &&
                    at<Caption>("capConvergenze")->caption() == QStringLiteral("Attendere elaborazione metodo cirrato in corso..."))
                    written = other.DelEstrazione(Variant(deleted));
            },
            0);
        search();
    }
    ASSERT_TRUE(written.has_value()) << "no yield while the search read the period";
    EXPECT_TRUE(*written);
    // The search shows the period wholly as it was before the write or wholly as after it.
    const std::vector<Convergence> without(want.begin() + qsizetype(convergencesOf(deleted, kWheels).size()), want.end());
    const std::vector<Convergence> shown = listed();
    EXPECT_TRUE(shown == want || shown == without) << shown.size();
    EXPECT_EQ(other.GetEstrazioneDaData(Variant(deleted)), nullptr);
}

// Two draws deleted during one search, by this program or by another: one while the list of dates
// is filled, the other while the period's numbers are read for the convergences. Both lists show
// the archive of one moment: the one before the first change or the one after the second.
TEST_F(CirratoWindow, TwoDrawsDeletedDuringTheSearchLeaveBothListsOfOneArchive)
{
    ASSERT_TRUE(open());
    const QDate from(1950, 1, 1), to(1950, 12, 31);
    const std::vector<QDate> dates = datesBetween(from, to);
    // The dates with a convergence, two of them deleted by each case.
    std::vector<QDate> converging;
    for (const QDate& d : dates)
        if (!convergencesOf(d, kWheels).empty())
            converging.push_back(d);
    ASSERT_GT(converging.size(), 20u);
    selectWheels(kWheels);
    setPeriod(from, to);
    boxes.answer = rt::BoxAnswer::Yes;
    const std::shared_ptr<cConnectionDB> other = archive->open(); // another program
    ASSERT_TRUE(other);
    // The two lists of a search of the archive without the `gone` draws, from the archive text.
    std::set<QDate> gone;
    auto expected = [&] {
        std::pair<std::vector<QDate>, std::vector<Convergence>> out;
        for (const QDate& d : dates)
            if (!gone.count(d)) {
                out.first.push_back(d);
                for (const Convergence& cv : convergencesOf(d, kWheels))
                    out.second.push_back(cv);
            }
        return out;
    };
    auto shown = [&] {
        std::pair<std::vector<QDate>, std::vector<Convergence>> out;
        ctlList* list = at<ctlList>("listDate");
        for (int r = 1; r <= list->Rows(); ++r)
            out.first.push_back(list->cell(r, 4).value().toDate());
        out.second = listed();
        return out;
    };
    for (const bool otherProgram : {false, true}) {
        const auto before = expected();
        const QDate first = converging[otherProgram ? 12 : 5], second = converging[otherProgram ? 16 : 8];
        bool firstGone = false, secondGone = false;
        {
            testsupport::YieldScope scope(
                [&] {
                    if (!window)
                        return;
                    if (!firstGone && at<Caption>("capDate")->caption() == QStringLiteral("Attendere...")) {
                        firstGone = true;
                        testsupport::deleteDraw(first.toString(Qt::ISODate), otherProgram ? other.get() : nullptr);
                    } else if (firstGone && !secondGone &&
                               at<Caption>("capConvergenze")->caption() ==
                                   QStringLiteral("Attendere elaborazione metodo cirrato in corso...")) {
                        secondGone = true;
                        testsupport::deleteDraw(second.toString(Qt::ISODate), otherProgram ? other.get() : nullptr);
                    }
                },
                0);
            search();
        }
        ASSERT_TRUE(firstGone && secondGone) << otherProgram;
        ASSERT_EQ(testsupport::drawRows(first.toString(Qt::ISODate)), 0) << otherProgram;
        ASSERT_EQ(testsupport::drawRows(second.toString(Qt::ISODate)), 0) << otherProgram;
        gone.insert({first, second});
        const auto after = expected();
        const auto during = shown();
        EXPECT_TRUE(during == before || during == after)
            << otherProgram << ": " << during.first.size() << " dates, " << during.second.size() << " convergences";
    }
}

TEST_F(CirratoWindow, OneDetailWindowPerDateWithItsMatrixAndGreenConvergences)
{
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    ctlList* dates = at<ctlList>("listDate");
    ASSERT_GT(dates->Rows(), 2);
    const QDate date = dates->cell(1, 4).value().toDate();
    window->listDate_DblClick(1, 3);
    window->listDate_DblClick(1, 2); // the same date: the open window comes forward
    std::vector<fCirratoDetail*> details;
    for (QWidget* w : mFunctions::loadedForms())
        if (auto* d = qobject_cast<fCirratoDetail*>(w))
            details.push_back(d);
    ASSERT_EQ(details.size(), 1u);
    fCirratoDetail* detail = details.front();
    EXPECT_EQ(mFunctions::formTag(detail), dateText(date));
    EXPECT_TRUE(detail->windowTitle().startsWith(QStringLiteral("Concorso N° ")));
    EXPECT_TRUE(detail->windowTitle().endsWith(QStringLiteral(" del: ") + dateText(date)));

    ctlList* matrix = part<ctlList>(detail, "lstCirrato");
    ASSERT_EQ(matrix->Rows(), 10); // five wheels, ten pairs
    const auto draw = drawOf(date);
    EXPECT_EQ(matrix->cell(1, 2).text(), QStringLiteral("BA-FI"));
    EXPECT_EQ(matrix->cell(1, 3).text(), QStringLiteral("%1-%2=%3")
                                             .arg(draw.at(QStringLiteral("BA"))[0])
                                             .arg(draw.at(QStringLiteral("FI"))[0])
                                             .arg(std::abs(draw.at(QStringLiteral("BA"))[0] -
                                                           draw.at(QStringLiteral("FI"))[0])));
    const std::vector<Convergence> want = convergencesOf(date, kWheels);
    int green = 0;
    for (int r = 1; r <= matrix->Rows(); ++r)
        for (int c = 3; c <= 7; ++c)
            green += matrix->cell(r, c).backColor() == 65280 ? 1 : 0;
    EXPECT_EQ(green, int(want.size()));
    EXPECT_EQ(part<Caption>(detail, "capConvergenze")->caption(),
              QStringLiteral("%1 convergenze trovate").arg(want.size()));
    EXPECT_FALSE(windowtest::saveToGallery(detail, QStringLiteral("fCirratoDetail")).isEmpty());
    // Its two tables and ten fields are read by their labels.
    const struct {
        const char* control;
        const char* name;
    } names[] = {{"ctlGridNum", "Estrazione"},           {"lstCirrato", "Cirrato"},
                 {"txtDiffEuclidea0", "DIFF. EUCLIDEA E1"}, {"txtDiffEuclidea4", "DIFF. EUCLIDEA E5"},
                 {"txtDmpFuori900", "D.M.P. FUORI 90 E1"}, {"txtDmpFuori904", "D.M.P. FUORI 90 E5"}};
    for (const auto& n : names)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(part<QWidget>(detail, n.control))->text(QAccessible::Name),
                  QString::fromUtf8(n.name))
            << n.control;
    for (QWidget* w : detail->findChildren<QWidget*>()) {
        if (w->isVisibleTo(detail) && (w->focusPolicy() & Qt::TabFocus)) {
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).trimmed().isEmpty())
                << w->objectName().toStdString() << " has no name";
        }
    }

    // Another date from the convergence list opens its own window; Esc closes only that one;
    // the close button closes every detail window.
    ctlList* conv = at<ctlList>("lstTrainingSet");
    int other = 0;
    for (int r = 1; r <= conv->Rows() && !other; ++r)
        if (conv->cell(r, 3).value().toDate() != date)
            other = r;
    ASSERT_GT(other, 0);
    window->lstTrainingSet_DblClick(other, 4);
    int open = 0;
    for (QWidget* w : mFunctions::loadedForms())
        open += qobject_cast<fCirratoDetail*>(w) ? 1 : 0;
    EXPECT_EQ(open, 2);
    emit at<isButton>("cmdDetailFormsClose")->Click();
    windowtest::flushDeletes();
    for (QWidget* w : mFunctions::loadedForms())
        EXPECT_FALSE(qobject_cast<fCirratoDetail*>(w));
    EXPECT_TRUE(window);
}

// A detail opened while another program holds the archive cannot read its draw and matrix: it
// does not open, one box says why; once the file is free it opens whole. The detail shows itself
// before it reads: taken at one of its reads, the file leaves no detail behind, on screen or
// among the open windows.
TEST_F(CirratoWindow, ADetailThatCannotReadItsDrawDoesNotOpen)
{
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    ctlList* dates = at<ctlList>("listDate");
    ASSERT_GT(dates->Rows(), 0);
    // The matrix of each detail open (it is read once the detail is shown), then each detail on
    // screen.
    const auto shown = [] {
        QStringList out;
        for (QWidget* w : mFunctions::loadedForms())
            if (auto* d = qobject_cast<fCirratoDetail*>(w))
                out << d->windowTitle() + u'|' + QString::number(part<ctlList>(d, "lstCirrato")->Rows());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<fCirratoDetail*>(w) && w->isVisible())
                out << QStringLiteral("on screen|") + w->windowTitle();
        return out;
    };
    const auto noDetail = [] {
        mFunctions::FrmCloseALL(QStringLiteral("fCirratoDetail"), QString());
        windowtest::flushDeletes();
    };
    const auto heldAtRead = [&](int n) {
        return [&, n](const std::function<void()>& hold) {
            const windowtest::AtDrawRead atRead(n, hold);
            window->listDate_DblClick(1, 3);
        };
    };
    windowtest::expectHeldClicksSayWhyAndChangeNothing(boxes, archive->path(),
                                                       {{"held before the detail opens", noDetail,
                                                         [&](const std::function<void()>& hold) {
                                                             hold();
                                                             window->listDate_DblClick(1, 3);
                                                         }},
                                                        {"held at the detail's read of its draw", noDetail, heldAtRead(1)},
                                                        {"held at the detail's read of its matrix", noDetail, heldAtRead(2)}},
                                                       shown);
    const QStringList opened = shown();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("Concorso N° "))) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("|10"))) << "five wheels, ten pairs";
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("on screen|Concorso N° "))) << opened[1].toStdString();
}

TEST_F(CirratoWindow, ExtractionPromptAnswersAndTheTrainingExamples)
{
    ASSERT_TRUE(open());
    boxes.shown.clear();
    emit at<isButton>("cmdGetTrainingset")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                 "warning|Selezionare una convergenze da cui estrarre i dati di addestramento!")});

    selectWheels(kWheels);
    setPeriod(QDate(2024, 10, 1), QDate(2024, 12, 31));
    search();
    ASSERT_GT(at<ctlList>("lstTrainingSet")->Rows(), 0);
    selectConvergence(1);
    struct Case {
        QString typed;
        QString box;
    } refused[] = {
        {QString(), QStringLiteral("warning|Operazione annullata")},
        {QStringLiteral("0"), QStringLiteral("warning|Operazione annullata")},
        {QStringLiteral("-1"), QStringLiteral("warning|Operazione annullata!") + kCrLf +
                                   QStringLiteral("Sono necessari almeno due esempi di training!")},
        {QStringLiteral("501"), QStringLiteral("warning|Operazione annullata, troppi esempi!!")},
    };
    for (const Case& c : refused) {
        boxes.shown.clear();
        boxes.typed = QStringList{c.typed};
        emit at<isButton>("cmdGetTrainingset")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{c.box}) << c.typed.toStdString();
        EXPECT_TRUE(at<QPlainTextEdit>("txtTrainingset")->toPlainText().isEmpty());
    }
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back().prompt, QStringLiteral("QUANTE ESTRAZIONI DI TRAINING?"));
    EXPECT_EQ(boxes.asked.back().title, QStringLiteral("Inserire un numero di estrazioni per il trainingset"));
    EXPECT_EQ(boxes.asked.back().defaultText, QStringLiteral("50"));

    // 50 draws of training: one example per pair of consecutive draws, each side sorted.
    ctlList* conv = at<ctlList>("lstTrainingSet");
    const QString w1 = conv->cell(1, 4).text(), w2 = conv->cell(1, 5).text();
    const int pos = conv->cell(1, 6).text().toInt();
    const QDate convDate = conv->cell(1, 3).value().toDate();
    boxes.shown.clear();
    boxes.typed = QStringList{QStringLiteral("50")};
    emit at<isButton>("cmdGetTrainingset")->Click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(at<QLineEdit>("txtLearningRate")->text(), QStringLiteral("0,06"));
    std::vector<QDate> dates; // the 51 draws up to the convergence, oldest first
    for (const QDate& d : datesBetween(QDate(1900, 1, 1), convDate)) {
        dates.insert(dates.begin(), d);
        if (dates.size() == 51)
            break;
    }
    QStringList want;
    for (size_t i = 0; i + 1 < dates.size(); ++i) {
        const auto now = drawOf(dates[i]), next = drawOf(dates[i + 1]);
        const int a = now.at(w1)[size_t(pos - 1)], b = now.at(w2)[size_t(pos - 1)];
        const int c = next.at(w1)[size_t(pos - 1)], d = next.at(w2)[size_t(pos - 1)];
        std::array<int, 3> in{a, b, std::abs(a - b)};
        std::array<int, 2> tg{std::abs(a - d), std::abs(b - c)};
        std::sort(in.begin(), in.end());
        std::sort(tg.begin(), tg.end());
        want << QStringLiteral("%1#%2#%3/%4#%5").arg(in[0]).arg(in[1]).arg(in[2]).arg(tg[0]).arg(tg[1]);
    }
    EXPECT_EQ(at<QPlainTextEdit>("txtTrainingset")->toPlainText().remove(u'\r'), want.join(u'\n'));
    EXPECT_EQ(at<Caption>("CapTrainingSet")->caption(),
              QStringLiteral("Estratti 50 esempi di training dal %1 al %2").arg(dateText(dates[1]), dateText(convDate)));
    EXPECT_EQ(at<isButton>("cmdGetTrainingset")->Caption(),
              QStringLiteral("2) Estrai trainingset dalle convergenze selezionate"));
    EXPECT_EQ(window->convergenceInput(), QStringLiteral("%1#%2#%3")
                                              .arg(conv->cell(1, 7).text(), conv->cell(1, 8).text(),
                                                   conv->cell(1, 9).text()));
}

// The training examples of a convergence come from one state of the archive: a draw of their
// period deleted by another program while they are read gives the examples and the caption that
// the same extraction gives on the archive after the delete, never a mix of the two. The examples
// shown before (of fewer draws) come back when the spoiled try ends; those of the try that stands
// then show with their own learning rate and count of draws, which a training builds its network
// for.
TEST_F(CirratoWindow, TrainingExamplesReadWhileADrawIsDeletedComeFromOneArchive)
{
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    ASSERT_GT(at<ctlList>("lstTrainingSet")->Rows(), 0);
    selectConvergence(1);
    at<QCheckBox>("chkMaxEpoch")->setChecked(true);
    window->chkMaxEpoch_Click();
    at<QLineEdit>("txtMaxEpoch")->setText(QStringLiteral("2"));
    const QDate convDate = at<ctlList>("lstTrainingSet")->cell(1, 3).value().toDate();
    const std::vector<QDate> dates = datesBetween(convDate.addDays(-365), convDate);
    ASSERT_GT(dates.size(), 51u);
    const QDate deleted = dates[25]; // newest first: in the middle of the 51 draws read
    const auto extract = [&](const std::function<void()>& atYield) {
        const auto click = [&](const char* draws) {
            boxes.typed = QStringList{QString::fromLatin1(draws)};
            emit at<isButton>("cmdGetTrainingset")->Click();
            EXPECT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
        };
        click("10");
        {
            testsupport::YieldScope scope(atYield, 0);
            click("50");
        }
        emit at<isButton>("cmdElaboraDati")->Click();
        EXPECT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
        return QStringList{at<Caption>("CapTrainingSet")->caption(), at<QPlainTextEdit>("txtTrainingset")->toPlainText(),
                           at<QLineEdit>("txtLearningRate")->text(), QString::number(window->hiddenCount())};
    };
    const std::shared_ptr<cConnectionDB> other = archive->open();
    ASSERT_TRUE(other);
    testsupport::ShownAroundADelete shown;
    ASSERT_NO_FATAL_FAILURE(
        testsupport::deleteDrawAtYield(extract, deleted.toString(Qt::ISODate), *other, 10, boxes, shown));
    EXPECT_NE(shown.during, shown.before);
    EXPECT_EQ(shown.during, shown.after);
    EXPECT_EQ(shown.during.mid(2), QStringList({QStringLiteral("0,06"), QStringLiteral("5")}));
}

// An extraction of 100 draws over the 50 shown that ends without one state of the archive, the
// file held by another program from its first yield or the draws changing at every yield: one
// box, and the 50 examples stay with their caption, their learning rate and the count of draws
// a training then builds its network for.
TEST_F(CirratoWindow, AnExtractionWithoutOneStateLeavesTheExamplesWithTheirCountAndRate)
{
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    selectConvergence(1);
    const auto extract = [&](const QString& draws, const std::function<void()>& atYield) {
        boxes.shown.clear();
        boxes.typed = QStringList{draws};
        testsupport::YieldScope scope(atYield, 0);
        emit at<isButton>("cmdGetTrainingset")->Click();
        EXPECT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
    };
    const auto shown = [&] {
        return QStringList{at<Caption>("CapTrainingSet")->caption(), at<QPlainTextEdit>("txtTrainingset")->toPlainText(),
                           at<QLineEdit>("txtLearningRate")->text()};
    };
    extract(QStringLiteral("50"), [] {});
    ASSERT_EQ(boxes.lines(), QStringList());
    const QStringList before = shown();
    ASSERT_EQ(before[2], QStringLiteral("0,06"));
    // A few thousand commits: none waits for the disk.
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("PRAGMA synchronous=OFF")));
    const struct {
        const char* what;
        bool held; // else the draws change
        QString box;
    } obstacles[] = {
        {"held", true, QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")},
        {"changing", false,
         QStringLiteral("warning|L'archivio storico è stato modificato durante l'elaborazione: ripetere l'operazione.")},
    };
    for (const auto& o : obstacles) {
        testsupport::InTheWay other(archive->path(), o.held);
        int yields = 0;
        extract(QStringLiteral("100"), [&] {
            ++yields;
            other.meet();
        });
        ASSERT_TRUE(!o.held || other.holding()) << o.what << ": " << yields << " yields";
        other.leave();
        ASSERT_EQ(boxes.count(), 1u) << o.what << ": " << boxes.lines().join(u'\n').toStdString();
        EXPECT_TRUE(boxes.lines()[0].endsWith(o.box)) << o.what << ": " << boxes.lines()[0].toStdString();
        EXPECT_EQ(shown(), before) << o.what;
        // A training of the examples shown: the hidden layer of 50 draws, not of 100.
        at<QCheckBox>("chkMaxEpoch")->setChecked(true);
        window->chkMaxEpoch_Click();
        at<QLineEdit>("txtMaxEpoch")->setText(QStringLiteral("2"));
        emit at<isButton>("cmdElaboraDati")->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
        EXPECT_EQ(window->hiddenCount(), 5) << o.what;
    }
}

TEST_F(CirratoWindow, HiddenCountAutomaticAndManual)
{
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    selectConvergence(1);
    auto train = [&] {
        ASSERT_TRUE(at<QCheckBox>("chkMaxEpoch")->isEnabled());
        if (!at<QCheckBox>("chkMaxEpoch")->isChecked()) {
            at<QCheckBox>("chkMaxEpoch")->setChecked(true);
            window->chkMaxEpoch_Click();
            at<QLineEdit>("txtMaxEpoch")->setText(QStringLiteral("2"));
        }
        emit at<isButton>("cmdElaboraDati")->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
    };
    for (auto [typed, hidden] : {std::pair{45, 4}, {55, 6}, {10, 2}}) {
        boxes.typed = QStringList{QString::number(typed)};
        emit at<isButton>("cmdGetTrainingset")->Click();
        train();
        EXPECT_EQ(window->hiddenCount(), hidden) << typed;
        EXPECT_TRUE(at<QPlainTextEdit>("txtInfoNNT")->toPlainText().startsWith(
            QStringLiteral("N.INPUT: 3 => N.HIDDEN: %1 => N.OUTPUT: 2").arg(hidden)));
    }
    at<QCheckBox>("chkAutoHidden")->setChecked(true);
    window->chkAutoHidden_Click();
    EXPECT_EQ(at<QLineEdit>("txtHiddenNumber")->text(), QStringLiteral("2"));
    for (const char* bad : {"0", "51", "-1"}) {
        at<QLineEdit>("txtHiddenNumber")->setText(QString::fromLatin1(bad));
        boxes.shown.clear();
        at<QPlainTextEdit>("txtInfoNNT")->clear();
        train();
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                     "warning|Il numero di neuroni sullo strato nascosto deve essere compreso tra 1 e 50!")})
            << bad;
        EXPECT_TRUE(at<QPlainTextEdit>("txtInfoNNT")->toPlainText().isEmpty()) << bad;
    }
    for (const char* good : {"1", "50"}) {
        at<QLineEdit>("txtHiddenNumber")->setText(QString::fromLatin1(good));
        boxes.shown.clear();
        train();
        EXPECT_EQ(window->hiddenCount(), QString::fromLatin1(good).toInt());
    }
}

// Texts no setting can take: too large for any number, an exponent beyond the range, a sign
// alone, digits of another script, nothing. A learning rate, epoch limit or error limit without a
// number ends the set-up with the error box; a hidden count without one is out of range and
// warned with its focus. Nothing is trained, and readable settings then train.
TEST_F(CirratoWindow, EverySettingWithoutAReadableNumberStopsTheRunBeforeTraining)
{
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    selectConvergence(1);
    boxes.typed = QStringList{QStringLiteral("10")};
    emit at<isButton>("cmdGetTrainingset")->Click();
    ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
    auto readable = [&] {
        at<QCheckBox>("chkLearningRate")->setChecked(true);
        window->chkLearningRate_Click();
        at<QCheckBox>("chkMaxEpoch")->setChecked(true);
        window->chkMaxEpoch_Click();
        at<QLineEdit>("txtMaxEpoch")->setText(QStringLiteral("2"));
        at<QCheckBox>("chkMaxError")->setChecked(true);
        at<QLineEdit>("txtMaxError")->setText(QStringLiteral("5"));
        at<QCheckBox>("chkAutoHidden")->setChecked(true);
        window->chkAutoHidden_Click();
    };
    const QString hostile[] = {QString(400, u'9'), QStringLiteral("1e400"), QStringLiteral("-"),
                               QString::fromUtf8("\u0663\u0664"), QString()};
    const struct {
        const char* field;
        const char* warning; // none: the error box
    } fields[] = {{"txtLearningRate", nullptr},
                  {"txtMaxEpoch", nullptr},
                  {"txtMaxError", nullptr},
                  {"txtHiddenNumber", "Il numero di neuroni sullo strato nascosto deve essere compreso tra 1 e 50!"}};
    for (const auto& f : fields) {
        for (const QString& text : hostile) {
            const std::string why = std::string(f.field) + " <" + text.left(12).toStdString() + ">";
            readable();
            at<QLineEdit>(f.field)->setText(text);
            at<QPlainTextEdit>("txtInfoNNT")->clear();
            boxes.shown.clear();
            const int logged = errLog().count(QStringLiteral("frmCirrato.ResetAILSTM()"));
            emit at<isButton>("cmdElaboraDati")->Click();
            ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); })) << why;
            if (f.warning) {
                EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|") + QString::fromUtf8(f.warning)}) << why;
                ASSERT_TRUE(window->focusWidget()) << why;
                EXPECT_EQ(window->focusWidget()->objectName(), QString::fromLatin1(f.field)) << why;
            } else {
                ASSERT_EQ(boxes.count(), 1u) << why;
                EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error) << why;
                EXPECT_EQ(errLog().count(QStringLiteral("frmCirrato.ResetAILSTM()")), logged + 1) << why;
            }
            EXPECT_TRUE(at<QPlainTextEdit>("txtInfoNNT")->toPlainText().isEmpty()) << why;
            EXPECT_TRUE(at<isButton>("cmdElaboraDati")->enabled()) << why;
        }
    }
    readable();
    boxes.shown.clear();
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
    EXPECT_TRUE(boxes.lines().isEmpty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_TRUE(at<QPlainTextEdit>("txtInfoNNT")->toPlainText().startsWith(
        QStringLiteral("N.INPUT: 3 => N.HIDDEN: 2 => N.OUTPUT: 2")));
}

TEST_F(CirratoWindow, TrainingEndsInTwoForecastNumbersOfTheGame)
{
    // The shipped text-box colours, for the picture below.
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    boxes.shown.clear();
    at<QPlainTextEdit>("txtTrainingset")->setPlainText(QStringLiteral("1#2#1/3#4"));
    emit at<isButton>("cmdElaboraDati")->Click();
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("warning|Per addestrare la rete neurale è necessario disporre di almeno due "
                                         "esempi di training!")});

    selectWheels(kWheels);
    setPeriod(QDate(2024, 10, 1), QDate(2024, 12, 31));
    search();
    selectConvergence(1);
    boxes.typed = QStringList{QStringLiteral("60")};
    emit at<isButton>("cmdGetTrainingset")->Click();
    at<QCheckBox>("chkMaxEpoch")->setChecked(true);
    window->chkMaxEpoch_Click();
    at<QLineEdit>("txtMaxEpoch")->setText(QStringLiteral("200"));
    // The fields the ticks govern, as the training leaves them: as their ticks give them.
    const auto switched = [&] {
        QStringList out;
        for (const char* name : {"txtLearningRate", "txtMaxEpoch", "txtMaxError", "txtHiddenNumber"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(at<QLineEdit>(name)->isEnabled());
        return out;
    };
    const QStringList ticked = switched();
    ASSERT_FALSE(at<QLineEdit>("txtLearningRate")->isEnabled());
    boxes.shown.clear();
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_GT(window->network().GetEpochCounter(), 0);
    EXPECT_EQ(switched(), ticked);

    ctlList* conv = at<ctlList>("lstTrainingSet");
    const QStringList lines = at<QPlainTextEdit>("txtInfoNNT")->toPlainText().remove(u'\r').split(u'\n');
    ASSERT_EQ(lines.size(), 7) << lines.join(u'|').toStdString(); // four info lines, two of the forecast, the last end
    EXPECT_EQ(lines[1], QStringLiteral("N.ESEMPI DI ADDESTRAMENTO(INPUT/TARGET): 60"));
    EXPECT_EQ(lines[3], QStringLiteral("RUOTE: %1-%2").arg(conv->cell(1, 4).text(), conv->cell(1, 5).text()));
    EXPECT_EQ(lines[4], QStringLiteral("************"));
    const QString head = QStringLiteral("PREVISIONE VIZU => %1-%2 : ").arg(conv->cell(1, 4).text(), conv->cell(1, 5).text());
    ASSERT_TRUE(lines[5].startsWith(head)) << lines[5].toStdString();
    const QStringList numbers = lines[5].mid(head.size()).split(u',');
    ASSERT_EQ(numbers.size(), 2);
    for (const QString& n : numbers) {
        bool ok = false;
        const int v = n.toInt(&ok);
        EXPECT_TRUE(ok && v >= 1 && v <= 90) << n.toStdString();
    }

    // The picture of the window after a run on the archive, at a desktop's size.
    window->setWindowState(Qt::WindowNoState);
    window->resize(1640, 900);
    QTest::qWait(50);
    EXPECT_FALSE(windowtest::saveToGallery(window, QStringLiteral("frmCirrato")).isEmpty());
}

// Step 3 is heard ending with the forecast its pane shows, whatever the count of wheels searched,
// once the keyboard is back on its button. The answer to step 2's box gives the keyboard back to
// step 2's button, not to the examples' pane the run's disabled button passed it to, though the
// window manager gives the window back only once the box is gone.
TEST_F(CirratoWindow, TheTrainingIsHeardEndingWithItsForecast)
{
    ASSERT_TRUE(open());
    window->activateWindow();
    ASSERT_TRUE(windowtest::waitFor([this] { return window->isActiveWindow(); }));
    at<QCheckBox>("chkMaxEpoch")->setChecked(true);
    window->chkMaxEpoch_Click();
    at<QLineEdit>("txtMaxEpoch")->setText(QStringLiteral("40"));
    QStringList every;
    auto* wheels = at<QListWidget>("lstRuote");
    for (int i = 0; i < wheels->count(); ++i)
        every << wheels->item(i)->data(Qt::UserRole).toString();
    // The box of step 2 as a real one is: a window of its own that takes the keyboard and is gone
    // once answered, the window given back later.
    QWidget box;
    rt::setInputHandler([&](const rt::InputRequest&) {
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.hide();
        return QStringLiteral("30");
    });
    for (const QStringList& searched : {kWheels.mid(0, 3), every}) {
        SCOPED_TRACE(searched.size());
        selectWheels(searched);
        setPeriod(QDate(2024, 10, 1), QDate(2024, 12, 31));
        search();
        ASSERT_GT(at<ctlList>("lstTrainingSet")->Rows(), 0);
        selectConvergence(1);
        auto* extract = at<isButton>("cmdGetTrainingset");
        extract->setFocus(Qt::TabFocusReason);
        QTest::keyClick(extract, Qt::Key_Space);
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->running() && window->isActiveWindow(); }));
        ASSERT_FALSE(at<QPlainTextEdit>("txtTrainingset")->toPlainText().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), extract);

        auto* train = at<isButton>("cmdElaboraDati");
        train->setFocus(Qt::TabFocusReason);
        testsupport::AccessibleScope heard;
        emit train->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
        const QStringList lines = at<QPlainTextEdit>("txtInfoNNT")->toPlainText().remove(u'\r').split(u'\n');
        const auto forecast = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("PREVISIONE VIZU => "));
        });
        ASSERT_NE(forecast, lines.end());
        QStringList told;
        int focusBack = -1, toldAt = -1;
        for (size_t i = 0; i < heard.events.size(); ++i) {
            const testsupport::AccessibleScope::Event& e = heard.events[i];
            if (e.type == QAccessible::Focus && e.object == train)
                focusBack = int(i);
            if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification) {
                told << e.name;
                if (e.name == *forecast)
                    toldAt = int(i);
            }
        }
        EXPECT_EQ(told.count(*forecast), 1) << told.join(u'|').toStdString();
        EXPECT_LT(focusBack, toldAt);
        EXPECT_EQ(QApplication::focusWidget(), train);
    }
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
}

// On a 1024x768 screen the design scrolls sideways. Each of the three steps, clicked as the user
// clicks it, leaves the view where the user left it (the clicked button is disabled during its run
// and passes the keyboard on), and the training draws its line in the narrow plot.
TEST_F(CirratoWindow, TheThreeStepsAt1024x768LeaveTheViewWhereTheUserLeftIt)
{
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    window->setWindowState(Qt::WindowNoState);
    window->resize(1024, 768);
    window->activateWindow();
    ASSERT_TRUE(windowtest::waitFor([this] { return window->isActiveWindow(); }));
    const QScrollBar* across = window->findChild<DesignArea*>()->horizontalScrollBar();
    const QScrollBar* down = window->findChild<DesignArea*>()->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the design is wider than the window";

    selectWheels(kWheels);
    setPeriod(QDate(2024, 10, 1), QDate(2024, 12, 31));
    at<QCheckBox>("chkMaxEpoch")->setChecked(true);
    window->chkMaxEpoch_Click();
    at<QLineEdit>("txtMaxEpoch")->setText(QStringLiteral("80"));
    boxes.typed = QStringList{QStringLiteral("60")};
    const char* steps[] = {"cmdCercaNumeri", "cmdGetTrainingset", "cmdElaboraDati"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(steps[i]);
        const int left = across->value(), top = down->value();
        windowtest::click(at<isButton>(steps[i]));
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
        QTest::qWait(20);
        EXPECT_EQ(across->value(), left);
        EXPECT_EQ(down->value(), top);
        EXPECT_FALSE(windowtest::saveToGallery(window, QStringLiteral("frmCirrato-1024-step%1").arg(i + 1)).isEmpty());
        if (i == 0) {
            ASSERT_GT(at<ctlList>("lstTrainingSet")->Rows(), 0);
            selectConvergence(1);
        }
    }
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    ASSERT_GE(window->network().GetEpochCounter(), 2);

    // The plot's line: coloured pixels inside its chart, which is otherwise white, grey and black.
    ui::Chart* chart = at<ctlPlot>("ctlPlotVIZU")->graph();
    const QImage img = chart->grab().toImage();
    const QRect inside = chart->plotArea().toRect().adjusted(2, 2, -2, -2);
    int coloured = 0;
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            coloured += img.pixelColor(x, y).hsvSaturation() > 80;
    EXPECT_GT(coloured, inside.width() / 2) << "plot " << chart->width() << " px wide";
    EXPECT_FALSE(windowtest::saveToGallery(at<ctlPlot>("ctlPlotVIZU"), QStringLiteral("frmCirrato-plot")).isEmpty());
}

TEST(CirratoForecast, FoldsIntoTheNumbersOfTheGame)
{
    struct Case {
        double n, o;
        int shown;
    } cases[] = {
        {80, 20.6, 59},  // above 90, output below the number: n - o
        {10, 85.2, 14},  // above 90, output above the number: n + 90 - o
        {40, 30.9, 70},  // no folding
        {45, 45, 90},    // exactly 90 is not folded
        {60, 60, 90},    // above 90 with equal values: the second branch
        {5, -4.5, 90},   // 0,5 would show 0: a number of the game instead
        {3, -20, 73},    // below 1
        {90, 0.4, 89},   // 90,4 is above 90: 89,6
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmCirrato::foldForecast(c.n, c.o), c.shown) << c.n << " + " << c.o;
}

TEST_F(CirratoWindow, StopEndsALongSearch)
{
    ASSERT_TRUE(open());
    selectWheels(kWheels);
    setPeriod(QDate(1946, 1, 1), QDate(2025, 1, 1));
    boxes.answer = rt::BoxAnswer::Yes;
    int yields = 0;
    {
        testsupport::YieldScope scope([&] {
            if (++yields == 3)
                emit at<isButton>("cmdStop")->Click();
        });
        emit at<isButton>("cmdCercaNumeri")->Click();
    }
    EXPECT_LT(yields, 10) << "the search stops at its next yield";
    EXPECT_FALSE(window->running());
    EXPECT_LT(at<ctlList>("lstTrainingSet")->Rows(), 1000);
    EXPECT_EQ(at<isButton>("cmdCercaNumeri")->Caption(), QStringLiteral("Cerca"));
    EXPECT_TRUE(at<isButton>("cmdCercaNumeri")->enabled());
}

TEST_F(CirratoWindow, ClosingDuringTheSearchOrTheTrainingStopsItFirst)
{
    ASSERT_TRUE(open());
    selectWheels(kWheels);
    setPeriod(QDate(2000, 1, 1), QDate(2025, 1, 1));
    boxes.answer = rt::BoxAnswer::Yes;
    int closes = 0, yields = 0;
    {
        // Closed at the search's third yield, well before its end.
        testsupport::YieldScope scope([&] {
            if (++yields == 3) {
                ++closes;
                window->close();
            }
        });
        emit at<isButton>("cmdCercaNumeri")->Click();
    }
    EXPECT_EQ(closes, 1);
    EXPECT_LT(yields, 10) << "the search stops at its next yield";
    ASSERT_TRUE(windowtest::waitFor([this] {
        windowtest::flushDeletes();
        return window.isNull();
    }));

    // Training with no limit of its own: the close ends it at the next epoch.
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    selectConvergence(1);
    boxes.typed = QStringList{QStringLiteral("100")};
    emit at<isButton>("cmdGetTrainingset")->Click();
    at<QLineEdit>("txtMaxError")->setText(QStringLiteral("0"));
    at<QCheckBox>("chkEarlyStop")->setChecked(false);
    QTimer::singleShot(200, window, [this] { window->close(); });
    emit at<isButton>("cmdElaboraDati")->Click();
    ASSERT_TRUE(windowtest::waitFor([this] {
        windowtest::flushDeletes();
        return window.isNull();
    }));
}

} // namespace

// A convergence double-clicked opens the detail window of its date in front, with the keyboard:
// Esc then closes the detail window, and the Cirrato window stays with its results.
// A convergence double-clicked opens its detail window in front, with the keyboard, and Esc closes
// it; a double click on a list with no row opens nothing.
TEST_F(CirratoWindow, ADoubleClickedConvergenceOpensItsDetailActiveAndEscClosesIt)
{
    ASSERT_TRUE(open());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Before the search both lists are empty: a double click on them opens nothing, says nothing.
    boxes.shown.clear();
    for (const char* name : {"listDate", "lstTrainingSet"}) {
        ui::GridView* empty = at<ctlList>(name)->grid();
        QTest::mouseDClick(empty->viewport(), Qt::LeftButton, {}, empty->viewport()->rect().center());
    }
    EXPECT_EQ(boxes.lines(), QStringList()) << "a double click on no row";
    for (QWidget* w : mFunctions::loadedForms())
        EXPECT_FALSE(qobject_cast<fCirratoDetail*>(w));
    selectWheels(kWheels);
    setPeriod(QDate(2024, 10, 1), QDate(2024, 12, 31));
    search();
    ctlList* conv = at<ctlList>("lstTrainingSet");
    ASSERT_GT(conv->Rows(), 0);
    const std::vector<Convergence> before = listed();
    ui::GridView* grid = conv->grid();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->grid()->index(0, 2)).center());
    QPointer<fCirratoDetail> detail;
    for (QWidget* w : mFunctions::loadedForms())
        if (auto* d = qobject_cast<fCirratoDetail*>(w))
            detail = d;
    ASSERT_TRUE(detail);
    EXPECT_EQ(mFunctions::formTag(detail), dateText(conv->cell(1, 3).value().toDate()));
    windowtest::expectInFrontAndClosedByEsc(detail.data(), window.data());
    ASSERT_TRUE(window);
    EXPECT_EQ(listed(), before);
}

TEST_F(CirratoWindow, TheWholeArchiveRefusedSaysWhyAndKeepsThePeriod)
{
    ASSERT_TRUE(open());
    windowtest::expectWholeArchiveHeldKeepsTheDates(boxes, archive->path(), window, 0,
                                                    [&] { window->cmbElapsedTime_Click(); });
}

// Nothing on the clipboard, pasted into the window's text panes.
TEST_F(CirratoWindow, AnEmptyClipboardPastesNothing)
{
    ASSERT_TRUE(open());
    pastetest::expectPanesIgnoreAnEmptyClipboard(window);
}

// The detail window's "On Top" in the window's font whatever the desktop's, and its tip read
// as every other tip: the box's own colours stay on the box.
TEST_F(CirratoWindow, TheDetailsOnTopKeepsTheWindowsFontAndItsTipReadsAsEveryTip)
{
    const auto restore = qScopeGuard([desktop = QApplication::font()] { QApplication::setFont(desktop); });
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    ASSERT_NO_FATAL_FAILURE(openAndSearchTheQuarter());
    // The chart's axis values too.
    EXPECT_EQ(at<ui::Chart>("Graph1")->font().family(), QStringLiteral("Arial"));
    window->listDate_DblClick(1, 3);
    fCirratoDetail* detail = nullptr;
    for (QWidget* w : mFunctions::loadedForms())
        if (auto* d = qobject_cast<fCirratoDetail*>(w))
            detail = d;
    ASSERT_TRUE(detail);
    auto* onTop = part<QCheckBox>(detail, "chkOnTop");
    const QFont field = part<QLineEdit>(detail, "txtDiffEuclidea0")->font();
    EXPECT_EQ(onTop->font().family(), field.family());
    EXPECT_EQ(onTop->font().pointSizeF(), field.pointSizeF());
    EXPECT_TRUE(onTop->font().bold());

    // The tip's label as Qt shows it for a widget.
    auto tipOf = [](QWidget* w) -> QWidget* {
        w->setToolTip(QStringLiteral("Suggerimento"));
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &e);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible())
                return top;
        return nullptr;
    };
    QWidget* ordinary = tipOf(part<QLineEdit>(detail, "txtDiffEuclidea0"));
    ASSERT_TRUE(ordinary);
    const QColor text = ordinary->palette().color(ordinary->foregroundRole());
    const QColor back = ordinary->palette().color(ordinary->backgroundRole());
    const bool bold = ordinary->font().bold();
    QToolTip::hideText();
    QWidget* tip = tipOf(onTop);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->palette().color(tip->foregroundRole()), text);
    EXPECT_EQ(tip->palette().color(tip->backgroundRole()), back);
    EXPECT_EQ(tip->font().bold(), bold);
    QToolTip::hideText();
}
