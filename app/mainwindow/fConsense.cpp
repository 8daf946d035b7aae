/*
 * Shows a modal notice that gives the program a yes or no answer. The constructor builds a title,
 * a read-only text box and a button strip, and picks a font size at which the whole text shows in
 * the box without scrolling. That choice rests on the box's final geometry, so the steps from
 * geometry to font to text are ordered. The button handlers then record the answer in bAccepted
 * and close the window, which returns control to the caller's exec().
 */
#include "fConsense.h"
#include "forms/FormControl.h"
#include "forms/DesignArea.h"
#include "forms/FormLook.h"
#include "core/ProgramLinks.h"
#include "core/mFSO.h"

#include "controls/Caption.h"
#include "controls/TextPane.h"
#include "controls/isButton.h"
#include "ui/look/Fonts.h"

#include <QPlainTextEdit>
#include <QTextLayout>

namespace {
// The button is a child of `host`, which therefore deletes it; `name` becomes its identifier.
// Normal and highlight colours get the same value, so pointing at the button leaves its text
// colour unchanged.
isButton* stripButton(QWidget* host, const QString& name, const QString& caption, ui::Color text)
{
    // The dark look in the button's own text colour, hot or not.
    isButton::Design design = isButton::Design::withLook(isButton::DarkLook);
    design.Caption = caption;
    design.FontColor = text;
    design.FontHighlightColor = text;
    design.Font = ui::programFont(QStringLiteral("Verdana"), 8.25, true);
    return new isButton(design, host, name);
}

// True when `text` in `font` shows whole, without scrolling, in the text box `box`: its lines laid
// out as the box lays them out (wrapped at its width, leading included).
bool showsWhole(const QPlainTextEdit* box, const QFont& font, const QString& text)
{
    // The document margin lies on all four sides, so it is taken twice from the width and counted
    // twice in the height.
    const qreal margin = box->document()->documentMargin();
    const QRect room = box->contentsRect();
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal height = 2 * margin;
    // Only "\n" separates lines here, so the caller must turn CR LF into "\n" first. Text that
    // ends in "\n" yields one more, empty piece: the notice's 19 lines give 20 pieces. An empty
    // piece still lays out as one line and adds its height, as the empty last paragraph does in
    // the box.
    for (const QString& line : text.split(u'\n')) {
        QTextLayout layout(line, font);
        layout.setTextOption(wrap);
        layout.beginLayout();
        // One source line may wrap into several laid-out lines, each adding its own height. The
        // width must be set before the height is read, because setting it is what fills the line
        // with text.
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLeadingIncluded(true);
            l.setLineWidth(room.width() - 2 * margin);
            height += l.height();
        }
        layout.endLayout();
    }
    // An exact fit counts as whole.
    return height <= room.height();
}

// The notice's font: the design's bold 8.25-point Arial, made smaller, as little as needed, when
// its stand-in draws the nineteen lines too large for the box (no family here draws them whole
// at that size in a box of the design's window).
QFont noticeFont(const QPlainTextEdit* box, const QString& text)
{
    // Each candidate font is measured through showsWhole without being set on the box, so the box
    // keeps its old font until the constructor applies the result.
    return ui::fittedFont(ui::programFont(QStringLiteral("Arial"), 8.25, true),
                          [&](const QFont& font) { return showsWhole(box, font, text); });
}
} // namespace

