/*
 * Lets the zip code read, write, seek and truncate in the same way over a memory buffer, a
 * ZipStream or a POSIX file. open() and create() first close what was there, then set m_kind and
 * the fields that go with it; the later calls switch on m_kind. After close() the kind is None,
 * and read, write and seek give 0. A file given to open() gets its descriptor only on first use,
 * while create() opens it at once. System call failures are raised with the errno text and the
 * file name.
 */
#include "VirtualFile.h"
#include "ZipPrimitives.h"

#include "runtime/Clock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace zip {
namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void raiseErrno(const char* source, int code, const QString& name)
{
    raise(QString::fromLatin1(source), systemErrorText(code) + QStringLiteral(" (") + name + u')');
}

int standardHandle(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("stdin:"))
        return 0;
    if (n == QLatin1String("stdout:"))
        return 1;
    if (n == QLatin1String("stderr:"))
        return 2;
    return -1;
}

// The limits are tested before adding, because signed overflow is undefined in C++. Adding 10 to a
// value 5 below the maximum gives the maximum.
qint64 addSaturated(qint64 a, qint64 b)
{
    if (b > 0 && a > std::numeric_limits<qint64>::max() - b)
        return std::numeric_limits<qint64>::max();
    if (b < 0 && a < std::numeric_limits<qint64>::min() - b)
        return std::numeric_limits<qint64>::min();
    return a + b;
}
} // namespace

void VirtualFile::open(const ZipSource& source)
{
    close();
    m_attributes = AttrArchive;
    m_size = 0;
    m_lastWrite = rt::now();
    if (const auto* bytes = std::get_if<QByteArray>(&source)) {
        m_kind = Kind::Buffer;
        m_name = QStringLiteral("[buffer]");
        // Holds its own reference to the bytes, so the source may change or go away while this
        // object reads.
        m_copy = *bytes;
        m_bufferSize = m_copy.size();
        m_size = quint64(m_bufferSize);
        m_pos = 0;
    } else if (const auto* stream = std::get_if<std::shared_ptr<ZipStream>>(&source)) {
        m_kind = Kind::Stream;
        m_name = QStringLiteral("[stream]");
        m_stream = *stream;
        m_streamPositioned = false;
        // The size is found by moving to the end, which leaves the stream there;
        // m_streamPositioned stays false so that the first read goes back to the start. A negative
        // answer counts as 0.
        if (m_stream)
            m_size = quint64(std::max<qint64>(m_stream->VfsSetFilePointer(0, 2), 0));
    } else {
        m_kind = Kind::File;
        m_name = std::get<QString>(source);
        m_fd = -1;
        m_failed = false;
        // Names such as "stdin:" are not looked up on disk; they keep size 0 and the current time.
        if (m_name.endsWith(u':'))
            return;
        QString lookup = m_name;
        // "a/b//" is looked up as "a/b", while "/" alone stays as it is. Messages still show the
        // name as given.
        while (lookup.size() > 1 && lookup.endsWith(u'/'))
            lookup.chop(1);
        struct stat st {};
        if (::stat(native(lookup).constData(), &st) != 0)
            raiseErrno("pvVfsOpen", errno, m_name);
        m_attributes = S_ISDIR(st.st_mode) ? AttrFolder : AttrArchive;
        m_size = S_ISDIR(st.st_mode) ? 0 : quint64(std::max<off_t>(st.st_size, 0));
        m_lastWrite = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    }
}

void VirtualFile::create(const QString& fileName)
{
    close();
    m_kind = Kind::File;
    m_name = fileName;
    m_attributes = AttrArchive;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // For a name ending in a slash, such as "out/sub/", the part before it is the folder itself,
    // so this creates it and no file is opened below. A slash at position 0 needs nothing, as the
    // root exists.
    if (slash > 0) {
        QString error;
        if (!createFolders(fileName.left(slash), error))
            raise(kProjectName, error);
    }
    if (!fileName.endsWith(u'/'))
        openFile(true, "pvVfsCreate");
}

void VirtualFile::create(QByteArray& target)
{
    close();
    m_kind = Kind::Buffer;
    m_name = QStringLiteral("[buffer]");
    m_attributes = AttrArchive;
    // Writes go straight into the caller's array, which must stay alive until close().
    m_target = &target;
    // Existing content is kept and overwritten from the start; what lies beyond the last write
    // goes only when setEof() is called.
    m_bufferSize = target.size();
    m_pos = 0;
}

