/*
 * Runs open and save dialogs from stored settings and turns what happens in them into events. A
 * show copies the settings in m_file into a ui::ItemDialog, keeps it in m_active while it is up,
 * and afterwards writes the outcome back to m_file. Meanwhile the sink passes the dialog's
 * callbacks on as signals and answers with the handlers' decisions. The state word m_state ties
 * this together: it holds the version, the custom mode, the wanted events and the progress of the
 * show, and many setters consult it before they touch the live dialog. Version 5 goes through
 * legacyShow, later ones through prepareDialog and collectResults.
 */
#include "dialogs/CDialogEx.h"
#include "dialogs/CommonDialog.h"

#include "runtime/RtError.h"
#include "ui/widgets/ItemDialog.h"
#include "ui/desktop/KnownFolders.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <array>

namespace {

// Bit 25 is in this mask and in BrowseWindowMask, so it holds back the writes of both groups.
constexpr quint32 RunningMask = 0xF2000000; // Clear and InitDir writes wait
constexpr quint32 BrowseWindowMask = 0x06000000; // MaxFileSize writes wait
// Clears bits 16 and 17, which carry the wanted events, and the whole top byte. The version and
// the custom mode in bits 12 to 15 survive, so the next show starts in the same mode.
constexpr quint32 ShowEndMask = 0x00FCFFFF; // what a show leaves of the state word

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Returns -1 when there is no separator, so callers can add 1 and get the start of the name in
// either case: "C:\a\b.txt" gives 4 and the name starts at 5, while "b.txt" gives -1 and starts at
// 0.
int lastSeparator(const QString& s)
{
    for (int i = int(s.size()) - 1; i >= 0; --i)
        if (isSeparator(s[i]))
            return i;
    return -1;
}

// The register of the checksum over the text's UTF-16LE bytes, without the final inversion.
quint32 clientRegister(const QString& text)
{
    // The table of the reflected CRC-32, where each entry is its index after eight shifts, low bit
    // first.
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    // A text without characters never enters the loop and returns this start value, 0xFFFFFFFF,
    // unchanged.
    quint32 reg = 0xFFFFFFFFu;
    for (QChar ch : text) {
        const quint16 u = ch.unicode();
        // The low byte goes in before the high byte whatever the machine's byte order, so a text
        // gives the same register everywhere. "A" goes in as 0x41, then 0x00.
        for (quint8 byte : {quint8(u & 0xFF), quint8(u >> 8)})
            reg = (reg >> 8) ^ table[(reg ^ byte) & 0xFF];
    }
    return reg;
}

} // namespace

// Hears the live dialog and passes what happens in it on as the object's events, answering the
// dialog with what the handlers decided.
class CDialogEx::Sink : public ui::ItemDialogEvents {
public:
    // The owner keeps this object in m_sink, so the reference stays valid for as long as the sink
    // exists.
    explicit Sink(CDialogEx& owner) : m_owner(owner) {}

