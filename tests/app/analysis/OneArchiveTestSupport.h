#pragma once
// A draw deleted in a yield of a window's load, by this program or by another, at several moments
// of the load: the table the load leaves must be the one a load before the change gives or the
// one a load after it gives, never columns of the one beside columns of the other.
#include "DrawDelete.h"
#include "HookScopes.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace onearchive {

// One window's load, as the test sees it.
struct Load {
    std::function<void()> run;                  // one load, to its end
    std::function<QStringList()> texts;         // the table's texts, row by row
    int columns = 0;                            // of a row
    std::function<bool()> firstWheelShown;      // whether the load has written its first wheel column
    int firstWheelColumn = 0, allWheelsColumn = 0;
    QString from, to;                           // the period, "YYYY-MM-DD"
    std::function<QString()> drawToDelete;      // the date of the draw to delete next, "YYYY-MM-DD"
    QString oddDate;                            // a draw date of the period, "YYYY-MM-DD"
};

// Column `c` (from 1) of a table's texts.
inline QStringList column(const QStringList& texts, int columns, int c)
{
    QStringList out;
    for (qsizetype at = c - 1; at < texts.size(); at += columns)
        out << texts[at];
    return out;
}

// Runs the cases on `load`; `other`: a connection of another program to the database.
inline void expectOneArchive(const Load& load, cConnectionDB& other)
{
    enum class When { FirstYield, FirstWheelShown, InTheSecondWheelsLoad };
    struct Case {
        const char* why;
        bool otherProgram;
        When when;
    };
    const Case cases[] = {
        {"this program, at the first yield", false, When::FirstYield},
        {"this program, once the first wheel shows", false, When::FirstWheelShown},
        {"another program, at the first yield", true, When::FirstYield},
        {"another program, once the first wheel shows", true, When::FirstWheelShown},
        {"this program, within the second wheel's load", false, When::InTheSecondWheelsLoad},
        {"another program, within the second wheel's load", true, When::InTheSecondWheelsLoad},
    };
    bool odd = false;
    qint64 perWheel = 0;
    load.run();
    QStringList before = load.texts();
    for (const Case& c : cases) {
        if (c.when == When::InTheSecondWheelsLoad && !odd) {
            // A row that the loads' read of the whole period leaves (its date is written otherwise):
            // from here each wheel is read by a statement of its own, with a yield after every row.
            ASSERT_TRUE(gConnection->Execute(QStringLiteral("INSERT INTO storico (concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5) "
                                                           "VALUES (1,'%1 12:00','BA',1,2,3,4,5)")
                                                 .arg(load.oddDate)));
            odd = true;
            perWheel = gConnection->rsGetSQL(QStringLiteral("SELECT count(*) FROM storico WHERE ruota='BA' AND dtEstr>='%1' AND dtEstr<='%2'")
                                                 .arg(load.from, load.to))
                           ->value(0)
                           .toInt64();
            load.run();
            before = load.texts();
        }
        const QString date = load.drawToDelete();
        qint64 yields = 0;
        bool deleted = false, cleared = false;
        {
            testsupport::YieldScope hook([&] {
                ++yields;
                // Shown by this load: the column was seen empty first.
                cleared = cleared || !load.firstWheelShown();
                if (deleted || (c.when == When::FirstWheelShown && (!cleared || !load.firstWheelShown()))
                    || (c.when == When::InTheSecondWheelsLoad && yields < perWheel * 3 / 2))
                    return;
                deleted = true;
                testsupport::deleteDraw(date, c.otherProgram ? &other : nullptr);
            });
            load.run();
        }
        const QStringList during = load.texts();
        ASSERT_TRUE(deleted) << c.why;
        ASSERT_EQ(testsupport::drawRows(date), 0) << c.why << ": the draw was deleted";
        load.run();
        const QStringList after = load.texts();
        // The draw shows in the first wheel column and in the all-wheels one.
        for (const int col : {load.firstWheelColumn, load.allWheelsColumn})
            ASSERT_NE(column(before, load.columns, col), column(after, load.columns, col)) << c.why << ", column " << col;
        EXPECT_TRUE(during == before || during == after) << c.why;
        before = after;
    }
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("DELETE FROM storico WHERE dtEstr='%1 12:00'").arg(load.oddDate)));
}

} // namespace onearchive
