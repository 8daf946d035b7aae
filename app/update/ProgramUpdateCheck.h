#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// The program-update check of the main window's load handler: asks the update endpoint for the
// newest version ("4.0.13#https://.../setup.exe"); when it is newer the user may install it: the
// installer is downloaded into the update folder, verified with its detached Ed25519 signature
// (url + ".sig") against the configured public key, and only then opened through the shell.
class ProgramUpdateCheck {
public:
    // Writes the main window's status line: text and icon key ("" for no icon).
    using StatusLine = std::function<void(const QString& text, const QString& iconKey)>;

    enum class Outcome {
        Skipped,          // no update endpoint configured
        UpToDate,         // "Questa è la versione più aggiornata."
        Declined,         // newer version, the user answered No
        InstallerStarted, // the verified installer was opened: the program ends now
        Failed,           // no answer from the endpoint, the installer's folder cannot be written, or the
                          // installer could not be fetched or verified
    };

    explicit ProgramUpdateCheck(StatusLine statusLine);

    // The installer's URL when the endpoint offers a newer version (its version text, as the
    // reply writes it, in `version`), else "". A request that got no 200 answer gives "" and
    // lastCheckFailed().
    QString CheckProgramUpdate(QString& version);
    bool lastCheckFailed() const { return m_failed; }

    // The whole check; `filePath` is the update folder setting, to which the installer's file
    // name is appended as it stands.
    Outcome run(const QString& filePath);

    static QString upToDateText() { return QStringLiteral("Questa è la versione più aggiornata."); }

private:
    bool fetchAndVerify(const QString& url, const QString& target);

    StatusLine m_status;
    bool m_failed = false;
    QString m_failure;
};

// True when the remote version ("4.1.0") is newer than major.minor.revision, comparing the
// dot-separated parts one by one as numbers (missing parts count 0). A text that is not digits
// and dots is never newer.
bool isNewerVersion(const QString& remote, int major, int minor, int revision);
// The installer's file name: the last part of the URL's path when it is a plain name of letters,
// digits, ".", "_" and "-" (not "." or ".."); "" otherwise.
QString installerFileName(const QString& url);
// True when `signature` (64 bytes) is the Ed25519 signature of `data` under the PEM public key.
bool verifyEd25519(const QByteArray& data, const QByteArray& signature, const QString& publicKeyPem);
