/*
 * Converts separated lists of numbers to arrays and back, and supplies the random draws, error
 * measures, statistics, scaling, correlations and combinations computed on them. The normalising
 * members build on Average() and StandardDeviation(), which in turn rest on the helpers at the
 * top. Failures take one of three ways: some members let the run-time error reach the caller, some
 * run under Trap with a fallback value, and some log it and carry on with the next step. Two
 * pieces of state outlive a call: the activation type gActType and the generator behind
 * UniformRandom.
 */
#include "cAIFunctions.h"

#include "CheckedMath.h"
#include "TextSplit.h"
#include "UniformRandom.h"
#include "cArrFunc.h"
#include "core/mFunctions.h"

#include <QStringView>
#include <charconv>
#include <cmath>
#include <unordered_set>

// Default activation type for the whole program: Sigmoid() takes it when it is passed 0, and
// GetRndNoise() and the scaling range read it directly. While it is 0, Sigmoid() with type 0
// returns 0.
qint32 gActType = 0;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

RtError subscript() { return RtError::standard(RtError::SubscriptOutOfRange); }

// Logs the failure being handled (inside a catch block) for members that carry on afterwards.
void logFailure(const QString& label)
{
    QString text = label;
    mFunctions::LogError(text);
}

// A number of a list: "." is read as the decimal comma. Plain decimal pieces are read
// directly; anything else goes through the strict reading of the run time.
double listNumber(QStringView piece)
{
    // Holds the digits with a point, as from_chars wants them whatever the locale. "-3,5" is
    // stored as "3.5" and negated at the end; the sign is kept apart because from_chars does not
    // accept a plus.
    char buf[48];
    int n = 0;
    bool neg = false;
    bool point = false;
    int digits = 0;
    qsizetype i = 0;
    if (!piece.isEmpty() && (piece[0] == u'-' || piece[0] == u'+')) {
        neg = piece[0] == u'-';
        ++i;
    }
    // Limits the direct path to 46 characters after the sign, so the writes into buf stay inside
    // it; longer pieces take the strict path.
    bool plain = piece.size() - i < qsizetype(sizeof buf) - 1;
    for (; plain && i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c >= u'0' && c <= u'9') {
            buf[n++] = char(c);
            ++digits;
        } else if ((c == u'.' || c == u',') && !point) {
            buf[n++] = '.';
            point = true;
        } else {
            plain = false;
        }
    }
    // At least one digit is needed, so a lone sign or comma, like an empty piece, goes on to
    // strictNumber.
    if (plain && digits) {
        double v = 0;
        const auto r = std::from_chars(buf, buf + n, v);
        if (r.ec == std::errc() && r.ptr == buf + n)
            return neg ? -v : v;
    }
    QString text = piece.toString();
    text.replace(u'.', u',');
    return rt::strictNumber(text);
}

// Sum and average step with a 16-bit index: bounds outside that range overflow.
void require16BitBounds(const DynArray<double>& a)
{
    // The limit is on the indexes, not on the values: a 0-based array of 40000 elements ends at
    // 39999 and is refused. Asking for the bounds also refuses an array that is not dimensioned.
    const qint32 lb = a.lbound(), ub = a.ubound();
    if (lb < -32768 || lb > 32767 || ub < -32768 || ub > 32767)
        throw RtError::standard(RtError::Overflow);
}

double plainSum(const DynArray<double>& a)
{
    require16BitBounds(a);
    double s = 0;
    const double* p = a.data();
    for (qint32 i = 0, n = a.count(); i < n; ++i)
        s += p[i];
    // One test at the end is enough, because a sum that has become infinite or NaN cannot turn
    // finite again.
    return checked::finite(s);
}

// Count, sum and sum of squares, which is all deviationOf() needs, so the values are read once and
// not stored.
struct Moments {
    double n = 0, s = 0, q = 0;
    void add(double v)
    {
        n += 1;
        s += v;
        q += v * v;
    }
};

double deviationOf(const Moments& m, bool sample)
{
    // The sum of squared deviations, from q - s*s/n. For 1, 2, 3, 4 that is 30 - 100/4 = 5, giving
    // about 1.291 for a sample (5/3) and 1.118 for a population (5/4). With no values the division
    // by n fails.
    const double v = m.q - checked::div(m.s * m.s, m.n);
    double r;
    if (sample)
        r = m.n == 1 ? 0.1 : checked::sqrt(checked::div(v, m.n - 1));
    else
        r = checked::sqrt(checked::div(v, m.n));
    // Equal values would give 0; 0.1 is returned instead, so that ZSCORE() and TanhEstimators()
    // can divide by the result. A sample of one value gets the same 0.1 above.
    return r == 0 ? 0.1 : checked::finite(r);
}

// The output range of an activation type for the scaling members.
void scalingRange(qint32 eActType, double& lo, double& hi)
{
    if (eActType == 1 || gActType == 3) {
        lo = 0;
        hi = 1;
    } else if (eActType == 2) {
        lo = -1;
        hi = 1;
    } else {
        // An empty range: MaximizeData() then fails on its zero divisor, and MinimizeData() gives
        // 0 whenever its own limits differ.
        lo = 0;
        hi = 0;
    }
}

} // namespace

