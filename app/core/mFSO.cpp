/*
 * Takes file names apart, makes temporary files and folders, reads and writes Windows-1252 text,
 * and hands documents to the desktop. Writing goes through a table of open files: FileOpen enters
 * a QFile under a short number, FileWrite finds it by that number, and FileClose removes it. A
 * failed FileWrite closes the file itself, so the number is free again afterwards. makeFolder and
 * whyNotWritable answer with the reason for a failure, an empty text meaning success.
 */
#include "mFSO.h"
#include "SysParam.h"
#include "mFunctions.h"

#include "runtime/Cp1252.h"
#include "runtime/Shell.h"
#include "runtime/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mFSO {
namespace {
// Open files by number, as the program hands them around.
std::map<short, std::unique_ptr<QFile>>& files()
{
    // The map owns the files: erasing an entry destroys its QFile.
    static std::map<short, std::unique_ptr<QFile>> f;
    return f;
}

short freeNumber()
{
    // The lowest free number is taken, so the number of a closed file is soon handed out again and
    // must not be used after FileClose. Counting starts at 1 because FileOpen returns 0 for a
    // failure.
    for (short n = 1; n <= 511; ++n)
        if (!files().count(n))
            return n;
    throw RtError(67, QStringLiteral("Too many files"));
}

[[noreturn]] void fileError(long number, const QString& what, const QString& path)
{
    throw RtError(number, what + QStringLiteral(": ") + path);
}
} // namespace

QString GetFileName(const QString& path)
{
    return mFunctions::Trap(QStringLiteral("mFSO.GetFileName()"), QString(), [&] {
        // Scans back to the last separator of either kind; a path that ends in one gives "".
        for (qsizetype i = path.size() - 1; i >= 0; --i)
            if (path[i] == u'/' || path[i] == u'\\')
                return path.mid(i + 1);
        return path;
    });
}

QString GetFileExtension(const QString& path, bool lowerCase)
{
    return mFunctions::Trap(QStringLiteral("mFSO.GetFileExtension()"), QString(), [&] {
        // Only the last dot counts: "a.tar.gz" gives ".gz".
        const qsizetype dot = path.lastIndexOf(u'.');
        const QString ext = dot < 0 ? path : path.mid(dot);
        return lowerCase ? ext.toLower() : ext;
    });
}

QString GetTempPath() { return rt::tempFolder(); }

