#include "ArchiveUpdate.h"

#include "UpdateSettings.h"
#include "clsXMLWeb.h"
#include "core/mDB.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/WriteFailure.h"
#include "zip/cZipArchive.h"

#include "ado/Connection.h"
#include "connector/cConnectionDB.h"
#include "components/ArchiveCounterAside.h"
#include "components/DrawRule.h"
#include "components/StoricoIndexes.h"
#include "components/TessaroSql.h"
#include "runtime/Clock.h"
#include "runtime/Cp1252.h"
#include "runtime/Dates.h"
#include "runtime/FileWrites.h"
#include "runtime/TempFiles.h"
#include "runtime/Yield.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {
const QString kRedSignal = QStringLiteral("redsignal");

// A new line as it goes into storico.
struct Draw {
    QDate date;
    int line = 0; // in the file, from 1
    QString wheel;
    drawrule::Numbers numbers{};
};

// "YYYY/MM/DD" with a real date.
std::optional<QDate> strictDate(const QString& text)
{
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/')
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    const QDate d(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Why the five number fields of line `line` (from 1) make no draw.
QString numbersFault(const QStringList& fields, int line)
{
    const auto outOfRange = [line](const QString& number) {
        return QStringLiteral("Il numero %1 alla riga %2 del file non è compreso tra 1 e 90!").arg(number, QString::number(line));
    };
    drawrule::Numbers n{};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray bytes = fields[i].toUtf8();
        const std::optional<int> v = drawrule::readNumber(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (!v) {
            const bool digits = !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
            return digits ? outOfRange(fields[i])
                          : QStringLiteral("Il valore \"%1\" alla riga %2 del file non è un numero!").arg(fields[i], QString::number(line));
        }
        n[size_t(i)] = *v;
    }
    const drawrule::Flaw flaw = drawrule::flawOf(n);
    switch (flaw.kind) {
    case drawrule::Flaw::OutOfRange:
        return outOfRange(QString::number(n[flaw.at]));
    case drawrule::Flaw::Repeated:
        return QStringLiteral("Il numero %1 è ripetuto alla riga %2 del file!").arg(QString::number(n[flaw.at]), QString::number(line));
    case drawrule::Flaw::ZeroAmongNumbers:
        return QStringLiteral("Alla riga %1 del file lo 0 compare insieme ad altri numeri!").arg(line);
    case drawrule::Flaw::None:
        break;
    }
    return {};
}

// The draw of line `line` (from 1) when it is well formed; otherwise nothing, and `why` says
// what is wrong with it.
std::optional<Draw> readDraw(const QStringList& fields, const QHash<QString, QString>& wheels, int line, QString& why)
{
    if (fields.size() < 3) {
        why = QStringLiteral("La riga %1 del file non ha la data, la ruota e i cinque numeri separati da tabulazioni!").arg(line);
        return std::nullopt;
    }
    Draw d;
    const auto date = strictDate(fields[0]);
    if (!date) {
        why = QStringLiteral("La data %1 alla riga %2 del file non è una data valida!").arg(fields[0], QString::number(line));
        return std::nullopt;
    }
    d.date = *date;
    d.line = line;
    QString wheel = fields[1].trimmed();
    wheel.remove(u'\r');
    const auto w = wheels.constFind(wheel.toUpper());
    if (w == wheels.constEnd()) {
        why = QStringLiteral("La ruota %1 alla riga %2 del file non esiste!").arg(wheel, QString::number(line));
        return std::nullopt;
    }
    d.wheel = *w;
    if (fields.size() < 7) {
        const qsizetype count = fields.size() - 2;
        why = count == 1 ? QStringLiteral("La riga %1 del file ha un numero invece di cinque!").arg(line)
                         : QStringLiteral("La riga %1 del file ha %2 numeri invece di cinque!").arg(QString::number(line), QString::number(count));
        return std::nullopt;
    }
    // A number field is read once its blanks and a carriage return are taken out.
    QStringList numbers = fields.mid(2, 5);
    for (QString& field : numbers) {
        field.remove(u' ');
        field.remove(u'\r');
    }
    const std::optional<drawrule::Numbers> n = tessaro::readDraw(numbers);
    if (!n) {
        why = numbersFault(numbers, line);
        return std::nullopt;
    }
    d.numbers = *n;
    return d;
}

// A line without the blanks at its ends and a trailing carriage return.
QString withoutBlanksAtTheEnds(const QString& line)
{
    qsizetype begin = 0, end = line.size();
    while (begin < end && line[begin] == u' ')
        ++begin;
    while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\r'))
        --end;
    return line.sliced(begin, end - begin);
}

const QString kInsertInto = QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES ");

QString insertStatement(const QStringList& rows) { return kInsertInto + rows.join(u','); }

// The last stored draw; none on an empty archive.
struct LastDraw {
    std::optional<QDate> date;
    int number = 0;
    bool operator==(const LastDraw&) const = default;
};

// Null when the archive cannot be read.
std::optional<LastDraw> lastStoredDraw(cConnectionDB& cn)
{
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral("select concorsoNumero as n, dtEstr as dt from storico order by dtEstr desc limit 0,1"));
    if (!rs)
        return std::nullopt;
    LastDraw last;
    if (rs->State() && !rs->EOF_()) {
        const Variant dt = rs->value(QStringLiteral("dt"));
        const QString dtText = dt.toText();
        if (!dt.isNull() && !dtText.trimmed().isEmpty() && dtText != QString(QChar(0))) {
            last.date = dt.toDate();
            last.number = rs->value(QStringLiteral("n")).toInt();
        }
    }
    return last;
}

// The first line newer than the last stored draw (the number of lines when none is).
size_t firstNewLine(const std::vector<Draw>& draws, const LastDraw& last)
{
    size_t first = 0;
    while (last.date && first < draws.size() && draws[first].date <= *last.date)
        ++first;
    return first;
}

// A new line with its contest number.
struct NewRow {
    const Draw* draw;
    int number;
};

// The rows of the lines from `first` on that are newer than the last stored draw. Contest
// numbers count the new draw dates of each year, going on from the last stored one; an old line
// between new ones adds no row and no number. `afterLine` runs after every line and ends the
// walk when it gives false. False too when a new line stands before an earlier new one: no
// contest number could then be right, and `why` says where.
bool numberNewLines(const std::vector<Draw>& draws, size_t first, const LastDraw& last, std::vector<NewRow>& rows,
                    QString* why, const std::function<bool()>& afterLine)
{
    rows.clear();
    int counter = last.number;
    int currentYear = last.date ? last.date->year() : 0;
    const Draw* previous = nullptr;
    for (size_t i = first; i < draws.size(); ++i) {
        const Draw& d = draws[i];
        if (!last.date || d.date > *last.date) {
            if (previous && d.date < previous->date) {
                if (why)
                    *why = QStringLiteral("La data %1 alla riga %2 del file è precedente alla data %3 della riga %4!")
                               .arg(rt::dateText(d.date), QString::number(d.line), rt::dateText(previous->date),
                                    QString::number(previous->line));
                return false;
            }
            if (!previous || d.date != previous->date) {
                if (d.date.year() != currentYear) {
                    counter = 0;
                    currentYear = d.date.year();
                }
                ++counter;
            }
            previous = &d;
            rows.push_back({&d, counter});
        }
        if (!afterLine())
            return false;
    }
    return true;
}

// Writes `text` to `txtPath` through a temporary file beside it, which takes the name only once
// it is whole: 0, or the system's error number of the step that failed (the temporary file is
// then gone, and nothing has the name).
int writeStorico(const QString& folder, const QString& txtPath, const QByteArray& text)
{
    int error = 0;
    const QString temp = rt::createTempFile(folder, QStringLiteral(".storico.txt."), QString(), &error);
    if (temp.isEmpty())
        return error;
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
    } else {
        error = rt::writeAll(fd, text.constData(), text.size());
        // A file system that holds its writes back may tell only now that it had no room.
        if (::close(fd) != 0 && error == 0)
            error = errno;
    }
    if (error == 0 && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(txtPath).constData()) != 0)
        error = errno;
    if (error != 0)
        QFile::remove(temp);
    return error;
}