QString cAIFunctions::textOf(const Variant& v)
{
    // Null is an error of its own here and is not passed on to toText().
    if (v.isNull())
        throw RtError(94, QStringLiteral("Invalid use of Null"));
    return v.toText();
}

void cAIFunctions::appendText(QString& out, double v)
{
    // Whole numbers (the usual lotto numbers) without a temporary text.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        // The limit of 1e15 keeps the cast exact and the text within a sign and 15 digits, well
        // inside the buffer. Negative zero comes out as "0".
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, qint64(v));
        out += QLatin1StringView(buf, r.ptr - buf);
        return;
    }
    out += rt::numberText(v);
}

// ---- text and array conversions ----------------------------------------------------------------

DynArray<double> cAIFunctions::StrToDblArray(const QString& sStr, QString& sSep, qint32 IndexStart) const
{
    // An empty text gives an array that is not dimensioned, unlike splitText(), so asking for its
    // bounds fails; callers test isDimensioned() first.
    if (sStr.isEmpty())
        return {};
    // The separator is written back: a caller passing an empty one finds CR LF in its variable
    // afterwards. The overload below works on a copy for callers whose text must not change.
    if (sSep.isEmpty())
        sSep = kCrLf;
    const qint32 n = countPieces(sStr, sSep);
    // The pieces are counted first so that the array is sized once. "3;7;21" with IndexStart 1
    // gives the bounds 1 to 3.
    DynArray<double> out = DynArray<double>::bounds(IndexStart, qint32(qint64(IndexStart) + n - 1));
    double* p = out.data();
    const QStringView text(sStr);
    qsizetype from = 0;
    for (qint32 i = 0; i < n; ++i) {
        // The last piece has no separator after it and runs to the end of the text.
        qsizetype at = i + 1 < n ? sStr.indexOf(sSep, from) : sStr.size();
        p[i] = listNumber(text.mid(from, at - from));
        from = at + sSep.size();
    }
    return out;
}

DynArray<double> cAIFunctions::StrToDblArray(const QString& sStr, const QString& sSep, qint32 IndexStart) const
{
    QString sep = sSep;
    return StrToDblArray(sStr, sep, IndexStart);
}

QString cAIFunctions::ArrayDblStrToIntStr(const QString& sStr, QString& sSep) const
{
    if (sStr.isEmpty())
        return {};
    if (sSep.isEmpty())
        sSep = kCrLf;
    // This call is given the separator already filled in, so the list is joined again with the one
    // it was split by.
    const DynArray<double> values = StrToDblArray(sStr, sSep, 0);
    QString out;
    const double* p = values.data();
    for (qint32 i = 0, n = values.count(); i < n; ++i) {
        if (i)
            out += sSep;
        // Through the value's text, so that it is rounded to the 15 digits the text shows.
        out += QString::number(rt::toInt16(rt::strictNumber(rt::numberText(p[i]))));
    }
    // Each number has to fit 16 bits, since it passes through toInt16.
    return out;
}

QString cAIFunctions::ArrayDblStrToIntStr(const QString& sStr, const QString& sSep) const
{
    QString sep = sSep;
    return ArrayDblStrToIntStr(sStr, sep);
}

DynArray<QString> cAIFunctions::DblToStrArray(const DynArray<double>& XVals) const
{
    // Keeps the lower bound of the source; an array that is not dimensioned fails here when its
    // bounds are read.
    DynArray<QString> out = DynArray<QString>::bounds(XVals.lbound(), XVals.ubound());
    for (qint32 i = 0, n = XVals.count(); i < n; ++i)
        out.data()[i] = rt::numberText(XVals.data()[i]);
    return out;
}

qint32 cAIFunctions::CountElementsInString(const QString& sText, const QString& sSep) const
{
    return countPieces(sText, sSep);
}

void cAIFunctions::showSortKeyMessage()
{
    mFunctions::MsgInfo(QStringLiteral("SortIndex out of bounds in Sort2DArr; closing now"));
}

bool cAIFunctions::DuplicateStrExists(const QString& sText, const QString& sSep) const
{
    if (sText.isEmpty())
        return false;
    // Compares the pieces as exact text, so "7" and "07" are different. Each pair is tested, which
    // suits short lists.
    const DynArray<QString> items = splitText(sText, sSep);
    const QString* p = items.data();
    const qint32 n = items.count();
    for (qint32 i = 0; i < n; ++i)
        for (qint32 k = i + 1; k < n; ++k)
            if (p[i] == p[k])
                return true;
    return false;
}

