#include "ProgramStyle.h"
#include "Colors.h"
#include "FocusRules.h"
#include "Fonts.h"
#include "ProgramPalette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>
#include <functional>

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
// The device pixels `r` covers with `nth` rings' widths taken off each side, and the width of a
// ring in them: a device pixel, or as many as the whole ratio of the screen.
QRect ringInDevice(const QTransform& toDevice, const QRect& r, int nth, int* side)
{
    const QRectF d = toDevice.mapRect(QRectF(r));
    *side = std::max(1, int(std::floor(std::abs(toDevice.m11()))));
    const int in = nth * *side;
    return QRect(QPoint(qRound(d.left()) + in, qRound(d.top()) + in), QPoint(qRound(d.right()) - 1 - in, qRound(d.bottom()) - 1 - in));
}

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
    int side = 1;
    const QRect device = ringInDevice(toDevice, r, nth, &side);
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

// A ring as drawRing lays it along the inside of `r`, each of its device pixels black or white,
// whichever stands out more from what `drawPlain` draws there (with the painter it is given,
// over `back`): a ring that lies on a control's own edges.
void drawRingOver(QPainter* p, const QRect& r, const QColor& back, const std::function<void(QPainter*)>& drawPlain)
{
    const QTransform toDevice = p->deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        drawRing(p, r, blackOrWhiteOn({back}));
        return;
    }
    int side = 1;
    const QRect device = ringInDevice(toDevice, r, 0, &side);
    if (device.isEmpty())
        return;
    QImage plain(device.size(), QImage::Format_RGB32);
    plain.fill(back);
    {
        QPainter under(&plain);
        under.setTransform(toDevice * QTransform::fromTranslate(-device.left(), -device.top()));
        drawPlain(&under);
    }
    const QTransform toLogical = toDevice.inverted();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (x < side || y < side || x >= plain.width() - side || y >= plain.height() - side)
                p->fillRect(toLogical.mapRect(QRectF(device.left() + x, device.top() + y, 1, 1)), blackOrWhiteOn({plain.pixelColor(x, y)}));
    p->restore();
}

// What shows behind a control: the first of it and its parents that fills its background.
QColor shownBehind(const QWidget* w, const QStyleOption& opt)
{
    const QWidget* filled = w;
    while (filled && !filled->autoFillBackground() && !filled->isWindow())
        filled = filled->parentWidget();
    return filled ? filled->palette().color(filled->backgroundRole()) : opt.palette.color(QPalette::Window);
}

// The mark of a focus taken from the keyboard: a solid ring in black or white, whichever stands
// out more from the background it is drawn on (Fusion's is a faint tint of the highlight).
void drawFocusRing(const QStyleOption& opt, QPainter* p, const QWidget* w)
{
    if (!(opt.state & QStyle::State_Item) && qobject_cast<const QAbstractScrollArea*>(w)) {
        // Around a whole list, grid or pane: the ring lies on whatever its edges show,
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
        back = shownBehind(w, opt);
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

// The colours `style` draws along the straight part of the sides of `ring` (inside opt.rect, its
// rounded corners left out) for the drop-down of `opt` without the focus, at the ratio of the
// painter's device.
QList<QColor> comboColoursAlong(const QStyle* style, const QStyleOptionComboBox& opt, const QRect& ring, const QPainter* p,
                               const QWidget* w)
{
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1;
    QImage face((QSizeF(opt.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(ratio);
    face.fill(opt.palette.color(QPalette::Window));
    QStyleOptionComboBox plain = opt;
    plain.state &= ~QStyle::State_HasFocus;
    {
        QPainter fp(&face);
        fp.translate(-opt.rect.topLeft());
        style->drawComplexControl(QStyle::CC_ComboBox, &plain, &fp, w);
    }
    const QRect d = QRectF(QPointF(ring.topLeft() - opt.rect.topLeft()) * ratio, QSizeF(ring.size()) * ratio).toRect() & face.rect();
    QList<QColor> colours;
    const auto take = [&](int x, int y) {
        const QColor c = face.pixelColor(x, y);
        if (!colours.contains(c))
            colours << c;
    };
    const int corner = int(std::ceil(3 * ratio));
    for (int x = d.left() + corner; x <= d.right() - corner; ++x) {
        take(x, d.top());
        take(x, d.bottom());
    }
    for (int y = d.top() + corner; y <= d.bottom() - corner; ++y) {
        take(d.left(), y);
        take(d.right(), y);
    }
    return colours;
}

// A drop-down list's ring: along the inside of its frame, on its face (Fusion's own mark is a
// tint of its frame, hardly seen on the windows' coloured panels), in the colour that stands out
// from the face the style draws there.
void drawComboRing(const QStyle* style, const QStyleOptionComboBox& opt, QPainter* p, const QWidget* w)
{
    const QRect ring = opt.rect.adjusted(1, 1, -1, -1);
    QList<QColor> covered = comboColoursAlong(style, opt, ring, p, w);
    if (opt.editable)
        covered << opt.palette.color(QPalette::Base);
    drawRing(p, ring, blackOrWhiteOn(covered));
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
            drawComboRing(baseStyle(), *combo, p, w);
    }

    // A push button's ring (Fusion marks its focus with a tint of its frame alone): two rings on
    // its frame, standing out by each pixel from what they cover, so that it shows where a
    // neighbour covers the button's edge.
    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        QProxyStyle::drawControl(ce, opt, p, w);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(opt);
        if (ce != CE_PushButton || !button || !(opt->state & State_HasFocus) || !keyboardFocus(*opt, w))
            return;
        QStyleOptionButton plain = *button;
        plain.state &= ~State_HasFocus;
        for (const QRect ring : {opt->rect, opt->rect.adjusted(1, 1, -1, -1)})
            drawRingOver(p, ring, shownBehind(w, *opt), [&](QPainter* under) { QProxyStyle::drawControl(CE_PushButton, &plain, under, w); });
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        if (pe == PE_FrameFocusRect) {
            if (!keyboardFocus(*opt, w))
                return;
            const bool check = qobject_cast<const QCheckBox*>(w);
            if (check || qobject_cast<const QRadioButton*>(w)) {
                // A check box or an option button drawn without text has Fusion's ring just inside
                // its indicator, on the face and the edge alike: it goes on the indicator's edge,
                // standing out from the edge and from the panel by each pixel.
                QStyleOptionButton plain;
                plain.QStyleOption::operator=(*opt);
                plain.state &= ~State_HasFocus;
                plain.rect = w->rect();
                plain.rect = subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, &plain, w);
                if (plain.rect.contains(opt->rect)) {
                    drawRingOver(p, plain.rect, shownBehind(w, *opt), [&](QPainter* under) {
                        drawPrimitive(check ? PE_IndicatorCheckBox : PE_IndicatorRadioButton, &plain, under, w);
                    });
                    return;
                }
            }
            drawFocusRing(*opt, p, w);
            return;
        }
        if (pe == PE_PanelLineEdit) {
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            // A field's ring: along the inside of its frame, on its face (Fusion's own mark is a
            // tint of its frame, and an empty field shows nothing else but a blinking caret).
            const auto* field = qstyleoption_cast<const QStyleOptionFrame*>(opt);
            if (field && field->lineWidth > 0 && (opt->state & State_HasFocus) && keyboardFocus(*opt, w))
                drawRing(p, opt->rect.adjusted(1, 1, -1, -1), blackOrWhiteOn({opt->palette.color(QPalette::Base)}));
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
