// Renders every style and state of the button and a set of caption labels into one picture
// under the build folder, for a person to look at side by side.
#include "ControlsTestKit.h"
#include "controls/Caption.h"
#include "ui/look/Fonts.h"

#include <QDir>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// The cell leaves room around the button: 110 - 96 = 14 pixels across, which the drawing below
// splits as 7 on each side, and 40 - 27 = 13 under it.
constexpr int kCellW = 110;
constexpr int kCellH = 40;
constexpr int kButtonW = 96;
constexpr int kButtonH = 27;

ui::Picture galleryIcon()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the corners outside the circle have to be cleared
    // before drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setBrush(QColor(200, 40, 40));
    p.setPen(QColor(90, 0, 0));
    p.drawEllipse(1, 1, 13, 13);
    // The painter is ended before the image is handed on, so the icon is made from finished
    // drawing.
    p.end();
    return ui::Picture::icon(img);
}

// Painting a surface ignores the widget's mask, so the mask is applied here as a clip, moved from
// the widget's coordinates to `at`. An empty mask means the widget has none, and the whole surface
// is drawn. Save and restore keep the clip from cutting off what is drawn next.
void blit(QPainter& p, QWidget* w, const QImage& surface, QPoint at)
{
    p.save();
    QRegion clip = w->mask().isEmpty() ? QRegion(surface.rect()) : w->mask();
    p.setClipRegion(clip.translated(at));
    p.drawImage(at, surface);
    p.restore();
}

TEST(Gallery, EveryButtonStyleAndStateAndSomeLabels)
{
    const QStringList states{QStringLiteral("normale"), QStringLiteral("hot"), QStringLiteral("premuto"),
                             QStringLiteral("disabilitato"), QStringLiteral("con focus")};
    // Must match the styles looped over below, 0 to 10: with fewer rows the last buttons would run
    // into the labels.
    const int rows = 11;
    const int labelRows = 2;
    // Comes to 60 + 110 * 5 = 610 by 30 + 40 * 13 + 20 = 570 pixels.
    QImage sheet(60 + kCellW * states.size(), 30 + kCellH * (rows + labelRows) + 20, QImage::Format_RGB32);
    sheet.fill(QColor(236, 233, 216));
    QPainter p(&sheet);
    p.setFont(ui::programFont(QStringLiteral("Verdana"), 8));
    p.setPen(Qt::black);
    for (int s = 0; s < states.size(); ++s)
        p.drawText(QRect(60 + s * kCellW, 5, kCellW, 20), Qt::AlignCenter, states[s]);

    QSet<qint64> distinct;
    for (int style = 0; style <= 10; ++style) {
        p.drawText(QRect(5, 30 + style * kCellH, 50, kButtonH), Qt::AlignVCenter, QStringLiteral("Style %1").arg(style));
        for (int s = 0; s < states.size(); ++s) {
            // A new host for each button, so no focus or pointer state carries over; the surface
            // must be drawn before the host goes at the end of the pass.
            Host host;
            isButton* b = host.button(
                {.Icon = galleryIcon(), .Style = style, .Caption = QStringLiteral("Cerca"), .NonThemeStyle = 8}, kButtonW, kButtonH);
            // The last column, s == 4, falls through to the normal look and differs only by the
            // focus passed to apply().
            const Look look = s == 1 ? Look::Hot : s == 2 ? Look::Pressed : s == 3 ? Look::Disabled : Look::Normal;
            apply(b, look, s == 4);
            blit(p, b, b->surface(), QPoint(60 + s * kCellW + 7, 30 + style * kCellH));
            distinct.insert(b->surface().cacheKey() ^ qint64(qHashBits(b->surface().constBits(), b->surface().sizeInBytes())));
        }
    }

    // Labels: frames 0 to 7 in the first row, effects in the second.
    const int labelTop = 30 + rows * kCellH;
    const QFont labelFont = ui::programFont(QStringLiteral("Arial"), 9, true);
    for (int i = 0; i < 8; ++i) {
        Host host;
        auto* c = new Caption(Caption::Design{.Caption = QStringLiteral("Ruota %1").arg(i),
                                              .Borders = i,
                                              .Font = labelFont,
                                              .BackColor = 0xC88520u,
                                              .CaptionAligmend = 1},
                              host.window.get(), QStringLiteral("lbl"));
        // At 62 wide and a step of 68, the eighth label ends at 5 + 7 * 68 + 62 = 543, inside the
        // 610 of the sheet.
        c->setGeometry(0, 0, 62, 30);
        c->show();
        c->Refresh();
        p.drawImage(QPoint(5 + i * 68, labelTop), c->surface());
    }
    const std::vector<Caption::Design> effects = {
        {.Caption = QStringLiteral("Gradiente"), .CaptionGradientTyp = 2},
        {.Caption = QStringLiteral("Orizzontale"), .CaptionGradientchangeColor = true, .CaptionGradientTyp = 1},
        {.Caption = QStringLiteral("Disabilitato"), .Enabled = false},
        {.Caption = QStringLiteral("Vuoto"), .CaptionTransparent = true},
        {.Caption = QStringLiteral("Icona"), .Borders = 3, .CaptionPicture = galleryIcon()},
    };
    for (size_t i = 0; i < effects.size(); ++i) {
        Host host;
        // A copy, because the list is const and its entries leave out the font and background they
        // share.
        Caption::Design design = effects[i];
        design.Font = labelFont;
        design.BackColor = 0x606060u;
        auto* c = new Caption(design, host.window.get(), QStringLiteral("lbl"));
        c->setGeometry(0, 0, 100, 30);
        c->show();
        c->Refresh();
        p.drawImage(QPoint(5 + int(i) * 106, labelTop + kCellH), c->surface());
    }
    // Painting on the sheet must be over before it is saved.
    p.end();

    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/controls.png");
    // With the old picture gone, the one read back can only come from this run. The result is
    // ignored, as the first run has nothing to remove.
    QFile::remove(file);
    ASSERT_TRUE(sheet.save(file));
    const QImage back(file);
    // A file that fails to load gives a null image of size 0 by 0, so this catches an unreadable
    // picture too.
    EXPECT_EQ(back.size(), sheet.size());
    // Nearly every style and state looks different from the others.
    EXPECT_GT(distinct.size(), 45);
}

} // namespace
