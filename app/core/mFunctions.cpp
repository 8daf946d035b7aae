#include "mFunctions.h"

#include "runtime/Clock.h"
#include "runtime/Dates.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"
#include "runtime/MessageService.h"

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
    QString folder = rt::logFolderOverride(name);
    if (folder.isNull())
        folder = rt::programFolder();
    return folder + u'/' + name;
}

std::optional<QDate> dateOf(const Variant& v)
{
    if (v.isDate())
        return v.toDate();
    if (v.isText())
        return rt::readDate(v.toText());
    return std::nullopt;
}

std::optional<QTime> timeOf(const Variant& v)
{
    switch (v.kind()) {
    case Variant::Kind::Date:
        return QTime(0, 0); // a date alone stands at midnight
    case Variant::Kind::DateTime: {
        // The text form leaves a midnight time out.
        const QString t = v.toText().section(u' ', 1);
        return t.isEmpty() ? QTime(0, 0) : rt::readTime(t);
    }
    case Variant::Kind::Text: {
        const QString t = v.toText().trimmed();
        if (auto tt = rt::readTime(t))
            return tt;
        if (rt::readDate(t)) {
            const QString part = t.section(u' ', 1, -1, QString::SectionSkipEmpty);
            return part.isEmpty() ? QTime(0, 0) : rt::readTime(part);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool absent(const Variant& v) { return v.isNull() || v.isEmpty(); }
} // namespace

// ---- Error log and message boxes ----

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString& t) { title() = t; }

void LogError(QString& label, const RtError& err, bool silent)
{
    const QString record = rt::errorRecordText(rt::now(), label, err);
    label = record;
    try {
        rt::appendErrorRecord(logPath(), record);
    } catch (const std::exception&) {
        // An unwritable program folder must not take the program down: keep the record visible.
        const QByteArray text = (QStringLiteral("\r\n") + record + QStringLiteral("\r\n")).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
    if (!silent)
        MsgError(record);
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

bool MsgAsk(const QString& prompt)
{
    return rt::showBox({rt::BoxKind::Question, title(), prompt}) == rt::BoxAnswer::Yes;
}
void MsgError(const QString& prompt) { rt::showBox({rt::BoxKind::Error, title(), prompt}); }
void MsgInfo(const QString& prompt) { rt::showBox({rt::BoxKind::Information, title(), prompt}); }
void MsgWarning(const QString& prompt) { rt::showBox({rt::BoxKind::Warning, title(), prompt}); }

// ---- Dates ----

QString sqlDateTime(const Variant& date, const Variant& time)
{
    return Trap(QStringLiteral("mFunctions.sqlDateTime()"), QString(), [&] {
        QString out;
        if (auto d = dateOf(date))
            out = rt::isoDateText(*d);
        if (auto t = timeOf(time)) {
            const QString tt = t->toString(QStringLiteral("HH:mm:ss"));
            out = out.isEmpty() ? tt : out + u' ' + tt;
        }
        if (out.isEmpty())
            return QStringLiteral("NULL");
        out = u'\'' + out + u'\'';
        out.replace(u'.', u':');
        return out;
    });
}

QString DT_READ(const Variant& date, const Variant& time, const QString& defaultText, bool withSeconds)
{
    return Trap(QStringLiteral("mFunctions.DT_READ()"), QString(), [&] {
        const QString timeFormat = withSeconds ? QStringLiteral("HH.mm.ss") : QStringLiteral("HH.mm");
        auto dateText = [&] {
            const auto d = dateOf(date);
            return d ? rt::dateText(*d) : date.toText();
        };
        auto timeText = [&] {
            const auto t = timeOf(time);
            return t ? t->toString(timeFormat) : time.toText();
        };
        QString out;
        if (absent(date) || absent(time)) {
            if (!absent(date))
                out = dateText();
            else if (!absent(time))
                out = timeText();
        } else {
            out = dateText() + QStringLiteral("  ") + timeText();
        }
        if (out.trimmed().isEmpty())
            return defaultText.trimmed().isEmpty() ? QString() : defaultText;
        return out;
    });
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
