#include "FormLook.h"
#include "ui/look/Picture.h"
#include "ProgramPictures.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "mFunctionsWindows.h"

#include "ui/look/Fonts.h"
#include "ui/style/RasterText.h"
#include "ui/desktop/TitleBar.h"
#include "ui/look/Twips.h"
#include "ui/desktop/WindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBasicTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionTitleBar>
#include <QStylePainter>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <optional>

namespace FormLook {

int px(double twips) { return ui::twipsToPixels(twips); }

QRect twipRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setColours(QWidget* w, ui::Color back, ui::Color text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::toQColor(back));
    p.setColor(QPalette::WindowText, ui::toQColor(text));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setUp(QWidget* form, const QString& caption, int widthTwips, int heightTwips, const QColor& background)
{
    form->setWindowTitle(caption);
    form->setWindowIcon(ProgramPictures::programIcon());
    form->setFixedSize(px(widthTwips), px(heightTwips));
    setBackground(form, background);
}

namespace {
QScreen* screenOf(const QWidget* w)
{
    return w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

// The frame of a shown window; none while the window manager has not framed it yet. Asked of the
// window system: the widget's frame geometry is brought up to date only when the window system
// moves or resizes the window, and after a change of state it may still be the old state's frame.
std::optional<QMargins> shownFrame(const QWidget* w)
{
    if (!w->isVisible() || (w->windowFlags() & Qt::FramelessWindowHint) || !w->windowHandle())
        return std::nullopt;
    const QMargins m = w->windowHandle()->frameMargins();
    return m.isNull() ? std::nullopt : std::optional(m);
}

using ui::titleBar;
} // namespace

QMargins frameMargins(const QWidget* window)
{
    if (const auto own = shownFrame(window))
        return *own;
    // A maximised window may have lost its borders: a window in its normal state is asked first.
    std::optional<QMargins> maximised;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || w->windowType() != window->windowType())
            continue;
        if (const auto m = shownFrame(w)) {
            if (!w->isMaximized())
                return *m;
            maximised = maximised ? maximised : m;
        }
    }
    if (maximised)
        return *maximised;
    const QStyle* style = window->style();
    const QStyleOptionTitleBar opt = titleBar(window, window->windowTitle(), window->width());
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, &opt, window);
    return QMargins(border, border + opt.rect.height(), border, border);
}

QRect normalGeometry(const QRect& area, const QSize& design, const QMargins& frame)
{
    const QSize size = design.boundedTo(area.size().shrunkBy(frame));
    const QSize outer = size.grownBy(frame);
    const QPoint corner(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}

namespace {
// Places a window at its design's normal geometry; the frame it was placed with.
QMargins placeNormal(QWidget* w, const QSize& design)
{
    QScreen* s = screenOf(w);
    const QMargins frame = frameMargins(w);
    w->setGeometry(normalGeometry(s ? s->availableGeometry() : QRect(QPoint(), design), design, frame));
    return frame;
}

// The first restore of a window opened maximised places it again, now that it has a frame of its
// own (before it was shown, the frame was taken from other windows or estimated). When the state
// changes, the frame known may still be the maximised one, which window managers often make
// thinner; the normal one comes after it, and no event tells the window. So the frame is looked
// at again for a while, and the window placed anew with each frame that differs.
// A Wayland compositor is different: Qt reports the minimise of a maximised window as a restore at
// once, while the compositor still holds the window maximised, and a size set against that state
// ends the program's connection. There the window is placed once the compositor has configured the
// normal state, which gives it a size of its own; its frame is Qt's and known by then.
class FirstRestore : public QObject {
public:
    FirstRestore(QWidget* w, const QSize& design) : QObject(w), m_window(w), m_design(design)
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && m_maximisedSize && m_window->size() != *m_maximisedSize &&
            m_window->windowState() == Qt::WindowNoState) {
            m_maximisedSize.reset();
            placeNormal(m_window, m_design);
            deleteLater();
        }
        if (e->type() != QEvent::WindowStateChange)
            return false;
        if (m_placedWith) {
            m_check.stop();
            deleteLater(); // a later change of state: the window has its place
        } else if ((static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMaximized) &&
                   m_window->windowState() == Qt::WindowNoState) {
            if (ui::appliesStatesAtOnce()) {
                m_placedWith = placeNormal(m_window, m_design);
                m_check.start(kCheckMs, this);
            } else {
                m_maximisedSize = m_window->size();
            }
        } else {
            m_maximisedSize.reset(); // maximised again before the compositor had restored it
        }
        return false;
    }

    void timerEvent(QTimerEvent*) override
    {
        if (const auto own = shownFrame(m_window); own && *own != *m_placedWith)
            m_placedWith = placeNormal(m_window, m_design);
        if (++m_checks == kChecks) {
            m_check.stop();
            deleteLater();
        }
    }

private:
    // How often and how many times the frame is looked at: a second in all.
    static constexpr int kCheckMs = 20, kChecks = 50;
    QWidget* m_window;
    QSize m_design;
    std::optional<QMargins> m_placedWith;
    std::optional<QSize> m_maximisedSize; // waiting for the compositor to restore the window from it
    QBasicTimer m_check;
    int m_checks = 0;
};
} // namespace

