/*
 * Wraps zlib's raw DEFLATE and CRC-32 so that one archive entry can be fed chunk by chunk, and
 * adds code pages, DOS date fields, path splitting, wildcard matching and error texts. A stream
 * object owns one z_stream: begin() initialises it, the chunk() calls must then follow in data
 * order because zlib's state carries over, and the destructor releases it. The CRC register
 * belongs to the caller and runs over the plain bytes in both directions: the output when
 * inflating, the input when deflating. The remaining functions keep no state between calls.
 */
#include "ZipPrimitives.h"

#include "runtime/Cp1252.h"

#include <cstring>
#include <zlib.h>

namespace zip {

// An empty source is replaced by kProjectName, so the error still names an origin.
void raise(const QString& source, const QString& description)
{
    throw RtError(kZipErrorNumber, description, source.isEmpty() ? kProjectName : source);
}

void crc32Update(quint32& state, const void* data, qint64 size)
{
    // zlib keeps the CRC complemented between calls; our state is the raw register.
    uLong crc = ~state;
    const Bytef* p = static_cast<const Bytef*>(data);
    // zlib takes the length as a 32-bit uInt, so larger data goes in steps of at most 1 GiB; a
    // plain cast would drop the high bits. A size of 0 leaves the state as it was.
    while (size > 0) {
        const uInt n = uInt(std::min<qint64>(size, 0x40000000));
        crc = ::crc32(crc, p, n);
        p += n;
        size -= n;
    }
    state = ~quint32(crc);
}

// ---------------------------------------------------------------------------------------------
struct InflateStream::Impl {
    z_stream z{};
};

InflateStream::InflateStream() : d(std::make_unique<Impl>()) {}
InflateStream::~InflateStream() { inflateEnd(&d->z); }

// The negative window size selects raw DEFLATE, without zlib's own header and trailer, which is
// the form ZIP entries hold.
std::unique_ptr<InflateStream> InflateStream::begin()
{
    std::unique_ptr<InflateStream> s(new InflateStream());
    // A failed init leaves no state behind, which the destructor's inflateEnd accepts.
    if (inflateInit2(&s->d->z, -MAX_WBITS) != Z_OK)
        return nullptr;
    return s;
}

// A true result does not mean that the entry is complete: input that stops early also returns
// true, and finished() tells the two apart. On false the CRC has not been updated for this chunk,
// though `out` may hold bytes.
bool InflateStream::chunk(const char* data, qint64 size, QByteArray& out, quint32* crc, quint64 outputLimit)
{
    constexpr int kOutStep = 65536;
    out.clear();
    if (m_finished)
        return true; // bytes after the end of the stream carry nothing
    z_stream& z = d->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    // Each pass adds 64 KiB of room, inflates into it and trims what stayed unused. A completely
    // filled step forces another pass even with no input left, because zlib may still hold output.
    for (;;) {
        const qsizetype before = out.size();
        out.resize(before + kOutStep);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = kOutStep;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = kOutStep - qsizetype(z.avail_out);
        out.resize(before + produced);
        m_totalOut += quint64(produced);
        // Checked after every step, so output passes the limit by at most one 64 KiB step before
        // the stream is refused. Reaching the limit exactly is allowed.
        if (m_totalOut > outputLimit)
            return false;
        if (rc == Z_STREAM_END) {
            m_finished = true;
            break;
        }
        if (rc == Z_BUF_ERROR) {
            // No progress was possible. Without input this is normal, for instance after output of
            // exactly 65536 bytes filled the previous step; with input left it counts as failure.
            if (z.avail_in == 0)
                break; // needs the next chunk
            return false;
        }
        if (rc != Z_OK)
            return false;
        if (z.avail_in == 0 && z.avail_out != 0)
            break;
    }
    if (crc && !out.isEmpty())
        crc32Update(*crc, out.constData(), out.size());
    return true;
}

struct DeflateStream::Impl {
    z_stream z{};
};

DeflateStream::DeflateStream() : d(std::make_unique<Impl>()) {}
DeflateStream::~DeflateStream() { deflateEnd(&d->z); }

std::unique_ptr<DeflateStream> DeflateStream::begin(int level)
{
    std::unique_ptr<DeflateStream> s(new DeflateStream());
    if (level < 0 || level > 9)
        level = Z_DEFAULT_COMPRESSION;
    // The negative window size again means raw DEFLATE, matching what InflateStream reads.
    if (deflateInit2(&s->d->z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    return s;
}

// Chunks without `last` may return nothing, since zlib holds data back until it has enough to
// emit. The final call must set `last`, and may do so with size 0, or the stream lacks its end.
bool DeflateStream::chunk(const char* data, qint64 size, bool last, QByteArray& out, quint32* crc)
{
    constexpr int kOutStep = 65536;
    out.clear();
    if (crc && size > 0)
        crc32Update(*crc, data, size);
    z_stream& z = d->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
        const qsizetype before = out.size();
        out.resize(before + kOutStep);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = kOutStep;
        const int rc = deflate(&z, flush);
        out.resize(before + kOutStep - qsizetype(z.avail_out));
        if (rc == Z_STREAM_ERROR)
            return false;
        // Finishing takes as many passes as the held-back output needs, until Z_STREAM_END. A
        // buffer error with room still free means that no further pass could help, so it ends the
        // loop.
        if (last) {
            if (rc == Z_STREAM_END)
                return true;
            if (rc == Z_BUF_ERROR && z.avail_out != 0)
                return false;
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            return true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
namespace {
// Upper half of code page 437.
constexpr char16_t kCp437High[] =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// 128 characters plus the terminating zero. One character too few would shift the meaning of the
// bytes after it.
static_assert(sizeof(kCp437High) / sizeof(char16_t) == 129, "code page 437 needs 128 characters");
} // namespace

QString decodeText(const QByteArray& bytes, int codePage)
{
    if (bytes.isEmpty())
        return {};
    switch (codePage) {
    case CodePageUtf8:
        return QString::fromUtf8(bytes);
    case CodePageAnsi:
    case CodePage1252:
        return rt::fromCp1252(bytes);
    case CodePageLatin1:
        return QString::fromLatin1(bytes);
    case CodePageOem:
    case CodePage437: {
        QString s;
        s.reserve(bytes.size());
        for (char c : bytes) {
            const uchar b = uchar(c);
            // Bytes from 0x80 index the table: 0x82 gives entry 2, "é", and 0xE1 gives entry 97,
            // "ß".
            s.append(b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]));
        }
        return s;
    }
    default:
        return {};
    }
}

QByteArray encodeText(const QString& text, int codePage)
{
    if (text.isEmpty())
        return {};
    switch (codePage) {
    case CodePageUtf8:
        return text.toUtf8();
    case CodePageAnsi:
    case CodePage1252:
        return rt::toCp1252(text);
    case CodePageLatin1:
        return text.toLatin1();
    case CodePageOem:
    case CodePage437: {
        QByteArray b;
        b.reserve(text.size());
        // Works on UTF-16 units, so a character outside the basic plane is two units and becomes
        // two "?".
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                b.append(char(c.unicode()));
                continue;
            }
            char byte = '?';
            for (int k = 0; k < 128; ++k)
                if (kCp437High[k] == c.unicode()) {
                    byte = char(0x80 + k);
                    break;
                }
            b.append(byte);
        }
        return b;
    }
    default:
        return {};
    }
}

QByteArray toUtf8(const QString& text) { return text.toUtf8(); }
QString fromUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QDateTime zeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)); }

