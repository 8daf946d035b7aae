// The windows as a screen reader reads them through Qt's accessibility: each a window named by
// its title, every control that takes the focus named, the program's buttons read and pressed
// as buttons, its labels (the status line among them) read with their text.
#include "AccessibleScope.h"
#include "WindowTestSupport.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "forms/FormFactory.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"
#include "mainwindow/fConsense.h"
#include "runtime/MessageService.h"

#include <QAccessible>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <utility>
#include <vector>

using namespace windowtest;

namespace {

QString describe(const QWidget* w)
{
    return (w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName()) + u'(' +
           QString::fromLatin1(w->metaObject()->className()) + u')';
}

// What a screen reader would miss in `window`: the window not read as a window named by its
// title; a control that takes the focus from the keyboard read without a name (a drop-down list read only by its
// current item counts as unnamed); a program's button not read as a push button, or a check
// button not as a check box, or without its press; a label not read as a label with its text.
QStringList unreadParts(QWidget* window)
{
    QStringList missed;
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(window);
    const QAccessible::Role windowRole = qobject_cast<QMessageBox*>(window) ? QAccessible::AlertMessage
                                         : qobject_cast<QDialog*>(window)   ? QAccessible::Dialog
                                                                            : QAccessible::Window;
    if (self->role() != windowRole || self->text(QAccessible::Name) != window->windowTitle())
        missed << QStringLiteral("the window: role %1, name \"%2\"").arg(self->role()).arg(self->text(QAccessible::Name));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (auto* label = qobject_cast<Caption*>(w)) {
            if (a->role() != QAccessible::StaticText || a->text(QAccessible::Name) != label->caption())
                missed << describe(w) + QStringLiteral(" is no label reading its text");
            continue;
        }
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        const QString name = a->text(QAccessible::Name);
        if (name.trimmed().isEmpty() || (a->role() == QAccessible::ComboBox && name == a->text(QAccessible::Value)))
            missed << describe(w) + QStringLiteral(" has no name");
        if (auto* b = qobject_cast<isButton*>(w)) {
            const bool check = b->ButtonType() == 1;
            const QAccessible::Role role = check ? QAccessible::CheckBox : QAccessible::Button;
            const QString action = check ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction();
            if (a->role() != role || !a->actionInterface() || !a->actionInterface()->actionNames().contains(action))
                missed << describe(w) + QStringLiteral(" is no button to press");
        }
    }
    return missed;
}

class Accessibility : public ShippedSettingsTest {
protected:
    void TearDown() override
    {
        mFunctions::FrmCloseALL(QString(), QString());
        waitFor([] {
            flushDeletes();
            return mFunctions::loadedForms().isEmpty();
        });
        ShippedSettingsTest::TearDown();
    }
};

TEST_F(Accessibility, EveryWindowIsReadWhole)
{
    loadMain();
    main->show();
    EXPECT_EQ(unreadParts(main), QStringList{}) << "mdiForm3";
    // Each window, and some of its controls with the names the labels beside them give.
    const struct {
        const char* form;
        std::vector<std::pair<const char*, const char*>> names;
    } forms[] = {
        {"fMaster", {{"dtpDa", "Dal"}, {"dtpA", "al"}, {"cmdDelete", "Elimina"}, {"dtpModifica", "Data modifica"}}},
        {"fFrequenza", {{"cmbElapsedTime", "Nel periodo"}, {"cmdHelp", "Guida"}}},
        {"fSistemi", {{"cmbQtaNums", "QTA Num."}, {"cmbGaranzia", "Garanzia"}, {"cmdSave", "Salva sistema corrente"}}},
        {"frmAmbiTerni", {{"chkSortite", "N. Sortite >="}, {"txtSortite2", "N. Sortite >= <="}}},
        {"fDistanze", {{"txtBA", "BA"}, {"cmbElapsedTime", "Cerca distanze nel periodo"}}},
        {"fAI2", {{"chkInput0", "Input 1°"}, {"chkOutput0", "Target 1°"}, {"txtLearningRate", "Learning rate"}}},
        {"frmCirrato", {{"dtpDa", "Dal"}, {"chkMaxEpoch", "Max epoch"}}},
        {"fMarkov", {{"txtNumTrainingSet", "Num. Estr."}, {"txtSortiti", "Rimuovi sortiti nelle ultime estrazioni"}}},
        {"fEstrattore", {{"txtSep", "Separatore"}}},
    };
    for (const auto& f : forms) {
        const char* form = f.form;
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w) << form;
        QApplication::processEvents(); // its first load
        EXPECT_EQ(unreadParts(w), QStringList{}) << form;
        for (const auto& [field, name] : f.names)
            EXPECT_EQ(QAccessible::queryAccessibleInterface(part<QWidget>(w, field))->text(QAccessible::Name),
                      QString::fromUtf8(name))
                << form << ' ' << field;
        EXPECT_EQ(boxes.lines(), QStringList{}) << form;
        w->close();
        waitFor([&] {
            flushDeletes();
            return w.isNull();
        });
    }
    fConsense notice;
    notice.show();
    EXPECT_EQ(unreadParts(&notice), QStringList{}) << "fConsense";
}

TEST_F(Accessibility, TheMessageBoxIsReadWhole)
{
    rt::setBoxHandler({}); // the box the user sees
    QStringList missed{QStringLiteral("no box came up")};
    QTimer::singleShot(0, [&missed] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            missed = unreadParts(box);
            box->button(QMessageBox::No)->click();
        }
    });
    rt::showBox({rt::BoxKind::Question, QStringLiteral("Ruvello"), QStringLiteral("Si desidera uscire da Ruvello?")});
    EXPECT_EQ(missed, QStringList{});
}

TEST_F(Accessibility, ALaunchersPressOpensItsWindow)
{
    loadMain();
    main->show();
    QAccessibleInterface* launcher = QAccessible::queryAccessibleInterface(part<isButton>(main, "cmdFrequenze"));
    EXPECT_EQ(launcher->text(QAccessible::Name), QStringLiteral("Frequenza"));
    ASSERT_TRUE(launcher->actionInterface());
    launcher->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitFor([] { return mFunctions::frmFindByName(QStringLiteral("fFrequenza")) != nullptr; }));
}

// The status line is read as a label with the text it shows now, and each change of its text is
// told to the screen reader as a change of its name (it is heard through a notification: see
// ScreenReaderNews).
TEST_F(Accessibility, TheStatusLineIsALabelWhoseChangesAreAnnounced)
{
    loadMain();
    main->show();
    testsupport::AccessibleScope heard;
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(part<Caption>(main, "capStatBar"));
    for (const QString& text : {QStringLiteral("Aggiornamento archivio..."), QStringLiteral("Archivio aggiornato")}) {
        heard.events.clear();
        mFuncApp::StBarMessage(text);
        EXPECT_EQ(status->role(), QAccessible::StaticText);
        EXPECT_EQ(status->text(QAccessible::Name), text);
        // Its own change of name (the notice that has it heard is another object).
        std::vector<testsupport::AccessibleScope::Event> told;
        for (const auto& e : heard.of(QAccessible::NameChanged))
            if (e.object == part<Caption>(main, "capStatBar"))
                told.push_back(e);
        ASSERT_EQ(told.size(), 1u) << text.toStdString();
        EXPECT_EQ(told[0].name, text);
        EXPECT_EQ(told[0].role, QAccessible::StaticText);
    }
}

} // namespace