void openMaximised(QWidget* form, int widthTwips, int heightTwips)
{
    QWidget* w = form->window();
    const QSize design(px(widthTwips), px(heightTwips));
    // Set before the state: a window never shown normal would otherwise come back at the size
    // of its bare contents.
    placeNormal(w, design);
    new FirstRestore(w, design);
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void fitTitle(QWidget* window)
{
    const QMargins frame = frameMargins(window);
    ui::fitTitle(window, frame.left() + frame.right());
}

Caption* caption(QWidget* host, const QString& name, const QString& text, std::optional<ui::Color> back,
                 double points, ui::Color textColour)
{
    const Caption::Design design{.Caption = text,
                                 .Transparent = !back,
                                 .Font = ui::programFont(QStringLiteral("Verdana"), points, true),
                                 .BackColor = back.value_or(kStripColour),
                                 .CaptionINColor = textColour,
                                 .CaptionOUTColor = textColour,
                                 .CaptionOutlined = false,
                                 .CaptionShadowed = false};
    return new Caption(design, host, name);
}

Caption* caption(QWidget* host, const QString& name, const QString& text, const QRect& place,
                 std::optional<ui::Color> back, double points, ui::Color textColour)
{
    Caption* c = caption(host, name, text, back, points, textColour);
    c->setGeometry(place);
    return c;
}

isButton* button(QWidget* host, const QString& name, const QString& text)
{
    isButton::Design design;
    design.Caption = text;
    return new isButton(design, host, name);
}

isButton* button(QWidget* host, const QString& name, const QString& text, const QRect& place)
{
    isButton* b = button(host, name, text);
    b->setGeometry(place);
    return b;
}

namespace {
// What a button that shows only the picture of `kind` does, as a screen reader names it where
// the design gives it no tooltip.
QString whatItDoes(ProgramPictures::Kind kind)
{
    using Kind = ProgramPictures::Kind;
    switch (kind) {
    case Kind::Help: return QStringLiteral("Guida");
    case Kind::Check: return QStringLiteral("Seleziona tutto");
    case Kind::Uncheck: return QStringLiteral("Deseleziona tutto");
    case Kind::Trash: return QStringLiteral("Elimina");
    case Kind::New: return QStringLiteral("Nuovo");
    case Kind::Save: return QStringLiteral("Salva");
    case Kind::SaveAsNew: return QStringLiteral("Salva come nuovo");
    case Kind::Clear: return QStringLiteral("Cancella");
    case Kind::Information: return QStringLiteral("Informazioni");
    case Kind::Find: return QStringLiteral("Cerca");
    case Kind::List: return QStringLiteral("Modifica");
    case Kind::Discard: return QStringLiteral("Annulla");
    case Kind::Close: return QStringLiteral("Chiudi");
    default: return {};
    }
}
} // namespace

isButton* iconButton(QWidget* host, const QString& name, ProgramPictures::Kind kind, const QRect& place,
                     const QString& tip)
{
    isButton::Design design;
    design.Icon = ProgramPictures::picture(kind);
    design.Caption = QString();
    design.IconSize = 16;
    if (!tip.isEmpty())
        design.ToolTipText = tip;
    auto* b = new isButton(design, host, name);
    b->setGeometry(place);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    else
        b->setAccessibleName(whatItDoes(kind));
    return b;
}

QWidget* panel(QWidget* host, const QString& name, ui::Color back)
{
    auto* w = new QWidget(host);
    w->setObjectName(name);
    setBackground(w, ui::toQColor(back));
    return w;
}

QLineEdit* textBox(QWidget* host, const QString& name, const QRect& place, const QString& tip)
{
    auto* t = new QLineEdit(host);
    t->setObjectName(name);
    t->setGeometry(place);
    if (!tip.isEmpty())
        t->setToolTip(tip);
    return t;
}

namespace {
// A check box whose text, too long for one line of its box, goes on over the lines the box has
// room for.
const char* const kWrapsText = "wrapsText";

class WrappingCheckBox : public QCheckBox {
public:
    WrappingCheckBox(const QString& text, QWidget* host) : QCheckBox(text, host) { setProperty(kWrapsText, true); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QRect room = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
        if (fontMetrics().horizontalAdvance(text()) <= room.width()) {
            QCheckBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        opt.text.clear();
        p.drawControl(QStyle::CE_CheckBox, opt);
        p.drawItemText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, opt.palette,
                       isEnabled(), text(), foregroundRole());
    }
};
} // namespace

bool wrapsText(const QWidget* control) { return control->property(kWrapsText).toBool(); }

QCheckBox* checkBox(QWidget* host, const QString& name, const QString& text, const QRect& place, const QString& tip)
{
    auto* c = new WrappingCheckBox(text, host);
    c->setObjectName(name);
    c->setGeometry(place);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}

QComboBox* dropDown(QWidget* host, const QString& name, const QRect& place)
{
    auto* c = new QComboBox(host);
    c->setObjectName(name);
    c->setEditable(false);
    c->setGeometry(place);
    return c;
}

namespace {
// A label's text as a part of a name: "  Input:" reads "Input".
QString nameFromLabel(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(u':'))
        t.chop(1);
    return t.trimmed();
}

// Whether a control is read by a name without one given: a button by its text, the program's
// button by its caption or tooltip.
bool namedByItself(const QWidget* w)
{
    if (qobject_cast<const isButton*>(w))
        return true;
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return b && !b->text().isEmpty();
}
} // namespace

