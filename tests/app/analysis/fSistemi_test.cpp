// The number systems window: list and filters, loading, the editor's checks, saving and deleting.
#include "fSistemiTestSupport.h"
#include "AccessibleScope.h"
#include "HookScopes.h"
#include "archive/ctlSistemiDef.h"
#include "components/cSistemi.h"
#include "forms/FormLook.h"

#include <QMessageBox>
#include <QPushButton>
#include <sqlite3.h>
#include <vector>

using namespace systemstest;
using windowtest::part;

namespace {

// Gives the tests below a fresh database with the default seed: systems 1 to 4, holding 3, 3, 2
// and 2 combinations. A test usually calls `open()`, changes widgets through `at<>()`, fires a
// button, then compares what the window shows (list, editor, `boxes`) with what `count()` reads
// from the tables. Both sides matter, since a refused save or delete must leave the two in
// agreement. The ids and row counts expected by the tests follow from the seed, so a change to
// `kSystems` moves many of them.
class SystemsWindow : public SystemsWindowTest {
protected:
    // What picking a system loads: its id, its description, its combinations and the board.
    QStringList loadedSystem()
    {
        // The four strings form one snapshot that two stored states can be compared by. The id
        // alone would miss an editor half filled by a refused read, so the description, the
        // combination text and the board are part of it.
        return QStringList{QString::number(window->currentId()), at<QLineEdit>("txtDescrizione")->text(),
                           window->combiText(), board()};
    }
};

// The part before the bar is the kind of box, as in the other strings compared with
// `boxes.lines()`. Three cases of the editor warnings test expect this same text: an empty board,
// no combinations, and a letter among the numbers.
const QString kCombiWarning = QStringLiteral(
    "warning|Scrivere le combinazioni nella casella di testo a destra ('Sistemi') digitando i numeri separati da "
    "virgola.\r\nPremere invio per andare a capo e digitare una nuova combinazione.");

} // namespace

TEST_F(SystemsWindow, SistemiOpensItOnceAndChiudiFinestreClosesIt)
{
    // The main window has to exist first, because both the opening and the closing go through its
    // buttons.
    loadMain();
    emit part<isButton>(main, "cmdSistemi")->Click();
    // Held in a QPointer because the end of the test checks that the window object is really
    // destroyed: the pointer turns null with it, where a plain one would dangle.
    QPointer<QWidget> w = mFunctions::frmFindByName(QStringLiteral("fSistemi"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<fSistemi*>(w));
    EXPECT_EQ(mFunctions::formTag(w), QStringLiteral("Sistemi"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sistemi"));
    EXPECT_TRUE(w->windowState().testFlag(Qt::WindowMaximized));
    // The second press must find the open window again instead of making another one: the loaded
    // forms are then the main window and this one, 2 in total, not 3.
    emit part<isButton>(main, "cmdSistemi")->Click();
    EXPECT_EQ(mFunctions::loadedForms().size(), 2);

    // Asking for exactly one child per name catches a missing widget and a name given twice. The
    // tests find widgets by these names, so renaming one breaks them as well as this check.
    for (const char* name :
         {"splitterBase", "splitterRight", "picCmdLeft", "picHeader1", "picCmd1", "picRightTop", "picRight",
          "cmbQtaNums", "cmbNumGiocate", "cmbColonne", "cmbGaranzia", "cmdReimposta", "cmdCheckAll", "cmdUncheck",
          "cmdDelete2", "lstSistemi", "cmdCerca", "cmdHelp", "cmbSisTipo2", "txtQtaNums", "txtNGiocate", "txtNColonne",
          "txtGaranzia", "txtDescrizione", "txtNumeri", "ctlNumbers", "ctlSistemiDef1", "lblNumSel", "cmdResettaFormNumeriDaCercare",
          "cmdSisRitardatari", "cmdSisFrequenti", "cmdSisIntegrale", "cmdConvertiNumeriSis", "cmdNew", "cmdSave",
          "cmdSaveNew", "txtStatistiche", "capNCombiFound", "txtCombiRes"})
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_EQ(part<QLineEdit>(w, "txtQtaNums")->toolTip(), QStringLiteral("Quantità di numeri in gioco"));
    EXPECT_EQ(part<QLineEdit>(w, "txtGaranzia")->toolTip(), QStringLiteral("Garanzia (ambo=2, terno=3, ecc...)"));

    // Closing leaves the deletion to the event loop, so pending deletes are flushed before the
    // pointer is tested; without that it could still be set.
    emit part<isButton>(main, "cmdCloseAll")->Click();
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST_F(SystemsWindow, OpensWithEverySystemListedAndAnEmptyEditor)
{
    // Nothing is clicked after opening, so what follows is the window's starting state: the list
    // is already filled under no filter, while the editor holds no system.
    ASSERT_TRUE(open());
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 3, 4}));
    ctlList* list = at<ctlList>("lstSistemi");
    EXPECT_TRUE(list->CheckList());
    const QStringList headers{"SISTEMA", "DESCRIZIONE", "QTA NUM.", "NUMERI", "COLONNE", "N.GIOCATE", "GARANZIA"};
    // List columns count from 1 and the first holds the check boxes, so the title is in column 2
    // and `headers[0]` belongs to `c + 2`.
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(list->ColumnHeader(c + 2), headers[c]);
    // The row is looked up by id, so the check does not depend on how the list is sorted.
    const int r = rowOf(2);
    const QStringList cells{"Beta", "seconda", "5", "1,2,3,4,5", "3", "3", "2"};
    for (int c = 0; c < cells.size(); ++c)
        EXPECT_EQ(list->cell(r, c + 2).text(), cells[c]) << c;
    EXPECT_EQ(at<QComboBox>("cmbQtaNums")->currentText(), QStringLiteral("TUTTI"));
    EXPECT_EQ(at<QComboBox>("cmbQtaNums")->count(), 4); // TUTTI, 3, 4, 5
    // The seed has four different titles, Alfa, Beta, Gamma and Ridotto, and the box offers those
    // without an extra entry for "no filter". Its text stays empty until a system is loaded or a
    // title is typed.
    EXPECT_EQ(at<QComboBox>("cmbSisTipo2")->count(), 4);
    EXPECT_EQ(at<QComboBox>("cmbSisTipo2")->currentText(), QString());
    EXPECT_EQ(at<QLineEdit>("txtNGiocate")->text(), QStringLiteral("0"));
    EXPECT_EQ(at<Caption>("lblNumSel")->caption(), QStringLiteral("Numeri Selezionati: 0"));
}

TEST_F(SystemsWindow, FiltersCombineOnlyOnCerca)
{
    // Each case checks two things: that touching the filter boxes leaves the list alone, and that
    // the search button then applies the four choices together.
    ASSERT_TRUE(open());
    auto pick = [&](const char* combo, const QString& text) {
        auto* c = at<QComboBox>(combo);
        const int i = c->findText(text);
        // An entry that is not offered gives -1, which would clear the combo box if it were set.
        // The assertion leaves only this lambda, so the case goes on and reports its own mismatch
        // too.
        ASSERT_GE(i, 0) << combo << " " << text.toStdString();
        c->setCurrentIndex(i);
    };
    // The expected ids follow from the seed. Four numbers fits systems 1 and 3; adding three plays
    // leaves 1, since 3 has two. Two plays with two columns leaves only 4, because system 3 has
    // two plays but three columns. Five numbers with guarantee 3 leaves nothing: system 2 is the
    // only one with five, and its guarantee is 2.
    const struct {
        const char* qta;
        const char* giocate;
        const char* colonne;
        const char* garanzia;
        QList<qint32> ids;
    } cases[] = {
        {"4", "TUTTI", "TUTTI", "TUTTI", {1, 3}},
        {"4", "3", "TUTTI", "TUTTI", {1}},
        {"TUTTI", "TUTTI", "TUTTI", "3", {3}},
        {"TUTTI", "2", "2", "TUTTI", {4}},
        {"5", "TUTTI", "TUTTI", "3", {}},
    };
    for (const auto& c : cases) {
        // Starts the case from the reset filters, so that no choice of the case before it can
        // narrow the result.
        emit at<isButton>("cmdReimposta")->Click();
        pick("cmbQtaNums", QString::fromLatin1(c.qta));
        pick("cmbNumGiocate", QString::fromLatin1(c.giocate));
        pick("cmbColonne", QString::fromLatin1(c.colonne));
        pick("cmbGaranzia", QString::fromLatin1(c.garanzia));
        // This is still the result of the previous case's search (all four systems in the first
        // case), because neither the reset nor the choices since then have run a new one.
        const QList<qint32> before = listedIds();
        emit at<isButton>("cmdReimposta")->Click(); // the reset does not reload either
        EXPECT_EQ(listedIds(), before);
        // The same four choices are made again because the reset just before is meant to have
        // dropped them.
        pick("cmbQtaNums", QString::fromLatin1(c.qta));
        pick("cmbNumGiocate", QString::fromLatin1(c.giocate));
        pick("cmbColonne", QString::fromLatin1(c.colonne));
        pick("cmbGaranzia", QString::fromLatin1(c.garanzia));
        EXPECT_EQ(listedIds(), before) << "choosing a filter does not reload";
        // Created just before the click, so only what is announced by this search is recorded and
        // not the events of the combo boxes above.
        testsupport::AccessibleScope heard;
        emit at<isButton>("cmdCerca")->Click();
        EXPECT_EQ(listedIds(), c.ids) << c.qta << c.giocate << c.colonne << c.garanzia;
        // How many the list shows is heard, one system as one.
        QStringList told;
        // Other widgets can raise show events too, so only those with the notification role are
        // kept. Comparing the whole list also requires that the count is announced once and not
        // repeated.
        for (const auto& e : heard.of(QAccessible::ObjectShow))
            if (e.role == QAccessible::Notification)
                told << e.name;
        // Only a count of 1 takes the singular. The empty result uses the plural, so the last case
        // expects "Trovati 0 sistemi".
        EXPECT_EQ(told, QStringList{c.ids.size() == 1 ? QStringLiteral("Trovato 1 sistema")
                                                      : QStringLiteral("Trovati %1 sistemi").arg(c.ids.size())});
    }
}

// The list's read holds no lock while the event loop runs between its rows: another program
// saving meanwhile is not refused, and the list is whole.
TEST_F(SystemsWindow, AnotherProgramSavesWhileTheListFills)
{
    ASSERT_TRUE(open());
    sqlite3* other = nullptr;
    // A separate raw connection stands for the other program. SQLite locks work between
    // connections, so this one meets the window's locks although both live in the same process.
    ASSERT_EQ(sqlite3_open(fixture->path().toUtf8().constData(), &other), SQLITE_OK);
    std::vector<int> saves; // the other program waits for no lock: a held one refuses it at once
    {
        // The hook runs whenever the fill gives way to the event loop, which is the moment a still
        // open read would hold its lock. The result codes are collected and judged after the fill,
        // so one refusal does not disturb the rest of it.
        testsupport::YieldScope hook([&] {
            // The same row is written at each pause. OR REPLACE keeps a key already stored by an
            // earlier pause from counting as a failure, so a code other than SQLITE_OK points to
            // something else, such as a lock.
            saves.push_back(sqlite3_exec(other, "INSERT OR REPLACE INTO tCfg (chiave,sezione,valore) VALUES ('k','s','v')", nullptr,
                                         nullptr, nullptr));
        });
        emit at<isButton>("cmdCerca")->Click();
    }
    // Closed only after the hook's scope has ended, since the hook uses this handle.
    sqlite3_close(other);
    // Without this the next check could pass with nothing tested: if the fill never paused,
    // `saves` would be empty and equal to an empty vector of successes.
    ASSERT_GE(saves.size(), 3u) << "the fill lets the event loop run between its rows";
    EXPECT_EQ(saves, std::vector<int>(saves.size(), SQLITE_OK));
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 3, 4}));
}

