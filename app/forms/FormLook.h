#pragma once
#include "ProgramPictures.h"
#include "ui/look/Colors.h"

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

class Caption;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;
class isButton;

// The look of the program's own windows, whose designs are given in twips: geometry, colours,
// the builders of their controls and the title line.
namespace FormLook {

// The windows' colours (0x00BBGGRR).
// The blue of the strips and panels that captions, check boxes and option buttons sit on.
inline constexpr ui::Color kStripColour = 0xC88520;
// The dark grey of the panels and bars that hold the buttons.
inline constexpr ui::Color kDarkColour = 0x404040;
// The bar between a window's panes.
inline constexpr ui::Color kBarColour = 0x54B3EB;

int px(double twips);
QRect twipRect(int left, int top, int width, int height);
// The widget fills its background with one colour.
void setBackground(QWidget* w, const QColor& colour);
// Background and text colour of a widget.
void setColours(QWidget* w, ui::Color back, ui::Color text);
// A window of fixed size (twips) with its caption, the program icon and a solid background.
void setUp(QWidget* form, const QString& caption, int widthTwips, int heightTwips, const QColor& background);
// A window that opens maximised: its normal size, the one its restore button brings back, is its
// design's size (twips; no larger than its frame lets it be within the screen's work area), centred
// on the screen. Call it before the window is first shown.
void openMaximised(QWidget* form, int widthTwips, int heightTwips);
// Where a window of `design` size stands in its normal state: its client rectangle, no larger than
// its `frame` lets it be within the work area `area`, the frame centred on it.
QRect normalGeometry(const QRect& area, const QSize& design, const QMargins& frame);
// The frame a window manager puts around a window: the window's own once shown, else that of a
// shown window of the program of the same kind, else the style's title bar and border.
QMargins frameMargins(const QWidget* window);
// Widens a window, within the screen, so that its title bar shows its caption whole.
void fitTitle(QWidget* window);

// A caption of the windows' strips and panels: bold "Verdana" (8 unless given), white (unless
// given); placed at `place` (pixels) when given. Given a `back`, the caption is a box of that
// colour; without one it lets its strip show through.
Caption* caption(QWidget* host, const QString& name, const QString& text, std::optional<ui::Color> back = {},
                 double points = 8, ui::Color textColour = 0xFFFFFF);
Caption* caption(QWidget* host, const QString& name, const QString& text, const QRect& place,
                 std::optional<ui::Color> back = {}, double points = 8, ui::Color textColour = 0xFFFFFF);
// A button with its caption, the look left to StyleButtons.
isButton* button(QWidget* host, const QString& name, const QString& text);
isButton* button(QWidget* host, const QString& name, const QString& text, const QRect& place);
// An icon button with the program's picture of `kind`, placed at `place` (pixels). Without a tip
// a screen reader names it after what the picture does ("Elimina", "Guida").
isButton* iconButton(QWidget* host, const QString& name, ProgramPictures::Kind kind, const QRect& place,
                     const QString& tip = {});
// A panel of the windows' layouts, filled with one colour.
QWidget* panel(QWidget* host, const QString& name, ui::Color back);
// The plain controls of the windows, placed at `place` (pixels); a tip only when given. A check
// box's text too long for one line wraps over the lines its box has room for.
QLineEdit* textBox(QWidget* host, const QString& name, const QRect& place, const QString& tip = {});
QCheckBox* checkBox(QWidget* host, const QString& name, const QString& text, const QRect& place,
                    const QString& tip = {});
// Whether the control goes on with a text too long for one line on the lines below.
bool wrapsText(const QWidget* control);
// A drop-down list that takes no typing.
QComboBox* dropDown(QWidget* host, const QString& name, const QRect& place);
// A field and the design's labels beside it (object names of captions, plain labels or the check
// box that leads it, read in order); a field with no label of its own, a grid, say, takes `name` instead.
struct FieldLabels {
    QString field;
    QStringList labels;
    QString name = {};
};
// Names the fields of `window` for assistive technologies after the labels the design puts
// beside them: their texts without a closing colon, then a check box's own text ("Input" and
// "1°" read "Input 1°"); a name follows its labels' changes. Every other control that takes the
// focus and has no name of its own is named by its tooltip.
void nameFields(QWidget* window, const QList<FieldLabels>& fields);
// Writes `text` to a one-line label in the label's design font (its font at the first call),
// made smaller, as little as needed, when its stand-in draws the text wider than the label.
void setFittedCaption(Caption* label, const QString& text);
// Writes the main window's title line, found by its name: a window may not know the main window.
void setTitleLine(const QString& text);
// The title line reads `title` whenever `window` becomes the active window.
void showTitleWhenActive(QWidget* window, const QString& title);

// The hourglass for the life of the object, whatever way the work ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace FormLook
