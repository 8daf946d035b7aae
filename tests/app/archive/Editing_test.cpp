// Entering, correcting and deleting draws from the archive search window.
#include "ArchiveTestSupport.h"
#include "controls/ctlGridNum.h"
#include "forms/DesignArea.h"
#include "runtime/Clock.h"
#include "runtime/Dates.h"
#include "ui/look/ImageList.h"

#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include <QScopeGuard>
#include <QScrollBar>
#include <optional>

using namespace archivetest;

namespace {

const QString kDropAsked = QStringLiteral("question|Le modifiche all'estrazione non sono state salvate: abbandonarle?");
const QString kAsked30 =
    QStringLiteral("question|L'archivio contiene già l'estrazione del 30/12/2025: sostituirla con quella inserita?");
// The boxes of a save and of a delete the database refused, and their reason line when another
// program holds the archive.
const QString kSaveRefused =
    QStringLiteral("error|Errore durante l'aggiornamento dello storico!\r\nL'estrazione non è stata salvata.");
const QString kDeleteRefused =
    QStringLiteral("error|Errore durante l'eliminazione delle estrazioni: nessuna è stata eliminata!");
const QString kHeldReason = QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.");

// The main window's status line, as the texts written to it.
struct StatusLine {
    StatusLine()
    {
        QPixmap dot(16, 16);
        dot.fill(Qt::red);
        images.add(QStringLiteral("redsignal"), QIcon(dot));
        images.add(QStringLiteral("refresh"), QIcon(dot));
        SysParam.capStatBar = &bar;
        SysParam.imgLittle2 = &images;
        QObject::connect(&bar, &Caption::propertyChanged, &bar, [this](const QString& name) {
            if (name == QStringLiteral("Caption"))
                seen << bar.caption();
        });
    }
    Caption bar;
    ui::ImageList images;
    QStringList seen;
};

class Editing : public ArchiveWindowTest {
protected:
    // Every stored row of a date as "wheel:n1,n2,n3,n4,n5:contest", by wheel.
    QStringList storedRows(const QDate& d)
    {
        ado::RecordsetPtr rs;
        EXPECT_TRUE(gConnection->rsOpen(rs, QStringLiteral("SELECT ruota,estr1,estr2,estr3,estr4,estr5,concorsoNumero FROM storico WHERE dtEstr='%1' ORDER BY ruota")
                                                .arg(d.toString(Qt::ISODate))));
        QStringList out;
        while (rs && !rs->EOF_()) {
            QStringList n;
            for (int i = 1; i <= 5; ++i)
                n << rs->value(i).toText();
            out << rs->value(0).toText() + u':' + n.join(u',') + u':' + rs->value(6).toText();
            rs->MoveNext();
        }
        return out;
    }
    int storedCount()
    {
        ado::RecordsetPtr rs;
        EXPECT_TRUE(gConnection->rsOpen(rs, QStringLiteral("SELECT count(*) FROM storico")));
        return rs->value(0).toInt();
    }
    // Types a number into a cell of the draw grid as the user does.
    void type(int row, int col, const QString& text)
    {
        auto* g = at<ctlGridNum>("ctlGridNum");
        g->grid()->setCellSelected(row, col);
        ASSERT_TRUE(g->grid()->startEdit(row, col));
        g->editor()->clear();
        QTest::keyClicks(g->editor(), text);
        QTest::keyClick(g->editor(), Qt::Key_Return);
        EXPECT_FALSE(g->grid()->isEditing()) << "Enter commits the cell";
        EXPECT_EQ(g->GetCellText(row, col), text);

    }
    // Saves with the insert of one wheel's row refused: after the boxes `asked` (a question), one
    // error box and no other; the archive as it was.
    void expectRefusedSave(const QString& wheel, const QDate& date, const QStringList& before, int total,
                           const QStringList& asked = {})
    {
        testsupport::RefuseStatements refuse(archive->path(), QStringLiteral("INSERT"), QStringLiteral("storico"),
                                             QStringLiteral("NEW.ruota='%1'").arg(wheel));
        ASSERT_TRUE(refuse.armed());
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines(), asked + QStringList{kSaveRefused});
        EXPECT_EQ(storedRows(date), before);
        EXPECT_EQ(storedCount(), total);
    }
    // Ticks a row of the date list as the user does, on its check column.
    void checkRow(int row)
    {
        ctlList* list = at<ctlList>("listDate");
        const QModelIndex index = list->grid()->grid()->index(row - 1, 0);
        list->grid()->scrollTo(index);
        QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
    }
    // The 55 numbers of a draw typed into the grid, different on every wheel; the rows they are
    // stored as ("wheel:n1,n2,n3,n4,n5:contest", by wheel).
    QStringList typeDraw(int seed, const QString& contest)
    {
        static const char* const wheels[11] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};
        QStringList rows;
        for (int r = 1; r <= 11; ++r) {
            QStringList n;
            for (int c = 2; c <= 6; ++c) {
                n << QString::number((r * 7 + c * 13 + seed) % 90 + 1);
                type(r, c, n.back());
            }
            rows << QString::fromLatin1(wheels[r - 1]) + u':' + n.join(u',') + u':' + contest;
        }
        rows.sort();
        return rows;
    }
    // Clicks the row of the listed draw of `date`.
    void clickDate(const QDate& date)
    {
        ctlList* list = at<ctlList>("listDate");
        for (int r = 1; r <= list->Rows(); ++r) {
            if (list->cell(r, 4).value().toDate() != date)
                continue;
            const QModelIndex index = list->grid()->grid()->index(r - 1, 2);
            list->grid()->scrollTo(index);
            QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
            return;
        }
        FAIL() << "not listed: " << date.toString(Qt::ISODate).toStdString();
    }
    // Shows the listed draw of `date` as a click on its row does.
    void pickDate(const QDate& date)
    {
        clickDate(date);
        ASSERT_EQ(at<QLineEdit>("dtEstrazione")->text(), rt::dateText(date));
    }
    // The draw as the window shows it: the 55 cells in reading order, the date and the contest.
    QStringList shownDraw()
    {
        auto* grid = at<ctlGridNum>("ctlGridNum");
        QStringList out;
        for (int r = 1; r <= 11; ++r)
            for (int c = 2; c <= 6; ++c)
                out << grid->GetCellText(r, c);
        return out << at<QLineEdit>("dtEstrazione")->text() << at<QLineEdit>("txtConcorsoNum")->text();
    }
    // Lists the draws of December 2025.
    void listDecember()
    {
        ASSERT_TRUE(open());
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/12/2025"));
        search();
    }
    // Types over the number in (`row`, `col`) of the draw of `date` shown a number that wheel did
    // not draw: the rows the draw is then stored as.
    QStringList typeNumberNotDrawn(const QDate& date, int row, int col)
    {
        auto* grid = at<ctlGridNum>("ctlGridNum");
        const QString wheel = grid->GetCellText(row, 1);
        const QStringList drawn = grid->Estrazione()->GetNumeri(row).split(u',');
        int fresh = 1;
        while (drawn.contains(QString::number(fresh)))
            ++fresh;
        type(row, col, QString::number(fresh));
        QStringList rows = storedRows(date);
        for (QString& r : rows) {
            if (!r.startsWith(wheel + u':'))
                continue;
            QStringList parts = r.split(u':');
            QStringList n = parts[1].split(u',');
            n[col - 2] = QString::number(fresh);
            parts[1] = n.join(u',');
            r = parts.join(u':');
        }
        return rows;
    }
    // Picks the listed draw of `date`, ticks it, clicks "Modifica" and types over GE's first number
    // one GE did not draw: the rows the draw is then stored as.
    QStringList correct(const QDate& date)
    {
        pickDate(date);
        checkRow(at<ctlList>("listDate")->SelectedRow());
        emit at<isButton>("cmdModEstr")->Click();
        return typeNumberNotDrawn(date, 4, 2);
    }
    // Deletes the checked draws, every question answered Sì, while another program takes the
    // archive whole at the first read after the delete (the window reading its list again).
    void deleteHeldAtTheNextRead()
    {
        std::optional<testsupport::DbLock> held;
        bool deleted = false;
        const QMetaObject::Connection watch = QObject::connect(
            gConnection.get(), &cConnectionDB::WillExecute,
            [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                deleted = deleted || source.startsWith(QStringLiteral("DELETE FROM storico"), Qt::CaseInsensitive);
                if (deleted && !held && source.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
                    held.emplace(archive->path(), testsupport::DbLock::Kind::Exclusive);
            });
        boxes.answer = rt::BoxAnswer::Yes;
        boxes.shown.clear();
        emit at<isButton>("cmdDelete")->Click();
        QObject::disconnect(watch);
        ASSERT_TRUE(held && held->held());
    }
    // Clicks `button`, every question answered Sì, while another program holds the archive as
    // `kind` says.
    void clickHeld(const char* button, testsupport::DbLock::Kind kind)
    {
        const testsupport::DbLock held(archive->path(), kind);
        ASSERT_TRUE(held.held());
        boxes.answer = rt::BoxAnswer::Yes;
        boxes.shown.clear();
        emit at<isButton>(button)->Click();
    }
    // Lists the draws of 2025 and shows the first one.
    QDate listAndPickFirst()
    {
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
        search();
        ctlList* list = at<ctlList>("listDate");
        const QModelIndex index = list->grid()->grid()->index(0, 2);
        QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
        EXPECT_TRUE(windowtest::waitFor([&] { return at<Caption>("capEstrData")->caption().contains(QStringLiteral(" N° ")); }));
        return list->cell(1, 4).value().toDate();
    }
};

} // namespace

