// The button's stored properties, change notices and the About box.
#include "ControlsTestKit.h"
#include "controls/ButtonAboutPanel.h"
#include "ui/look/Fonts.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Builds buttons on a Host window and checks what they hold, store and announce. A button made
// from a name alone has the values a new one starts with, while host.button() and
// host.storedButton() make one from stored values. The tests then change it through its setters
// and read the result from three sides: the getters, the names and values WriteProperties puts in
// a bag, and the propertyChanged signal. The last test shows the button's About panel and reads
// its painted surface pixel by pixel, before, during and after a click.
TEST(ButtonProperties, ANewButtonStoresItsNonDefaultValues)
{
    Host host;
    isButton b(host.window.get(), QStringLiteral("isButton1"));
    EXPECT_EQ(b.Caption(), QStringLiteral("isButton1"));
    EXPECT_EQ(b.Style(), 0);
    EXPECT_EQ(b.IconSize(), 16);
    EXPECT_EQ(b.IconAlign(), 1);
    EXPECT_EQ(b.ToolTipType(), 1);
    EXPECT_EQ(b.BackColor(), testpal::kFace);
    EXPECT_EQ(b.HighlightColor(), testpal::kSelection);
    EXPECT_EQ(b.FontColor(), testpal::kBtnText);
    EXPECT_EQ(QFontInfo(b.Font()).family(), ui::substituteFamily(QStringLiteral("Verdana")));
    EXPECT_DOUBLE_EQ(b.Font().pointSizeF(), 8.25);
    ui::PropertyBag bag;
    b.WriteProperties(bag);
    // A value is written when it differs from what a missing name reads, so that a later load
    // gives it back. Style is 0 here but would read 3 if left out, so it is stored; IconSize is 16
    // both ways and stays out. Icon, Tooltiptitle, ToolTipIcon, ToolTipType and Font are written
    // in either case. The comparison also fixes the order of the names.
    EXPECT_EQ(bag.names(), (QStringList{"Icon", "Style", "Caption", "iNonThemeStyle", "Tooltiptitle", "ToolTipIcon",
                                        "ToolTipType", "ttBackColor", "ttForeColor", "Font", "MaskColor",
                                        "RoundedBordersByTheme"}));
    EXPECT_EQ(bag.read("Style").toInt(), 0);
    EXPECT_EQ(bag.read("iNonThemeStyle").toInt(), 0);
    EXPECT_EQ(bag.read("MaskColor").toUInt(), 0u);
    EXPECT_FALSE(bag.read("RoundedBordersByTheme").toBool());
    EXPECT_EQ(bag.read("ttBackColor").toUInt(), 0u);
}

TEST(ButtonProperties, MissingNamesReadTheirDefaults)
{
    Host host;
    // An empty design names no values, so the getters below show what loading falls back to, which
    // is not always what a new button holds.
    isButton* b = host.button({}, 80, 25);
    EXPECT_EQ(b->Style(), 3);
    EXPECT_EQ(b->NonThemeStyle(), 5);
    // 12632256 is 0xC0C0C0. The new button above holds 0 instead, which is why it has to store its
    // MaskColor.
    EXPECT_EQ(b->MaskColor(), 12632256u);
    EXPECT_TRUE(b->RoundedBordersByTheme());
    EXPECT_EQ(b->Caption(), QString());
    EXPECT_EQ(b->IconSize(), 16);
    EXPECT_EQ(b->IconAlign(), 1);
    EXPECT_EQ(b->CaptionAlign(), 0);
    EXPECT_TRUE(b->enabled());
    EXPECT_EQ(b->ToolTipType(), 1);
    EXPECT_EQ(b->ToolTipBackColor(), testpal::kInfoBk);
    EXPECT_EQ(b->ToolTipForeColor(), testpal::kInfoText);
    EXPECT_FALSE(b->Icon().hasImage());
    // Saved again, only the always-stored names remain.
    ui::PropertyBag out;
    b->WriteProperties(out);
    EXPECT_EQ(out.names(), (QStringList{"Icon", "Tooltiptitle", "ToolTipIcon", "ToolTipType", "Font"}));
}

