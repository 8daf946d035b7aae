#pragma once
#include <QString>
#include <memory>
#include <variant>
#include <vector>

class QIODevice;
class QMimeData;

// Items of the file system as the file dialog hands them out: a path with its attributes and
// the names it is shown under.
namespace ui {

// Attribute bits of an item.
namespace ItemAttr {
inline constexpr quint32 Link = 0x10000;
inline constexpr quint32 ReadOnly = 0x40000;
inline constexpr quint32 Hidden = 0x80000;
inline constexpr quint32 Stream = 0x400000;
inline constexpr quint32 FileSysAncestor = 0x10000000;
inline constexpr quint32 Folder = 0x20000000;
inline constexpr quint32 FileSystem = 0x40000000;
inline constexpr quint32 HasSubfolder = 0x80000000;
} // namespace ItemAttr

// Display-name forms of an item.
namespace NameForm {
inline constexpr quint32 NormalDisplay = 0;
inline constexpr quint32 ParentRelativeParsing = 0x80018001;
inline constexpr quint32 DesktopAbsoluteParsing = 0x80028000;
inline constexpr quint32 ParentRelativeEditing = 0x80031001;
inline constexpr quint32 DesktopAbsoluteEditing = 0x8004C000;
inline constexpr quint32 FileSysPath = 0x80058000;
inline constexpr quint32 Url = 0x80068000;
inline constexpr quint32 ParentRelativeForAddressBar = 0x8007C001;
inline constexpr quint32 ParentRelative = 0x80080001;
} // namespace NameForm

class ShellItem {
public:
    // The item at an absolute path ("~/" is the home); none when nothing exists there.
    static std::shared_ptr<ShellItem> fromPath(const QString& path);
    // A file that may not exist yet, in a folder that does.
    static std::shared_ptr<ShellItem> newFile(const QString& path);

    const QString& path() const { return m_path; }
    // Read from the file system at each call, as the item may change under the dialog.
    quint32 attributes() const;
    bool isFolder() const { return attributes() & ItemAttr::Folder; }
    // Empty for a form this desktop has no name for.
    QString displayName(quint32 form) const;
    // The folder holding the item; none for the root.
    std::shared_ptr<ShellItem> parent() const;
    // A name shown in place of the item's own (navigation places under an alias).
    void setTemporaryDisplayName(const QString& name) { m_alias = name; }

private:
    explicit ShellItem(QString path) : m_path(std::move(path)) {}
    QString m_path;
    QString m_alias;
};

using ShellItemArray = std::vector<std::shared_ptr<ShellItem>>;

// What a shell call hands back through an out-parameter: an item, an array of items, a stream
// opened on an item, or the item as a data object (a list of file addresses).
using ShellObject = std::variant<std::monostate, std::shared_ptr<ShellItem>, std::shared_ptr<ShellItemArray>,
                                 std::shared_ptr<QIODevice>, std::shared_ptr<QMimeData>>;

} // namespace ui
