// The frequency window's grid on its own: set-up, value cells, ties in the rankings on a few
// hand-made draws, the board without a connector, column fitting and selection by text.
#include "fFrequenzaTestSupport.h"

#include <QScrollBar>
#include <QTest>

using namespace frequenzatest;

namespace {

// Two draw dates on BA and CA: 1 on BA and 10 on CA come out twice, sixteen other pairs once.
const char* const kDraws = "INSERT INTO storico (concorsoNumero, dtEstr, ruota, estr1, estr2, estr3, estr4, estr5) VALUES "
                           "(1, '2024-01-02', 'BA', 1, 2, 3, 4, 5), (1, '2024-01-02', 'CA', 10, 11, 12, 13, 14), "
                           "(2, '2024-01-04', 'BA', 1, 6, 7, 8, 9), (2, '2024-01-04', 'CA', 10, 15, 16, 17, 18);";

// Holds the grid control without the window around it, so a test chooses the kind, clears and
// loads by itself. The control reads the small database through the same connection that
// gConnection holds.
class FrequencyGrid : public windowtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        draws = std::make_unique<testsupport::FixtureDb>(kDraws);
        gConnection = draws->open();
        log.apply();
        ASSERT_TRUE(mMain::loadSysParam());
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
        ctl = std::make_unique<ctlFrequenze>();
        ctl->resize(900, 600);
        ctl->show(); // resizes reach shown widgets at once
        ctl->setActiveConnection(gConnection);
    }
    void TearDown() override
    {
        // The control goes first, while the database whose connection it was given still exists.
        ctl.reset();
        WindowTest::TearDown();
        draws.reset();
    }
    // Switches to an analysis kind and loads January 2024, which holds both draw dates. The kind
    // is set before ClearGrid because the cleared layout depends on it, as the board test shows. A
    // failed ASSERT here leaves this helper alone; the calling test goes on.
    void loadKind(int kind)
    {
        ctl->setRedraw(false);
        ctl->setfiltroRicerca(kind);
        ctl->ClearGrid();
        ctl->setRedraw(true);
        ASSERT_TRUE(ctl->ShowNumbers(QStringLiteral("01/01/2024"), QStringLiteral("31/01/2024")));
    }
    ui::GridModel* grid() const { return ctl->grid()->grid(); }

    std::unique_ptr<testsupport::FixtureDb> draws;
    std::unique_ptr<ctlFrequenze> ctl;
};

} // namespace

TEST_F(FrequencyGrid, StartsEmptyWithNumberedRows)
{
    EXPECT_TRUE(ctl->Redraw());
    EXPECT_FALSE(ctl->loadDone());
    EXPECT_FALSE(ctl->GetTopTenList().has_value());
    EXPECT_EQ(ctl->filtroRicerca(), 0);
    ASSERT_EQ(grid()->rows(), 90);
    // Column 1 holds the numbers and wheel w sits in column w + 1, so BA is column 2, CA column 3
    // and RN column 12.
    ASSERT_EQ(grid()->columns(), 12);
    EXPECT_EQ(grid()->column(1).header, QStringLiteral("N."));
    EXPECT_EQ(grid()->column(12).header, QStringLiteral("RN"));
    EXPECT_EQ(grid()->column(1).headerIcon, 1);
    EXPECT_EQ(grid()->cellText(90, 1), QStringLiteral("90"));
    EXPECT_EQ(grid()->cellBackColor(7, 1), 13871465);
    EXPECT_EQ(grid()->cellForeColor(7, 1), 0xFFFFFF);
    // Kind 0 loads nothing.
    EXPECT_TRUE(ctl->ShowNumbers(QStringLiteral("01/01/2024"), QStringLiteral("31/01/2024")));
    EXPECT_TRUE(ctl->loadDone());
    EXPECT_FALSE(ctl->GetTopTenList().has_value());
}

