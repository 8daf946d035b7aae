#include "mFunctions.h"

#include "runtime/Clock.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"
#include "ui/MessageService.h"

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
} // namespace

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
    return ui::showBox({ui::BoxKind::Question, title(), prompt}) == ui::BoxAnswer::Yes;
}
void MsgError(const QString& prompt) { ui::showBox({ui::BoxKind::Error, title(), prompt}); }
void MsgInfo(const QString& prompt) { ui::showBox({ui::BoxKind::Information, title(), prompt}); }
void MsgWarning(const QString& prompt) { ui::showBox({ui::BoxKind::Warning, title(), prompt}); }

} // namespace mFunctions