// Takes the archive's one entry named storico.txt out, whole with its CRC, and writes it to
// `txtPath`. False, with `writeError` 0, when the archive is unusable; with the system's error
// number when the file could not be written.
bool extractStorico(const QString& zipPath, const QString& folder, const QString& txtPath, int& writeError)
{
    writeError = 0;
    cZipArchive zip;
    if (!zip.OpenArchive(zipPath))
        return false;
    int index = -1, matches = 0;
    for (qint32 i = 0; i < zip.FileCount(); ++i)
        if (zip.FileInfo(i, 0).toString().compare(QLatin1String("storico.txt"), Qt::CaseInsensitive) == 0) {
            index = i;
            ++matches;
        }
    if (matches != 1 || zip.FileInfo(index, 3).toULongLong() > quint64(updateSettings().maxArchiveTextBytes))
        return false;
    // Taken out in memory, within the size cap: the import reads it whole anyway.
    QByteArray text;
    if (!zip.Extract(text, index))
        return false;
    writeError = writeStorico(folder, txtPath, text);
    return writeError == 0;
}

// The box of a file that could not be written into the download folder: a full disk said as
// the database's is, any other reason as the system gives it.
QString unwrittenText(const QString& folder, int systemError)
{
    return ArchiveUpdate::unwritableFolderText(
        folder, systemError == ENOSPC ? WriteFailure::diskFullLine() : QString::fromLocal8Bit(std::strerror(systemError)));
}

