// The saved searches of the archive search window: storing the filter, applying a search,
// the outcome counts and deleting.
#include "AccessibleScope.h"
#include "ArchiveTestSupport.h"
#include "archive/ctlRicerchePers.h"
#include "components/cLotto.h"
#include "controls/ctlNumSel.h"

#include <QScopeGuard>
#include <map>

using namespace archivetest;
using windowtest::click;

namespace {

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

class SavedSearches : public ArchiveWindowTest {
protected:
    ctlRicerchePers* saved() { return at<ctlRicerchePers>("ctlRicerchePersonale"); }
    ctlList* savedList() { return windowtest::part<ctlList>(saved(), "listRicerchePers"); }
    // The stored searches as "id|desc|numbers|size|wheels|from|to", by id.
    QStringList stored()
    {
        ado::RecordsetPtr rs;
        EXPECT_TRUE(gConnection->rsOpen(
            rs, QStringLiteral("SELECT idRicerca,descRicerca,numeri,combinazione,ruote,dtDa,dtA FROM tRicerche ORDER BY idRicerca")));
        QStringList out;
        while (rs && !rs->EOF_()) {
            QStringList f;
            for (int i = 0; i < 7; ++i)
                f << (i >= 5 ? mFunctions::DT_READ(rs->value(i), Variant::null()) : rs->value(i).toText());
            out << f.join(u'|');
            rs->MoveNext();
        }
        return out;
    }
    // The filter of the window as the user sets it.
    void setFilter(const QString& numbers, int size, const std::set<QString>& wheels, const QString& from)
    {
        emit at<isButton>("cmdReimposta")->Click();
        click(at<QCheckBox>("chkFilter"));
        at<QLineEdit>("txtNumeri")->clear();
        QTest::keyClicks(at<QLineEdit>("txtNumeri"), numbers);
        click(at<QRadioButton>(QStringLiteral("opt_Combination%1").arg(size - 1).toLatin1().constData()));
        selectWheels(wheels);
        at<QLineEdit>("dtpDa")->setText(from);
    }
    void describe(const QString& text) { windowtest::part<QLineEdit>(saved(), "txtDescRicercaPers")->setText(text); }
    void press(const char* button) { emit windowtest::part<isButton>(saved(), button)->Click(); }
    // Stores two searches as new: 1 "prima" (7,8 Ambo on FI) and 2 "seconda" (44 Estratto on TO).
    void storeTwo()
    {
        setFilter(QStringLiteral("7,8"), 2, {QStringLiteral("FI")}, QStringLiteral("01/01/2024"));
        describe(QStringLiteral("prima"));
        press("cmdSaveNewRicercaPers");
        setFilter(QStringLiteral("44"), 1, {QStringLiteral("TO")}, QStringLiteral("01/06/2024"));
        describe(QStringLiteral("seconda"));
        press("cmdSaveNewRicercaPers");
    }
    void clickRow(int row, int col) { windowtest::clickCell(savedList()->grid(), row, col); }
    // Presses `button` of the panel while another program takes the archive whole (`hold`) once
    // the statement that stores the search (beginning with `write`) ran, as the list is read again.
    void pressHeldAfterTheStore(const char* button, const QString& write, const std::function<void()>& hold)
    {
        bool written = false;
        const QMetaObject::Connection watch = QObject::connect(
            gConnection.get(), &cConnectionDB::WillExecute,
            [&](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                written = written || source.startsWith(write);
                if (written && source.startsWith(QStringLiteral("SELECT * FROM tRicerche")))
                    hold();
            });
        press(button);
        QObject::disconnect(watch);
    }
    // The list row of a stored id; 0 when it is not listed.
    int rowOf(int id)
    {
        for (int r = 1; r <= savedList()->Rows(); ++r)
            if (savedList()->RowItemData(r) == id)
                return r;
        return 0;
    }
    // What picking a search gives: its id, its description, and the filter applied.
    QStringList picked()
    {
        return QStringList{QString::number(saved()->GetIdSelected()),
                           windowtest::part<QLineEdit>(saved(), "txtDescRicercaPers")->text(),
                           at<QLineEdit>("txtNumeri")->text(), at<QLineEdit>("dtpDa")->text()};
    }
    QString expectedCount(const std::set<int>& numbers, int size, const std::set<QString>& wheels, const QDate& from)
    {
        return QString::number(oracle(numbers, size, wheels, from, QDate(9999, 12, 31)).size()) +
               QStringLiteral(" sortite dal ") + dateText(from);
    }
};

} // namespace

