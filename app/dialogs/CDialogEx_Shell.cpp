// Shell items, the view of the live dialog, the root folder and the navigation places.
#include "dialogs/CDialogEx.h"

#include "ui/widgets/ItemDialog.h"
#include "ui/desktop/KnownFolders.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QUuid>

namespace {

// Gives null when the object holds another type or nothing at all, so callers need just one test.
std::shared_ptr<ui::ShellItem> itemOf(const ui::ShellObject& o)
{
    const auto* p = std::get_if<std::shared_ptr<ui::ShellItem>>(&o);
    return p ? *p : nullptr;
}

std::shared_ptr<ui::ShellItemArray> arrayOf(const ui::ShellObject& o)
{
    const auto* p = std::get_if<std::shared_ptr<ui::ShellItemArray>>(&o);
    return p ? *p : nullptr;
}

} // namespace

// Resolves a folder value to an item: an item is passed through, and text is taken as a path. A
// braced class ID has 38 characters, 36 for the ID and two braces, and gives null like empty text
// does.
std::shared_ptr<ui::ShellItem> CDialogEx::shellItemFromValue(const FolderValue& value) const
{
    if (value.item)
        return value.item;
    if (value.value.isText()) {
        const QString text = value.value.toText();
        // A namespace class names no item on this desktop; a path names one when it exists.
        if (text.isEmpty() || text.startsWith(QLatin1String("::{"))
            || (text.size() == 38 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))))
            return {};
        return ui::ShellItem::fromPath(text);
    }
    // No number is ever an address.
    return {};
}

// The item must not be null. The attributes are filled in even when the requested name is empty
// and the absolute parsing name is returned instead.
QString CDialogEx::itemDisplayName(const std::shared_ptr<ui::ShellItem>& item, quint32 form, quint32* attributes) const
{
    if (attributes)
        *attributes = item->attributes();
    const QString name = item->displayName(form);
    if (!name.isEmpty())
        return name;
    return item->displayName(ui::NameForm::DesktopAbsoluteParsing);
}

// The view is handed out only while the dialog shows; the caller must expect null at other times.
QAbstractItemView* CDialogEx::IFileDialog_IFolderView2() const
{
    return (m_state & sfShowing) && m_active ? m_active->folderView() : nullptr;
}

// Returns 0 when there is no view, and IconSizePixels then keeps the caller's value.
int CDialogEx::IFileDialog_GetViewMode(int& IconSizePixels) const
{
    if (!(m_state & sfShowing) || !m_active || !m_active->folderView())
        return 0;
    return m_active->viewMode(IconSizePixels);
}

// Accepts -1 for either argument, but refuses mode 0 and anything lower than -1.
bool CDialogEx::IFileDialog_SetViewMode(int Mode, int IconSizePixels)
{
    if (!(m_state & sfShowing) || !m_active || IconSizePixels < -1 || Mode == 0 || Mode < -1)
        return false;
    if (!m_active->folderView())
        return false;
    if (Version() < 7 && Mode == 8)
        Mode = 4; // no content view before the second dialog generation
    // Only the low four bits are passed on, so a mode of -1 arrives as 15.
    m_active->setViewMode(Mode & 0xF, IconSizePixels);
    return true;
}

QWidget* CDialogEx::IFileDialog_GetHwnd() const
{
    return m_active ? m_active->window() : nullptr;
}

std::shared_ptr<ui::ShellItem> CDialogEx::IFileDialog_GetCurrentFolder() const
{
    return m_active ? m_active->folder() : nullptr;
}

// Count is left untouched if the dialog is not showing; past that check it is 0 until something is
// found.
ui::ShellObject CDialogEx::IFileDialog_GetCurrentSelection(bool WantArrayOfItems, int& Count) const
{
    if (!(m_state & sfShowing) || !m_active)
        return {};
    Count = 0;
    // An open dialog can hold several selected items, so the array may have any size; an empty
    // array is still returned as an object, with Count 0.
    if (WantArrayOfItems && m_active->kind() == ui::ItemDialog::Kind::Open) {
        auto array = std::make_shared<ui::ShellItemArray>(m_active->selectedItems());
        Count = int(array->size());
        return array;
    }
    auto item = m_active->currentSelection();
    if (!item)
        return {};
    Count = 1;
    if (!WantArrayOfItems)
        return item;
    // Other kinds of dialog have one current item, which is wrapped so that the caller gets the
    // array it asked for.
    return std::make_shared<ui::ShellItemArray>(ui::ShellItemArray{item});
}

