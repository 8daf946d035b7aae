/*
 * Lays out a bar and two named widgets along one axis, counting in twips and setting geometries in
 * pixels. Accessors of positions and limits store a value, announce it and re-place the bar;
 * MoveBar() clamps it, refreshes the current ratio and leads to ArrangeChildren(), which sizes the
 * panes. m_pos and m_ratio hold the wanted place, m_barRect the one the limits allow, so a resize
 * starts again from the wanted one. A drag changes m_barRect alone until the release writes it
 * back. m_layoutOn holds the panes still during property loading and non-live drags.
 */
#include "Splitter.h"

#include "runtime/Numbers.h"
#include "ui/look/Colors.h"
#include "ui/look/Twips.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace {
using ui::kTwipsPerPixel;
int toPx(double twips) { return ui::twipsToPixels(twips); }
// a \ b: whole-number quotient truncated toward zero.
int idiv(int a, int b) { return a / b; }

// newBar() and the accessibility factory must use the same name: it is how the factory tells the
// bar from other frames.
const char* const kBarName = "picSplitter";

// The bar the user drags: it takes no focus, so that a drag leaves the keyboard on the control
// that had it (the drag's Esc reaches the splitter all the same).
QFrame* newBar(Splitter* host)
{
    auto* bar = new QFrame(host);
    bar->setObjectName(QString::fromLatin1(kBarName));
    bar->setAccessibleName(QStringLiteral("Divisore"));
    return bar;
}
} // namespace

// The bar is read as a separator (a frame of no name otherwise).
QAccessibleInterface* SplitterBarAccessibleFactory(const QString& classname, QObject* object)
{
    if (classname != QLatin1String("QFrame") || !object || object->objectName() != QLatin1String(kBarName))
        return nullptr;
    auto* bar = static_cast<QWidget*>(object);
    if (!qobject_cast<Splitter*>(bar->parentWidget()))
        return nullptr;
    return new QAccessibleWidget(bar, QAccessible::Separator);
}

Splitter::Splitter(QWidget* parent) : QWidget(parent), m_bar(newBar(this))
{
    m_bar->installEventFilter(this);
    // A new instance takes every default through its write accessor, layout switched off.
    readProperties({});
}

Splitter::~Splitter()
{
    // The bar, a child widget, is deleted later by QWidget's destructor, when this class's
    // eventFilter() is already gone.
    m_bar->removeEventFilter(this);
    qApp->removeEventFilter(this); // a drag under way
}

// ---- the stored properties ----

namespace {
struct Prop {
    const char* name;
    QVariant def;
};
const std::vector<Prop>& props()
{
    // The order counts, as readProperties() follows it: RatioFromTop comes after SplitterPos and
    // recomputes the position from the ratio, and the minimums come after MaxSize, which caps that
    // of the pane it applies to.
    static const std::vector<Prop> p = {
        {"BorderStyle", 0},       {"SplitterAppearance", 1}, {"SplitterBorder", 1}, {"SplitterColor", 0x808000},
        {"Orientation", 0},       {"SplitterSize", 45},      {"Maintain", 1},       {"SplitterPos", 0},
        {"RatioFromTop", 0.5f},   {"Child1", QString()},     {"Child2", QString()}, {"MaxSize", 0},
        {"MaxSizeAppliesTo", 0},  {"MinSize1", 255},         {"MinSize2", 255},     {"MinSizeAux", 255},
        {"AllowResize", true},    {"LiveUpdate", true},
    };
    return p;
}
} // namespace

QVariantMap Splitter::Design::stored() const
{
    QVariantMap out;
    const auto put = [&out](const char* name, const auto& value) {
        if (value)
            out.insert(QString::fromLatin1(name), QVariant::fromValue(*value));
    };
    put("BorderStyle", BorderStyle);
    put("SplitterAppearance", SplitterAppearance);
    put("SplitterBorder", SplitterBorder);
    put("SplitterColor", SplitterColor);
    put("Orientation", Orientation);
    put("SplitterSize", SplitterSize);
    put("Maintain", Maintain);
    put("SplitterPos", SplitterPos);
    put("RatioFromTop", RatioFromTop);
    put("Child1", Child1);
    put("Child2", Child2);
    put("MaxSize", MaxSize);
    put("MaxSizeAppliesTo", MaxSizeAppliesTo);
    put("MinSize1", MinSize1);
    put("MinSize2", MinSize2);
    put("MinSizeAux", MinSizeAux);
    put("AllowResize", AllowResize);
    put("LiveUpdate", LiveUpdate);
    return out;
}