TEST_F(SavedSearches, StoredAsNewCountedAndApplied)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(saved()->Rows(), 0);
    EXPECT_EQ(savedList()->Rows(), 0);
    const QString today = dateText(QDate::currentDate());
    EXPECT_EQ(windowtest::part<QLineEdit>(saved(), "dtpModifica")->text(), today);
    EXPECT_EQ(savedList()->ColumnHeader(5), QStringLiteral("SORTITE"));

    // Three searches: an Ambo of three numbers on two wheels, an Estratto on one wheel, a Terno
    // on every wheel (positions 1 to 11).
    setFilter(QStringLiteral("10,20,33"), 2, {QStringLiteral("BA"), QStringLiteral("NA")}, QStringLiteral("01/01/2020"));
    describe(QStringLiteral("ambo d'oro"));
    press("cmdSaveNewRicercaPers");
    setFilter(QStringLiteral("90"), 1, {QStringLiteral("RM")}, QStringLiteral("01/02/2024"));
    describe(QStringLiteral("novanta"));
    press("cmdSaveNewRicercaPers");
    setFilter(QStringLiteral("1,2,3,4"), 3, {}, QStringLiteral("01/01/1990"));
    click(at<QCheckBox>("chkTutte"));
    describe(QStringLiteral("terno"));
    press("cmdSaveNewRicercaPers");

    const QString end = at<QLineEdit>("dtpA")->text();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("1|ambo d'oro|10,20,33|2|1,6|01/01/2020|") + end,
                                     QStringLiteral("2|novanta|90|1|8|01/02/2024|") + end,
                                     QStringLiteral("3|terno|1,2,3,4|3|1,2,3,4,5,6,7,8,9,10,11|01/01/1990|") + end}));
    EXPECT_EQ(saved()->Rows(), 3);
    const struct {
        int id;
        std::set<int> numbers;
        int size;
        std::set<QString> wheels;
        QDate from;
        const char* desc;
    } expected[] = {
        {1, {10, 20, 33}, 2, {QStringLiteral("BA"), QStringLiteral("NA")}, QDate(2020, 1, 1), "ambo d'oro"},
        {2, {90}, 1, {QStringLiteral("RM")}, QDate(2024, 2, 1), "novanta"},
        {3, {1, 2, 3, 4}, 3, {}, QDate(1990, 1, 1), "terno"},
    };
    for (const auto& e : expected) {
        const int r = rowOf(e.id);
        ASSERT_GT(r, 0) << e.id;
        EXPECT_EQ(saved()->cell(r, 2).text(), today) << e.id;
        EXPECT_EQ(saved()->cell(r, 3).text(), QString::fromUtf8(e.desc)) << e.id;
        EXPECT_EQ(saved()->cell(r, 5).text(), expectedCount(e.numbers, e.size, e.wheels, e.from)) << e.id;
    }

    // Picking the first search applies it; the end date stays, the panel follows the event.
    emit at<isButton>("cmdReimposta")->Click();
    at<QLineEdit>("dtpA")->setText(QStringLiteral("31/12/2024"));
    describe(QStringLiteral("prima"));
    QString panelDuringEvent;
    QObject ctx;
    QObject::connect(saved(), &ctlRicerchePers::RecordSelected, &ctx, [&] {
        panelDuringEvent = windowtest::part<QLineEdit>(saved(), "txtDescRicercaPers")->text();
    });
    clickRow(rowOf(1), 3);
    EXPECT_EQ(saved()->GetIdSelected(), 1);
    EXPECT_EQ(panelDuringEvent, QStringLiteral("prima"));
    EXPECT_EQ(windowtest::part<QLineEdit>(saved(), "txtDescRicercaPers")->text(), QStringLiteral("ambo d'oro"));
    EXPECT_TRUE(at<QCheckBox>("chkFilter")->isChecked());
    EXPECT_TRUE(at<QLineEdit>("txtNumeri")->isEnabled());
    EXPECT_EQ(at<ctlNumSel>("ctlNumbers")->NumbersToString(), QStringLiteral("10,20,33"));
    EXPECT_EQ(at<QLineEdit>("txtNumeri")->text(), QStringLiteral("10,20,33"));
    EXPECT_EQ(mFuncApp::ListSelectedToCsv(at<QListWidget>("lstRuote"), false, true), QStringLiteral("BA,NA"));
    EXPECT_FALSE(at<QCheckBox>("chkTutte")->isChecked());
    EXPECT_TRUE(at<QRadioButton>("opt_Combination1")->isChecked());
    EXPECT_EQ(window->combinationSize(), 2);
    EXPECT_EQ(at<QLineEdit>("dtpDa")->text(), QStringLiteral("01/01/2020"));
    EXPECT_EQ(at<QLineEdit>("dtpA")->text(), QStringLiteral("31/12/2024"));

    // The applied search runs as saved, up to the end date in the box.
    search();
    EXPECT_EQ(listedDates(), oracle({10, 20, 33}, 2, {QStringLiteral("BA"), QStringLiteral("NA")}, QDate(2020, 1, 1),
                                    QDate(2024, 12, 31)));

    // Storing over the picked search updates it in place.
    at<QLineEdit>("txtNumeri")->clear();
    QTest::keyClicks(at<QLineEdit>("txtNumeri"), QStringLiteral("10,20"));
    press("cmdSaveRicercaPers");
    const QStringList after = stored();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], QStringLiteral("1|ambo d'oro|10,20|2|1,6|01/01/2020|31/12/2024"));
    EXPECT_EQ(saved()->cell(rowOf(1), 5).text(),
              expectedCount({10, 20}, 2, {QStringLiteral("BA"), QStringLiteral("NA")}, QDate(2020, 1, 1)));
}

