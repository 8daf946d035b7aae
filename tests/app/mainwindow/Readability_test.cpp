// What a user reads: the windows' shared look on every control placed on them, check marks and
// option dots that stand out in the analysis windows, every text reading on what it is drawn on,
// and every label, check box, option button, drawn label, column title, list value after a run,
// the status line and a detail window's title whole in the font it is drawn in.
#include "ArchiveText.h"
#include "DetailWindows.h"
#include "WindowTestSupport.h"
#include "archive/fMaster.h"
#include "archive/frmRicercaDettaglio.h"
#include "cirrato/window/fCirratoDetail.h"
#include "cirrato/window/frmCirrato.h"
#include "controls/Caption.h"
#include "controls/TextPane.h"
#include "controls/ctlGridNum.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "forms/FormFactory.h"
#include "forms/mFuncApp.h"
#include "markov/window/fMarkov.h"
#include "ui/look/Colors.h"
#include "ui/widgets/GridView.h"
#include "ui/style/ProgramStyle.h"
#include "ui/look/Twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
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

// The room a title bar of the style, as wide as the window's frame, leaves for the title beside
// the icon and the minimise, maximise and close buttons that window managers draw whatever the
// window asks for.
int titleRoom(const QWidget* w)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(w);
    opt.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    opt.rect = QRect(0, 0, w->frameGeometry().width(), w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, w));
    return w->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, w).width();
}

// How the indicator of a check box or an option button changes when it is checked: the largest
// contrast between the same pixel of the indicator unchecked and checked, each drawn as the
// window draws it, and whether that pixel is the darker one checked (a dark mark on a light face).
struct Change {
    double contrast = 1;
    bool darkMark = false;
};

Change checkedChange(QAbstractButton* b)
{
    const QSignalBlocker quiet(b); // the windows' handlers stay out of it
    const bool exclusive = b->autoExclusive();
    const bool was = b->isChecked();
    b->setAutoExclusive(false);
    if (b->group())
        b->group()->setExclusive(false);
    b->setChecked(false);
    const QImage off = b->grab().toImage();
    b->setChecked(true);
    const QImage on = b->grab().toImage();
    b->setChecked(was);
    if (b->group())
        b->group()->setExclusive(true);
    b->setAutoExclusive(exclusive);
    QStyleOptionButton opt;
    opt.initFrom(b);
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    const QRect indicator =
        b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b) & b->rect();
    Change most;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            const double c = ui::contrastRatio(on.pixelColor(x, y), off.pixelColor(x, y));
            if (c > most.contrast) {
                most.contrast = c;
                most.darkMark = ui::relativeLuminance(on.pixelColor(x, y)) < ui::relativeLuminance(off.pixelColor(x, y));
            }
        }
    return most;
}

// The part of `w` the user sees, in the window's coordinates: its rectangle cut by every
// ancestor's (a scroll area's viewport among them).
QRect seenPart(const QWidget* w, const QWidget* window, QRect r)
{
    r.translate(w->mapTo(window, QPoint(0, 0)));
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

// The colour most pixels of `r` have: what a text there is drawn on.
QColor mostCommon(const QImage& image, const QRect& r)
{
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int n = -1;
    for (const auto& [rgb, count] : counts)
        if (count > n)
            std::tie(most, n) = std::tie(rgb, count);
    return QColor::fromRgba(most);
}

// The colour of middle lightness among the pixels of `r`: what a text there is drawn on, also
// where the face is shaded.
QColor middleColour(const QImage& image, const QRect& r)
{
    std::vector<QColor> colours;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            colours.push_back(image.pixelColor(x, y));
    const auto middle = colours.begin() + std::ptrdiff_t(colours.size() / 2);
    std::nth_element(colours.begin(), middle, colours.end(),
                     [](const QColor& a, const QColor& b) { return ui::relativeLuminance(a) < ui::relativeLuminance(b); });
    return *middle;
}

// Whether the window shows `w` at its centre, not a control in front of it.
bool inFront(const QWidget* w, const QWidget* window)
{
    const QWidget* top = window->childAt(w->mapTo(window, w->rect().center()));
    return top && (top == w || w->isAncestorOf(top));
}

// The pixel of `r` that stands out most from `back`: the core of the text drawn there.
QColor inkOn(const QImage& image, const QRect& r, const QColor& back)
{
    std::map<QRgb, double> contrast; // a text holds few colours
    QRgb ink = back.rgb();
    double most = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            auto [at, added] = contrast.try_emplace(p, 0.0);
            if (added)
                at->second = ui::contrastRatio(QColor::fromRgb(p), back);
            if (at->second > most)
                std::tie(ink, most) = std::tie(p, at->second);
        }
    return QColor::fromRgb(ink);
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string hex(const QColor& c) { return c.name().toStdString(); }

// The text area of a check box or an option button (its box less the indicator).
QRect textArea(const QAbstractButton* b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    return b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b) & b->rect();
}

