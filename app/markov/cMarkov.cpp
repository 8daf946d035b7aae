/*
 * Builds a Markov transition table from a series of symbols and answers questions about it: pair
 * probabilities, walks along the chain, a printed table and a numeric forecast. Setting the series
 * runs CreateMatrix at once, which fills the matrix, the symbol-to-row map and the occurrence
 * counts that the later calls read. A row is the state left, a column the state entered, and
 * probabilities are percentages from 0 to 100. Settings used by the build, such as the separator,
 * must therefore be in place before the series is set. The random source is shared by the whole
 * program, not held per chain.
 */
#include "cMarkov.h"
#include "numeric/UniformRandom.h"
#include "core/mFunctions.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"

#include <cmath>

using mFunctions::Trap;
using mFunctions::TrapVoid;

namespace {

// A function-local static, so it exists before its first use whatever the order of static
// initialisation.
std::function<double()>& randomSource()
{
    static std::function<double()> source;
    return source;
}

// An empty source means the program's own generator.
double uniform()
{
    const auto& source = randomSource();
    return source ? source() : double(UniformRandom::next());
}

// A value as it comes back from its 15-significant-digit text.
double round15(double v) { return QString::number(v, 'g', 15).toDouble(); }

// Empty text gives no symbols, where QString::split would give one empty symbol. Without a
// separator the whole text is one symbol. Empty parts are kept, so "a##b" gives three symbols and
// the positions in the series stay true.
QStringList splitSymbols(const QString& text, const QString& sep)
{
    if (text.isEmpty())
        return {};
    if (sep.isEmpty())
        return {text};
    return text.split(sep, Qt::KeepEmptyParts);
}

// Raised by the build when two states fold to the same occurrence key.
RtError keyExists()
{
    return RtError(457, QStringLiteral("This key is already associated with an element of this collection"));
}

} // namespace

// Replaces the source for every chain in the program; an empty function brings back UniformRandom.
void cMarkov::setRandomSource(std::function<double()> source) { randomSource() = std::move(source); }

cMarkov::cMarkov() { Reset(); }

// Returns the object to its unbuilt state, with a one-step forecast and no whole-number mode. A
// separator already set survives; "#" is filled in only when there is none, which is how the
// constructor gets its default.
void cMarkov::Reset()
{
    m_objArray.reset();
    m_objString.clear();
    m_forecast.reset();
    m_stepForecast = 1;
    if (m_sep.isEmpty())
        m_sep = QStringLiteral("#");
    m_matrix.reset();
    m_occurrences.reset();
    m_stateIndex.clear();
    m_intValues = false;
    m_avgActive = 0;
    m_avgTotal = 0;
}

// Rebuilds at once, but an array set earlier still takes precedence in series() until Reset clears
// it.
void cMarkov::setObjString(const QString& sVal)
{
    m_objString = sVal;
    CreateMatrix();
}

void cMarkov::setObjStringArray(const QStringList& sVal)
{
    m_objArray = sVal;
    CreateMatrix();
}

// An array counts as a series even when it is empty, unlike an empty string.
bool cMarkov::hasSeries() const { return !m_objString.isEmpty() || m_objArray.has_value(); }

QStringList cMarkov::series() const { return m_objArray ? *m_objArray : splitSymbols(m_objString, m_sep); }

// Throws only before the first build or after Reset: a build that fails midway leaves a matrix
// object behind, possibly without cells.
const cMatrix& cMarkov::matrix() const
{
    if (!m_matrix)
        throw RtError::standard(RtError::ObjectNotSet);
    return *m_matrix;
}

// Looks the name up without regard to case, whereas GetObjIndexByName needs the exact spelling. An
// unknown name counts 0.
qint32 cMarkov::OccurenceCount(const QString& ObjName) const
{
    if (!m_occurrences)
        return 0;
    return m_occurrences->value(ObjName.toCaseFolded(), 0);
}