TEST_F(SystemsWindow, AShippedSystemShowsItsCombinationsWithItsNumbers)
{
    ASSERT_TRUE(open());
    // The stored combinations of this system, "1,3" and "2,3", are positions into its numbers
    // "10,20,30". Position 1 is 10, 2 is 20 and 3 is 30, so the editor must show 10,30 and 20,30.
    // Systems of kind 'U' hold the numbers themselves and need no such step.
    load(4);
    EXPECT_EQ(window->combiText(), QStringLiteral("10,30\r\n20,30"));
    EXPECT_EQ(board(), QStringLiteral("10,20,30"));
    EXPECT_EQ(at<QLineEdit>("txtNumeri")->text(), QStringLiteral("10,20,30"));
    EXPECT_EQ(at<Caption>("lblNumSel")->caption(), QStringLiteral("Numeri Selezionati: 3"));
    EXPECT_EQ(at<QComboBox>("cmbSisTipo2")->currentText(), QStringLiteral("Ridotto"));
    EXPECT_EQ(at<QLineEdit>("txtDescrizione")->text(), QStringLiteral("spedito"));
    EXPECT_EQ(at<Caption>("capNCombiFound")->caption(), QStringLiteral("2 combinazioni / giocate"));
    EXPECT_EQ(window->currentId(), 4);
}

TEST_F(SystemsWindow, SaveNewTakesTheLargestIdPlusOneAndReloadsUnderTutti)
{
    ASSERT_TRUE(open());
    // Entry 0 is TUTTI and entry 1 the smallest quantity, 3, which only system 4 has. With this
    // filter left on, the system saved below, which has five numbers, would not be listed; that is
    // why the save has to go back to TUTTI.
    at<QComboBox>("cmbQtaNums")->setCurrentIndex(1);
    emit at<isButton>("cmdCerca")->Click();
    ASSERT_EQ(listedIds(), (QList<qint32>{4}));

    setCombi(QStringLiteral("5,6,7\n5,8,9"));
    // Setting the text from code moves no focus, so the check that runs when the field is left is
    // called by hand. It fills the board with the distinct numbers in order: 5,6,7 and 5,8,9 share
    // the 5, giving five numbers out of six.
    window->txtCombiRes_Validate();
    EXPECT_EQ(board(), QStringLiteral("5,6,7,8,9"));
    EXPECT_EQ(at<Caption>("capNCombiFound")->caption(), QStringLiteral("2 combinazioni / giocate"));
    at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Nuovo tipo"));
    // Has to equal the count of numbers on the board, here 5, or the save stops with a warning.
    at<QLineEdit>("txtQtaNums")->setText(QStringLiteral("5"));
    at<QLineEdit>("txtNGiocate")->setText(QStringLiteral("2"));
    at<QLineEdit>("txtNColonne")->setText(QStringLiteral("3"));
    at<QLineEdit>("txtGaranzia")->setText(QStringLiteral("1"));
    // The apostrophe would end an SQL string literal early if the text went into the statement as
    // typed. The query below doubles it to look for the same text.
    at<QLineEdit>("txtDescrizione")->setText(QStringLiteral("l'ultimo"));
    emit at<isButton>("cmdSaveNew")->Click();
    EXPECT_TRUE(boxes.lines().isEmpty()) << boxes.lines().join(u'\n').toStdString();
    // The largest stored id was 4, so the new one is 5.
    EXPECT_EQ(window->currentId(), 5);
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(at<QComboBox>("cmbQtaNums")->currentText(), QStringLiteral("TUTTI"));
    // After the save the title box is empty but offers the new title among its entries, so the
    // list of titles was read again as well.
    EXPECT_EQ(at<QComboBox>("cmbSisTipo2")->currentText(), QString());
    EXPECT_GE(mFunctions::CMB_findTXT(at<QComboBox>("cmbSisTipo2"), QStringLiteral("Nuovo tipo")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=5 AND sisTipo='U' AND qtaNumeri=5 "
                                   "AND kColonne=3 AND nGiocate=2 AND garanzia=1 AND numeri='5,6,7,8,9' "
                                   "AND descrizione='l''ultimo'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=5")), 2);
}

