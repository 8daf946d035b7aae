// The places and sizes the designs give in twips reach the widgets, at 15 twips a pixel.
#include "WindowTestSupport.h"
#include "mainwindow/fConsense.h"
#include "mainwindow/fInfo.h"
#include "mainwindow/fSplash.h"
#include "mainwindow/frmZozuz.h"
#include "ui/look/Twips.h"

#include <memory>
#include <string>
#include <vector>

using namespace windowtest;

namespace {

// One control's expected place. The numbers count from the top left corner of the direct parent,
// as QWidget::geometry() does, so a control inside a panel does not include the panel's own
// offset.
struct Place {
    const char* name;
    // Compared with the direct parent, so naming a holder further up the tree would fail.
    const char* within; // the part that holds it; nullptr for the window itself
    int left, top, width, height;
};

// One window with its expected client size in twips. An empty `places` means that only the size is
// compared.
struct Design {
    const char* window;
    // Called in the loop, so a window is built only when its turn comes. Except for the main
    // window, the result must be a new object, because the loop deletes it.
    std::function<QWidget*()> open;
    int width, height;
    std::vector<Place> places;
};

// A place in pixels as text, so that a mismatch reads plainly: "left,top widthxheight".
std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Converts each of the four numbers by itself and gives the same form as text(). At 15 twips a
// pixel, cmdFrequenze's 1890, 105, 1695, 645 becomes "126,7 113x43".
std::string fromTwips(int left, int top, int width, int height)
{
    return text(QRect(ui::twipsToPixels(left), ui::twipsToPixels(top), ui::twipsToPixels(width), ui::twipsToPixels(height)));
}

class DesignPlaces : public WindowTest {};

TEST_F(DesignPlaces, EachControlStandsWhereItsDesignPutsIt)
{
    // The rows are in twips. Keep them multiples of 15, as they all are now, so that no expected
    // pixel depends on rounding.
    const Design designs[] = {
        {"mdiForm3",
         [this] { return loadMain(); },
         7260,
         5625,
         {{"chkOnTop", nullptr, 0, 0, 1065, 225},
          {"cmdCapMinimize", nullptr, 6615, 0, 330, 330},
          {"cmdCapExit", nullptr, 6930, 0, 330, 330},
          {"cmdMenu", nullptr, 0, 210, 645, 645},
          {"picPanel", nullptr, 0, 315, 7260, 3690},
          {"capTitle", "picPanel", 105, 2730, 6945, 435},
          {"capStatBar", "picPanel", 105, 3255, 6945, 330},
          {"Picture1", nullptr, 5355, 4305, 1800, 960},
          {"chkUpdate", nullptr, 105, 4305, 2430, 330},
          {"cmdAbout", nullptr, 2625, 4305, 330, 330},
          {"cmdStorico", "picPanel", 105, 105, 1695, 645},
          {"cmdFrequenze", "picPanel", 1890, 105, 1695, 645},
          {"cmdSistemi", "picPanel", 3675, 105, 1695, 645},
          {"cmdAmbiTerni", "picPanel", 5460, 105, 1695, 645},
          {"cmdStatistiche", "picPanel", 105, 840, 1695, 645},
          {"cmdAI", "picPanel", 1890, 840, 1695, 645},
          {"cmdCirratoSis", "picPanel", 3675, 840, 1695, 645},
          {"cmdMarkov", "picPanel", 5460, 840, 1695, 645},
          {"cmdEsportaEstr", "picPanel", 105, 1575, 1695, 645},
          {"cmdUpdate", "picPanel", 1890, 1575, 1695, 645},
          {"cmdCloseAll", "picPanel", 3675, 1575, 1695, 645},
          {"cmdExit", "picPanel", 5460, 1575, 1695, 645},
          {"cmdNumeriSpia", "picPanel", 2205, 2940, 1695, 645}}},
        {"frmZozuz",
         [] { return new frmZozuz; },
         3810,
         1755,
         {{"optZozuz0", nullptr, 0, 105, 3795, 330},
          {"optZozuz1", nullptr, 0, 420, 3795, 330},
          {"optZozuz2", nullptr, 0, 735, 3795, 330},
          {"cmdOK", nullptr, 630, 1260, 1275, 405},
          {"cmdCancel", nullptr, 1995, 1260, 1275, 405}}},
        {"fConsense", [] { return new fConsense; }, 8835, 5280, {}},
        {"fInfo", [] { return new fInfo; }, 5085, 2985, {}},
        {"fSplash", [] { return new fSplash; }, 6375, 7425, {}},
    };
    for (const Design& d : designs) {
        // The size check below has no message of its own, so this trace tells which window failed.
        SCOPED_TRACE(d.window);
        QWidget* window = d.open();
        // The main window goes with the fixture; the others go here.
        std::unique_ptr<QWidget> owned(window == main ? nullptr : window);
        // The origin is fixed at 0,0 on both sides, so where the window stands on the screen does
        // not matter.
        EXPECT_EQ(text(QRect(QPoint(0, 0), window->size())), fromTwips(0, 0, d.width, d.height));
        for (const Place& p : d.places) {
            QWidget* w = part<QWidget>(window, p.name);
            QWidget* holder = p.within ? part<QWidget>(window, p.within) : window;
            // The geometry alone would not show a control moved to another parent with the same
            // numbers.
            EXPECT_EQ(w->parentWidget(), holder) << p.name;
            EXPECT_EQ(text(w->geometry()), fromTwips(p.left, p.top, p.width, p.height)) << p.name;
        }
    }
}

} // namespace
