// A run-time error that escapes the handler of an event: logged, shown in the error box, and the
// program goes on.
#include "ErrLogCapture.h"
#include "forms/mFunctionsWindows.h"
#include "ui/desktop/Application.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(EventErrors, AnErrorEscapingAClickHandlerIsLoggedAndShownAndTheProgramGoesOn)
{
    ASSERT_TRUE(dynamic_cast<ui::Application*>(QCoreApplication::instance())) << "the program's application object";
    mFunctions::TrapEventErrors();
    ErrLogCapture capture;
    QWidget window;
    window.setObjectName(QStringLiteral("fProva"));
    auto* button = new QPushButton(QStringLiteral("Prova"), &window);
    button->setObjectName(QStringLiteral("cmdProva"));
    int clicks = 0;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(button, &QPushButton::clicked, &ctx, [&] {
        if (++clicks == 1)
            throw RtError::standard(RtError::Overflow);
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(capture.boxes.count(), 1u);
    EXPECT_EQ(capture.boxes.shown[0].kind, rt::BoxKind::Error);
    EXPECT_TRUE(capture.boxes.text(0).contains(QStringLiteral("fProva.cmdProva"))) << capture.boxes.text(0).toStdString();
    EXPECT_EQ(capture.labels(), QStringList{QStringLiteral("fProva.cmdProva")});
    EXPECT_EQ(capture.numbers(), std::vector<long>{RtError::Overflow});

    // The window still works: the next click runs its handler to the end, with no box.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(capture.boxes.count(), 1u);
    EXPECT_TRUE(window.isVisible());
}

namespace {
QPushButton* gThrower = nullptr; // the failure checks below take no local names
}

// In the tests an error escaping an event handler, with no handler of the test's own, fails the
// running test and names the error.
TEST(EventErrors, WithoutAHandlerOfTheTestsOwnAnEscapedErrorFailsTheTest)
{
    ErrLogCapture capture; // were the program's handler still installed, its box would be recorded here
    QPushButton button(QStringLiteral("Prova"));
    button.setObjectName(QStringLiteral("cmdProva"));
    QObject::connect(&button, &QPushButton::clicked, &button, [] { throw RtError::standard(RtError::Overflow); });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    gThrower = &button;
    EXPECT_NONFATAL_FAILURE(QTest::mouseClick(gThrower, Qt::LeftButton), "cmdProva");
    gThrower = nullptr;
    EXPECT_EQ(capture.boxes.count(), 0u);
}
