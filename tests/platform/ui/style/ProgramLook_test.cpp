// The start-up look: the windows' style and palette are the program's, whatever the desktop's.
#include "ui/look/Colors.h"
#include "ui/style/ProgramPalette.h"
#include "ui/style/ProgramStyle.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// The widget classes Qt asks a platform theme for palettes of their own.
const char* const kThemedClasses[] = {"QToolButton", "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView",
                                      "QAbstractItemView", "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox",
                                      "QMenu", "QMenuBar", "QTextEdit", "QTextControl", "QLineEdit", "QComboBox"};

// A dark scheme: light text on dark faces, fields and tips.
QPalette darkScheme()
{
    QPalette p(QColor(0xF0F0F0), QColor(0x323232), QColor(0x4B4B4B), QColor(0x212121), QColor(0x262626),
               QColor(0xF0F0F0), QColor(0x4B4B4B), QColor(0x242424), QColor(0x323232));
    p.setColor(QPalette::ToolTipBase, QColor(0x1B1E20));
    p.setColor(QPalette::ToolTipText, QColor(0xFCFCFC));
    return p;
}

bool samePalette(const QPalette& a, const QPalette& b)
{
    for (const QPalette::ColorGroup g : kGroups)
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            if (r != QPalette::NoRole && a.brush(g, QPalette::ColorRole(r)) != b.brush(g, QPalette::ColorRole(r)))
                return false;
    return true;
}

// What a desktop gives a program as it starts, before the start-up look: its own style, its
// dark scheme as the application's palette, the widget classes' and the tooltips'. The program's
// look is put back afterwards.
class DarkDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        const QPalette dark = darkScheme();
        QApplication::setPalette(dark);
        for (const char* c : kThemedClasses)
            QApplication::setPalette(dark, c);
        QToolTip::setPalette(dark);
        ui::installProgramStyle();
    }
    void TearDown() override
    {
        QApplication::setPalette(darkScheme()); // drops what a test left of the desktop's
        ui::installProgramStyle();
    }
};

} // namespace

TEST(ProgramPalette, SetsEveryRoleOfEveryColourGroup)
{
    const QPalette p = ui::programPalette();
    for (const QPalette::ColorGroup g : kGroups)
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            if (r != QPalette::NoRole) {
                EXPECT_TRUE(p.isBrushSet(g, QPalette::ColorRole(r))) << "group " << g << " role " << r;
            }
}

// On a desktop without a palette of its own (as here), Qt gives the windows the light palette of
// Fusion: the program's is the same, to the last bit, so that nothing changes there, except the
// disabled texts, which read at 3:1 on what is behind them.
TEST(ProgramPalette, IsThePaletteOfAPlainDesktopWithReadableDisabledTexts)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette plain = fusion->standardPalette();
    const QPalette p = ui::programPalette();
    const QPalette::ColorRole texts[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
    for (const QPalette::ColorRole text : texts) {
        const QColor c = p.color(QPalette::Disabled, text);
        for (const QPalette::ColorRole back : {QPalette::Window, QPalette::Base, QPalette::Button})
            EXPECT_GE(ui::contrastRatio(c, p.color(QPalette::Disabled, back)), ui::kMinContrast)
                << "role " << text << " on " << back << ": " << c.name().toStdString();
    }
    for (const QPalette::ColorGroup g : kGroups)
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            if (r != QPalette::NoRole && !(g == QPalette::Disabled && std::ranges::count(texts, QPalette::ColorRole(r)))) {
                EXPECT_EQ(p.brush(g, QPalette::ColorRole(r)), plain.brush(g, QPalette::ColorRole(r)))
                    << "group " << g << " role " << r << ": " << p.color(g, QPalette::ColorRole(r)).name().toStdString()
                    << " for " << plain.color(g, QPalette::ColorRole(r)).name().toStdString();
            }
}

TEST_F(DarkDesktop, TheWindowsTakeTheProgramsStyleAndPalette)
{
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    const QPalette program = ui::programPalette();
    EXPECT_TRUE(samePalette(QApplication::palette(), program));
    for (const char* c : kThemedClasses)
        EXPECT_TRUE(samePalette(QApplication::palette(c), program)) << c;
    EXPECT_TRUE(samePalette(QToolTip::palette(), program));
    QLineEdit edit;
    EXPECT_EQ(edit.palette().color(QPalette::Base), program.color(QPalette::Base));
    EXPECT_EQ(edit.palette().color(QPalette::Text), program.color(QPalette::Text));
}

