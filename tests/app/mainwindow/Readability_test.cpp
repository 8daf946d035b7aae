// What a user reads: check marks and option dots that stand out in the analysis windows, and every
// label, check box, option button, drawn label, column title, list value after a run, the status
// line and a detail window's title whole in the font it is drawn in.
#include "ArchiveText.h"
#include "WindowTestSupport.h"
#include "archive/fMaster.h"
#include "archive/frmRicercaDettaglio.h"
#include "cirrato/window/fCirratoDetail.h"
#include "cirrato/window/frmCirrato.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "forms/FormFactory.h"
#include "forms/mFuncApp.h"
#include "ui/Colors.h"
#include "ui/GridView.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace windowtest;

namespace {

// The nine windows of the main window's panel, with the tag their launch button gives.
const std::pair<const char*, const char*> kWindows[] = {
    {"fMaster", "Storico"},           {"fFrequenza", "Frequenze"}, {"fSistemi", "Sistemi"},
    {"frmAmbiTerni", "AmbiTerni"},     {"fDistanze", "Distanze"},   {"fAI2", "Intelligenza Artificiale"},
    {"frmCirrato", "Cirrato numbers"}, {"fMarkov", "markovchain"},  {"fEstrattore", "Estrattore"}};

std::string where(const QWidget* window, const QWidget* control)
{
    // A part of a control (a list's header) goes by the control's name.
    while (control->objectName().isEmpty() && control->parentWidget() && control != window)
        control = control->parentWidget();
    return (mFunctions::formName(const_cast<QWidget*>(window)) + u'.' + control->objectName()).toStdString();
}

// A text that does not fit its box: where it is, the text, and the pixels it needs and has.
struct Cut {
    std::string where;
    QString text;
    int needed, room;
};

std::ostream& operator<<(std::ostream& out, const Cut& c)
{
    return out << c.where << " \"" << c.text.toStdString() << "\" needs " << c.needed << " px, has " << c.room;
}

// The room of a check box's or an option button's text: its box less the indicator, as the
// style lays them out.
int textRoom(const QAbstractButton* b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    return b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b).width();
}

// Whether a check box or an option button draws its text over more than one line: the rows,
// right of the indicator, holding pixels near its text colour (the text is smoothed) span more
// than a line's height.
bool drawnOverLines(QAbstractButton* b)
{
    const QImage image = b->grab().toImage();
    const QColor ink = b->palette().color(b->foregroundRole());
    QStyleOptionButton opt;
    opt.initFrom(b);
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    const QRect room = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b) & b->rect();
    int first = -1, last = -1;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(ink.rgb())) < 64) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    return first >= 0 && last - first + 1 > b->fontMetrics().height();
}

// Every label, check box, option button and visible column header of `window` whose text is
// wider than its box in the font it is drawn in; `seen` counts the texts looked at.
std::vector<Cut> cutTexts(const QWidget* window, int* seen = nullptr)
{
    std::vector<Cut> cuts;
    auto check = [&](const QWidget* control, const QString& text, int needed, int room) {
        if (seen)
            ++*seen;
        if (needed > room)
            cuts.push_back({where(window, control), text, needed, room});
    };
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->wordWrap())
            continue;
        const int margins = 2 * l->margin() + std::max(0, l->indent());
        check(l, l->text(), l->fontMetrics().horizontalAdvance(l->text()) + margins, l->contentsRect().width());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<const QCheckBox*>(b) && !qobject_cast<const QRadioButton*>(b))
            continue;
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        const int room = textRoom(b);
        if (b->fontMetrics().horizontalAdvance(b->text()) <= room || !drawnOverLines(b)) {
            check(b, b->text(), b->fontMetrics().horizontalAdvance(b->text()), room);
        } else {
            // Drawn over several lines: they fit the box's width and height.
            const QRect lines = b->fontMetrics().boundingRect(QRect(0, 0, room, 10 * b->height()), Qt::TextWordWrap, b->text());
            check(b, b->text(), lines.width(), room);
            check(b, b->text() + QStringLiteral(" (height)"), lines.height(), b->contentsRect().height());
        }
    }
    for (const Caption* c : window->findChildren<Caption*>()) {
        if (!c->isVisibleTo(window) || c->caption().isEmpty() || c->DisplayVertikal())
            continue;
        const double twips = c->TextWidth(c->caption()) + 2.0 * c->frameMargin() + (c->CaptionShadowed() ? 45 : 0) +
                             (c->CaptionPicture().hasImage() ? c->CaptionPicture().size().width() * ui::kTwipsPerPixel : 0);
        check(c, c->caption(), int(std::ceil(twips / ui::kTwipsPerPixel)), c->width());
    }
    for (const ui::GridView* g : window->findChildren<ui::GridView*>()) {
        const QHeaderView* h = g->horizontalHeader();
        if (!g->isVisibleTo(window) || !g->headerVisible())
            continue;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int s = 0; s < h->count(); ++s) {
            if (h->isSectionHidden(s) || h->sectionSize(s) == 0)
                continue;
            const QString text = g->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // A section's own font, where the model gives one, is the one the header draws it in.
            const QVariant own = g->model()->headerData(s, Qt::Horizontal, Qt::FontRole);
            const QFontMetrics fm(own.canConvert<QFont>() ? own.value<QFont>() : h->font());
            check(h, text, fm.horizontalAdvance(text) + 2 * margin, h->sectionSize(s));
        }
    }
    return cuts;
}

