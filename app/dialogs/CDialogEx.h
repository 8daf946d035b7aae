/*
 * Keeps the settings and the last result of an open, save or folder dialog in one object. Setters
 * fill the file and browse records, a show reads them, and the folder chooser writes its result
 * back into the same file record, so the path getters serve as input before a show and as output
 * after it. One state word holds the platform version, the caller's switches and the bits of a
 * running show. Signals carry events out during the show, and their reference arguments bring the
 * receiver's answer back in.
 */
#pragma once
#include "runtime/Variant.h"
#include "ui/desktop/ShellItem.h"

#include <QHash>
#include <QPair>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace ui {
class ItemDialog;
}

// The file dialog object: one object describes one open or save dialog and keeps, between
// calls, everything the caller set and everything the last dialog returned.
class CDialogEx : public QObject {
    Q_OBJECT
public:
    // The platform's version as major and minor number.
    struct PlatformVersion {
        int major = 10;
        int minor = 0;
    };

    // A folder given to SetRootFolder or SetNavFolders: a path or identifier text, a number, or
    // an item. A default one is a missing element.
    struct FolderValue {
        // The constructors are not explicit, so text, numbers and items can be mixed in one
        // QList<FolderValue> without naming the type.
        FolderValue() = default;
        FolderValue(const QString& text) : value(text) {}
        // Without this overload a string literal would need two user-defined conversions, to
        // QString and then to FolderValue, which C++ does not do implicitly. The bytes are read as
        // UTF-8.
        FolderValue(const char* text) : value(QString::fromUtf8(text)) {}
        FolderValue(int number) : value(number) {}
        FolderValue(std::shared_ptr<ui::ShellItem> shellItem) : item(std::move(shellItem)) {}
        Variant value;
        std::shared_ptr<ui::ShellItem> item;
        // Both parts have to be unset: a value built from an item leaves the Variant untouched, so
        // testing the Variant alone would report it as missing.
        bool missing() const { return value.isEmpty() && !item; }
    };

    // Kinds of custom control.
    enum ControlType {
        // The numbers run from 0 for ctGroup to 11 for ctFileNameLabel. Controls_Add takes the
        // kind as a plain int, so a new name put in the middle would shift the later ones for
        // callers that pass numbers.
        ctGroup = 0, ctOkButton, ctComboBox, ctRadioList, ctCheckButton, ctText, ctSeparator,
        ctEditBox, ctMenu, ctPushButton, ctCancelButton, ctFileNameLabel
    };

    // One declared custom control or group.
    struct CustomControlRecord {
        qint32 ControlKey = 0;
        QString ControlCaption;
        QStringList SubItems;
        QVector<quint8> ItemStates;
        quint32 Flags = 0;
        Variant UserData;
    };

    // State word bits.
    enum : quint32 {
        // Bits 0 to 6 hold the version, bit 7 and bit 8 are switches, and sfCustomMode is a
        // four-bit field, to be read by masking and shifting. The two event bits sit at 16 and 17,
        // so WantEvents & 3 shifted left by 16 lands on them: 1 gives 0x10000 and 3 gives 0x30000.
        sfVersion = 0x7F, sfCancelError = 0x80, sfNavAtTop = 0x100, sfCustomMode = 0xF000,
        sfWantDialogEvents = 0x10000, sfWantControlEvents = 0x20000, sfBrowsing = 0x1000000,
        sfBrowseWindow = 0x2000000, sfBrowseSelectPending = 0x4000000, sfOkSubclassed = 0x10000000,
        // sfShowing uses the top bit, which is why the enum has quint32 as its base; the value
        // does not fit a signed 32-bit int.
        sfCloseRequested = 0x20000000, sfLegacyWindow = 0x40000000, sfShowing = 0x80000000
    };

    // The error values a show reports.
    static constexpr qint32 CancelledError = qint32(0x800704C7);
    // ShowBrowseForFolder raises this value when Version() is 0, whatever CancelError says.
    static constexpr qint32 NotCreatedError = 65535;

    explicit CDialogEx(QObject* parent = nullptr);
    explicit CDialogEx(PlatformVersion platform, QObject* parent = nullptr);
    // Has to be defined where Sink is a complete type, because unique_ptr needs the full type to
    // delete it. Defaulting the destructor here would not compile in files that see just the
    // forward declaration.
    ~CDialogEx() override;

