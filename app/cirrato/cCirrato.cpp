/*
 * Compares, for one draw, the numbers that the chosen wheels drew at the same position. Each pair
 * of wheels gives one cell per position; the squared distances of a position are summed, and their
 * root, reduced below 90, is the figure a pair's own distance must equal to be a convergence. The
 * wheels and the date have to be set before Analize(), which builds the matrix and then marks it;
 * the getters read what it left. ReadPeriod() is optional and spares later analyses the archive
 * for the days it can answer. GetTrainingSet() works apart from the matrix.
 */
#include "cCirrato.h"
#include "connector/cConnectionDB.h"
#include "components/TessaroSql.h"
#include "components/cLotto.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/SqlText.h"
#include "runtime/Yield.h"

#include <QHash>
#include <cmath>
#include <cstdlib>

using mFunctions::Trap;
using mFunctions::TrapVoid;

namespace {

RtError outOfRange() { return RtError::standard(RtError::SubscriptOutOfRange); }

qint16 wheelNumber(const QString& alias) { return rt::toInt16(rt::strictNumber(mPrecarica::gRuoteIndex(alias))); }

// The number at a position as stored; 0 when the wheel has no row that day.
qint16 drawnNumber(const cEstrazione& draw, qint32 wheel, qint32 position)
{
    const QString text = draw.GetNumero(wheel, position);
    return text.isEmpty() ? qint16(0) : rt::toInt16(rt::strictNumber(text));
}

// A stored number as the draw of a date gives it to the analysis: Null is no number (0), a whole
// number is itself; anything else is left to the archive reads.
std::optional<qint16> storedNumber(const Variant& v)
{
    if (v.isNull())
        return qint16(0);
    // The range is tested before the cast, which would otherwise wrap: 40000 would come out as
    // -25536 and pass for a stored number.
    if (v.kind() != Variant::Kind::Int || v.toInt64() < -32768 || v.toInt64() > 32767)
        return std::nullopt;
    return qint16(v.toInt64());
}

} // namespace

// The draws of a period read in one statement, by day. A day keeps its numbers only when every
// row of it reads as the archive reads would (a known wheel once, whole numbers or Null, a
// contest number of 16 bits); otherwise the analysis of that day reads the archive and meets
// what it meets there.
struct cCirrato::Period {
    // `drawn` tells a wheel that has a row from one that has none, since both may hold only zeros
    // in `n`. Once `readAgain` is set it stays set, whatever the later rows of that day hold.
    struct Day {
        bool readAgain = false;
        std::array<bool, 11> drawn{};
        std::array<std::array<qint16, 5>, 11> n{}; // by wheel number - 1, 0 = no number
    };
    qint64 from = 0, to = 0; // Julian days, inclusive
    QHash<qint64, Day> days;

    // Takes the row into its day; false when the day must be read from the archive.
    static bool take(const ado::Recordset& rs, Day& day)
    {
        // The column numbers follow the SELECT list of ReadPeriod(): 0 is the date, 1 the wheel, 2
        // the contest number, 3 to 7 the five numbers. A change to that list has to be made here
        // too. The contest number is only tested, not kept.
        const Variant wheel = rs.value(1), contest = rs.value(2);
        if (!wheel.isText() || !storedNumber(contest))
            return false;
        int w = 0;
        try {
            w = tessaro::gRuoteIndex(wheel.toText());
        } catch (const std::exception&) {
            return false;
        }
        // A second row for the same wheel fails the day, because nothing here can tell which of
        // the two the archive read would use.
        if (w < 1 || w > 11 || day.drawn[size_t(w - 1)])
            return false;
        for (int p = 0; p < 5; ++p) {
            const std::optional<qint16> n = storedNumber(rs.value(3 + p));
            if (!n)
                return false;
            day.n[size_t(w - 1)][size_t(p)] = *n;
        }
        // Set only after all five numbers were read. A row that fails halfway may leave some
        // numbers in `n`, but the caller then flags the day and they are not used.
        day.drawn[size_t(w - 1)] = true;
        return true;
    }
    // True when the period answers for the date: `day` is its draw, or null when there is none.
    bool answers(const Variant& date, const Day*& day) const
    {
        // There are three outcomes: false sends the caller to the archive, true with a null `day`
        // means the period holds no draw of that date, and true with a pointer gives the numbers.
        // The pointer leads into `days`, so it is good only while this Period lives.
        const std::optional<qint64> d = rt::sqlDateDay(date);
        if (!d || *d < from || *d > to)
            return false;
        const auto it = days.constFind(*d);
        if (it == days.constEnd()) {
            day = nullptr;
            return true;
        }
        if (it->readAgain)
            return false;
        day = &*it;
        return true;
    }
};

