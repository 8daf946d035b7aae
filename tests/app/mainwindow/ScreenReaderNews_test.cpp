// What a screen reader hears without moving the focus: the main window's status line as it
// changes, and what a search or a run found, as the window shows it. Each is told as Orca speaks
// news from an object without the focus: an object of role Notification, named by the text, that
// becomes showing (Qt's bridge turns ObjectShow into object:state-changed:showing). Unnamed parts
// are named: the main window's "_" and "X", the splitter bars, the draw's detail window.
#include "AccessibleScope.h"
#include "WindowTestSupport.h"
#include "analysis/fFrequenza.h"
#include "analysis/fSistemi.h"
#include "archive/fMaster.h"
#include "archive/frmRicercaDettaglio.h"
#include "runtime/RunGuard.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/ctlList.h"
#include "controls/ctlNumSel.h"
#include "controls/isButton.h"
#include "mainwindow/fConsense.h"
#include "ui/access/AccessibleNews.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

using namespace windowtest;
using testsupport::AccessibleScope;

namespace {

class ScreenReaderNews : public ShippedSettingsTest {
protected:
    void TearDown() override
    {
        closeAllForms();
        ShippedSettingsTest::TearDown();
    }
    // The news heard: the text of each notification that became showing.
    static QStringList told(const AccessibleScope& heard)
    {
        QStringList out;
        for (const AccessibleScope::Event& e : heard.of(QAccessible::ObjectShow))
            if (e.role == QAccessible::Notification)
                out << e.name;
        return out;
    }
    // Each news as a screen reader reads it when it comes to it, after the later ones: the
    // notification's name read now equals the text told (a notice gone by then reads nothing).
    static void expectEachReadAsTold(const AccessibleScope& heard)
    {
        std::vector<std::pair<QObject*, QString>> shown;
        for (const AccessibleScope::Event& e : heard.events) {
            if (e.type == QAccessible::ObjectDestroyed)
                std::erase_if(shown, [&](const auto& s) { return s.first == e.object; });
            else if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification)
                shown.emplace_back(e.object, e.name);
        }
        for (const auto& [object, name] : shown)
            EXPECT_EQ(QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name), name);
    }
    template <class W>
    W* open(const char* form, const char* tag)
    {
        return qobject_cast<W*>(FormFactory::openForm(QString::fromLatin1(form), QString::fromLatin1(tag)));
    }
};

// Each new text of the status line is heard as Orca hears an object without the focus: a
// notification of the main window, named by the text, becomes showing, after its name was told
// changed (so that a screen reader that kept its last name reads the new one). The status line
// itself is told renamed, with its new name. Emptied, or written again the same, it tells nothing.
TEST_F(ScreenReaderNews, TheStatusLineIsHeardAsItChanges)
{
    loadMain();
    main->show();
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    Caption* status = part<Caption>(main, "capStatBar");
    for (const QString& text : {QStringLiteral("Addestramento delle reti neurali in corso, attendere..."),
                                QStringLiteral("ATTENDERE: Ricerca delle ruote convergenti...")}) {
        SCOPED_TRACE(text.toStdString());
        heard.events.clear();
        mFuncApp::StBarMessage(text, QStringLiteral("ricerca"));
        const auto shown = heard.of(QAccessible::ObjectShow);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].role, QAccessible::Notification);
        EXPECT_EQ(shown[0].name, text);
        ASSERT_TRUE(shown[0].object);
        EXPECT_EQ(static_cast<QWidget*>(shown[0].object)->window(), main.data()) << "a notice of the main window";
        EXPECT_FALSE(static_cast<QWidget*>(shown[0].object)->isVisible()) << "nothing shows on screen";
        // The notice's new name is told before it shows.
        std::vector<QAccessible::Event> order;
        for (const AccessibleScope::Event& e : heard.events)
            if (e.object == shown[0].object)
                order.push_back(e.type);
        EXPECT_EQ(order, (std::vector<QAccessible::Event>{QAccessible::NameChanged, QAccessible::ObjectShow}));
        // The status line's own change of name carries the new name.
        const auto renamed = heard.of(QAccessible::NameChanged, text);
        ASSERT_FALSE(renamed.empty());
        EXPECT_TRUE(std::any_of(renamed.begin(), renamed.end(), [&](const AccessibleScope::Event& e) {
            return e.object == status && e.role == QAccessible::StaticText;
        }));
    }
    heard.events.clear();
    mFuncApp::StBarMessage(QStringLiteral("ATTENDERE: Ricerca delle ruote convergenti..."), QStringLiteral("ricerca"));
    mFuncApp::StBarMessage(QString());
    EXPECT_EQ(told(heard), QStringList{});
    EXPECT_EQ(status->caption(), QString());
}

