// One click shows a box once, however many tries of the archive it took: a box a try showed
// before the draws changed is not shown again by the try that reads again.
#include "DrawDelete.h"
#include "WindowTestSupport.h"
#include "forms/WindowKit.h"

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

} // namespace

TEST_F(BoxesOnce, ARunThatReadsAgainShowsEachBoxOnce)
{
    QWidget window;
    rt::RunGuard guard(&window);
    rt::RunGuard::Run run = guard.start();
    int tries = 0;
    EXPECT_TRUE(WindowKit::readOneState(run, [&] { aTry(tries); }));
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(shown(), expected());
}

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
