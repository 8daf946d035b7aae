/*
 * Enciphers a file into a new one made of a fixed header and an RC4 body, and turns such a file
 * back. FileEncrypt builds the header and FileDecrypt checks it, then both pass the body through
 * cipherBody; GetEncryptedFileName stops after the header. Success returns a file name, and an
 * empty string means failure, which refuse() or fail() normally reports through ErrorTracer. The
 * object carries the last password given, the cipher and bStopProcess between calls; the flag is
 * cleared when a run starts and polled after each chunk, once the event loop has had its turn.
 */
#include "cFile.h"

#include "core/mDB.h"
#include "runtime/Clock.h"
#include "runtime/Cp1252.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// These two limits are part of the file format through CalcBuffSz: changing either one makes
// larger files written earlier undecipherable.
constexpr qint64 kOneChunkLimit = 524288;   // up to this size, one chunk
constexpr qint64 kLargestChunk = 4194304;
// FileDecrypt divides this by 10000 to find the body at byte 127. FileEncrypt writes the body
// straight after the kHeaderSize header bytes, so the two values have to agree.
constexpr qint64 kHeaderLengthField = 1270000; // 127 as a number with four decimal places
const QString kTag = QStringLiteral("<ON_THE_FLY>");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// True for folders too, and false for any stat failure, not just for a missing path.
bool exists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0;
}

