#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The RC4 stream cipher over bytes and over texts (one Windows-1252 byte per character).
// The key schedule is kept between calls and rerun only when the key changes; the keystream
// starts afresh at every call, so the same key and input always give the same output.
// Enciphered settings are stored as its upper-case hexadecimal text form.
class cRC4 {
public:
    // Deciphers in place (the cipher is its own inverse).
    void DecryptByte(QByteArray& byteArray, const QString& Key);
    // The bytes of `Text` enciphered, as one character per byte or as upper-case hexadecimal.
    QString EncryptString(const QString& Text, const QString& Key, bool OutputInHex);
    // With `IsTextInHex`, `Text` is first read as hexadecimal (upper or lower case) and receives
    // the bytes read, one character per byte; the bytes are then deciphered into the result.
    QString DecryptString(QString& Text, const QString& Key, bool IsTextInHex);
    // Enciphers in place. An empty `Key` keeps the key already set.
    void EncryptByte(QByteArray& byteArray, const QString& Key);
    // Sets the key; the schedule runs only when the text differs from the current key.
    void setKey(const QString& New_Value);

    // How many times the key schedule ran on this instance.
    int scheduleRuns() const { return m_scheduleRuns; }

    static QString toHex(const QByteArray& bytes);
    static QByteArray fromHex(const QString& text);

private:
    QString m_key;
    std::array<std::uint8_t, 256> m_state{};
    int m_scheduleRuns = 0;
};
