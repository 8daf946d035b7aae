/*
 * Keeps a list of stored searches beside a small edit panel, and passes picks and store requests
 * to the host as signals. A load first reads the searches and their outcome counts into a Searches
 * value, then fills the list from it, so a refused read costs nothing on screen. Picking a row
 * reads that search again and emits RecordSelected. The store buttons only emit SaveClick;
 * SaveRicercaPers does the writing, guided by m_idSelected (0 for no pick) and m_storeAsNew. The
 * connection has to be set before searches are loaded or stored.
 */
#include "ctlRicerchePers.h"
#include "components/cLotto.h"
#include "connector/cConnectionDB.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/WriteFailure.h"
#include "core/mFunctions.h"
#include "core/mPrecarica.h"
#include "forms/ClickReads.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mFuncApp.h"

#include "runtime/Clock.h"
#include "runtime/Dates.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/look/Twips.h"

#include <QLineEdit>
#include <QScopedValueRollback>
#include <cmath>

namespace {

using FormLook::twipRect;

constexpr int kPanelWidth = 3300; // the edit panel, twips
constexpr int kListTop = 420;

using FormLook::iconButton;
using ProgramPictures::Kind;

QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : v.toText(); }
QString dateOf(const Variant& v) { return mFunctions::DT_READ(v, Variant::null()); }

} // namespace

