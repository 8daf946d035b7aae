#pragma once
#include "VirtualFile.h"
#include "ZipPrimitives.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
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
    quint64 Offset = 0;     // of the local header
    quint32 Flags = 0;      // bit 0 encrypted, bit 3 data descriptor, bit 11 UTF-8
    QByteArray Extra;
};

// A ZIP archive opened for reading: its directory (OpenArchive, FileInfo) and the extraction of
// its entries to files, a byte array or a stream. Runs on the caller's thread; its signals are
// emitted from inside the running operation, and a handler stops it by setting `Cancel`.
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
    void BeforeExtract(qint32 FileIdx, QString& File, bool& SkipFile, bool& Cancel);
    void ExtractComplete(qint32 FileIdx, const QString& File);

private:
    struct DirHeader;
    struct Target;
    bool reportError(const QString& source, const QString& description, bool canContinue);
    bool loadFileInfo(zip::VirtualFile& vfs, const DirHeader& h, ZipEntry& entry, qint64 number);
    QString decodeEntryName(const QByteArray& bytes, int codePage) const;
    bool extract(Target& target, const QVariant& filter);

    QString m_lastError;
    qint32 m_fileCount = 0;
    std::vector<ZipEntry> m_entries;
    qint32 m_currentIndex = -1;
    qint32 m_codePage = zip::CodePageOem;
    QString m_comment;
    std::optional<zip::ZipSource> m_archiveSource;
};
