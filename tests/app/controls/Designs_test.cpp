// The designs windows fill: the stored names they become, and the check that fails a test on a
// stored name the control never reads.
#include "ControlsTestKit.h"
#include "controls/Caption.h"
#include "ui/look/Fonts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Checks both ends of the path from a filled design to a control. A design's bag() has to give the
// expected stored names, values and order, which expectStored compares without building a control.
// A control built from a bag then has to read the names in it, which expectEveryNameRead judges
// from the reads recorded in that same bag. The first test provokes that second check with
// misspelt names, so that the tests relying on it are known to be able to fail.
ui::Picture icon(QColor c)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; filling it makes two pictures of one colour alike in
    // content.
    img.fill(c);
    return ui::Picture::icon(img);
}

// The stored names and values of `bag`, in order, against the expected ones. Reads a copy, so
// that what the control read stays apart.
void expectStored(ui::PropertyBag bag, const QList<QPair<QString, QVariant>>& expected)
{
    // Collects the expected names in list order, for the comparison after the loop.
    QStringList names;
    for (const auto& [name, value] : expected) {
        names << name;
        const QVariant got = bag.read(name);
        // The expected value's type picks the comparison. Pictures need their own, since a type
        // without a string conversion gives an empty text on both sides and would match anything.
        // The rest compare as text: 8 matches a stored 8 whether signed or unsigned, but true
        // gives "true" and does not match a stored 1.
        if (value.typeId() == qMetaTypeId<ui::Picture>())
            EXPECT_EQ(got.value<ui::Picture>(), value.value<ui::Picture>()) << name.toStdString();
        else if (value.typeId() == QMetaType::QFont)
            EXPECT_EQ(got.value<QFont>(), value.value<QFont>()) << name.toStdString();
        else
            EXPECT_EQ(got.toString(), value.toString()) << name.toStdString();
    }
    // The loop looks values up by name, so only this line notices an extra name or a changed
    // order.
    EXPECT_EQ(bag.names(), names);
}

TEST(ControlDesigns, AStoredNameNothingReadsFailsTheTest)
{
    Host host;
    // The property's own spelling is not the stored one ("USeCustomColors"): it would give the
    // default without a word.
    EXPECT_NONFATAL_FAILURE(host.storedButton(ui::PropertyBag{{QStringLiteral("UseCustomColors"), true}}, 80, 25),
                            "UseCustomColors");
    // "Caption" is spelt as stored; the label's alignment is stored as "CaptionAligmend", so the
    // correct English spelling here is the one left unread.
    const ui::PropertyBag label{{QStringLiteral("Caption"), QStringLiteral("Ruota")},
                                {QStringLiteral("CaptionAlignment"), 1}};
    new Caption(label, host.window.get());
    // The macro wants exactly one non-fatal failure containing this text. Several unread names
    // would still be one failure, as they are joined into one message.
    EXPECT_NONFATAL_FAILURE(expectEveryNameRead(label), "CaptionAlignment");
}

// The button reads every one of them: ButtonProperties.RoundTripOfEveryName.
TEST(ControlDesigns, AButtonDesignBecomesTheStoredNames)
{
    const isButton::Design design = everyButtonValue();
    // Some stored spellings differ from the field names and must stay as they are: NonThemeStyle
    // becomes "iNonThemeStyle", RightToLeft becomes "bRTLText".
    expectStored(design.bag(), {{"Icon", QVariant::fromValue(*design.Icon)},
                                {"Style", 8},
                                {"Caption", QStringLiteral("&Cerca")},
                                {"IconSize", 24},
                                {"IconAlign", 2},
                                {"CaptionAlign", 4},
                                {"iNonThemeStyle", 7},
                                {"Enabled", false},
                                {"ShowFocus", true},
                                {"USeCustomColors", true},
                                {"BackColor", 0x404040u},
                                {"HighlightColor", 0x808080u},
                                {"FontColor", 0xC0C0C0u},
                                {"FontHighlightColor", 0xFFFFFFu},
                                {"ToolTipText", QStringLiteral("Avvia")},
                                {"Tooltiptitle", QStringLiteral("Ricerca")},
                                {"ToolTipIcon", 3},
                                {"ToolTipType", 0},
                                {"ttBackColor", 0x00FFFFu},
                                {"ttForeColor", 0x000080u},
                                {"Font", *design.Font},
                                {"ButtonType", 1},
                                {"Value", true},
                                {"MaskColor", 0x00FF00u},
                                {"UseMaskColor", true},
                                {"MousePointer", 11},
                                {"RoundedBordersByTheme", false},
                                {"bRTLText", 5}});
}

TEST(ControlDesigns, ALabelDesignBecomesTheStoredNamesTheLabelReads)
{
    const QFont font = ui::programFont(QStringLiteral("Arial"), 9, true);
    // Designated initializers must follow the order in which the fields are declared. The paired
    // colours and the two pictures differ, so a swap of start and end, or of mouse icon and
    // caption picture, shows up.
    const Caption::Design design{.Caption = QStringLiteral("Ruota"),
                                 .Borders = 3,
                                 .Transparent = false,
                                 .AutoSize = true,
                                 .Font = font,
                                 .BackColor = 0xC88520,
                                 .CaptionINColor = 0x0000FF,
                                 .CaptionOUTColor = 0x00FF00,
                                 .CaptionTransparent = true,
                                 .CaptionOutlined = false,
                                 .DisplayVertikal = true,
                                 .DisplayType = 3,
                                 .MouseIcon = icon(Qt::green),
                                 .MousePointer = 11,
                                 .CaptionGradientStart = 0x111111,
                                 .CaptionGradientEnds = 0x222222,
                                 .CaptionGradientchangeColor = true,
                                 .CaptionGradientTyp = 1,
                                 .Enabled = false,
                                 .CaptionAligmend = 2,
                                 .CaptionShadowed = false,
                                 .CaptionPicture = icon(Qt::red)};
    // Kept in a variable because the label and the last check must share one bag: a second call to
    // bag() would give one that no control has read.
    const ui::PropertyBag bag = design.bag();
    expectStored(bag, {{"Caption", QStringLiteral("Ruota")},
                       {"Borders", 3},
                       {"Transparent", false},
                       {"AutoSize", true},
                       {"Font", font},
                       {"BackColor", 0xC88520u},
                       {"CaptionINColor", 0x0000FFu},
                       {"CaptionOUTColor", 0x00FF00u},
                       {"CaptionTransparent", true},
                       {"CaptionOutlined", false},
                       {"DisplayVertikal", true},
                       {"DisplayType", 3},
                       {"MouseIcon", QVariant::fromValue(icon(Qt::green))},
                       {"MousePointer", 11},
                       {"CaptionGradientStart", 0x111111u},
                       {"CaptionGradientEnds", 0x222222u},
                       {"CaptionGradientchangeColor", true},
                       {"CaptionGradientTyp", 1},
                       {"Enabled", false},
                       {"CaptionAligmend", 2},
                       {"CaptionShadowed", false},
                       {"CaptionPicture", QVariant::fromValue(icon(Qt::red))}});
    Host host;
    new Caption(bag, host.window.get());
    // Catches a name misspelt alike in the design and in the list above: that comparison would
    // pass, but the label would leave the name unread.
    expectEveryNameRead(bag);
}

} // namespace
