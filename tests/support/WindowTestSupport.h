#pragma once
// Set-up of the tests of the program's windows: a fixture database as the program's, the
// main window loaded as start-up loads it, and everything program-wide put back afterwards.
#include "CoreTestSupport.h"
#include "HookScopes.h"
#include "controls/ControlsAccessibility.h"
#include "forms/ArchiveWaits.h"
#include "forms/FormFactory.h"
#include "forms/mDBWindows.h"
#include "forms/mFunctionsWindows.h"
#include "forms/mFuncApp.h"
#include "mainwindow/ProgramWindows.h"
#include "mainwindow/mdiForm3.h"
#include "runtime/BusyWait.h"
#include "runtime/Yield.h"
#include "ui/widgets/GridView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

namespace windowtest {

// Pumps the event loop until `done` or about five seconds have passed.
inline bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Closes every window of the program; whether they are all gone within the wait.
inline bool closeAllForms()
{
    mFunctions::FrmCloseALL(QString(), QString());
    return waitFor([] {
        flushDeletes();
        return mFunctions::loadedForms().isEmpty();
    });
}

// A window the user just opened from `host`: it is the active one, and Esc, typed as the user
// types it (to the window that has the keyboard), closes it and leaves `host` shown.
inline void expectInFrontAndClosedByEsc(const QPointer<QWidget>& opened, const QPointer<QWidget>& host)
{
    ASSERT_TRUE(opened);
    EXPECT_TRUE(waitFor([&] { return opened->isActiveWindow(); })) << "the opened window has the keyboard";
    QWindow* active = QGuiApplication::focusWindow();
    ASSERT_TRUE(active) << "no window has the keyboard";
    QTest::keyClick(active, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] {
        flushDeletes();
        return opened.isNull();
    })) << "Esc closes the opened window";
    EXPECT_TRUE(host && host->isVisible()) << "Esc leaves the window it was opened from";
}

