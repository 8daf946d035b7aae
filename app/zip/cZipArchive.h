#pragma once
#include "VirtualFile.h"
#include "ZipPrimitives.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One entry of an archive.
struct ZipEntry {
    QString FileName;       // folders separated by "\", cleaned; ends with "\" for a folder
    quint32 Attributes = 0; // external attributes (0x10 folder, 0x08 volume label)
    quint32 Crc32 = 0;
    quint64 Size = 0;
    quint64 CompressedSize = 0;
    QString Comment;
    QDateTime LastModified;
    qint32 Method = 0;      // 0 stored, 8 deflate
    quint64 Offset = 0;     // of the local header; kNotWritten when compressing skipped it
    quint32 Flags = 0;      // bit 0 encrypted, bit 3 data descriptor, bit 11 UTF-8
    QByteArray Extra;
    // Entries added for writing: what AddFile was given (an empty name for entries read from an
    // archive, which therefore cannot be compressed) and the level (-1: CompressArchive's).
    zip::ZipSource DataSource;
    qint32 Level = -1;

    // The Offset of an entry that CompressArchive left out (-1 as a signed number).
    static constexpr quint64 kNotWritten = ~quint64(0);
};

// A ZIP archive: opened for reading (OpenArchive, FileInfo) and extracted to files, a byte array
// or a stream; or assembled entry by entry (AddFile, AddFromFolder) and written anew, each entry
// stored or deflated (CompressArchive). Runs on the caller's thread; its signals are emitted from
// inside the running operation, and a handler stops it by setting `Cancel`.
// It never logs or shows anything: failures come back through the result, LastError and Error.
class cZipArchive : public QObject {
    Q_OBJECT
public:
    explicit cZipArchive(QObject* parent = nullptr);
    ~cZipArchive() override;

    // The cancel flag; the events pass this very field as their `Cancel` argument.
    bool m_bCancel = false;

    QString SemVersion() const { return QStringLiteral("0.3.0"); }
    QString ThunkBuildDate() const { return QStringLiteral("12.1.2018 17:15:52"); }
    QString LastError() const { return m_lastError; }
    void setLastError(const QString& sValue) { m_lastError = sValue; }
    qint32 FileCount() const { return m_fileCount; }
    // Only counts up to the entries held are taken.
    void setFileCount(qint32 lValue);
    qint32 CodePage() const { return m_codePage; }
    void setCodePage(qint32 lValue) { m_codePage = lValue; }
    QString Comment() const { return m_comment; }

    // Entry `FileIdx` (an index, or a name compared without regard to case): field `InfoIdx`
    // (0 FileName .. 9 Flags) or, for a negative InfoIdx, the list of all ten. Invalid QVariant
    // (Empty) for an entry or field that does not exist.
    QVariant FileInfo(const QVariant& FileIdx, int InfoIdx = -1) const;

    // Appends an entry for a file or folder path, a byte array or a stream. `Name` (entry folders
    // separated by backslashes; a final backslash makes a folder entry) defaults to the source's
    // last path part, "[buffer]" or "[stream]". A non-empty Password throws: encryption is not supported.
    // `EncrStrength` is not used. `Level` -1 takes the level given to CompressArchive.
    bool AddFile(const zip::ZipSource& File, const QString& Name = {}, const QString& Comment = {},
                 const QString& Password = {}, qint32 EncrStrength = 0, qint32 Level = -1);
    // Appends the files of "folder/mask" (e.g. "/in/*.txt"), named by their path below the folder,
    // under `TargetFolder`; with `Recursive` the subfolders level by level. Symbolic links are
    // never followed nor added. True when at least one entry was appended.
    bool AddFromFolder(const QString& sFolderAndMask, bool Recursive = false, const QString& TargetFolder = {},
                       bool IncludeEmptyFolders = false, const QString& Password = {}, qint32 EncrStrength = 0,
                       qint32 Level = -1);
    // Writes every entry added into a new archive: a file (emptied first), the caller's byte array
    // or a stream. `UseUtf8`: -2 UTF-8 names only where `CodePage` cannot hold them, -1 always,
    // else never. `UseZip64`: -1 always, 0 never (a value too large fails), else where needed.
    // True when the whole archive was written.
    bool CompressArchive(const QString& ArchiveFile, const QString& Comment = {}, qint32 Level = 6,
                         qint32 UseUtf8 = -2, qint32 UseZip64 = -2);
    bool CompressArchive(QByteArray& ArchiveFile, const QString& Comment = {}, qint32 Level = 6,
                         qint32 UseUtf8 = -2, qint32 UseZip64 = -2);
    bool CompressArchive(const std::shared_ptr<ZipStream>& ArchiveFile, const QString& Comment = {},
                         qint32 Level = 6, qint32 UseUtf8 = -2, qint32 UseZip64 = -2);

    bool OpenArchive(const zip::ZipSource& ArchiveFile);

    // Extracts the entries chosen by `Filter` (none: all; a text: a name pattern such as
    // "docs/*.txt"; a QVariantList: entry i when element i is true; a number: that entry).
    // A text target is a folder, a file name or a folder and a name template ("*.bak").
    // True when at least one entry was extracted completely.
    bool Extract(const QString& OutputTarget, const QVariant& Filter = {}, const QString& Password = {});
    bool Extract(QByteArray& OutputTarget, const QVariant& Filter = {}, const QString& Password = {});
    bool Extract(const std::shared_ptr<ZipStream>& OutputTarget, const QVariant& Filter = {},
                 const QString& Password = {});

