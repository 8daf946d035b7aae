// The draw export window: opening, wheels and periods, the preview on the whole archive, the
// export file and its failures.
#include "ArchiveTestSupport.h"
#include "DrawDelete.h"
#include "FileDialogDriver.h"
#include "HookScopes.h"
#include "archive/fEstrattore.h"
#include "archive/frmRicercaDettaglio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

using namespace archivetest;
using windowtest::click;
using windowtest::part;

namespace {

// Day first and zero-padded: 2 January 2024 gives "02/01/2024". The same text goes into the date
// boxes and is expected back in the preview and in the export file. An invalid date gives an empty
// string.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// A wheel's place in this list is its rank within a date. Plain alphabetical order would not do,
// as it puts RN before TO and VE, while here RN comes last.
const QStringList kWheelOrder{"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};

// The rows the preview must list, read from the archive text: the period's draws of the wheels,
// by date (newest first unless `ascending`), then in wheel order.
std::vector<Row> expectedRows(const std::set<QString>& wheels, QDate from, QDate to, bool ascending)
{
    // Both ends of the period count. An empty wheel set, or a `from` later than `to`, lets no row
    // through, so the result is empty.
    std::vector<Row> out;
    for (const Row& r : archiveRows())
        if (r.date >= from && r.date <= to && wheels.count(r.wheel))
            out.push_back(r);
    // `ascending` turns round the dates and leaves the wheel order alone. BA and RM on 2 and 9
    // January, newest first, give 9 BA, 9 RM, 2 BA, 2 RM.
    std::stable_sort(out.begin(), out.end(), [&](const Row& a, const Row& b) {
        if (a.date != b.date)
            return ascending ? a.date < b.date : a.date > b.date;
        return kWheelOrder.indexOf(a.wheel) < kWheelOrder.indexOf(b.wheel);
    });
    return out;
}

// The contest numbers of the archive text restart each year: the n-th draw date of its year.
std::map<QDate, int> contestNumbers()
{
    std::map<QDate, int> out;
    // The set folds the rows of one date's wheels into a single entry and hands the dates back
    // oldest first, which the count below relies on.
    std::set<QDate> dates;
    for (const Row& r : archiveRows())
        dates.insert(r.date);
    // No valid date has year 0, so the first date starts at 1. Dates of 30 December 2023, 2
    // January 2024 and 4 January 2024 end with 1 and 2 for the two of January.
    int year = 0, n = 0;
    for (const QDate& d : dates) {
        n = d.year() == year ? n + 1 : 1;
        year = d.year();
        out[d] = n;
    }
    return out;
}

// Tests call open() first, since the helpers work on the controls of the window it opens. search()
// then fills the preview, tickFields() picks the columns and exportTo() drives the save dialog,
// leaving in the fields below what the dialog showed. GoogleTest builds a new fixture for each
// test, so those fields and the temporary folder start fresh.
class ExportWindow : public ArchiveFormTest<fEstrattore> {
protected:
    void SetUp() override
    {
        ArchiveFormTest::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs without a folder to write
        // its files in.
        ASSERT_TRUE(dir.isValid());
    }
    fEstrattore* open() { return openForm("fEstrattore", "Estrattore"); }
    // Runs one search to its end: wheels and dates first, then the click, then a wait until the
    // window says the search is over. The assertion leaves this helper and not the calling test,
    // so a search that never ends is reported and the test goes on.
    void search(const std::set<QString>& wheels, QDate from, QDate to)
    {
        selectWheels(wheels);
        at<QLineEdit>("dtpDa")->setText(dateText(from));
        at<QLineEdit>("dtpA")->setText(dateText(to));
        emit at<isButton>("cmdCercaNumeri")->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->searchRunning(); }));
    }
    // Sets all eight boxes, the unlisted ones to off, so nothing stays ticked from an earlier
    // call. Index 0 is the contest, 1 the date, 2 the wheel and 3 to 7 the five numbers: {1, 2, 3}
    // exports date, wheel and first number.
    void tickFields(std::initializer_list<int> ticked)
    {
        for (int i = 0; i < 8; ++i)
            at<QCheckBox>(QStringLiteral("chkFields2Export%1").arg(i).toLatin1().constData())
                ->setChecked(std::find(ticked.begin(), ticked.end(), i) != ticked.end());
    }
    // Exports through the save dialog, typing `path`; the dialog's settings are kept.
    // `afterOk` runs once the dialog took the name, before the window writes.
    void exportTo(const QString& path, std::function<void()> afterOk = {})
    {
        // Set up before the click, because the dialog runs its own event loop inside the click and
        // the code after it waits for the dialog to close. `path` and `afterOk` are captured by
        // value for that later call.
        filedialogtest::whenDialogIsUp([this, path, afterOk](QFileDialog* d) {
            dialogFilters = d->nameFilters();
            dialogSuffix = d->defaultSuffix();
            dialogAccepts = d->acceptMode();
            // The answer has to be queued before the name is accepted: the question about an
            // existing file is modal and holds up enterAndAccept() until someone answers it.
            if (QFile::exists(path))
                answerOverwrite();
            filedialogtest::enterAndAccept(d, path);
            if (afterOk)
                afterOk();
        });
        emit at<isButton>("cmdExport")->Click();
    }
    // The dialog's own question about an existing file, answered Yes.
    void answerOverwrite()
    {
        // The function is held by a shared pointer so that it can queue itself again after
        // answerOverwrite() has returned.
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [this, attempt] {
            // While the file dialog is still the active modal widget the cast gives null, and the
            // function tries again 10 ms later. Once the question is up it is counted and
            // answered, and no further try is queued.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++overwriteQuestions;
                box->button(QMessageBox::Yes)->click();
                return;
            }
            QTimer::singleShot(10, *attempt);
        };
        // A zero timer fires at the next turn of an event loop, which may be the question's own:
        // the box does not exist yet when this line runs.
        QTimer::singleShot(0, *attempt);
    }
    // Reads in binary mode, so "\r\n" comes back as it was written. A file that cannot be opened
    // gives an empty array, which fails against any expected text that is not empty.
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QStringList dialogFilters;
    QString dialogSuffix;
    // Starts as the opposite of what the export must set, so the check for AcceptSave cannot pass
    // unless a dialog was really seen.
    QFileDialog::AcceptMode dialogAccepts = QFileDialog::AcceptOpen;
    int overwriteQuestions = 0;
};