TEST_F(FrequencyGrid, ValueCellsGoToTheRowOfTheirNumber)
{
    // Halves round to the even number: 44.5 goes to row 44 and 45.5 to row 46. 12abc is read up to
    // its first letter. A result outside 1 to 90 writes nothing. A colour of -1 leaves that colour
    // unset.
    const struct {
        const char* number;
        int row; // 0: nothing written
        qint32 back, fore;
    } cases[] = {
        {"7", 7, -1, -1}, {"44.5", 44, 255, 0}, {"45.5", 46, -1, 0xFF}, {"12abc", 12, 65280, -1},
        {"0", 0, 255, 0}, {"91", 0, 255, 0},    {"abc", 0, 255, 0},     {"-3", 0, 255, 0},
    };
    for (const auto& c : cases) {
        ctl->ClearGrid();
        ctl->AddNumero(3, QString::fromLatin1(c.number), QStringLiteral("v"), c.back, c.fore);
        int written = 0;
        for (int r = 1; r <= 90; ++r)
            if (grid()->cellText(r, 4) == QStringLiteral("v"))
                written = r;
        EXPECT_EQ(written, c.row) << c.number;
        if (!c.row)
            continue;
        EXPECT_EQ(grid()->cellBackColor(c.row, 4), c.back < 0 ? ui::NoColor : c.back) << c.number;
        EXPECT_EQ(grid()->cellForeColor(c.row, 4), c.fore < 0 ? ui::NoColor : c.fore) << c.number;
        EXPECT_EQ(grid()->cellFont(c.row, 4).has_value(), c.back >= 0 || c.fore >= 0) << c.number;
    }
}

TEST_F(FrequencyGrid, TiesShareTheirRank)
{
    const int bg1 = SysParam.BgFavorevole[1], bg2 = SysParam.BgFavorevole[2], bg3 = SysParam.BgFavorevole[3];
    ASSERT_NE(bg1, bg2);
    // Counts: the two pairs drawn twice share rank 1, the sixteen drawn once share rank 2.
    loadKind(1);
    EXPECT_EQ(grid()->cellText(1, 2), QStringLiteral("2"));
    EXPECT_EQ(grid()->cellBackColor(1, 2), bg1);
    EXPECT_EQ(grid()->cellBackColor(10, 3), bg1);
    EXPECT_EQ(grid()->cellBackColor(9, 2), bg2);
    EXPECT_EQ(grid()->cellBackColor(1, 3), ui::NoColor) << "1 never came out on CA";
    // Two pairs of rank 1 and sixteen of rank 2 make 18: the list holds the ranked cells, ties
    // included, and does not stop at ten.
    ASSERT_EQ(ctl->GetTopTenList()->size(), 18);
    EXPECT_EQ(ctl->GetTopTenList()->front(), QStringLiteral("classifica1#numero1#valore2#ruotaBA"));
    // The list runs by number and then wheel, not by rank, so 2 on BA comes before 10 on CA
    // although 10 has rank 1.
    EXPECT_EQ(ctl->GetTopTenList()->at(1), QStringLiteral("classifica2#numero2#valore1#ruotaBA"));

    // Percentages: the two at the top take rank 1, the next value rank 3; no rank 2.
    loadKind(2);
    EXPECT_EQ(grid()->cellText(1, 2), QStringLiteral("100"));
    EXPECT_EQ(grid()->cellText(2, 2), QStringLiteral("50"));
    EXPECT_EQ(grid()->cellBackColor(10, 3), bg1);
    EXPECT_EQ(grid()->cellBackColor(2, 2), bg3);
    EXPECT_EQ(grid()->cellText(20, 2), QStringLiteral("0"));
    EXPECT_EQ(grid()->cellBackColor(20, 2), ui::NoColor);
    QStringList ranks;
    for (const QString& e : *ctl->GetTopTenList())
        ranks << e.section(u'#', 0, 0);
    EXPECT_EQ(ranks.count(QStringLiteral("classifica1")), 2);
    EXPECT_EQ(ranks.count(QStringLiteral("classifica2")), 0);
    EXPECT_EQ(ranks.count(QStringLiteral("classifica3")), 16);

    // Lateness: the first date's numbers are one draw late (rank 1); the latest draw's (0) and
    // the numbers not drawn (-1) are never ranked.
    loadKind(3);
    // 2 came out on BA on the first date and one BA draw followed, hence 1. 6 belongs to the
    // latest draw, and 1 to both draws, where the newest counts, hence 0 for the two of them.
    // Column 5 is GE, which has no draws here.
    EXPECT_EQ(grid()->cellText(2, 2), QStringLiteral("1"));
    EXPECT_EQ(grid()->cellBackColor(2, 2), bg1);
    EXPECT_EQ(grid()->cellText(6, 2), QStringLiteral("0"));
    EXPECT_EQ(grid()->cellBackColor(6, 2), ui::NoColor);
    EXPECT_EQ(grid()->cellText(1, 2), QStringLiteral("0"));
    EXPECT_EQ(grid()->cellText(50, 5), QStringLiteral("-1"));
    EXPECT_EQ(grid()->cellBackColor(50, 5), ui::NoColor);
    // These are 2 to 5 on BA and 11 to 14 on CA; 1 and 10 came out again in the latest draw and
    // drop out.
    EXPECT_EQ(ctl->GetTopTenList()->size(), 8);
    EXPECT_TRUE(ctl->loadDone());
}

