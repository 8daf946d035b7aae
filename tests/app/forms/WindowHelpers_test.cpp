#include "CoreTestSupport.h"
#include "HookScopes.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "forms/mDBWindows.h"
#include "forms/mFunctionsWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

using namespace coretest;

// Windows of the kinds the program opens.
// Stands in for the main window: its form name is "mdiForm3".
class fMainStandIn : public QWidget {
    Q_OBJECT
public:
    fMainStandIn() { setObjectName(QStringLiteral("mdiForm3")); }
};
// A name no window of the program uses, so that it does not meet the program's own classes.
class fStorico : public QWidget {
    Q_OBJECT
};
class fDettaglio : public QWidget {
    Q_OBJECT
};
// A window that refuses to close while it is busy, and records its closing.
class fBusyStandIn : public QWidget {
    Q_OBJECT
public:
    bool busy = false;
    std::vector<QString>* closed = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (busy) {
            e->ignore();
            return;
        }
        if (closed)
            closed->push_back(mFunctions::formTag(this));
        e->accept();
    }
};

namespace {

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class WindowHelpers : public CoreTest {
protected:
    void TearDown() override
    {
        mFunctions::FrmCloseALL(QString(), QString());
        flushDeletes();
        CoreTest::TearDown();
    }
    template <class W>
    W* open(const QString& tag)
    {
        return mFunctions::popupForm<W>(tag, [] { return new W; });
    }
};

TEST_F(WindowHelpers, OneWindowPerFormNameAndTag)
{
    fStorico* a = open<fStorico>(QStringLiteral("Storico"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isVisible());
    a->hide();
    EXPECT_EQ(open<fStorico>(QStringLiteral("Storico")), a); // brought back, not made again
    EXPECT_TRUE(a->isVisible());
    auto* d1 = open<fDettaglio>(QStringLiteral("07/01/1939"));
    auto* d2 = open<fDettaglio>(QStringLiteral("14/01/1939"));
    EXPECT_NE(d1, d2);
    EXPECT_EQ(open<fDettaglio>(QStringLiteral("07/01/1939")), d1);
    EXPECT_EQ(mFunctions::loadedForms().size(), 3);
    EXPECT_EQ(mFunctions::formName(a), QStringLiteral("fStorico"));
    EXPECT_EQ(mFunctions::formTag(d2), QStringLiteral("14/01/1939"));
}

TEST_F(WindowHelpers, FrmPopupComparesNameAndTagExactly)
{
    open<fStorico>(QStringLiteral("Storico"));
    EXPECT_TRUE(mFunctions::frmPopup(QStringLiteral("fStorico"), QStringLiteral("Storico")));
    EXPECT_FALSE(mFunctions::frmPopup(QStringLiteral("fmaster"), QStringLiteral("Storico")));
    EXPECT_FALSE(mFunctions::frmPopup(QStringLiteral("fStorico"), QStringLiteral("storico")));
    EXPECT_FALSE(mFunctions::frmPopup(QStringLiteral("fFrequenza"), QStringLiteral("Storico")));
}

TEST_F(WindowHelpers, ObjectNameGivesTheFormNameWhenSet)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("fRuoteSelection"));
    mFunctions::registerForm(w);
    EXPECT_EQ(mFunctions::frmFindByName(QStringLiteral("fRuoteSelection")), w);
    EXPECT_EQ(mFunctions::frmFindByName(QStringLiteral("QWidget")), nullptr);
}

TEST_F(WindowHelpers, AClosedWindowIsUnloadedAndOpensAnew)
{
    QPointer<fStorico> a = open<fStorico>(QStringLiteral("Storico"));
    ASSERT_TRUE(a->close());
    EXPECT_TRUE(mFunctions::loadedForms().isEmpty()); // at once, before its deletion
    fStorico* b = open<fStorico>(QStringLiteral("Storico"));
    flushDeletes();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(mFunctions::loadedForms(), QList<QWidget*>{b});
}

