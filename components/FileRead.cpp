#include "FileRead.h"
#include "runtime/Cp1252.h"
#include "runtime/RtError.h"

#include <QFile>

namespace tessaro {
QString FileRead(const QString& path)
{
    QFile f(path);
    // Binary access creates a missing file, as the reload expects.
    if (!f.open(QIODevice::ReadWrite) && !f.open(QIODevice::ReadOnly))
        throw RtError(RtError::PathNotFound, QStringLiteral("Path not found: ") + path);
    return rt::fromCp1252(f.readAll());
}
} // namespace tessaro