    void onTypeChange() override
    {
        if (m_owner.Version() == 5) {
            // The older generation announces its window once and raises nothing else here.
            if (!(m_owner.m_state & sfLegacyWindow)) {
                m_owner.m_state |= sfLegacyWindow;
                if (dialogEvents())
                    emit m_owner.DialogXPInit(m_owner.m_active ? m_owner.m_active->window() : nullptr);
            }
            return;
        }
        // The first call of a show is taken as the sign that the dialog is up and raises
        // DialogOnInit; the calls after it are real changes of the file type.
        if (!(m_owner.m_state & sfShowing)) {
            // Set before the signal, so that a handler of DialogOnInit that writes the title, the
            // filter or the options already reaches the live dialog.
            m_owner.m_state |= sfShowing;
            if (dialogEvents())
                emit m_owner.DialogOnInit(m_owner.IFileDialog_GetHwnd());
            // From 0x3000 up the OK button is taken over, before the dialog acts on it.
            if ((m_owner.m_state & sfCustomMode) >= 0x3000 && m_owner.m_active && m_owner.m_active->window())
                m_owner.m_state |= sfOkSubclassed;
            return;
        }
        if (dialogEvents())
            emit m_owner.DialogOnFileTypeChange();
    }
    // Returning false keeps the dialog open, true lets it close with its result. Version 5 accepts
    // without asking the handlers.
    bool onFileOk() override
    {
        if (m_owner.Version() == 5)
            return true;
        const quint32 mode = m_owner.m_state & sfCustomMode;
        // These two modes do their checks in processOkClick, so an OK that arrives by this way
        // must not close the dialog around them.
        if (mode == 0x3000 || mode == 0x8000)
            return false; // their OK button is handled when it is pressed
        if (mode == 0x1000 || mode == 0x2000 || mode == 0x4000) {
            // Basket modes: OK adds the selection and the dialog stays open.
            const ui::ShellItemArray picked = selection();
            if (!picked.empty()) {
                auto items = std::make_shared<ui::ShellItemArray>(picked);
                bool reject = false;
                emit m_owner.DialogAddBasketItem(items, reject);
                if (!reject)
                    addToBasket(items);
            }
            return false;
        }
        bool cancel = false;
        if (dialogEvents())
            emit m_owner.DialogOnFileOk(cancel);
        if (cancel)
            return false;
        // Modes 0x1000 to 0x4000 and 0x8000 have returned by now, so this concerns 0x9000 and
        // above. The picked items are kept in m_selection, which collectResults prefers to the
        // dialog's own results. With nothing picked the dialog stays open, although the handler
        // has already agreed.
        if (mode >= 0x8000) {
            const ui::ShellItemArray picked = selection();
            if (picked.empty())
                return false;
            m_owner.m_selection = std::make_shared<ui::ShellItemArray>(picked);
        }
        // Done before the dialog closes, here as in CloseDialog, so both ways out leave the same
        // texts behind.
        m_owner.captureEditBoxTexts();
        return true;
    }
    // The answer is true whenever the press was taken over, also when processOkClick refused it,
    // so a refused press does not go on to the dialog's own handling. A granted one closes with
    // code 0, which collectResults reads as success.
    bool onOkClick() override
    {
        if (m_owner.Version() == 5 || !(m_owner.m_state & sfOkSubclassed))
            return false;
        if (processOkClick())
            m_owner.CloseDialog(nullptr, 0);
        return true;
    }
    bool onFolderChanging(const std::shared_ptr<ui::ShellItem>& folder) override
    {
        bool cancel = false;
        if (dialogEvents()) {
            // Handlers get a local copy of the pointer. Assigning another item to it has no effect
            // on the dialog; only cancel is passed back.
            std::shared_ptr<ui::ShellItem> item = folder;
            emit m_owner.DialogOnFolderChanging(item, cancel);
        }
        return !cancel;
    }
    void onFolderChange() override
    {
        if (dialogEvents())
            emit m_owner.DialogOnFolderChanged();
    }
    void onSelectionChange() override
    {
        if (dialogEvents())
            emit m_owner.DialogOnSelectionChanged();
    }
    int onOverwrite(const std::shared_ptr<ui::ShellItem>& file) override
    {
        // Stays 0 when events are not wanted or no handler sets an answer.
        qint32 response = 0;
        if (dialogEvents()) {
            std::shared_ptr<ui::ShellItem> item = file;
            emit m_owner.DialogOnOverwrite(item, response);
        }
        return response;
    }
    void onItemSelected(int control, int item) override
    {
        // Ids change sign on the way to the handlers: the control the dialog knows as -3 is
        // reported as 3.
        if (controlEvents())
            emit m_owner.DialogSubItemClicked(-control, item);
    }
    void onButtonClicked(int control) override
    {
        // Tested before the sign change below, because this key is the lowest int and its negative
        // does not fit an int.
        if (control == kOkPushKey) {
            // The OK push button of a basket mode ends the show; the basket is the result.
            bool cancel = false;
            if (dialogEvents())
                emit m_owner.DialogOnFileOk(cancel);
            if (!cancel)
                m_owner.CloseDialog(nullptr, 0);
            return;
        }
        if (controlEvents())
            emit m_owner.DialogButtonClicked(-control);
    }
    void onCheckButtonToggled(int control, bool checked) override
    {
        if (controlEvents())
            emit m_owner.DialogCheckBoxChanged(-control, checked ? 1 : 0);
    }
    void onControlActivating(int control) override
    {
        if (controlEvents())
            emit m_owner.DialogMenuToBeDisplayed(-control);
    }

private:
    // The two reserved keys sit at the very bottom of the int range, -2147483648 and -2147483647,
    // where ordinary negated control ids do not come near them.
    static constexpr int kOkPushKey = int(0x80000000);
    static constexpr qint32 kSelCountKey = qint32(0x80000001);

