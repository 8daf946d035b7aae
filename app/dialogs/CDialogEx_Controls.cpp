// The custom controls of the file dialog: the table of declarations and its live widgets.
#include "dialogs/CDialogEx.h"

#include "ui/widgets/ItemDialog.h"

namespace {

// A record packs its state into 32 flag bits: the kind in bits 0 to 3, single switches in bits 4
// to 7, a 15-bit value in bits 8 to 22 and more switches from bit 24 up. So 0x130 reads as kind 0,
// enabled and visible, with the value 1.
constexpr quint32 KindMask = 0xF;
constexpr quint32 EnabledBit = 0x10;
constexpr quint32 VisibleBit = 0x20;
constexpr quint32 ProminentBit = 0x40;
// Set once ItemStates has been filled; until then the items of the record count as enabled and
// visible.
constexpr quint32 ItemStatesBit = 0x80;
constexpr quint32 DropDownBit = 0x1000000;
constexpr quint32 ReadOnlyDropDownBit = 0x2000000;
constexpr quint32 NoSelectionBit = 0x10000000;
constexpr quint32 MemberBit = 0x80000000;
// The largest number the 15-bit value field can hold, so it limits both the items kept for a
// control and the members counted for a group.
constexpr int MaxItems = 0x7FFF;
// Records store a public ID negated, and this bound keeps those keys clear of the built-in ones:
// the lowest is -268435455, while FileNameLabelKey is -2147483645.
constexpr int MaxId = 0xFFFFFFF;

// Keys of the built-in records of a custom mode.
constexpr qint32 OkPushKey = qint32(0x80000000);
constexpr qint32 SelCountKey = qint32(0x80000001);
constexpr qint32 ExtraButtonKey = qint32(0x80000002);
constexpr qint32 FileNameLabelKey = qint32(0x80000003);

// The index holds no entry for this key. controlSlot compares against the text instead and answers
// slot 0.
const QString& slotZeroKey()
{
    static const QString key = QString::number(OkPushKey);
    return key;
}

bool blank(const QString& s) { return s.trimmed().isEmpty(); }
// What the value means depends on the kind: the selected item, the check state as 0 or 1, or the
// number of members of a group.
int valueOf(quint32 flags) { return int((flags >> 8) & 0x7FFF); }
// The mask keeps bits 0 to 7 and 23 to 31, so kind and switches survive: withValue(0x130, 2) gives
// 0x230. A value above 0x7FFF loses its higher bits.
quint32 withValue(quint32 flags, int v) { return (flags & 0xFF8000FFu) | (quint32(v & 0x7FFF) << 8); }
// An OK-button record with items; in the read-only drop-down bit 24 is the start state instead.
bool isDropDown(quint32 flags)
{
    return (flags & KindMask) == 1 && (flags & (DropDownBit | ReadOnlyDropDownBit));
}
// The four built-in keys are consecutive and start at the lowest qint32, so a signed range check
// is enough.
bool isBuiltIn(qint32 key) { return key >= OkPushKey && key <= FileNameLabelKey; }

} // namespace

// Looks a key up without changing anything; -1 means unknown. Besides decimal control IDs the
// index holds the aliases "def" and "cnx", which give a slot, and "ro", which gives a control ID.
int CDialogEx::controlSlot(const QString& key) const
{
    if (m_hasControlIndex) {
        const auto it = m_controlIndex.constFind(key);
        if (it != m_controlIndex.constEnd())
            return it.value();
        // Slot 0 exists as soon as there is an index, even if its record is still blank, so this
        // answer does not prove that a button was declared.
        if (key == slotZeroKey())
            return 0;
    }
    return -1;
}

// Finds the key or, with add set, appends a blank record for it. Appending may move the records,
// so a reference into m_controls must be taken after this call.
int CDialogEx::controlSlot(const QString& key, bool add)
{
    const int found = controlSlot(key);
    if (found >= 0 || !add)
        return found;
    int slot;
    if (!m_hasControlIndex) {
        m_hasControlIndex = true;
        // Slot 0 stays reserved: if the first key is an ordinary one, two records are made and the
        // key gets slot 1, which lets callers treat a slot of 0 or less as "no ordinary control".
        m_controls.resize(key == slotZeroKey() ? 1 : 2);
        slot = int(m_controls.size()) - 1;
    } else {
        m_controls.emplace_back();
        slot = int(m_controls.size()) - 1;
    }
    // Slot 0 is left out of the index because the lookup recognises its key by comparison.
    if (slot != 0)
        m_controlIndex.insert(key, slot);
    return slot;
}

