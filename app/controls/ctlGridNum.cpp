#include "ctlGridNum.h"

#include "core/mFunctions.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "ui/look/Colors.h"
#include "ui/access/FocusRules.h"
#include "ui/desktop/KeyCodes.h"
#include "ui/look/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <cmath>

namespace {
const char* const kWheels[11] = {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"};
// The wheels by name, as a screen reader reads them.
const char* const kWheelNames[11] = {"Bari",   "Cagliari", "Firenze", "Genova",  "Milano",   "Napoli",
                                     "Palermo", "Roma",     "Torino",  "Venezia", "Nazionale"};

constexpr qint32 kWheelBack = 0xD3A969;
constexpr qint32 kWheelBackRN = 0xB46115;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kGrey = 0x808080;
constexpr qint32 kEditBack = 0xA0FCFE;
constexpr qint32 kSelection = 0xF9A400;
constexpr qint32 kNoFocusSelection = 0xF2D1CC;
constexpr qint32 kFoundBack = 0xC000;
constexpr qint32 kLowerBack = 0x5AE6ED;
constexpr qint32 kUpperBack = 0x1FBBE9;

// The number a cell shows, none for an empty or non-numeric cell.
std::optional<double> cellNumber(const QString& text)
{
    return rt::checkedNumber(text);
}
} // namespace

ctlGridNum::ctlGridNum(QWidget* parent)
    : QWidget(parent), m_grdLotto(new ui::GridView(this)), m_editors{new QLineEdit(this), new QLineEdit(this)}
{
    m_grdLotto->setObjectName(QStringLiteral("grdLotto"));
    m_grdLotto->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    m_grdLotto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grdLotto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model()->setCellNames([this](int row, int col) { return cellName(row, col); });
    for (QLineEdit* edit : m_editors) {
        edit->setObjectName(edit == m_editors[0] ? QStringLiteral("txtEdit") : QStringLiteral("txtEdit2"));
        edit->setMaxLength(2);
        edit->setFrame(false);
        // Digits only, also for pasted text: a non-number can never reach the draw.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        // Installed after the grid's own filter, so it sees Tab and the typed keys first.
        edit->installEventFilter(this);
    }

    connect(m_grdLotto, &ui::GridView::requestEdit, this, &ctlGridNum::onRequestEdit);
    connect(m_grdLotto, &ui::GridView::editCommitted, this, &ctlGridNum::onCommit);
    connect(m_grdLotto, &ui::GridView::editEnded, this, [this] {
        // From cell to cell the editor of the cell typed stays up until the next one has the focus.
        if (!m_stepping)
            editor()->hide();
    });
    connect(m_grdLotto, &ui::GridView::gridMouseDown, this,
            [this](int button, int shift, float x, float y, bool& doDefault) {
                emit GridMouseEvent(short(button), short(shift), x, y, doDefault);
            });
    m_grdLotto->attachEditor(editor());
    initControl();
}

ctlGridNum::~ctlGridNum()
{
    // The grid outlives this control's own members: its cells are no longer named by them.
    model()->setCellNames({});
    for (QLineEdit* edit : m_editors)
        edit->removeEventFilter(this);
}

QString ctlGridNum::cellPlace(int row, int col)
{
    const QString wheel = row >= 1 && row <= 11 ? QString::fromLatin1(kWheelNames[row - 1]) : QString::number(row);
    return col <= 1 ? wheel : wheel + QStringLiteral(", %1°").arg(col - 1);
}

QString ctlGridNum::cellName(int row, int col) const
{
    const QString number = col > 1 ? model()->cellText(row, col) : QString();
    return number.isEmpty() ? cellPlace(row, col) : cellPlace(row, col) + QStringLiteral(", ") + number;
}

// ---- set-up ----

void ctlGridNum::initControl()
{
    mFunctions::TrapVoid(QStringLiteral("ctlGridNum.initControl()"), [this] {
        m_grdLotto->move(0, 0);
        m_newColWidth = 32;
        m_defaultRowHeight = 22;
        m_colWidth = 32;
        m_rowHeight = 22;
        m_redraw = true;
        gridSet(-1);
        setColumns();
        ClearGrid();
        for (QLineEdit* edit : m_editors) {
            edit->clear();
            edit->hide();
        }
    });
}

void ctlGridNum::gridSet(qint32 textColor)
{
    mFunctions::TrapVoid(QStringLiteral("ctlGridNum.gridSet()"), [&] {
        m_grdLotto->setHeaderVisible(false);
        m_grdLotto->setHeaderButtons(false);
        m_grdLotto->setVerticalGridLines(true);
        m_grdLotto->setHorizontalGridLines(true);
        m_grdLotto->setBorderStyle(0);
        m_grdLotto->setDefaultRowHeight(22);
        m_grdLotto->setBackColor(kWhite);
        m_grdLotto->setForeColor(textColor != -1 ? textColor : kBlack);
        m_grdLotto->setHighlightBackColor(kSelection);
        m_grdLotto->setNoFocusHighlightBackColor(kNoFocusSelection);
        // Whole rows are selected while not editing; edit mode selects single cells.
        m_grdLotto->setRowMode(true);
    });
}

void ctlGridNum::setColumns()
{
    mFunctions::TrapVoid(QStringLiteral("ctlGridNum.setColumns()"), [this] {
        m_grdLotto->setRedraw(false);
        model()->clear(true);
        for (int c = 1; c <= 6; ++c) {
            ui::GridColumn col;
            col.header = c == 1 ? QStringLiteral("RUOTA") : QStringLiteral("ESTR ") + QString::number(c - 1);
            col.width = m_newColWidth;
            col.includeInSelect = false;
            model()->addColumn(col);
        }
        for (int c = 1; c <= 6; ++c)
            model()->setColumnFixedWidth(c, true);
        m_grdLotto->setRedraw(true);
    });
}

void ctlGridNum::ClearGrid()
{
    mFunctions::TrapVoid(QStringLiteral("ctlGridNum.ClearGrid()"), [this] {
        m_estrazione.reset();
        model()->clear(false);
        m_grdLotto->setRedraw(false);
        for (int r = 1; r <= 11; ++r) {
            model()->addRow(-1, 0, true, m_defaultRowHeight);
            model()->setCellText(r, 1, QString::fromLatin1(kWheels[r - 1]));
            model()->setCellBackColor(r, 1, r == 11 ? kWheelBackRN : kWheelBack);
            model()->setCellForeColor(r, 1, kWhite);
        }
        m_grdLotto->setRedraw(true);
        layoutGrid();
    });
}

void ctlGridNum::layoutGrid()
{
    try {
        m_grdLotto->setRedraw(false);
        for (int c = 1; c <= model()->columns(); ++c)
            model()->setColumnWidth(c, m_colWidth);
        for (int r = 1; r <= model()->rows(); ++r)
            model()->setRowHeight(r, m_rowHeight);
        const int h1 = model()->rows() > 0 ? m_grdLotto->rowHeightPx(1) : m_rowHeight;
        QFont f(QStringLiteral("Arial Unicode MS"));
        f.setPointSizeF(double(h1) / 2.2);
        f.setBold(h1 <= 25);
        m_grdLotto->setFont(f);
        int w = 0, h = 0;
        for (int c = 1; c <= model()->columns(); ++c)
            w += model()->column(c).width;
        for (int r = 1; r <= model()->rows(); ++r)
            h += m_grdLotto->rowHeightPx(r);
        m_grdLotto->resize(w, h + ui::twipsToPixels(8));
        m_grdLotto->setRedraw(m_redraw);
    } catch (const std::exception&) {
        // Layout failures are silent.
    }
}

void ctlGridNum::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    try {
        m_colWidth = int(rt::roundHalfEven(width() / 6.0));
        m_rowHeight = int(rt::roundHalfEven(height() / 11.0));
        if (m_colWidth >= 5 && m_rowHeight >= 2)
            layoutGrid();
    } catch (const std::exception&) {
    }
}