// The box of a database whose folder cannot be written, with the system's reason; empty when the
// folder can be written (the file itself is then at fault).
QString unwritableDatabaseFolderText(const cConnectionDB& cn)
{
    const QString folder = QDir::cleanPath(QFileInfo(ado::Connection::databasePath(cn.connectionString())).absolutePath());
    const QString reason = mFSO::whyNotWritable(folder);
    return reason.isEmpty() ? QString() : mMain::dataFolderText(mMain::UserDatabase::FolderNotWritable, folder, reason);
}
} // namespace

ArchiveUpdate::ArchiveUpdate(std::shared_ptr<cConnectionDB> connection, QString downloadFolder, StatusLine statusLine)
    : m_connection(std::move(connection)), m_folder(std::move(downloadFolder)),
      m_status(std::move(statusLine))
{
    if (!m_status)
        m_status = [](const QString&, const QString&) {};
}

ArchiveUpdate::~ArchiveUpdate() = default;

bool ArchiveUpdate::isRunning() const { return m_guard.isRunning(); }
void ArchiveUpdate::requestStop() { m_guard.requestStop(); }

void ArchiveUpdate::cmdUpdate_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return; // a second click while an update runs
    // Copies: the object may be gone when the run comes back from a yield.
    const StatusLine status = m_status;
    const QString folder = m_folder;

    const bool downloaded = download(run);
    qint32 n = -1;
    QString why;
    if (downloaded && run.mayGoOn())
        n = import(folder + QStringLiteral("/storico.txt"), 1, run, &why);
    // A stopped update says nothing: the program is closing or the user asked for it.
    if (downloaded && run.mayGoOn()) {
        if (n > 0)
            mFunctions::MsgInfo(updatedText());
        else if (n == 0)
            mFunctions::MsgInfo(nothingNewText());
        else
            mFunctions::MsgError(why.isEmpty() ? notUpdatedText() : notUpdatedText() + QStringLiteral("\r\n") + why);
    }
    status(QString(), QString());
}

bool ArchiveUpdate::DownloadStorico()
{
    rt::RunGuard::Run run = m_guard.start();
    return run && download(run);
}

qint32 ArchiveUpdate::StoricoUpdate(const QString& sFileStorico, qint32 numRecordsSwap)
{
    rt::RunGuard::Run run = m_guard.start();
    return run ? import(sFileStorico, numRecordsSwap, run) : -1;
}

QString ArchiveUpdate::futureDrawText(const QDate& date, int line)
{
    return QStringLiteral("La data %1 alla riga %2 del file è successiva alla data odierna!").arg(rt::dateText(date), QString::number(line));
}

QString ArchiveUpdate::downloadErrorText(const QString& reason)
{
    return reason.isEmpty() ? downloadErrorText() : downloadErrorText() + QStringLiteral("\r\n") + reason;
}

QString ArchiveUpdate::unwritableFolderText(const QString& folder, const QString& reason)
{
    return QStringLiteral("Non è possibile scrivere nella cartella degli scaricamenti:\r\n") + QDir::cleanPath(folder)
        + QStringLiteral("\r\n") + reason;
}

bool ArchiveUpdate::downloadFolderReady(const QString& folder, const QString& label)
{
    QString reason = mFSO::makeFolder(folder);
    if (reason.isEmpty())
        reason = mFSO::whyNotWritable(folder);
    if (reason.isEmpty())
        return true;
    QString record = label;
    mFunctions::LogError(record, RtError(RtError::PathFileAccess, reason + QStringLiteral(" (") + QDir::cleanPath(folder) + u')'), true);
    mFunctions::MsgError(unwritableFolderText(folder, reason));
    return false;
}

