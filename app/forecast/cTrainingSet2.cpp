/*
 * Builds the input and target rows for training a network, either from the numbers drawn on chosen
 * wheels or from the gaps of chosen numbers. A connection must be set before any load. The draw
 * path reads one row per draw, then AddTrainingSet pairs each input with a later draw: training
 * type 0 uses separate pairs, any other type overlapping ones. The gap path forms its pairs
 * directly by index. Both end with '#'-joined rows in m_input and m_target and with the latest
 * input row, which has no target yet, in m_inputNums.
 */
#include "cTrainingSet2.h"
#include "connector/cConnectionDB.h"
#include "components/cDistanze2.h"
#include "components/cLotto.h"
#include "numeric/cAIFunctions.h"
#include "core/mFunctions.h"
#include "core/mPrecarica.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using mFunctions::Trap;

namespace {

qint32 wheelNumber(const QString& alias) { return rt::toInt32(rt::strictNumber(mPrecarica::gRuoteIndex(alias))); }

// The five position flags of a list such as "1,0,1,0,0"; positions without an item are 0.
std::array<qint16, 5> positionFlags(const QString& list, qint16& neurons)
{
    // Adds to `neurons` without clearing it, so the caller must set it to 0 first. Items past the
    // fifth are ignored.
    std::array<qint16, 5> flags{};
    const QStringList items = list.split(u',');
    for (int k = 0; k < 5 && k < items.size(); ++k) {
        flags[size_t(k)] = rt::toInt16(rt::strictNumber(items[k]));
        if (flags[size_t(k)] > 0)
            ++neurons;
    }
    return flags;
}

// Items read as numbers, sorted when asked, written back joined by "#".
QString numberRow(const cAIFunctions& ai, const QStringList& items, bool ascending)
{
    // Going through numbers makes the sort numeric: 9 comes before 10, which a sort of the texts
    // would reverse. Every comma in the result becomes "#", so the values need to be whole
    // numbers; a decimal comma would split one into two items.
    DynArray<double> values = ai.StrToDblArray(items.join(u','), QStringLiteral(","));
    if (ascending)
        ai.QuickSort1(values);
    return ai.ArrayToString(values, QStringLiteral(",")).replace(u',', u'#');
}

void dropLastHash(QString& row)
{
    if (row.endsWith(u'#'))
        row.chop(1);
}

} // namespace

cTrainingSet2::cTrainingSet2() { reset(); }

// Drops the connection as well, so every load returns false until a new one is set.
void cTrainingSet2::reset()
{
    m_input.clear();
    m_target.clear();
    m_inputNums.clear();
    m_inputNumsFilter.clear();
    m_inputNeurons = 0;
    m_targetNeurons = 0;
    m_trainingType = 0;
    m_dataDa.clear();
    m_dataA.clear();
    m_connection.reset();
    m_separator = QStringLiteral("#");
}

qint32 cTrainingSet2::drawsNeeded(qint32 qtTSet) const
{
    // Ten sets need 11 draws when pairs overlap and 20 when no draw is shared. The sum is done in
    // double so that a very large count reaches toInt32 intact instead of overflowing on the way.
    return m_trainingType != 0 ? rt::toInt32(double(qtTSet) + 1) : rt::toInt32(2.0 * qtTSet);
}

bool cTrainingSet2::LoadTrainingSetsByTSetsQt(qint32 qtTSet, const QString& sRuotaAlias, const QString& sPosInput,
                                              const QString& sPosTarget, qint16 kCombi, const QString& dtA,
                                              bool bOrderNumsByAsc)
{
    return Trap(QStringLiteral("cTrainingSet2.LoadTrainingSetsByTSetsQt()"), false, [&] {
        if (!m_connection)
            return false;
        QString dtDa;
        {
            cLotto lotto;
            lotto.setActiveConnection(m_connection);
            // Counts back from dtA to find the start date, after which the load works by dates
            // alone. Draws it skips because a wheel has no row are not made up for, so fewer than
            // qtTSet sets can result.
            dtDa = lotto.GetDataEstrazioneDaConta(drawsNeeded(qtTSet), Variant(dtA)).toText();
        }
        // With fewer draws than needed up to dtA the start date is empty: the load finds no draw
        // and fails, though the neuron counts are set as by any load past the connector check.
        return LoadTrainingSets(sRuotaAlias, sPosInput, sPosTarget, kCombi, dtDa, dtA, bOrderNumsByAsc);
    });
}

