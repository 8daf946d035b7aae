#pragma once
#include "TestPalette.h"
#include "controls/isButton.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/PropertyBag.h"
#include "ui/style/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// Helpers shared by the control tests: a shown host window, buttons built as the windows
// build them, the four drawing states, and independent colour arithmetic for expectations.
namespace kit {

// Whether the desktop theme can draw, for this scope (undone also when an assertion fails).
class ThemeScope {
public:
    explicit ThemeScope(bool available) { ui::theme::setAvailableOverride(available); }
    ~ThemeScope() { ui::theme::setAvailableOverride(std::nullopt); }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;
};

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

// A stored name that the control never read would have given a default without a word (a typo in
// a design): any such name fails the test.
inline void expectEveryNameRead(const ui::PropertyBag& bag)
{
    const QStringList unread = bag.unreadNames();
    EXPECT_TRUE(unread.isEmpty()) << "stored names nothing read: " << unread.join(QStringLiteral(", ")).toStdString();
}

// A value other than its default for every stored property of the button, no two alike where
// one could be taken for another.
inline isButton::Design everyButtonValue()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    return {.Icon = ui::Picture::icon(img),
            .Style = 8,
            .Caption = QStringLiteral("&Cerca"),
            .IconSize = 24,
            .IconAlign = 2,
            .CaptionAlign = 4,
            .NonThemeStyle = 7,
            .Enabled = false,
            .ShowFocus = true,
            .UseCustomColors = true,
            .BackColor = 0x404040,
            .HighlightColor = 0x808080,
            .FontColor = 0xC0C0C0,
            .FontHighlightColor = 0xFFFFFF,
            .ToolTipText = QStringLiteral("Avvia"),
            .ToolTipTitle = QStringLiteral("Ricerca"),
            .ToolTipIcon = 3,
            .ToolTipType = 0,
            .ToolTipBackColor = 0x00FFFF,
            .ToolTipForeColor = 0x000080,
            .Font = ui::programFont(QStringLiteral("Verdana"), 10, true),
            .ButtonType = 1,
            .Value = true,
            .MaskColor = 0x00FF00,
            .UseMaskColor = true,
            .MousePointer = 11,
            .RoundedBordersByTheme = false,
            .RightToLeft = 5};
}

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
    // A button read from its design (the windows' way).
    isButton* button(const isButton::Design& design, int w, int h, const QString& name = QStringLiteral("cmdTest"))
    {
        return storedButton(design.bag(), w, h, name);
    }
    // A button read from stored properties as they are spelt.
    isButton* storedButton(const ui::PropertyBag& bag, int w, int h, const QString& name = QStringLiteral("cmdTest"))
    {
        auto* b = new isButton(bag, window.get(), name);
        expectEveryNameRead(bag);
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