// The status line written in a loop (a long write's steps) is heard at the pace of the labels:
// its first texts at once, as they are written, and the last once the second is over.
TEST_F(ScreenReaderNews, TheStatusLineWrittenInALoopIsHeardAtThePaceOfTheLabels)
{
    loadMain();
    main->show();
    AccessibleScope heard;
    QStringList written;
    for (int i = 1; i <= 12; ++i)
        written << QStringLiteral("ATTENDERE: Aggiornamento archivio %1/12").arg(i);
    // No event is handled in the loop: the second's end comes after it.
    for (const QString& text : written) {
        mFuncApp::StBarMessage(text, QStringLiteral("redsignal"));
        if (text == written.front()) {
            EXPECT_EQ(told(heard), written.mid(0, 1)) << "the first text at once";
        }
    }
    const QStringList first = written.mid(0, ui::kNamesToldPerSecond);
    EXPECT_EQ(told(heard), first);
    ASSERT_TRUE(waitFor([&] { return told(heard).size() > first.size(); }));
    ASSERT_EQ(told(heard), first + QStringList{written.back()});
    expectEachReadAsTold(heard);
}

// A task's start, the status line's first text once it was empty, is heard at once and is still
// read with its text however many news of the window follow it (a screen reader comes to a run's
// start late, once the run has told many more), until the next start; the news between are kept
// as many as before.
TEST_F(ScreenReaderNews, ATasksStartIsReadAsToldHoweverManyNewsFollowIt)
{
    loadMain();
    main->show();
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    const auto notices = [&] { return main->findChildren<QWidget*>(QStringLiteral("accessibleNotice")); };
    const auto noticeOf = [&](const QString& text) -> QWidget* {
        for (QWidget* notice : notices())
            if (QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name) == text)
                return notice;
        return nullptr;
    };
    mFuncApp::StBarMessage(QString());
    for (const QString& start : {QStringLiteral("Addestramento delle reti neurali in corso, attendere..."),
                                 QStringLiteral("Caricamento dati in corso...Attendere...")}) {
        SCOPED_TRACE(start.toStdString());
        heard.events.clear();
        mFuncApp::StBarMessage(start, QStringLiteral("ricerca"));
        EXPECT_EQ(told(heard), QStringList{start}) << "told at once";
        // The run's other news: the status line's and its window's.
        mFuncApp::StBarMessage(QStringLiteral("ATTENDERE: Ricerca delle ruote convergenti..."), QStringLiteral("ricerca"));
        for (int i = 0; i < 2 * ui::kNoticesKept; ++i)
            ui::announce(main, QStringLiteral("BA: %1").arg(i));
        EXPECT_NE(noticeOf(start), nullptr) << "the start is read with its text";
        EXPECT_EQ(noticeOf(QStringLiteral("BA: 0")), nullptr);
        EXPECT_EQ(notices().size(), ui::kNoticesKept + 1) << "the last news and the start";
        mFuncApp::StBarMessage(QString());
    }
    EXPECT_EQ(noticeOf(QStringLiteral("Addestramento delle reti neurali in corso, attendere...")), nullptr)
        << "a start is kept until the next";
}

// What a loop rewrites without the user (a run's report and its scroll bar, a field and a board
// it fills) is heard at the pace of the labels: a few news of each a second, the first at once,
// and what was held told as it then is once the second is over. What the user types in the field
// with the keyboard's focus is told at once, each key.
TEST_F(ScreenReaderNews, WhatALoopRewritesIsHeardAtThePaceOfTheLabels)
{
    QWidget window;
    window.resize(400, 400);
    auto* report = new QPlainTextEdit(&window);
    report->setReadOnly(true);
    report->setGeometry(0, 0, 300, 100);
    auto* field = new QLineEdit(&window);
    field->setGeometry(0, 110, 300, 24);
    auto* board = new ctlNumSel(&window);
    board->move(0, 140);
    auto* typed = new QLineEdit(&window);
    typed->setGeometry(310, 110, 80, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    typed->setFocus(Qt::TabFocusReason);
    QScrollBar* bar = report->verticalScrollBar();

    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    // No event is handled in the loop: its news fall within one second.
    QString numbers;
    for (int i = 1; i <= 90; ++i) {
        report->appendPlainText(QStringLiteral("=> RUOTA: BA %1").arg(i));
        field->setText(QString::number(i));
        numbers += QString::number(i) + u',';
        board->SetNumbersFromStr(numbers);
    }
    const size_t duringLoop = heard.events.size();
    ASSERT_GT(bar->value(), 0) << "the report scrolled";
    // The news of what was rewritten: a text, a value, a checked state.
    const auto newsOf = [&](const QObject* object, size_t from, size_t to) {
        int n = 0;
        for (size_t i = from; i < to; ++i) {
            const AccessibleScope::Event& e = heard.events[i];
            n += e.object == object && (e.type == QAccessible::TextInserted || e.type == QAccessible::TextRemoved ||
                                        e.type == QAccessible::TextUpdated || e.type == QAccessible::ValueChanged ||
                                        (e.type == QAccessible::StateChanged && e.changed.checked));
        }
        return n;
    };
    for (const QObject* object : std::initializer_list<const QObject*>{report, bar, field, board}) {
        SCOPED_TRACE(object->metaObject()->className());
        EXPECT_EQ(newsOf(object, 0, duringLoop), ui::kNamesToldPerSecond) << "the first changes at once";
    }
    // Once the second is over: the field's text and the scroll bar's value as they are, and the
    // report's text whole.
    const auto lastOf = [&](const QObject* object, QAccessible::Event type) -> const AccessibleScope::Event* {
        for (size_t i = heard.events.size(); i-- > duringLoop;)
            if (heard.events[i].object == object && heard.events[i].type == type)
                return &heard.events[i];
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] {
        return lastOf(field, QAccessible::TextUpdated) && lastOf(bar, QAccessible::ValueChanged) &&
               lastOf(report, QAccessible::TextUpdated);
    }));
    EXPECT_EQ(lastOf(field, QAccessible::TextUpdated)->value, QStringLiteral("90"));
    EXPECT_EQ(lastOf(bar, QAccessible::ValueChanged)->value, QString::number(bar->value()));
    // The board's numbers held are told at the same pace, a few a second.
    ASSERT_TRUE(waitFor([&] { return newsOf(board, duringLoop, heard.events.size()) > 0; }));
    EXPECT_LE(newsOf(board, duringLoop, heard.events.size()), ui::kNamesToldPerSecond);

    heard.events.clear();
    QTest::keyClicks(typed, QStringLiteral("12345678"));
    EXPECT_EQ(heard.of(QAccessible::TextInserted).size(), 8u) << "each key typed, at once";
}

