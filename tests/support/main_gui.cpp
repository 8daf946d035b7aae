#include "ui/desktop/Application.h"
#include "ui/desktop/DesktopServices.h"
#include "ui/style/ProgramStyle.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Before every test: an error that escapes an event handler fails the running test. A test that
// installs its own handler keeps it until the next test starts.
class EscapedErrorsFail : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ui::setEventErrorHandler([](QObject* receiver, const std::exception& error) {
            const QString name = receiver->objectName().isEmpty()
                                     ? QString::fromLatin1(receiver->metaObject()->className())
                                     : receiver->objectName();
            ADD_FAILURE() << "an error escaped the handler of an event sent to " << name.toStdString() << ": "
                          << error.what();
        });
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // What Qt keeps for the user (the file dialog's columns and folders) goes to a folder of the
    // run's own, never to the user's settings.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // The program's application object, so that errors escaping a handler are caught as in the program.
    ui::Application app(argc, argv);
    // The program's style and fonts, so that windows look and measure as the program shows them.
    ui::installProgramStyle();
    // Boxes and the desktop's opener as the program has them; tests script them where they ask.
    ui::installDesktopServices();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EscapedErrorsFail);
    return RUN_ALL_TESTS();
}
