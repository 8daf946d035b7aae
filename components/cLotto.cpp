/*
 * Searches the storico table for draws in which played numbers came out, counts the hits, and
 * maintains that table and the saved searches in tRicerche. A search runs through LoadLottoEstr:
 * getEstrazioni resets the shared search fields and fills them with hit totals and hit row ids,
 * getEstrazioniDate turns those ids into draw dates, and CaricaStatistiche copies the fields into
 * a new statistics object. The three must run in that order, because each later step reads fields
 * the earlier ones set. The draw save, the multi-date delete and the archive reload work inside a
 * transaction, so the rows they replace and the new ones change together. Errors in these
 * operations are mostly logged and turned into an empty, false or -1 result, so callers have to
 * test what comes back.
 */
#include "cLotto.h"
#include "ArchiveCounterAside.h"
#include "FileRead.h"
#include "KeptDrawDates.h"
#include "OwnTransaction.h"
#include "StoricoIndexes.h"
#include "TableKeys.h"
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/Clock.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/SqlText.h"
#include "runtime/Yield.h"

#include <algorithm>


using namespace tessaro;

namespace {

// Empty and Null both mean an open side of the date range. An empty text is not covered here,
// which is why countDrawsOfOutings and ContaEstrazioniStorico look for it themselves.
bool noBound(const Variant& date) { return date.isEmpty() || date.isNull(); }

// The numbers of one wheel of a draw as SQL text ("n1,n2,n3,n4,n5") when they keep the draw rule.
std::optional<QString> wheelNumbers(const QStringList& items)
{
    const std::optional<drawrule::Numbers> n = readDraw(items);
    if (!n)
        return std::nullopt;
    // The text is rebuilt from the parsed integers instead of reusing the input, so nothing but
    // numbers and commas from here is pasted into an INSERT.
    QStringList out;
    for (const int v : *n)
        out << QString::number(v);
    return out.join(u',');
}

// Only builds the error; the caller has to throw it. The catch block of the calling method then
// logs it and returns its failure value.
RtError refusal(const QString& what)
{
    return RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: ") + what);
}

} // namespace

cLotto::cLotto(QObject* parent) : QObject(parent)
{
    ResetRicerca();
    // Mode 2 makes UpdateTblStorico insert in batches of 1000 rows; mode 1 inserts row by row.
    m_dbType = 2;
}

cLotto::~cLotto() = default;

// Turns a missing connection into an ObjectNotSet error instead of a null dereference. Calls sit
// inside the methods' error handling, so working without a connection ends as an ordinary logged
// failure.
cConnectionDB& cLotto::connection() const
{
    if (!m_connection)
        throw RtError::standard(RtError::ObjectNotSet);
    return *m_connection;
}

void cLotto::setActiveConnection(std::shared_ptr<cConnectionDB> connection)
{
    m_connection = std::move(connection);
    // A null pointer is accepted and just detaches the object. The wheel aliases are loaded here
    // only when the connection already reports state 1, so one that is opened after being set gets
    // no preload from this method.
    if (m_connection && m_connection->State() == 1)
        PreloadRuoteAlias(*m_connection);
}

// Must run before a new search fills anything: a total or id left from the previous search would
// otherwise be reported as part of the new one. The statistics object is not touched here;
// CaricaStatistiche replaces it.
void cLotto::ResetRicerca()
{
    m_countDrawDates = false;
    m_numeri.clear();
    m_ruote.clear();
    m_combinazione = 0;
    m_numeriQta = 0;
    m_tutteLeRuote = m_tutteLeEstrazioni = m_distanceSortAsc = false;
    m_contaSortiteTrovate = m_contaEstrazioniStorico = m_estrazioniConVincite = 0;
    m_ambate = m_ambi = m_terni = m_quaterne = m_cinquine = 0;
    m_dataDa = Variant::null();
    m_dataA = Variant::null();
    // No value means that no hit list has been read, while a vector with no elements means a
    // search that ran and found nothing. Ids kept from an earlier search would make
    // getEstrazioniDate return the dates of that search.
    m_hitIds.reset();
}

// ---- number search ----

ado::RecordsetPtr cLotto::LoadLottoEstr(const QString& sNum, short combinazioneTipo, const QString& sRuote,
                                        const Variant& dtDa, const Variant& dtA, bool& bTutteLeEstrazioni,
                                        bool bTutteLeRuote, bool bSortASC)
{
    // bTutteLeEstrazioni goes by reference: an empty sNum switches it to true here, and the second
    // call and the caller both see the change.
    getEstrazioni(sNum, combinazioneTipo, sRuote, dtDa, dtA, bTutteLeEstrazioni, bTutteLeRuote, bSortASC);
    ado::RecordsetPtr rs = getEstrazioniDate(sNum, combinazioneTipo, sRuote, dtDa, dtA, bTutteLeEstrazioni,
                                             bTutteLeRuote, bSortASC);
    // In the list of every draw date there are no hits to count, so the number of dates, just
    // stored by getEstrazioniDate, serves as both totals.
    if (m_countDrawDates && rs) {
        m_contaSortiteTrovate = m_estrazioniConVincite;
        if (bTutteLeRuote)
            m_ruote = sRuote;
    }
    // Comes last because it copies totals that the two calls above have set between them.
    if (m_statisticsIsActive)
        CaricaStatistiche();
    return rs;
}

