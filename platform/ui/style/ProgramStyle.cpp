#include "ProgramStyle.h"
#include "Colors.h"
#include "FocusRules.h"
#include "Fonts.h"
#include "ProgramPalette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace ui {

namespace {

// The indicator's colours. Disabled, face and mark are paler, and the mark still stands out
// from the face by more than 3:1.
struct IndicatorColours {
    QColor face, edge, mark;
};

IndicatorColours indicatorColours(const QStyleOption& opt, bool marked)
{
    if (!(opt.state & QStyle::State_Enabled))
        return {QColor(0xE6, 0xE6, 0xE6), QColor(0x8C, 0x8C, 0x8C), QColor(0x6E, 0x6E, 0x6E)};
    IndicatorColours c{Qt::white, QColor(0x40, 0x40, 0x40), QColor(0x1A, 0x1A, 0x1A)};
    if (opt.state & QStyle::State_Sunken)
        c.face = QColor(0xDC, 0xDC, 0xDC);
    if ((opt.state & QStyle::State_HasFocus) && marked)
        c.edge = opt.palette.color(QPalette::Active, QPalette::Highlight).darker(125);
    return c;
}

// A square box; a tick when checked, a bar when partly checked.
void drawCheckIndicator(const QStyleOption& opt, QPainter* p, bool marked)
{
    const IndicatorColours c = indicatorColours(opt, marked);
    const qreal side = std::min(opt.rect.width(), opt.rect.height()) - 1;
    const QRectF box(QPointF(opt.rect.x() + (opt.rect.width() - side) / 2.0, opt.rect.y() + (opt.rect.height() - side) / 2.0), QSizeF(side, side));
    p->setPen(QPen(c.edge, 1));
    p->setBrush(c.face);
    p->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    QPen markPen(c.mark, std::max(1.5, side / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(markPen);
    p->setBrush(Qt::NoBrush);
    auto at = [&](qreal x, qreal y) { return QPointF(box.x() + x * side, box.y() + y * side); };
    if (opt.state & QStyle::State_NoChange) {
        p->drawLine(at(0.25, 0.5), at(0.75, 0.5));
    } else if (opt.state & QStyle::State_On) {
        QPainterPath tick(at(0.22, 0.52));
        tick.lineTo(at(0.42, 0.72));
        tick.lineTo(at(0.78, 0.28));
        p->drawPath(tick);
    }
}

// A round face; a dot when selected.
void drawRadioIndicator(const QStyleOption& opt, QPainter* p, bool marked)
{
    const IndicatorColours c = indicatorColours(opt, marked);
    const qreal diameter = std::min(opt.rect.width(), opt.rect.height()) - 1;
    const QPointF centre = QRectF(opt.rect).center();
    p->setPen(QPen(c.edge, 1));
    p->setBrush(c.face);
    p->drawEllipse(centre, diameter / 2.0 - 0.5, diameter / 2.0 - 0.5);
    if (opt.state & QStyle::State_On) {
        p->setPen(Qt::NoPen);
        p->setBrush(c.mark);
        p->drawEllipse(centre, diameter * 0.24, diameter * 0.24);
    }
}

// A closed ring along the inside of `r`, laid on whole device pixels: those a fill of `r` covers
// (the ones a row's own background takes, so the rows beside it never paint over a side), a
// device pixel wide, or as many as the whole ratio of the screen. The `nth` ring from the edge
// lies that many rings' widths inside it.
void drawRing(QPainter* p, const QRect& r, const QColor& colour, int nth = 0)
{
    const QTransform toDevice = p->deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(colour, 0));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(nth, nth, -1 - nth, -1 - nth));
        p->restore();
        return;
    }
    const QRectF d = toDevice.mapRect(QRectF(r));
    const int side = std::max(1, int(std::floor(std::abs(toDevice.m11()))));
    const int in = nth * side;
    const QRect device(QPoint(qRound(d.left()) + in, qRound(d.top()) + in), QPoint(qRound(d.right()) - 1 - in, qRound(d.bottom()) - 1 - in));
    if (device.isEmpty())
        return;
    const QTransform back = toDevice.inverted();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    for (const QRect band : {QRect(device.left(), device.top(), device.width(), side),
                             QRect(device.left(), device.bottom() - side + 1, device.width(), side),
                             QRect(device.left(), device.top(), side, device.height()),
                             QRect(device.right() - side + 1, device.top(), side, device.height())})
        p->fillRect(back.mapRect(QRectF(band)), colour);
    p->restore();
}