void Splitter::readProperties(const QVariantMap& stored)
{
    // With the layout off, ArrangeChildren() returns at once and raises no Resize, so the
    // accessors below leave the panes alone and one arrangement follows at the end.
    // PropertyChanged is still raised for each property.
    m_layoutOn = false;
    auto v = [&](const char* name, const QVariant& def) { return stored.value(QString::fromLatin1(name), def); };
    for (const Prop& p : props()) {
        const QVariant x = v(p.name, p.def);
        const QString n = QString::fromLatin1(p.name);
        if (n == u"BorderStyle") setBorderStyle(x.toInt());
        else if (n == u"SplitterAppearance") setSplitterAppearance(x.toInt());
        else if (n == u"SplitterBorder") setSplitterBorder(x.toInt());
        else if (n == u"SplitterColor") setSplitterColor(x.toInt());
        else if (n == u"Orientation") setOrientation(x.toInt());
        else if (n == u"SplitterSize") setSplitterSize(x.toInt());
        else if (n == u"Maintain") setMaintain(x.toInt());
        else if (n == u"SplitterPos") setSplitterPos(x.toInt());
        else if (n == u"RatioFromTop") setRatioFromTop(x.toFloat());
        else if (n == u"Child1") setChild1(x.toString());
        else if (n == u"Child2") setChild2(x.toString());
        else if (n == u"MaxSize") setMaxSize(x.toInt());
        else if (n == u"MaxSizeAppliesTo") setMaxSizeAppliesTo(x.toInt());
        else if (n == u"MinSize1") setMinSize1(x.toInt());
        else if (n == u"MinSize2") setMinSize2(x.toInt());
        else if (n == u"MinSizeAux") setMinSizeAux(x.toInt());
        else if (n == u"AllowResize") setAllowResize(x.toBool());
        else if (n == u"LiveUpdate") setLiveUpdate(x.toBool());
    }
    m_layoutOn = true;
    ArrangeChildren();
}

QVariantMap Splitter::writeProperties() const
{
    const QVariantMap now = {
        {"BorderStyle", m_borderStyle}, {"SplitterAppearance", m_appearance}, {"SplitterBorder", m_splitterBorder},
        {"SplitterColor", m_color},     {"Orientation", m_orientation},      {"SplitterSize", m_size},
        {"Maintain", m_maintain},       {"SplitterPos", m_pos},              {"RatioFromTop", m_ratio},
        {"Child1", m_child1},           {"Child2", m_child2},                {"MaxSize", m_maxSize},
        {"MaxSizeAppliesTo", m_maxAppliesTo}, {"MinSize1", m_min1},          {"MinSize2", m_min2},
        {"MinSizeAux", m_minAux},       {"AllowResize", m_allowResize},      {"LiveUpdate", m_live},
    };
    QVariantMap out;
    for (const Prop& p : props()) {
        const QString n = QString::fromLatin1(p.name);
        const QVariant x = now.value(n);
        // The ratio is compared exactly, as a float: 0.4999 is written, 0.5 is not.
        const bool same = p.def.typeId() == QMetaType::Float ? x.toFloat() == p.def.toFloat() : x == p.def;
        if (!same)
            out.insert(n, x);
    }
    return out;
}

// ---- write accessors ----

void Splitter::setBorderStyle(int v)
{
    m_borderStyle = v;
    update();
    emit PropertyChanged(QStringLiteral("BorderStyle"));
    resizeRoutine();
}

void Splitter::setSplitterAppearance(int v)
{
    m_appearance = v;
    emit PropertyChanged(QStringLiteral("SplitterAppearance"));
}

void Splitter::setSplitterBorder(int v)
{
    m_splitterBorder = v;
    emit PropertyChanged(QStringLiteral("SplitterBorder"));
}

void Splitter::setSplitterColor(qint32 v)
{
    m_color = v;
    emit PropertyChanged(QStringLiteral("SplitterColor"));
}

void Splitter::setOrientation(int v)
{
    // Taken before the switch, because CurrSplitterPos() reads left or top by the orientation in
    // force.
    const int before = CurrSplitterPos();
    m_orientation = v;
    if (v == 0)
        m_bar->setCursor(Qt::SplitHCursor);
    else if (v == 1)
        m_bar->setCursor(Qt::SplitVCursor);
    if (m_maintain == 0)
        MoveBar(before);
    emit PropertyChanged(QStringLiteral("Orientation"));
    resizeRoutine();
}