// "Cerca" in "Estrazioni" is heard with the count its list's caption shows.
TEST_F(ScreenReaderNews, ASearchInEstrazioniIsHeardWithItsCount)
{
    loadMain();
    main->show();
    QPointer<fMaster> w = open<fMaster>("fMaster", "Storico");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->searchRunning(); }));
    AccessibleScope heard;
    part<QLineEdit>(w, "dtpDa")->setText(QStringLiteral("01/01/2023"));
    part<QLineEdit>(w, "dtpA")->setText(QStringLiteral("31/12/2023"));
    emit part<isButton>(w, "cmdCercaNumeri")->Click();
    ASSERT_TRUE(waitFor([&] { return !w->searchRunning(); }));
    const QString count = part<Caption>(w, "capDate")->caption();
    ASSERT_TRUE(count.startsWith(QStringLiteral("Trovate "))) << count.toStdString();
    EXPECT_EQ(part<ctlList>(w, "listDate")->Rows(), count.split(u' ')[1].toInt());
    // The status line's "Elaborazione in corso..." first, then the count, from the search's window.
    EXPECT_EQ(told(heard), (QStringList{QStringLiteral("Elaborazione in corso...Attendere..."), count}));
    expectEachReadAsTold(heard);
    const auto shown = heard.of(QAccessible::ObjectShow, count);
    const auto notice = std::find_if(shown.begin(), shown.end(), [](const AccessibleScope::Event& e) {
        return e.role == QAccessible::Notification;
    });
    ASSERT_NE(notice, shown.end());
    EXPECT_EQ(static_cast<QWidget*>(notice->object)->window(), w.data()) << "a notice of the search's window";
    EXPECT_EQ(boxes.lines(), QStringList{});
}

// "Elabora" in "Frequenza" is heard with the top of its ranking, as its list shows it: each
// column's title with its value. The board shows no ranking, and none is heard.
TEST_F(ScreenReaderNews, ARunOfFrequenzaIsHeardWithTheTopOfItsRanking)
{
    loadMain();
    main->show();
    QPointer<fFrequenza> w = open<fFrequenza>("fFrequenza", "Frequenze");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->loadRunning(); }));
    for (const char* view : {"optFrqFilter2", "optFrqFilter3"}) {
        SCOPED_TRACE(view);
        part<QRadioButton>(w, view)->click();
        AccessibleScope heard;
        emit part<isButton>(w, "cmdCercaNumeri")->Click();
        ASSERT_TRUE(waitFor([&] { return !w->loadRunning(); }));
        ctlList* top = part<ctlList>(w, "lstTopTen");
        QStringList news{QStringLiteral("Elaborazione in corso...Attendere...")};
        if (!top->isHidden()) {
            ASSERT_GE(top->Rows(), 1);
            news << QStringLiteral("RIT. %1, RUOTA %2, NUMERO %3")
                        .arg(top->cell(1, 2).text(), top->cell(1, 3).text(), top->cell(1, 4).text());
        }
        EXPECT_EQ(told(heard), news);
    }
    EXPECT_TRUE(part<ctlList>(w, "lstTopTen")->isHidden()) << "the board hides the ranking";
    EXPECT_EQ(boxes.lines(), QStringList{});
}

// "Sistema integrale" in "Sistemi" is heard with the count of combinations its caption shows.
TEST_F(ScreenReaderNews, AnIntegralSystemIsHeardWithItsCount)
{
    QPointer<fSistemi> w = open<fSistemi>("fSistemi", "Sistemi");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->running(); }));
    AccessibleScope heard;
    part<ctlNumSel>(w, "ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    part<QLineEdit>(w, "txtNColonne")->setText(QStringLiteral("3"));
    emit part<isButton>(w, "cmdSisIntegrale")->Click();
    EXPECT_EQ(part<Caption>(w, "capNCombiFound")->caption(), QStringLiteral("120 combinazioni."));
    EXPECT_EQ(told(heard), QStringList{QStringLiteral("120 combinazioni.")});
    EXPECT_EQ(boxes.lines(), QStringList{});
}

namespace {
// The names a screen reader reads of a window's controls now.
std::map<QObject*, QString> namesOf(QWidget* window)
{
    std::map<QObject*, QString> names;
    for (QWidget* part : window->findChildren<QWidget*>())
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(part))
            names[part] = a->text(QAccessible::Name);
    return names;
}