cCirrato::cCirrato() { Class_Initialize(); }

cCirrato::~cCirrato()
{
    m_lotto.reset();
    m_toolbox.reset();
    m_dataEstrazione = QString();
}

void cCirrato::Class_Initialize()
{
    TrapVoid(QStringLiteral("cCirrato.Class_Initialize()"), [&] {
        m_lotto = std::make_shared<cLotto>();
        m_lotto->setActiveConnection(gConnection);
        m_toolbox = std::make_unique<cAIFunctions>();
        m_dataEstrazione = QString();
        m_ruote.clear();
        m_ruoteCount = 0;
        resetCirratoMatrix();
    });
}

// The -1 marks "not computed", as a computed figure is a root and so 0 or more. The list of
// convergences keeps its entries, but the count of 0 puts them out of reach of convergence().
void cCirrato::resetCirratoMatrix()
{
    TrapVoid(QStringLiteral("cCirrato.resetCirratoMatrix()"), [&] {
        m_diffEuclidea.fill(-1);
        m_dpm.fill(-1);
        m_matrix.clear();
        m_convergenzeCount = 0;
    });
}

void cCirrato::setRuote(const QString& sRuote)
{
    TrapVoid(QStringLiteral("cCirrato.Ruote()"), [&] {
        m_ruote = sRuote;
        m_ruoteCount = sRuote.isEmpty() ? qint16(0) : rt::toInt16(double(sRuote.split(u',').size()));
        // Five positions times the pairs of wheels: 3 wheels make 3 pairs and 15 cells. The matrix
        // of the last analysis is left as it is, so the getters still describe the earlier wheels
        // until Analize() runs again.
        m_cellCount = rt::toInt16(5 * m_toolbox->GetCombSemplici(m_ruoteCount, 2));
    });
}

// Both tests matter: after an analysis of a date without a draw the figures are 0, not -1, and
// only the empty matrix tells that there is nothing to show.
bool cCirrato::IsMatrixSet()
{
    return Trap(QStringLiteral("cCirrato.IsMatrixSet()"), false,
                [&] { return !m_matrix.empty() && m_diffEuclidea[0] != -1 && m_dpm[0] != -1; });
}

// Counts from 0. The bound is the count as well as the size of the list, because a reset lowers
// the count without emptying the list.
const CirratoCell& cCirrato::convergence(qint16 Index) const
{
    if (Index < 0 || Index >= m_convergenzeCount || size_t(Index) >= m_convergenze.size())
        throw outOfRange();
    return m_convergenze[size_t(Index)];
}

qint16 cCirrato::GetConvNumColPos(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvNumColPos()"), qint16(0),
                [&] { return IsMatrixSet() ? convergence(Index).NumColPos : qint16(0); });
}

QString cCirrato::GetConvRuota1Str(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvRuota1Str()"), QString(),
                [&] { return IsMatrixSet() ? convergence(Index).Ruota1Str : QString(); });
}

QString cCirrato::GetConvRuota2Str(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvRuota2Str()"), QString(),
                [&] { return IsMatrixSet() ? convergence(Index).Ruota2Str : QString(); });
}

qint16 cCirrato::GetConvRuota1(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvRuota1()"), qint16(0),
                [&] { return IsMatrixSet() ? convergence(Index).Ruota1 : qint16(0); });
}

qint16 cCirrato::GetConvRuota2(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvRuota2()"), qint16(0),
                [&] { return IsMatrixSet() ? convergence(Index).Ruota2 : qint16(0); });
}

qint16 cCirrato::GetConvN1(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvN1()"), qint16(0),
                [&] { return IsMatrixSet() ? convergence(Index).N1 : qint16(0); });
}

qint16 cCirrato::GetConvN2(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvN2()"), qint16(0),
                [&] { return IsMatrixSet() ? convergence(Index).N2 : qint16(0); });
}

qint16 cCirrato::GetConvDistR1R2(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetConvDistR1R2()"), qint16(0),
                [&] { return IsMatrixSet() ? convergence(Index).DistR1R2 : qint16(0); });
}

qint32 cCirrato::ConvergenzeCount()
{
    return Trap(QStringLiteral("cCirrato.ConvergenzeCount()"), qint32(0),
                [&] { return IsMatrixSet() ? qint32(m_convergenzeCount) : 0; });
}