void cAIFunctions::GetArrayNumMinMax(const DynArray<double>& dNums, double& dMin, double& dMax) const
{
    // Leaves dMin and dMax as the caller set them; a dimensioned array without elements is an
    // error instead.
    if (!dNums.isDimensioned())
        return;
    if (dNums.count() == 0)
        throw subscript();
    const double* p = dNums.data();
    double lo = p[0], hi = p[0];
    for (qint32 i = 1, n = dNums.count(); i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
    dMin = lo;
    dMax = hi;
}

// ---- random numbers ---------------------------------------------------------------------------
// The generator is seeded once per process (UniformRandom), so the members draw straight from it.

double cAIFunctions::GetRnd0to1Double(qint32 eActType) const
{
    // Despite the name, the values lie in a narrow band around the middle of the activation's
    // output: about 0.5 for types 1 and 3, and about 0 for type 2. Other types give 0 without
    // drawing.
    if (eActType == 1 || eActType == 3)
        return MyRND(0.47, 0.53);
    if (eActType == 2)
        return MyRND(-0.05, 0.05);
    return 0;
}

double cAIFunctions::MyRND(double Min, double Max) const
{
    return Min + (Max - Min) * double(UniformRandom::next());
}

QString cAIFunctions::GetRndNumber(qint16 kNum, qint32 MinNum, qint32 MaxNum, bool bRepeat, const QString& sSep) const
{
    if (kNum < 1 || MaxNum < MinNum)
        throw subscript();
    // Computed in 64 bits, because MaxNum - MinNum + 1 may not fit in 32.
    const qint64 range = qint64(MaxNum) - MinNum + 1;
    if (range > 2147483647)
        throw RtError::standard(RtError::Overflow);
    // More distinct numbers than the range holds could never be drawn.
    if (!bRepeat && kNum > range)
        throw RtError::standard(RtError::InvalidCall);
    // Without repetition a number already drawn is thrown away and drawn again. The test above,
    // that the range holds at least kNum numbers, is what lets this end.
    std::unordered_set<qint32> used;
    QString out;
    for (qint16 slot = 0; slot < kNum; ++slot) {
        qint32 v;
        for (;;) {
            // For 1 to 90 the range is 90, so r = 0.5 gives floor(45 + 1) = 46 and r = 0 gives 1.
            const double x = std::floor(double(UniformRandom::next()) * double(range) + MinNum);
            v = qint32(std::min<double>(x, MaxNum));
            if (bRepeat || used.insert(v).second)
                break;
        }
        if (slot)
            out += sSep;
        out += QString::number(v);
    }
    return out;
}

double cAIFunctions::RNDConditional(double dPerc) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.RNDConditional()"), 0.0, [&] {
        // The percentage becomes a number of slots out of 1000: 12.5 fills 125, and a position
        // from 1 to 1000 wins when it is 125 or less. 0 or less gives 0.0 each time, 100 gives 1.0
        // each time, and more than 1000 slots is an error.
        const double filled = rt::roundHalfEven(dPerc * 10);
        if (std::isnan(filled))
            throw RtError::standard(RtError::Overflow);
        if (filled > 1000) // the table has 1000 filled
            throw subscript();
        const double position = std::floor(double(UniformRandom::next()) * 1000 + 1);
        return position <= filled ? 1.0 : 0.0;
    });
}

double cAIFunctions::GetRndNoise() const
{
    const double r1 = UniformRandom::next();
    const double r2 = UniformRandom::next();
    // The difference of two uniform values lies between -1 and 1, with values near 0 the most
    // likely. For other activation types it is shrunk to within 0.000025 of 0.
    return (gActType == 1 || gActType == 3) ? r1 - r2 : (r1 - r2) / 40000;
}

qint32 cAIFunctions::GetRandomNumber(qint32 Min, qint32 Max) const
{
    const qint64 span = qint64(Max) - Min + 1;
    if (span > 2147483647 || span < -2147483648LL)
        throw RtError::standard(RtError::Overflow);
    const double v = Min + rt::roundHalfEven(double(UniformRandom::next()) * double(span));
    return rt::toInt32(v);
}

// ---- error measures ---------------------------------------------------------------------------

double cAIFunctions::sum(const DynArray<double>& dSum) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.SUM()"), 0.0, [&] { return plainSum(dSum); });
}

double cAIFunctions::SquareError(double dTarget, double dOutput) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.SquareError()"), 0.0, [&] {
        const double d = dTarget - dOutput;
        // The factor 0.5 makes the derivative with respect to the output plain output minus
        // target. A target of 1 with an output of 0.6 gives 0.08.
        return checked::finite(d * d * 0.5);
    });
}

double cAIFunctions::Kohonen(const DynArray<double>& dTargets, const DynArray<double>& dOutputs) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.Kohonen()"), 0.0, [&] {
        const double d = sum(dTargets) - sum(dOutputs);
        return checked::sqrt(checked::finite(d * d));
    });
}

double cAIFunctions::mse(const DynArray<double>& y_predicted, const DynArray<double>& y) const
{
    const double d = sum(y_predicted) - sum(y);
    return checked::div(checked::finite(d * d), double(y.ubound()) + 1);
}

double cAIFunctions::RMSE(const DynArray<double>& X, const DynArray<double>& y) const
{
    const double d = sum(X) - sum(y);
    return std::sqrt(checked::div(checked::finite(d * d), double(y.ubound()) + 1));
}

