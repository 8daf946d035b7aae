#pragma once
#include "ui/desktop/ShellItem.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <map>
#include <memory>

class QAbstractItemView;
class QBoxLayout;
class QFileDialog;
class QPushButton;
class QWidget;

// The file open and save dialog of this desktop: a non-native QFileDialog that takes options,
// file types, places, a navigation root and controls of the caller's own, reports what happens
// in it to one listener, and hands back the chosen items.
namespace ui {

// Option bits of the dialog; the ones not listed are kept and read back, nothing more.
namespace DialogOpt {
inline constexpr quint32 OverwritePrompt = 0x2;
inline constexpr quint32 PickFolders = 0x20;
inline constexpr quint32 ForceFileSystem = 0x40;
inline constexpr quint32 AllNonStorageItems = 0x80;
inline constexpr quint32 AllowMultiSelect = 0x200;
inline constexpr quint32 FileMustExist = 0x1000;
inline constexpr quint32 ForceShowHidden = 0x10000000;
} // namespace DialogOpt

// Results of the dialog's operations.
namespace DialogResult {
inline constexpr qint32 Ok = 0;
inline constexpr qint32 Cancelled = qint32(0x800704C7); // the user cancelled
inline constexpr qint32 Unexpected = qint32(0x8000FFFF); // shown twice, or while it is up
inline constexpr qint32 InvalidArg = qint32(0x80070057);
} // namespace DialogResult

// Control states: bit 0 enabled, bit 1 visible.
namespace ControlState {
inline constexpr int Enabled = 1;
inline constexpr int Visible = 2;
} // namespace ControlState

// What the dialog tells its listener while it is up. The defaults answer as the dialog would
// without a listener.
class ItemDialogEvents {
public:
    virtual ~ItemDialogEvents() = default;
    // The OK button was pressed, before the dialog handles it: true when the listener took it
    // over (the dialog then does nothing more with this press).
    virtual bool onOkClick() { return false; }
    // The user accepted: false keeps the dialog open.
    virtual bool onFileOk() { return true; }
    // About to enter a folder: false stays where it is.
    virtual bool onFolderChanging(const std::shared_ptr<ShellItem>&) { return true; }
    virtual void onFolderChange() {}
    virtual void onSelectionChange() {}
    // Also once when the dialog comes up.
    virtual void onTypeChange() {}
    // A save over an existing file: 0 ask the user (without the overwrite prompt option: accept),
    // 1 accept, 2 refuse.
    virtual int onOverwrite(const std::shared_ptr<ShellItem>&) { return 0; }
    virtual void onItemSelected(int /*control*/, int /*item*/) {}
    virtual void onButtonClicked(int /*control*/) {}
    virtual void onCheckButtonToggled(int /*control*/, bool /*checked*/) {}
    virtual void onControlActivating(int /*control*/) {}
};

class ItemDialog {
public:
    enum class Kind { Open, Save };

    // None without a widget application (the dialog cannot be created).
    static std::unique_ptr<ItemDialog> create(Kind kind);
    ~ItemDialog();
    ItemDialog(const ItemDialog&) = delete;
    ItemDialog& operator=(const ItemDialog&) = delete;

    Kind kind() const { return m_kind; }

    void setOptions(quint32 options);
    quint32 options() const { return m_options; }
    void setFileTypes(const QList<QPair<QString, QString>>& types); // description, patterns (";" between)
    int fileTypeCount() const { return int(m_types.size()); }
    void setFileTypeIndex(int oneBased);
    int fileTypeIndex() const; // 1-based, 0 without types
    void setFolder(const std::shared_ptr<ShellItem>& folder);
    std::shared_ptr<ShellItem> folder() const; // the folder shown
    void setFileName(const QString& name);
    QString fileName() const;
    void setTitle(const QString& title);
    void setOkButtonLabel(const QString& label);
    void setCancelButtonLabel(const QString& label);
    void setFileNameLabel(const QString& label);
    void setDefaultExtension(const QString& ext);
    void addPlace(const std::shared_ptr<ShellItem>& folder, bool atTop);
    void setNavigationRoot(const std::shared_ptr<ShellItem>& root);
    void setClientGuid(const QUuid& guid);
    // Forgets the last folder kept for a client identifier (the null one is the default client).
    static void clearClientData(const QUuid& guid);
    void advise(ItemDialogEvents* listener) { m_events = listener; }
    void unadvise() { m_events = nullptr; }

    // Modal. Ok, Cancelled, the code handed to close(), or Unexpected when shown before.
    qint32 show(QWidget* owner);
    bool isShowing() const { return m_showing; }
    // Ends a show with that code; false when the dialog is not up.
    bool close(qint32 code);
    std::shared_ptr<ShellItem> result() const;
    ShellItemArray results() const;
    std::shared_ptr<ShellItem> currentSelection() const;
    ShellItemArray selectedItems() const;

    QFileDialog* window() const;
    QAbstractItemView* folderView() const;
    // Folder view modes: 4 details, any other a list; the icon size in pixels.
    int viewMode(int& iconSize) const;
    void setViewMode(int mode, int iconSize);

    // Controls of the caller's own, in a panel below the file view, each known by its number.
    bool startVisualGroup(int id, const QString& label);
    bool endVisualGroup();
    bool addCheckButton(int id, const QString& label, bool checked);
    bool addComboBox(int id);
    bool addRadioButtonList(int id);
    bool addMenu(int id, const QString& label);
    bool addPushButton(int id, const QString& label);
    bool addText(int id, const QString& text);
    bool addSeparator(int id);
    bool addEditBox(int id, const QString& text);
    bool enableOpenDropDown(int id);
    bool addControlItem(int id, int item, const QString& label);
    bool setSelectedControlItem(int id, int item);
    bool getSelectedControlItem(int id, int& item) const;
    bool setControlState(int id, int state);
    bool setControlItemState(int id, int item, int state);
    bool setControlLabel(int id, const QString& label);
    bool setEditBoxText(int id, const QString& text);
    bool getEditBoxText(int id, QString& text) const;
    bool setCheckButtonState(int id, bool checked);
    bool getCheckButtonState(int id, bool& checked) const;
    bool makeProminent(int id);
    QWidget* control(int id) const;

    struct Control;

private:
    class Window;
    explicit ItemDialog(Kind kind);
    Control* find(int id) const;
    bool addControl(int id, std::unique_ptr<Control> c);
    void applyMode();
    bool fileOk();
    void dropDownChosen(int id, int item);
    QPushButton* acceptButton() const;

    Kind m_kind;
    std::unique_ptr<Window> m_window;
    QWidget* m_panel = nullptr;
    QBoxLayout* m_panelLayout = nullptr;
    QBoxLayout* m_groupLayout = nullptr;
    std::map<int, std::unique_ptr<Control>> m_controls;
    int m_dropDown = 0; // control number of the OK button's drop-down, 0 without
    bool m_hasDropDown = false;
    quint32 m_options = 0;
    QList<QPair<QString, QString>> m_types;
    QStringList m_filters;
    int m_typeIndex = 0;
    std::shared_ptr<ShellItem> m_folder;
    std::shared_ptr<ShellItem> m_root;
    QUuid m_client;
    int m_viewMode = 0;
    ItemDialogEvents* m_events = nullptr;
    bool m_shown = false;
    bool m_showing = false;
    bool m_closing = false;
    qint32 m_closeCode = 0;
};

} // namespace ui
