/*
 * Searches the archive for the draws of a period on the selected wheels, shows them in a preview
 * list and writes chosen columns of that list to a text file. A search checks the input, reads the
 * rows and the count of draw dates together, and then fills the list. The export runs no query: it
 * writes the preview as it stands, so a search has to come first. Both hold m_guard while they
 * work, which keeps one from starting during the other. Grid columns 2 to 9 carry the eight
 * fields, and the headings, the query's columns and the field boxes all depend on that order.
 */
#include "fEstrattore.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "connector/cConnectionDB.h"
#include "core/mDB.h"
#include "core/mFSO.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "dialogs/CDialogEx.h"
#include "forms/DesignArea.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "forms/WindowKit.h"
#include "forms/mDBWindows.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include "runtime/Dates.h"
#include "runtime/RtError.h"
#include "ui/look/Fonts.h"
#include "ui/look/Twips.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QSaveFile>
#include <optional>

namespace {

using FormLook::twipRect;

// The design, in twips: the window's inner size and the strips' inner heights.
constexpr int kWidth = 11700;
constexpr int kHeight = 8400;
constexpr int kHeaderHeight = 900;
constexpr int kFieldsHeight = 1080;
constexpr int kCommandsHeight = 720;
constexpr int kLeftWidth = 2400;

} // namespace