// Built on the plain window fixture and not on the archive one, for the window's behaviour when
// there are no draws to take dates from.
class ExportWindowEmpty : public windowtest::WindowTest {};

} // namespace

TEST_F(ExportWindowEmpty, EsportaEstrazOpensItOnceAndChiudiFinestreClosesIt)
{
    loadMain();
    emit part<isButton>(main, "cmdEsportaEstr")->Click();
    // A QPointer turns null when its widget is destroyed, which is how the end of the test tells a
    // closed window from a hidden one.
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fEstrattore"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<fEstrattore*>(w));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("Estrattore"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Esporta estrazoni"));
    emit part<isButton>(main, "cmdEsportaEstr")->Click();
    // The main window and the export window: a second click that opened another copy would make it
    // 3.
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);
    // Exactly one widget per name: a missing control gives 0 and a name used twice gives 2, and
    // both fail with the name printed.
    for (const char* name : {"picHeader1", "cmbElapsedTime", "dtpDa", "dtpA", "lblCounter", "Picture3", "cmdZozuz",
                             "chkTutte", "lstRuote", "Picture1", "lstRes", "Picture2", "chkFields2Export0",
                             "chkFields2Export7", "txtSep", "chkSort", "picCmd1", "cmdCercaNumeri", "cmdExport"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;
    // An empty archive leaves both dates empty.
    EXPECT_EQ(part<QLineEdit>(w, "dtpDa")->text(), QString());
    EXPECT_EQ(part<QLineEdit>(w, "dtpA")->text(), QString());

    emit part<isButton>(main, "cmdCloseAll")->Click();
    // Deferred deletions have to run before the null check, as the QPointer stays set until the
    // widget is gone.
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(mFunctions::loadedForms().size(), 1);
}

TEST_F(ExportWindow, OpensOnTheWholeArchiveWithTheDefaultChoices)
{
    ASSERT_TRUE(open());
    // The first and last dates are found by comparing the rows, so the test does not depend on the
    // order of the archive text.
    QDate first = archiveRows().front().date, last = first;
    for (const Row& r : archiveRows()) {
        first = std::min(first, r.date);
        last = std::max(last, r.date);
    }
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), dateText(first));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), dateText(last));
    EXPECT_EQ(at<QComboBox>("cmbElapsedTime")->currentText(), QStringLiteral("Tutte le estrazioni"));
    EXPECT_EQ(mFunctions::ListCountSelected(at<QListWidget>("lstRuote")), 0);
    EXPECT_EQ(at<QListWidget>("lstRuote")->count(), 11);
    EXPECT_FALSE(at<QCheckBox>("chkTutte")->isChecked());
    EXPECT_EQ(at<QLineEdit>("txtSep")->text(), QStringLiteral(";"));
    EXPECT_FALSE(at<QCheckBox>("chkSort")->isChecked());
    // The five number fields start ticked; contest, date and wheel start off.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(at<QCheckBox>(QStringLiteral("chkFields2Export%1").arg(i).toLatin1().constData())->isChecked(), i >= 3) << i;
    EXPECT_EQ(at<Caption>("lblCounter")->caption(), QString());
    EXPECT_EQ(at<ctlList>("lstRes")->Rows(), 0);
    EXPECT_EQ(at<ctlList>("lstRes")->ColumnHeader(3), QStringLiteral("DATA"));
}