double cAIFunctions::MAE(const DynArray<double>& X, const DynArray<double>& y) const
{
    const double d = sum(X) - sum(y);
    return std::fabs(checked::div(d, double(y.ubound()) + 1));
}

double cAIFunctions::MAE2(const DynArray<double>& X) const
{
    const qint32 u = X.ubound();
    const double* p = X.data();
    double s = 0;
    for (qint32 i = 0, n = X.count(); i + 1 < n; ++i)
        s += p[i] - p[i + 1];
    return std::fabs(checked::div(checked::finite(s), double(u) + 1));
}

double cAIFunctions::RMS(const DynArray<double>& dDelta) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.RMS()"), 0.0, [&] {
        // Takes the count from both bounds, so the lower bound need not be 0. For 3 and 4 the
        // result is the root of 25/2, about 3.536; an array without elements fails on the zero
        // divisor.
        const double n = double(dDelta.ubound()) - dDelta.lbound() + 1;
        double q = 0;
        for (double v : dDelta.values())
            q += v * v;
        return std::sqrt(checked::div(checked::finite(q), n));
    });
}

double cAIFunctions::Power(double a, qint16 b) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.Power()"), 0.0, [&] {
        // pow would give infinity here, which finite() would report as an overflow; this reports
        // it as an invalid argument.
        if (a == 0 && b < 0)
            throw RtError::standard(RtError::InvalidCall);
        return checked::finite(std::pow(a, double(b)));
    });
}

double cAIFunctions::Average(const DynArray<double>& X) const
{
    // The divisor is the upper bound plus 1, which is the number of elements only for a 0-based
    // array, so callers should pass one. 2, 4 and 9 give 15/3 = 5.
    return mFunctions::Trap(QStringLiteral("cAIFunctions.average()"), 0.0, [&] { return checked::div(plainSum(X), double(X.ubound()) + 1); });
}

double cAIFunctions::Variance(const DynArray<double>& XVals) const
{
    // Inherits the substitute deviation of 0.1: equal values, or a single one, give a variance of
    // about 0.01 and not 0.
    const double s = StandardDeviation(XVals, true, true);
    return s * s;
}

double cAIFunctions::StandardDeviation(const DynArray<double>& Arr, bool SampleStdDev, bool IgnoreEmpty) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.StandardDeviation()"), 0.0, [&] {
        // Called only for its check: an array that is not dimensioned fails with the subscript
        // error before any arithmetic.
        Arr.ubound();
        Moments m;
        for (double v : Arr.values())
            m.add(v);
        return deviationOf(m, SampleStdDev);
    });
}

double cAIFunctions::StandardDeviation(const DynArray<Variant>& Arr, bool SampleStdDev, bool IgnoreEmpty) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.StandardDeviation()"), 0.0, [&] {
        Arr.ubound();
        Moments m;
        for (const Variant& v : Arr.values()) {
            if (v.isEmpty()) {
                // An empty entry counts as 0 or is left out, as IgnoreEmpty says: 2, empty and "4"
                // are taken as 2, 4 when it is true and as 2, 0, 4 when it is false. Text that is
                // not a number is skipped either way.
                if (!IgnoreEmpty)
                    m.add(0);
            } else if (v.isNumber()) {
                m.add(v.toDouble());
            } else if (v.isText()) {
                if (const auto x = rt::readStrict(v.toText()))
                    m.add(*x);
            }
        }
        return deviationOf(m, SampleStdDev);
    });
}

double cAIFunctions::poisson(qint16 k, double lambda) const
{
    if (k < 0)
        throw RtError::standard(RtError::InvalidCall);
    // The recursion lambda / k x poisson(k - 1), unrolled from k = 0 upwards.
    double p = checked::exp(-lambda);
    // Multiplying step by step needs no factorial or power that could grow too large. For lambda =
    // 2 and k = 2, 0.1353 becomes 0.2707 at j = 1 and stays 0.2707 at j = 2.
    for (qint16 j = 1; j <= k; ++j)
        p = checked::finite(lambda / j * p);
    return p;
}

double cAIFunctions::poisson2(double lambda, double k) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.Poisson2()"), 0.0, [&] {
        const double lnLambda = checked::log(lambda);
        const qint16 r = rt::toInt16(k);
        return checked::exp(k * lnLambda - lambda - SumOverLn(1, r));
    });
}

qint32 cAIFunctions::SumOverLn(qint16 start, qint16 endval) const
{
    qint32 total = 0;
    try {
        for (qint32 i = start; i <= endval; ++i)
            total = rt::toInt32(total + checked::log(i));
    } catch (...) {
        logFailure(QStringLiteral("cAIFunctions.SumOverLn()"));
    }
    return total;
}