TEST_F(Editing, TheGridCheckNamesTheFirstBadCell)
{
    ASSERT_TRUE(open());
    const int before = storedCount();
    emit at<isButton>("cmdNew")->Click();
    EXPECT_TRUE(at<ctlGridNum>("ctlGridNum")->EditMode());
    EXPECT_FALSE(at<isButton>("cmdCercaNumeri")->enabled());
    EXPECT_TRUE(at<isButton>("cmdSave")->enabled());
    EXPECT_FALSE(at<isButton>("cmdModEstr")->enabled()); // no row checked
    EXPECT_TRUE(at<QLineEdit>("dtEstrazione")->isVisibleTo(window));
    at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("02/06/2026"));
    at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("90"));
    // Five different numbers on every wheel but NA's third and RM's second, left empty.
    for (int r = 1; r <= 11; ++r)
        for (int c = 2; c <= 6; ++c)
            if (!(r == 6 && c == 4) && !(r == 8 && c == 3))
                type(r, c, QString::number(r * 5 + c));
    const struct {
        int row, col;
        const char* typed;
        const char* message;
    } steps[] = {
        {0, 0, nullptr, "error|Estratto 3 non valido sulla ruota di NA"},
        {6, 4, "1", "error|Estratto 2 non valido sulla ruota di RM"},
        {8, 3, "42", "error|Numeri duplicati sulla ruota di RM"}, // RM's first is 42 too
    };
    for (const auto& s : steps) {
        if (s.typed)
            type(s.row, s.col, QString::fromLatin1(s.typed));
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines().join(u';').toStdString(), std::string(s.message));
        EXPECT_EQ(storedCount(), before);
    }
    // A date or a contest number that cannot be stored is refused before anything is written.
    emit at<isButton>("cmdCancel")->Click();
    EXPECT_FALSE(at<ctlGridNum>("ctlGridNum")->EditMode());
    EXPECT_FALSE(at<QLineEdit>("dtEstrazione")->isVisibleTo(window));
    emit at<isButton>("cmdNew")->Click();
    for (int r = 1; r <= 11; ++r)
        for (int c = 2; c <= 6; ++c)
            type(r, c, QString::number(r * 5 + c));
    for (const auto& bad : {std::pair{"31/02/2026", "1"}, std::pair{"02/06/2026", "40000"},
                            std::pair{"02/06/2026", "1,5"}}) {
        at<QLineEdit>("dtEstrazione")->setText(QString::fromLatin1(bad.first));
        at<QLineEdit>("txtConcorsoNum")->setText(QString::fromLatin1(bad.second));
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        ASSERT_EQ(boxes.count(), 1u) << bad.first << " " << bad.second;
        EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Warning);
        EXPECT_EQ(storedCount(), before);
    }
    // A good one is stored under its date with its contest number.
    at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("90"));
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u);
    const QStringList rows = storedRows(QDate(2026, 6, 2));
    ASSERT_EQ(rows.size(), 11);
    EXPECT_TRUE(rows.contains(QStringLiteral("NA:32,33,34,35,36:90")));
    EXPECT_EQ(storedCount(), before + 11);
    EXPECT_FALSE(at<ctlGridNum>("ctlGridNum")->EditMode());
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), QStringLiteral("02/06/2026"));
    EXPECT_EQ(listedDates().front(), QDate(2026, 6, 2));
}

TEST_F(Editing, ADrawDatedAfterTodayIsRefused)
{
    const rt::FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(23, 59)));
    ASSERT_TRUE(open());
    const int before = storedCount();
    emit at<isButton>("cmdNew")->Click();
    EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), QStringLiteral("15/01/2026"));
    at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("8"));
    for (int r = 1; r <= 11; ++r)
        for (int c = 2; c <= 6; ++c)
            type(r, c, QString::number(r * 7 + c));
    for (const char* later : {"16/01/2026", "07/06/2062", "31/12/9999"}) {
        at<QLineEdit>("dtEstrazione")->setText(QString::fromLatin1(later));
        at<QLineEdit>("txtConcorsoNum")->setFocus();
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral(
                                     "warning|La data dell'estrazione non può essere successiva alla data odierna!")})
            << later;
        ASSERT_TRUE(window->focusWidget()) << later;
        EXPECT_EQ(window->focusWidget()->objectName(), QStringLiteral("dtEstrazione")) << later;
        EXPECT_TRUE(at<ctlGridNum>("ctlGridNum")->EditMode()) << later;
        EXPECT_EQ(storedCount(), before) << later;
    }
    // Today's draw, entered late in the evening, is stored.
    at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("15/01/2026"));
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(storedRows(QDate(2026, 1, 15)).size(), 11);
    EXPECT_EQ(storedCount(), before + 11);
}