// A refused list is logged and gives an empty string, with no exception for the caller to see.
// Both searches therefore test the list with isWheelList before they call this.
QString cLotto::formatRuoteToSql(const QString& sRuote)
{
    try {
        return quoteWheelList(sRuote);
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cLotto.formatRuoteToSql()"), e);
        return {};
    }
}

void cLotto::getEstrazioni(const QString& sNum, short combinazioneTipo, const QString& sRuote, const Variant& dtDa,
                           const Variant& dtA, bool& bTutteLeEstrazioni, bool bTutteLeRuote, bool bSortASC)
{
    try {
        ResetRicerca();
        // The flag is stored as the caller gave it, before an empty sNum can switch it on below.
        // CaricaStatistiche tests this field, so a search without numbers but with the flag false
        // still builds statistics.
        m_tutteLeEstrazioni = bTutteLeEstrazioni;
        m_tutteLeRuote = bTutteLeRuote;
        m_numeri = sNum;
        m_combinazione = combinazioneTipo;
        // Empty is stored as Null, so the fields have a single form for an open bound when they
        // are handed to the statistics.
        m_dataDa = noBound(dtDa) ? Variant::null() : dtDa;
        m_dataA = noBound(dtA) ? Variant::null() : dtA;
        if (sNum.isEmpty())
            bTutteLeEstrazioni = true;

        const QString dateCondition = sqlDateRange(QStringLiteral("sto.dtEstr"), dtDa, dtA);
        const QString O = bSortASC ? QStringLiteral("ASC") : QStringLiteral("DESC");

        QString sql;
        const bool numbersForm = !bTutteLeEstrazioni;
        if (!numbersForm) {
            // Every draw date: no hit totals, and the dates are counted from the list itself.
            m_countDrawDates = true;
            return;
        } else {
            // The quantity is the commas plus one: "5,12,40" has two commas and gives 3. The list
            // is not checked until sqlNumberList below, so a refused list still has its count
            // recorded.
            m_numeriQta = rt::toInt16(double(sNum.count(u',') + 1));
            // Only whole numbers and wheels of the table reach the statement; any other list
            // ends the search like a statement the connector refused.
            // The played wheels are set before anything is refused: the statistics of a refused
            // search still describe what was asked. A refused wheel list is kept as given, so that
            // the outings load refuses it too instead of reading it as "all wheels".
            const bool wheelsRefused = !bTutteLeRuote && !isWheelList(sRuote);
            QString wheelCondition;
            if (wheelsRefused) {
                m_ruote = sRuote;
            } else if (!bTutteLeRuote) {
                const QString list = formatRuoteToSql(sRuote);
                wheelCondition = sqlWheelCondition(QStringLiteral("ruota"), list);
                // The played wheels as plain aliases: 'BA','CA' gives BA,CA.
                m_ruote = QString(list).remove(u'\'');
            }
            const std::optional<QString> N = sqlNumberList(sNum);
            // Leaves the totals at zero and m_hitIds without a value. getEstrazioniDate then
            // repeats the same tests and returns no recordset, so the refusal holds for the whole
            // search.
            if (!N || wheelsRefused)
                return;
            const QString condition = SqlAnd(dateCondition, wheelCondition);
            // Each of the five branches returns a row's id when that column holds a played number,
            // so an id appears once per hit. With 5,12,40 played, a row 5,12,33,60,71 appears
            // twice and gets numeriTrovati 2: combinazioneTipo 2 keeps it, 3 drops it. Union All
            // is essential, since a plain UNION would merge the repeated ids and every count would
            // be 1. Dates and wheels are filtered afterwards, on the outer storico row.
            sql = QStringLiteral("SELECT s2.id, s2.numeriTrovati,sto.dtEstr,sto.ConcorsoNumero FROM storico AS sto inner join(")
                + QStringLiteral("SELECT s1.id, s1.numeriTrovati From (")
                + QStringLiteral("SELECT s.id, Count(*) AS numeriTrovati FROM (")
                + QStringLiteral("SELECT id from storico where estr1 IN(") + *N + QStringLiteral(") Union All ")
                + QStringLiteral("SELECT id from storico where estr2 IN(") + *N + QStringLiteral(") Union All ")
                + QStringLiteral("SELECT id from storico where estr3 IN(") + *N + QStringLiteral(") Union All ")
                + QStringLiteral("SELECT id from storico where estr4 IN(") + *N + QStringLiteral(") Union All ")
                + QStringLiteral("SELECT id from storico where estr5 IN(") + *N + QStringLiteral("))  AS s ")
                + QStringLiteral("GROUP BY s.id Having (Count(s.id) >=") + QString::number(combinazioneTipo)
                + QStringLiteral(")) s1) s2 ") + QStringLiteral("on sto.id = s2.id");
            if (!condition.trimmed().isEmpty())
                sql += QStringLiteral(" WHERE ") + condition;
            sql += QStringLiteral(" ORDER BY sto.dtEstr ") + O;
        }

        ado::RecordsetPtr rs;
        // When the open fails the totals stay zero and m_hitIds has no value, so getEstrazioniDate
        // falls back to its own full statement.
        if (!connection().rsOpen(rs, sql))
            return;
        // c[n]: archive rows on which exactly n of the played numbers came out.
        std::array<qint64, 6> c{};
        std::vector<qint64> ids;
        if (numbersForm) {
            while (!rs->EOF_()) {
                const int n = rs->value(1).toInt();
                // Five columns can give at most five hits. The test keeps the index inside c,
                // which has the slots 0 to 5.
                if (n < 0 || n > 5)
                    throw RtError::standard(RtError::SubscriptOutOfRange);
                ++c[size_t(n)];
                ids.push_back(rs->value(0).toInt64());
                rs->MoveNext();
            }
            // Handed over only after the whole list has been read, so an error halfway cannot
            // leave a partial hit list for getEstrazioniDate.
            m_hitIds = std::move(ids);
        }
        // Counts archive rows, meaning one wheel on one date, whereas m_estrazioniConVincite
        // counts distinct draws.
        m_contaSortiteTrovate = rs->RecordCount();
        // A row with n hits contains every smaller combination of them: 4 hits hold 4 singles, 6
        // pairs, 4 triples and 1 quadruple, which are the factors of c[4] in these lines. With
        // c[2]=3 and c[3]=1 the singles are 2*3+3*1=9, the pairs 3+3*1=6 and the triples 1. Rows
        // with fewer hits than combinazioneTipo were dropped by the statement, so a search for
        // pairs adds nothing from c[1].
        m_ambate = rt::toInt32(double(c[1] + 2 * c[2] + 3 * c[3] + 4 * c[4] + 5 * c[5]));
        m_ambi = rt::toInt32(double(c[2] + 3 * c[3] + 6 * c[4] + 10 * c[5]));
        m_terni = rt::toInt32(double(c[3] + 4 * c[4] + 10 * c[5]));
        m_quaterne = rt::toInt32(double(c[4] + 5 * c[5]));
        m_cinquine = rt::toInt32(double(c[5]));
        if (bTutteLeRuote)
            m_ruote = sRuote;
        connection().rsClose(rs);
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cLotto.getEstrazioni()"), e);
    }
}