double cAIFunctions::DoubleSigmoidNormalization(double XVal, double xMiddle, double xRangeLeft, double xRangeRight) const
{
    // Each side of the middle has its own width, and a smaller one makes the curve steeper. With
    // the values Sigmoid() passes for type 3, X = 0.2 gives about 0.55 but X = -0.2 about 0.12;
    // the middle itself gives 0.5. A width of 0 fails in the division.
    const double r = XVal < xMiddle ? xRangeLeft : xRangeRight;
    return 1 / (1 + checked::exp(checked::div(-2 * (XVal - xMiddle), r)));
}

double cAIFunctions::DoubleSigmoidNormalizationNeg(double XVal, double xMiddle, double xRangeLeft, double xRangeRight) const
{
    return std::sin(std::fabs(XVal));
}

double cAIFunctions::TanhEstimators(double X, const DynArray<double>& XVals) const
{
    const double m = Average(XVals);
    const double s = StandardDeviation(XVals, true, true);
    // Squeezes the distance from the mean, in deviations, into 0 to 1: the mean gives 0.5 and one
    // deviation above it about 0.505.
    return 0.5 * (TanH(0.01 * checked::div(X - m, s)) + 1);
}

double cAIFunctions::ZSCORE(double X, const DynArray<double>& XVals) const
{
    const double m = Average(XVals);
    const double s = StandardDeviation(XVals, true, true);
    // With equal values s is 0.1, so the division still works and gives ten times the distance
    // from the mean.
    return checked::div(X - m, s);
}

double cAIFunctions::ArcSin(double X) const
{
    // Uses arcsin(x) = atan(x / sqrt(1 - x*x)), so 0.5 gives about 0.5236. X must lie strictly
    // between -1 and 1: at either end the divisor is 0, and beyond them the root fails.
    return std::atan(checked::div(X, checked::sqrt(1 - X * X)));
}

// The centre is the average, both here and in MAD(). For 1, 2 and 6 the average is 3 and the mean
// distance (2 + 1 + 3)/3 = 2, so a raw value of 7 gives 2. Equal values make the distance 0, and
// the division fails.
double cAIFunctions::MedianAndMAD(double xRawVal, const DynArray<double>& XVals) const
{
    const double m = Average(XVals);
    return checked::div(xRawVal - m, MAD(XVals, m));
}

double cAIFunctions::MAD(const DynArray<double>& xRawVal, double dAVG) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.MAD()"), 0.0, [&] {
        DynArray<double> dev = DynArray<double>::bounds(xRawVal.lbound(), xRawVal.ubound());
        for (qint32 i = 0, n = xRawVal.count(); i < n; ++i)
            dev.data()[i] = std::fabs(xRawVal.data()[i] - dAVG);
        return Average(dev);
    });
}

// ---- activation and scaling ---------------------------------------------------------------------

double cAIFunctions::TanH(double X) const
{
    // An algebraic form of the hyperbolic tangent with one exponential. For X below about -355
    // that exponential overflows and the call throws; for large positive X the result settles at
    // 1.
    return 2 / (checked::exp(-2 * X) + 1) - 1;
}

double cAIFunctions::MaximizeData(double X, double dMinNum, double dMaxNum, qint32 eActType) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.MaximizeData()"), 0.0, [&] {
        double lo, hi;
        scalingRange(eActType, lo, hi);
        // The inverse of MinimizeData(): for type 1 with limits 1 and 90, 0.5 becomes 1 + 0.5 * 89
        // = 45.5.
        return checked::finite(dMinNum + checked::div(X - lo, hi - lo) * (dMaxNum - dMinNum));
    });
}

double cAIFunctions::MinimizeData(double X, double dMinNum, double dMaxNum, qint32 eActType) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.MinimizeData()"), 0.0, [&] {
        double lo, hi;
        scalingRange(eActType, lo, hi);
        // For type 1 with limits 1 and 90, 45.5 becomes 44.5/89 = 0.5. Values outside the limits
        // are not clipped, and equal limits fail in the division.
        return checked::finite(lo + checked::div(X - dMinNum, dMaxNum - dMinNum) * (hi - lo));
    });
}

DynArray<double> cAIFunctions::MaximizeDataArray(const DynArray<double>& XVals, double dMinNum, double dMaxNum) const
{
    DynArray<double> out = DynArray<double>::bounds(XVals.lbound(), XVals.ubound());
    // Each element is scaled by its own trapped call with activation type 1.
    for (qint32 i = 0, n = XVals.count(); i < n; ++i)
        out.data()[i] = MaximizeData(XVals.data()[i], dMinNum, dMaxNum, 1);
    return out;
}

Variant cAIFunctions::LogNatural(const Variant& X) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.LogNatural()"), Variant(), [&] {
        // Dividing by ln 10 makes this the base-10 logarithm: 1000 gives 3. Zero and negative
        // values fail in checked::log.
        return Variant(checked::log(X.toDouble()) / std::log(10.0));
    });
}

DynArray<double> cAIFunctions::MinimizeDataArray(const DynArray<double>& XVals, double dMinNum, double dMaxNum) const
{
    DynArray<double> out = DynArray<double>::bounds(XVals.lbound(), XVals.ubound());
    for (qint32 i = 0, n = XVals.count(); i < n; ++i)
        out.data()[i] = MinimizeData(XVals.data()[i], dMinNum, dMaxNum, 1);
    return out;
}

