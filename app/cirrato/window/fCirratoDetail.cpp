/*
 * Fills a detail window for one draw date: a strip with the draw and the per-position values on
 * the left, the list of wheel pairs on the right. The first show event starts the work in a fixed
 * order: columns and engine, the draw, the analysis, then the list. The steps share the engine in
 * m_cirrato; the analysis and the list return at once when it was not made. The list fill yields
 * after each row, so the window can be closed in the middle of it and the fill has to stop there.
 */
#include "fCirratoDetail.h"
#include "cirrato/cCirrato.h"
#include "forms/WindowKit.h"
#include "controls/Caption.h"
#include "controls/ctlGridNum.h"
#include "controls/ctlList.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "forms/FormControl.h"
#include "forms/FormLook.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"

#include "runtime/Numbers.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"
#include "ui/look/Twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
using FormLook::twipRect;

constexpr ui::Color kGreen = 65280;

QLineEdit* valueBox(QWidget* host, const QString& name, const QRect& place)
{
    auto* box = new QLineEdit(QStringLiteral("0"), host);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setGeometry(place);
    return box;
}

QLabel* whiteLabel(QWidget* host, const QString& text, const QRect& place)
{
    auto* l = new QLabel(text, host);
    l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    l->setGeometry(place);
    return l;
}
} // namespace