    // Either wish is enough for dialog events, whereas control events need their own bit. The sink
    // can be attached with neither set, because the custom modes need it too, so the signals test
    // these first.
    bool dialogEvents() const { return m_owner.m_state & (sfWantDialogEvents | sfWantControlEvents); }
    bool controlEvents() const { return m_owner.m_state & sfWantControlEvents; }
    // The selected items of the folder view, else the item the name box names.
    ui::ShellItemArray selection() const
    {
        if (!m_owner.m_active)
            return {};
        ui::ShellItemArray items = m_owner.m_active->selectedItems();
        if (items.empty())
            if (auto one = m_owner.m_active->currentSelection())
                items.push_back(one);
        return items;
    }
    // The OK button of the custom modes from 0x3000 up: true closes the dialog with the items
    // left in the selection as its result.
    bool processOkClick()
    {
        // This copy of the pointer keeps the dialog alive until the end of the method, whatever
        // the handlers called below do to m_active.
        const std::shared_ptr<ui::ItemDialog> dialog = m_owner.m_active;
        if (!dialog)
            return false;
        // Without multiple selection the list of selected items is not asked for, and the current
        // selection alone decides. With it, the current selection stands in when the list is
        // empty.
        const bool multi = dialog->options() & ui::DialogOpt::AllowMultiSelect;
        auto items = std::make_shared<ui::ShellItemArray>();
        if (multi)
            *items = dialog->selectedItems();
        if (items->empty())
            if (auto one = dialog->currentSelection())
                items->push_back(one);
        if (items->empty())
            return false;
        const quint32 mode = m_owner.m_state & sfCustomMode;
        bool refused = false;
        if (mode == 0x9000) {
            // Files only, or folders that are file-system streams.
            for (const auto& item : *items) {
                // One unfit item refuses the whole selection: with two files and a plain folder
                // picked, the dialog stays open and no handler is asked.
                const quint32 a = item->attributes();
                if ((a & ui::ItemAttr::Folder)
                    && !((a & ui::ItemAttr::FileSystem) && (a & ui::ItemAttr::Stream)))
                    return false;
            }
            if (dialogEvents())
                emit m_owner.DialogOnFileOk(refused);
        } else if (mode == 0x3000 || mode == 0x8000) {
            // These modes keep folders and drop the rest. With AllNonStorageItems any folder
            // counts; without it the folder must belong to the file system and must not be a
            // stream.
            const bool nonStorage = dialog->options() & ui::DialogOpt::AllNonStorageItems;
            auto valid = std::make_shared<ui::ShellItemArray>();
            for (const auto& item : *items) {
                const quint32 a = item->attributes();
                if ((a & ui::ItemAttr::Folder)
                    && (nonStorage || ((a & ui::ItemAttr::FileSystem) && !(a & ui::ItemAttr::Stream))))
                    valid->push_back(item);
            }
            // A difference in size means that something was dropped. Three items with one file
            // among them go on as the two folders. If all were dropped, mode 0x8000 falls back to
            // the shown folder and mode 0x3000 is refused.
            if (valid->size() != items->size()) {
                items = valid;
                // With nothing left, the folder being shown is the choice.
                if (mode == 0x8000 && items->empty())
                    if (auto folder = dialog->folder())
                        items->push_back(folder);
            }
            if (items->empty())
                refused = true;
            else if (mode == 0x3000)
                emit m_owner.DialogAddBasketItem(items, refused);
            else if (dialogEvents())
                emit m_owner.DialogOnFileOk(refused);
            // In mode 0x3000 the accepted folders go into the basket and the method still returns
            // false, so the user can go on gathering.
            if (!refused && mode == 0x3000) {
                addToBasket(items);
                return false;
            }
        } else if (mode == 0x4000) {
            emit m_owner.DialogAddBasketItem(items, refused);
            if (!refused)
                addToBasket(items);
            return false;
        } else if (dialogEvents()) {
            emit m_owner.DialogOnFileOk(refused);
        }
        if (refused)
            return false;
        // Set only after every check and handler has agreed. collectResults takes it from here as
        // the result of the show.
        m_owner.m_selection = items;
        return true;
    }
    // Adds to the basket and shows the running count in the selection-count group.
    void addToBasket(const std::shared_ptr<ui::ShellItemArray>& items)
    {
        m_owner.m_basket.push_back(items);
        const QString key = QString::number(kSelCountKey);
        if (!m_owner.m_controlIndex.contains(key))
            return;
        CustomControlRecord& group = m_owner.m_controls[size_t(m_owner.controlSlot(key))];
        // The count lives in bits 12 to 26 of Flags. With 3 stored and 2 items added it becomes 5,
        // written as 0x5000. The 15-bit mask makes it wrap at 32768 instead of running into the
        // bits above. Items added twice count twice here, as duplicates are merged only when the
        // show ends.
        const quint32 count = (((group.Flags >> 12) & 0x7FFF) + quint32(items->size())) & 0x7FFF;
        group.Flags = (group.Flags & ~0x07FFF000u) | (count << 12);
        // The label is made from a copy of the stored caption, so its "%s" is still there for the
        // next count.
        if (m_owner.m_active)
            m_owner.m_active->setControlLabel(kSelCountKey,
                                             QString(group.ControlCaption).replace(QLatin1String("%s"), QString::number(count)));
    }

    CDialogEx& m_owner;
};

CDialogEx::CDialogEx(QObject* parent) : CDialogEx(PlatformVersion{}, parent) {}

CDialogEx::CDialogEx(PlatformVersion platform, QObject* parent) : QObject(parent)
{
    // Every 5.x counts as 5. Later platforms add major and minor, so 6.0 gives 6 and 6.1 gives 7,
    // which is what the test for a version above 6 relies on. Lower majors set no version here,
    // and show refuses version 0.
    if (platform.major == 5)
        m_state = 5;
    else if (platform.major > 5)
        m_state = quint32(platform.major + platform.minor) & sfVersion;
}

CDialogEx::~CDialogEx()
{
    Clear();
}

void CDialogEx::Clear()
{
    // While something runs the call is ignored as a whole, so a handler cannot pull the settings
    // away from under the show.
    if (m_state & RunningMask)
        return;
    m_minBufferSize = 0;
    // Only the version is carried over. The custom mode, CancelError and every other bit of the
    // state word go back to zero.
    m_state = quint32(Version());
    m_active.reset();
    m_selection.reset();
    m_controls.clear();
    m_navPlaces.clear();
    m_controlIndex.clear();
    m_hasControlIndex = false;
    m_basket.clear();
    m_hasBasket = false;
    m_tag.clear();
    m_clientGuid.clear();
    releaseCallbacks();
    m_rootFolder = FolderValue();
    m_file = FileRecord();
    m_browse = BrowseRecord();
}

void CDialogEx::releaseCallbacks()
{
    // The dialog was given a plain pointer to the sink, so it is detached before the sink is
    // destroyed.
    if (m_active)
        m_active->unadvise();
    m_sink.reset();
}

void CDialogEx::setCancelError(bool Value)
{
    if (Value != CancelError())
        m_state ^= sfCancelError;
}