// Another program holds the archive at `path` whole while `act` runs (a write to `table` under
// way, as while it commits): the action meets the lock once, under the hourglass, and runs
// nothing after its first refused statement; the pointer is the usual one afterwards.
inline void expectOneWaitUnderTheHourglass(cConnectionDB& cn, const QString& path, const QString& table,
                                           const std::function<void()>& act)
{
    std::vector<int> pointers; // the override pointer as each wait begins
    testsupport::WaitWatch waits([&] {
        pointers.push_back(QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
    });
    testsupport::StatementsAfterFailure tried(cn);
    {
        const testsupport::DbLock holder(path, testsupport::DbLock::Kind::Exclusive, table);
        ASSERT_TRUE(holder.held());
        act();
    }
    EXPECT_EQ(tried.statements, QStringList{});
    EXPECT_EQ(waits.begun, 1);
    EXPECT_EQ(waits.ended, 1);
    EXPECT_EQ(pointers, std::vector<int>{Qt::WaitCursor});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A button of a window pressed while another program holds the archive whole: what is done
// first, the button, and the boxes the press shows.
struct PressHeldWhole {
    const char* why;
    std::function<void()> arrange;
    const char* button;
    QStringList shown;
};

// Each press meets the archive held whole once, under the hourglass, shows its boxes (a
// question answered Yes) and leaves what `unchanged` checks as it was.
inline void expectEachPressWaitsOnceUnderTheHourglass(coretest::Boxes& boxes, cConnectionDB& cn, const QString& path,
                                                      const QString& table, const std::vector<PressHeldWhole>& presses,
                                                      const std::function<void(const char* button)>& press,
                                                      const std::function<void()>& unchanged)
{
    boxes.answer = rt::BoxAnswer::Yes;
    for (const PressHeldWhole& p : presses) {
        SCOPED_TRACE(p.why);
        p.arrange();
        expectOneWaitUnderTheHourglass(cn, path, table, [&] {
            boxes.shown.clear();
            press(p.button);
        });
        EXPECT_EQ(boxes.lines(), p.shown);
        unchanged();
        QApplication::processEvents(); // the user's next action
    }
}

// The box of a read refused while another program holds the archive whole, without its kind.
inline QString refusedReadText()
{
    return QStringLiteral("Errore durante la lettura dell'archivio storico: l'elaborazione è stata interrotta.\r\n"
                          "Un altro programma sta usando l'archivio: riprovare più tardi.");
}

// A click that reads the archive outside a run. `click` makes it, calling `hold` where another
// program is to come in its way (take the archive whole, say) at once, or at the moment the case
// needs; `arrange` sets the window up first, so that the click changes what the window shows.
struct HeldClick {
    const char* what;
    std::function<void()> arrange;
    std::function<void(const std::function<void()>& hold)> click;
    QStringList asked = {}; // the boxes of the click before its read (questions answered Yes)
    // For a click whose write stood before the read was refused: what the box says it did, first.
    QString stood = {};
};

// Each click, made while another program is in its way (`inTheWay` makes it come, and it stays
// until the click is over), shows exactly one box after those it asks, `said` (what a write that
// stood did told first), and leaves what `shown` reads as it was; made again once nothing is in
// its way, it shows no box of its own and changes what `shown` reads.
inline void expectClicksInTheWaySayWhyAndChangeNothing(coretest::Boxes& boxes, const std::vector<HeldClick>& clicks,
                                                       const std::function<QStringList()>& shown, const QString& said,
                                                       const std::function<std::shared_ptr<void>()>& inTheWay)
{
    boxes.answer = rt::BoxAnswer::Yes;
    for (const HeldClick& c : clicks) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const QStringList before = shown();
        std::shared_ptr<void> other;
        boxes.shown.clear();
        c.click([&] {
            if (!other)
                other = inTheWay();
        });
        ASSERT_TRUE(other) << "nothing came in the click's way";
        other.reset();
        // A write that stood is told first, behind the box's kind.
        const qsizetype kind = said.indexOf(u'|') + 1;
        const QString box = c.stood.isEmpty() ? said : said.left(kind) + c.stood + QStringLiteral("\r\n") + said.mid(kind);
        EXPECT_EQ(boxes.lines(), c.asked + QStringList{box}) << boxes.lines().join(u'\n').toStdString();
        EXPECT_EQ(shown(), before) << shown().join(u'|').toStdString();
        QApplication::processEvents(); // the user's next action
        boxes.shown.clear();
        c.click([] {});
        EXPECT_EQ(boxes.lines(), c.asked) << boxes.lines().join(u'\n').toStdString();
        EXPECT_NE(shown(), before) << "the click changed nothing once nothing was in its way";
    }
}

// The same, the archive at `path` held whole by another program: the box gives the reason.
inline void expectHeldClicksSayWhyAndChangeNothing(coretest::Boxes& boxes, const QString& path,
                                                   const std::vector<HeldClick>& clicks,
                                                   const std::function<QStringList()>& shown)
{
    expectClicksInTheWaySayWhyAndChangeNothing(boxes, clicks, shown, QStringLiteral("error|") + refusedReadText(), [&] {
        auto held = std::make_shared<testsupport::DbLock>(path, testsupport::DbLock::Kind::Exclusive);
        EXPECT_TRUE(held->held()) << "the archive was not held";
        return held;
    });
}

// While it lives, `atRead` runs as the program's connection is about to run its `n`th statement
// that names the draws' table, storico (counted from its making), or each of them for `n` 0:
// another program taking the archive at a given read of a click, say.
class AtDrawRead {
public:
    AtDrawRead(int n, std::function<void()> atRead)
        : m_watch(QObject::connect(gConnection.get(), &cConnectionDB::WillExecute,
                                   [this, n, atRead = std::move(atRead)](QString& source, int&, int&, int&, int&, void*,
                                                                         ado::Recordset*, ado::Connection*) {
                                       if (source.contains(QStringLiteral("storico"), Qt::CaseInsensitive) && (++reads == n || n == 0))
                                           atRead();
                                   }))
    {
    }
    ~AtDrawRead() { QObject::disconnect(m_watch); }
    AtDrawRead(const AtDrawRead&) = delete;
    AtDrawRead& operator=(const AtDrawRead&) = delete;
    int reads = 0;

private:
    QMetaObject::Connection m_watch;
};

// Each click, made while another program changes a draw of the archive at `path` at every read
// the program makes of the draws, shows one box that says the archive changed during it, and
// leaves what `shown` reads as it was; see expectClicksInTheWaySayWhyAndChangeNothing.
inline void expectClicksAmidChangesSayWhyAndChangeNothing(coretest::Boxes& boxes, const QString& path,
                                                          const std::vector<HeldClick>& clicks,
                                                          const std::function<QStringList()>& shown)
{
    const QString changed =
        QStringLiteral("warning|L'archivio storico è stato modificato durante l'elaborazione: ripetere l'operazione.");
    cConnectionDB other;
    other.setConnectionString(testsupport::connectionStringFor(path));
    ASSERT_TRUE(other.connectionOpen());
    expectClicksInTheWaySayWhyAndChangeNothing(boxes, clicks, shown, changed, [&] {
        // The newest draw written again as it is: the archive changed, what the click reads did not.
        return std::make_shared<AtDrawRead>(0, [&] {
            EXPECT_TRUE(other.Execute(QStringLiteral("UPDATE storico SET estr1=estr1 WHERE id=(SELECT max(id) FROM storico)")));
        });
    });
    other.connectionClose();
}

// The centre of the cell at `row`, `col` of a list's grid, scrolled into sight: where a click on it lands.
inline QPoint cellCentre(ui::GridView* grid, int row, int col)
{
    const QModelIndex index = grid->grid()->index(row - 1, col - 1);
    grid->scrollTo(index);
    return grid->visualRect(index).center();
}

// The focus goes to a box and comes back to the list once it is closed, as under a window manager.
inline void focusToTheBoxAndBack(ui::GridView* grid)
{
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(grid, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(grid, &in);
    QApplication::processEvents();
}

// The first pick in a list (a click on `row`, `col` of its grid, nothing selected before), made
// while another program holds the archive at `path` whole, as under a window manager: the box
// takes the focus, and the list has it back once the box is closed. One box says why; nothing is
// selected or loaded (`loaded` reads what a pick loads), and the grid has no cursor, then or when
// the focus comes back again; once the archive is free, the same click picks the row and loads it.
inline void expectARefusedFirstPickLoadsNothing(coretest::Boxes& boxes, const QString& path, ui::GridView* grid, int row,
                                                int col, const std::function<QStringList()>& loaded)
{
    ASSERT_EQ(grid->selectionCount(), 0) << "a row is picked already";
    const QStringList before = loaded();
    const QPoint at = cellCentre(grid, row, col);
    boxes.shown.clear();
    {
        const testsupport::DbLock held(path, testsupport::DbLock::Kind::Exclusive);
        ASSERT_TRUE(held.held());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        focusToTheBoxAndBack(grid);
    }
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|") + refusedReadText()});
    const auto nothingPicked = [&] {
        EXPECT_EQ(loaded(), before);
        EXPECT_EQ(grid->selectionCount(), 0);
        EXPECT_FALSE(grid->currentIndex().isValid()) << "a cursor the user did not put";
    };
    nothingPicked();
    focusToTheBoxAndBack(grid);
    EXPECT_EQ(boxes.count(), 1u) << "a pick followed by itself";
    nothingPicked();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_NE(loaded(), before) << "the click loaded nothing once the archive was free";
    EXPECT_EQ(grid->selectedRow(), row);
}

// A click on a cell of a list's grid, scrolled into sight first.
inline void clickCell(ui::GridView* grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, col));
}