bool ArchiveUpdate::download(rt::RunGuard::Run& run)
{
    const StatusLine status = m_status;
    const QString folder = m_folder;
    try {
        status(QStringLiteral("ATTENDERE: Verifica aggiornamenti in corso..."), kRedSignal);
        rt::yieldToEventLoop();
        if (!run.yield())
            return false;
        const QString zipPath = folder + QStringLiteral("/storico.zip");
        const QString txtPath = folder + QStringLiteral("/storico.txt");
        // A folder that cannot take the archive is said before the operator is asked for it.
        if (!downloadFolderReady(folder, QStringLiteral("DownloadStorico()")))
            return false;
        if (QFile::exists(zipPath))
            QFile::remove(zipPath);
        if (QFile::exists(txtPath))
            QFile::remove(txtPath);

        const UpdateSettings& settings = updateSettings();
        clsXMLWeb web;
        web.setDownloadTimeouts(settings.downloadTimeouts);
        web.setMaxDownloadBytes(settings.maxArchiveBytes);
        // The window stays alive during the transfer, and a stop ends the transfer at once.
        web.setProgress([&run] { return run.yield(); });
        QString url = settings.archiveUrl;
        QString target = zipPath;
        const bool downloaded = web.Download(url, target);
        if (!run.mayGoOn())
            return false;
        if (!downloaded) {
            // The download's own record already keeps the system's reason.
            const http::Result& result = web.lastResult();
            const bool unwritten = result.failure == http::Failure::File && result.systemError != 0;
            mFunctions::MsgError(unwritten ? unwrittenText(folder, result.systemError) : downloadErrorText(result.errorText));
            return false;
        }
        int writeError = 0;
        if (!extractStorico(zipPath, folder, txtPath, writeError)) {
            if (writeError != 0) {
                QString label = QStringLiteral("DownloadStorico()");
                mFunctions::LogError(label,
                                     RtError(writeError == ENOSPC ? RtError::DiskFull : RtError::PathFileAccess,
                                             QString::fromLocal8Bit(std::strerror(writeError)) + QStringLiteral(" (")
                                                 + QDir::cleanPath(txtPath) + u')'),
                                     true);
            }
            mFunctions::MsgError(writeError != 0 ? unwrittenText(folder, writeError) : notUpdatedText());
            return false;
        }
        return true;
    } catch (const std::exception&) {
        QString label = QStringLiteral("DownloadStorico()");
        mFunctions::LogError(label);
        return false;
    }
}

