// The drawn controls on a screen of device pixel ratio 2: run with QT_SCALE_FACTOR=2, and moved
// between screens of ratio 1 and 2 (tests of their own in CMakeLists.txt); elsewhere they skip.
#include "ControlsTestKit.h"
#include "DevicePixels.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "ui/look/ImageList.h"
#include "ui/look/Fonts.h"
#include "ui/style/RasterText.h"

#include <QFontMetricsF>
#include <QPixmap>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>

using namespace kit;
using testsupport::coarse;
using testsupport::differing;
using ui::rgb;

namespace {

// The widget as the screen shows it, in device pixels.
QImage shown(QWidget* w)
{
    QApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A 16 x 16 red square, and its copy at twice the size: a checkerboard of single pixels, which
// no enlargement of the first can give.
ui::Picture checkered()
{
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(QColor(255, 0, 0));
    QImage large(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            large.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0));
    return ui::Picture::icon(small, large);
}

// Pixels of the image, inside `area`, that differ from their right-hand neighbour and have one
// of the checkerboard's colours.
int checkerPixels(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const QRgb p = img.pixel(x, y) | 0xFF000000u;
            if ((p == qRgb(0, 0, 255) || p == qRgb(255, 255, 0)) && p != (img.pixel(x + 1, y) | 0xFF000000u))
                ++n;
        }
    return n;
}

class DeviceRatio : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (host.window->devicePixelRatioF() == 1)
            GTEST_SKIP() << "device pixel ratio 1: run with QT_SCALE_FACTOR=2";
    }
    Host host;
};

TEST_F(DeviceRatio, ProgramButtonsAreDrawnInDevicePixels)
{
    struct Case {
        const char* name;
        isButton::Design design;
    };
    const Case cases[] = {
        {"dark look", isButton::Design::withLook(isButton::DarkLook)},
        {"classic", {.Style = 0, .Caption = QStringLiteral("Cerca estrazioni"),
                     .Font = ui::programFont(QStringLiteral("Verdana"), 8.25)}},
        {"style 10", {.Style = 10, .Caption = QStringLiteral("Sistemi"),
                      .Font = ui::programFont(QStringLiteral("Verdana"), 8.25)}},
    };
    for (const Case& c : cases) {
        isButton::Design design = c.design;
        if (!design.Caption)
            design.Caption = QStringLiteral("Accetto");
        isButton* b = host.button(design, 140, 30);
        const QImage img = shown(b);
        ASSERT_EQ(img.size(), QSize(280, 60)) << c.name; // the layout stays in logical pixels
        EXPECT_EQ(b->surface().size(), img.size()) << c.name;
        EXPECT_GT(differing(img, coarse(img)), 20) << c.name << ": no detail finer than 2 x 2 pixels";
        delete b;
    }
}

TEST_F(DeviceRatio, TitleStripsAreDrawnInDevicePixels)
{
    const Caption::Design design{.Caption = QStringLiteral("AVVISO ALL'UTENTE"),
                                 .Font = ui::programFont(QStringLiteral("Calibri"), 12, true),
                                 .BackColor = rgb(53, 108, 132),
                                 .CaptionAligmend = 1};
    auto* c = new Caption(design, host.window.get(), QStringLiteral("capTitle"));
    c->setGeometry(0, 0, 400, 32);
    c->show();
    const QImage img = shown(c);
    ASSERT_EQ(img.size(), QSize(800, 64));
    EXPECT_GT(differing(img, coarse(img)), 20) << "no detail finer than 2 x 2 pixels";
    // The mask stays in logical pixels and still lets the host show around the letters.
    EXPECT_FALSE(c->mask().isEmpty());
    EXPECT_FALSE(c->mask().contains(QPoint(1, 1)));
}

TEST_F(DeviceRatio, PicturesShowTheirCopyAtTwiceTheSize)
{
    // A button's icon, drawn plain and through its mask colour, and a label's picture.
    for (const bool useMask : {false, true}) {
        isButton* b = host.button({.Icon = checkered(), .Style = 2, .Caption = QString(), .IconAlign = 0,
                                   .UseMaskColor = useMask},
                                  40, 40);
        const QImage img = shown(b);
        // The icon's 16 x 16 logical pixels are centred: device pixels 24..55.
        EXPECT_GT(checkerPixels(img, QRect(24, 24, 32, 32)), 32 * 30) << "mask colour " << useMask;
        delete b;
    }
    auto* c = new Caption({.Caption = QStringLiteral("I"), .CaptionPicture = checkered()}, host.window.get(),
                          QStringLiteral("lblPicture"));
    c->setGeometry(0, 0, 120, 40);
    c->show();
    c->Refresh();
    const QImage img = shown(c);
    EXPECT_GT(checkerPixels(img, img.rect()), 32 * 30);
}

