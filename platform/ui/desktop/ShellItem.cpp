/*
 * Turns path strings into items that hold a cleaned absolute path, and answers for their
 * attributes, names and parent from it. Both factories reach the private constructor only with an
 * absolute path. Attributes are read from disk at each call, while names need only the stored
 * strings.
 */
#include "ui/desktop/ShellItem.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ui {

std::shared_ptr<ShellItem> ShellItem::fromPath(const QString& path)
{
    QString p = path;
    // "~/docs" keeps "/docs" after the home folder; "~bob/docs" is left as it is and refused below
    // as not absolute.
    if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/")))
        p = QDir::homePath() + p.mid(1);
    if (p.isEmpty() || !QDir::isAbsolutePath(p))
        return {};
    const QFileInfo info(p);
    // This follows links, so a link whose target is gone gives no item.
    if (!info.exists())
        return {};
    return std::shared_ptr<ShellItem>(new ShellItem(QDir::cleanPath(info.absoluteFilePath())));
}

std::shared_ptr<ShellItem> ShellItem::newFile(const QString& path)
{
    if (auto item = fromPath(path))
        return item;
    const QFileInfo info(path);
    // A path ending in a slash has no file name: "/tmp/new/" is refused.
    if (!QDir::isAbsolutePath(path) || info.fileName().isEmpty() || !QFileInfo(info.absolutePath()).isDir())
        return {};
    return std::shared_ptr<ShellItem>(new ShellItem(QDir::cleanPath(info.absoluteFilePath())));
}

quint32 ShellItem::attributes() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return 0;
    quint32 a = ItemAttr::FileSystem;
    if (info.isDir()) {
        a |= ItemAttr::Folder | ItemAttr::FileSysAncestor;
        // Without QDir::Hidden, a folder holding only hidden folders would seem to have none.
        if (!QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            a |= ItemAttr::HasSubfolder;
    } else {
        a |= ItemAttr::Stream;
    }
    if (!info.isWritable())
        a |= ItemAttr::ReadOnly;
    if (info.isHidden())
        a |= ItemAttr::Hidden;
    if (info.isSymLink())
        a |= ItemAttr::Link;
    return a;
}

QString ShellItem::displayName(quint32 form) const
{
    // The root has an empty file name, so its path serves as its name.
    const QString name = m_path == QLatin1String("/") ? m_path : QFileInfo(m_path).fileName();
    switch (form) {
    case NameForm::NormalDisplay:
        return m_alias.isEmpty() ? name : m_alias;
    case NameForm::ParentRelativeParsing:
    case NameForm::ParentRelativeEditing:
    case NameForm::ParentRelativeForAddressBar:
    case NameForm::ParentRelative:
        return name;
    case NameForm::DesktopAbsoluteParsing:
    case NameForm::DesktopAbsoluteEditing:
    case NameForm::FileSysPath:
        return m_path;
    case NameForm::Url:
        return QUrl::fromLocalFile(m_path).toString();
    default:
        return {};
    }
}

std::shared_ptr<ShellItem> ShellItem::parent() const
{
    if (m_path == QLatin1String("/"))
        return {};
    return fromPath(QFileInfo(m_path).absolutePath());
}

} // namespace ui