// The panel's buttons are read apart from the draws' buttons of the same pictures (two "Salva"
// in one window told the user nothing of which is which), their pictures as they were; Space on
// the search's "Salva" is heard with the search it stored, as its row shows it.
TEST_F(SavedSearches, ItsButtonsAreNamedApartAndAStoreIsHeard)
{
    testsupport::AccessibleScope heard;
    ASSERT_TRUE(open());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    std::map<QString, QString> named;
    for (isButton* b : window->findChildren<isButton*>()) {
        if (!b->isVisibleTo(window))
            continue;
        const QString name = QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << b->objectName().toStdString();
        const auto [at, first] = named.emplace(name, b->objectName());
        EXPECT_TRUE(first) << name.toStdString() << ": " << at->second.toStdString() << " and " << b->objectName().toStdString();
    }
    EXPECT_EQ(named.count(QStringLiteral("Salva")), 1u);
    EXPECT_EQ(named.count(QStringLiteral("Salva ricerca")), 1u);
    EXPECT_EQ(windowtest::part<isButton>(saved(), "cmdSaveRicercaPers")->Caption(), QString()) << "a picture only";

    setFilter(QStringLiteral("7,8"), 2, {QStringLiteral("FI")}, QStringLiteral("01/01/2024"));
    describe(QStringLiteral("prima"));
    auto* store = windowtest::part<isButton>(saved(), "cmdSaveRicercaPers");
    store->setFocus(Qt::TabFocusReason);
    heard.events.clear();
    QTest::keyClick(store, Qt::Key_Space);
    ASSERT_EQ(stored().size(), 1);
    ASSERT_EQ(savedList()->Rows(), 1);
    QStringList told;
    for (const testsupport::AccessibleScope::Event& e : heard.of(QAccessible::ObjectShow))
        if (e.role == QAccessible::Notification)
            told << e.name;
    EXPECT_EQ(told, QStringList{QStringLiteral("DATA INS. %1, DESCRIZIONE prima, NUMERI 7,8, SORTITE %2")
                                    .arg(savedList()->cell(1, 2).text(), savedList()->cell(1, 5).text())});
}

TEST_F(SavedSearches, TheWindowRefusesAFilterItCannotStore)
{
    ASSERT_TRUE(open());
    expectRefusals({
        {"advanced search off", [] {},
         "warning|Attivare la ricerca avanzata e selezionare un filtro  di ricerca!", "chkFilter"},
        {"no wheel",
         [&] {
             click(at<QCheckBox>("chkFilter"));
             click(at<QCheckBox>("chkTutte"));
         },
         "warning|Selezionare una o più ruote!", "lstRuote"},
        {"no number",
         [&] { click(at<QCheckBox>("chkFilter")); },
         "warning|Selezionare uno o più numeri!", "ctlNumbers"},
    },
                   "dtpA", [this] { press("cmdSaveNewRicercaPers"); }, [this] { return stored().isEmpty(); });
}