// A desktop names its style to every Qt program it starts (a style plugin of its theme, or the
// one the user chose in a settings tool): run with QT_STYLE_OVERRIDE naming another style (a test
// of its own in CMakeLists.txt); elsewhere it skips. A style with no base of its own takes that one.
TEST(DesktopStyle, TheProgramsStyleIsFusionWhateverStyleTheDesktopNames)
{
    const QString named = qEnvironmentVariable("QT_STYLE_OVERRIDE").toLower();
    if (named.isEmpty() || named == QStringLiteral("fusion"))
        GTEST_SKIP() << "no other style named: run with QT_STYLE_OVERRIDE=Windows";
    ASSERT_EQ(QProxyStyle().baseStyle()->name(), named) << "the named style is not the desktop's";
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style()); // installed at start
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
}

// When the desktop's theme changes, Qt gives the tooltips the theme's palette again and then
// tells the windows: the tooltips take the program's back, and the windows keep it.
TEST_F(DarkDesktop, TheDesktopsThemeChangingLeavesThePalettesAsTheyAre)
{
    QWidget w;
    w.show();
    QToolTip::setPalette(darkScheme());
    QEvent change(QEvent::ThemeChange);
    QApplication::sendEvent(w.windowHandle(), &change);
    EXPECT_TRUE(samePalette(QToolTip::palette(), ui::programPalette()));
    EXPECT_TRUE(samePalette(QApplication::palette(), ui::programPalette()));
}

// A check box or an option button reached by Tab shows a ring that stands out from the coloured
// panel the windows put it on; clicked before any Tab, it shows none.
TEST(ProgramStyle, AControlReachedByTabShowsARingThatStandsOutFromItsPanel)
{
    ui::installProgramStyle();
    for (const QColor panel : {QColor(32, 133, 200), QColor(64, 64, 64), QColor(255, 255, 255)}) {
        SCOPED_TRACE(panel.name().toStdString());
        QWidget window;
        window.resize(300, 80);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, panel);
        pal.setColor(QPalette::WindowText, ui::contrastRatio(Qt::white, panel) > 3 ? Qt::white : Qt::black);
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        auto* first = new QCheckBox(QStringLiteral("Tutte le ruote"), &window);
        first->setGeometry(10, 10, 140, 20);
        auto* check = new QCheckBox(QStringLiteral("Ricerca avanz."), &window);
        check->setGeometry(10, 40, 140, 20);
        auto* option = new QRadioButton(QStringLiteral("Ambo"), &window);
        option->setGeometry(160, 40, 100, 20);
        window.show();
        QApplication::setActiveWindow(&window);
        // The panel's pixels beside the indicator that the focus turned into something else, and
        // their least contrast with the panel.
        auto changed = [&panel](QAbstractButton* b, const QImage& plain, const QImage& marked) {
            QStyleOptionButton o;
            o.initFrom(b);
            const QRect indicator = b->style()->subElementRect(
                qobject_cast<QCheckBox*>(b) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &o, b);
            std::pair<int, double> out{0, 21.0};
            for (int y = 0; y < plain.height(); ++y)
                for (int x = indicator.right() + 1; x < plain.width(); ++x)
                    if (QColor(plain.pixel(x, y)) == panel && marked.pixel(x, y) != plain.pixel(x, y)) {
                        ++out.first;
                        out.second = std::min(out.second, ui::contrastRatio(QColor(marked.pixel(x, y)), panel));
                    }
            return out;
        };
        // Clicked first: no ring.
        const QImage beforeClick = check->grab().toImage();
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, 10));
        ASSERT_TRUE(check->hasFocus());
        EXPECT_EQ(changed(check, beforeClick, check->grab().toImage()).first, 0);
        first->setFocus(Qt::OtherFocusReason);
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(check), static_cast<QAbstractButton*>(option)}) {
            SCOPED_TRACE(b->text().toStdString());
            const QImage plain = b->grab().toImage();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(b->hasFocus());
            const auto [ring, least] = changed(b, plain, b->grab().toImage());
            EXPECT_GE(ring, 40);
            EXPECT_GE(least, ui::kMinContrast);
        }
    }
}