TEST_F(Editing, ASaveReplacesTheDatesRowsAndAFailedOneChangesNothing)
{
    ASSERT_TRUE(open());
    const QDate date = listAndPickFirst();
    const QStringList before = storedRows(date);
    ASSERT_EQ(before.size(), 11);
    const int total = storedCount();

    // A new draw under the date of a stored one, the replacement agreed to.
    emit at<isButton>("cmdNew")->Click();
    at<QLineEdit>("dtEstrazione")->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("77"));
    const QStringList expected = typeDraw(0, QStringLiteral("77"));
    boxes.answer = rt::BoxAnswer::Yes;
    const QStringList asked{QStringLiteral("question|L'archivio contiene già l'estrazione del ") + rt::dateText(date) +
                            QStringLiteral(": sostituirla con quella inserita?")};

    // One wheel's insert fails: the whole save is undone.
    expectRefusedSave(QStringLiteral("TO"), date, before, total, asked);
    EXPECT_TRUE(errLog().contains(QStringLiteral("fMaster.cmdSave_Click()")));
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.lines(), asked);
    EXPECT_EQ(storedRows(date), expected);
    EXPECT_EQ(storedCount(), total);
}

// The caption above the grid names the draw the grid shows: none over the empty grid of a new
// draw, whether a listed row was picked or the list was just searched again, and the new draw
// once it is stored.
TEST_F(Editing, TheCaptionNamesTheDrawTheGridShows)
{
    ASSERT_TRUE(open());
    listAndPickFirst();
    auto* caption = at<Caption>("capEstrData");
    const QString none = QStringLiteral("Estrazione del: ");
    for (const char* contest : {"34", "35"}) {
        SCOPED_TRACE(contest);
        emit at<isButton>("cmdNew")->Click();
        EXPECT_EQ(caption->caption(), none);
        const QString date = QStringLiteral("0%1/06/2026").arg(contest[1]);
        at<QLineEdit>("dtEstrazione")->setText(date);
        at<QLineEdit>("txtConcorsoNum")->setText(QString::fromLatin1(contest));
        typeDraw(contest[1], QString::fromLatin1(contest));
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        ASSERT_EQ(boxes.count(), 0u);
        ASSERT_FALSE(at<ctlGridNum>("ctlGridNum")->EditMode());
        EXPECT_EQ(caption->caption(), none + date + QStringLiteral(" N° ") + QString::fromLatin1(contest));
        EXPECT_EQ(at<ctlGridNum>("ctlGridNum")->Estrazione()->DataEstrazione().toText(), date);
    }
}

TEST_F(Editing, DeleteAsksOnceAndRemovesTheCheckedDates)
{
    ASSERT_TRUE(open());
    listAndPickFirst();
    ctlList* list = at<ctlList>("listDate");
    const int listed = list->Rows();
    ASSERT_GT(listed, 5);
    std::vector<QDate> gone;
    for (int r : {2, 3, 5}) {
        checkRow(r);
        gone.push_back(list->cell(r, 4).value().toDate());
    }
    EXPECT_TRUE(at<isButton>("cmdDelete")->enabled());
    boxes.answer = rt::BoxAnswer::No;
    emit at<isButton>("cmdDelete")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("question|Eliminare le estrazioni selezionate?")});
    EXPECT_EQ(boxes.shown[0].byDefault, rt::BoxAnswer::No) << "Enter deletes nothing";
    EXPECT_EQ(storedRows(gone[0]).size(), 11);

    boxes.shown.clear();
    boxes.answer = rt::BoxAnswer::Yes;
    StatusLine status;
    emit at<isButton>("cmdDelete")->Click();
    ASSERT_TRUE(windowtest::waitFor([this] { return !window->searchRunning(); }));
    EXPECT_EQ(boxes.count(), 1u);
    for (const QDate& d : gone)
        EXPECT_TRUE(storedRows(d).isEmpty());
    EXPECT_EQ(list->Rows(), listed - 3);
    // Each deleted date counts, out of the checked ones, on the status line, which is emptied at
    // the end (then the search runs).
    const QStringList counts = status.seen.mid(0, 4);
    EXPECT_EQ(counts, QStringList({QStringLiteral("Eliminate 1 di 3 estrazioni"), QStringLiteral("Eliminate 2 di 3 estrazioni"),
                                   QStringLiteral("Eliminate 3 di 3 estrazioni"), QString()}));
    EXPECT_EQ(status.bar.caption(), QString());
    const std::vector<QDate> shown = listedDates();
    for (const QDate& d : gone)
        EXPECT_EQ(std::count(shown.begin(), shown.end(), d), 0);

    // One checked row: the question names its date.
    checkRow(1);
    boxes.shown.clear();
    boxes.answer = rt::BoxAnswer::No;
    emit at<isButton>("cmdDelete")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("question|Eliminare l'estrazione di ") +
                                         list->cell(1, 4).value().toDate().toString(QStringLiteral("dd/MM/yyyy"))});
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].byDefault, rt::BoxAnswer::No) << "Enter deletes nothing";
}

// Another program holds the archive when the delete starts, or starts reading once the first
// checked date is deleted (so nothing can be committed after it): the checked dates are deleted
// together or not at all, the list stays as it was, and one box says why.
TEST_F(Editing, ARefusedDeleteLeavesEveryCheckedDrawAndSaysWhy)
{
    ASSERT_TRUE(open());
    listAndPickFirst();
    ctlList* list = at<ctlList>("listDate");
    const std::vector<QDate> listed = listedDates();
    const int total = storedCount();
    const QString deleteSql = QStringLiteral("DELETE FROM storico ");

    const struct {
        const char* why;
        testsupport::DbLock::Kind kind;
        int deletesBefore; // the lock is taken as this many deletes have run
    } cases[] = {
        {"the write lock held before the delete", testsupport::DbLock::Kind::Write, 0},
        {"a reader arriving after the first date", testsupport::DbLock::Kind::Read, 1},
    };
    for (const auto& c : cases) {
        emit at<isButton>("cmdDeSelectAllEstrazioni")->Click();
        std::vector<QDate> checked;
        for (int r : {2, 3, 5}) {
            checkRow(r);
            checked.push_back(list->cell(r, 4).value().toDate());
        }
        std::unique_ptr<testsupport::DbLock> other;
        int deletes = 0;
        const auto take = [&] { other = std::make_unique<testsupport::DbLock>(archive->path(), c.kind); };
        if (c.deletesBefore == 0)
            take();
        const QMetaObject::Connection watch = QObject::connect(
            gConnection.get(), &cConnectionDB::WillExecute,
            [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                if (source.startsWith(deleteSql, Qt::CaseInsensitive) && deletes++ == c.deletesBefore && !other)
                    take();
            });
        boxes.shown.clear();
        boxes.answer = rt::BoxAnswer::Yes;
        emit at<isButton>("cmdDelete")->Click();
        QObject::disconnect(watch);
        ASSERT_TRUE(other && other->held()) << c.why;
        other.reset();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->searchRunning(); }));
        EXPECT_EQ(boxes.lines(),
                  (QStringList{QStringLiteral("question|Eliminare le estrazioni selezionate?"), kDeleteRefused + kHeldReason}))
            << c.why;
        for (const QDate& d : checked)
            EXPECT_EQ(storedRows(d).size(), 11) << c.why;
        EXPECT_EQ(storedCount(), total) << c.why;
        EXPECT_EQ(listedDates(), listed) << c.why;
        EXPECT_EQ(list->CheckedCount(), 3) << c.why;
        EXPECT_TRUE(at<isButton>("cmdDelete")->enabled()) << c.why;
        QCoreApplication::processEvents(); // the next try waits for the archive again
    }
}