TEST_F(ExportWindow, WheelsAndAllWheelsFollowEachOther)
{
    ASSERT_TRUE(open());
    auto* list = at<QListWidget>("lstRuote");
    auto* all = at<QCheckBox>("chkTutte");
    // The check before each selection covers 0 to 10 wheels selected, so the box must stay off
    // until the eleventh is added.
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_FALSE(all->isChecked()) << i;
        list->item(i)->setSelected(true);
    }
    EXPECT_TRUE(all->isChecked());
    list->item(4)->setSelected(false);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(mFunctions::ListCountSelected(list), 10);
    // With ten of eleven selected the box is off, so this click ticks it and has to bring the
    // missing wheel back. The next click unticks it and empties the selection.
    click(all);
    EXPECT_EQ(mFunctions::ListCountSelected(list), 11);
    click(all);
    EXPECT_EQ(mFunctions::ListCountSelected(list), 0);
}

TEST_F(ExportWindow, PeriodPresetsCountBackFromTheToDate)
{
    ASSERT_TRUE(open());
    auto* combo = at<QComboBox>("cmbElapsedTime");
    at<QLineEdit>("dtpA")->setText(QStringLiteral("31/03/2024"));
    // Looked up by its data, 30 days, and not by its place in the list. 31 March less 30 days is 1
    // March.
    combo->setCurrentIndex(combo->findData(30));
    // Changing the index from code does not send the `activated` signal of a user's choice, so the
    // handler is called directly.
    window->cmbElapsedTime_Click();
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), QStringLiteral("31/03/2024"));

    // A to-date that is no date: logged with its box, the from-date kept.
    at<QLineEdit>("dtpA")->setText(QStringLiteral("xx"));
    // Emptied first, so that the single box counted below comes from the bad date.
    boxes.shown.clear();
    window->cmbElapsedTime_Click();
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(errLog().contains(QStringLiteral("fEstrattore.cmbElapsedTime_Click()")));
}

