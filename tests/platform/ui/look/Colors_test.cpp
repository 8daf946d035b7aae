#include "TestPalette.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/look/Twips.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace ui;

class ColorsTest : public ::testing::Test {
protected:
    void SetUp() override { testpal::install(); }
};

TEST_F(ColorsTest, PlainColoursPassThroughAndSystemColoursComeFromThePalette)
{
    EXPECT_EQ(resolveColor(0x00C88520u), 0x00C88520u);
    EXPECT_EQ(resolveColor(systemColor(SysColor::BtnFace)), testpal::kFace);
    EXPECT_EQ(resolveColor(0x8000000Fu), testpal::kFace);
    EXPECT_EQ(resolveColor(systemColor(SysColor::BtnShadow)), testpal::kShadow);
    EXPECT_EQ(resolveColor(systemColor(SysColor::DkShadow3D)), testpal::kDkShadow);
    EXPECT_EQ(resolveColor(systemColor(SysColor::BtnHighlight)), testpal::kHighlight3D);
    EXPECT_EQ(resolveColor(systemColor(SysColor::Light3D)), testpal::kLight3D);
    EXPECT_EQ(resolveColor(systemColor(SysColor::GrayText)), testpal::kGrayText);
    EXPECT_EQ(resolveColor(systemColor(SysColor::InfoBk)), testpal::kInfoBk);
    EXPECT_EQ(resolveColor(systemColor(SysColor::Window)), testpal::kWindow);
}

// The grey text reads as text on the button face whatever the palette's disabled text is: a faint
// one (Qt's own) is darkened, a light one of a dark scheme lightened, each as little as needed.
TEST_F(ColorsTest, GreyTextReadsAsTextOnTheButtonFace)
{
    struct Case {
        QColor disabledText, face;
    };
    const Case cases[] = {{QColor(0xBE, 0xBE, 0xBE), QColor(0xEF, 0xEF, 0xEF)},
                          {QColor(0x7F, 0x7F, 0x7F), QColor(0x35, 0x35, 0x35)}};
    for (const Case& c : cases) {
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Disabled, QPalette::Text, c.disabledText);
        p.setColor(QPalette::All, QPalette::Button, c.face);
        QApplication::setPalette(p);
        const QColor grey = toQColor(resolveColor(systemColor(SysColor::GrayText)));
        SCOPED_TRACE(c.disabledText.name().toStdString() + " on " + c.face.name().toStdString() + " -> " + grey.name().toStdString());
        EXPECT_GE(contrastRatio(grey, c.face), kTextContrast);
        EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue());
        // As little as needed: a step back towards the palette's grey no longer reads.
        const int back = grey.red() + (grey.red() < c.disabledText.red() ? 3 : -3);
        EXPECT_LT(contrastRatio(QColor(back, back, back), c.face), kTextContrast);
    }
}

TEST_F(ColorsTest, SystemColoursAreReadAtTheMomentOfUse)
{
    const Color before = resolveColor(0x8000000Fu);
    QPalette p = QApplication::palette();
    p.setColor(QPalette::All, QPalette::Button, QColor(1, 2, 3));
    QApplication::setPalette(p);
    EXPECT_EQ(resolveColor(0x8000000Fu), rgb(1, 2, 3));
    EXPECT_NE(before, rgb(1, 2, 3));
}

TEST_F(ColorsTest, UntranslatableValuesGiveMinusOne)
{
    EXPECT_EQ(resolveColor(0x80000000u + 31), kInvalidColor);
    EXPECT_EQ(resolveColor(0x80001234u), kInvalidColor);
    EXPECT_EQ(resolveColor(0x01000005u), kInvalidColor);
    EXPECT_EQ(int(kInvalidColor), -1);
}

TEST(ColorArithmetic, ShiftClampsEachChannel)
{
    EXPECT_EQ(shiftColor(rgb(250, 10, 128), 21), rgb(255, 31, 149));
    EXPECT_EQ(shiftColor(rgb(250, 10, 128), -21), rgb(229, 0, 107));
    // Applied one after the other: (c + 21) + 15 is not c + 36 where a channel saturates.
    EXPECT_EQ(shiftColor(shiftColor(rgb(240, 0, 0), 21), -15), rgb(240, 6, 6));
    EXPECT_EQ(shiftColor(rgb(240, 0, 0), 6), rgb(246, 6, 6));
}

TEST(ColorArithmetic, LightenUsesIntegerDivision)
{
    EXPECT_EQ(lightenColor(rgb(0, 0, 0), 176), rgb(176, 176, 176));
    EXPECT_EQ(lightenColor(rgb(255, 255, 255), 176), rgb(255, 255, 255));
    EXPECT_EQ(lightenColor(rgb(255, 255, 255), 0), rgb(255, 255, 255));
    // 32 + 100 * 223 / 255 = 32 + 87 (87.45 truncated).
    EXPECT_EQ(lightenColor(rgb(100, 0, 255), 32), rgb(119, 32, 255));
}