TEST_F(WindowHelpers, ChiudiFinestreKeepsTheMainWindowAndRefusingWindows)
{
    std::vector<QString> closed;
    auto* main = open<fMainStandIn>(QString());
    auto* f1 = open<fBusyStandIn>(QStringLiteral("A"));
    f1->closed = &closed;
    auto* f2 = open<fBusyStandIn>(QStringLiteral("B"));
    f2->closed = &closed;
    f2->busy = true;
    auto* f3 = open<fBusyStandIn>(QStringLiteral("C"));
    f3->closed = &closed;
    open<fStorico>(QStringLiteral("Storico"));
    EXPECT_TRUE(mFunctions::FrmCloseALL(QString(), QStringLiteral("mdiForm3")));
    flushDeletes();
    EXPECT_EQ(mFunctions::loadedForms(), (QList<QWidget*>{main, f2}));
    // From the last loaded window to the first.
    EXPECT_EQ(closed, (std::vector<QString>{QStringLiteral("C"), QStringLiteral("A")}));
    f2->busy = false;
    EXPECT_TRUE(mFunctions::FrmCloseALL(QString(), QString()));
    flushDeletes();
    EXPECT_TRUE(mFunctions::loadedForms().isEmpty()); // both names empty: every window, the main one too
}

TEST_F(WindowHelpers, CloseByNameClosesOnlyThoseWindows)
{
    open<fStorico>(QStringLiteral("Storico"));
    open<fDettaglio>(QStringLiteral("07/01/1939"));
    open<fDettaglio>(QStringLiteral("14/01/1939"));
    EXPECT_TRUE(mFunctions::FrmCloseALL(QStringLiteral("fDettaglio"), QString()));
    const QList<QWidget*> left = mFunctions::loadedForms();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(mFunctions::formName(left[0]), QStringLiteral("fStorico"));
}

TEST_F(WindowHelpers, FindByNameGivesTheFirstInLoadOrder)
{
    auto* d1 = open<fDettaglio>(QStringLiteral("1"));
    open<fDettaglio>(QStringLiteral("2"));
    EXPECT_EQ(mFunctions::frmFindByName(QStringLiteral("fDettaglio")), d1);
    EXPECT_EQ(mFunctions::frmFindByName(QStringLiteral("fStorico")), nullptr);
}

TEST_F(WindowHelpers, AlwaysOnTopShowsAHiddenWindowAndCentresIt)
{
    auto* w = new fStorico;
    mFunctions::registerForm(w);
    w->setWindowFlag(Qt::FramelessWindowHint);
    w->resize(303, 203);
    ASSERT_FALSE(w->isVisible());
    mFunctions::AlwaysOnTop(w, true, true);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    const QRect sg = w->screen()->geometry();
    if (sg.size() != QSize(800, 800))
        GTEST_SKIP() << "the checks below are worked out for an 800 x 800 screen";
    // 400 - 151.5 = 248.5 and 400 - 101.5 = 298.5: halves go to the even neighbour.
    EXPECT_EQ(w->frameGeometry().topLeft() - sg.topLeft(), QPoint(248, 298));
    w->move(10, 20);
    mFunctions::AlwaysOnTop(w, false, false);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->pos(), QPoint(10, 20));
}