// "Tutte le estrazioni" while another program holds the archive whole: one box says why and both
// dates stay; once the archive is free, the same choice gives the archive's range.
TEST_F(ExportWindow, TheWholeArchiveRefusedSaysWhyAndKeepsTheDates)
{
    ASSERT_TRUE(open());
    windowtest::expectWholeArchiveHeldKeepsTheDates(boxes, archive->path(), window, 0,
                                                    [&] { window->cmbElapsedTime_Click(); });
}

TEST_F(ExportWindow, NoWheelIsRefused)
{
    ASSERT_TRUE(open());
    boxes.shown.clear();
    // Clicked directly with no wheel selected, as it is after opening: a refused search has no
    // fill to wait for.
    emit at<isButton>("cmdCercaNumeri")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Selezionare almeno una ruota!")});
    EXPECT_EQ(at<ctlList>("lstRes")->Rows(), 0);
}

TEST_F(ExportWindow, QuotingTheAliases)
{
    // Blank text gives an empty result and not a pair of quotes. Otherwise each alias gets its own
    // quotes and the commas stay between them.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"  ", ""}, {"BA", "'BA'"}, {"BA,RM,RN", "'BA','RM','RN'"}};
    for (const auto& c : cases)
        EXPECT_EQ(fEstrattore::formatRuoteToSql(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST_F(ExportWindow, ThePreviewEqualsTheArchiveTextInBothOrders)
{
    ASSERT_TRUE(open());
    const std::map<QDate, int> contests = contestNumbers();
    // A short period in both orders, an old period with three wheels named out of order, and a
    // reversed period that must list nothing.
    const struct {
        std::set<QString> wheels;
        QDate from, to;
        bool ascending;
    } cases[] = {
        {{"BA", "RM"}, QDate(2024, 1, 2), QDate(2024, 1, 9), false},
        {{"BA", "RM"}, QDate(2024, 1, 2), QDate(2024, 1, 9), true},
        {{"NA", "RN", "CA"}, QDate(1946, 1, 1), QDate(1950, 12, 31), true},
        {{"VE"}, QDate(2024, 3, 1), QDate(2024, 2, 1), false}, // from after to: nothing
    };
    for (const auto& c : cases) {
        at<QCheckBox>("chkSort")->setChecked(c.ascending);
        search(c.wheels, c.from, c.to);
        const std::vector<Row> want = expectedRows(c.wheels, c.from, c.to, c.ascending);
        ctlList* list = at<ctlList>("lstRes");
        // Fatal on purpose: the loop below indexes `want` by the list's row count, so a longer
        // list would read past its end.
        ASSERT_EQ(list->Rows(), int(want.size())) << dateText(c.from).toStdString();
        // List rows and columns count from 1 and `want` from 0. Column 2 is the contest, 3 the
        // date, 4 the wheel and 5 to 9 the numbers.
        for (int r = 1; r <= list->Rows(); ++r) {
            const Row& w = want[size_t(r - 1)];
            EXPECT_EQ(list->cell(r, 3).text(), dateText(w.date)) << r;
            EXPECT_EQ(list->cell(r, 4).text(), w.wheel) << r;
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(list->cell(r, 5 + i).text().toInt(), w.numbers[size_t(i)]) << r;
            EXPECT_EQ(list->cell(r, 2).text().toInt(), contests.at(w.date)) << r;
        }
        // The wheels are left out of this count: the caption gives the draw dates of the period
        // whatever wheels are listed. The reversed period gives "N. 0 estrazioni".
        std::set<QDate> dates;
        for (const Row& r : archiveRows())
            if (r.date >= c.from && r.date <= c.to)
                dates.insert(r.date);
        EXPECT_EQ(at<Caption>("lblCounter")->caption(), QStringLiteral("N. %1 estrazioni").arg(dates.size()));
    }
}

TEST_F(ExportWindow, TheCounterCountsDrawDatesNotRows)
{
    ASSERT_TRUE(open());
    // The first three draw dates of 2024.
    std::set<QDate> dates;
    for (const Row& r : archiveRows())
        if (r.date.year() == 2024)
            dates.insert(r.date);
    ASSERT_GE(dates.size(), 3u);
    // The set is sorted, so two steps from its beginning is the third date.
    const QDate third = *std::next(dates.begin(), 2);
    search({"BA", "RM"}, *dates.begin(), third);
    // Two wheels on three dates make six rows, while the counter stays at three.
    EXPECT_EQ(at<ctlList>("lstRes")->Rows(), 6);
    EXPECT_EQ(at<Caption>("lblCounter")->caption(), QStringLiteral("N. 3 estrazioni"));
}

// The preview's rows and its counter of draw dates come from one state of the archive: a draw of
// the period deleted by another program while the preview is filled gives what the same search
// gives before the delete or after it, never the rows of one beside the counter of the other.
TEST_F(ExportWindow, APreviewFilledWhileADrawIsDeletedShowsOneArchive)
{
    ASSERT_TRUE(open());
    const std::set<QString> wheels{"BA", "RM"};
    const QDate from(2024, 1, 2), to(2024, 3, 31);
    const std::vector<Row> rows = expectedRows(wheels, from, to, false);
    ASSERT_GT(rows.size(), 40u);
    // The draw to delete is taken from the middle of the expected rows, so that listed draws lie
    // on both sides of it.
    const QString deleted = rows[rows.size() / 2].date.toString(Qt::ISODate);
    // Turns one search into a list of texts, the counter first and then columns 2 to 9 of each
    // row. A counter from one state beside rows from the other therefore equals neither reference
    // list. The yield hook ends with the call.
    const auto shown = [&](const std::function<void()>& atYield) {
        testsupport::YieldScope scope(atYield, 0);
        search(wheels, from, to);
        QStringList texts{at<Caption>("lblCounter")->caption()};
        ctlList* list = at<ctlList>("lstRes");
        for (int r = 1; r <= list->Rows(); ++r)
            for (int c = 2; c <= 9; ++c)
                texts << list->cell(r, c).text();
        return texts;
    };
    // A connection of its own, so that the delete does not go through the one the window reads
    // with.
    const std::shared_ptr<cConnectionDB> other = archive->open(); // another program
    ASSERT_TRUE(other);
    testsupport::ShownAroundADelete s;
    // At the tenth yield: while the search fills the preview.
    ASSERT_NO_FATAL_FAILURE(testsupport::deleteDrawAtYield(shown, deleted, *other, 10, boxes, s));
    // On failure the counter's caption is printed, being the first text of the list.
    EXPECT_TRUE(s.during == s.before || s.during == s.after) << s.during.first().toStdString();
}

TEST_F(ExportWindow, TheExportFileForEachChoiceOfFieldsAndSeparator)
{
    ASSERT_TRUE(open());
    const std::set<QString> wheels{"BA", "RM"};
    const QDate from(2024, 1, 2), to(2024, 1, 9);
    // One search serves all the cases below: the ticks and the separator are read at export time,
    // so the preview need not be filled again.
    search(wheels, from, to);
    const std::vector<Row> rows = expectedRows(wheels, from, to, false);
    ASSERT_FALSE(rows.empty());
    const std::map<QDate, int> contests = contestNumbers();
    // Gives the text expected for a field index, from the archive text and not from the preview.
    // Indexes 3 to 7 map to numbers 0 to 4.
    auto field = [&](const Row& r, int i) {
        if (i == 0)
            return QString::number(contests.at(r.date));
        if (i == 1)
            return dateText(r.date);
        if (i == 2)
            return r.wheel;
        return QString::number(r.numbers[size_t(i - 3)]);
    };
    // With an empty separator the fields touch, as in "02/01/2024BA". With no field ticked there
    // is still one empty line per row.
    const struct {
        const char* why;
        std::initializer_list<int> fields;
        const char* sep;
    } cases[] = {
        {"the five numbers", {3, 4, 5, 6, 7}, ";"},
        {"date, wheel and first number", {1, 2, 3}, ";"},
        {"a three-character separator", {3, 4, 5, 6, 7}, " - "},
        {"an empty separator", {1, 2}, ""},
        {"every field", {0, 1, 2, 3, 4, 5, 6, 7}, ","},
        {"no field", {}, ";"},
    };
    int n = 0;
    for (const auto& c : cases) {
        tickFields(c.fields);
        at<QLineEdit>("txtSep")->setText(QString::fromUtf8(c.sep));
        QByteArray golden;
        for (const Row& r : rows) {
            QStringList parts;
            for (int i : c.fields)
                parts << field(r, i);
            // The line end follows the last row too, so the file closes with "\r\n".
            golden += parts.join(QString::fromUtf8(c.sep)).toUtf8() + "\r\n";
        }
        // A new name for each case, so the overwrite question does not come up here.
        const QString path = dir.filePath(QStringLiteral("out%1.txt").arg(++n));
        // Declared inside the loop so that its record of opened files starts empty for each case,
        // and the count of one belongs to this export.
        testsupport::ShellScope shell;
        exportTo(path);
        EXPECT_EQ(fileBytes(path), golden) << c.why;
        ASSERT_EQ(shell.opened.size(), 1) << c.why;
        EXPECT_EQ(shell.opened.front().toLocalFile(), path) << c.why;
    }
    // Date, wheel and first number joined by ";": the first line of the file.
    tickFields({1, 2, 3});
    at<QLineEdit>("txtSep")->setText(QStringLiteral(";"));
    // exportText() follows the ticks and separator just set, with no new search or export in
    // between.
    EXPECT_TRUE(window->exportText().startsWith(dateText(rows[0].date) + u';' + rows[0].wheel + u';' +
                                                QString::number(rows[0].numbers[0]) + QStringLiteral("\r\n")));
    // The save dialog's settings.
    EXPECT_EQ(dialogFilters, (QStringList{QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(dialogSuffix, QStringLiteral("txt"));
    EXPECT_EQ(dialogAccepts, QFileDialog::AcceptSave);
}

TEST_F(ExportWindow, ASortedPreviewIsExportedInItsOrderAndReplacesAnOldFile)
{
    ASSERT_TRUE(open());
    search({"MI"}, QDate(2023, 1, 1), QDate(2023, 3, 31));
    ctlList* list = at<ctlList>("lstRes");
    ASSERT_GT(list->Rows(), 5);
    // The first click on the first-number column sorts it upwards and the second downwards. Equal
    // numbers may stand next to each other, hence the comparisons that allow ties.
    emit list->ColumnClick(5);
    for (int r = 2; r <= list->Rows(); ++r)
        EXPECT_LE(list->cell(r - 1, 5).text().toInt(), list->cell(r, 5).text().toInt());
    emit list->ColumnClick(5);
    for (int r = 2; r <= list->Rows(); ++r)
        EXPECT_GE(list->cell(r - 1, 5).text().toInt(), list->cell(r, 5).text().toInt());
    tickFields({3});
    const QString path = dir.filePath(QStringLiteral("sorted.txt"));
    {
        // The block closes the old file before the export. Its 100000 bytes are far more than a
        // few months of one wheel need, so a file written over without being cut would show a tail
        // of "x".
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    testsupport::ShellScope shell;
    exportTo(path);
    // Built from the rows as they stand after the second sort, so the file has to follow the list
    // and not the order of the search.
    QByteArray want;
    for (int r = 1; r <= list->Rows(); ++r)
        want += list->cell(r, 5).text().toUtf8() + "\r\n";
    EXPECT_EQ(fileBytes(path), want);
    EXPECT_EQ(overwriteQuestions, 1); // the dialog's question only
}

TEST_F(ExportWindow, AFileThatCannotBeMadeStopsTheExportWithOneBox)
{
    ASSERT_TRUE(open());
    search({"BA"}, QDate(2024, 1, 2), QDate(2024, 1, 9));
    ASSERT_GT(at<ctlList>("lstRes")->Rows(), 0);
    // The dialog takes a name that becomes a folder before the window writes.
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    testsupport::ShellScope shell;
    boxes.shown.clear();
    // The folder is made after the dialog has taken the name, so the dialog sees nothing wrong and
    // the failure comes when the window opens the file.
    exportTo(path, [path] { QDir().mkpath(path); });
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(errLog().contains(QStringLiteral("mFSO.FileOpen()")));
    EXPECT_TRUE(shell.opened.isEmpty());
    // The folder standing in the file's place must survive the failed export.
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no temporary left
}

// "Esporta" with nothing listed says so and asks for no file name; a dialog cancelled writes
// nothing.
TEST_F(ExportWindow, AnEmptyPreviewIsSaidBeforeAnyNameIsAskedAndACancelledDialogWritesNothing)
{
    ASSERT_TRUE(open());
    testsupport::ShellScope shell;
    int asked = 0;
    {
        // The timer belongs to this object, which goes at the end of the block. A timer that has
        // not fired by then is dropped and cannot cancel the dialog of the second half.
        QObject watch; // a dialog the click shows is answered from its own loop
        QTimer::singleShot(0, &watch, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++asked;
                d->reject();
            }
        });
        boxes.shown.clear();
        emit at<isButton>("cmdExport")->Click(); // nothing listed yet
    }
    // No dialog was up when the timer fired, so the refusal came before any name was asked for.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("warning|Non ci sono estrazioni da esportare: premere \"Cerca\" per cercarle.")});
    search({"BA"}, QDate(2024, 1, 2), QDate(2024, 1, 9));
    filedialogtest::whenDialogIsUp([](QFileDialog* d) { d->reject(); });
    emit at<isButton>("cmdExport")->Click();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(shell.opened.isEmpty());
}

// Without a program to open it, the file exported is kept, and a box says where it is.
TEST_F(ExportWindow, AFileNothingCanOpenIsKeptAndNamed)
{
    ASSERT_TRUE(open());
    search({"BA"}, QDate(2024, 1, 2), QDate(2024, 1, 9));
    // With `false` the scope plays a system that cannot open the file. The attempt is still
    // recorded, which is why one opened entry is expected below.
    testsupport::ShellScope shell(false);
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    boxes.shown.clear();
    exportTo(path);
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Nessun programma ha potuto aprire il file:\r\n") + path});
    EXPECT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(QString::fromUtf8(fileBytes(path)), window->exportText());
    EXPECT_FALSE(window->exportText().isEmpty());
}

// A draw detail window opens "On Top". The export's save dialog, owned by the export window, is
// not kept below it: while the dialog is up the detail window leaves the window system's on-top
// layer (shown, and its tick still "On Top"), and it goes back on top when the dialog closes.
TEST_F(ExportWindow, TheSaveDialogComesAboveADrawDetailWindowOnTop)
{
    ASSERT_TRUE(open());
    search({"BA"}, QDate(2024, 1, 2), QDate(2024, 1, 9));
    // A QPointer, as the window may delete itself when it is closed at the end.
    QPointer<frmRicercaDettaglio> detail = new frmRicercaDettaglio;
    detail->dtRicerca = QStringLiteral("02/01/2024");
    detail->show();
    // nativeOnTop() reads the flags of the native window, which exists once the widget has been
    // shown, so the test waits for it first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(detail));
    auto nativeOnTop = [](const QWidget* w) { return w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
    ASSERT_TRUE(part<QCheckBox>(detail, "chkOnTop")->isChecked());
    ASSERT_TRUE(nativeOnTop(detail));
    // Each starting value is the one that fails its check below, so a dialog that never came up
    // cannot pass.
    struct {
        bool up = false;
        bool dialogOnTop = false;
        bool detailOnTop = true;
        bool detailShown = false;
        bool ticked = false;
    } seen;
    filedialogtest::whenDialogIsUp([&](QFileDialog* d) {
        // Read while the dialog is still open, because the detail window goes back on top as soon
        // as it closes.
        seen = {true, nativeOnTop(d), nativeOnTop(detail), detail->isVisible(), part<QCheckBox>(detail, "chkOnTop")->isChecked()};
        d->reject();
    });
    emit at<isButton>("cmdExport")->Click();
    ASSERT_TRUE(seen.up);
    EXPECT_TRUE(seen.dialogOnTop);
    EXPECT_FALSE(seen.detailOnTop);
    EXPECT_TRUE(seen.detailShown);
    EXPECT_TRUE(seen.ticked);
    EXPECT_TRUE(nativeOnTop(detail)) << "back on top once the dialog is closed";
    // The widget's own flag is checked beside the native one, so the two must agree again
    // afterwards.
    EXPECT_TRUE(detail->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    detail->close();
    windowtest::flushDeletes();
}

TEST_F(ExportWindow, OneRunAtATimeAndClosingStopsTheFill)
{
    ASSERT_TRUE(open());
    // All eleven wheels over the whole archive make a long fill, with enough yields to reach the
    // steps at 50 and 200.
    selectWheels({"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"});
    int yields = 0, tries = 0;
    QPointer<fEstrattore> w = window;
    {
        // The hook runs inside the fill, the one place from which a second action during a search
        // can be tried.
        testsupport::YieldScope scope(
            [&] {
                ++yields;
                if (yields == 50 && w) {
                    // A search, an export or a sort during the fill start nothing.
                    emit part<isButton>(w.data(), "cmdCercaNumeri")->Click();
                    emit part<isButton>(w.data(), "cmdExport")->Click();
                    emit part<ctlList>(w.data(), "lstRes")->ColumnClick(5);
                    // A sort leaves a mark in the column's tag, so an empty tag shows the click
                    // was ignored. No modal widget means no save dialog was opened either.
                    EXPECT_EQ(part<ctlList>(w.data(), "lstRes")->ColumnTag(5), QString());
                    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                    ++tries;
                }
                if (yields == 200 && w)
                    w->close();
            },
            0);
        // search() is not used here because its wait reads `window`, which this test destroys half
        // way.
        emit at<isButton>("cmdCercaNumeri")->Click();
        // Deletions are run on each turn of the wait, or the closed window would never be seen to
        // go.
        ASSERT_TRUE(windowtest::waitFor([&] { windowtest::flushDeletes(); return w.isNull(); }));
    }
    EXPECT_EQ(tries, 1);
    // The close comes at yield 200. The margin up to 300 leaves room for the fill to notice it,
    // while a fill that ran on would go past.
    EXPECT_LT(yields, 300);
}

TEST_F(ExportWindow, PictureAfterASearch)
{
    SysParam.txtForeColor = 0;
    SysParam.txtBgColor = 16777215;
    ASSERT_TRUE(open());
    window->show();
    search({"BA", "CA", "FI", "RM"}, QDate(2024, 1, 2), QDate(2024, 3, 31));
    QTest::qWait(50);
    const QString d = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(d));
    const QString file = d + QStringLiteral("/fEstrattore.png");
    // An older picture is removed first, so a failed save cannot leave it looking like the new
    // one.
    QFile::remove(file);
    ASSERT_TRUE(window->grab().toImage().save(file));
}