// ---- members ----

void ctlGridNum::setRedraw(bool b)
{
    m_redraw = b;
    m_grdLotto->setRedraw(b);
}

QString ctlGridNum::GetCellText(int lRow, int lCol) const { return model()->cellText(lRow, lCol); }

void ctlGridNum::setEditMode(bool bEditMode)
{
    m_editMode = bEditMode;
    if (bEditMode) {
        m_grdLotto->setRowMode(false);
        m_grdLotto->setEditable(true);
        m_grdLotto->setSingleClickEdit(true);
        m_grdLotto->setBackColor(kEditBack);
        m_grdLotto->setNoFocusHighlightBackColor(kEditBack);
        // Tab into the grid lands on BA's first number, where typing a draw begins.
        m_grdLotto->setTabEntryCell(1, 2);
        // Tab pressed on the control before the grid (or Shift+Tab on the one after) is seen
        // before the control moves the focus: the keyboard goes straight to the cell to type.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        m_grdLotto->setTabEntryCell(0, 0);
        m_grdLotto->setBackColor(kWhite);
        m_grdLotto->setNoFocusHighlightBackColor(kNoFocusSelection);
        m_grdLotto->setRowMode(true);
        m_grdLotto->setEditable(false);
        m_grdLotto->setSingleClickEdit(false);
    }
}

