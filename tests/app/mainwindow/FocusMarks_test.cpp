// The focus mark on the lists, grids and drop-down lists of every window: reached by Tab, each
// shows a ring closed on its four sides whose pixels stand out by 3:1 at least from the control's
// look without the focus, on whatever panel it stands (run at each scale a desktop gives).
#include "WindowTestSupport.h"
#include "DetailWindows.h"
#include "DevicePixels.h"
#include "analysis/fRuoteSelection.h"
#include "ui/look/Colors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace windowtest;

namespace {

std::string nameOf(const QWidget* w)
{
    for (const QWidget* named = w; named; named = named->parentWidget())
        if (!named->objectName().isEmpty())
            return named->objectName().toStdString() + (named == w ? "" : std::string(" (") + w->metaObject()->className() + ")");
    return w->metaObject()->className();
}

// The controls of `window` that draw their own focus mark and that Tab stops at: its lists,
// grids and drop-down lists.
std::vector<QWidget*> markedStops(QWidget* window)
{
    std::vector<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w)))
            stops.push_back(w);
    return stops;
}

// The device pixels of `marked` that differ from `plain` by 3:1 at least.
struct Mark {
    QImage plain, marked;
    bool at(int x, int y) const
    {
        return ui::contrastRatio(marked.pixelColor(x, y), plain.pixelColor(x, y)) >= ui::kMinContrast;
    }
    // The box around those pixels; empty when there are none.
    QRect bounds() const
    {
        QRect b;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (at(x, y))
                    b |= QRect(x, y, 1, 1);
        return b;
    }
    // Of the places along the sides of `b`, the share that has such a pixel within `band` device
    // pixels inside the side, on the side where it is least.
    double closed(const QRect& b, int band) const
    {
        const auto share = [&](int x0, int y0, int dx, int dy, int n, int inX, int inY) {
            int found = 0;
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < band; ++k)
                    if (at(x0 + i * dx + k * inX, y0 + i * dy + k * inY)) {
                        ++found;
                        break;
                    }
            return double(found) / n;
        };
        return std::min({share(b.left(), b.top(), 1, 0, b.width(), 0, 1), share(b.left(), b.bottom(), 1, 0, b.width(), 0, -1),
                         share(b.left(), b.top(), 0, 1, b.height(), 1, 0), share(b.right(), b.top(), 0, 1, b.height(), -1, 0)});
    }
};

class FocusMarks : public ShippedSettingsTest {
protected:
    void TearDown() override
    {
        closeAllForms();
        ShippedSettingsTest::TearDown();
    }
};

} // namespace

TEST_F(FocusMarks, EveryListGridAndDropDownReachedByTabShowsAClosedRingThatStandsOut)
{
    std::vector<std::pair<const char*, std::function<QWidget*()>>> windows = detailWindows();
    for (const char* name : {"fMaster", "fEstrattore", "fFrequenza", "fDistanze", "frmAmbiTerni", "fSistemi", "fAI2", "fMarkov", "frmCirrato"})
        windows.emplace_back(name, [name] { return FormFactory::openForm(QString::fromLatin1(name), QStringLiteral("t")); });
    windows.emplace_back("fRuoteSelection", [] { return new fRuoteSelection; });
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        QPointer<QWidget> window = open();
        ASSERT_TRUE(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QApplication::processEvents();
        for (QWidget* control : markedStops(window)) {
            SCOPED_TRACE(nameOf(control));
            auto* view = qobject_cast<QAbstractItemView*>(control);
            if (view)
                view->selectionModel()->clear(); // no current row
            control->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(control, Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* before = QApplication::focusWidget();
            ASSERT_NE(before, control);
            QApplication::processEvents();
            Mark mark;
            mark.plain = control->grab().toImage();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), control);
            QApplication::processEvents();
            mark.marked = control->grab().toImage();
            const QRect b = mark.bounds();
            ASSERT_FALSE(b.isEmpty()) << "no pixel stands out by 3:1";
            const qreal ratio = control->devicePixelRatioF();
            // Closed, but for the places where a text cut by the list's edge lies under the ring
            // in the ring's own colour.
            EXPECT_GE(mark.closed(b, 2 * std::max(1, int(ratio))), 0.8);
            if (view && !view->currentIndex().isValid()) {
                EXPECT_EQ(b, testsupport::devicePixelsOf(view->viewport()->geometry(), ratio)) << "around the whole list";
            }
            if (qobject_cast<ui::GridView*>(view)) {
                EXPECT_FALSE(view->currentIndex().isValid()) << "a row made current unasked";
            }
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->close();
        waitFor([&] {
            flushDeletes();
            return window.isNull();
        });
    }
}