// The order matters: setParam() fills controls that buildControls() has made, and the layout
// callback handed over at the end moves those same controls.
fEstrattore::fEstrattore(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_guard(this)
{
    setObjectName(QStringLiteral("fEstrattore"));
    FormLook::showTitleWhenActive(this, QStringLiteral("Esporta estrazioni"));
    // Closing the window deletes it, so it has to be created with new, and a pointer kept
    // elsewhere dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("picSurface"));
    buildControls();
    FormLook::setUp(this, QStringLiteral("Esporta estrazoni"), kWidth, kHeight, ui::toQColor(FormLook::kDarkColour));
    // Holds cmbElapsedTime_Click() off while setParam() fills the period box and the two dates.
    m_loaded = false;
    setParam();
    m_loaded = true;
    DesignArea::fitFixedWindow(this, m_surface, kWidth, kHeight, [this] { resizeControls(); });
    FormControl::CenterForm(this);
}

fEstrattore::~fEstrattore() = default;

void fEstrattore::buildControls()
{
    const ui::Color band = FormLook::kStripColour;
    m_picHeader1 = FormLook::panel(m_surface, "picHeader1", band);
    m_Picture3 = FormLook::panel(m_surface, "Picture3", FormLook::kDarkColour);
    m_Picture1 = FormLook::panel(m_surface, "Picture1", FormLook::kDarkColour);
    m_Picture2 = FormLook::panel(m_surface, "Picture2", band);
    m_picCmd1 = FormLook::panel(m_surface, "picCmd1", FormLook::kDarkColour);

    QWidget* h = m_picHeader1;
    FormLook::caption(h, "Label1", QStringLiteral("Cerca estrazioni"))->setGeometry(twipRect(120, 60, 3000, 300));
    m_cmbElapsedTime = new QComboBox(h);
    m_cmbElapsedTime->setObjectName(QStringLiteral("cmbElapsedTime"));
    m_cmbElapsedTime->setGeometry(twipRect(120, 450, 2100, 315));
    FormLook::caption(h, "Label2", QStringLiteral("Dal"))->setGeometry(twipRect(2340, 450, 420, 315));
    m_dtpDa = new QLineEdit(h);
    m_dtpDa->setObjectName(QStringLiteral("dtpDa"));
    m_dtpDa->setGeometry(twipRect(2820, 450, 1350, 315));
    FormLook::caption(h, "Label3", QStringLiteral("al"))->setGeometry(twipRect(4260, 450, 300, 315));
    m_dtpA = new QLineEdit(h);
    m_dtpA->setObjectName(QStringLiteral("dtpA"));
    m_dtpA->setGeometry(twipRect(4620, 450, 1350, 315));
    m_lblCounter = FormLook::caption(h, "lblCounter", QString());
    m_lblCounter->setGeometry(twipRect(6120, 450, 3000, 315));

    QWidget* l = m_Picture3;
    m_cmdZozuz = FormLook::button(l, "cmdZozuz", QStringLiteral("ZOZUZ"));
    m_cmdZozuz->setGeometry(twipRect(120, 120, 2160, 450));
    m_chkTutte = new QCheckBox(QStringLiteral("Tutte le ruote"), l);
    m_chkTutte->setObjectName(QStringLiteral("chkTutte"));
    m_chkTutte->setGeometry(twipRect(120, 660, 2160, 315));
    m_lstRuote = new QListWidget(l);
    m_lstRuote->setObjectName(QStringLiteral("lstRuote"));
    m_lstRuote->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuote->setGeometry(twipRect(120, 1020, 2160, 3300));

    m_lstRes = new ctlList(m_Picture1);
    m_lstRes->setObjectName(QStringLiteral("lstRes"));
    m_lstRes->move(0, 0);

    QWidget* f = m_Picture2;
    FormLook::caption(f, "Label4", QStringLiteral("Seleziona campi da esportare"))
        ->setGeometry(twipRect(120, 60, 4000, 300));
    // Box i stands for grid column i + 2: box 0 is the draw number in column 2, box 7 the fifth
    // number in column 9. writeExportLines() relies on this, so the order must match initList()
    // and CaricaDati().
    const char* fields[8] = {"N.ESTR", "DATA", "RUOTA", "1°", "2°", "3°", "4°", "5°"};
    const int widths[8] = {1050, 900, 1050, 660, 660, 660, 660, 660};
    int left = 120;
    for (int i = 0; i < 8; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(fields[i]), f);
        c->setObjectName(QStringLiteral("chkFields2Export%1").arg(i));
        c->setGeometry(twipRect(left, 420, widths[i], 315));
        // At the start only the five drawn numbers, boxes 3 to 7, are ticked for export.
        c->setChecked(i >= 3);
        // The running edge also places what follows: 120 + 6300 of widths + 8 * 60 of gaps ends at
        // 6900, so the separator's caption starts at 7020 and its field at 8160.
        left += widths[i] + 60;
        m_chkFields2Export[size_t(i)] = c;
    }
    FormLook::caption(f, "Label5", QStringLiteral("Separatore"))->setGeometry(twipRect(left + 120, 420, 1100, 315));
    m_txtSep = new QLineEdit(QStringLiteral(";"), f);
    m_txtSep->setObjectName(QStringLiteral("txtSep"));
    m_txtSep->setAlignment(Qt::AlignCenter);
    m_txtSep->setGeometry(twipRect(left + 1260, 390, 600, 375));
    m_chkSort = new QCheckBox(QStringLiteral("Ordinamento ascendente"), f);
    m_chkSort->setObjectName(QStringLiteral("chkSort"));
    m_chkSort->setGeometry(twipRect(left + 1980, 420, 2400, 315));

    m_cmdCercaNumeri = FormLook::button(m_picCmd1, "cmdCercaNumeri", QStringLiteral("Cerca"));
    m_cmdCercaNumeri->setGeometry(twipRect(120, 120, 1800, 450));
    m_cmdExport = FormLook::button(m_picCmd1, "cmdExport", QStringLiteral("Esporta"));
    m_cmdExport->setGeometry(twipRect(2040, 120, 1800, 450));

    FormLook::nameFields(this, {{"cmbElapsedTime", {"Label1"}},
                                {"dtpDa", {"Label2"}},
                                {"dtpA", {"Label3"}},
                                {"lstRuote", {}, "Ruote"},
                                {"lstRes", {}, "Estrazioni"},
                                {"txtSep", {"Label5"}}});

    // Both activated and clicked are emitted for the user's actions, not for setCurrentIndex() or
    // setChecked(). Ticking chkTutte from lstRuote_ItemCheck() therefore does not come back as a
    // click that selects or clears the whole list.
    connect(m_cmbElapsedTime, qOverload<int>(&QComboBox::activated), this, [this] { cmbElapsedTime_Click(); });
    connect(m_chkTutte, &QCheckBox::clicked, this, &fEstrattore::chkTutte_Click);
    connect(m_lstRuote, &QListWidget::itemSelectionChanged, this, &fEstrattore::lstRuote_ItemCheck);
    connect(m_cmdZozuz, &isButton::Click, this, &fEstrattore::cmdZozuz_Click);
    connect(m_lstRes, &ctlList::ColumnClick, this, &fEstrattore::lstRes_ColumnClick);
    connect(m_cmdCercaNumeri, &isButton::Click, this, &fEstrattore::cmdCercaNumeri_Click);
    connect(m_cmdExport, &isButton::Click, this, &fEstrattore::cmdExport_Click);

    // Each setTabOrder() call links just two widgets, so the pairs are chained: each one begins
    // with the widget that ended the pair before it.
    QWidget* order[] = {m_cmbElapsedTime, m_dtpDa, m_dtpA, m_cmdZozuz, m_chkTutte, m_lstRuote, m_lstRes};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    QWidget* prev = m_lstRes;
    for (QCheckBox* c : m_chkFields2Export) {
        QWidget::setTabOrder(prev, c);
        prev = c;
    }
    QWidget::setTabOrder(prev, m_txtSep);
    QWidget::setTabOrder(m_txtSep, m_chkSort);
    QWidget::setTabOrder(m_chkSort, m_cmdCercaNumeri);
    QWidget::setTabOrder(m_cmdCercaNumeri, m_cmdExport);
}