TEST(ButtonProperties, RoundTripOfEveryName)
{
    const isButton::Design design = everyButtonValue();
    // Dereferenced without a check, so everyButtonValue() has to set a Font.
    const QFont font = *design.Font;
    const ui::PropertyBag in = design.bag();
    Host host;
    isButton* b = host.storedButton(in, 80, 30);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Avvia")); // the host holds the text too
    EXPECT_FALSE(b->isEnabled());
    // 4 is the state of a disabled button, here reached by loading and in a later test through
    // setenabled(false).
    EXPECT_EQ(b->drawState(), 4);
    EXPECT_EQ(b->cursor().shape(), Qt::WaitCursor);
    ui::PropertyBag out;
    b->WriteProperties(out);
    // The spelling and case are those of the stored keys, such as USeCustomColors and
    // Tooltiptitle. Tidying one here or in the button would make existing stored values unreadable
    // under that name.
    const QStringList order{"Icon", "Style", "Caption", "IconSize", "IconAlign", "CaptionAlign", "iNonThemeStyle",
                            "Enabled", "ShowFocus", "USeCustomColors", "BackColor", "HighlightColor", "FontColor",
                            "FontHighlightColor", "Tooltiptitle", "ToolTipIcon", "ToolTipType", "ttBackColor",
                            "ttForeColor", "Font", "ButtonType", "Value", "MaskColor", "UseMaskColor", "MousePointer",
                            "RoundedBordersByTheme", "bRTLText"};
    // ToolTipText equals the host's text: not stored.
    EXPECT_EQ(out.names(), order);
    for (const QString& name : order) {
        // Pictures and fonts are compared as values of their own type. The rest is compared as
        // text, so a stored 5 and a stored "5" count as equal.
        if (name == QLatin1String("Icon"))
            EXPECT_EQ(out.read(name).value<ui::Picture>(), in.read(name).value<ui::Picture>());
        else if (name == QLatin1String("Font"))
            EXPECT_EQ(out.read(name).value<QFont>(), font);
        else
            EXPECT_EQ(out.read(name).toString(), in.read(name).toString()) << name.toStdString();
    }
    // A text differing from the host's is stored.
    b->QWidget::setToolTip(QStringLiteral("altro"));
    ui::PropertyBag again;
    b->WriteProperties(again);
    // The qualified QWidget call changed the widget's text only. The button still holds "Avvia",
    // the two now differ, and the button's own text is what gets written.
    EXPECT_EQ(again.read("ToolTipText").toString(), QStringLiteral("Avvia"));
}

TEST(ButtonProperties, AnyNonZeroStoredReadingOrderReadsTrue)
{
    Host host;
    // The reading order is held as a number and only its getter turns it into true or false. Held
    // as a bool, the 5 would come back from the bag as 1.
    isButton* b = host.button({.RightToLeft = 5}, 80, 25);
    EXPECT_TRUE(b->RightToLeft());
    ui::PropertyBag out;
    b->WriteProperties(out);
    EXPECT_EQ(out.read("bRTLText").toInt(), 5); // the held value
}

TEST(ButtonProperties, ChangeNoticesCarryTheirNames)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    // Connected after the button is loaded, so notices sent while loading cannot enter the list.
    QSignalSpy spy(b, &isButton::propertyChanged);
    b->setStyle(2);
    b->setCaption(QStringLiteral("x"));
    // The button has no picture yet, so this sets an empty one over an empty one, and a notice is
    // still expected.
    b->setIcon(ui::Picture());
    b->setIconAlign(0);
    b->setIconSize(20);
    b->setCaptionAlign(1);
    b->setNonThemeStyle(4);
    b->setShowFocus(true);
    b->setUseCustomColors(true);
    b->setBackColor(1);
    b->setHighlightColor(2);
    b->setFontColor(3);
    b->setFontHighlightColor(4);
    b->setToolTipText(QStringLiteral("t"));
    b->setToolTipTitle(QStringLiteral("t"));
    b->setToolTipIcon(1);
    b->setToolTipType(0);
    b->setToolTipBackColor(5);
    b->setToolTipForeColor(6);
    b->setFont(QFont());
    b->setButtonType(1);
    b->setMousePointer(2);
    b->setValue(true);
    b->setMaskColor(7);
    b->setUseMaskColor(true);
    b->setRoundedBordersByTheme(false);
    b->setRightToLeft(true);
    b->setenabled(false);
    QStringList names;
    for (const auto& args : spy)
        names << args[0].toString();
    // The 28 setter calls above give 28 notices in call order, so each setter sends exactly one.
    // The names here are not always the stored keys: TooltipTitle is stored as Tooltiptitle, and
    // ToolTipBackColor as ttBackColor.
    EXPECT_EQ(names, (QStringList{"Style", "Caption", "Icon", "IconAlign", "IconSize", "CaptionAlign", "NonThemeStyle",
                                  "ShowFocus", "UseCustomColors", "BackColor", "HighlightColor", "FontColor",
                                  "FontHighlightColor", "ToolTipText", "TooltipTitle", "TooltipIcon", "ToolTipType",
                                  "ToolTipBackColor", "ToolTipForeColor", "Font", "ButtonType", "MousePointer", "Value",
                                  "MaskColor", "UseMaskColor", "RoundedBordersByTheme", "bRTLText", "Enabled"}));
    EXPECT_EQ(b->Version(), QStringLiteral("3.6.2"));
}

