/*
 * Wraps the platform's style and steps in only for check and radio indicators: their option is
 * copied, its text colour adjusted where needed, and the drawing left to the wrapped style. Every
 * other primitive passes through untouched.
 */
#include "ProgramStyle.h"
#include "Colors.h"
#include "Fonts.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOption>

namespace ui {

namespace {

class ProgramStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        if (pe != PE_IndicatorCheckBox && pe != PE_IndicatorRadioButton && pe != PE_IndicatorItemViewItemCheck) {
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            return;
        }
        // The option is copied as its own type, because a plain QStyleOption copy would lose the
        // fields the wrapped style casts back to read, such as an item's check state.
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(opt)) {
            QStyleOptionViewItem legible(*item);
            makeMarkLegible(legible.palette);
            QProxyStyle::drawPrimitive(pe, &legible, p, w);
        } else if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
            QStyleOptionButton legible(*button);
            makeMarkLegible(legible.palette);
            QProxyStyle::drawPrimitive(pe, &legible, p, w);
        } else {
            QStyleOption legible(*opt);
            makeMarkLegible(legible.palette);
            QProxyStyle::drawPrimitive(pe, &legible, p, w);
        }
    }

private:
    // The mark is drawn from the text colour, a shade darker, on the base colour: a text colour
    // whose mark would not stand out gives way to black or white, whichever stands out more.
    static void makeMarkLegible(QPalette& palette)
    {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor face = palette.color(group, QPalette::Base);
            const QColor text = palette.color(group, QPalette::Text);
            const QColor other = contrastRatio(Qt::black, face) >= contrastRatio(Qt::white, face) ? QColor(Qt::black) : QColor(Qt::white);
            // The darkened colour is what gets measured, but the undarkened one is stored, since
            // the darkening happens at drawing. White text, for example, is judged as a grey of
            // about 212 (255 / 1.2).
            palette.setColor(group, QPalette::Text, contrastRatio(text.darker(120), face) >= kMinContrast ? text : other);
        }
    }
};

} // namespace

void installProgramStyle()
{
    installFontSubstitutions();
    // QApplication takes ownership of the new style; none is made while a ProgramStyle is already
    // current.
    if (!dynamic_cast<ProgramStyle*>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
}

} // namespace ui