QDateTime fromDosDateTime(quint16 dosDate, quint16 dosTime)
{
    // Seven bits of years since 1980, four of month, five of day: 0x5821 gives 44, 1 and 1, which
    // is 1 January 2024. Two zero fields give month 0 and day 0, hence the zero date-time.
    const QDate date(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F);
    // Seconds are stored in units of two. A field of 30 or 31 gives 60 or 62, which makes the time
    // invalid and drops the date with it.
    const QTime time((dosTime >> 11) & 0x1F, (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
    if (!date.isValid() || !time.isValid())
        return zeroDateTime();
    return QDateTime(date, time);
}

void toDosDateTime(const QDateTime& at, quint16& dosDate, quint16& dosTime)
{
    QDate d = at.isValid() ? at.date() : QDate(1980, 1, 1);
    QTime t = at.isValid() ? at.time() : QTime(0, 0);
    if (d.year() < 1980) {
        d = QDate(1980, 1, 1);
        t = QTime(0, 0);
    } else if (d.year() > 2107) {
        // The year field ends at 127, so 2107 is its last year; a larger one would overflow the 16
        // bits.
        d = QDate(2107, 12, 31);
        t = QTime(23, 59, 58);
    }
    dosDate = quint16((d.year() - 1980) * 512 + d.month() * 32 + d.day());
    // 13:45:31 becomes 26624 + 1440 + 15 = 28079, which reads back as 13:45:30.
    dosTime = quint16(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
}

std::pair<QString, QString> splitFolder(const QString& path)
{
    const qsizetype p = path.lastIndexOf(u'/');
    if (p < 0)
        return {path, QString()};
    // The root keeps its "/", so that a name joined to it stays absolute.
    return {p == 0 ? QStringLiteral("/") : path.left(p), path.mid(p + 1)};
}

QString joinPath(const QString& folder, const QString& name, QChar separator)
{
    if (folder.isEmpty() || name.isEmpty() || folder.endsWith(separator))
        return folder + name;
    return folder + separator + name;
}

QString stripExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // The comparison keeps a dot in a folder name from counting: "a.b/c" stays whole, while
    // "x.tar.gz" becomes "x.tar".
    if (dot >= 0 && dot > name.lastIndexOf(u'/'))
        return name.left(dot);
    return name;
}

QString cleanName(const QString& name, QChar with)
{
    static const QString bad = QStringLiteral("\"<>|:*?\\/");
    QString s = name;
    for (QChar& c : s)
        if (c.unicode() < 32 || bad.contains(c))
            c = with;
    return s;
}

namespace {
// Wildcard matching with one backtrack point per "*" (linear in practice). `one` tells whether the
// pattern item at p[pi] matches the character and how many pattern characters the item takes.
template <class One>
bool wildcard(const QString& t, const QString& p, One one)
{
    // starP is the pattern position after the latest "*", starT the text position where its tail
    // was last tried. On a mismatch the "*" swallows one more character and the tail starts again.
    // With "a*b" against "aXbYb" the first "b" matches too early, so the tail is retried from "Y"
    // and then matches the last "b". Earlier stars need no second try.
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        qsizetype length = 1;
        if (pi < p.size() && p[pi] == u'*') {
            starP = ++pi;
            starT = ti;
        } else if (pi < p.size() && one(t[ti], pi, length)) {
            ++ti;
            pi += length;
        } else if (starP >= 0) {
            pi = starP;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // With the text used up, stars that remain match nothing; other pattern items left over mean
    // no match.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

// A "[...]" list at p[pi] (pi on '[') against c; `length` covers it up to its ']'. A list without
// its ']' is a literal '['.
bool listMatches(QChar c, const QString& p, qsizetype pi, qsizetype& length)
{
    // The first "]" closes the list, so "]" cannot be a member. For "[0-9]x" at position 0, close
    // is 4 and length 5. An empty "[]" matches no character, "[!]" matches every one.
    const qsizetype close = p.indexOf(u']', pi + 1);
    if (close < 0) {
        length = 1;
        return c == u'[';
    }
    length = close + 1 - pi;
    qsizetype i = pi + 1;
    bool negate = false;
    if (i < close && p[i] == u'!') {
        negate = true;
        ++i;
    }
    bool hit = false;
    for (; i < close; ++i) {
        // A "-" makes a range only with a member on both sides: in "[a-]" it is an ordinary
        // character.
        if (i + 2 < close && p[i + 1] == u'-') {
            if (c >= p[i] && c <= p[i + 2])
                hit = true;
            i += 2;
        } else if (p[i] == c) {
            hit = true;
        }
    }
    return hit != negate;
}
} // namespace

bool matchFileSpec(const QString& text, const QString& pattern)
{
    // Needs its own case because the general matcher would demand a dot in the text.
    if (pattern == QLatin1String("*.*"))
        return true;
    return wildcard(text, pattern, [&pattern](QChar c, qsizetype pi, qsizetype&) {
        return pattern[pi] == u'?' || pattern[pi].toCaseFolded() == c.toCaseFolded();
    });
}

bool matchLike(const QString& text, const QString& pattern)
{
    // Passes `length` on to listMatches, since a list takes several pattern characters; the other
    // items keep the 1 that wildcard() sets before each try.
    return wildcard(text, pattern, [&pattern](QChar c, qsizetype pi, qsizetype& length) {
        const QChar pc = pattern[pi];
        if (pc == u'?')
            return true;
        if (pc == u'#')
            return c >= u'0' && c <= u'9';
        if (pc == u'[')
            return listMatches(c, pattern, pi, length);
        return pc == c;
    });
}

QString systemErrorText(int code)
{
    QString message = QString::fromLocal8Bit(std::strerror(code));
    // The C library's placeholder for unknown codes says nothing beyond the number, so just the
    // hexadecimal part remains. Code 13 ends in " &HD".
    if (message.startsWith(QLatin1String("Unknown error")))
        message.clear();
    return message + QStringLiteral(" &H") + QString::number(uint(code), 16).toUpper();
}

} // namespace zip
