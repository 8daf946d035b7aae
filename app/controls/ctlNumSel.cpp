#include "ctlNumSel.h"

#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/Colors.h"
#include "ui/Twips.h"

#include <QMouseEvent>

namespace {
int px(int twips) { return ui::twipsToPixels(twips); }

constexpr qint32 kSelectedBack = 0x54B3EB;
constexpr qint32 kWhite = 0xFFFFFF;
} // namespace

ctlNumSel::ctlNumSel(QWidget* parent) : QWidget(parent), m_pic1(new QWidget(this))
{
    m_pic1->setObjectName(QStringLiteral("pic1"));
    m_pic1->setGeometry(0, 0, px(3375), px(3060));
    m_pic1->setAutoFillBackground(true);
    QPalette pal = m_pic1->palette();
    pal.setColor(QPalette::Window, ui::resolvedQColor(0xC88520));
    m_pic1->setPalette(pal);
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    for (int i = 0; i < 90; ++i) {
        auto* l = new QLabel(QString::number(i + 1), m_pic1);
        l->setObjectName(QStringLiteral("lbl_N_%1").arg(i));
        l->setGeometry(px(105 + 315 * (i % 10)), px(105 + 315 * (i / 10)), px(285), px(285));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::NoFrame);
        l->setFont(f);
        // Before the first toggle or Clear a cell has the system's window colours.
        l->setAutoFillBackground(true);
        QPalette lp = l->palette();
        lp.setColor(QPalette::Window, palette().color(QPalette::Base));
        lp.setColor(QPalette::WindowText, palette().color(QPalette::Text));
        l->setPalette(lp);
        l->installEventFilter(this);
        m_cells[size_t(i)] = l;
    }
    // The board does not scale: whatever the host asks, it keeps the panel's size.
    setFixedSize(m_pic1->size());
}

QLabel* ctlNumSel::cellOf(int n) const
{
    if (n < 1 || n > 90)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return m_cells[size_t(n - 1)];
}

bool ctlNumSel::isSelected(int n) const
{
    cellOf(n);
    return m_selected[size_t(n - 1)];
}

void ctlNumSel::paintCell(int i, bool selected)
{
    QLabel* l = m_cells[size_t(i)];
    QPalette lp = l->palette();
    lp.setColor(QPalette::Window, ui::resolvedQColor(selected ? kSelectedBack : kWhite));
    lp.setColor(QPalette::WindowText, selected ? Qt::white : Qt::black);
    l->setPalette(lp);
}

void ctlNumSel::SetOneNumber(int N, bool bCheck)
{
    cellOf(N);
    m_selected[size_t(N - 1)] = bCheck;
    paintCell(N - 1, bCheck);
    rebuildList();
}

void ctlNumSel::Clear()
{
    for (int i = 0; i < 90; ++i) {
        m_selected[size_t(i)] = false;
        paintCell(i, false);
    }
    m_list.clear();
    m_count = 0;
}

void ctlNumSel::setBackColor(qint32 bgColor)
{
    m_backColor = bgColor;
    QPalette pal = m_pic1->palette();
    pal.setColor(QPalette::Window, ui::resolvedQColor(bgColor));
    m_pic1->setPalette(pal);
}

void ctlNumSel::toggle(int i)
{
    const bool now = !m_selected[size_t(i)];
    m_selected[size_t(i)] = now;
    paintCell(i, now);
    rebuildList();
    emit NumberClick(i + 1);
}

void ctlNumSel::rebuildList()
{
    m_list.clear();
    m_count = 0;
    for (int i = 0; i < 90; ++i) {
        if (!m_selected[size_t(i)])
            continue;
        m_list += QString::number(i + 1) + u',';
        ++m_count;
    }
    if (!m_list.trimmed().isEmpty())
        m_list.chop(1);
}

void ctlNumSel::SetNumbersFromStr(const QString& sNumeri)
{
    const QStringList items = sNumeri.split(u',');
    Clear();
    for (const QString& item : items) {
        try {
            if (item.isEmpty())
                continue;
            const std::optional<double> v = rt::readStrict(item);
            if (!v)
                continue;
            if (*v > 0 && *v < 91) {
                // A fraction picks the cell its rounded index names; none past the board.
                const int i = rt::toInt32(*v - 1);
                if (i < 0 || i > 89)
                    continue;
                toggle(i);
            }
        } catch (const std::exception&) {
            // One bad item is skipped; the others still count.
        }
    }
}

void ctlNumSel::AbilitaCTL(bool bEnable)
{
    setEnabled(bEnable);
    for (QLabel* l : m_cells)
        l->setEnabled(bEnable);
}

bool ctlNumSel::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 90; ++i) {
            if (o != m_cells[size_t(i)])
                continue;
            if (m_cells[size_t(i)]->isEnabled() && isEnabled())
                toggle(i);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