// A move away from the row a list has loaded (`from`, picked by a click on column `col`), made
// while another program holds the archive at `path` whole: a click on the next row, the list's own
// stepping by Down and by Up, and the keys the grid moves its cursor by (PageDown, PageUp, Home,
// End, also with Ctrl or Shift). Each shows one box that says why; the list is put back on `from`,
// that row alone selected and the cursor on it, and what it loaded stays (`loaded` reads it), also
// once the focus is back from the box. Made again once the archive is free, the same move loads
// the row it reaches.
inline void expectARefusedMoveKeepsTheLoadedRow(coretest::Boxes& boxes, const QString& path, ui::GridView* grid, int from,
                                                int col, const std::function<QStringList()>& loaded)
{
    const int rows = grid->grid()->rows();
    ASSERT_GE(from, 2) << "Up needs a row above";
    ASSERT_LT(from, rows) << "Down needs a row below";
    const auto pick = [grid, col](int row) { clickCell(grid, row, col); };
    const auto key = [grid](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        return [grid, k, mods] { QTest::keyClick(grid, k, mods); };
    };
    boxes.shown.clear();
    pick(from);
    ASSERT_EQ(boxes.count(), 0u);
    ASSERT_EQ(grid->selectedRow(), from);
    const QStringList shown = loaded();
    const struct {
        const char* what;
        int to; // 0: a row other than `from`, as far as a page reaches
        std::function<void()> move;
    } moves[] = {
        {"a click on another row", from + 1, [&] { pick(from + 1); }},
        {"Down", from + 1, key(Qt::Key_Down)},
        {"Up", from - 1, key(Qt::Key_Up)},
        {"PageDown", 0, key(Qt::Key_PageDown)},
        {"PageUp", 0, key(Qt::Key_PageUp)},
        {"Home", 1, key(Qt::Key_Home)},
        {"End", rows, key(Qt::Key_End)},
        {"Ctrl+End", rows, key(Qt::Key_End, Qt::ControlModifier)},
        {"Shift+Home", 1, key(Qt::Key_Home, Qt::ShiftModifier)},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        boxes.shown.clear();
        {
            const testsupport::DbLock held(path, testsupport::DbLock::Kind::Exclusive);
            ASSERT_TRUE(held.held());
            m.move();
            focusToTheBoxAndBack(grid);
        }
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("error|") + refusedReadText()});
        EXPECT_EQ(loaded(), shown);
        EXPECT_EQ(grid->selectedRow(), from);
        EXPECT_EQ(grid->selectionCount(), 1);
        EXPECT_EQ(grid->currentIndex().row() + 1, from);
        m.move();
        EXPECT_EQ(boxes.count(), 1u);
        if (m.to != 0)
            EXPECT_EQ(grid->selectedRow(), m.to);
        else
            EXPECT_NE(grid->selectedRow(), from);
        EXPECT_NE(loaded(), shown) << "the move loaded nothing once the archive was free";
        pick(from);
        ASSERT_EQ(loaded(), shown) << "the row left is loaded again";
    }
}

