#pragma once
// Common set-up of the core tests: scripted message boxes, a private Err.log folder, a test
// settings key, and every program-wide state of the core reset after each test.
#include "core/SysParam.h"
#include "TestSupport.h"
#include "cConnectionDB.h"
#include "core/mDB.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/LogFolders.h"
#include "ui/MessageService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace coretest {

// Records every box and answers questions with the scripted answer.
struct Boxes {
    std::vector<ui::BoxRequest> shown;
    ui::BoxAnswer answer = ui::BoxAnswer::No;
    Boxes()
    {
        ui::setBoxHandler([this](const ui::BoxRequest& r) {
            shown.push_back(r);
            return r.kind == ui::BoxKind::Question ? answer : ui::BoxAnswer::Ok;
        });
    }
    ~Boxes() { ui::setBoxHandler({}); }
    size_t count() const { return shown.size(); }
    QString text(size_t i) const { return i < shown.size() ? shown[i].text : QString(); }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        rt::setLogFolderOverride(QStringLiteral("Err.log"), logDir.path());
        mDB::setSettingsKey(QStringLiteral("TsT8key!"));
    }
    void TearDown() override
    {
        gConnection.reset();
        SysParam = SysParamRecord{};
        mPrecarica::resetWheelTable();
        mDB::setSettingsKey(QString());
        mMain::setProgramFolder(QString());
        mMain::setStartupWindows({});
        mFunctions::setApplicationTitle(QString());
        rt::setLogFolderOverride(QStringLiteral("Err.log"), QString());
    }
    // Opens the fixture as the program's connector.
    void useDb(const testsupport::FixtureDb& db)
    {
        gConnection = db.open();
        // The fixture redirected Err.log into its own folder; keep it in ours.
        rt::setLogFolderOverride(QStringLiteral("Err.log"), logDir.path());
    }
    QString errLog() const { return QString::fromUtf8(testsupport::readAll(logDir.filePath(QStringLiteral("Err.log")))); }

    QTemporaryDir logDir;
    Boxes boxes;
};

} // namespace coretest
