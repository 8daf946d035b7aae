/*
 * Reads, extracts and writes zip archives, reaching files, byte arrays and streams alike through
 * VirtualFile. OpenArchive fills m_entries from the central directory, or by walking the local
 * headers when no usable end record turns up, and the extraction loop then runs over the first
 * m_fileCount of them. AddFile appends to the same list, and compress writes it out entry by entry
 * with the directory last, so opening or adding has to come first. Helpers report failures by
 * throwing; the outer methods catch and hand them to reportError, which keeps the text, emits
 * Error and answers whether to stop. The shared m_bCancel flag is tested after the events and ends
 * a run, and each operation clears it at its start.
 */
#include "cZipArchive.h"
#include "ZipPrimitives.h"

#include "runtime/Cp1252.h"
#include "runtime/Numbers.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>

using namespace zip;

namespace {
// u32 reads the low byte first, so 0x04034b50 stands in an archive as the bytes 50 4b 03 04, that
// is "PK" followed by 3 and 4.
constexpr quint32 kSigLocal = 0x04034b50;
constexpr quint32 kSigCentral = 0x02014b50;
constexpr quint32 kSigEnd = 0x06054b50;
constexpr quint32 kSigZip64Locator = 0x07064b50;
constexpr quint32 kSigZip64End = 0x06064b50;
constexpr quint32 kSigDescriptor = 0x08074b50;
// In a 32-bit size or offset field this value says that the real number is in a Zip64 block or
// record. A number equal to it therefore already needs Zip64, which is why the writers compare
// with >= and not with >.
constexpr quint32 kNoValue32 = 0xFFFFFFFFu;
// The size of the read buffers and the most that one read of entry data asks for, so the qint32
// lengths of VirtualFile are ample.
constexpr qint32 kChunk = 65536;
const QString kCrLf = QStringLiteral("\r\n");

// Puts a little-endian number together byte by byte, so the pointer needs no alignment: 50 4b
// gives 0x4b50. The caller answers for the two bytes being there.
quint16 u16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
// Each byte is widened before it is shifted, because a byte of 0x80 or more moved up by 24 would
// not fit a signed int.
quint32 u32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
quint64 u64(const uchar* p) { return toUInt64(u32(p), u32(p + 4)); }
// The pointer holds only as long as the array is neither changed nor destroyed; findDescriptor
// takes a new one at each step for this reason.
const uchar* bytes(const QByteArray& a, qsizetype at = 0) { return reinterpret_cast<const uchar*>(a.constData()) + at; }

// Reads `count` bytes at the current position; a short read leaves zeros.
QByteArray readBytes(VirtualFile& vfs, qint64 count)
{
    // Callers pick header fields at fixed offsets without looking at the length, so the array has
    // its full size even at the archive's end. The zeros of a short read then match no signature.
    QByteArray b(qsizetype(count), '\0');
    if (count > 0)
        vfs.read(b.data(), qint32(count));
    return b;
}

// A position as a seek distance: never beyond `limit` (the archive's end), so that sizes read
// from a damaged archive cannot move the file pointer out of range.
qint64 capped(quint64 value, qint64 limit) { return value > quint64(limit) ? limit : qint64(value); }

// The data descriptor of a streamed entry: the first offset 0..`last` of the `window` bytes at the
// current position holding its signature and the entry's CRC (any CRC when the entry has none).
// Read block by block, so that a size field never asks for one read as large as the archive.
bool findDescriptor(VirtualFile& vfs, qint64 window, qint64 last, ZipEntry& e)
{
    constexpr qint64 kBlock = 65536;
    constexpr qsizetype kTail = 11; // a descriptor's 12 bytes may straddle two blocks
    QByteArray pending;
    qint64 base = 0; // window offset of pending[0]
    qint64 left = window;
    // Stops once the next offset to test lies beyond `last`; a `last` of -1 means that nothing is
    // searched at all.
    while (base <= last) {
        const qint64 want = std::min(kBlock, left);
        pending += readBytes(vfs, want);
        left -= want;
        // The last index that still has 12 bytes from it onwards, or the last one allowed. With
        // 65536 bytes pending, offsets up to 65524 are tested; the 11 bytes kept begin at 65525,
        // so no offset is missed or tested twice.
        const qint64 top = std::min<qint64>(pending.size() - 12, last - base);
        for (qint64 i = 0; i <= top; ++i) {
            const uchar* q = bytes(pending, qsizetype(i));
            if (u32(q) == kSigDescriptor && (u32(q + 4) == e.Crc32 || e.Crc32 == 0)) {
                // The descriptor gives the CRC and the packed size. The plain size after them is
                // not read, since the caller already has one from the local header.
                e.Crc32 = u32(q + 4);
                e.CompressedSize = u32(q + 8);
                return true;
            }
        }
        // Nothing was left to read this time, and what was pending has just been searched.
        if (want <= 0)
            break;
        const qsizetype drop = pending.size() - kTail;
        if (drop > 0) {
            base += drop;
            pending.remove(0, drop);
        }
    }
    return false;
}

QString entryText(const QString& text, qint64 number) { return QString(text).replace(QLatin1String("%1"), QString::number(number)); }

QString sourceOf(const RtError& e) { return e.source().isEmpty() ? kProjectName : e.source(); }

// Low byte first, the reverse of u16. Bits above the lowest 16 are dropped without notice, so
// callers bring the value into range beforehand.
void put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// The low half comes first, which is the order u64 expects when the archive is read back.
void put64(QByteArray& b, quint64 v)
{
    put32(b, low32(v));
    put32(b, quint32(v >> 32));
}

// The length of a name, extra field or comment as its 16-bit field stores it.
quint16 storedLength(qsizetype n)
{
    // The limit is half of what the field could hold. It also leaves room for the Zip64 block
    // whose length is added to that of the extra field: 32767 + 28 still fits 16 bits.
    if (n > 32767)
        throw RtError::standard(RtError::Overflow);
    return quint16(n);
}

// The length is narrowed to qint32, so this is meant for headers and for the packed output of one
// chunk, not for whole files.
void writeAll(VirtualFile& out, const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        out.write(bytes.constData(), qint32(bytes.size()));
}

const QString kZip64Missing = QStringLiteral("Missing Zip64 extension above 4GB limit");
const QString kUserCancelled = QStringLiteral("User cancelled");
// Bit 11 of an entry's flags: name and comment are UTF-8. Without it they are in the code page
// m_codePage.
constexpr quint16 kUtf8Flag = 0x0800;
} // namespace

// The fixed fields that central and local headers have in common. A local header has no comment
// length, attributes or offset; these stay zero, and walkLocalHeaders sets the entry's offset
// itself.
struct cZipArchive::DirHeader {
    quint16 flags = 0, method = 0, dosTime = 0, dosDate = 0;
    quint32 crc = 0, compressed32 = 0, size32 = 0;
    quint16 nameLength = 0, extraLength = 0, commentLength = 0;
    quint32 attributes = 0, offset32 = 0;
};

// `kind` tells which one of the three members counts. `bytes` points at the caller's own array,
// which has to live until the extraction is over.
struct cZipArchive::Target {
    enum Kind { Text, Bytes, Stream } kind = Text;
    QString text;
    QByteArray* bytes = nullptr;
    std::shared_ptr<ZipStream> stream;
};

cZipArchive::cZipArchive(QObject* parent) : QObject(parent) {}
cZipArchive::~cZipArchive() = default;

// Shortens or restores the visible part of the list without touching the entries; a count outside
// 0 to m_entries.size() is ignored. Entries beyond the count are overwritten by the next AddFile,
// and a count of 0 makes AddFile begin a new list.
void cZipArchive::setFileCount(qint32 lValue)
{
    if (lValue >= 0 && quint64(lValue) <= m_entries.size())
        m_fileCount = lValue;
}