void fEstrattore::setParam()
{
    mFunctions::TrapVoid(QStringLiteral("fEstrattore.setParam()"), [&] {
        mFuncApp::SetControls(this);
        mFuncApp::StyleButtons(this);
        // The columns get their headings and sort types here, before a search can fill them or a
        // click can sort them.
        initList();
        // The wheel's alias rides on its item: the search names wheels by alias.
        if (mDB::CaricaListaRuote(m_lstRuote))
            for (int i = 0; i < m_lstRuote->count(); ++i)
                m_lstRuote->item(i)->setData(Qt::UserRole, mFuncApp::GetRuotaAlias(m_lstRuote->item(i)->text()));
        mFuncApp::FillPeriodCombo(m_cmbElapsedTime);
        m_cmbElapsedTime->setCurrentIndex(0);
        setDateStart2End();
        m_txtSep->setFont(ui::programFont(QStringLiteral("Verdana"), 12, true));
    });
}

void fEstrattore::initList()
{
    // These eight captions and widths belong to the columns that CaricaDati() fills from 2 on,
    // which is why the sort types below are numbered 2 to 9.
    m_lstRes->setHeader(QStringLiteral("N.ESTR.,DATA,RUOTA,1°,2°,3°,4°,5°"),
                        QStringLiteral("70,100,80,50,50,50,50,50"));
    m_lstRes->setColumnSortType(2, ui::SortNumeric);
    m_lstRes->setColumnSortType(3, ui::SortDate);
    m_lstRes->setColumnSortType(4, ui::SortText);
    // The five drawn numbers are compared as numbers, so 9 comes before 10; compared as text, "10"
    // would come before "9".
    for (int c = 5; c <= 9; ++c)
        m_lstRes->setColumnSortType(c, ui::SortNumeric);
    m_lstRes->setHeader(true);
    m_lstRes->setHeaderButtons(true);
}

// Lays the strips out from the surface's size. The preview takes what is left: at the design size
// that is 11700 - 2400 = 9300 twips wide and 8400 - 720 - 900 - 1080 = 5700 high. The max calls
// keep a small surface from giving negative sizes.
void fEstrattore::resizeControls()
{
    const int w = m_surface->width();
    const int h = m_surface->height();
    const int header = FormLook::px(kHeaderHeight);
    const int fields = FormLook::px(kFieldsHeight);
    const int commands = FormLook::px(kCommandsHeight);
    const int left = FormLook::px(kLeftWidth);
    m_picHeader1->setGeometry(0, 0, w, header);
    // The bottom strip is placed first because the field strip is set above its y, and the wheel
    // panel further down ends at the field strip's y.
    m_picCmd1->setGeometry(0, h - commands, w, commands);
    m_Picture2->setGeometry(0, m_picCmd1->y() - fields, w, fields);
    m_Picture1->setGeometry(left, header, std::max(0, w - left), std::max(0, h - commands - header - fields));
    m_lstRes->setGeometry(0, 0, m_Picture1->width(), std::max(0, m_Picture1->height() - m_lstRes->y()));
    m_Picture3->setGeometry(0, header, left, std::max(0, m_Picture2->y() - header));
    // The list keeps its width and stretches to 120 twips above the panel's lower edge. The
    // panel's new height is needed for this, so the panel is resized first.
    m_lstRuote->resize(m_lstRuote->width(), std::max(0, m_Picture3->height() - m_lstRuote->y() - FormLook::px(120)));
}

void fEstrattore::setDateStart2End()
{
    m_dtpDa->clear();
    m_dtpA->clear();
    mFuncApp::SetArchiveRange(m_dtpDa, m_dtpA);
}