void ctlGridNum::CaricaNumero(int Ruota, int Estratto, const QString& sNumero, int idStorico)
{
    mFunctions::TrapVoid(QStringLiteral("ctlGridNumber.CaricaNumero()"), [&] {
        model()->setRowItemData(Ruota, idStorico);
        model()->setCellText(Ruota, Estratto, sNumero);
        model()->setCellForeColor(Ruota, Estratto, Ruota % 2 != 0 ? kGrey : kBlack);
    });
}

void ctlGridNum::CaricaNumeri(int Ruota, const QString& sNums, int idStorico)
{
    mFunctions::TrapVoid(QStringLiteral("ctlGridNumber.CaricaNumero()"), [&] {
        if (sNums.trimmed().isEmpty())
            return;
        const QStringList items = sNums.split(u',');
        for (int i = 1; i <= 5; ++i) {
            if (i > items.size())
                throw RtError::standard(RtError::SubscriptOutOfRange);
            const QString& item = items[i - 1];
            if (const std::optional<double> v = rt::checkedNumber(item, rt::NumberForm::Leading); v && *v > 0)
                CaricaNumero(Ruota, i + 1, item, idStorico);
        }
    });
}

void ctlGridNum::setEstrazione(const cEstrazionePtr& draw)
{
    m_estrazione = draw;
    if (!draw) {
        ClearGrid();
        return;
    }
    for (int r = 1; r <= 11; ++r)
        CaricaNumeri(r, draw->GetNumeri(r), draw->GetIdStorico(r));
}

void ctlGridNum::EvidenziaNumeriTrovati(const QString& sNum, short combinazione, int Ruota, bool bAmbetto)
{
    if (sNum.isEmpty())
        return;
    // The redraw switch comes back whatever happens below.
    m_grdLotto->setRedraw(false);
    auto restore = qScopeGuard([this] { m_grdLotto->setRedraw(m_redraw); });
    mFunctions::TrapVoid(QStringLiteral("ctlGridNum.EvidenziaNumeriTrovati()"), [&] {
        QString clean = sNum;
        clean.remove(u' ');
        clean = clean.trimmed();
        const QStringList searched = clean.split(u',');
        struct Noted {
            int row, col;
        };
        std::vector<Noted> noted;
        int hits[12] = {};
        for (int r = 1; r <= 11; ++r) {
            for (int c = 2; c <= 6; ++c) {
                const QString text = model()->cellText(r, c);
                for (const QString& n : searched) {
                    if (text == n) {
                        noted.push_back({r, c});
                        ++hits[r];
                    }
                }
            }
            if (bAmbetto)
                EvidenziaAmbetto(r, clean);
        }
        for (const Noted& n : noted) {
            if ((Ruota == n.row || Ruota == 12) && hits[n.row] >= combinazione) {
                model()->setCellBackColor(n.row, n.col, kFoundBack);
                model()->setCellForeColor(n.row, n.col, kWhite);
            }
        }
    });
}

