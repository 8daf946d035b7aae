#include "CoreTestSupport.h"
#include "mainwindow/fSplash.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

using namespace coretest;

namespace {

class Splash : public CoreTest {};

TEST_F(Splash, LoadShowsTheTextsAndStartsBothTimers)
{
    fSplash s;
    EXPECT_EQ(s.lblStatus()->text(), QStringLiteral("Attendere...inizializzazione in corso"));
    EXPECT_EQ(s.lblVersion()->text(), QStringLiteral("v4.0.0"));
    EXPECT_EQ(s.tmrSplash()->interval(), 2000);
    EXPECT_EQ(s.tmrLoading()->interval(), 300);
    EXPECT_TRUE(s.tmrSplash()->isActive());
    EXPECT_TRUE(s.tmrLoading()->isActive());
    EXPECT_EQ(s.size(), QSize(425, 495)); // 6375 x 7425 twips
    EXPECT_TRUE(s.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(Splash, IndicatorTicks)
{
    fSplash s;
    const bool logo1Hidden = s.picLogo1()->isHidden();
    const QString expected[] = {QStringLiteral("Caricamento in corso -"), QStringLiteral("Caricamento in corso \\"),
                                QStringLiteral("Caricamento in corso |"), QStringLiteral("Caricamento in corso /"),
                                QStringLiteral("Caricamento in corso -"), QStringLiteral("Caricamento in corso -"),
                                QStringLiteral("Caricamento in corso -"), QStringLiteral("Caricamento in corso \\")};
    const short counters[] = {1, 2, 3, 4, 5, 0, 1, 2};
    for (int tick = 0; tick < 8; ++tick) {
        s.tmrLoading_Timer();
        EXPECT_EQ(s.lblStatus()->text(), expected[tick]) << tick;
        EXPECT_EQ(s.counter(), counters[tick]) << tick;
        // The first logo blinks, the second stays.
        EXPECT_EQ(s.picLogo1()->isHidden(), tick % 2 == 0 ? !logo1Hidden : logo1Hidden) << tick;
        EXPECT_FALSE(s.picLogo2()->isHidden());
    }
}

TEST_F(Splash, ShownModalItClosesItselfAfterItsTime)
{
    QPointer<fSplash> s = new fSplash;
    QStringList seen;
    QObject::connect(s->tmrLoading(), &QTimer::timeout, s, [&] { seen << s->lblStatus()->text(); });
    bool visibleDuringShow = false;
    QTimer::singleShot(100, s, [&] { visibleDuringShow = s->isVisible(); });
    s->exec(); // returns only when the window unloaded itself
    EXPECT_TRUE(visibleDuringShow);
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(s->tmrLoading()->isActive());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("Caricamento in corso -"));
    delete s;
}

} // namespace
