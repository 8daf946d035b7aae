/*
 * Checks the splash window fSplash in three ways: its state straight after construction, its
 * loading indicator stepped by hand, and a real modal run. The first two tests run no event loop
 * of their own, so the timers are active while the checked values stay put. The last one calls
 * exec() and lets the window's own timers change the text and close it.
 */
#include "WindowTestSupport.h"
#include "mainwindow/fSplash.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

using namespace coretest;
using windowtest::part;

namespace {

class Splash : public CoreTest {};

TEST_F(Splash, LoadShowsTheTextsAndStartsBothTimers)
{
    fSplash s;
    QTimer* splash = part<QTimer>(&s, "tmrSplash");
    QTimer* loading = part<QTimer>(&s, "tmrLoading");
    EXPECT_EQ(part<QLabel>(&s, "lblStatus")->text(), QStringLiteral("Attendere...inizializzazione in corso"));
    EXPECT_EQ(part<QLabel>(&s, "lblVersion")->text(), QStringLiteral("v4.0.0"));
    EXPECT_EQ(splash->interval(), 2000);
    EXPECT_EQ(loading->interval(), 300);
    EXPECT_TRUE(splash->isActive());
    EXPECT_TRUE(loading->isActive());
    EXPECT_EQ(s.size(), QSize(425, 495)); // 6375 x 7425 twips
    EXPECT_TRUE(s.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(Splash, IndicatorTicks)
{
    fSplash s;
    QLabel* status = part<QLabel>(&s, "lblStatus");
    QLabel* logo1 = part<QLabel>(&s, "picLogo1");
    QLabel* logo2 = part<QLabel>(&s, "picLogo2");
    // Read before the first tick, so the blink check holds from either starting state: ticks 0, 2,
    // 4 and 6 must show the opposite of it, the odd ticks the same.
    const bool logo1Hidden = logo1->isHidden();
    const QString expected[] = {QStringLiteral("Caricamento in corso -"), QStringLiteral("Caricamento in corso \\"),
                                QStringLiteral("Caricamento in corso |"), QStringLiteral("Caricamento in corso /"),
                                QStringLiteral("Caricamento in corso -"), QStringLiteral("Caricamento in corso -"),
                                QStringLiteral("Caricamento in corso -"), QStringLiteral("Caricamento in corso \\")};
    // The counter climbs to 5 and wraps to 0. Only 2, 3 and 4 give the other strokes, so the dash
    // stays through counters 5, 0 and 1.
    const short counters[] = {1, 2, 3, 4, 5, 0, 1, 2};
    for (int tick = 0; tick < 8; ++tick) {
        s.tmrLoading_Timer();
        EXPECT_EQ(status->text(), expected[tick]) << tick;
        EXPECT_EQ(s.counter(), counters[tick]) << tick;
        // The first logo blinks, the second stays.
        EXPECT_EQ(logo1->isHidden(), tick % 2 == 0 ? !logo1Hidden : logo1Hidden) << tick;
        EXPECT_FALSE(logo2->isHidden());
    }
}

TEST_F(Splash, ShownModalItClosesItselfAfterItsTime)
{
    QPointer<fSplash> s = new fSplash;
    QTimer* loading = part<QTimer>(s, "tmrLoading");
    QLabel* status = part<QLabel>(s, "lblStatus");
    QStringList seen;
    QObject::connect(loading, &QTimer::timeout, s, [&] { seen << status->text(); });
    bool visibleDuringShow = false;
    // Sampled from inside exec(), well before the 2000 ms of tmrSplash are over.
    QTimer::singleShot(100, s, [&] { visibleDuringShow = s->isVisible(); });
    s->exec(); // returns only when the window unloaded itself
    EXPECT_TRUE(visibleDuringShow);
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(loading->isActive());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("Caricamento in corso -"));
    delete s;
}

} // namespace
