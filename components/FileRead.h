#pragma once
#include <QString>

namespace tessaro {
// The whole content of a file, one character per byte of the Windows-1252 code page.
// A path that names no file leaves an empty file of that name and gives empty text;
// a file that cannot be opened throws RtError (errors reach the caller).
QString FileRead(const QString& path);
} // namespace tessaro
