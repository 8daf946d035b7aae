/*
 * Converts between UTF-16 text and Windows-1252 bytes one unit at a time, with kHigh covering
 * 0x80..0x9F and equal values elsewhere.
 */
#include "Cp1252.h"

namespace rt {
namespace {
// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined (mapped to C1 controls).
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
} // namespace

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // Byte 0x80 becomes U+20AC, while 0x81, whose entry is 0, stays U+0081.
        char16_t c = b;
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80])
            c = kHigh[b - 0x80];
        out[i] = QChar(c);
    }
    return out;
}

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    // One byte per UTF-16 unit, so a surrogate pair turns into two question marks.
    out.resize(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            b = char(c);
        else if (c >= 0x80 && c < 0xA0 && !kHigh[c - 0x80])
            b = char(c);
        else
            for (int k = 0; k < 32; ++k)
                if (kHigh[k] == c) { b = char(0x80 + k); break; }
        out[i] = b;
    }
    return out;
}

// A character replaced by "?" comes back different, while a genuine "?" survives.
bool fitsCp1252(const QString& text) { return fromCp1252(toCp1252(text)) == text; }
} // namespace rt