// Blanks only at both ends, as the stored texts are compared.
QString trimBlanks(const QString& s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

bool isBlank(const QString& s) { return trimBlanks(s).isEmpty(); }

// Returns fewer than `count` bytes at the end of the file or on an error. cipherBody takes any
// shortfall as a failure of the source; isEncrypted relies on its zero-filled buffer instead.
qint64 readFully(int fd, char* data, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, data + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

bool writeFully(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure too, since retrying could loop without end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The last part of a stored name, so that a hostile header cannot name a file outside the
// target folder. Empty when nothing usable is left.
QString lastPart(const QString& name)
{
    // Both separators count, whatever the platform: "../x\b.txt" gives "b.txt". Without a
    // separator the cut is -1 and the whole name is kept; a name ending in a separator gives an
    // empty part.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QString part = name.mid(cut + 1);
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        return {};
    return part;
}
} // namespace

// An open file descriptor, closed when it goes.
class cFile::Handle {
public:
    int fd = -1;
    Handle() = default;
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        // Makes a second close do nothing, which matters because refuse() and fail() close handles
        // that the destructor visits again.
        fd = -1;
    }
};

cFile::cFile(QObject* parent) : QObject(parent) {}
cFile::~cFile() = default;

// ---------------------------------------------------------------------------------------------
QString cFile::refuse(qint32 code, const QString& path, Handle* toClose)
{
    if (toClose)
        toClose->close();
    QString prefix;
    switch (code) {
    case PasswordError: prefix = QStringLiteral("PASSWORD_ERROR: "); break;
    case FileAlreadyEncrypted: prefix = QStringLiteral("FILE_ALREADY_ENCRYPTED: "); break;
    case FileNotEncrypted: prefix = QStringLiteral("FILE_NO_ENCRYPTED: "); break;
    case FileAlreadyExists: prefix = QStringLiteral("FILE_AREADY_EXIST: "); break;
    case FileNotExist: prefix = QStringLiteral("FILE_NOT_EXIST: "); break;
    case FileIsReadOnly: prefix = QStringLiteral("FILE_IS_READ_ONLY: "); break;
    case ProcStopped: prefix = QStringLiteral("PROC_STOPPED: "); break;
    case FileIoError: prefix = QStringLiteral("FILE_IO_ERROR: "); break;
    case FileNameInvalid: prefix = QStringLiteral("FILE_NAME_INVALID: "); break;
    default:
        emit ErrorTracer(code, QString());
        return {};
    }
    emit ErrorTracer(code, isBlank(path) ? prefix : prefix + path);
    return {};
}

// Ends a run that broke off after the destination was made. `created` is empty until this run has
// made the file itself, so a file that was there before is not deleted. `path` is the file named
// in the report.
QString cFile::fail(const QString& path, Handle& in, Handle& out, const QString& created)
{
    in.close();
    out.close();
    bStopProcess = false;
    // A partial destination is worse than none: it would pass for the whole file.
    if (!created.isEmpty())
        ::unlink(native(created).constData());
    return refuse(FileIoError, path);
}

// Keeps the field's width: shorter text is padded with zeros, longer text is cut and the overflow
// logged, without stopping the caller. A name of 100 bytes keeps its first 80.
void cFile::StringToArray(const QString& text, QByteArray& field) const
{
    field.fill('\0');
    const QByteArray bytes = rt::toCp1252(text);
    std::memcpy(field.data(), bytes.constData(), size_t(std::min(bytes.size(), field.size())));
    if (bytes.size() > field.size())
        writeLog(QStringLiteral("cArch.StringToArray()"), RtError::standard(RtError::SubscriptOutOfRange));
}

// Drops zero bytes anywhere in the field, not just the padding at its end. This is why FileEncrypt
// refuses a password containing character 0.
QString cFile::ArrayToString(const QByteArray& field) const
{
    QByteArray kept;
    kept.reserve(field.size());
    for (char c : field)
        if (c != '\0')
            kept.append(c);
    return rt::fromCp1252(kept);
}

// A blank path stays as it is; adding "/" would turn it into the root folder.
QString cFile::fixPath(const QString& path) const
{
    if (isBlank(path) || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

// A failed seek is logged and returns 0, which is also the result of a successful move to the
// start.
qint64 cFile::SetFilePointer(int fd, qint64 offset) const
{
    const off_t at = ::lseek(fd, off_t(offset), SEEK_SET);
    if (at < 0) {
        writeLog(QStringLiteral("cArch.SetFilePointer()"), RtError(RtError::PathFileAccess, QString::fromLocal8Bit(std::strerror(errno))));
        return 0;
    }
    return qint64(at);
}

// 600000 bytes go in two chunks of 300000. For 10000000 the half exceeds the ceiling, so the
// chunks are 4194304, 4194304 and 1611392.
qint64 cFile::CalcBuffSz(qint64 size) const
{
    if (size <= kOneChunkLimit)
        return size;
    return std::min(size / 2, kLargestChunk);
}

// Without a password the settings key takes its place, for the header fields as well as the body.
QString cFile::keyFor(const QString& password) const { return password.isEmpty() ? mDB::settingsKey() : password; }

// A blank password leaves the one from an earlier call in force.
void cFile::takePassword(const QString& password)
{
    if (!isBlank(password))
        m_password = password;
}

// Recognises a file by its first 8 bytes, which decipher to the settings key itself; that key
// therefore has to fit in 8 bytes. No password is needed. `header` comes back at full size,
// zero-filled where the file is shorter, and the descriptor is left after the bytes read, so
// callers must seek before reading the body.
bool cFile::isEncrypted(int fd, QByteArray& header)
{
    header = QByteArray(kHeaderSize, '\0');
    if (fd < 0)
        return false;
    SetFilePointer(fd, 0);
    readFully(fd, header.data(), kHeaderSize);
    QByteArray marker = header.left(8);
    m_rc4.DecryptByte(marker, mDB::settingsKey());
    return trimBlanks(ArrayToString(marker)) == trimBlanks(mDB::settingsKey());
}

// Layout: marker at 0, password check at 8, name at 16 to 95, tag at 96 to 110, size as a double
// at 112, body position at 120 to 126. Each enciphered field gets its own cipher call, so a reader
// can decipher one slice alone, provided it takes exactly the same bytes.
QByteArray cFile::buildHeader(const QString& name, double size)
{
    const QString key = keyFor(m_password);
    QByteArray header(kHeaderSize, '\0');
    // Copies without a bounds check: offset plus field size must stay within kHeaderSize.
    auto put = [&header](int at, const QByteArray& field) { std::memcpy(header.data() + at, field.constData(), size_t(field.size())); };

    QByteArray nameField(80, '\0');
    StringToArray(name, nameField);
    m_rc4.EncryptByte(nameField, key);
    put(16, nameField);

    QByteArray check(kPasswordCheckSize, '\0');
    StringToArray(m_password, check);
    m_rc4.EncryptByte(check, key);
    put(8, check);

    QByteArray tag(15, '\0');
    StringToArray(kTag, tag);
    m_rc4.EncryptByte(tag, key);
    put(96, tag);

    QByteArray marker(8, '\0');
    StringToArray(mDB::settingsKey(), marker);
    // Uses the settings key even when a password is set, so that isEncrypted can tell the file's
    // kind before the password is known.
    m_rc4.EncryptByte(marker, mDB::settingsKey());
    put(0, marker);

    // Lowest byte first: 1270000 is 0x1360F0, stored as F0 60 13 and four zeros.
    for (int i = 0; i < 7; ++i)
        header[120 + i] = char((kHeaderLengthField >> (8 * i)) & 0xFF);
    std::memcpy(header.data() + 112, &size, 8); // IEEE 754, little-endian on every platform we build for
    return header;
}

// The marker is tested before the password, so a plain file is reported as not encrypted rather
// than as a wrong password. On true `in` stays open and `header` is filled; on false the refusal
// has already been signalled and the caller just returns.
bool cFile::openEnciphered(Handle& in, const QString& path, const QString& password, QByteArray& header)
{
    in.fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (!in.valid()) {
        refuse(FileIsReadOnly, path);
        return false;
    }
    if (!isEncrypted(in.fd, header)) {
        refuse(FileNotEncrypted, path, &in);
        return false;
    }
    QByteArray check = header.mid(8, kPasswordCheckSize);
    m_rc4.DecryptByte(check, keyFor(password));
    if (ArrayToString(check) != password) {
        refuse(PasswordError, path, &in);
        return false;
    }
    return true;
}

// Meant for a header whose password openEnciphered has accepted; another key would give
// meaningless characters. An empty result is refused by both callers as an invalid name.
QString cFile::storedName(const QByteArray& header, const QString& password)
{
    QByteArray name = header.mid(16, 80);
    m_rc4.DecryptByte(name, keyFor(password));
    return lastPart(ArrayToString(name));
}

// Serves both directions, as RC4 applies the same operation to encipher and decipher. Returns the
// path of the file that failed, or an empty string when the body is done or was stopped; the
// caller tells those two apart by bStopProcess. An empty body sends no progress signal.
QString cFile::cipherBody(Handle& in, Handle& out, qint64 size, const QString& key, const BodyPaths& paths)
{
    // Every chunk is ciphered by its own call, so each starts the keystream afresh: the chunk
    // size is part of the file's form, the same for writer and reader.
    qint64 chunk = CalcBuffSz(size);
    qint64 remaining = size;
    while (remaining != 0) {
        if (remaining < chunk)
            chunk = remaining;
        // Ends the loop for a negative size, which the test against zero would let through.
        if (chunk < 1)
            break;
        QByteArray buffer(qsizetype(chunk), '\0');
        if (readFully(in.fd, buffer.data(), chunk) != chunk)
            return paths.source;
        m_rc4.EncryptByte(buffer, key);
        if (!writeFully(out.fd, buffer))
            return paths.dest;
        remaining -= chunk;
        // Yielding lets a stop request set bStopProcess before the test below. Deciphering yields
        // before the progress signal, enciphering after it.
        if (paths.yieldFirst)
            rt::yieldToEventLoop();
        emit ProgressTracer(paths.eventFolder, paths.eventName, double(size), double(remaining));
        if (!paths.yieldFirst)
            rt::yieldToEventLoop();
        if (bStopProcess)
            break;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
QString cFile::FileEncrypt(QString fPathOrigin, const QString& fNameOrigin, const QString& fPathDest,
                           const QString& fNameDest, const QString& Password)
{
    // A stop left over from an earlier run would otherwise end this one after its first chunk.
    bStopProcess = false;
    // Just the origin folder gets a missing "/"; fPathDest is joined as given and must already end
    // in one. FileDecrypt has it the other way round.
    fPathOrigin = fixPath(fPathOrigin);
    const QString source = fPathOrigin + fNameOrigin;
    const QString dest = fPathDest + fNameDest;
    Handle in, out;
    QString created;
    try {
        if (!exists(source))
            return refuse(FileNotExist, source);
        if (exists(dest))
            return refuse(FileAlreadyExists, dest);
        takePassword(Password);
        // The check field holds 8 bytes of the code page: a password it cannot hold whole could
        // never pass the check again, and the file written with it could never be deciphered.
        if (m_password.size() > kPasswordCheckSize || m_password.contains(QChar(0))
            || rt::fromCp1252(rt::toCp1252(m_password)) != m_password)
            return refuse(PasswordError, source);
        in.fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
        if (!in.valid())
            return refuse(FileIsReadOnly, source);
        QByteArray header;
        if (isEncrypted(in.fd, header))
            return refuse(FileAlreadyEncrypted, source, &in);
        // O_EXCL makes creation fail if the file has appeared since the check above, instead of
        // overwriting it.
        out.fd = ::open(native(dest).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (!out.valid())
            return refuse(FileAlreadyExists, dest, &in);
        created = dest;

        struct stat st {};
        const qint64 size = ::fstat(in.fd, &st) == 0 ? qint64(st.st_size) : 0;
        // isEncrypted has moved the position past the bytes it read; without this the body would
        // lack its beginning.
        SetFilePointer(in.fd, 0);
        if (!writeFully(out.fd, buildHeader(fNameOrigin, double(size))))
            return fail(dest, in, out, created);
        const QString failed = cipherBody(in, out, size, keyFor(m_password), {source, dest, fPathDest, fNameDest, false});
        if (!failed.isEmpty())
            return fail(failed, in, out, created);
        in.close();
        out.close();
        if (bStopProcess)
            return refuse(ProcStopped, dest);
        return fNameDest;
    } catch (const std::exception&) {
        return fail(dest, in, out, created);
    }
}

QString cFile::GetEncryptedFileName(QString& fPath, const QString& fName, const QString& Password)
{
    // fPath is the caller's own variable and comes back with its "/" added.
    fPath = fixPath(fPath);
    const QString path = fPath + fName;
    Handle in;
    try {
        if (!exists(path))
            return refuse(FileNotExist, path);
        QByteArray header;
        // Uses the password as given and leaves m_password alone, so an empty one means the
        // settings key here, not the password of an earlier call.
        if (!openEnciphered(in, path, Password, header))
            return {};
        in.close();
        const QString part = storedName(header, Password);
        if (part.isEmpty())
            return refuse(FileNameInvalid, path);
        return part;
    } catch (const std::exception& e) {
        writeLog(QStringLiteral("cFile.GetEncryptedFileName()"), toRtError(e));
        return {};
    }
}

QString cFile::FileDecrypt(const QString& fPathOrigin, const QString& fNameOrigin, QString fPathDest,
                           const QString& fNameDest, const QString& Password)
{
    bStopProcess = false;
    fPathDest = fixPath(fPathDest);
    const QString source = fPathOrigin + fNameOrigin;
    Handle in, out;
    QString created;
    QString dest = fPathDest + fNameDest;
    try {
        if (!exists(source))
            return refuse(FileNotExist, source);
        // With a blank fNameDest the final name is still unknown, so for a name taken from the
        // header the O_EXCL below is the test for an existing file.
        if (!isBlank(fNameDest) && exists(dest))
            return refuse(FileAlreadyExists, dest);
        takePassword(Password);
        QByteArray header;
        if (!openEnciphered(in, source, m_password, header))
            return {};
        QString name = fNameDest;
        if (isBlank(fNameDest)) {
            name = storedName(header, m_password);
            if (name.isEmpty())
                return refuse(FileNameInvalid, source, &in);
            dest = fPathDest + name;
        }
        out.fd = ::open(native(dest).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (!out.valid()) {
            in.close();
            bStopProcess = false;
            return {};
        }
        created = dest;

        // Reassembles the seven bytes, lowest first; the unsigned cast keeps bytes from 0x80 up
        // from spreading their sign.
        qint64 bodyAt = 0;
        for (int i = 0; i < 7; ++i)
            bodyAt |= qint64(uchar(header[120 + i])) << (8 * i);
        SetFilePointer(in.fd, bodyAt / 10000);
        // The upper bound tested below is 2 to the power 53, up to which a double holds every
        // whole number exactly. The tests also make the later cast to qint64 well defined.
        double recorded = 0;
        std::memcpy(&recorded, header.constData() + 112, 8);
        // A size that is no byte count is damage: nothing sensible can be cut from it.
        if (!std::isfinite(recorded) || recorded < 0 || recorded > 9007199254740992.0 || recorded != std::floor(recorded))
            return fail(source, in, out, created);
        // A body shorter than its recorded size is refused, not padded.
        const QString failed = cipherBody(in, out, qint64(recorded), keyFor(m_password), {source, dest, fPathDest, name, true});
        if (!failed.isEmpty())
            return fail(failed, in, out, created);
        in.close();
        out.close();
        if (bStopProcess)
            return refuse(ProcStopped, dest);
        return name;
    } catch (const std::exception&) {
        return fail(dest, in, out, created);
    }
}

// ---------------------------------------------------------------------------------------------
void cFile::writeLog(const QString& label, const RtError& error) const
{
    // Taken first because the calls below may change errno, and it supplies the text when the
    // error has no description.
    const int lastSystemError = errno;
    const QDateTime at = rt::now();
    const QString fileName = QStringLiteral("arch_") + at.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".log");
    const QString folder = rt::logFolderFor(fileName, rt::programFolder());
    QString description = error.description();
    if (isBlank(description))
        description = QString::fromLocal8Bit(std::strerror(lastSystemError)).left(200);
    const QString record = at.toString(QStringLiteral("HH.mm.ss")) + QStringLiteral("- ") + label + QStringLiteral("\r\nErrore N.: ")
        + QString::number(error.number()) + QStringLiteral("\r\n Desc.: ") + description + QStringLiteral("\r\n");
    // One file per day, extended at its end. If it cannot be opened the record is dropped and the
    // caller carries on.
    QFile f(folder + u'/' + fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((record + QStringLiteral("\r\n")).toUtf8());
}
