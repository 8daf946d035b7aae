/*
 * Fills combo boxes, gives the controls of a window their common colours and font, and turns wheel
 * selections into comma-separated text and back. ListSelectedToCsv and LstCheckRuote take row p of
 * a list as wheel p + 1, so the rows must stand in the order of the wheel table.
 * LstCheckRuoteByAlias goes by the text of the row instead and looks its code up in the database.
 * SetControls and both LstCheck functions raise error 91 for a null widget within their trap.
 */
#include "mFuncApp.h"
#include "SysParam.h"
#include "mFunctions.h"
#include "mMain.h"
#include "mPrecarica.h"

#include "cConnectionDB.h"
#include "runtime/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

bool gClosing = false;

namespace mFuncApp {
namespace {
// The lowest byte is red and the third is blue, the reverse of Qt's usual order: 0xC88520 gives
// red 32, green 133, blue 200.
QColor colourOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A visible text, in UTF-8, with its length in days, which is stored as the item's data; 0 stands
// for all draws.
struct Preset {
    const char* text;
    int days;
};

// Appends the items; the selection stays as it was (the box selects nothing by itself).
void appendPresets(QComboBox* combo, std::initializer_list<Preset> presets)
{
    // QComboBox makes the first item current when it is added to an empty box. Saving the index,
    // -1 in that case, and setting it again undoes this; items are added at the end, so an earlier
    // index still means the same item.
    const int selected = combo->currentIndex();
    for (const Preset& p : presets)
        combo->addItem(QString::fromUtf8(p.text), p.days);
    combo->setCurrentIndex(selected);
}

enum class Kind { Other, TextBox, Caption, List, Container };

// The casts must come before the class-name test, since labels, edits and lists have names with
// "Q" too. They also accept subclasses, while className() gives the object's own class, so a
// program class declared with Q_OBJECT under a name without a leading "Q" ends as Other. A push
// button counts as a Container: its children are visited, but it is not styled itself.
Kind kindOf(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QComboBox*>(w))
        return Kind::TextBox;
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QLabel*>(w) || qobject_cast<const QRadioButton*>(w))
        return Kind::Caption;
    if (qobject_cast<const QListWidget*>(w))
        return Kind::List;
    // Plain Qt containers (panels, frames, group boxes) hold controls of the window; the
    // program's own composite controls look after their parts.
    if (w->metaObject()->className()[0] == 'Q')
        return Kind::Container;
    return Kind::Other;
}

void paint(QWidget* w, std::initializer_list<QPalette::ColorRole> textRoles, const QColor& text,
           std::initializer_list<QPalette::ColorRole> backRoles, const QColor& back)
{
    // Works on a copy of the palette, so roles not listed keep their colours. setColor() without a
    // group sets the active, inactive and disabled colours alike.
    QPalette p = w->palette();
    for (auto r : textRoles)
        p.setColor(r, text);
    for (auto r : backRoles)
        p.setColor(r, back);
    w->setPalette(p);
}

void styleChildren(QWidget* parent, const QFont& font)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Layouts and other non-widgets give a null cast. Dialogs owned by the parent are windows
        // of their own and are left alone.
        if (!w || w->isWindow())
            continue;
        switch (kindOf(w)) {
        case Kind::TextBox:
            paint(w, {QPalette::Text, QPalette::ButtonText}, colourOf(SysParam.txtForeColor), {QPalette::Base, QPalette::Button},
                  colourOf(SysParam.txtBgColor));
            w->setFont(font);
            break;
        case Kind::Caption:
            paint(w, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, colourOf(0xFFFFFF), {QPalette::Window},
                  colourOf(0xC88520));
            // Labels and buttons of this kind do not paint the Window role by default, so the
            // background colour would not show without this.
            w->setAutoFillBackground(true);
            w->setFont(font);
            break;
        case Kind::List:
            w->setFont(font);
            break;
        case Kind::Container:
            // The container keeps its own look; only what it holds is styled, to any depth.
            styleChildren(w, font);
            break;
        case Kind::Other:
            break;
        }
    }
}

[[noreturn]] void objectRequired() { throw RtError(91, QStringLiteral("Object variable or With block variable not set")); }
} // namespace

// ---- Period lists ----

void FillPeriodCombo(QComboBox* combo)
{
    // A month counts as 30 days and a year as 365, so five years are 1825. Nothing is cleared
    // first: filling the same box twice lists the periods twice.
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
    // The longer periods follow the common ones, so indexes 0 to 7 mean the same with and without
    // `extended`.
    if (extended)
        appendPresets(combo, {{"6 anni", 2190}, {"7 anni", 2555}, {"8 anni", 2920}, {"9 anni", 3285}, {"10 anni", 3650}, {"20 anni", 7300}});
}

void FillRecursionCombo(QComboBox* combo)
{
    // Unlike the period lists, this one starts from an empty box and may be filled repeatedly.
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
            objectRequired();
        QFont font(QStringLiteral("Verdana"));
        font.setPointSizeF(8);
        styleChildren(form, font);
    });
}

// ---- Wheel lists ----

QString GetRuotaAlias(const QString& name)
{
    // Queries the database at each call and has no trap of its own, so an error goes on to the
    // caller.
    return mMain::connection()
        .rsGet(QStringLiteral("ruote"), QStringLiteral("ruotaNome"), Variant(name), QStringLiteral("ruotaAlias"))
        .toText();
}

// `asText` wins over `asAlias`; with neither, the result holds wheel numbers. Selecting the first
// and third rows gives "1,3". The list must not be null.
QString ListSelectedToCsv(QListWidget* list, bool asText, bool asAlias)
{
    QStringList pieces;
    for (int p = 0; p < list->count(); ++p) {
        const QListWidgetItem* item = list->item(p);
        // A blank row is left out but still counts in p, so the rows after it keep their wheel
        // numbers.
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
        if (!list)
            objectRequired();
        if (list->count() == 0)
            return;
        mFunctions::ListSelectAll(list, false);
        // Pieces are compared exactly, without trimming and with regard to case: "BA, CA" would
        // look for " CA".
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
        if (!list)
            objectRequired();
        if (list->count() == 0)
            return;
        // The old selection goes before `positions` is looked at, so an empty text leaves nothing
        // selected.
        mFunctions::ListSelectAll(list, false);
        if (positions.isEmpty())
            return; // an empty text holds no positions
        for (const QString& piece : positions.split(u',')) {
            // Positions count from 1 and rows from 0: "1,3" selects rows 0 and 2.
            const int index = rt::toInt32(rt::strictNumber(piece)) - 1;
            // An invalid position stops the loop, but rows selected before it stay selected.
            if (index < 0 || index >= list->count())
                throw RtError(381, QStringLiteral("Invalid property array index"));
            list->item(index)->setSelected(true);
        }
    });
}

} // namespace mFuncApp
