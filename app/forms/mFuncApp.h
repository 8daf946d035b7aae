#pragma once
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;
class isButton;

// Set by the main window's closing sequence and never cleared: from then on the status line
// stays as it is.
extern bool gClosing;

// Helpers every window uses to look alike and to talk to the user through the main window:
// period lists of the date filters, the shared look of the standard controls, the status line
// and the wheel lists. Colours are 0x00BBGGRR values.
namespace mFuncApp {

// ---- Period lists (item data: the number of days, 0 = the whole archive) ----

// Appends "Tutte le estrazioni" 0, "1 settimana" 7 ... "5 anni" 1825; no clearing, no selection.
void FillPeriodCombo(QComboBox* combo);
// Appends "Tutte le estrazioni" 0, "3 mesi" 90 ... "5 anni" 1825 and, when `extended`, "6 anni"
// to "20 anni"; no clearing, no selection.
void FillLongPeriodCombo(QComboBox* combo, bool extended);
// The period boxes from the chosen preset: its day count before the to-date, or the whole
// archive for 0. A to-date that is no date is logged under `label` (with the box) and the
// from-date keeps its text; an archive the database refused to read is said in one box, both
// dates keep their texts and the list goes back to the choice it had (a list filled above).
void ApplyPeriodPreset(QComboBox* combo, QLineEdit* from, QLineEdit* to, const QString& label);
// Both boxes from the first and the last draw of the archive; left as they are when the query fails.
void SetArchiveRange(QLineEdit* from, QLineEdit* to);
// Clears the box, adds "1", "2", "3" and selects the first.
void FillRecursionCombo(QComboBox* combo);

// ---- Shared look ----

// Text boxes and combo boxes: the settings' text colours; check boxes, labels and option
// buttons: white on 0xC88520; list boxes: the font only. All of them share one "Verdana" 8
// font. Composite controls of the program style their parts themselves and are left alone.
// Label "mFuncApp.SetControls()".
void SetControls(QWidget* form);
// The shared look of every isButton of the window (not those inside composite controls):
// custom colours 0x404040 / 0x80C0FF, text 0xC0C0C0 / 0xFFFFFF, style 8, mask 0x0080FF.
void StyleButtons(QWidget* form);
// The light look of one button: white / 0x80C0FF, style 1, mask 0; its text colours stay.
void StyleButton(isButton* button);
// Enabled: the system window colour behind black text; disabled: the inactive-border colour
// behind grey text. Then the control is enabled or disabled.
void SetInputEnabled(QWidget* control, bool enabled);

// ---- Status line ----

// Writes the main window's status line and its icon (a key of the small image list; none
// clears it). Does nothing once the closing sequence began or while no status line is bound.
// A new text is told to a screen reader (ui::announceAtPace: texts written in a loop are told a
// few times a second, the last always). Label "mFuncApp.StBarMessage()".
void StBarMessage(const QString& text, const std::optional<QString>& iconKey = std::nullopt);

// ---- Wheel lists ----

// The alias of the wheel named `name` (table ruote), "" when there is none or the query failed.
QString GetRuotaAlias(const QString& name);
// The selected items with a non-blank text, joined by ",": their texts (`asText`), else the
// aliases of the wheels at their positions (`asAlias`, the list in wheel order), else their
// positions counted from 1.
QString ListSelectedToCsv(QListWidget* list, bool asText, bool asAlias);
// Selects exactly the wheels whose alias is in the comma-separated text.
// Label "mFuncApp.LstCheckRuoteByAlias()".
void LstCheckRuoteByAlias(QListWidget* list, const QString& aliases);
// Selects exactly the items at the comma-separated positions (from 1). A position that is no
// number or lies outside the list ends the call, those before it selected.
// Label "mFuncApp.LstCheckRuote()".
void LstCheckRuote(QListWidget* list, const QString& positions);

// Shows the ZOZUZ wheel-group picker modal; the picked group's aliases joined by ",", or nothing
// when the user leaves it without a choice.
std::optional<QString> PickZozuzGroup();

} // namespace mFuncApp
