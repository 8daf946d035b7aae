#pragma once
#include "runtime/RunGuard.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class cConnectionDB;

// The archive update behind the main window's "Aggiorna estr." button: downloads the operator's
// storico.zip into its download folder (the program folder, or an installed program's cache
// folder; made when missing), unpacks its storico.txt and imports the draws newer than
// the last stored one into table storico, in one transaction (all new lines or none).
//
// One update at a time: a click while one runs is ignored. The download and the import's reading
// of the lines yield to the event loop as they go; the rows are then written in one transaction
// without a yield, so no write of another action ever joins it. requestStop() or the program
// closing (RunGuard::stopAll) ends the download at once, or ends the import at its next yield,
// before it has written anything. Destroying the object while an update runs is safe: the run
// notices at its next yield and touches nothing of the object.
class ArchiveUpdate {
public:
    // Writes the main window's status line: text and icon key ("" for no icon).
    using StatusLine = std::function<void(const QString& text, const QString& iconKey)>;

    ArchiveUpdate(std::shared_ptr<cConnectionDB> connection, QString downloadFolder, StatusLine statusLine);
    ~ArchiveUpdate();
    ArchiveUpdate(const ArchiveUpdate&) = delete;
    ArchiveUpdate& operator=(const ArchiveUpdate&) = delete;

    // The button's click: download, unpack, import, then the outcome in a box; the status line is
    // empty at the end whatever happened.
    void cmdUpdate_Click();

    // Downloads the archive and extracts its entry "storico.txt" (that entry and no other, CRC
    // checked, within the size cap) to "storico.txt" in the download folder. The window's events
    // go on during the download, which ends at the download deadline of the update settings or
    // at once when the update is stopped. False, with unwritableFolderText() when the download
    // folder cannot be made or written (nothing is then fetched) or the archive or its text could
    // not be written into it (a full disk: the reason "Il disco è pieno."; no part of either is
    // left), with the download error box and the transfer's reason when the download failed, with notUpdatedText() when
    // the archive is unusable, silently when stopped (nothing then written). Label
    // "DownloadStorico()".
    bool DownloadStorico();

    // Imports the lines of the file newer than the last stored draw, `numRecordsSwap` rows per
    // INSERT (0 or less: all in one). Blank lines are skipped; every other line, once the blanks
    // at its ends and a trailing carriage return are gone, must hold a real "YYYY/MM/DD" date no
    // later than today (the run time's clock), a wheel of table ruote and five different whole
    // numbers 1-90 (or five 0s, the archive's "no draw"), and the new lines must stand in date
    // order. Contest numbers count the new draw dates of each year, going on from the last stored
    // one as it stands when the rows are written (a draw stored or deleted during the yields
    // counts).
    // Result: the lines handled from the first new one on; 0 when there is nothing new; -1 when
    // the database or the file failed, a line is not well formed or the import was stopped, and
    // then storico is exactly as before.
    qint32 StoricoUpdate(const QString& sFileStorico, qint32 numRecordsSwap);

    bool isRunning() const;
    void requestStop();

    // Texts of the outcome.
    static QString updatedText() { return QStringLiteral("L'archivio storico è stato aggiornato!"); }
    static QString nothingNewText() { return QStringLiteral("Non ci sono nuovi aggiornamenti!"); }
    static QString notUpdatedText() { return QStringLiteral("Errore: l'archivio storico non è stato aggiornato."); }
    static QString downloadErrorText() { return QStringLiteral("Errore durante lo scaricamento degli aggiornamenti"); }
    // The same with the transfer's reason on the next line ("Couldn't resolve host name").
    static QString downloadErrorText(const QString& reason);
    // Why a file was refused, under notUpdatedText(): a draw dated after today, at `line` (from 1).
    static QString futureDrawText(const QDate& date, int line);
    // The box of a download folder that cannot be made or written, with the system's reason.
    static QString unwritableFolderText(const QString& folder, const QString& reason);

    // Makes the download folder `folder` when missing and makes sure a file can be made in it,
    // before anything is fetched into it. When not: one record under `label` in Err.log with the
    // system's reason, the box unwritableFolderText(), and false.
    static bool downloadFolderReady(const QString& folder, const QString& label);

private:
    bool download(rt::RunGuard::Run& run);
    // `why`, when given, receives the reason the user is shown for a refused file or for the
    // database's refusal (another program holding the archive, a full disk, a data folder that
    // cannot be written, named with the system's reason); else it stays.
    qint32 import(const QString& sFileStorico, qint32 numRecordsSwap, rt::RunGuard::Run& run, QString* why = nullptr);

    rt::RunGuard m_guard;
    std::shared_ptr<cConnectionDB> m_connection;
    QString m_folder;
    StatusLine m_status;
};