// The names of a window's controls as the window first shows, made and filled.
class NamesAtFirstShow : public QObject {
public:
    explicit NamesAtFirstShow(QWidget* mainWindow) : m_main(mainWindow) { qApp->installEventFilter(this); }
    ~NamesAtFirstShow() override { qApp->removeEventFilter(this); }
    std::map<QObject*, QString> names;
    QPointer<QWidget> window;

private:
    QWidget* m_main;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::Show && !window && w && w->isWindow() && w != m_main) {
            window = w;
            names = namesOf(w);
        }
        return false;
    }
};

// No control of `heard` told renamed with the name it had in `before`.
void expectNoSameNameTold(const AccessibleScope& heard, const std::map<QObject*, QString>& before)
{
    for (const AccessibleScope::Event& e : heard.of(QAccessible::NameChanged)) {
        const auto began = before.find(e.object);
        if (began == before.end())
            continue;
        QAccessibleInterface* now = QAccessible::queryAccessibleInterface(e.object);
        ASSERT_TRUE(now);
        EXPECT_NE(now->text(QAccessible::Name), began->second)
            << "renamed, the name as it was: " << e.object->objectName().toStdString() << " \""
            << began->second.toStdString() << '"';
    }
}
} // namespace

// Opening a window tells nothing of its controls before the window appears (a screen reader
// reads it whole then), each control's state once, as it ends, and renames no control that
// reads as it did when the window appeared: a screen reader's queue is not flooded before the
// window's first focus. Filters reset with nothing changed rename nothing either.
TEST_F(ScreenReaderNews, OpeningAWindowTellsNothingBeforeItAppearsAndEachStateOnce)
{
    loadMain();
    main->show();
    for (const char* form : {"fMaster", "fFrequenza", "fSistemi", "fAI2", "frmCirrato"}) {
        SCOPED_TRACE(form);
        NamesAtFirstShow atShow(main);
        AccessibleScope heard;
        ASSERT_TRUE(AccessibleScope::active());
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w);
        ASSERT_EQ(atShow.window, w.data());
        ASSERT_TRUE(waitFor([&] {
            const auto* f = qobject_cast<fFrequenza*>(w.data());
            const auto* m = qobject_cast<fMaster*>(w.data());
            return w->isActiveWindow() && !(f && f->loadRunning()) && !(m && m->searchRunning());
        }));
        QApplication::processEvents();
        // Nothing of the window's controls before the window's own news of its showing.
        int before = 0;
        for (const AccessibleScope::Event& e : heard.events) {
            if (e.object == w.data() && e.type == QAccessible::ObjectShow)
                break;
            if (atShow.names.count(e.object) && e.type != QAccessible::ObjectDestroyed)
                ++before;
        }
        EXPECT_EQ(before, 0) << "news of the window's controls before it appeared";
        std::map<QObject*, int> enabledNews;
        for (const AccessibleScope::Event& e : heard.of(QAccessible::StateChanged))
            if (e.changed.disabled)
                ++enabledNews[e.object];
        for (const auto& [object, count] : enabledNews)
            EXPECT_LE(count, 1) << object->metaObject()->className() << ' ' << object->objectName().toStdString();
        expectNoSameNameTold(heard, atShow.names);
        if (auto* m = qobject_cast<fMaster*>(w.data())) {
            const std::map<QObject*, QString> names = namesOf(m);
            heard.events.clear();
            m->cmdReimposta_Click();
            expectNoSameNameTold(heard, names);
        }
        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
}

// "Cerca" in "Sistemi" is heard with how many systems the filters leave in its list.
TEST_F(ScreenReaderNews, ASearchOfSistemiIsHeardWithHowManySystemsItShows)
{
    QPointer<fSistemi> w = open<fSistemi>("fSistemi", "Sistemi");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->running(); }));
    ctlList* list = part<ctlList>(w, "lstSistemi");
    const int all = list->Rows();
    auto* quantity = part<QComboBox>(w, "cmbQtaNums");
    quantity->setCurrentIndex(quantity->findText(QStringLiteral("6")));
    ASSERT_GT(quantity->currentIndex(), 0);
    AccessibleScope heard;
    emit part<isButton>(w, "cmdCerca")->Click();
    ASSERT_TRUE(waitFor([&] { return !w->running(); }));
    ASSERT_LT(list->Rows(), all);
    EXPECT_EQ(told(heard), QStringList{QStringLiteral("Trovati %1 sistemi").arg(list->Rows())});
    EXPECT_EQ(boxes.lines(), QStringList{});
}