// "Salva" and "Nuovo" clicked while the window's own search fills the list do nothing, as the
// delete does: a draw stored then would be missing from the list the search ends with. Once the
// search has ended the same save stores the draw and the list shows it.
TEST_F(Editing, SaveAndNewWaitForTheWindowsOwnSearch)
{
    ASSERT_TRUE(open());
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/01/2025"));
    const int before = storedCount();
    emit at<isButton>("cmdNew")->Click();
    at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("02/06/2026"));
    at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("90"));
    for (int r = 1; r <= 11; ++r)
        for (int c = 2; c <= 6; ++c)
            type(r, c, QString::number(r * 5 + c));

    // Clicks `button` once, in a yield of the search the window runs.
    const auto clickDuringSearch = [this](const char* button, const std::function<void()>& start) {
        int clicks = 0;
        {
            testsupport::YieldScope scope(
                [&] {
                    if (clicks == 0 && window && window->searchRunning()) {
                        ++clicks;
                        emit at<isButton>(button)->Click();
                    }
                },
                0);
            start();
            ASSERT_TRUE(windowtest::waitFor([this] { return !window->searchRunning(); }));
        }
        EXPECT_EQ(clicks, 1) << button;
    };
    boxes.shown.clear();
    clickDuringSearch("cmdSave", [this] { window->CaricaDati(); });
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(storedCount(), before);
    EXPECT_TRUE(at<ctlGridNum>("ctlGridNum")->EditMode()) << "still editing the draw";
    EXPECT_TRUE(at<isButton>("cmdSave")->enabled());

    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(storedCount(), before + 11);
    const std::vector<QDate> shown = listedDates();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), QDate(2026, 6, 2));
    ado::RecordsetPtr rs;
    ASSERT_TRUE(gConnection->rsOpen(rs, QStringLiteral("SELECT count(DISTINCT dtEstr) FROM storico WHERE dtEstr>='2025-01-01'")));
    EXPECT_EQ(int(shown.size()), rs->value(0).toInt()) << "every stored draw of the period is listed";
    EXPECT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Trovate %1 estrazioni").arg(shown.size()));

    // Browsing: "Nuovo" during a search leaves the window as it is.
    ASSERT_FALSE(at<ctlGridNum>("ctlGridNum")->EditMode());
    clickDuringSearch("cmdNew", [this] { emit at<isButton>("cmdCercaNumeri")->Click(); });
    EXPECT_FALSE(at<ctlGridNum>("ctlGridNum")->EditMode());
    EXPECT_FALSE(at<isButton>("cmdSave")->enabled());
    EXPECT_TRUE(at<isButton>("cmdNew")->enabled());
}

TEST_F(Editing, AListedDrawIsCorrectedInPlace)
{
    ASSERT_TRUE(open());
    const QDate date = listAndPickFirst();
    const QStringList before = storedRows(date);
    ASSERT_EQ(before.size(), 11);
    const int total = storedCount();
    auto* grid = at<ctlGridNum>("ctlGridNum");
    const QString contest = at<ctlList>("listDate")->cell(1, 2).text();

    EXPECT_FALSE(at<isButton>("cmdModEstr")->enabled()) << "no row checked";
    checkRow(1);
    ASSERT_TRUE(at<isButton>("cmdModEstr")->enabled());
    emit at<isButton>("cmdModEstr")->Click();
    EXPECT_TRUE(grid->EditMode());
    EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), date.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(at<QLineEdit>("txtConcorsoNum")->text(), contest);

    // MI's third number becomes one that MI did not draw that day.
    const QStringList expected = typeNumberNotDrawn(date, 5, 4);
    ASSERT_NE(expected, before);

    // A refused row undoes the whole save: the archive keeps the draw as it was.
    expectRefusedSave(QStringLiteral("RN"), date, before, total);
    emit at<isButton>("cmdModEstr")->Click();
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(storedRows(date), expected);
    EXPECT_EQ(storedCount(), total);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(listedDates().front(), date);
}

// Contest numbers no number can be read from: too large for any number, an exponent beyond the
// range, a sign alone, digits of another script, nothing. Each is refused with the warning and
// its focus, nothing is stored, and the draw is stored once the number is readable.
TEST_F(Editing, AContestNumberThatCannotBeReadIsRefusedAndNothingIsStored)
{
    ASSERT_TRUE(open());
    const int before = storedCount();
    emit at<isButton>("cmdNew")->Click();
    at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("02/06/2026"));
    for (int r = 1; r <= 11; ++r)
        for (int c = 2; c <= 6; ++c)
            type(r, c, QString::number(r * 5 + c));
    const QString hostile[] = {QString(400, u'9'), QStringLiteral("1e400"), QStringLiteral("-"),
                               QString::fromUtf8("\u0663\u0664"), QString()};
    for (const QString& text : hostile) {
        at<QLineEdit>("txtConcorsoNum")->setText(text);
        at<QLineEdit>("dtEstrazione")->setFocus();
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Il numero del concorso non è valido!")})
            << text.left(12).toStdString();
        ASSERT_TRUE(window->focusWidget());
        EXPECT_EQ(window->focusWidget()->objectName(), QStringLiteral("txtConcorsoNum"));
        EXPECT_EQ(storedCount(), before);
    }
    at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("34"));
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(storedCount(), before + 11);
}

// Another program takes the archive once a save or a delete is stored, as the window reads it
// again: one box says that the write stood and why the window was not read again, and the dates
// and the draw shown stay as they were; once the archive is free, the same click reads it.
TEST_F(Editing, AReadAfterAStoreRefusedSaysWhyAndLeavesTheWindowAsItWas)
{
    ASSERT_TRUE(open());
    const auto shown = [&] {
        QStringList out{at<QLineEdit>("dtpDa")->text(), at<QLineEdit>("dtpA")->text(), at<QLineEdit>("dtEstrazione")->text(),
                        at<QLineEdit>("txtConcorsoNum")->text(), at<Caption>("capEstrData")->caption()};
        auto* grid = at<ctlGridNum>("ctlGridNum");
        for (int r = 1; r <= 11; ++r)
            for (int c = 2; c <= 6; ++c)
                out << grid->GetCellText(r, c);
        return out;
    };
    // Another program takes the archive at the first read of `read` once `written` was run.
    const auto holdAfter = [&](const QString& written, const QString& read, const std::function<void()>& hold,
                               const std::function<void()>& act) {
        bool stored = false;
        const QMetaObject::Connection watch = QObject::connect(
            gConnection.get(), &cConnectionDB::WillExecute,
            [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                stored = stored || source.startsWith(written, Qt::CaseInsensitive);
                if (stored && source.startsWith(read))
                    hold();
            });
        act();
        QObject::disconnect(watch);
    };
    ctlList* list = at<ctlList>("listDate");
    windowtest::expectHeldClicksSayWhyAndChangeNothing(
        boxes, archive->path(),
        {
            {"the newest date once a draw is saved",
             [&] {
                 listAndPickFirst();
                 at<QLineEdit>("dtpA")->setText(QStringLiteral("30/06/2025"));
                 checkRow(1);
                 emit at<isButton>("cmdModEstr")->Click();
             },
             [&](const auto& hold) {
                 holdAfter(QStringLiteral("INSERT INTO storico"), QStringLiteral("SELECT max(dtEstr)"), hold,
                           [&] { emit at<isButton>("cmdSave")->Click(); });
             },
             {},
             QStringLiteral("L'estrazione è stata salvata, ma la ricerca non è stata ripetuta.")},
            {"the first draw once two are deleted",
             [&] {
                 listAndPickFirst();
                 const QModelIndex index = list->grid()->grid()->index(6, 2);
                 QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
             },
             [&](const auto& hold) {
                 list->setRowChecked(1, true);
                 list->setRowChecked(2, true);
                 holdAfter(QStringLiteral("DELETE FROM storico"), QStringLiteral("SELECT * FROM storico WHERE dtEstr"), hold,
                           [&] { emit at<isButton>("cmdDelete")->Click(); });
             },
             {QStringLiteral("question|Eliminare le estrazioni selezionate?")},
             QStringLiteral("Le estrazioni selezionate sono state eliminate, ma la ricerca non è stata ripetuta.")},
        },
        shown);
}