    // Open and save. The owner owns the modal dialog; WantEvents 0 none, 1 dialog events, 2 or 3
    // also control events; pRtn receives the chosen item or items.
    bool ShowOpen(QWidget* ownerHwnd = nullptr, int WantEvents = 0, ui::ShellObject* pRtnIUnknownVarPtr = nullptr,
                  const QString& ClientDataGUID = {});
    bool ShowSave(QWidget* ownerHwnd = nullptr, int WantEvents = 0, ui::ShellObject* pRtnIUnknownVarPtr = nullptr,
                  const QString& ClientDataGUID = {});
    bool CloseDialog(QWidget* XPDialogHwnd = nullptr, qint32 ExitCode = 0);
    // The folder chooser; FileName receives the chosen folder's path. Events as for ShowOpen.
    bool ShowBrowseForFolder(QWidget* ParentHwnd, const QString& BrowserHint = {}, bool ReturnFriendlyPath = false,
                             int WantEvents = 0, int* RtnFolderIconIndex = nullptr,
                             ui::ShellObject* pRtnIUnknownVarPtr = nullptr);
    void ResetClientData(const QString& ClientDataGUID = {});
    QString Tag() const { return m_tag; }
    void setTag(const QString& Value) { m_tag = Value; }
    // Takes the low seven bits, so switches in the same word do not disturb it: a state of 0x8A
    // gives version 10 with CancelError on.
    int Version() const { return int(m_state & sfVersion); }
    void Clear();
    // Decides how a cancelled folder show ends: when set, the error is raised; otherwise the call
    // returns false and LastError holds CancelledError.
    bool CancelError() const { return m_state & sfCancelError; }
    void setCancelError(bool Value);
    QString ClientDataGUID() const { return m_clientGuid; }
    // Holds the caller's preset until a show replaces it. A cancelled folder show clears it, so a
    // preset that is needed again must be set again.
    QString FileName() const { return m_file.lpstrFile; }
    void setFileName(const QString& Value);
    QString FileTitle() const;
    QString InitDir() const { return m_file.lpstrInitialDir; }
    void setInitDir(const QString& Value);
    QString DialogTitle() const { return m_file.lpstrTitle; }
    void setDialogTitle(const QString& Value);
    QString Filter() const;
    void setFilter(const QString& Value);
    // Can differ from what was set, since ShowBrowseForFolder stores its completed flags back: 0
    // reads as 0x40 after a show, and 0x80 reads as 0xD0 plus 0x4000, that is 0x40D0.
    qint32 FlagsFolderBrowsing() const { return m_browse.ulFlags; }
    void setFlagsFolderBrowsing(qint32 Value) { m_browse.ulFlags = Value; }
    qint32 FlagsDialog() const;
    void setFlagsDialog(qint32 Value);
    qint32 FlagsDialogEx() const { return m_file.FlagsEx; }
    void setFlagsDialogEx(qint32 Value);
    qint32 CustomData() const { return m_file.lCustData; }
    void setCustomData(qint32 Value) { m_file.lCustData = Value; }
    // A stored 0 means no size was set and reads as 520.
    qint32 MaxFileSize() const { return m_file.nMaxFile ? m_file.nMaxFile : 520; }
    void setMaxFileSize(qint32 Value);
    qint32 FilterIndex() const;
    void setFilterIndex(qint32 Value);
    QString DefaultExt() const { return m_file.lpstrDefExt; }
    void setDefaultExt(const QString& Value);
    qint32 MinimumBufferSizeRequired() const { return m_minBufferSize; }
    QString CreateClientDataGUID(const QString& DialogID, const QString& AppID, const QString& ClientID) const;

    // Custom controls.
    bool Controls_SetCustomMode(int Mode, const QString& ButtonCaption = {}, const QString& OkCaption = {},
                                bool IncludeSelCount = false, const QString& SelCountCaptionFormat = {});
    bool Controls_AddReadOnlyOption(int ControlID, bool AsCheckBox = false, bool isChecked = false,
                                    const QString& Caption1 = {}, const QString& Caption2 = {});
    bool Controls_Add(int ContainerID, int ControlID, int ControlType, const QString& CaptionText,
                      const QList<Variant>& SubItemCaptions = {});
    // The item list has no default here, unlike in the overload above; with a default in both, a
    // call with four arguments would be ambiguous.
    bool Controls_Add(int ContainerID, int ControlID, int ControlType, const QString& CaptionText,
                      const QStringList& SubItemCaptions);
    int Controls_TypeOf(int ControlID, int& SubItemCount) const;
    void Controls_PropertySet(int ControlID, int propType, const Variant& Value, int SubItemlIndex = -1);
    Variant Controls_PropertyGet(int ControlID, int propType, int SubItemlIndex = -1);