// The end of a run is heard in every window with one, with what the window then shows, after the
// keyboard is back on the button the run was started from (the run disabled it meanwhile).
TEST_F(ScreenReaderNews, EachRunIsHeardAtItsEndAndTheKeyboardStaysOnItsButton)
{
    loadMain();
    main->show();
    const auto pane = [](const char* name) {
        return [name](QWidget* w) { return part<QPlainTextEdit>(w, name)->toPlainText(); };
    };
    const auto captions = [](std::vector<const char*> names) {
        return [names](QWidget* w) {
            QStringList out;
            for (const char* name : names)
                out << part<Caption>(w, name)->caption();
            return out.join(u'\n');
        };
    };
    // The period, and the first `wheels` wheels picked when `wheels` is given.
    const auto period = [](const char* from, const char* to, int wheels = 0) {
        return [from, to, wheels](QWidget* w) {
            if (from) {
                part<QLineEdit>(w, "dtpDa")->setText(QString::fromLatin1(from));
                part<QLineEdit>(w, "dtpA")->setText(QString::fromLatin1(to));
            }
            if (wheels == 0)
                return;
            auto* list = part<QListWidget>(w, "lstRuote");
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(i < wheels);
        };
    };
    // The first row of a list, each column's title with its value.
    const auto firstRow = [](const char* name) {
        return [name](QWidget* w) {
            auto* list = part<ctlList>(w, name);
            QStringList cells;
            for (int c = 2; c <= list->Columns(); ++c)
                cells << list->ColumnHeader(c) + u' ' + list->cell(1, c).text();
            return cells.join(QStringLiteral(", "));
        };
    };
    // A run of Markov's "Elabora" first, which "Previsione" needs.
    const auto markovRun = [period](QWidget* w) {
        period(nullptr, nullptr, 1)(w);
        emit part<isButton>(w, "cmdElaboraDati")->Click();
        ASSERT_TRUE(waitFor([] { return rt::RunGuard::runningCount() == 0; }));
    };
    const struct {
        const char* form;
        const char* tag;
        const char* button;
        std::function<void(QWidget*)> before;
        std::function<QString(QWidget*)> result;
    } cases[] = {
        {"fDistanze", "Distanze", "cmdElaboraDati", period("01/01/2020", "31/12/2024"), pane("txtResStat")},
        {"fDistanze", "Distanze", "cmdRefreshDistance", period("01/01/2020", "31/12/2024"), firstRow("lstRes")},
        {"frmAmbiTerni", "AmbiTerni", "cmdElaboraDati", period("01/01/2024", "31/12/2024"), pane("txtResStat")},
        {"fMarkov", "markovchain", "cmdElaboraDati", period(nullptr, nullptr, 1), captions({"lblInfo"})},
        {"fMarkov", "markovchain", "cmdPrevisioni", markovRun, pane("txtRes")},
        {"frmCirrato", "Cirrato numbers", "cmdCercaNumeri", period("01/10/2024", "31/12/2024", 5),
         captions({"capDate", "capConvergenze"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + ' ' + c.button);
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(c.form), QString::fromLatin1(c.tag));
        ASSERT_TRUE(w);
        ASSERT_TRUE(waitFor([&] { return rt::RunGuard::runningCount() == 0 && w->isActiveWindow(); }));
        if (c.before)
            c.before(w);
        auto* button = part<isButton>(w, c.button);
        button->setFocus(Qt::TabFocusReason);
        AccessibleScope heard;
        emit button->Click();
        ASSERT_TRUE(waitFor([&] { return rt::RunGuard::runningCount() == 0; }));
        const QString result = c.result(w);
        ASSERT_FALSE(result.isEmpty());
        EXPECT_EQ(told(heard).count(result), 1) << told(heard).join(u'|').toStdString();
        expectEachReadAsTold(heard);
        // A report the run selects whole is not read as selected meanwhile: its text is heard
        // once, as the run's result.
        for (const AccessibleScope::Event& e : heard.of(QAccessible::TextSelectionChanged))
            EXPECT_FALSE(qobject_cast<QPlainTextEdit*>(e.object)) << "the selection of " << e.object->objectName().toStdString();
        // The controls the run disabled and enabled again tell nothing: a news per control
        // before the run's start would drown it.
        const QList<QWidget*> controls = w->findChildren<QWidget*>();
        for (const AccessibleScope::Event& e : heard.of(QAccessible::StateChanged))
            if (e.changed.disabled && controls.contains(e.object)) {
                EXPECT_FALSE(static_cast<QWidget*>(e.object)->isEnabled())
                    << "told enabled again: " << e.object->objectName().toStdString();
            }
        EXPECT_EQ(QApplication::focusWidget(), button);
        // The result is told once the keyboard is back: a screen reader reading the focus would
        // cut it short.
        const auto at = [&](QAccessible::Event type, const QObject* object, const QString& name) {
            for (size_t i = heard.events.size(); i-- > 0;)
                if (heard.events[i].type == type && (!object || heard.events[i].object == object) &&
                    (name.isNull() || heard.events[i].name == name))
                    return int(i);
            return -1;
        };
        EXPECT_LT(at(QAccessible::Focus, button, QString()), at(QAccessible::ObjectShow, nullptr, result));
        // A report written by the run sends a few news, not a burst for each of its lines: a
        // screen reader flooded with news drops the notification that follows them.
        const QList<QPlainTextEdit*> panes = w->findChildren<QPlainTextEdit*>();
        const auto paneNews = std::count_if(heard.events.begin(), heard.events.end(), [&](const AccessibleScope::Event& e) {
            return std::find(panes.begin(), panes.end(), e.object) != panes.end();
        });
        EXPECT_LE(paneNews, 12);
        EXPECT_EQ(boxes.lines(), QStringList{});
        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
}

// Controls enabled or disabled together are told as one, by the outermost of them: "Ricerca
// avanz." in "Estrazioni" enables or disables the board of 90 numbers, the wheels' list and the
// options at once, and a screen reader hears one news per control it reads, not one per number
// and scroll bar, after the tick's own. A control enabled or disabled alone is told.
TEST_F(ScreenReaderNews, ControlsEnabledTogetherAreToldAsOne)
{
    const auto enabledNews = [](const AccessibleScope& heard) {
        std::vector<QObject*> told;
        for (const AccessibleScope::Event& e : heard.of(QAccessible::StateChanged))
            if (e.changed.disabled)
                told.push_back(e.object);
        return told;
    };
    const auto expectToldOnce = [](const std::vector<QObject*>& told) {
        for (QObject* o : told) {
            EXPECT_EQ(std::count(told.begin(), told.end(), o), 1) << o->objectName().toStdString();
            for (QObject* outer : told)
                EXPECT_FALSE(outer != o && static_cast<QWidget*>(outer)->isAncestorOf(static_cast<QWidget*>(o)))
                    << o->metaObject()->className() << " told with " << outer->objectName().toStdString();
        }
    };
    {
        SCOPED_TRACE("Ricerca avanz.");
        QPointer<fMaster> w = open<fMaster>("fMaster", "Storico");
        ASSERT_TRUE(w);
        ASSERT_TRUE(waitFor([&] { return !w->searchRunning() && w->isActiveWindow(); }));
        auto* tick = part<QCheckBox>(w, "chkFilter");
        auto* board = part<ctlNumSel>(w, "ctlNumbers");
        tick->setFocus(Qt::TabFocusReason);
        AccessibleScope heard;
        for (const bool on : {true, false}) {
            heard.events.clear();
            QTest::keyClick(tick, Qt::Key_Space);
            ASSERT_EQ(board->isEnabled(), on);
            QApplication::processEvents();
            const std::vector<QObject*> told = enabledNews(heard);
            expectToldOnce(told);
            EXPECT_EQ(std::count(told.begin(), told.end(), board), 1);
            EXPECT_LE(told.size(), 20u);
            const auto tickTold = std::find_if(heard.events.begin(), heard.events.end(), [&](const AccessibleScope::Event& e) {
                return e.object == tick && e.type == QAccessible::StateChanged && e.changed.checked;
            });
            const auto firstEnabled = std::find_if(heard.events.begin(), heard.events.end(), [&](const AccessibleScope::Event& e) {
                return e.type == QAccessible::StateChanged && e.changed.disabled;
            });
            EXPECT_LT(tickTold, firstEnabled) << "the tick is told first";
        }
    }
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* first = new QPushButton(QStringLiteral("Primo"), panel);
    new QPushButton(QStringLiteral("Secondo"), panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AccessibleScope heard;
    const struct {
        const char* what;
        QWidget* control;
        bool enabled;
    } cases[] = {{"a panel disabled", panel, false},
                 {"a panel enabled", panel, true},
                 {"a button disabled alone", first, false},
                 {"a button enabled alone", first, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.events.clear();
        c.control->setEnabled(c.enabled);
        QApplication::processEvents();
        EXPECT_EQ(enabledNews(heard), std::vector<QObject*>{c.control});
    }
}

// A window closed, or closing, tells nothing more: not its deactivation, which the window system
// reports as it goes (here as its screen window is hidden, the window still shown to Qt), nor the
// focus or the states of its controls as they go. Shown, it tells them.
TEST_F(ScreenReaderNews, AClosedWindowTellsNothingMore)
{
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Esci"), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto tellGoing = [&] {
        QAccessible::State active;
        active.active = true;
        QAccessibleStateChangeEvent deactivated(&window, active);
        QAccessible::updateAccessibility(&deactivated);
        QAccessibleEvent focus(button, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
        QAccessible::State disabled;
        disabled.disabled = true;
        QAccessibleStateChangeEvent gone(button, disabled);
        QAccessible::updateAccessibility(&gone);
    };
    // What the window system reports while the window closes.
    class AsItCloses : public QObject {
    public:
        explicit AsItCloses(std::function<void()> tell) : m_tell(std::move(tell)) {}
        size_t told = 0;
        const AccessibleScope* heard = nullptr;

    protected:
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide) {
                const size_t before = heard->events.size();
                m_tell();
                told = heard->events.size() - before;
            }
            return false;
        }

    private:
        std::function<void()> m_tell;
    } asItCloses(tellGoing);
    asItCloses.heard = &heard;
    for (const char* when : {"shown", "closing", "closed"}) {
        SCOPED_TRACE(when);
        heard.events.clear();
        if (when == std::string("closing")) {
            window.windowHandle()->installEventFilter(&asItCloses);
            window.close();
            window.windowHandle()->removeEventFilter(&asItCloses);
            QApplication::processEvents();
            EXPECT_EQ(asItCloses.told, 0u);
            EXPECT_EQ(heard.events.size(), 0u);
            continue;
        }
        tellGoing();
        QApplication::processEvents();
        EXPECT_EQ(heard.events.size(), when == std::string("closed") ? 0u : 3u);
    }
}

// "Sistema da ritardatari" with no system: once the box is answered, the keyboard is in the
// combinations' pane with the example typed and selected for the user; the window manager gives
// the window back only after the box is gone, and the pane's text, caret and selection are not
// told before its focus (a screen reader read the example, then again with the focus).
TEST_F(ScreenReaderNews, AControlGivenTheKeyboardBehindABoxIsToldWithItsFocus)
{
    QPointer<fSistemi> w = open<fSistemi>("fSistemi", "Sistemi");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->running() && w->isActiveWindow(); }));
    auto* start = part<isButton>(w, "cmdSisRitardatari");
    auto* pane = part<QPlainTextEdit>(w, "txtCombiRes");
    start->setFocus(Qt::TabFocusReason);
    QWidget box;
    boxes.whileUp = [&](const rt::BoxRequest&) {
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.hide();
    };
    AccessibleScope heard;
    QTest::keyClick(start, Qt::Key_Space);
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(waitFor([&] { return !w->running() && w->isActiveWindow(); }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), pane);
    EXPECT_TRUE(pane->toPlainText().startsWith(QStringLiteral("1,2,3")));
    const auto focus = std::find_if(heard.events.begin(), heard.events.end(), [&](const AccessibleScope::Event& e) {
        return e.type == QAccessible::Focus && e.object == pane;
    });
    ASSERT_NE(focus, heard.events.end()) << "the pane's focus is told";
    for (auto e = heard.events.begin(); e != focus; ++e)
        EXPECT_NE(e->object, pane) << "told before the pane's focus: " << int(e->type);
    EXPECT_EQ(std::count_if(heard.events.begin(), heard.events.end(),
                            [&](const AccessibleScope::Event& e) { return e.type == QAccessible::Focus && e.object == pane; }),
              1);
}

