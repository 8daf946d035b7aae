/*
 * An archive is assembled in one pass: each entry's local header and bytes go straight to the
 * output while its central header gathers in a second buffer, which is appended once the entries
 * are done, followed by the end records. Overrides in the entry and the options replace single
 * computed fields, so one value can be made to lie while the rest stays consistent. The in-memory
 * stream then offers such bytes, or an empty buffer to write into, through the ZipStream
 * interface, with one position shared by reads, writes and seeks.
 */
#pragma once
// Builds ZIP archives byte by byte for the tests, with zlib's raw DEFLATE, so that every record
// (and every kind of damage) is under the test's control and independent of the reader.
#include "zip/ZipStream.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <cstring>
#include <optional>
#include <vector>
#include <zlib.h>

namespace ziptest {

inline QByteArray rawDeflate(const QByteArray& data, int level = 6)
{
    // Zeroed so that zlib uses its default allocators.
    z_stream z{};
    // Negative window bits leave out the zlib header and trailer, since a ZIP entry of method 8
    // holds the bare DEFLATE stream.
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so the single Z_FINISH call below can finish without a loop for
    // more output; the excess is cut off by total_out.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Bytes that neither deflate nor repeat, the same for the same seed.
inline QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

inline quint32 crcOf(const QByteArray& data)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// Low byte first, as ZIP stores its numbers: 0x4A21 becomes 21 4A. Bits above the lowest 16 are
// dropped.
inline void put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void put64(QByteArray& b, quint64 v)
{
    put32(b, quint32(v));
    put32(b, quint32(v >> 32));
}

struct Entry {
    QByteArray name;
    QByteArray data;
    // 8 deflates the data; with another value the data goes in as it is, under that method number.
    int method = 8;
    quint16 flags = 0;
    QByteArray comment;
    quint32 attributes = 0x20;
    quint16 dosDate = 0x4A21;
    quint16 dosTime = 0x6000;
    std::optional<quint32> crc;          // replaces the true CRC in both headers
    // With zip64 set, this and compressed32 no longer reach the headers, which hold 0xFFFFFFFF or
    // zeros; they still reach a descriptor.
    std::optional<quint32> size32;       // replaces the uncompressed-size fields
    std::optional<quint32> compressed32; // replaces the compressed-size fields
    std::optional<QByteArray> payload;   // bytes stored instead of the (compressed) data
    QByteArray centralExtra;
    bool zip64 = false;      // sizes and offset 0xFFFFFFFF with a full Zip64 block
    bool descriptor = false; // streamed: local header without CRC and sizes, descriptor after
};

struct Options {
    QByteArray comment;
    QByteArray trailing;              // bytes after the end record
    bool zip64End = false;            // Zip64 end record and locator, 0xFFFFFFFF offset
    bool offsetFFFFWithoutLocator = false;
    // Has an effect only together with zip64End.
    std::optional<quint64> zip64Count; // entry count written into the Zip64 end record
    std::optional<quint16> endCount;   // entry count written into the end record
    bool corruptCentralSignature = false; // of the last central header

    Options& withComment(const QByteArray& c) { comment = c; return *this; }
    Options& withTrailing(const QByteArray& t) { trailing = t; return *this; }
    Options& withZip64End(std::optional<quint64> count = {}) { zip64End = true; zip64Count = count; return *this; }
    Options& withOffsetFFFF() { offsetFFFFWithoutLocator = true; return *this; }
    Options& withEndCount(quint16 c) { endCount = c; return *this; }
    Options& withBadCentralSignature() { corruptCentralSignature = true; return *this; }
};

inline QByteArray build(const std::vector<Entry>& entries, const Options& o = {})
{
    QByteArray out;
    QByteArray central;
    for (size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        // A payload changes the compressed size but not the CRC or the uncompressed size: 5 bytes
        // of data with a payload of 3 give sizes 3 and 5.
        const QByteArray stored = e.payload ? *e.payload : (e.method == 8 ? rawDeflate(e.data) : e.data);
        const quint32 crc = e.crc ? *e.crc : crcOf(e.data);
        const quint32 usize = e.size32 ? *e.size32 : quint32(e.data.size());
        const quint32 csize = e.compressed32 ? *e.compressed32 : quint32(stored.size());
        // Taken before the local header is written, because the central header must point at that
        // header's signature.
        const quint64 offset = quint64(out.size());
        // Bit 3 announces that the CRC and sizes follow the data; both headers carry it.
        const quint16 flags = quint16(e.flags | (e.descriptor ? 0x08 : 0));

        QByteArray localExtra;
        // Two 8-byte sizes make the length 16. The uncompressed size comes first here, the reverse
        // of the 32-bit header fields.
        if (e.zip64) {
            put16(localExtra, 1);
            put16(localExtra, 16);
            put64(localExtra, quint64(e.data.size()));
            put64(localExtra, quint64(stored.size()));
        }
        put32(out, 0x04034b50);
        put16(out, e.zip64 ? 45 : 20);
        put16(out, flags);
        put16(out, quint16(e.method));
        put16(out, e.dosTime);
        put16(out, e.dosDate);
        put32(out, e.descriptor ? 0 : crc);
        put32(out, e.descriptor ? 0 : (e.zip64 ? 0xFFFFFFFF : csize));
        put32(out, e.descriptor ? 0 : (e.zip64 ? 0xFFFFFFFF : usize));
        put16(out, quint16(e.name.size()));
        put16(out, quint16(localExtra.size()));
        out += e.name;
        out += localExtra;
        out += stored;
        if (e.descriptor) {
            put32(out, 0x08074b50);
            put32(out, crc);
            put32(out, csize);
            put32(out, usize);
        }

        // The caller's extra bytes come before the Zip64 block, so a reader has to step over them
        // to find it.
        QByteArray extra = e.centralExtra;
        if (e.zip64) {
            put16(extra, 1);
            // Eight bytes more than in the local header, for the offset.
            put16(extra, 24);
            put64(extra, quint64(e.data.size()));
            put64(extra, quint64(stored.size()));
            put64(extra, offset);
        }
        const bool badSig = o.corruptCentralSignature && n + 1 == entries.size();
        put32(central, badSig ? 0x02014b51 : 0x02014b50);
        put16(central, 45);
        put16(central, e.zip64 ? 45 : 20);
        put16(central, flags);
        put16(central, quint16(e.method));
        put16(central, e.dosTime);
        put16(central, e.dosDate);
        put32(central, crc);
        put32(central, e.zip64 ? 0xFFFFFFFF : csize);
        put32(central, e.zip64 ? 0xFFFFFFFF : usize);
        put16(central, quint16(e.name.size()));
        put16(central, quint16(extra.size()));
        put16(central, quint16(e.comment.size()));
        put16(central, 0);
        put16(central, 0);
        put32(central, e.attributes);
        put32(central, e.zip64 ? 0xFFFFFFFF : quint32(offset));
        central += e.name;
        central += extra;
        central += e.comment;
    }
    // Must be read before the central directory is appended, as it is the directory's start.
    const quint64 centralOffset = quint64(out.size());
    out += central;
    const quint64 count = entries.size();
    if (o.zip64End) {
        const quint64 end64 = quint64(out.size());
        put32(out, 0x06064b50);
        // Length of the record after this field: 2+2+4+4 and four times 8 make 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, o.zip64Count ? *o.zip64Count : count);
        put64(out, o.zip64Count ? *o.zip64Count : count);
        put64(out, quint64(central.size()));
        put64(out, centralOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        // The locator points at the Zip64 end record, not at the central directory.
        put64(out, end64);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Without an override the count is cut to 16 bits, so 65536 entries would be written as 0.
    const quint16 c16 = o.endCount ? *o.endCount : quint16(count);
    put16(out, c16);
    put16(out, c16);
    put32(out, quint32(central.size()));
    put32(out, (o.zip64End || o.offsetFFFFWithoutLocator) ? 0xFFFFFFFF : quint32(centralOffset));
    // Counts the comment alone, so trailing bytes lie beyond the declared end of the archive.
    put16(out, quint16(o.comment.size()));
    out += o.comment;
    out += o.trailing;
    return out;
}

// A stream object over bytes in memory; counts its calls.
class MemoryStream : public ZipStream {
public:
    QByteArray data;
    qint64 pos = 0;
    int seeks = 0;
    QStringList endedFor;

    qint64 VfsSetFilePointer(qint64 distance, int method) override
    {
        ++seeks;
        // Method 0 counts from the start, 1 from the current position, anything else from the end:
        // -22 from the end of 100 bytes gives 78. The result is not clamped; a read from outside
        // the data returns 0.
        pos = (method == 0 ? 0 : method == 1 ? pos : data.size()) + distance;
        return pos;
    }
    qint32 VfsReadFile(void* destination, qint32 count) override
    {
        if (pos < 0 || pos >= data.size())
            return 0;
        // A read across the end is shortened: 20 bytes asked at 90 of 100 give 10.
        const qint32 n = qint32(std::min<qint64>(count, data.size() - pos));
        std::memcpy(destination, data.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
    qint32 VfsWriteFile(const void* source, qint32 count) override
    {
        // Grows the data only when the write passes its end; a write inside it overwrites in place
        // and keeps the tail.
        if (pos + count > data.size())
            data.resize(qsizetype(pos + count));
        std::memcpy(data.data() + pos, source, size_t(count));
        pos += count;
        return count;
    }
    void VfsSetEndOfFile(const QString& fileName) override
    {
        // The current position becomes the new length, so a caller seeks there first.
        data.resize(qsizetype(pos));
        endedFor << fileName;
    }
};

} // namespace ziptest