void Splitter::setSplitterSize(int v)
{
    m_size = std::max(0, v);
    emit PropertyChanged(QStringLiteral("SplitterSize"));
    // ClampPos() reads m_minTotal, so it is brought up to date before the bar is placed.
    updateMinTotal();
    resizeRoutine();
}

void Splitter::setMaintain(int v)
{
    m_maintain = v;
    emit PropertyChanged(QStringLiteral("Maintain"));
    applyMaintain();
}

// Position and ratio write each other, each guarded by its own flag. From here the ratio is set
// with m_settingPos on, so it does not come back for the position; then the bar moves. With an
// inner length of 3000 and a bar of 45, position 1478 gives the ratio (22 + 1478) / 3000 = 0.5.
void Splitter::setSplitterPos(int v)
{
    if (m_settingPos)
        return;
    m_settingPos = true;
    auto done = qScopeGuard([this] { m_settingPos = false; });
    m_pos = std::max(0, v);
    emit PropertyChanged(QStringLiteral("SplitterPos"));
    if (!m_settingRatio)
        setRatioFromTop(PosToRatio(innerLength(), m_pos));
    MoveBar(m_pos);
}

// The mirror of setSplitterPos(): 0.5 of 3000 gives the position 1500 - 22 = 1478. With
// m_settingRatio on, that position does not write the ratio again.
void Splitter::setRatioFromTop(float v)
{
    if (m_settingRatio)
        return;
    m_settingRatio = true;
    auto done = qScopeGuard([this] { m_settingRatio = false; });
    m_ratio = std::clamp(v, 0.0f, 1.0f);
    emit PropertyChanged(QStringLiteral("RatioFromTop"));
    if (!m_settingPos) {
        setSplitterPos(RatioToPos(innerLength(), m_ratio));
        MoveBarToRatio(m_ratio);
    }
}

void Splitter::setChild1(const QString& v)
{
    m_child1 = v;
    emit PropertyChanged(QStringLiteral("Child1"));
    ArrangeChildren();
}

void Splitter::setChild2(const QString& v)
{
    m_child2 = v;
    emit PropertyChanged(QStringLiteral("Child2"));
    ArrangeChildren();
}

void Splitter::setMaxSize(int v)
{
    if (v < 0)
        v = 0;
    // 0 means no maximum. Another value is raised to the minimum of the pane it applies to: 100
    // becomes 255 where that minimum is 255.
    if (v > 0) {
        if (m_maxAppliesTo == 0 && v < m_min1)
            v = m_min1;
        else if (m_maxAppliesTo == 1 && v < m_min2)
            v = m_min2;
    }
    m_maxSize = v;
    emit PropertyChanged(QStringLiteral("MaxSize"));
    applyMaintain();
}

void Splitter::setMaxSizeAppliesTo(int v)
{
    m_maxAppliesTo = v;
    emit PropertyChanged(QStringLiteral("MaxSizeAppliesTo"));
    applyMaintain();
}

void Splitter::setMinSize1(int v)
{
    if (v < 0)
        v = 0;
    // Here the maximum wins: a first-pane minimum above it is cut down to it.
    if (m_maxSize > 0 && m_maxAppliesTo == 0 && m_maxSize < v)
        v = m_maxSize;
    m_min1 = v;
    emit PropertyChanged(QStringLiteral("MinSize1"));
    updateMinTotal();
    applyMaintain();
}

void Splitter::setMinSize2(int v)
{
    if (v < 0)
        v = 0;
    if (m_maxSize > 0 && m_maxAppliesTo == 1 && m_maxSize < v)
        v = m_maxSize;
    m_min2 = v;
    emit PropertyChanged(QStringLiteral("MinSize2"));
    updateMinTotal();
    applyMaintain();
}

void Splitter::setMinSizeAux(int v)
{
    m_minAux = std::max(0, v);
    emit PropertyChanged(QStringLiteral("MinSizeAux"));
    resizeRoutine();
}

void Splitter::setAllowResize(bool v)
{
    m_allowResize = v;
    // Hiding the bar takes away the drag but not its room: m_size still counts in the layout.
    m_bar->setVisible(v);
    emit PropertyChanged(QStringLiteral("AllowResize"));
}

void Splitter::setLiveUpdate(bool v)
{
    m_live = v;
    emit PropertyChanged(QStringLiteral("LiveUpdate"));
}