// A mouse click as the user makes it: the pointer enters the widget first.
inline void click(QWidget* w)
{
    const QPoint centre = w->rect().center();
    QTest::mouseMove(w, centre);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, centre);
}

// The clicks of an "ultima estrazione" switch, `last`, that reads the newest draw into the end of
// a period, `end`, then the period's first (`typed` reads it for a typed end): switched off, and
// switched on from a typed period; the latter also with the archive taken only once it showed the
// newest draw, at its second read.
struct LastDrawSwitchClicks {
    std::vector<HeldClick> held, amidChanges;
};
inline LastDrawSwitchClicks lastDrawSwitchClicks(QAbstractButton* last, QLineEdit* end, const std::function<void()>& typed)
{
    const auto switchedOff = [last] {
        if (!last->isChecked())
            click(last);
    };
    const auto fromATypedPeriod = [last, end, typed] {
        if (last->isChecked())
            click(last);
        end->setText(QStringLiteral("31/12/2020"));
        typed();
    };
    const auto clickSwitch = [last](const std::function<void()>& hold) {
        hold();
        click(last);
    };
    const std::vector<HeldClick> both{{"ultima estrazione switched off", switchedOff, clickSwitch},
                                      {"ultima estrazione switched on, from a period typed", fromATypedPeriod, clickSwitch}};
    std::vector<HeldClick> held = both;
    held.push_back({"ultima estrazione switched on, held once the newest draw is shown", fromATypedPeriod,
                    [last](const std::function<void()>& hold) {
                        const AtDrawRead second(2, hold);
                        click(last);
                    }});
    return {held, both};
}

class WindowTest : public coretest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        useDb(db);
        SysParam.productTitle = QStringLiteral("Ruvello");
        ArchiveWaits::install(); // the hourglass while the archive is waited for, as at start
        installControlsAccessibility(); // as at start
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    void TearDown() override
    {
        rt::setDefaultWaitHandler({});
        ProgramWindows::resetWindowState();
        rt::setYieldHandler({});
        rt::setYieldSlice(30);
        CoreTest::TearDown();
    }
    // The main window, loaded hidden as start-up loads it.
    mdiForm3* loadMain()
    {
        main = new mdiForm3;
        EXPECT_TRUE(main->Form_Load());
        return main;
    }
    void setMaker(const QString& formName, FormFactory::Maker maker)
    {
        FormFactory::setMaker(formName, std::move(maker));
    }

    testsupport::FixtureDb db;
    QPointer<mdiForm3> main;
};

} // namespace windowtest

#include <QCheckBox>
#include <QComboBox>
#include <stdexcept>
#include <string>