// A disabled button's picture keeps its copy at twice the size, greyed: drawn plain and through
// its mask colour.
TEST_F(DeviceRatio, DisabledPicturesKeepTheirCopyAtTwiceTheSizeGreyed)
{
    for (const bool useMask : {false, true}) {
        isButton* b = host.button({.Icon = checkered(), .Style = 2, .Caption = QString(), .IconAlign = 0,
                                   .Enabled = false, .UseMaskColor = useMask},
                                  40, 40);
        const QImage img = shown(b);
        int fine = 0, coloured = 0;
        for (int y = 24; y < 56; ++y)
            for (int x = 24; x < 55; ++x) {
                const QColor p(img.pixel(x, y));
                coloured += p.red() != p.green() || p.green() != p.blue();
                fine += img.pixel(x, y) != img.pixel(x + 1, y);
            }
        EXPECT_GT(fine, 32 * 30) << "mask colour " << useMask << ": not the copy at twice the size";
        EXPECT_EQ(coloured, 0) << "mask colour " << useMask << ": not greyed";
        delete b;
    }
}

// The list's own pictures with slanted strokes (the ticks, the sort arrows) at ratio 2: a plain
// box is the same at either size.
TEST_F(DeviceRatio, ListPicturesAreDrawnInDevicePixels)
{
    auto* list = new ctlList(host.window.get());
    const auto* images = list->findChild<ui::ImageList*>();
    ASSERT_TRUE(images);
    for (const char* key : {"CHKHEADER", "CHECK2", "CHECK", "DOWN", "UP"}) {
        const int position = images->itemIndex(QString::fromLatin1(key));
        ASSERT_GT(position, 0) << key;
        const QImage img =
            images->icon(position - 1).pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(img.size(), QSize(32, 32)) << key << ": drawn at 1x only";
        EXPECT_GT(differing(img, coarse(img)), 8) << key << ": no detail finer than 2 x 2 pixels";
    }
    delete list;
}

TEST(ScreenRatio, CanvasesAreDrawnAgainOnAScreenOfAnotherRatio)
{
    QScreen* low = nullptr;
    QScreen* high = nullptr;
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->devicePixelRatio() == 1)
            low = s;
        else if (s->devicePixelRatio() == 2)
            high = s;
    }
    if (!low || !high)
        GTEST_SKIP() << "needs screens of ratio 1 and 2";
    testpal::install();
    QWidget window;
    window.setScreen(low);
    window.setGeometry(QRect(low->geometry().topLeft() + QPoint(20, 20), QSize(500, 120)));
    isButton::Design design = isButton::Design::withLook(isButton::DarkLook);
    design.Caption = QStringLiteral("Accetto");
    auto* b = new isButton(design, &window, QStringLiteral("cmdTest"));
    b->setGeometry(5, 5, 140, 30);
    auto* c = new Caption({.Caption = QStringLiteral("AVVISO ALL'UTENTE"),
                           .Font = ui::programFont(QStringLiteral("Calibri"), 12, true),
                           .BackColor = rgb(53, 108, 132)},
                          &window, QStringLiteral("capTitle"));
    c->setGeometry(5, 50, 400, 32);
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(b->devicePixelRatioF(), 1);
    ASSERT_EQ(b->surface().devicePixelRatio(), 1);

    window.setScreen(high);
    window.move(high->geometry().topLeft() + QPoint(20, 20));
    QApplication::processEvents();
    ASSERT_EQ(b->devicePixelRatioF(), 2);
    for (QWidget* w : {static_cast<QWidget*>(b), static_cast<QWidget*>(c)}) {
        const QImage img = shown(w);
        ASSERT_EQ(img.size(), w->size() * 2) << w->objectName().toStdString();
        EXPECT_GT(differing(img, coarse(img)), 20) << w->objectName().toStdString() << ": drawn at the old ratio";
    }
}

} // namespace

