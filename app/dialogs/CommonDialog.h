#pragma once
#include <QString>
#include <QStringList>

// The older open and save dialog generation: its flags, its file-name buffer and how the buffer
// is read back. The parts that need no dialog live here, so that they can be checked alone.
namespace CommonDialog {

inline constexpr qint32 OverwritePrompt = 0x2;
inline constexpr qint32 EnableHook = 0x20;
inline constexpr qint32 AllowMultiSelect = 0x200;
inline constexpr qint32 PathMustExist = 0x800;
inline constexpr qint32 FileMustExist = 0x1000;
inline constexpr qint32 EnableIncludeNotify = 0x400000;
inline constexpr qint32 ExplorerAndSizing = 0x880000;
inline constexpr int DefaultBufferSize = 520;

// The flags a show hands the dialog: the defaults for 0, else the caller's without the bits that
// do not belong to the kind; always the explorer look and sizing. Without events the include
// notification is dropped; the hook is set when events are wanted or several files may be chosen.
qint32 showFlags(bool open, qint32 flags, bool wantEvents);

// The file-name buffer: the name padded with NULs to the buffer size (520 when 0). `maxFile`
// becomes 520 when it was 0 and the name is shorter, or the name's length when it is not.
QString sizeBuffer(const QString& fileName, qint32& maxFile);

// The buffer as the dialog leaves it: one full path, or the folder, NUL, the names separated by
// NUL and a double NUL. `fileOffset` is the 1-based start of the (first) name.
QString resultBuffer(const QStringList& paths, int& fileOffset);

// The chosen file or files from the buffer: "" for no offset, one path cut at its first NUL, or
// folder + "/" + name for each name, the paths separated by one NUL.
QString readBack(const QString& buffer, int fileOffset);

// "All Files", NUL, "*.*", NUL: the filter of a show that was given none.
QString defaultFilter();

} // namespace CommonDialog
