#include "mFuncApp.h"
#include "ClickReads.h"
#include "DesignArea.h"
#include "FormFactory.h"
#include "FormLook.h"
#include "core/SysParam.h"
#include "core/mFunctions.h"
#include "mFunctionsWindows.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"

#include "connector/cConnectionDB.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/isButton.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/look/ImageList.h"

#include <QApplication>
#include <QDialog>
#include <memory>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>

bool gClosing = false;

namespace mFuncApp {
namespace {
struct Preset {
    const char* text;
    int days;
};

// What a period list showed before its latest change, so that a choice that could not be made
// goes back to the one the list had. A change is the list's own once the event that made it is
// over: a choice made again of the item shown then has the same item before it.
class PeriodBefore : public QObject {
public:
    explicit PeriodBefore(QComboBox* combo) : QObject(combo), m_shown(combo->currentIndex()), m_before(m_shown)
    {
        setObjectName(kName);
        connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) {
            m_before = m_shown;
            m_shown = index;
            QTimer::singleShot(0, this, [this] { m_before = m_shown; });
        });
    }
    int index() const { return m_before; }
    // The one a list holds, if any.
    static PeriodBefore* of(const QComboBox* combo)
    {
        return static_cast<PeriodBefore*>(combo->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    }

private:
    static inline const QString kName = QStringLiteral("periodBefore");
    int m_shown, m_before;
};

// Appends the items; the selection stays as it was (the box selects nothing by itself).
void appendPresets(QComboBox* combo, std::initializer_list<Preset> presets)
{
    if (!PeriodBefore::of(combo))
        new PeriodBefore(combo);
    const int selected = combo->currentIndex();
    for (const Preset& p : presets)
        combo->addItem(QString::fromUtf8(p.text), p.days);
    combo->setCurrentIndex(selected);
}

// Whether the controls inside `w` are the window's own: true for plain Qt containers (panels,
// frames, group boxes) and for what holds the window's panes (its design area, its splitters);
// false for the program's own composite controls, which look after their parts.
bool holdsWindowControls(const QWidget* w)
{
    return w->metaObject()->className()[0] == 'Q' || qobject_cast<const Splitter*>(w) || qobject_cast<const DesignArea*>(w);
}

// Visits every control placed on a window, whatever pane holds it. The program's own composite
// controls are visited but not entered. `visit` returns true when it took the control, which is
// then not entered either.
void forEachControl(QWidget* parent, const std::function<bool(QWidget*)>& visit)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (visit(w))
            continue;
        if (holdsWindowControls(w))
            forEachControl(w, visit);
    }
}

void paint(QWidget* w, std::initializer_list<QPalette::ColorRole> textRoles, const QColor& text,
           std::initializer_list<QPalette::ColorRole> backRoles, const QColor& back)
{
    QPalette p = w->palette();
    for (auto r : textRoles)
        p.setColor(r, text);
    for (auto r : backRoles)
        p.setColor(r, back);
    w->setPalette(p);
}

// The room of the one line of text of a label, a check box or an option button, in pixels;
// none for a label that wraps its text.
std::optional<int> textRoom(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap())
            return std::nullopt;
        return l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
    }
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b)
        return std::nullopt;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    return b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b).width();
}

// `font` for the control's text: made smaller, as little as needed, where its stand-in draws
// the text wider than the control's box.
QFont fittedFor(const QWidget* w, const QFont& font)
{
    const auto* l = qobject_cast<const QLabel*>(w);
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    const QString text = l ? l->text() : b ? b->text() : QString();
    const std::optional<int> room = textRoom(w);
    if (text.isEmpty() || !room || (l && !l->pixmap().isNull()))
        return font;
    const QFont oneLine = ui::fittedFont(font, [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) <= *room; });
    if (QFontMetrics(oneLine).horizontalAdvance(text) <= *room || !FormLook::wrapsText(w))
        return oneLine;
    // Too long for one line at any size: over the lines the box has room for.
    const int height = w->contentsRect().height();
    return ui::fittedFont(font, [&](const QFont& f) {
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, *room, 10 * height), Qt::TextWordWrap, text);
        return r.width() <= *room && r.height() <= height;
    });
}

// The texts SetControls does not reach (those inside the program's own containers, the drawn
// labels): fitted in the font they have.
void fitTexts(QWidget* form)
{
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->window() != form->window())
            continue;
        if (auto* c = qobject_cast<Caption*>(w)) {
            if (!c->DisplayVertikal() && !c->caption().isEmpty())
                FormLook::setFittedCaption(c, c->caption());
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            const QFont fitted = fittedFor(w, w->font());
            if (fitted != w->font())
                w->setFont(fitted);
        }
    }
}

