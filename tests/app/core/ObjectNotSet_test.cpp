// Using an object that was never set fails with the same error number and text in the program
// and in both libraries.
#include "CoreTestSupport.h"
#include "components/cLotto.h"

using namespace coretest;

namespace {

// Sends both libraries' logs into the fixture's temporary folder, so that the test can read them
// there beside Err.log.
class ObjectNotSet : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        for (const char* f : {"ErrConnector.log", "ErrTessaro.log"})
            rt::setLogFolderOverride(QString::fromLatin1(f), log.dir.path());
    }
    void TearDown() override
    {
        // A null folder ends the override. It is undone here because later tests would otherwise
        // inherit a path that belongs to this one.
        for (const char* f : {"ErrConnector.log", "ErrTessaro.log"})
            rt::setLogFolderOverride(QString::fromLatin1(f), QString());
        CoreTest::TearDown();
    }
};

} // namespace

TEST_F(ObjectNotSet, OneNumberAndTextEverywhere)
{
    const QString standard = QStringLiteral("Desc.: Object variable or With block variable not set\r\nErrore N.: 91\r\n");
    try {
        // Called directly, the missing connection comes out as an RtError for the caller to catch.
        mMain::connection();
        ADD_FAILURE() << "no connector, no error";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 91);
        EXPECT_EQ(e.description(), QStringLiteral("Object variable or With block variable not set"));
    }

    cLotto unconnected;
    cConnectionDB closed;
    closed.setActiveConnection(nullptr);
    const struct {
        const char* file;
        QString label;
        // The last two lambdas capture by reference, so the objects they use must outlive the
        // table.
        std::function<void()> use;
    } cases[] = {
        {"Err.log", QStringLiteral("mDB.GetConfigValue(): chiave=UPDATE, sezione=updateSoftware"),
         [] { mDB::GetConfigValue(QStringLiteral("UPDATE"), QStringLiteral("updateSoftware"), false); }},
        {"ErrTessaro.log", QStringLiteral("cLotto.GetMaxDateStorico()"), [&] { unconnected.GetMaxDateStorico(); }},
        {"ErrConnector.log", QStringLiteral("cConnection.Execute()"), [&] { closed.Execute(Variant(QStringLiteral("SELECT 1"))); }},
    };
    // Nothing is caught here: these three calls handle the error themselves and leave a record,
    // each in its own log file, with the same number and text as the exception above.
    for (const auto& c : cases) {
        c.use();
        const QString text = QString::fromUtf8(testsupport::readAll(log.dir.filePath(QString::fromLatin1(c.file))));
        EXPECT_TRUE(text.contains(QStringLiteral("- Procedura: ") + c.label + QStringLiteral("\r\n") + standard))
            << c.file << ":\n" << text.toStdString();
    }
}