// The notice that has a text heard never shows, however its window is shown again, and never
// takes a click: a click on the window's corner reaches the control there.
TEST_F(ScreenReaderNews, TheNoticeNeverShowsNorTakesAClick)
{
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    for (const bool toldFirst : {true, false}) {
        SCOPED_TRACE(toldFirst ? "told before its window shows" : "told, its window shown again");
        QWidget window;
        window.resize(300, 200);
        auto* corner = new QPushButton(QStringLiteral("Cerca"), &window);
        corner->setGeometry(0, 0, 120, 40);
        int clicks = 0;
        QObject::connect(corner, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
        if (toldFirst)
            ui::announce(corner, QStringLiteral("Trovate 7 estrazioni."));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (!toldFirst) {
            ui::announce(corner, QStringLiteral("Trovate 7 estrazioni."));
            window.hide();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        auto* notice = window.findChild<QWidget*>(QStringLiteral("accessibleNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(window.childAt(10, 10), corner);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicks, 1) << "the click on the corner was taken";
    }
}

// Nothing is told while no assistive technology listens: no notice is made.
TEST_F(ScreenReaderNews, NothingIsToldWhileNoScreenReaderListens)
{
    loadMain();
    main->show();
    ASSERT_FALSE(AccessibleScope::active());
    mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere..."));
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("accessibleNotice")), nullptr);
}

// The notice and the windows' reports are read line by line: each read-only pane keeps a caret
// that Down moves, and stays read-only.
TEST_F(ScreenReaderNews, TheNoticeAndTheReportsHaveACaret)
{
    const auto expectCaret = [](QPlainTextEdit* pane, const std::string& where) {
        EXPECT_TRUE(pane->isReadOnly()) << where;
        EXPECT_TRUE(pane->textInteractionFlags() & Qt::TextSelectableByKeyboard) << where;
        const QString text = pane->toPlainText();
        pane->moveCursor(QTextCursor::Start);
        QTest::keyClick(pane, Qt::Key_Down);
        if (pane->document()->blockCount() > 1) {
            EXPECT_EQ(pane->textCursor().blockNumber(), 1) << where;
        }
        QTest::keyClicks(pane, QStringLiteral("x"));
        EXPECT_EQ(pane->toPlainText(), text) << where;
    };
    fConsense notice;
    notice.show();
    expectCaret(part<TextPane>(&notice, "txtAvviso"), "fConsense");
    int reports = 0;
    for (const char* form : {"fMaster", "fSistemi", "fAI2"}) {
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w) << form;
        QApplication::processEvents();
        for (TextPane* pane : w->findChildren<TextPane*>())
            if (pane->isReadOnly()) {
                ++reports;
                expectCaret(pane, std::string(form) + '.' + pane->objectName().toStdString());
            }
        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
    EXPECT_GE(reports, 3);
}

// Space on "Riduci a icona" collapses the main window and is heard: the keyboard goes to the one
// control left on screen, "Ripristina", told once as the focus. Collapsed, Tab and Shift+Tab stop
// only there (not on "Riduci a icona" and "Chiudi", outside the window); Space on "Ripristina"
// brings the window back with the keyboard on "Riduci a icona" again.
TEST_F(ScreenReaderNews, CollapsingTheMainWindowIsHeardAndLeavesOneStop)
{
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    loadMain();
    main->showFromStartup();
    ASSERT_TRUE(waitFor([this] { return main->isActiveWindow(); }));
    auto* minimize = part<QPushButton>(main, "cmdCapMinimize");
    auto* menu = part<isButton>(main, "cmdMenu");
    minimize->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    heard.events.clear();
    QTest::keyClick(minimize, Qt::Key_Space);
    ASSERT_TRUE(main->isCollapsed());
    EXPECT_EQ(QApplication::focusWidget(), menu);
    QStringList focus;
    for (const AccessibleScope::Event& e : heard.of(QAccessible::Focus))
        focus << e.name;
    EXPECT_EQ(focus, QStringList{QStringLiteral("Ripristina")});
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Tab ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), menu) << "Tab left the only control shown for "
                                                    << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
    for (const char* name : {"cmdCapMinimize", "cmdCapExit"})
        EXPECT_FALSE(part<QPushButton>(main, name)->isVisible()) << name << " is a stop outside the window";
    QTest::keyClick(menu, Qt::Key_Space);
    ASSERT_FALSE(main->isCollapsed());
    EXPECT_EQ(QApplication::focusWidget(), minimize);
    EXPECT_TRUE(minimize->isVisible());
    EXPECT_TRUE(part<QPushButton>(main, "cmdCapExit")->isVisible());
    EXPECT_FALSE(menu->isVisible());
}