// The build. States are found through a map from symbol to row, so the series is read once
// for the states and once for the transitions.
void cMarkov::CreateMatrix()
{
    TrapVoid(QStringLiteral("cMarkov.CreateMatrix()"), [&] {
        // The results of the previous build go first, so a failure below cannot leave old states
        // beside a new matrix.
        m_matrix = std::make_shared<cMatrix>();
        m_occurrences.emplace();
        m_stateIndex.clear();
        const QStringList symbols = series();
        if (symbols.isEmpty())
            throw RtError::standard(RtError::SubscriptOutOfRange); // nothing to take states from

        // States are numbered in order of first appearance, and that number is both row and
        // column. For a#b#a#a the states are a, b; seq is 0, 1, 0, 0 and occ is 3, 1.
        QHash<QString, qint32> index;
        QStringList states;
        std::vector<qint32> seq(size_t(symbols.size()));
        std::vector<qint32> occ;
        for (qsizetype i = 0; i < symbols.size(); ++i) {
            auto it = index.constFind(symbols[i]);
            if (it == index.constEnd()) {
                it = index.insert(symbols[i], qint32(states.size()));
                states << symbols[i];
                occ.push_back(0);
            }
            seq[size_t(i)] = *it;
            ++occ[size_t(*it)];
        }
        const qint32 S = qint32(states.size());
        // The map above tells "A" from "a", but the occurrence keys are case-folded. A series
        // holding both spellings stops here, before the matrix gets its size.
        for (qint32 s = 0; s < S; ++s) {
            const QString key = states[s].toCaseFolded();
            if (m_occurrences->contains(key))
                throw keyExists();
            m_occurrences->insert(key, occ[size_t(s)]);
        }

        m_matrix->SetMatrix(S, S);
        if (m_matrix->Rows() != S || S < 1)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        m_matrix->setElementSeparator(m_sep);
        for (qint32 r = 0; r < S; ++r)
            for (qint32 c = 0; c < S; ++c) {
                cObject& cell = *m_matrix->at(r, c);
                cell.setName(states[r]);
                cell.setRowName(states[r]);
                cell.setColName(states[c]);
                cell.setConnectedTo(states[c]);
                cell.setStateCount(0);
            }
        // Published only once the cells are named; after an earlier failure the map stays empty
        // and each name lookup gives -1.
        m_stateIndex = index;

        // The S by S counts lie flat, row after row. The last symbol has no follower, so it adds
        // to no total: a#b#a#a gives a the total 2 (one a, one b) and b the total 1.
        std::vector<qint32> count(size_t(S) * size_t(S), 0), total(size_t(S), 0);
        for (size_t i = 0; i + 1 < seq.size(); ++i) {
            ++total[size_t(seq[i])];
            ++count[size_t(seq[i]) * size_t(S) + size_t(seq[i + 1])];
        }
        double activeSum = 0, totalSum = 0;
        qint64 activeCount = 0, totalCount = 0;
        for (qint32 r = 0; r < S; ++r) {
            const qint32 T = total[size_t(r)];
            for (qint32 c = 0; c < S; ++c) {
                const qint32 n = count[size_t(r) * size_t(S) + size_t(c)];
                cObject& cell = *m_matrix->at(r, c);
                cell.setStateCount(n);
                // A state seen only as the last symbol has no transitions: its row gets no
                // probability, avoids a division by zero and stays out of both averages.
                if (T <= 0)
                    continue;
                // Each row shares out 100 per cent. With a#b#a#a, row a holds 50 and 50, row b
                // holds 100 and 0: the active average is 200 / 3, the total average 200 / 4 = 50.
                const double P = round15(double(n) / double(T) * 100.0);
                cell.setProbability(P);
                if (P > 0) {
                    activeSum += P;
                    ++activeCount;
                }
                totalSum += P;
                ++totalCount;
            }
        }
        m_avgActive = activeCount ? activeSum / double(activeCount) : 0;
        m_avgTotal = totalCount ? totalSum / double(totalCount) : 0;
    });
}

// Gives the row, which is also the column, of an exactly spelled symbol, or -1 when it is unknown.
qint32 cMarkov::GetObjIndexByName(const QString& sObjName)
{
    return Trap(QStringLiteral("cMarkov.GetObjIndexByName()"), qint32(-1), [&] {
        const qint32 rows = matrix().Rows();
        const qint32 r = m_stateIndex.value(sObjName, -1);
        return r < rows ? r : qint32(-1);
    });
}

// The first name is the state left, the second the state entered. The result -1 means an unknown
// name, while 0 means two known states that never followed each other; GetProbSerieObjects relies
// on that difference.
double cMarkov::GetProbConnectionObj(const QString& ObjRowName, const QString& objColName)
{
    return Trap(QStringLiteral("cMarkov.GetProbConnectionObj()"), 0.0, [&] {
        const qint32 c = GetObjIndexByName(objColName);
        const qint32 r = GetObjIndexByName(ObjRowName);
        if (c == -1 || r == -1)
            return -1.0;
        const cObjectPtr cell = matrix().Item(r, c);
        if (!cell)
            throw RtError::standard(RtError::ObjectNotSet);
        return cell->Probability();
    });
}

double cMarkov::GetProbSerieObjects(const QString& objSerie, qint32& lErr, QString& sErrNote)
{
    return GetProbSerieObjects(splitSymbols(objSerie, m_sep), lErr, sErrNote);
}

