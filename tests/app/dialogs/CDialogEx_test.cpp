/*
 * Checks the dialog object's properties and lookups without showing a dialog. The platform version
 * given to the constructor decides several rules, such as which flags are kept and how paths are
 * rewritten, so many cases carry a version. The tables pair a written value with the value read
 * back, and a new object is built for each case so that one case cannot affect the next. The rest
 * covers Clear, the identifiers derived from texts and the table of known folders.
 */
#include "dialogs/CDialogEx.h"
#include "CDialogExTestSupport.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace dialogtest;

namespace {
// The minor number defaults to 0, so v(6) is platform 6.0, which is version 6, while version 7
// needs v(6, 1).
CDialogEx::PlatformVersion v(int major, int minor = 0) { return {major, minor}; }
} // namespace

TEST(CDialogEx, VersionComesFromThePlatform)
{
    // The version is not simply the major number: 6.1 gives 7 and 6.3 gives 9, both 5.0 and 5.1
    // give 5, and 4.9 gives 0.
    struct Case {
        int major, minor, version;
    } cases[] = {{10, 0, 10}, {6, 1, 7}, {6, 0, 6}, {6, 3, 9}, {5, 1, 5}, {5, 0, 5}, {4, 9, 0}};
    for (const Case& c : cases) {
        CDialogEx dlg(v(c.major, c.minor));
        EXPECT_EQ(dlg.Version(), c.version) << c.major << "." << c.minor;
        // A new object's state flags hold the version number and nothing else, so any further bit
        // set by default would fail here.
        EXPECT_EQ(dlg.StateFlags(), quint32(c.version));
    }
    EXPECT_EQ(CDialogEx().Version(), 10);
}

TEST(CDialogEx, ANewObjectHoldsTheDefaults)
{
    CDialogEx dlg;
    EXPECT_EQ(dlg.MaxFileSize(), 520);
    // Zero means that no index was written; writing 0 explicitly reads back as 1, as the bounds
    // test shows.
    EXPECT_EQ(dlg.FilterIndex(), 0);
    EXPECT_FALSE(dlg.CancelError());
    EXPECT_EQ(dlg.FileName(), QString());
    EXPECT_EQ(dlg.Filter(), QString());
    EXPECT_EQ(dlg.MinimumBufferSizeRequired(), 0);
    EXPECT_EQ(dlg.IFileDialog(), nullptr);
}

TEST(CDialogEx, FilterReadsBackWhatWasWritten)
{
    // One null character, not an empty string. It has to survive the round trip, while a filter of
    // blanks reads back empty.
    const QString nul(QChar(0));
    struct Case {
        QString written, read;
    } cases[] = {
        {"Text Files|*.txt|All Files|*.*", "Text Files|*.txt|All Files|*.*"},
        {"   ", ""},
        {nul, nul},
        {"", ""},
    };
    for (const Case& c : cases) {
        CDialogEx dlg;
        dlg.setFilter(c.written);
        EXPECT_EQ(dlg.Filter(), c.read) << c.written.toStdString();
    }
}

TEST(CDialogEx, NumberPropertiesKeepTheirBounds)
{
    // maxFile picks the property under test. A size of 0 or less falls back to the default 520,
    // and an index below 1 becomes 1; larger values are kept.
    struct Case {
        const char* what;
        qint32 written, read;
        bool maxFile;
    } cases[] = {
        {"MaxFileSize -5", -5, 520, true}, {"MaxFileSize 0", 0, 520, true}, {"MaxFileSize 4096", 4096, 4096, true},
        {"FilterIndex 0", 0, 1, false},    {"FilterIndex -3", -3, 1, false}, {"FilterIndex 3", 3, 3, false},
    };
    for (const Case& c : cases) {
        CDialogEx dlg;
        if (c.maxFile) {
            dlg.setMaxFileSize(c.written);
            EXPECT_EQ(dlg.MaxFileSize(), c.read) << c.what;
        } else {
            dlg.setFilterIndex(c.written);
            EXPECT_EQ(dlg.FilterIndex(), c.read) << c.what;
        }
    }
}