void VirtualFile::create(const std::shared_ptr<ZipStream>& stream)
{
    close();
    m_kind = Kind::Stream;
    m_name = QStringLiteral("[stream]");
    m_attributes = AttrArchive;
    m_stream = stream;
    m_streamPositioned = false;
}

void VirtualFile::openFile(bool forWrite, const char* source)
{
    const int handle = standardHandle(m_name);
    if (handle >= 0) {
        m_fd = handle;
        // Tells close() to leave the process's own standard handles open.
        m_std = true;
        return;
    }
    // Writing empties an existing file. O_CLOEXEC keeps the descriptor out of programs started
    // later, and the umask narrows the 0666 mode.
    const int flags = forWrite ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
    m_fd = ::open(native(m_name).constData(), flags, 0666);
    if (m_fd < 0) {
        m_failed = true;
        raiseErrno(source, errno, m_name);
    }
    m_failed = false;
}

void VirtualFile::rewindStreamOnce()
{
    // Done once per open or create. seek() sets the flag too, so a position chosen by the caller
    // is not lost at the next read or write.
    if (!m_streamPositioned) {
        m_stream->VfsSetFilePointer(0, 0);
        m_streamPositioned = true;
    }
}

qint32 VirtualFile::read(void* destination, qint32 count)
{
    switch (m_kind) {
    case Kind::Buffer: {
        if (count <= 0 || m_pos < 0 || m_pos >= m_bufferSize)
            return 0;
        const qint32 n = qint32(std::min<qint64>(count, m_bufferSize - m_pos));
        std::memcpy(destination, buffer().constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    case Kind::Stream:
        if (!m_stream)
            return 0;
        rewindStreamOnce();
        return m_stream->VfsReadFile(destination, count);
    case Kind::File: {
        if (m_fd < 0)
            openFile(false, "pvVfsRead");
        qint32 done = 0;
        // read() may deliver less than asked, for instance from a pipe, so this goes on until
        // count is reached or 0 marks the end. A call interrupted by a signal is repeated.
        while (done < count) {
            const ssize_t n = ::read(m_fd, static_cast<char*>(destination) + done, size_t(count - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EPIPE)
                    break; // the writing end went away: end of input
                raiseErrno("pvVfsRead", errno, m_name);
            }
            if (n == 0)
                break;
            done += qint32(n);
        }
        return done;
    }
    case Kind::None:
        break;
    }
    return 0;
}

qint32 VirtualFile::write(const void* source, qint32 count)
{
    if (count <= 0)
        return 0;
    switch (m_kind) {
    case Kind::Buffer: {
        // seek() can leave a negative position; writing then starts at 0.
        const qint64 start = std::max<qint64>(m_pos, 0);
        const qint64 needed = start + count;
        // Grows in large steps to avoid a resize per write. Up to 16 MB the size doubles from 8192
        // until it exceeds the need: 10000 bytes give 16384, and exactly 8192 also give 16384.
        // Above that it is rounded up to a multiple of 16 MB, so 16 MB plus one byte gives 32 MB.
        if (needed > m_bufferSize) {
            constexpr qint64 k16M = 0x1000000;
            qint64 capacity;
            if (needed > k16M) {
                capacity = (needed + k16M - 1) / k16M * k16M;
            } else {
                capacity = 8192;
                while (capacity <= needed)
                    capacity *= 2;
            }
            // Buffers end at 2 GB minus one byte; a larger need raises OutOfMemory before anything
            // is changed.
            capacity = std::min<qint64>(capacity, 0x7FFFFFFF);
            if (capacity < needed)
                throw RtError::standard(RtError::OutOfMemory, kProjectName);
            buffer().resize(qsizetype(capacity), '\0');
            // From here on the size includes the zero-filled spare room, and a seek from the end
            // counts it. Only setEof() at the true end of the data cuts it off.
            m_bufferSize = capacity;
        }
        std::memcpy(buffer().data() + start, source, size_t(count));
        m_pos = start + count;
        return count;
    }
    case Kind::Stream:
        if (!m_stream)
            return 0;
        rewindStreamOnce();
        return m_stream->VfsWriteFile(source, count);
    case Kind::File: {
        if (m_fd < 0)
            openFile(true, "pvVfsWrite");
        qint32 done = 0;
        while (done < count) {
            const ssize_t n = ::write(m_fd, static_cast<const char*>(source) + done, size_t(count - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                raiseErrno("pvVfsWrite", errno, m_name);
            }
            done += qint32(n);
        }
        return done;
    }
    case Kind::None:
        break;
    }
    return 0;
}

qint64 VirtualFile::seek(qint64 distance, int moveMethod)
{
    switch (m_kind) {
    case Kind::Buffer: {
        const qint64 base = moveMethod == 0 ? 0 : (moveMethod == 1 ? m_pos : m_bufferSize);
        // The position is not held within the buffer: outside it, read() gives 0.
        m_pos = addSaturated(base, distance);
        return m_pos;
    }
    case Kind::Stream:
        m_streamPositioned = true;
        return m_stream ? m_stream->VfsSetFilePointer(distance, moveMethod) : 0;
    case Kind::File: {
        // First use decides the mode, so a seek before the first read opens the file read-only.
        if (m_fd < 0)
            openFile(false, "pvVfsRead");
        const int whence = moveMethod == 0 ? SEEK_SET : (moveMethod == 1 ? SEEK_CUR : SEEK_END);
        const off_t at = ::lseek(m_fd, off_t(distance), whence);
        if (at < 0)
            raiseErrno("pvVfsSeek", errno, m_name);
        return qint64(at);
    }
    case Kind::None:
        break;
    }
    return 0;
}

void VirtualFile::setEof(const QString& entryName)
{
    switch (m_kind) {
    case Kind::Buffer: {
        // Cuts at the current position and never lengthens: with 100 bytes, position 40 leaves 40,
        // while position 150 keeps 100 and moves back to 100.
        const qint64 size = std::max<qint64>(m_pos, 0);
        if (size != m_bufferSize) {
            buffer().resize(qsizetype(std::min(size, m_bufferSize)));
            m_bufferSize = buffer().size();
            m_pos = m_bufferSize;
        }
        break;
    }
    case Kind::Stream:
        if (m_stream)
            m_stream->VfsSetEndOfFile(entryName);
        break;
    case Kind::File: {
        if (m_name.endsWith(u':'))
            break;
        // A file without a descriptor has no position to cut at, so this is an error rather than a
        // reason to open it.
        if (m_fd < 0)
            raiseErrno("pvVfsSetEof", EBADF, m_name);
        const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(m_fd, at) != 0)
            raiseErrno("pvVfsSetEof", errno, m_name);
        break;
    }
    case Kind::None:
        break;
    }
}

void VirtualFile::close()
{
    if (m_fd >= 0 && !m_std)
        ::close(m_fd);
    m_fd = -1;
    m_std = false;
    // Only the pointer is dropped; the caller's array keeps what was written.
    m_target = nullptr;
    m_copy = QByteArray();
    m_stream.reset();
    m_kind = Kind::None;
}

quint32 fileAttributes(const QString& path)
{
    struct stat st {};
    // Whatever makes stat() fail, a denied folder as much as an absent file, is reported as
    // missing.
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0)
        return AttrMissing;
    return S_ISDIR(st.st_mode) ? AttrFolder : AttrArchive;
}

bool createFolders(const QString& path, QString& error)
{
    const quint32 attr = fileAttributes(path);
    if (attr != AttrMissing) {
        if (attr & (AttrFolder | AttrVolume))
            return true;
        error = QStringLiteral("File already exists (") + path + u')';
        return false;
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    // Parents come first. For "a/b/c" with only "a" present, the calls go down to "a", then "b"
    // and "c" are made on the way back. The recursion ends at an existing folder or when no slash
    // is left past position 0.
    if (slash > 0 && !createFolders(path.left(slash), error))
        return false;
    if (::mkdir(native(path).constData(), 0777) == 0)
        return true;
    // Saved at once, because the stat() inside fileAttributes() may overwrite errno.
    const int code = errno;
    // The folder may exist by now: for "a/b/" the parent call has just made "a/b", and another
    // process may have been quicker. That counts as success.
    if (code == EEXIST && (fileAttributes(path) & AttrFolder))
        return true;
    error = systemErrorText(code) + QStringLiteral(" (") + path + u')';
    return false;
}

} // namespace zip
