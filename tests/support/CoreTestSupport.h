#pragma once
// Common set-up of the core tests: scripted message boxes, a private Err.log folder, a test
// settings key, and every program-wide state of the core reset after each test.
#include "BoxesAndLog.h"
#include "core/SysParam.h"
#include "TestSupport.h"
#include "connector/cConnectionDB.h"
#include "core/mDB.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/LogFolders.h"

#include <gtest/gtest.h>

namespace coretest {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(log.dir.isValid());
        log.apply();
        mDB::setSettingsKey(QStringLiteral("TsT8key!"));
    }
    void TearDown() override
    {
        mMain::resetProgramState();
        rt::setLogFolderOverride(QStringLiteral("Err.log"), QString());
    }
    // Opens the fixture as the program's connector.
    void useDb(const testsupport::FixtureDb& db)
    {
        gConnection = db.open();
        // The fixture redirected Err.log into its own folder; keep it in ours.
        log.apply();
    }
    QString errLog() const { return log.text(); }

    ErrLogHere log;
    Boxes boxes;
};

} // namespace coretest