TEST_F(SavedSearches, DeletingAndStoringNeverLosesASearch)
{
    ASSERT_TRUE(open());
    storeTwo();
    ASSERT_EQ(stored().size(), 2);

    // Delete with nothing ticked asks nothing; No changes nothing.
    boxes.shown.clear();
    press("cmdDeleteRicercaPers");
    EXPECT_EQ(boxes.count(), 0u);
    clickRow(rowOf(2), 3);
    ASSERT_EQ(saved()->GetIdSelected(), 2);
    clickRow(rowOf(2), 1); // its check cell
    EXPECT_EQ(savedList()->CheckedCount(), 1);
    boxes.answer = rt::BoxAnswer::No;
    press("cmdDeleteRicercaPers");
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("question|Eliminare le ricerche personalizzate selezionate?")});
    EXPECT_EQ(stored().size(), 2);

    // Yes deletes the picked search; the list loses its row, the pick stays.
    boxes.answer = rt::BoxAnswer::Yes;
    press("cmdDeleteRicercaPers");
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(savedList()->Rows(), 1);
    EXPECT_EQ(rowOf(2), 0);
    EXPECT_EQ(saved()->GetIdSelected(), 2);

    // Storing over the deleted search stores it anew, under a key never given before, instead of
    // updating nothing.
    press("cmdSaveRicercaPers");
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("3|seconda|44|1|9|01/06/2024|"))) << rows[1].toStdString();
    EXPECT_EQ(savedList()->Rows(), 2);

    // Store-as-new with a refused filter stores nothing and keeps the pick: the next store
    // replaces the picked search.
    clickRow(rowOf(1), 3);
    ASSERT_EQ(saved()->GetIdSelected(), 1);
    emit at<isButton>("cmdReimposta")->Click();
    boxes.shown.clear();
    press("cmdSaveNewRicercaPers");
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(saved()->GetIdSelected(), 1);
    EXPECT_EQ(stored().size(), 2);
    setFilter(QStringLiteral("1,2"), 2, {QStringLiteral("BA")}, QStringLiteral("01/01/2025"));
    press("cmdSaveRicercaPers");
    EXPECT_EQ(stored().size(), 2);
    EXPECT_TRUE(stored()[0].startsWith(QStringLiteral("1|prima|1,2|2|1|01/01/2025|")));

    // A "Data modifica" that is no date is stored as none, and the row shows no date.
    windowtest::part<QLineEdit>(saved(), "dtpModifica")->setText(QStringLiteral("ieri"));
    describe(QStringLiteral("senza data"));
    press("cmdSaveNewRicercaPers");
    ASSERT_EQ(stored().size(), 3);
    const int undated = rowOf(4);
    ASSERT_GT(undated, 0);
    EXPECT_EQ(saved()->cell(undated, 2).text(), QString());
    EXPECT_EQ(saved()->cell(undated, 3).text(), QStringLiteral("senza data"));

    // Clearing the panel forgets the pick and the values to store.
    describe(QStringLiteral("x"));
    press("cmdClearRicerchePers");
    EXPECT_EQ(windowtest::part<QLineEdit>(saved(), "txtDescRicercaPers")->text(), QString());
    EXPECT_EQ(saved()->GetIdSelected(), 0);
    EXPECT_EQ(saved()->Numbers(), QString());
    EXPECT_EQ(saved()->combinazione(), 0);
}

// Another program on the same database deletes the search picked here and saves one of its own:
// storing over the picked search must leave the other program's search alone.
TEST_F(SavedSearches, StoringOverASearchAnotherProgramDeletedKeepsTheirs)
{
    ASSERT_TRUE(open());
    storeTwo();
    clickRow(rowOf(2), 3);
    ASSERT_EQ(saved()->GetIdSelected(), 2);

    const std::shared_ptr<cConnectionDB> other = archive->open();
    cLotto theirs;
    theirs.setActiveConnection(other);
    ASSERT_TRUE(theirs.DeleteRicerchePersonalizzate(2));
    ASSERT_TRUE(theirs.SaveRicerchePersonalizzate(0, QStringLiteral("di B"), QStringLiteral("90"), 1, QStringLiteral("8"),
                                                  QStringLiteral("01/03/2024"), QStringLiteral("01/02/2024"), QString()));

    setFilter(QStringLiteral("44,45"), 2, {QStringLiteral("TO")}, QStringLiteral("01/06/2024"));
    describe(QStringLiteral("seconda cambiata"));
    boxes.shown.clear();
    press("cmdSaveRicercaPers");
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|prima|7,8|2|3|01/01/2024|"))) << rows[0].toStdString();
    EXPECT_EQ(rows[1], QStringLiteral("3|di B|90|1|8|01/02/2024|")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("4|seconda cambiata|44,45|2|9|01/06/2024|"))) << rows[2].toStdString();
}