// One control of SetControls; false for a kind it leaves alone.
bool styleControl(QWidget* w, const QFont& font)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w)) {
        paint(w, {QPalette::Text, QPalette::ButtonText}, ui::resolvedQColor(ui::Color(SysParam.txtForeColor)), {QPalette::Base, QPalette::Button},
              ui::resolvedQColor(ui::Color(SysParam.txtBgColor)));
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QRadioButton*>(w)) {
        // Filled from the window colour, as their text is drawn in the window text colour: a
        // back colour a window gives one of them afterwards is the one it shows.
        w->setBackgroundRole(QPalette::Window);
        paint(w, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, ui::toQColor(0xFFFFFF), {QPalette::Window},
              ui::toQColor(FormLook::kStripColour));
        w->setAutoFillBackground(true);
    } else if (!qobject_cast<QListWidget*>(w)) {
        return false;
    }
    w->setFont(fittedFor(w, font));
    return true;
}

// Every item deselected before the wanted ones are selected; false for an empty list, which is
// left alone.
bool startChecking(QListWidget* list)
{
    if (!list)
        throw RtError::standard(RtError::ObjectNotSet);
    if (list->count() == 0)
        return false;
    mFunctions::ListSelectAll(list, false);
    return true;
}
} // namespace

// ---- Period lists ----

void FillPeriodCombo(QComboBox* combo)
{
    appendPresets(combo, {{"Tutte le estrazioni", 0},
                          {"1 settimana", 7},
                          {"2 settimane", 14},
                          {"3 settimana", 21},
                          {"1 mese", 30},
                          {"2 mesi", 60},
                          {"3 mesi", 90},
                          {"6 mesi", 180},
                          {"1 anno", 365},
                          {"5 anni", 1825}});
}

void ApplyPeriodPreset(QComboBox* combo, QLineEdit* from, QLineEdit* to, const QString& label)
{
    const PeriodBefore* before = PeriodBefore::of(combo);
    const int chosenBefore = before ? before->index() : combo->currentIndex();
    mFunctions::TrapVoid(label, [&] {
        const int days = combo->currentData().toInt();
        if (days == 0) {
            // A read the database refused says why and leaves both dates, and the choice that
            // gave them, as they were: a run uses what the window shows.
            if (const std::optional<ClickReads::ArchiveRange> range = ClickReads::archiveRange()) {
                from->setText(range->first);
                to->setText(range->last);
            } else {
                combo->setCurrentIndex(chosenBefore);
            }
            return;
        }
        const std::optional<QDate> end = rt::readDate(to->text());
        if (!end)
            throw RtError::standard(RtError::TypeMismatch);
        from->setText(rt::dateText(end->addDays(-days)));
    });
}

void SetArchiveRange(QLineEdit* from, QLineEdit* to)
{
    Variant first, last;
    try {
        mMain::GetStoricoDateRange(first, last);
    } catch (const std::exception&) {
        return;
    }
    from->setText(first.toText());
    to->setText(last.toText());
}

void FillLongPeriodCombo(QComboBox* combo, bool extended)
{
    appendPresets(combo, {{"Tutte le estrazioni", 0},
                          {"3 mesi", 90},
                          {"6 mesi", 180},
                          {"1 anno", 365},
                          {"2 anni", 730},
                          {"3 anni", 1095},
                          {"4 anni", 1460},
                          {"5 anni", 1825}});
    if (extended)
        appendPresets(combo, {{"6 anni", 2190}, {"7 anni", 2555}, {"8 anni", 2920}, {"9 anni", 3285}, {"10 anni", 3650}, {"20 anni", 7300}});
}

void FillRecursionCombo(QComboBox* combo)
{
    combo->clear();
    combo->addItem(QStringLiteral("1"));
    combo->addItem(QStringLiteral("2"));
    combo->addItem(QStringLiteral("3"));
    combo->setCurrentIndex(0);
}

// ---- Shared look ----

void SetControls(QWidget* form)
{
    mFunctions::TrapVoid(QStringLiteral("mFuncApp.SetControls()"), [&] {
        if (!form)
            throw RtError::standard(RtError::ObjectNotSet);
        const QFont font = ui::programFont(QStringLiteral("Verdana"), 8);
        forEachControl(form, [&](QWidget* w) { return styleControl(w, font); });
        fitTexts(form);
    });
}

void StyleButtons(QWidget* form)
{
    forEachControl(form, [](QWidget* w) {
        auto* b = qobject_cast<isButton*>(w);
        if (!b)
            return false;
        // The dark look, lit in orange.
        isButton::Look look = isButton::DarkLook;
        look.HighlightColor = 0x80C0FF;
        b->setLook(look);
        b->setMaskColor(0x0080FF);
        return true;
    });
}

