#pragma once
#include "ActionScope.h"
#include "runtime/MessageService.h"
#include "runtime/RtError.h"
#include "runtime/Variant.h"

#include <QList>
#include <QSet>
#include <QString>
#include <exception>

// Shared helpers of the program: the error log ("Err.log" in the program folder) and its four
// message boxes, SQL date texts, the numeric key filter and KEY=value lookups. The helpers that
// work on windows and lists are in forms/mFunctionsWindows.h.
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

// Yes/No question with the application title; true only for an explicit Yes. A question whose Yes
// throws away a stored or typed draw gives No to Enter.
bool MsgAsk(const QString& prompt, rt::BoxAnswer byDefault = rt::BoxAnswer::Yes);
// The boxes below, during a run's try whose draws changed or whose read the database refused,
// show nothing: the try's end says why the run did not give its result, once (it reads again, or
// one box gives the reason).
void MsgError(const QString& prompt);
void MsgInfo(const QString& prompt);
void MsgWarning(const QString& prompt);

// While one lives, a box (MsgAsk aside) that the action on now already showed shows nothing: an
// action that reads the archive again (a click's run, a window's opening) shows each of its boxes
// once, however many tries it took. One begun inside another of the same action adds nothing.
class BoxesOnce : public ActionScope<BoxesOnce> {
public:
    // False when the action on now showed the box `key` names already; otherwise notes it.
    static bool firstTime(const QString& key);

private:
    QSet<QString> m_shown;
};

// Caption of every box: the application title ("Ruvello VIZU v4.0.0" once start-up set it).
QString applicationTitle();
void setApplicationTitle(const QString& title);

// ---- SQL and display texts of dates ----

// "'YYYY-MM-DD'", "'YYYY-MM-DD HH:MM:SS'" or "'HH:MM:SS'" from the arguments that are dates
// (times); "NULL" when neither is. Label "mFunctions.sqlDateTime()".
QString sqlDateTime(const Variant& date = Variant(), const Variant& time = Variant());
// "DD/MM/YYYY", two blanks and "HH.nn" (or "HH.nn.ss"); the date alone when the time is Null
// (or not given), the time alone when the date is; a blank result gives `defaultText` when that
// is not blank. Label "mFunctions.DT_READ()".
QString DT_READ(const Variant& date, const Variant& time, const QString& defaultText = {}, bool withSeconds = false);

// ---- Keys and texts ----

// Key filter of numeric text boxes, on the typed character's code: digits, "," and Backspace
// pass, "." becomes ",", copy/paste/cut/undo (3, 22, 24, 26) pass, anything else becomes 0.
void NumericKeyFilter(short& keyAscii);

// The value of `key` in a `delimiter`-separated list of KEY=value items: the first item that
// begins with the key, without the key. An empty delimiter becomes ",". Label "mFunctions.FindStrID()".
QString FindStrID(const QString& text, const QString& key, QString& delimiter);
QString FindStrID(const QString& text, const QString& key, const QString& delimiter = {});

// True when the path names an existing file or folder.
bool FileExists(const QString& path);

} // namespace mFunctions