int CDialogEx::slotOf(int controlId) const
{
    return controlSlot(QString::number(controlId));
}

// Declares the built-in records of a custom mode. It has to run before the dialog is live, at most
// one mode can be set, and it fails if a default button has already been declared under "def".
bool CDialogEx::Controls_SetCustomMode(int Mode, const QString& ButtonCaption, const QString& OkCaption,
                                       bool IncludeSelCount, const QString& SelCountCaptionFormat)
{
    if (m_active || (m_state & sfCustomMode) || Version() < 6 || controlSlot(QStringLiteral("def")) != -1)
        return false;
    QString button = ButtonCaption;
    QString ok = OkCaption;
    QString format = SelCountCaptionFormat;
    bool basket = false;
    switch (Mode) {
    case 0x1000: case 0x2000: case 0x3000: case 0x4000:
        if (blank(ok))
            ok = QStringLiteral("OK");
        if (blank(button))
            button = QStringLiteral("&Add...");
        // The format needs a %s in either case as the place for the count; without one the caption
        // would have nowhere to show it.
        if (IncludeSelCount && (blank(format) || !format.contains(QLatin1String("%s"), Qt::CaseInsensitive)))
            format = QStringLiteral("%s items selected");
        basket = true;
        break;
    case 0x8000:
        if (blank(button))
            button = QStringLiteral("Select Folder");
        IncludeSelCount = false;
        break;
    case 0xA000:
        if (blank(button))
            button = QStringLiteral("Select");
        IncludeSelCount = false;
        break;
    case 0x9000:
        button = button.trimmed();
        IncludeSelCount = false;
        break;
    default:
        return false;
    }
    // Makes sure slot 0 exists before the records below are appended; after earlier Controls_Add
    // calls it is already there and is just found.
    controlSlot(slotZeroKey(), true);
    int okSlot = 0;
    if (basket) {
        if (IncludeSelCount) {
            const int count = controlSlot(QString::number(SelCountKey), true);
            // A group with one member, the button in slot 0: 0x130 is enabled, visible and a
            // member count of 1. %S is lowered to %s because applyCustomControls replaces just the
            // lower-case form.
            m_controls[size_t(count)] = {SelCountKey, QString(format).replace(QLatin1String("%S"), QLatin1String("%s")),
                                          {slotZeroKey()}, {}, 0x130, {}};
        }
        // The extra button gets no number in the index and is found through "def" alone. In a
        // fresh dialog it lands in slot 2 with the selection count and in slot 1 without it.
        m_controls.emplace_back();
        okSlot = int(m_controls.size()) - 1;
        // With the selection count shown, MemberBit keeps the main loop of applyCustomControls
        // from creating this button a second time outside its group.
        m_controls[0] = {OkPushKey, ok, {}, {}, 0x39u | (IncludeSelCount ? MemberBit : 0u), {}};
    }
    // Outside the basket modes okSlot is still 0, so this record takes the reserved slot and
    // relabels the dialog's own OK button.
    m_controls[size_t(okSlot)] = {ExtraButtonKey, button, {}, {}, 0x31, {}};
    m_controlIndex.insert(QStringLiteral("def"), okSlot);
    if (Mode == 0x2000 || Mode == 0x8000) {
        const int label = controlSlot(QString::number(FileNameLabelKey), true);
        m_controls[size_t(label)] = {FileNameLabelKey, QStringLiteral("Folder: "), {}, {}, 0x3B, {}};
    }
    m_hasBasket = basket;
    m_basket.clear();
    // The mode number is stored directly in the state bits, where a later call finds it and
    // refuses to set another mode.
    m_state = (m_state & ~quint32(sfCustomMode)) | quint32(Mode);
    return true;
}