QString GetTempFileName(const QString& extension)
{
    // The file stays on disk, which keeps its name taken. Only the bare name is returned, so the
    // caller has to put GetTempPath() in front of it.
    const QString path = rt::createTempFile(GetTempPath(), QStringLiteral("tmp"), extension);
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

QString makeFolder(const QString& folder)
{
    // With an error_code, create_directories reports failures there instead of throwing, and a
    // folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

QString whyNotWritable(const QString& folder)
{
    int error = 0;
    // Making a real file lets the system itself decide, which also covers causes that permission
    // bits do not show, such as a read-only or full disk.
    const QString probe = rt::createTempFile(folder, QStringLiteral(".write-check."), QString(), &error);
    if (probe.isEmpty())
        return QString::fromLocal8Bit(std::strerror(error));
    QFile::remove(probe);
    return {};
}

QString FileRead(const QString& path)
{
    return mFunctions::Trap(QStringLiteral("mFSO.FileRead()"), QString(), [&] {
        // The second open, read-only, is for files that may be read but not written.
        QFile f(path);
        // Byte access makes a missing file, as the program has always done.
        if (!f.open(QIODevice::ReadWrite) && !f.open(QIODevice::ReadOnly))
            fileError(RtError::PathFileAccess, QStringLiteral("Path/File access error"), path);
        const QByteArray bytes = f.readAll();
        // readAll() returns what it got even when reading breaks off, so the error state has to be
        // checked or a partial text would pass for the whole.
        if (f.error() != QFileDevice::NoError)
            fileError(RtError::PathFileAccess, QStringLiteral("Path/File access error"), path);
        return rt::fromCp1252(bytes);
    });
}

short FileOpen(const QString& path, bool deleteFirst)
{
    return mFunctions::Trap(QStringLiteral("mFSO.FileOpen()"), short(0), [&] {
        if (path.isEmpty())
            fileError(RtError::FileNotFound, QStringLiteral("Bad file name or number"), path);
        // There is no O_TRUNC: without `deleteFirst` the old bytes stay and are overwritten from
        // the start, so writing "xy" over "ABCDEF" leaves "xyCDEF". O_CLOEXEC keeps the descriptor
        // out of programs started later.
        int flags = O_RDWR | O_CREAT | O_CLOEXEC;
        if (deleteFirst) {
            if (mFunctions::FileExists(path) && !QFile::remove(path))
                fileError(RtError::PathFileAccess, QStringLiteral("Path/File access error"), path);
            // Made anew and exclusively: nothing else may take the name in between.
            flags |= O_EXCL;
        }
        const QByteArray native = QFile::encodeName(path);
        int fd;
        // A signal can interrupt open() before it has done anything; that is no failure, so the
        // call is repeated.
        do {
            fd = ::open(native.constData(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            fileError(errno == ENOENT ? RtError::PathNotFound : RtError::PathFileAccess,
                      errno == ENOENT ? QStringLiteral("Path not found") : QStringLiteral("Path/File access error"), path);
        auto file = std::make_unique<QFile>();
        // AutoCloseHandle passes the descriptor to the QFile once the open succeeds; until then it
        // has to be closed by hand.
        if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fileError(RtError::PathFileAccess, QStringLiteral("Path/File access error"), path);
        }
        // This may throw when all 511 numbers are in use; `file` then closes the descriptor as it
        // goes out of scope, and the table is unchanged.
        const short n = freeNumber();
        files()[n] = std::move(file);
        return n;
    });
}

void StringToArray(const QString& text, QByteArray& bytes)
{
    mFunctions::TrapVoid(QStringLiteral("mFSO.StringToArray()"), [&] { bytes = rt::toCp1252(text); });
}

void FileWrite(short fileNumber, const QString& text)
{
    try {
        auto it = files().find(fileNumber);
        if (it == files().end())
            throw RtError(52, QStringLiteral("Bad file name or number"));
        // The number is checked first, so even an empty text needs an open file.
        if (text.isEmpty())
            return;
        QByteArray bytes;
        StringToArray(text, bytes);
        // Without flush() the bytes could wait in QFile's buffer, and a full disk would go
        // unnoticed here.
        if (it->second->write(bytes) != bytes.size() || !it->second->flush())
            throw RtError(RtError::PathFileAccess, QStringLiteral("Path/File access error: ") + it->second->errorString());
    } catch (const std::exception&) {
        // The file is closed before the failure is logged, as the log may put up a box. LogError
        // has to be called inside the catch block, because it takes the error from
        // std::current_exception().
        FileClose(fileNumber);
        QString label = QStringLiteral("mFSO.FileWrite()");
        mFunctions::LogError(label);
    }
}

void FileClose(short fileNumber)
{
    auto it = files().find(fileNumber);
    if (it == files().end())
        return;
    it->second->close();
    files().erase(it);
}

namespace {
// Hands `url` to the desktop's opener. When nothing could open it (no opener on the machine), the
// user learns so, and where the file is: it stays there.
void open(const QUrl& url)
{
    // An invalid URL is dropped without a warning; only a valid one that nothing could open is
    // reported.
    if (!url.isValid() || rt::openUrl(url))
        return;
    // toLocalFile() leaves out the fragment, so for the help document the user sees the plain
    // path.
    mFunctions::MsgWarning(url.isLocalFile()
                               ? QStringLiteral("Nessun programma ha potuto aprire il file:\r\n") +
                                     QDir::toNativeSeparators(url.toLocalFile())
                               : QStringLiteral("Nessun programma ha potuto aprire l'indirizzo:\r\n") + url.toString());
}
} // namespace

void shelldoc(const QString& file, int showMode)
{
    mFunctions::TrapVoid(QStringLiteral("mFunctions.shelldoc()"), [&] {
        // The desktop opener has no window state to pass; the show mode is kept for callers.
        (void)showMode;
        open(rt::targetUrl(file));
    });
}

void shellhelp(const QString& section)
{
    mFunctions::TrapVoid(QStringLiteral("mFunctions.shelldoc()"), [&] {
        QUrl url = rt::targetUrl(SysParam.helpFile);
        // A fragment would make an empty QUrl count as valid, and open() would no longer skip it.
        if (url.isValid())
            url.setFragment(section);
        open(url);
    });
}

} // namespace mFSO
