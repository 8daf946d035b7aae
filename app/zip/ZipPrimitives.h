#pragma once
#include "runtime/RtError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

// Low-level services of the ZIP archive class: raw DEFLATE streams and CRC-32 on zlib, text
// decoding of names and comments, DOS dates and the small path helpers.
namespace zip {

// Every failure inside the archive class carries this number (the object-error base).
constexpr long kZipErrorNumber = -2147221504; // 0x80040000
// Source of a failure whose step names none.
inline const QString kProjectName = QStringLiteral("Ruvello");

// Raises a failure of the archive class.
[[noreturn]] void raise(const QString& source, const QString& description);

// Code pages the name and comment bytes can be decoded in.
enum : int {
    CodePageAnsi = 0,  // Windows-1252
    CodePageOem = 1,   // 437, the ZIP format's own default
    CodePage437 = 437,
    CodePage1252 = 1252,
    CodePageLatin1 = 28591,
    CodePageUtf8 = 65001,
};

// CRC-32 state: starts at 0xFFFFFFFF; its complement is the CRC-32 (ZIP/IEEE polynomial).
constexpr quint32 kCrcStart = 0xFFFFFFFFu;
void crc32Update(quint32& state, const void* data, qint64 size);

// A raw DEFLATE decompressor for one entry, fed chunk by chunk in order.
class InflateStream {
public:
    // Null when the stream cannot be made.
    static std::unique_ptr<InflateStream> begin();
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Decompresses the next compressed bytes into `out` (replaced) and updates `crc` over the
    // output when given. Fails (false) on corrupt data, and as soon as the output of the whole
    // stream would pass `outputLimit` bytes, so that a small entry can never expand without bound.
    bool chunk(const char* data, qint64 size, QByteArray& out, quint32* crc, quint64 outputLimit);
    quint64 totalOut() const { return m_totalOut; }
    bool finished() const { return m_finished; }

private:
    InflateStream();
    struct Impl;
    std::unique_ptr<Impl> d;
    quint64 m_totalOut = 0;
    bool m_finished = false;
};

// A raw DEFLATE compressor for one entry.
class DeflateStream {
public:
    static std::unique_ptr<DeflateStream> begin(int level);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Compresses the next bytes into `out` (replaced; possibly empty) and updates `crc` over the
    // input. With `last` set everything that remains is flushed.
    bool chunk(const char* data, qint64 size, bool last, QByteArray& out, quint32* crc);

private:
    DeflateStream();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Text of bytes in a code page; empty for no bytes or an unknown code page. Invalid UTF-8
// comes out as the substitute character.
QString decodeText(const QByteArray& bytes, int codePage);
// Bytes of a text in a code page; a character the code page lacks becomes "?". Empty for an
// empty text or an unknown code page.
QByteArray encodeText(const QString& text, int codePage);
QByteArray toUtf8(const QString& text);
QString fromUtf8(const QByteArray& bytes);

// The date-time of DOS date and time fields; both 0 (or fields that form no date) give the zero
// date-time, 30/12/1899 00:00:00.
QDateTime fromDosDateTime(quint16 dosDate, quint16 dosTime);
QDateTime zeroDateTime();
// DOS date and time fields of a local date-time (seconds halved, rounded down). A date-time
// before 1980 or after 2107, or an invalid one, takes the nearest date the fields can hold.
void toDosDateTime(const QDateTime& at, quint16& dosDate, quint16& dosTime);

inline quint64 toUInt64(quint32 low, quint32 high) { return (quint64(high) << 32) | low; }
inline quint32 low32(quint64 v) { return quint32(v & 0xFFFFFFFFu); }
inline qint64 clamp(qint64 v, qint64 low, qint64 high) { return v < low ? low : (v < high ? v : high); }

// Paths of the file system ("/" separated): the part before the last "/" and the part after it;
// without a "/" the whole path and an empty part (the root folder stays "/").
std::pair<QString, QString> splitFolder(const QString& path);
// folder + separator + name, the separator only when the folder does not end in one and
// neither is empty. Entry names inside an archive join with backslashes.
QString joinPath(const QString& folder, const QString& name, QChar separator = u'/');
// A name up to, not including, its last "." when that "." comes after the last "/".
QString stripExtension(const QString& name);

// Every character of {0-31, '"', '<', '>', '|', ':', '*', '?', '\', '/'} replaced by `with`.
QString cleanName(const QString& name, QChar with = u'_');

// Wildcard matches: the shell's file pattern ("*", "?", case ignored; "*.*" takes every name,
// with or without a dot) and the run time's text pattern ("*", "?", "#" for a digit, "[list]" and "[!list]" with ranges, case-sensitive).
bool matchFileSpec(const QString& text, const QString& pattern);
bool matchLike(const QString& text, const QString& pattern);

// The system's message for an error code, then " &H" and the code in upper-case hexadecimal.
QString systemErrorText(int code);

} // namespace zip
