// The program's button and label as assistive technologies see them and press them.
#include "AccessibleScope.h"
#include "ControlsTestKit.h"
#include "controls/Caption.h"
#include "controls/ControlsAccessibility.h"
#include "controls/TextPane.h"
#include "controls/ctlPlot.h"

#include "runtime/Numbers.h"
#include "ui/access/AccessibleNews.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;

namespace {

QAccessibleInterface* read(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// A button's own action (press, or toggle for a check button, before the focus), made as a
// screen reader makes it.
void act(QWidget* w)
{
    QAccessibleActionInterface* actions = read(w)->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    actions->doAction(actions->actionNames().front());
}

// The controls made once their interfaces are known, as at start.
class ControlsAccessibility : public ::testing::Test {
protected:
    void SetUp() override { installControlsAccessibility(); }
};

TEST_F(ControlsAccessibility, AButtonIsReadByItsCaptionOrItsTooltip)
{
    Host host;
    const struct {
        const char* what;
        isButton::Design design;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {"caption", {.Caption = QStringLiteral("Elabora")}, QAccessible::Button, "Elabora"},
        {"caption with an access key", {.Caption = QStringLiteral("&Cerca")}, QAccessible::Button, "Cerca"},
        {"picture only", {.Caption = QString(), .ToolTipText = QStringLiteral("Salva sistema corrente")},
         QAccessible::Button, "Salva sistema corrente"},
        {"check button", {.Caption = QStringLiteral("Stop"), .ButtonType = 1}, QAccessible::CheckBox, "Stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* a = read(host.button(c.design, 80, 25));
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(a->state().checkable, c.role == QAccessible::CheckBox);
    }
}

TEST_F(ControlsAccessibility, ThePressClicksOnceAndNothingWhileDisabled)
{
    Host host;
    isButton* b = host.button({.Caption = QStringLiteral("Elabora")}, 80, 25);
    QSignalSpy click(b, &isButton::Click);
    act(b);
    EXPECT_EQ(click.count(), 1);
    b->setenabled(false);
    act(b);
    EXPECT_EQ(click.count(), 1) << "a disabled button was pressed";
}

// AT-SPI gives a control the focus through its focus action: a button has it while it can take
// the focus, and it gives the focus without a press.
TEST_F(ControlsAccessibility, TheFocusActionGivesTheButtonTheFocusWithoutAPress)
{
    Host host;
    host.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window.get()));
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        isButton* b = host.button({.Caption = QStringLiteral("Elabora"), .ButtonType = type}, 80, 25);
        QSignalSpy click(b, &isButton::Click);
        QAccessibleActionInterface* actions = read(b)->actionInterface();
        EXPECT_EQ(actions->actionNames(), (QStringList{type == 1 ? QAccessibleActionInterface::toggleAction()
                                                                 : QAccessibleActionInterface::pressAction(),
                                                       QAccessibleActionInterface::setFocusAction()}));
        actions->doAction(QAccessibleActionInterface::setFocusAction());
        EXPECT_TRUE(b->hasFocus());
        EXPECT_EQ(click.count(), 0);
        b->setenabled(false);
        EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    }
}

// The toggle toggles, then clicks once; each change of the tick, by a screen reader's toggle or
// by the program, is told as a change of the checked state.
TEST_F(ControlsAccessibility, TheToggleOfACheckButtonTogglesThenClicksOnce)
{
    Host host;
    isButton* b = host.button({.Caption = QStringLiteral("Tutte"), .ButtonType = 1}, 80, 25);
    testsupport::AccessibleScope heard;
    QList<bool> valueAtClick;
    QObject::connect(b, &isButton::Click, b, [&valueAtClick, b] { valueAtClick << b->Value(); });
    act(b);
    EXPECT_TRUE(read(b)->state().checked);
    act(b);
    EXPECT_FALSE(read(b)->state().checked);
    EXPECT_EQ(valueAtClick, (QList<bool>{true, false}));
    b->setValue(true);
    b->setValue(true); // no change, nothing told
    const auto told = heard.checkedChanges();
    ASSERT_EQ(told.size(), 3u);
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_TRUE(told[i].changed.checked);
        EXPECT_EQ(told[i].state.checked, i != 1) << i;
    }
}