// The positions given here are starting values in twips; resizeEvent moves and sizes the list, the
// edit panel and the command strip afterwards. The strip, the list and the panel share one parent,
// which lets resizeEvent place them relative to each other.
ctlRicerchePers::ctlRicerchePers(QWidget* parent) : QWidget(parent)
{
    m_picRicercaPersonal = new QWidget(this);
    m_picRicercaPersonal->setObjectName(QStringLiteral("picRicercaPersonal"));
    FormLook::setBackground(m_picRicercaPersonal, ui::toQColor(FormLook::kDarkColour));
    m_title = FormLook::caption(m_picRicercaPersonal, "lblRicerchePers", QStringLiteral("Ricerche personalizzate"),
                                FormLook::kDarkColour);
    m_title->setGeometry(twipRect(100, 60, 3000, 300));

    m_listRicerchePers = new ctlList(m_picRicercaPersonal);
    m_listRicerchePers->setObjectName(QStringLiteral("listRicerchePers"));
    m_listRicerchePers->setGeometry(twipRect(100, kListTop, 9000, 1800));

    m_picCmd = new QWidget(m_picRicercaPersonal);
    m_picCmd->setObjectName(QStringLiteral("picCmd"));
    m_picCmd->setGeometry(twipRect(8000, 40, 1080, 360));
    // Buttons 330 wide at steps of 360 leave gaps of 30; the last ends at 720 + 330 = 1050, inside
    // the strip's 1080.
    m_cmdCheckRicerchePers = iconButton(m_picCmd, "cmdCheckRicerchePers", Kind::Check, twipRect(0, 0, 330, 330));
    m_cmdUncheckRicerchePers = iconButton(m_picCmd, "cmdUncheckRicerchePers", Kind::Uncheck, twipRect(360, 0, 330, 330));
    m_cmdDeleteRicercaPers = iconButton(m_picCmd, "cmdDeleteRicercaPers", Kind::Trash, twipRect(720, 0, 330, 330));

    m_Picture4 = new QWidget(m_picRicercaPersonal);
    m_Picture4->setObjectName(QStringLiteral("Picture4"));
    FormLook::setBackground(m_Picture4, ui::toQColor(FormLook::kStripColour));
    m_Picture4->setGeometry(twipRect(9300, kListTop, kPanelWidth, 1800));
    FormLook::caption(m_Picture4, "lblDataModifica", QStringLiteral("Data modifica"))
        ->setGeometry(twipRect(100, 100, 1400, 300));
    m_dtpModifica = new QLineEdit(m_Picture4);
    m_dtpModifica->setObjectName(QStringLiteral("dtpModifica"));
    m_dtpModifica->setGeometry(twipRect(1600, 100, 1500, 315));
    FormLook::caption(m_Picture4, "lblDescRicerca", QStringLiteral("Desc. ricerca"))
        ->setGeometry(twipRect(100, 520, 1400, 300));
    m_txtDescRicercaPers = new QLineEdit(m_Picture4);
    m_txtDescRicercaPers->setObjectName(QStringLiteral("txtDescRicercaPers"));
    m_txtDescRicercaPers->setGeometry(twipRect(100, 860, 3000, 315));
    // The windows' field font, which the desktop's does not replace.
    for (QLineEdit* field : {m_dtpModifica, m_txtDescRicercaPers})
        field->setFont(ui::programFont(QStringLiteral("Verdana"), 8));
    // The same 30 twip gap separates these buttons: 1870 + 390 + 30 = 2290. The last one ends at
    // 2710 + 390 = 3100, in line with the right edge of both fields (1600 + 1500 and 100 + 3000).
    m_cmdClearRicerchePers = iconButton(m_Picture4, "cmdClearRicerchePers", Kind::Clear, twipRect(1870, 1300, 390, 390));
    m_cmdSaveNewRicercaPers = iconButton(m_Picture4, "cmdSaveNewRicercaPers", Kind::New, twipRect(2290, 1300, 390, 390));
    m_cmdSaveRicercaPers = iconButton(m_Picture4, "cmdSaveRicercaPers", Kind::Save, twipRect(2710, 1300, 390, 390));
    // Named apart from the same pictures' buttons of the draws in the window that holds the panel.
    const std::pair<isButton*, const char*> names[] = {{m_cmdCheckRicerchePers, "Seleziona tutte le ricerche"},
                                                       {m_cmdUncheckRicerchePers, "Deseleziona tutte le ricerche"},
                                                       {m_cmdDeleteRicercaPers, "Elimina le ricerche selezionate"},
                                                       {m_cmdClearRicerchePers, "Cancella i campi della ricerca"},
                                                       {m_cmdSaveNewRicercaPers, "Salva come nuova ricerca"},
                                                       {m_cmdSaveRicercaPers, "Salva ricerca"}};
    for (const auto& [button, name] : names)
        button->setAccessibleName(QString::fromUtf8(name));

    // These strings repeat the object names given to the controls above, so renaming a control
    // means changing both places.
    FormLook::nameFields(this, {{"listRicerchePers", {"lblRicerchePers"}},
                                {"dtpModifica", {"lblDataModifica"}},
                                {"txtDescRicercaPers", {"lblDescRicerca"}}});

    connect(m_listRicerchePers, &ctlList::SelectionChange, this, &ctlRicerchePers::listRicerchePers_SelectionChange);
    connect(m_cmdCheckRicerchePers, &isButton::Click, this, &ctlRicerchePers::cmdCheckRicerchePers_Click);
    connect(m_cmdUncheckRicerchePers, &isButton::Click, this, &ctlRicerchePers::cmdUncheckRicerchePers_Click);
    connect(m_cmdDeleteRicercaPers, &isButton::Click, this, &ctlRicerchePers::cmdDeleteRicercaPers_Click);
    connect(m_cmdClearRicerchePers, &isButton::Click, this, &ctlRicerchePers::cmdClearRicerchePers_Click);
    connect(m_cmdSaveNewRicercaPers, &isButton::Click, this, &ctlRicerchePers::cmdSaveNewRicercaPers_Click);
    connect(m_cmdSaveRicercaPers, &isButton::Click, this, &ctlRicerchePers::cmdSaveRicercaPers_Click);

    m_lotto = std::make_shared<cLotto>();
    m_lotto->setStatisticsIsActive(false);
    resize(ui::twipsToPixels(12800), ui::twipsToPixels(2400));
    // The list is set up before the fields are cleared, because clearing ends in showPicked, which
    // walks the list's rows.
    initList();
    cmdClearRicerchePers_Click();
}

ctlRicerchePers::~ctlRicerchePers() = default;

// Sets the columns and look of the list once, from the constructor. The four headings belong to
// cell columns 2 to 5, the ones showSearches writes.
void ctlRicerchePers::initList()
{
    m_rows = 0;
    // Four columns of this width together exceed the list: a width of 600 gives 182 for each and
    // 728 in total. The value comes from the list's width at this moment, and resizeEvent does not
    // work it out again.
    const int w = int(std::lround(m_listRicerchePers->width() / 3.3));
    m_listRicerchePers->setHeader(QStringLiteral("DATA INS.,DESCRIZIONE,NUMERI,SORTITE"),
                                  QStringLiteral("%1,%1,%1,%1").arg(w));
    m_listRicerchePers->setDefaultRowHeight(20);
    m_listRicerchePers->setNoVerticalGridLines(false);
    m_listRicerchePers->setHeader(true);
    m_listRicerchePers->setCheckList(true);
    m_listRicerchePers->setHeaderButtons(true);
    isButton::Look look = isButton::DarkLook;
    look.HighlightColor = 0x80C0FF;
    for (isButton* b : {m_cmdClearRicerchePers, m_cmdSaveNewRicercaPers, m_cmdSaveRicercaPers})
        b->setLook(look);
}

