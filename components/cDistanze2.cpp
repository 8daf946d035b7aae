#include "cDistanze2.h"
#include "RuoteNumeri.h"
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/Numbers.h"
#include "runtime/Yield.h"

#include <cmath>

using namespace tessaro;

namespace {
constexpr int kPairs = 4005;

int numberCell(int n, int wheel) { return (wheel - 1) * 90 + (n - 1); }

// Index of the pair (a, b), 1 <= a < b <= 90, among the 4005 pairs in the order (1,2), (1,3), ...
int pairIndex(int a, int b) { return (a - 1) * 90 - (a - 1) * a / 2 + (b - a - 1); }

bool validPair(int a, int b) { return a >= 1 && a <= 89 && b >= 2 && b <= 90; }

// Calls f(pairIndex) for the ten pairs of the five numbers sorted ascending; throws 9 for a
// number that has no pair cell.
template <class F>
void forEachPair(std::array<int, 5> five, F&& f)
{
    for (int i = 0; i < 4; ++i) // exchange sort
        for (int j = i + 1; j < 5; ++j)
            if (five[j] < five[i])
                std::swap(five[i], five[j]);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 5; ++j) {
            const int a = five[i], b = five[j];
            if (!validPair(a, b) || a >= b)
                throw RtError::standard(RtError::SubscriptOutOfRange);
            f(pairIndex(a, b));
        }
}

int checkedNumber(int n)
{
    if (n < 1 || n > 90)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return n;
}

QString statementOf(const QString& select, const Variant& dtDa, const Variant& dtA, const QString& wheelCondition, bool bSortASC)
{
    const QString guard = QStringLiteral("(estr1 is not null AND estr2 is not null and estr3 is not null and estr4 is not null and estr5 is not null)");
    const QString where = SqlAnd(SqlAnd(guard, sqlDateRange(QStringLiteral("dtEstr"), dtDa, dtA)), wheelCondition);
    return select + (where.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QStringLiteral(" ORDER BY dtEstr ")
        + (bSortASC ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}
} // namespace

cDistanze2::cDistanze2()
    : tabDistanze1(90 * 11), tabDistanze1Tutte(90), tabDistanze2Ambi(kPairs * 11), tabDistanze2AmbiTutte(kPairs),
      m_ultimaUscita1(90 * 11, 0), m_ultimaUscita2(kPairs * 11, 0)
{
}

void cDistanze2::setActiveConnection(std::shared_ptr<cConnectionDB> connection)
{
    m_connection = std::move(connection);
    if (m_connection)
        PreloadRuoteAlias(*m_connection);
}

qint32 cDistanze2::ItemCount(qint16 iNum, qint16 ruotaEnum) const
{
    if (iNum < 1 || iNum > 90 || ruotaEnum < 1 || ruotaEnum > 11)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return tabDistanze1.count(numberCell(iNum, ruotaEnum));
}

cDistanze2::Distanze cDistanze2::GetDistanzeAmbi(qint32 iNum1, qint32 iNum2, qint32 ruotaEnum) const
{
    if (!validPair(iNum1, iNum2) || iNum1 >= iNum2)
        return {};
    if (ruotaEnum < 0)
        return tabDistanze2AmbiTutte.list(pairIndex(iNum1, iNum2));
    if (ruotaEnum < 1 || ruotaEnum > 11)
        return {};
    return tabDistanze2Ambi.list((ruotaEnum - 1) * kPairs + pairIndex(iNum1, iNum2));
}

cDistanze2::Distanze cDistanze2::GetDistanzeSingleNumber(qint32 iNum, qint32 ruotaEnum) const
{
    if (iNum < 1 || iNum > 90)
        return {};
    if (ruotaEnum < 0)
        return tabDistanze1Tutte.list(iNum - 1);
    if (ruotaEnum < 1 || ruotaEnum > 11)
        return {};
    return tabDistanze1.list(numberCell(iNum, ruotaEnum));
}

double cDistanze2::average(const GapTable& table, int cell, double* valMin, double* valMax) const
{
    const auto list = table.list(cell);
    if (list.size() <= 1)
        return -1;
    qint32 lo = 99999, hi = 0;
    double sum = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i] < lo)
            lo = list[i];
        if (list[i] > hi)
            hi = list[i];
        sum += list[i];
    }
    if (valMin)
        *valMin = lo;
    if (valMax)
        *valMax = hi;
    return sum / double(list.size() - 1);
}

namespace {
// Wheel of an average getter, 1..11.
int averageWheel(const Variant& ruota)
{
    const int w = wheelFromArg(ruota);
    if (w < 1 || w > 11)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return w;
}
} // namespace

double cDistanze2::GetDistanzeAVG1(qint32 num, const Variant& Ruota)
{
    double lo, hi;
    return GetDistanzeAVG1(num, Ruota, lo, hi);
}