// Draws deleted while another program takes the archive as the window reads it again (the draw
// to show, or the search's check of the archive when no row is left): the list shows what the
// delete left and its caption counts those rows; one box says that the draw, or the draws, were
// deleted and why the search was not made again.
TEST_F(Editing, DrawsDeletedAndNotReadAgainShowWhatTheDeleteLeft)
{
    ASSERT_TRUE(open());
    const QString refusedCheck =
        QStringLiteral("L'archivio è vuoto o si è verificato un errore durante il caricamento dei dati!") + kHeldReason;
    const QString deletedMany =
        QStringLiteral("Le estrazioni selezionate sono state eliminate, ma la ricerca non è stata ripetuta.");
    const struct {
        const char* what;
        int ticked; // the first rows of the list; 0: every row found, by its button
        QString done, why;
    } cases[] = {
        {"one draw", 1, QStringLiteral("L'estrazione selezionata è stata eliminata, ma la ricerca non è stata ripetuta."),
         windowtest::refusedReadText()},
        {"two draws", 2, deletedMany, windowtest::refusedReadText()},
        {"every draw found", 0, deletedMany, refusedCheck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/11/2025"));
        search();
        ctlList* list = at<ctlList>("listDate");
        const int found = list->Rows();
        ASSERT_GT(found, 2);
        ASSERT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Trovate %1 estrazioni").arg(found));
        if (c.ticked == 0)
            emit at<isButton>("cmdSelectAllEstrazioni")->Click();
        for (int r = 1; r <= c.ticked; ++r)
            list->setRowChecked(r, true);
        const int deleted = c.ticked == 0 ? found : c.ticked;
        const QString asked = deleted == 1 ? QStringLiteral("question|Eliminare l'estrazione di ") +
                                                 rt::dateText(list->cell(1, 3).value().toDate())
                                           : QStringLiteral("question|Eliminare le estrazioni selezionate?");
        const int stored = storedCount();
        ASSERT_NO_FATAL_FAILURE(deleteHeldAtTheNextRead());
        EXPECT_EQ(boxes.lines(), (QStringList{asked, QStringLiteral("error|") + c.done + QStringLiteral("\r\n") + c.why}));
        EXPECT_EQ(storedCount(), stored - 11 * deleted);
        EXPECT_EQ(list->Rows(), found - deleted);
        EXPECT_EQ(at<Caption>("capDate")->caption(), QStringLiteral("Trovate %1 estrazioni").arg(found - deleted));
    }
}

// A draw saved under a date that holds another stored draw (a new draw, or a listed one given
// another date) asks first, naming the date: No writes nothing and leaves the draw being typed and
// the date box focused; Yes replaces the stored draw. A draw corrected under its own date and one
// under a date the archive lacks are stored without a question.
TEST_F(Editing, ADrawSavedOverAnotherDatesDrawAsksFirst)
{
    ASSERT_TRUE(open());
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/12/2025"));
    search();
    const QDate d29(2025, 12, 29), d30(2025, 12, 30);
    const QStringList stored29 = storedRows(d29);
    ASSERT_EQ(stored29.size(), 11);
    ASSERT_EQ(storedRows(d30).size(), 11);
    const int total = storedCount();
    auto* grid = at<ctlGridNum>("ctlGridNum");

    const struct {
        const char* what;
        std::function<QStringList()> enter; // enters the draw to save under 30/12/2025: its rows
    } cases[] = {
        {"a new draw",
         [&] {
             emit at<isButton>("cmdNew")->Click();
             at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("205"));
             return typeDraw(3, QStringLiteral("205"));
         }},
        {"the draw of 29/12/2025 given another date",
         [&] {
             pickDate(d29);
             checkRow(at<ctlList>("listDate")->SelectedRow());
             emit at<isButton>("cmdModEstr")->Click();
             return stored29;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList stored30 = storedRows(d30);
        const QStringList rows = c.enter();
        at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("30/12/2025"));
        const QStringList before = shownDraw();
        at<QLineEdit>("txtConcorsoNum")->setFocus();
        boxes.answer = rt::BoxAnswer::No;
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{kAsked30});
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.shown[0].byDefault, rt::BoxAnswer::No) << "Enter replaces nothing";
        EXPECT_EQ(storedRows(d30), stored30);
        EXPECT_EQ(storedRows(d29), stored29);
        EXPECT_EQ(storedCount(), total);
        EXPECT_TRUE(grid->EditMode());
        EXPECT_TRUE(at<isButton>("cmdSave")->enabled());
        EXPECT_EQ(shownDraw(), before);
        ASSERT_TRUE(window->focusWidget());
        EXPECT_EQ(window->focusWidget()->objectName(), QStringLiteral("dtEstrazione"));

        boxes.answer = rt::BoxAnswer::Yes;
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{kAsked30});
        EXPECT_EQ(storedRows(d30), rows);
        EXPECT_EQ(storedRows(d29), stored29);
        EXPECT_EQ(storedCount(), total);
        EXPECT_FALSE(grid->EditMode());
    }

    // Its own date, and a date with no draw: no question.
    const QStringList corrected30 = correct(d30);
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(storedRows(d30), corrected30);
    EXPECT_EQ(storedCount(), total);

    emit at<isButton>("cmdNew")->Click();
    at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("02/01/2026"));
    const QStringList rows = typeDraw(5, QStringLiteral("0"));
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(storedRows(QDate(2026, 1, 2)), rows);
    EXPECT_EQ(storedCount(), total + 11);
}

