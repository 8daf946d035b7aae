#pragma once
#include "RtError.h"
#include <QDateTime>
#include <QString>

// The error-log record shared by the program's and the libraries' logs:
// CR LF, "<date time>- Procedura: <label>", CR LF, "Desc.: <text>", CR LF, "Errore N.: <n>", CR LF.
namespace rt {

// The record without its first and last CR LF (what an error box shows).
QString errorRecordText(const QDateTime& at, const QString& label, const RtError& err);
// Appends CR LF + record + CR LF to the file (opened and closed for this record; UTF-8).
// Throws RtError (75, path/file access) when the file cannot be opened or written.
void appendErrorRecord(const QString& path, const QString& recordText);

// Folder of the running executable (the program folder), without a trailing separator.
QString programFolder();
// Folder of the shared object that holds `address` (the library's own folder).
QString moduleFolder(const void* address);

} // namespace rt