double cDistanze2::GetDistanzeAVG1(qint32 num, const Variant& Ruota, double& valMin, double& valMax)
{
    return LibTrap(QStringLiteral("cDistance2.GetDistanzeAVG1()"), 0.0, [&] {
        const int w = averageWheel(Ruota);
        return average(tabDistanze1, numberCell(checkedNumber(num), w), &valMin, &valMax);
    });
}

double cDistanze2::GetDistanzeAVG2Ambi(qint32 num1, qint32 num2, const Variant& Ruota)
{
    double lo, hi;
    return GetDistanzeAVG2Ambi(num1, num2, Ruota, lo, hi);
}

double cDistanze2::GetDistanzeAVG2Ambi(qint32 num1, qint32 num2, const Variant& Ruota, double& valMin, double& valMax)
{
    return LibTrap(QStringLiteral("cDistance2.GetDistanzeAVG2Ambi()"), 0.0, [&] {
        if (!validPair(num1, num2))
            throw RtError::standard(RtError::SubscriptOutOfRange);
        const int w = averageWheel(Ruota);
        if (num1 >= num2)
            return -1.0; // a cell that is never filled
        return average(tabDistanze2Ambi, (w - 1) * kPairs + pairIndex(num1, num2), &valMin, &valMax);
    });
}

double cDistanze2::GetDistanzeAVG1Tutte(qint32 num)
{
    double lo, hi;
    return GetDistanzeAVG1Tutte(num, lo, hi);
}

double cDistanze2::GetDistanzeAVG1Tutte(qint32 num, double& valMin, double& valMax)
{
    return LibTrap(QStringLiteral("cDistance2.GetDistanzeAVG1Tutte()"), 0.0,
                   [&] { return average(tabDistanze1Tutte, checkedNumber(num) - 1, &valMin, &valMax); });
}

double cDistanze2::GetDistanzeAVG2AmbiTutte(qint32 num1, qint32 num2)
{
    double lo, hi;
    return GetDistanzeAVG2AmbiTutte(num1, num2, lo, hi);
}

double cDistanze2::GetDistanzeAVG2AmbiTutte(qint32 num1, qint32 num2, double& valMin, double& valMax)
{
    return LibTrap(QStringLiteral("cDistance2.GetDistanzeAVG2AmbiTutte()"), 0.0, [&] {
        if (!validPair(num1, num2))
            throw RtError::standard(RtError::SubscriptOutOfRange);
        if (num1 >= num2)
            return -1.0;
        return average(tabDistanze2AmbiTutte, pairIndex(num1, num2), &valMin, &valMax);
    });
}

bool cDistanze2::LoadDistanze2Ambi(const QString& sRuoteAlias, const Variant& dtDa, const Variant& dtA, bool bSortASC)
{
    return loadPerWheel(Kind::Pairs, sRuoteAlias, dtDa, dtA, bSortASC);
}

bool cDistanze2::LoadDistanze1(const QString& sRuoteAlias, const Variant& dtDa, const Variant& dtA, bool bSortASC)
{
    return loadPerWheel(Kind::Numbers, sRuoteAlias, dtDa, dtA, bSortASC);
}

bool cDistanze2::LoadDistanze2AmbiTutte(const Variant& dtDa, const Variant& dtA, bool bEscludiRN, bool bSortASC)
{
    return loadAllWheels(Kind::Pairs, dtDa, dtA, bEscludiRN, bSortASC);
}

bool cDistanze2::LoadDistanze1Tutte(const Variant& dtDa, const Variant& dtA, bool bEscludiRN, bool bSortASC)
{
    return loadAllWheels(Kind::Numbers, dtDa, dtA, bEscludiRN, bSortASC);
}

namespace {
// Runs `sql` and calls row(rs, cols) on every row, yielding after each; what the rows append to
// `table` is merged into it also when a row fails. False when the statement cannot be opened;
// True, with nothing added, when it has no rows.
template <class Row>
bool scanInto(cConnectionDB* cn, const QString& sql, GapTable& table, size_t appendsPerRow, Row&& row)
{
    if (!cn)
        throw RtError::standard(RtError::ObjectNotSet);
    ado::RecordsetPtr rs;
    if (!cn->rsOpen(rs, sql))
        return false;
    if (!rs->EOF_()) {
        const auto cols = numberColumnsOf(*rs);
        table.reserve(size_t(rs->RecordCount()) * appendsPerRow);
        try {
            while (!rs->EOF_()) {
                row(*rs, cols);
                rt::yieldToEventLoop();
                rs->MoveNext();
            }
        } catch (...) {
            table.merge();
            throw;
        }
        table.merge();
    }
    cn->rsClose(rs);
    return true;
}

std::array<int, 5> readFive(const ado::Recordset& rs, const std::array<int, 5>& cols)
{
    std::array<int, 5> v;
    for (int i = 0; i < 5; ++i)
        v[i] = rs.value(cols[i]).toInt();
    return v;
}
} // namespace