ado::RecordsetPtr cLotto::getEstrazioniDate(const QString& sNum, short combinazioneTipo, const QString& sRuote,
                                            const Variant& dtDa, const Variant& dtA, bool& bTutteLeEstrazioni,
                                            bool bTutteLeRuote, bool bSortASC)
{
    try {
        // Repeated from getEstrazioni so that this method picks the right statement when it is
        // called by itself.
        if (sNum.isEmpty())
            bTutteLeEstrazioni = true;
        const QString dateCondition = sqlDateRange(QStringLiteral("s.dtEstr"), dtDa, dtA);
        const QString O = bSortASC ? QStringLiteral("ASC") : QStringLiteral("DESC");

        QString sql;
        if (bTutteLeEstrazioni) {
            // The column order differs between the statements: here the contest number comes
            // first, in the other two the date. Readers of the recordset have to fetch columns by
            // name, as GetDataEstrazioneDaConta does.
            sql = QStringLiteral("SELECT DISTINCT s.concorsoNumero,s.dtEstr FROM storico as s")
                + (dateCondition.trimmed().isEmpty() ? QStringLiteral(" ") : QStringLiteral(" WHERE ") + dateCondition)
                + QStringLiteral("ORDER BY s.dtEstr ") + O;
        } else if (m_hitIds) {
            // The dates of the hit rows getEstrazioni has just read: the rows of the statement
            // below (the union grouped by row) without finding them again.
            QString ids;
            for (const qint64 id : *m_hitIds)
                ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
            // DISTINCT reduces hits on several wheels of one draw to a single line: hits on BA and
            // CA on the same day give one date.
            sql = QStringLiteral("SELECT DISTINCT dtEstr AS dtestr, concorsoNumero FROM storico WHERE id IN(") + ids
                + QStringLiteral(") ORDER BY dtestr ") + O + QStringLiteral(", concorsoNumero");
        } else {
            // Reached when getEstrazioni left no hit list, for instance because its statement
            // failed, so both lists have to be checked again before they enter the SQL.
            const std::optional<QString> N = sqlNumberList(sNum);
            if (!N || (!bTutteLeRuote && !isWheelList(sRuote)))
                return nullptr;
            const QString wheelCondition =
                bTutteLeRuote ? QString() : sqlWheelCondition(QStringLiteral("s.ruota"), formatRuoteToSql(sRuote));
            const QString condition = SqlAnd(dateCondition, wheelCondition);
            sql = QStringLiteral("SELECT DISTINCT s.dtEstr, s.concorsoNumero ")
                + QStringLiteral("FROM (SELECT id,dtestr,concorsoNumero,ruota from storico where estr1 IN(") + *N + u')'
                + QStringLiteral("Union All SELECT id,dtestr,concorsoNumero,ruota from storico where estr2 IN(") + *N + QStringLiteral(") ")
                + QStringLiteral("Union All SELECT id,dtestr,concorsoNumero,ruota from storico where estr3 IN(") + *N + QStringLiteral(") ")
                + QStringLiteral("Union All SELECT id,dtestr,concorsoNumero,ruota from storico where estr4 IN(") + *N + QStringLiteral(") ")
                + QStringLiteral("Union All SELECT id,dtestr,concorsoNumero,ruota from storico where estr5 IN(") + *N + QStringLiteral(")) AS s ");
            if (!condition.trimmed().isEmpty())
                sql += QStringLiteral(" WHERE ") + condition;
            // Grouping by s.id as well keeps the count per wheel row. Without it, one hit on each
            // of two wheels of the same draw would pass as a pair.
            sql += QStringLiteral("GROUP BY s.dtEstr,s.concorsoNumero,s.id ")
                + QStringLiteral("Having(Count(S.id) >= ") + QString::number(combinazioneTipo)
                + QStringLiteral(") ORDER BY s.dtEstr ") + O;
        }
        ado::RecordsetPtr rs;
        if (!connection().rsOpen(rs, sql))
            return nullptr;
        // The number of distinct draws with a hit, or of all draws in the range when every date
        // was asked for. The recordset is returned open, and closing it is left to the caller.
        m_estrazioniConVincite = rs ? rs->RecordCount() : 0;
        return rs;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cLotto.getEstrazioniDate()"), e);
        return nullptr;
    }
}

