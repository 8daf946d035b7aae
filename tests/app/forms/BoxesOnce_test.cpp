// One click shows a box once, however many tries of the archive it took: a box a try showed
// before the draws changed is not shown again by the try that reads again.
#include "DrawDelete.h"
#include "WindowTestSupport.h"
#include "forms/ClickReads.h"
#include "forms/WindowKit.h"
#include "runtime/Clock.h"

#include <QDateTime>

#include <QWidget>

using namespace windowtest;

namespace {

class BoxesOnce : public WholeArchiveTest {
protected:
    // What a try does: its boxes (a warning, and a failure logged with its box), then another
    // program changes a draw while the first try is still on.
    void aTry(int& tries)
    {
        ++tries;
        mFunctions::MsgWarning(QStringLiteral("Nessun numero trovato!"));
        QString label = QStringLiteral("cAIFunctions.average()");
        mFunctions::LogError(label, RtError::standard(RtError::SubscriptOutOfRange));
        if (tries == 1)
            other.meet();
    }
    QStringList expected() const
    {
        return {QStringLiteral("warning|Nessun numero trovato!"),
                QStringLiteral("error|Procedura: cAIFunctions.average()\r\nDesc.: Subscript out of range\r\nErrore N.: 9")};
    }
    // A run whose first try the change spoils: it reads again, and each box shows once.
    void readAgain()
    {
        QWidget window;
        rt::RunGuard guard(&window);
        rt::RunGuard::Run run = guard.start();
        int tries = 0;
        EXPECT_TRUE(WindowKit::readOneState(run, [&] { aTry(tries); }));
        EXPECT_EQ(tries, 2);
        EXPECT_EQ(shown(), expected());
    }
    // The boxes, each without the time its error record begins with.
    QStringList shown() const
    {
        QStringList out = boxes.lines();
        for (QString& line : out)
            if (const qsizetype at = line.indexOf(QStringLiteral("Procedura: ")); line.startsWith(u"error|") && at > 0)
                line = QStringLiteral("error|") + line.mid(at);
        return out;
    }

    testsupport::InTheWay other{QString(), false};
};

// A clock one second further at every reading, while it lives: no two records of the log share
// their time.
class TickingClock {
public:
    TickingClock()
    {
        rt::setClock([this] { return m_at = m_at.addSecs(1); });
    }
    ~TickingClock() { rt::setClock({}); }
    TickingClock(const TickingClock&) = delete;
    TickingClock& operator=(const TickingClock&) = delete;

private:
    QDateTime m_at{QDate(2025, 3, 5), QTime(9, 59, 58)};
};

} // namespace

TEST_F(BoxesOnce, ARunThatReadsAgainShowsEachBoxOnce) { readAgain(); }

TEST_F(BoxesOnce, AnOpeningMadeAgainShowsEachBoxOnce)
{
    int tries = 0;
    QPointer<QWidget> first;
    QWidget* opened = WindowKit::openWhole<QWidget>([&] {
        aTry(tries);
        auto* w = new QWidget;
        if (tries == 1)
            first = w;
        return w;
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(first.isNull()) << "the window of the spoiled try is gone";
    EXPECT_EQ(shown(), expected());
    delete opened;
}

// Each try logs its failure under a time of its own: the box is the same failure's still, shown once.
TEST_F(BoxesOnce, AnErrorBoxShowsOnceThoughItsTriesFallInDifferentSeconds)
{
    {
        const TickingClock clock;
        readAgain();
    }
    // The times the two records begin with.
    QStringList times;
    for (const QString& record : errLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (const qsizetype at = record.indexOf(QStringLiteral("- Procedura: ")); at > 0)
            times << record.left(at);
    ASSERT_EQ(times.size(), 2) << errLog().toStdString();
    EXPECT_NE(times[0], times[1]);
}

// Another action, begun in a yield of a run, is not the run: a box the run showed shows again for
// it, whether it keeps its boxes once too (a click's reads) or not (a plain click). The run itself
// still shows it once.
TEST_F(BoxesOnce, AnActionBegunInARunsYieldShowsItsBoxAgain)
{
    const QString warning = QStringLiteral("Nessun numero trovato!");
    QWidget other;
    const struct {
        const char* what;
        std::function<void()> act;
    } actions[] = {
        {"a plain click", [&] { mFunctions::MsgWarning(warning); }},
        {"a click's reads", [&] { ClickReads::readOneState(&other, [&] { mFunctions::MsgWarning(warning); }); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        boxes.shown.clear();
        int acted = 0;
        const testsupport::YieldScope meanwhile([&] {
            if (acted++ == 0)
                a.act();
        });
        QWidget window;
        rt::RunGuard guard(&window);
        rt::RunGuard::Run run = guard.start();
        EXPECT_TRUE(WindowKit::readOneState(run, [&] {
            mFunctions::MsgWarning(warning);
            run.yield();
            mFunctions::MsgWarning(warning);
        }));
        EXPECT_EQ(acted, 1);
        EXPECT_EQ(boxes.lines(), QStringList(2, QStringLiteral("warning|") + warning));
    }
}

// A scope begun inside another of the same action adds nothing: a box the outer one showed is
// not shown again inside it, nor, once it is over, a box shown inside it.
TEST_F(BoxesOnce, AScopeBegunInsideAnotherOfTheSameActionKeepsTheOuterNotes)
{
    const QString first = QStringLiteral("Nessun numero trovato!");
    const QString second = QStringLiteral("Nessuna estrazione trovata!");
    {
        const mFunctions::BoxesOnce outer;
        mFunctions::MsgWarning(first);
        {
            const mFunctions::BoxesOnce inner;
            mFunctions::MsgWarning(first);
            mFunctions::MsgWarning(second);
        }
        mFunctions::MsgWarning(second);
    }
    EXPECT_EQ(boxes.lines(), (QStringList{QStringLiteral("warning|") + first, QStringLiteral("warning|") + second}));
}
