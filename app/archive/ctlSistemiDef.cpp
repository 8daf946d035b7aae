/*
 * Builds a number group at the press of one of six buttons and hands it to the host. Two groups
 * need no input; the other four start from a number in m_numbers, which the host must set before
 * the click. When that number passes its check, cSistemi builds the group as text, store() keeps
 * it in m_out and SystemaClick tells the host to fetch it. When it fails, a warning is shown,
 * m_numbers is emptied, m_out stays as it was and no signal is sent.
 */
#include "ctlSistemiDef.h"
#include "components/cSistemi.h"
#include "controls/isButton.h"
#include "core/mFunctions.h"
#include "forms/FormLook.h"
#include "ui/look/Colors.h"
#include "ui/look/Fonts.h"

namespace {
// In twips: a step of 630 less a height of 540 leaves a gap of 90 between buttons, and the panel
// is 5 * 630 + 540 = 3690 high.
constexpr int kButtonWidth = 1485;
constexpr int kButtonHeight = 540;
constexpr int kButtonStep = 630;
constexpr const char* kNames[6] = {"cmdGemelli", "cmdVertibili", "cmdCadenze", "cmdDecine", "cmdFigure", "cmdFibonacci"};
constexpr const char* kCaptions[6] = {"Gemelli", "Vertibili", "Cadenze", "Decine", "Figure", "Fibonacci"};
} // namespace

ctlSistemiDef::ctlSistemiDef(QWidget* parent) : QWidget(parent), m_picCmdDef(new QWidget(this))
{
    m_picCmdDef->setObjectName(QStringLiteral("picCmdDef"));
    FormLook::setBackground(m_picCmdDef, ui::toQColor(FormLook::kStripColour));
    m_picCmdDef->setGeometry(FormLook::twipRect(0, 0, kButtonWidth, kButtonStep * 5 + kButtonHeight));
    isButton::Look look = isButton::DarkLook;
    look.HighlightColor = 0x80C0FF;
    for (int i = 0; i < 6; ++i) {
        isButton::Design design = isButton::Design::withLook(look);
        design.Caption = QString::fromLatin1(kCaptions[i]);
        design.Font = ui::programFont(QStringLiteral("Verdana"), 8.25);
        auto* b = new isButton(design, m_picCmdDef, QString::fromLatin1(kNames[i]));
        b->setGeometry(FormLook::twipRect(0, i * kButtonStep, kButtonWidth, kButtonHeight));
        m_buttons[size_t(i)] = b;
    }
    // The index ties name, caption and handler together, so a new order in kNames or kCaptions
    // must be repeated here.
    connect(m_buttons[0], &isButton::Click, this, &ctlSistemiDef::cmdGemelli_Click);
    connect(m_buttons[1], &isButton::Click, this, &ctlSistemiDef::cmdVertibili_Click);
    connect(m_buttons[2], &isButton::Click, this, &ctlSistemiDef::cmdCadenze_Click);
    connect(m_buttons[3], &isButton::Click, this, &ctlSistemiDef::cmdDecine_Click);
    connect(m_buttons[4], &isButton::Click, this, &ctlSistemiDef::cmdFigure_Click);
    connect(m_buttons[5], &isButton::Click, this, &ctlSistemiDef::cmdFibonacci_Click);
    resize(m_picCmdDef->size());
}

void ctlSistemiDef::AbilitaCTL(bool bEnable)
{
    setEnabled(bEnable);
    for (isButton* b : m_buttons)
        b->setenabled(bEnable);
    m_picCmdDef->setEnabled(bEnable);
}

void ctlSistemiDef::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The control is as large as its panel.
    if (size() != m_picCmdDef->size())
        resize(m_picCmdDef->size());
}

// The group is stored before the signal because the host reads it in answer to SystemaClick.
void ctlSistemiDef::store(const QString& group)
{
    m_out = group;
    emit SystemaClick();
}

// Takes the first item of the list, trimmed, so "12, 45" gives 12. The range test keeps the
// narrowing to qint16 from changing the value; head is written only on success.
bool ctlSistemiDef::headNumber(qint16& head)
{
    if (m_numbers.isEmpty()) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare un numero capogioco!"));
        m_numbers.clear();
        return false;
    }
    bool ok = false;
    const int n = m_numbers.split(u',').first().trimmed().toInt(&ok);
    if (!ok || n < -32768 || n > 32767) {
        mFunctions::MsgWarning(QStringLiteral("Selezionare un numero capogioco!"));
        m_numbers.clear();
        return false;
    }
    head = qint16(n);
    return true;
}

// Takes the first item of two or more characters that ends in 0, wherever it stands: "7,35,20,40"
// gives 20, where headNumber() would give 7.
bool ctlSistemiDef::decadeHead(qint16& head)
{
    for (const QString& item : m_numbers.split(u',')) {
        if (item.size() >= 2 && item.back() == u'0') {
            bool ok = false;
            const int n = item.toInt(&ok);
            if (ok && n >= -32768 && n <= 32767) {
                head = qint16(n);
                return true;
            }
        }
    }
    mFunctions::MsgWarning(QStringLiteral("Selezionare un numero capogioco!\r\n(ES: 10,20,30,40,50,60,70,80,90)"));
    m_numbers.clear();
    return false;
}

void ctlSistemiDef::cmdGemelli_Click() { store(cSistemi().SysGemelli2Str()); }

void ctlSistemiDef::cmdVertibili_Click() { store(cSistemi().SysVertibili2Str()); }

void ctlSistemiDef::fromHead(QString (cSistemi::*group)(qint16))
{
    qint16 head = 0;
    if (headNumber(head)) {
        cSistemi sistemi;
        store((sistemi.*group)(head));
    }
}

void ctlSistemiDef::cmdCadenze_Click() { fromHead(&cSistemi::SysCadenze2Str); }

void ctlSistemiDef::cmdDecine_Click()
{
    qint16 head = 0;
    if (decadeHead(head))
        store(cSistemi().SysDecine2Str(head));
}

void ctlSistemiDef::cmdFigure_Click() { fromHead(&cSistemi::SysFigure2Str); }

void ctlSistemiDef::cmdFibonacci_Click() { fromHead(&cSistemi::SysFibonacci2Str); }
