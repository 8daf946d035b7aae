// The windows as a screen reader reads them through Qt's accessibility: each a window named by
// its title, every control that takes the focus named, the program's buttons read and pressed
// as buttons, its labels read with their text, the status line's changes announced.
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

using namespace windowtest;

namespace {

QString describe(const QWidget* w)
{
    return (w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName()) + u'(' +
           QString::fromLatin1(w->metaObject()->className()) + u')';
}

// What a screen reader would miss in `window`: the window not read as a window named by its
// title; a control that takes the focus read without a name (a drop-down list read only by its
// current item counts as unnamed); a program's button not read as a push button, or a check
// button not as a check box, or without its press; a label not read as a label with its text.
QStringList unreadParts(QWidget* window)
{
    QStringList missed;
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(window);
    const QAccessible::Role windowRole = qobject_cast<QDialog*>(window) ? QAccessible::Dialog : QAccessible::Window;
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
        if (w->focusPolicy() == Qt::NoFocus)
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
    const char* forms[] = {"fMaster", "fFrequenza", "fSistemi", "frmAmbiTerni", "fDistanze",
                           "fAI2",    "frmCirrato", "fMarkov",  "fEstrattore"};
    for (const char* form : forms) {
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w) << form;
        QApplication::processEvents(); // its first load
        EXPECT_EQ(unreadParts(w), QStringList{}) << form;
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

TEST_F(Accessibility, TheStatusLineIsALabelWhoseChangesAreAnnounced)
{
    loadMain();
    main->show();
    Caption* status = part<Caption>(main, "capStatBar");
    // Each change of a name as it is announced, kept on the object whose name changed.
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
        if (e->type() == QAccessible::NameChanged)
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(e->object()))
                e->object()->setProperty("announced", a->text(QAccessible::Name));
    });
    QAccessible::setActive(true); // as while a screen reader listens
    mFuncApp::StBarMessage(QStringLiteral("Aggiornamento archivio..."), std::nullopt);
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(before);
    EXPECT_EQ(status->property("announced").toString(), QStringLiteral("Aggiornamento archivio..."));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(status);
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Aggiornamento archivio..."));
}

} // namespace
