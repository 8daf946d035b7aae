#pragma once
#include <QByteArray>
#include <QString>

// File helpers. Text goes to and from files as one Windows-1252 byte per character.
namespace mFSO {

// The part after the last "/" or "\"; the whole text when there is neither.
// Label "mFSO.GetFileName()".
QString GetFileName(const QString& path);
// The part from the last "." on, the dot included; the whole text when there is no ".".
// Label "mFSO.GetFileExtension()".
QString GetFileExtension(const QString& path, bool lowerCase);

// The user's temporary folder, ending with "/".
QString GetTempPath();
// Creates a new empty file "tmp<random>" + "." + extension (when not blank) in GetTempPath,
// exclusively, and returns its bare name; "" when none could be made.
QString GetTempFileName(const QString& extension);

// Makes `folder` when missing, with the folders above it: "" once it is there, else the system's
// reason.
QString makeFolder(const QString& folder);
// Why no file can be made in `folder`: "" when one can (one is made exclusively and removed at
// once), else the system's reason.
QString whyNotWritable(const QString& folder);

// The whole file, one character per byte. Label "mFSO.FileRead()", "" on failure.
QString FileRead(const QString& path);
// Opens the file for reading and writing bytes at its start (made when missing) and returns its
// file number. With `deleteFirst` an existing file is deleted and the new one made exclusively.
// Label "mFSO.FileOpen()", 0 on failure.
short FileOpen(const QString& path, bool deleteFirst);
// Writes the bytes of the text at the file's position (so successive calls append). On a
// failure the file is closed, then the failure logged. Label "mFSO.FileWrite()".
void FileWrite(short fileNumber, const QString& text);
// The Windows-1252 byte of each character. Label "mFSO.StringToArray()".
void StringToArray(const QString& text, QByteArray& bytes);
// Closes the file; an unknown number does nothing.
void FileClose(short fileNumber);

// Opens a file, folder or web address with its associated program (`showMode` 0 means 1).
// Label "mFunctions.shelldoc()". When nothing could open it (no opener on the machine), a warning
// says so and names the file (or the address).
void shelldoc(const QString& file, int showMode = 0);
// Opens the help document (SysParam.helpFile) at its section `section`, the anchor of the window
// asking; said as shelldoc says it when nothing could open it. Label "mFunctions.shelldoc()".
void shellhelp(const QString& section);

} // namespace mFSO
