/*
 * Builds a unique path from folder, prefix and extension and has the system create the file there.
 * The caller gets the path of an empty, already closed file, and nothing here deletes it later.
 */
#include "TempFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace rt {

QString tempFolder()
{
    QString t = QDir::tempPath();
    if (!t.endsWith(u'/'))
        t += u'/';
    return t;
}

QString createTempFile(const QString& folder, const QString& prefix, const QString& extension, int* systemError)
{
    QString dir = folder.isEmpty() ? tempFolder() : folder;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    const QString ext = extension.trimmed();
    const QByteArray suffix = ext.isEmpty() ? QByteArray() : QFile::encodeName(u'.' + ext);
    // mkstemps writes the chosen characters over the six X in this buffer. Prefix "ab" with
    // extension "txt" ends in "abXXXXXX.txt", with a suffix length of 4.
    QByteArray pattern = QFile::encodeName(dir + prefix) + "XXXXXX" + suffix;
    // mkstemps creates the file with O_CREAT | O_EXCL and mode 0600.
    int fd;
    do {
        fd = mkstemps(pattern.data(), int(suffix.size()));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (systemError)
            *systemError = errno;
        return {};
    }
    ::close(fd);
    return QFile::decodeName(pattern);
}

} // namespace rt