TEST_F(FrequencyGrid, AScrollBetweenLoadsPutsTheRedrawSwitchBack)
{
    loadKind(1);
    ASSERT_TRUE(ctl->loadDone());
    // The switch is turned off by hand, then the scroll must turn it on again. A QScrollBar
    // signals only a changed value, so the rows have to overflow the view for this to test
    // anything.
    ctl->grid()->setRedraw(false);
    ctl->grid()->verticalScrollBar()->setValue(ctl->grid()->verticalScrollBar()->maximum());
    EXPECT_TRUE(ctl->grid()->redraw());
}

TEST_F(FrequencyGrid, ABoardWithoutConnectorOnlyDropsTheRankedCells)
{
    loadKind(1);
    ASSERT_TRUE(ctl->GetTopTenList().has_value());
    ctl->setActiveConnection(nullptr);
    // Neither the new kind nor the load without a connector touches the cells; the layout of kind
    // 4 comes with ClearGrid further down.
    ctl->setfiltroRicerca(4);
    EXPECT_TRUE(ctl->ShowNumbers(QString(), QString()));
    EXPECT_FALSE(ctl->GetTopTenList().has_value());
    EXPECT_EQ(grid()->cellText(1, 2), QStringLiteral("2")) << "the grid is left as it was";
    // The empty board layout: placeholders and the wider wheel columns.
    ctl->ClearGrid();
    EXPECT_EQ(grid()->column(1).header, QStringLiteral("RIT."));
    EXPECT_EQ(grid()->cellText(90, 1), QStringLiteral("--"));
    EXPECT_EQ(grid()->column(2).width, 120);
}

TEST_F(FrequencyGrid, ResizesFitTheWheelColumnsOnlyWhenWideEnough)
{
    ctl->resize(600, 400);
    // 600 pixels are 9000 twips; less 900 and shared by eleven wheels that is 736 twips, or 49
    // pixels, and 47 after taking off 2.
    const int fitted = rt::toInt32((600.0 * 15 - 15.0 * 60) / 11 / 15 - 2);
    EXPECT_EQ(ctl->wheelColWidth(), fitted);
    EXPECT_EQ(grid()->column(12).width, fitted);
    ctl->resize(190, 400); // under 3000 twips
    // 190 pixels are 2850 twips: the columns keep their 47 pixels while the grid itself still
    // follows the control.
    EXPECT_EQ(grid()->column(12).width, fitted);
    EXPECT_EQ(ctl->grid()->width(), 190);
}

TEST_F(FrequencyGrid, SelectionByTextFlagsTheCell)
{
    loadKind(1);
    // The second text is a cell's value, not a column: in row 10 the "2" stands under CA, in row 1
    // under BA. The same text therefore leads to column 3 here and to column 2 below.
    ctl->CellSelectedByText(QStringLiteral("10"), QStringLiteral("2"), false);
    EXPECT_TRUE(ctl->grid()->cellSelected(10, 3));
    EXPECT_EQ(grid()->cellIcon(10, 3), 3);
    // The next search clears the flag of the selected cell first.
    ctl->CellSelectedByText(QStringLiteral("1"), QStringLiteral("2"), false);
    EXPECT_EQ(grid()->cellIcon(10, 3), -1);
    EXPECT_TRUE(ctl->grid()->cellSelected(1, 2));
    ctl->CellSelected(0, 3);
    EXPECT_TRUE(ctl->grid()->cellSelected(1, 2)) << "a zero index selects nothing";
    ctl->CellSelected(5, 6);
    EXPECT_TRUE(ctl->grid()->cellSelected(5, 6));
}