qint32 ArchiveUpdate::import(const QString& sFileStorico, qint32 numRecordsSwap, rt::RunGuard::Run& run, QString* why)
{
    if (!m_connection)
        return -1;
    const std::shared_ptr<cConnectionDB> cn = m_connection;
    run.keep(cn);
    const StatusLine status = m_status;

    // Why the database refused the import. Watched only while the import itself works on the
    // database, never across a yield, where the program's other actions use the same connection.
    std::optional<WriteFailure> refusal;
    bool inTransaction = false;
    auto fail = [&]() -> qint32 {
        if (inTransaction)
            cn->rollbackTransaction();
        if (why && why->isEmpty() && refusal) {
            // A folder that cannot be written is named, with why, as start-up names it.
            if (refusal->readOnly())
                *why = unwritableDatabaseFolderText(*cn);
            if (why->isEmpty())
                *why = refusal->reason();
        }
        return -1;
    };
    try {
        refusal.emplace(cn.get());
        const std::optional<LastDraw> last = lastStoredDraw(*cn);
        if (!last)
            return fail();

        // The wheels of table ruote, by their code in capitals.
        QHash<QString, QString> wheels;
        const ado::RecordsetPtr wr = cn->rsGetSQL(QStringLiteral("SELECT ruotaAlias FROM ruote"));
        if (!wr)
            return fail();
        for (wr->MoveFirst(); wr->RecordCount() > 0 && !wr->EOF_(); wr->MoveNext()) {
            const QString alias = wr->value(0).toText().trimmed();
            if (!alias.isEmpty())
                wheels.insert(alias.toUpper(), alias);
        }
        refusal.reset();

        QFile file(sFileStorico);
        if (!file.open(QIODevice::ReadOnly)) {
            QString label = QStringLiteral("mFSO.FileRead()");
            mFunctions::LogError(label, RtError(RtError::FileNotFound, file.errorString() + QStringLiteral(" (") + sFileStorico + u')'), true);
            return -1;
        }
        const QStringList lines = rt::fromCp1252(file.readAll()).split(u'\n');
        file.close();

        // Every line is read whole before its date counts: a damaged line anywhere refuses the
        // file, so that it can neither pass for an old line nor break the numbering.
        // A draw dated after today is damaged too: stored, it would make every later update
        // look older than the archive.
        const QDate today = rt::today();
        std::vector<Draw> draws;
        draws.reserve(size_t(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& raw = lines[i];
            // A blank line (an empty line of a CR LF file leaves a lone CR) is no draw line.
            if (raw.trimmed().isEmpty())
                continue;
            QString fault;
            const std::optional<Draw> d = readDraw(withoutBlanksAtTheEnds(raw).split(u'\t'), wheels, int(i + 1), fault);
            if (!d) {
                if (why)
                    *why = fault;
                return -1;
            }
            if (d->date > today) {
                if (why)
                    *why = futureDrawText(d->date, int(i + 1));
                return -1;
            }
            draws.push_back(*d);
        }

        size_t first = firstNewLine(draws, *last);
        if (first == draws.size())
            return 0;

        status(QStringLiteral("Aggiornamento archivio storico in corso..."), kRedSignal);
        rt::yieldToEventLoop();
        if (!run.yield())
            return -1;
        // The new lines are checked and numbered with a yield after each: the window answers and
        // the user can stop the update. Nothing is written yet, so whatever the program's other
        // actions write meanwhile stands on its own.
        std::vector<NewRow> rows;
        if (!numberNewLines(draws, first, *last, rows, why, [&run] { return run.yield(); }))
            return -1;

        // The rows go in through one transaction with no yield in it, which no other action of
        // the program can join: all of them or none.
        refusal.emplace(cn.get());
        if (!cn->beginTransaction())
            return fail();
        inTransaction = true;
        // The write lock first, by a write that changes nothing: another program's write is then
        // waited for (a read first would have the engine refuse the upgrade at once), and nobody
        // changes the archive between the read below and the commit.
        if (!cn->Execute(Variant(QStringLiteral("UPDATE storico SET id=id WHERE 0"))))
            return fail();
        // A draw stored or deleted during the yields, here or by another program, moves the last
        // stored draw: the new lines and their numbers follow the archive as it is now.
        const std::optional<LastDraw> now = lastStoredDraw(*cn);
        if (!now)
            return fail();
        if (*now != *last) {
            first = firstNewLine(draws, *now);
            if (!numberNewLines(draws, first, *now, rows, why, [] { return true; }))
                return fail();
            if (rows.empty()) {
                inTransaction = false;
                cn->rollbackTransaction();
                return 0;
            }
        }
        const qint32 handled = qint32(draws.size() - first);
        // A large import fills storico without its secondary indexes and without the counter's
        // triggers; the counter is raised once for all its rows.
        std::optional<tessaro::StoricoIndexesAside> aside;
        std::optional<tessaro::ArchiveCounterAside> counter;
        const qsizetype newRows = qsizetype(rows.size());
        if (tessaro::StoricoIndexesAside::worthIt(newRows, newRows)) {
            const ado::RecordsetPtr stored = cn->rsGetSQL(QStringLiteral("SELECT count(*) FROM storico"));
            if (!stored)
                return fail();
            if (tessaro::StoricoIndexesAside::worthIt(newRows, stored->value(0).toInt() + newRows)
                && (!aside.emplace().drop(*cn) || !counter.emplace().drop(*cn)))
                return fail();
        }
        if (numRecordsSwap == 1) {
            // One row at a time goes through one prepared statement: parsing a text per row would
            // cost most of a large import.
            const std::unique_ptr<ado::Statement> insertOne = cn->prepare(kInsertInto + QStringLiteral("(?,?,?,?,?,?,?,?)"));
            if (!insertOne)
                return fail();
            for (const NewRow& r : rows) {
                const drawrule::Numbers& n = r.draw->numbers;
                if (!cn->Execute(*insertOne, {r.number, Variant(r.draw->date), r.draw->wheel, n[0], n[1], n[2], n[3], n[4]}))
                    return fail();
            }
        } else {
            QStringList pending;
            for (const NewRow& r : rows) {
                QString row = u'(' + QString::number(r.number) + u',' + mFunctions::sqlDateTime(Variant(r.draw->date))
                    + QStringLiteral(",'") + mDB::SAPEX(r.draw->wheel) + QStringLiteral("'");
                for (int n : r.draw->numbers)
                    row += u',' + QString::number(n);
                pending << row + u')';
                if (numRecordsSwap > 0 && pending.size() >= numRecordsSwap) {
                    if (!cn->Execute(insertStatement(pending)))
                        return fail();
                    pending.clear();
                }
            }
            if (!pending.isEmpty() && !cn->Execute(insertStatement(pending)))
                return fail();
        }
        if ((aside && !aside->restore(*cn)) || (counter && !counter->restore(*cn)))
            return fail();
        inTransaction = false;
        if (!cn->commitTransaction())
            return fail();
        return handled;
    } catch (const std::exception&) {
        return fail();
    }
}