// Declares the one read-only option, either as a check box or as a drop-down on the OK button. The
// drop-down takes the "def" role, so it is refused when a default button exists.
bool CDialogEx::Controls_AddReadOnlyOption(int ControlID, bool AsCheckBox, bool isChecked, const QString& Caption1,
                                           const QString& Caption2)
{
    if (Version() < 6 || m_active || ControlID < 1 || ControlID > MaxId || controlSlot(QStringLiteral("ro")) != -1
        || slotOf(ControlID) != -1 || (!AsCheckBox && controlSlot(QStringLiteral("def")) != -1))
        return false;
    const int slot = controlSlot(QString::number(ControlID), true);
    // Unlike "def", this alias stores the control ID and not the slot; readers must pass it
    // through slotOf or compare its negative with a record key.
    m_controlIndex.insert(QStringLiteral("ro"), ControlID);
    CustomControlRecord& r = m_controls[size_t(slot)];
    r.ControlKey = -ControlID;
    if (AsCheckBox) {
        // 0x74 is kind 4, enabled, visible and prominent; a checked box adds 0x100, the value 1.
        r.Flags = 0x74u | (isChecked ? 0x100u : 0u);
        r.ControlCaption = blank(Caption1) ? QStringLiteral("Open as &read-only") : Caption1;
    } else {
        m_controlIndex.insert(QStringLiteral("def"), slot);
        // 0x2000031 is an enabled, visible OK button with the read-only drop-down bit. Checked
        // adds 0x1000100: bit 24 as the start state and the value 1.
        r.Flags = 0x2000031u | (isChecked ? 0x1000100u : 0u);
        // The first caption names the start state and the second the opposite one, which is why
        // the default of the second depends on isChecked.
        r.SubItems = {blank(Caption1) ? QStringLiteral("Open") : Caption1,
                      !blank(Caption2)  ? Caption2
                      : isChecked       ? QStringLiteral("Open for &write")
                                        : QStringLiteral("Open as &read-only")};
    }
    return true;
}

bool CDialogEx::Controls_Add(int ContainerID, int ControlID, int ControlType, const QString& CaptionText,
                             const QStringList& SubItemCaptions)
{
    return addControl(ContainerID, ControlID, ControlType, CaptionText, &SubItemCaptions);
}

bool CDialogEx::Controls_Add(int ContainerID, int ControlID, int ControlType, const QString& CaptionText,
                             const QList<Variant>& SubItemCaptions)
{
    QStringList items;
    bool failed = false;
    // Conversion runs to the end even after a null caption. The failure is only passed on, and
    // addControl acts on it just for the kinds that use items.
    for (const Variant& v : SubItemCaptions) {
        // A caption that cannot become text cancels the declaration.
        failed = failed || v.isNull();
        items << v.toText();
    }
    return addControl(ContainerID, ControlID, ControlType, CaptionText, &items, failed);
}