// Averages the probabilities of neighbouring pairs and stops at the first pair that has none,
// returning the average so far. lErr becomes -2 for a pair never seen, with the pair in sErrNote,
// and -1 for an unknown symbol. It is not touched on success, so the caller sets it beforehand.
// After a#b#a#a, the sequence a#b#b returns 50 with -2 and "b-b".
double cMarkov::GetProbSerieObjects(const QStringList& seq, qint32& lErr, QString& sErrNote)
{
    return Trap(QStringLiteral("cMarkov.GetProbSerieObjects()"), 0.0, [&] {
        if (seq.size() < 2)
            return 0.0;
        double sum = 0;
        qint32 counted = 0;
        for (qsizetype i = 0; i + 1 < seq.size(); ++i) {
            const double P = GetProbConnectionObj(seq[i], seq[i + 1]);
            if (P > 0) {
                sum += P;
                ++counted;
            } else if (P == 0) {
                lErr = -2;
                sErrNote = seq[i] + u'-' + seq[i + 1];
                break;
            } else {
                lErr = -1;
                break;
            }
        }
        return counted ? sum / counted : 0.0;
    });
}

// Collects the possible successors of a state in column order, that is by first appearance in the
// series, not by probability. GetMarkovChain2 depends on this order.
QList<cObjectPtr> cMarkov::GetMarkovChain(const QString& objStart)
{
    return Trap(QStringLiteral("cMarkov.GetMarkovChain()"), QList<cObjectPtr>(), [&] {
        const cMatrix& m = matrix();
        const qint32 r = GetObjIndexByName(objStart);
        QList<cObjectPtr> out;
        for (qint32 c = 0; c < m.Cols(); ++c) {
            const cObjectPtr cell = m.Item(r, c);
            if (!cell)
                throw RtError::standard(RtError::ObjectNotSet);
            if (cell->Probability() > 0)
                out << cell;
        }
        return out;
    });
}

// The pair "last element, candidate" as whole symbols: a symbol never matches inside a
// longer one.
bool cMarkov::vrfChainDuplicate(const QStringList& chain, const QString& candidate, qint32 patternLength)
{
    // Tests whether the last patternLength - 1 elements followed by the candidate already occur in
    // the chain. With length 2, chain b#a#b and candidate a, "#b#a#" is found in "#b#a#b#".
    // Shorter chains than patternLength + 1 are never duplicates.
    return Trap(QStringLiteral("cMarkov.vrfChainDuplicate()"), false, [&] {
        if (patternLength < 1 || chain.size() < patternLength + 1)
            return false;
        QString pattern = m_sep;
        for (qsizetype i = chain.size() - (patternLength - 1); i < chain.size(); ++i)
            pattern += chain[i] + m_sep;
        pattern += candidate + m_sep;
        const QString text = m_sep + chain.join(m_sep) + m_sep;
        return text.contains(pattern);
    });
}

// Walks from state to state until there is no successor or a pair would repeat; as the pairs are
// finite in number, the walk ends. The start itself is not in the result. After a#b#a#a, starting
// at a without random choice gives b, a, b; the next a would repeat the pair b-a, so the last b is
// dropped and "b#a" remains.
QString cMarkov::GetMarkovChain2(const QString& objStart, bool bNodeRND)
{
    return Trap(QStringLiteral("cMarkov.GetMarkovChain2()"), QString(), [&] {
        QString current = objStart;
        QStringList chain;
        for (;;) {
            const QList<cObjectPtr> next = GetMarkovChain(current);
            if (next.isEmpty())
                break;
            const qint32 U = qint32(next.size()) - 1;
            // Without random choice the successor in the highest column is taken, not the
            // likeliest one.
            qint32 k = U;
            // Successors are drawn with equal chances, whatever their probabilities. With three of
            // them U is 2, and 0.5 picks floor(1.5) = 1; the min keeps a source that returns 1.0
            // inside the list.
            if (U > 0 && bNodeRND)
                k = std::min(U, qint32(std::floor(uniform() * double(U + 1))));
            const QString candidate = next[k]->colName();
            if (vrfChainDuplicate(chain, candidate, 2)) {
                chain.removeLast();
                break;
            }
            chain << candidate;
            current = candidate;
        }
        return chain.join(m_sep);
    });
}

// Returns the last symbols of the series, as many as the matrix has columns; they are the starting
// values of Forecast. For a#b#a#a with two states, last is 3 and first is 2, giving "a#a". The
// argument has no effect.
QString cMarkov::GetInputValues(bool)
{
    return Trap(QStringLiteral("cMarkov.GetInputValues()"), QString(), [&] {
        if (!hasSeries())
            return QString();
        const QStringList s = series();
        const qint32 cols = matrix().Cols();
        const qsizetype last = s.size() - 1;
        const qsizetype first = last - cols + 1;
        if (first < 0)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        return s.mid(first, cols).join(m_sep);
    });
}