TEST_F(SystemsWindow, SavingALoadedSystemReplacesItAndSaveNewKeepsIt)
{
    ASSERT_TRUE(open());
    // Saving as new must leave the loaded system where it is: 1 stays and its copy becomes 5. The
    // plain save further down is the opposite case, where the old id has to disappear.
    load(1);
    at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Alfa"));
    emit at<isButton>("cmdSaveNew")->Click();
    EXPECT_EQ(window->currentId(), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis IN (1,5)")), 2);

    load(1);
    at<QLineEdit>("txtDescrizione")->setText(QStringLiteral("cambiata"));
    emit at<isButton>("cmdSave")->Click();
    // A replacing save does not keep the id. The edit is stored under the next one, 6, and system
    // 1 goes away together with its combinations; the three rows are then found under 6.
    EXPECT_EQ(window->currentId(), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=6 AND descrizione='cambiata'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=6")), 3);

    // The title was emptied by the reload: a second save asks for it first.
    boxes.shown.clear();
    // The loaded system is still number 6 here, only its title box is empty, so this press must
    // end in the warning before anything is stored.
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Selezionare/dare una definizione al 'sistema' "
                                                        "(es:Integrale,Ortogonale,Codizionato ecc...)")});
    at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Alfa"));
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    // Even the largest id, freed by the replaced system, is not given again.
    EXPECT_EQ(window->currentId(), 7);
    // Five systems from the first part on: the four seeded ones plus copy 5. Each replacement adds
    // one and removes one, 1 becoming 6 and then 6 becoming 7, so the total does not move.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=6")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=7")), 3);
    EXPECT_EQ(listedIds(), (QList<qint32>{2, 3, 4, 5, 7}));
}

// The box says why when the user can do something about it; the engine's text goes to the log.
TEST_F(SystemsWindow, AFailedSaveKeepsTheOldSystemAndSaysWhy)
{
    ASSERT_TRUE(open());
    const QString box = QStringLiteral("error|Si è verificato un errore durante il  salvataggio del sistema!");
    // Each obstacle is made only when its case runs. The guards have different types, and
    // `shared_ptr<void>` can hold them all because it remembers how to destroy the object it was
    // made with. Dropping it lifts the obstacle.
    const struct {
        const char* why;
        std::function<std::shared_ptr<void>()> obstruct;
        QString shown;
    } cases[] = {
        {"a combination refused",
         [&]() -> std::shared_ptr<void> {
             // The system's own row can be written and only its combinations are refused, so the
             // save fails halfway. The old system must survive that, and the box gives no reason
             // because this is nothing the user can act on.
             auto refuse = std::make_shared<testsupport::RefuseStatements>(fixture->path(), QStringLiteral("INSERT"),
                                                                           QStringLiteral("tSistemaDetail"));
             EXPECT_TRUE(refuse->armed());
             return refuse;
         },
         box},
        {"another program holds the write lock",
         [&]() -> std::shared_ptr<void> {
             auto lock = std::make_shared<testsupport::DbLock>(fixture->path(), testsupport::DbLock::Kind::Write);
             EXPECT_TRUE(lock->held());
             return lock;
         },
         box + QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")},
        {"another program reads while the save commits",
         [&]() -> std::shared_ptr<void> {
             // A reader lets the inserts through, since SQLite allows one writer beside readers
             // until the commit, which needs the file to itself. So this case fails later than the
             // write lock, at the very end of the save.
             auto lock = std::make_shared<testsupport::DbLock>(fixture->path(), testsupport::DbLock::Kind::Read, QStringLiteral("tSistemi"));
             EXPECT_TRUE(lock->held());
             return lock;
         },
         box + QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")},
        {"the database's folder is read-only",
         [&]() -> std::shared_ptr<void> {
             // SQLite creates its journal beside the database file, so a folder that takes no new
             // files is enough to refuse the write.
             auto readOnly = std::make_shared<testsupport::ReadOnlyFolder>(fixture->folder());
             EXPECT_TRUE(readOnly->held());
             return readOnly;
         },
         box + QStringLiteral("\r\nL'archivio non può essere scritto.")},
    };
    for (const auto& c : cases) {
        // System 2 can be loaded again in each round only because the failed save before it left
        // the system in place.
        load(2);
        at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Beta"));
        std::shared_ptr<void> obstacle = c.obstruct();
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        // Lifted before the tables are read, so the checks and the next round's load do not meet
        // the obstacle themselves.
        obstacle.reset();
        EXPECT_EQ(boxes.lines(), QStringList{c.shown}) << c.why;
        EXPECT_EQ(window->currentId(), 2) << c.why;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=2")), 1) << c.why;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=2")), 3) << c.why;
        // A largest id still at 4 shows that no part of the new system was left behind under id 5.
        EXPECT_EQ(count(QStringLiteral("SELECT max(idSis) FROM tSistemi")), 4) << c.why;
    }
    EXPECT_TRUE(fixture->log(QStringLiteral("ErrConnector.log")).contains(QStringLiteral("database is locked")));
}

// The disk fills as the save commits (its rows fit in the page cache until then): the box says
// so, the log keeps the engine's text, and the old system stays as it was.
TEST_F(SystemsWindow, ASaveTheDiskRefusesAtItsCommitSaysTheDiskIsFull)
{
    // The order matters here: the limit is put in place first, and the connection is then opened
    // again so that the window works through one opened under it, not the one made in SetUp.
    const testsupport::FullDisk disk;
    gConnection = fixture->open();
    ASSERT_TRUE(open());
    load(2);
    at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Beta"));
    at<QLineEdit>("txtDescrizione")->setText(QString(20000, u'x')); // pages the file has no room for
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|Si è verificato un errore durante il  salvataggio del "
                                                        "sistema!\r\nIl disco è pieno.")});
    const QString log = fixture->log(QStringLiteral("ErrConnector.log"));
    // The log must name the commit as the step that failed, which proves the inserts went through
    // before it. SQLite may undo the transaction by itself when the disk is full, and the text
    // about no active transaction would mean that the code then tried to end it a second time.
    EXPECT_TRUE(log.contains(QStringLiteral("cConnection.commitTransaction()"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("database or disk is full"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("No transaction is active."))) << log.toStdString();
    EXPECT_EQ(window->currentId(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=2 AND descrizione='seconda'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=2")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT max(idSis) FROM tSistemi")), 4);
}

// "Salva come nuovo" refused, by another program's lock or by the editor's own check, leaves the
// editor on the system it shows: the next "Salva" replaces that system and stores no copy.
TEST_F(SystemsWindow, ARefusedSaveAsNewLeavesSalvaReplacingTheShownSystem)
{
    // Each case first has a "save as new" refused and then presses the plain save. If the refusal
    // had made the editor forget its id, that save would add a second 'Beta' in place of replacing
    // the first.
    const auto saveAsNew = [&] { emit at<isButton>("cmdSaveNew")->Click(); };
    const struct {
        const char* why;
        std::function<void()> refusedSaveAsNew;
        QString shown;
    } cases[] = {
        {"another program holds the write lock",
         [&] {
             // The lock lives only as long as this lambda, so the plain save that follows finds
             // the archive free.
             const testsupport::DbLock lock(fixture->path(), testsupport::DbLock::Kind::Write);
             ASSERT_TRUE(lock.held());
             saveAsNew();
         },
         QStringLiteral("error|Si è verificato un errore durante il  salvataggio del sistema!\r\n"
                        "Un altro programma sta usando l'archivio: riprovare più tardi.")},
        {"no title",
         [&] {
             at<QComboBox>("cmbSisTipo2")->setEditText(QString());
             saveAsNew();
         },
         QStringLiteral("warning|Selezionare/dare una definizione al 'sistema' (es:Integrale,Ortogonale,Codizionato ecc...)")},
    };
    ASSERT_TRUE(open());
    // Carries the id from one case to the next, because the plain save at the end of each moves
    // the system: 2 becomes 5 in the first case and 5 becomes 6 in the second.
    qint32 shown = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        load(shown);
        at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Beta"));
        // The case's own text serves as the description, so the query further down finds this edit
        // and not one stored by the case before.
        at<QLineEdit>("txtDescrizione")->setText(QString::fromLatin1(c.why));
        boxes.shown.clear();
        c.refusedSaveAsNew();
        EXPECT_EQ(boxes.lines(), QStringList{c.shown});
        EXPECT_EQ(window->currentId(), shown);

        at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Beta"));
        boxes.shown.clear();
        emit at<isButton>("cmdSave")->Click();
        EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
        const qint32 stored = window->currentId();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=%1").arg(shown)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE titolo='Beta'")), 1) << "no copy";
        // The new id must carry this case's description. Together with the single 'Beta' above,
        // this shows that the edit itself was stored and that the old text did not survive.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=%1 AND descrizione='%2'")
                            .arg(QString::number(stored), QString::fromLatin1(c.why))),
                  1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=%1").arg(stored)), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 4);
        shown = stored;
    }
}