// Checks a declaration and stores its record; nothing is drawn until applyCustomControls. The
// tests come before the slot is added, so a refused control leaves no record behind.
bool CDialogEx::addControl(int containerId, int controlId, int type, const QString& caption, const QStringList* items,
                           bool itemsFailed)
{
    if ((controlId < 1 && containerId < 1) || controlId > MaxId || containerId > MaxId || Version() < 6 || m_active)
        return false;
    // Without a control ID the call declares the group itself, and containerId becomes its ID. A
    // group must exist before controls can be added to it.
    if (controlId < 1) {
        if (type != ctGroup || slotOf(containerId) != -1)
            return false;
        const int slot = controlSlot(QString::number(containerId), true);
        m_controls[size_t(slot)] = {-containerId, caption, {}, {}, 0x30, {}};
        return true;
    }
    int group = -1;
    if (containerId > 0) {
        group = slotOf(containerId);
        if (group <= 0 || (m_controls[size_t(group)].Flags & KindMask) != ctGroup)
            return false;
    }
    if (slotOf(controlId) != -1 || type < ctOkButton || type > ctFileNameLabel)
        return false;
    const bool hasItems = items && !items->isEmpty();
    switch (type) {
    // An OK button lives outside groups, so a valid containerId is accepted but dropped. It needs
    // items or a caption, and there can be just one.
    case ctOkButton:
        if (controlSlot(QStringLiteral("def")) != -1 || (!hasItems && blank(caption)))
            return false;
        group = -1;
        break;
    case ctComboBox:
    case ctRadioList:
        if (!hasItems)
            return false;
        break;
    case ctCheckButton:
    case ctText:
    case ctPushButton:
        if (blank(caption))
            return false;
        break;
    case ctMenu:
        if (!hasItems || blank(caption))
            return false;
        break;
    // The cancel button is refused inside a group, where the OK button and the file name label
    // merely leave it.
    case ctCancelButton:
        if (Version() < 7 || blank(caption) || containerId > 0 || controlSlot(QStringLiteral("cnx")) != -1)
            return false;
        break;
    case ctFileNameLabel:
        if (blank(caption))
            return false;
        group = -1;
        break;
    default:
        break;
    }
    const QString key = QString::number(controlId);
    const int slot = controlSlot(key, true);
    CustomControlRecord r;
    if (hasItems && (type == ctOkButton || type == ctComboBox || type == ctRadioList || type == ctMenu)) {
        // The slot was appended a moment ago and is the last one, so removing the last record and
        // its key undoes the declaration without shifting other slots.
        if (itemsFailed) {
            m_controls.pop_back();
            m_controlIndex.remove(key);
            return false;
        }
        r.SubItems = items->mid(0, MaxItems);
        // Items turn the OK button into a drop-down, which isDropDown later recognises by this
        // bit.
        if (type == ctOkButton)
            r.Flags |= DropDownBit;
    }
    r.ControlKey = -controlId;
    r.ControlCaption = caption;
    r.Flags |= quint32(type) | 0x30u;
    // The group keeps its members as ID texts in SubItems and their number in its value bits; both
    // must grow together. A second member takes the group's flags from 0x130 to 0x230.
    if (group > 0) {
        r.Flags |= MemberBit;
        CustomControlRecord& g = m_controls[size_t(group)];
        const int members = valueOf(g.Flags);
        if (members < MaxItems) {
            g.SubItems << key;
            g.Flags = withValue(g.Flags, members + 1);
        }
    }
    m_controls[size_t(slot)] = r;
    if (type == ctOkButton)
        m_controlIndex.insert(QStringLiteral("def"), slot);
    else if (type == ctCancelButton)
        m_controlIndex.insert(QStringLiteral("cnx"), slot);
    return true;
}

// Returns the kind of a control and its number of items or members, or -1 if there is none. ID 0
// asks about the selection count and the basket instead of a declared control.
int CDialogEx::Controls_TypeOf(int ControlID, int& SubItemCount) const
{
    SubItemCount = 0;
    if (Version() < 6 || ControlID < 0)
        return -1;
    if (ControlID > 0) {
        const int slot = slotOf(ControlID);
        if (slot < 0)
            return -1;
        const CustomControlRecord& r = m_controls[size_t(slot)];
        const int kind = int(r.Flags & KindMask);
        if (kind == ctGroup)
            SubItemCount = valueOf(r.Flags);
        else if (kind == ctComboBox || kind == ctRadioList || kind == ctMenu || isDropDown(r.Flags))
            SubItemCount = int(r.SubItems.size());
        return kind;
    }
    const int count = controlSlot(QString::number(SelCountKey));
    if (count > 0) {
        SubItemCount = int((m_controls[size_t(count)].Flags >> 12) & 0x7FFF);
        return 5;
    }
    // Without the selection count record a basket mode still answers kind 5, with 1 for a filled
    // basket and 0 for an empty one.
    if (m_hasBasket) {
        SubItemCount = m_basket.empty() ? 0 : 1;
        return 5;
    }
    return -1;
}

// Ignores unknown IDs as well as slot 0, so the built-in button there cannot be changed from
// outside.
void CDialogEx::Controls_PropertySet(int ControlID, int propType, const Variant& Value, int SubItemlIndex)
{
    if (Version() < 6)
        return;
    const int slot = slotOf(ControlID);
    if (slot <= 0)
        return;
    try {
        propertySet(slot, propType, Value, SubItemlIndex);
    } catch (const std::exception&) {
        // A value of the wrong kind changes nothing more.
    }
}

