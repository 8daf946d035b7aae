/*
 * Checks how cDistanze reads the earliest draw date from the archive and which value it gives when
 * there is none. Null means that the query ran over no rows, Empty that it could not run.
 */
#include "LottoFixture.h"
#include "components/cDistanze.h"

using namespace lottotest;

// White-box access to the private members of cDistanze.
struct DistanzeProbe {
    static Variant GetMinDateStorico(cDistanze& d) { return d.GetMinDateStorico(); }
};

struct Distanze : F1 {};

TEST_F(Distanze, FirstArchiveDateAsTheQueryGivesIt)
{
    cDistanze d;
    d.setActiveConnection(cn);
    // The date is expected as year-first text, not as a QDate.
    EXPECT_EQ(DistanzeProbe::GetMinDateStorico(d), Variant(QStringLiteral("2019-12-31")));

    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DELETE FROM storico"))));
    EXPECT_TRUE(DistanzeProbe::GetMinDateStorico(d).isNull()) << "the minimum of no row";
    EXPECT_EQ(recordCount(log()), 0);

    // A query the connector cannot run: the empty value, and only the connector's record.
    ASSERT_TRUE(cn->Execute(Variant(QStringLiteral("DROP TABLE storico"))));
    EXPECT_TRUE(DistanzeProbe::GetMinDateStorico(d).isEmpty());
    EXPECT_EQ(recordCount(log()), 0);
    EXPECT_EQ(recordCount(db.log(QStringLiteral("ErrConnector.log"))), 1);

    cDistanze unconnected;
    // With no connector at all the method does not throw: it returns Empty and writes the record
    // in its own log.
    EXPECT_TRUE(DistanzeProbe::GetMinDateStorico(unconnected).isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("- Procedura: cDistanze.GetMinDateStorico()\r\nDesc.: Object variable or With "
                                              "block variable not set\r\nErrore N.: 91\r\n")));
}