// Another program on the same database deletes the system this window has loaded, or stores it
// again under a new key by its own save: "Salva" stores the edit as a new system, the editor
// takes its key, and the other program's systems are left alone.
TEST_F(SystemsWindow, SavingASystemAnotherProgramDeletedOrMovedStoresItAsNew)
{
    ASSERT_TRUE(open());
    // A second connection to the same file with its own cSistemi plays the other program. What it
    // does reaches the window only through the database, so the window's loaded id goes stale
    // without notice.
    const std::shared_ptr<cConnectionDB> other = fixture->open();
    cSistemi theirs;
    theirs.setActiveConnection(other);
    auto edit = [&](qint32 id, const QString& description) {
        load(id);
        at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Gamma"));
        at<QLineEdit>("txtDescrizione")->setText(description);
    };
    // The parameter is a copy that the save overwrites with the key it has given. Passing 0 stores
    // a new system, passing an existing id replaces that one, and the return value tells the key
    // it has now.
    auto theirSave = [&](qint32 id) {
        EXPECT_TRUE(theirs.SalvaSistema(id, QStringLiteral("7,8"), QStringLiteral("Delta"), QStringLiteral("di B"),
                                        QStringLiteral("7,8"), 2, 2, 1, 2));
        return id;
    };

    // Deleted: they delete system 3 and save one of their own.
    edit(3, QStringLiteral("di A"));
    ASSERT_TRUE(theirs.DelSistemaDetail(3) && theirs.DelSistema(3));
    // With 3 deleted the largest id is still 4, so their system gets 5. The window's save below
    // therefore has to look at the table again: 5 is taken and its own key is 6.
    ASSERT_EQ(theirSave(0), 5);
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(window->currentId(), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=6 AND descrizione='di A'")), 1);
    // System 3 had two combinations and the window still shows them, so both are stored again
    // although their rows were deleted by the other side.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=6")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=5 AND descrizione='di B'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=5")), 1);
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 4, 5, 6}));

    // Moved: their save of system 1 stores it again under key 7.
    edit(1, QStringLiteral("di A, la prima"));
    // Their save drops system 1 and stores their version as 7, leaving the window with an id that
    // no longer exists. The window's save must not follow it to 7 and overwrite their work; it
    // takes 8.
    ASSERT_EQ(theirSave(1), 7);
    boxes.shown.clear();
    emit at<isButton>("cmdSave")->Click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(window->currentId(), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=8 AND descrizione='di A, la prima'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=7 AND descrizione='di B'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=7")), 1);
    EXPECT_EQ(listedIds(), (QList<qint32>{2, 4, 5, 6, 7, 8}));

    // The next "Salva" replaces the system under its new key, as any edit.
    at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Gamma"));
    emit at<isButton>("cmdSave")->Click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(window->currentId(), 9);
    // Six remain: 2, 4, the other program's 5 and 7, and the window's 6 and 9. The last save
    // replaced 8 by 9, so the total stayed the same.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 6);
}