    // The dialog behind a show, and small actions on the items it hands out.
    ui::ItemDialog* IFileDialog() const { return m_active.get(); }
    QAbstractItemView* IFileDialog_IFolderView2() const;
    int IFileDialog_GetViewMode(int& IconSizePixels) const;
    bool IFileDialog_SetViewMode(int Mode, int IconSizePixels);
    QWidget* IFileDialog_GetHwnd() const;
    std::shared_ptr<ui::ShellItem> IFileDialog_GetCurrentFolder() const;
    ui::ShellObject IFileDialog_GetCurrentSelection(bool WantArrayOfItems, int& Count) const;
    qint64 IShellItem_Action(const ui::ShellObject& oShellItem, int Action, ui::ShellObject* pInterfaceVarPtr = nullptr) const;
    QString IShellItem_GetDisplayName(const ui::ShellObject& oShellItem, quint32 DisplayFormat,
                                      bool FallBackToAbsoluteParsing = false, bool PreferSysPathOverAbsolute = false) const;
    qint64 IShellItemArray_Action(const ui::ShellObject& oShellItemArray, int Action, int ArrayIndex = 0,
                                  ui::ShellObject* pInterfaceVarPtr = nullptr) const;
    bool SetRootFolder(const FolderValue& RootFolder);
    bool SetNavFolders(bool AtPanelTop, const QList<FolderValue>& Folders);
    bool SetNavFoldersEx(bool AtPanelTop, const QList<FolderValue>& FoldersAndAliases);
    QString GetKnownFolderGUID(int FolderID) const;

    // The error value of the last failed show when it was not raised (0 after a success).
    qint32 LastError() const { return m_lastError; }
    // The state word: the version, the caller's switches and the bits of a running show.
    quint32 StateFlags() const { return m_state; }
    // The position of the last folder separator of the (first) chosen path, 1-based; 0 = no result.
    int FileOffset() const { return m_file.nFileOffset; }
    // The places and root folder the next show will use.
    const ui::ShellItemArray& NavPlaces() const { return m_navPlaces; }
    QString RootFolder() const;

signals:
    // Arguments passed by non-const reference, here and below, are answers that the sender reads
    // when emit returns. Receivers therefore need a direct connection in the same thread; a queued
    // one could not deliver an answer in time.
    void DialogOnInit(QWidget* DialogHwnd);
    void DialogOnFileOk(bool& Cancel);
    void DialogOnFolderChanging(std::shared_ptr<ui::ShellItem>& oShellItem, bool& Cancel);
    void DialogOnShareViolation(std::shared_ptr<ui::ShellItem>& oShellItem, qint32& Response);
    void DialogOnOverwrite(std::shared_ptr<ui::ShellItem>& oShellItem, qint32& Response);
    void DialogOnFileTypeChange();
    void DialogOnFolderChanged();
    void DialogOnSelectionChanged();
    void DialogAddBasketItem(std::shared_ptr<ui::ShellItemArray> oShellItemArray, bool& Reject);
    void DialogSubItemClicked(qint32 ControlID, qint32 SubItemIndex);
    void DialogButtonClicked(qint32 ControlID);
    void DialogCheckBoxChanged(qint32 ControlID, qint32 Value);
    void DialogMenuToBeDisplayed(qint32 ControlID);
    void DialogXPInit(QWidget* DialogHwnd);
    void DialogXPEvent(QWidget* hwnd, qint32 Msg, qint64 wParam, qint64 lParam, bool& EatMessage);
    void PreInitMessage(QWidget* hwnd, qint32 Msg, qint64 wParam, qint64 lParam, bool& EatMessage);
    // Sent from the window's first show event, before sfBrowseWindow is set in the state word.
    void DialogBrowseFoldersInit(QWidget* DialogHwnd);
    void DialogBrowseFoldersEvent(QWidget* hwnd, qint32 Msg, qint64 lParam);
    // CloseDialog arrives as false. Leaving it so keeps the chooser open for another try, while
    // true closes it and the show ends as cancelled.
    void DialogBrowseFoldersValidateFailed(const QString& InvalidName, bool& CloseDialog);
    // The item is a temporary of the sender, which does not read it back, so replacing it does not
    // change the selection.
    void DialogBrowseFoldersOnSelectionChanged(std::shared_ptr<ui::ShellItem>& oShellItem);
    void DialogBrowseFoldersPreInitMessage(QWidget* hwnd, qint32 Msg, qint64 lParam);

private:
    class Sink;