// Changes the record first and then the live widget if there is one, so a value set before the
// dialog opens is used when applyCustomControls builds it.
void CDialogEx::propertySet(int slot, int propType, const Variant& value, int item)
{
    CustomControlRecord& r = m_controls[size_t(slot)];
    const int kind = int(r.Flags & KindMask);
    if (propType < 0 || propType > 5)
        return;
    // For a group, item picks a member by position. The recursive call passes -1 so that the
    // property applies to that member as a whole.
    if (kind == ctGroup && item >= 0) {
        if (item < r.SubItems.size()) {
            const int member = controlSlot(r.SubItems[item]);
            if (member > 0)
                propertySet(member, propType, value, -1);
        }
        return;
    }
    ui::ItemDialog* live = m_active.get();
    const bool dropDown = isDropDown(r.Flags);
    switch (propType) {
    // Prominence goes into effect when the widgets are created, so it can no longer be changed
    // while the dialog shows.
    case 0:
        if (!(m_state & sfShowing) && (kind == ctComboBox || kind == ctCheckButton || kind == ctMenu || kind == ctPushButton))
            r.Flags = value.toBool() ? (r.Flags | ProminentBit) : (r.Flags & ~ProminentBit);
        break;
    case 1:
    case 2:
        if (item < 0) {
            if (kind == ctOkButton || kind == ctFileNameLabel)
                break;
            const quint32 bit = propType == 1 ? EnabledBit : VisibleBit;
            r.Flags = value.toBool() ? (r.Flags | bit) : (r.Flags & ~bit);
            // The shift brings bits 4 and 5 down to 0 and 1: 3 is enabled and visible, 1 is
            // enabled but hidden, 2 is visible but disabled.
            if (live)
                live->setControlState(r.ControlKey, int((r.Flags >> 4) & 3));
        } else if (dropDown || kind == ctComboBox || kind == ctRadioList || kind == ctMenu) {
            const bool on = value.toBool();
            // Item states are created at the first change, with 3 for every item, so that items
            // not touched here keep counting as enabled and visible.
            if (!(r.Flags & ItemStatesBit)) {
                r.ItemStates = QVector<quint8>(r.SubItems.size(), 3);
                r.Flags |= ItemStatesBit;
            }
            if (item < r.ItemStates.size()) {
                const quint8 bit = propType == 1 ? 1 : 2;
                r.ItemStates[item] = on ? (r.ItemStates[item] | bit) : (r.ItemStates[item] & ~bit);
                if (live)
                    live->setControlItemState(r.ControlKey, item, r.ItemStates[item]);
            }
        }
        break;
    case 3: {
        const QString text = value.toText();
        if (kind == ctGroup || kind == ctText || kind == ctPushButton) {
            // A group may lose its caption, but a text or push button keeps the old one when given
            // an empty text.
            if (kind != ctGroup && text.isEmpty())
                break;
            r.ControlCaption = text;
            if (live)
                live->setControlLabel(r.ControlKey, text);
        } else if (kind == ctOkButton && !dropDown) {
            if (text.isEmpty())
                break;
            r.ControlCaption = text;
            if (live)
                live->setOkButtonLabel(text);
        } else if (kind == ctEditBox) {
            r.ControlCaption = text;
            if (live)
                live->setEditBoxText(r.ControlKey, text);
        } else if (kind == ctCancelButton) {
            if (text.isEmpty())
                break;
            r.ControlCaption = text;
            if (live && Version() > 6)
                live->setCancelButtonLabel(text);
        } else if (kind == ctFileNameLabel) {
            if (text.isEmpty())
                break;
            r.ControlCaption = text;
            if (live)
                live->setFileNameLabel(text);
        }
        break;
    }
    case 4:
        if (kind == ctCheckButton) {
            const bool on = value.toBool();
            // This mask clears bits 8 to 27, more than the value field; 256 then stores the value
            // 1 for a checked box.
            r.Flags = (r.Flags & 0xF00000FFu) | (on ? 256u : 0u);
            if (live)
                live->setCheckButtonState(r.ControlKey, on);
        } else if (kind == ctComboBox || kind == ctRadioList) {
            const int v = value.toInt();
            // Clearing the selection works only before the dialog shows; later -1 is ignored, and
            // so is an index outside the items.
            if (v == -1) {
                if (!(m_state & sfShowing))
                    r.Flags |= NoSelectionBit;
            } else if (v >= 0 && v < r.SubItems.size()) {
                // Choosing item 2 stores 0x200 in the value field and drops the no-selection bit,
                // which would otherwise hide the new value from propertyGet and createControl.
                r.Flags = withValue(r.Flags, v) & ~NoSelectionBit;
                if (live)
                    live->setSelectedControlItem(r.ControlKey, v);
            }
        }
        break;
    case 5:
        r.UserData = value;
        break;
    default:
        break;
    }
}