void ctlGridNum::EvidenziaAmbetto(int Ruota, const QString& nums)
{
    if (nums.isEmpty())
        return;
    const QStringList items = nums.split(u',');
    for (int c = 2; c <= 6; ++c) {
        for (const QString& item : items) {
            const int n = rt::toInt16(rt::strictNumber(item));
            const std::optional<double> v = cellNumber(model()->cellText(Ruota, c));
            if (!v)
                continue;
            if (*v == n - 1) {
                model()->setCellBackColor(Ruota, c, kLowerBack);
                model()->setCellForeColor(Ruota, c, kGrey);
            } else if (*v == n + 1) {
                model()->setCellBackColor(Ruota, c, kUpperBack);
                model()->setCellForeColor(Ruota, c, kWhite);
            }
        }
    }
}

// ---- editing ----

void ctlGridNum::onRequestEdit(int row, int col, int key, bool& cancel)
{
    mFunctions::TrapVoid(QStringLiteral("ctlGrdNum.grdLotto_RequestEdit()"), [&] {
        if (col == 1) {
            cancel = true;
            return;
        }
        // Stepping from the cell typed, the other editor takes the next cell.
        if (m_stepping)
            m_editor ^= 1;
        QLineEdit* edit = editor();
        edit->setFont(model()->cellFont(row, col).value_or(m_grdLotto->font()));
        const qint32 back = model()->cellBackColor(row, col);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, ui::GridModel::colorOf(back != ui::NoColor ? back : m_grdLotto->backColor()));
        edit->setPalette(pal);
        const QRect cell = m_grdLotto->cellRect(row, col);
        edit->setGeometry(m_grdLotto->x() + cell.left(), m_grdLotto->y() + cell.top() + 1, cell.width(), cell.height());
        m_grdLotto->attachEditor(edit);
        // A host that previews its controls' keys (Enter runs its search, Esc closes it) filtered
        // the editor after this control did; filtering anew puts this control first again, so
        // that the keys of the cell being typed are the cell's.
        edit->removeEventFilter(this);
        edit->installEventFilter(this);
        // Named, then focused, and only then given the cell's text: a screen reader that hears of
        // the text of a field that has the focus before it hears of the focus takes that field as
        // the focus without a word, and would not read the cell.
        edit->setAccessibleName(cellPlace(row, col));
        edit->show();
        edit->raise();
        edit->setFocus();
        // Only a digit that opens the edit is kept, as the editor itself takes digits only: a
        // letter typed on a cell would otherwise reach the commit, which cannot read it.
        if (key < u'0' || key > u'9')
            key = 0;
        // A digit typed over a cell starts the number anew: the number typed is the number
        // stored, whatever the cell held. A click keeps the cell's text, all of it selected.
        if (key != 0) {
            edit->setText(QString(QChar(key))); // the cursor after it
        } else {
            edit->setText(model()->cellText(row, col));
            edit->selectAll();
        }
    });
}

void ctlGridNum::onCommit(int row, int col)
{
    const QString text = editor()->text();
    // A text that is no number (a damaged cell read back from the database) commits as an empty
    // cell, which the host's check before saving refuses.
    QString value;
    if (const std::optional<double> v = rt::checkedNumber(text); v && std::fabs(*v) < 1e15)
        value = QString::number(qint64(*v));
    model()->setCellText(row, col, value);
    if (!m_estrazione)
        m_estrazione = std::make_shared<cEstrazione>();
    m_estrazione->AddNumero(row, col, value, model()->rowItemData(row));
}