// `Index` is the position counted from 0 (0 to 4), unlike the column of GetCirratoValues(), which
// counts from 1.
qint32 cCirrato::GetDiffEuclidea(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetDiffEuclidea()"), qint32(0), [&] {
        if (!IsMatrixSet())
            return 0;
        if (Index < 0 || Index > 4)
            throw outOfRange();
        return m_diffEuclidea[size_t(Index)];
    });
}

qint32 cCirrato::GetDPMfuori90(qint16 Index)
{
    return Trap(QStringLiteral("cCirrato.GetDPMfuori90()"), qint32(0), [&] {
        if (!IsMatrixSet())
            return 0;
        if (Index < 0 || Index > 4)
            throw outOfRange();
        return m_dpm[size_t(Index)];
    });
}

// Taken from the matrix and not from the current wheels, so it fits the analysis shown even when
// setRuote() was called since.
qint32 cCirrato::RowsCount()
{
    return Trap(QStringLiteral("cCirrato.RowsCount()"), qint32(0),
                [&] { return IsMatrixSet() ? qint32(m_matrix.size() / 5) : 0; });
}

qint32 cCirrato::ColumnsCount()
{
    return Trap(QStringLiteral("cCirrato.ColumnsCount()"), qint32(0), [&] { return IsMatrixSet() ? 5 : 0; });
}

// Row and column count from 1: the row is the pair of wheels, the column the position. The cells
// lie position by position, so with 3 pairs row 2 of column 3 is cell 3 * 2 + 2 - 1 = 7. Part 1 of
// a cell is text, parts 2 to 5 are numbers, and any other part gives an empty value.
Variant cCirrato::GetCirratoValues(qint32 lRow, qint32 lCol, qint16 elPosInRow)
{
    return Trap(QStringLiteral("cCirrato.GetCirratoValues()"), Variant(), [&]() -> Variant {
        if (!IsMatrixSet())
            return {};
        const qint64 i = qint64(RowsCount()) * (lCol - 1) + lRow - 1;
        if (i < 0 || i >= qint64(m_matrix.size()))
            throw outOfRange();
        const CirratoCell& c = m_matrix[size_t(i)];
        switch (elPosInRow) {
        case 1:
            return c.Ruota1Str + u'-' + c.Ruota2Str;
        case 2:
            return int(c.N1);
        case 3:
            return int(c.N2);
        case 4:
            return int(c.DistR1R2);
        case 5:
            return int(c.ConvMark);
        default:
            return {};
        }
    });
}

void cCirrato::Analize()
{
    TrapVoid(QStringLiteral("cCirrato.Analize()"), [&] {
        // The search for convergences runs only on a newly built matrix; running it twice on the
        // same one would raise the marks again.
        if (CreaMatriceCirrato())
            trovaConvergenze();
    });
}

void cCirrato::ReadPeriod(const Variant& DataDa, const Variant& DataA)
{
    // The old period goes first, so each early return below leaves none, and the analyses then
    // read the archive day by day.
    m_period.reset();
    const std::optional<qint64> from = rt::sqlDateDay(DataDa), to = rt::sqlDateDay(DataA);
    const ado::ConnectionPtr cn = gConnection ? gConnection->activeConnection() : nullptr;
    if (!from || !to || !cn || !cn->State())
        return;
    // Filled aside and handed over only when complete: the event loop runs during the loop below,
    // and an analysis started from there must not take a day still unread for a day without a
    // draw.
    auto period = std::make_unique<Period>();
    period->from = *from;
    period->to = *to;
    try {
        ado::Recordset rs;
        rs.setCursorLocation(3);
        // The dates as stored ("+dtEstr" is read as it is, never as a date), so that only the
        // stored form counts: any other never equals the date an analysis asks for.
        rs.Open(QStringLiteral("SELECT +dtEstr,ruota,concorsoNumero,estr1,estr2,estr3,estr4,estr5 FROM storico WHERE dtEstr>='%1' AND dtEstr<='%2'")
                    .arg(QDate::fromJulianDay(*from).toString(Qt::ISODate), QDate::fromJulianDay(*to).toString(Qt::ISODate)),
                *cn);
        // Every row is read before the event loop runs: a statement left open would hold the
        // database's read lock, and another program's write would wait for it.
        rs.RecordCount();
        for (quint32 read = 1; !rs.EOF_(); rs.MoveNext(), ++read) {
            if (read % 256 == 0)
                rt::yieldToEventLoop();
            const std::optional<QDate> date = rt::storedDate(rs.value(0));
            if (!date)
                continue;
            // The first row of a day creates its entry, so a date with no entry is a date with no
            // usable row. The reference is taken after the yield and nothing is inserted while it
            // is in use, which could move the entries.
            Period::Day& day = period->days[date->toJulianDay()];
            if (!day.readAgain && !Period::take(rs, day))
                day.readAgain = true;
        }
    } catch (const std::exception&) {
        return; // the analyses read the archive
    }
    m_period = std::move(period);
}

