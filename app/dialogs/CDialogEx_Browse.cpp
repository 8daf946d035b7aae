// Folder browsing: a folder chooser over the desktop's file dialog, raising the browser events.
#include "dialogs/CDialogEx.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QShowEvent>

namespace {

// The folder chooser: a typed name that is no folder is refused, or handed to the caller first.
class BrowseWindow : public QFileDialog {
public:
    // refuse is called with the typed text when it names no folder. Its result means "close the
    // window", not "refuse the name": false keeps the chooser open. It must not be empty, as
    // accept calls it unchecked.
    BrowseWindow(QWidget* owner, std::function<bool(const QString&)> refuse)
        : QFileDialog(owner), m_refuse(std::move(refuse))
    {
        // The class has no Q_OBJECT, so Qt could otherwise use the platform's own dialog, which
        // has no child widgets to find and does not go through accept below.
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::ShowDirsOnly, true);
        setFileMode(QFileDialog::Directory);
        setAcceptMode(QFileDialog::AcceptOpen);
    }
    std::function<void()> onShown;
    bool closedByCaller = false;

    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text().trimmed() : QString();
        // An empty field means the folder being shown. In /srv, typing "data" gives /srv/data,
        // while an absolute "/tmp" stays as it is.
        const QString path = typed.isEmpty() ? directory().absolutePath() : directory().absoluteFilePath(typed);
        // Also turns down existing files, which matters when the 0x80 flag lets files appear in
        // the list.
        if (!QFileInfo(path).isDir()) {
            if (m_refuse(typed)) {
                closedByCaller = true;
                QFileDialog::done(Rejected);
            }
            return;
        }
        // Stored before done, because the show reads it once exec has returned.
        m_chosen = QDir::cleanPath(path);
        QFileDialog::done(Accepted);
    }
    QString chosen() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* e) override
    {
        QFileDialog::showEvent(e);
        // Spontaneous show events come from the window system, for instance after a restore, and
        // do not count as the first show.
        if (onShown && !e->spontaneous()) {
            // Emptied before the call, so a further show event cannot run it twice. The explicit
            // null is needed since a moved-from std::function has an unspecified content.
            auto once = std::move(onShown);
            onShown = nullptr;
            once();
        }
    }

private:
    std::function<bool(const QString&)> m_refuse;
    QString m_chosen;
};

// Clears bits 16, 17 and 24 to 31, the marks of one show, and keeps version and switches:
// 0x0303008A becomes 0x8A.
constexpr quint32 kShowEndMask = 0x00FCFFFF;

} // namespace

bool CDialogEx::ShowBrowseForFolder(QWidget* ParentHwnd, const QString& BrowserHint, bool ReturnFriendlyPath,
                                    int WantEvents, int* RtnFolderIconIndex, ui::ShellObject* pRtnIUnknownVarPtr)
{
    Q_UNUSED(ReturnFriendlyPath); // both forms are the plain path on this desktop
    if (Version() == 0)
        raiseDialogError(NotCreatedError, 2);
    if (m_active)
        return false;
    m_state |= sfBrowsing;
    qint32 flags = m_browse.ulFlags;
    // Flags of 0 become 0x40 and 0x8000 becomes 0x8040. The next step turns 0x80 into 0x40D0,
    // which includes the 0x10 that shows the edit box.
    if (flags == 0 || (flags & 0x8000))
        flags |= 0x40;
    if (flags & 0x80)
        flags |= 0x4050;
    m_browse.ulFlags = flags;
    if (WantEvents)
        m_state |= quint32(WantEvents & 3) << 16;
    const bool events = m_state & (sfWantDialogEvents | sfWantControlEvents);
    m_browse.hwndOwner = ParentHwnd;
    m_browse.lpszTitle = BrowserHint;
    m_browse.iImage = 0;
    if (!m_file.lpstrInitialDir.isEmpty())
        m_state |= sfBrowseSelectPending;

    BrowseWindow window(ParentHwnd, [this, events](const QString& typed) {
        bool close = false;
        if (events)
            emit DialogBrowseFoldersValidateFailed(typed, close);
        return close;
    });
    window.setWindowTitle(m_file.lpstrTitle.isEmpty() ? BrowserHint : m_file.lpstrTitle);
    if (flags & 0x80)
        window.setOption(QFileDialog::ShowDirsOnly, false);
    // Without the edit-box flag no name can be typed: the folder is picked from the list.
    const bool editBox = flags & 0x10;
    // These are the object names Qt gives the parts of its own dialog; a part that is not found is
    // skipped.
    for (const char* name : {"fileNameEdit", "fileNameLabel"})
        if (auto* part = window.findChild<QWidget*>(QLatin1String(name)))
            part->setVisible(editBox);
    // Cleaning drops a trailing slash, so /srv/data/ opens /srv with /srv/data selected.
    const QString init = QDir::cleanPath(m_file.lpstrInitialDir);
    if (m_state & sfBrowseSelectPending) {
        // The initial folder is shown selected in its parent.
        QDir parent(init);
        parent.cdUp();
        window.setDirectory(parent);
        window.selectFile(init);
    }
    window.onShown = [this, &window, events] {
        if (events)
            emit DialogBrowseFoldersInit(&window);
        m_browse.lParam = &window;
        m_state |= sfBrowseWindow;
    };
    // Connected after the preselection, so a change signalled during selectFile does not reach the
    // caller.
    QObject::connect(&window, &QFileDialog::currentChanged, &window, [this, events](const QString& path) {
        m_state &= ~quint32(sfBrowseSelectPending);
        if (events) {
            std::shared_ptr<ui::ShellItem> item = ui::ShellItem::fromPath(path);
            emit DialogBrowseFoldersOnSelectionChanged(item);
        }
    });
    const bool chosen = window.exec() == QDialog::Accepted && !window.chosen().isEmpty();
    m_browse.lParam = nullptr;
    qint32 err = 0;
    if (chosen) {
        m_file.lpstrFile = window.chosen();
        m_file.nFileOffset = int(m_file.lpstrFile.size());
        if (pRtnIUnknownVarPtr)
            *pRtnIUnknownVarPtr = ui::ShellItem::fromPath(window.chosen());
    } else {
        // A cancel wipes the earlier name as well, but leaves the caller's item variable
        // untouched.
        m_file.lpstrFile.clear();
        m_file.nFileOffset = 0;
        err = CancelledError;
    }
    if (RtnFolderIconIndex)
        *RtnFolderIconIndex = 0;
    // Done before the possible raise, which does not return; otherwise the show's bits would stay
    // set. sfCancelError survives the mask, so the test below still works.
    m_state &= kShowEndMask;
    m_lastError = err;
    if (err && CancelError())
        raiseDialogError(err, 2);
    return chosen;
}