void cLotto::CaricaStatistiche()
{
    // Cleared before the early return, so that a search over every draw does not keep showing the
    // statistics of the one before.
    m_statistiche.reset();
    if (m_tutteLeEstrazioni)
        return;
    auto st = std::make_shared<cStatistiche>();
    m_statistiche = st;
    st->setActiveConnection(m_connection);
    st->setEstrNumeriString(m_numeri);
    st->setEstrCombinazione(m_combinazione);
    st->setDataA(m_dataA);
    st->setDataDa(m_dataDa);
    st->setEstrNumeriGiocatiQta(m_numeriQta);
    st->setEstrContaSortiteTrovate(m_contaSortiteTrovate);
    st->setEstrContaTutteLeEstrazioniSortiteNelleDate(m_estrazioniConVincite);
    // The five totals are added in 64 bits, so the sum cannot overflow before toInt32 narrows it.
    st->setEstrContaCombinazioniTrovate(
        rt::toInt32(double(qint64(m_ambate) + m_ambi + m_terni + m_quaterne + m_cinquine)));
    st->setEstrAmbate(m_ambate);
    st->setEstrAmbi(m_ambi);
    st->setEstrTerni(m_terni);
    st->setEstrQuaterne(m_quaterne);
    st->setEstrCinquine(m_cinquine);
    st->setEstrRuoteString(m_ruote);
    // Must come before countDrawsOfOutings, which relies on the number of draw dates recorded
    // while the distances are loaded.
    st->Distanze()->LoadDistanze(m_numeri, m_combinazione, m_ruote, m_dataDa, m_dataA, m_tutteLeEstrazioni,
                                 m_tutteLeRuote, m_distanceSortAsc);
    st->setEstrContaTutteLeEstrazioniNelleDate(countDrawsOfOutings(*st->Distanze()));
}

// Obtains the number of valid draws by subtraction instead of scanning the range again: 1000 dates
// read and 3 of them blank give 997. Whenever the shortcut cannot be used or fails, the full count
// of ContaEstrazioniStorico takes over.
int cLotto::countDrawsOfOutings(const cDistanze& outings)
{
    // The outings have just read every draw date of the range; a date counts unless all its rows
    // are blank (every number 0 or missing), and only a date with a first number 0 or missing can
    // be such a date, which the index of that column finds at once. An empty date text bounds
    // nothing here but not there: that case is counted on its own.
    const auto emptyText = [](const Variant& d) { return d.isText() && d.toText().isEmpty(); };
    // Wheel 12 stands for no wheel filter, so the fallback counts draws over all wheels.
    if (!outings.m_drawDatesRead || emptyText(m_dataDa) || emptyText(m_dataA))
        return ContaEstrazioniStorico(m_dataDa, m_dataA, 12);
    try {
        const QString condition =
            SqlAnd(sqlDateRange(QStringLiteral("s.dtEstr"), m_dataDa, m_dataA), QStringLiteral("(s.estr1=0 OR s.estr1 IS NULL)"));
        // NOT EXISTS drops a date as soon as one of its rows has a number other than 0. A NULL
        // never satisfies <>0, so missing numbers count as blank. GROUP BY counts a date once,
        // however many blank rows it has.
        const QString sql = QStringLiteral("SELECT s.dtEstr FROM storico AS s WHERE ") + condition
            + QStringLiteral(" AND NOT EXISTS(SELECT 1 FROM storico AS t WHERE t.dtEstr=s.dtEstr AND ")
            + QStringLiteral("(t.estr1<>0 OR t.estr2<>0 OR t.estr3<>0 OR t.estr4<>0 OR t.estr5<>0)) GROUP BY s.dtEstr");
        ado::RecordsetPtr rs;
        if (!connection().rsOpen(rs, sql))
            return ContaEstrazioniStorico(m_dataDa, m_dataA, 12);
        const int blank = rs->EOF_() ? 0 : rs->RecordCount();
        connection().rsClose(rs);
        m_contaEstrazioniStorico = *outings.m_drawDatesRead - blank;
        return m_contaEstrazioniStorico;
    } catch (const std::exception&) {
        // The error is not logged here because the full count still gives an answer, and it logs
        // its own failure.
        return ContaEstrazioniStorico(m_dataDa, m_dataA, 12);
    }
}