void nameFields(QWidget* window, const QList<FieldLabels>& fields)
{
    for (const FieldLabels& f : fields) {
        QWidget* field = window->findChild<QWidget*>(f.field);
        if (!field)
            continue;
        QList<QPointer<QWidget>> labels;
        for (const QString& name : f.labels)
            if (QWidget* label = window->findChild<QWidget*>(name))
                labels << label;
        const QPointer<QWidget> named(field);
        const auto rename = [named, labels, own = f.name] {
            QStringList parts{nameFromLabel(own)};
            for (const QPointer<QWidget>& label : labels)
                if (const auto* c = qobject_cast<const Caption*>(label.data()))
                    parts << nameFromLabel(c->caption());
                else if (const auto* l = qobject_cast<const QLabel*>(label.data()))
                    parts << nameFromLabel(l->text());
                else if (const auto* b = qobject_cast<const QAbstractButton*>(label.data()))
                    parts << nameFromLabel(b->text());
            if (const auto* b = qobject_cast<const QAbstractButton*>(named.data()); b && !b->text().isEmpty())
                parts << b->text();
            parts.removeAll(QString());
            const QString name = parts.join(u' ');
            // Qt tells every name set, the same one too: a label written again the same renames nothing.
            const auto setName = [&name](QWidget* w) {
                if (w->accessibleName() != name)
                    w->setAccessibleName(name);
            };
            setName(named);
            // A control made of parts is read through the part that takes the focus (its grid).
            for (QWidget* inner : named->findChildren<QWidget*>())
                if (inner->focusPolicy() != Qt::NoFocus)
                    setName(inner);
        };
        rename();
        for (const QPointer<QWidget>& label : labels)
            if (auto* c = qobject_cast<Caption*>(label.data()))
                QObject::connect(c, &Caption::propertyChanged, field, [rename](const QString& property) {
                    if (property == QLatin1String("Caption"))
                        rename();
                });
    }
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && w->accessibleName().isEmpty() && !namedByItself(w) &&
            !w->toolTip().isEmpty())
            w->setAccessibleName(w->toolTip());
}

void setFittedCaption(Caption* label, const QString& text)
{
    static const char* const kDesignFont = "designFont";
    if (!label->property(kDesignFont).isValid())
        label->setProperty(kDesignFont, label->Font());
    const QFont design = label->property(kDesignFont).value<QFont>();
    // The room the label paints its text in: its width less its frame, its picture and the
    // outline's and the shadow's offsets (twips).
    const double picture = label->CaptionPicture().hasImage() ? label->CaptionPicture().size().width() * ui::kTwipsPerPixel : 0;
    const double room = label->width() * ui::kTwipsPerPixel - 2.0 * label->frameMargin() - picture -
                        (label->CaptionOutlined() ? 30 : 0) - (label->CaptionShadowed() ? 45 : 0);
    const QFont fitted = ui::fittedFont(design, [&](const QFont& f) { return ui::textWidth(f, text) * ui::kTwipsPerPixel <= room; });
    if (fitted != label->Font())
        label->setFont(fitted);
    if (label->caption() != text)
        label->setCaption(text);
}

void setTitleLine(const QString& text)
{
    if (QWidget* main = mFunctions::frmFindByName(QStringLiteral("mdiForm3")))
        if (auto* cap = main->findChild<Caption*>(QStringLiteral("capTitle")))
            cap->setCaption(text);
}

namespace {
class TitleWhenActive : public QObject {
public:
    TitleWhenActive(QWidget* window, const QString& title) : QObject(window), m_title(title)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ActivationChange && o == parent() && static_cast<QWidget*>(o)->isActiveWindow())
            setTitleLine(m_title);
        return false;
    }

private:
    QString m_title;
};
} // namespace

void showTitleWhenActive(QWidget* window, const QString& title) { new TitleWhenActive(window, title); }

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

} // namespace FormLook