TEST(CDialogEx, FlagsLoseTheBitsTheObjectManages)
{
    // The bits lost depend on the version. From all ones, version 6 drops 0x00600410 from the
    // dialog flags and 0x1 from the extended ones; version 5 drops 0x002400F0 and keeps every
    // extended bit. On version 10, 0x211 becomes 0x201 and 0x210.
    struct Case {
        int version;
        quint32 written, dialog, dialogEx;
    } cases[] = {
        {6, 0xFFFFFFFF, 0xFF9FFBEF, 0xFFFFFFFE},
        {10, 0x00000211, 0x00000201, 0x00000210},
        {5, 0xFFFFFFFF, 0xFFDBFF0F, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        CDialogEx dlg(v(c.version));
        // The properties are signed, so 0xFFFFFFFF is passed as -1 and cast back to unsigned for
        // the comparison.
        dlg.setFlagsDialog(qint32(c.written));
        dlg.setFlagsDialogEx(qint32(c.written));
        EXPECT_EQ(quint32(dlg.FlagsDialog()), c.dialog) << c.version;
        EXPECT_EQ(quint32(dlg.FlagsDialogEx()), c.dialogEx) << c.version;
    }
}

TEST(CDialogEx, InitDirTakesPathsSystemFolderNumbersAndKnownFolders)
{
    // Has to exist before the cases are built, because they contain its folders and the lookups
    // read its settings.
    TestHome home;
    const QString documentsId = CDialogEx().GetKnownFolderGUID(27);
    // An empty text keeps the folder set before, whereas an unusable one such as "abc" clears it.
    // Blanks around a number are ignored, and 4294967296, which is 2 to the power 32, does not
    // wrap round to 0. Identifiers match in either letter case but are refused on version 5. The
    // last identifier differs from the documents one only in its final digit.
    struct Case {
        int version;
        QStringList writes; // in order, on one object
        QString read;
    } cases[] = {
        {10, {"C:/Dati/Lotto"}, "C:\\Dati\\Lotto"},
        {10, {"C:/Dati/Lotto", ""}, "C:\\Dati\\Lotto"},
        {10, {"/srv/lotto/export"}, "/srv/lotto/export"},
        {10, {"/srv/a:b"}, "/srv/a:b"},
        {10, {"5"}, home.documents()},
        {10, {" 16 "}, home.desktop()},
        {10, {"13"}, ""}, // the music folder named in the user's file does not exist
        {10, {"C:/x", "abc"}, ""},
        {10, {"2024"}, ""}, // a number is never an address
        {10, {"-7"}, ""},
        {10, {"4294967296"}, ""},
        {10, {documentsId}, home.documents()},
        {10, {documentsId.toLower()}, home.documents()},
        {6, {documentsId}, home.documents()},
        {5, {documentsId}, ""},
        {10, {CDialogEx().GetKnownFolderGUID(59)}, ""}, // no program files folder here
        {10, {"{FDD39AD0-238F-46AF-ADB4-6C85480369C8}"}, ""},
    };
    for (const Case& c : cases) {
        CDialogEx dlg(v(c.version));
        // The writes go to one object in order, so a case can show what a later value does to an
        // earlier one.
        for (const QString& w : c.writes)
            dlg.setInitDir(w);
        EXPECT_EQ(dlg.InitDir(), c.read) << c.writes.join(" then ").toStdString() << " on " << c.version;
    }
}

TEST(CDialogEx, FileNameAndFileTitle)
{
    // Version 5 turns the slashes of a drive path into backslashes; versions 6 and 10 return the
    // text as written.
    struct Case {
        int version;
        QString written, read;
    } cases[] = {
        {5, "C:/Dati/estratto.txt", "C:\\Dati\\estratto.txt"},
        {6, "C:/Dati/estratto.txt", "C:/Dati/estratto.txt"},
        {10, "/home/u/estratto.txt", "/home/u/estratto.txt"},
    };
    for (const Case& c : cases) {
        CDialogEx dlg(v(c.version));
        dlg.setFileName(c.written);
        EXPECT_EQ(dlg.FileName(), c.read);
        EXPECT_EQ(dlg.FileTitle(), QString()) << "no title before a result";
    }
}

TEST(CDialogEx, CancelErrorFlipsOnlyOnChangeAndClearResetsEverything)
{
    CDialogEx dlg(v(6, 1));
    dlg.setCancelError(true);
    // Repeated on purpose: a setter that toggled its state bit without comparing first would
    // switch the property off again.
    dlg.setCancelError(true);
    EXPECT_TRUE(dlg.CancelError());
    dlg.setTag(QStringLiteral("SaveDialog"));
    dlg.setFilter(QStringLiteral("A|*.a"));
    dlg.setFileName(QStringLiteral("/tmp/a"));
    dlg.setDefaultExt(QStringLiteral("txt"));
    dlg.setFlagsDialog(0x200);
    dlg.setMaxFileSize(9000);
    dlg.setCustomData(7);
    dlg.setFlagsFolderBrowsing(0x40);
    // This and the root folder are asserted, because the checks after Clear would prove nothing if
    // they had never been stored.
    ASSERT_TRUE(dlg.Controls_Add(0, 5, CDialogEx::ctCheckButton, QStringLiteral("x")));
    ASSERT_TRUE(dlg.SetRootFolder(QStringLiteral("/tmp")));
    dlg.Clear();
    EXPECT_FALSE(dlg.CancelError());
    // Clear drops the state bits but keeps the version: platform 6.1 leaves exactly 7.
    EXPECT_EQ(dlg.StateFlags(), 7u);
    EXPECT_EQ(dlg.Tag(), QString());
    EXPECT_EQ(dlg.Filter(), QString());
    EXPECT_EQ(dlg.FileName(), QString());
    EXPECT_EQ(dlg.DefaultExt(), QString());
    EXPECT_EQ(dlg.FlagsDialog(), 0);
    EXPECT_EQ(dlg.MaxFileSize(), 520);
    EXPECT_EQ(dlg.CustomData(), 0);
    EXPECT_EQ(dlg.FlagsFolderBrowsing(), 0);
    EXPECT_EQ(dlg.RootFolder(), QString());
    // TypeOf reports through this reference as well; -1 is the answer for a control that is no
    // longer there.
    int count = 0;
    EXPECT_EQ(dlg.Controls_TypeOf(5, count), -1);
}

TEST(CDialogEx, ClientDataIdentifierFromThreeTexts)
{
    CDialogEx dlg;
    // The first eight digits are the same for any texts, and each text supplies four bytes. With
    // "abc" three times the same four repeat: 4F856A52 at the end, and 854F-526A in the second and
    // third groups, where each pair of bytes is swapped.
    EXPECT_EQ(dlg.CreateClientDataGUID("abc", "abc", "abc"), QStringLiteral("{9F9A6617-854F-526A-4F85-6A524F856A52}"));
    // The first text is required: without it there is no identifier.
    EXPECT_EQ(dlg.CreateClientDataGUID("", "abc", "abc"), QString());
    const QString a = dlg.CreateClientDataGUID("Export", "Ruvello", "");
    // A different object gives the same result, so the identifier depends on the texts alone and
    // can be used to find a client again.
    EXPECT_EQ(a, CDialogEx().CreateClientDataGUID("Export", "Ruvello", ""));
    EXPECT_TRUE(a.startsWith(QStringLiteral("{9F9A6617-")));
    // 32 hexadecimal digits, four hyphens and two braces.
    EXPECT_EQ(a.size(), 38);
    EXPECT_FALSE(QUuid::fromString(a).isNull());
    // The empty client text gives the register of no bytes: FFFFFFFF.
    EXPECT_TRUE(a.startsWith(QStringLiteral("{9F9A6617-FFFF-FFFF-")));
    EXPECT_NE(a, dlg.CreateClientDataGUID("Export", "Ruvello", "x"));
    // Without an application the running program's name stands in.
    EXPECT_EQ(dlg.CreateClientDataGUID("Export", "", "c"),
              dlg.CreateClientDataGUID("Export", QCoreApplication::applicationName(), "c"));
}

TEST(CDialogEx, KnownFolderTable)
{
    CDialogEx dlg;
    // Valid numbers run from 0 to 125. Every entry must parse as an identifier, so a mistyped row
    // in the table shows up here.
    for (int i = 0; i < 126; ++i) {
        const QString id = dlg.GetKnownFolderGUID(i);
        EXPECT_EQ(id.size(), 38) << i;
        EXPECT_FALSE(QUuid::fromString(id).isNull()) << i;
    }
    // Samples from both ends and the middle, which would expose a row inserted or lost between
    // them.
    struct Case {
        int number;
        const char* id;
    } cases[] = {
        {0, "{008ca0b1-55b4-4c56-b8a8-4de4b299d3be}"}, {25, "{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}"},
        {27, "{FDD39AD0-238F-46AF-ADB4-6C85480369C7}"}, {29, "{374DE290-123F-4565-9164-39C4925E467B}"},
        {42, "{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}"}, {59, "{905e63b6-c1bf-494e-b29c-65b732d3d21a}"},
        {84, "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}"}, {125, "{F38BF404-1D43-42F2-9305-67DE0B28FC23}"},
    };
    // Compared as parsed identifiers because the letters may be in either case.
    for (const Case& c : cases)
        EXPECT_EQ(QUuid::fromString(dlg.GetKnownFolderGUID(c.number)), QUuid::fromString(QLatin1String(c.id))) << c.number;
    // The first number past the end and a negative one both give an empty text.
    EXPECT_EQ(dlg.GetKnownFolderGUID(126), QString());
    EXPECT_EQ(dlg.GetKnownFolderGUID(-1), QString());
}