// A plain tick or option is read as Qt reads it, and its toggle is a click: the windows act on
// clicks. Nothing while disabled.
TEST_F(ControlsAccessibility, TheToggleOfATickOrAnOptionIsAClick)
{
    Host host;
    auto* tick = new QCheckBox(QStringLiteral("&ultima estrazione"), host.window.get());
    auto* option = new QRadioButton(QStringLiteral("Next number"), host.window.get());
    const struct {
        QAbstractButton* control;
        QAccessible::Role role;
        const char* name;
    } cases[] = {{tick, QAccessible::CheckBox, "ultima estrazione"}, {option, QAccessible::RadioButton, "Next number"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy clicked(c.control, &QAbstractButton::clicked);
        QAccessibleInterface* a = read(c.control);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(a->actionInterface()->actionNames().front(), QAccessibleActionInterface::toggleAction());
        act(c.control);
        EXPECT_TRUE(a->state().checkable);
        EXPECT_TRUE(a->state().checked);
        EXPECT_EQ(clicked.count(), 1);
        c.control->setEnabled(false);
        act(c.control);
        EXPECT_EQ(clicked.count(), 1);
    }
}

TEST_F(ControlsAccessibility, ALabelIsReadWithItsText)
{
    Host host;
    auto* label = new Caption(Caption::Design{.Caption = QStringLiteral("Num. Estr.")}, host.window.get(), QStringLiteral("lblNumEstr"));
    QAccessibleInterface* a = read(label);
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Num. Estr."));
    label->setCaption(QStringLiteral("dal"));
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("dal"));
}

// A drop-down list is read by the name its label gives it, with its item as its value, and holds
// the list it drops down (after the field typed in, where it has one).
TEST_F(ControlsAccessibility, ADropDownListIsReadByItsNameWithItsItem)
{
    Host host;
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "not editable");
        auto* list = new QComboBox(host.window.get());
        list->setEditable(editable);
        list->addItems({QStringLiteral("TUTTI"), QStringLiteral("90")});
        list->setAccessibleName(QStringLiteral("QTA Num."));
        QAccessibleInterface* a = read(list);
        EXPECT_EQ(a->role(), QAccessible::ComboBox);
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("QTA Num."));
        EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("TUTTI"));
        ASSERT_EQ(a->childCount(), editable ? 2 : 1);
        EXPECT_EQ(a->child(a->childCount() - 1)->object(), list->view());
        if (editable) {
            EXPECT_EQ(a->child(0)->object(), list->lineEdit());
        }
        EXPECT_EQ(a->indexOfChild(read(list->view())), a->childCount() - 1);
        // A screen reader reads the item shown from the list's text, or from the field typed in.
        QAccessibleInterface* shown = editable ? a->child(0) : a;
        ASSERT_TRUE(shown->textInterface());
        EXPECT_EQ(shown->textInterface()->text(0, shown->textInterface()->characterCount()), QStringLiteral("TUTTI"));
        list->setCurrentIndex(1);
        EXPECT_EQ(shown->textInterface()->text(0, shown->textInterface()->characterCount()), QStringLiteral("90"));
        EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("90"));
        if (!editable) {
            ASSERT_TRUE(a->textInterface());
            EXPECT_EQ(a->textInterface()->text(0, -1), QStringLiteral("90"));
        }
    }
}

// A new item in the closed list that has the focus, by a key or by the program, is heard as the
// focus on that item of its list; a list without the focus tells nothing.
TEST_F(ControlsAccessibility, ANewItemIsHeardWhileTheListHasTheFocus)
{
    Host host;
    auto* before = new QPushButton(QStringLiteral("x"), host.window.get());
    auto* list = new QComboBox(host.window.get());
    list->setGeometry(0, 40, 120, 24);
    list->addItems({QStringLiteral("1 anno"), QStringLiteral("6 mesi"), QStringLiteral("3 mesi")});
    list->setAccessibleName(QStringLiteral("Nel periodo"));
    before->show();
    list->show();
    host.window->activateWindow();
    QApplication::setActiveWindow(host.window.get());
    before->setFocus();
    testsupport::AccessibleScope heard;
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(read(list)->text(QAccessible::Name), QStringLiteral("Nel periodo"));

    auto lastItemHeard = [&heard, list] {
        const auto focus = heard.of(QAccessible::Focus);
        return focus.empty() || focus.back().object != list->view() ? testsupport::AccessibleScope::Event{} : focus.back();
    };
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentText(), QStringLiteral("6 mesi"));
    auto told = lastItemHeard();
    EXPECT_EQ(told.name, QStringLiteral("6 mesi"));
    EXPECT_EQ(told.role, QAccessible::ListItem);
    EXPECT_TRUE(told.state.focused);
    EXPECT_TRUE(told.state.selected);
    ASSERT_TRUE(read(list)->textInterface());
    EXPECT_EQ(read(list)->textInterface()->text(0, -1), QStringLiteral("6 mesi"));

    list->setCurrentIndex(2);
    EXPECT_EQ(lastItemHeard().name, QStringLiteral("3 mesi"));

    before->setFocus();
    const size_t before1 = heard.of(QAccessible::Focus, QStringLiteral("1 anno")).size();
    list->setCurrentIndex(0);
    EXPECT_EQ(heard.of(QAccessible::Focus, QStringLiteral("1 anno")).size(), before1) << "a list without the focus took it";
}

