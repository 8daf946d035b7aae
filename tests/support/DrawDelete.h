#pragma once
#include "BoxesAndLog.h"
#include "TestSupport.h"
#include "components/cLotto.h"
#include "connector/cConnectionDB.h"
#include "core/mMain.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace testsupport {

// Deletes the draw of a date ("YYYY-MM-DD") as the program's draw editor does, through the
// program's connection, or, given `other` (a connection of its own), as another program does.
inline void deleteDraw(const QString& date, cConnectionDB* other = nullptr)
{
    if (other) {
        other->Execute(QStringLiteral("DELETE FROM storico WHERE dtEstr='%1'").arg(date));
        return;
    }
    cLotto lotto;
    lotto.setActiveConnection(gConnection);
    lotto.DelEstrazione(Variant(QDate::fromString(date, Qt::ISODate)));
}

// How many rows of a date ("YYYY-MM-DD") the archive holds.
inline int drawRows(const QString& date)
{
    return gConnection->rsGetSQL(QStringLiteral("SELECT count(*) FROM storico WHERE dtEstr='%1'").arg(date))->value(0).toInt();
}

// The newest draw date of the archive, "YYYY-MM-DD".
inline QString newestDrawDate() { return gConnection->rsGetSQL(QStringLiteral("SELECT max(+dtEstr) FROM storico"))->value(0).toText(); }

// What a window shows after a run of it before, during and after another program deletes a draw.
struct ShownAroundADelete {
    QStringList before, during, after;
};

// One run of a window to its end, `atYield` being what each of its yields does (the run installs
// it, with a yield scope): what the window then shows.
using ShownAfterARun = std::function<QStringList(const std::function<void()>& atYield)>;

// Runs `shown` clean, then with the draw of `date` ("YYYY-MM-DD") deleted through `other` (another
// program's connection) at the run's yield number `yield`, then clean again. The run must yield
// that often and show no box, the draw must be gone, and a clean run must show the delete. Call it
// under ASSERT_NO_FATAL_FAILURE.
inline void deleteDrawAtYield(const ShownAfterARun& shown, const QString& date, cConnectionDB& other, int yield,
                              coretest::Boxes& boxes, ShownAroundADelete& out)
{
    const std::function<void()> nothing = [] {};
    out.before = shown(nothing);
    int yields = 0;
    boxes.shown.clear();
    out.during = shown([&] {
        if (++yields == yield)
            deleteDraw(date, &other);
    });
    ASSERT_GE(yields, yield) << "the run did not yield while it read";
    ASSERT_EQ(drawRows(date), 0) << "the draw was not deleted";
    EXPECT_EQ(boxes.lines(), QStringList());
    out.after = shown(nothing);
    ASSERT_NE(out.before, out.after) << "the delete changed nothing a run shows";
}

// Another program in a run's way, met at the run's yields: it changes a draw at every one, or it
// takes the file of `dbPath` at the first one it can (not while the run holds a read of its own)
// and holds it until leave().
class InTheWay {
public:
    InTheWay(const QString& dbPath, bool holds) : m_path(dbPath), m_holds(holds) {}
    void meet()
    {
        if (!m_holds) {
            EXPECT_TRUE(gConnection->Execute(QStringLiteral("UPDATE storico SET estr1=estr1 WHERE id=(SELECT max(id) FROM storico)")));
            return;
        }
        if (m_held)
            return;
        m_held.emplace(m_path, DbLock::Kind::Exclusive);
        if (!m_held->held())
            m_held.reset();
    }
    // Whether it holds the file (always false for one that changes draws).
    bool holding() const { return m_held.has_value(); }
    void leave() { m_held.reset(); }

private:
    QString m_path;
    bool m_holds;
    std::optional<DbLock> m_held;
};

} // namespace testsupport