// Unlike the setter this accepts slot 0. An unknown ID gives an empty value, while a known control
// without a result for the property gives 0.
Variant CDialogEx::Controls_PropertyGet(int ControlID, int propType, int SubItemlIndex)
{
    if (Version() < 6)
        return {};
    const int slot = slotOf(ControlID);
    if (slot < 0)
        return {};
    Variant v;
    try {
        v = propertyGet(slot, propType, SubItemlIndex);
    } catch (const std::exception&) {
        v = Variant();
    }
    return v.isEmpty() ? Variant(0) : v;
}

// Not const, because reading from the shown dialog also writes the user's input back into the
// record, where it outlives the widget.
Variant CDialogEx::propertyGet(int slot, int propType, int item)
{
    CustomControlRecord& r = m_controls[size_t(slot)];
    const int kind = int(r.Flags & KindMask);
    const bool dropDown = isDropDown(r.Flags);
    if (kind == ctGroup && item >= 0) {
        if (item >= r.SubItems.size())
            return {};
        // Property 6 exists for groups alone and turns a member's position back into its control
        // ID.
        if (propType == 6)
            return Variant(r.SubItems[item].toInt());
        const int member = controlSlot(r.SubItems[item]);
        return member > 0 ? propertyGet(member, propType, -1) : Variant();
    }
    ui::ItemDialog* live = m_active.get();
    // Type -1 refreshes both selection and text, which readCustomControls relies on. Other
    // properties, and reads while the dialog is not showing, come from the record below.
    if (live && (m_state & sfShowing) && item < 0 && (propType == 3 || propType == 4 || propType == -1)) {
        Variant result;
        if (propType != 3) {
            int selected = 0;
            bool checked = false;
            if (dropDown) {
                if (live->getSelectedControlItem(r.ControlKey, selected)) {
                    // The read-only drop-down keeps the read-only state: item 0 is read-only.
                    const int v = (r.Flags & ReadOnlyDropDownBit) ? (selected == 0 ? 1 : 0) : selected;
                    // Stored inverted for the read-only drop-down: picking item 0 stores 1, so the
                    // value reads as "read-only is on", like that of the check box.
                    r.Flags = withValue(r.Flags, v);
                    result = Variant(v);
                }
            } else if (kind == ctComboBox || kind == ctRadioList || kind == ctMenu) {
                if (live->getSelectedControlItem(r.ControlKey, selected)) {
                    r.Flags = withValue(r.Flags, selected) & ~NoSelectionBit;
                    result = Variant(selected);
                } else {
                    result = Variant(-1);
                }
            } else if (kind == ctCheckButton) {
                if (live->getCheckButtonState(r.ControlKey, checked))
                    r.Flags = (r.Flags & 0xF00000FFu) | (checked ? 256u : 0u);
                result = Variant(checked ? 1 : 0);
            } else {
                result = Variant(true);
            }
        }
        if (propType != 4) {
            QString text;
            if (kind == ctEditBox) {
                if (live->getEditBoxText(r.ControlKey, text))
                    r.ControlCaption = text;
                // If the live text cannot be read, the last stored text is returned.
                text = r.ControlCaption;
            } else if (dropDown) {
                text = r.SubItems.value(0);
            } else if (kind != ctComboBox && kind != ctRadioList && kind != ctSeparator) {
                text = r.ControlCaption;
            }
            if (propType == 3)
                result = Variant(text);
        }
        return result;
    }
    switch (propType) {
    case 0:
        return Variant(bool(r.Flags & ProminentBit));
    case 1:
    case 2:
        if (item < 0)
            return Variant(bool(r.Flags & (propType == 1 ? EnabledBit : VisibleBit)));
        // No item has been changed yet, so the answer is true without checking whether the index
        // exists.
        if (!(r.Flags & ItemStatesBit))
            return Variant(true);
        if (item >= r.ItemStates.size())
            return {};
        return Variant(bool(r.ItemStates[item] & (propType == 1 ? 1 : 2)));
    case 3:
        if (item < 0)
            return Variant(dropDown ? r.SubItems.value(0) : r.ControlCaption);
        if (dropDown || kind == ctComboBox || kind == ctRadioList || kind == ctMenu)
            return Variant(r.SubItems.value(item));
        return Variant(QString());
    case 4:
        if (kind == ctCheckButton || dropDown)
            return Variant(valueOf(r.Flags));
        // The no-selection bit has priority over the value field, which would otherwise report
        // item 0 for a list without a choice.
        if (kind == ctComboBox || kind == ctRadioList)
            return Variant((r.Flags & NoSelectionBit) ? -1 : valueOf(r.Flags));
        return {};
    case 5:
        return r.UserData;
    default:
        return {};
    }
}