// The main window's launchers at a fractional ratio (1.25, 1.5: tests of their own): the black
// panel shows right up to each launcher's shadow, with no line of its grey face beyond it.
TEST(FractionalRatio, LaunchersShowNoFaceBeyondTheirShadow)
{
    testpal::install();
    QWidget window;
    window.resize(484, 267);
    window.show();
    QApplication::processEvents();
    const qreal ratio = window.devicePixelRatioF();
    if (ratio == std::floor(ratio))
        GTEST_SKIP() << "run with QT_SCALE_FACTOR=1.25 or 1.5";
    // The panel and the launchers where the main window places them.
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 21, 484, 246);
    panel->setAutoFillBackground(true);
    QPalette black = panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel->setPalette(black);
    isButton::Design design = isButton::Design::withLook(isButton::DarkLook);
    design.Caption = QStringLiteral("Frequenza");
    std::vector<isButton*> launchers;
    for (const int top : {7, 56, 105})
        for (const int left : {7, 126, 245, 364}) {
            launchers.push_back(new isButton(design, panel, QStringLiteral("cmdLaunch")));
            launchers.back()->setGeometry(left, top, 113, 43);
        }
    panel->show();
    const QImage img = shown(&window);
    const QRgb face = ui::toQRgb(isButton::DarkLook.BackColor) | 0xFF000000u;
    auto dev = [ratio](int v) { return ui::deviceCoord(v, ratio); };
    for (isButton* b : launchers) {
        const QRect r(b->mapTo(&window, QPoint(0, 0)), b->size());
        const QString where = QStringLiteral("launcher at %1,%2").arg(r.x()).arg(r.y());
        // The shadow's device pixels and the two beyond it, along the straight part of each side.
        int seen = 0;
        for (int x = dev(r.right()); x <= dev(r.right() + 1) + 1; ++x)
            for (int y = dev(r.top() + 4); y < dev(r.bottom() - 4); ++y, ++seen)
                ASSERT_NE(img.pixel(x, y) | 0xFF000000u, face) << where.toStdString() << ", right, device " << x << "," << y;
        for (int y = dev(r.bottom()); y <= dev(r.bottom() + 1) + 1; ++y)
            for (int x = dev(r.left() + 4); x < dev(r.right() - 4); ++x, ++seen)
                ASSERT_NE(img.pixel(x, y) | 0xFF000000u, face) << where.toStdString() << ", bottom, device " << x << "," << y;
        EXPECT_GT(seen, 300);
    }
}

// Text at a fractional ratio (1.25, 1.5: tests of their own) keeps the font's own advances: each
// letter's right edge, found by drawing the text up to it, lies within a device pixel and a half
// of that letter drawn alone and moved by the advance of the text before it. Both ways of drawing
// text: a caption's printed text and a button's single line, whose drawn line may be wider than
// the measured one and still shows whole.
TEST(FractionalRatio, LettersFollowTheFontsAdvances)
{
    testpal::install();
    QWidget window;
    window.resize(300, 40);
    window.show();
    QApplication::processEvents();
    const qreal ratio = window.devicePixelRatioF();
    if (ratio == std::floor(ratio))
        GTEST_SKIP() << "run with QT_SCALE_FACTOR=1.25 or 1.5";
    auto* c = new Caption({.Caption = QString(),
                           .BackColor = rgb(255, 255, 255),
                           .CaptionINColor = rgb(0, 0, 0),
                           .CaptionOutlined = false,
                           .CaptionShadowed = false},
                          &window, QStringLiteral("capDate"));
    c->setGeometry(4, 4, 280, 22);
    c->show();
    // The drawn text's device pixels.
    const auto caption = [c](const QFont& font, const QString& text) {
        c->setFont(font);
        c->setCaption(text);
        return shown(c);
    };
    const auto line = [ratio](const QFont& font, const QString& text) {
        QImage canvas = ui::makeCanvas(280, 22, ratio);
        ui::drawText(canvas, font, text, {4, 0, 276, 22}, ui::TextFlag::SingleLine | ui::TextFlag::VCenter, 0);
        return canvas;
    };
    struct Case {
        const char* what;
        std::function<QImage(const QFont&, const QString&)> draw;
        QFont font;
        QString text;
    };
    const Case cases[] = {
        {"caption", caption, ui::programFont(QStringLiteral("Verdana"), 8, true), QStringLiteral("Date estrazioni")},
        {"caption", caption, ui::programFont(QStringLiteral("Verdana"), 8, true), QStringLiteral("Parametri I.A.")},
        {"line", line, ui::programFont(QStringLiteral("Verdana"), 9, false), QStringLiteral("AVVISO ALL'UTENTE")},
    };
    for (const Case& t : cases) {
        // The right edge of the ink, in device pixels.
        auto rightEdge = [&t](const QString& text) {
            const QImage img = t.draw(t.font, text);
            int right = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = right + 1; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        right = x;
            return right;
        };
        QFont unhinted(t.font);
        unhinted.setHintingPreference(QFont::PreferNoHinting);
        const QImage device = ui::makeCanvas(1, 1);
        const QFontMetricsF advances(unhinted, &device);
        for (qsizetype k = 1; k <= t.text.size(); ++k) {
            if (t.text[k - 1] == u' ')
                continue;
            const double expected = rightEdge(t.text[k - 1]) + advances.horizontalAdvance(t.text.left(k - 1)) * ratio;
            EXPECT_NEAR(rightEdge(t.text.left(k)), expected, 1.5)
                << t.what << " " << t.text.left(k).toStdString() << " at ratio " << ratio;
        }
    }
}