// The look-up of the date's draw refused (another program holds the archive), on a date the
// archive lacks and on one it holds, the archive held through the save or freed as soon as the
// look-up gave up (the write would go through): one box says the draw was not saved and why,
// nothing is asked or written and the draw stays being typed; once the archive is free the save
// stores it, asking where it asks.
TEST_F(Editing, AReplacementLookUpRefusedSaysTheDrawWasNotSaved)
{
    ASSERT_TRUE(open());
    const int total = storedCount();
    const struct {
        QDate date;
        bool lookUpOnly;
        int seed;          // of the draw typed
        QStringList asked; // once the archive is free
    } cases[] = {
        {QDate(2025, 12, 31), false, 11, {}},
        {QDate(2025, 12, 30), false, 11, {kAsked30}},
        {QDate(2025, 12, 30), true, 23, {kAsked30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rt::dateText(c.date).toStdString() + (c.lookUpOnly ? ", the look-up alone refused" : ""));
        const QStringList before = storedRows(c.date);
        const int stored = storedCount();
        emit at<isButton>("cmdNew")->Click();
        at<QLineEdit>("dtEstrazione")->setText(rt::dateText(c.date));
        const QStringList rows = typeDraw(c.seed, QStringLiteral("0"));
        ASSERT_NE(rows, before);
        const QStringList typed = shownDraw();
        if (c.lookUpOnly) {
            std::optional<testsupport::DbLock> held(std::in_place, archive->path(), testsupport::DbLock::Kind::Exclusive);
            ASSERT_TRUE(held->held());
            const testsupport::WaitWatch waits({}, [&] { held.reset(); });
            boxes.answer = rt::BoxAnswer::Yes;
            boxes.shown.clear();
            emit at<isButton>("cmdSave")->Click();
            EXPECT_EQ(waits.begun, 1);
            ASSERT_FALSE(held) << "the archive was not freed once the look-up gave up";
        } else {
            ASSERT_NO_FATAL_FAILURE(clickHeld("cmdSave", testsupport::DbLock::Kind::Exclusive));
        }
        EXPECT_EQ(boxes.lines(), QStringList{kSaveRefused + kHeldReason});
        EXPECT_EQ(storedRows(c.date), before);
        EXPECT_EQ(storedCount(), stored);
        EXPECT_TRUE(at<ctlGridNum>("ctlGridNum")->EditMode());
        EXPECT_TRUE(at<isButton>("cmdSave")->enabled());
        EXPECT_EQ(shownDraw(), typed);
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines(), c.asked);
        EXPECT_EQ(storedRows(c.date), rows);
        EXPECT_FALSE(at<ctlGridNum>("ctlGridNum")->EditMode());
    }
    EXPECT_EQ(storedCount(), total + 11);
}

// While a cell is typed, Esc gives it back what it held and leaves the window open with the rest
// of the draw; Down commits it and moves to the wheel below, Shift+Tab to the number before; the
// page keys leave the window where it is. Esc with no cell typed closes the window, once the user
// agrees to drop the draw typed.
TEST_F(Editing, TheKeysOfADrawCellBeingTypedAreTheCells)
{
    ASSERT_TRUE(open());
    auto* grid = at<ctlGridNum>("ctlGridNum");
    emit at<isButton>("cmdNew")->Click();
    ui::GridView* view = grid->grid();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->grid()->index(0, 1)).center());
    ASSERT_TRUE(view->isEditing());
    QTest::keyClick(grid->editor(), Qt::Key_4);
    QTest::keyClick(grid->editor(), Qt::Key_Tab);
    QTest::keyClick(grid->editor(), Qt::Key_5);
    QTest::keyClick(grid->editor(), Qt::Key_Escape);
    ASSERT_TRUE(window) << "Esc in a cell being typed closed the window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(grid->GetCellText(1, 2), QStringLiteral("4"));
    EXPECT_EQ(grid->GetCellText(1, 3), QString());
    EXPECT_EQ(window->focusWidget(), view);
    EXPECT_TRUE(grid->EditMode());

    auto* scroll = window->findChild<DesignArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the window is taller than the screen";
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    QTest::keyClick(view, Qt::Key_7); // on BA's second number
    ASSERT_TRUE(view->isEditing());
    for (const Qt::Key page : {Qt::Key_PageDown, Qt::Key_PageUp}) {
        QTest::keyClick(grid->editor(), page);
        EXPECT_EQ(bar->value(), scrolled) << page;
        EXPECT_TRUE(view->isEditing()) << page;
    }
    QTest::keyClick(grid->editor(), Qt::Key_Down);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(grid->GetCellText(1, 3), QStringLiteral("7"));
    EXPECT_EQ(view->currentIndex().row() + 1, 2) << "CA";
    EXPECT_EQ(view->currentIndex().column() + 1, 3);
    EXPECT_EQ(bar->value(), scrolled) << "the window did not scroll";

    // Shift+Tab commits the cell and types the number before it.
    view->setCellSelected(1, 2);
    QTest::keyClick(view, Qt::Key_1); // BA's first number
    QTest::keyClick(grid->editor(), Qt::Key_Tab);
    QTest::keyClick(grid->editor(), Qt::Key_5);
    QTest::keyClick(grid->editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(view->editCol(), 2);
    QTest::keyClick(grid->editor(), Qt::Key_9);
    QTest::keyClick(grid->editor(), Qt::Key_Return);
    EXPECT_EQ(grid->GetCellText(1, 2), QStringLiteral("9"));
    EXPECT_EQ(grid->GetCellText(1, 3), QStringLiteral("5"));

    boxes.answer = rt::BoxAnswer::Yes;
    boxes.shown.clear();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
    EXPECT_TRUE(windowGone()) << "Esc with no cell typed closes the window";
}