bool cDistanze2::loadPerWheel(Kind kind, const QString& sRuoteAlias, const Variant& dtDa, const Variant& dtA, bool bSortASC)
{
    if (sRuoteAlias.isEmpty())
        return false;
    const bool pairs = kind == Kind::Pairs;
    GapTable& table = pairs ? tabDistanze2Ambi : tabDistanze1;
    std::vector<qint32>& last = pairs ? m_ultimaUscita2 : m_ultimaUscita1;
    try {
        const auto aliases = quotedWheels(sRuoteAlias);
        if (!aliases)
            return false;
        const QString sql = statementOf(QStringLiteral("SELECT ruota,estr1,estr2,estr3,estr4,estr5 FROM storico"), dtDa, dtA,
                                        sqlWheelCondition(QStringLiteral("ruota"), aliases->join(u',')), bSortASC);
        std::array<qint32, 12> counter{}; // rows of each wheel read so far
        WheelLookup wheelOf;
        int colRuota = -1;
        return scanInto(m_connection.get(), sql, table, pairs ? 10 : 5, [&](const ado::Recordset& rs, const std::array<int, 5>& cols) {
            if (colRuota < 0)
                colRuota = columnOf(rs, QStringLiteral("ruota"));
            const int w = wheelOf(rs.value(colRuota).toText());
            if (w < 1 || w > 11)
                throw RtError::standard(RtError::SubscriptOutOfRange);
            const qint32 row = counter[w];
            auto record = [&](int cell) {
                table.append(cell, row - last[cell]);
                last[cell] = row;
            };
            if (pairs) {
                forEachPair(readFive(rs, cols), [&](int p) { record((w - 1) * kPairs + p); });
            } else {
                for (int i = 0; i < 5; ++i)
                    record(numberCell(checkedNumber(rs.value(cols[i]).toInt()), w));
            }
            ++counter[w];
        });
    } catch (const std::exception& e) {
        LibLogError(pairs ? QStringLiteral("cDistanze2.LoadDistanze2Ambi()") : QStringLiteral("cDistanze2.LoadDistanze1()"), e);
        return false;
    }
}

bool cDistanze2::loadAllWheels(Kind kind, const Variant& dtDa, const Variant& dtA, bool bEscludiRN, bool bSortASC)
{
    const bool pairs = kind == Kind::Pairs;
    GapTable& table = pairs ? tabDistanze2AmbiTutte : tabDistanze1Tutte;
    try {
        const QString sql = statementOf(QStringLiteral("SELECT estr1,estr2,estr3,estr4,estr5,dtEstr FROM storico"), dtDa, dtA,
                                        bEscludiRN ? QStringLiteral("(ruota <> 'RN')") : QString(), bSortASC);
        std::vector<qint32> last(size_t(table.cells()), 0); // lives for this load only
        Variant previousDate{QString()};
        qint32 d = 0; // draw dates met so far
        int colDate = -1;
        return scanInto(m_connection.get(), sql, table, pairs ? 10 : 5, [&](const ado::Recordset& rs, const std::array<int, 5>& cols) {
            if (colDate < 0)
                colDate = columnOf(rs, QStringLiteral("dtEstr"));
            const Variant date = rs.value(colDate);
            if (date.isNull())
                throw RtError(94, QStringLiteral("Invalid use of Null"));
            if (!(date == previousDate)) {
                previousDate = date;
                ++d;
            }
            const qint32 index = d - 1;
            auto record = [&](int cell) {
                table.append(cell, index - last[cell]);
                last[cell] = index;
            };
            if (pairs) {
                forEachPair(readFive(rs, cols), record);
            } else {
                for (int i = 0; i < 5; ++i)
                    record(checkedNumber(rs.value(cols[i]).toInt()) - 1);
            }
        });
    } catch (const std::exception& e) {
        LibLogError(pairs ? QStringLiteral("cDistanze2.LoadDistanze2AmbiTutte()") : QStringLiteral("cDistanze2.LoadDistanze1Tutte()"), e);
        return false;
    }
}

double cDistanze2::StandardDeviation(const QList<Variant>& Arr, bool SampleStdDev, bool IgnoreEmpty)
{
    return LibTrap(QStringLiteral("cAIFunctions.StandardDeviation()"), 0.0, [&] {
        double n = 0, s = 0, q = 0;
        for (const Variant& v : Arr) {
            double x;
            if (v.isEmpty()) {
                if (IgnoreEmpty)
                    continue;
                x = 0;
            } else if (v.isNumber()) {
                x = v.toDouble();
            } else if (v.isText() && rt::readStrict(v.toText())) {
                x = *rt::readStrict(v.toText());
            } else {
                continue;
            }
            n += 1;
            s += x;
            q += x * x;
        }
        if (n == 0)
            throw RtError::standard(RtError::DivisionByZero);
        const double variance = q - s * s / n;
        double result;
        if (SampleStdDev) {
            if (n == 1)
                return 0.1;
            result = variance / (n - 1);
        } else {
            result = variance / n;
        }
        if (result < 0)
            throw RtError::standard(RtError::InvalidCall);
        result = std::sqrt(result);
        return result == 0 ? 0.1 : result;
    });
}
