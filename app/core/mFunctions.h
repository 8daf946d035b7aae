#pragma once
#include "DynArray.h"
#include "DynArray2.h"
#include "runtime/RtError.h"
#include "runtime/Variant.h"

#include <QList>
#include <QString>
#include <exception>

class QComboBox;
class QListWidget;
class QTableView;
class QWidget;

// Shared helpers of the program: the error log ("Err.log" in the program folder) and its four
// message boxes, SQL date texts, the window registry and window placement, list and combo
// helpers, the numeric key filter and KEY=value lookups.
namespace mFunctions {

// ---- Error log and message boxes ----

// Appends one record for the failure being handled (call it inside a catch block) to "Err.log",
// puts the record text into `label` and, unless `silent`, shows it in the error box.
void LogError(QString& label, bool silent = false);
// The same for an explicit failure.
void LogError(QString& label, const RtError& err, bool silent = false);

// Runs `body`; a failure is logged under `label` (with the box unless `silent`) and gives `neutral`.
template <class T, class F>
T Trap(const QString& label, T neutral, F&& body, bool silent = false)
{
    try {
        return body();
    } catch (const std::exception&) {
        QString l = label;
        LogError(l, silent);
        return neutral;
    }
}
// The same for a procedure without a result.
template <class F>
void TrapVoid(const QString& label, F&& body, bool silent = false)
{
    try {
        body();
    } catch (const std::exception&) {
        QString l = label;
        LogError(l, silent);
    }
}

// Yes/No question with the application title; true only for an explicit Yes.
bool MsgAsk(const QString& prompt);
void MsgError(const QString& prompt);
void MsgInfo(const QString& prompt);
void MsgWarning(const QString& prompt);

// Caption of every box: the application title ("Ruvello VIZU v4.0.0" once start-up set it).
QString applicationTitle();
void setApplicationTitle(const QString& title);

// An array that was never given bounds is not dimensioned; one made empty (upper bound -1)
// still is.
template <class T>
bool IsArrayDimensioned(const DynArray<T>& array)
{
    return array.isDimensioned();
}
template <class T>
bool IsArrayDimensioned(const DynArray2<T>& array)
{
    return array.isDimensioned();
}

// ---- SQL and display texts of dates ----

// "'YYYY-MM-DD'", "'YYYY-MM-DD HH:MM:SS'" or "'HH:MM:SS'" from the arguments that are dates
// (times); "NULL" when neither is. Label "mFunctions.sqlDateTime()".
QString sqlDateTime(const Variant& date = Variant(), const Variant& time = Variant());
// "DD/MM/YYYY", two blanks and "HH.nn" (or "HH.nn.ss"); the date alone when the time is Null
// (or not given), the time alone when the date is; a blank result gives `defaultText` when that
// is not blank. Label "mFunctions.DT_READ()".
QString DT_READ(const Variant& date, const Variant& time, const QString& defaultText = {}, bool withSeconds = false);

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
// Unloads every window named `nameToClose`, or, when that is empty, every window not named
// `nameToKeep` (both empty: every window). A window that refuses to close stays.
// Label "modFunction.FrmCloseALL()".
bool FrmCloseALL(const QString& nameToClose, const QString& nameToKeep);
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

// ---- Window placement ----

// Puts the window into (or out of) the topmost band, shows it without activating it and, with
// `centre`, centres it on its screen. Label "mFunctions.AlwaysOnTop()".
void AlwaysOnTop(QWidget* form, bool onTop, bool centre);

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

// Key filter of numeric text boxes, on the typed character's code: digits, "," and Backspace
// pass, "." becomes ",", copy/paste/cut/undo (3, 22, 24, 26) pass, anything else becomes 0.
void NumericKeyFilter(short& keyAscii);

// The value of `key` in a `delimiter`-separated list of KEY=value items: the first item that
// begins with the key, without the key. An empty delimiter becomes ",". Label "mFunctions.FindStrID()".
QString FindStrID(const QString& text, const QString& key, QString& delimiter);
QString FindStrID(const QString& text, const QString& key, const QString& delimiter = {});

// The standard look of a grid: header row, grid lines, no frame, white back, rows 18 high,
// yellow on dark purple selection, `foreColor` text (0x00BBGGRR; -1 = black). Label "mFunctions.Grd2Set()".
void Grd2Set(QTableView* grid, int foreColor = -1);

// True when the path names an existing file or folder.
bool FileExists(const QString& path);

} // namespace mFunctions