// Whether `w` is a part of one of the program's composite controls (a list, a board, a saved
// searches panel) rather than a control placed on the window.
bool insideCompositeControl(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (QByteArray(p->metaObject()->className()).startsWith("ctl"))
            return true;
    return false;
}

// A text as a window's picture shows it: its colour and what it is drawn on.
struct Drawn {
    QColor text, back;
};

// The text drawn in `area` of `control`, as `drawn`, the picture of `window`, shows it; none
// where the window does not show the control.
std::optional<Drawn> drawnText(const QImage& drawn, const QWidget* window, const QWidget* control, const QRect& area)
{
    const QRect part = seenPart(control, window, area);
    if (part.isEmpty() || !inFront(control, window))
        return std::nullopt;
    const QColor back = middleColour(drawn, part);
    return Drawn{inkOn(drawn, part, back), back};
}

// A text that does not read on its background: where it is, what, and the two colours.
struct Faint {
    std::string where;
    QString what;
    QColor text, back;
};

std::ostream& operator<<(std::ostream& out, const Faint& f)
{
    return out << f.where << " \"" << f.what.toStdString() << "\" " << hex(f.text) << " on " << hex(f.back) << " ("
               << ui::contrastRatio(f.text, f.back) << ":1)";
}

// Every text of `window` that reads below 3:1 on what it is drawn on: the labels, check boxes,
// option buttons, drawn labels, buttons and text boxes as the window's picture shows them; the
// rows of its lists (plain, selected with and without the focus, and each cell's own colours)
// and their column titles as the lists draw them. `seen` counts the texts looked at.
std::vector<Faint> faintTexts(QWidget* window, int* seen = nullptr)
{
    std::vector<Faint> faint;
    auto check = [&](const QWidget* control, const QString& what, const QColor& text, const QColor& back) {
        if (seen)
            ++*seen;
        if (ui::contrastRatio(text, back) < ui::kMinContrast)
            faint.push_back({where(window, control), what, text, back});
    };
    const QImage drawn = window->grab().toImage();
    auto checkDrawn = [&](const QWidget* control, const QString& what, const QRect& area) {
        if (const std::optional<Drawn> seen = drawnText(drawn, window, control, area))
            check(control, what, seen->text, seen->back);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Disabled buttons too: they draw their text in the system's grey text.
        if (!w->isVisibleTo(window) || (!w->isEnabled() && !qobject_cast<isButton*>(w)) || w->window() != window)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && l->pixmap().isNull())
            checkDrawn(l, l->text(), l->contentsRect());
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && !b->text().isEmpty())
            checkDrawn(b, b->text(), textArea(b));
        else if (auto* c = qobject_cast<Caption*>(w); c && !c->caption().isEmpty())
            checkDrawn(c, c->caption(), c->rect());
        else if (auto* ib = qobject_cast<isButton*>(w); ib && !ib->Caption().isEmpty())
            checkDrawn(ib, ib->Caption(), ib->rect().adjusted(3, 3, -3, -3));
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->text().isEmpty())
            checkDrawn(e, e->text(), e->rect().adjusted(2, 2, -2, -2));
    }
    for (const ui::GridView* g : window->findChildren<ui::GridView*>()) {
        if (!g->isVisibleTo(window))
            continue;
        const QPalette pal = g->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const char* state = group == QPalette::Active ? " (row)" : " (row without focus)";
            check(g, QStringLiteral("rows") + QString::fromLatin1(state), pal.color(group, QPalette::Text), pal.color(group, QPalette::Base));
            check(g, QStringLiteral("selected") + QString::fromLatin1(state), pal.color(group, QPalette::HighlightedText),
                  pal.color(group, QPalette::Highlight));
        }
        // The cells in view, as drawn; the selected row is read from the palette above.
        const QAbstractItemModel* m = g->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int col = 0; col < m->columnCount(); ++col) {
                const QModelIndex i = m->index(r, col);
                const QString text = i.data(Qt::DisplayRole).toString();
                const QRect cell = g->visualRect(i).adjusted(1, 1, -2, -2);
                if (text.isEmpty() || g->isColumnHidden(col) || g->selectionModel()->isSelected(i) || cell.width() < 4 ||
                    !g->viewport()->rect().contains(cell))
                    continue;
                checkDrawn(g->viewport(), text, cell);
            }
        const QHeaderView* h = g->horizontalHeader();
        if (!g->headerVisible())
            continue;
        for (int col = 0; col < h->count(); ++col) {
            const QString text = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.isEmpty() || h->isSectionHidden(col) || h->sectionSize(col) < 8)
                continue;
            checkDrawn(h, text, QRect(h->sectionViewportPosition(col) + 2, 2, h->sectionSize(col) - 4, h->height() - 4));
        }
    }
    return faint;
}