int cLotto::ContaEstrazioniStorico(const Variant& dtDa, const Variant& dtA, short Ruota)
{
    try {
        // Here an empty date text sets no bound either.
        const auto bound = [](const Variant& d) { return d.isText() && d.toText().isEmpty() ? Variant() : d; };
        // 1 to 11 select one wheel of the alias table and 12 selects all of them. Anything else is
        // logged and gives -1, which sets it apart from a count of 0.
        if (Ruota < 1 || Ruota > 12)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        QString wheel;
        if (Ruota != 12) {
            const QString alias = gRuoteAlias()[size_t(Ruota)];
            if (!isWheelAlias(alias))
                throw refusal(QStringLiteral("wheel %1 is not in the wheel table").arg(Ruota));
            wheel = QStringLiteral("(ruota='") + SAPEX(alias) + QStringLiteral("')");
        }
        // At least one number of the row must differ from 0, so a date with nothing but blank rows
        // is not a draw.
        const QString condition = SqlAnd(SqlAnd(sqlDateRange(QStringLiteral("dtEstr"), bound(dtDa), bound(dtA)), wheel),
                                         QStringLiteral("(estr1<>0 OR estr2<>0 OR estr3<>0 OR estr4<>0 OR estr5<>0)"));
        // GROUP BY leaves one line per date, which makes the record count the number of draws and
        // not of wheel rows.
        const QString sql = QStringLiteral("SELECT storico.dtEstr From storico ") + QStringLiteral(" WHERE ") + condition
            + QStringLiteral(" GROUP BY storico.dtEstr");
        // Zeroed before the open, so a statement that fails to open leaves 0 in the field instead
        // of the previous count.
        m_contaEstrazioniStorico = 0;
        ado::RecordsetPtr rs;
        if (!connection().rsOpen(rs, sql))
            return 0;
        if (!rs->EOF_())
            m_contaEstrazioniStorico = rs->RecordCount();
        connection().rsClose(rs);
        return m_contaEstrazioniStorico;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cLotto.ContaEstrazioniStorico()"), e);
        return -1;
    }
}

// ---- draw storage and archive dates ----

Variant cLotto::GetDataEstrazioneDaConta(int nEstrazioniPrec, const Variant& daDataNow)
{
    try {
        // An Empty date means counting back from today. Only Empty is replaced; a Null passes
        // through as it is.
        const Variant to = daDataNow.isEmpty() ? Variant(rt::today()) : daDataNow;
        const Variant from = GetMinDateStorico();
        bool allDraws = false;
        // When the kept dates cover the request no date statement is needed, but the search fields
        // must end up as LoadLottoEstr would leave them.
        if (const auto kept = KeptDrawDates::between(m_connection.get(), from, to)) {
            // The search of every draw date without its statement: the same state afterwards.
            getEstrazioni(QString(), 0, QString(), from, to, allDraws, false, false);
            const int found = int(kept->days().size());
            // Has to follow getEstrazioni, which resets both totals, and precede
            // CaricaStatistiche, which copies them.
            m_contaSortiteTrovate = m_estrazioniConVincite = found;
            if (m_statisticsIsActive)
                CaricaStatistiche();
            // The position counts from 1, so 0, a negative number or one beyond the list is
            // refused. The catch below logs it and the caller receives an empty value.
            if (nEstrazioniPrec < 1 || nEstrazioniPrec > found)
                throw RtError(RtError::SubscriptOutOfRange,
                              QStringLiteral("Subscript out of range: no draw %1 back").arg(nEstrazioniPrec));
            return Variant(QDate::fromJulianDay(kept->days()[size_t(nEstrazioniPrec - 1)]));
        }
        ado::RecordsetPtr rs = LoadLottoEstr(QString(), 0, QString(), from, to, allDraws, false, false);
        if (!rs)
            return {};
        if (nEstrazioniPrec < 1 || nEstrazioniPrec > rs->RecordCount())
            throw RtError(RtError::SubscriptOutOfRange,
                          QStringLiteral("Subscript out of range: no draw %1 back").arg(nEstrazioniPrec));
        rs->MoveFirst();
        // The list is sorted newest first, so 1 is the latest draw up to the end date and 3 moves
        // two rows on from it.
        rs->Move(nEstrazioniPrec - 1);
        const Variant result(rs->value(QStringLiteral("dtEstr")).toDate());
        connection().rsClose(rs);
        return result;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cLotto.GetDataEstrazioneDaConta()"), e);
        return {};
    }
}