bool ctlGridNum::filterEditKey(QKeyEvent* e)
{
    // The typed character as a key code; keys that type nothing (arrows, Delete) pass.
    short key = 0;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (ctrl && e->key() == Qt::Key_C) key = 3;
    else if (ctrl && e->key() == Qt::Key_V) key = 22;
    else if (ctrl && e->key() == Qt::Key_X) key = 24;
    else if (ctrl && e->key() == Qt::Key_Z) key = 26;
    else if (e->key() == Qt::Key_Backspace) key = 8;
    else if (!e->text().isEmpty() && e->text().at(0).isPrint()) key = short(e->text().at(0).unicode());
    else return false;
    if (key == 46 || key == 44)
        return true;
    mFunctions::NumericKeyFilter(key);
    return key == 0;
}

void ctlGridNum::tabToCell(bool forward)
{
    int row = m_grdLotto->selectedRow();
    int col = m_grdLotto->selectedCol();
    if (row < 1 || col < 1) {
        row = m_grdLotto->editRow();
        col = m_grdLotto->editCol();
    }
    // The numbers in reading order, round from the last of RN to the first of BA.
    if (forward && col < 6) {
        ++col;
    } else if (forward) {
        col = 2;
        row = row >= 11 ? 1 : row + 1;
    } else if (col > 2) {
        --col;
    } else {
        col = 6;
        row = row <= 1 ? 11 : row - 1;
    }
    if (!m_grdLotto->isEditing()) {
        openCell(row, col);
        return;
    }
    QLineEdit* typed = editor();
    {
        // Hidden while it has the focus, the editor of the cell typed would hand the focus to the
        // control after the grid: it goes once the next cell's editor has taken it.
        const QScopedValueRollback stepping(m_stepping, true);
        m_grdLotto->setCellSelected(row, col);
        m_grdLotto->endEdit(true);
        m_grdLotto->startEdit(row, col);
    }
    if (typed != editor() || !m_grdLotto->isEditing())
        typed->hide();
}

void ctlGridNum::openCell(int row, int col)
{
    // The editor first takes the focus, then the cursor moves: a grid that still had the focus
    // would tell a screen reader of the cell before the editor.
    m_grdLotto->startEdit(row, col);
    m_grdLotto->setCellSelected(row, col);
}

void ctlGridNum::enterByTab(bool forward)
{
    // As Qt marks a window that Tab moved the focus in.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    openCell(forward ? 1 : 11, forward ? 2 : 6);
    // A window that scrolls its controls brings the control Tab reaches into view: so the cell.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(editor());
            break;
        }
    }
}

bool ctlGridNum::eventFilter(QObject* o, QEvent* e)
{
    // In edit mode Tab belongs to the cells: from the control before the grid it opens the first
    // number, on the grid (no cell open) it opens the next, as it does from a cell being typed.
    if (m_editMode && e->type() == QEvent::KeyPress && o->isWidgetType() && o != m_editors[0] && o != m_editors[1]) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* w = static_cast<QWidget*>(o);
        const std::optional<bool> ahead = ui::focusMoveOf(k);
        if (ahead && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && w == QApplication::focusWidget()
            && m_grdLotto->isEnabled() && m_grdLotto->isVisible() && w->window() == window()) {
            if (w == m_grdLotto) {
                if (m_grdLotto->selectedRow() >= 1 && m_grdLotto->selectedCol() >= 1)
                    tabToCell(*ahead);
                else
                    enterByTab(*ahead);
                return true;
            }
            if (ui::tabStop(w, *ahead) == m_grdLotto) {
                enterByTab(*ahead);
                return true;
            }
        }
        return false;
    }
    if (o == editor() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter, Esc and the arrows end the cell's edit, Ctrl+Tab leaves the grid: the grid's
        // keys, not the host's (which would run its search or close the window on them).
        if (m_grdLotto->takeEditorKey(k))
            return true;
        // Tab and Shift+Tab type the next number and the one before.
        if (const std::optional<bool> ahead = ui::focusMoveOf(k)) {
            if (m_grdLotto->isEditing())
                tabToCell(*ahead);
            return true;
        }
        if (filterEditKey(k))
            return true;
    }
    return QWidget::eventFilter(o, e);
}