// The connection is held twice: m_lotto reads and writes through it, while this control uses its
// own pointer to close recordsets and to ask WriteFailure why something was refused. The copy has
// to come first, as the move leaves cnNew empty.
void ctlRicerchePers::setActiveConnection(std::shared_ptr<cConnectionDB> cnNew)
{
    m_connection = cnNew;
    m_lotto->setActiveConnection(std::move(cnNew));
}

// A row's item data is the id of its search, as showSearches passed it to AddRow. Picking,
// deleting and showPicked all rely on it.
qint32 ctlRicerchePers::RowItemData(int lRow) const { return m_listRicerchePers->RowItemData(lRow); }

ui::GridCell ctlRicerchePers::cell(int lRow, int lCol) { return m_listRicerchePers->cell(lRow, lCol); }

void ctlRicerchePers::CaricaRicerchePersonalizzate()
{
    // A read the database refused leaves the list as it was.
    const WriteFailure reads(m_connection.get());
    // `reads` is created before this call because it is asked afterwards whether the database
    // refused anything during it.
    const Searches found = readSearches();
    if (!reads.refused())
        showSearches(found);
}

// Touches no control, so the caller can still drop the result. `rows` has no value when no
// recordset came back, and an empty list when there are no searches; `whole` is set only once the
// loop has reached the end of the recordset.
ctlRicerchePers::Searches ctlRicerchePers::readSearches()
{
    Searches found;
    mFunctions::TrapVoid(QStringLiteral("ctlRicerchePersonalizzate.CaricaRicerchePersonalizzate()"), [&] {
        // An id of -1 asks for the whole set, which the loop below walks; the other calls pass the
        // id of one search.
        ado::RecordsetPtr rs = m_lotto->GetRicerchePersonalizzate(-1);
        if (!rs)
            return;
        found.rows.emplace();
        while (!rs->EOF_()) {
            found.rows->push_back({rs->value(QStringLiteral("idRicerca")).toInt(), dateOf(rs->value(QStringLiteral("dtSave"))),
                                   textOf(rs->value(QStringLiteral("descRicerca"))),
                                   textOf(rs->value(QStringLiteral("numeri"))), QString()});
            rs->MoveNext();
        }
        // Closed before the outcomes are worked out, since that step opens recordsets of its own.
        if (m_connection)
            m_connection->rsClose(rs);
        // Set ahead of the outcome counts on purpose of meaning: an error while counting leaves
        // some outcomes blank, but the list of searches is still complete.
        found.whole = true;
        verificaEsitoRicPers(*found.rows);
    });
    return found;
}

// Replaces the list's content. Without rows it ends up empty, which is why callers first check
// that the read was not refused. The selection goes with the old rows, so a caller that wants it
// back runs showPicked afterwards.
void ctlRicerchePers::showSearches(const Searches& found)
{
    m_listRicerchePers->Clear();
    if (!found.rows)
        return;
    m_listRicerchePers->setRedraw(false);
    for (const Listed& search : *found.rows) {
        m_listRicerchePers->AddRow(search.id);
        // Rows count from 1 and AddRow appends, so the count after adding is the new row's number.
        const int r = m_listRicerchePers->Rows();
        m_listRicerchePers->cell(r, 2).setText(search.saved);
        m_listRicerchePers->cell(r, 3).setText(search.description);
        m_listRicerchePers->cell(r, 4).setText(search.numbers);
        if (!search.outcome.isEmpty())
            m_listRicerchePers->cell(r, 5).setText(search.outcome);
    }
    m_listRicerchePers->setRedraw(true);
    // A read that broke off partway still shows the rows it got, but m_rows keeps its earlier
    // value.
    if (found.whole)
        m_rows = m_listRicerchePers->Rows();
}