// The item a drop-down list shows is the focus while the list has it, and no longer once the
// focus went on: the button the focus went to is then the one focus read.
TEST_F(ControlsAccessibility, TheItemShownIsNotTheFocusOnceTheFocusLeft)
{
    Host host;
    auto* before = new QPushButton(QStringLiteral("x"), host.window.get());
    auto* list = new QComboBox(host.window.get());
    auto* after = new QPushButton(QStringLiteral("Elabora"), host.window.get());
    list->setGeometry(0, 40, 120, 24);
    after->setGeometry(0, 80, 80, 24);
    list->addItems({QStringLiteral("1 anno"), QStringLiteral("6 mesi"), QStringLiteral("3 mesi")});
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(list), static_cast<QWidget*>(after)})
        w->show();
    host.window->activateWindow();
    QApplication::setActiveWindow(host.window.get());
    before->setFocus();
    testsupport::AccessibleScope heard;
    QAccessibleInterface* items = read(list->view());
    ASSERT_NE(items, nullptr);
    auto focusedItems = [items] {
        QStringList focused;
        for (int row = 0; row < items->childCount(); ++row)
            if (QAccessibleInterface* item = items->child(row); item && item->state().focused)
                focused << item->text(QAccessible::Name);
        return focused;
    };

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(focusedItems(), QStringList{QStringLiteral("6 mesi")});

    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    EXPECT_EQ(focusedItems(), QStringList());
    EXPECT_EQ(items->focusChild(), nullptr);
    EXPECT_TRUE(read(after)->state().focused);

    // Opened again, the list has the item shown as its focus.
    list->setFocus(Qt::BacktabFocusReason);
    list->showPopup();
    EXPECT_EQ(focusedItems(), QStringList{QStringLiteral("6 mesi")});
    list->hidePopup();
}

// Tab into a field selects its text: a reader is told the focus on the field, then its selection,
// not the selection first; Tab out unselects it, which is told of no field.
TEST_F(ControlsAccessibility, AFieldsSelectionIsToldAfterItsFocusAndNotOnceTheFocusLeft)
{
    Host host;
    auto* before = new QPushButton(QStringLiteral("x"), host.window.get());
    auto* field = new QLineEdit(QStringLiteral("30/12/2024"), host.window.get());
    auto* after = new QPushButton(QStringLiteral("Elabora"), host.window.get());
    field->setGeometry(0, 40, 120, 24);
    after->setGeometry(0, 80, 80, 24);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(field), static_cast<QWidget*>(after)})
        w->show();
    host.window->activateWindow();
    QApplication::setActiveWindow(host.window.get());
    before->setFocus();
    testsupport::AccessibleScope heard;
    const auto newsOfField = [&heard, field] {
        QList<QAccessible::Event> told;
        for (const auto& e : heard.events)
            if (e.object == field && (e.type == QAccessible::Focus || e.type == QAccessible::TextSelectionChanged))
                told << e.type;
        return told;
    };

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(field->hasFocus());
    ASSERT_EQ(field->selectedText(), QStringLiteral("30/12/2024"));
    QApplication::processEvents();
    EXPECT_EQ(newsOfField(), (QList<QAccessible::Event>{QAccessible::Focus, QAccessible::TextSelectionChanged}));

    heard.events.clear();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    ASSERT_FALSE(field->hasSelectedText());
    QApplication::processEvents();
    EXPECT_EQ(newsOfField(), QList<QAccessible::Event>{});

    // A selection made in the field that has the focus is told at once.
    field->setFocus();
    QApplication::processEvents();
    heard.events.clear();
    field->setSelection(0, 2);
    EXPECT_EQ(newsOfField(), QList<QAccessible::Event>{QAccessible::TextSelectionChanged});
}

