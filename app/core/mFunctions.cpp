#include "mFunctions.h"
#include "ArchiveTry.h"

#include "runtime/Clock.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"
#include "runtime/MessageService.h"
#include "runtime/SqlText.h"

#include <QFileInfo>
#include <cstdio>
#include <exception>

namespace mFunctions {
namespace {
QString& title()
{
    static QString t;
    return t;
}

QString logPath()
{
    const QString name = QStringLiteral("Err.log");
    return rt::logFolderFor(name, rt::programFolder()) + u'/' + name;
}

// Whether the run's try on now cannot stand (the draws changed, or a read was refused): what
// failed in it is the change's or the refusal's, which the try's end says.
bool explainedByTry()
{
    ArchiveTry* attempt = ArchiveTry::current();
    return attempt && attempt->check() != ArchiveTry::Outcome::Stands;
}

// `key` names the box for BoxesOnce: its text, or what an error record says without its time.
void show(rt::BoxKind kind, const QString& prompt, const QString& key)
{
    if (!explainedByTry() && BoxesOnce::firstTime(key))
        rt::showBox({kind, title(), prompt});
}

} // namespace

bool BoxesOnce::firstTime(const QString& key)
{
    // The oldest of the action's own holds the notes: one begun inside it adds nothing.
    BoxesOnce* own = oldestOfAction();
    if (!own)
        return true;
    if (own->m_shown.contains(key))
        return false;
    own->m_shown.insert(key);
    return true;
}

// ---- Error log and message boxes ----

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString& t) { title() = t; }

void LogError(QString& label, const RtError& err, bool silent)
{
    const QString record = rt::errorRecordText(rt::now(), label, err);
    const QString key = label + u'\n' + err.description() + u'\n' + QString::number(err.number());
    label = record;
    try {
        rt::appendErrorRecord(logPath(), record);
    } catch (const std::exception&) {
        // An unwritable program folder must not take the program down: keep the record visible.
        const QByteArray text = (QStringLiteral("\r\n") + record + QStringLiteral("\r\n")).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
    // During a run's try, a failure met after a read the database refused, or once the draws
    // changed (a row read a moment before is gone), is logged only: its box shows nothing then.
    if (!silent)
        show(rt::BoxKind::Error, record, key);
}

void LogError(QString& label, bool silent)
{
    RtError err(RtError::InvalidCall, QStringLiteral("Unknown error"));
    if (std::exception_ptr p = std::current_exception()) {
        try {
            std::rethrow_exception(p);
        } catch (const std::exception& e) {
            err = toRtError(e);
        } catch (...) {
        }
    }
    LogError(label, err, silent);
}

bool MsgAsk(const QString& prompt, rt::BoxAnswer byDefault)
{
    return rt::showBox({rt::BoxKind::Question, title(), prompt, byDefault}) == rt::BoxAnswer::Yes;
}
void MsgError(const QString& prompt) { show(rt::BoxKind::Error, prompt, prompt); }
void MsgInfo(const QString& prompt) { show(rt::BoxKind::Information, prompt, prompt); }
void MsgWarning(const QString& prompt) { show(rt::BoxKind::Warning, prompt, prompt); }

// ---- Dates ----

QString sqlDateTime(const Variant& date, const Variant& time)
{
    return Trap(QStringLiteral("mFunctions.sqlDateTime()"), QString(), [&] { return rt::sqlDateTimeText(date, time); });
}

QString DT_READ(const Variant& date, const Variant& time, const QString& defaultText, bool withSeconds)
{
    return Trap(QStringLiteral("mFunctions.DT_READ()"), QString(),
                [&] { return rt::dateTimeDisplayText(date, time, defaultText, withSeconds); });
}

// ---- Keys and KEY=value lists ----

void NumericKeyFilter(short& keyAscii)
{
    switch (keyAscii) {
    case 3:  // copy
    case 22: // paste
    case 24: // cut
    case 26: // undo
    case 8:  // Backspace
    case 44: // ","
        return;
    case 46: // "." is the decimal comma
        keyAscii = 44;
        return;
    default:
        if (keyAscii >= 48 && keyAscii <= 57)
            return;
        keyAscii = 0;
    }
}

QString FindStrID(const QString& text, const QString& key, QString& delimiter)
{
    return Trap(QStringLiteral("mFunctions.FindStrID()"), QString(), [&] {
        if (delimiter.isEmpty())
            delimiter = QStringLiteral(",");
        // Only an item that begins with the key holds its value ("UPDATE=1" is no "DATE=" item).
        for (const QString& item : text.split(delimiter))
            if (item.startsWith(key))
                return item.mid(key.size());
        return QString();
    });
}

QString FindStrID(const QString& text, const QString& key, const QString& delimiter)
{
    QString d = delimiter;
    return FindStrID(text, key, d);
}

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

} // namespace mFunctions