// Collapsed by a click on "Riduci a icona" and brought back by a click on "Ripristina", the
// window gives the keyboard back to the control that had it before the click; to no control
// disabled meanwhile (the keyboard would stay on nothing): "Riduci a icona" takes it then.
TEST_F(ScreenReaderNews, RestoredAfterAClickTheKeyboardIsBackWhereItWas)
{
    loadMain();
    main->showFromStartup();
    ASSERT_TRUE(waitFor([this] { return main->isActiveWindow(); }));
    auto* launcher = part<isButton>(main, "cmdAI");
    for (const bool disabledMeanwhile : {false, true}) {
        SCOPED_TRACE(disabledMeanwhile ? "the control disabled meanwhile" : "the control as it was");
        launcher->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(part<QPushButton>(main, "cmdCapMinimize"), Qt::LeftButton);
        ASSERT_TRUE(main->isCollapsed());
        launcher->setEnabled(!disabledMeanwhile);
        auto* menu = part<isButton>(main, "cmdMenu");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
        ASSERT_FALSE(main->isCollapsed());
        EXPECT_EQ(QApplication::focusWidget(),
                  disabledMeanwhile ? static_cast<QWidget*>(part<QPushButton>(main, "cmdCapMinimize")) : launcher);
        launcher->setEnabled(true);
    }
}

