#include "cDistanze2.h"
#include "ArchiveMark.h"
#include "RuoteNumeri.h"
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "ado/RowReader.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/Yield.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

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

// A number of the draws, 1 to 90; error 9 for anything else.
int number1To90(int n)
{
    if (n < 1 || n > 90)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return n;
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
    m_rows.reset();
    m_lastPeriod.clear();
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
        return average(tabDistanze1, numberCell(number1To90(num), w), &valMin, &valMax);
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
                   [&] { return average(tabDistanze1Tutte, number1To90(num) - 1, &valMin, &valMax); });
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
const QString kGuard = QStringLiteral("(estr1 is not null AND estr2 is not null and estr3 is not null and estr4 is not null and estr5 is not null)");

QString orderBy(bool bSortASC) { return QStringLiteral(" ORDER BY dtEstr ") + (bSortASC ? QStringLiteral("ASC") : QStringLiteral("DESC")); }

QString statementOf(const QString& select, const QString& dateCondition, const QString& wheelCondition, bool bSortASC)
{
    const QString where = SqlAnd(SqlAnd(kGuard, dateCondition), wheelCondition);
    return select + (where.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + orderBy(bSortASC);
}

// Calls add(i) for the cell offset of each of a row's five numbers (n - 1), or of each of their
// ten pairs. numberAt(k) reads the row's k-th number (0..4). The numbers are taken one by one: a
// number out of range fails after the numbers before it; a pair needs all five first.
template <class NumberAt, class Add>
void forEachCell(bool pairs, NumberAt&& numberAt, Add&& add)
{
    if (pairs) {
        std::array<int, 5> five;
        for (int k = 0; k < 5; ++k)
            five[size_t(k)] = numberAt(k);
        forEachPair(five, add);
    } else {
        for (int k = 0; k < 5; ++k)
            add(number1To90(numberAt(k)) - 1);
    }
}

// forEachCell for a row kept in memory, whose numbers were checked when it was kept.
template <class Add>
void forEachKeptCell(bool pairs, const std::array<quint8, 5>& five, Add&& add)
{
    if (pairs)
        forEachPair({five[0], five[1], five[2], five[3], five[4]}, add);
    else
        for (const quint8 n : five)
            add(n - 1);
}

// Fills `table` from a walk over the rows of a load kept in memory: walk(give) calls
// give(index, cell) for every value, in order, where index is the row's place in the count of
// gaps. Unless `counted` (counts already holds the values of each cell), the walk runs twice (it
// takes a millisecond or two), first to count the values of each cell, then to give each value,
// its distance from the cell's last outing, to the table.
template <class Walk>
void fillFromWalk(GapTable& table, std::vector<qint32>& counts, std::vector<qint32>& last, Walk&& walk, bool counted = false)
{
    if (!counted) {
        counts.assign(size_t(table.cells()), 0);
        walk([&](qint32, int cell) { ++counts[size_t(cell)]; });
    }
    if (std::all_of(counts.begin(), counts.end(), [](qint32 n) { return n == 0; }))
        return;
    GapTable::Filler filler = table.fill(counts);
    walk([&](qint32 index, int cell) {
        filler.put(cell, index - last[size_t(cell)]);
        last[size_t(cell)] = index;
    });
}

// Opens `sql`, reads its rows, yielding after each, fills `table` from them and closes it.
// place(rs) gives the current row's place in the count of gaps and where its wheel's cells start.
// The rows are read up to the first one that fails; the cells that one reaches before it fails
// are filled too, and the failure goes on to the caller. False when the statement cannot be
// opened; True, with nothing added, when it has no rows.
template <class Place>
bool fillFromStatement(cConnectionDB* cn, const QString& sql, bool pairs, GapTable& table, std::vector<qint32>& counts,
                       std::vector<qint32>& last, Place&& place)
{
    if (!cn)
        throw RtError::standard(RtError::ObjectNotSet);
    ado::RecordsetPtr rs;
    if (!cn->rsOpen(rs, sql))
        return false;
    if (!rs->EOF_()) {
        const auto cols = numberColumnsOf(*rs);
        // The cells the rows reach, row after row (44,055 cells at most), and each row's place
        // with the end of its cells.
        std::vector<quint16> cells;
        std::vector<std::pair<qint32, quint32>> rows;
        cells.reserve(size_t(rs->RecordCount()) * (pairs ? 10 : 5));
        rows.reserve(size_t(rs->RecordCount()));
        std::exception_ptr failure;
        try {
            for (; !rs->EOF_(); rs->MoveNext()) {
                const auto [index, base] = place(*rs);
                rows.emplace_back(index, quint32(cells.size()));
                forEachCell(pairs, [&](int k) { return rs->value(cols[size_t(k)]).toInt(); },
                            [&, base = base](int cell) {
                                cells.push_back(quint16(base + cell));
                                rows.back().second = quint32(cells.size());
                            });
                rt::yieldToEventLoop();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        fillFromWalk(table, counts, last, [&](auto&& give) {
            quint32 at = 0;
            for (const auto& [index, end] : rows)
                for (; at < end; ++at)
                    give(index, cells[at]);
        });
        if (failure)
            std::rethrow_exception(failure);
    }
    cn->rsClose(rs);
    return true;
}
} // namespace

// The archive of one period in the order of its date, as the loads read it. It is kept only when
// every row is one the loads handle without a failure: a wheel code that is a text, five whole
// numbers from 1 to 90 all different (or a Null among them: the row is no draw), a date written
// as a valid "YYYY-MM-DD" (so that equal dates are equal texts), at most one row of a wheel at a
// date, the rows in the order of their dates. Otherwise the loads run their own statements. The
// engine hands the values in place as it reads each row, and only what the loads need is kept.
struct cDistanze2::ArchiveRows {
    struct Row {
        qint32 run; // which run of equal dates; runs differ in their date
        quint8 wheel; // index in `wheels`
        std::array<quint8, 5> n;
    };
    QString period;
    ArchiveMark mark;
    bool usable = false;
    std::vector<Row> rows;
    QStringList wheels;            // the wheel codes met
    std::vector<std::vector<std::array<quint8, 5>>> wheelDraws; // the numbers of each wheel code's rows
    std::vector<std::array<qint32, 90>> numberCounts;            // the outings of each number per wheel code

    void read(ado::Connection& cn, const QString& dateCondition, bool bSortASC)
    {
        std::vector<std::string> codes; // the wheel codes as stored, each with its place in `wheels`
        std::vector<qsizetype> codeWheel;
        std::array<quint64, 4> runWheels{}; // wheel codes met in the current run, one bit each
        char runDate[10] = {};
        qint32 run = -1;
        size_t c = 0; // code of the last row
        // Keeps a row; false when it is one the loads would fail on.
        auto keep = [&](const ado::RowReader::Row& rs) {
            Row r;
            qint64 n[5];
            int at = 0;
            const ado::RowReader::Type type = rs.integers(1, 5, n, at);
            // The numbers before the first that is no Integer are checked first, as the loads
            // take them one by one.
            const int integers = type == ado::RowReader::Integer ? 5 : at - 1;
            for (int i = 0; i < integers; ++i) {
                if (n[i] < 1 || n[i] > 90)
                    return false;
                r.n[size_t(i)] = quint8(n[i]);
                for (int j = 0; j < i; ++j)
                    if (r.n[size_t(j)] == r.n[size_t(i)])
                        return false;
            }
            if (type == ado::RowReader::Null)
                return true; // no draw
            if (type != ado::RowReader::Integer)
                return false;
            std::string_view code, day;
            if (rs.text(0, code) != ado::RowReader::Text || rs.text(6, day) != ado::RowReader::Text)
                return false;
            // The reader takes only rows that an index gives in the order asked: a run of one date
            // ends for good where the next date begins.
            const bool sameRun = run >= 0 && sameDate(runDate, day);
            if (!sameRun && !rt::isStoredDate(day))
                return false;
            // The wheels of a date mostly come in the same order: the one after the last first.
            if (c + 1 < codes.size() && sameText(codes[c + 1], code))
                ++c;
            else if (c = size_t(std::find(codes.begin(), codes.end(), code) - codes.begin()); c == codes.size()) {
                // Codes that read as the same text are one wheel, as the loads compare texts.
                const QString text = QString::fromUtf8(code.data(), qsizetype(code.size()));
                qsizetype w = wheels.indexOf(text);
                if (w < 0) {
                    if (wheels.size() == 256)
                        return false;
                    w = wheels.size();
                    wheels << text;
                    wheelDraws.emplace_back();
                    numberCounts.emplace_back();
                }
                codes.emplace_back(code);
                codeWheel.push_back(w);
            }
            const qsizetype w = codeWheel[c];
            if (!sameRun) {
                std::memcpy(runDate, day.data(), sizeof runDate);
                ++run;
                runWheels = {};
            }
            quint64& bit = runWheels[size_t(w) / 64];
            if (bit & (quint64(1) << (w % 64)))
                return false;
            bit |= quint64(1) << (w % 64);
            r.run = run;
            r.wheel = quint8(w);
            wheelDraws[size_t(w)].push_back(r.n);
            for (const quint8 k : r.n)
                ++numberCounts[size_t(w)][k - 1];
            rows.push_back(r);
            return true;
        };
        bool refused = false;
        {
            ado::RowReader rs(cn, QStringLiteral("ruota,estr1,estr2,estr3,estr4,estr5,dtEstr"),
                              QStringLiteral("FROM storico") + (dateCondition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + dateCondition)
                                  + orderBy(bSortASC),
                              [&](const ado::RowReader::Row& row) { refused = refused || !keep(row); });
            while (rs.atRow() && !refused)
                rs.next();
        }
        // The statement is ended before the event loop runs: open, it would hold the database's
        // read lock, and another program's write would wait for it (the whole archive reads in
        // some tens of milliseconds). A write in the yield leaves the rows as they were.
        rt::yieldToEventLoop();
        usable = !refused && ArchiveMark::of(cn) == mark;
    }

    // Whether two wheel codes, texts of a few bytes, are equal, compared in place: a call for
    // each of a row's texts would cost a tenth of reading the row.
    static bool sameText(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // The same for a date, ten bytes.
    static bool sameDate(const char (&date)[10], std::string_view day)
    {
        if (day.size() != sizeof date)
            return false;
        quint64 a, b;
        quint16 c, d;
        std::memcpy(&a, date, 8);
        std::memcpy(&b, day.data(), 8);
        std::memcpy(&c, date + 8, 2);
        std::memcpy(&d, day.data() + 8, 2);
        return a == b && c == d;
    }
};

cDistanze2::~cDistanze2() = default;

std::shared_ptr<const cDistanze2::ArchiveRows> cDistanze2::archiveRows(const QString& dateCondition, bool bSortASC, bool mayRead)
{
    const ado::ConnectionPtr cn = m_connection ? m_connection->activeConnection() : nullptr;
    if (!cn || !cn->State())
        return nullptr;
    const QString period = dateCondition + orderBy(bSortASC);
    const bool kept = m_rows && m_rows->period == period;
    if (!kept && !mayRead)
        return nullptr;
    const ArchiveMark mark = ArchiveMark::of(*cn);
    if (kept && m_rows->mark == mark)
        return m_rows->usable ? m_rows : nullptr;
    if (!mayRead)
        return nullptr;
    // Unless told otherwise, the first wheel's load reads only its rows: an object may serve just
    // that one.
    const bool again = m_lastPeriod == period;
    m_lastPeriod = period;
    if (!again && !m_everyWheel)
        return nullptr;
    // The read and its load hold these rows: a load run in the read's yield may put others in
    // their place.
    const auto rows = std::make_shared<ArchiveRows>();
    rows->period = period;
    rows->mark = mark;
    m_rows = rows;
    try {
        rows->read(*cn, dateCondition, bSortASC);
    } catch (const std::exception&) {
        // The load's own statement runs instead and reports what fails.
        rows->usable = false;
    }
    if (!rows->usable) { // only the refusal is kept, for as long as the database stays as it is
        rows->rows = {};
        rows->wheelDraws = {};
        rows->numberCounts = {};
        return nullptr;
    }
    return rows;
}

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
        const QString dateCondition = sqlDateRange(QStringLiteral("dtEstr"), dtDa, dtA);
        const int cellsPerWheel = pairs ? kPairs : 90;

        const std::shared_ptr<const ArchiveRows> rows = aliases->isEmpty() ? nullptr : archiveRows(dateCondition, bSortASC, true);
        if (rows) {
            // The codes of the list (a code is an alias, as the statement compares it) and where
            // their wheels' cells start. Each wheel's rows are taken apart: no list of a wheel
            // depends on another wheel's rows.
            std::vector<qsizetype> codes;
            std::vector<int> baseOfCode(size_t(rows->wheels.size()), -1);
            for (const QString& alias : sRuoteAlias.split(u','))
                if (const qsizetype code = rows->wheels.indexOf(alias); code >= 0 && baseOfCode[size_t(code)] < 0) {
                    baseOfCode[size_t(code)] = (gRuoteIndex(alias) - 1) * cellsPerWheel;
                    codes.push_back(code);
                }
            if (!pairs) { // the counts of the numbers were taken in the read
                m_counts.assign(size_t(table.cells()), 0);
                for (const qsizetype code : codes)
                    for (int n = 0; n < 90; ++n)
                        m_counts[size_t(baseOfCode[size_t(code)] + n)] += rows->numberCounts[size_t(code)][size_t(n)];
            }
            fillFromWalk(table, m_counts, last, [&](auto&& give) {
                for (const qsizetype code : codes) {
                    const int base = baseOfCode[size_t(code)];
                    qint32 k = 0;
                    for (const std::array<quint8, 5>& five : rows->wheelDraws[size_t(code)]) {
                        forEachKeptCell(pairs, five, [&](int cell) { give(k, base + cell); });
                        ++k;
                    }
                }
            }, !pairs);
            return true;
        }

        const QString sql = statementOf(QStringLiteral("SELECT ruota,estr1,estr2,estr3,estr4,estr5 FROM storico"), dateCondition,
                                        sqlWheelCondition(QStringLiteral("ruota"), aliases->join(u',')), bSortASC);
        WheelLookup wheelOf;
        std::array<qint32, 12> counter{}; // rows of each wheel read so far
        int colRuota = -1;
        return fillFromStatement(m_connection.get(), sql, pairs, table, m_counts, last, [&](const ado::Recordset& rs) {
            if (colRuota < 0)
                colRuota = columnOf(rs, QStringLiteral("ruota"));
            const int w = wheelOf(rs.value(colRuota).toText());
            if (w < 1 || w > 11)
                throw RtError::standard(RtError::SubscriptOutOfRange);
            return std::pair{counter[size_t(w)]++, (w - 1) * cellsPerWheel};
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
        const QString dateCondition = sqlDateRange(QStringLiteral("dtEstr"), dtDa, dtA);
        std::vector<qint32> last(size_t(table.cells()), 0); // lives for this load only
        if (const std::shared_ptr<const ArchiveRows> rows = archiveRows(dateCondition, bSortASC, false)) {
            const qsizetype left = bEscludiRN ? rows->wheels.indexOf(QStringLiteral("RN")) : -1; // as ruota <> 'RN'
            if (!pairs) { // the counts of the numbers were taken in the read
                m_counts.assign(size_t(table.cells()), 0);
                for (qsizetype code = 0; code < rows->wheels.size(); ++code)
                    if (code != left)
                        for (int n = 0; n < 90; ++n)
                            m_counts[size_t(n)] += rows->numberCounts[size_t(code)][size_t(n)];
            }
            fillFromWalk(table, m_counts, last, [&](auto&& give) {
                qint32 d = 0; // draw dates met so far
                qint32 run = -1;
                for (const ArchiveRows::Row& r : rows->rows) {
                    if (r.wheel == left)
                        continue;
                    // The rows of a run share their date, and runs differ in their date.
                    if (r.run != run) {
                        run = r.run;
                        ++d;
                    }
                    forEachKeptCell(pairs, r.n, [&](int cell) { give(d - 1, cell); });
                }
            }, !pairs);
            return true;
        }

        const QString sql = statementOf(QStringLiteral("SELECT estr1,estr2,estr3,estr4,estr5,dtEstr FROM storico"), dateCondition,
                                        bEscludiRN ? QStringLiteral("(ruota <> 'RN')") : QString(), bSortASC);
        Variant previousDate{QString()};
        qint32 d = 0; // draw dates met so far
        int colDate = -1;
        return fillFromStatement(m_connection.get(), sql, pairs, table, m_counts, last, [&](const ado::Recordset& rs) {
            if (colDate < 0)
                colDate = columnOf(rs, QStringLiteral("dtEstr"));
            const Variant date = rs.value(colDate);
            if (date.isNull())
                throw RtError(94, QStringLiteral("Invalid use of Null"));
            if (!(date == previousDate)) {
                previousDate = date;
                ++d;
            }
            return std::pair{d - 1, 0};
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