class Readability : public ShippedSettingsTest {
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
            EXPECT_GE(checkedChange(b).contrast, ui::kMinContrast) << where(w, b);
            // A dark mark on a light face, enabled or not.
            const bool enabled = b->isEnabled();
            for (const bool state : {true, false}) {
                b->setEnabled(state);
                const Change change = checkedChange(b);
                EXPECT_GE(change.contrast, ui::kMinContrast) << where(w, b) << (state ? " enabled" : " disabled");
                EXPECT_TRUE(change.darkMark) << where(w, b) << (state ? " enabled" : " disabled");
            }
            b->setEnabled(enabled);
        }
        close(w);
    }
    EXPECT_GT(seen[0], 10) << "check boxes";
    EXPECT_GT(seen[1], 5) << "option buttons";
}

// The windows' shared look reaches every check box, option button and button placed on them,
// whatever pane holds it: each check box and option button is drawn white on 0xC88520 unless the
// window's set-up colours it otherwise afterwards, and each button has the dark look unless the
// set-up gives it the light one.
TEST_F(Readability, EveryControlOfTheNineWindowsHasTheSharedLook)
{
    struct Colours {
        ui::Color back, text;
    };
    struct Case {
        const char* form;
        const char* tag;
        int indicators; // check boxes and option buttons on the window
        std::map<std::string, Colours> own;
        std::vector<std::string> light;
    };
    const Case cases[] = {
        {"fMaster", "Storico", 8, {{"chkPiu1Meno1", {0x69ECEF, 0x000000}}}, {"cmdSelectAllEstrazioni", "cmdDeSelectAllEstrazioni", "cmdDelete"}},
        {"fFrequenza", "Frequenze", 4, {}, {}},
        {"fSistemi", "Sistemi", 0, {}, {"cmdCheckAll", "cmdUncheck", "cmdDelete2"}},
        {"frmAmbiTerni", "AmbiTerni", 8, {}, {}},
        {"fDistanze", "Distanze", 12,
         {{"optColor0", {8454016, 0x000000}}, {"optColor1", {65280, 0x000000}}, {"optColor2", {49152, 0x000000}},
          {"optColor3", {65535, 0x000000}}, {"optColor4", {255, 0xFFFFFF}}},
         {}},
        {"fAI2", "Intelligenza Artificiale", 25, {}, {}},
        {"frmCirrato", "Cirrato numbers", 11, {}, {}},
        {"fMarkov", "markovchain", 9, {}, {}},
        {"fEstrattore", "Estrattore", 10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QWidget* w = open(c.form, c.tag);
        ASSERT_TRUE(w);
        const QImage drawn = w->grab().toImage();
        int indicators = 0;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b))
                continue;
            ++indicators;
            const auto own = c.own.find(b->objectName().toStdString());
            const Colours want = own != c.own.end() ? own->second : Colours{0xC88520, 0xFFFFFF};
            // A box without a text (its label stands beside it) shows its colour around the
            // indicator.
            const QRect seen = seenPart(b, w, b->text().isEmpty() ? b->rect() : textArea(b));
            ASSERT_FALSE(seen.isEmpty()) << where(w, b);
            const QColor back = mostCommon(drawn, seen);
            EXPECT_EQ(hex(back), hex(ui::toQColor(want.back))) << where(w, b);
            if (!b->text().isEmpty()) {
                const QColor ink = inkOn(drawn, seen, back);
                EXPECT_TRUE(near(ink, ui::toQColor(want.text), 40)) << where(w, b) << " text " << hex(ink);
            }
        }
        EXPECT_EQ(indicators, c.indicators);

        int buttons = 0;
        for (isButton* b : w->findChildren<isButton*>()) {
            if (insideCompositeControl(b, w))
                continue;
            ++buttons;
            const bool light = std::find(c.light.begin(), c.light.end(), b->objectName().toStdString()) != c.light.end();
            EXPECT_TRUE(b->UseCustomColors()) << where(w, b);
            EXPECT_EQ(b->BackColor(), light ? 0xFFFFFFu : 0x404040u) << where(w, b);
            EXPECT_EQ(b->HighlightColor(), 0x80C0FFu) << where(w, b);
            EXPECT_EQ(b->Style(), light ? 1 : 8) << where(w, b);
            EXPECT_EQ(b->NonThemeStyle(), light ? 1 : 8) << where(w, b);
            EXPECT_EQ(b->MaskColor(), light ? 0u : 0x0080FFu) << where(w, b);
            if (!light) {
                EXPECT_EQ(b->FontColor(), 0xC0C0C0u) << where(w, b);
                EXPECT_EQ(b->FontHighlightColor(), 0xFFFFFFu) << where(w, b);
            }
            // An enabled button with a caption is drawn dark, or light, as its look says.
            const QRect seen = seenPart(b, w, b->rect());
            if (b->isVisibleTo(w) && b->isEnabled() && !seen.isEmpty() && !b->Caption().isEmpty()) {
                const QColor face = middleColour(drawn, seen);
                EXPECT_TRUE(light ? ui::relativeLuminance(face) > 0.5 : ui::relativeLuminance(face) < 0.1) << where(w, b) << " face " << hex(face);
            }
        }
        EXPECT_GT(buttons, 0);
        close(w);
    }
}