// The values of a list's shown columns wider than their column, as the list draws them (the rows
// in view).
std::vector<Cut> cutValues(const QWidget* window, ctlList* list)
{
    std::vector<Cut> cuts;
    const ui::GridView* g = list->grid();
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        if (g->isColumnHidden(c) || g->columnWidth(c) == 0)
            continue;
        const int needed = static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(c);
        if (needed > g->columnWidth(c))
            cuts.push_back({where(window, list), g->model()->index(0, c).data().toString(), needed, g->columnWidth(c)});
    }
    return cuts;
}

// The room a title bar of the style, as wide as the window's frame, leaves for the title.
int titleRoom(const QWidget* w)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(w);
    opt.titleBarFlags = w->windowFlags();
    opt.rect = QRect(0, 0, w->frameGeometry().width(), w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, w));
    return w->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, w).width();
}

// How far the indicator of a check box or an option button changes when it is checked: the
// largest contrast between the same pixel of the indicator unchecked and checked, each drawn
// as the window draws it.
double checkedContrast(QAbstractButton* b)
{
    const QSignalBlocker quiet(b); // the windows' handlers stay out of it
    const bool exclusive = b->autoExclusive();
    const bool was = b->isChecked();
    b->setAutoExclusive(false);
    b->setChecked(false);
    const QImage off = b->grab().toImage();
    b->setChecked(true);
    const QImage on = b->grab().toImage();
    b->setChecked(was);
    b->setAutoExclusive(exclusive);
    QStyleOptionButton opt;
    opt.initFrom(b);
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    const QRect indicator =
        b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b) & b->rect();
    double most = 1;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            most = std::max(most, ui::contrastRatio(on.pixelColor(x, y), off.pixelColor(x, y)));
    return most;
}

class Readability : public WholeArchiveTest {
protected:
    // Opens a window as its launch button does, shown and laid out as on a 1366x768 screen: a
    // window that opens maximised fills it (the test screen is smaller).
    QWidget* open(const char* name, const char* tag)
    {
        QWidget* w = FormFactory::openForm(QString::fromLatin1(name), QString::fromLatin1(tag));
        if (!w)
            return nullptr;
        w->show();
        if (w->isMaximized()) {
            w->setWindowState(Qt::WindowNoState);
            w->resize(1366, 768);
        }
        QApplication::processEvents();
        return w;
    }
    void close(QWidget* w)
    {
        QPointer<QWidget> gone(w);
        w->close();
        waitFor([&] {
            flushDeletes();
            return gone.isNull();
        });
    }

};

TEST_F(Readability, CheckedIndicatorsStandOutInEveryWindow)
{
    int seen[2] = {};
    for (const auto& [name, tag] : kWindows) {
        QWidget* w = open(name, tag);
        ASSERT_TRUE(w) << name;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
            if ((!radio && !qobject_cast<QCheckBox*>(b)) || !b->isVisibleTo(w))
                continue;
            ++seen[radio];
            EXPECT_GE(checkedContrast(b), ui::kMinContrast) << where(w, b);
        }
        close(w);
    }
    EXPECT_GT(seen[0], 10) << "check boxes";
    EXPECT_GT(seen[1], 5) << "option buttons";
}