// Classes of windows of the program's own, each a kind a window may be.
class ToolWindow : public QWidget {
    Q_OBJECT
public:
    ToolWindow() : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}
};
class FramedWindow : public QFrame {
    Q_OBJECT
public:
    FramedWindow() : QFrame(nullptr, Qt::Window) {}
};
class OwnDialog : public QDialog {
    Q_OBJECT
};

// Every window of the program's own is read as a window named by its title, whatever its class
// and kind (a tool window such as a draw's detail, one derived from a frame); dialogs keep the
// roles Qt gives them: a message box an alert, a dialog (Qt's or the program's) a dialog.
TEST_F(ControlsAccessibility, EveryWindowIsAWindowNamedByItsTitleAndDialogsKeepTheirRoles)
{
    ToolWindow tool;
    FramedWindow framed;
    QWidget plain;
    OwnDialog dialog;
    QMessageBox box;
    QInputDialog input;
    const struct {
        const char* what;
        QWidget* window;
        QAccessible::Role role;
    } cases[] = {
        {"tool window", &tool, QAccessible::Window},     {"window derived from a frame", &framed, QAccessible::Window},
        {"plain window", &plain, QAccessible::Window},   {"the program's dialog", &dialog, QAccessible::Dialog},
        {"message box", &box, QAccessible::AlertMessage}, {"Qt's input dialog", &input, QAccessible::Dialog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->setWindowTitle(QStringLiteral("Dettaglio Estrazione"));
        QAccessibleInterface* a = read(c.window);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Dettaglio Estrazione"));
    }
    // A frame inside a window stays a frame; a popup is no window to read.
    auto* inner = new QFrame(&plain);
    EXPECT_NE(read(inner)->role(), QAccessible::Window);
    QWidget popup(nullptr, Qt::Popup);
    EXPECT_NE(read(&popup)->role(), QAccessible::Window);
}

// ui::announce tells a text from a notice of the window: an object of role Notification, never
// on screen, named by the text and told as shown (after its new name); a notice of its own for
// each news, so that a screen reader that comes to a news after later ones still reads its text;
// the window keeps the last kNoticesKept. Nothing for an empty text, nothing while no assistive
// technology listens.
TEST_F(ControlsAccessibility, AnAnnouncementIsANotificationOfTheWindowThatBecomesShowing)
{
    Host host;
    auto* from = new QWidget(host.window.get());
    ui::announce(from, QStringLiteral("Trovate 3 estrazioni"));
    EXPECT_EQ(host.window->findChild<QWidget*>(QStringLiteral("accessibleNotice")), nullptr) << "nobody listens";

    testsupport::AccessibleScope heard;
    std::vector<testsupport::AccessibleScope::Event> told;
    for (const QString& text : {QStringLiteral("Trovate 3 estrazioni"), QStringLiteral("15 combinazioni.")}) {
        SCOPED_TRACE(text.toStdString());
        heard.events.clear();
        ui::announce(from, text);
        const auto shown = heard.of(QAccessible::ObjectShow);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].role, QAccessible::Notification);
        EXPECT_EQ(shown[0].name, text);
        const auto renamed = heard.of(QAccessible::NameChanged, text);
        ASSERT_EQ(renamed.size(), 1u);
        EXPECT_EQ(renamed[0].object, shown[0].object);
        EXPECT_EQ(heard.events.front().type, QAccessible::NameChanged);
        auto* notice = static_cast<QWidget*>(shown[0].object);
        EXPECT_EQ(notice->parentWidget(), host.window.get());
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);
        told.push_back(shown[0]);
    }
    // Each news is read with its own text, however late the screen reader comes to it.
    for (const auto& e : told)
        EXPECT_EQ(read(static_cast<QWidget*>(e.object))->text(QAccessible::Name), e.name);
    for (int i = 0; i < 2 * ui::kNoticesKept; ++i)
        ui::announce(from, QString::number(i));
    EXPECT_EQ(host.window->findChildren<QWidget*>(QStringLiteral("accessibleNotice")).size(), size_t(ui::kNoticesKept));
    heard.events.clear();
    ui::announce(from, QString());
    EXPECT_TRUE(heard.events.empty());
}