bool cLotto::SalvaEstrazione(const cEstrazione& c_estr)
{
    // True only while a transaction opened here is still undecided; the catch block uses it to
    // tell whether there is anything to roll back.
    bool began = false;
    try {
        const Variant dt = c_estr.DataEstrazione();
        // Everything is checked before the first write.
        const QString date = sqlDateTime(dt);
        // A usable date comes back from sqlDateTime as a quoted literal, so a missing opening
        // quote means dt was no date. Without this test the DELETE and the INSERTs would run with
        // some other value.
        if (!date.startsWith(u'\''))
            throw refusal(QStringLiteral("the draw date '%1' is not a date").arg(dt.toText()));
        // Twelve slots let the wheel number 1 to 11 serve directly as index; slot 0 is not used.
        std::array<QString, 12> rows;
        for (int i = 1; i <= 11; ++i) {
            const QString alias = gRuoteAlias()[size_t(i)];
            if (!isWheelAlias(alias))
                throw refusal(QStringLiteral("wheel %1 has no alias in the wheel table").arg(i));
            const QString numeri = c_estr.GetNumeri(i);
            const std::optional<QString> numbers = wheelNumbers(numeri.split(u','));
            if (!numbers)
                throw refusal(QStringLiteral("the numbers '%1' of wheel %2 are not five numbers 1-90 without repeats")
                                  .arg(numeri, alias));
            rows[size_t(i)] = QStringLiteral("INSERT INTO storico (dtEstr,ruota,estr1,estr2,estr3,estr4,estr5,concorsoNumero)VALUES(")
                + date + QStringLiteral(",'") + SAPEX(alias) + QStringLiteral("',")
                + *numbers + u',' + QString::number(c_estr.NumeroConcorso()) + u')';
        }
        cConnectionDB& cn = connection();
        if (!cn.beginTransaction())
            return false; // the connector has logged why
        began = true;
        // The stored rows of this date go first, so saving a draw again replaces it instead of
        // adding a second set of eleven rows. DelEstrazione reports failure by its result and not
        // by an exception, hence the explicit rollback.
        if (!DelEstrazione(dt)) {
            cn.rollbackTransaction();
            return false;
        }
        for (int i = 1; i <= 11; ++i)
            if (!cn.Execute(rows[size_t(i)]))
                throw RtError(RtError::ProviderError,
                              QStringLiteral("The row of wheel %1 was refused by the database").arg(gRuoteAlias()[size_t(i)]));
        // Cleared ahead of the commit: a refused commit is reported through the exception, but the
        // catch block makes no rollback call for it.
        began = false;
        if (!cn.commitTransaction())
            throw RtError(RtError::ProviderError, QStringLiteral("The draw could not be committed"));
        return true;
    } catch (const std::exception& e) {
        if (began && m_connection)
            m_connection->rollbackTransaction();
        LibLogError(QStringLiteral("cLotto.SalvaEstrazione()"), e);
        return false;
    }
}

// Removes the rows of all wheels for one date. It opens no transaction, so SalvaEstrazione and
// DeleteDraws can include it in theirs. The affected rows are not counted, so the result does not
// tell whether the date was present.
bool cLotto::DelEstrazione(const Variant& dt)
{
    return LibTrap(QStringLiteral("cLotto.DelEstrazione()"), false, [&] {
        return connection().Execute(QStringLiteral("DELETE FROM storico WHERE dtEstr =") + sqlDateTime(dt));
    });
}

bool cLotto::DeleteDraws(const std::vector<Variant>& dates, const std::function<void(int deleted)>& deleted)
{
    return LibTrap(QStringLiteral("cLotto.DeleteDraws()"), false, [&] {
        cConnectionDB& cn = connection();
        if (!cn.beginTransaction())
            return false;
        OwnTransaction tx(cn);
        int count = 0;
        // The first date that fails ends the method before the commit, so the commit is reached
        // only when the whole list has been deleted.
        for (const Variant& dt : dates) {
            if (!DelEstrazione(dt))
                return false;
            // Called inside the open transaction with a running count of 1, 2, 3 and so on. The
            // numbers are progress only: the deletions are not final until the commit below
            // succeeds.
            if (deleted)
                deleted(++count);
        }
        return tx.commit();
    });
}

cEstrazionePtr cLotto::GetEstrazioneDaData(const Variant& dtEstr)
{
    return LibTrap(QStringLiteral("cLotto.GetEstrazioneDaData()"), cEstrazionePtr(), [&]() -> cEstrazionePtr {
        ado::RecordsetPtr rs;
        if (!connection().rsOpen(rs, QStringLiteral("SELECT * FROM storico WHERE dtEstr =") + sqlDateTime(dtEstr)))
            return nullptr;
        // No row for the date is a normal outcome and gives a null pointer without an error being
        // logged.
        if (rs->EOF_()) {
            connection().rsClose(rs);
            return nullptr;
        }
        auto estr = std::make_shared<cEstrazione>();
        // Taken from the first row only; the contest number is treated as the same for every wheel
        // of the draw.
        estr->setNumeroConcorso(rt::toInt16(rs->value(QStringLiteral("concorsoNumero")).toDouble()));
        while (!rs->EOF_()) {
            const int w = gRuoteIndex(rs->value(QStringLiteral("ruota")).toText());
            const int id = rs->value(QStringLiteral("id")).toInt();
            // The slot passed to AddNumero is one higher than the column number: estr1 goes to 2
            // and estr5 to 6.
            for (int p = 1; p <= 5; ++p)
                estr->AddNumero(w, p + 1, rs->value(QStringLiteral("estr") + QString::number(p)).toText(), id);
            rs->MoveNext();
        }
        estr->setDataEstrazione(dtEstr);
        connection().rsClose(rs);
        return estr;
    });
}

namespace {
Variant archiveDate(cConnectionDB& cn, const QString& sql, const QString& column)
{
    ado::RecordsetPtr rs;
    if (!cn.rsOpen(rs, sql))
        return {};
    Variant result;
    // max() and min() over an empty table still return one row holding NULL, so the EOF test does
    // not reveal an empty archive; Null is passed as the default for that case.
    if (!rs->EOF_())
        result = DT_READ(rs->value(column), Variant::null(), QString(), false);
    cn.rsClose(rs);
    return result;
}
} // namespace

Variant cLotto::GetMaxDateStorico()
{
    return LibTrap(QStringLiteral("cLotto.GetMaxDateStorico()"), Variant(), [&] {
        return archiveDate(connection(), QStringLiteral("SELECT max(dtEstr)as dmax FROM Storico"), QStringLiteral("dmax"));
    });
}

