#pragma once
// Set-up shared by the engine tests (builder, Markov model, Cirrato): scripted message boxes,
// a private Err.log, and optionally the program's connector on a fixture database with the
// wheel table loaded. Everything program-wide is put back after each test.
#include "TestSupport.h"
#include "connector/cConnectionDB.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/LogFolders.h"
#include "runtime/MessageService.h"

#include <QStringList>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        rt::setBoxHandler([this](const rt::BoxRequest& r) {
            boxes << r.text;
            return rt::BoxAnswer::Ok;
        });
        rt::setLogFolderOverride(QStringLiteral("Err.log"), logDir.path());
    }
    void TearDown() override
    {
        mMain::resetProgramState();
        rt::setBoxHandler({});
        rt::setLogFolderOverride(QStringLiteral("Err.log"), QString());
    }
    // Makes the fixture the program's connector and loads the wheel table from it.
    void useDb(const testsupport::FixtureDb& db)
    {
        gConnection = db.open();
        rt::setLogFolderOverride(QStringLiteral("Err.log"), logDir.path());
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    QString errLog() const { return QString::fromUtf8(testsupport::readAll(logDir.filePath(QStringLiteral("Err.log")))); }
    // Labels of the records in Err.log, in order.
    QStringList loggedLabels() const
    {
        QStringList out;
        for (const QString& line : errLog().split(QStringLiteral("\r\n")).join(u'\n').split(u'\n')) {
            const int at = line.indexOf(QStringLiteral("- Procedura: "));
            if (at >= 0)
                out << line.mid(at + 13).trimmed();
        }
        return out;
    }

    QTemporaryDir logDir;
    QStringList boxes;
};

// One line of the archive text.
struct ArchiveLine {
    QString date; // YYYY-MM-DD
    QString wheel;
    int n[5];
};

// The archive's lines between two dates inclusive (ISO dates).
inline std::vector<ArchiveLine> archiveLines(const QString& fromIso, const QString& toIso)
{
    std::vector<ArchiveLine> out;
    QFile f(testsupport::sourcePath(QStringLiteral("data/storico.txt")));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the archive text";
        return out;
    }
    while (!f.atEnd()) {
        const QStringList p = QString::fromLatin1(f.readLine()).trimmed().split(u'\t');
        if (p.size() != 7)
            continue;
        const QString iso = QString(p[0]).replace(u'/', u'-');
        if (iso < fromIso || iso > toIso)
            continue;
        ArchiveLine l{iso, p[1], {}};
        for (int k = 0; k < 5; ++k)
            l.n[k] = p[2 + k].toInt();
        out.push_back(l);
    }
    return out;
}

// The INSERT statements that put those lines into storico (contest numbers from 1 per year).
inline std::string insertSql(const std::vector<ArchiveLine>& lines)
{
    QString sql;
    QString lastDate;
    QMap<QString, int> contest; // per year
    int current = 0;
    for (const ArchiveLine& l : lines) {
        if (l.date != lastDate) {
            current = ++contest[l.date.left(4)];
            lastDate = l.date;
        }
        sql += QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) VALUES (%1,'%2','%3',%4,%5,%6,%7,%8);\n")
                   .arg(current)
                   .arg(l.date, l.wheel)
                   .arg(l.n[0])
                   .arg(l.n[1])
                   .arg(l.n[2])
                   .arg(l.n[3])
                   .arg(l.n[4]);
    }
    return sql.toStdString();
}

// A test on a database made of a slice of the real archive: by default January to September
// 2005, around the first draws of the national wheel (RN), which is missing on the earlier dates.
class ArchiveSliceTest : public EngineTest {
protected:
    // The first and last day of the slice (ISO dates).
    virtual QString sliceFrom() const { return QStringLiteral("2005-01-01"); }
    virtual QString sliceTo() const { return QStringLiteral("2005-09-30"); }

    void SetUp() override
    {
        EngineTest::SetUp();
        lines = archiveLines(sliceFrom(), sliceTo());
        db = std::make_unique<testsupport::FixtureDb>(insertSql(lines));
        useDb(*db);
        for (const auto& l : lines) {
            if (!byDate.contains(l.date))
                dates << l.date;
            byDate[l.date][l.wheel] = &l;
        }
    }
    // The line of the i-th date (0 = oldest) and a wheel.
    const ArchiveLine& at(int i, const QString& wheel) { return *byDate[dates[i]][wheel]; }

    std::vector<ArchiveLine> lines;
    std::unique_ptr<testsupport::FixtureDb> db;
    QStringList dates; // ISO, ascending
    QHash<QString, QHash<QString, const ArchiveLine*>> byDate;
};

} // namespace enginetest