// A legend's labels are boxes of the colours they name, as the window draws them.
TEST_F(Readability, LegendLabelsShowTheColourOfTheirBox)
{
    const struct {
        const char* form;
        const char* tag;
        const char* label;
        ui::Color back;
    } cases[] = {
        {"fMaster", "Storico", "Caption5", 0x69ECEF},
        {"fMaster", "Storico", "Caption4", 0x46BDF7},
        {"fDistanze", "Distanze", "lblNP", 0x000000},
    };
    for (const auto& c : cases) {
        QWidget* w = open(c.form, c.tag);
        ASSERT_TRUE(w) << c.form;
        auto* label = part<Caption>(w, c.label);
        const QRect seen = seenPart(label, w, label->rect());
        ASSERT_FALSE(seen.isEmpty()) << where(w, label);
        EXPECT_EQ(hex(mostCommon(w->grab().toImage(), seen)), hex(ui::toQColor(c.back))) << where(w, label);
        close(w);
    }
}

TEST_F(Readability, EveryTextReadsOnItsBackground)
{
    int disabledButtons = 0;
    for (const auto& [name, tag] : kWindows) {
        QWidget* w = open(name, tag);
        ASSERT_TRUE(w) << name;
        int seen = 0;
        for (const Faint& f : faintTexts(w, &seen))
            ADD_FAILURE() << f;
        EXPECT_GT(seen, 10) << name;
        for (const isButton* b : w->findChildren<isButton*>())
            disabledButtons += b->isVisibleTo(w) && !b->isEnabled() && !b->Caption().isEmpty() ? 1 : 0;
        close(w);
    }
    EXPECT_GT(disabledButtons, 3) << "disabled buttons looked at";
    // The main window: its panel, title and status lines.
    loadMain();
    main->show();
    mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere o preme STOP per interrompere..."), QStringLiteral("redsignal"));
    QApplication::processEvents();
    int seen = 0;
    for (const Faint& f : faintTexts(main, &seen))
        ADD_FAILURE() << f;
    EXPECT_GT(seen, 5);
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

// A detail window is a tool window without minimise and maximise buttons (the window system is
// told to show only the buttons asked for), and its title bar shows its caption ("Concorso N° …
// del: …") whole, even under a window manager that draws every button.
TEST_F(Readability, ADetailWindowIsAToolWindowShowingItsTitleWhole)
{
    ProgramWindows::install();
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    for (const auto& [name, make] : detailWindows()) {
        SCOPED_TRACE(name);
        QPointer<QWidget> w = make();
        w->show();
        QApplication::processEvents();
        ASSERT_TRUE(w->windowTitle().startsWith(QStringLiteral("Concorso N° "))) << w->windowTitle().toStdString();
        const Qt::WindowFlags flags = w->windowFlags();
        EXPECT_EQ(w->windowType(), Qt::Tool);
        EXPECT_TRUE(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        const QString title = w->windowTitle();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(title), titleRoom(w)) << title.toStdString();
        close(w);
    }
}

// A detail window shows each wheel's row of its draw whole, RN's the last, at the scale the desktop
// gives (run at several).
TEST_F(Readability, ADetailWindowShowsEveryRowOfItsDrawWhole)
{
    for (const auto& [name, make] : detailWindows()) {
        SCOPED_TRACE(name);
        QPointer<QWidget> w = make();
        w->show();
        QApplication::processEvents();
        const ui::GridView* grid = part<ctlGridNum>(w, "ctlGridNum")->grid();
        ASSERT_EQ(grid->model()->rowCount(), 11);
        for (int r = 1; r <= 11; ++r) {
            // The row's cells as far as the grid and each control around it show them.
            const QRect row = grid->cellRect(r, 1) | grid->cellRect(r, 6);
            QRect seen = row;
            for (const QWidget* c = grid; c != w; c = c->parentWidget()) {
                seen &= c->rect();
                seen.translate(c->pos());
            }
            seen &= w->rect();
            EXPECT_EQ(seen.size(), row.size()) << grid->model()->index(r - 1, 0).data().toString().toStdString() << " shows "
                                               << seen.width() << "x" << seen.height() << " of " << row.width() << "x" << row.height();
        }
        close(w);
    }
}

// Under a compositor that keeps no window above at a program's request, a detail window's
// "On Top" is off, as the main window's is.
TEST_F(Readability, UnderACompositorADetailWindowsOnTopIsOff)
{
    ProgramWindows::install();
    const testsupport::WaylandScope wayland;
    for (const auto& [name, make] : detailWindows()) {
        SCOPED_TRACE(name);
        QPointer<QWidget> w = make();
        w->show();
        QApplication::processEvents();
        expectOnTopUnavailable(w);
        EXPECT_TRUE(w->isVisible());
        close(w);
    }
}

// The palette of a dark desktop (GNOME's dark Adwaita, as Qt takes it from the gtk3 theme):
// light text on dark faces and fields.
QPalette darkDesktopPalette()
{
    QPalette p(QColor(0xF0F0F0), QColor(0x323232), QColor(0x4B4B4B), QColor(0x212121), QColor(0x262626),
               QColor(0xF0F0F0), QColor(0x4B4B4B), QColor(0x242424), QColor(0x323232));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x828282));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x323232));
    return p;
}