bool cCirrato::CreaMatriceCirrato()
{
    return Trap(QStringLiteral("cCirrato.CreaMatriceCirrato()"), false, [&] {
        const Period::Day* day = nullptr;
        cEstrazionePtr draw;
        ado::RecordsetPtr rs;
        // When the period cannot answer, `day` stays null and the archive supplies `draw`; at most
        // one of the two is set. With neither, the date has no draw, and the method still succeeds
        // with an empty matrix.
        if (!m_period || !m_period->answers(m_dataEstrazione, day)) {
            bool allDraws = false;
            rs = m_lotto->LoadLottoEstr(QString(), 0, m_ruote, m_dataEstrazione, m_dataEstrazione, allDraws,
                                        m_ruote.isEmpty(), true);
            if (!rs)
                return false;
            if (!rs->EOF_())
                draw = m_lotto->GetEstrazioneDaData(rs->value(QStringLiteral("dtEstr")));
        }
        // All results are gathered in locals and stored together at the end, so a failure on the
        // way leaves the previous analysis whole.
        std::array<qint32, 5> diff{}, dpm{};
        std::array<qint16, 5> withNumber{};
        std::vector<CirratoCell> cells;
        if (draw || day) {
            if (m_cellCount < 1)
                throw outOfRange(); // fewer than two wheels: no pair to analyse
            const QStringList aliases = m_ruote.split(u',');
            const qsizetype n = aliases.size();
            std::vector<qint16> wheels(size_t(n), 0);
            for (qsizetype j = 0; j < n; ++j)
                wheels[size_t(j)] = wheelNumber(aliases[j]);
            // The number of each chosen wheel at each position.
            std::vector<std::array<qint16, 5>> drawn(static_cast<size_t>(n));
            for (qsizetype j = 0; j < n; ++j)
                for (qint32 p = 1; p <= 5; ++p) {
                    const qint16 w = wheels[size_t(j)];
                    // The period's table has just 11 wheels, so the number is checked before it
                    // serves as an index.
                    if (day && (w < 1 || w > 11))
                        throw outOfRange();
                    drawn[size_t(j)][size_t(p - 1)] = day ? day->n[size_t(w - 1)][size_t(p - 1)] : drawnNumber(*draw, w, p);
                }
            cells.resize(size_t(m_cellCount));
            size_t i = 0;
            for (qint32 p = 1; p <= 5; ++p) {
                qint64 S = 0;
                for (qsizetype j = 0; j < n; ++j)
                    withNumber[size_t(p - 1)] += drawn[size_t(j)][size_t(p - 1)] != 0;
                // Pairs come in the order of the chosen wheels: for A, B, C they are A-B, A-C,
                // B-C. The order is the same at every position, which is what makes a row of the
                // matrix one pair across its five columns.
                for (qsizetype j = 0; j + 1 < n; ++j) {
                    const qint16 N1 = drawn[size_t(j)][size_t(p - 1)];
                    for (qsizetype k = j + 1; k < n; ++k) {
                        const qint16 N2 = drawn[size_t(k)][size_t(p - 1)];
                        CirratoCell& c = cells.at(i);
                        c.Ruota1 = wheels[size_t(j)];
                        c.Ruota2 = wheels[size_t(k)];
                        c.Ruota1Str = aliases[j];
                        c.Ruota2Str = aliases[k];
                        c.N1 = N1;
                        c.N2 = N2;
                        // A pair with a missing number still takes its cell, to keep the index
                        // arithmetic right, but adds nothing to the sum.
                        if (N1 != 0 && N2 != 0) {
                            c.DistR1R2 = qint16(std::abs(N1 - N2));
                            S += qint64(N1 - N2) * (N1 - N2);
                        }
                        ++i;
                    }
                }
                // The square root of a whole number is never halfway between two.
                const qint32 E = rt::toInt32(std::sqrt(double(S)));
                diff[size_t(p - 1)] = E;
                // The integer division drops whole nineties. The numbers 10, 50 and 90 have
                // distances 40, 80 and 40, so S is 9600, E is 98 and the reduced figure 8.
                dpm[size_t(p - 1)] = E - 90 * (E / 90);
            }
        }
        if (rs)
            gConnection->rsClose(rs);
        m_diffEuclidea = diff;
        m_dpm = dpm;
        m_wheelsWithNumber = withNumber;
        m_matrix = std::move(cells);
        return true;
    });
}

