/*
 * Shows a tip window for a control by filtering the control's events. Pointer events restart a
 * single-shot wake timer; when it runs out, popUp() sizes the window, places it and starts a
 * second timer that hides it. layoutTip() and paintEvent() work out the same geometry separately,
 * so a change to margins, title row or stem has to be made in both.
 */
#include "Tooltip.h"
#include "Signs.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace ui {
namespace {
constexpr int kMargin = 6;
constexpr int kIconSize = 16;
constexpr int kStem = 10; // height of the balloon's stem
} // namespace

TooltipWindow::TooltipWindow(QWidget* tool, const TooltipOptions& options)
    : QWidget(tool, Qt::ToolTip | Qt::FramelessWindowHint), m_tool(tool), m_options(options)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QToolTip::font());
    m_wake.setSingleShot(true);
    m_autoPop.setSingleShot(true);
    m_autoPop.setInterval(10000);
    // The position is read when the timer fires, so the tip appears at the pointer's last recorded
    // place, not where the wait began.
    connect(&m_wake, &QTimer::timeout, this, [this] { popUp(m_lastPos); });
    connect(&m_autoPop, &QTimer::timeout, this, &QWidget::hide);
    if (tool)
        tool->installEventFilter(this);
    layoutTip();
}

TooltipWindow::~TooltipWindow()
{
    // The QPointer is null once the control is gone, and there is then no filter to remove.
    if (m_tool)
        m_tool->removeEventFilter(this);
}

int TooltipWindow::wakeUpDelay()
{
    const int d = qApp ? qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) : 700;
    // A style that answers zero or less gets 700 ms as well.
    return d > 0 ? d : 700;
}

void TooltipWindow::setText(const QString& text)
{
    m_options.text = text;
    layoutTip();
    if (isVisible() && text.isEmpty())
        hide();
    update();
}

void TooltipWindow::popUp(const QPoint& globalPos)
{
    if (m_options.text.isEmpty())
        return;
    layoutTip();
    // Placed 20 pixels below the given point: (100, 50) puts the top left corner at (100, 70).
    move(globalPos + QPoint(0, 20));
    show();
    m_autoPop.start();
}

bool TooltipWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tool) {
        switch (event->type()) {
        case QEvent::MouseMove:
            m_lastPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Each move restarts the wait, so the tip comes only after the pointer rests. Once it
            // is visible, moves neither shift it nor start the timer.
            if (!isVisible())
                m_wake.start(wakeUpDelay());
            break;
        // Without mouse tracking a widget gets no moves while no button is down, so entering has
        // to start the wait too.
        case QEvent::Enter:
            m_lastPos = QCursor::pos();
            m_wake.start(wakeUpDelay());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::KeyPress:
            // Stopping the timer matters as much as hiding: a pending wait would otherwise bring
            // the tip up after the click, key or leave.
            m_wake.stop();
            hide();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QColor TooltipWindow::textColor() const
{
    if (m_options.foreColor != 0 && m_options.foreColor != kInvalidColor)
        return toQColor(m_options.foreColor);
    return QToolTip::palette().color(QPalette::ToolTipText);
}

QColor TooltipWindow::baseColor() const
{
    if (m_options.backColor != 0 && m_options.backColor != kInvalidColor)
        return toQColor(m_options.backColor);
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

void TooltipWindow::layoutTip()
{
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fmb(bold);
    const QRect textRect = fm.boundingRect(QRect(0, 0, 300, 2000), Qt::TextWordWrap, m_options.text);
    int w = textRect.width();
    int h = textRect.height();
    if (m_options.showTitle) {
        const int titleW = (m_options.icon ? kIconSize + 4 : 0) + fmb.horizontalAdvance(m_options.title);
        w = std::max(w, titleW);
        h += std::max(kIconSize, fmb.height()) + 4;
    }
    w += 2 * kMargin;
    // Text of 100 by 15 without a title gives 112 by 27, or 112 by 37 as a balloon.
    h += 2 * kMargin + (m_options.balloon ? kStem : 0);
    resize(std::max(w, 16), std::max(h, 16));
    if (m_options.balloon) {
        QBitmap mask(size());
        // Cleared pixels lie outside the window; what is painted with color1 stays visible.
        mask.clear();
        QPainter p(&mask);
        p.setBrush(Qt::color1);
        p.setPen(Qt::color1);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, kStem, width() - 1, height() - kStem - 1), 8, 8);
        QPolygonF stem;
        // The stem reaches one pixel into the body, which starts at kStem, so simplified() merges
        // both into one outline.
        stem << QPointF(14, kStem + 1) << QPointF(14, 0) << QPointF(28, kStem + 1);
        path.addPolygon(stem);
        p.drawPath(path.simplified());
        p.end();
        setMask(mask);
    } else {
        clearMask();
    }
}

void TooltipWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), baseColor());
    p.setPen(textColor());
    const int top = (m_options.balloon ? kStem : 0) + kMargin;
    int y = top;
    if (m_options.showTitle) {
        int x = kMargin;
        if (m_options.icon >= 1 && m_options.icon <= 3) {
            const Sign sign = m_options.icon == 1 ? Sign::Information : m_options.icon == 2 ? Sign::Warning : Sign::Error;
            paintSign(p, QRectF(x, y, kIconSize, kIconSize), sign);
            x += kIconSize + 4;
        }
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(QRect(x, y, width() - x - kMargin, kIconSize), Qt::AlignVCenter | Qt::AlignLeft, m_options.title);
        p.setFont(font());
        y += std::max(kIconSize, QFontMetrics(bold).height()) + 4;
    }
    // "&" is kept as it is.
    p.drawText(QRect(kMargin, y, width() - 2 * kMargin, height() - y - kMargin), Qt::TextWordWrap, m_options.text);
    p.setPen(textColor());
    p.setBrush(Qt::NoBrush);
    // A balloon gets no frame, since its mask would cut a rectangular one.
    if (!m_options.balloon)
        p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ui