Variant cLotto::GetMinDateStorico()
{
    return LibTrap(QStringLiteral("cLotto.GetMinDateStorico()"), Variant(), [&] {
        return archiveDate(connection(), QStringLiteral("SELECT min(dtEstr)as dmin FROM Storico"), QStringLiteral("dmin"));
    });
}

// ---- saved searches ----

ado::RecordsetPtr cLotto::GetRicerchePersonalizzate(int idRicerca, const Variant&, const Variant&)
{
    return LibTrap(QStringLiteral("cLotto.GetRicerchePersonalizzate()"), ado::RecordsetPtr(), [&]() -> ado::RecordsetPtr {
        QString sql = QStringLiteral("SELECT * FROM tRicerche");
        // -1 asks for all saved searches, latest save first. The two date parameters have no names
        // and do not narrow the result.
        if (idRicerca != -1)
            sql += QStringLiteral(" WHERE ") + QStringLiteral("idRicerca=") + QString::number(idRicerca);
        sql += QStringLiteral(" ORDER BY dtSave Desc");
        ado::RecordsetPtr rs;
        if (!connection().rsOpen(rs, sql))
            return nullptr;
        return rs;
    });
}

bool cLotto::DeleteRicerchePersonalizzate(int lIdRicerca)
{
    return LibTrap(QStringLiteral("cLotto.DeleteRicerchePersonalizzate()"), false, [&] {
        // The statements of keepKeysGiven are listed ahead of the DELETE and handed over in the
        // same call, so the key bookkeeping and the removal are not issued separately.
        return executeTogether(connection(), keepKeysGiven(keycounter::kSavedSearches)
                                                 << QStringLiteral("DELETE FROM tRicerche WHERE idRicerca=") + QString::number(lIdRicerca));
    });
}

bool cLotto::SaveRicerchePersonalizzate(int lIdRicerca, const QString& sDescRicerca, const QString& sNumeri,
                                        short iCombinazione, const QString& sRuote, const Variant& dtSave,
                                        const Variant& dtDa, const Variant& dtA, qint32* idStored)
{
    return LibTrap(QStringLiteral("cLotto.SaveRicerchePersonalizzate()"), false, [&] {
        cConnectionDB& cn = connection();
        // An id of 0 means a new search; any other value overwrites the search stored under it.
        if (lIdRicerca != 0) {
            const QString sql = QStringLiteral("UPDATE tRicerche SET descRicerca='") + SAPEX(sDescRicerca)
                + QStringLiteral("',numeri='") + SAPEX(sNumeri) + QStringLiteral("',")
                + QStringLiteral("combinazione=") + QString::number(iCombinazione)
                + QStringLiteral(",ruote='") + SAPEX(sRuote)
                + QStringLiteral("',dtSave=") + sqlDateTime(dtSave)
                + QStringLiteral(",dtDa=") + sqlDateTime(dtDa)
                + QStringLiteral(",dtA=") + sqlDateTime(dtA)
                + QStringLiteral(" WHERE idRicerca=") + QString::number(lIdRicerca);
            // An UPDATE that matches no row is no error in SQL, so the changed rows are checked
            // too. Otherwise saving under an id that has been deleted would look successful.
            if (!cn.Execute(sql) || !requireRowsChanged(cn, QStringLiteral("the saved search %1").arg(lIdRicerca)))
                return false;
            if (idStored)
                *idStored = lIdRicerca;
            return true;
        }
        // The key and the row are taken in one transaction: another program saving meanwhile waits.
        if (!cn.beginTransaction())
            return false;
        OwnTransaction tx(cn);
        const qint32 key = takeNewKey(cn, keycounter::kSavedSearches);
        // 0 is the failure value of takeNewKey, and it could not be used as a key anyway, because
        // 0 as an id asks for a new search.
        if (key == 0)
            return false;
        const QString sql = QStringLiteral("INSERT INTO tRicerche (idRicerca,descRicerca,numeri,combinazione,ruote,dtSave,dtDa,DtA) VALUES (")
            + QString::number(key) + QStringLiteral(",'") + SAPEX(sDescRicerca) + QStringLiteral("','")
            + SAPEX(sNumeri) + QStringLiteral("',") + QString::number(iCombinazione) + QStringLiteral(",'")
            + SAPEX(sRuote) + QStringLiteral("',") + sqlDateTime(dtSave) + u',' + sqlDateTime(dtDa) + u','
            + sqlDateTime(dtA) + u')';
        if (!cn.Execute(sql) || !tx.commit())
            return false;
        // Written after the commit, so the caller is not given the key of a row that was not
        // stored. The pointer is optional and stays untouched on failure.
        if (idStored)
            *idStored = key;
        return true;
    });
}

// ---- archive reload ----

