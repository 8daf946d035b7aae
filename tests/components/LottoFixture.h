#pragma once
#include "TestSupport.h"
#include "connector/cConnectionDB.h"
#include "components/cLotto.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace lottotest {

inline const QString kLibLog = QStringLiteral("ErrTessaro.log");

using testsupport::recordCount;
using testsupport::SqlCapture;

// One value of a query.
inline Variant scalar(cConnectionDB& cn, const QString& sql)
{
    ado::RecordsetPtr rs;
    EXPECT_TRUE(cn.rsOpen(rs, sql)) << sql.toStdString();
    if (!rs || rs->EOF_())
        return {};
    return rs->value(0);
}

// The column `name` of every row of a recordset, as text, from the first row on.
inline QStringList column(const ado::RecordsetPtr& rs, const QString& name)
{
    QStringList out;
    if (!rs)
        return out;
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    while (!rs->EOF_()) {
        out << rs->value(name).toText();
        rs->MoveNext();
    }
    return out;
}

// The small archive of the reading notes (77 rows) with a cLotto on it.
struct F1 : ::testing::Test {
    testsupport::FixtureDb db{testsupport::fixtureSql(QStringLiteral("f1.sql"))};
    std::shared_ptr<cConnectionDB> cn = db.open();
    cLotto lotto;
    F1() { lotto.setActiveConnection(cn); }
    int rows(const QString& where = {})
    {
        return scalar(*cn, QStringLiteral("SELECT count(*) FROM storico") + (where.isEmpty() ? QString() : u' ' + where)).toInt();
    }
    QString log() const { return db.log(kLibLog); }
};

} // namespace lottotest
