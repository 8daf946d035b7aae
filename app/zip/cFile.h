#pragma once
#include "core/cRC4.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class RtError;

// The file cipher: enciphers a whole file under a password into a new file that begins with a
// 127-byte header (marker, password check, the plain file's name and size), reads that name back,
// and deciphers the file again. Large files go chunk by chunk, with a progress event, a yield to
// the event loop and a stop request after every chunk.
//
// This is obfuscation, not protection. The RC4 keystream restarts for every header field and
// every chunk under the same key (so the known fields give the keystream of the body away), only
// the first 8 characters of a password are checked, and an empty password falls back to the
// program's own settings key. Do not use it to keep anything secret.
//
// Refusals and failures are reported through ErrorTracer with a code and the path concerned.
// Internal errors of the helpers go to the daily log "arch_DD_MM_YYYY.log" in the program folder.
class cFile : public QObject {
    Q_OBJECT
public:
    // The codes of ErrorTracer.
    enum ErrorCode : qint32 {
        PasswordError = 1,        // the password check failed, or a password the header cannot check
        FileAlreadyEncrypted = 2,
        FileNotEncrypted = 3,
        FileAlreadyExists = 4,    // also: the destination cannot be created
        FileNotExist = 5,
        FileIsReadOnly = 6,       // the source cannot be opened for reading
        ProcStopped = 7,
        FileIoError = 8,          // a read or write failed (or the body is short); the destination is removed
        FileNameInvalid = 9,      // the name stored in the header has no usable last part
    };
    static constexpr int kHeaderSize = 127;
    // The longest password the header's check field holds.
    static constexpr int kPasswordCheckSize = 8;

    explicit cFile(QObject* parent = nullptr);
    ~cFile() override;

    // Stop request: cleared when FileEncrypt or FileDecrypt starts, tested after every chunk.
    bool bStopProcess = false;

    // Enciphers fPathOrigin + fNameOrigin into fPathDest + fNameDest (fPathDest is used as given,
    // so it ends with "/" unless empty). A non-blank Password replaces the stored one. Returns
    // fNameDest when the whole file was written, "" otherwise.
    QString FileEncrypt(QString fPathOrigin, const QString& fNameOrigin, const QString& fPathDest,
                        const QString& fNameDest, const QString& Password = {});
    // The plain file's name stored in the enciphered file fPath + fName (its last path part only)
    // when Password passes the check, "" otherwise. fPath receives its fixed form. The stored
    // password is neither used nor changed.
    QString GetEncryptedFileName(QString& fPath, const QString& fName, const QString& Password = {});
    // Deciphers fPathOrigin + fNameOrigin into fPathDest + fNameDest, or + the stored name (its
    // last path part only) when fNameDest is blank. Returns the name used when the whole file was
    // written, "" otherwise.
    QString FileDecrypt(const QString& fPathOrigin, const QString& fNameOrigin, QString fPathDest,
                        const QString& fNameDest = {}, const QString& Password = {});

    QString GetPassword() const { return m_password; }
    void SetPassword(const QString& NewPassword) { m_password = NewPassword; }

signals:
    void ErrorTracer(qint32 eErr, const QString& errDescription);
    // After each chunk: the destination folder and name, the plain size, the bytes still to go.
    void ProgressTracer(const QString& fPath, const QString& fName, double fSize, double bytesRemaining);

private:
    class Handle;
    struct BodyPaths {
        QString source, dest;           // named by a failed read or write
        QString eventFolder, eventName; // carried by ProgressTracer
        bool yieldFirst;                // deciphering yields before the event, enciphering after
    };
    // Ciphers the body chunk by chunk; "" when done or stopped, else the path that failed.
    QString cipherBody(Handle& in, Handle& out, qint64 size, const QString& key, const BodyPaths& paths);
    QString refuse(qint32 code, const QString& path, Handle* toClose = nullptr);
    QString fail(const QString& path, Handle& in, Handle& out, const QString& created);
    void StringToArray(const QString& text, QByteArray& field) const;
    QString ArrayToString(const QByteArray& field) const;
    QString fixPath(const QString& path) const;
    qint64 SetFilePointer(int fd, qint64 offset) const;
    qint64 CalcBuffSz(qint64 size) const;
    bool isEncrypted(int fd, QByteArray& header);
    // Opens an enciphered file and checks the password; false once the refusal is reported.
    bool openEnciphered(Handle& in, const QString& path, const QString& password, QByteArray& header);
    // The name stored in a header, its last path part only ("" when none is usable).
    QString storedName(const QByteArray& header, const QString& password);
    QByteArray buildHeader(const QString& name, double size);
    void takePassword(const QString& password);
    QString keyFor(const QString& password) const;
    void writeLog(const QString& label, const RtError& error) const;

    QString m_password;
    cRC4 m_rc4;
};