double cAIFunctions::Sigmoid(double X, qint32& t_actTP) const
{
    // A type of 0 is replaced in the caller's variable too, so later calls with that variable keep
    // the type even if gActType changes.
    if (t_actTP == 0)
        t_actTP = gActType;
    const qint32 type = t_actTP;
    return mFunctions::Trap(QStringLiteral("cAIFunction.sigmoid()"), 0.0, [&] {
        switch (type) {
        case 1: return 1 / (1 + checked::exp(-X));
        case 2: return 2 / (checked::exp(-2 * X) + 1) - 1;
        case 3: return DoubleSigmoidNormalization(X, 0, 0.2, 2.0);
        default: return 0.0;
        }
    });
}

double cAIFunctions::Sigmoid(double X, const qint32& t_actTP) const
{
    // The local must not be const: that selects the overload above, where a const argument would
    // call this one again without end.
    qint32 type = t_actTP;
    return Sigmoid(X, type);
}

// ---- sorts ------------------------------------------------------------------------------------

void cAIFunctions::QuickSort2(DynArray<double>& Arr) const
{
    // Pitagora() relies on this test, as its result is not dimensioned when no pair qualifies.
    if (Arr.isDimensioned())
        exchangeSort(Arr, [](double x, double y) { return x < y; });
}

void cAIFunctions::QuickSortLong(DynArray<qint32>& Arr) const
{
    if (Arr.isDimensioned())
        exchangeSort(Arr, [](qint32 x, qint32 y) { return x < y; });
}

void cAIFunctions::QuickSortInverse(DynArray<double>& Arr) const
{
    exchangeSort(Arr, [](double x, double y) { return x > y; });
}

// ---- array edits ------------------------------------------------------------------------------

DynArray<double> cAIFunctions::ArrayAddArrayDbl(const DynArray<double>& dArrFrom, const DynArray<double>& dArrTo) const
{
    if (!dArrFrom.isDimensioned())
        return dArrTo;
    if (!dArrTo.isDimensioned())
        return dArrFrom;
    try {
        // Appended after the last element whatever the first index of dArrTo: an array that
        // does not start at 0 keeps its bounds and loses nothing.
        std::vector<double> v;
        v.reserve(dArrTo.values().size() + dArrFrom.values().size());
        // The elements of dArrTo come first and its lower bound is kept: 5, 6 at indexes 1 to 2
        // plus 7 gives 5, 6, 7 at 1 to 3.
        v.insert(v.end(), dArrTo.values().begin(), dArrTo.values().end());
        v.insert(v.end(), dArrFrom.values().begin(), dArrFrom.values().end());
        return DynArray<double>(std::move(v), dArrTo.lbound());
    } catch (...) {
        return {};
    }
}

void cAIFunctions::RemoveDuplicateArray(DynArray<double>& ArrVals) const
{
    try {
        if (!ArrVals.isDimensioned())
            return;
        // First occurrences are gathered in their order, so 7, 3, 7, 1, 3 gives 7, 3, 1. ArrVals
        // is replaced only at the end, so a failure while gathering leaves it unchanged; the new
        // array starts at 0 whatever the old lower bound.
        std::vector<double> kept;
        kept.reserve(ArrVals.values().size());
        for (double v : ArrVals.values()) {
            // Equality is transitive, so comparing with the kept values marks the same ones.
            if (std::find(kept.begin(), kept.end(), v) == kept.end())
                kept.push_back(v);
        }
        ArrVals = DynArray<double>(std::move(kept));
    } catch (...) {
        logFailure(QStringLiteral("cAIFunction.RemoveDuplicateArray()"));
    }
}

DynArray<QString> cAIFunctions::RemoveDuplicateArrayString(const DynArray<QString>& ArrVals) const
{
    cArrFunc sorter;
    DynArray<QString> out;
    sorter.FilterDuplicates(ArrVals, out, 0);
    return out;
}

QString cAIFunctions::RemoveDuplicateItemsInString(const QString& StrItems, const QString& sSep) const
{
    if (StrItems.isEmpty())
        return {};
    cArrFunc sorter;
    DynArray<QString> kept;
    // The same separator splits and rejoins the list, so the result can be passed back in, as
    // Previsione2() does while its pool grows.
    sorter.FilterDuplicates(splitText(StrItems, sSep), kept, 0);
    return ArrayToString(kept, sSep);
}

void cAIFunctions::SwapArray(DynArray<double>& pArray, double vNewValue) const
{
    const qint32 lb = pArray.lbound(), ub = pArray.ubound();
    if (ub <= lb)
        throw subscript();
    DynArray<double> out = DynArray<double>::bounds(lb, ub);
    out(lb) = 0;
    for (qint32 i = lb + 1; i < ub; ++i)
        out(i) = pArray(i);
    out(ub) = vNewValue;
    pArray = std::move(out);
}

// ---- correlations and scores --------------------------------------------------------------------

