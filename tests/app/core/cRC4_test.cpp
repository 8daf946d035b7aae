/*
 * Checks the cRC4 cipher class against published vectors and against itself, with text, raw bytes
 * and hex going in and out. Text is taken as Windows-1252, one byte for each character, so the
 * tests can turn byte arrays into QString and back to compare them. An object keeps the last key
 * set but starts its keystream afresh on each call, and several tests rest on that.
 */
#include "core/cRC4.h"
#include "runtime/Cp1252.h"

#include <gtest/gtest.h>

namespace {

struct Vector {
    const char* key;
    const char* plain;
    const char* hex;
};

// Published RC4 test vectors.
const Vector kVectors[] = {
    {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
    {"Wiki", "pedia", "1021BF0420"},
    {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
};

TEST(cRC4, PublishedVectorsEncipherToUpperCaseHex)
{
    for (const Vector& v : kVectors) {
        cRC4 rc4;
        EXPECT_EQ(rc4.EncryptString(QString::fromLatin1(v.plain), QString::fromLatin1(v.key), true), QString::fromLatin1(v.hex))
            << v.key;
    }
}

TEST(cRC4, KeystreamOfFortyBitKeyMatchesTheReference)
{
    // Key 01 02 03 04 05: the first 16 keystream bytes of the reference test vectors.
    QByteArray zeros(16, '\0');
    cRC4 rc4;
    // Enciphering XORs the data with the keystream, so zero bytes come back as the keystream
    // itself, in the same array.
    rc4.EncryptByte(zeros, rt::fromCp1252(QByteArray::fromHex("0102030405")));
    EXPECT_EQ(zeros.toHex(), QByteArray("b2396305f03dc027ccc3524a0a1118a8"));
}

TEST(cRC4, HexRoundTripGivesTheTextBackAndTheCallerReceivesTheBytes)
{
    for (const Vector& v : kVectors) {
        cRC4 rc4;
        QString hex = QString::fromLatin1(v.hex);
        // DecryptString overwrites its first argument, so each vector needs a variable of its own.
        EXPECT_EQ(rc4.DecryptString(hex, QString::fromLatin1(v.key), true), QString::fromLatin1(v.plain));
        // The caller's variable now holds the enciphered bytes, one character each.
        EXPECT_EQ(rt::toCp1252(hex), QByteArray::fromHex(v.hex));
    }
    // Every byte of the code page survives the round trip.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = rt::fromCp1252(all);
    cRC4 rc4;
    QString hex = rc4.EncryptString(text, QStringLiteral("TsT8key!"), true);
    EXPECT_EQ(hex.size(), 512);
    EXPECT_EQ(rc4.DecryptString(hex, QStringLiteral("TsT8key!"), true), text);
}

TEST(cRC4, LowerCaseHexDeciphersLikeUpperCase)
{
    cRC4 a, b;
    QString upper = QStringLiteral("BBF316E8D940AF0AD3");
    // Taken before either call, since deciphering overwrites the string it is given.
    QString lower = upper.toLower();
    EXPECT_EQ(b.DecryptString(lower, QStringLiteral("Key"), true), QStringLiteral("Plaintext"));
    EXPECT_EQ(a.DecryptString(upper, QStringLiteral("Key"), true), QStringLiteral("Plaintext"));
}

TEST(cRC4, HexReadingOfOddAndBadPairs)
{
    // Digits of either case are read in pairs; a last digit without a partner makes a byte alone,
    // so the 7 gives 07.
    EXPECT_EQ(cRC4::fromHex(QStringLiteral("0aFf7")), QByteArray::fromHex("0aff07"));
    // The pairs are 1G, -1, zz and 41. One bad character turns its whole pair into 00: the good 1
    // is not kept and the minus is no sign.
    EXPECT_EQ(cRC4::fromHex(QStringLiteral("1G-1zz41")), QByteArray::fromHex("00000041"));
    EXPECT_EQ(cRC4::toHex(QByteArray::fromHex("000fa0ff")), QStringLiteral("000FA0FF"));
}

TEST(cRC4, KeySetTwiceRunsTheScheduleOnce)
{
    cRC4 rc4;
    rc4.setKey(QStringLiteral("Secret"));
    rc4.setKey(QStringLiteral("Secret"));
    EXPECT_EQ(rc4.scheduleRuns(), 1);
    rc4.EncryptString(QStringLiteral("abc"), QStringLiteral("Secret"), true);
    EXPECT_EQ(rc4.scheduleRuns(), 1);
    rc4.setKey(QStringLiteral("secret")); // case counts
    EXPECT_EQ(rc4.scheduleRuns(), 2);
}

TEST(cRC4, TwoCallsGiveTheSameOutput)
{
    cRC4 rc4;
    const QString first = rc4.EncryptString(QStringLiteral("Attack at dawn"), QStringLiteral("Secret"), true);
    const QString second = rc4.EncryptString(QStringLiteral("Attack at dawn"), QStringLiteral("Secret"), true);
    EXPECT_EQ(first, second);
    QByteArray bytes("Attack at dawn");
    // The result equals the first only if the keystream starts again instead of going on from the
    // second call.
    rc4.EncryptByte(bytes, QString()); // the key already set
    EXPECT_EQ(cRC4::toHex(bytes), first);
}

TEST(cRC4, EmptyInputsAndNoKeyLeaveDataUnchanged)
{
    cRC4 rc4;
    EXPECT_EQ(rc4.EncryptString(QString(), QStringLiteral("Key"), true), QString());
    QByteArray empty;
    rc4.EncryptByte(empty, QStringLiteral("Key"));
    EXPECT_TRUE(empty.isEmpty());

    cRC4 fresh;
    QByteArray data("Plaintext");
    fresh.EncryptByte(data, QString());
    EXPECT_EQ(data, QByteArray("Plaintext"));
    // An empty key does not count as a key: the data still passes through as it is and no schedule
    // is run.
    fresh.setKey(QString());
    EXPECT_EQ(fresh.EncryptString(QStringLiteral("Plaintext"), QString(), false), QStringLiteral("Plaintext"));
    EXPECT_EQ(fresh.scheduleRuns(), 0);
}

TEST(cRC4, TextFormIsOneCharacterPerByte)
{
    cRC4 rc4;
    const QString text = rc4.EncryptString(QStringLiteral("Plaintext"), QStringLiteral("Key"), false);
    EXPECT_EQ(rt::toCp1252(text), QByteArray::fromHex("BBF316E8D940AF0AD3"));
    // A copy, because DecryptString writes to its argument and the enciphered text is const.
    QString t = text;
    EXPECT_EQ(rc4.DecryptString(t, QStringLiteral("Key"), false), QStringLiteral("Plaintext"));
}

} // namespace