// The result depends on the action: 0 returns the attribute bits, while the others return 1 or 0
// and put their object into pInterfaceVarPtr, which they require. On failure that target is not
// written.
qint64 CDialogEx::IShellItem_Action(const ui::ShellObject& oShellItem, int Action, ui::ShellObject* pInterfaceVarPtr) const
{
    if (std::holds_alternative<std::monostate>(oShellItem) || (Action != 0 && !pInterfaceVarPtr))
        return 0;
    const auto item = itemOf(oShellItem);
    if (!item)
        return 0;
    switch (Action) {
    case 0:
        return item->attributes();
    case 1: {
        auto parent = item->parent();
        if (!parent)
            return false;
        *pInterfaceVarPtr = parent;
        return true;
    }
    case 2: {
        auto file = std::make_shared<QFile>(item->path());
        // The attribute is tested first, so an item without a stream is never opened. On success
        // the file is handed over open and closes when its last owner lets go.
        if (!(item->attributes() & ui::ItemAttr::Stream) || !file->open(QIODevice::ReadOnly))
            return false;
        *pInterfaceVarPtr = std::shared_ptr<QIODevice>(file);
        return true;
    }
    case 3:
        return false; // items have no storage on this desktop
    case 4: {
        auto data = std::make_shared<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(item->path())});
        *pInterfaceVarPtr = data;
        return true;
    }
    default:
        return 0;
    }
}

QString CDialogEx::IShellItem_GetDisplayName(const ui::ShellObject& oShellItem, quint32 DisplayFormat,
                                            bool FallBackToAbsoluteParsing, bool PreferSysPathOverAbsolute) const
{
    const auto item = itemOf(oShellItem);
    if (!item)
        return {};
    // This combination falls back to the absolute parsing name even if FallBackToAbsoluteParsing
    // is false, because itemDisplayName does so itself.
    if (PreferSysPathOverAbsolute && DisplayFormat == ui::NameForm::FileSysPath)
        return itemDisplayName(item, DisplayFormat, nullptr);
    QString name = item->displayName(DisplayFormat);
    if (name.isEmpty() && FallBackToAbsoluteParsing)
        name = item->displayName(ui::NameForm::DesktopAbsoluteParsing);
    return name;
}

// Action 0 returns the size and action 1 fetches one element. A result of 0 can therefore mean an
// empty array, a bad index or an object that is no array.
qint64 CDialogEx::IShellItemArray_Action(const ui::ShellObject& oShellItemArray, int Action, int ArrayIndex,
                                        ui::ShellObject* pInterfaceVarPtr) const
{
    const auto array = arrayOf(oShellItemArray);
    if (!array)
        return 0;
    if (Action == 0)
        return qint64(array->size());
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (Action == 1 && pInterfaceVarPtr && ArrayIndex >= 0) {
        if (size_t(ArrayIndex) >= array->size())
            return 0;
        *pInterfaceVarPtr = (*array)[size_t(ArrayIndex)];
        return true;
    }
    return 0;
}

// An item takes priority over a stored value, whose text is returned as it was set.
QString CDialogEx::RootFolder() const
{
    if (m_rootFolder.item)
        return m_rootFolder.item->path();
    return m_rootFolder.value.toText();
}

