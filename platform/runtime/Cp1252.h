#pragma once
#include <QByteArray>
#include <QString>

// The Windows-1252 code page, for the places where bytes are that code page (the ciphers,
// archive files written for the user). Characters it lacks become "?".
namespace rt {
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
// True when every character of the text has a byte of its own in the code page, so that the
// text comes back unchanged from its bytes.
bool fitsCp1252(const QString& text);
} // namespace rt
