/*
 * Runs a Qt file dialog for opening or saving, with the caller's own controls in a panel below it,
 * and turns what the user does into calls to one listener. The dialog is set up first, then show()
 * runs it once and blocks; while it is up, adding controls or items is refused, but states, labels
 * and selections can still change. Pressing OK goes through the window's accept() and then done(),
 * where the listener can refuse at several points. results() reads the chosen names back from the
 * window, and close() ends the dialog past those questions with a code of its own.
 */
#include "ui/widgets/ItemDialog.h"
#include "ui/desktop/QtTexts.h"
#include "runtime/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <QUrl>

namespace ui {

namespace {

// The last folder of each client, for this run of the program.
std::map<QUuid, QString>& lastFolders()
{
    // Made on the first call and shared by all dialogs. show() reads and writes it, and
    // clearClientData() removes one entry.
    static std::map<QUuid, QString> folders;
    return folders;
}

// True when path is root itself or lies below it. Both are cleaned first, so "/data/x/../y" is
// compared as "/data/y". Only the text is compared; links are not resolved.
bool inside(const QString& path, const QString& root)
{
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    // The slash keeps a sibling with the same beginning out: with root "/data/a", "/data/a/b" is
    // inside and "/data/ab" is not. A root that already ends in a slash, such as "/", gets no
    // second one, else "//" would match nothing below it.
    return p == r || p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

const QLocale& italian()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

// The dialog's file list in Italian: the file system model writes sizes and dates in the
// machine's locale and its types in English.
class ItalianFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The cast gives null when the source is another kind of model; the data then passes
        // through unchanged, as do the name column and every role but the displayed text.
        // selectedItems() relies on column 0 still holding the plain file name.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : italian().formattedDataSize(info.size());
        case 2:
            if (info.isDir())
                return QFileDialog::tr("Folder");
            // suffix() is the part after the last dot, so "a.tar.gz" fills the pattern with "gz";
            // a name without a suffix gets the plain word for a file.
            return info.suffix().isEmpty() ? QFileDialog::tr("File") : QFileDialog::tr("%1 File").arg(info.suffix());
        case 3:
            return italian().toString(files->lastModified(source), QStringLiteral("dd/MM/yyyy HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Where a dialog with no folder of its own and no last folder opens: the user's documents,
// else the home folder.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents path can be reported for a folder that was not made yet, so it has to exist as a
    // folder before it is used.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

// The dialog window: it asks its owner before it closes with success and announces itself.
class ItemDialog::Window : public QFileDialog {
public:
    explicit Window(ItemDialog& owner) : m_owner(owner) {}

    // The chosen files. A save takes one name: the name box would split a name holding quotes
    // into several, so such a name is taken whole.
    QStringList chosenFiles() const
    {
        // Set by acceptWhole(), and then the answer for results() too, both while the listener is
        // asked in done() and after the dialog has closed.
        if (!m_whole.isEmpty())
            return {m_whole};
        if (m_owner.m_kind != Kind::Save)
            return selectedFiles();
        auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = box ? box->text() : QString();
        if (!typed.contains(QLatin1Char('"')))
            return selectedFiles();
        // A relative name is resolved against the folder shown, an absolute one stands as typed.
        // With the suffix "txt", the name a"b typed in /data gives /data/a"b.txt, while a"b.c
        // keeps its own ending and an existing folder gets no suffix.
        const QFileInfo info(directory(), typed);
        QString path = info.absoluteFilePath();
        if (!defaultSuffix().isEmpty() && !info.isDir() && !info.fileName().contains(QLatin1Char('.')))
            path += QLatin1Char('.') + defaultSuffix();
        return {path};
    }

    // Asks in a fixed order: the listener's onOkClick(), the check of the target folder, the
    // listener's onOverwrite(), then the dialog's own question about replacing. A plain return at
    // any step leaves the dialog open. The last question, onFileOk(), comes in done(), which a
    // successful accept leads to.
    void accept() override
    {
        // A name taken whole by an earlier accept that was then refused must not answer for this
        // one: chosenFiles() would return it instead of what the box holds now.
        m_whole.clear();
        if (m_owner.m_events && !m_owner.m_closing && m_owner.m_events->onOkClick())
            return;
        const QStringList files = chosenFiles();
        // The checks below concern a single name to be written. Opening, and a save with no name,
        // are left to QFileDialog, which has its own handling for them.
        if (m_owner.m_kind != Kind::Save || m_owner.m_closing || files.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo info(files.first());
        // A name in a folder that does not exist would end in nothing written and nothing said.
        if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
            rt::showBox({rt::BoxKind::Warning, windowTitle(),
                         QFileDialog::tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                             .arg(QDir::toNativeSeparators(info.absolutePath()))});
            return;
        }
        bool replaceAgreed = false;
        // The listener is asked only when the target is an existing file. A folder's name goes on,
        // as accepting it means entering it.
        if (m_owner.m_events && info.isFile()) {
            switch (m_owner.m_events->onOverwrite(ShellItem::fromPath(files.first()))) {
            case 1:
                replaceAgreed = true;
                break;
            case 2:
                return;
            // Any other answer, 0 among them, leaves replaceAgreed false, so the usual question
            // follows if the overwrite prompt option is on.
            default:
                break;
            }
        }
        // The two lists differ when chosenFiles() took a name with quotes as one while QFileDialog
        // reads it in its own way. QFileDialog::accept() would go by its own reading, so this case
        // takes a separate path.
        if (files != selectedFiles()) {
            acceptWhole(info, replaceAgreed);
            return;
        }
        // The listener's consent holds for this one accept. The option is put back afterwards
        // because done() may still refuse and leave the dialog open, and the next name must be
        // asked about again.
        const bool wasSet = testOption(DontConfirmOverwrite);
        if (replaceAgreed)
            setOption(DontConfirmOverwrite, true);
        QFileDialog::accept();
        setOption(DontConfirmOverwrite, wasSet);
    }

    void done(int r) override
    {
        // Last chance for the listener to keep the dialog open: without the call to the base class
        // the modal loop goes on. Cancelling is not asked about, and neither is an end through
        // close(), which sets m_closing first.
        if (r == Accepted && !m_owner.m_closing && !m_owner.fileOk())
            return;
        QFileDialog::done(r);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        // The base class goes first so that the window is laid out before its widths are measured.
        // The two flags below keep a later show event, such as after hiding and showing again,
        // from widening or announcing twice.
        QFileDialog::showEvent(e);
        if (!m_widened) {
            m_widened = true;
            widenToShowColumns();
        }
        if (!m_announced && m_owner.m_events) {
            m_announced = true;
            m_owner.m_events->onTypeChange();
        }
    }

private:
    // The file list's column titles are whole when the dialog opens: the dialog grows by what the
    // list lacks, as far as the screen allows.
    void widenToShowColumns()
    {
        auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
        // The tree view is the detail view; in list mode it is hidden and there are no column
        // titles to make room for.
        if (!list || !list->isVisible())
            return;
        // With columns 600 wide in a viewport of 450, 150 is lacking, and a dialog 800 wide is to
        // become 950. Zero or less means that the columns already fit.
        const int lacking = list->header()->length() - list->viewport()->width();
        if (lacking <= 0)
            return;
        int w = width() + lacking;
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            // The screen area has to hold the window frame as well, while resize() counts without
            // it. On an area 900 wide with a frame of 10, the wanted 950 becomes 890.
            const int frame = frameGeometry().width() - width();
            w = std::min(w, area.width() - frame);
            // The dialog is not made narrower here, even when it is already wider than the screen
            // leaves room for.
            resize(std::max(w, width()), height());
            const QRect f = frameGeometry();
            // Growing goes to the right, so a dialog that now passes the right edge is moved left
            // by the excess, but not beyond the left edge of the area.
            if (f.right() > area.right())
                move(std::max(area.left(), pos().x() - (f.right() - area.right())), pos().y());
            return;
        }
        resize(w, height());
    }

    // What the file dialog does with a name to save, for a name it would split.
    void acceptWhole(const QFileInfo& info, bool replaceAgreed)
    {
        // As with a plain name, accepting a folder enters it and the dialog stays open.
        if (info.isDir()) {
            setDirectory(info.absoluteFilePath());
            return;
        }
        if (info.exists() && !replaceAgreed && !testOption(DontConfirmOverwrite)) {
            const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName());
            if (rt::showBox({rt::BoxKind::Question, windowTitle(), question}) != rt::BoxAnswer::Yes)
                return;
        }
        // Set before accept(), since that leads to done() and onFileOk(), where the listener may
        // already ask for results(). QDialog::accept() is called directly because QFileDialog's
        // own would read the name box again and split the name.
        m_whole = info.absoluteFilePath();
        QDialog::accept();
    }

    ItemDialog& m_owner;
    bool m_announced = false;
    bool m_widened = false;
    QString m_whole; // the name taken whole by the last accept
};

// What the dialog keeps for one control number. widget is null for the drop-down of the OK button,
// which has just a menu; radios belongs to a radio list, and menu and actions to a menu or
// drop-down. The widgets and menus are owned by their Qt parents, not by this struct.
struct ItemDialog::Control {
    enum Kind { Group, Check, Combo, Radio, Menu, Push, Text, Separator, Edit, DropDown } kind = Group;
    QWidget* widget = nullptr;
    QButtonGroup* radios = nullptr;
    QMenu* menu = nullptr;
    // Item numbers in the order they were added. They are unique within a control, and the item
    // methods look here first, so that later lookups by number find something.
    std::vector<int> items;
    std::map<int, QAction*> actions;
    // Chosen item of the drop-down, -1 while it has no items. Combo boxes and radio lists keep
    // their choice in the widget itself.
    int selected = -1;
};

namespace {
std::unique_ptr<ItemDialog::Control> newControl(ItemDialog::Control::Kind kind)
{
    auto c = std::make_unique<ItemDialog::Control>();
    c->kind = kind;
    return c;
}
} // namespace

std::unique_ptr<ItemDialog> ItemDialog::create(Kind kind)
{
    // Widgets need a QApplication; a plain QCoreApplication, or none at all, gives an empty
    // pointer instead of a dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    installItalianQtTexts(); // before the dialog makes its texts
    return std::unique_ptr<ItemDialog>(new ItemDialog(kind));
}

ItemDialog::ItemDialog(Kind kind) : m_kind(kind), m_window(std::make_unique<Window>(*this))
{
    QFileDialog* d = m_window.get();
    // Needed for much of what follows: the proxy model, the added panel and the lookups by object
    // name ("treeView", "fileNameEdit", "buttonBox" and others) work on the widgets of Qt's own
    // dialog, which a native one would not show.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setOption(QFileDialog::HideNameFilterDetails, true);
    d->setAcceptMode(kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setWindowTitle(kind == Kind::Save ? QFileDialog::tr("Save As") : QFileDialog::tr("Open"));
    d->setLocale(italian());
    d->setProxyModel(new ItalianFileList(d));
    // The list's columns are sized for English titles: each is made as wide as its title needs.
    if (auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* h = list->header();
        for (int i = 0; i < h->count(); ++i)
            h->resizeSection(i, std::max(h->sectionSize(i), h->sectionSizeHint(i)));
    }
    // Starting options until setOptions() replaces them: a save asks before overwriting.
    m_options = kind == Kind::Save ? DialogOpt::OverwritePrompt : DialogOpt::FileMustExist;
    applyMode();

    m_panel = new QWidget(d);
    m_panel->setObjectName(QStringLiteral("customControls"));
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    // A new row below those the dialog already has, across its full width.
    if (auto* grid = qobject_cast<QGridLayout*>(d->layout()))
        grid->addWidget(m_panel, grid->rowCount(), 0, 1, grid->columnCount());
    // An empty panel would still take up room; show() makes it visible if controls were added.
    m_panel->hide();

    QObject::connect(d, &QFileDialog::filterSelected, d, [this] {
        if (m_events)
            m_events->onTypeChange();
    });
    QObject::connect(d, &QFileDialog::currentChanged, d, [this] {
        if (m_events)
            m_events->onSelectionChange();
    });
    // The listener hears of a folder only when it lies inside the navigation root. A folder
    // outside is left again without onFolderChange() being called for it.
    QObject::connect(d, &QFileDialog::directoryEntered, d, [this](const QString& dir) {
        if (m_root && !inside(dir, m_root->path())) {
            // Back inside the root, once the dialog is done entering the folder.
            QTimer::singleShot(0, m_window.get(), [this] { m_window->setDirectory(m_root->path()); });
            return;
        }
        if (m_events)
            m_events->onFolderChange();
    });
}

ItemDialog::~ItemDialog() = default;

// Brings the window in line with m_kind and m_options. The order of the tests decides between
// options set together: a save takes any single name whatever the options say, and picking folders
// goes before multiple selection.
void ItemDialog::applyMode()
{
    QFileDialog* d = m_window.get();
    if (m_kind == Kind::Save)
        d->setFileMode(QFileDialog::AnyFile);
    else if (m_options & DialogOpt::PickFolders)
        d->setFileMode(QFileDialog::Directory);
    else if (m_options & DialogOpt::AllowMultiSelect)
        d->setFileMode(QFileDialog::ExistingFiles);
    else
        d->setFileMode(QFileDialog::ExistingFile);
    // Qt's option is the reverse of ours: it is set when the prompt bit is missing. accept()
    // changes it for a moment and puts it back.
    d->setOption(QFileDialog::DontConfirmOverwrite, !(m_options & DialogOpt::OverwritePrompt));
    // AllDirs lists folders even when their names do not match the chosen file type, so the user
    // can still walk through them.
    QDir::Filters f = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs;
    if (m_options & DialogOpt::ForceShowHidden)
        f |= QDir::Hidden;
    d->setFilter(f);
}

void ItemDialog::setOptions(quint32 options)
{
    // Replaces the whole set of bits; a caller who wants to add one has to start from options().
    m_options = options;
    applyMode();
}

// Turns each type into Qt's form: "Text" with "*.txt; *.md" becomes "Text (*.txt *.md)". Empty
// parts between semicolons are dropped and blanks around a pattern are cut. With no types the
// dialog gets one filter that matches every name.
void ItemDialog::setFileTypes(const QList<QPair<QString, QString>>& types)
{
    m_types = types;
    m_filters.clear();
    for (const auto& [description, patterns] : types) {
        QStringList list;
        for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // "*.*" names every file, with or without a dot.
            list << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        m_filters << description + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    m_window->setNameFilters(m_filters.isEmpty() ? QStringList{QStringLiteral("(*)")} : m_filters);
    // The new list has lost the earlier choice, so the remembered index is applied again. This
    // lets a caller set the index before or after the types.
    setFileTypeIndex(m_typeIndex);
}

void ItemDialog::setFileTypeIndex(int oneBased)
{
    // Kept even when it is out of range now, as setFileTypes() may bring a list it fits. Until
    // then the first type is selected: with three types, 2 selects the second, and 0 or 4 the
    // first.
    m_typeIndex = oneBased;
    if (oneBased >= 1 && oneBased <= m_filters.size())
        m_window->selectNameFilter(m_filters[oneBased - 1]);
    else if (!m_filters.isEmpty())
        m_window->selectNameFilter(m_filters.first());
}

int ItemDialog::fileTypeIndex() const
{
    // The dialog then still holds the filter for all names, but that is not one of the caller's
    // types.
    if (m_filters.isEmpty())
        return 0;
    auto* combo = m_window->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // Read from the box, so it follows the user's choice and not just the index set by the caller.
    // A box with no current row, -1, gives 0.
    return combo ? combo->currentIndex() + 1 : 0;
}

void ItemDialog::setFolder(const std::shared_ptr<ShellItem>& folder)
{
    if (!folder || !folder->isFolder())
        return;
    // Besides moving the dialog there, this marks that it has a folder of its own, so show()
    // leaves the client's last folder alone.
    m_folder = folder;
    m_window->setDirectory(folder->path());
}

std::shared_ptr<ShellItem> ItemDialog::folder() const
{
    return ShellItem::fromPath(m_window->directory().absolutePath());
}

void ItemDialog::setFileName(const QString& name)
{
    m_window->selectFile(name);
}

QString ItemDialog::fileName() const
{
    auto* edit = m_window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
}

void ItemDialog::setTitle(const QString& title) { m_window->setWindowTitle(title); }
void ItemDialog::setOkButtonLabel(const QString& label) { m_window->setLabelText(QFileDialog::Accept, label); }
void ItemDialog::setCancelButtonLabel(const QString& label) { m_window->setLabelText(QFileDialog::Reject, label); }
void ItemDialog::setFileNameLabel(const QString& label) { m_window->setLabelText(QFileDialog::FileName, label); }

void ItemDialog::setDefaultExtension(const QString& ext)
{
    m_window->setDefaultSuffix(ext);
}

void ItemDialog::addPlace(const std::shared_ptr<ShellItem>& folder, bool atTop)
{
    if (!folder || !folder->isFolder())
        return;
    QList<QUrl> urls = m_window->sidebarUrls();
    const QUrl url = QUrl::fromLocalFile(folder->path());
    // A place already in the list is moved, not shown twice.
    urls.removeAll(url);
    if (atTop)
        urls.prepend(url);
    else
        urls.append(url);
    m_window->setSidebarUrls(urls);
    // The sidebar shows a place under the name the caller gave it.
    const QString alias = folder->displayName(NameForm::NormalDisplay);
    // The names go in after setSidebarUrls(), because the rows have to exist first. A row is found
    // by the URL that the sidebar's model holds under Qt::UserRole + 1.
    if (auto* side = m_window->findChild<QListView*>(QStringLiteral("sidebar")))
        if (auto* model = side->model())
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data(Qt::UserRole + 1).toUrl() == url)
                    model->setData(model->index(r, 0), alias, Qt::DisplayRole);
}

void ItemDialog::setNavigationRoot(const std::shared_ptr<ShellItem>& root)
{
    // Null or something other than a folder leaves the earlier root as it is.
    if (root && root->isFolder())
        m_root = root;
}

void ItemDialog::setClientGuid(const QUuid& guid) { m_client = guid; }

void ItemDialog::clearClientData(const QUuid& guid) { lastFolders().erase(guid); }

// Runs the dialog and blocks until it ends. One object can be shown once: a second call, also one
// made while the dialog is up, returns Unexpected.
qint32 ItemDialog::show(QWidget* owner)
{
    if (m_shown)
        return DialogResult::Unexpected;
    m_shown = true;
    QFileDialog* d = m_window.get();
    if (owner) {
        // setParent() with the parent alone would clear the window flags and put the dialog inside
        // its owner as a child; handing the flags over keeps it a window.
        d->setParent(owner, d->windowFlags());
        d->setWindowModality(Qt::WindowModal);
    } else {
        d->setWindowModality(Qt::ApplicationModal);
    }
    if (!m_folder) {
        // Without a folder of its own a dialog opens where this client last closed one, else in
        // the user's documents.
        const auto it = lastFolders().find(m_client);
        // The remembered folder may have been deleted since, so it is checked before use.
        const bool known = it != lastFolders().end() && QFileInfo(it->second).isDir();
        d->setDirectory(known ? it->second : startFolder());
    }
    // Comes after the folder is settled, so the root wins over the caller's folder as well as over
    // the remembered one.
    if (m_root && !inside(d->directory().absolutePath(), m_root->path()))
        d->setDirectory(m_root->path());
    m_panel->setVisible(!m_controls.empty());
    // The dialog makes its buttons anew as it is set up: the drop-down goes on the last one.
    if (m_hasDropDown)
        if (QPushButton* ok = acceptButton())
            ok->setMenu(find(m_dropDown)->menu);

    // Up for just as long as exec() runs. close() works only in that time, and the methods that
    // add controls or items refuse.
    m_showing = true;
    const int r = d->exec();
    m_showing = false;
    // An end through close() returns the caller's code as it is and does not change the client's
    // last folder.
    if (m_closing)
        return m_closeCode;
    if (r != QDialog::Accepted)
        return DialogResult::Cancelled;
    lastFolders()[m_client] = d->directory().absolutePath();
    return DialogResult::Ok;
}

bool ItemDialog::close(qint32 code)
{
    if (!m_showing)
        return false;
    // Both fields are set before done(): it looks at m_closing to skip onFileOk(), and show()
    // returns m_closeCode once exec() comes back.
    m_closing = true;
    m_closeCode = code;
    m_window->done(code == DialogResult::Ok ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

bool ItemDialog::fileOk()
{
    return !m_events || m_events->onFileOk();
}

std::shared_ptr<ShellItem> ItemDialog::result() const
{
    const ShellItemArray all = results();
    return all.empty() ? nullptr : all.front();
}

// Goes by what the window counts as chosen, so a name with quotes typed into a save stays one
// item. Paths for which no item could be made are left out, so the list can be shorter than the
// names chosen.
ShellItemArray ItemDialog::results() const
{
    ShellItemArray out;
    for (const QString& f : m_window->chosenFiles()) {
        // A file to be saved need not exist yet; its folder does.
        auto item = m_kind == Kind::Save ? ShellItem::newFile(f) : ShellItem::fromPath(f);
        if (item)
            out.push_back(item);
    }
    return out;
}

std::shared_ptr<ShellItem> ItemDialog::currentSelection() const
{
    const ShellItemArray all = selectedItems();
    if (!all.empty())
        return all.front();
    // A name typed into a save dialog is its selection.
    const QString typed = fileName();
    if (m_kind == Kind::Save && !typed.isEmpty())
        return ShellItem::newFile(m_window->directory().absoluteFilePath(typed));
    return {};
}

ShellItemArray ItemDialog::selectedItems() const
{
    ShellItemArray out;
    const QAbstractItemView* view = folderView();
    if (!view || !view->selectionModel())
        return out;
    // Gives one index per selected row, in the name column; the name is joined to the folder shown
    // to get the path.
    for (const QModelIndex& i : view->selectionModel()->selectedRows()) {
        const QString name = i.data(Qt::DisplayRole).toString();
        if (auto item = ShellItem::fromPath(m_window->directory().absoluteFilePath(name)))
            out.push_back(item);
    }
    return out;
}

QFileDialog* ItemDialog::window() const { return m_window.get(); }

// The dialog has two views and shows one at a time; this returns the one for the current mode, so
// the pointer is out of date once the mode changes.
QAbstractItemView* ItemDialog::folderView() const
{
    if (m_window->viewMode() == QFileDialog::Detail)
        return m_window->findChild<QTreeView*>(QStringLiteral("treeView"));
    return m_window->findChild<QListView*>(QStringLiteral("listView"));
}

int ItemDialog::viewMode(int& iconSize) const
{
    const QAbstractItemView* view = folderView();
    iconSize = view ? view->iconSize().width() : 0;
    if (m_window->viewMode() == QFileDialog::Detail)
        return 4;
    // Qt knows just a list besides the details, so the finer mode set by the caller is remembered.
    // After setViewMode(1) this gives 1; if 4 was set and the user then switched to the list, or
    // nothing was set, it gives 3.
    return m_viewMode > 0 && m_viewMode != 4 ? m_viewMode : 3;
}

void ItemDialog::setViewMode(int mode, int iconSize)
{
    m_viewMode = mode;
    m_window->setViewMode(mode == 4 ? QFileDialog::Detail : QFileDialog::List);
    // After the mode change, so that folderView() returns the view now in use. A size of 0 or less
    // keeps the icons as they are.
    if (iconSize > 0)
        if (QAbstractItemView* view = folderView())
            view->setIconSize(QSize(iconSize, iconSize));
}

ItemDialog::Control* ItemDialog::find(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.get();
}

QWidget* ItemDialog::control(int id) const
{
    const Control* c = find(id);
    return c ? c->widget : nullptr;
}

// Common end of the methods that add a control with a widget. A number already in use is refused,
// and so is adding while the dialog is up. The widget goes into the open group if there is one,
// else into the panel, and the layout gives it its parent.
bool ItemDialog::addControl(int id, std::unique_ptr<Control> c)
{
    if (find(id) || m_showing)
        return false;
    if (c->widget) {
        c->widget->setObjectName(QStringLiteral("control%1").arg(id));
        (m_groupLayout ? m_groupLayout : m_panelLayout)->addWidget(c->widget);
    }
    m_controls.emplace(id, std::move(c));
    return true;
}

bool ItemDialog::startVisualGroup(int id, const QString& label)
{
    // Groups do not nest; the open one has to be ended first.
    if (m_groupLayout)
        return false;
    auto c = newControl(Control::Group);
    auto* box = new QGroupBox(label);
    auto* layout = new QHBoxLayout(box);
    c->widget = box;
    if (!addControl(id, std::move(c)))
        return false;
    // Set after addControl(), so that the box itself goes into the panel and only the controls
    // that follow go into the box.
    m_groupLayout = layout;
    return true;
}

bool ItemDialog::endVisualGroup()
{
    const bool open = m_groupLayout != nullptr;
    m_groupLayout = nullptr;
    return open;
}

bool ItemDialog::addCheckButton(int id, const QString& label, bool checked)
{
    auto c = newControl(Control::Check);
    auto* box = new QCheckBox(label);
    // Set before the signal is connected, so the starting state is not reported to the listener. A
    // later setCheckButtonState() that changes the state is reported.
    box->setChecked(checked);
    QObject::connect(box, &QCheckBox::toggled, box, [this, id](bool on) {
        if (m_events)
            m_events->onCheckButtonToggled(id, on);
    });
    c->widget = box;
    return addControl(id, std::move(c));
}

bool ItemDialog::addComboBox(int id)
{
    auto c = newControl(Control::Combo);
    auto* combo = new QComboBox;
    // activated comes from the user's choice and not from setCurrentIndex(), so
    // setSelectedControlItem() stays silent. The row is turned into the caller's number: with
    // items 10 and 20, row 1 reports 20.
    QObject::connect(combo, &QComboBox::activated, combo, [this, id, combo](int row) {
        if (m_events)
            m_events->onItemSelected(id, combo->itemData(row).toInt());
    });
    c->widget = combo;
    return addControl(id, std::move(c));
}

bool ItemDialog::addRadioButtonList(int id)
{
    auto c = newControl(Control::Radio);
    auto* box = new QWidget;
    new QVBoxLayout(box);
    box->layout()->setContentsMargins(0, 0, 0, 0);
    // The group uses the item numbers as button ids, so the signal hands over the caller's number
    // directly.
    c->radios = new QButtonGroup(box);
    QObject::connect(c->radios, &QButtonGroup::idClicked, box, [this, id](int item) {
        if (m_events)
            m_events->onItemSelected(id, item);
    });
    c->widget = box;
    return addControl(id, std::move(c));
}

bool ItemDialog::addMenu(int id, const QString& label)
{
    auto c = newControl(Control::Menu);
    auto* button = new QToolButton;
    button->setText(label);
    button->setPopupMode(QToolButton::InstantPopup);
    c->menu = new QMenu(button);
    button->setMenu(c->menu);
    // Comes before the menu opens, so the listener can still change the state of its items.
    QObject::connect(c->menu, &QMenu::aboutToShow, button, [this, id] {
        if (m_events)
            m_events->onControlActivating(id);
    });
    c->widget = button;
    return addControl(id, std::move(c));
}

bool ItemDialog::addPushButton(int id, const QString& label)
{
    auto c = newControl(Control::Push);
    auto* button = new QPushButton(label);
    // Push buttons in a dialog are auto-default, and Enter could then press this one instead of
    // OK.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this, id] {
        if (m_events)
            m_events->onButtonClicked(id);
    });
    c->widget = button;
    return addControl(id, std::move(c));
}

bool ItemDialog::addText(int id, const QString& text)
{
    auto c = newControl(Control::Text);
    c->widget = new QLabel(text);
    return addControl(id, std::move(c));
}

bool ItemDialog::addSeparator(int id)
{
    auto c = newControl(Control::Separator);
    auto* line = new QFrame;
    // A group lays its controls side by side and the panel stacks them, so the dividing line is
    // upright in a group and level in the panel.
    line->setFrameShape(m_groupLayout ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    c->widget = line;
    return addControl(id, std::move(c));
}

bool ItemDialog::addEditBox(int id, const QString& text)
{
    auto c = newControl(Control::Edit);
    c->widget = new QLineEdit(text);
    return addControl(id, std::move(c));
}

// Bypasses addControl(), as there is no widget to place, and therefore makes the same checks
// itself. One drop-down per dialog; show() hangs its menu on the OK button.
bool ItemDialog::enableOpenDropDown(int id)
{
    if (m_hasDropDown || find(id) || m_showing)
        return false;
    QPushButton* ok = acceptButton();
    if (!ok)
        return false;
    auto c = newControl(Control::DropDown);
    c->menu = new QMenu(m_window.get());
    QObject::connect(c->menu, &QMenu::aboutToShow, m_window.get(), [this, id] {
        if (m_events)
            m_events->onControlActivating(id);
    });
    m_controls.emplace(id, std::move(c));
    m_hasDropDown = true;
    m_dropDown = id;
    return true;
}

QPushButton* ItemDialog::acceptButton() const
{
    auto* box = m_window->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (box)
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                return qobject_cast<QPushButton*>(b);
    return nullptr;
}

void ItemDialog::dropDownChosen(int id, int item)
{
    Control* c = find(id);
    // Stored before the listener is called, so that getSelectedControlItem() already gives the new
    // item from within onItemSelected() and the questions that accept() asks.
    c->selected = item;
    if (m_events)
        m_events->onItemSelected(id, item);
    // Choosing an item of the OK button's drop-down is accepting the dialog with it.
    m_window->accept();
}

// Adds an item to a combo box, radio list, menu or drop-down. An unknown control, a number already
// used in it, another kind of control, or a dialog that is up gives false with nothing added.
bool ItemDialog::addControlItem(int id, int item, const QString& label)
{
    Control* c = find(id);
    if (!c || m_showing || std::find(c->items.begin(), c->items.end(), item) != c->items.end())
        return false;
    switch (c->kind) {
    case Control::Combo:
        // The number travels as the item's data, which is how findData() and currentData() get
        // back to it.
        static_cast<QComboBox*>(c->widget)->addItem(label, item);
        break;
    case Control::Radio: {
        auto* b = new QRadioButton(label);
        b->setObjectName(QStringLiteral("control%1_%2").arg(id).arg(item));
        c->widget->layout()->addWidget(b);
        c->radios->addButton(b, item);
        break;
    }
    case Control::Menu:
    case Control::DropDown: {
        QAction* a = c->menu->addAction(label);
        c->actions[item] = a;
        if (c->kind == Control::Menu)
            QObject::connect(a, &QAction::triggered, c->menu, [this, id, item] {
                if (m_events)
                    m_events->onItemSelected(id, item);
            });
        else
            QObject::connect(a, &QAction::triggered, c->menu, [this, id, item] { dropDownChosen(id, item); });
        // The first item is the choice until the user or the caller picks another: adding 7 and
        // then 9 leaves 7 selected.
        if (c->kind == Control::DropDown && c->selected < 0)
            c->selected = item;
        break;
    }
    default:
        return false;
    }
    c->items.push_back(item);
    return true;
}

bool ItemDialog::setSelectedControlItem(int id, int item)
{
    Control* c = find(id);
    // Checked first because the lookups below rely on it: button(item) would be null for an
    // unknown number.
    if (!c || std::find(c->items.begin(), c->items.end(), item) == c->items.end())
        return false;
    switch (c->kind) {
    case Control::Combo: {
        auto* combo = static_cast<QComboBox*>(c->widget);
        combo->setCurrentIndex(combo->findData(item));
        return true;
    }
    case Control::Radio:
        c->radios->button(item)->setChecked(true);
        return true;
    case Control::DropDown:
        c->selected = item;
        return true;
    // A menu only triggers its items and keeps no choice, so it ends here with the kinds that have
    // no items.
    default:
        return false;
    }
}

// Leaves item untouched when it returns false, which includes a combo box or radio list where
// nothing is chosen yet.
bool ItemDialog::getSelectedControlItem(int id, int& item) const
{
    const Control* c = find(id);
    if (!c)
        return false;
    switch (c->kind) {
    case Control::Combo: {
        auto* combo = static_cast<QComboBox*>(c->widget);
        if (combo->currentIndex() < 0)
            return false;
        item = combo->currentData().toInt();
        return true;
    }
    case Control::Radio:
        if (c->radios->checkedId() == -1)
            return false;
        item = c->radios->checkedId();
        return true;
    case Control::DropDown:
    case Control::Menu:
        if (c->selected < 0)
            return false;
        item = c->selected;
        return true;
    default:
        return false;
    }
}

bool ItemDialog::setControlState(int id, int state)
{
    Control* c = find(id);
    // The drop-down has no widget of its own, so its state cannot be set here.
    if (!c || !c->widget)
        return false;
    // The two bits are independent: 3 is enabled and visible, 1 enabled but hidden, 2 visible but
    // greyed out, 0 neither.
    c->widget->setEnabled(state & ControlState::Enabled);
    c->widget->setHidden(!(state & ControlState::Visible));
    return true;
}

bool ItemDialog::setControlItemState(int id, int item, int state)
{
    Control* c = find(id);
    if (!c || std::find(c->items.begin(), c->items.end(), item) == c->items.end())
        return false;
    const bool enabled = state & ControlState::Enabled;
    const bool visible = state & ControlState::Visible;
    switch (c->kind) {
    case Control::Combo: {
        auto* combo = static_cast<QComboBox*>(c->widget);
        // A combo box has no widget per item, so the two bits go to different places: enabled to
        // the item in the model, visible to the row in the list that pops down.
        const int row = combo->findData(item);
        if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
            model->item(row)->setEnabled(enabled);
        if (auto* view = qobject_cast<QListView*>(combo->view()))
            view->setRowHidden(row, !visible);
        return true;
    }
    case Control::Radio:
        c->radios->button(item)->setEnabled(enabled);
        c->radios->button(item)->setHidden(!visible);
        return true;
    case Control::Menu:
    case Control::DropDown:
        c->actions[item]->setEnabled(enabled);
        c->actions[item]->setVisible(visible);
        return true;
    default:
        return false;
    }
}

bool ItemDialog::setControlLabel(int id, const QString& label)
{
    Control* c = find(id);
    if (!c)
        return false;
    // Goes by the widget's class, not the control's kind: the button case covers check boxes, push
    // buttons and menus. Combo boxes, radio lists, edit boxes and separators have no label to set,
    // and the drop-down's null widget fails every cast, so these return false.
    if (auto* box = qobject_cast<QGroupBox*>(c->widget))
        box->setTitle(label);
    else if (auto* b = qobject_cast<QAbstractButton*>(c->widget))
        b->setText(label);
    else if (auto* l = qobject_cast<QLabel*>(c->widget))
        l->setText(label);
    else
        return false;
    return true;
}

bool ItemDialog::setEditBoxText(int id, const QString& text)
{
    const Control* c = find(id);
    // The kind is checked because the static_cast below does not check anything itself.
    if (!c || c->kind != Control::Edit)
        return false;
    static_cast<QLineEdit*>(c->widget)->setText(text);
    return true;
}

bool ItemDialog::getEditBoxText(int id, QString& text) const
{
    const Control* c = find(id);
    if (!c || c->kind != Control::Edit)
        return false;
    text = static_cast<QLineEdit*>(c->widget)->text();
    return true;
}

bool ItemDialog::setCheckButtonState(int id, bool checked)
{
    const Control* c = find(id);
    if (!c || c->kind != Control::Check)
        return false;
    static_cast<QCheckBox*>(c->widget)->setChecked(checked);
    return true;
}

bool ItemDialog::getCheckButtonState(int id, bool& checked) const
{
    const Control* c = find(id);
    if (!c || c->kind != Control::Check)
        return false;
    checked = static_cast<QCheckBox*>(c->widget)->isChecked();
    return true;
}

bool ItemDialog::makeProminent(int id)
{
    Control* c = find(id);
    if (!c || !c->widget || m_showing)
        return false;
    // The prominent control stands first, at the top of the panel.
    c->widget->setProperty("prominent", true);
    // A control inside a group is not in the panel's own layout, so it gets the property but stays
    // in its place. If several are made prominent, the last one stands on top.
    if (m_panelLayout->indexOf(c->widget) >= 0) {
        m_panelLayout->removeWidget(c->widget);
        m_panelLayout->insertWidget(0, c->widget);
    }
    return true;
}

} // namespace ui