// Reads the names along row 0, up to the row count, which works because the matrix is square.
QString cMarkov::GetColsValues()
{
    return Trap(QStringLiteral("cMarkov.GetColsValues()"), QString(), [&] {
        const cMatrix& m = matrix();
        QStringList names;
        for (qint32 c = 0; c < m.Rows(); ++c) {
            const cObjectPtr cell = m.Item(0, c);
            if (!cell)
                throw RtError::standard(RtError::ObjectNotSet);
            names << cell->colName();
        }
        return names.join(m_sep);
    });
}

// Writes tab-separated text with CRLF line ends. The header starts with a tab, leaving the corner
// above the row names empty.
QString cMarkov::PrintMatrix(bool bProbability)
{
    return Trap(QStringLiteral("cMarkov.PrintMatrix()"), QString(), [&] {
        const cMatrix& m = matrix();
        const auto cell = [&](qint32 r, qint32 c) {
            const cObjectPtr o = m.Item(r, c);
            if (!o)
                throw RtError::standard(RtError::ObjectNotSet);
            return o;
        };
        QString out;
        for (qint32 c = 0; c < m.Cols(); ++c)
            out += u'\t' + cell(0, c)->colName();
        out += QStringLiteral("\r\n");
        for (qint32 r = 0; r < m.Rows(); ++r) {
            out += cell(r, 0)->RowName();
            for (qint32 c = 0; c < m.Cols(); ++c) {
                const cObjectPtr o = cell(r, c);
                out += u'\t';
                // One decimal, with halves going to the even digit: 12.25 becomes 122.5, then 122,
                // and prints as 12.2.
                out += bProbability ? rt::numberText(rt::roundHalfEven(o->Probability() * 10.0) / 10.0)
                                    : QString::number(o->StateCount());
            }
            out += QStringLiteral("\r\n");
        }
        return out;
    });
}

// Needs a numeric series, since the symbols themselves are the starting values. Only the first is
// tested here, which quietly skips series of words; a later symbol that is no number fails inside
// the trap.
void cMarkov::Forecast()
{
    const QString inputs = GetInputValues(false);
    const QString names = GetColsValues();
    if (inputs.isEmpty() || names.isEmpty())
        return;
    QStringList parts = splitSymbols(inputs, m_sep);
    if (parts.isEmpty() || !rt::readStrict(parts[0]))
        return;
    TrapVoid(QStringLiteral("cMarkov.Forecast()"), [&] {
        const cMatrix& m = matrix();
        const qint32 n = m.Cols();
        if (m_stepForecast < 1)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        if (parts.size() < n)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        std::vector<double> v(static_cast<size_t>(n), 0.0);
        for (qint32 i = 0; i < n; ++i)
            v[size_t(i)] = rt::strictNumber(parts[i]);
        QStringList result;
        // Each step multiplies the matrix by the current values: entry j is the sum of row j's
        // percentages times v. With rows 50, 50 and 100, 0 and the values 2, 4, the first step
        // gives 3 and 2, the second 2.5 and 3.
        for (qint32 k = 0; k < m_stepForecast; ++k) {
            std::vector<double> sums(static_cast<size_t>(n), 0.0);
            QStringList texts;
            for (qint32 j = 0; j < n; ++j) {
                double s = 0;
                for (qint32 i = 0; i < n; ++i) {
                    // A cell may have been replaced by none through the grid's Item.
                    const cObjectPtr& cell = m.at(j, i);
                    if (!cell)
                        throw RtError::standard(RtError::ObjectNotSet);
                    s = v[size_t(i)] * cell->Probability() / 100.0 + s;
                    // The conversion follows every term, not just the finished sum, so partial
                    // fractions do not carry over to the next term.
                    if (m_intValues)
                        s = rt::toInt16(s);
                }
                // The next step reads the values as they were written.
                sums[size_t(j)] = round15(s);
                texts << rt::numberText(s);
            }
            result << texts.join(m_sep);
            // Replaced only after the whole step, so that each j reads the same input values.
            v = std::move(sums);
        }
        // Stored only when every step has succeeded; an error or an early return leaves the
        // earlier forecast in place.
        m_forecast = result;
    });
}

// Computes the forecast anew on each call. The list has one entry per step, its values joined by
// the separator in state order.
QStringList cMarkov::GetForecastMatrix()
{
    if (!hasSeries())
        return {};
    Forecast();
    return m_forecast.value_or(QStringList());
}