// Has two uses. With both texts empty it clears the last error and the cancel flag, as each
// operation does first. Otherwise it stores the text, emits Error and returns m_bCancel as it
// stands after the event; true means that the caller must stop. An error that cannot be continued
// sets the flag before the event.
bool cZipArchive::reportError(const QString& source, const QString& description, bool canContinue)
{
    if (source.isEmpty() && description.isEmpty()) {
        m_lastError.clear();
        m_bCancel = false;
        return false;
    }
    m_lastError = description;
    if (!canContinue)
        m_bCancel = true;
    emit Error(m_currentIndex, source, m_lastError, m_bCancel);
    return m_bCancel;
}

// ---------------------------------------------------------------------------------------------
QVariant cZipArchive::FileInfo(const QVariant& FileIdx, int InfoIdx) const
{
    // m_fileCount stands for "not found": a name without a match keeps it, and the range check
    // below turns it away.
    qint64 index = m_fileCount;
    if (FileIdx.typeId() == QMetaType::QString) {
        // Names are compared without regard to case and the first match wins. The names of an
        // opened archive have backslashes between folders, so a name asked for with "/" does not
        // match them.
        const QString wanted = FileIdx.toString().toLower();
        for (qint32 i = 0; i < m_fileCount; ++i)
            if (m_entries[size_t(i)].FileName.toLower() == wanted) {
                index = i;
                break;
            }
    } else {
        bool ok = false;
        const double v = rt::roundHalfEven(FileIdx.toDouble(&ok));
        // Compared as a double first: a huge or non-finite index names no entry.
        if (!ok || !(v >= 0 && v < double(m_fileCount)))
            return {};
        index = qint64(v);
    }
    if (index < 0 || index >= m_fileCount || InfoIdx >= 10)
        return {};
    const ZipEntry& e = m_entries[size_t(index)];
    auto field = [&e](int k) -> QVariant {
        switch (k) {
        case 0: return e.FileName;
        case 1: return e.Attributes;
        case 2: return e.Crc32;
        case 3: return e.Size;
        case 4: return e.CompressedSize;
        case 5: return e.Comment;
        case 6: return e.LastModified;
        case 7: return e.Method;
        case 8: return e.Offset;
        default: return e.Flags;
        }
    };
    // A negative InfoIdx asks for everything: a list of the ten fields in the order of the cases
    // above. From 0 to 9 a single field is returned.
    if (InfoIdx >= 0)
        return field(InfoIdx);
    QVariantList all;
    for (int k = 0; k < 10; ++k)
        all.append(field(k));
    return all;
}

// ---------------------------------------------------------------------------------------------
QString cZipArchive::decodeEntryName(const QByteArray& raw, int codePage) const
{
    // Names are narrowed to the ANSI code page (characters it lacks come back as "?"), then
    // every part of the path is cleaned of the characters a file name may not hold.
    QString text = rt::fromCp1252(rt::toCp1252(decodeText(raw, codePage)));
    // After this a single split serves both separators. A name ending in a separator gives an
    // empty last part, and join puts the closing backslash back as long as cleanName leaves that
    // part empty; extraction knows a folder by that backslash.
    text.replace(u'/', u'\\');
    QStringList parts = text.split(u'\\');
    for (QString& p : parts)
        p = cleanName(p);
    return parts.join(u'\\');
}

// Reads name, extra field and comment in that order from the current position, so the file must
// stand right behind the fixed header. Afterwards it stands at the next central header, or at the
// data when the header was a local one. False is returned only when an entry has no name and
// reportError says stop.
bool cZipArchive::loadFileInfo(VirtualFile& vfs, const DirHeader& h, ZipEntry& entry, qint64 number)
{
    entry.Method = h.method;
    entry.LastModified = fromDosDateTime(h.dosDate, h.dosTime);
    entry.Crc32 = h.crc;
    entry.Attributes = h.attributes;
    entry.Flags = h.flags;
    const int codePage = (h.flags & 0x0800) ? CodePageUtf8 : m_codePage;

    // When the run goes on, the entry gets a made-up name such as "[entry 3]", so that the rest of
    // the archive stays usable.
    if (h.nameLength == 0) {
        if (reportError(QStringLiteral("cZipArchive.pvLoadFileInfo"),
                        entryText(QStringLiteral("Invalid archive. Entry %1 has no filename"), number), true))
            return false;
        entry.FileName = entryText(QStringLiteral("[entry %1]"), number);
    } else {
        entry.FileName = decodeEntryName(readBytes(vfs, h.nameLength), codePage);
    }

    // The 32-bit values are the starting point; a Zip64 block replaces just those that hold
    // kNoValue32.
    quint64 size = h.size32, compressed = h.compressed32, offset = h.offset32;
    if (h.extraLength > 0) {
        entry.Extra = readBytes(vfs, h.extraLength);
        const QByteArray& x = entry.Extra;
        qsizetype at = 0;
        // The extra field is a chain of blocks, each with a 2-byte id, a 2-byte length and its
        // data. A block with another id and length 32 moves `at` on by 36. Fewer than 4 bytes left
        // cannot hold a further block.
        while (at + 4 <= x.size()) {
            const quint16 id = u16(bytes(x, at));
            const quint16 length = u16(bytes(x, at + 2));
            if (id != 1) {
                at += 4 + length;
                continue;
            }
            if (length >= 8) {
                uchar values[24] = {};
                // Takes the least of the stated length, the room in `values` and the bytes really
                // present, so a block that claims too much cannot cause a read past the array.
                // What is missing counts as zero.
                const qsizetype take = std::min<qsizetype>({qsizetype(length), 24, x.size() - (at + 4)});
                std::memcpy(values, bytes(x, at + 4), size_t(take));
                // The block holds only the values whose 32-bit field is marked, without gaps, in
                // the order size, packed size, offset. If only the offset is marked it is
                // therefore the first value, at byte 0 and not at byte 16, and `next` keeps count
                // of that.
                int next = 0;
                if (h.size32 == kNoValue32)
                    size = u64(values + 8 * next++);
                if (h.compressed32 == kNoValue32)
                    compressed = u64(values + 8 * next++);
                if (h.offset32 == kNoValue32)
                    offset = u64(values + 8 * next++);
            }
            break;
        }
    }
    entry.Size = size;
    entry.CompressedSize = compressed;
    entry.Offset = offset;
    if (h.commentLength > 0)
        entry.Comment = decodeText(readBytes(vfs, h.commentLength), codePage);
    return true;
}

// Where the central directory lies and the archive's comment, as the end record tells.
struct cZipArchive::Directory {
    bool found = false;
    quint64 offset = 0, count = 0;
    QString comment;
};

cZipArchive::Directory cZipArchive::findDirectory(VirtualFile& vfs, qint64 size) const
{
    Directory d;
    // The end record alone takes 22 bytes. Anything shorter is reported as not found, and the
    // caller walks the local headers.
    if (size < 22)
        return d;
    // The end record, nearest the end first; only one whose comment reaches the end counts.
    const qint64 window = std::min<qint64>(size - 22, 10000);
    // Comments of up to 10000 bytes are allowed for. An archive of 1000 bytes gives a window of
    // 978, so the read starts at 0 and the first place tested, with k = 0, is 978.
    vfs.seek(size - 22 - window, 0);
    const QByteArray tail = readBytes(vfs, window + 22);
    for (qint64 k = 0; k <= window; ++k) {
        const qsizetype at = qsizetype(window - k);
        const uchar* r = bytes(tail, at);
        // k is the number of bytes behind the candidate, and the record's comment length must be
        // exactly that. The signature's four bytes turning up inside a comment are thus passed
        // over unless the length happens to agree too.
        if (u32(r) != kSigEnd || u16(r + 20) != k)
            continue;
        const qint64 endPos = size - 22 - k;
        if (k > 0)
            d.comment = decodeText(tail.mid(at + 22, qsizetype(k)), m_codePage);
        const quint16 disk = u16(r + 4);
        // A marked offset means that the true numbers are in the Zip64 end record. The 20-byte
        // locator right before this record points to it, and 76 bytes are the room that the
        // 56-byte record and the locator need.
        if (u32(r + 16) != kNoValue32) {
            d.found = true;
            d.offset = u32(r + 16);
            d.count = u16(r + 8);
        } else if (endPos > 76) {
            vfs.seek(endPos - 20, 0);
            const QByteArray locator = readBytes(vfs, 20);
            if (u32(bytes(locator)) == kSigZip64Locator && u32(bytes(locator, 4)) == disk) {
                // A position beyond the end becomes the end itself; the read then gives zeros, the
                // signature does not match and `found` stays false.
                vfs.seek(capped(u64(bytes(locator, 8)), size), 0);
                const QByteArray end64 = readBytes(vfs, 56);
                if (u32(bytes(end64)) == kSigZip64End) {
                    d.found = true;
                    d.count = u64(bytes(end64, 24));
                    d.offset = u64(bytes(end64, 48));
                }
            }
        }
        // One end record is enough. If its Zip64 part could not be used, the comment is kept all
        // the same and the entries come from the local headers.
        break;
    }
    return d;
}