double cAIFunctions::CorrelationPearson(const DynArray<double>& X, const DynArray<double>& y) const
{
    const double mx = Average(X);
    const double my = Average(y);
    double sxy = 0, sxx = 0, syy = 0;
    const qint32 lb = X.lbound(), ub = X.ubound();
    for (qint32 i = lb; i <= ub; ++i) {
        const double xi = X(i), yi = y(i);
        sxy += xi * yi;
        sxx += xi * xi;
        syy += yi * yi;
    }
    // The counts are taken from the upper bounds, so both arrays should be 0-based, and y must
    // have each index of X. For 1, 2, 3 against 2, 4, 6 the numerator is 28 - 24 = 4 and the
    // denominator sqrt(2) * sqrt(8) = 4, giving 1. A constant series makes the denominator 0,
    // which fails.
    const double nx = double(ub) + 1, ny = double(y.ubound()) + 1;
    const double den = checked::sqrt(sxx - nx * mx * mx) * checked::sqrt(syy - ny * my * my);
    return checked::div(sxy - nx * mx * my, den);
}

double cAIFunctions::CorrelationCoefficient(const DynArray2<double>& MyArray, qint16& asX, qint16& asY, qint16& asWeight) const
{
    // 99 lies outside the range of a coefficient, so a caller can tell a table too small to use
    // from a real result; at least three rows, counted from 0, are needed.
    if (!MyArray.isDimensioned() || MyArray.ubound(2) == 0 || MyArray.ubound(1) <= 1)
        return 99;
    const qint32 lastCol = MyArray.ubound(2);
    // Unusable choices are corrected in the caller's variables: weight 0, column 0 for x and
    // column 1 for y. The overload below protects constant arguments by copying them.
    if (asWeight < 0 || asWeight > 4)
        asWeight = 0;
    if (asX < 0 || asX > lastCol)
        asX = 0;
    if (asY < 0 || asY > lastCol)
        asY = 1;
    const qint16 cx = asX, cy = asY, wk = asWeight;
    return mFunctions::Trap(QStringLiteral("cAiFunctions.CorrelationCoefficient()"), 0.0, [&] {
        double sw = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (qint32 i = 0, last = MyArray.ubound(1); i <= last; ++i) {
            const double x = MyArray(i, cx), y = MyArray(i, cy);
            double w = 1;
            // Modes 1 and 2 weight a row by 1/|x| and 1/x², modes 3 and 4 do the same with y; x =
            // 4 in mode 2 counts 0.0625. A zero would divide by zero, so such a row gets weight 1.
            switch (wk) {
            case 1: w = x == 0 ? 1 : std::fabs(1 / x); break;
            case 2: w = x * x == 0 ? 1 : std::fabs(1 / (x * x)); break;
            case 3: w = y == 0 ? 1 : std::fabs(1 / y); break;
            case 4: w = y * y == 0 ? 1 : std::fabs(1 / (y * y)); break;
            default: break;
            }
            sw += w;
            sx += w * x;
            sy += w * y;
            sxx += w * x * x;
            syy += w * y * y;
            sxy += w * x * y;
        }
        const double d = checked::sqrt(checked::finite((sxx - checked::div(sx * sx, sw)) * (syy - checked::div(sy * sy, sw))));
        // A column without spread has no correlation to measure; 0 is returned before the division
        // could fail.
        if (d == 0)
            return 0.0;
        return checked::div(sxy - checked::div(sx * sy, sw), d);
    });
}

double cAIFunctions::CorrelationCoefficient(const DynArray2<double>& MyArray, const qint16& asX, const qint16& asY,
                                            const qint16& asWeight) const
{
    qint16 x = asX, y = asY, w = asWeight;
    return CorrelationCoefficient(MyArray, x, y, w);
}

double cAIFunctions::GetScoreOutputTarget(const DynArray<double>& xOu, const DynArray<double>& yTG) const
{
    const qint32 lb = xOu.lbound(), u = xOu.ubound();
    double total = 0;
    for (qint32 i = lb; i <= u; ++i) {
        const qint32 a = rt::toInt16(xOu(i));
        // Each output is compared with each target, not only the one at its own index, so yTG must
        // cover the bounds of xOu. Outputs 10, 20 with targets 11, 50 score 100 - 12 - 12 - 12 =
        // 64, and 64 / 4 = 16. Distances of 3 to 5, or of 90 and more, add nothing.
        for (qint32 j = lb; j <= u; ++j) {
            const qint32 diff = a - rt::toInt16(yTG(j));
            if (diff < -32767 || diff > 32767) // the difference is a 16-bit whole number
                throw RtError::standard(RtError::Overflow);
            const qint32 d = std::abs(diff);
            if (d == 0)
                total += 200;
            else if (d <= 2)
                total += 100;
            else if (d >= 6 && d <= 89)
                total -= 12;
        }
    }
    const double n = double(u) + 1;
    return checked::div(total, n * n);
}