// The mark of a focus taken from the keyboard: a solid ring in black or white, whichever stands
// out more from the background it is drawn on (Fusion's is a faint tint of the highlight).
void drawFocusRing(const QStyleOption& opt, QPainter* p, const QWidget* w)
{
    if (!(opt.state & QStyle::State_Item) && qobject_cast<const QAbstractItemView*>(w)) {
        // Around a whole list or grid: the ring lies on whatever the cells along its edges show,
        // so it is a black and a white ring side by side, the one standing out more from the
        // list's background outside. One of the two stands out from any colour by 4.5:1.
        const QColor outer = blackOrWhiteOn({opt.palette.color(QPalette::Base)});
        drawRing(p, opt.rect, outer);
        drawRing(p, opt.rect, outer == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white), 1);
        return;
    }
    QColor back;
    if (opt.state & QStyle::State_Item) {
        // The current row of a list: the ring lies on the row's fill, the highlight once picked.
        back = opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base);
    } else {
        // What shows behind the control: the first of it and its parents that fills its background.
        const QWidget* filled = w;
        while (filled && !filled->autoFillBackground() && !filled->isWindow())
            filled = filled->parentWidget();
        back = filled ? filled->palette().color(filled->backgroundRole()) : opt.palette.color(QPalette::Window);
        if (const auto* f = qstyleoption_cast<const QStyleOptionFocusRect*>(&opt); f && f->backgroundColor.isValid())
            back = f->backgroundColor;
    }
    drawRing(p, opt.rect, blackOrWhiteOn({back}));
}

// Whether the focus mark shows: by the program's one rule for every control (FocusRules.h). Qt
// draws the current row of a list as if its focus always came from the keyboard, so the flag of
// the option tells nothing there; it stands in only where no control is named.
bool keyboardFocus(const QStyleOption& opt, const QWidget* w)
{
    if (w)
        return focusMarkShows(w);
    return !(opt.state & QStyle::State_Item) && (opt.state & QStyle::State_KeyboardFocusChange);
}

// A drop-down list's ring: along the inside of its frame, on its face (Fusion's own mark is a
// tint of its frame, hardly seen on the windows' coloured panels).
void drawComboRing(const QStyleOptionComboBox& opt, QPainter* p)
{
    const QColor face = opt.palette.color(QPalette::Button);
    QList<QColor> covered{face.lighter(124), face.darker(110)};
    if (opt.editable)
        covered << opt.palette.color(QPalette::Base);
    drawRing(p, opt.rect.adjusted(1, 1, -1, -1), blackOrWhiteOn(covered));
}

class ProgramStyle : public QProxyStyle {
public:
    // Fusion whatever the desktop's style: the windows are drawn for it.
    ProgramStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p, const QWidget* w) const override
    {
        QProxyStyle::drawComplexControl(cc, opt, p, w);
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(opt);
        if (cc == CC_ComboBox && combo && (opt->state & State_HasFocus) && keyboardFocus(*opt, w))
            drawComboRing(*combo, p);
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        if (pe == PE_FrameFocusRect) {
            if (keyboardFocus(*opt, w))
                drawFocusRing(*opt, p, w);
            return;
        }
        if (pe != PE_IndicatorCheckBox && pe != PE_IndicatorRadioButton && pe != PE_IndicatorItemViewItemCheck) {
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            return;
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        if (pe == PE_IndicatorRadioButton)
            drawRadioIndicator(*opt, p, keyboardFocus(*opt, w));
        else
            drawCheckIndicator(*opt, p, keyboardFocus(*opt, w));
        p->restore();
    }
};

} // namespace

void installProgramStyle()
{
    installFontSubstitutions();
    if (!dynamic_cast<ProgramStyle*>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
    installProgramPalette();
    watchFocusMarks();
}

} // namespace ui