// A save the database refuses (another program holds the archive, from before the click or from
// while the question to replace a stored draw is up): one box says the draw was not stored and
// why; nothing is written and the draw stays typed, in edit mode, so that the same save stores it
// once the archive is free, asking again where it asks.
TEST_F(Editing, ASaveTheDatabaseRefusesSaysWhyInOneBoxAndKeepsTheDraw)
{
    listDecember();
    const QDate d29(2025, 12, 29), d30(2025, 12, 30);
    const int total = storedCount();
    const QString refused = kSaveRefused + kHeldReason;
    auto* grid = at<ctlGridNum>("ctlGridNum");
    const struct {
        const char* what;
        QDate date;
        std::function<QStringList()> enter; // the rows the draw is to be stored as
        QStringList asked;                  // the questions before the write
    } cases[] = {
        {"29/12/2025 corrected under its own date", d29, [&] { return correct(d29); }, {}},
        {"a new draw on 30/12/2025, the archive taken while the question is up", d30,
         [&] {
             emit at<isButton>("cmdNew")->Click();
             at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("30/12/2025"));
             at<QLineEdit>("txtConcorsoNum")->setText(QStringLiteral("205"));
             return typeDraw(3, QStringLiteral("205"));
         },
         {kAsked30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = storedRows(c.date);
        const QStringList rows = c.enter();
        const QStringList typed = shownDraw();
        std::optional<testsupport::DbLock> held;
        const auto hold = [&] {
            if (!held)
                held.emplace(archive->path(), testsupport::DbLock::Kind::Write);
        };
        if (c.asked.isEmpty())
            hold();
        boxes.whileUp = [&](const rt::BoxRequest& r) {
            if (r.kind == rt::BoxKind::Question)
                hold();
        };
        boxes.answer = rt::BoxAnswer::Yes;
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        boxes.whileUp = nullptr;
        ASSERT_TRUE(held && held->held());
        EXPECT_EQ(boxes.lines(), c.asked + QStringList{refused});
        EXPECT_EQ(storedRows(c.date), before);
        EXPECT_EQ(storedCount(), total);
        EXPECT_TRUE(errLog().contains(QStringLiteral("fMaster.cmdSave_Click()")));
        EXPECT_TRUE(grid->EditMode());
        EXPECT_TRUE(at<isButton>("cmdSave")->enabled());
        EXPECT_EQ(shownDraw(), typed);
        // Still a draw being typed: the window keeps it.
        boxes.answer = rt::BoxAnswer::No;
        boxes.shown.clear();
        window->close();
        EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
        ASSERT_TRUE(window && window->isVisible());

        held.reset();
        boxes.answer = rt::BoxAnswer::Yes;
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_EQ(boxes.lines(), c.asked);
        EXPECT_EQ(storedRows(c.date), rows);
        EXPECT_EQ(storedCount(), total);
        EXPECT_FALSE(grid->EditMode());
    }
}

// A draw being typed, once changed since "Nuova", "Modifica" or its pick, is dropped (another draw
// picked, draws deleted, the window closed by Esc, by its close box or by the program's end) only
// after the user says so, the question giving No to Enter. No leaves the draw as typed, the list on its row;
// Sì drops it. Unchanged, nothing is asked.
TEST_F(Editing, ADrawBeingTypedIsDroppedOnlyWhenTheUserSaysSo)
{
    const QDate d29(2025, 12, 29), d30(2025, 12, 30);
    listDecember();
    auto* grid = at<ctlGridNum>("ctlGridNum");
    ctlList* list = at<ctlList>("listDate");

    // "Nuova", BA 4, Tab, 5 being typed, a click on another draw (which takes the keyboard from
    // the cell, as it does in the window the user works in).
    window->activateWindow();
    ASSERT_TRUE(windowtest::waitFor([this] { return window->isActiveWindow(); }));
    pickDate(d29);
    checkRow(list->SelectedRow());
    emit at<isButton>("cmdNew")->Click();
    ui::GridView* view = grid->grid();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->grid()->index(0, 1)).center());
    QTest::keyClick(grid->editor(), Qt::Key_4);
    QTest::keyClick(grid->editor(), Qt::Key_Tab);
    QTest::keyClick(grid->editor(), Qt::Key_5);
    const int onRow = list->SelectedRow();
    ASSERT_GT(onRow, 0);
    boxes.answer = rt::BoxAnswer::No;
    boxes.shown.clear();
    clickDate(d30);
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown[0].byDefault, rt::BoxAnswer::No);
    EXPECT_EQ(grid->GetCellText(1, 2), QStringLiteral("4"));
    EXPECT_EQ(grid->GetCellText(1, 3), QStringLiteral("5"));
    EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), rt::dateText(rt::today()));
    EXPECT_EQ(at<QLineEdit>("txtConcorsoNum")->text(), QStringLiteral("0"));
    EXPECT_EQ(list->SelectedRow(), onRow) << "the list back on its row";
    EXPECT_EQ(list->grid()->currentIndex().row() + 1, onRow);
    // A delete, which shows the first listed draw afterwards, asks first too.
    const int total = storedCount();
    boxes.shown.clear();
    emit at<isButton>("cmdDelete")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
    EXPECT_EQ(storedCount(), total);
    EXPECT_EQ(grid->GetCellText(1, 3), QStringLiteral("5"));
    boxes.answer = rt::BoxAnswer::Yes;
    boxes.shown.clear();
    clickDate(d30);
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
    EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), rt::dateText(d30));
    EXPECT_EQ(grid->GetCellText(1, 2), grid->Estrazione()->GetNumeri(1).split(u',').value(0));
    EXPECT_TRUE(grid->EditMode()) << "the picked draw is still editable";
    // Nothing changed since the pick: no question.
    boxes.shown.clear();
    pickDate(d29);
    EXPECT_EQ(boxes.count(), 0u);

    // 29/12/2025 corrected, then closed.
    const QStringList stored29 = storedRows(d29);
    const struct {
        const char* what;
        std::function<void()> close;
    } closes[] = {
        {"Esc", [&] { QTest::keyClick(at<ctlGridNum>("ctlGridNum")->grid(), Qt::Key_Escape); }},
        {"the close box", [&] { window->close(); }},
        {"the program's end",
         [&] {
             // As the main window ends the program: it asks every window first, then closes them.
             if (!mFunctions::FormsMayClose())
                 return;
             const QScopeGuard goOn([] { gClosing = false; });
             gClosing = true;
             window->close();
         }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.what);
        if (!window)
            listDecember();
        correct(d29);
        const QStringList corrected = shownDraw();
        boxes.answer = rt::BoxAnswer::No;
        boxes.shown.clear();
        c.close();
        EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(shownDraw(), corrected);
        EXPECT_TRUE(at<ctlGridNum>("ctlGridNum")->EditMode());
        boxes.answer = rt::BoxAnswer::Yes;
        boxes.shown.clear();
        c.close();
        EXPECT_EQ(boxes.lines(), QStringList{kDropAsked}) << "asked once";
        EXPECT_TRUE(windowGone());
        EXPECT_EQ(storedRows(d29), stored29);
    }

    // Nothing changed since "Modifica", also one clicked again after "Annulla" emptied the draw:
    // Esc closes at once.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "Modifica, Annulla, Modifica" : "Modifica");
        listDecember();
        pickDate(d29);
        checkRow(at<ctlList>("listDate")->SelectedRow());
        emit at<isButton>("cmdModEstr")->Click();
        if (cancelled) {
            emit at<isButton>("cmdCancel")->Click();
            emit at<isButton>("cmdModEstr")->Click();
        }
        boxes.shown.clear();
        QTest::keyClick(at<ctlGridNum>("ctlGridNum")->grid(), Qt::Key_Escape);
        EXPECT_EQ(boxes.lines(), QStringList());
        EXPECT_TRUE(windowGone());
    }
}

// A draw corrected and "Modifica" clicked again: the draw stays, and it is still a change (a pick
// asks). "Reimposta filtri" asks before it empties a changed draw, No resetting nothing; unchanged
// since "Modifica" (its date written another way counts as the same date), neither a pick nor the
// reset asks.
TEST_F(Editing, ModificaAgainAndAFilterResetKeepAChangedDraw)
{
    const QDate d29(2025, 12, 29), d30(2025, 12, 30);
    listDecember();
    auto* grid = at<ctlGridNum>("ctlGridNum");
    const std::vector<QDate> listed = listedDates();
    const QStringList stored29 = storedRows(d29);
    correct(d29);
    const QStringList corrected = shownDraw();
    emit at<isButton>("cmdModEstr")->Click();
    EXPECT_EQ(shownDraw(), corrected);
    EXPECT_TRUE(grid->EditMode());
    boxes.answer = rt::BoxAnswer::No;
    boxes.shown.clear();
    clickDate(d30);
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
    EXPECT_EQ(shownDraw(), corrected);

    boxes.shown.clear();
    emit at<isButton>("cmdReimposta")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
    EXPECT_EQ(shownDraw(), corrected);
    EXPECT_EQ(listedDates(), listed);
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), QStringLiteral("01/12/2025"));
    EXPECT_TRUE(grid->EditMode());

    boxes.answer = rt::BoxAnswer::Yes;
    boxes.shown.clear();
    emit at<isButton>("cmdReimposta")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked});
    EXPECT_TRUE(listedDates().empty());
    EXPECT_EQ(grid->GetCellText(4, 2), QString());
    // Emptied by a reset the user agreed to, the draw starts afresh.
    boxes.shown.clear();
    emit at<isButton>("cmdReimposta")->Click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(storedRows(d29), stored29);

    emit at<isButton>("cmdCancel")->Click();
    at<QLineEdit>("dtpDa")->setText(QStringLiteral("01/12/2025"));
    search();
    pickDate(d29);
    checkRow(at<ctlList>("listDate")->SelectedRow());
    emit at<isButton>("cmdModEstr")->Click();
    at<QLineEdit>("dtEstrazione")->setText(QStringLiteral("29-12-2025"));
    boxes.shown.clear();
    clickDate(d30);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(at<QLineEdit>("dtEstrazione")->text(), rt::dateText(d30));
    emit at<isButton>("cmdReimposta")->Click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(listedDates().empty());
}