// Works out the text of the outcome column. Each search is read again by id for its start date,
// numbers, size and wheels, then the draws are searched from that date on. A search that gives no
// recordset is skipped and its outcome stays empty.
void ctlRicerchePers::verificaEsitoRicPers(std::vector<Listed>& searches)
{
    mFunctions::TrapVoid(QStringLiteral("ctlRicerchePersonalizzate.verificaEsitoRicPers()"), [&] {
        for (Listed& search : searches) {
            ado::RecordsetPtr rs = m_lotto->GetRicerchePersonalizzate(search.id);
            if (!rs || rs->EOF_())
                continue;
            const QString from = dateOf(rs->value(QStringLiteral("dtDa")));
            const QString numbers = textOf(rs->value(QStringLiteral("numeri")));
            const short size = short(rs->value(QStringLiteral("combinazione")).toInt());
            // Stored wheels are list positions; the library takes aliases.
            QStringList aliases;
            // A stored "1,3" becomes the aliases at indexes 1 and 3, used without subtracting one.
            // An item that is no number from 1 to 12, an empty one included, throws; that ends the
            // whole pass, as the loop lies inside the trap, and outcomes already written stay.
            for (const QString& item : textOf(rs->value(QStringLiteral("ruote"))).split(u',')) {
                bool ok = false;
                const int p = item.trimmed().toInt(&ok);
                if (!ok || p < 1 || p > 12)
                    throw RtError::standard(RtError::SubscriptOutOfRange);
                aliases << mPrecarica::gRuoteAlias()[size_t(p)];
            }
            if (m_connection)
                m_connection->rsClose(rs);
            bool all = false, allWheels = false, ascending = false;
            ado::RecordsetPtr found = m_lotto->LoadLottoEstr(numbers, size, aliases.join(u','), Variant(from),
                                                             Variant(), all, allWheels, ascending);
            if (!found)
                continue;
            // With 7 records found the text reads "7 sortite dal " followed by the start date.
            search.outcome = QString::number(found->RecordCount()) + QStringLiteral(" sortite dal ") + from;
            if (m_connection)
                m_connection->rsClose(found);
        }
    });
}

// Turns a picked row into an event for the host and fills the edit panel. The numbers, wheels,
// period and size travel in the event alone: this handler does not set the fields SaveRicercaPers
// writes them from.
void ctlRicerchePers::listRicerchePers_SelectionChange(int lRow, int lCol)
{
    mFunctions::TrapVoid(QStringLiteral("ctlRicerchePers.listRicerchePers_SelectionChange()"), [&] {
        // Rows start at 1, so 0 means that no row is selected.
        const int row = m_listRicerchePers->SelectedRow();
        if (m_listRicerchePers->Rows() == 0 || row == 0)
            return;
        const qint32 id = m_listRicerchePers->RowItemData(row);
        // The search is read whole before anything changes: a read the database refused says
        // why and leaves the pick, the host's filters and the panel as they were.
        struct Picked {
            Variant saved;
            QString dtSave, dtDa, dtA, desc, numbers, wheels;
            short size;
        };
        // Stays without a value when the id finds no record, for example because the search was
        // deleted after the list was filled.
        std::optional<Picked> picked;
        bool answered = false;
        const bool read = WindowKit::readOrSayWhy([&] {
            ado::RecordsetPtr rs = m_lotto->GetRicerchePersonalizzate(id);
            if (!rs)
                return;
            answered = true;
            if (!rs->EOF_()) {
                const Variant saved = rs->value(QStringLiteral("dtSave"));
                picked = Picked{saved,
                                dateOf(saved),
                                dateOf(rs->value(QStringLiteral("dtDa"))),
                                dateOf(rs->value(QStringLiteral("dtA"))),
                                textOf(rs->value(QStringLiteral("descRicerca"))),
                                textOf(rs->value(QStringLiteral("numeri"))),
                                textOf(rs->value(QStringLiteral("ruote"))),
                                short(rs->value(QStringLiteral("combinazione")).toInt())};
            }
            if (m_connection)
                m_connection->rsClose(rs);
        });
        if (!read) {
            // The list is as it was before the click, so that the same click reads the search
            // once the archive can be read.
            m_listRicerchePers->grid()->putBackUserMove();
            return;
        }
        // The id is taken over even if the search no longer exists; then no event goes out and the
        // panel keeps its texts. SaveRicercaPers looks the id up before it updates, so a stale one
        // leads to a new search.
        m_idSelected = id;
        if (!answered || !picked)
            return;
        emit RecordSelected(lRow, lCol, m_idSelected, picked->dtSave, picked->dtDa, picked->dtA, picked->desc,
                            picked->numbers, picked->wheels, picked->size);
        // The panel follows the event: a host reading it inside the event sees the old texts.
        m_txtDescRicercaPers->setText(picked->desc);
        m_dtpModifica->setText(dateOf(picked->saved));
    });
}