// The main window's "_" and "X" are read by what they do, and so is the menu button of the
// collapsed window (a picture only).
TEST_F(ScreenReaderNews, TheMainWindowsCaptionButtonsAreReadByWhatTheyDo)
{
    loadMain();
    main->show();
    main->cmdCapMinimize_Click();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(part<isButton>(main, "cmdMenu"));
    EXPECT_EQ(menu->role(), QAccessible::Button);
    EXPECT_EQ(menu->text(QAccessible::Name), QStringLiteral("Ripristina"));
    main->cmdMenu_Click();
    const struct {
        const char* button;
        const char* name;
    } cases[] = {{"cmdCapMinimize", "Riduci a icona"}, {"cmdCapExit", "Chiudi"}};
    for (const auto& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(part<QPushButton>(main, c.button));
        EXPECT_EQ(a->role(), QAccessible::Button) << c.button;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.button;
    }
    EXPECT_EQ(part<QPushButton>(main, "cmdCapMinimize")->text(), QStringLiteral("_")) << "the caption stays";
    EXPECT_EQ(part<QPushButton>(main, "cmdCapExit")->text(), QStringLiteral("X"));
}

// Every splitter bar of the windows is a separator named "Divisore" that takes no focus: a click
// on it leaves the keyboard where it was.
TEST_F(ScreenReaderNews, TheSplitterBarsAreNamedAndTakeNoFocus)
{
    int bars = 0;
    for (const char* form : {"fMaster", "fFrequenza", "fSistemi", "frmAmbiTerni", "fDistanze", "fAI2", "frmCirrato",
                             "fMarkov"}) {
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w) << form;
        QApplication::processEvents();
        for (Splitter* s : w->findChildren<Splitter*>()) {
            ++bars;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s->bar());
            EXPECT_EQ(a->role(), QAccessible::Separator) << form;
            EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Divisore")) << form;
            EXPECT_EQ(s->bar()->focusPolicy(), Qt::NoFocus) << form;
        }
        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
    EXPECT_GE(bars, 7);

    QPointer<fFrequenza> w = open<fFrequenza>("fFrequenza", "Frequenze");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->loadRunning() && w->isActiveWindow(); }));
    auto* from = part<QLineEdit>(w, "dtpDa");
    from->setFocus();
    QWidget* bar = part<Splitter>(w, "Splitter1")->bar();
    const QPoint middle = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
    EXPECT_EQ(QApplication::focusWidget(), from);
}

// The draw's detail window is read as a window named by its title, not as a pane.
TEST_F(ScreenReaderNews, TheDrawsDetailIsAWindowNamedByItsTitle)
{
    frmRicercaDettaglio detail;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&detail);
    EXPECT_EQ(a->role(), QAccessible::Window);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Dettaglio Estrazione"));
}

} // namespace