TEST_F(Readability, EveryTextFitsItsBoxAt1366x768)
{
    for (const auto& [name, tag] : kWindows) {
        QWidget* w = open(name, tag);
        ASSERT_TRUE(w) << name;
        int seen = 0;
        for (const Cut& c : cutTexts(w, &seen))
            ADD_FAILURE() << c;
        EXPECT_GT(seen, 5) << name;
        close(w);
    }
}

TEST_F(Readability, TheStatusLineShowsItsLongestMessagesWhole)
{
    loadMain();
    auto* bar = part<Caption>(main, "capStatBar");
    const QString design = bar->Font().family();
    for (const QString& text : {QStringLiteral("Elaborazione dati da archivio storico in corso...Attendere o preme STOP per interrompere..."),
                               QStringLiteral("Elaborazione in corso...Attendere o preme STOP per interrompere..."),
                               QStringLiteral("ATTENDERE: Aggiornamento archivio storico...")}) {
        mFuncApp::StBarMessage(text, QStringLiteral("redsignal"));
        EXPECT_EQ(bar->caption(), text);
        for (const Cut& c : cutTexts(main))
            if (c.where.ends_with(".capStatBar"))
                ADD_FAILURE() << c;
    }
    // A short message takes the design's size again.
    mFuncApp::StBarMessage(QStringLiteral("Pronto"), std::nullopt);
    EXPECT_EQ(bar->Font().pointSizeF(), 9);
    EXPECT_EQ(bar->Font().family(), design);
}

// After a run on the real archive, every value of the lists shows whole in its column.
TEST_F(Readability, EveryListValueFitsItsColumnAfterARun)
{
    struct Case {
        const char* name;
        const char* tag;
        std::function<void(QWidget*)> run;
        std::vector<const char*> lists;
    };
    const Case cases[] = {
        {"frmCirrato", "Cirrato numbers",
         [](QWidget* w) {
             auto* wheels = part<QListWidget>(w, "lstRuote");
             for (int i = 0; i < 5; ++i)
                 wheels->item(i)->setSelected(true);
             part<QLineEdit>(w, "dtpDa")->setText(QStringLiteral("01/10/2025"));
             emit part<isButton>(w, "cmdCercaNumeri")->Click();
             ASSERT_TRUE(waitFor([w] { return !static_cast<frmCirrato*>(w)->running(); }));
         },
         {"listDate", "lstTrainingSet"}},
        {"fMaster", "Storico",
         [](QWidget* w) {
             emit part<isButton>(w, "cmdCercaNumeri")->Click();
             ASSERT_TRUE(waitFor([w] { return !static_cast<fMaster*>(w)->searchRunning(); }));
         },
         {"listDate"}},
        {"fDistanze", "Distanze", [](QWidget*) {}, {"lstRes", "lstRes2"}}, // loaded when it opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = open(c.name, c.tag);
        ASSERT_TRUE(w);
        c.run(w);
        for (const char* name : c.lists) {
            auto* list = part<ctlList>(w, name);
            EXPECT_GT(list->Rows(), 0) << name;
            for (const Cut& cut : cutValues(w, list))
                ADD_FAILURE() << cut;
        }
        close(w);
    }
}

// A detail window's title bar shows its caption ("Concorso N° … del: …") and the program's name
// after it whole.
TEST_F(Readability, ADetailWindowsTitleShowsWhole)
{
    ProgramWindows::install(); // the program's name
    const auto& rows = testsupport::archiveRows();
    const QString newest = std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.date < b.date; })
                               ->date.toString(QStringLiteral("dd/MM/yyyy"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"frmRicercaDettaglio",
         [&] {
             auto* d = new frmRicercaDettaglio;
             d->dtRicerca = newest;
             return d;
         }},
        {"fCirratoDetail",
         [&] {
             auto* d = new fCirratoDetail;
             d->dtRicerca = newest;
             d->s_ruote = QStringLiteral("BA,CA,FI");
             return d;
         }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        QPointer<QWidget> w = make();
        w->show();
        QApplication::processEvents();
        ASSERT_TRUE(w->windowTitle().startsWith(QStringLiteral("Concorso N° "))) << w->windowTitle().toStdString();
        const QString title = w->windowTitle() + QStringLiteral(" \u2014 Ruvello");
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(title), titleRoom(w)) << title.toStdString();
        close(w);
    }
}

} // namespace
