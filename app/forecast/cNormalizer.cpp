/*
 * Collects pairs of number series, works out statistics for each position and converts values to
 * the network's scale and back. Examples are added first, then NormalizeDataSeries builds the
 * statistics and the normalised copies, and only then do the conversions and getters have
 * something to read. Examples added later count at once but affect the statistics only after
 * another NormalizeDataSeries. The raw examples stay untouched, so normalising again never scales
 * a value twice. Method and activation type are read at each conversion, so changing them takes
 * effect without a new pass.
 */
#include "cNormalizer.h"
#include "VizuToolbox.h"

#include "runtime/Numbers.h"
#include "runtime/RtError.h"

#include <QStringList>
#include <cmath>

namespace {
[[noreturn]] void fail(long number) { throw RtError::standard(number); }

short checkedLength(size_t n)
{
    // Lengths are kept as short: 32,767 still passes, and 32,768 is refused instead of wrapping to
    // a negative count.
    if (n > 32767)
        fail(RtError::Overflow);
    return short(n);
}
} // namespace

cNormalizer::cNormalizer() { Reset(); }

// Also run by the constructor. On a reused object it returns the settings (method, separator,
// bounds, sorting, activation type) to their defaults along with the data, so they must be set
// again afterwards.
void cNormalizer::Reset()
{
    m_method = 1;
    m_inLen = m_tgLen = 0;
    m_count = 0;
    m_sep = QStringLiteral("#");
    m_examples.clear();
    m_normalised.clear();
    m_valMin = m_valMax = 0;
    m_sort = false;
    m_inStats = Stats{};
    m_tgStats = Stats{};
    m_actType = 1;
}

double cNormalizer::at(const std::vector<double>& v, int i)
{
    if (i < 0 || size_t(i) >= v.size())
        fail(RtError::SubscriptOutOfRange);
    return v[size_t(i)];
}

double cNormalizer::GetS1ValMin(int Index) const { return at(m_inStats.min, Index); }
double cNormalizer::GetS1ValMax(int Index) const { return at(m_inStats.max, Index); }

double cNormalizer::GetS2ValMin(int Index, bool bMinimized) const
{
    const double v = at(m_tgStats.min, Index);
    return bMinimized ? MinimizeInputDouble({v})[0] : v;
}

double cNormalizer::GetS2ValMax(int Index, bool bMinimized) const
{
    const double v = at(m_tgStats.max, Index);
    return bMinimized ? MinimizeInputDouble({v})[0] : v;
}

double cNormalizer::GetS2AVG(int Index) const { return at(m_tgStats.mean, Index); }
double cNormalizer::GetS2StdDev(int Index) const { return at(m_tgStats.dev, Index); }

QString cNormalizer::GetSerie1StringProc(int Index) const
{
    if (Index < 0 || size_t(Index) >= m_normalised.size())
        fail(RtError::SubscriptOutOfRange);
    return m_normalised[size_t(Index)].inText;
}

QString cNormalizer::GetSerie2StringProc(int Index) const
{
    if (Index < 0 || size_t(Index) >= m_normalised.size())
        fail(RtError::SubscriptOutOfRange);
    return m_normalised[size_t(Index)].tgText;
}

bool cNormalizer::AddSerieStringS1S2(const QString& S1S2)
{
    // An empty separator leaves the text whole, which then fails as having fewer than two parts.
    // Parts after the second are ignored.
    const QStringList parts = m_sep.isEmpty() ? QStringList{S1S2} : S1S2.split(m_sep);
    if (parts.size() < 2)
        fail(RtError::SubscriptOutOfRange);
    return AddSerieString(parts[0], parts[1]);
}

bool cNormalizer::AddSerieString(const QString& s1, const QString& s2)
{
    // Read everything before storing: a rejected example leaves no trace.
    Example e;
    e.in = vizu::textToNumbers(s1, m_sep);
    e.tg = vizu::textToNumbers(s2, m_sep);
    const short inLen = checkedLength(e.in.size());
    const short tgLen = checkedLength(e.tg.size());
    e.inText = s1;
    e.tgText = s2;
    if (m_sort) {
        vizu::sortAscending(e.in);
        vizu::sortAscending(e.tg);
        e.inText = vizu::numbersToText(e.in, m_sep);
        e.tgText = vizu::numbersToText(e.tg, m_sep);
    }
    // The first example that holds a value fixes both lengths. Later ones are stored whatever
    // their length: surplus values are ignored, while a shorter one makes NormalizeDataSeries fail
    // in columnStats.
    if (m_inLen == 0 && m_tgLen == 0) {
        m_inLen = inLen;
        m_tgLen = tgLen;
    }
    m_examples.push_back(std::move(e));
    ++m_count;
    return true;
}

void cNormalizer::columnStats(bool inputs, int length, Stats& st) const
{
    st = Stats{};
    std::vector<double> col;
    col.reserve(m_examples.size());
    for (int p = 0; p < length; ++p) {
        col.clear();
        for (const Example& e : m_examples)
            col.push_back(at(inputs ? e.in : e.tg, p));
        // Sorting puts the smallest value first and the largest last. The adjustment below comes
        // before the statistics and so shifts them too: 5, 5, 5 becomes 4, 5, 5, with mean 4.67
        // and deviation about 0.58.
        vizu::sortAscending(col);
        // A constant column is given a range of 1.
        if (col.front() == col.back())
            col.front() = col.back() - 1;
        st.dev.push_back(vizu::sampleDeviation(col));
        st.mean.push_back(vizu::mean(col));
        // Static bounds are copied here, so a later change of ValMin or ValMax reaches the min-max
        // method only after the next NormalizeDataSeries.
        st.min.push_back(staticBounds() ? m_valMin : col.front());
        st.max.push_back(staticBounds() ? m_valMax : col.back());
    }
}