void CDialogEx::setFileName(const QString& Value)
{
    m_file.lpstrFile = Value;
    // An offset of 0 marks a name that did not come from a show, and FileTitle returns nothing for
    // it.
    m_file.nFileOffset = 0;
    if (Version() > 5) {
        if (m_active)
            m_active->setFileName(Value);
    } else if (Value.contains(QLatin1Char('/'))) {
        m_file.lpstrFile.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
}

QString CDialogEx::FileTitle() const
{
    if (m_file.nFileOffset == 0 || m_file.lpstrFile.isEmpty())
        return {};
    QString first = m_file.lpstrFile;
    // Several chosen files are stored as one text with null characters between them, and the title
    // is that of the first: "/d/a.txt", null, "/d/b.txt" gives "a.txt".
    const qsizetype nul = first.indexOf(QChar(0));
    if (nul >= 0)
        first.truncate(nul);
    return first.mid(lastSeparator(first) + 1);
}

QString CDialogEx::folderPathFromNumber(const Variant& value, bool& isNumber) const
{
    isNumber = false;
    double d = 0;
    try {
        // A blank text is not taken as the number 0. It leaves isNumber false, as does a value
        // whose conversion throws.
        if (value.isText() && value.toText().trimmed().isEmpty())
            return {};
        d = value.isText() ? Variant(value.toText().trimmed()).toDouble() : value.toDouble();
    } catch (const std::exception&) {
        return {};
    }
    // Set before the range check on purpose: 300 is still a number, so the caller gets an empty
    // path and does not go on to try the text as a GUID.
    isNumber = true;
    // Only system folder numbers name a folder; no number is ever taken as an address.
    if (d < -0.5 || d >= 255.5)
        return {};
    return ui::systemFolderPath(Variant(d).toInt());
}

QString CDialogEx::knownFolderFromText(const QString& text) const
{
    // 38 is the length of a GUID with its braces. The length is tested as well because QUuid also
    // reads the form without them.
    if (Version() < 6 || text.size() != 38 || QUuid::fromString(text).isNull())
        return {};
    return ui::knownFolderPath(text);
}

void CDialogEx::setInitDir(const QString& Value)
{
    // An empty text does not erase the folder; the earlier one stays.
    if (Value.isEmpty() || (m_state & RunningMask))
        return;
    // Cleared first, so a text that none of the forms below recognizes ends with no initial folder
    // instead of the earlier one.
    m_file.lpstrInitialDir.clear();
    // Absolute paths of this system are kept as they are; drive paths take backslashes.
    if (Value.startsWith(QLatin1Char('/')) || Value == QLatin1String("~") || Value.startsWith(QLatin1String("~/"))) {
        m_file.lpstrInitialDir = Value;
        return;
    }
    // Any text with a colon that got this far is treated as a drive path: "C:/Data" is stored as
    // "C:\Data".
    if (Value.contains(QLatin1Char(':'))) {
        m_file.lpstrInitialDir = QString(Value).replace(QLatin1Char('/'), QLatin1Char('\\'));
        return;
    }
    // Numbers are tried before GUIDs. What is neither goes to knownFolderFromText, which returns
    // nothing for a text that is not 38 characters long.
    bool isNumber = false;
    const QString path = folderPathFromNumber(Variant(Value), isNumber);
    if (isNumber) {
        m_file.lpstrInitialDir = path;
        return;
    }
    m_file.lpstrInitialDir = knownFolderFromText(Value);
}

void CDialogEx::setDialogTitle(const QString& Value)
{
    // The text is stored in every case and also goes to whichever window is up, the item dialog or
    // the folder browser.
    m_file.lpstrTitle = Value;
    if ((m_state & sfShowing) && m_active)
        m_active->setTitle(Value);
    else if ((m_state & (sfBrowsing | sfBrowseWindow)) && m_browse.lParam)
        m_browse.lParam->setWindowTitle(Value);
}

QString CDialogEx::Filter() const
{
    const QString& f = m_file.lpstrFilter;
    // A lone null character is a value of its own, meaning that an open dialog gets no file types,
    // and is handed back as it is.
    if (f.isEmpty() || f == QString(QChar(0)))
        return f;
    // Undoes setFilter: the closing null is cut and the inner ones become bars again, so "Text",
    // null, "*.txt", null reads as "Text|*.txt".
    return f.left(f.size() - 1).replace(QChar(0), QLatin1Char('|'));
}

void CDialogEx::setFilter(const QString& Value)
{
    if (Value.trimmed().isEmpty())
        m_file.lpstrFilter.clear();
    else if (Value == QString(QChar(0)))
        m_file.lpstrFilter = Value;
    else
        m_file.lpstrFilter = QString(Value).replace(QLatin1Char('|'), QChar(0)) + QChar(0);
    // A dialog on screen takes the new file types at once.
    if ((m_state & sfShowing) && m_active) {
        bool set = false;
        const auto types = fileTypes(m_active->kind() == ui::ItemDialog::Kind::Open, set);
        // When no list could be formed, the live dialog keeps the types it has. After a new list
        // the index is applied again, because it counts within that list.
        if (set) {
            m_active->setFileTypes(types);
            m_active->setFileTypeIndex(m_file.nFilterIndex);
        }
    }
}

qint32 CDialogEx::FlagsDialog() const
{
    if ((m_state & sfShowing) && m_active)
        return qint32(m_active->options());
    return m_file.Flags;
}

void CDialogEx::setFlagsDialog(qint32 Value)
{
    // Some bits are dropped on the way in, so the getter may return less than was set. From
    // version 6 on these are bits 4, 10, 21 and 22, so 0x410 is stored as 0; before that, bits 4
    // to 7, 18 and 21.
    m_file.Flags = Version() >= 6 ? qint32(quint32(Value) & 0xFF9FFBEF) : qint32(quint32(Value) & 0xFFDBFF0F);
    if ((m_state & sfShowing) && m_active)
        m_active->setOptions(quint32(m_file.Flags));
}

void CDialogEx::setFlagsDialogEx(qint32 Value)
{
    // Bit 0 is dropped except in version 5. A live dialog gets both flag words joined, since
    // setting its options replaces them.
    m_file.FlagsEx = Version() == 5 ? Value : qint32(quint32(Value) & ~1u);
    if ((m_state & sfShowing) && m_active)
        m_active->setOptions(quint32(m_file.Flags | m_file.FlagsEx));
}

void CDialogEx::setMaxFileSize(qint32 Value)
{
    // Ignored while one of the browse bits is set. Otherwise a negative size is stored as 0.
    if (m_state & BrowseWindowMask)
        return;
    m_file.nMaxFile = Value > 0 ? Value : 0;
}

qint32 CDialogEx::FilterIndex() const
{
    if ((m_state & sfShowing) && m_active)
        return m_active->fileTypeIndex();
    return m_file.nFilterIndex;
}

void CDialogEx::setFilterIndex(qint32 Value)
{
    // The index counts from 1, so 0 and negative values select the first type.
    const qint32 v = Value <= 0 ? 1 : Value;
    if ((m_state & sfShowing) && m_active)
        m_active->setFileTypeIndex(v);
    else
        m_file.nFilterIndex = v;
}

void CDialogEx::setDefaultExt(const QString& Value)
{
    m_file.lpstrDefExt = Value;
    if ((m_state & sfShowing) && m_active)
        m_active->setDefaultExtension(Value);
}

void CDialogEx::ResetClientData(const QString& ClientDataGUID)
{
    if (Version() < 6)
        return;
    if (ClientDataGUID.isEmpty()) {
        ui::ItemDialog::clearClientData(QUuid());
        return;
    }
    const QUuid guid = QUuid::fromString(ClientDataGUID);
    // A malformed text does nothing. Were it passed on, it would arrive as a null GUID, which is
    // what an empty text sends on purpose.
    if (ClientDataGUID.size() == 38 && !guid.isNull())
        ui::ItemDialog::clearClientData(guid);
}

QString CDialogEx::CreateClientDataGUID(const QString& DialogID, const QString& AppID, const QString& ClientID) const
{
    if (DialogID.isEmpty())
        return {};
    const QString app = AppID.isEmpty() ? QCoreApplication::applicationName() : AppID;
    // The GUID depends on nothing but the three texts, so the same ids give the same GUID in every
    // run. An empty ClientID has the register 0xFFFFFFFF, and the result then begins
    // "{9F9A6617-FFFF-FFFF-".
    const quint32 client = clientRegister(ClientID);
    const quint32 appReg = clientRegister(app);
    const quint32 dialog = clientRegister(DialogID);
    const QUuid id(0x9F9A6617u, quint16(client & 0xFFFF), quint16(client >> 16), quint8(appReg), quint8(appReg >> 8),
                   quint8(appReg >> 16), quint8(appReg >> 24), quint8(dialog), quint8(dialog >> 8), quint8(dialog >> 16),
                   quint8(dialog >> 24));
    return id.toString(QUuid::WithBraces).toUpper();
}

// ---- showing ----

bool CDialogEx::ShowOpen(QWidget* ownerHwnd, int WantEvents, ui::ShellObject* pRtnIUnknownVarPtr, const QString& ClientDataGUID)
{
    return show(true, ownerHwnd, WantEvents, pRtnIUnknownVarPtr, ClientDataGUID);
}

bool CDialogEx::ShowSave(QWidget* ownerHwnd, int WantEvents, ui::ShellObject* pRtnIUnknownVarPtr, const QString& ClientDataGUID)
{
    return show(false, ownerHwnd, WantEvents, pRtnIUnknownVarPtr, ClientDataGUID);
}

bool CDialogEx::show(bool open, QWidget* owner, int wantEvents, ui::ShellObject* rtn, const QString& clientGuid)
{
    const int kind = open ? 0 : 1;
    if (Version() == 0)
        raiseDialogError(NotCreatedError, kind);
    // A show asked for from inside this object's own show reports what the live dialog says
    // to a second show, and leaves the running one alone.
    if (m_active) {
        // The error is raised without releasing the callbacks, because they still serve the show
        // that is running.
        const qint32 err = m_active->show(owner);
        if (CancelError())
            raiseDialogError(err, kind, false);
        m_lastError = err;
        return false;
    }
    m_lastError = 0;
    m_minBufferSize = 0;
    m_file.hwndOwner = owner;
    // 0 or less asks for no events, 1 for those of the dialog, and 2 or more for those of its
    // controls as well.
    m_wantEvents = wantEvents <= 0 ? 0 : wantEvents == 1 ? quint32(sfWantDialogEvents) : quint32(sfWantDialogEvents | sfWantControlEvents);
    qint32 err = 0;
    bool ok = false;
    if (Version() == 5) {
        err = legacyShow(open, owner);
        // When prepareDialog fails, err stays 0: the show returns false, raises nothing and leaves
        // the last error at 0.
        ok = err == 0;
    } else if (prepareDialog(open, clientGuid)) {
        // A second owner for the time of the show, as collectResults resets m_active.
        const std::shared_ptr<ui::ItemDialog> dialog = m_active;
        const qint32 hr = dialog->show(owner);
        err = collectResults(hr, open, rtn);
        ok = err == 0;
    }
    // Must come before the error is raised, because raiseDialogError throws and the state word
    // would otherwise keep the bits of the ended show.
    m_state &= ShowEndMask;
    if (err != 0) {
        if (CancelError())
            raiseDialogError(err, kind);
        m_lastError = err;
    }
    return ok;
}

QList<QPair<QString, QString>> CDialogEx::fileTypes(bool open, bool& set) const
{
    // Tells the caller whether to replace the dialog's list at all. It stays false for a lone null
    // in an open dialog and for a filter with less than one full pair.
    set = false;
    const QString& f = m_file.lpstrFilter;
    if (open && f == QString(QChar(0)))
        return {};
    QList<QPair<QString, QString>> types;
    if (f.isEmpty()) {
        types.append({QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")});
    } else {
        // The closing null is cut before the split, so it yields no empty last part. The parts are
        // then read in pairs of name and pattern, and a name left without a pattern is dropped:
        // "A", "*.a", "B" gives one type.
        const QStringList parts = f.left(f.lastIndexOf(QChar(0))).split(QChar(0));
        if (parts.size() < 2)
            return {};
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            types.append({parts[i], parts[i + 1]});
    }
    set = true;
    return types;
}

bool CDialogEx::prepareDialog(bool open, const QString& clientGuid)
{
    m_state = (m_state & ~quint32(sfWantDialogEvents | sfWantControlEvents)) | m_wantEvents;
    m_clientGuid.clear();
    std::shared_ptr<ui::ItemDialog> dialog = ui::ItemDialog::create(open ? ui::ItemDialog::Kind::Open : ui::ItemDialog::Kind::Save);
    if (!dialog)
        return false;
    // The mode is cleared in the state word itself, so it is gone for later open dialogs too until
    // it is set again.
    if (!open) {
        // Custom modes belong to the open dialog.
        m_state &= ~quint32(sfCustomMode);
        m_hasBasket = false;
        m_basket.clear();
    }
    m_active = dialog;

    QString guid;
    // A GUID without braces, 36 characters, gets them here. Any other form leaves the text empty,
    // and the dialog then runs without a client GUID.
    if (clientGuid.size() == 36)
        guid = QLatin1Char('{') + clientGuid + QLatin1Char('}');
    else if (clientGuid.size() == 38 && clientGuid.startsWith(QLatin1Char('{')) && clientGuid.endsWith(QLatin1Char('}')))
        guid = clientGuid;
    m_clientGuid = guid;
    if (!guid.isEmpty() && !QUuid::fromString(guid).isNull())
        dialog->setClientGuid(QUuid::fromString(guid));

    quint32 options = quint32(m_file.Flags);
    // Flags of 0 mean that none were chosen, and the dialog keeps its own defaults. Otherwise bits
    // that do not suit the kind of dialog are removed, and 0x80 wins over 0x40, so 0xC0 becomes
    // 0x80.
    if (options) {
        if (open)
            options &= ~0x2u;
        else
            options &= ~(0x20u | 0x200u);
        if (options & 0x80)
            options &= ~0x40u;
        options &= ~(0x80000u | 0x800000u);
    } else {
        options = dialog->options();
    }
    // Joined after the removal above, so a bit taken out of Flags can still come in through
    // FlagsEx.
    options |= quint32(m_file.FlagsEx);
    const quint32 mode = m_state & sfCustomMode;
    // The custom mode has the last word over both flag words: 0x20 is on in mode 0x2000 and off in
    // the others, and mode 0x9000 trades 0x40 for 0x80.
    if (mode) {
        options &= ~0x20u;
        if (mode == 0x9000)
            options = (options & ~0x40u) | 0x80u;
        if (mode == 0x2000)
            options |= 0x20u;
    }
    dialog->setOptions(options);

    // Any value but 0 attaches the sink. A custom mode does so even when the caller wants no
    // events, because the basket and the OK handling live in the sink.
    quint32 sinkNeed = (m_state >> 16) & 3;
    if (mode)
        sinkNeed |= m_hasBasket ? 3 : 4;

    bool setTypes = false;
    const auto types = fileTypes(open, setTypes);
    if (setTypes) {
        dialog->setFileTypes(types);
        dialog->setFileTypeIndex(m_file.nFilterIndex);
    }

    for (const auto& place : m_navPlaces)
        dialog->addPlace(place, m_state & sfNavAtTop);

    applyNameAndTexts(*dialog, m_file.lpstrFile);

    std::shared_ptr<ui::ShellItem> root;
    // The setting is emptied once it is read. Only above version 6 is the resolved item put back,
    // so the next show starts from that item; otherwise the root is forgotten.
    if (!m_rootFolder.missing()) {
        root = shellItemFromValue(m_rootFolder);
        m_rootFolder = FolderValue();
    }
    // The navigation root and the cancel label need the second dialog generation.
    if (Version() > 6 && root) {
        dialog->setNavigationRoot(root);
        m_rootFolder = FolderValue(root);
    }

    // On failure m_active has to be given up as well, or every later show would be taken for one
    // asked for from inside a running show.
    if (!applyCustomControls()) {
        m_hasBasket = false;
        m_basket.clear();
        m_active.reset();
        return false;
    }

    if (sinkNeed) {
        if (!m_sink)
            m_sink = std::make_unique<Sink>(*this);
        dialog->advise(m_sink.get());
    } else {
        m_state |= sfShowing; // no event will announce the dialog
    }
    return true;
}

qint32 CDialogEx::collectResults(qint32 hr, bool open, ui::ShellObject* rtn)
{
    const std::shared_ptr<ui::ItemDialog> dialog = m_active;
    // Detached first, so that reading the results below raises no more events.
    dialog->unadvise();
    std::shared_ptr<ui::ShellItemArray> candidate;
    if (open) {
        if (m_hasBasket) {
            // Closing a basket dialog with OK but nothing gathered counts as a cancel.
            if (m_basket.empty() && hr == 0)
                hr = CancelledError;
            if (hr == 0) {
                // Every item once, in the order first gathered.
                auto merged = std::make_shared<ui::ShellItemArray>();
                // Items are compared by path: the arrays a, b and b, c become a, b, c.
                for (const auto& array : m_basket)
                    for (const auto& item : *array)
                        if (std::none_of(merged->begin(), merged->end(), [&](const auto& m) { return m->path() == item->path(); }))
                            merged->push_back(item);
                m_selection = merged;
            }
            // Emptied after a cancel too, together with the shown count below, so the next show
            // starts from nothing.
            m_basket.clear();
            if (m_controlIndex.contains(QString::number(qint32(0x80000001)))) {
                auto& group = m_controls[size_t(controlSlot(QString::number(qint32(0x80000001))))];
                group.Flags &= ~0x0FFFF000u;
            }
        }
        // What the sink or the basket chose goes before the dialog's own results. It is moved out
        // so that it cannot turn up in a later show.
        candidate = std::move(m_selection);
        m_selection.reset();
    }

    std::shared_ptr<ui::ShellItem> single;
    if (hr != 0) {
        m_file.lpstrFile.clear();
        m_file.nFileOffset = 0;
    } else {
        m_file.nFilterIndex = dialog->fileTypeIndex();
        if (open && (candidate || (m_file.Flags & 0x200))) {
            const ui::ShellItemArray items = candidate ? *candidate : dialog->results();
            // A list of one is treated like a single result, so the caller's object receives the
            // item itself and not an array with one entry.
            if (items.size() == 1) {
                single = items.front();
            } else if (!items.empty()) {
                if (rtn)
                    *rtn = std::make_shared<ui::ShellItemArray>(items);
                QStringList paths;
                for (const auto& item : items)
                    paths << itemDisplayName(item, ui::NameForm::FileSysPath, nullptr);
                // Full paths joined by null characters. The offset is that of the name within the
                // first path, so "/d/a.txt" gives 3.
                m_file.lpstrFile = paths.join(QChar(0));
                m_file.nFileOffset = lastSeparator(paths.first()) + 1;
            }
        } else {
            single = dialog->result();
        }
        if (single) {
            m_file.lpstrFile = itemDisplayName(single, ui::NameForm::FileSysPath, nullptr);
            const int sep = lastSeparator(m_file.lpstrFile);
            // A name without a separator gets 1, not 0, because FileTitle takes 0 to mean that
            // there is no result.
            m_file.nFileOffset = sep >= 0 ? sep + 1 : 1;
            if (rtn)
                *rtn = single;
        }
        readCustomControls();
    }
    m_active.reset();
    return hr;
}

void CDialogEx::applyNameAndTexts(ui::ItemDialog& dialog, const QString& name)
{
    std::shared_ptr<ui::ShellItem> folder;
    const int sep = lastSeparator(name);
    // A folder in the name goes before InitDir: "/d/a.txt" opens "/d/" with "a.txt" in the name
    // box. If that folder cannot be resolved, the whole text stays in the name box and InitDir is
    // used.
    if (!name.isEmpty() && sep >= 0)
        folder = shellItemFromValue(FolderValue(name.left(sep + 1)));
    dialog.setFileName(folder ? name.mid(sep + 1) : name);
    if (!folder && !m_file.lpstrInitialDir.isEmpty())
        folder = shellItemFromValue(FolderValue(m_file.lpstrInitialDir));
    if (folder)
        dialog.setFolder(folder);
    if (!m_file.lpstrTitle.isEmpty())
        dialog.setTitle(m_file.lpstrTitle);
    if (!m_file.lpstrDefExt.isEmpty())
        dialog.setDefaultExtension(m_file.lpstrDefExt);
}

qint32 CDialogEx::legacyShow(bool open, QWidget* owner)
{
    const bool events = m_wantEvents != 0;
    // Bits left from an earlier show are cleared here, above all sfCloseRequested, which would
    // make CloseDialog refuse and a plain cancel read as a requested close.
    m_state = (m_state & ~quint32(sfWantDialogEvents | sfWantControlEvents | sfLegacyWindow | sfCloseRequested)) | m_wantEvents;
    m_file.Flags = CommonDialog::showFlags(open, m_file.Flags, events);
    m_minBufferSize = 0;
    m_file.lpstrFile = CommonDialog::sizeBuffer(m_file.lpstrFile, m_file.nMaxFile);
    if (m_file.lpstrFilter.isEmpty())
        m_file.lpstrFilter = CommonDialog::defaultFilter();
    if (!(m_file.Flags & CommonDialog::EnableHook))
        m_state |= sfLegacyWindow; // no hook: nothing will announce the window

    std::shared_ptr<ui::ItemDialog> dialog = ui::ItemDialog::create(open ? ui::ItemDialog::Kind::Open : ui::ItemDialog::Kind::Save);
    if (!dialog)
        return NotCreatedError;
    // Of the older flags only these three are carried over to the dialog.
    quint32 options = 0;
    if (m_file.Flags & CommonDialog::OverwritePrompt)
        options |= ui::DialogOpt::OverwritePrompt;
    if (m_file.Flags & CommonDialog::AllowMultiSelect)
        options |= ui::DialogOpt::AllowMultiSelect;
    if (m_file.Flags & CommonDialog::FileMustExist)
        options |= ui::DialogOpt::FileMustExist;
    dialog->setOptions(options);
    bool setTypes = false;
    const auto types = fileTypes(open, setTypes);
    if (setTypes) {
        dialog->setFileTypes(types);
        dialog->setFileTypeIndex(m_file.nFilterIndex);
    }
    // The sized buffer may hold null characters after the name, so only the text before the first
    // one is used.
    applyNameAndTexts(*dialog, m_file.lpstrFile.section(QChar(0), 0, 0));
    if (!m_sink)
        m_sink = std::make_unique<Sink>(*this);
    dialog->advise(m_sink.get());
    m_active = dialog;
    const qint32 hr = dialog->show(owner);
    dialog->unadvise();
    m_active.reset();

    qint32 err = 0;
    if (hr != 0) {
        // A close asked for by CloseDialog ends the dialog as a cancel, and the exit code waits in
        // pvReserved. Code 5 makes the show fail with error 5; code 0 becomes the ordinary cancel
        // error.
        err = (m_state & sfCloseRequested) ? m_file.pvReserved : 0;
        m_file.pvReserved = 0;
        if (err == 0)
            err = CancelledError;
        m_file.lpstrFile.clear();
        m_file.nFileOffset = 0;
        return err;
    }
    QStringList paths;
    if (open && (m_file.Flags & CommonDialog::AllowMultiSelect)) {
        for (const auto& item : dialog->results())
            paths << itemDisplayName(item, ui::NameForm::FileSysPath, nullptr);
    } else if (auto item = dialog->result()) {
        paths << itemDisplayName(item, ui::NameForm::FileSysPath, nullptr);
    }
    m_file.nFilterIndex = dialog->fileTypeIndex();
    int offset = 0;
    const QString buffer = CommonDialog::resultBuffer(paths, offset);
    m_file.lpstrFile = CommonDialog::readBack(buffer, offset);
    // Taken from the first path, so FileTitle works as it does after a newer dialog; no path at
    // all gives 0.
    m_file.nFileOffset = paths.isEmpty() ? 0 : lastSeparator(paths.front()) + 1;
    return 0;
}

bool CDialogEx::CloseDialog(QWidget* XPDialogHwnd, qint32 ExitCode)
{
    if ((m_state & sfBrowseWindow) && m_browse.lParam) {
        // A folder browser cannot be closed from outside: its OK button is disabled instead.
        if (auto* box = m_browse.lParam->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    b->setEnabled(false);
        return false;
    }
    if (Version() == 5) {
        // The older generation needs the window its DialogXPInit event announced, and takes one
        // request per show. Later versions ignore the handle.
        if (!(m_state & sfLegacyWindow) || (m_state & sfCloseRequested) || !m_active || !XPDialogHwnd)
            return false;
        m_file.pvReserved = ExitCode;
        m_state |= sfCloseRequested;
        // Posted, as the older dialog takes it: a handler may ask while the window is coming up.
        std::weak_ptr<ui::ItemDialog> dialog = m_active;
        // The timer holds the dialog weakly and is tied to the window, so if either is gone before
        // it fires, nothing happens.
        QTimer::singleShot(0, XPDialogHwnd, [dialog] {
            if (auto d = dialog.lock())
                d->close(CancelledError);
        });
        return true;
    }
    if ((m_state & sfShowing) && m_active) {
        // From here on a press of OK is no longer taken over, so it cannot start a second round of
        // handlers while the dialog closes.
        m_state &= ~quint32(sfOkSubclassed);
        captureEditBoxTexts();
        return m_active->close(ExitCode);
    }
    return false;
}

// Always ends in a throw, so nothing after a call to it runs. The kind is an index into the names
// below and must be 0, 1 or 2.
void CDialogEx::raiseDialogError(qint32 code, int kind, bool release)
{
    if (release)
        releaseCallbacks();
    static const char* const kinds[] = {"Open", "Save", "BrowseForFolder"};
    qint32 number = code;
    QString text;
    switch (code) {
    // A code of 0 is raised as a cancel too, so the error thrown never has the number 0.
    case 0:
    case CancelledError: number = CancelledError; text = QStringLiteral("Cancel was selected"); break;
    case 1: text = QStringLiteral("The lStructSize member of the initialization structure for the corresponding common dialog box is invalid."); break;
    case 2: text = QStringLiteral("The common dialog box function failed during initialization."); break;
    case 3: text = QStringLiteral("The ENABLETEMPLATE flag was set in the Flags member of the initialization structure for the corresponding common dialog box, but you failed to provide a corresponding template."); break;
    case 4: text = QStringLiteral("The ENABLETEMPLATE flag was set in the Flags member of the initialization structure for the corresponding common dialog box, but you failed to provide a corresponding instance handle."); break;
    case 5: text = QStringLiteral("The common dialog box function failed to load a specified string."); break;
    case 6:
    case 7: text = QStringLiteral("The common dialog box function failed to find a specified resource."); break;
    case 8: text = QStringLiteral("The common dialog box function failed to lock a specified resource."); break;
    case 9: text = QStringLiteral("The common dialog box function was unable to allocate memory for internal structures."); break;
    case 10: text = QStringLiteral("The common dialog box function was unable to lock the memory associated with a handle."); break;
    case 12: text = QStringLiteral("The RegisterWindowMessage function returned an error code when it was called by the common dialog box function."); break;
    case 12289: text = QStringLiteral("An attempt to subclass a list box failed because sufficient memory was not available."); break;
    case 12290: text = QStringLiteral("A file name is invalid."); break;
    case 12291: text = QStringLiteral("The PathFileBufferSize is too small for the file name(s) specified by the user."); break;
    case NotCreatedError: text = QStringLiteral("The dialog box could not be created"); break;
    default: text = QStringLiteral("Unknown error code of ") + QString::number(code); break;
    }
    throw RtError(number, text, QStringLiteral("Common Dialog ") + QLatin1String(kinds[kind]));
}

QString CDialogEx::GetKnownFolderGUID(int FolderID) const
{
    // The id indexes the table directly, so it has to lie from 0 to one below the table's count;
    // any other gives an empty text.
    if (FolderID < 0 || FolderID >= ui::KnownFolderCount)
        return {};
    return QString::fromLatin1(ui::knownFolders()[size_t(FolderID)].id);
}