TEST(ColorArithmetic, BlendRoundsHalvesToEven)
{
    EXPECT_EQ(blendColors(rgb(1, 1, 1), rgb(2, 2, 2)), rgb(2, 2, 2));
    EXPECT_EQ(blendColors(rgb(2, 2, 2), rgb(3, 3, 3)), rgb(2, 2, 2));
    EXPECT_EQ(blendColors(rgb(0, 255, 10), rgb(255, 0, 20)), rgb(128, 128, 15));
}

TEST(ColorArithmetic, ChannelsOfBbggrr)
{
    const Color c = 0x00C88520u;
    EXPECT_EQ(red(c), 0x20);
    EXPECT_EQ(green(c), 0x85);
    EXPECT_EQ(blue(c), 0xC8);
    EXPECT_EQ(toQColor(c), QColor(0x20, 0x85, 0xC8));
    EXPECT_EQ(fromQColor(QColor(0x20, 0x85, 0xC8)), c);
}

TEST(Twips, FifteenToAPixelRoundedHalfToEven)
{
    EXPECT_EQ(pixelsToTwips(20), 300);
    EXPECT_EQ(twipsToPixels(300), 20);
    EXPECT_EQ(twipsToPixels(22.5), 2);  // 1.5 -> 2
    EXPECT_EQ(twipsToPixels(37.5), 2);  // 2.5 -> 2
    EXPECT_EQ(twipsToPixels(52.5), 4);  // 3.5 -> 4
}

TEST(Fonts, MissingFamiliesUseTheInstalledSubstitute)
{
    // The families the designs name, each drawn by its stand-in: the same widths where Debian
    // packages a family with them.
    const struct {
        const char* family;
        const char* standIn;
    } cases[] = {{"Verdana", "DejaVu Sans"},          {"Arial", "Liberation Sans"},
                 {"MS Sans Serif", "Liberation Sans"}, {"@Arial Unicode MS", "Liberation Sans"},
                 {"Calibri", "Carlito"},               {"Some Family", "DejaVu Sans"}};
    for (const auto& c : cases) {
        const QString family = QString::fromLatin1(c.family);
        EXPECT_EQ(substituteFamily(family), QString::fromLatin1(c.standIn)) << c.family;
        EXPECT_EQ(QFontInfo(programFont(family, 8.25)).family(), substituteFamily(family)) << c.family;
        EXPECT_EQ(QFontInfo(QFont(family, 8)).family(), substituteFamily(family)) << c.family << ", asked for by name";
    }
    EXPECT_TRUE(programFont(QStringLiteral("Verdana"), 9, true).bold());
    EXPECT_EQ(rasterFont(QFont()).styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

// A colour that stands out from the other is kept; one that does not moves, in lightness alone
// and as little as needed, until it does.
TEST(Legibility, NearestReadableMovesAColourAsLittleAsNeeded)
{
    struct Case {
        QColor colour, other;
        bool kept;
    };
    const Case cases[] = {
        {QColor(0x69, 0xA9, 0xD3), Qt::white, false}, // a pale blue behind white
        {QColor(0x00, 0xC0, 0x00), Qt::white, false}, // a green behind white
        {QColor(0xE9, 0xBB, 0x1F), Qt::white, false}, // a gold behind white
        {QColor(Qt::white), QColor(0xCC, 0xD1, 0xF2), false}, // white on lavender
        {QColor(0x80, 0x80, 0x80), Qt::white, true},
        {QColor(0x20, 0x85, 0xC8), Qt::white, true},
    };
    for (const Case& c : cases) {
        const QColor got = nearestReadable(c.colour, c.other);
        SCOPED_TRACE(c.colour.name().toStdString() + " / " + c.other.name().toStdString() + " -> " + got.name().toStdString());
        EXPECT_GE(contrastRatio(got, c.other), kMinContrast);
        if (c.kept) {
            EXPECT_EQ(got, c.colour);
            continue;
        }
        EXPECT_NE(got, c.colour);
        EXPECT_NEAR(got.hslHueF(), c.colour.hslHueF(), 0.01);
        EXPECT_NEAR(got.hslSaturationF(), c.colour.hslSaturationF(), 0.02);
        // Nearest: a little less of a change does not stand out.
        const float step = got.lightnessF() < c.colour.lightnessF() ? 0.02f : -0.02f;
        const QColor less = QColor::fromHslF(std::max(got.hslHueF(), 0.0f), got.hslSaturationF(), got.lightnessF() + step);
        EXPECT_LT(contrastRatio(less, c.other), kMinContrast);
    }
}
