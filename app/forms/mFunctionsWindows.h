#pragma once
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QListWidget;
class QTableView;
class QWidget;

// The helpers of mFunctions that work on windows: the window registry, window placement and the
// list, combo and grid helpers.
namespace mFunctions {

// ---- Window registry ----
// The program's windows are top-level widgets registered in load order when they are created.
// A window's form name is its objectName when one is set, else its class name (Q_OBJECT); its
// tag is a free text. A registered window is unloaded (destroyed) when it closes.

void registerForm(QWidget* form);
// The loaded windows in load order.
QList<QWidget*> loadedForms();
QString formName(const QWidget* form);
QString formTag(const QWidget* form);
void setFormTag(QWidget* form, const QString& tag);

// Shows and focuses the first loaded window whose form name and tag equal the arguments (exact
// case); false when there is none. Label "mFunctions.frmPopup()".
bool frmPopup(const QString& formName, const QString& tag);
// Shows the window in front and active, with the keyboard, as a window the user opens or calls
// back; a minimised one comes back in the state it was left in. The keyboard is on the control
// that last had it, or, when that one can no longer take it, on the first of the window's Tab
// order: never on the window itself, where its keys (Esc, Enter) would do nothing.
void showInFront(QWidget* form);
// Unloads every window named `nameToClose`, or, when that is empty, every window not named
// `nameToKeep` (both empty: every window). A window that refuses to close stays.
// Label "modFunction.FrmCloseALL()".
bool FrmCloseALL(const QString& nameToClose, const QString& nameToKeep);
// Whether every loaded window lets the program end now: a window that holds work the user typed
// and did not store asks through its invokable `mayClose()`; the first one that says no ends the
// round.
bool FormsMayClose();
// The first loaded window with that form name, or none. Label "mFunctions.frmFindByName()".
QWidget* frmFindByName(const QString& formName);

// The opener every launch uses: brings up the window of class W with `tag` when one is loaded,
// otherwise makes one with `make`, registers and tags it and shows it modeless.
template <class W, class Make>
W* popupForm(const QString& tag, Make&& make)
{
    const QString name = QString::fromLatin1(W::staticMetaObject.className());
    if (frmPopup(name, tag))
        for (QWidget* w : loadedForms())
            if (formName(w) == name && formTag(w) == tag)
                return qobject_cast<W*>(w);
    W* w = make();
    registerForm(w);
    setFormTag(w, tag);
    w->show();
    return w;
}

// ---- Errors that escape an event handler ----

// From now on a run-time error that escapes the handler of an event is logged under
// "<window>.<control>" of the event's receiver and shown in the error box (LogError), and the
// program goes on. Needs the program's application object (ui::Application).
void TrapEventErrors();

// ---- Window placement ----

// Puts the window into (or out of) the topmost band, shows it without activating it and, with
// `centre`, centres it on its screen. Label "mFunctions.AlwaysOnTop()".
// Where the desktop keeps no window above the others at the program's request (Wayland), the
// window's flags stay as they are.
void AlwaysOnTop(QWidget* form, bool onTop, bool centre);
// An "On Top" switch, its window's first state set: where the desktop keeps no window above the
// others at the program's request, it is unticked and disabled, and its tip says why.
void ShowOnTopAvailability(QCheckBox* onTop);

// ---- Lists, combo boxes, keys ----

// Fills the combo box from a query: `firstItem` first (item data 0) when not blank, then the
// non-empty texts of `textField`, each with the 32-bit value of `itemDataField` as item data
// when that field is named. Label "mFunctions.CMB_FILL()".
void CMB_FILL(QComboBox* combo, const QString& sql, const QString& textField, const QString& itemDataField,
              const QString& firstItem);
// Index of the first item equal to `text` ignoring case; -1 when none. Label "mFunctions.CMB_findTXT()".
int CMB_findTXT(QComboBox* combo, const QString& text);
void ListSelectAll(QListWidget* list, bool select);
short ListCountSelected(QListWidget* list);

// The standard look of a grid: header row, grid lines, no frame, white back, rows 18 high,
// yellow on dark purple selection, `foreColor` text (0x00BBGGRR; -1 = black). Label "mFunctions.Grd2Set()".
void Grd2Set(QTableView* grid, int foreColor = -1);

} // namespace mFunctions