void fEstrattore::cmbElapsedTime_Click()
{
    if (!m_loaded || m_cmbElapsedTime->currentIndex() < 0)
        return;
    mFuncApp::ApplyPeriodPreset(m_cmbElapsedTime, m_dtpDa, m_dtpA, QStringLiteral("fEstrattore.cmbElapsedTime_Click()"));
}

// Selecting the wheels makes the list report selection changes; m_busy keeps lstRuote_ItemCheck()
// from setting the box again while the selection is still half done.
void fEstrattore::chkTutte_Click()
{
    if (m_busy)
        return;
    m_busy = true;
    mFunctions::ListSelectAll(m_lstRuote, m_chkTutte->isChecked());
    m_busy = false;
}

void fEstrattore::lstRuote_ItemCheck()
{
    if (m_busy)
        return;
    m_busy = true;
    // The box follows the list: it is ticked when the selected wheels reach the number of wheels
    // listed, and cleared as soon as one is missing.
    m_chkTutte->setChecked(mFunctions::ListCountSelected(m_lstRuote) >= m_lstRuote->count());
    m_busy = false;
}

// Without a picked group the selection stays as it is. Otherwise the wheels are matched by the
// alias that setParam() stored on each item, not by the text shown.
void fEstrattore::cmdZozuz_Click()
{
    if (const std::optional<QString> group = mFuncApp::PickZozuzGroup())
        mFuncApp::LstCheckRuoteByAlias(m_lstRuote, *group);
}

bool fEstrattore::vrfRuote()
{
    if (mFunctions::ListCountSelected(m_lstRuote) == 0) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare almeno una ruota!"));
        return false;
    }
    return true;
}

// Puts each alias in single quotes and keeps the commas, so A,B becomes 'A','B'. A blank list
// gives an empty string instead of one pair of quotes around nothing.
QString fEstrattore::formatRuoteToSql(const QString& aliases)
{
    return mFunctions::Trap(QStringLiteral("fEstrattore.formatRuoteToSql()"), QString(), [&] {
        if (aliases.trimmed().isEmpty())
            return QString();
        QStringList items = aliases.split(u',');
        for (QString& s : items)
            s = u'\'' + s + u'\'';
        return items.join(u',');
    });
}

// Splits the quoted aliases again and joins one ruota= test for each with SqlOr. The result begins
// with " AND (" because it is appended straight after the date condition. With no wheel selected
// it is empty and the query would cover all wheels, a case vrfRuote() stops before the search.
QString fEstrattore::wheelCondition() const
{
    QString result;
    for (const QString& quoted : formatRuoteToSql(WindowKit::selectedAliases(m_lstRuote).join(u',')).split(u','))
        if (!quoted.trimmed().isEmpty())
            result = mDB::SqlOr(result, QStringLiteral("ruota=") + quoted);
    return result.isEmpty() ? QString() : QStringLiteral(" AND (") + result + u')';
}

void fEstrattore::cmdCercaNumeri_Click()
{
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    // The checks run from left to right and stop at the first that fails, so the dates are not
    // looked at until a wheel is selected.
    if (!vrfRuote() || !WindowKit::datesTyped({m_dtpDa, m_dtpA}))
        return;
    CaricaDati(run);
}