// Stores nothing itself: SaveRicercaPers does, and reads the flag set here to decide between
// updating the pick and adding a search.
void ctlRicerchePers::cmdSaveRicercaPers_Click()
{
    const QScopedValueRollback<bool> asNew(m_storeAsNew, false);
    emit SaveClick(false);
}

// The picked search gives way only once the new one is stored (which is then the picked one): a
// refused store leaves the store button updating the search the panel still shows.
void ctlRicerchePers::cmdSaveNewRicercaPers_Click()
{
    // The flag holds only while the event runs and then returns to its earlier value. A host must
    // therefore call SaveRicercaPers from within its handler; a call made later would update the
    // picked search instead of adding one.
    const QScopedValueRollback<bool> asNew(m_storeAsNew, true);
    emit SaveClick(true);
}

// Gives three answers: true or false when the archive could be read, and no value when no
// recordset came back. The caller must keep the last apart from false, or an unreadable archive
// would pass for a deleted search.
std::optional<bool> ctlRicerchePers::searchExists(qint32 id)
{
    ado::RecordsetPtr rs = m_lotto->GetRicerchePersonalizzate(id);
    if (!rs)
        return std::nullopt;
    const bool exists = !rs->EOF_();
    if (m_connection)
        m_connection->rsClose(rs);
    return exists;
}

bool ctlRicerchePers::SaveRicercaPers()
{
    // Created before the existence check, so that the message below can explain a refused read as
    // well as a refused write.
    const WriteFailure failure(m_connection.get());
    // A picked search deleted since would make the update touch no row and lose the user's
    // search without a word: it is stored as a new one instead. When the archive cannot even be
    // read, the store is refused with the read's reason, and not tried.
    const qint32 over = m_storeAsNew ? 0 : m_idSelected;
    // With search 12 picked, true keeps id 12 and updates it, false turns the id into 0 and adds a
    // search, and no value refuses the store. With nothing picked, or when storing as new, the
    // answer is false without a read.
    const std::optional<bool> picked = over != 0 ? searchExists(over) : std::optional<bool>(false);
    const qint32 id = picked.value_or(false) ? over : 0;
    qint32 stored = 0;
    if (!picked
        || !m_lotto->SaveRicerchePersonalizzate(id, m_txtDescRicercaPers->text(), m_numbers, m_combinazione, m_ruote,
                                                Variant(m_dtpModifica->text()), Variant(m_dataDa), Variant(m_dataA),
                                                &stored)) {
        // The user's search must not vanish unannounced; the panel keeps it for another try.
        mFunctions::MsgError(failure.explain(QStringLiteral("Errore durante il salvataggio della ricerca personalizzata!")));
        // m_idSelected has not changed at this point, so another try aims at the same search.
        return false;
    }
    // The search just stored is the picked one: the store button replaces it, never adds a copy.
    m_idSelected = stored;
    // The list and its counts come from one state of the archive: a read the database refused,
    // or draws that kept changing, say why once, with the news that the search is stored, and
    // leave the list as it was.
    const WriteStood stood(
        QStringLiteral("La ricerca personalizzata è stata salvata, ma l'elenco delle ricerche non è stato letto di nuovo."));
    Searches found;
    // The lambda assigns `found` instead of adding to it, so if it runs again no rows of an
    // earlier read remain.
    if (ClickReads::readOneState(window(), [&] { found = readSearches(); }))
        showSearches(found);
    // Needed in both cases. A refilled list has lost its selection; a list left as it was may not
    // hold the new id, and then the old highlight has to go.
    showPicked();
    // What was stored, as its row shows it (none when the list could not be read again).
    ui::announce(m_listRicerchePers, WindowKit::rowShown(m_listRicerchePers, m_listRicerchePers->SelectedRow()));
    // True tells that the search is stored, even when the list could not be read again.
    return true;
}