// Builds one widget from its record. prominent is shared by the calls of one pass and holds the
// key that has taken that place; groupKey 0 means the control stands outside groups.
void CDialogEx::createControl(const CustomControlRecord& r, int& prominent, int groupKey, int groupSize)
{
    ui::ItemDialog& d = *m_active;
    const qint32 key = r.ControlKey;
    const int kind = int(r.Flags & KindMask);
    const int roId = controlSlot(QStringLiteral("ro"));
    const bool readOnlyOn = m_file.Flags & 1;
    // An item's ID is its position in SubItems, so the indexes used by propertySet and propertyGet
    // fit the live widget unchanged.
    auto addItems = [&] {
        for (int i = 0; i < r.SubItems.size(); ++i)
            d.addControlItem(key, i, r.SubItems[i]);
    };
    auto select = [&] {
        if (!(r.Flags & NoSelectionBit))
            d.setSelectedControlItem(key, valueOf(r.Flags));
    };
    switch (kind) {
    case ctOkButton:
        if (isDropDown(r.Flags)) {
            d.enableOpenDropDown(key);
            if (r.Flags & ReadOnlyDropDownBit) {
                // Item 0 stands for read-only, 1 for writable; the first caption names the start state.
                d.addControlItem(key, readOnlyOn ? 0 : 1, r.SubItems.value(0));
                // With read-only off, the first caption becomes item 1 and the second item 0; with
                // it on, they are 0 and 1. The display order stays the same, only the IDs swap.
                d.addControlItem(key, readOnlyOn ? 1 : 0, r.SubItems.value(1));
            } else {
                addItems();
            }
        } else if (!r.ControlCaption.isEmpty()) {
            d.setOkButtonLabel(r.ControlCaption);
        }
        break;
    case ctComboBox:
        d.addComboBox(key);
        addItems();
        select();
        break;
    case ctRadioList:
        d.addRadioButtonList(key);
        addItems();
        select();
        break;
    case ctCheckButton:
        // The read-only box starts from bit 0 of the file flags; other check boxes start from
        // their own value.
        d.addCheckButton(key, r.ControlCaption, roId > 0 && key == -roId ? readOnlyOn : valueOf(r.Flags) != 0);
        break;
    case ctText:
        d.addText(key, r.ControlCaption);
        break;
    case ctSeparator:
        d.addSeparator(key);
        break;
    case ctEditBox:
        d.addEditBox(key, r.ControlCaption);
        break;
    case ctMenu:
        d.addMenu(key, r.ControlCaption);
        addItems();
        break;
    case ctPushButton:
        d.addPushButton(key, r.ControlCaption);
        break;
    case ctCancelButton:
        if (Version() > 6)
            d.setCancelButtonLabel(r.ControlCaption);
        break;
    case ctFileNameLabel:
        d.setFileNameLabel(r.ControlCaption);
        break;
    default:
        break;
    }
    const int state = int((r.Flags >> 4) & 3);
    if (state != 3)
        d.setControlState(key, state);
    if (r.Flags & ItemStatesBit)
        for (int i = 0; i < r.ItemStates.size(); ++i)
            if (r.ItemStates[i] < 3)
                d.setControlItemState(key, i, r.ItemStates[i]);
    const bool canStandOut = kind == ctComboBox || kind == ctCheckButton || kind == ctMenu || kind == ctPushButton;
    // The first candidate wins. A grouped control counts only if it is the sole member, and then
    // the group is made prominent in its place.
    if (prominent == 0 && (r.Flags & ProminentBit) && canStandOut) {
        if (groupKey == 0)
            prominent = key, d.makeProminent(key);
        else if (groupSize == 1)
            prominent = groupKey, d.makeProminent(groupKey);
    }
}