bool cTrainingSet2::LoadTrainingSets(const QString& sRuotaAlias, const QString& sPosInput, const QString& sPosTarget,
                                     qint16 kCombi, const QString& dtDa, const QString& dtA, bool bOrderNumsByAsc)
{
    if (!m_connection)
        return false;
    // Declared outside the try so that the handler can still close it.
    ado::RecordsetPtr rs;
    try {
        const cAIFunctions ai;
        cLotto lotto;
        lotto.setActiveConnection(m_connection);

        // positionFlags only adds, so the counts of an earlier load have to be cleared here. They
        // are members and keep their new values even if the load fails further on.
        m_inputNeurons = 0;
        m_targetNeurons = 0;
        const std::array<qint16, 5> inFlags = positionFlags(sPosInput, m_inputNeurons);
        const std::array<qint16, 5> tgFlags = positionFlags(sPosTarget, m_targetNeurons);

        bool allDraws = false;
        rs = lotto.LoadLottoEstr(QString(), kCombi, sRuotaAlias, Variant(dtDa), Variant(dtA), allDraws, false, true);
        const QStringList aliases = sRuotaAlias.split(u',');
        QStringList in, tg;
        if (rs) {
            if (rs->RecordCount() > 0) {
                std::vector<qint32> inputWheels;
                for (const QString& alias : aliases)
                    inputWheels.push_back(wheelNumber(alias));
                const qint32 targetWheel = wheelNumber(sRuotaAlias);
                // The period's dates are those of every wheel: a draw on which a chosen wheel
                // has no row (made before the wheel was drawn, or without it) gives no row.
                const auto holds = [](const cEstrazione& draw, qint32 w) { return !draw.GetNumeri(w).isEmpty(); };
                while (!rs->EOF_()) {
                    const cEstrazionePtr draw = lotto.GetEstrazioneDaData(rs->value(QStringLiteral("dtEstr")));
                    if (!draw)
                        throw RtError::standard(RtError::ObjectNotSet);
                    // Input and target rows are added together or not at all. The pairing relies
                    // on this: it rejects lists of different length and matches rows by index.
                    if (holds(*draw, targetWheel) &&
                        std::all_of(inputWheels.begin(), inputWheels.end(), [&](qint32 w) { return holds(*draw, w); })) {
                        QStringList inItems, tgItems;
                        // Items are ordered by position first and by wheel within it: wheels A and
                        // B with positions 1 and 3 give A1, B1, A3, B3, before any sorting. The
                        // target takes its numbers from targetWheel alone.
                        for (int k = 1; k <= 5; ++k) {
                            if (inFlags[size_t(k - 1)] == 1)
                                for (qint32 w : inputWheels)
                                    inItems << draw->GetNumero(w, k);
                            if (tgFlags[size_t(k - 1)] == 1)
                                tgItems << draw->GetNumero(targetWheel, k);
                        }
                        in << numberRow(ai, inItems, bOrderNumsByAsc);
                        tg << numberRow(ai, tgItems, bOrderNumsByAsc);
                    }
                    rt::yieldToEventLoop();
                    // Stands outside the test so that a skipped draw is passed as well; otherwise
                    // the loop would never end.
                    rs->MoveNext();
                }
            }
            m_connection->rsClose(rs);
        }
        // A pair takes two draws, so a single row is a failure. AddTrainingSet rewrites both lists
        // in place, and what is stored below are the pairs, no longer one row per draw.
        if (in.size() <= 1 || !AddTrainingSet(in, tg))
            return false;
        m_input = in;
        m_target = tg;
        m_dataDa = dtDa;
        m_dataA = dtA;
        return true;
    } catch (const std::exception&) {
        QString label = QStringLiteral("cTrainingSet2.LoadTrainingSets()");
        // The draw list is closed before the record is written.
        try {
            // An exception from the close itself is swallowed, so that the record is still written
            // and the caller still gets false.
            if (rs)
                m_connection->rsClose(rs);
        } catch (const std::exception&) {
        }
        mFunctions::LogError(label, false);
        return false;
    }
}

// Afterwards both lists have the same length and in[i] belongs to tg[i]. The lists passed in must
// hold one row per draw, in the same order.
bool cTrainingSet2::AddTrainingSet(QStringList& in, QStringList& tg)
{
    return Trap(QStringLiteral("cTrainingSet2.AddTrainingSet()"), false, [&] {
        return m_trainingType == 0 ? LoadTrainingSetOneToOne(in, tg) : LoadTrainingSetConsecutive(in, tg);
    });
}

// Draws 1-2, 3-4, ...: no draw serves twice. With an odd number of draws the newest serves
// only as the latest input row.
bool cTrainingSet2::LoadTrainingSetOneToOne(QStringList& in, QStringList& tg)
{
    return Trap(QStringLiteral("cTrainingSet2.LoadTrainingSetOneToOne()"), false, [&] {
        const qsizetype m = in.size();
        if (m < 2 || tg.size() != m)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        m_inputNums = in[m - 1];
        QStringList pin, ptg;
        // With five draws the pairs are (0, 1) and (2, 3), and draw 4 is left as the latest input.
        // With four the pairs are the same, and draw 3 is both the last target and the latest
        // input.
        for (qsizetype i = 0; i + 1 <= m - 1; i += 2) {
            pin << in[i];
            ptg << tg[i + 1];
        }
        in = pin;
        tg = ptg;
        return true;
    });
}