// Builds the controls and reads no data: dtRicerca and s_ruote are still empty here, since the
// opener sets them afterwards. Work that depends on them has to stay in showEvent.
fCirratoDetail::fCirratoDetail(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_guard(this)
{
    setObjectName(QStringLiteral("fCirratoDetail"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form1"));
    // The size comes before the children: the strip takes its height from it, and the list its
    // width and height.
    resize(FormLook::px(14280), FormLook::px(8550));

    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("picLeft"));
    FormLook::setBackground(m_left, ui::toQColor(FormLook::kStripColour));
    m_left->setGeometry(0, 0, FormLook::px(6000), height());

    m_chkOnTop = new QCheckBox(QStringLiteral("On Top"), m_left);
    m_chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    // For the box alone: a rule without a selector would reach the label of its tooltip too.
    m_chkOnTop->setStyleSheet(QStringLiteral("QCheckBox { color: white; font-weight: bold; }"));
    m_chkOnTop->setGeometry(twipRect(60, 60, 1500, 285));
    m_ctlGridNum = new ctlGridNum(m_left);
    m_ctlGridNum->setObjectName(QStringLiteral("ctlGridNum"));
    m_ctlGridNum->setGeometry(twipRect(60, 420, 5880, 4200));
    const QLabel* diffEuclidea = whiteLabel(m_left, QStringLiteral("DIFF. EUCLIDEA"), twipRect(60, 4740, 5880, 285));
    const QLabel* dmpFuori90 = whiteLabel(m_left, QStringLiteral("D.M.P. FUORI 90"), twipRect(60, 5520, 5880, 285));
    // The boxes stand 1176 twips apart, 1116 wide plus a gap of 60, so five of them fill the 5880
    // twips of the labels above: 5 x 1176 = 5880.
    for (int i = 0; i < 5; ++i) {
        m_txtDiffEuclidea[size_t(i)] =
            valueBox(m_left, QStringLiteral("txtDiffEuclidea%1").arg(i), twipRect(60 + i * 1176, 5040, 1116, 375));
        m_txtDmpFuori90[size_t(i)] =
            valueBox(m_left, QStringLiteral("txtDmpFuori90%1").arg(i), twipRect(60 + i * 1176, 5820, 1116, 375));
    }
    m_capConvergenze = FormLook::caption(m_left, QStringLiteral("capConvergenze"), QStringLiteral("D.M.P. FUORI 90"),
                                         twipRect(60, 6360, 5880, 600), 0x000000, 16);

    m_lstCirrato = new ctlList(this);
    m_lstCirrato->setObjectName(QStringLiteral("lstCirrato"));
    m_lstCirrato->setGeometry(m_left->width(), 0, width() - m_left->width(), height());

    // The draw, the pairs of the wheels, and each position's two values by the label of their row
    // and the position ("DIFF. EUCLIDEA E1").
    QList<FormLook::FieldLabels> names{{QStringLiteral("ctlGridNum"), {}, QStringLiteral("Estrazione")},
                                       {QStringLiteral("lstCirrato"), {}, QStringLiteral("Cirrato")}};
    for (int i = 0; i < 5; ++i) {
        const QString position = QStringLiteral(" E%1").arg(i + 1);
        names.append({m_txtDiffEuclidea[size_t(i)]->objectName(), {}, diffEuclidea->text() + position});
        names.append({m_txtDmpFuori90[size_t(i)]->objectName(), {}, dmpFuori90->text() + position});
    }
    FormLook::nameFields(this, names);

    QWidget::setTabOrder(m_chkOnTop, m_ctlGridNum);
    QWidget::setTabOrder(m_ctlGridNum, m_lstCirrato);
    connect(m_chkOnTop, &QCheckBox::clicked, this, &fCirratoDetail::chkOnTop_Click);
}

fCirratoDetail::~fCirratoDetail() = default;

void fCirratoDetail::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window is shown again. The flag is set before the work,
    // because the list fill yields and a show event arriving then would start a second load.
    if (m_loaded)
        return;
    m_loaded = true;
    FormControl::CenterForm(this);
    mFunctions::ShowOnTopAvailability(m_chkOnTop);
    rt::RunGuard::Run run = m_guard.start();
    setParam();
    caricaEstrazioni();
    caricaCirrato();
    caricaCirratoLista(run);
}

void fCirratoDetail::setParam()
{
    mFunctions::TrapVoid(QStringLiteral("fCirratoDetail.setParam()"), [&] {
        mFuncApp::SetControls(this);
        // A sixth of the list's width less 3 pixels: 600 pixels give 100 - 3 = 97 for each column.
        // Cells count the named columns from 2, so RUOTE is column 2 and E1 to E5 are columns 3 to
        // 7.
        const int w = int(rt::roundHalfEven(double(ui::pixelsToTwips(m_lstCirrato->width())) / 6 / ui::kTwipsPerPixel - 3));
        m_lstCirrato->setHeader(QStringLiteral("RUOTE,E1,E2,E3,E4,E5"), QStringLiteral("%1,%1,%1,%1,%1,%1").arg(w));
        m_lstCirrato->setNoVerticalGridLines(false);
        m_lstCirrato->setHeader(true);
        m_lstCirrato->setCheckList(false);
        m_lstCirrato->setColumnFixedWidth(3, true);
        m_lstCirrato->setColumnFixedWidth(4, true);
        m_lstCirrato->setHeaderButtons(true);
        // Made last: a failure above leaves m_cirrato null, and the two steps that need the engine
        // then return.
        m_cirrato = std::make_shared<cCirrato>();
    });
}

void fCirratoDetail::caricaEstrazioni()
{
    mFunctions::TrapVoid(QStringLiteral("fCirratoDetail.caricaEstrazioni()"), [&] {
        WindowKit::showDrawOf(dtRicerca, m_ctlGridNum, this);
    });
}

void fCirratoDetail::caricaCirrato()
{
    if (!m_cirrato)
        return;
    mFunctions::TrapVoid(QStringLiteral("fCirratoDetail.caricaCirrato()"), [&] {
        // The date and the wheels go in before Analize, which works on both; setRuote also sets
        // the number of cells.
        m_cirrato->setDataEstrazione(Variant(dtRicerca));
        m_cirrato->setRuote(s_ruote);
        m_cirrato->Analize();
    });
}

void fCirratoDetail::caricaCirratoLista(rt::RunGuard::Run& run)
{
    if (!m_cirrato)
        return;
    run.keep(m_cirrato);
    // The loop works on its own shared pointer, not on the member, which goes with the window if
    // that is closed during a yield.
    const std::shared_ptr<cCirrato> engine = m_cirrato;
    ctlList* list = m_lstCirrato;
    WindowKit::trapRun(run, QStringLiteral("fCirratoDetail.caricaCirratoLista()"), [&] {
        list->Clear();
        list->setRedraw(false);
        QFont bold = ui::programFont(QStringLiteral("@Arial Unicode MS"), 8, true);
        const qint32 rows = engine->RowsCount();
        const qint32 cols = engine->ColumnsCount();
        for (qint32 r = 1; r <= rows; ++r) {
            list->AddRow();
            const int row = list->Rows();
            for (qint32 c = 1; c <= cols; ++c) {
                const qint16 n1 = rt::toInt16(engine->GetCirratoValues(r, c, 2).toDouble());
                const qint16 n2 = rt::toInt16(engine->GetCirratoValues(r, c, 3).toDouble());
                const qint16 dist = rt::toInt16(engine->GetCirratoValues(r, c, 4).toDouble());
                const qint16 mark = rt::toInt16(engine->GetCirratoValues(r, c, 5).toDouble());
                list->cell(row, 2).setText(engine->GetCirratoValues(r, c, 1).toText());
                // Reads as "12-45=33"; a wheel without a number that day gives a text such as
                // "0-45=0".
                list->cell(row, c + 2)
                    .setText(QString::number(n1) + u'-' + QString::number(n2) + u'=' + QString::number(dist));
                // A convergence colours its own cell and the pair's name in column 2, so the name
                // is green when at least one of the pair's positions converges.
                if (mark > 0)
                    for (int col : {2, int(c) + 2}) {
                        list->cell(row, col).setBackColor(kGreen);
                        list->cell(row, col).setFont(bold);
                    }
            }
            // After a false answer the window may be gone, so the lines below, which use its
            // members, must not run.
            if (!run.yield())
                return;
        }
        list->setRedraw(true);
        for (int i = 0; i < 5; ++i) {
            m_txtDiffEuclidea[size_t(i)]->setText(QString::number(engine->GetDiffEuclidea(qint16(i))));
            m_txtDmpFuori90[size_t(i)]->setText(QString::number(engine->GetDPMfuori90(qint16(i))));
        }
        m_capConvergenze->setCaption(QString::number(engine->ConvergenzeCount()) +
                                     QStringLiteral(" convergenze trovate"));
    }, [&] { list->setRedraw(true); });
}

void fCirratoDetail::chkOnTop_Click() { mFunctions::AlwaysOnTop(this, m_chkOnTop->isChecked(), false); }

void fCirratoDetail::resizeEvent(QResizeEvent* e)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the resize in the
    // constructor does not arrive here before the children exist.
    QWidget::resizeEvent(e);
    m_left->resize(m_left->width(), height());
    const int x = m_lstCirrato->x();
    // A window no wider than the strip leaves the list at its last size instead of giving it a
    // width of zero or less.
    if (width() > x && height() > 0)
        m_lstCirrato->setGeometry(x, 0, width() - x, height());
}

void fCirratoDetail::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyReleaseEvent(e);
}