int Splitter::CurrSplitterPos() const
{
    if (m_orientation == 0)
        return m_barRect.left;
    if (m_orientation == 1)
        return m_barRect.top;
    return 0;
}

// ---- geometry ----

double Splitter::innerWidth() const { return double(std::max(0, width() - 2 * borderPx())) * kTwipsPerPixel; }
double Splitter::innerHeight() const { return double(std::max(0, height() - 2 * borderPx())) * kTwipsPerPixel; }

int Splitter::innerLength() const
{
    return int(rt::roundHalfEven(m_orientation == 1 ? innerHeight() : innerWidth()));
}

void Splitter::updateMinTotal() { m_minTotal = std::max(0, m_min1 + m_size + m_min2); }

float Splitter::PosToRatio(int total, int pos) const
{
    if (total <= 0)
        return 0;
    // The ratio is that of the bar's middle, hence half the bar's size; RatioToPos() takes the
    // same half off again.
    return float(double(idiv(m_size, 2) + pos) / total);
}

int Splitter::RatioToPos(int total, float ratio) const
{
    return int(rt::roundHalfEven(double(ratio) * total - idiv(m_size, 2)));
}

// Fits a wanted position between the limits. With a total of 3000, a bar of 45 and both minimums
// 255, the result lies between 255 and 3000 - 255 - 45 = 2700. A maximum of 1000 makes the upper
// end 1000 when it applies to the first pane, or the lower end 3000 - 1000 - 45 = 1955 when it
// applies to the second. The minimums are applied last.
int Splitter::ClampPos(int total, int wanted) const
{
    // Without room to spare beyond the bar and both minimums, the first pane keeps its minimum.
    // Past this test, the cut for the second pane below cannot fall under m_min1.
    if (total <= m_minTotal)
        return m_min1;
    int v = std::max(0, wanted);
    if (v + m_size > total)
        v = total - m_size;
    if (m_maxSize > 0) {
        if (m_maxAppliesTo == 0) {
            if (v > m_maxSize)
                v = m_maxSize;
        } else if (m_maxAppliesTo == 1) {
            if (v < total - m_maxSize - m_size)
                v = total - m_maxSize - m_size;
        }
    }
    if (v > m_min1) {
        if (v + m_size > total - m_min2)
            v = total - m_min2 - m_size;
    } else {
        v = m_min1;
    }
    return v;
}

// Keeps the twips and gives the widget their pixels. Later steps read m_barRect, not the widget's
// geometry, so rounding does not add up.
void Splitter::setBarRect(const Rect& r)
{
    m_barRect = r;
    const int b = borderPx();
    m_bar->setGeometry(b + toPx(r.left), b + toPx(r.top), std::max(0, toPx(r.width)), std::max(0, toPx(r.height)));
}

// Clamps and places the bar, then has MoveBarToRatio() refresh m_currRatio; its call back to here
// ends at the flag. Whichever of the two was entered first arranges the panes, once, at its end.
void Splitter::MoveBar(int pos)
{
    if (m_inMoveBar)
        return;
    m_inMoveBar = true;
    auto done = qScopeGuard([this] { m_inMoveBar = false; });
    const int v = std::max(0, pos);
    Rect r = m_barRect;
    if (m_orientation == 0)
        r.left = ClampPos(innerLength(), v);
    else if (m_orientation == 1)
        r.top = ClampPos(innerLength(), v);
    setBarRect(r);
    if (m_orientation == 0 || m_orientation == 1)
        MoveBarToRatio(PosToRatio(innerLength(), CurrSplitterPos()));
    if (!m_inMoveBarToRatio)
        ArrangeChildren();
}

// m_currRatio is taken from the clamped place and may differ from the ratio asked for; m_ratio is
// not touched, so the wanted ratio survives a tight fit.
void Splitter::MoveBarToRatio(float r)
{
    if (m_inMoveBarToRatio)
        return;
    m_inMoveBarToRatio = true;
    auto done = qScopeGuard([this] { m_inMoveBarToRatio = false; });
    r = std::clamp(r, 0.0f, 1.0f);
    MoveBar(ClampPos(innerLength(), RatioToPos(innerLength(), r)));
    m_currRatio = PosToRatio(innerLength(), CurrSplitterPos());
    if (!m_inMoveBar)
        ArrangeChildren();
}

void Splitter::applyMaintain()
{
    if (m_maintain == 0)
        MoveBar(m_pos);
    else if (m_maintain == 1)
        MoveBarToRatio(m_ratio);
}