namespace {
const QString kBusy = QStringLiteral("Un altro programma sta usando l'archivio: riprovare più tardi.");
const QString kReadOnly = QStringLiteral("L'archivio non può essere scritto.");
} // namespace

TEST_F(SavedSearches, AStoreThatFailsSaysWhyAndKeepsThePanel)
{
    ASSERT_TRUE(open());
    setFilter(QStringLiteral("7,8"), 2, {QStringLiteral("FI")}, QStringLiteral("01/01/2024"));
    describe(QStringLiteral("prima"));
    press("cmdSaveNewRicercaPers");
    const QStringList before = stored();
    ASSERT_EQ(before.size(), 1);
    using Obstacle = std::shared_ptr<void>;
    const QString path = archive->path();
    const QString box = QStringLiteral("error|Errore durante il salvataggio della ricerca personalizzata!");
    const struct {
        const char* why;
        bool overPicked; // the store button over the picked search, else store-as-new
        std::function<Obstacle()> obstruct;
        QString shown;
    } cases[] = {
        {"another program holds the write lock", false,
         [&]() -> Obstacle {
             auto lock = std::make_shared<testsupport::DbLock>(path, testsupport::DbLock::Kind::Write);
             EXPECT_TRUE(lock->held());
             return lock;
         },
         box + QStringLiteral("\r\n") + kBusy},
        // A refusal the user can do nothing about gets the box's own text; the log has the rest.
        {"the new row is refused", false,
         [&]() -> Obstacle {
             auto refuse = std::make_shared<testsupport::RefuseStatements>(path, QStringLiteral("INSERT"), QStringLiteral("tRicerche"));
             EXPECT_TRUE(refuse->armed());
             return refuse;
         },
         box},
        {"the update is refused", true,
         [&]() -> Obstacle {
             auto refuse = std::make_shared<testsupport::RefuseStatements>(path, QStringLiteral("UPDATE"), QStringLiteral("tRicerche"));
             EXPECT_TRUE(refuse->armed());
             return refuse;
         },
         box},
        {"the archive's folder is read-only", true,
         [&]() -> Obstacle {
             auto readOnly = std::make_shared<testsupport::ReadOnlyFolder>(archive->folder());
             EXPECT_TRUE(readOnly->held());
             return readOnly;
         },
         box + QStringLiteral("\r\n") + kReadOnly},
    };
    for (const auto& c : cases) {
        if (c.overPicked)
            clickRow(rowOf(1), 3);
        describe(QStringLiteral("da non perdere"));
        Obstacle obstacle = c.obstruct();
        boxes.shown.clear();
        press(c.overPicked ? "cmdSaveRicercaPers" : "cmdSaveNewRicercaPers");
        obstacle.reset();
        EXPECT_EQ(boxes.lines(), QStringList{c.shown}) << c.why;
        EXPECT_EQ(stored(), before) << c.why;
        EXPECT_EQ(savedList()->Rows(), 1) << c.why;
        EXPECT_EQ(windowtest::part<QLineEdit>(saved(), "txtDescRicercaPers")->text(), QStringLiteral("da non perdere")) << c.why;
    }
    EXPECT_TRUE(archive->log(QStringLiteral("ErrConnector.log")).contains(QStringLiteral("database is locked")));
    EXPECT_TRUE(archive->log(QStringLiteral("ErrConnector.log")).contains(QStringLiteral("refused")));
    // Once nothing stands in the way the same press stores it, with no box.
    boxes.shown.clear();
    press("cmdSaveRicercaPers");
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(stored()[0].startsWith(QStringLiteral("1|da non perdere|7,8|2|3|01/01/2024|"))) << stored()[0].toStdString();
}