void StyleButton(isButton* b)
{
    b->setUseCustomColors(true);
    b->setBackColor(0xFFFFFF);
    b->setHighlightColor(0x80C0FF);
    b->setStyle(1);
    b->setNonThemeStyle(1);
    b->setMaskColor(0);
}

void SetInputEnabled(QWidget* control, bool enabled)
{
    // The field and its text from the one palette: the window's colours, or the face and the grey
    // text that reads on it.
    QPalette p = control->palette();
    p.setColor(QPalette::Base, ui::toQColor(ui::sysColor(enabled ? ui::SysColor::Window : ui::SysColor::InactiveBorder)));
    p.setColor(QPalette::Text, ui::toQColor(ui::sysColor(enabled ? ui::SysColor::WindowText : ui::SysColor::GrayText)));
    control->setPalette(p);
    control->setEnabled(enabled);
}

// ---- Status line ----

void StBarMessage(const QString& text, const std::optional<QString>& iconKey)
{
    if (gClosing)
        return;
    mFunctions::TrapVoid(QStringLiteral("mFuncApp.StBarMessage()"), [&] {
        auto* bar = qobject_cast<Caption*>(SysParam.capStatBar.data());
        if (!bar)
            return; // no main window (yet): there is no status line to write
        const bool news = bar->caption() != text;
        const bool starts = bar->caption().isEmpty();
        // Fitted once the picture, which takes room, is in place; a new text is then heard, at
        // the pace of a label renamed in a loop; the first once the line was empty starts a task.
        auto fit = qScopeGuard([&] {
            FormLook::setFittedCaption(bar, text);
            if (news && !text.isEmpty())
                ui::announceAtPace(bar, [bar] { return bar->caption(); }, starts);
        });
        bar->setCaption(text);
        if (!iconKey) {
            bar->setCaptionPicture(ui::Picture());
            return;
        }
        auto* images = qobject_cast<ui::ImageList*>(SysParam.imgLittle2.data());
        if (!images)
            throw RtError::standard(RtError::ObjectNotSet);
        const int position = images->itemIndex(*iconKey);
        if (position == 0)
            throw RtError(35601, QStringLiteral("Element not found"));
        bar->setCaptionPicture(images->picture(position - 1, 16));
    });
}

// ---- Wheel lists ----

QString GetRuotaAlias(const QString& name)
{
    return mMain::connection()
        .rsGet(QStringLiteral("ruote"), QStringLiteral("ruotaNome"), Variant(name), QStringLiteral("ruotaAlias"))
        .toText();
}

QString ListSelectedToCsv(QListWidget* list, bool asText, bool asAlias)
{
    QStringList pieces;
    for (int p = 0; p < list->count(); ++p) {
        const QListWidgetItem* item = list->item(p);
        if (!item->isSelected() || item->text().trimmed().isEmpty())
            continue;
        if (asText)
            pieces << item->text();
        else if (asAlias)
            pieces << mPrecarica::gRuoteAlias().at(size_t(p + 1)); // the list holds at most 12 wheels
        else
            pieces << QString::number(p + 1);
    }
    return pieces.join(u',');
}

void LstCheckRuoteByAlias(QListWidget* list, const QString& aliases)
{
    mFunctions::TrapVoid(QStringLiteral("mFuncApp.LstCheckRuoteByAlias()"), [&] {
        if (!startChecking(list))
            return;
        const QStringList wanted = aliases.split(u',');
        for (int i = 0; i < list->count(); ++i) {
            for (const QString& alias : wanted) {
                if (alias == GetRuotaAlias(list->item(i)->text())) {
                    list->item(i)->setSelected(true);
                    break;
                }
            }
        }
    });
}

void LstCheckRuote(QListWidget* list, const QString& positions)
{
    mFunctions::TrapVoid(QStringLiteral("mFuncApp.LstCheckRuote()"), [&] {
        if (!startChecking(list))
            return;
        if (positions.isEmpty())
            return; // an empty text holds no positions
        for (const QString& piece : positions.split(u',')) {
            const int index = rt::toInt32(rt::strictNumber(piece)) - 1;
            if (index < 0 || index >= list->count())
                throw RtError(381, QStringLiteral("Invalid property array index"));
            list->item(index)->setSelected(true);
        }
    });
}

std::optional<QString> PickZozuzGroup()
{
    // The picker lives with the main window, above this layer: made by form name.
    std::unique_ptr<QWidget> w(FormFactory::create(QStringLiteral("frmZozuz")));
    auto* picker = qobject_cast<QDialog*>(w.get());
    if (!picker)
        return std::nullopt;
    picker->setAttribute(Qt::WA_DeleteOnClose, false); // owned here
    picker->exec();
    if (!picker->property("b_Selected").toBool())
        return std::nullopt;
    return picker->property("s_ruote_selected").toString();
}

} // namespace mFuncApp