bool cZipArchive::readDirectory(VirtualFile& vfs, qint64 size, const Directory& d, std::vector<ZipEntry>& entries)
{
    // A count larger than the directory's bytes can hold is damage: the loop below stops at the
    // first missing header, and nothing is allocated for the rest.
    const qint64 start = capped(d.offset, size);
    // A central header has 46 fixed bytes. With 460 bytes behind `start` there can be 10 headers
    // at most, and no more than 11 places are reserved whatever the count says.
    entries.reserve(size_t(std::min<quint64>(d.count, quint64(size - start) / 46 + 1)));
    vfs.seek(start, 0);
    for (quint64 i = 0; i < d.count; ++i) {
        m_currentIndex = i < quint64(std::numeric_limits<qint32>::max()) ? qint32(i) : std::numeric_limits<qint32>::max();
        const QByteArray r = readBytes(vfs, 46);
        // Entry numbers and m_fileCount are qint32, so an archive with more entries than that is
        // refused here as well.
        if (u32(bytes(r)) != kSigCentral || i >= quint64(std::numeric_limits<qint32>::max())) {
            vfs.close();
            reportError(QStringLiteral("cZipArchive.OpenArchive"),
                        entryText(QStringLiteral("Invalid archive. Entry %1 has invalid signature"), qint64(i) + 1), false);
            return false;
        }
        DirHeader h;
        const uchar* p = bytes(r);
        // Offsets count from the signature, which is part of the 46 bytes. walkLocalHeaders reads
        // the signature separately, and its offsets count from behind it.
        h.flags = u16(p + 8);
        h.method = u16(p + 10);
        h.dosTime = u16(p + 12);
        h.dosDate = u16(p + 14);
        h.crc = u32(p + 16);
        h.compressed32 = u32(p + 20);
        h.size32 = u32(p + 24);
        h.nameLength = u16(p + 28);
        h.extraLength = u16(p + 30);
        h.commentLength = u16(p + 32);
        h.attributes = u32(p + 38);
        h.offset32 = u32(p + 42);
        entries.emplace_back();
        // The entry is filled in place in the vector. Numbers in messages start at 1, while
        // m_currentIndex starts at 0.
        if (!loadFileInfo(vfs, h, entries.back(), qint64(i) + 1)) {
            vfs.close();
            return false;
        }
    }
    return true;
}

namespace {
// The sizes of a streamed entry, which follow its data in a descriptor; the file stands at the
// data, and stands there again after a find. The search window never reaches beyond the end of
// the archive.
bool readStreamedSizes(VirtualFile& vfs, qint64 size, ZipEntry& e)
{
    // A seek by 0 from the current position just tells where the file stands.
    const qint64 dataStart = vfs.seek(0, 1);
    bool found = false;
    if (e.Size > 15) {
        // The search is bounded by the plain size from the header and by what is left of the
        // archive. For a size of 100 and enough bytes behind it the window is 85, and the last
        // offset tested is the lesser of 68 and 73, so 68.
        const qint64 window = std::min<qint64>(capped(e.Size - 15, size), std::max<qint64>(size - dataStart, 0));
        const qint64 last = e.Size >= 32 ? std::min<qint64>(capped(e.Size - 32, size), window - 12) : -1;
        found = findDescriptor(vfs, window, last, e);
    }
    // The walk skips the data by CompressedSize counted from its start, so the position goes back
    // there. After a search without result it stays where the reading ended, and the caller stops
    // walking.
    if (found)
        vfs.seek(dataStart, 0);
    return found;
}
} // namespace

// Goes from signature to signature and ends quietly at the first one that is neither a local
// header nor a descriptor, normally that of the central directory. What was found until then is
// the result, possibly an empty list; false comes only from loadFileInfo.
bool cZipArchive::walkLocalHeaders(VirtualFile& vfs, qint64 size, std::vector<ZipEntry>& entries)
{
    vfs.seek(0, 0);
    qint64 count = 0;
    for (;;) {
        // The place of the signature becomes the entry's offset, since a local header does not
        // state its own position.
        const qint64 noted = vfs.seek(0, 1);
        uchar sig[4];
        if (vfs.read(sig, 4) < 4)
            break;
        const quint32 s = u32(sig);
        if (s == kSigLocal) {
            const QByteArray r = readBytes(vfs, 26);
            const uchar* p = bytes(r);
            DirHeader h;
            h.flags = u16(p + 2);
            h.method = u16(p + 4);
            h.dosTime = u16(p + 6);
            h.dosDate = u16(p + 8);
            h.crc = u32(p + 10);
            h.compressed32 = u32(p + 14);
            h.size32 = u32(p + 18);
            h.nameLength = u16(p + 22);
            h.extraLength = u16(p + 24);
            ++count;
            entries.emplace_back();
            ZipEntry& e = entries.back();
            if (!loadFileInfo(vfs, h, e, count)) {
                vfs.close();
                return false;
            }
            e.Offset = quint64(noted);
            // A plain size without a packed one marks a streamed entry. If no descriptor is found,
            // the start of the next header is unknown and the walk ends; the entry itself stays in
            // the list.
            if (e.Size != 0 && e.CompressedSize == 0 && !readStreamedSizes(vfs, size, e))
                break;
            // The skip is held to the bytes that remain. An oversized entry thus leads to the end,
            // where the next read gets fewer than 4 bytes and the loop finishes.
            const qint64 here = vfs.seek(0, 1);
            vfs.seek(capped(e.CompressedSize, std::max<qint64>(size - here, 0)), 1);
        } else if (s == kSigDescriptor) {
            // Behind the signature come the CRC and two sizes, 12 bytes in all. Before the first
            // entry only the signature is passed over, because split archives may begin with this
            // marker.
            if (count > 0)
                vfs.seek(12, 1);
        } else {
            break;
        }
    }
    return true;
}