// Reads first and shows afterwards. It takes the caller's run so that the long fill can yield
// within it, which keeps m_guard held until the click handler ends.
void fEstrattore::CaricaDati(rt::RunGuard::Run& run)
{
    const QString from = mFunctions::sqlDateTime(Variant(m_dtpDa->text()));
    const QString to = mFunctions::sqlDateTime(Variant(m_dtpA->text()));
    // Both end dates belong to the period. The join with ruote supplies enumeratore, which orders
    // the wheels within a date; chkSort turns only the date order round, and the wheels stay
    // ascending either way.
    const QString sql = QStringLiteral("SELECT storico.concorsoNumero, storico.dtEstr, storico.ruota, storico.estr1, storico.estr2, ") +
                        QStringLiteral("storico.estr3, storico.estr4, storico.estr5, ruote.enumeratore ") +
                        QStringLiteral("FROM ruote INNER JOIN storico ON ruote.ruotaAlias = storico.ruota ") +
                        QStringLiteral("WHERE ((storico.dtEstr >=") + from + QStringLiteral(") AND (storico.dtEstr<=") +
                        to + QStringLiteral(")) ") + wheelCondition() + QStringLiteral(" order by  storico.dtEstr ") +
                        (m_chkSort->isChecked() ? QStringLiteral("ASC") : QStringLiteral("DESC")) +
                        QStringLiteral(", ruote.enumeratore ASC");

    FormLook::WaitCursor hourglass;
    // The rows and the counter of their draw dates come from one state of the archive: both are
    // read whole before the list is written. A failed count leaves the counter empty.
    ado::RecordsetPtr rs;
    // Stays empty when the dates could not be counted, which keeps a failed count apart from a
    // count of zero.
    std::optional<int> dateCount;
    const bool read = WindowKit::readOneState(run, [&] {
        // Cleared on entry so that a repeated call of this reader cannot keep a count from an
        // earlier state of the archive.
        dateCount.reset();
        if (!gConnection || !gConnection->rsOpen(rs, sql) || !rs) {
            rs.reset();
            return false;
        }
        rs->RecordCount(); // every row read now, inside the try
        // The draw dates of the period, whatever the wheels.
        if (ado::RecordsetPtr dates = gConnection->rsGetSQL(QStringLiteral("SELECT dtEstr FROM storico WHERE ((dtEstr >=") +
                                                            from + QStringLiteral(") AND (dtEstr<=") + to +
                                                            QStringLiteral(")) GROUP BY dtEstr "))) {
            dateCount = dates->RecordCount();
            gConnection->rsClose(dates);
        }
        return true;
    });
    // The list and the counter are cleared only below this point, so a failed read leaves the
    // earlier preview on screen.
    if (!read)
        return;
    ctlList* list = m_lstRes;
    list->Clear();
    list->setRedraw(false);
    m_lblCounter->setCaption(QString());
    if (!rs) {
        list->setRedraw(true);
        return;
    }
    const int count = rs->RecordCount();
    if (count > 0) {
        // The rows are created in one go before the loop writes into them by number.
        list->setRows(count);
        int cols[8];
        const char* names[8] = {"concorsoNumero", "dtEstr", "ruota", "estr1", "estr2", "estr3", "estr4", "estr5"};
        // The positions are looked up once by name, so the loop does no name search for each cell
        // and does not depend on the order of the SELECT.
        for (int i = 0; i < 8; ++i)
            cols[i] = rs->columnIndex(QString::fromLatin1(names[i]));
        // Numbers stay numbers and repeated texts are shared: a whole archive is 600,000 cells.
        auto number = [&](int col) {
            // A NULL stays null in the cell instead of turning into the number 0.
            const Variant v = rs->value(col);
            return v.isNull() ? Variant::null() : Variant(v.toInt());
        };
        // The rows arrive sorted by date, so those of one draw are adjacent and its date is parsed
        // once: with three wheels selected, three rows share one parse. A date that cannot be read
        // gives a null cell.
        QString dateSeen;
        Variant date;
        QHash<QString, Variant> wheels;
        int r = 0;
        // The test on r keeps the writing within the rows created above, even if the recordset
        // went on past count.
        while (!rs->EOF_() && r < count) {
            ++r;
            list->cell(r, 2).setValue(number(cols[0]));
            const QString dateText = rs->value(cols[1]).toText();
            if (dateText != dateSeen) {
                dateSeen = dateText;
                const std::optional<QDate> d = rt::readDate(dateText);
                date = d ? Variant(*d) : Variant::null();
            }
            list->cell(r, 3).setValue(date);
            const QString wheel = rs->value(cols[2]).toText();
            auto it = wheels.find(wheel);
            if (it == wheels.end())
                it = wheels.insert(wheel, Variant(wheel));
            list->cell(r, 4).setValue(*it);
            // Fields 3 to 7, the drawn numbers, go to grid columns 5 to 9.
            for (int i = 3; i < 8; ++i)
                list->cell(r, i + 2).setValue(number(cols[i]));
            rs->MoveNext();
            // Yielding after every row lets events in during the fill. That is why
            // lstRes_ColumnClick() asks m_guard before it sorts.
            if (!run.yield())
                return;
        }
    }
    // Counts draw dates, not rows: 100 dates with three wheels each fill 300 rows, yet the caption
    // reads "N. 100 estrazioni". The wheel selection does not change this figure.
    if (dateCount)
        m_lblCounter->setCaption(QStringLiteral("N. ") + QString::number(*dateCount) + QStringLiteral(" estrazioni"));
    list->setRedraw(true);
}

