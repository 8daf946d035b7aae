/*
 * Formats error records, appends them to log files and finds the folders of the program and of a
 * loaded library.
 */
#include "ErrorLog.h"
#include "Dates.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace rt {

QString errorRecordText(const QDateTime& at, const QString& label, const RtError& err)
{
    return generalDateTimeText(at) + QStringLiteral("- Procedura: ") + label + QStringLiteral("\r\nDesc.: ")
        + err.description() + QStringLiteral("\r\nErrore N.: ") + QString::number(err.number());
}

void appendErrorRecord(const QString& path, const QString& recordText)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw RtError(RtError::PathFileAccess, QStringLiteral("Path/File access error: ") + path);
    const QByteArray bytes = (QStringLiteral("\r\n") + recordText + QStringLiteral("\r\n")).toUtf8();
    // The flush hands Qt's buffer to the system here, so that a failed write is reported and not
    // lost when the file closes.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw RtError(RtError::PathFileAccess, QStringLiteral("Path/File access error: ") + path);
}

QString programFolder()
{
    // applicationDirPath needs an application object; before one exists, the /proc link to the
    // executable is read.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString moduleFolder(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 for an address in no loaded object, and the program folder then stands in.
    if (dladdr(address, &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return programFolder();
}

} // namespace rt