bool CDialogEx::SetRootFolder(const FolderValue& RootFolder)
{
    // Refused while one of these state bits is set; the previous root folder then stays.
    if (m_state & 0x8F000000)
        return false;
    // The old root is cleared first, so a value rejected below leaves the dialog without a root
    // folder.
    m_rootFolder = FolderValue();
    if (RootFolder.item) {
        m_rootFolder = RootFolder;
        return true;
    }
    const Variant& v = RootFolder.value;
    bool isNumber = false;
    const QString fromNumber = folderPathFromNumber(v, isNumber);
    if (isNumber) {
        if (!fromNumber.isEmpty())
            m_rootFolder = FolderValue(fromNumber);
        return !m_rootFolder.missing();
    }
    if (!v.isText())
        return false;
    const QString text = v.toText();
    // The order of these tests matters: a leading slash or ~/ marks a system path, and only other
    // texts get their slashes turned, as in "a/b" to "a\b".
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("~/"))) {
        m_rootFolder = FolderValue(text); // a path of this system, as it is
    } else if (text.contains(QLatin1Char('/'))) {
        m_rootFolder = FolderValue(QString(text).replace(QLatin1Char('/'), QLatin1Char('\\')));
    } else if (text.contains(QLatin1Char('\\'))) {
        m_rootFolder = FolderValue(text);
    } else if (text.contains(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
        // "::" plus a braced ID makes 2 + 38 = 40 characters. A bare ID of 38 is first looked up
        // as a known folder and gets the "::" prefix only if no path is found.
        if (text.startsWith(QLatin1String("::{")) && text.size() == 40) {
            m_rootFolder = FolderValue(text);
        } else if (text.size() == 38) {
            const QString path = knownFolderFromText(text);
            m_rootFolder = FolderValue(path.isEmpty() ? QStringLiteral("::") + text : path);
        }
    }
    return !m_rootFolder.missing();
}

// Replaces the whole list of places. Entries that are missing, unresolved or not folders are
// skipped, and the call fails only if none is left; the old list is gone by then.
bool CDialogEx::SetNavFolders(bool AtPanelTop, const QList<FolderValue>& Folders)
{
    if ((m_state & sfShowing) || Folders.isEmpty() || Version() <= 5)
        return false;
    m_navPlaces.clear();
    for (const FolderValue& f : Folders) {
        if (f.missing())
            continue;
        std::shared_ptr<ui::ShellItem> item;
        if (f.item) {
            item = f.item;
        } else {
            bool isNumber = false;
            const QString fromNumber = folderPathFromNumber(f.value, isNumber);
            if (isNumber) {
                item = fromNumber.isEmpty() ? nullptr : ui::ShellItem::fromPath(fromNumber);
            } else if (f.value.isText()) {
                const QString text = f.value.toText();
                if (text.startsWith(QLatin1Char('{'))) {
                    // Text that starts with a brace must parse as a UUID and name a known folder;
                    // it is not tried as a path.
                    const QString path = QUuid::fromString(text).isNull() ? QString() : knownFolderFromText(text);
                    item = path.isEmpty() ? nullptr : ui::ShellItem::fromPath(path);
                } else {
                    item = shellItemFromValue(f);
                }
            }
        }
        if (item && (item->attributes() & ui::ItemAttr::Folder))
            m_navPlaces.push_back(item);
    }
    if (m_navPlaces.empty())
        return false;
    // The panel position changes only together with a usable list, so a failed call keeps the
    // earlier setting.
    m_state = AtPanelTop ? (m_state | sfNavAtTop) : (m_state & ~quint32(sfNavAtTop));
    return true;
}

// Takes a flat list of folder and alias in turn. Each folder goes through SetNavFolders on its own
// to reuse its checks, which also sets the panel position.
bool CDialogEx::SetNavFoldersEx(bool AtPanelTop, const QList<FolderValue>& FoldersAndAliases)
{
    if ((m_state & sfShowing) || FoldersAndAliases.isEmpty() || Version() <= 5)
        return false;
    ui::ShellItemArray places;
    // Three entries give two places: 0 with alias 1, and 2 without an alias. A skipped folder
    // takes its alias with it, so the pairs stay aligned.
    for (qsizetype i = 0; i < FoldersAndAliases.size(); i += 2) {
        const FolderValue& folder = FoldersAndAliases[i];
        if (folder.missing() || !SetNavFolders(AtPanelTop, {folder}))
            continue;
        // SetNavFolders has just rebuilt m_navPlaces with this one folder, so the front entry is
        // the place wanted. The next round clears it, hence the separate list.
        const auto item = m_navPlaces.front();
        // The name is set on the shared item, so if the caller passed an item, that same object
        // carries the alias.
        if (i + 1 < FoldersAndAliases.size() && !FoldersAndAliases[i + 1].missing())
            item->setTemporaryDisplayName(FoldersAndAliases[i + 1].value.toText());
        places.push_back(item);
    }
    // Also needed after a failure, because the last call may have left m_navPlaces empty although
    // earlier folders were accepted.
    m_navPlaces = places;
    return !m_navPlaces.empty();
}