void fEstrattore::lstRes_ColumnClick(int lCol)
{
    // A sort during the fill would move the rows the fill is writing.
    if (m_lstRes->Rows() == 0 || m_guard.isRunning())
        return;
    // The column's tag holds the direction for its next click. An empty tag sorts ascending and
    // stores "DESC"; the following click finds it, sorts descending and empties it again. Each
    // column has its own tag, so clicking another one does not turn this one round.
    ui::GridSortObject& sort = m_lstRes->SortObject();
    // Earlier sort columns are dropped, so the list is ordered by the clicked column alone.
    sort.Clear();
    int order = ui::SortAscending;
    if (m_lstRes->ColumnTag(lCol).isEmpty()) {
        m_lstRes->setColumnTag(lCol, QStringLiteral("DESC"));
    } else {
        order = ui::SortDescending;
        m_lstRes->setColumnTag(lCol, QString());
    }
    sort.AddColumn(lCol, order, m_lstRes->ColumnSortType(lCol));
    FormLook::WaitCursor hourglass;
    m_lstRes->Sort();
    m_lstRes->setCellSelected(1, 1);
}

// Returns the name from the save dialog; cmdExport_Click() takes an empty one as the sign to stop.
QString fEstrattore::GetExportFileName()
{
    CDialogEx dlg;
    dlg.setFilter(QStringLiteral("Text Files|*.txt|All Files|*.*"));
    dlg.setDefaultExt(QStringLiteral("txt"));
    dlg.setTag(QStringLiteral("SaveDialog"));
    dlg.ShowSave(this);
    return dlg.FileName();
}

// Collects the grid columns of the ticked boxes, then writes one line for each preview row. With
// the starting choice the columns are 5 to 9 and a row reads like 12;34;56;78;90 followed by CR
// LF. Rows are numbered from 1 and taken in the preview's present order, so a column sort carries
// over to the file.
bool fEstrattore::writeExportLines(QIODevice& out) const
{
    std::array<int, 8> columns{};
    int fields = 0;
    for (int i = 0; i < 8; ++i)
        if (m_chkFields2Export[size_t(i)]->isChecked())
            columns[size_t(fields++)] = i + 2;
    const QByteArray sep = m_txtSep->text().toUtf8();
    const int rows = m_lstRes->Rows();
    // One line at a time: memory stays the size of one line whatever the separator's length.
    QByteArray line;
    for (int r = 1; r <= rows; ++r) {
        line.resize(0);
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                line += sep;
            line += m_lstRes->cell(r, columns[size_t(f)]).text().toUtf8();
        }
        line += "\r\n";
        // A device that takes fewer bytes than the line has, or reports an error with -1, ends the
        // export as failed.
        if (out.write(line) != line.size())
            return false;
    }
    return true;
}

// Gives the export as a string by running the same line writer into memory, so the text and the
// file cannot differ in format.
QString fEstrattore::exportText() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeExportLines(buffer);
    return QString::fromUtf8(buffer.data());
}

bool fEstrattore::writeExportFile(const QString& path) const
{
    // Written under a temporary name and renamed: the file is whole or absent, and an existing
    // one is replaced only by a complete new one.
    return mFunctions::Trap(QStringLiteral("mFSO.FileOpen()"), false, [&] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw RtError::standard(RtError::PathFileAccess);
        // commit() is reached only after every line was written. If a write fails, the QSaveFile
        // goes out of scope uncommitted, its temporary file is dropped and an existing file at the
        // path stays untouched.
        if (!writeExportLines(file) || !file.commit())
            throw RtError::standard(RtError::PathFileAccess);
        return true;
    });
}

void fEstrattore::cmdExport_Click()
{
    // The preview is written only as a finished list: no export while a search fills it.
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    // An empty preview would write nothing: said at once, before a file name is asked for.
    if (m_lstRes->Rows() == 0) {
        mFunctions::MsgWarning(QStringLiteral("Non ci sono estrazioni da esportare: premere \"Cerca\" per cercarle."));
        return;
    }
    const QString path = GetExportFileName();
    // The dialog handles events while it is open, so the run is asked again whether it may go on
    // before the preview is read.
    if (path.isEmpty() || !run.mayGoOn())
        return;
    // The inner block ends the wait cursor before the finished file is passed to shelldoc, which
    // happens only after a successful write.
    bool written;
    {
        FormLook::WaitCursor hourglass;
        written = writeExportFile(path);
    }
    if (written)
        mFSO::shelldoc(path, 1);
}

namespace ArchiveWindows {
// The window has no parent to delete it; it lives until it is closed, when WA_DeleteOnClose frees
// it.
QWidget* newExportWindow() { return new fEstrattore; }
} // namespace ArchiveWindows
