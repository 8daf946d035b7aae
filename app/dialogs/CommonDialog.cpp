/*
 * Prepares what a file dialog is given and turns what it leaves behind into paths. Flags,
 * file-name buffer and filter are worked out before a show; afterwards the buffer and its offset
 * are decoded. resultBuffer and readBack are the two ends of one layout, so a change to one needs
 * the matching change in the other.
 */
#include "dialogs/CommonDialog.h"

#include <algorithm>

namespace CommonDialog {

qint32 showFlags(bool open, qint32 flags, bool wantEvents)
{
    // Neither default needs masking: the open default lacks the overwrite bit and the save default
    // lacks the multi-select bit.
    if (flags == 0)
        flags = open ? 0x1808 : 0x880A;
    else if (open)
        flags &= ~OverwritePrompt;
    else
        flags &= ~AllowMultiSelect;
    flags |= ExplorerAndSizing;
    if ((flags & AllowMultiSelect) || wantEvents)
        flags |= EnableHook;
    if (!wantEvents)
        flags &= ~EnableIncludeNotify;
    return flags;
}

QString sizeBuffer(const QString& fileName, qint32& maxFile)
{
    const int size = maxFile > 0 ? maxFile : DefaultBufferSize;
    if (fileName.size() < size) {
        if (maxFile <= 0)
            maxFile = DefaultBufferSize;
        return fileName + QString(size - fileName.size(), QChar(0));
    }
    maxFile = qint32(fileName.size());
    return fileName;
}

QString resultBuffer(const QStringList& paths, int& fileOffset)
{
    fileOffset = 0;
    if (paths.isEmpty())
        return {};
    auto folderEnd = [](const QString& p) {
        const int slash = int(std::max(p.lastIndexOf(u'/'), p.lastIndexOf(u'\\')));
        return slash;
    };
    if (paths.size() == 1) {
        fileOffset = folderEnd(paths.front()) + 1;
        return paths.front();
    }
    const QString folder = paths.front().left(folderEnd(paths.front()));
    QString out = folder + QChar(0);
    fileOffset = int(folder.size()) + 1;
    for (const QString& p : paths)
        out += p.mid(folderEnd(p) + 1) + QChar(0);
    return out + QChar(0);
}

QString readBack(const QString& buffer, int fileOffset)
{
    if (fileOffset <= 0)
        return {};
    // The character before the offset tells the layouts apart: a NUL there means folder and names,
    // anything else one full path. For "C:/d", NUL, "a", NUL, "b", NUL, NUL with offset 5, index 4
    // is NUL, the double NUL starts at 8, and the result is C:/d/a and C:/d/b.
    if (fileOffset <= buffer.size() && buffer.at(fileOffset - 1) != QChar(0)) {
        const int nul = int(buffer.indexOf(QChar(0)));
        return nul < 0 ? buffer : buffer.left(nul);
    }
    const QString folder = buffer.left(fileOffset - 1);
    int end = int(buffer.indexOf(QString(2, QChar(0)), fileOffset - 1));
    if (end < 0)
        end = int(buffer.size());
    QStringList paths;
    if (end > fileOffset)
        // This desktop's folder separator joins folder and name.
        for (const QString& name : buffer.mid(fileOffset, end - fileOffset).split(QChar(0), Qt::SkipEmptyParts))
            paths << folder + u'/' + name;
    return paths.join(QChar(0));
}

QString defaultFilter() { return QStringLiteral("All Files") + QChar(0) + QStringLiteral("*.*") + QChar(0); }

} // namespace CommonDialog