// What counts as a change of a stored draw being typed is compared by value: a number still being
// typed in its cell, the date alone or the contest number alone changed asks before the close box
// drops it; the date, the contest number or a number written another way asks nothing.
TEST_F(Editing, AChangeOfTheDrawTypedIsComparedByValue)
{
    const QDate d29(2025, 12, 29);
    const auto grid = [this] { return at<ctlGridNum>("ctlGridNum"); };
    const auto field = [this](const char* name) { return at<QLineEdit>(name); };
    // Opens the first cell of one digit (a cell takes two) or the first cell, and types in it,
    // leaving it open, what `typed` makes of its number.
    const auto typeInCell = [&](bool oneDigit, const std::function<QString(const QString&)>& typed) {
        for (int i = 0; i < 55; ++i) {
            const int r = 1 + i / 5, c = 2 + i % 5;
            const QString n = grid()->GetCellText(r, c);
            if (oneDigit && n.size() != 1)
                continue;
            ui::GridView* view = grid()->grid();
            view->setCellSelected(r, c);
            ASSERT_TRUE(view->startEdit(r, c));
            grid()->editor()->clear();
            QTest::keyClicks(grid()->editor(), typed(n));
            ASSERT_EQ(grid()->editor()->text(), typed(n));
            ASSERT_TRUE(view->isEditing());
            return;
        }
        FAIL() << "no number of one digit";
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool asks;
    } cases[] = {
        {"the date written 29-12-2025", [&] { field("dtEstrazione")->setText(QStringLiteral("29-12-2025")); }, false},
        {"the contest number written 0 first",
         [&] { field("txtConcorsoNum")->setText(u'0' + field("txtConcorsoNum")->text()); }, false},
        {"a number being typed written 0 first", [&] { typeInCell(true, [](const QString& n) { return u'0' + n; }); },
         false},
        {"the date alone changed", [&] { field("dtEstrazione")->setText(QStringLiteral("28/12/2025")); }, true},
        {"the contest number alone changed",
         [&] { field("txtConcorsoNum")->setText(QString::number(field("txtConcorsoNum")->text().toInt() + 1)); }, true},
        {"another number still being typed",
         [&] { typeInCell(false, [](const QString& n) { return QString::number(n.toInt() % 90 + 1); }); }, true},
    };
    const QStringList stored29 = storedRows(d29);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        listDecember();
        pickDate(d29);
        checkRow(at<ctlList>("listDate")->SelectedRow());
        emit at<isButton>("cmdModEstr")->Click();
        c.change();
        boxes.answer = rt::BoxAnswer::No;
        boxes.shown.clear();
        window->close();
        EXPECT_EQ(boxes.lines(), c.asks ? QStringList{kDropAsked} : QStringList());
        EXPECT_EQ(window && window->isVisible(), c.asks) << "No keeps the window open";
        if (window && window->isVisible()) {
            boxes.answer = rt::BoxAnswer::Yes;
            window->close();
        }
        EXPECT_TRUE(windowGone());
    }
    EXPECT_EQ(storedRows(d29), stored29);
}

// A delete while a changed draw is typed, the user agreeing to drop it. Refused by the database,
// it leaves the window as before the click: edit mode, the draw typed, for the same save to store.
// Done, with the read of the first draw listed refused after it, the window shows no draw rather
// than one the archive does not hold: the draw typed, or the draw shown that was deleted; and no
// row is highlighted, not even today's, the date a new draw starts with. A draw shown that the
// delete left stays, its row highlighted.
TEST_F(Editing, ADeleteNeverShowsADrawAsStoredThatIsNot)
{
    const QDate d29(2025, 12, 29), d30(2025, 12, 30);
    const rt::FixedClock clock(QDateTime(d30, QTime(21, 0)));
    listDecember();
    auto* grid = at<ctlGridNum>("ctlGridNum");
    ctlList* list = at<ctlList>("listDate");
    const int total = storedCount();
    const QStringList stored29 = storedRows(d29);
    const QStringList corrected = correct(d29);
    const QStringList typed = shownDraw();
    ASSERT_NO_FATAL_FAILURE(clickHeld("cmdDelete", testsupport::DbLock::Kind::Write));
    EXPECT_EQ(boxes.lines(), (QStringList{kDropAsked, QStringLiteral("question|Eliminare l'estrazione di 29/12/2025"),
                                          kDeleteRefused + kHeldReason}));
    EXPECT_EQ(storedRows(d29), stored29);
    EXPECT_EQ(storedCount(), total);
    EXPECT_TRUE(grid->EditMode());
    EXPECT_TRUE(at<isButton>("cmdSave")->enabled());
    EXPECT_TRUE(at<isButton>("cmdDelete")->enabled());
    EXPECT_EQ(shownDraw(), typed);
    boxes.answer = rt::BoxAnswer::No;
    boxes.shown.clear();
    window->close();
    EXPECT_EQ(boxes.lines(), QStringList{kDropAsked}) << "still a draw being typed";
    ASSERT_TRUE(window && window->isVisible());
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(storedRows(d29), corrected);

    // Ticks the third row, another date than the draw of 29/12/2025: its date.
    const auto tickAnother = [&] {
        const QDate other = list->cell(3, 4).value().toDate();
        EXPECT_NE(other, d29);
        list->UnCheckAll();
        list->setRowChecked(3, true);
        return other;
    };
    const struct {
        const char* what;
        bool typing;
        std::function<QDate()> arrange; // the date it ticks
        QDate kept;                     // the draw shown afterwards, if any
    } cases[] = {
        {"the draw shown kept, another date deleted", false,
         [&] {
             pickDate(d29);
             return tickAnother();
         },
         d29},
        {"a draw typed, another date deleted", true,
         [&] {
             correct(d29);
             return tickAnother();
         },
         {}},
        {"the draw shown deleted", false,
         [&] {
             pickDate(d29);
             checkRow(list->SelectedRow());
             return d29;
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QDate gone = c.arrange();
        ASSERT_NE(gone, d30);
        const QStringList before = shownDraw();
        ASSERT_NO_FATAL_FAILURE(deleteHeldAtTheNextRead());
        const std::vector<QDate> left = listedDates();
        ASSERT_EQ(std::count(left.begin(), left.end(), d30), 1) << "today is listed";
        EXPECT_TRUE(storedRows(gone).isEmpty());
        EXPECT_EQ(boxes.lines(),
                  ((c.typing ? QStringList{kDropAsked} : QStringList()) +
                   QStringList{QStringLiteral("question|Eliminare l'estrazione di ") + rt::dateText(gone),
                               QStringLiteral("error|L'estrazione selezionata è stata eliminata, ma la ricerca non è "
                                              "stata ripetuta.\r\n") +
                                   windowtest::refusedReadText()}));
        EXPECT_FALSE(grid->EditMode());
        if (c.kept.isValid())
            EXPECT_EQ(shownDraw(), before);
        else
            EXPECT_EQ(shownDraw().mid(0, 55), QStringList(55, QString())) << "no draw shown";
        const auto keptAt = std::find(left.begin(), left.end(), c.kept);
        EXPECT_EQ(list->SelectedRow(), keptAt == left.end() ? 0 : int(keptAt - left.begin()) + 1)
            << "the row of the draw shown, and no other";
        search();
    }
}
