#include "DesignArea.h"
#include "FormControl.h"
#include "FormLook.h"
#include "ui/look/Twips.h"
#include "ui/desktop/WindowSystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Gives a window of fixed size, each time it is shown, the size its design takes within the work
// area of its screen (FormLook::normalGeometry).
class FitsItsRoom : public QObject {
public:
    FitsItsRoom(QWidget* window, QSize design) : QObject(window), m_window(window), m_design(design)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_window || e->type() != QEvent::Show)
            return false;
        const QScreen* s = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (!s)
            return false;
        const QSize size = FormLook::normalGeometry(ui::workArea(s), m_design, FormLook::frameMargins(m_window)).size();
        if (size != m_window->size()) {
            m_window->setFixedSize(size);
            FormControl::CenterForm(m_window);
        }
        return false;
    }

private:
    QWidget* m_window;
    QSize m_design;
};

} // namespace

DesignArea::DesignArea(QWidget* window, QWidget* surface, int widthTwips, int heightTwips,
                       std::function<void()> laidOut)
    : QScrollArea(window), m_laidOut(std::move(laidOut))
{
    setObjectName(QStringLiteral("DesignArea"));
    setFrameShape(QFrame::NoFrame);
    // Not a stop of the window's tab order: the keys belong to the controls.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    surface->setMinimumSize(ui::twipsToPixels(widthTwips), ui::twipsToPixels(heightTwips));
    setWidgetResizable(true);
    setWidget(surface);
    surface->installEventFilter(this);
    // The window holds nothing else: the area takes its whole inner size.
    auto* lay = new QVBoxLayout(window);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(this);
}

bool DesignArea::eventFilter(QObject* o, QEvent* e)
{
    if (o == widget() && e->type() == QEvent::Resize && m_laidOut)
        m_laidOut();
    return QScrollArea::eventFilter(o, e);
}

bool DesignArea::focusNextPrevChild(bool next)
{
    // The view follows the keyboard (Tab), not a control that passes the focus on because a run
    // disabled or hid it: the view stays where the user left it.
    const QWidget* from = window()->focusWidget();
    if (from && (!from->isEnabled() || !from->isVisible()))
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

void DesignArea::fitFixedWindow(QWidget* window, QWidget* surface, int widthTwips, int heightTwips,
                                std::function<void()> laidOut)
{
    new DesignArea(window, surface, widthTwips, heightTwips, std::move(laidOut));
    new FitsItsRoom(window, QSize(ui::twipsToPixels(widthTwips), ui::twipsToPixels(heightTwips)));
}

void DesignArea::setUpSplitter(Splitter* s, Splitter::Design design, std::optional<int> pos)
{
    design.SplitterColor = design.SplitterColor.value_or(qint32(FormLook::kBarColour));
    design.LiveUpdate = false;
    s->readProperties(design.stored());
    s->setMaxSizeAppliesTo(0);
    s->setMinSize1(0);
    s->setMinSize2(0);
    s->setSplitterSize(100);
    if (pos)
        s->setSplitterPos(*pos);
}