void Splitter::resizeRoutine()
{
    int aux = 0;
    if (m_orientation == 0 || m_orientation == 1) {
        const int across = int(rt::roundHalfEven(m_orientation == 0 ? innerHeight() : innerWidth()));
        // The length across the bar never falls below m_minAux, even where the splitter itself is
        // smaller.
        aux = across > m_minAux ? across : m_minAux;
    }
    m_aux = std::max(0, aux);
    placeBar();
}

void Splitter::placeBar()
{
    int pos = 0;
    // Starts from the wanted place, not the present one: at ratio 0.5, an inner length growing
    // from 3000 to 6000 takes the bar from 1478 to 2978.
    if (m_maintain == 0)
        pos = m_pos;
    else if (m_maintain == 1)
        pos = RatioToPos(innerLength(), m_ratio);
    pos = ClampPos(innerLength(), pos);
    if (m_orientation == 0)
        setBarRect({pos, 0, m_size, m_aux});
    else if (m_orientation == 1)
        setBarRect({0, pos, m_aux, m_size});
    MoveBar(pos);
}

QWidget* Splitter::FindChild(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Searches the whole top-level window, as the panes need not be the splitter's children. They
    // are looked up at each arrangement, so no pointer to them is kept.
    QWidget* host = window();
    for (QWidget* w : host->findChildren<QWidget*>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void Splitter::placeChild(QWidget* c, double left, double top, double width, double height)
{
    const int b = borderPx();
    QRect r(b + toPx(left), b + toPx(top), std::max(0, toPx(width)), std::max(0, toPx(height)));
    QWidget* p = c->parentWidget();
    // setGeometry() counts from the widget's own parent, so a pane living elsewhere has its corner
    // carried over through screen coordinates.
    if (p && p != this)
        r.moveTopLeft(p->mapFromGlobal(mapToGlobal(r.topLeft())));
    c->setGeometry(r);
}

void Splitter::ArrangeChildren()
{
    if (!m_layoutOn)
        return;
    // A splitter nested in another one being arranged is suspended already, and resumes with it:
    // switching its own redrawing off then would leave it off for good.
    const bool suspend = updatesEnabled();
    if (suspend)
        setUpdatesEnabled(false);
    auto resume = qScopeGuard([&] {
        if (suspend)
            setUpdatesEnabled(true);
    });
    QWidget* c1 = FindChild(m_child1);
    QWidget* c2 = FindChild(m_child2);
    // A list view's one-pixel frame lies under the pane's edges.
    auto isListView = [](QWidget* w) { return w && (w->inherits("QListView") || w->inherits("QTreeView")); };
    // A pixel is 15 twips: the pane starts one pixel further out and is two pixels (30) larger,
    // covering both edges.
    const double dl1 = isListView(c1) ? -15 : 0, dt1 = dl1, dw1 = isListView(c1) ? 30 : 0, dh1 = dw1;
    const double dl2 = isListView(c2) ? -15 : 0, dt2 = dl2, dw2 = isListView(c2) ? 30 : 0, dh2 = dw2;
    const double p = CurrSplitterPos(), s = m_size, a = m_aux;
    if (m_orientation == 0) {
        if (c1)
            placeChild(c1, dl1, dt1, p + dw1, a + dh1);
        if (c2) {
            // The second pane takes what the first and the bar leave: 3000 - (1478 + 45) = 1477,
            // or 1507 for a list view. If less than m_min2 is left, it gets m_min2 and runs past
            // the edge.
            const double w = innerWidth() - (p + s) >= m_min2 ? rt::roundHalfEven(innerWidth() + dw2 - (p + s)) : m_min2 + dw2;
            placeChild(c2, p + s + dl2, dt2, w, a + dh2);
        }
    } else if (m_orientation == 1) {
        if (c1)
            placeChild(c1, dl1, dt1, a + dw1, p + dh1);
        if (c2) {
            const double h = innerHeight() - (p + s) >= m_min2 ? rt::roundHalfEven(innerHeight() + dh2 - (p + s)) : m_min2 + dh2;
            placeChild(c2, dl2, p + s + dt2, a + dw2, h);
        }
    }
    emit Resize();
}

void Splitter::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    resizeRoutine();
}

void Splitter::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (m_borderStyle != 1)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size; without the -1
    // the right and bottom edges would fall outside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- dragging ----

void Splitter::dragLook(bool on, bool keepColor)
{
    m_bar->setAutoFillBackground(true);
    QPalette pal = m_bar->palette();
    if (on) {
        pal.setColor(QPalette::Window, ui::resolvedQColor(ui::Color(m_color)));
        if (m_splitterBorder == 1) {
            m_bar->setFrameShape(m_appearance == 1 ? QFrame::Panel : QFrame::Box);
            m_bar->setFrameShadow(m_appearance == 1 ? QFrame::Raised : QFrame::Plain);
            m_bar->setLineWidth(1);
        } else {
            m_bar->setFrameShape(QFrame::NoFrame);
        }
    } else {
        if (!keepColor)
            pal.setColor(QPalette::Window, palette().color(QPalette::Button));
        m_bar->setFrameShape(QFrame::NoFrame);
    }
    m_bar->setPalette(pal);
}

void Splitter::onPress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || e->buttons() != Qt::LeftButton)
        return;
    m_dragStart = CurrSplitterPos();
    const QPointF at = e->position();
    const double local = m_orientation == 1 ? at.y() : at.x();
    auto clientPx = [&] {
        const QRect c = m_bar->contentsRect();
        return local - (m_orientation == 1 ? c.top() : c.left());
    };
    // How far into the bar, in twips, the pointer took hold; onMove() subtracts it so that the bar
    // does not jump to the pointer.
    m_grab = int(rt::roundHalfEven(clientPx() * kTwipsPerPixel));
    m_bar->raise();
    if (!m_live) {
        const double before = clientPx();
        dragLook(true, true);
        const double after = clientPx();
        // The drag frame shifts the contents rectangle that onMove() measures from. Pressed 2
        // pixels in, m_grab is 30; a one-pixel frame takes 15 off, and without this the bar would
        // slip by a pixel at the first move.
        m_grab -= int(rt::roundHalfEven(kTwipsPerPixel * (before - after)));
    }
    // Esc puts the bar back, wherever the keyboard is.
    qApp->installEventFilter(this);
    m_dragging = true;
}