// Where the desktop keeps no window above at a program's request, "On Top" leaves the window's
// native window alone: changing the flag hides and shows it, which under Wayland makes it anew,
// and the compositor puts the new one wherever it likes. The window is shown all the same.
TEST_F(WindowHelpers, UnderACompositorAlwaysOnTopKeepsTheNativeWindow)
{
    const testsupport::WaylandScope wayland;
    auto* w = new fStorico;
    mFunctions::registerForm(w);
    w->setGeometry(120, 90, 300, 200);
    w->show();
    QCoreApplication::processEvents();
    const QWindow* native = w->windowHandle();
    const WId id = w->winId();
    int hidden = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(w->windowHandle(), &QWindow::visibleChanged, &ctx, [&](bool visible) { hidden += !visible; });
    for (bool onTop : {true, false, true, false, true}) {
        mFunctions::AlwaysOnTop(w, onTop, false);
        EXPECT_EQ(w->windowHandle(), native);
        EXPECT_EQ(w->winId(), id);
        EXPECT_EQ(hidden, 0);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->geometry(), QRect(120, 90, 300, 200));
    }
    w->hide();
    mFunctions::AlwaysOnTop(w, true, false);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(WindowHelpers, CenterFormDropsHalvesTowardZero)
{
    auto* w = new fStorico;
    mFunctions::registerForm(w);
    w->setWindowFlag(Qt::FramelessWindowHint);
    const QRect sg = QGuiApplication::primaryScreen()->geometry();
    if (sg.size() != QSize(800, 800))
        GTEST_SKIP() << "the checks below are worked out for an 800 x 800 screen";
    w->resize(301, 201);
    w->show();
    FormControl::CenterForm(w);
    EXPECT_EQ(w->frameGeometry().topLeft() - sg.topLeft(), QPoint(249, 299)); // 249.5 and 299.5 dropped to 249 and 299
    w->resize(1001, 50);
    FormControl::CenterForm(w);
    EXPECT_EQ(w->frameGeometry().left() - sg.left(), -100); // -100.5 -> -100
}

// What the title bar's buttons do: they ask the window system, not the widget.
void titleBar(QWidget* w, Qt::WindowState state)
{
    w->windowHandle()->setWindowState(state);
    QCoreApplication::processEvents();
}

bool centredIn(const QRect& r, const QRect& area)
{
    const QPoint off = r.center() - area.center();
    return std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2; // the frame's margin at most
}

// A window the program opens maximised, minimised from the title bar and brought back by its
// launcher, comes back maximised; the restore button then gives it its design's size, centred.
TEST_F(WindowHelpers, AMaximisedWindowComesBackMaximisedAndRestoresToItsDesignSize)
{
    auto make = [] {
        auto* w = new fStorico;
        FormLook::openMaximised(w, 6000, 4500); // 400 x 300 pixels
        return w;
    };
    fStorico* w = mFunctions::popupForm<fStorico>(QStringLiteral("Storico"), make);
    QCoreApplication::processEvents();
    const QRect area = w->screen()->availableGeometry();
    ASSERT_TRUE(w->isMaximized());
    EXPECT_TRUE(area.contains(w->geometry()));
    EXPECT_GT(w->width(), area.width() - 10);

    titleBar(w, Qt::WindowMinimized);
    ASSERT_TRUE(w->isMinimized());
    EXPECT_EQ(mFunctions::popupForm<fStorico>(QStringLiteral("Storico"), make), w);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_GT(w->width(), area.width() - 10);
    EXPECT_GT(w->height(), area.height() - 10);

    titleBar(w, Qt::WindowNoState);
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->size(), QSize(400, 300));
    EXPECT_TRUE(centredIn(w->frameGeometry(), area)) << w->frameGeometry().x() << "," << w->frameGeometry().y();

    // Left normal, it comes back normal where it was.
    const QRect normal = w->geometry();
    titleBar(w, Qt::WindowMinimized);
    ASSERT_TRUE(mFunctions::frmPopup(QStringLiteral("fStorico"), QStringLiteral("Storico")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isMinimized());
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->geometry(), normal);
}

// A state as Qt's Wayland plugin reports it to the widget: the state alone, the native window
// as the compositor last configured it.
void reportState(QWidget* w, Qt::WindowStates states)
{
    const Qt::WindowStates old = w->windowState();
    if (old == states)
        return;
    w->overrideWindowState(states);
    QWindowStateChangeEvent e(old);
    QCoreApplication::sendEvent(w, &e);
}