// A store as new that another program's lock refuses leaves the panel on the picked search: once
// the lock is gone, the store button replaces that search and stores no copy.
TEST_F(SavedSearches, ARefusedStoreAsNewLeavesTheStoreOnThePickedSearch)
{
    ASSERT_TRUE(open());
    storeTwo();
    clickRow(rowOf(1), 3);
    ASSERT_EQ(saved()->GetIdSelected(), 1);
    setFilter(QStringLiteral("7,8,9"), 2, {QStringLiteral("FI")}, QStringLiteral("01/03/2024"));
    describe(QStringLiteral("prima cambiata"));
    {
        const testsupport::DbLock lock(archive->path(), testsupport::DbLock::Kind::Write);
        ASSERT_TRUE(lock.held());
        boxes.shown.clear();
        press("cmdSaveNewRicercaPers");
    }
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|Errore durante il salvataggio della ricerca personalizzata!\r\n") + kBusy});
    EXPECT_EQ(saved()->GetIdSelected(), 1);

    boxes.shown.clear();
    press("cmdSaveRicercaPers");
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|prima cambiata|7,8,9|2|3|01/03/2024|"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2|seconda|44|1|9|01/06/2024|"))) << rows[1].toStdString();
    EXPECT_EQ(savedList()->Rows(), 2);
}

// A delete the database refused keeps its row, ticked, and says so; the next try deletes.
TEST_F(SavedSearches, ARefusedDeleteKeepsTheRowAndSaysWhy)
{
    ASSERT_TRUE(open());
    storeTwo();
    const QStringList before = stored();
    ASSERT_EQ(before.size(), 2);
    const QString box = QStringLiteral("error|Le ricerche personalizzate ancora selezionate non sono state eliminate!\r\n");
    const struct {
        const char* why;
        std::function<std::shared_ptr<void>()> obstruct;
        QString reason;
    } cases[] = {
        {"another program holds the write lock",
         [&]() -> std::shared_ptr<void> {
             auto lock = std::make_shared<testsupport::DbLock>(archive->path(), testsupport::DbLock::Kind::Write);
             EXPECT_TRUE(lock->held());
             return lock;
         },
         kBusy},
        {"the archive's folder is read-only",
         [&]() -> std::shared_ptr<void> {
             auto readOnly = std::make_shared<testsupport::ReadOnlyFolder>(archive->folder());
             EXPECT_TRUE(readOnly->held());
             return readOnly;
         },
         kReadOnly},
    };
    boxes.answer = rt::BoxAnswer::Yes;
    for (const auto& c : cases) {
        press("cmdCheckRicerchePers");
        std::shared_ptr<void> obstacle = c.obstruct();
        boxes.shown.clear();
        press("cmdDeleteRicercaPers");
        obstacle.reset();
        EXPECT_EQ(boxes.lines(), (QStringList{QStringLiteral("question|Eliminare le ricerche personalizzate selezionate?"),
                                              box + c.reason}))
            << c.why;
        EXPECT_EQ(stored(), before) << c.why;
        EXPECT_EQ(savedList()->Rows(), 2) << c.why;
        EXPECT_EQ(savedList()->CheckedCount(), 2) << c.why;
    }
    boxes.shown.clear();
    press("cmdDeleteRicercaPers");
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("question|Eliminare le ricerche personalizzate selezionate?")});
    EXPECT_EQ(stored(), QStringList{});
    EXPECT_EQ(savedList()->Rows(), 0);
}

TEST_F(SavedSearches, ABadStoredWheelStopsTheCountThere)
{
    ASSERT_TRUE(gConnection->Execute(QStringLiteral(
        "INSERT INTO tRicerche VALUES (1,'a','5',1,'1','2025-03-01','2024-01-01',NULL),"
        "(2,'b','6',1,'x','2025-02-01','2024-01-01',NULL),(3,'c','7',1,'2','2025-01-01','2024-01-01',NULL)")));
    ASSERT_TRUE(open());
    EXPECT_EQ(saved()->Rows(), 3);
    EXPECT_EQ(saved()->cell(1, 5).text(), expectedCount({5}, 1, {QStringLiteral("BA")}, QDate(2024, 1, 1)));
    EXPECT_EQ(saved()->cell(2, 5).text(), QString());
    EXPECT_EQ(saved()->cell(3, 5).text(), QString());
    EXPECT_TRUE(errLog().contains(QStringLiteral("ctlRicerchePersonalizzate.verificaEsitoRicPers()")));
    EXPECT_EQ(saved()->cell(1, 2).text(), QStringLiteral("01/03/2025"));
}