    // CRC-32 of the whole array; an array without elements throws 9 (subscript out of range).
    quint32 CalcCrc32Array(const QByteArray& baData) const;
    // Updates a CRC-32 state (no start value, no final complement).
    void CalcCrc32Ptr(const void* lPtr, qint32 lSize, quint32& lCrc32) const;
    QByteArray ToUtf8Array(const QString& sText) const;
    QString FromUtf8Array(const QByteArray& baText) const;

signals:
    void Progress(qint32 FileIdx, qint64 Current, qint64 Total, bool& Cancel);
    void Error(qint32 FileIdx, const QString& Source, const QString& Description, bool& Cancel);
    // `File` is the output name for a text target (the handler may change it), "[buffer]" or
    // "[stream]" otherwise.
    // The handler may change the entry's level or skip it.
    void BeforeCompress(qint32 FileIdx, qint32& Level, bool& SkipFile, bool& Cancel);
    void BeforeExtract(qint32 FileIdx, QString& File, bool& SkipFile, bool& Cancel);
    void ExtractComplete(qint32 FileIdx, const QString& File);

private:
    struct DirHeader;
    struct Directory;
    struct Target;
    struct ExtractRun;
    struct HeaderValues;
    struct CompressRun;
    struct DataSums;
    bool reportError(const QString& source, const QString& description, bool canContinue);
    // True, with LastError "User cancelled", when a handler asked to cancel.
    bool cancelled();

    // Opening: the end record, then the central directory it points to or, without one, the
    // local headers from the start. False when a damaged entry stopped the reading (reported).
    Directory findDirectory(zip::VirtualFile& vfs, qint64 size) const;
    bool readDirectory(zip::VirtualFile& vfs, qint64 size, const Directory& d, std::vector<ZipEntry>& entries);
    bool walkLocalHeaders(zip::VirtualFile& vfs, qint64 size, std::vector<ZipEntry>& entries);
    bool loadFileInfo(zip::VirtualFile& vfs, const DirHeader& h, ZipEntry& entry, qint64 number);
    QString decodeEntryName(const QByteArray& bytes, int codePage) const;

    // Extracting. The entry steps return true when the run stops: cancelled, or an error its
    // handler does not go on from.
    bool extract(Target& target, const QVariant& filter);
    static void planExtract(ExtractRun& run, const QVariant& filter);
    static bool selects(const ExtractRun& run, const QVariant& filter, qint32 i, const ZipEntry& e);
    // The file an entry goes to for a text target; "[buffer]" or "[stream]" otherwise.
    static QString outputName(const ExtractRun& run, const ZipEntry& e);
    static void openOutput(ExtractRun& run, const ZipEntry& e, const QString& name, zip::VirtualFile& out);
    bool extractEntry(ExtractRun& run, qint32 i, bool& extracted);
    bool unpackEntry(ExtractRun& run, qint32 i, zip::VirtualFile& out, std::unique_ptr<zip::InflateStream>& inflater,
                     bool& extracted);
    // The entry's data into `out`, inflated or as stored, checked against its CRC.
    bool copyEntryData(ExtractRun& run, qint32 i, const ZipEntry& e, zip::VirtualFile& out,
                       std::unique_ptr<zip::InflateStream>& inflater);

    // Compressing. The entry steps return true when the run stops, as above.
    bool compress(const std::function<void(zip::VirtualFile&)>& create, const QString& comment, qint32 level,
                  qint32 useUtf8, qint32 useZip64);
    bool compressEntry(CompressRun& run, qint32 i, qint32 level);
    // The entry at the output's position: its local header as a placeholder, its data, its
    // header again with the values found.
    bool writeEntry(CompressRun& run, qint32 i, ZipEntry& e, qint32 level);
    bool deflateData(CompressRun& run, qint32 i, ZipEntry& e, qint32 level, qint64 total, HeaderValues& h, DataSums& sums);
    // The data again as stored, from the start of the entry's data.
    bool storeData(CompressRun& run, qint32 i, qint64 total, qint64 dataStart, HeaderValues& h, DataSums& sums);
    void writeDirectory(CompressRun& run, const QString& comment);
    QByteArray localHeader(HeaderValues& h, const ZipEntry& entry, quint64 recordedSize, qint32 useZip64) const;
    QByteArray centralHeader(const HeaderValues& h, const ZipEntry& entry, qint32 useZip64, bool& zip64) const;
    QByteArray endRecords(quint64 count, quint64 directorySize, quint64 directoryOffset, const QString& comment,
                          qint32 useZip64) const;
    QStringList enumFiles(const QString& folder, const QString& mask, int selector) const;

    QString m_lastError;
    qint32 m_fileCount = 0;
    std::vector<ZipEntry> m_entries;
    qint32 m_currentIndex = -1;
    qint32 m_codePage = zip::CodePageOem;
    QString m_comment;
    std::optional<zip::ZipSource> m_archiveSource;
};
