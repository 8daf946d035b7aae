#pragma once
#include "runtime/RtError.h"
#include <QString>

// Error log of the program ("Err.log" in the program folder) and its four message boxes.
namespace mFunctions {

// Appends one record for the failure being handled (call it inside a catch block) to "Err.log",
// puts the record text into `label` and, unless `silent`, shows it in the error box.
void LogError(QString& label, bool silent = false);
// The same for an explicit failure.
void LogError(QString& label, const RtError& err, bool silent = false);

// Yes/No question with the application title; true only for an explicit Yes.
bool MsgAsk(const QString& prompt);
void MsgError(const QString& prompt);
void MsgInfo(const QString& prompt);
void MsgWarning(const QString& prompt);

// Caption of every box: the application title ("Ruvello VIZU v4.0.0" once start-up set it).
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace mFunctions