// Draws 1-2, 2-3, ...: every draw but the first is a target, every draw but the last an input.
bool cTrainingSet2::LoadTrainingSetConsecutive(QStringList& in, QStringList& tg)
{
    return Trap(QStringLiteral("cTrainingSet2.LoadTrainingSetConsecutive()"), false, [&] {
        const qsizetype m = in.size();
        if (m < 2 || tg.size() != m)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        // Must be read before removeLast, which takes this very row out of the inputs. Four draws
        // give three pairs: inputs 0, 1, 2 with targets 1, 2, 3.
        m_inputNums = in[m - 1];
        in.removeLast();
        tg.removeFirst();
        return true;
    });
}

bool cTrainingSet2::LoadTrainingSetsByTSetsQtDistance(qint32 qtTSet, const QString& sNumsToValidate,
                                                      const QString& sRuotaAlias, const QString& dtDa,
                                                      const QString& dtA, bool bOrderNumsByAsc)
{
    return Trap(QStringLiteral("cTrainingSet2.LoadTrainingSetsByTSetsQtDistance()"), false, [&] {
        if (!m_connection)
            return false;
        // Passes a number of draws, not of sets. Unlike the draw version, the period is not
        // derived from the count: both dates are used as given.
        return LoadTrainingSetsDist(drawsNeeded(qtTSet), sNumsToValidate, sRuotaAlias, dtDa, dtA, bOrderNumsByAsc);
    });
}

bool cTrainingSet2::LoadTrainingSetsDist(qint32 qtTSet, const QString& sNumsToValidate, const QString& sRuotaAlias,
                                         const QString& sDtDa, const QString& sDtA, bool)
{
    return Trap(QStringLiteral("cTrainingSet2.LoadTrainingSetsDist()"), false, [&] {
        if (!m_connection)
            return false;
        cDistanze2 gaps;
        gaps.setActiveConnection(m_connection);

        const QStringList items = sNumsToValidate.split(u',');
        // One neuron per listed number, on both sides. The counts are set before the numbers are
        // checked, so a rejected item leaves them changed.
        m_inputNeurons = rt::toInt16(double(items.size()));
        m_targetNeurons = m_inputNeurons;
        std::vector<qint32> numbers;
        for (const QString& item : items) {
            const double x = rt::strictNumber(item);
            if (x != std::floor(x) || x < 1 || x > 90)
                throw RtError(RtError::InvalidCall, QStringLiteral("'%1' is not a number from 1 to 90").arg(item));
            numbers.push_back(qint32(x));
        }

        if (!gaps.LoadDistanze1(sRuotaAlias, Variant(sDtDa), Variant(sDtA), false))
            throw RtError(RtError::ProviderError, QStringLiteral("The gaps of the period could not be read"));
        const qint32 wheel = wheelNumber(sRuotaAlias);

        // v runs from q + 1 down to 2; the rows are as many as the steps.
        const qint32 q = qtTSet;
        // For q = 4, type 0 gives 3 / 2 + 1 = 2 steps with v = 5 and 3, and w = 5 - 4 = 1. Any
        // other type gives 4 steps with v = 5, 4, 3, 2, and again w = 1. A q below 1 gives no
        // rows.
        const qint32 step = m_trainingType == 0 ? 2 : 1;
        const qint32 steps = q >= 1 ? (q - 1) / step + 1 : 0;
        const qint32 w = q + 1 - steps * step; // the first index below 2 that v reaches
        // Created at full length with empty strings, because each number appends its own item to
        // row k; the items of a row thus follow the order of `numbers`.
        QStringList in(steps), tg(steps);
        QString latest;
        for (qint32 x : numbers) {
            const cDistanze2::Distanze g = gaps.GetDistanzeSingleNumber(x, wheel);
            // Guards both ends: w can be negative when q is, and the gap list of a number may be
            // shorter than q + 1. An index out of reach adds no item to the row.
            const auto reaches = [&](qint32 i) { return i >= 0 && size_t(i) < g.size(); };
            qint32 k = 0;
            for (qint32 v = q + 1; v >= 2; v -= step, ++k) {
                // The input is the gap at v and its target the one at v - 1, so a lower index is
                // treated as the later draw. The gap at w, below the last v, therefore serves as
                // the latest input.
                if (reaches(v))
                    in[k] += QString::number(g[size_t(v)]) + u'#';
                if (reaches(v - 1))
                    tg[k] += QString::number(g[size_t(v - 1)]) + u'#';
            }
            if (reaches(w))
                latest += QString::number(g[size_t(w)]) + u'#';
        }
        for (QString& r : in)
            dropLastHash(r);
        for (QString& r : tg)
            dropLastHash(r);
        dropLastHash(latest);

        // Rows and dates are stored only once every number has been read, so a failure before this
        // point leaves those of the previous load in place.
        m_inputNums = latest;
        m_input = in;
        m_target = tg;
        m_dataDa = sDtDa;
        m_dataA = sDtA;
        return true;
    });
}