TEST_F(SystemsWindow, EveryEditorWarningWithItsFocus)
{
    ASSERT_TRUE(open());
    // A system that passes every check up to the title.
    auto consistent = [&] {
        at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2,3"));
        setCombi(QStringLiteral("1,2,3"));
        at<QLineEdit>("txtQtaNums")->setText(QStringLiteral("3"));
        at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("T"));
    };
    struct Case {
        const char* why;
        std::function<void()> arrange;
        QString message;
        const char* focus;
    };
    // The order follows the order of the checks in the save. Only the first failing check speaks,
    // so each case has to pass those before it and fail its own. A new check in the editor needs
    // its case at the matching place, with `consistent` extended if the check reads another field.
    const Case cases[] = {
        {"no numbers on the board", [&] { setCombi(QStringLiteral("1,2,3")); }, kCombiWarning, "txtCombiRes"},
        {"no combinations", [&] { at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2")); },
         kCombiWarning, "txtCombiRes"},
        {"a letter in the combinations",
         [&] {
             at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2"));
             setCombi(QStringLiteral("1,a,2"));
         },
         kCombiWarning, "txtCombiRes"},
        {"counts differ",
         [&] {
             // Two numbers on the board against three distinct ones in the text, and the message
             // has to quote both counts in that order.
             at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2"));
             setCombi(QStringLiteral("1,2,3"));
         },
         QStringLiteral("warning|Numeri selezionati: 2, numeri nelle combinazioni: 3\r\nLa quantità di numeri "
                        "selezionati deve corrispondere alla quantità di numeri presenti nelle combinazioni!"),
         "txtCombiRes"},
        {"QTA numeri differs",
         [&] {
             consistent();
             at<QLineEdit>("txtQtaNums")->setText(QStringLiteral("4"));
         },
         QStringLiteral("warning|'QTA numeri'=4, numeri selezionati=3\r\nIl valore dei due campi deve essere uguale!"),
         "txtQtaNums"},
        {"QTA numeri beyond 16 bits",
         [&] {
             consistent();
             // 40000 is past 32767, the largest signed 16-bit value, where it would wrap to
             // -25536. The message must show the number as typed.
             at<QLineEdit>("txtQtaNums")->setText(QStringLiteral("40000"));
         },
         QStringLiteral("warning|'QTA numeri'=40000, numeri selezionati=3\r\nIl valore dei due campi deve essere "
                        "uguale!"),
         "txtQtaNums"},
        {"no title",
         [&] {
             consistent();
             at<QComboBox>("cmbSisTipo2")->setEditText(QString());
         },
         QStringLiteral("warning|Selezionare/dare una definizione al 'sistema' (es:Integrale,Ortogonale,Codizionato "
                        "ecc...)"),
         "cmbSisTipo2"},
        {"N. giocate beyond 16 bits",
         [&] {
             consistent();
             // The title is filled in by `consistent`, so the save gets past it and reaches the
             // range checks on the remaining number fields.
             at<QLineEdit>("txtNGiocate")->setText(QStringLiteral("40000"));
         },
         QStringLiteral("warning|Il campo 'N. giocate' deve essere un numero compreso tra 0 e 32767!"), "txtNGiocate"},
        {"Garanzia beyond 16 bits",
         [&] {
             consistent();
             at<QLineEdit>("txtGaranzia")->setText(QStringLiteral("99999"));
         },
         QStringLiteral("warning|Il campo 'Garanzia' deve essere un numero compreso tra 0 e 32767!"), "txtGaranzia"},
    };
    for (const Case& c : cases) {
        emit at<isButton>("cmdNew")->Click();
        setCombi(QString());
        // The focus is put on a field that no case expects, so finding it on the expected one
        // proves that the warning moved it there.
        at<QLineEdit>("txtDescrizione")->setFocus();
        c.arrange();
        boxes.shown.clear();
        emit at<isButton>("cmdSaveNew")->Click();
        EXPECT_EQ(boxes.lines(), QStringList{c.message}) << c.why;
        // Checked before use because the next line reads the object name through this pointer.
        ASSERT_TRUE(window->focusWidget()) << c.why;
        EXPECT_EQ(window->focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.why;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 4) << "nothing was saved";
}

TEST_F(SystemsWindow, DeleteAsksAndRemovesTheCheckedSystemsAFailureStops)
{
    ASSERT_TRUE(open());
    ctlList* list = at<ctlList>("lstSistemi");
    boxes.shown.clear();
    // Without a checked row the button must do nothing, not even ask, whatever system the editor
    // shows.
    emit at<isButton>("cmdDelete2")->Click(); // nothing checked: no question
    EXPECT_TRUE(boxes.shown.empty());

    checkRow(rowOf(1));
    checkRow(rowOf(3));
    // Answering No has to leave the rows, and the list, as they were. The ticks on 1 and 3 are
    // then used again for the real delete below.
    boxes.answer = rt::BoxAnswer::No;
    emit at<isButton>("cmdDelete2")->Click();
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("question|Eliminare i record selezionati?")});
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 3, 4}));

    // Loads a system that is not ticked. A click on the title must not change the ticks, and the
    // delete must act on the ticked rows 1 and 3, not on the system in the editor.
    load(2);
    boxes.answer = rt::BoxAnswer::Yes;
    emit at<isButton>("cmdDelete2")->Click();
    EXPECT_EQ(listedIds(), (QList<qint32>{2, 4}));
    EXPECT_EQ(window->currentId(), 2) << "the editor keeps its system";
    EXPECT_EQ(at<QLineEdit>("txtDescrizione")->text(), QStringLiteral("seconda"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis IN (1,3)")), 0);

    // Rows go from the last to the first: a refused delete stops at the first row it meets.
    testsupport::RefuseStatements refuse(fixture->path(), QStringLiteral("DELETE"), QStringLiteral("tSistemi"),
                                         QStringLiteral("OLD.idSis=4"));
    ASSERT_TRUE(refuse.armed());
    emit at<isButton>("cmdCheckAll")->Click();
    EXPECT_EQ(list->CheckedCount(), 2);
    boxes.shown.clear();
    emit at<isButton>("cmdDelete2")->Click();
    EXPECT_EQ(boxes.lines(),
              (QStringList{QStringLiteral("question|Eliminare i record selezionati?"),
                           QStringLiteral("error|Si è verificato un errore durante l'eliminazione del/i sistema/i "
                                          "selezionato/i")}));
    EXPECT_EQ(listedIds(), (QList<qint32>{2, 4}));

    // Held by another program: the box says so.
    testsupport::DbLock lock(fixture->path(), testsupport::DbLock::Kind::Write);
    ASSERT_TRUE(lock.held());
    emit at<isButton>("cmdCheckAll")->Click();
    boxes.shown.clear();
    emit at<isButton>("cmdDelete2")->Click();
    EXPECT_EQ(boxes.lines(),
              (QStringList{QStringLiteral("question|Eliminare i record selezionati?"),
                           QStringLiteral("error|Si è verificato un errore durante l'eliminazione del/i sistema/i "
                                          "selezionato/i\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")}));
    EXPECT_EQ(listedIds(), (QList<qint32>{2, 4}));
}

// Another program starts reading once the delete has removed the system's row: the commit cannot
// complete, and the system keeps its row and every combination.
TEST_F(SystemsWindow, ADeleteRefusedAtItsCommitLeavesTheSystemWhole)
{
    ASSERT_TRUE(open());
    std::unique_ptr<testsupport::DbLock> reader;
    QObject ctx; // ends the connection with the locals it writes
    // Listening to the statements is what places the lock inside the delete: taken before the
    // button press it would test a different moment, and after it the delete would be over.
    QObject::connect(gConnection.get(), &cConnectionDB::WillExecute, &ctx,
                     [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                         // The lock is taken once, at the first delete on the systems table. A
                         // reader may stand beside the writer until the commit, so the statements
                         // themselves go through and only the commit is refused.
                         if (!reader && source.startsWith(QStringLiteral("delete FROM tSistemi ")))
                             reader = std::make_unique<testsupport::DbLock>(fixture->path(), testsupport::DbLock::Kind::Read,
                                                                            QStringLiteral("ruote"));
                     });
    checkRow(rowOf(1));
    boxes.answer = rt::BoxAnswer::Yes;
    boxes.shown.clear();
    emit at<isButton>("cmdDelete2")->Click();
    // Proves that the hook saw its statement and got the lock. If the delete's text were changed,
    // the hook would never fire and the test would be checking an ordinary delete.
    ASSERT_TRUE(reader && reader->held());
    EXPECT_EQ(boxes.lines(),
              (QStringList{QStringLiteral("question|Eliminare i record selezionati?"),
                           QStringLiteral("error|Si è verificato un errore durante l'eliminazione del/i sistema/i "
                                          "selezionato/i\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")}));
    // The reader is released before the tables are read, and the three combinations must be back:
    // undoing the transaction has to restore them along with the system's row.
    reader.reset();
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 3, 4}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail WHERE idSis=1")), 3);
}

// The real boxes of a delete the archive refuses, while the window manager gives the activation
// to the search window as the question box closes: both boxes belong to the systems window, the
// one the user deletes in, and the error box does not bring the search window forward.
TEST_F(SystemsWindow, TheBoxesOfARefusedDeleteBelongToTheSystemsWindowWhateverWindowIsActive)
{
    // The search window is opened as the competitor for the activation, and the systems window is
    // then made active again, since the delete must start from there.
    ASSERT_TRUE(open());
    QPointer<QWidget> search = FormFactory::openForm(QStringLiteral("fMaster"), QStringLiteral("Storico"));
    ASSERT_TRUE(search);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    emit at<isButton>("cmdCheckAll")->Click();
    testsupport::DbLock lock(fixture->path(), testsupport::DbLock::Kind::Write);
    ASSERT_TRUE(lock.held());
    // Takes away the recorder that answers boxes in the other tests, so real message boxes appear.
    // From here on something has to close them, or the button press would never return.
    rt::setBoxHandler({});

    // The owner is kept only to be compared by address after the boxes are gone.
    struct Seen {
        QString text;
        QWidget* owner = nullptr;
    };
    std::vector<Seen> seen;
    // Each real box once it is up: the question answered Yes with the mouse, the error closed.
    auto attempt = std::make_shared<std::function<void()>>();
    auto over = std::make_shared<bool>(false); // the test has ended: stop looking
    *attempt = [&, attempt, over] {
        if (*over)
            return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Either no box is up yet, or the one already handled is still closing, recognised by its
        // text. In both cases it looks again shortly, until two boxes have been seen; counting the
        // question twice would leave the error box unanswered.
        if (!box || (!seen.empty() && seen.back().text == box->text())) {
            if (seen.size() < 2)
                QTimer::singleShot(10, *attempt);
            return;
        }
        seen.push_back({box->text(), box->parentWidget()});
        if (seen.size() == 1) {
            // Runs as the question closes and before the delete reports its error, so the search
            // window is the active one when the second box needs an owner. A box that took the
            // active window as its parent would then belong to the wrong one.
            QObject::connect(box, &QDialog::finished, search.data(), [&] {
                search->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(search));
            });
            windowtest::click(box->button(QMessageBox::Yes));
            QTimer::singleShot(10, *attempt);
        } else {
            box->close();
        }
    };
    // Has to be queued before the click: the press does not return until the boxes are closed, so
    // code placed after it could not answer them.
    QTimer::singleShot(0, *attempt);
    windowtest::click(at<isButton>("cmdDelete2"));
    *over = true;

    // Exactly two boxes, the question and then the error. The assertion also guards the two index
    // accesses that follow.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Eliminare i record selezionati?"));
    EXPECT_TRUE(seen[1].text.contains(QStringLiteral("Un altro programma sta usando l'archivio"))) << seen[1].text.toStdString();
    for (const Seen& s : seen)
        EXPECT_EQ(s.owner, window.data()) << s.text.toStdString();
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 3, 4}));
    if (search)
        search->close();
}

