#pragma once
// Shared by the tests of the frequency, board, gap-table and systems classes.
#include "LottoFixture.h"
#include "components/TessaroSql.h"
#include "TestSupport.h"
#include "connector/cConnectionDB.h"
#include "runtime/Yield.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace analytics_test {

using lottotest::SqlCapture;

// Counts the yields made while it lives.
struct YieldCounter {
    int count = 0;
    YieldCounter() { rt::setYieldHandler([this] { ++count; }); }
    ~YieldCounter() { rt::setYieldHandler({}); }
};

// The small hand-checkable archive, a fresh copy per test, with the library's wheel table
// forgotten so that each test loads it through the class under test.
struct F1Test : ::testing::Test {
    testsupport::FixtureDb db{testsupport::fixtureSql("f1.sql")};
    std::shared_ptr<cConnectionDB> cn = db.open();
    SqlCapture sql{*cn};
    F1Test() { tessaro::resetWheelTable(); }
    QString tessaroLog() const { return db.log(QStringLiteral("ErrTessaro.log")); }
    // Records in the library's log under one label.
    int records(const QString& label) const { return tessaroLog().count(QStringLiteral("- Procedura: ") + label + QStringLiteral("\r\n")); }
    int allRecords() const { return tessaroLog().count(QStringLiteral("- Procedura: ")); }
    bool exec(const QString& statement) { return cn->Execute(statement); }
};

} // namespace analytics_test
