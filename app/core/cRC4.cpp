/*
 * Encrypts and decrypts bytes and strings with RC4. setKey builds the 256-byte state for a key,
 * EncryptByte XORs the data in place with the keystream drawn from it, and the string methods wrap
 * that in Windows-1252 conversion and, if asked, hexadecimal. The key stays set between calls.
 */
#include "cRC4.h"
#include "runtime/Cp1252.h"

#include <utility>

void cRC4::setKey(const QString& New_Value)
{
    // The state for this key is still intact, as EncryptByte changes only a copy.
    if (New_Value == m_key)
        return;
    m_key = New_Value;
    const QByteArray k = rt::toCp1252(m_key);
    if (k.isEmpty()) {
        m_state.fill(0); // no key: no cipher, as on a fresh instance
        return;
    }
    for (int i = 0; i < 256; ++i)
        m_state[i] = std::uint8_t(i);
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + m_state[i] + std::uint8_t(k[i % k.size()])) & 0xFF;
        std::swap(m_state[i], m_state[j]);
    }
    ++m_scheduleRuns;
}

void cRC4::EncryptByte(QByteArray& byteArray, const QString& Key)
{
    // An empty Key leaves the last key set in force.
    if (!Key.isEmpty())
        setKey(Key);
    // A fresh instance holds an all-zero state: the keystream is then all zeros.
    std::array<std::uint8_t, 256> s = m_state;
    // Starting from 0 on a fresh copy, each call repeats the same keystream, so a second pass
    // undoes the first.
    unsigned i = 0, j = 0;
    for (qsizetype n = 0; n < byteArray.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        byteArray[n] = char(std::uint8_t(byteArray[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

void cRC4::DecryptByte(QByteArray& byteArray, const QString& Key) { EncryptByte(byteArray, Key); }

QString cRC4::toHex(const QByteArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Unsigned, so that a byte above 0x7F shifts to an index of 8 to 15, not a negative one.
        const auto b = std::uint8_t(c);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0xF]);
    }
    return out;
}

QByteArray cRC4::fromHex(const QString& text)
{
    QByteArray out;
    out.reserve((text.size() + 1) / 2);
    auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') return int(u - '0');
        if (u >= 'A' && u <= 'F') return int(u - 'A' + 10);
        if (u >= 'a' && u <= 'f') return int(u - 'a' + 10);
        return -1;
    };
    // For example, "414" gives the bytes 0x41 and 0x04, and "4G" gives 0x00.
    for (qsizetype p = 0; p < text.size(); p += 2) {
        int v = 0;
        // A pair that is not hexadecimal reads as 0; a single last character is read alone.
        for (qsizetype q = p; q < qMin(p + 2, text.size()); ++q) {
            const int d = digit(text[q]);
            if (d < 0) {
                v = 0;
                break;
            }
            v = v * 16 + d;
        }
        out.append(char(v));
    }
    return out;
}

QString cRC4::EncryptString(const QString& Text, const QString& Key, bool OutputInHex)
{
    QByteArray bytes = rt::toCp1252(Text);
    EncryptByte(bytes, Key);
    return OutputInHex ? toHex(bytes) : rt::fromCp1252(bytes);
}

QString cRC4::DecryptString(QString& Text, const QString& Key, bool IsTextInHex)
{
    // The caller's Text is overwritten with the decoded but still encrypted characters; the plain
    // text is only returned.
    if (IsTextInHex)
        Text = rt::fromCp1252(fromHex(Text));
    QByteArray bytes = rt::toCp1252(Text);
    DecryptByte(bytes, Key);
    return rt::fromCp1252(bytes);
}
