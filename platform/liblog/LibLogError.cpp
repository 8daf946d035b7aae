/*
 * Logs a library's errors, trying the library's log path first, then the program folder, then
 * standard error. The std::exception overload converts its argument to an RtError and hands it on.
 */
#include "LibLogError.h"
#include "runtime/Clock.h"
#include "runtime/ErrorLog.h"
#include "runtime/LogFolders.h"

#include <QDir>
#include <cstdio>

#ifndef LIBLOG_FILE_NAME
#error "LIBLOG_FILE_NAME must name the library's log file"
#endif

namespace {
const QString kFileName = QStringLiteral(LIBLOG_FILE_NAME);
int anchor; // an address inside this library, to find the library's own folder
} // namespace

QString LibLogPath()
{
    return rt::logFolderFor(kFileName, rt::moduleFolder(&anchor)) + u'/' + kFileName;
}

void LibLogError(const QString& label, const RtError& err)
{
    QString record;
    // Building the record is inside the outer try too, so a failure there still ends at standard
    // error, with `record` left empty.
    try {
        record = rt::errorRecordText(rt::now(), label, err);
        try {
            rt::appendErrorRecord(LibLogPath(), record);
            return;
        } catch (const std::exception&) {
        }
        rt::appendErrorRecord(rt::programFolder() + u'/' + kFileName, record);
    } catch (...) {
        const QByteArray text = (QStringLiteral("\r\n") + record + QStringLiteral("\r\n")).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
}

void LibLogError(const QString& label, const std::exception& err)
{
    LibLogError(label, toRtError(err));
}