QString fConsense::noticeText()
{
    // The array size is fixed: a further line needs a larger number here, and may also lead
    // noticeFont to a smaller size. Empty entries are the blank lines between paragraphs.
    const QString lines[19] = {
        QStringLiteral("L'utente (licenziatario) di questo software,"),
        QStringLiteral("proseguendo, dichiara espressamente di essere maggiorenne e consapevole che,"),
        QString(),
        QStringLiteral("- I dati statistici ed eventuali pronostici, metodi e/o sistemi sono forniti dal software a solo titolo di studio."),
        QStringLiteral("- Non si invita al gioco reale. "),
        QStringLiteral("- Non si vuole in nessun caso istigare al gioco d'azzardo. "),
        QStringLiteral("- Non si garantisce in nessun modo alcuna vincita."),
        QStringLiteral("- Gli autori non saranno responsabili in alcun caso e ad alcun titolo, salvo le ipotesi di dolo o colpa grave,  "),
        QStringLiteral("per i danni (inclusi, senza limitazioni, il danno per perdita o mancato guadagno, interruzione dell'attivita', "),
        QStringLiteral("perdita di informazioni o altre perdite economiche) derivanti, in modo diretto o indiretto, "),
        QStringLiteral("al licenziatario dall'uso del presente SOFTWARE"),
        QString(),
        QStringLiteral("IL GIOCO PUO\u2019 PROVOCARE DIPENDENZA ED \u00C8 VIETATO AI MINORI DI 18 ANNI"),
        QStringLiteral("La Legge n.111, art.24, commi 19-22 del 15/07/2011 disciplina il divieto di partecipazione ai giochi con vincite in denaro per i minori."),
        QString(),
        QStringLiteral("Il licenziatario del software, dichiara espressamente di aver compreso quanto qui sopra riportato."),
        QStringLiteral("Se il licenziatario non concorda, deve premere l'apposito bottone \"NON sono d'accordo\" per terminare il programma e disinstallarlo dal proprio computer. "),
        QString(),
        QStringLiteral("Per maggiori informazioni leggere la licenza d'uso cliccando sul link sottostante: \"Licenza d' uso\""),
    };
    // The CR LF is added after the last line too, so the text ends with a line break.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Children are placed from the size of `surface`, which copies the window's size, so
// FormLook::setUp has to run before it is made.
fConsense::fConsense(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fConsense"));
    FormLook::setUp(this, QStringLiteral("Avviso all'utente"), 8835, 5280, QColor(53, 108, 132));
    auto* surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("picSurface"));
    surface->resize(size());

    const int margin = 8;
    {
        const Caption::Design design{.Caption = QStringLiteral("AVVISO ALL'UTENTE"),
                                     .Font = ui::programFont(QStringLiteral("Calibri"), 12, true),
                                     .BackColor = ui::rgb(53, 108, 132),
                                     .CaptionAligmend = 1};
        m_capTitle = new Caption(design, surface, QStringLiteral("capTitle"));
        m_capTitle->setGeometry(0, 0, surface->width(), 32);
    }

    const int strip = 48;
    m_txtAvviso = new TextPane(surface);
    m_txtAvviso->setObjectName(QStringLiteral("txtAvviso"));
    // The box starts at 36, below the 32-high title, and ends 8 above the strip. On a surface 352
    // high it is 352 - 36 - 48 - 8 = 260 high and ends at 296, while the strip begins at 304.
    m_txtAvviso->setGeometry(margin, 36, surface->width() - 2 * margin, surface->height() - 36 - strip - margin);
    m_txtAvviso->setReadOnly(true);
    m_txtAvviso->ensurePolished(); // its frame, for the room its text has
    // The box already has its geometry and frame here, which showsWhole reads through
    // contentsRect(). Moving this above setGeometry would fit the font to the wrong room. The CR
    // LF pairs become "\n" so that no stray CR is measured as part of a line.
    m_txtAvviso->setFont(noticeFont(m_txtAvviso, noticeText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    m_txtAvviso->setPlainText(noticeText());
    FormLook::nameFields(this, {{"txtAvviso", {"capTitle"}}});

    auto* bottom = new QWidget(surface);
    bottom->setObjectName(QStringLiteral("picStrip"));
    bottom->setGeometry(0, surface->height() - strip, surface->width(), strip);
    FormLook::setBackground(bottom, QColor(32, 133, 200));

    m_cmdAccetto = stripButton(bottom, QStringLiteral("cmdAccetto"), QStringLiteral("Sono d'accordo"), 0x00C000);
    // The two answer buttons are placed from the right edge: this one starts at width - 356 and
    // ends at width - 186, the other starts at width - 178, which leaves 8 between them and 8 at
    // the edge.
    m_cmdAccetto->setGeometry(surface->width() - 2 * 170 - 2 * margin, 9, 170, 30);
    m_cmdNonAccetto = stripButton(bottom, QStringLiteral("cmdNonAccetto"), QStringLiteral("NON sono d'accordo"), 0x0000FF);
    m_cmdNonAccetto->setGeometry(surface->width() - 170 - margin, 9, 170, 30);
    m_cmdLicenza = stripButton(bottom, QStringLiteral("cmdLicenza"), QStringLiteral("Licenza d'uso"), 0xFFFFFF);
    m_cmdLicenza->setGeometry(margin, 9, 120, 30);
    m_cmdLicenza->hide();

    DesignArea::fitFixedWindow(this, surface, 8835, 5280);

    connect(m_cmdAccetto, &isButton::Click, this, &fConsense::cmdAccetto_Click);
    connect(m_cmdNonAccetto, &isButton::Click, this, &fConsense::cmdNonAccetto_Click);
    connect(m_cmdLicenza, &isButton::Click, this, &fConsense::cmdLicenza_Click);
}

// Centring runs at every show, after the base class has handled the event.
void fConsense::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormControl::CenterForm(this);
}

// The answer is stored before close(), since closing ends the modal loop and the caller reads
// bAccepted right after it. No other handler here sets it to true, so leaving by the close box or
// Esc counts as a refusal.
void fConsense::cmdAccetto_Click()
{
    bAccepted = true;
    close();
}

void fConsense::cmdNonAccetto_Click()
{
    bAccepted = false;
    close();
}

// Opens the page and leaves the notice open with its answer unchanged.
void fConsense::cmdLicenza_Click() { mFSO::shelldoc(ProgramLinks::licensePage()); }