TEST_F(SystemsWindow, TheBoardTheTypedListAndTheLongTextCheck)
{
    ASSERT_TRUE(open());
    auto* typed = at<QLineEdit>("txtNumeri");
    typed->setFocus();
    // 91 is past the highest number, 90, and stays off the board, and the trailing comma adds
    // nothing, so the board has 5 and 7. The text keeps what was typed, because rewriting it would
    // move the cursor under the user.
    QTest::keyClicks(typed, QStringLiteral("5,91,7,"));
    EXPECT_EQ(board(), QStringLiteral("5,7"));
    EXPECT_EQ(typed->text(), QStringLiteral("5,91,7,")) << "typing is not rewritten";
    // The letter is dropped as it is typed and the dot turns into a comma, so "8x.9" arrives as
    // "8,9".
    QTest::keyClicks(typed, QStringLiteral("8x.9"));
    EXPECT_EQ(typed->text(), QStringLiteral("5,91,7,8,9"));
    EXPECT_EQ(board(), QStringLiteral("5,7,8,9"));
    EXPECT_EQ(at<Caption>("lblNumSel")->caption(), QStringLiteral("Numeri Selezionati: 4"));

    emit at<isButton>("cmdResettaFormNumeriDaCercare")->Click();
    EXPECT_EQ(board(), QString());
    EXPECT_EQ(typed->text(), QString());

    // Over 500 characters the text is left alone when the focus leaves it.
    QString longText;
    // 100 lines of six characters make 600, past the limit of 500. The board is empty beforehand,
    // so its staying empty shows that the check did nothing; a shorter text would have put 1,2,3
    // on it.
    for (int i = 0; i < 100; ++i)
        longText += QStringLiteral("1,2,3\n");
    setCombi(longText);
    window->txtCombiRes_Validate();
    EXPECT_EQ(board(), QString());
    // Leading and trailing blanks and the line end after the last row must not count. Two
    // combinations are left, and the 3 they share appears once: 3,7,9.
    setCombi(QStringLiteral("  7,3\n3,9 \n"));
    window->txtCombiRes_Validate();
    EXPECT_EQ(board(), QStringLiteral("3,7,9"));
    EXPECT_EQ(at<Caption>("capNCombiFound")->caption(), QStringLiteral("2 combinazioni / giocate"));
}

TEST_F(SystemsWindow, APresetFillsTheBoardAndTheBoardFeedsThePresets)
{
    ASSERT_TRUE(open());
    auto* presets = at<ctlSistemiDef>("ctlSistemiDef1");
    auto* numbers = at<ctlNumSel>("ctlNumbers");
    auto* typed = at<QLineEdit>("txtNumeri");
    auto* count = at<Caption>("lblNumSel");
    auto preset = [&](const char* button) { windowtest::click(part<isButton>(presets, button)); };
    // The presets are pressed with real mouse clicks and checked for visibility, so the window has
    // to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    // In the editor pane, beside the board, with its six buttons; nothing in this window disables it.
    EXPECT_EQ(presets->parentWidget(), at<QWidget>("picRightTop"));
    EXPECT_EQ(presets->geometry(), FormLook::twipRect(3660, 2520, 1485, 3690));
    // Neither the board nor the button beside the control may be overlapped, because the widget on
    // top would take the mouse clicks meant for the other.
    EXPECT_FALSE(presets->geometry().intersects(numbers->geometry()));
    EXPECT_FALSE(presets->geometry().intersects(at<QWidget>("cmdSisRitardatari")->geometry()));
    EXPECT_TRUE(presets->isVisible());
    for (const char* b : {"cmdGemelli", "cmdVertibili", "cmdCadenze", "cmdDecine", "cmdFigure", "cmdFibonacci"})
        EXPECT_TRUE(part<isButton>(presets, b)->enabled()) << b;

    // A preset sets the board, and the board's reaction the label, the typed list and the control.
    preset("cmdGemelli");
    EXPECT_EQ(board(), QStringLiteral("11,22,33,44,55,66,77,88"));
    EXPECT_EQ(typed->text(), QStringLiteral("11,22,33,44,55,66,77,88"));
    EXPECT_EQ(count->caption(), QStringLiteral("Numeri Selezionati: 8"));
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("11,22,33,44,55,66,77,88"));

    // Board clicks feed the control: its head number is the smallest number on the board.
    emit at<isButton>("cmdResettaFormNumeriDaCercare")->Click();
    // 33 is clicked before 4, yet the control must report 4 first: the order is that of the
    // numbers, not of the clicks, and the head number of the next preset depends on it.
    windowtest::click(numbers->cellOf(33));
    windowtest::click(numbers->cellOf(4));
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("4,33"));
    // The head number 4 is multiplied by 1, 2, 3, 5, 8, 13 and 21, giving 4 to 84. The next step,
    // 34, would give 136 and is past 90. The label counts the seven that are on the board.
    preset("cmdFibonacci");
    EXPECT_EQ(board(), QStringLiteral("4,8,12,20,32,52,84")) << "values past 90 are left off the board";
    EXPECT_EQ(typed->text(), QStringLiteral("4,8,12,20,32,52,84"));
    EXPECT_EQ(count->caption(), QStringLiteral("Numeri Selezionati: 7"));

    // Typing, the board reset and New leave the control its list; its next preset starts from it.
    typed->setFocus();
    typed->clear();
    QTest::keyClicks(typed, QStringLiteral("7,9"));
    EXPECT_EQ(board(), QStringLiteral("7,9"));
    emit at<isButton>("cmdResettaFormNumeriDaCercare")->Click();
    // The board is empty by now, but the control still holds the list of its last preset, headed
    // by 4. The next preset therefore gives the numbers ending in 4, from 4 to 84, and does not
    // refuse for want of a number.
    emit at<isButton>("cmdNew")->Click();
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("4,8,12,20,32,52,84"));
    preset("cmdCadenze");
    EXPECT_EQ(board(), QStringLiteral("4,14,24,34,44,54,64,74,84"));

    // A loaded system and the combination text check reach the control through the board.
    load(2);
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("1,2,3,4,5"));
    setCombi(QStringLiteral("30,9\n9,41"));
    window->txtCombiRes_Validate();
    EXPECT_EQ(presets->SetNumbersFromStr(), QStringLiteral("9,30,41"));
    // The control holds 9, 30 and 41. The result is the ten numbers from 30, so this preset works
    // from the multiple of ten and not from the smallest number, 9.
    preset("cmdDecine");
    EXPECT_EQ(board(), QStringLiteral("30,31,32,33,34,35,36,37,38,39"));
    EXPECT_TRUE(boxes.shown.empty());

    // A refused head number warns and leaves the board as it was.
    emit at<isButton>("cmdResettaFormNumeriDaCercare")->Click();
    windowtest::click(numbers->cellOf(7));
    // The list is now 7 alone, with no multiple of ten to start from, so the preset has to warn
    // and change nothing.
    preset("cmdDecine");
    EXPECT_EQ(boxes.lines(),
              QStringList{QStringLiteral("warning|Selezionare un numero capogioco!\r\n(ES: 10,20,30,40,50,60,70,80,90)")});
    EXPECT_EQ(board(), QStringLiteral("7"));

    // Switched off, the control's buttons reach the board no more.
    presets->AbilitaCTL(false);
    preset("cmdGemelli");
    EXPECT_EQ(board(), QStringLiteral("7"));
    presets->AbilitaCTL(true);
    preset("cmdGemelli");
    EXPECT_EQ(board(), QStringLiteral("11,22,33,44,55,66,77,88"));
}