double cAIFunctions::GetConvergence(DynArray<double>& yOUT, DynArray<double>& yTG) const
{
    const QString label = QStringLiteral("cAiFunction.GetConvergence()");
    // Every step that fails is logged and the next one runs.
    try {
        // The caller's array is overwritten with the scaled values, 1 to 90 becoming 0 to 1, so a
        // second call with the same arrays would scale them again.
        yOUT = MinimizeDataArray(yOUT, 1, 90);
    } catch (...) {
        logFailure(label);
    }
    try {
        yTG = MinimizeDataArray(yTG, 1, 90);
    } catch (...) {
        logFailure(label);
    }
    qint32 lb = 0, ub = -1;
    try {
        lb = yTG.lbound();
        ub = yTG.ubound();
    } catch (...) {
        logFailure(label);
        return 0;
    }
    double c = 0;
    for (qint32 i = lb; i <= ub; ++i) {
        try {
            const double o = yOUT(i), t = yTG(i);
            // Cross-entropy of target t and output o: t = 1 with o = 0.5 adds about 0.693. An
            // output scaled to exactly 0 or 1 has no logarithm on one side; that element is logged
            // and left out of the sum but still counts in the divisor.
            c = c - (t * checked::log(o) + (1 - t) * checked::log(1 - o));
        } catch (...) {
            logFailure(label);
        }
    }
    try {
        return checked::div(c, double(ub) + 1);
    } catch (...) {
        logFailure(label);
        return 0;
    }
}

DynArray<double> cAIFunctions::Pitagora(const DynArray<double>& X) const
{
    const qint32 lb = X.lbound(), ub = X.ubound();
    DynArray<double> out;
    // Every unordered pair once (the value is the same either way round); pairs of equal
    // values have no difference to give and add nothing.
    for (qint32 i = lb; i < ub; ++i) {
        for (qint32 k = i + 1; k <= ub; ++k) {
            const double a = X(i), b = X(k);
            if (a == b)
                continue;
            const double big = std::max(a, b), small = std::min(a, b);
            // The missing side of a right triangle with hypotenuse big: 5 and 3 give 4. The limit
            // of 90 is tested before rounding, so 90.4 is dropped and not rounded down to 90.
            const double r = std::sqrt(checked::finite(big * big - small * small));
            if (r <= 90)
                out.append(rt::roundHalfEven(r));
        }
    }
    QuickSort2(out);
    // Rounding can make different pairs give the same number, so repeats are removed after it.
    RemoveDuplicateArray(out);
    return out;
}

// ---- combinations -----------------------------------------------------------------------------

double cAIFunctions::GetCombSemplici(qint16 nCifre, qint16 nComb) const
{
    if (nComb <= 0)
        return 0;
    // A step that fails (a product too large) is skipped and the rest goes on.
    double num = 1, den = 1;
    for (qint32 i = 0; i < nComb; ++i) {
        // Numerator and denominator are built side by side: 90 numbers taken 2 at a time give 90 *
        // 89 = 8010 over 2, so 4005. When nComb exceeds nCifre a factor becomes 0, and so does the
        // result.
        const double t = num * (double(nCifre) - i);
        if (std::isfinite(t))
            num = t;
        const double u = den * (i + 1);
        if (std::isfinite(u))
            den = u;
    }
    const double r = num / den;
    if (!std::isfinite(r))
        return 0;
    // Turns negative zero into plain 0: 2 numbers taken 4 at a time multiply 2 * 1 * 0 * -1.
    return r == 0 ? 0.0 : r;
}

DynArray2<qint32> cAIFunctions::GetCombinazioniIntegraliArray(qint16 N, qint16 k) const
{
    return mFunctions::Trap(QStringLiteral("cAIFunctions.GetCombinazioniIntegraliArray() "), DynArray2<qint32>(), [&] {
        // The row count is fixed before filling; a count beyond 32 bits fails here, before any
        // table is allocated.
        const qint32 count = rt::toInt32(GetCombSemplici(N, k));
        if (count <= 0 || k <= 0)
            throw subscript();
        DynArray2<qint32> table = DynArray2<qint32>::bounds(1, count, 1, k);
        qint32* row = table.data();
        // The first combination is 1 to k; the others follow in ascending order, each derived from
        // the row before it.
        for (qint32 c = 0; c < k; ++c)
            row[c] = c + 1;
        for (qint32 r = 1; r < count; ++r) {
            const qint32* prev = row;
            row += k;
            qint32 p = k - 1; // 0-based column
            // Finds the rightmost column that can still grow; column p may go up to N - k + p + 1.
            // With N = 4 and k = 2, after (1, 4) the second column is at its limit 4 and the first
            // is below its limit 3, so the next row is (2, 3).
            while (p >= 0 && prev[p] >= N - k + p + 1)
                --p;
            if (p < 0)
                throw subscript();
            for (qint32 c = 0; c < p; ++c)
                row[c] = prev[c];
            row[p] = prev[p] + 1;
            // Columns to the right restart just above their neighbour, which keeps each row
            // strictly increasing and leaves no combination out.
            for (qint32 c = p + 1; c < k; ++c)
                row[c] = row[c - 1] + 1;
        }
        return table;
    });
}