void Splitter::onMove(QMouseEvent* e)
{
    if (!m_dragging || e->buttons() != Qt::LeftButton)
        return;
    const QRect c = m_bar->contentsRect();
    const int cur = m_orientation == 1 ? m_barRect.top : m_barRect.left;
    const double localPx = m_orientation == 1 ? e->position().y() - c.top() : e->position().x() - c.left();
    // The event's position is relative to the bar, which moves along, so its present place is
    // added: 4 pixels in, with m_grab 15 and the bar at 1478, gives 60 - 15 + 1478 = 1523.
    const int wanted = int(rt::roundHalfEven(localPx * kTwipsPerPixel - m_grab + cur));
    const int next = ClampPos(innerLength(), wanted);
    if (next == cur)
        return;
    if (m_live) {
        MoveBar(next);
    } else {
        // Not live: the bar alone moves, and the panes follow on release.
        m_layoutOn = false;
        MoveBar(next);
        m_layoutOn = true;
    }
}

void Splitter::onRelease(QMouseEvent* e)
{
    if (!m_dragging || e->button() != Qt::LeftButton)
        return;
    if (!m_live) {
        m_bar->setFrameShape(QFrame::NoFrame);
        ArrangeChildren();
    }
    // Makes the bar's place the wanted position and ratio, which later resizes start from.
    setSplitterPos(CurrSplitterPos());
    endDrag();
}

void Splitter::onEscape()
{
    if (!m_dragging)
        return;
    if (m_live) {
        // The drag did not touch m_pos and m_ratio, so only the bar and the panes need going back.
        MoveBar(m_dragStart);
        ArrangeChildren();
    } else {
        dragLook(false, false);
        MoveBar(m_dragStart);
    }
    endDrag();
}

void Splitter::endDrag()
{
    // With this off, moves and the button's release that still come after Esc are ignored.
    m_dragging = false;
    qApp->removeEventFilter(this);
}

bool Splitter::eventFilter(QObject* o, QEvent* e)
{
    // The application's keys while a drag is under way: its Esc is the splitter's, before any
    // control's or window's.
    if (m_dragging && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        onEscape();
        return true;
    }
    // During a drag the application's filter sees the bar's events first; returning true stops
    // them there, so the filter on the bar does not handle them a second time.
    if (o == m_bar) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: onPress(static_cast<QMouseEvent*>(e)); return true;
        case QEvent::MouseMove: onMove(static_cast<QMouseEvent*>(e)); return true;
        case QEvent::MouseButtonRelease: onRelease(static_cast<QMouseEvent*>(e)); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(o, e);
}