TEST_F(SystemsWindow, OneRunAtATimeAndClosingDuringAnIntegralSystem)
{
    ASSERT_TRUE(open());
    // Twenty numbers taken four at a time keep the run going for thousands of steps, long enough
    // to act on the window in the middle of it from the hook.
    at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
    at<QLineEdit>("txtNColonne")->setText(QStringLiteral("4"));
    // The window is closed during the run, so the hook tests this guarded pointer before using it.
    QPointer<fSistemi> w = window;
    int yields = 0;
    int refusedWhileRunning = 0;
    bool keptDuringTheRun = false;
    {
        testsupport::YieldScope scope(
            [&] {
                ++yields;
                if (yields == 50 && w) {
                    const QList<qint32> before = listedIds();
                    // Both a search and a second run are tried while the first is going. The list
                    // has to stay the same and the window has to go on reporting that it is
                    // running, which is recorded as 1.
                    emit part<isButton>(w.data(), "cmdCerca")->Click();
                    emit part<isButton>(w.data(), "cmdSisIntegrale")->Click();
                    refusedWhileRunning = listedIds() == before && w->running() ? 1 : 0;
                }
                // The close is asked for in the middle of the run, from code that the run itself
                // has called. Destroying the window at once would pull the object away from under
                // its own running method.
                if (yields == 100 && w)
                    w->close();
                // A hundred steps after the close the window must still exist, as the run has not
                // ended yet.
                if (yields == 200)
                    keptDuringTheRun = !w.isNull();
            },
            0);
        emit at<isButton>("cmdSisIntegrale")->Click();
        // Flushes pending deletes at each look, so the window can disappear as soon as the run has
        // let go of it. The hook is still in place meanwhile and goes on counting.
        ASSERT_TRUE(windowtest::waitFor([&] {
            windowtest::flushDeletes();
            return w.isNull();
        }));
    }
    EXPECT_EQ(refusedWhileRunning, 1);
    // The exact number says two things: the second press started no run of its own, which would
    // have added steps, and the close at step 100 did not cut the loop short.
    EXPECT_TRUE(keptDuringTheRun) << "the window goes once the run has unwound";
    // One run only: the library's own loop yields once per combination, C(20,4) = 4845.
    EXPECT_EQ(yields, 4845);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SystemsWindow, EscClosesItAndTheTitleLineFollowsIt)
{
    loadMain();
    ASSERT_TRUE(open());
    auto* title = part<Caption>(main, "capTitle");
    window->show();
    window->activateWindow();
    // The title line changes through the activation of the window, which arrives as an event, so
    // it is waited for and not read at once.
    ASSERT_TRUE(windowtest::waitFor([&] { return title->caption() == QStringLiteral("Sistemi"); }));
    QPointer<fSistemi> w = window;
    // The key goes to a text field and not to the window, as it would for a user who is editing.
    // The field must let it through for the window to close.
    QTest::keyClick(at<QLineEdit>("txtDescrizione"), Qt::Key_Escape);
    windowtest::flushDeletes();
    EXPECT_TRUE(w.isNull());
    // With the window gone the title line has to be emptied, or it would go on naming a closed
    // form.
    EXPECT_EQ(title->caption(), QString());
}

TEST_F(SystemsWindow, HelpOpensTheHelpDocument)
{
    // Records what would be opened, so the test starts no outside program and can compare the
    // address. It has to be in place before the help button is pressed.
    testsupport::ShellScope shell;
    SysParam.helpFile = QStringLiteral("https://example.invalid/guida.html");
    ASSERT_TRUE(open());
    emit at<isButton>("cmdHelp")->Click();
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened.front().toString(), QStringLiteral("https://example.invalid/guida.html#sistemi")); // at its section
}

// Texts no number field can take: too large for any number, an exponent beyond the range, a sign
// alone, digits of another script, nothing. Each is warned on its field and nothing is saved.
TEST_F(SystemsWindow, ANumberFieldWithoutAReadableNumberIsWarnedAndNothingIsSaved)
{
    ASSERT_TRUE(open());
    // The first two are past what a double can hold, about 1.8e308, so converting them yields no
    // usable value. The last is the empty text, which must not be taken for 0.
    const QString hostile[] = {QString(400, u'9'), QStringLiteral("1e400"), QStringLiteral("-"),
                               QString::fromUtf8("\u0663\u0664"), QString()};
    const struct {
        const char* field;
        const char* caption;
    } fields[] = {{"txtQtaNums", "QTA numeri"}, {"txtNColonne", "N. colonne"}, {"txtNGiocate", "N. giocate"},
                  {"txtGaranzia", "Garanzia"}};
    for (const auto& f : fields) {
        for (const QString& text : hostile) {
            const std::string why = std::string(f.field) + " <" + text.left(12).toStdString() + ">";
            // Builds a valid system from scratch and then spoils one field with the text under
            // test. As the others are good, the warning can only come from that field. For the
            // quantity this also shows that an unreadable text gets the range message and not the
            // one about differing counts.
            emit at<isButton>("cmdNew")->Click();
            at<ctlNumSel>("ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2,3"));
            setCombi(QStringLiteral("1,2,3"));
            at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("T"));
            at<QLineEdit>("txtQtaNums")->setText(QStringLiteral("3"));
            at<QLineEdit>("txtNColonne")->setText(QStringLiteral("3"));
            at<QLineEdit>("txtNGiocate")->setText(QStringLiteral("1"));
            at<QLineEdit>("txtGaranzia")->setText(QStringLiteral("1"));
            at<QLineEdit>(f.field)->setText(text);
            // Parked on the description, so that the focus found afterwards is the work of the
            // warning.
            at<QLineEdit>("txtDescrizione")->setFocus();
            boxes.shown.clear();
            emit at<isButton>("cmdSaveNew")->Click();
            EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|Il campo '") + QString::fromLatin1(f.caption) +
                                                 QStringLiteral("' deve essere un numero compreso tra 0 e 32767!")})
                << why;
            ASSERT_TRUE(window->focusWidget()) << why;
            EXPECT_EQ(window->focusWidget()->objectName(), QString::fromLatin1(f.field)) << why;
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 4) << "nothing was saved";
    // The same system with readable numbers is saved.
    at<QLineEdit>("txtGaranzia")->setText(QStringLiteral("1"));
    boxes.shown.clear();
    emit at<isButton>("cmdSaveNew")->Click();
    EXPECT_TRUE(boxes.lines().isEmpty()) << boxes.lines().join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi")), 5);
}

// Another program holds the archive whole (as while it commits): "Salva", "Salva come nuovo" and
// the delete meet the lock once, under the hourglass, and say why; nothing more of the action is
// tried.
TEST_F(SystemsWindow, AnArchiveHeldWholeIsWaitedForOnceUnderTheHourglass)
{
    ASSERT_TRUE(open());
    const QString busy = QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.");
    const QString saveBox = QStringLiteral("error|Si è verificato un errore durante il  salvataggio del sistema!") + busy;
    // Each entry gives a name, the preparation, the button and the boxes expected. The delete has
    // every row ticked, yet only one error box is expected: the first refused row must end the
    // action, or each further row would wait for the lock again.
    windowtest::expectEachPressWaitsOnceUnderTheHourglass(
        boxes, *gConnection, fixture->path(), QStringLiteral("tSistemi"),
        {
            {"Salva", [&] { load(2); }, "cmdSave", {saveBox}},
            {"Salva come nuovo", [&] { load(2); }, "cmdSaveNew", {saveBox}},
            {"delete of every system", [&] { emit at<isButton>("cmdCheckAll")->Click(); }, "cmdDelete2",
             {QStringLiteral("question|Eliminare i record selezionati?"),
              QStringLiteral("error|Si è verificato un errore durante l'eliminazione del/i sistema/i selezionato/i") + busy}},
        },
        [&](const char* button) { emit at<isButton>(button)->Click(); },
        [&] {
            // None of the three actions may leave a trace: the four systems are still listed and
            // their 3 + 3 + 2 + 2 = 10 combinations are stored.
            EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 3, 4}));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemaDetail")), 10);
        });
}