// Under a Wayland compositor Qt reports a state before the compositor has configured it: the
// minimise of a maximised window reaches the window as a restore while the compositor still holds
// it maximised at its size, and a size set then ends the program's connection. The window keeps
// the geometry the compositor gave it until the compositor restores it; then it gets its design's
// size, as under X11.
TEST_F(WindowHelpers, UnderACompositorARestoreIsPlacedOnlyOnceTheCompositorHasMadeIt)
{
    const testsupport::WaylandScope wayland;
    const struct {
        const char* what;
        Qt::WindowStates reported;
    } unconfirmed[] = {
        {"a minimise reported as a restore", Qt::WindowNoState},
        {"a minimise that keeps the maximised state", Qt::WindowMaximized | Qt::WindowMinimized},
    };
    for (const auto& c : unconfirmed) {
        SCOPED_TRACE(c.what);
        fStorico* w = mFunctions::popupForm<fStorico>(QStringLiteral("Storico"), [] {
            auto* f = new fStorico;
            FormLook::openMaximised(f, 6000, 4500); // 400 x 300 pixels
            return f;
        });
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->isMaximized());
        const QRect maximised = w->geometry();
        reportState(w, c.reported);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->geometry(), maximised);
        EXPECT_EQ(w->windowHandle()->geometry(), maximised);

        // The compositor's answer: the normal state, then a size of the compositor's.
        reportState(w, Qt::WindowNoState);
        EXPECT_EQ(w->geometry(), maximised);
        titleBar(w, Qt::WindowNoState);
        EXPECT_EQ(w->size(), QSize(400, 300));
        EXPECT_TRUE(centredIn(w->frameGeometry(), w->screen()->availableGeometry()));
        w->close();
        flushDeletes();
    }
}

// A design larger than the screen gets the screen's work area as its normal size, frame included.
TEST_F(WindowHelpers, ANormalSizeLargerThanTheScreenIsCutToItsWorkArea)
{
    auto* w = mFunctions::popupForm<fStorico>(QStringLiteral("Storico"), [] {
        auto* f = new fStorico;
        FormLook::openMaximised(f, 30000, 24000); // 2000 x 1600 pixels
        return f;
    });
    const QRect area = w->screen()->availableGeometry();
    titleBar(w, Qt::WindowNoState);
    EXPECT_FALSE(w->isMaximized());
    const QSize frame = w->frameGeometry().size() - w->size();
    EXPECT_FALSE(frame.isEmpty());
    EXPECT_EQ(w->size(), QSize(2000, 1600).boundedTo(area.size() - frame));
    EXPECT_TRUE(area.contains(w->frameGeometry()));
    EXPECT_TRUE(centredIn(w->frameGeometry(), area));
}

// A window manager frames a restored window anew: the frame known when the state changes is still
// the maximised one (no borders, a thinner title bar), the normal one comes after. Placed with the
// maximised frame, a window taller than the screen overflows once framed; placed again with the
// normal frame, the frame lies within the work area, centred, at every screen size.
TEST_F(WindowHelpers, ARestoredWindowPlacedWithItsNormalFrameLiesWithinTheWorkArea)
{
    const QMargins maximised(0, 19, 0, 0), normal(1, 20, 1, 5);
    const QRect areas[] = {{0, 0, 1366, 768}, {0, 0, 1024, 768}, {0, 27, 1366, 741}};
    const QSize designs[] = {{1347, 900}, {2000, 1600}, {400, 300}};
    for (const QRect& area : areas) {
        for (const QSize& design : designs) {
            SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()) + ", design " +
                         std::to_string(design.width()) + "x" + std::to_string(design.height()));
            if (design.height() > area.height()) {
                EXPECT_FALSE(area.contains(FormLook::normalGeometry(area, design, maximised).marginsAdded(normal)));
            }
            const QRect placed = FormLook::normalGeometry(area, design, normal);
            EXPECT_EQ(placed.size(), design.boundedTo(area.size().shrunkBy(normal)));
            EXPECT_TRUE(area.contains(placed.marginsAdded(normal)));
            EXPECT_TRUE(centredIn(placed.marginsAdded(normal), area));
        }
    }
}

// A borderless registered window at 100,100, shown, as the main window is when it is dragged.
QWidget* borderlessShown()
{
    auto* w = new fMainStandIn;
    mFunctions::registerForm(w);
    w->setWindowFlag(Qt::FramelessWindowHint);
    w->setGeometry(100, 100, 200, 100);
    w->show();
    return w;
}

