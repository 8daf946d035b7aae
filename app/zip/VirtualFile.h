#pragma once
#include "ZipStream.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <variant>

namespace zip {

// What an archive is read from: a file name, a byte array (held as a copy) or a stream object.
using ZipSource = std::variant<QString, QByteArray, std::shared_ptr<ZipStream>>;

// Attribute bits of a path, as the archive class tests them.
enum : quint32 { AttrVolume = 0x08, AttrFolder = 0x10, AttrArchive = 0x20, AttrMissing = 0x8000 };

// One file, byte array or stream that the archive class reads or writes through the same calls.
// Failures throw (zip::raise) with the operation's name as the source. The standard handles
// "stdin:", "stdout:" and "stderr:" can be named; they are never closed.
class VirtualFile {
public:
    VirtualFile() = default;
    ~VirtualFile() { close(); }
    VirtualFile(const VirtualFile&) = delete;
    VirtualFile& operator=(const VirtualFile&) = delete;

    // A source to read from; a file is looked up (it must exist) but not opened yet.
    void open(const ZipSource& source);
    // Targets to write to: a file is created at once (with its missing folders; a name ending
    // in "/" makes only the folders), a byte array is the caller's own, written in place.
    void create(const QString& fileName);
    void create(QByteArray& target);
    void create(const std::shared_ptr<ZipStream>& stream);

    qint32 read(void* destination, qint32 count);
    qint32 write(const void* source, qint32 count);
    qint64 seek(qint64 distance, int moveMethod);
    // The target ends at the current position (a file is cut, an array trimmed).
    void setEof(const QString& entryName);
    void close();

    const QString& name() const { return m_name; }
    // What open() found out about a source: its attributes, size in bytes (0 for a folder or a
    // standard handle) and last-write time as local time (now for anything but a disk file).
    quint32 attributes() const { return m_attributes; }
    quint64 size() const { return m_size; }
    const QDateTime& lastWriteTime() const { return m_lastWrite; }
    // Capacity of a byte-array target (the array is as long as this until setEof trims it).
    qint64 bufferSize() const { return m_bufferSize; }

private:
    enum class Kind { None, File, Buffer, Stream };
    void openFile(bool forWrite, const char* source);
    void rewindStreamOnce();
    QByteArray& buffer() { return m_target ? *m_target : m_copy; }

    Kind m_kind = Kind::None;
    QString m_name;
    quint32 m_attributes = 0;
    quint64 m_size = 0;
    QDateTime m_lastWrite;
    // File
    int m_fd = -1;
    bool m_std = false;     // a standard handle: never closed, never cut
    bool m_failed = false;
    // Buffer: the caller's array for a target, a copy for a source.
    QByteArray* m_target = nullptr;
    QByteArray m_copy;
    qint64 m_bufferSize = 0;
    qint64 m_pos = 0;
    // Stream
    std::shared_ptr<ZipStream> m_stream;
    bool m_streamPositioned = false;
};

// Attributes of a path, AttrMissing when it does not exist.
quint32 fileAttributes(const QString& path);
// Makes the folder `path` with its missing parents; false with `error` set when it cannot.
bool createFolders(const QString& path, QString& error);

} // namespace zip