// A name changed in a loop (the epoch and the error of a training, a caption) is told at most
// kNamesToldPerSecond times a second, and its last value always, once the pace allows: a screen
// reader's queue is not flooded, and what it reads last is what shows.
TEST_F(ControlsAccessibility, ANameChangedInALoopIsToldAtAPaceAndItsLastValueAlways)
{
    Host host;
    testsupport::AccessibleScope heard;
    enum Kind { Epoch, Error, ACaption };
    const struct {
        const char* what;
        Kind kind;
        QString last;
    } cases[] = {{"the epoch", Epoch, QStringLiteral("100")},
                 {"the error", Error, rt::numberText(1) + QStringLiteral(" %")},
                 {"a caption", ACaption, QStringLiteral("100")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* plot = new ctlPlot(host.window.get());
        auto* caption = new Caption(host.window.get());
        QWidget* named = c.kind == Epoch   ? static_cast<QWidget*>(plot->epochLabel())
                         : c.kind == Error ? static_cast<QWidget*>(plot->findChild<QLabel*>(QStringLiteral("capErrNet")))
                                           : caption;
        heard.events.clear();
        for (int i = 1; i <= 100; ++i) {
            if (c.kind == ACaption)
                caption->setCaption(QString::number(i));
            else
                plot->PlotTrainingSetErr(double(i) / 100, {}, i);
        }
        const auto toldOf = [&] {
            std::vector<testsupport::AccessibleScope::Event> out;
            for (const auto& e : heard.of(QAccessible::NameChanged))
                if (e.object == named)
                    out.push_back(e);
            return out;
        };
        EXPECT_EQ(toldOf().size(), size_t(ui::kNamesToldPerSecond));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toldOf().empty() && toldOf().back().name == c.last; }));
        EXPECT_EQ(toldOf().size(), size_t(ui::kNamesToldPerSecond) + 1);
        EXPECT_EQ(read(named)->text(QAccessible::Name), c.last);
        delete plot;
        delete caption;
    }
}

// A read-only report rewritten line by line during a run is told at the same pace, and its whole
// text as it then is once the second is over;
// a pane the user types into (it has the keyboard's focus) is told every change.
TEST_F(ControlsAccessibility, AReportRewrittenInALoopIsToldAtAPaceAndWholeAtTheEnd)
{
    Host host;
    testsupport::AccessibleScope heard;
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "a report" : "a pane typed into");
        auto* pane = new TextPane(host.window.get());
        pane->setReadOnly(readOnly);
        pane->show();
        if (!readOnly) {
            host.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(host.window.get()));
            pane->setFocus();
        }
        heard.events.clear();
        QString report;
        for (int i = 1; i <= 40; ++i) {
            report += QStringLiteral("riga %1\r\n").arg(i);
            pane->setPlainText(report);
        }
        const auto textNews = [&] {
            std::vector<testsupport::AccessibleScope::Event> out;
            for (const auto& e : heard.events)
                if (e.object == pane && (e.type == QAccessible::TextInserted || e.type == QAccessible::TextRemoved ||
                                         e.type == QAccessible::TextUpdated))
                    out.push_back(e);
            return out;
        };
        if (!readOnly) {
            EXPECT_GE(textNews().size(), size_t(40));
            delete pane;
            continue;
        }
        EXPECT_EQ(textNews().size(), size_t(ui::kNamesToldPerSecond));
        EXPECT_LE(heard.of(QAccessible::TextCaretMoved).size(), size_t(ui::kNamesToldPerSecond));
        ASSERT_TRUE(QTest::qWaitFor([&] { return textNews().size() > size_t(ui::kNamesToldPerSecond); }));
        EXPECT_EQ(textNews().size(), size_t(ui::kNamesToldPerSecond) + 1);
        EXPECT_EQ(textNews().back().type, QAccessible::TextUpdated);
        delete pane;
    }
}

} // namespace

#include "ControlsAccessibility_test.moc"