// Another program holds the archive whole (as while it commits): a store or a delete meets the
// lock once, under the hourglass, and says why; nothing more of the action is tried.
TEST_F(SavedSearches, AnArchiveHeldWholeIsWaitedForOnceUnderTheHourglass)
{
    ASSERT_TRUE(open());
    storeTwo();
    const QStringList before = stored();
    ASSERT_EQ(before.size(), 2);
    const QString storeBox = QStringLiteral("error|Errore durante il salvataggio della ricerca personalizzata!\r\n") + kBusy;
    windowtest::expectEachPressWaitsOnceUnderTheHourglass(
        boxes, *gConnection, archive->path(), QStringLiteral("storico"),
        {
            {"store as new", [] {}, "cmdSaveNewRicercaPers", {storeBox}},
            {"store over the picked search", [&] { clickRow(rowOf(1), 3); }, "cmdSaveRicercaPers", {storeBox}},
            {"delete of both", [&] { press("cmdCheckRicerchePers"); }, "cmdDeleteRicercaPers",
             {QStringLiteral("question|Eliminare le ricerche personalizzate selezionate?"),
              QStringLiteral("error|Le ricerche personalizzate ancora selezionate non sono state eliminate!\r\n") + kBusy}},
        },
        [&](const char* button) { press(button); },
        [&] {
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(savedList()->Rows(), 2);
        });
}

// The first search picked while another program holds the archive: nothing is picked or applied,
// then or when the focus comes back from the box, and the same click picks it once it is free. The
// click is on the first cell of the first row, where the view would put its cursor when the focus
// comes back with none: a cursor left there would make the same click no move at all.
TEST_F(SavedSearches, AFirstPickRefusedPicksNothingEvenWhenTheFocusComesBack)
{
    ASSERT_TRUE(open());
    storeTwo();
    press("cmdClearRicerchePers");
    ASSERT_EQ(saved()->GetIdSelected(), 0);
    ASSERT_EQ(rowOf(1), 1);
    windowtest::expectARefusedFirstPickLoadsNothing(boxes, archive->path(), savedList()->grid(), 1, 1, [&] { return picked(); });
    EXPECT_EQ(saved()->GetIdSelected(), 1);
}

// A search picked and applied, then another picked while another program holds the archive: the
// list goes back to the picked one, and its filter stays applied.
TEST_F(SavedSearches, APickRefusedAwayFromThePickedSearchPutsTheListBackOnIt)
{
    ASSERT_TRUE(open());
    storeTwo();
    setFilter(QStringLiteral("1,2,3"), 3, {QStringLiteral("BA")}, QStringLiteral("01/03/2024"));
    describe(QStringLiteral("terza"));
    press("cmdSaveNewRicercaPers");
    ASSERT_EQ(savedList()->Rows(), 3);
    windowtest::expectARefusedMoveKeepsTheLoadedRow(boxes, archive->path(), savedList()->grid(), 2, 3, [&] { return picked(); });
    EXPECT_EQ(saved()->GetIdSelected(), savedList()->RowItemData(2));
}

