/*
 * Lists the number systems stored in tSistemi, loads one into an editor, saves or deletes it, and
 * builds combinations from chosen or ranked numbers. A selected row goes through CaricaSistema
 * into the fields, the number board and the combinations pane; Save and the generators read them
 * back from there. The board is the hub: ctlNumbers_NumberClick copies its numbers to the text
 * field and to the preset groups. m_idSis names the stored system that a save replaces, with 0 for
 * a new one. m_guard keeps long runs from overlapping, while m_filling and m_typing mute handlers
 * when code or typing causes the change.
 */
#include "fSistemi.h"
#include "fRuoteSelection.h"
#include "SystemsLook.h"
#include "archive/ctlSistemiDef.h"
#include "components/cFrequenza.h"
#include "components/cSistemi.h"
#include "components/cStatistiche.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/ctlList.h"
#include "controls/ctlNumSel.h"
#include "controls/isButton.h"
#include "core/SysParam.h"
#include "core/WriteFailure.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "forms/DesignArea.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/access/AccessibleNews.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/desktop/KeyCodes.h"
#include "ui/look/Twips.h"
#include "ui/desktop/EscapeKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <optional>
#include <set>
#include <vector>

namespace {

using FormLook::caption;
using FormLook::dropDown;
using FormLook::iconButton;
using ProgramPictures::Kind;
using FormLook::textBox;
using FormLook::twipRect;
using SystemsLook::button;

// Combination text passes to and from cSistemi with this line end, while the text pane works with
// a bare "\n". combiText and setCombiText do the conversion, so other code should not read or
// write the pane's text directly.
const QString kCrLf = QStringLiteral("\r\n");
const QString kSelected = QStringLiteral("Numeri Selezionati: ");

// The main window, found by its name: this window may not know it.
QWidget* mainWindow() { return mFunctions::frmFindByName(QStringLiteral("mdiForm3")); }

// The main window leaves the topmost band while a generator runs (only while it is up: placing
// it would show it).
void leaveTopmost()
{
    if (QWidget* main = mainWindow(); main && main->isVisible())
        mFunctions::AlwaysOnTop(main, false, false);
}

// The main window is looked up again instead of being remembered from leaveTopmost, since it may
// have been hidden or closed during the run. If chkOnTop is not found, it counts as unticked.
void restoreTopmost()
{
    QWidget* main = mainWindow();
    if (!main || !main->isVisible())
        return;
    const auto* onTop = main->findChild<QCheckBox*>(QStringLiteral("chkOnTop"));
    mFunctions::AlwaysOnTop(main, onTop && onTop->isChecked(), false);
}

// The numeric value of a field as the program reads it: up to its first non-digit; nothing when
// the field holds no number or one too large to read.
std::optional<double> valueOf(const QString& text) { return rt::checkedNumber(text, rt::NumberForm::Leading); }

// Comma-list item count; an empty list has none.
int itemCount(const QString& list) { return list.isEmpty() ? 0 : int(list.split(u',').size()); }

// Filters the key of a key press through the numeric filter; true when the key is eaten.
bool numericKey(QKeyEvent* ke, QWidget* target)
{
    // There are three outcomes. A key without a character code, such as an arrow, goes on to the
    // control; a code the filter turns into 0 is eaten; a code the filter leaves unchanged is also
    // left to the control, which then types it itself.
    const std::optional<short> ascii = ui::typedKeyAscii(ke);
    if (!ascii)
        return false;
    short code = *ascii;
    mFunctions::NumericKeyFilter(code);
    if (code == 0)
        return true;
    // The filter has put another character in place of the typed one. It is inserted here, over
    // any selection, and the event is eaten so that the original character does not follow it into
    // the field.
    if (code != *ascii) {
        if (auto* line = qobject_cast<QLineEdit*>(target))
            line->insert(QString(QChar(code)));
        else if (auto* text = qobject_cast<QPlainTextEdit*>(target))
            text->insertPlainText(QString(QChar(code)));
        return true;
    }
    return false;
}

} // namespace

