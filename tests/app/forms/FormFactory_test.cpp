/*
 * Checks how windows are opened by form name and tag. The fixture registers two makers, each
 * adding to one shared counter, so a test can tell a window found again from one newly made.
 * Teardown takes back the makers and destroys the windows, because both would otherwise reach into
 * the next test.
 */
#include "CoreTestSupport.h"
#include "forms/mDBWindows.h"
#include "forms/mFunctionsWindows.h"
#include "forms/FormFactory.h"

#include <QCoreApplication>
#include <QWidget>
#include <QPointer>

using namespace coretest;

// A window whose class name is its form name.
class fProva : public QWidget {
    Q_OBJECT
};

namespace {

class Factory : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        FormFactory::setMaker(QStringLiteral("fProva"), [this] {
            ++made;
            return new fProva;
        });
        FormFactory::setMaker(QStringLiteral("fGeneric"), [this] {
            ++made;
            return new QWidget;
        });
    }
    void TearDown() override
    {
        // The makers captured this fixture's address, so they are replaced before it is destroyed.
        FormFactory::setMaker(QStringLiteral("fProva"), {});
        FormFactory::setMaker(QStringLiteral("fGeneric"), {});
        mFunctions::FrmCloseALL(QString(), QString());
        // No event loop runs here, so deletions put off by closing are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoreTest::TearDown();
    }
    int made = 0;
};

TEST_F(Factory, OpensOneWindowPerNameAndTag)
{
    QWidget* a = FormFactory::openForm(QStringLiteral("fProva"), QStringLiteral("Storico"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(mFunctions::formTag(a), QStringLiteral("Storico"));
    // Hiding is not closing: the same pointer comes back, visible again, and the count stays at 1.
    a->hide();
    EXPECT_EQ(FormFactory::openForm(QStringLiteral("fProva"), QStringLiteral("Storico")), a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(made, 1);
    QWidget* b = FormFactory::openForm(QStringLiteral("fProva"), QStringLiteral("Altro"));
    EXPECT_NE(b, a);
    EXPECT_EQ(made, 2);
    // Both windows stay loaded, listed in the order they were opened.
    EXPECT_EQ(mFunctions::loadedForms(), (QList<QWidget*>{a, b}));
}

TEST_F(Factory, AWindowOfAnotherClassCarriesTheFormNameAsItsName)
{
    QWidget* w = FormFactory::openForm(QStringLiteral("fGeneric"), QStringLiteral("x"));
    ASSERT_TRUE(w);
    // The class here is plain QWidget, so the form name cannot come from the class name.
    EXPECT_EQ(mFunctions::formName(w), QStringLiteral("fGeneric"));
    EXPECT_EQ(FormFactory::openForm(QStringLiteral("fGeneric"), QStringLiteral("x")), w);
    EXPECT_EQ(made, 1);
}

TEST_F(Factory, AClosedWindowIsMadeAnew)
{
    // QPointer turns null once the window is deleted, which a raw pointer could not show.
    QPointer<QWidget> a = FormFactory::openForm(QStringLiteral("fProva"), QStringLiteral("Storico"));
    a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(FormFactory::openForm(QStringLiteral("fProva"), QStringLiteral("Storico")));
    EXPECT_EQ(made, 2);
}

TEST_F(Factory, AFormThisBuildDoesNotHaveOpensNothing)
{
    EXPECT_FALSE(FormFactory::exists(QStringLiteral("fNessuna")));
    EXPECT_EQ(FormFactory::openForm(QStringLiteral("fNessuna"), QStringLiteral("x")), nullptr);
    EXPECT_TRUE(mFunctions::loadedForms().isEmpty());
    EXPECT_EQ(boxes.count(), 0u);
}

} // namespace

#include "FormFactory_test.moc"