bool cLotto::UpdateTblStorico()
{
    emit LoadingStart();
    bool began = false;
    try {
        const QString text = FileRead(m_fileUpdate);
        if (text.isEmpty())
            return false;
        if (m_dbType != 1 && m_dbType != 2)
            throw refusal(QStringLiteral("DbType %1 is no insert mode").arg(m_dbType));

        // Every record is checked and turned into its row values before the table is touched.
        const QStringList records = text.split(u'*');
        const int last = int(records.size()) - 1;
        QStringList rows;
        rows.reserve(records.size());
        for (int r = 0; r <= last; ++r) {
            const QStringList f = records[r].split(u'#');
            if (f.size() < 9)
                throw RtError(RtError::SubscriptOutOfRange,
                              QStringLiteral("Subscript out of range: record %1 has fewer than nine fields").arg(r));
            const std::optional<int> contest = readWholeNumber(f[1]);
            // 32767 is the largest 16-bit value, and GetEstrazioneDaData reads the contest number
            // back through toInt16.
            if (!contest || *contest > 32767)
                throw RtError(RtError::TypeMismatch, QStringLiteral("Type mismatch: contest number '%1' of record %2").arg(f[1], QString::number(r)));
            const Variant dateValue(f[2].trimmed());
            const QString date = sqlDateTime(dateValue);
            if (!date.startsWith(u'\''))
                throw RtError(RtError::TypeMismatch, QStringLiteral("Type mismatch: date '%1' of record %2").arg(f[2], QString::number(r)));
            // A draw dated after today would make every later update look older than the archive.
            if (const std::optional<QDate> day = dateOf(dateValue); day && *day > rt::today())
                throw refusal(QStringLiteral("the date '%1' of record %2 is after today").arg(f[2], QString::number(r)));
            if (!isWheelAlias(f[3]))
                throw refusal(QStringLiteral("wheel '%1' of record %2 is not in the wheel table").arg(f[3], QString::number(r)));
            const std::optional<QString> numbers = wheelNumbers(f.mid(4, 5));
            if (!numbers)
                throw RtError(RtError::TypeMismatch,
                              QStringLiteral("Type mismatch: the numbers of record %1 are not five numbers 1-90 without repeats").arg(r));
            // The order of the values must match the column list in run below. The parentheses
            // belong to each row so that a batch can join rows with commas alone.
            rows << u'(' + QString::number(*contest) + u',' + date + QStringLiteral(",'") + SAPEX(f[3]) + QStringLiteral("',") + *numbers + u')';
        }

        cConnectionDB& cn = connection();
        if (!cn.beginTransaction())
            throw RtError(RtError::ProviderError, QStringLiteral("The reload could not start a transaction"));
        began = true;
        // Throws when the database refuses the insert, so that both insert modes end in the one
        // catch block that rolls back.
        const auto run = [&](const QString& values) {
            if (!cn.Execute(QStringLiteral("INSERT INTO storico(concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5)VALUES")
                            + values))
                throw RtError(RtError::ProviderError, QStringLiteral("The database refused the reload's insert"));
        };
        // The counter's triggers go first: without a trigger the engine empties the table at once.
        ArchiveCounterAside counter;
        if (!counter.drop(cn))
            throw RtError(RtError::ProviderError, QStringLiteral("The triggers of the archive's counter could not be set aside"));
        if (!cn.Execute(QStringLiteral("DELETE FROM storico")))
            throw RtError(RtError::ProviderError, QStringLiteral("The database refused to empty storico"));
        // A large reload fills storico without its secondary indexes and makes them at the end.
        std::optional<StoricoIndexesAside> aside;
        // aside receives a value only when the reload is large enough; the restore step below
        // relies on that to know whether indexes were dropped.
        if (StoricoIndexesAside::worthIt(last + 1, last + 1) && !aside.emplace().drop(cn))
            throw RtError(RtError::ProviderError, QStringLiteral("The indexes of storico could not be set aside"));
        if (m_dbType == 1) {
            for (int r = 0; r <= last; ++r) {
                run(rows[r]);
                emit LoadingProgress(r, last);
                // Lets the event loop run so that progress can be shown. The transaction is still
                // open at this point, so handlers that run here find the archive half filled.
                rt::yieldToEventLoop();
            }
        } else {
            QString pending;
            int count = 0;
            const auto flush = [&](int recPos) {
                // Each row was added with a comma after it, and the last one would make the
                // statement invalid.
                pending.chop(1);
                run(pending);
                // Reports the number of records done out of the total, while the row mode above
                // reports the zero-based index and the last index.
                emit LoadingProgress(recPos, last + 1);
                rt::yieldToEventLoop();
                rt::yieldToEventLoop();
                pending.clear();
                count = 0;
            };
            for (int r = 0; r <= last; ++r) {
                pending += rows[r] + u',';
                // 2500 records give batches ending at 1000 and 2000, and the remaining 500 are
                // written after the loop.
                if (++count == 1000)
                    flush(r + 1);
            }
            // When the records divide evenly by 1000 nothing is pending, and a flush would send an
            // INSERT without values.
            if (count > 0)
                flush(last + 1);
        }
        // Indexes and triggers are made again before the commit, so new rows and restored
        // structures are committed together. A failure in either step abandons the whole reload.
        if (aside && !aside->restore(cn))
            throw RtError(RtError::ProviderError, QStringLiteral("The indexes of storico could not be made again"));
        if (!counter.restore(cn))
            throw RtError(RtError::ProviderError, QStringLiteral("The triggers of the archive's counter could not be made again"));
        began = false;
        if (!cn.commitTransaction())
            throw RtError(RtError::ProviderError, QStringLiteral("The reload could not be committed"));
        emit LoadingEnd();
        return true;
    } catch (const std::exception& e) {
        // Rolling back brings back the archive rows deleted at the start, so a failed reload does
        // not leave storico empty.
        if (began && m_connection)
            m_connection->rollbackTransaction();
        // Also sent after a failure, so receivers can close their progress display but cannot take
        // the signal as success; the return value tells that.
        emit LoadingEnd();
        LibLogError(QStringLiteral("cLotto.UpdateTblStorico()"), e);
        return false;
    }
}