// A mouse move to the screen point `global` with `buttons` held, sent to `w`.
void sendMove(QWidget* w, const QPoint& global, Qt::MouseButtons buttons)
{
    QMouseEvent e(QEvent::MouseMove, w->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(WindowHelpers, DragFormFollowsTheLeftButtonOnly)
{
    QWidget* w = borderlessShown();
    const QPoint start = w->pos();
    QCursor::setPos(start + QPoint(10, 10));
    auto move = [w](const QPoint& global, Qt::MouseButtons buttons) { sendMove(w, global, buttons); };
    mDB::DragForm(w, 2);
    move(start + QPoint(60, 40), Qt::RightButton);
    EXPECT_EQ(w->pos(), start);
    mDB::DragForm(w, 1);
    move(start + QPoint(60, 40), Qt::LeftButton);
    EXPECT_EQ(w->pos(), start + QPoint(50, 30));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(start + QPoint(60, 40)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    const QPoint after = w->pos();
    move(after + QPoint(80, 80), Qt::NoButton);
    EXPECT_EQ(w->pos(), after); // the drag ended with the release
}

// A drag whose release went elsewhere ends at the first move without the button; a later move
// that reports the button again does not revive it.
TEST_F(WindowHelpers, DragFormEndsWhenTheButtonIsNoLongerHeld)
{
    QWidget* w = borderlessShown();
    const QPoint start = w->pos();
    QCursor::setPos(start + QPoint(10, 10));
    auto move = [w](const QPoint& global, Qt::MouseButtons buttons) { sendMove(w, global, buttons); };
    mDB::DragForm(w, 1);
    move(start + QPoint(40, 20), Qt::LeftButton);
    ASSERT_EQ(w->pos(), start + QPoint(30, 10));
    move(start + QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(w->pos(), start + QPoint(30, 10));
    move(start + QPoint(120, 70), Qt::LeftButton);
    EXPECT_EQ(w->pos(), start + QPoint(30, 10));
}

TEST_F(WindowHelpers, ComboFillAndFind)
{
    testsupport::FixtureDb db;
    useDb(db);
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    mFunctions::CMB_FILL(&combo, QStringLiteral("SELECT ruotaNome, enumeratore FROM ruote ORDER BY enumeratore"),
                         QStringLiteral("ruotaNome"), QStringLiteral("enumeratore"), QStringLiteral("Tutte le estrazioni"));
    ASSERT_EQ(combo.count(), 12);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemData(0).toInt(), 0);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Bari"));
    EXPECT_EQ(combo.itemData(11).toInt(), 11);
    EXPECT_EQ(mFunctions::CMB_findTXT(&combo, QStringLiteral("tutte le estrazioni")), 0);
    EXPECT_EQ(mFunctions::CMB_findTXT(&combo, QStringLiteral("ROMA")), 8);
    EXPECT_EQ(mFunctions::CMB_findTXT(&combo, QStringLiteral("Rom")), -1);
    EXPECT_EQ(boxes.count(), 0u);

    // Empty and Null texts are skipped; a Null item data stops the filling with a record.
    mFunctions::CMB_FILL(&combo, QStringLiteral("SELECT '' AS t, 1 AS d UNION ALL SELECT NULL, 2 UNION ALL SELECT 'x', NULL UNION ALL SELECT 'y', 3"),
                         QStringLiteral("t"), QStringLiteral("d"), QString());
    EXPECT_EQ(combo.count(), 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("- Procedura: mFunctions.CMB_FILL()")));

    // A failing query leaves the box empty.
    mFunctions::CMB_FILL(&combo, QStringLiteral("SELECT nothing FROM nowhere"), QStringLiteral("t"), QString(), QStringLiteral("Tutte"));
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(WindowHelpers, ListSelectAllAndCount)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int i = 0; i < 11; ++i)
        list.addItem(QString::number(i));
    list.item(3)->setSelected(true);
    EXPECT_EQ(mFunctions::ListCountSelected(&list), 1);
    mFunctions::ListSelectAll(&list, true);
    EXPECT_EQ(mFunctions::ListCountSelected(&list), 11);
    mFunctions::ListSelectAll(&list, false);
    EXPECT_EQ(mFunctions::ListCountSelected(&list), 0);
}

TEST_F(WindowHelpers, NumericKeyFilterOverEveryCode)
{
    for (int code = 0; code < 256; ++code) {
        short key = short(code);
        mFunctions::NumericKeyFilter(key);
        short expected = 0;
        if (code == 3 || code == 22 || code == 24 || code == 26 || code == 8 || code == 44 || (code >= '0' && code <= '9'))
            expected = short(code);
        else if (code == '.')
            expected = ',';
        EXPECT_EQ(key, expected) << code;
    }
}

TEST_F(WindowHelpers, FindStrIdCases)
{
    const QString consent = QStringLiteral("CONSENSE=1#DATE=05_03_2025_09_07_03");
    struct Case {
        QString text, key, delimiter, out;
    } cases[] = {
        {consent, QStringLiteral("CONSENSE="), QStringLiteral("#"), QStringLiteral("1")},
        {consent, QStringLiteral("DATE="), QStringLiteral("#"), QStringLiteral("05_03_2025_09_07_03")},
        {QString(), QStringLiteral("CONSENSE="), QStringLiteral("#"), QString()},
        {consent, QStringLiteral("MISSING="), QStringLiteral("#"), QString()},
        {QStringLiteral("A=1,B=2"), QStringLiteral("B="), QString(), QStringLiteral("2")},
        // Only an item that begins with the key counts.
        {QStringLiteral("UPDATE=5#DATE=x"), QStringLiteral("DATE="), QStringLiteral("#"), QStringLiteral("x")},
        {QStringLiteral("XCONSENSE=1"), QStringLiteral("CONSENSE="), QStringLiteral("#"), QString()},
        {QStringLiteral("date=1#DATE=2"), QStringLiteral("DATE="), QStringLiteral("#"), QStringLiteral("2")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mFunctions::FindStrID(c.text, c.key, c.delimiter), c.out) << c.text.toStdString() << " / " << c.key.toStdString();
    QString delimiter;
    mFunctions::FindStrID(QStringLiteral("A=1"), QStringLiteral("A="), delimiter);
    EXPECT_EQ(delimiter, QStringLiteral(","));
}

TEST_F(WindowHelpers, Grd2SetGivesTheStandardLook)
{
    QTableView grid;
    grid.horizontalHeader()->setVisible(false);
    grid.setShowGrid(false);
    mFunctions::Grd2Set(&grid, 0x0000FF);
    EXPECT_TRUE(grid.horizontalHeader()->isVisibleTo(&grid));
    EXPECT_TRUE(grid.showGrid());
    EXPECT_EQ(grid.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 18);
    EXPECT_EQ(grid.font().pointSize(), 9);
    const QPalette p = grid.palette();
    EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(p.color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), QColor(72, 29, 73));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::HighlightedText), QColor(255, 255, 0));
    mFunctions::Grd2Set(&grid, -1);
    EXPECT_EQ(grid.palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(WindowHelpers, CaricaListaRuoteListsVisibleWheelsInListOrder)
{
    testsupport::FixtureDb db("UPDATE ruote SET isvisible=0 WHERE ruotaAlias='RN'; UPDATE ruote SET sortOrder=0 WHERE ruotaAlias='VE';");
    useDb(db);
    QListWidget list;
    list.addItem(QStringLiteral("old"));
    ASSERT_TRUE(mDB::CaricaListaRuote(&list));
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    EXPECT_EQ(names, QStringLiteral("Venezia Bari Cagliari Firenze Genova Milano Napoli Palermo Roma Torino").split(u' '));
}

TEST_F(WindowHelpers, CaricaListaRuoteWithAFailingQueryLeavesTheListEmpty)
{
    testsupport::FixtureDb db("DROP TABLE ruote;");
    useDb(db);
    QListWidget list;
    list.addItem(QStringLiteral("old"));
    EXPECT_FALSE(mDB::CaricaListaRuote(&list));
    EXPECT_EQ(list.count(), 0);
}

} // namespace

#include "WindowHelpers_test.moc"