bool cZipArchive::OpenArchive(const ZipSource& ArchiveFile)
{
    reportError({}, {}, false);
    m_currentIndex = -1;
    VirtualFile vfs;
    try {
        vfs.open(ArchiveFile);
        const qint64 size = vfs.seek(0, 2);
        const Directory directory = findDirectory(vfs, size);
        std::vector<ZipEntry> entries;
        // Without a usable end record the local headers are walked from the start.
        if (!(directory.found ? readDirectory(vfs, size, directory, entries) : walkLocalHeaders(vfs, size, entries)))
            return false;
        vfs.close();
        entries.shrink_to_fit();
        // The members change only here, after everything has been read. A failed open leaves the
        // entries, comment and source of the archive opened before as they were.
        m_entries = std::move(entries);
        m_fileCount = qint32(m_entries.size());
        m_comment = directory.comment;
        // Only the source is kept, not the open file: each extraction opens it again.
        m_archiveSource = ArchiveFile;
        return true;
    } catch (const std::exception& ex) {
        const RtError err = toRtError(ex);
        vfs.close();
        reportError(QStringLiteral("cZipArchive.OpenArchive") + kCrLf + sourceOf(err), err.description(), false);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
bool cZipArchive::Extract(const QString& OutputTarget, const QVariant& Filter, const QString&)
{
    Target t;
    t.kind = Target::Text;
    t.text = OutputTarget;
    return extract(t, Filter);
}

bool cZipArchive::Extract(QByteArray& OutputTarget, const QVariant& Filter, const QString&)
{
    Target t;
    t.kind = Target::Bytes;
    t.bytes = &OutputTarget;
    return extract(t, Filter);
}

bool cZipArchive::Extract(const std::shared_ptr<ZipStream>& OutputTarget, const QVariant& Filter, const QString&)
{
    Target t;
    t.kind = Target::Stream;
    t.stream = OutputTarget;
    return extract(t, Filter);
}

// One extraction: the archive read, the target and what a text filter and a text target say.
struct cZipArchive::ExtractRun {
    explicit ExtractRun(Target& t) : target(t) {}
    Target& target;
    VirtualFile archive;
    qint64 archiveSize = 0;
    QByteArray buffer;
    QString folderPattern, namePattern, targetFolder, nameTemplate;
};

// Called right after an event, when a handler may have set the flag. It replaces the last error
// with "User cancelled"; code that stops because reportError said so returns without calling it,
// and the real message remains.
bool cZipArchive::cancelled()
{
    if (!m_bCancel)
        return false;
    m_lastError = kUserCancelled;
    return true;
}

void cZipArchive::planExtract(ExtractRun& run, const QVariant& filter)
{
    if (filter.typeId() == QMetaType::QString) {
        const QString f = filter.toString().replace(u'/', u'\\');
        const qsizetype slash = f.lastIndexOf(u'\\');
        if (slash >= 0) {
            run.folderPattern = f.left(slash + 1) + u'*';
            run.namePattern = f.mid(slash + 1);
        } else {
            run.namePattern = f;
        }
    }
    const Target& target = run.target;
    // An existing folder is the target folder itself. For "out/new.txt" with an existing "out",
    // the folder is "out" and "new.txt" the name template. If neither applies, the whole text is
    // taken as the target folder.
    if (target.kind == Target::Text && !target.text.isEmpty()) {
        if (fileAttributes(target.text) & AttrFolder) {
            run.targetFolder = target.text;
        } else {
            const auto [folder, last] = splitFolder(target.text);
            if (!folder.isEmpty() && (fileAttributes(folder) & AttrFolder)) {
                run.targetFolder = folder;
                run.nameTemplate = last;
            } else {
                run.targetFolder = target.text;
            }
        }
    }
}

bool cZipArchive::selects(const ExtractRun& run, const QVariant& filter, qint32 i, const ZipEntry& e)
{
    // A list holds one flag per entry, by index. Entries beyond its end, and places holding
    // something other than a Bool, are not selected.
    if (filter.typeId() == QMetaType::QVariantList) {
        const QVariantList list = filter.toList();
        return i < list.size() && list[i].typeId() == QMetaType::Bool && list[i].toBool();
    }
    if (filter.typeId() == QMetaType::QString) {
        // Without a backslash lastIndexOf gives -1, and mid(0) is the whole name. For a folder
        // entry such as "docs\" the last part is empty.
        const QString lastPart = e.FileName.mid(e.FileName.lastIndexOf(u'\\') + 1);
        return (run.folderPattern.isEmpty() || matchLike(e.FileName, run.folderPattern))
            && (run.namePattern.isEmpty() || matchFileSpec(lastPart, run.namePattern));
    }
    // Any other filter is taken as the index of a single entry, compared exactly: 2 selects the
    // third entry, while 1.5 or a value that is no number selects none.
    bool ok = false;
    const double v = filter.toDouble(&ok);
    return ok && v == double(i);
}

// Builds the path an entry is written to, without touching the disk. For the two targets that have
// no path the bracketed text serves just as a name in the events.
QString cZipArchive::outputName(const ExtractRun& run, const ZipEntry& e)
{
    if (run.target.kind == Target::Bytes)
        return QStringLiteral("[buffer]");
    if (run.target.kind == Target::Stream)
        return QStringLiteral("[stream]");
    // Empty, "." and ".." parts never reach the file system: an entry cannot climb out of the
    // target folder, nor name an absolute path.
    QStringList parts;
    // "..\a\.\b.txt" becomes "a/b.txt". The empty part behind a closing backslash goes too, so the
    // slash that marks a folder is put back below: "docs\" becomes "docs/".
    for (const QString& p : e.FileName.split(u'\\'))
        if (!p.isEmpty() && p != QLatin1String(".") && p != QLatin1String(".."))
            parts << p;
    QString clean = parts.join(u'/');
    if (e.FileName.endsWith(u'\\') && !clean.isEmpty())
        clean += u'/';
    QString n = run.nameTemplate;
    // "*.*" has to be tried before "*", which it contains. It stands for the entry's whole path, a
    // lone "*" for the path without extension: "*.bak" turns "docs/a.txt" into "docs/a.bak". A
    // template without a star gives the same name for each entry selected.
    if (n.contains(QLatin1String("*.*")))
        n.replace(QLatin1String("*.*"), clean);
    else if (n.contains(u'*'))
        n.replace(u'*', stripExtension(clean));
    else if (n.isEmpty())
        n = clean;
    QString name = joinPath(run.targetFolder, n);
    // A folder entry that names nothing below the target ("./") is the target folder itself:
    // only folders are made, no file takes its name.
    if (e.FileName.endsWith(u'\\') && n.isEmpty() && !name.isEmpty() && !name.endsWith(u'/'))
        name += u'/';
    return name;
}

void cZipArchive::openOutput(ExtractRun& run, const ZipEntry& e, const QString& name, VirtualFile& out)
{
    Target& target = run.target;
    if (target.kind == Target::Text) {
        out.create(name);
    } else if (target.kind == Target::Bytes) {
        if (e.Size > 0) {
            // Presized to the entry, but never beyond what its stored bytes can give.
            const quint64 stored = std::min<quint64>(e.CompressedSize, quint64(std::max<qint64>(run.archiveSize, 0)));
            // Deflate cannot expand its input by more than about 1032 to 1. An entry of 100 stored
            // bytes that claims 4 GB is thus given 103264 bytes at most; a stored entry can give
            // no more than it holds.
            const quint64 possible = e.Method == 8 ? stored * 1032 + 64 : stored;
            target.bytes->resize(qsizetype(std::min<quint64>({e.Size, possible, 0x7FFFFFFF})));
        }
        out.create(*target.bytes);
    } else {
        out.create(target.stream);
    }
}

// Returns true when the run was cancelled and false when the entry is complete; failures are
// thrown. The inflater belongs to the caller, which releases it on either way out.
bool cZipArchive::copyEntryData(ExtractRun& run, qint32 i, const ZipEntry& e, VirtualFile& out,
                                std::unique_ptr<InflateStream>& inflater)
{
    // With no stored bytes there is nothing to read or to check. A file still has its end set, a
    // folder does not, and one event reports the entry as done.
    if (e.CompressedSize == 0) {
        if (!e.FileName.endsWith(u'\\') && !(e.Attributes & (AttrFolder | AttrVolume)))
            out.setEof(e.FileName);
        emit Progress(i, 1, 1, m_bCancel);
        return cancelled();
    }
    const qint64 total = capped(e.CompressedSize, std::numeric_limits<qint64>::max());
    // The running CRC is kept in its raw form and inverted only for the comparison at the end.
    quint32 crc = kCrcStart;
    qint64 done = 0;
    quint64 written = 0;
    // Bit 0 marks an encrypted entry. The event comes before the error, so a handler that cancels
    // here ends the run without one.
    if (e.Flags & 1) {
        emit Progress(i, 0, total, m_bCancel);
        if (cancelled())
            return true;
        raise({}, QStringLiteral("Crypto not compiled (ZIP_CRYPTO = 1)"));
    }
    if (e.Method == 8) {
        inflater = InflateStream::begin();
        if (!inflater)
            raise({}, QStringLiteral("Cannot init inflate decompressor"));
    }
    QByteArray& buffer = run.buffer;
    for (;;) {
        // Sent before each block and once more at the end: with full reads, 130000 bytes give 0,
        // 65536 and 130000. The end test comes after the event, which is why the last one shows
        // the total.
        emit Progress(i, done, total, m_bCancel);
        if (cancelled())
            return true;
        if (done >= total)
            break;
        const qint32 want = qint32(std::min<qint64>(kChunk, total - done));
        const qint32 got = run.archive.read(buffer.data(), want);
        // Bytes are still owed at this point, so a read that gives none means that the archive
        // ends too early.
        if (got <= 0)
            raise({}, QStringLiteral("Error reading archive"));
        done += got;
        if (e.Method == 8) {
            QByteArray inflated;
            // Output beyond the declared size is damage or a bomb: stop at once.
            if (!inflater->chunk(buffer.constData(), got, inflated, &crc, e.Size))
                raise({}, QStringLiteral("Error decompressing"));
            // write takes its length as qint32, so output of more than 1 GiB goes out in pieces.
            for (qsizetype at = 0; at < inflated.size(); at += 0x40000000)
                out.write(inflated.constData() + at, qint32(std::min<qsizetype>(inflated.size() - at, 0x40000000)));
        } else {
            // The limit is tested before the write, so a stored entry cannot put more than its
            // declared size into the target. In the deflate branch e.Size is passed to the
            // inflater for the same purpose.
            written += quint64(got);
            if (written > e.Size)
                raise({}, QStringLiteral("Error decompressing"));
            crc32Update(crc, buffer.constData(), got);
            out.write(buffer.constData(), got);
        }
    }
    out.setEof(e.FileName);
    // The CRC is complete only after the last block, so by the time a mismatch is known the target
    // has already received the data.
    if (e.Crc32 != ~crc)
        raise({}, QStringLiteral("CRC check failed"));
    return false;
}

bool cZipArchive::unpackEntry(ExtractRun& run, qint32 i, VirtualFile& out, std::unique_ptr<InflateStream>& inflater,
                              bool& extracted)
{
    // Not const: an unknown method is changed in the list itself further down.
    ZipEntry& e = m_entries[size_t(i)];
    VirtualFile& archive = run.archive;
    archive.seek(capped(e.Offset, run.archiveSize), 0);
    uchar local[30] = {};
    archive.read(local, 14);
    archive.read(local + 14, 16);
    // Name and extra field are read just to get past them to the data. Their lengths must come
    // from the local header, since its extra field can differ in length from the one in the
    // directory.
    readBytes(archive, u16(local + 26));
    readBytes(archive, u16(local + 28));
    if (u32(local) != kSigLocal)
        raise({}, entryText(QStringLiteral("Invalid local header. Entry %1 has invalid signature"), qint64(i) + 1));
    if (e.Method != 0 && e.Method != 8) {
        if (reportError(QStringLiteral("cZipArchive.Extract"), QStringLiteral("Unsupported compression method %1").arg(e.Method),
                        true))
            return true;
        // If the run goes on, the entry counts as stored from now on, in m_entries too. Its bytes
        // are copied as they are and have to pass the same size and CRC tests.
        e.Method = 0;
    }

    QString name = outputName(run, e);
    bool skip = false;
    // The handler gets a copy of the name. A changed name is taken over for a target on disk; the
    // bracketed names of the other targets stay as they are.
    QString announced = name;
    emit BeforeExtract(i, announced, skip, m_bCancel);
    if (run.target.kind == Target::Text)
        name = announced;
    if (cancelled())
        return true;
    if (skip)
        return false;

    // The target is created only after the event, so an entry that is skipped or cancelled leaves
    // nothing behind.
    openOutput(run, e, name, out);
    if (copyEntryData(run, i, e, out, inflater))
        return true;
    emit ExtractComplete(i, name);
    extracted = true;
    return false;
}

// Keeps a failure within one entry. The output and the inflater live here and are released
// whichever way unpackEntry ends, and the error is reported as one that can be continued, so the
// next entry follows unless the flag is set.
bool cZipArchive::extractEntry(ExtractRun& run, qint32 i, bool& extracted)
{
    VirtualFile out;
    std::unique_ptr<InflateStream> inflater;
    bool stop = false;
    try {
        stop = unpackEntry(run, i, out, inflater, extracted);
    } catch (const std::exception& ex) {
        const RtError err = toRtError(ex);
        // Closed before the error is reported, so a handler finds the output no longer in use.
        out.close();
        inflater.reset();
        stop = reportError(QStringLiteral("cZipArchive.Extract") + kCrLf + sourceOf(err), err.description(), true);
    }
    out.close();
    inflater.reset();
    return stop;
}

// Returns true if at least one entry was extracted, even when others failed or the run was
// cancelled later. Failures before the loop, such as no archive being open, end the call with
// false.
bool cZipArchive::extract(Target& target, const QVariant& filter)
{
    reportError({}, {}, false);
    m_currentIndex = -1;
    ExtractRun run(target);
    try {
        if (!m_archiveSource)
            raise({}, QStringLiteral("Archive not opened"));
        // copyEntryData reads up to kChunk bytes straight into this buffer and does not check its
        // size, so it has to be set here.
        run.buffer.resize(kChunk);
        run.archive.open(*m_archiveSource);
        planExtract(run, filter);
        run.archive.read(run.buffer.data(), 0);
    } catch (const std::exception& ex) {
        const RtError err = toRtError(ex);
        reportError(QStringLiteral("cZipArchive.Extract") + kCrLf + sourceOf(err), err.description(), false);
        return false;
    }
    // The size limits the seeks to local headers and the presizing of a byte array. If it cannot
    // be found out it counts as 0, and the entries then fail one by one at their signature.
    run.archiveSize = [&archive = run.archive] {
        try {
            const qint64 end = archive.seek(0, 2);
            archive.seek(0, 0);
            return end;
        } catch (const std::exception&) {
            return qint64(0);
        }
    }();

    bool result = false;
    for (qint32 i = 0; i < m_fileCount; ++i) {
        m_currentIndex = i;
        // An invalid QVariant means no filter, and every entry is taken.
        if (filter.isValid() && !selects(run, filter, i, m_entries[size_t(i)]))
            continue;
        bool extracted = false;
        const bool stop = extractEntry(run, i, extracted);
        result = result || extracted;
        if (stop)
            break;
    }
    run.archive.close();
    return result;
}

// ---------------------------------------------------------------------------------------------
quint32 cZipArchive::CalcCrc32Array(const QByteArray& baData) const
{
    // An empty array is an error here, not a CRC of 0.
    if (baData.isEmpty())
        throw RtError::standard(RtError::SubscriptOutOfRange);
    quint32 state = kCrcStart;
    crc32Update(state, baData.constData(), baData.size());
    return ~state;
}

// Carries a raw state on from block to block: the caller starts with kCrcStart and inverts the
// result at the end, both of which CalcCrc32Array does itself. A size of 0 or less leaves the
// state as it is.
void cZipArchive::CalcCrc32Ptr(const void* lPtr, qint32 lSize, quint32& lCrc32) const
{
    if (lSize > 0)
        crc32Update(lCrc32, lPtr, lSize);
}

QByteArray cZipArchive::ToUtf8Array(const QString& sText) const { return toUtf8(sText); }
QString cZipArchive::FromUtf8Array(const QByteArray& baText) const { return fromUtf8(baText); }

// ---------------------------------------------------------------------------------------------
// Writing

struct cZipArchive::HeaderValues {
    // The version a reader needs, in tenths: 20 for deflate, lowered to 10 when the data ends up
    // stored and raised to 45 for Zip64.
    quint16 version = 20;
    quint16 flags = 0;
    quint16 method = 8;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    quint32 crc = 0;
    quint64 compressed = 0;
    quint64 size = 0;
};

namespace {
// Name or comment bytes of an entry: UTF-8 when the entry carries the flag, else the code page.
QByteArray textBytes(const QString& text, quint16 flags, int codePage)
{
    return encodeText(text, (flags & kUtf8Flag) ? int(CodePageUtf8) : codePage);
}

// Entries hold backslashes in memory, but archives store "/" between folders; decodeEntryName
// turns them round again on reading.
QByteArray nameBytes(const ZipEntry& e, quint16 flags, int codePage)
{
    return textBytes(QString(e.FileName).replace(u'\\', u'/'), flags, codePage);
}

// A path below `root` in entry form: no leading separator, folders separated by backslashes.
QString relativeName(const QString& root, const QString& path)
{
    // The root is cut off by its length alone, so `path` has to begin with it: root "src" and path
    // "src/a/b.txt" give "a\b.txt".
    QString rel = root.isEmpty() ? path : path.mid(root.size());
    while (rel.startsWith(u'/'))
        rel.remove(0, 1);
    return rel.replace(u'/', u'\\');
}
} // namespace

// writeEntry calls this twice, first for a placeholder and then with the true values, and both
// results must have the same length. This is why recordedSize, the same in both calls, has a part
// in the choice of Zip64.
QByteArray cZipArchive::localHeader(HeaderValues& h, const ZipEntry& e, quint64 recordedSize, qint32 useZip64) const
{
    // useZip64 is -1 to force the Zip64 form and 0 to forbid it, which makes a large entry an
    // error; with other values it is used when a number needs it.
    const bool zip64 = useZip64 == -1 || h.compressed >= kNoValue32 || h.size >= kNoValue32 || recordedSize >= kNoValue32;
    if (zip64 && useZip64 == 0)
        raise({}, kZip64Missing);
    // Changes the caller's values; writeEntry reads the version back from there to find the
    // highest one in the archive.
    if (zip64)
        h.version = 45;
    const QByteArray name = nameBytes(e, h.flags, m_codePage);
    QByteArray b;
    put32(b, kSigLocal);
    put16(b, h.version);
    put16(b, h.flags);
    put16(b, h.method);
    put16(b, h.dosTime);
    put16(b, h.dosDate);
    put32(b, h.crc);
    // A local header marks both sizes as soon as Zip64 is used, even if one of them would fit, and
    // its block then holds both: 4 bytes of head and 16 of values, the 20 added to the extra
    // length below.
    put32(b, zip64 ? kNoValue32 : quint32(h.compressed));
    put32(b, zip64 ? kNoValue32 : quint32(h.size));
    put16(b, storedLength(name.size()));
    put16(b, quint32(storedLength(e.Extra.size())) + (zip64 ? 20 : 0));
    b += name;
    if (zip64) {
        put16(b, 1);
        put16(b, 16);
        put64(b, h.size);
        put64(b, h.compressed);
    }
    b += e.Extra;
    return b;
}

QByteArray cZipArchive::centralHeader(const HeaderValues& h, const ZipEntry& e, qint32 useZip64, bool& zip64Seen) const
{
    const bool bigSize = e.Size >= kNoValue32;
    const bool bigCompressed = e.CompressedSize >= kNoValue32;
    const bool bigOffset = e.Offset >= kNoValue32;
    const bool zip64 = useZip64 == -1 || bigSize || bigCompressed || bigOffset;
    if (zip64 && useZip64 == 0)
        raise({}, kZip64Missing);
    // Stays set for the headers that follow, which then ask for version 45 as well.
    if (zip64)
        zip64Seen = true;
    QByteArray block;
    if (zip64) {
        // Unlike the local header, the block here holds only the values that do not fit, in the
        // order loadFileInfo reads them. If just the offset is too large the length is 8 and the
        // block takes 12 bytes.
        const int values = int(bigSize) + int(bigCompressed) + int(bigOffset);
        put16(block, 1);
        put16(block, quint32(8 * values));
        if (bigSize)
            put64(block, e.Size);
        if (bigCompressed)
            put64(block, e.CompressedSize);
        if (bigOffset)
            put64(block, e.Offset);
    }
    // The flags are those writeEntry stored in the entry, so the name is encoded here just as in
    // its local header.
    const quint16 flags = quint16(e.Flags);
    const QByteArray name = nameBytes(e, flags, m_codePage);
    const QByteArray comment = textBytes(e.Comment, flags, m_codePage);
    QByteArray b;
    put32(b, kSigCentral);
    put16(b, 45);
    put16(b, zip64Seen ? 45 : h.version);
    put16(b, flags);
    put16(b, quint32(e.Method));
    put16(b, h.dosTime);
    put16(b, h.dosDate);
    put32(b, e.Crc32);
    put32(b, bigCompressed ? kNoValue32 : quint32(e.CompressedSize));
    put32(b, bigSize ? kNoValue32 : quint32(e.Size));
    put16(b, storedLength(name.size()));
    put16(b, quint32(storedLength(e.Extra.size())) + quint32(block.size()));
    put16(b, storedLength(comment.size()));
    put16(b, 0);
    put16(b, 0);
    put32(b, e.Attributes);
    put32(b, bigOffset ? kNoValue32 : quint32(e.Offset));
    b += name;
    b += block;
    b += e.Extra;
    b += comment;
    return b;
}

QByteArray cZipArchive::endRecords(quint64 count, quint64 directorySize, quint64 directoryOffset,
                                   const QString& comment, qint32 useZip64) const
{
    const bool zip64 = useZip64 == -1 || count >= 0xFFFF || directorySize >= kNoValue32 || directoryOffset >= kNoValue32;
    if (zip64 && useZip64 == 0)
        raise({}, kZip64Missing);
    // The archive's comment has no flag for UTF-8, so it is written in the code page, with which
    // findDirectory also decodes it.
    const QByteArray commentBytes = encodeText(comment, m_codePage);
    QByteArray b;
    if (zip64) {
        // Written right after the central directory.
        const quint64 at = directoryOffset + directorySize;
        put32(b, kSigZip64End);
        // The size of the rest of this record: 56 bytes less the signature and this field, 12
        // together.
        put64(b, 44);
        put16(b, 45);
        put16(b, 45);
        put32(b, 0);
        put32(b, 0);
        put64(b, count);
        put64(b, count);
        put64(b, directorySize);
        put64(b, directoryOffset);
        put32(b, kSigZip64Locator);
        put32(b, 0);
        put64(b, at);
        put32(b, 1);
    }
    // 70000 entries put 0xFFFF into both 16-bit counts, and the true number is in the Zip64
    // record.
    const quint32 count16 = count >= 0xFFFF ? 0xFFFF : quint32(count);
    put32(b, kSigEnd);
    put16(b, 0);
    put16(b, 0);
    put16(b, count16);
    put16(b, count16);
    put32(b, directorySize >= kNoValue32 ? kNoValue32 : quint32(directorySize));
    // Marked whenever the Zip64 records are written, even if the offset itself would fit, because
    // findDirectory looks for those records only when it sees this mark.
    put32(b, zip64 ? kNoValue32 : quint32(directoryOffset));
    put16(b, storedLength(commentBytes.size()));
    b += commentBytes;
    return b;
}

// Notes the source with its size, attributes and time; the data is read only when the archive is
// written, so the source must still be there then. If opening fails, the place in the list is not
// counted and the next call uses it again.
bool cZipArchive::AddFile(const ZipSource& File, const QString& Name, const QString& Comment, const QString& Password,
                          qint32, qint32 Level)
{
    reportError({}, {}, false);
    // The list grows in steps and is usually longer than m_fileCount: 3 places, then 5, then 9.
    // Loops over the entries must therefore stop at m_fileCount and not at m_entries.size().
    if (m_fileCount == 0) {
        m_entries.assign(3, ZipEntry{});
    } else if (size_t(m_fileCount) >= m_entries.size()) {
        const size_t upper = m_entries.size() - 1;
        m_entries.resize(upper == 0 ? 2 : 2 * upper + 1);
    }
    ZipEntry& e = m_entries[size_t(m_fileCount)];
    VirtualFile source;
    try {
        source.open(File);
        e = ZipEntry{};
        e.FileName = !Name.isEmpty() ? Name : source.name().mid(source.name().lastIndexOf(u'/') + 1);
        // A closing backslash makes the entry a folder, whatever the source is; writeEntry then
        // writes no data for it.
        if (e.FileName.endsWith(u'\\')) {
            e.Size = 0;
            e.Attributes = AttrFolder;
        } else {
            e.Size = source.size();
            e.Attributes = source.attributes();
        }
        e.Comment = Comment;
        e.LastModified = source.lastWriteTime();
        e.DataSource = File;
        e.Level = Level;
    } catch (const std::exception& ex) {
        const RtError err = toRtError(ex);
        source.close();
        reportError(QStringLiteral("cZipArchive.AddFile") + kCrLf + sourceOf(err), err.description(), false);
        return false;
    }
    source.close();
    // Thrown outside the try block, so this reaches the caller as an exception and not through
    // Error. The count has not been raised yet, so the entry does not become part of the list.
    if (!Password.isEmpty())
        raise({}, QStringLiteral("Crypto not compiled (ZIP_CRYPTO = 1)"));
    ++m_fileCount;
    return true;
}

// Lists one folder without going deeper: a selector of 16 gives the folders in it, any other value
// the files.
QStringList cZipArchive::enumFiles(const QString& folder, const QString& mask, int selector) const
{
    // An empty folder name means the current directory. The paths returned are built from `folder`
    // itself and so carry no "./" in front.
    const QString searched = folder.isEmpty() ? QStringLiteral(".") : folder;
    // The pointer closes the directory also when something below throws.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(searched).constData()), &::closedir);
    if (!dir)
        raise(QStringLiteral("pvEnumFiles"),
              systemErrorText(errno) + QStringLiteral(" (") + joinPath(folder, QStringLiteral("*.*")) + u')');
    QStringList names;
    while (const dirent* item = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(item->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // Links are never followed (a link to a folder could lead the walk in circles), and only
        // plain files and folders are taken.
        struct stat st {};
        if (::lstat(QFile::encodeName(joinPath(searched, name)).constData(), &st) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode))
            continue;
        if ((selector == 16) != isFolder)
            continue;
        if (matchFileSpec(name, mask))
            names << name;
    }
    // A stable order, whatever order the file system lists them in.
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names)
        paths << joinPath(folder, name);
    return paths;
}

bool cZipArchive::AddFromFolder(const QString& sFolderAndMask, bool Recursive, const QString& TargetFolder,
                                bool IncludeEmptyFolders, const QString& Password, qint32 EncrStrength, qint32 Level)
{
    reportError({}, {}, false);
    const qsizetype slash = sFolderAndMask.lastIndexOf(u'/');
    const QString root = slash > 0 ? sFolderAndMask.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
    const QString mask = slash >= 0 ? sFolderAndMask.mid(slash + 1) : sFolderAndMask;
    bool result = false;
    try {
        // The folders wait in a queue, so a level is finished before the next one begins and a
        // folder's files come ahead of those in its subfolders.
        std::deque<QString> queue{root};
        while (!queue.empty()) {
            const QString folder = queue.front();
            queue.pop_front();
            int added = 0;
            for (const QString& file : enumFiles(folder, mask, -16)) {
                // With root "src" and target folder "lib", "src/a/b.txt" is stored as
                // "lib\a\b.txt". A file that fails does not end the walk, and as each AddFile
                // clears the last error, an earlier failure may be known only from its Error
                // event.
                if (AddFile(file, joinPath(TargetFolder, relativeName(root, file), u'\\'), {}, Password, EncrStrength, Level)) {
                    ++added;
                    result = true;
                }
            }
            // "Empty" means that no file was added from this folder: one holding only subfolders
            // or files outside the mask counts too. The root without a target folder has no name
            // of its own and is left out.
            if (IncludeEmptyFolders && added == 0) {
                const QString name = joinPath(TargetFolder, relativeName(root, folder), u'\\');
                const QString source = folder.isEmpty() ? QStringLiteral("./") : joinPath(folder, QStringLiteral("/"));
                if (!name.isEmpty() && AddFile(source, name + u'\\', {}, Password, EncrStrength, Level))
                    result = true;
            }
            if (Recursive) {
                // The mask applies to files; subfolders are listed with "*.*" so that the walk
                // also enters those whose names do not fit it.
                for (const QString& sub : enumFiles(folder, QStringLiteral("*.*"), 16))
                    queue.push_back(sub);
            }
        }
    } catch (const std::exception& ex) {
        const RtError err = toRtError(ex);
        reportError(QStringLiteral("cZipArchive.AddFromFolder") + kCrLf + sourceOf(err), err.description(), false);
    }
    return result;
}

bool cZipArchive::CompressArchive(const QString& ArchiveFile, const QString& Comment, qint32 Level, qint32 UseUtf8,
                                  qint32 UseZip64)
{
    // The output is created through this function inside compress, so that a failure to create it
    // is reported like any other. It captures by reference and is used only during the call.
    return compress([&ArchiveFile](VirtualFile& out) { out.create(ArchiveFile); }, Comment, Level, UseUtf8, UseZip64);
}

bool cZipArchive::CompressArchive(QByteArray& ArchiveFile, const QString& Comment, qint32 Level, qint32 UseUtf8,
                                  qint32 UseZip64)
{
    return compress([&ArchiveFile](VirtualFile& out) { out.create(ArchiveFile); }, Comment, Level, UseUtf8, UseZip64);
}

bool cZipArchive::CompressArchive(const std::shared_ptr<ZipStream>& ArchiveFile, const QString& Comment, qint32 Level,
                                  qint32 UseUtf8, qint32 UseZip64)
{
    return compress([&ArchiveFile](VirtualFile& out) { out.create(ArchiveFile); }, Comment, Level, UseUtf8, UseZip64);
}

// One compression: the output, the source being read and what every entry shares.
struct cZipArchive::CompressRun {
    VirtualFile out;
    VirtualFile source;
    std::unique_ptr<DeflateStream> deflater;
    QByteArray readBuffer, chunkBuffer;
    // The defaults of -2 leave the choice to the code: UTF-8 for names the code page cannot hold,
    // Zip64 where a number needs it.
    qint32 useUtf8 = -2, useZip64 = -2;
    quint16 highestVersion = 10;
};

// What an entry's data came to as written.
struct cZipArchive::DataSums {
    quint32 crc = kCrcStart;
    quint64 size = 0, compressed = 0;
};

bool cZipArchive::deflateData(CompressRun& run, qint32 i, ZipEntry& e, qint32 level, qint64 total, HeaderValues& h,
                              DataSums& sums)
{
    run.deflater = DeflateStream::begin(level);
    if (!run.deflater)
        raise({}, QStringLiteral("Cannot init deflate compressor"));
    qint32 got = run.source.read(run.readBuffer.data(), kChunk);
    for (;;) {
        // One block is read ahead, so the compressor knows the last chunk.
        const qint32 count = got;
        // The block is copied because the next read fills readBuffer again before this one is
        // compressed. 100000 bytes give a first chunk of 65536 that is not the last, then one of
        // 34464 followed by a read of 0, which makes it the last.
        std::memcpy(run.chunkBuffer.data(), run.readBuffer.constData(), size_t(count));
        got = run.source.read(run.readBuffer.data(), kChunk);
        const bool last = got == 0;
        QByteArray packed;
        if (!run.deflater->chunk(run.chunkBuffer.constData(), count, last, packed, &sums.crc))
            raise({}, QStringLiteral("Error compressing"));
        writeAll(run.out, packed);
        sums.size += quint64(count);
        sums.compressed += quint64(packed.size());
        // Kept up to date in the entry so that a Progress handler can read the packed size so far.
        e.CompressedSize = sums.compressed;
        emit Progress(i, qint64(sums.size), total, m_bCancel);
        if (cancelled())
            return true;
        if (last) {
            run.deflater.reset();
            break;
        }
    }
    // An empty source for which the compressor gave no bytes is marked as stored. If it did give
    // some, the packed size exceeds 0 and writeEntry has the entry stored instead.
    if (sums.size == 0 && sums.compressed == 0) {
        h.method = 0;
        h.version = 10;
    }
    return false;
}

// Starts the entry's data afresh: source and output go back and the sums begin at zero, so a
// deflate attempt is simply overwritten. What remains of it behind the shorter data is covered by
// later output or cut off by the setEof in writeDirectory.
bool cZipArchive::storeData(CompressRun& run, qint32 i, qint64 total, qint64 dataStart, HeaderValues& h, DataSums& sums)
{
    run.source.seek(0, 0);
    run.out.seek(dataStart, 0);
    h.method = 0;
    h.version = 10;
    sums = DataSums{};
    for (;;) {
        emit Progress(i, qint64(sums.size), total, m_bCancel);
        if (cancelled())
            return true;
        const qint32 got = run.source.read(run.readBuffer.data(), kChunk);
        if (got <= 0)
            break;
        crc32Update(sums.crc, run.readBuffer.constData(), got);
        run.out.write(run.readBuffer.constData(), got);
        sums.size += quint64(got);
        sums.compressed += quint64(got);
    }
    return false;
}

// Writes a placeholder header, then the data, then the true header over the placeholder, since CRC
// and packed size are known only afterwards. True means cancelled; failures are thrown to
// compressEntry.
bool cZipArchive::writeEntry(CompressRun& run, qint32 i, ZipEntry& e, qint32 level)
{
    const qint64 total = qint64(std::min<quint64>(e.Size, quint64(std::numeric_limits<qint64>::max())));
    VirtualFile& out = run.out;
    e.Offset = quint64(out.seek(0, 1));
    run.source.open(e.DataSource);
    // The size the source had when it was added decides the header's form, before and after the
    // data alike, so that the final header fits its placeholder.
    const quint64 recordedSize = e.Size;
    HeaderValues h;
    toDosDateTime(e.LastModified, h.dosDate, h.dosTime);
    // -1 asks for UTF-8 always. With -2 it is used when the name does not come back unchanged from
    // the code page; the comment then follows the name's choice.
    const bool utf8 = run.useUtf8 == -1
        || (run.useUtf8 == -2 && decodeText(encodeText(e.FileName, m_codePage), m_codePage) != e.FileName);
    h.flags = utf8 ? kUtf8Flag : 0;
    h.crc = kCrcStart;
    // localHeader may raise the version in what it is given, so the placeholder gets a copy and
    // `h` stays as it is for the final header.
    HeaderValues placeholderValues = h;
    const QByteArray placeholder = localHeader(placeholderValues, e, recordedSize, run.useZip64);
    writeAll(out, placeholder);
    const qint64 dataStart = qint64(e.Offset) + placeholder.size();

    DataSums sums;
    if (e.Attributes & (AttrFolder | AttrVolume)) {
        // No data. Deflate with no deflate stream at all is damage to a reader, so a folder is
        // stored, as an empty file is.
        h.method = 0;
        h.version = 10;
    } else {
        // Level 0 skips this and goes straight to storeData. At other levels, 100 bytes that came
        // to 105 are written a second time as stored.
        if (level > 0 && deflateData(run, i, e, level, total, h, sums))
            return true;
        // Stored instead when deflate would make it larger.
        if ((level == 0 || sums.compressed > sums.size) && storeData(run, i, total, dataStart, h, sums))
            return true;
    }
    run.source.close();
    h.crc = ~sums.crc;
    h.size = sums.size;
    h.compressed = sums.compressed;
    // From here on the entry describes what was written, not what AddFile saw; the central
    // directory is built from these fields.
    e.Crc32 = h.crc;
    e.Size = sums.size;
    e.CompressedSize = sums.compressed;
    e.Method = h.method;
    e.Flags = h.flags;

    const qint64 end = out.seek(0, 1);
    const QByteArray final = localHeader(h, e, recordedSize, run.useZip64);
    // A source that grew past 4 GiB after it was added would need a Zip64 block that its
    // placeholder lacks: rewriting it would overwrite the entry's data.
    if (final.size() != placeholder.size())
        raise({}, QStringLiteral("Local header size changed: the source grew beyond 4 GB while it was read"));
    out.seek(qint64(e.Offset), 0);
    writeAll(out, final);
    out.seek(end, 0);
    // Taken after the final localHeader, which may have raised the version to 45.
    run.highestVersion = std::max(run.highestVersion, h.version);
    return false;
}

bool cZipArchive::compressEntry(CompressRun& run, qint32 i, qint32 level)
{
    ZipEntry& e = m_entries[size_t(i)];
    // A level given to AddFile goes before that of the whole archive, and a negative one means
    // none was given. The result is clamped to 0 to 9 only after the event, so a handler's change
    // is covered as well.
    qint32 entryLevel = e.Level >= 0 ? e.Level : level;
    bool skip = false;
    emit BeforeCompress(i, entryLevel, skip, m_bCancel);
    if (cancelled())
        return true;
    // Stands until writeEntry sets the real offset. writeDirectory leaves out entries with this
    // mark, so one that is skipped, or that fails, does not appear in the archive.
    e.Offset = ZipEntry::kNotWritten;
    if (skip)
        return false;
    try {
        return writeEntry(run, i, e, qint32(clamp(entryLevel, 0, 9)));
    } catch (const std::exception& ex) {
        const RtError err = toRtError(ex);
        run.source.close();
        run.deflater.reset();
        if (reportError(QStringLiteral("cZipArchive.CompressArchive") + kCrLf + sourceOf(err), err.description(), true))
            return true;
        // The next entry overwrites what was written for this one.
        if (e.Offset != ZipEntry::kNotWritten)
            run.out.seek(qint64(e.Offset), 0);
        // Must come after the seek, which still needs the offset of the failed entry.
        e.Offset = ZipEntry::kNotWritten;
        return false;
    }
}

void cZipArchive::writeDirectory(CompressRun& run, const QString& comment)
{
    // From here an error concerns the archive as a whole, until an entry's own header is being
    // built.
    m_currentIndex = -1;
    VirtualFile& out = run.out;
    const quint64 directoryOffset = quint64(out.seek(0, 1));
    quint64 count = 0;
    // Shared by the headers of the whole directory: centralHeader sets it and reads it again for
    // the entries that follow.
    bool zip64Seen = false;
    for (qint32 i = 0; i < m_fileCount; ++i) {
        const ZipEntry& e = m_entries[size_t(i)];
        if (e.Offset == ZipEntry::kNotWritten)
            continue;
        m_currentIndex = i;
        HeaderValues h;
        h.version = run.highestVersion;
        toDosDateTime(e.LastModified, h.dosDate, h.dosTime);
        writeAll(out, centralHeader(h, e, run.useZip64, zip64Seen));
        ++count;
    }
    // Reached when every entry was skipped or failed, or when none was added. It is raised as an
    // error, so no end record is written.
    if (count == 0)
        raise({}, QStringLiteral("Empty archive"));
    const quint64 directorySize = quint64(out.seek(0, 1)) - directoryOffset;
    writeAll(out, endRecords(count, directorySize, directoryOffset, comment, run.useZip64));
    // Cuts off what earlier, longer attempts left behind the end record; findDirectory would
    // otherwise not find the record's comment ending at the archive's end.
    out.setEof(QStringLiteral("[output_archive]"));
}

// Common to the three CompressArchive forms. The result is true only if the directory was written;
// entries that failed on the way and were passed over do not change that.
bool cZipArchive::compress(const std::function<void(VirtualFile&)>& create, const QString& comment, qint32 level,
                           qint32 useUtf8, qint32 useZip64)
{
    reportError({}, {}, false);
    m_currentIndex = -1;
    CompressRun run;
    run.useUtf8 = useUtf8;
    run.useZip64 = useZip64;
    bool result = false;
    try {
        run.readBuffer = QByteArray(kChunk, '\0');
        run.chunkBuffer = QByteArray(kChunk, '\0');
        create(run.out);
        bool stop = false;
        for (qint32 i = 0; i < m_fileCount && !stop; ++i) {
            m_currentIndex = i;
            stop = compressEntry(run, i, level);
        }
        // After a cancellation the directory is not written, so the output is left without an end
        // record and false is returned.
        if (!stop) {
            writeDirectory(run, comment);
            result = true;
        }
    } catch (const std::exception& ex) {
        const RtError err = toRtError(ex);
        reportError(QStringLiteral("cZipArchive.CompressArchive") + kCrLf + sourceOf(err), err.description(), false);
    }
    // Runs after success, cancellation and failure alike, so neither the source nor the output
    // stays open.
    run.deflater.reset();
    run.source.close();
    run.out.close();
    return result;
}