// The program started on a dark desktop: the desktop's palette is the application's, and the
// widget classes' as a platform theme gives them, before the start-up look and the windows.
class DarkDesktop : public Readability {
protected:
    void SetUp() override
    {
        before = QApplication::palette();
        const QPalette dark = darkDesktopPalette();
        QApplication::setPalette(dark);
        for (const char* widgetClass : {"QAbstractButton", "QToolButton", "QCheckBox", "QRadioButton", "QHeaderView",
                                        "QAbstractItemView", "QLabel", "QGroupBox", "QMenu", "QTextEdit", "QTextControl",
                                        "QLineEdit", "QComboBox"})
            QApplication::setPalette(dark, widgetClass);
        ui::installProgramStyle(); // the start-up look
        Readability::SetUp();
    }
    void TearDown() override
    {
        Readability::TearDown();
        QApplication::setPalette(before); // what is left of the desktop's goes with it
    }

    QPalette before;
};

// On a dark desktop the values read as on a light one, at 4.5:1 or more on what they are drawn
// on and 3:1 disabled: the filter fields a check box switches on ("Distanze Ambi"), "Max error"
// and the fields beside it ("I.A.", "Cirrato"), Markov's row titles, the buttons "Ricerca avanz."
// switches off ("Cerca estrazioni"). The arrows of the text panes' scroll bars stand out from
// them by 3:1, and every other text of those windows reads.
TEST_F(DarkDesktop, TheValuesReadAsOnALightDesktop)
{
    struct Case {
        const char* form;
        const char* tag;
        std::function<void(QWidget*)> prepare;
        std::vector<const char*> parts; // fields, buttons, a grid's row titles, a text pane's arrows
    };
    const Case cases[] = {
        {"frmAmbiTerni", "AmbiTerni", {},
         {"txtSortite1", "txtSortite2", "txtDistAttuale1", "txtDistAttuale2", "txtDistMin1", "txtDistMin2", "txtDistMax1",
          "txtDistMax2", "txtDistAvg1", "txtDistAvg2", "txtDistPrev1", "txtDistPrev2", "txtResStat"}},
        {"fAI2", "Intelligenza Artificiale", {}, {"txtMaxError", "txtMaxEpoch", "txtHiddenNumber", "txtLearningRate", "txtRes"}},
        {"frmCirrato", "Cirrato numbers", {}, {"txtMaxError", "txtMaxEpoch", "txtHiddenNumber", "txtLearningRate", "txtTrainingset"}},
        {"fMaster", "Storico",
         [](QWidget* w) {
             if (auto* advanced = part<QCheckBox>(w, "chkFilter"); advanced->isChecked())
                 advanced->click();
         },
         {"cmdGemelli", "cmdVertibili", "cmdCadenze", "cmdDecine", "cmdFigure", "cmdFibonacci", "cmdZozuz", "txtStatistiche"}},
        {"fMarkov", "markovchain",
         [](QWidget* w) {
             part<QCheckBox>(w, "chkTutte")->click();
             emit part<isButton>(w, "cmdElaboraDati")->Click();
             ASSERT_TRUE(waitFor([w] { return !static_cast<fMarkov*>(w)->running(); }));
         },
         {"grdRes", "txtRes"}},
    };
    int read[2] = {}; // enabled and disabled texts looked at
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QWidget* w = open(c.form, c.tag);
        ASSERT_TRUE(w);
        if (c.prepare)
            c.prepare(w);
        for (const char* name : c.parts)
            if (auto* pane = qobject_cast<TextPane*>(part<QWidget>(w, name)))
                pane->setPlainText(QStringLiteral("riga\n").repeated(200)); // enough to scroll
        QApplication::processEvents();
        const QImage drawn = w->grab().toImage();
        auto expectReads = [&](const QWidget* control, const QString& what, const QRect& area, bool enabled) {
            const std::optional<Drawn> seen = drawnText(drawn, w, control, area);
            ASSERT_TRUE(seen) << where(w, control);
            ++read[enabled ? 0 : 1];
            EXPECT_GE(ui::contrastRatio(seen->text, seen->back), enabled ? ui::kTextContrast : ui::kMinContrast)
                << where(w, control) << " \"" << what.toStdString() << "\" " << hex(seen->text) << " on " << hex(seen->back);
        };
        for (const char* name : c.parts) {
            QWidget* p = part<QWidget>(w, name);
            if (auto* e = qobject_cast<QLineEdit*>(p)) {
                expectReads(e, e->text(), e->rect().adjusted(2, 2, -2, -2), e->isEnabled());
            } else if (auto* b = qobject_cast<isButton*>(p)) {
                expectReads(b, b->Caption(), b->rect().adjusted(3, 3, -3, -3), b->isEnabled());
            } else if (auto* g = qobject_cast<ui::GridView*>(p)) {
                int titles = 0;
                for (int r = 0; r < g->model()->rowCount(); ++r) {
                    const QModelIndex title = g->model()->index(r, 0);
                    const QRect cell = g->visualRect(title).adjusted(1, 1, -2, -2);
                    if (!g->viewport()->rect().contains(cell))
                        continue;
                    ++titles;
                    expectReads(g->viewport(), QString::fromLatin1(name) + QStringLiteral(" row ") + title.data().toString(), cell, true);
                }
                EXPECT_GT(titles, 3) << name;
            } else if (auto* pane = qobject_cast<TextPane*>(p)) {
                const QScrollBar* bar = pane->verticalScrollBar();
                ASSERT_TRUE(bar->isVisible()) << name;
                // The first arrow, inside the frame of its button.
                const QRect arrow = QRect(0, 0, bar->width(), bar->width()).adjusted(3, 3, -3, -3);
                const std::optional<Drawn> seen = drawnText(drawn, w, bar, arrow);
                ASSERT_TRUE(seen) << name;
                EXPECT_GE(ui::contrastRatio(seen->text, seen->back), ui::kMinContrast)
                    << name << " arrow " << hex(seen->text) << " on " << hex(seen->back);
            } else {
                ADD_FAILURE() << name << " is not looked at";
            }
        }
        for (const Faint& f : faintTexts(w))
            ADD_FAILURE() << f;
        close(w);
    }
    EXPECT_GT(read[0], 20) << "enabled texts looked at";
    EXPECT_GT(read[1], 10) << "disabled texts looked at";
}

} // namespace