// Another program holds the archive whole while a click reads it: the click says why in one box
// and the list, the filters and the editor show what they showed; once the archive is free, the
// same click does its work.
TEST_F(SystemsWindow, AClickWhoseReadIsRefusedSaysWhyAndLeavesTheWindowAsItWas)
{
    ASSERT_TRUE(open());
    // Unlike `load()`, this does not assert that the system was loaded, because the click is
    // expected to be refused at first. The model counts from 0, so list row r is r - 1 and the
    // title is column 1. The cell is scrolled into view before its rectangle is used, or the click
    // could land outside the viewport.
    const auto pick = [&](qint32 id) {
        ctlList* list = at<ctlList>("lstSistemi");
        const QModelIndex index = list->grid()->grid()->index(rowOf(id) - 1, 1);
        list->grid()->scrollTo(index);
        QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
    };
    // Puts the entries and the chosen text into one string, so that a box refilled with other
    // entries is noticed even if its selection looks the same.
    const auto items = [&](const char* name) {
        QStringList texts;
        for (int i = 0; i < at<QComboBox>(name)->count(); ++i)
            texts << at<QComboBox>(name)->itemText(i);
        return texts.join(u',') + u'|' + at<QComboBox>(name)->currentText();
    };
    // Collects what the user can see, to be compared before and after a refused click. The ids
    // come sorted from `listedIds()`, so this compares which systems are listed and not their
    // order.
    const auto shown = [&] {
        QStringList out;
        for (qint32 id : listedIds())
            out << QString::number(id);
        for (const char* combo : {"cmbSisTipo2", "cmbQtaNums", "cmbNumGiocate", "cmbColonne", "cmbGaranzia"})
            out << items(combo);
        out << at<QLineEdit>("txtDescrizione")->text() << window->combiText() << board();
        return out;
    };
    // Another program takes the archive as soon as the window reads the stored titles.
    const auto holdAtTitles = [&](const std::function<void()>& hold, const std::function<void()>& click) {
        // Reading the titles is part of the refresh that follows a save, so a lock taken at that
        // statement comes after the system is stored. Taken at the click, it would refuse the save
        // itself.
        const QMetaObject::Connection watch = QObject::connect(
            gConnection.get(), &cConnectionDB::WillExecute,
            [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                if (source.startsWith(QStringLiteral("SELECT DISTINCT titolo")))
                    hold();
            });
        click();
        // The listener refers to `hold`, which belongs to this call, so it must not outlive it;
        // left connected it would also take the archive again at a later read of the titles.
        QObject::disconnect(watch);
    };
    windowtest::expectHeldClicksSayWhyAndChangeNothing(
        boxes, fixture->path(),
        {
            {"Cerca under a filter",
             [&] {
                 // Starts from the full list and chooses a filter that matches only systems 1 and
                 // 3. A search that went through is therefore visible as a shorter list, and one
                 // that was refused as the unchanged four.
                 emit at<isButton>("cmdCerca")->Click();
                 at<QComboBox>("cmbQtaNums")->setCurrentIndex(at<QComboBox>("cmbQtaNums")->findText(QStringLiteral("4")));
             },
             [&](const auto& hold) {
                 hold();
                 emit at<isButton>("cmdCerca")->Click();
             }},
            {"a system picked in the list",
             [&] {
                 // Clears the filter left by the case before, so that systems 1 and 2 are both
                 // listed and can be clicked. System 1 is loaded first, giving the editor
                 // something that a refused pick could spoil.
                 emit at<isButton>("cmdReimposta")->Click();
                 emit at<isButton>("cmdCerca")->Click();
                 load(1);
             },
             [&](const auto& hold) {
                 hold();
                 pick(2);
             }},
            {"the lists read again once a system is stored",
             [&] {
                 load(1);
                 // A title not stored yet, so a refresh that succeeds has to change both the list
                 // and the title box.
                 at<QComboBox>("cmbSisTipo2")->setEditText(QStringLiteral("Nuovo tipo"));
             },
             [&](const auto& hold) { holdAtTitles(hold, [&] { emit at<isButton>("cmdSaveNew")->Click(); }); },
             {},
             QStringLiteral("Il sistema è stato salvato, ma l'elenco dei sistemi non è stato letto di nuovo.")},
        },
        shown);
}

// The first system picked while another program holds the archive: nothing is loaded, then or
// when the focus comes back from the box, and the same click loads it once the archive is free.
TEST_F(SystemsWindow, AFirstPickRefusedLoadsNothingEvenWhenTheFocusComesBack)
{
    ASSERT_TRUE(open());
    // Zero stands for no system loaded, the state that the refused pick must come back to.
    ASSERT_EQ(window->currentId(), 0);
    ctlList* list = at<ctlList>("lstSistemi");
    // The test clicks row 3, so it makes sure beforehand that the row exists.
    ASSERT_GE(list->Rows(), 3);
    windowtest::expectARefusedFirstPickLoadsNothing(boxes, fixture->path(), list->grid(), 3, 2, [&] { return loadedSystem(); });
    // The helper ends with the click that succeeds, so the editor must now hold the system of the
    // row that was clicked, here row 3.
    EXPECT_EQ(window->currentId(), list->RowItemData(3));
}

// A system loaded, then another picked while another program holds the archive: the list goes
// back to the loaded one, which the editor still shows.
TEST_F(SystemsWindow, APickRefusedAwayFromALoadedSystemPutsTheListBackOnIt)
{
    ASSERT_TRUE(open());
    ctlList* list = at<ctlList>("lstSistemi");
    ASSERT_GE(list->Rows(), 3);
    // The snapshot function lets the helper compare the editor with what it showed before the
    // refused move, while it follows the current row of the grid itself.
    windowtest::expectARefusedMoveKeepsTheLoadedRow(boxes, fixture->path(), list->grid(), 2, 2, [&] { return loadedSystem(); });
    // Row 2 is the one loaded before the refusal, so the editor must still hold that row's system
    // when the helper is done.
    EXPECT_EQ(window->currentId(), list->RowItemData(2));
}

// Another program takes the archive once a delete is stored, as the list is read again: one box
// says that the delete stood and why the list was not read, and the list keeps the rows the
// delete left; once the archive is free, the next delete reads it again.
TEST_F(SystemsWindow, ADeleteWhoseListCannotBeReadAgainKeepsTheRowsItLeft)
{
    ASSERT_TRUE(open());
    std::optional<testsupport::DbLock> held;
    bool deleted = false;
    const QMetaObject::Connection watch = QObject::connect(
        gConnection.get(), &cConnectionDB::WillExecute,
        [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
            // Remembers that the delete has been issued, because the same SELECT could also run
            // before it. Only a list read that follows the delete gets the lock, so the delete
            // itself is stored undisturbed.
            deleted = deleted || source.startsWith(QStringLiteral("delete FROM tSistemi "));
            if (deleted && !held && source.startsWith(QStringLiteral("SELECT * FROM tSistemi")))
                held.emplace(fixture->path(), testsupport::DbLock::Kind::Exclusive);
        });
    checkRow(rowOf(3));
    boxes.answer = rt::BoxAnswer::Yes;
    boxes.shown.clear();
    emit at<isButton>("cmdDelete2")->Click();
    // Disconnected before the lock is released. `deleted` stays true, so with `held` empty again
    // the listener would lock the archive at the list read of the second delete and spoil the last
    // part of the test.
    QObject::disconnect(watch);
    ASSERT_TRUE(held && held->held());
    held.reset();
    EXPECT_EQ(boxes.lines(),
              (QStringList{QStringLiteral("question|Eliminare i record selezionati?"),
                           QStringLiteral("error|I sistemi selezionati sono stati eliminati, ma l'elenco dei sistemi non è "
                                          "stato letto di nuovo.\r\nErrore durante la lettura dell'archivio storico: "
                                          "l'elaborazione è stata interrotta.\r\nUn altro programma sta usando l'archivio: "
                                          "riprovare più tardi.")}));
    // System 3 is gone from the list although the list could not be read again, so its row was
    // taken out of the list directly. Keeping it would show a system that the table no longer has.
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2, 4}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tSistemi WHERE idSis=3")), 0);

    checkRow(rowOf(4));
    boxes.shown.clear();
    emit at<isButton>("cmdDelete2")->Click();
    // Only the question this time: with the archive free, the delete and the reading of the list
    // both succeed and no error box follows.
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("question|Eliminare i record selezionati?")});
    EXPECT_EQ(listedIds(), (QList<qint32>{1, 2}));
}
