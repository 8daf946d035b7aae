#pragma once
#include "../../platform/ui/TestPalette.h"
#include "controls/isButton.h"
#include "ui/Colors.h"
#include "ui/PropertyBag.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Helpers shared by the control tests: a shown host window, buttons built as the windows
// build them, the four drawing states, and independent colour arithmetic for expectations.
namespace kit {

using ui::Color;

// c + k on each channel, clamped (written here independently of the code under test).
inline Color S(Color c, int k)
{
    auto ch = [k](int v) { return std::clamp(v + k, 0, 255); };
    return ui::rgb(ch(ui::red(c)), ch(ui::green(c)), ch(ui::blue(c)));
}
inline Color light(Color c, int k)
{
    auto ch = [k](int v) { return std::min(255, k + v * (255 - k) / 255); };
    return ui::rgb(ch(ui::red(c)), ch(ui::green(c)), ch(ui::blue(c)));
}
// Row i of a gradient of n steps from a to b.
inline Color G(Color a, Color b, int i, int n)
{
    auto ch = [i, n](int x, int y) { return int(std::nearbyint(double(x) + double(i) * double(y - x) / double(n))); };
    return ui::rgb(ch(ui::red(a), ui::red(b)), ch(ui::green(a), ui::green(b)), ch(ui::blue(a), ui::blue(b)));
}
inline Color pixel(const QImage& img, int x, int y) { return ui::fromQRgb(img.pixel(x, y)); }

enum class Look { Normal, Hot, Pressed, Disabled };

class Host {
public:
    Host()
    {
        testpal::install();
        // The pointer rests away from every test window: hovering is what a test makes of it.
        QCursor::setPos(QPoint(5000, 5000));
        QApplication::processEvents();
        window = std::make_unique<QWidget>();
        window->resize(700, 400);
        // The window keeps the focus itself, so that no button gets it on activation.
        window->setFocusPolicy(Qt::StrongFocus);
        window->setFocus();
        window->show();
    }
    // A button read from stored properties (the windows' way).
    isButton* button(const ui::PropertyBag& bag, int w, int h, const QString& name = QStringLiteral("cmdTest"))
    {
        auto* b = new isButton(bag, window.get(), name);
        b->setGeometry(5, 5, w, h);
        b->show();
        QApplication::processEvents(); // palette changes posted by earlier tests
        return b;
    }
    std::unique_ptr<QWidget> window;
};

inline void hover(QWidget* w)
{
    const QPointF p(3, 3);
    QEnterEvent e(p, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
}
inline void unhover(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}
inline void focusIn(QWidget* w)
{
    QFocusEvent e(QEvent::FocusIn);
    QApplication::sendEvent(w, &e);
}
inline void focusOut(QWidget* w)
{
    QFocusEvent e(QEvent::FocusOut);
    QApplication::sendEvent(w, &e);
}
inline void pressLeft(QWidget* w)
{
    const QPointF p(3, 3);
    QMouseEvent e(QEvent::MouseButtonPress, p, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Brings a shown button into a drawing state.
inline void apply(isButton* b, Look look, bool focused)
{
    if (focused)
        focusIn(b);
    switch (look) {
    case Look::Normal: break;
    case Look::Hot: hover(b); break;
    case Look::Pressed: pressLeft(b); break;
    case Look::Disabled: b->setenabled(false); break;
    }
}

inline int stateOf(Look l) { return l == Look::Normal ? 1 : l == Look::Hot ? 2 : l == Look::Pressed ? 3 : 4; }

} // namespace kit