bool cNormalizer::NormalizeDataSeries()
{
    if (m_examples.empty())
        fail(RtError::SubscriptOutOfRange);
    // Both sets are built aside, so a column that fails leaves the former statistics in place.
    // They must be stored before the loop below, because the conversions read the members.
    Stats in, tg;
    columnStats(true, m_inLen, in);
    columnStats(false, m_tgLen, tg);
    m_inStats = std::move(in);
    m_tgStats = std::move(tg);

    std::vector<Example> out(m_examples.size());
    for (size_t n = 0; n < m_examples.size(); ++n) {
        const Example& e = m_examples[n];
        Example& r = out[n];
        for (int p = 0; p < m_inLen; ++p) {
            // Unchecked indexing holds here because columnStats has already read this position of
            // every example through at().
            const double v = toNetwork(e.in[size_t(p)], p);
            r.in.push_back(v);
            r.inText += rt::numberText(v) + m_sep;
        }
        if (!r.inText.isEmpty())
            r.inText.chop(m_sep.size());
        for (int q = 0; q < m_tgLen; ++q) {
            const double v = fromTargets(e.tg[size_t(q)], q);
            r.tg.push_back(v);
            r.tgText += rt::numberText(v) + m_sep;
        }
        if (!r.tgText.isEmpty())
            r.tgText.chop(m_sep.size());
    }
    m_normalised = std::move(out);
    return true;
}

// Value x at input position p on the network's scale.
double cNormalizer::toNetwork(double x, int p) const
{
    return convert(x, p, m_inStats);
}

double cNormalizer::fromTargets(double x, int q) const
{
    return convert(x, q, m_tgStats);
}

double cNormalizer::convert(double x, int p, const Stats& st) const
{
    // Method 1 gives 0.5 at the mean and about 0.73 one deviation above it. Method 2 with a
    // largest value of 90 turns 45 into 0.5; under static bounds it divides by the current ValMax
    // and does not look at the statistics.
    switch (m_method) {
    case 1:
        return 1.0 / (1.0 + std::exp(-(x - at(st.mean, p)) / at(st.dev, p)));
    case 2: {
        const double d = staticBounds() ? m_valMax : at(st.max, p);
        if (d == 0)
            fail(RtError::DivisionByZero);
        return x / d;
    }
    case 3:
        return vizu::minimizeData(x, at(st.min, p), at(st.max, p), m_actType);
    default:
        return 0;
    }
}

double cNormalizer::fromNetwork(double v, int q) const
{
    const Stats& st = m_tgStats;
    if (q < 0 || size_t(q) >= st.mean.size())
        return 0; // no statistics for that position: the step is skipped
    switch (m_method) {
    case 1:
        // Outside (0, 1) the logarithm has no value and the mean alone remains.
        if (!(v > 0 && v < 1))
            return st.mean[size_t(q)];
        // Inverse of the logistic: 0.5 gives ln 1 = 0 and so the mean, 0.731 gives about 1 and so
        // the mean plus one deviation.
        return st.mean[size_t(q)] + st.dev[size_t(q)] * std::log(v / (1 - v));
    case 2:
        return v * (staticBounds() ? m_valMax : st.max[size_t(q)]);
    case 3:
        return vizu::maximizeData(v, st.min[size_t(q)], st.max[size_t(q)], m_actType);
    default:
        return 0;
    }
}

std::vector<double> cNormalizer::MinimizeInputDouble(const std::vector<double>& dInputs) const
{
    std::vector<double> out(dInputs.size());
    for (size_t i = 0; i < dInputs.size(); ++i)
        out[i] = toNetwork(dInputs[i], int(i));
    return out;
}

QString cNormalizer::MinimizeInputStr(const QString& sValues)
{
    std::vector<double> v = vizu::textToNumbers(sValues, m_sep);
    for (size_t i = 0; i < v.size(); ++i) {
        const int p = int(i);
        // With mean 40, minimum 10 and maximum 60, the text "50" becomes 10 / 50 = 0.2, whereas
        // MinimizeInputDouble gives 50 / 60 = 0.83 under dynamic bounds. For method 2 the two
        // forms are not interchangeable.
        if (m_method == 2) {
            // The text form scales the decimal method around the mean by the range.
            const double range = at(m_inStats.max, p) - at(m_inStats.min, p);
            if (range == 0)
                fail(RtError::DivisionByZero);
            v[i] = (v[i] - at(m_inStats.mean, p)) / range;
        } else {
            v[i] = toNetwork(v[i], p);
        }
    }
    return vizu::numbersToText(v, m_sep);
}

std::vector<double> cNormalizer::MaximizeOutputDouble(const std::vector<double>& dValues) const
{
    std::vector<double> out(dValues.size());
    for (size_t q = 0; q < dValues.size(); ++q)
        out[q] = fromNetwork(dValues[q], int(q));
    return out;
}

// Text form of MaximizeOutputDouble.
QString cNormalizer::MaximizeOutputStr(const QString& sValues)
{
    // An empty m_sep is replaced while the text is read, so the result is joined with the
    // replacement.
    return vizu::numbersToText(MaximizeOutputDouble(vizu::textToNumbers(sValues, m_sep)), m_sep);
}