namespace windowtest {

// A window's part (a control, a timer, an image list) by its object name, searched among all
// its descendants. A missing or doubled part fails the test with the window's class and the
// part's name, and ends it at once rather than letting the test dereference nothing.
template <class T>
T* part(const QObject* window, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    const QList<T*> found = window->findChildren<T*>(wanted);
    if (found.size() == 1)
        return found.front();
    const std::string what = std::string(found.isEmpty() ? "no " : "more than one ") + T::staticMetaObject.className() +
                             " named \"" + name + "\" in " + window->metaObject()->className();
    ADD_FAILURE() << what;
    throw std::runtime_error(what);
}

// Where the desktop keeps no window above at a program's request: the window's "On Top" is
// unticked and disabled and says why, and the window is not kept above.
inline void expectOnTopUnavailable(QWidget* window)
{
    const QCheckBox* onTop = part<QCheckBox>(window, "chkOnTop");
    EXPECT_FALSE(onTop->isChecked());
    EXPECT_FALSE(onTop->isEnabled());
    EXPECT_EQ(onTop->toolTip(), QStringLiteral("Il desktop in uso non consente di tenere la finestra sopra le altre"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

// "Tutte le estrazioni" (item `all` of the window's "cmbElapsedTime") chosen while another program
// holds the archive at `path` whole, from another choice and again while it is the one shown (the
// user's earlier choice, its events over): one box says why, both period boxes keep the dates they
// held and the list goes back to the choice it had; once the archive is free, `choose` (the
// window's handler of the choice) gives its range.
inline void expectWholeArchiveHeldKeepsTheDates(coretest::Boxes& boxes, const QString& path, QWidget* window, int all,
                                                const std::function<void()>& choose)
{
    auto box = [window](const char* name) { return part<QLineEdit>(window, name); };
    QComboBox* period = part<QComboBox>(window, "cmbElapsedTime");
    ASSERT_GT(period->count(), 1);
    const int other = all == 1 ? 2 : 1;
    const auto typedDates = [&] {
        box("dtpDa")->setText(QStringLiteral("05/05/2020"));
        box("dtpA")->setText(QStringLiteral("31/03/2024"));
    };
    expectHeldClicksSayWhyAndChangeNothing(boxes, path,
                                           {{"Tutte le estrazioni",
                                             [&] {
                                                 period->setCurrentIndex(other);
                                                 typedDates();
                                             },
                                             [&](const std::function<void()>& hold) {
                                                 period->setCurrentIndex(all);
                                                 hold();
                                                 choose();
                                             }},
                                            {"Tutte le estrazioni again, the choice shown",
                                             [&] {
                                                 for (const int index : {other, all}) {
                                                     period->setCurrentIndex(index);
                                                     QApplication::processEvents();
                                                 }
                                                 typedDates();
                                             },
                                             [&](const std::function<void()>& hold) {
                                                 hold();
                                                 choose();
                                             }}},
                                           [&] {
                                               return QStringList{period->currentText(), box("dtpDa")->text(),
                                                                  box("dtpA")->text()};
                                           });
}

} // namespace windowtest

#include <QDir>
#include <QFile>
#include <QImage>

namespace windowtest {

// Saves the picture of a window as "<name>.png" in the build's gallery; its path, or "" when it
// could not be written.
inline QString saveToGallery(QWidget* window, const QString& name)
{
    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    if (!QDir().mkpath(dir))
        return {};
    const QString file = dir + u'/' + name + QStringLiteral(".png");
    QFile::remove(file);
    return window->grab().toImage().save(file) ? file : QString();
}

// Tests of windows on a copy of the whole archive.
class WholeArchiveTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        archive = testsupport::FixtureDb::copyOfArchive();
        gConnection = archive->open();
        log.apply();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        archive.reset();
    }

    std::unique_ptr<testsupport::FixtureDb> archive;
};

// Tests of the windows as the program shows them: on a copy of the whole archive, with the
// settings start-up reads from it (the text boxes' colours among them).
class ShippedSettingsTest : public WholeArchiveTest {
protected:
    void SetUp() override
    {
        WholeArchiveTest::SetUp();
        ASSERT_TRUE(mMain::loadSysParam());
    }
};

// Tests of one window of class W on a copy of the whole archive; the window is closed and gone
// before the next test.
template <class W>
class ArchiveCopyTest : public WholeArchiveTest {
protected:
    void TearDown() override
    {
        // A draw left being typed is dropped with the window.
        this->boxes.answer = rt::BoxAnswer::Yes;
        if (window)
            window->close();
        windowGone();
        WholeArchiveTest::TearDown();
    }
    // Whether the window closed and is gone (waits a while for it).
    bool windowGone()
    {
        return waitFor([this] {
            flushDeletes();
            return window.isNull();
        });
    }
    // Opens the window as its launcher does.
    W* openForm(const QString& formName, const QString& tag)
    {
        window = qobject_cast<W*>(FormFactory::openForm(formName, tag));
        return window;
    }
    template <class T>
    T* at(const char* name)
    {
        return part<T>(window.data(), name);
    }

    QPointer<W> window;
};

} // namespace windowtest