// Brings the highlight in line with m_idSelected, the field that decides what a store replaces.
// After a clear the id is 0, for no pick, and the selection is dropped.
void ctlRicerchePers::showPicked()
{
    ctlList* list = m_listRicerchePers;
    for (int r = 1; r <= list->Rows(); ++r) {
        if (list->RowItemData(r) == m_idSelected) {
            list->setCellSelected(r, 2);
            return;
        }
    }
    // Not listed (a list that could not be read again): no other row passes for it.
    list->grid()->clearSelection();
}

// Deletes the ticked searches, not the highlighted one. m_idSelected is left alone even if its
// search goes, because SaveRicercaPers checks that the search exists.
void ctlRicerchePers::cmdDeleteRicercaPers_Click()
{
    if (m_listRicerchePers->Rows() == 0 || m_listRicerchePers->CheckedCount() == 0)
        return;
    if (!mFunctions::MsgAsk(QStringLiteral("Eliminare le ricerche personalizzate selezionate?")))
        return;
    const WriteFailure failure(m_connection.get());
    // Goes from the bottom up because RemoveRow shifts the rows below. With rows 2 and 4 of 5
    // ticked, removing 4 moves only row 5, already passed, and row 2 keeps its number.
    for (int r = m_listRicerchePers->Rows(); r >= 1; --r) {
        if (!m_listRicerchePers->RowChecked(r))
            continue;
        // A search the database kept stays listed, and the rows still ticked are those not deleted.
        if (!m_lotto->DeleteRicerchePersonalizzate(m_listRicerchePers->RowItemData(r))) {
            mFunctions::MsgError(
                failure.explain(QStringLiteral("Le ricerche personalizzate ancora selezionate non sono state eliminate!")));
            // Stops at the first refusal: searches already deleted stay deleted, and the ticked
            // rows further up are not tried.
            return;
        }
        m_listRicerchePers->RemoveRow(r);
    }
}

// Drops the pick together with the values a store would write, so the next store adds a search
// instead of replacing one. The date box gets today's date and not a blank.
void ctlRicerchePers::cmdClearRicerchePers_Click()
{
    m_txtDescRicercaPers->clear();
    m_dtpModifica->setText(rt::dateText(rt::today()));
    m_idSelected = 0;
    m_numbers.clear();
    m_dataDa.clear();
    m_dataA.clear();
    m_ruote.clear();
    m_combinazione = 0;
    showPicked();
}

// Ticks serve only the delete command; they do not change the picked search.
void ctlRicerchePers::cmdCheckRicerchePers_Click() { m_listRicerchePers->CheckAll(); }

void ctlRicerchePers::cmdUncheckRicerchePers_Click() { m_listRicerchePers->UnCheckAll(); }

void ctlRicerchePers::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int h = ui::pixelsToTwips(height());
    const int w = ui::pixelsToTwips(width());
    // A control too low to reach the list's top, or narrower than 200 twips, keeps its last
    // layout, since the subtractions below would give useless sizes.
    if (ui::pixelsToTwips(m_listRicerchePers->y()) > h || w < 200)
        return;
    // Sizes in twips, each step on its own.
    m_picRicercaPersonal->setGeometry(0, 0, ui::twipsToPixels(w - 100), ui::twipsToPixels(h - 100));
    const int innerW = ui::pixelsToTwips(m_picRicercaPersonal->width());
    const int innerH = ui::pixelsToTwips(m_picRicercaPersonal->height());
    // At the starting size of 12800 by 2400 the base is 12700 by 2300, so the panel's left is
    // 12700 - 3300 - 100 = 9300, as in the constructor, give or take pixel rounding.
    const int panelLeft = innerW - ui::pixelsToTwips(m_Picture4->width()) - 100;
    m_Picture4->setGeometry(ui::twipsToPixels(panelLeft), m_Picture4->y(), m_Picture4->width(),
                            std::max(0, ui::twipsToPixels(innerH - 500)));
    // The 300 is the list's left margin of 100 plus a gap of 200 before the panel: 9300 - 300 =
    // 9000. The height is 2300 - 500 = 1800. A small control would make these negative, hence the
    // floor at 0.
    m_listRicerchePers->resize(std::max(0, ui::twipsToPixels(panelLeft - 300)), std::max(0, ui::twipsToPixels(innerH - 500)));
    // Lines the strip up with the list's right edge, so it has to follow the resize of the list.
    m_picCmd->move(m_listRicerchePers->x() + m_listRicerchePers->width() - m_picCmd->width(), m_picCmd->y());
}