fSistemi::fSistemi(QWidget* parent) : QWidget(parent, Qt::Window), m_guard(this)
{
    setObjectName(QStringLiteral("fSistemi"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Sistemi"));
    // Closing also deletes the window, so it has to be created with new, and code here that lets
    // events run must check that the window still exists before it touches a member.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Sistemi"));
    // The controls must exist before the loop below, which puts the key filter on the children
    // found at that moment; a control created later would need its own installEventFilter call.
    buildControls();
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    setUp();
    FormLook::openMaximised(this, 18200, 11000);
}

fSistemi::~fSistemi() = default;

// Positions are given in twips of the design, and layoutLeft and layoutRight later stretch the
// panes to the real size. The object names are more than labels: the splitters are given their
// children by name and nameFields pairs fields with captions the same way, so renaming one means
// changing those strings too.
void fSistemi::buildControls()
{
    resize(ui::twipsToPixels(18200), ui::twipsToPixels(11000));
    auto splitter = [](QWidget* host, const char* name) {
        auto* s = new Splitter(host);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    auto pane = [](QWidget* host, const char* name, ui::Color back) {
        auto* w = new QWidget(host);
        w->setObjectName(QString::fromLatin1(name));
        FormLook::setBackground(w, ui::toQColor(back));
        return w;
    };
    // The outer splitter separates the list pane from a second splitter, and that one separates
    // the editor from the combinations pane.
    m_splitterBase = splitter(this, "splitterBase");
    m_picCmdLeft = pane(m_splitterBase, "picCmdLeft", FormLook::kDarkColour);
    m_splitterRight = splitter(m_splitterBase, "splitterRight");
    m_picRightTop = pane(m_splitterRight, "picRightTop", FormLook::kStripColour);
    m_picRight = pane(m_splitterRight, "picRight", FormLook::kDarkColour);

    // Left pane: filters, the list, the command strip.
    m_picHeader1 = new QWidget(m_picCmdLeft);
    m_picHeader1->setObjectName(QStringLiteral("picHeader1"));
    m_picHeader1->setGeometry(twipRect(0, 0, 6970, 900));
    FormLook::setBackground(m_picHeader1, ui::toQColor(FormLook::kStripColour));
    QWidget* h = m_picHeader1;
    caption(h, "lblQtaNums", QStringLiteral("QTA Num."))->setGeometry(twipRect(120, 60, 1260, 285));
    caption(h, "lblNumGiocate", QStringLiteral("N. Schedine"))->setGeometry(twipRect(1440, 60, 1260, 285));
    caption(h, "lblColonne", QStringLiteral("Colonne"))->setGeometry(twipRect(2760, 60, 1260, 285));
    caption(h, "lblGaranzia", QStringLiteral("Garanzia"))->setGeometry(twipRect(4080, 60, 1260, 285));
    m_cmbQtaNums = dropDown(h, "cmbQtaNums", twipRect(120, 390, 1260, 315));
    m_cmbNumGiocate = dropDown(h, "cmbNumGiocate", twipRect(1440, 390, 1260, 315));
    m_cmbColonne = dropDown(h, "cmbColonne", twipRect(2760, 390, 1260, 315));
    m_cmbGaranzia = dropDown(h, "cmbGaranzia", twipRect(4080, 390, 1260, 315));
    m_cmdReimposta = button(h, "cmdReimposta", QStringLiteral("Reimposta"), twipRect(5460, 345, 1350, 405));

    m_cmdCheckAll = iconButton(m_picCmdLeft, "cmdCheckAll", Kind::Check, twipRect(120, 990, 330, 330));
    m_cmdUncheck = iconButton(m_picCmdLeft, "cmdUncheck", Kind::Uncheck, twipRect(480, 990, 330, 330));
    m_cmdDelete2 = iconButton(m_picCmdLeft, "cmdDelete2", Kind::Trash, twipRect(840, 990, 330, 330));
    m_lstSistemi = new ctlList(m_picCmdLeft);
    m_lstSistemi->setObjectName(QStringLiteral("lstSistemi"));
    m_lstSistemi->setGeometry(twipRect(60, 1380, 6860, 8000));

    m_picCmd1 = new QWidget(m_picCmdLeft);
    m_picCmd1->setObjectName(QStringLiteral("picCmd1"));
    m_picCmd1->setGeometry(twipRect(0, 9500, 6970, 645));
    FormLook::setBackground(m_picCmd1, ui::toQColor(FormLook::kDarkColour));
    m_cmdCerca = button(m_picCmd1, "cmdCerca", QStringLiteral("Cerca"), twipRect(120, 120, 1800, 405));
    m_cmdHelp = iconButton(m_picCmd1, "cmdHelp", Kind::Help, twipRect(2040, 120, 405, 405));

    // Editor pane.
    QWidget* e = m_picRightTop;
    caption(e, "lblSistema", QStringLiteral("Sistema"))->setGeometry(twipRect(120, 120, 1200, 315));
    m_cmbSisTipo2 = new QComboBox(e);
    m_cmbSisTipo2->setObjectName(QStringLiteral("cmbSisTipo2"));
    // The box is editable so that a title not yet stored can be typed. NoInsert keeps Enter from
    // adding that text to the drop-down; a new title gets there when loadFilter reads the table
    // again after a save.
    m_cmbSisTipo2->setEditable(true);
    m_cmbSisTipo2->setInsertPolicy(QComboBox::NoInsert);
    m_cmbSisTipo2->setGeometry(twipRect(1380, 120, 2700, 315));
    caption(e, "lblQtaNumeri", QStringLiteral("QTA numeri"))->setGeometry(twipRect(120, 540, 1200, 315));
    m_txtQtaNums = textBox(e, "txtQtaNums", twipRect(1380, 540, 720, 315), QStringLiteral("Quantità di numeri in gioco"));
    caption(e, "lblNGiocate", QStringLiteral("N. giocate"))->setGeometry(twipRect(2280, 540, 1080, 315));
    m_txtNGiocate = textBox(e, "txtNGiocate", twipRect(3360, 540, 720, 315), QStringLiteral("Numero di giocate o schedine"));
    caption(e, "lblNColonne", QStringLiteral("N. colonne"))->setGeometry(twipRect(120, 960, 1200, 315));
    m_txtNColonne = textBox(e, "txtNColonne", twipRect(1380, 960, 720, 315),
                            QStringLiteral("Numero di colonne (ambo,terno, ecc...)"));
    caption(e, "lblGaranzia2", QStringLiteral("Garanzia"))->setGeometry(twipRect(2280, 960, 1080, 315));
    m_txtGaranzia = textBox(e, "txtGaranzia", twipRect(3360, 960, 720, 315),
                            QStringLiteral("Garanzia (ambo=2, terno=3, ecc...)"));
    caption(e, "lblDescrizione", QStringLiteral("Descrizione"))->setGeometry(twipRect(120, 1380, 1200, 315));
    m_txtDescrizione = textBox(e, "txtDescrizione", twipRect(1380, 1380, 6240, 315));
    m_cmdNew = iconButton(e, "cmdNew", Kind::New, twipRect(4320, 120, 405, 405));
    m_cmdSave = iconButton(e, "cmdSave", Kind::Save, twipRect(4800, 120, 405, 405),
                           QStringLiteral("Salva sistema corrente"));
    m_cmdSaveNew = iconButton(e, "cmdSaveNew", Kind::SaveAsNew, twipRect(5280, 120, 405, 405),
                              QStringLiteral("Salva come nuovo sistema personalizzato"));

    caption(e, "lblSeleziona", QStringLiteral("Seleziona i numeri per modificare il sistema"))
        ->setGeometry(twipRect(120, 1800, 5850, 315));
    m_txtNumeri = textBox(e, "txtNumeri", twipRect(120, 2160, 5430, 315), QStringLiteral("Inserire i numeri separati da virgola"));
    m_cmdResettaFormNumeriDaCercare =
        iconButton(e, "cmdResettaFormNumeriDaCercare", Kind::Clear, twipRect(5640, 2160, 330, 315));
    m_ctlNumbers = new ctlNumSel(e);
    m_ctlNumbers->setObjectName(QStringLiteral("ctlNumbers"));
    m_ctlNumbers->setGeometry(twipRect(120, 2580, 5850, 3150));
    m_lblNumSel = caption(e, "lblNumSel", kSelected + QStringLiteral("0"));
    m_lblNumSel->setGeometry(twipRect(120, 5790, 2700, 315));
    // The preset groups stand between the board and the generators; the control keeps its own size.
    m_ctlSistemiDef1 = new ctlSistemiDef(e);
    m_ctlSistemiDef1->setObjectName(QStringLiteral("ctlSistemiDef1"));
    m_ctlSistemiDef1->move(twipRect(3660, 2520, 0, 0).topLeft());

    m_cmdSisRitardatari = button(e, "cmdSisRitardatari", QStringLiteral("Sistema da ritardatari"), twipRect(6120, 2580, 1560, 540));
    m_cmdSisFrequenti = button(e, "cmdSisFrequenti", QStringLiteral("Sistema da frequenti"), twipRect(6120, 3210, 1560, 540));
    m_cmdSisIntegrale = button(e, "cmdSisIntegrale", QStringLiteral("Sistema integrale"), twipRect(6120, 3840, 1560, 540));
    m_cmdConvertiNumeriSis =
        button(e, "cmdConvertiNumeriSis", QStringLiteral("Sostituisci numeri"), twipRect(6120, 4470, 1560, 540));

    m_txtStatistiche = new TextPane(e);
    m_txtStatistiche->setObjectName(QStringLiteral("txtStatistiche"));
    m_txtStatistiche->setReadOnly(true);
    m_txtStatistiche->setGeometry(twipRect(120, 6240, 7560, 2400));

    // Combinations pane.
    m_capNCombiFound = caption(m_picRight, "capNCombiFound", QString(), {}, 12);
    m_capNCombiFound->setGeometry(twipRect(120, 120, 4500, 375));
    m_txtCombiRes = new TextPane(m_picRight);
    m_txtCombiRes->setObjectName(QStringLiteral("txtCombiRes"));
    // Without wrapping, a line on the screen is one line of text, and so one combination, however
    // narrow the pane becomes.
    m_txtCombiRes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtCombiRes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtCombiRes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtCombiRes->setGeometry(twipRect(120, 600, 3000, 8000));

    FormLook::nameFields(this, {{"cmbQtaNums", {"lblQtaNums"}},
                                {"cmbNumGiocate", {"lblNumGiocate"}},
                                {"cmbColonne", {"lblColonne"}},
                                {"cmbGaranzia", {"lblGaranzia"}},
                                {"lstSistemi", {}, "Sistemi"},
                                {"cmbSisTipo2", {"lblSistema"}},
                                {"txtQtaNums", {"lblQtaNumeri"}},
                                {"txtNGiocate", {"lblNGiocate"}},
                                {"txtNColonne", {"lblNColonne"}},
                                {"txtGaranzia", {"lblGaranzia2"}},
                                {"txtDescrizione", {"lblDescrizione"}},
                                {"txtNumeri", {"lblSeleziona"}},
                                {"txtStatistiche", {}, "Statistiche"},
                                {"txtCombiRes", {}, "Combinazioni"}});

    // None of the four filter combos is connected here: a new choice takes effect when Cerca is
    // pressed, and Reimposta only moves the combos back.
    connect(m_cmdCerca, &isButton::Click, this, &fSistemi::cmdCerca_Click);
    connect(m_cmdReimposta, &isButton::Click, this, &fSistemi::cmdReimposta_Click);
    connect(m_cmdHelp, &isButton::Click, this, &fSistemi::cmdHelp_Click);
    connect(m_cmdCheckAll, &isButton::Click, this, &fSistemi::cmdCheckAll_Click);
    connect(m_cmdUncheck, &isButton::Click, this, &fSistemi::cmdUncheck_Click);
    connect(m_cmdDelete2, &isButton::Click, this, &fSistemi::cmdDelete2_Click);
    connect(m_lstSistemi, &ctlList::SelectionChange, this, &fSistemi::lstSistemi_SelectionChange);
    connect(m_cmdNew, &isButton::Click, this, &fSistemi::cmdNew_Click);
    connect(m_cmdSave, &isButton::Click, this, &fSistemi::cmdSave_Click);
    connect(m_cmdSaveNew, &isButton::Click, this, &fSistemi::cmdSaveNew_Click);
    connect(m_ctlNumbers, &ctlNumSel::NumberClick, this, &fSistemi::ctlNumbers_NumberClick);
    connect(m_ctlSistemiDef1, &ctlSistemiDef::SystemaClick, this, &fSistemi::ctlSistemiDef1_SystemaClick);
    connect(m_cmdResettaFormNumeriDaCercare, &isButton::Click, this, &fSistemi::cmdResettaFormNumeriDaCercare_Click);
    connect(m_cmdSisIntegrale, &isButton::Click, this, &fSistemi::cmdSisIntegrale_Click);
    connect(m_cmdSisFrequenti, &isButton::Click, this, &fSistemi::cmdSisFrequenti_Click);
    connect(m_cmdSisRitardatari, &isButton::Click, this, &fSistemi::cmdSisRitardatari_Click);
    connect(m_cmdConvertiNumeriSis, &isButton::Click, this, &fSistemi::cmdConvertiNumeriSis_Click);

    QWidget* order[] = {m_cmbQtaNums, m_cmbNumGiocate, m_cmbColonne, m_cmbGaranzia, m_cmdReimposta, m_lstSistemi,
                        m_cmdCerca, m_cmbSisTipo2, m_txtQtaNums, m_txtNGiocate, m_txtNColonne, m_txtGaranzia,
                        m_txtDescrizione, m_txtNumeri, m_ctlNumbers, m_ctlSistemiDef1, m_txtStatistiche, m_txtCombiRes};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Bars at 6970 and 7802 twips of the design, kept in proportion.
    DesignArea::setUpSplitter(m_splitterBase,
                              {.SplitterPos = 6970,
                               .RatioFromTop = 0.383f,
                               .Child1 = QStringLiteral("picCmdLeft"),
                               .Child2 = QStringLiteral("splitterRight")},
                              std::nullopt);
    DesignArea::setUpSplitter(m_splitterRight,
                              {.SplitterPos = 7802,
                               .RatioFromTop = 0.697f,
                               .Child1 = QStringLiteral("picRightTop"),
                               .Child2 = QStringLiteral("picRight")},
                              std::nullopt);
    // Both layout methods run from the splitters' signals, so they are called again whenever a bar
    // or the window moves, and must give a sound result from any starting size.
    connect(m_splitterBase, &Splitter::Resize, this, &fSistemi::layoutLeft);
    connect(m_splitterRight, &Splitter::Resize, this, &fSistemi::layoutRight);
    // Wide enough for the left pane's filters and the editor's buttons at those proportions; tall
    // enough for the editor's probability text.
    new DesignArea(this, m_splitterBase, 18330, 8760);
}

void fSistemi::setUp()
{
    mFunctions::TrapVoid(QStringLiteral("fSistemi.Form_Load()"), [&] {
        mFuncApp::SetControls(this);
        mFuncApp::StyleButtons(this);
        mFuncApp::StyleButton(m_cmdCheckAll);
        mFuncApp::StyleButton(m_cmdUncheck);
        mFuncApp::StyleButton(m_cmdDelete2);
        m_ctlNumbers->setBackColor(qint32(FormLook::kStripColour));

        m_lstSistemi->setCheckList(true);
        // Seven equal columns share the width: 700 pixels give 100 each, and integer division can
        // leave up to 6 pixels over. These are columns 2 to 8 of the grid, because the data cells
        // start at column 2.
        const int w = m_lstSistemi->width() / 7;
        QStringList widths;
        for (int i = 0; i < 7; ++i)
            widths << QString::number(w);
        m_lstSistemi->setHeader(QStringLiteral("SISTEMA,DESCRIZIONE,QTA NUM.,NUMERI,COLONNE,N.GIOCATE,GARANZIA"),
                                widths.join(u','));
        m_lstSistemi->setHeader(true);
        m_lstSistemi->AutoFitColumn(3);

        // This runs before m_sistemi is created, so cmdNew_Click may touch only controls and
        // m_idSis. The object and its connection must then be ready before the list is read.
        cmdNew_Click();
        m_sistemi = std::make_shared<cSistemi>();
        m_sistemi->setActiveConnection(gConnection);
        loadFilter();
        for (QComboBox* c : {m_cmbQtaNums, m_cmbNumGiocate, m_cmbColonne, m_cmbGaranzia})
            c->setEnabled(true);
    });
    // The first fill stands outside the trap above, so an exception from it leaves the constructor
    // and reaches the code that opens the window.
    CaricaListaSistemi();
}

// ---- List and filters ----

void fSistemi::loadFilter()
{
    // What the combos hold: a read another program shut out gives it back (the click says why).
    struct Held {
        QComboBox* combo;
        QStringList texts;
        QVariantList data;
        int index;
        QString edit;
    };
    std::vector<Held> held;
    for (QComboBox* c : {m_cmbSisTipo2, m_cmbQtaNums, m_cmbNumGiocate, m_cmbColonne, m_cmbGaranzia}) {
        // Texts, item data, index and typed text are copied one by one, because the refill below
        // removes the rows they belong to.
        Held h{c, {}, {}, c->currentIndex(), c->currentText()};
        for (int i = 0; i < c->count(); ++i) {
            h.texts << c->itemText(i);
            h.data << c->itemData(i);
        }
        held.push_back(std::move(h));
    }
    const WriteFailure reads(gConnection.get());
    // A scope guard, so that it runs on the early return inside the loop as well as at the normal
    // end. It changes nothing unless the database refused a read.
    const auto putBack = qScopeGuard([&] {
        if (!reads.refused())
            return;
        for (const Held& h : held) {
            h.combo->clear();
            for (qsizetype i = 0; i < h.texts.size(); ++i)
                h.combo->addItem(h.texts[i], h.data[i]);
            // The rows go in first, as an index can only be set on rows that exist. The typed text
            // comes last, because setting the index puts the row's own text in the edit box.
            h.combo->setCurrentIndex(h.index);
            if (h.combo->isEditable())
                h.combo->setEditText(h.edit);
        }
    });
    mFunctions::TrapVoid(QStringLiteral("fSistemi.loadFilter()"), [&] {
        mFunctions::CMB_FILL(m_cmbSisTipo2, QStringLiteral("SELECT DISTINCT titolo FROM tSistemi ORDER BY titolo"),
                             QStringLiteral("titolo"), QString(), QString());
        // A combo can select its first row by itself when it is filled. Clearing the index and the
        // text keeps that title from appearing in the editor as if the user had chosen it.
        m_cmbSisTipo2->setCurrentIndex(-1);
        m_cmbSisTipo2->setEditText(QString());
        const struct {
            QComboBox* combo;
            const char* column;
        } filters[] = {{m_cmbQtaNums, "qtaNumeri"}, {m_cmbNumGiocate, "nGiocate"}, {m_cmbColonne, "kColonne"},
                       {m_cmbGaranzia, "garanzia"}};
        for (const auto& f : filters) {
            if (reads.refused())
                return; // the next reads would meet the same obstacle
            const QString column = QString::fromLatin1(f.column);
            mFunctions::CMB_FILL(f.combo,
                                 QStringLiteral("SELECT DISTINCT %1 FROM tSistemi ORDER BY %1").arg(column), column,
                                 QString(), QStringLiteral("TUTTI"));
            // CaricaListaSistemi takes index 0 as "no filter", so the "TUTTI" entry has to stay
            // first. A reload therefore also drops the filters that were chosen before it.
            f.combo->setCurrentIndex(0);
        }
    });
}

void fSistemi::cmdCerca_Click()
{
    // Stays false when the read fails, when another run is in progress or when a filter value is
    // refused, so that no count is announced for a list that was not refilled.
    bool shown = false;
    WindowKit::readOrSayWhy([&] { shown = CaricaListaSistemi(); });
    // How many systems the filters leave is heard: the list is read only once the focus is there.
    if (shown) {
        const int n = m_lstSistemi->Rows();
        ui::announce(m_lstSistemi, n == 1 ? QStringLiteral("Trovato 1 sistema") : QStringLiteral("Trovati %1 sistemi").arg(n));
    }
}

void fSistemi::cmdReimposta_Click()
{
    // Only the combos change here; the list keeps its rows until Cerca is pressed. A combo without
    // rows gets -1, which the list reader also treats as no filter.
    for (QComboBox* c : {m_cmbQtaNums, m_cmbNumGiocate, m_cmbColonne, m_cmbGaranzia})
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
}

bool fSistemi::CaricaListaSistemi()
{
    // False comes back from this method in four cases: another run holds the guard, a filter value
    // is out of range, the database refused a read, or the run was ended while the rows were being
    // added. Only a complete refill gives true.
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return false;
    // A stored value beyond the 16-bit range cannot be a filter: warned, never an overflow.
    qint16 values[4] = {0, 0, 0, 0};
    QComboBox* combos[4] = {m_cmbQtaNums, m_cmbNumGiocate, m_cmbColonne, m_cmbGaranzia};
    const char* captions[4] = {"QTA Num.", "N. Schedine", "Colonne", "Garanzia"};
    for (int i = 0; i < 4; ++i) {
        // Index 0 is "TUTTI" and -1 an empty combo. Both leave the 0 already in the array, so the
        // value passed on is the same as for a stored 0.
        if (combos[i]->currentIndex() <= 0)
            continue;
        // The range is checked on the double, before the cast to 16 bits: 32767 passes, while
        // 40000 gives the warning, puts the focus on that combo and ends the search with the old
        // list still shown.
        const std::optional<double> v = valueOf(combos[i]->currentText());
        if (!v || *v < 0 || *v > 32767) {
            mFunctions::MsgWarning(QStringLiteral("Il valore del filtro '") + QString::fromLatin1(captions[i]) +
                                   QStringLiteral("' deve essere compreso tra 0 e 32767!"));
            combos[i]->setFocus();
            return false;
        }
        values[i] = qint16(*v);
    }
    // The run shares ownership of the object, because the window that owns m_sistemi can be closed
    // and deleted when the loop below lets events through.
    run.keep(m_sistemi);
    // Every row is read before the list is touched, and before the event loop runs: a read
    // another program shut out leaves the list as it was, and no statement stays open to hold the
    // database's read lock, which another program's write would wait for.
    struct Row {
        qint32 id;
        QString cells[7];
    };
    std::vector<Row> rows;
    const WriteFailure reads(gConnection.get());
    const ado::RecordsetPtr rs =
        m_sistemi->GetSistemiLista(0, QString(), QString(), QString(), values[0], values[1], values[2], values[3]);
    if (rs) {
        // A null or empty column becomes an empty cell, so a system with missing values is still
        // listed.
        auto text = [&](const char* name) {
            const Variant v = rs->Fields(QString::fromLatin1(name)).value();
            return v.isNull() || v.isEmpty() ? QString() : v.toText();
        };
        while (!rs->EOF_()) {
            rows.push_back({qint32(rs->Fields(QStringLiteral("idSis")).value().toDouble()),
                            {text("titolo"), text("descrizione"), text("qtaNumeri"), text("numeri"), text("kColonne"),
                             text("nGiocate"), text("garanzia")}});
            rs->MoveNext();
        }
    }
    // Checked once the reading is over: rows gathered before a refusal are dropped whole, and a
    // partial result does not reach the list.
    if (reads.refused())
        return false;
    ctlList* list = m_lstSistemi;
    // The list moves its selection while it is refilled: that loads no system into the editor.
    m_filling = true;
    // yield() lets events run, and one of them may close and delete this window. The guard then
    // finds the pointer null and leaves m_filling alone instead of writing to freed memory.
    QPointer<fSistemi> alive(this);
    const auto filled = qScopeGuard([alive] {
        if (alive)
            alive->m_filling = false;
    });
    list->Clear();
    list->setRedraw(false);
    for (const Row& row : rows) {
        // The database id travels as the row's item data, from which the selection handler and the
        // delete read it back. Rows are counted from 1, so after the add Rows() is the number of
        // the new row; title, description and the rest go to columns 2 to 8.
        list->AddRow(row.id);
        const int r = list->Rows();
        for (int c = 0; c < 7; ++c)
            list->cell(r, c + 2).setText(row.cells[c]);
        // A false result can mean that the window is gone, so the method returns at once without
        // using list or any member again.
        if (!run.yield())
            return false;
    }
    list->setRedraw(true);
    return true;
}

void fSistemi::cmdHelp_Click() { mFSO::shellhelp(QStringLiteral("sistemi")); }
void fSistemi::cmdCheckAll_Click() { m_lstSistemi->CheckAll(); }
void fSistemi::cmdUncheck_Click() { m_lstSistemi->UnCheckAll(); }

// ---- Loading a system ----

void fSistemi::lstSistemi_SelectionChange(int lRow, int /*lCol*/)
{
    // The row comes with the event: the list updates its selection only after it.
    if (m_filling || lRow < 1 || lRow > m_lstSistemi->Rows())
        return;
    mFunctions::TrapVoid(QStringLiteral("fSistemi.lstSistemi_SelectionChange()"), [&] {
        const qint32 id = m_lstSistemi->RowItemData(lRow);
        if (!CaricaSistema(id)) {
            // Nothing was loaded: the list is as it was before the click (nothing selected when
            // nothing was), so that the same click loads the system once the archive can be read.
            m_lstSistemi->grid()->putBackUserMove();
            return;
        }
        // The text is worked out from the fields and the board, so it must come after
        // CaricaSistema has filled them.
        CalcolaProbabilitaTeorica();
        // From here on "Salva" replaces this system. A failed load has already returned above, so
        // in that case m_idSis still names the system the editor shows.
        m_idSis = id;
        // The number is the stored N. giocate value, not a count of lines; txtCombiRes_Validate
        // replaces it with a real count when the focus leaves the pane.
        m_capNCombiFound->setCaption(m_txtNGiocate->text() + QStringLiteral(" combinazioni / giocate"));
    });
}

bool fSistemi::CaricaSistema(qint32 idSis)
{
    // The system and its combinations are read before the editor is touched: a read the
    // database refused says why and leaves the editor as it was.
    struct Stored {
        QString title, qta, giocate, colonne, garanzia, description;
    };
    // The values are held in locals and copied to the controls only after both reads have gone
    // through. The optional stays empty when no row has this id, and the fields are then not
    // overwritten with blanks.
    std::optional<Stored> stored;
    QString numbers, combi;
    const bool read = WindowKit::readOrSayWhy([&] {
        if (const ado::RecordsetPtr rs = m_sistemi->GetSistemiLista(idSis); rs && !rs->EOF_()) {
            auto text = [&](const char* name) {
                const Variant v = rs->Fields(QString::fromLatin1(name)).value();
                return v.isNull() || v.isEmpty() ? QString() : v.toText();
            };
            stored = Stored{text("titolo"), text("qtaNumeri"), text("nGiocate"), text("kColonne"), text("garanzia"),
                            text("descrizione")};
            numbers = text("numeri");
        }
    });
    // The || stops after a failed first read, so the second is not tried and the user is told
    // about the obstacle once. combi receives the combination text.
    if (!read || !WindowKit::readOrSayWhy([&] { m_sistemi->GetSistemaCombi(idSis, numbers, combi); }))
        return false;
    if (stored) {
        // The stored title is looked up among the combo's rows. When it is not there the result is
        // -1 and the box is emptied, so the title of the system shown before does not stay beside
        // the new numbers.
        const int at = mFunctions::CMB_findTXT(m_cmbSisTipo2, stored->title);
        m_cmbSisTipo2->setCurrentIndex(at);
        if (at < 0)
            m_cmbSisTipo2->setEditText(QString());
        m_txtQtaNums->setText(stored->qta);
        m_txtNGiocate->setText(stored->giocate);
        m_txtNColonne->setText(stored->colonne);
        m_txtGaranzia->setText(stored->garanzia);
        m_ctlNumbers->SetNumbersFromStr(numbers);
        ctlNumbers_NumberClick(); // the board says nothing when the list leaves it empty
        m_txtDescrizione->setText(stored->description);
    }
    m_txtCombiRes->clear();
    setCombiText(combi);
    return true;
}

// ---- Board and texts ----

void fSistemi::ctlNumbers_NumberClick()
{
    // While the user is typing in the number field, the board changes because of that text.
    // Writing the board's version back would replace the text under the cursor, so the handler
    // does nothing until txtNumeri_KeyUp lowers the flag.
    if (m_typing)
        return;
    m_lblNumSel->setCaption(kSelected + m_ctlNumbers->NumbersSelectedCount());
    m_txtNumeri->setText(m_ctlNumbers->NumbersToString());
    m_ctlSistemiDef1->setSetNumbersFromStr(m_ctlNumbers->NumbersToString());
}

// The board's reaction then passes the group on to the texts and back to the control.
void fSistemi::ctlSistemiDef1_SystemaClick() { m_ctlNumbers->SetNumbersFromStr(m_ctlSistemiDef1->SistemaOutString()); }

void fSistemi::txtNumeri_KeyUp()
{
    m_typing = true;
    const QString text = m_txtNumeri->text();
    // The board follows only when the text ends in a digit. Typing "12,5" passes on "1", then
    // "12", skips "12,", and then passes on the whole "12,5". An emptied field is not passed on,
    // so the board keeps its numbers until the clear button is used.
    if (!text.isEmpty() && text.back().isDigit()) {
        m_ctlNumbers->SetNumbersFromStr(text);
        // The count is written here because the board's own handler, which normally does it, is
        // muted by m_typing.
        m_lblNumSel->setCaption(kSelected + m_ctlNumbers->NumbersSelectedCount());
    }
    m_typing = false;
}

void fSistemi::cmdResettaFormNumeriDaCercare_Click()
{
    // The board, the text and the count are each reset by hand, so the result does not depend on
    // the board reporting that it was emptied.
    m_ctlNumbers->Clear();
    m_txtNumeri->clear();
    m_lblNumSel->setCaption(kSelected + m_ctlNumbers->NumbersSelectedCount());
}

// Gives the pane's text in the form the library works with: "1,2\n3,4" comes back as "1,2\r\n3,4".
// setCombiText turns "\r\n" into "\n" first, so text that went in through it does not come out
// with doubled carriage returns.
QString fSistemi::combiText() const
{
    QString t = m_txtCombiRes->toPlainText();
    t.replace(u'\n', kCrLf);
    return t;
}

void fSistemi::setCombiText(const QString& text)
{
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    m_txtCombiRes->setPlainText(t);
}

void fSistemi::txtCombiRes_Validate()
{
    // Runs when the focus leaves the pane. An empty text, or one longer than 500 characters,
    // changes nothing: the board and the caption keep what they showed, which matters for long
    // generated lists.
    const QString text = combiText();
    if (text.isEmpty() || text.size() > 500)
        return;
    const QString numbers = m_sistemi->GetCombiNumbers(text);
    if (numbers.isEmpty())
        m_ctlNumbers->Clear();
    else
        m_ctlNumbers->SetNumbersFromStr(numbers);
    // Called directly because the board does not report being emptied; the text field and the
    // preset groups would otherwise keep the old numbers.
    ctlNumbers_NumberClick();
    const QString filtered = m_sistemi->CombiTextFilter(text);
    // Splitting an empty string still gives one item, so that case is set to 0 by hand; two lines
    // joined by one "\r\n" give 2. The filtered text serves only for this count and is not written
    // back to the pane.
    const int lines = filtered.isEmpty() ? 0 : int(filtered.split(kCrLf).size());
    m_capNCombiFound->setCaption(QString::number(lines) + QStringLiteral(" combinazioni / giocate"));
}

// ---- Checks ----

bool fSistemi::VerificaNumeriCombinazioni()
{
    // An empty board, an empty pane and a text without numbers all end in the same message.
    // cSistemi is asked for the numbers only when there is text.
    const int count = m_ctlNumbers->NumbersSelectedCount().toInt();
    const QString text = combiText();
    const QString numbers = text.isEmpty() ? QString() : m_sistemi->GetCombiNumbers(text);
    if (count == 0 || text.isEmpty() || numbers.isEmpty()) {
        mFunctions::MsgWarning(
            QStringLiteral("Scrivere le combinazioni nella casella di testo a destra ('Sistemi') digitando i numeri "
                           "separati da virgola.") +
            kCrLf + QStringLiteral("Premere invio per andare a capo e digitare una nuova combinazione."));
        m_txtCombiRes->setFocus();
        return false;
    }
    // Only the quantities are compared, not the numbers themselves. A board with 10, 20 and 30
    // fits combinations made of 1, 2 and 3, and this is what lets the callers replace one set with
    // the other; a fourth number on the board is refused.
    if (itemCount(m_ctlNumbers->NumbersToString()) != itemCount(numbers)) {
        mFunctions::MsgWarning(QStringLiteral("Numeri selezionati: ") + m_ctlNumbers->NumbersSelectedCount() +
                               QStringLiteral(", numeri nelle combinazioni: ") + QString::number(itemCount(numbers)) +
                               kCrLf +
                               QStringLiteral("La quantità di numeri selezionati deve corrispondere alla quantità di "
                                              "numeri presenti nelle combinazioni!"));
        m_txtCombiRes->setFocus();
        return false;
    }
    return true;
}

bool fSistemi::VerificaSistema()
{
    // This comes first because the later checks rely on it: once it has passed, the board and the
    // combinations hold the same quantity of numbers.
    if (!VerificaNumeriCombinazioni())
        return false;
    const std::optional<double> qta = valueOf(m_txtQtaNums->text());
    if (!qta)
        return refuseField(m_txtQtaNums, QStringLiteral("QTA numeri"));
    const int numbers = itemCount(m_sistemi->GetCombiNumbers(combiText()));
    // The declared quantity must match the combinations: 5 in the field with combinations that use
    // 4 numbers is refused. The message can quote the board's count, since the first check has
    // shown it to agree with the combinations.
    if (*qta != numbers) {
        mFunctions::MsgWarning(QStringLiteral("'QTA numeri'=") + rt::numberText(*qta) +
                               QStringLiteral(", numeri selezionati=") + m_ctlNumbers->NumbersSelectedCount() + kCrLf +
                               QStringLiteral("Il valore dei due campi deve essere uguale!"));
        m_txtQtaNums->setFocus();
        return false;
    }
    if (m_cmbSisTipo2->currentText().isEmpty()) {
        mFunctions::MsgWarning(
            QStringLiteral("Selezionare/dare una definizione al 'sistema' (es:Integrale,Ortogonale,Codizionato ecc...)"));
        m_cmbSisTipo2->setFocus();
        return false;
    }
    return true;
}

// value is written only on success, so a caller must not use it after false. A field without a
// number is refused, not read as 0, and the range is tested before the cast, since a larger number
// would not fit in 16 bits.
bool fSistemi::fieldValue(QLineEdit* field, const QString& caption, qint16& value)
{
    const std::optional<double> v = valueOf(field->text());
    if (!v || *v < 0 || *v > 32767)
        return refuseField(field, caption);
    value = qint16(*v);
    return true;
}

// The constant false lets a check end with "return refuseField(...)", which gives the message,
// moves the focus and reports the failure in one step.
bool fSistemi::refuseField(QLineEdit* field, const QString& caption)
{
    mFunctions::MsgWarning(QStringLiteral("Il campo '") + caption +
                           QStringLiteral("' deve essere un numero compreso tra 0 e 32767!"));
    field->setFocus();
    return false;
}

// ---- New, save, delete ----

void fSistemi::cmdNew_Click()
{
    // With 0 here the next "Salva" stores a new system instead of replacing the one that was
    // loaded.
    m_idSis = 0;
    m_cmbSisTipo2->setCurrentIndex(-1);
    m_cmbSisTipo2->setEditText(QString());
    for (QLineEdit* t : {m_txtQtaNums, m_txtNGiocate, m_txtNColonne, m_txtGaranzia})
        t->setText(QStringLiteral("0"));
    m_txtDescrizione->clear();
    m_txtNumeri->clear();
    m_ctlNumbers->Clear();
    m_lblNumSel->setCaption(kSelected + m_ctlNumbers->NumbersSelectedCount());
}

void fSistemi::cmdSave_Click() { Save(m_idSis); }

// Stored under a new key; until that succeeds the editor stays on the system it shows, so a
// refused try leaves "Salva" replacing that system rather than storing a copy.
void fSistemi::cmdSaveNew_Click() { Save(0); }

// Both save buttons end here: replaced is the id of the system to overwrite, or 0 to store a new
// one. A click that arrives while a run is letting events through is ignored, because that run may
// be changing the same list or texts.
void fSistemi::Save(qint32 replaced)
{
    if (m_guard.isRunning() || !VerificaSistema())
        return;
    qint16 qta = 0, colonne = 0, giocate = 0, garanzia = 0;
    // The || chain stops at the first field that is refused, so the user gets one message and the
    // focus stays on the field it is about.
    if (!fieldValue(m_txtQtaNums, QStringLiteral("QTA numeri"), qta) ||
        !fieldValue(m_txtNColonne, QStringLiteral("N. colonne"), colonne) ||
        !fieldValue(m_txtNGiocate, QStringLiteral("N. giocate"), giocate) ||
        !fieldValue(m_txtGaranzia, QStringLiteral("Garanzia"), garanzia))
        return;
    // The library stores the system in one transaction: a failure leaves the old one in place.
    const WriteFailure failure(m_sistemi->ActiveConnection().get());
    // A separate variable, because the library reports the key through it: it goes in as 0 for a
    // new system, and m_idSis takes over the value only after the save has succeeded.
    qint32 id = replaced;
    if (m_sistemi->SalvaSistema(id, combiText(), m_cmbSisTipo2->currentText(), m_txtDescrizione->text(),
                                m_ctlNumbers->NumbersToString(), qta, colonne, giocate, garanzia)) {
        m_idSis = id;
        // Read again for the stored system: a read the database refused says why, once, with the
        // news that the system is stored, and leaves the filters and the list as they were.
        const WriteStood stood(QStringLiteral("Il sistema è stato salvato, ma l'elenco dei sistemi non è stato letto di nuovo."));
        // The filters are read before the list because loadFilter sets them back to "TUTTI"; the
        // list that follows is then unfiltered, and a filter chosen earlier cannot hide the system
        // just stored. If the filters cannot be read, the list is not tried.
        if (WindowKit::readOrSayWhy([this] { loadFilter(); }))
            WindowKit::readOrSayWhy([this] { CaricaListaSistemi(); });
        return;
    }
    mFunctions::MsgError(failure.explain(QStringLiteral("Si è verificato un errore durante il  salvataggio del sistema!")));
}

void fSistemi::cmdDelete2_Click()
{
    // Without a checked row there is nothing to ask about, so the method ends before the
    // confirmation. A delete is also refused during a run, which could be filling the list at that
    // moment.
    if (m_guard.isRunning() || m_lstSistemi->Rows() == 0 || m_lstSistemi->CheckedCount() == 0)
        return;
    if (!mFunctions::MsgAsk(QStringLiteral("Eliminare i record selezionati?")))
        return;
    // Rows removed by code load nothing into the editor, which keeps what it shows.
    m_filling = true;
    const WriteFailure failure(m_sistemi->ActiveConnection().get());
    bool refused = false;
    // The rows are taken from the bottom up because a removal renumbers those below it. With rows
    // 2 and 3 checked, 3 goes first and 2 keeps its number; going down, the old row 3 would become
    // 2 and be passed over.
    for (int r = m_lstSistemi->Rows(); r >= 1; --r) {
        if (!m_lstSistemi->RowChecked(r))
            continue;
        const qint32 id = m_lstSistemi->RowItemData(r);
        // One transaction for the combinations and the system: a refusal leaves both stored.
        if (m_sistemi->DelSistema(id)) {
            m_lstSistemi->RemoveRow(r);
        } else {
            mFunctions::MsgError(failure.explain(
                QStringLiteral("Si è verificato un errore durante l'eliminazione del/i sistema/i selezionato/i")));
            refused = true;
            break;
        }
    }
    // Lowered before the list is read again, because CaricaListaSistemi raises and lowers the same
    // flag for itself.
    m_filling = false;
    // After a refusal the list keeps the rows still stored: reading it again would meet the
    // same obstacle. Otherwise it shows what the delete left until it is read again.
    if (refused)
        return;
    const WriteStood stood(
        QStringLiteral("I sistemi selezionati sono stati eliminati, ma l'elenco dei sistemi non è stato letto di nuovo."));
    WindowKit::readOrSayWhy([this] { CaricaListaSistemi(); });
}

// ---- Generators ----

void fSistemi::cmdSisIntegrale_Click()
{
    WindowKit::runAction(m_guard, QStringLiteral("fSistemi.cmdSisIntegrale_Click()"), [&](rt::RunGuard::Run& run) {
        run.keep(m_sistemi);
        // A local reference, so that the count and the generation can finish on a living object
        // even if the window and its m_sistemi go away in the meantime.
        const std::shared_ptr<cSistemi> sistemi = m_sistemi;
        const int n = m_ctlNumbers->NumbersSelectedCount().toInt();
        if (n == 0) {
            mFunctions::MsgWarning(QStringLiteral("Per poter creare il sistema è necessario selezionare i numeri."));
            return;
        }
        const double k = valueOf(m_txtNColonne->text()).value_or(0); // no number: refused as 0 below
        // The comparison is made on the double, before toInt16: a value such as 50000 ends here
        // with a clear message and does not reach the 16-bit conversion. Equal values pass, so 5
        // numbers in 5 columns is accepted.
        if (k > n) {
            mFunctions::MsgWarning(QStringLiteral("Il numero di colonne è superiore alla quantità di numeri selezionati!") +
                                   kCrLf +
                                   QStringLiteral("Selezionare meno numeri o modificare il numero delle colonne ('N. Colonne')."));
            m_txtNColonne->setFocus();
            return;
        }
        const qint16 columns = rt::toInt16(k);
        if (columns == 0) {
            mFunctions::MsgWarning(QStringLiteral("Il campo 'N.Colonne' deve essere >0"));
            return;
        }
        const qint32 c = rt::toInt32(sistemi->ContaCombinazioniIntegrali(qint16(n), columns));
        // A count the library could not make (it gives 0) must not pass as a small system.
        if (c < 1)
            throw RtError::standard(RtError::Overflow);
        // The limit is inclusive: 10000 combinations are still written out, while 10001 leads to
        // the warning below, where the pane keeps its former text and only the caption changes.
        if (c <= 10000) {
            // Starts as the expected count and is handed to the generator; the caption then shows
            // the value it holds after the call.
            qint32 written = c;
            const QString text = sistemi->CombinazioniIntegraliString(m_ctlNumbers->NumbersToString(), columns, written);
            // The generation may have let events run, so the controls are touched only if the run
            // is still allowed to go on.
            if (!run.mayGoOn())
                return;
            setCombiText(text);
            m_capNCombiFound->setCaption(QString::number(written) + QStringLiteral(" combinazioni."));
            ui::announce(m_capNCombiFound, m_capNCombiFound->caption());
            return;
        }
        mFunctions::MsgWarning(QStringLiteral("Sono state trovate ") + QString::number(c) + QStringLiteral(" possibili.") +
                               kCrLf + QStringLiteral("E' altamente improbabile giocare ") + QString::number(c) +
                               QStringLiteral(" schedine!") + kCrLf + kCrLf + QStringLiteral("La ricerca non è applicabile."));
        m_capNCombiFound->setCaption(QStringLiteral("Ricerca non applicabile!"));
    });
}

void fSistemi::cmdSisFrequenti_Click() { fromRanking(true); }
void fSistemi::cmdSisRitardatari_Click() { fromRanking(false); }

// Fills the board with the leading numbers of a ranking, by frequency or by delay, and rewrites
// the current combinations with them. The combinations decide how many are needed: 1,2,3 / 2,3,4 /
// 1,3,4 use four different numbers, so four are taken from the ranking. The user picks the wheels
// and dates in between, and the board is left alone until the ranking has been read in full.
void fSistemi::fromRanking(bool frequent)
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    run.keep(m_sistemi);
    leaveTopmost();
    // However the generator ends (picker cancelled, shortage, error), the main window's topmost
    // state follows its "On Top" switch again.
    const auto restore = qScopeGuard([] { restoreTopmost(); });
    const QString label = frequent ? QStringLiteral("fSistemi.cmdSisFrequenti_Click()")
                                   : QStringLiteral("fSistemi.cmdSisRitardatari_Click()");
    WindowKit::trapRun(run, label, [&] {
        const QString used = m_sistemi->GetCombiNumbers(combiText());
        if (used.isEmpty()) {
            mFunctions::MsgWarning(
                QStringLiteral("Selezionare un sistema o comporre manualmente un sistema di combinazioni.") + kCrLf +
                QStringLiteral("(ES: 1,2,3 <invio> 2,3,4 <invio> 1,3,4 <invio>)") + kCrLf + QStringLiteral("1,2,3") +
                kCrLf + QStringLiteral("2,3,4") + kCrLf + QStringLiteral("1,3,4"));
            m_txtCombiRes->setFocus();
            // The sample is a working system of four numbers, so pressing the button again can
            // already use it. It is left selected, and typing replaces it.
            setCombiText(QStringLiteral("1,2,3\r\n2,3,4\r\n1,3,4"));
            m_txtCombiRes->selectAll();
            return;
        }
        QString wheels, from, to;
        // Starts as true so that a picker that was not opened ends the run in the same way as one
        // the user cancelled.
        bool cancelled = true;
        // A picker that could not read its wheels and dates does not open: as if cancelled.
        if (const std::unique_ptr<fRuoteSelection> picker{
                WindowKit::openWhole<fRuoteSelection>([this] { return new fRuoteSelection(this); })}) {
            mFunctions::setFormTag(picker.get(), QStringLiteral("fRuoteSelection"));
            picker->exec();
            // The answers are copied out here because the unique_ptr deletes the picker at the end
            // of this block.
            wheels = picker->SRUOTE_SEL;
            from = picker->SDTDA_SEL;
            to = picker->SDTA_SEL;
            cancelled = picker->B_CANCEL;
        }
        // exec() runs its own event loop, during which the run may have been stopped, so this is
        // asked before any control is used again.
        if (!run.mayGoOn() || cancelled)
            return;
        const int n = itemCount(used);
        // The ranking comes from one state of the archive: a read the database refused, or draws
        // that kept changing, say why once and leave the board and the combinations as they were.
        std::shared_ptr<cFrequenza> ranking;
        const bool read = WindowKit::readOneState(run, [&] {
            // Created inside the read, which may be repeated when the draws change: each attempt
            // then starts with an empty ranking and adds nothing to a half-filled one.
            ranking = std::make_shared<cFrequenza>();
            run.keep(ranking);
            ranking->setActiveConnection(gConnection);
            if (frequent)
                ranking->LoadFrequenti(Variant(from), Variant(to), wheels);
            else
                ranking->LoadRitardi(Variant(from), Variant(to), wheels);
        });
        if (!read || !run.mayGoOn())
            return;
        // The old numbers are given up only here, after the picker and the read have both
        // succeeded.
        m_ctlNumbers->Clear();
        QString list;
        std::set<int> taken;
        // The loop ends when the board itself counts n numbers, or when the ranking answers with a
        // value below 1 because it has no more to give. pos moves on even for a repeated number:
        // with ranks 7, 7, 12 the second 7 is passed over and the list becomes "7,12,".
        for (int pos = 0; m_ctlNumbers->NumbersSelectedCount().toInt() < n; ++pos) {
            const int x = frequent ? ranking->GetFrqTopTenNumero(qint16(pos)) : ranking->GetRitTopTenNumero(qint16(pos));
            if (x < 1)
                break;
            if (!taken.insert(x).second)
                continue;
            list += QString::number(x) + u',';
            // The board is given the whole list each time, not only the new number, so its count
            // in the loop condition is up to date for the next turn.
            m_ctlNumbers->SetNumbersFromStr(list);
        }
        // Brings the text field, the count caption and the preset groups in line with the board,
        // also when the loop added nothing.
        ctlNumbers_NumberClick();
        const int found = m_ctlNumbers->NumbersSelectedCount().toInt();
        // With too few numbers the combinations stay as they were and the board keeps those that
        // were found. The user can add the missing ones by hand and then press "Sostituisci
        // numeri".
        if (found < n) {
            mFunctions::MsgWarning(
                QStringLiteral("In base alle ruote selezionate, è possibile utilizzare un sistema avente al massimo ") +
                QString::number(found) + QStringLiteral(" numeri.") + kCrLf + QStringLiteral("Si consiglia di:") + kCrLf +
                QStringLiteral("1) Selezionare un altro sistema") + kCrLf +
                (frequent ? QStringLiteral("2) Selezionare PIU' ruote") : QStringLiteral("2) Selezionare MENO ruote")) +
                kCrLf + QStringLiteral("3) Estendere il range nelle date") + kCrLf +
                QStringLiteral("4) Aggiungere manualmente i numeri mancanti"));
            return;
        }
        if (!VerificaNumeriCombinazioni())
            return;
        QString result;
        m_sistemi->GetSisNumsConvert(combiText(), m_ctlNumbers->NumbersToString(), result);
        // An empty result means that nothing was converted, and the pane keeps its text instead of
        // being emptied.
        if (!result.isEmpty())
            setCombiText(result);
        // The numbers the ranking gave are heard, as the board's count and the field show them.
        ui::announce(m_txtNumeri, m_lblNumSel->caption() + u'\n' + m_txtNumeri->text());
    });
}

void fSistemi::cmdConvertiNumeriSis_Click()
{
    // The generator's last step on its own, with the numbers the user has put on the board. The
    // check must come first, because each number in the combinations needs a counterpart on the
    // board. Only the combinations pane is rewritten.
    if (m_guard.isRunning() || !VerificaNumeriCombinazioni())
        return;
    QString result;
    m_sistemi->GetSisNumsConvert(combiText(), m_ctlNumbers->NumbersToString(), result);
    if (!result.isEmpty())
        setCombiText(result);
}

void fSistemi::CalcolaProbabilitaTeorica()
{
    const cStatistiche stats;
    // A stored value that is no number shows as 0.
    const double qta = valueOf(m_txtQtaNums->text()).value_or(0);
    const double guarantee = valueOf(m_txtGaranzia->text()).value_or(0);
    QString t = QStringLiteral("Probabilità teorica di uscita giocando: ") + rt::numberText(qta) +
                QStringLiteral(" numeri, ") + rt::numberText(valueOf(m_txtNGiocate->text()).value_or(0)) +
                QStringLiteral(" schedine da ") + rt::numberText(valueOf(m_txtNColonne->text()).value_or(0)) +
                QStringLiteral(" colonne con garanzia ") + rt::numberText(guarantee) + kCrLf + kCrLf;
    // The percentages use the number of numbers selected on the board, while the heading above
    // quotes the QTA field. The guarantee, which is 0 when its field holds no number, is the
    // second input.
    const short count = rt::toInt16(m_ctlNumbers->NumbersSelectedCount().toInt());
    const short k = rt::toInt16(guarantee);
    // One line for each possible number of wheels, from 1 to 11. The first reads "su 1 ruota)=> "
    // and the later ones take the plural, as in "su 2 ruote)=> ".
    for (short r = 1; r <= 11; ++r) {
        const double p = stats.CalcolaPercTeorica(count, k, r);
        t += QStringLiteral("su ") + QString::number(r) +
             (r == 1 ? QStringLiteral(" ruota)=> ") : QStringLiteral(" ruote)=> ")) + rt::numberText(p) +
             QStringLiteral(" %") + kCrLf;
    }
    m_txtStatistiche->setPlainText(t);
}

// ---- Layout, keys, title ----

void fSistemi::layoutLeft()
{
    const int width = m_picCmdLeft->width();
    const int height = m_picCmdLeft->height();
    // The command strip is pinned to the bottom edge and the filters to the top; the list gets
    // what is left between them. Both strips are placed before the width test, so they follow the
    // pane even when it is almost closed.
    m_picCmd1->setGeometry(0, height - m_picCmd1->height(), width, m_picCmd1->height());
    m_picHeader1->resize(width, m_picHeader1->height());
    if (width < ui::twipsToPixels(100))
        return;
    const int columnWidth = m_lstSistemi->width() / 7;
    for (int c = 2; c <= 8; ++c)
        m_lstSistemi->setColumnWidth(c, columnWidth);
    // Its right border stays inside the pane, where the rounding of its margins could push it out.
    m_lstSistemi->resize(std::min(width - ui::twipsToPixels(50), width - m_lstSistemi->x()), m_lstSistemi->height());
    m_lstSistemi->AutoFitColumn(3);
    // The list ends where the command strip begins: in a pane 600 pixels high, with the list at 90
    // and a strip of 40, it gets 470. When less than 100 twips remain the old height is kept,
    // which also rules out a negative size.
    const int listHeight = height - m_lstSistemi->y() - m_picCmd1->height();
    if (listHeight >= ui::twipsToPixels(100))
        m_lstSistemi->resize(m_lstSistemi->width(), listHeight);
}

void fSistemi::layoutRight()
{
    // The pane takes the full width and the height below its caption. As on the left, a height
    // under 100 twips is ignored, so dragging the bar to the edge cannot give a negative one.
    const int below = m_picRight->height() - m_txtCombiRes->y();
    if (below >= ui::twipsToPixels(100))
        m_txtCombiRes->setGeometry(0, m_txtCombiRes->y(), m_picRight->width(), below);
    // The count caption ends with its pane.
    m_capNCombiFound->resize(std::max(0, m_picRight->width() - m_capNCombiFound->x()), m_capNCombiFound->height());
    // The left edge stays fixed and the right edge follows the pane; the height is set separately
    // below, so a low pane still gets the right width.
    m_txtStatistiche->resize(m_picRightTop->width() - m_txtStatistiche->x(), m_txtStatistiche->height());
    const int statsHeight = m_picRightTop->height() - m_txtStatistiche->y();
    if (statsHeight > ui::twipsToPixels(100))
        m_txtStatistiche->resize(m_txtStatistiche->width(), statsHeight);
}

bool fSistemi::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Tested before the field rules, so Esc closes the window from whichever child has the
        // focus. Returning true keeps the key from that control.
        if (ui::escapeForWindow(e)) {
            close();
            return true;
        }
        // Enter goes around the numeric filter and straight to the pane, where it starts the line
        // of the next combination.
        if (o == m_txtCombiRes && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter))
            return false;
        // The result decides who handles the key: true when it was eaten or replaced by another
        // character, false when the field is to type it as usual.
        if (o == m_txtNumeri || o == m_txtQtaNums || o == m_txtNGiocate || o == m_txtNColonne ||
            o == m_txtGaranzia || o == m_txtCombiRes)
            return numericKey(ke, static_cast<QWidget*>(o));
    } else if (e->type() == QEvent::KeyRelease && o == m_txtNumeri) {
        // The release is used and not the press, because by then the field already contains the
        // character just typed.
        txtNumeri_KeyUp();
    } else if (e->type() == QEvent::FocusOut && o == m_txtCombiRes) {
        // The event is still passed on below, so the pane completes its own loss of focus after
        // the check.
        txtCombiRes_Validate();
    }
    return QWidget::eventFilter(o, e);
}

void fSistemi::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    // The title line is cleared only when the close was accepted and no run is in progress; a
    // refused close leaves the window open with its title in place.
    if (e->isAccepted() && !m_guard.isRunning())
        FormLook::setTitleLine(QString());
}

namespace SystemsWindows {
// The window has no parent and deletes itself when closed, so the caller must neither delete it
// nor rely on a plain pointer to it after that.
QWidget* newSystemsWindow() { return new fSistemi; }
} // namespace SystemsWindows