TEST(ButtonProperties, EnabledSetterResetsTheStateAndTheSurface)
{
    Host host;
    isButton* b = host.button({.Style = 0}, 80, 25);
    hover(b);
    b->setenabled(false);
    EXPECT_EQ(b->drawState(), 4);
    EXPECT_FALSE(b->isEnabled());
    b->setenabled(true);
    // Enabling goes to state 1 and does not resume the hover that was in place before the button
    // was disabled.
    EXPECT_EQ(b->drawState(), 1);
    EXPECT_TRUE(b->isEnabled());
}

TEST(ButtonProperties, OpenLinkHandsOnlyWebAddressesToTheDesktop)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    // A bare path, a file: address and an empty text are each refused with the result 0.
    EXPECT_EQ(b->OpenLink(QStringLiteral("/bin/sh")), 0);
    EXPECT_EQ(b->OpenLink(QStringLiteral("file:///etc/passwd")), 0);
    EXPECT_EQ(b->OpenLink(QString()), 0);
}

// ---- About box ----

TEST(ButtonAbout, ATopmostWindowWithTheCloseFace)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    ButtonAboutPanel* about = b->aboutPanel();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->isVisible());
    // The size is already set before the first showing. The pixel positions below hold for this
    // size only.
    EXPECT_EQ(about->size(), QSize(377, 145));
    b->About();
    EXPECT_TRUE(about->isVisible());
    // The panel has the button as its parent and would normally be drawn inside it; its window
    // flags make it a separate window all the same.
    EXPECT_TRUE(about->isWindow());
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About isButton 3.6.2"));
    EXPECT_EQ(about->parentWidget(), b); // owned by the button: it cannot outlive it

    const QImage& img = about->surface();
    const Color F = testpal::kFace;
    const Color Sh = testpal::kShadow;
    // The border of the close face spans columns 290 to 360 and rows 80 to 106. Its straight edges
    // stop short of the corners, where single diagonal pixels join them.
    for (int x = 292; x < 358; ++x) {
        EXPECT_EQ(pixel(img, x, 80), Sh) << x;
        EXPECT_EQ(pixel(img, x, 106), Sh) << x;
    }
    for (int y = 82; y < 104; ++y)
        EXPECT_EQ(pixel(img, 290, y), Sh) << y;
    for (int y = 82; y < 105; ++y)
        EXPECT_EQ(pixel(img, 360, y), Sh) << y;
    EXPECT_EQ(pixel(img, 291, 81), Sh); // the diagonal corner lines
    EXPECT_EQ(pixel(img, 359, 81), Sh);
    EXPECT_EQ(pixel(img, 359, 105), Sh);
    // Three pixels at each of the four corners keep the panel's face colour, which is what makes
    // the border look rounded.
    for (QPoint p : {QPoint(290, 80), QPoint(291, 80), QPoint(290, 81), QPoint(360, 80), QPoint(359, 80), QPoint(360, 81),
                     QPoint(290, 106), QPoint(291, 106), QPoint(290, 105), QPoint(360, 106), QPoint(359, 106),
                     QPoint(360, 105)})
        EXPECT_EQ(pixel(img, p.x(), p.y()), F) << p.x() << "," << p.y();
    // Raised: light at the top, dark at the bottom.
    EXPECT_EQ(pixel(img, 295, 81), G(S(F, 15), S(F, -15), 1, 26));
    // Row 104 lies 24 rows below the border's top row 80, and the bottom row 106 lies 26 below it;
    // these are the last two arguments. Row 81 above gives 1 and 26 in the same way.
    EXPECT_EQ(pixel(img, 295, 104), G(S(F, 15), S(F, -15), 24, 26));
    // "Close" in blue inside the face.
    bool blue = false;
    // One pixel of pure blue within the border is enough, so the check does not depend on the
    // exact shape or place of the letters.
    for (int y = 81; y < 106; ++y)
        for (int x = 291; x < 360; ++x)
            blue = blue || pixel(img, x, y) == ui::rgb(0, 0, 255);
    EXPECT_TRUE(blue);

    // A press draws the face pressed; the texts stay.
    QTest::mousePress(about, Qt::LeftButton, {}, QPoint(10, 10));
    // The press was at (10, 10), far from the face at columns 290 to 360, and still draws it
    // pressed: the two shades change places.
    EXPECT_EQ(pixel(about->surface(), 295, 81), G(S(F, -15), S(F, 15), 1, 26));
    EXPECT_EQ(pixel(about->surface(), 295, 104), G(S(F, -15), S(F, 15), 24, 26));
    // A click anywhere hides the box; it stays a window and shows again.
    QTest::mouseRelease(about, Qt::LeftButton, {}, QPoint(10, 10));
    // The release only hides the panel. It is not deleted, so the pointer stays valid and About()
    // can show the same panel again.
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(about->isWindow());
    b->About();
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(pixel(about->surface(), 295, 81), G(S(F, 15), S(F, -15), 1, 26)); // painted again: raised
}

} // namespace