bool cCirrato::trovaConvergenze()
{
    return Trap(QStringLiteral("cCirrato.trovaConvergenze()"), false, [&] {
        m_convergenze.clear();
        const size_t pairs = m_matrix.size() / 5;
        for (size_t i = 0; i < m_matrix.size(); ++i) {
            CirratoCell& c = m_matrix[i];
            // The position follows from the index: with 3 pairs, cell 7 gives 7 / 3 + 1 = 3. An
            // empty matrix makes `pairs` 0, but then the loop does not run and nothing is divided.
            const qint16 p = qint16(i / pairs + 1);
            // With only two numbers the root is simply their distance, and below 90 the pair would
            // match every time; hence at least three wheels with a number. For 10, 11 and 12, S is
            // 1 + 4 + 1 = 6 and E is 2, so the pair 10 and 12 converges.
            if (c.N1 != 0 && c.N2 != 0 && m_wheelsWithNumber[size_t(p - 1)] >= 3 && c.DistR1R2 == m_dpm[size_t(p - 1)]) {
                ++c.ConvMark;
                c.NumColPos = p;
                // Copied after the mark and the position are set, so the list entry carries both.
                m_convergenze.push_back(c);
            }
        }
        m_convergenzeCount = rt::toInt16(double(m_convergenze.size()));
        return !m_convergenze.empty();
    });
}

// Each sample joins two successive usable draws: the input is the earlier pair and its distance,
// the target the crossed distances to the later pair. From 10 and 50 followed by 20 and 80 come
// "10#50#40" and "70#30". Returns the number of samples, one fewer than the usable draws.
qint32 cCirrato::GetTrainingSet(const Variant& DataDa, const Variant& DataA, qint32 idRuota1, qint32 idRuota2,
                                qint32 iPosEstratto, QStringList& sIN, QStringList& sTG)
{
    return Trap(QStringLiteral("cCirrato.GetTrainingSet()"), qint32(0), [&] {
        bool allDraws = false;
        ado::RecordsetPtr rs = m_lotto->LoadLottoEstr(QString(), 0, m_ruote, DataDa, DataA, allDraws, false, true);
        if (!rs)
            throw RtError(RtError::ProviderError, QStringLiteral("The draw dates of the period could not be read"));
        if (rs->RecordCount() < 1) {
            gConnection->rsClose(rs);
            throw RtError(RtError::SubscriptOutOfRange, QStringLiteral("The period holds no draw"));
        }
        // The dates are copied out and the recordset closed before the loop below, which reads
        // each draw and lets the event loop run.
        QList<Variant> dates;
        while (!rs->EOF_()) {
            dates << rs->value(QStringLiteral("dtEstr"));
            rs->MoveNext();
        }
        gConnection->rsClose(rs);

        // The numbers of the two wheels on one draw; none when either wheel has no number.
        struct Pair {
            qint16 a, b;
        };
        const auto pairOf = [&](const Variant& date) -> std::optional<Pair> {
            const cEstrazionePtr draw = m_lotto->GetEstrazioneDaData(date);
            if (!draw)
                return std::nullopt;
            const qint16 a = drawnNumber(*draw, idRuota1, iPosEstratto);
            const qint16 b = drawnNumber(*draw, idRuota2, iPosEstratto);
            if (a == 0 || b == 0)
                return std::nullopt;
            return Pair{a, b};
        };
        QStringList in, tg;
        std::optional<Pair> now;
        for (const Variant& date : dates) {
            const std::optional<Pair> next = pairOf(date);
            // `now` is kept when a draw lacks a number, so the next sample spans the gap.
            if (!next)
                continue;
            if (now) {
                const qint32 a = now->a, b = now->b, c = next->a, d = next->b;
                in << QStringLiteral("%1#%2#%3").arg(a).arg(b).arg(std::abs(a - b));
                tg << QStringLiteral("%1#%2").arg(std::abs(a - d)).arg(std::abs(b - c));
                rt::yieldToEventLoop();
            }
            now = next;
        }
        // With fewer than two usable draws the caller's lists keep what they held, and the result
        // is 0.
        if (!in.isEmpty()) {
            sIN = in;
            sTG = tg;
        }
        return qint32(in.size());
    });
}