// Another program holds the archive whole while the saved searches are read, or changes the
// draws at every read of them: one box says why, and the list, the picked search, the panel and
// the search window's filter stay as they were; once the archive is free, the same click does its
// work.
TEST_F(SavedSearches, AReadOfTheSavedSearchesRefusedOrAmidChangesSaysWhyAndLeavesThemAsTheyWere)
{
    ASSERT_TRUE(open());
    storeTwo();
    const auto shown = [&] {
        QStringList out{QString::number(saved()->GetIdSelected()),
                        windowtest::part<QLineEdit>(saved(), "txtDescRicercaPers")->text(),
                        windowtest::part<QLineEdit>(saved(), "dtpModifica")->text(), at<QLineEdit>("txtNumeri")->text(),
                        at<QLineEdit>("dtpDa")->text()};
        for (int r = 1; r <= savedList()->Rows(); ++r)
            out << QStringList{QString::number(saved()->RowItemData(r)), saved()->cell(r, 2).text(), saved()->cell(r, 3).text(),
                               saved()->cell(r, 4).text(), saved()->cell(r, 5).text()}
                       .join(u'|');
        return out;
    };
    const auto holdAfterTheStore = [&](const std::function<void()>& hold) {
        pressHeldAfterTheStore("cmdSaveRicercaPers", QStringLiteral("UPDATE tRicerche "), hold);
    };
    // The first search stored again under `description`.
    const auto storedAs = [&](const QString& description) {
        return windowtest::HeldClick{
            "the list read again once a search is stored",
            [&, description] {
                clickRow(rowOf(1), 3);
                describe(description);
            },
            holdAfterTheStore,
            {},
            QStringLiteral("La ricerca personalizzata è stata salvata, ma l'elenco delle ricerche non è stato letto di nuovo.")};
    };
    windowtest::expectHeldClicksSayWhyAndChangeNothing(boxes, archive->path(),
                                                       {
                                                           {"a saved search picked", [&] { clickRow(rowOf(1), 3); },
                                                            [&](const auto& hold) {
                                                                hold();
                                                                clickRow(rowOf(2), 3);
                                                            }},
                                                           storedAs(QStringLiteral("prima cambiata")),
                                                       },
                                                       shown);
    // The draws changed at every read of the list: the box says so, after the news of the store.
    windowtest::expectClicksAmidChangesSayWhyAndChangeNothing(boxes, archive->path(),
                                                              {storedAs(QStringLiteral("prima cambiata ancora"))}, shown);
}

// A search stored as new is the picked one: its row is highlighted and the store button replaces
// it, also when the list could not be read again after the store.
TEST_F(SavedSearches, TheStoreButtonReplacesTheSearchJustStoredAsNew)
{
    ASSERT_TRUE(open());
    storeTwo();
    clickRow(rowOf(1), 3);
    for (const bool listRead : {true, false}) {
        SCOPED_TRACE(listRead ? "the list read again" : "the list not read again");
        const qsizetype before = stored().size();
        const int id = int(before) + 1;
        describe(QStringLiteral("copia"));
        boxes.shown.clear();
        if (listRead) {
            press("cmdSaveNewRicercaPers");
            EXPECT_EQ(boxes.count(), 0u);
            EXPECT_GT(rowOf(id), 0);
        } else {
            std::optional<testsupport::DbLock> held;
            pressHeldAfterTheStore("cmdSaveNewRicercaPers", QStringLiteral("INSERT INTO tRicerche "),
                                   [&] { held.emplace(archive->path(), testsupport::DbLock::Kind::Exclusive); });
            ASSERT_TRUE(held && held->held());
            held.reset();
            EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|La ricerca personalizzata è stata salvata, ma l'elenco "
                                                                "delle ricerche non è stato letto di nuovo.\r\n") +
                                                 windowtest::refusedReadText()});
            EXPECT_EQ(rowOf(id), 0) << "the list as it was";
        }
        ASSERT_EQ(stored().size(), before + 1);
        EXPECT_EQ(saved()->GetIdSelected(), id);
        EXPECT_EQ(savedList()->SelectedRow(), rowOf(id)) << "no other row passes for the search stored";

        describe(QStringLiteral("copia cambiata"));
        press("cmdSaveRicercaPers");
        const QStringList after = stored();
        ASSERT_EQ(after.size(), before + 1) << "one search more, not two";
        EXPECT_TRUE(after.last().startsWith(QString::number(id) + QStringLiteral("|copia cambiata|7,8|")))
            << after.last().toStdString();
        EXPECT_TRUE(after.first().startsWith(QStringLiteral("1|prima|"))) << "the search copied stays as it was";
        ASSERT_GT(rowOf(id), 0);
        EXPECT_EQ(savedList()->SelectedRow(), rowOf(id));
        EXPECT_EQ(saved()->GetIdSelected(), id);
    }
}

TEST_F(SavedSearches, ThePanelsFieldsKeepTheWindowsFontWhateverTheDesktopsFont)
{
    const auto restore = qScopeGuard([desktop = QApplication::font()] { QApplication::setFont(desktop); });
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    ASSERT_TRUE(open());
    const QFont field = at<QLineEdit>("txtNumeri")->font();
    for (const char* name : {"dtpModifica", "txtDescRicercaPers"}) {
        const QFont f = windowtest::part<QLineEdit>(saved(), name)->font();
        EXPECT_EQ(f.family(), field.family()) << name;
        EXPECT_EQ(f.pointSizeF(), field.pointSizeF()) << name;
    }
}