    // The open and save properties, kept as the show hands them to the dialog.
    struct FileRecord {
        // The widget is not owned by the record.
        QWidget* hwndOwner = nullptr;
        QString lpstrFilter;
        qint32 nFilterIndex = 0;
        QString lpstrFile;
        qint32 nMaxFile = 0;
        QString lpstrInitialDir;
        QString lpstrTitle;
        qint32 Flags = 0;
        // ShowBrowseForFolder sets this to the full length of the chosen path, or to 0 when
        // nothing was chosen.
        int nFileOffset = 0;
        QString lpstrDefExt;
        qint32 lCustData = 0;
        qint32 pvReserved = 0;
        qint32 FlagsEx = 0;
    };
    // The folder-browse settings.
    struct BrowseRecord {
        QWidget* hwndOwner = nullptr;
        QString lpszTitle;
        QString pszDisplayName;
        // Read at the start of a folder show and written back with the implied bits added.
        qint32 ulFlags = 0;
        // Points at the chooser while it runs. The window is a local of ShowBrowseForFolder, so
        // the pointer is set back to null as soon as exec returns.
        QWidget* lParam = nullptr;
        qint32 iImage = 0;
    };

    bool show(bool open, QWidget* owner, int wantEvents, ui::ShellObject* rtn, const QString& clientGuid);
    bool prepareDialog(bool open, const QString& clientGuid);
    qint32 legacyShow(bool open, QWidget* owner);
    // The dialog's file name, folder, title and default extension from the object's settings.
    void applyNameAndTexts(ui::ItemDialog& dialog, const QString& name);
    qint32 collectResults(qint32 hr, bool open, ui::ShellObject* rtn);
    bool applyCustomControls();
    void readCustomControls();
    void captureEditBoxTexts();
    // Must leave by an exception or similar and not return: callers have no code for the case
    // after it, and returning from a noreturn function is undefined behaviour. Clean-up the object
    // needs has to happen before the call.
    [[noreturn]] void raiseDialogError(qint32 code, int kind, bool release = true);
    void releaseCallbacks();
    std::shared_ptr<ui::ShellItem> shellItemFromValue(const FolderValue& value) const;
    QString itemDisplayName(const std::shared_ptr<ui::ShellItem>& item, quint32 form, quint32* attributes) const;
    int controlSlot(const QString& key, bool add);
    // Lookup alone: being const, this overload cannot add a key to the index, unlike the one that
    // takes add.
    int controlSlot(const QString& key) const;
    int slotOf(int controlId) const;
    void propertySet(int slot, int propType, const Variant& value, int item);
    Variant propertyGet(int slot, int propType, int item);
    QList<QPair<QString, QString>> fileTypes(bool open, bool& set) const;
    // True from version 6 on, and just while no dialog is held in m_active, so declarations cannot
    // change under a running one.
    bool declarationsAllowed() const { return Version() >= 6 && !m_active; }
    bool addControl(int containerId, int controlId, int type, const QString& caption, const QStringList* items,
                    bool itemsFailed = false);
    void createControl(const CustomControlRecord& r, int& prominent, int groupKey, int groupSize);
    QString folderPathFromNumber(const Variant& value, bool& isNumber) const;
    QString knownFolderFromText(const QString& text) const;

    // Zero reads as version 0, a state in which the folder show raises an error instead of
    // opening.
    quint32 m_state = 0;
    quint32 m_wantEvents = 0; // the event bits the running show asked for
    // Being set marks a file dialog as running; ShowBrowseForFolder then returns false without
    // touching the state.
    std::shared_ptr<ui::ItemDialog> m_active;
    std::unique_ptr<Sink> m_sink;
    ui::ShellItemArray m_navPlaces;
    QHash<QString, int> m_controlIndex;
    bool m_hasControlIndex = false;
    // Adding a record may move the others in memory, so hold a slot number, not a reference,
    // across an addition.
    std::vector<CustomControlRecord> m_controls;
    FolderValue m_rootFolder;
    bool m_hasBasket = false;
    std::vector<std::shared_ptr<ui::ShellItemArray>> m_basket;
    std::shared_ptr<ui::ShellItemArray> m_selection;
    FileRecord m_file;
    BrowseRecord m_browse;
    qint32 m_minBufferSize = 0;
    QString m_clientGuid;
    QString m_tag;
    // A folder show writes this on success too, with 0, so an old error does not linger.
    qint32 m_lastError = 0;
};