// Turns the declared records into widgets on the live dialog, in slot order. m_active must exist
// once there are records, and having none counts as success.
bool CDialogEx::applyCustomControls()
{
    if (!m_hasControlIndex || m_controls.empty())
        return true;
    ui::ItemDialog& d = *m_active;
    const bool modeSet = m_state & sfCustomMode;
    int prominent = 0;
    for (const CustomControlRecord& r : m_controls) {
        // Skips a reserved slot 0 that was never filled, and group members, which are created
        // inside their group below.
        if (r.ControlKey == 0 || (r.Flags & MemberBit))
            continue;
        if (isBuiltIn(r.ControlKey) && !modeSet)
            continue;
        if ((r.Flags & KindMask) != ctGroup) {
            createControl(r, prominent, 0, 0);
            continue;
        }
        if (r.SubItems.isEmpty())
            continue;
        QString caption = r.ControlCaption;
        // Puts a four-digit placeholder where the count belongs: "%s items selected" starts as
        // "0000 items selected".
        if (isBuiltIn(r.ControlKey))
            caption.replace(QLatin1String("%s"), QLatin1String("0000"));
        d.startVisualGroup(r.ControlKey, caption);
        for (const QString& member : r.SubItems) {
            // Slot 0 is allowed here, since the selection count group has the button of that slot
            // as its member.
            const int slot = controlSlot(member);
            if (slot >= 0 && slot < int(m_controls.size()))
                createControl(m_controls[size_t(slot)], prominent, r.ControlKey, int(r.SubItems.size()));
        }
        d.endVisualGroup();
        const int state = int((r.Flags >> 4) & 3);
        if (state != 3)
            d.setControlState(r.ControlKey, state);
    }
    return true;
}

// Copies the user's input from the widgets into the records. It must run while the dialog is still
// showing, or propertyGet takes its answers from the records.
void CDialogEx::readCustomControls()
{
    if (!m_active || m_controls.size() < 2)
        return;
    for (size_t slot = 1; slot < m_controls.size(); ++slot)
        if ((m_controls[slot].Flags & KindMask) != ctGroup)
            propertyGet(int(slot), -1, -1);
    // The alias gives an ID, so a second lookup is needed for the slot. The value is 1 for
    // read-only in both forms of the option, and it moves into bit 0 of the file flags.
    const int ro = controlSlot(QStringLiteral("ro"));
    if (ro > 0) {
        const int slot = slotOf(ro);
        if (slot > 0) {
            const bool on = valueOf(m_controls[size_t(slot)].Flags) != 0;
            m_file.Flags = on ? (m_file.Flags | 1) : (m_file.Flags & ~1);
        }
    }
}

// Called for its side effect: propertyGet stores each live edit text in the record, and the
// returned value is dropped.
void CDialogEx::captureEditBoxTexts()
{
    if (!m_active)
        return;
    for (size_t slot = 1; slot < m_controls.size(); ++slot)
        if ((m_controls[slot].Flags & KindMask) == ctEditBox)
            propertyGet(int(slot), 3, -1);
}
