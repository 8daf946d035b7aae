#pragma once
#include "DynArray.h"
#include "DynArray2.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Variant.h"

#include <QString>
#include <algorithm>
#include <type_traits>

// The program-wide activation type: 1 logistic, 2 hyperbolic tangent, 3 double sigmoid, other
// values none. 0 until the forecasting window hands its settings to its network.
extern qint32 gActType;

// The numeric toolbox: conversions between number lists and arrays, array edits, random
// numbers, error measures and statistics, activation and scaling, correlations, sorts and
// combinations. It holds no state; any instance behaves like any other.
//
// Failures follow one rule: a member with its own trap logs the failure under its label and
// returns its neutral result; the others throw RtError to their caller (division by zero 11,
// overflow 6, subscript 9, type mismatch 13, invalid argument 5). Arrays built here start at
// index 0. Several members count elements as "upper bound + 1", which is the element count
// only for arrays that start at 0.
class cAIFunctions {
public:
    // ---- text and array conversions ----
    // Each value of the list rounded half to even to a 16-bit whole number (overflow 6),
    // joined with `sSep`. An empty `sSep` means CR LF and is written back.
    QString ArrayDblStrToIntStr(const QString& sStr, QString& sSep) const;
    QString ArrayDblStrToIntStr(const QString& sStr, const QString& sSep = {}) const;
    // The pieces of `sStr` as numbers ("." read as the decimal comma), bounds IndexStart..;
    // not dimensioned for an empty text; a piece that is no number fails (13).
    DynArray<double> StrToDblArray(const QString& sStr, QString& sSep, qint32 IndexStart = 0) const;
    DynArray<double> StrToDblArray(const QString& sStr, const QString& sSep = {}, qint32 IndexStart = 0) const;
    DynArray<QString> DblToStrArray(const DynArray<double>& XVals) const;
    qint32 CountElementsInString(const QString& sText, const QString& sSep) const;
    // Sorts the rows (on column SortIndex) or the columns (on row SortIndex) of a 2-D array;
    // equal keys keep their order. The result goes to `vRet` when given, else into `vA`.
    // A key outside the bounds shows a message and gives false.
    template <class T>
    bool SortArr2D1Key(DynArray2<T>& vA, bool bIsAscending = true, bool bIsRowSort = true, qint32 SortIndex = -1,
                       DynArray2<T>* vRet = nullptr) const;
    bool DuplicateStrExists(const QString& sText, const QString& sSep) const;
    // Elements as texts (numbers with the decimal comma) joined with `sSep`; "" when not
    // dimensioned. An empty `sSep` means "," and is written back.
    template <class T>
    QString ArrayToString(const DynArray<T>& XVals, QString& sSep) const;
    template <class T>
    QString ArrayToString(const DynArray<T>& XVals, const QString& sSep = {}) const;
    // Smallest and largest value; nothing is written for an array that is not dimensioned.
    void GetArrayNumMinMax(const DynArray<double>& dNums, double& dMin, double& dMax) const;

    // ---- random numbers (the program-wide generator) ----
    double GetRnd0to1Double(qint32 eActType = 1) const;
    double MyRND(double Min, double Max) const;
    QString GetRndNumber(qint16 kNum, qint32 MinNum, qint32 MaxNum, bool bRepeat, const QString& sSep = QStringLiteral(",")) const;
    double RNDConditional(double dPerc) const;
    double pi() const { return 3.14159265358979; }
    double GetRndNoise() const;
    // Min + r x (Max - Min + 1) rounded half to even: Min .. Max + 1 (both ends half as likely).
    qint32 GetRandomNumber(qint32 Min, qint32 Max) const;

    // ---- error measures ----
    double sum(const DynArray<double>& dSum) const;
    double SquareError(double dTarget, double dOutput) const;
    double Kohonen(const DynArray<double>& dTargets, const DynArray<double>& dOutputs) const;
    // These compare the two sums, not the elements pair by pair: the network's training error
    // and its stopping rule rest on this form.
    double mse(const DynArray<double>& y_predicted, const DynArray<double>& y) const;
    double RMSE(const DynArray<double>& X, const DynArray<double>& y) const;
    double MAE(const DynArray<double>& X, const DynArray<double>& y) const;
    double MAE2(const DynArray<double>& X) const;

    DynArray<double> Pitagora(const DynArray<double>& X) const;

    // ---- statistics ----
    double RMS(const DynArray<double>& dDelta) const;
    double Power(double a, qint16 b) const;
    double Average(const DynArray<double>& X) const;
    double Variance(const DynArray<double>& XVals) const;
    // Never 0: a result of exactly 0 (and a one-element sample) gives 0.1.
    double StandardDeviation(const DynArray<double>& Arr, bool SampleStdDev = true, bool IgnoreEmpty = true) const;
    double StandardDeviation(const DynArray<Variant>& Arr, bool SampleStdDev = true, bool IgnoreEmpty = true) const;
    double poisson(qint16 k, double lambda) const;
    double poisson2(double lambda, double k) const;
    qint32 SumOverLn(qint16 start, qint16 endval) const;

    double DoubleSigmoidNormalization(double XVal, double xMiddle, double xRangeLeft, double xRangeRight) const;
    double DoubleSigmoidNormalizationNeg(double XVal, double xMiddle, double xRangeLeft, double xRangeRight) const;

    double TanhEstimators(double X, const DynArray<double>& XVals) const;
    double ZSCORE(double X, const DynArray<double>& XVals) const;

    double ArcSin(double X) const;

    double MedianAndMAD(double xRawVal, const DynArray<double>& XVals) const;
    double MAD(const DynArray<double>& xRawVal, double dAVG) const;

    // ---- activation and scaling ----
    double TanH(double X) const;
    double MaximizeData(double X, double dMinNum, double dMaxNum, qint32 eActType = 1) const;
    double MinimizeData(double X, double dMinNum, double dMaxNum, qint32 eActType = 1) const;
    DynArray<double> MaximizeDataArray(const DynArray<double>& XVals, double dMinNum, double dMaxNum) const;
    // Base-10 logarithm, whatever the name says; Empty after a failure.
    Variant LogNatural(const Variant& X) const;
    DynArray<double> MinimizeDataArray(const DynArray<double>& XVals, double dMinNum, double dMaxNum) const;
    // A type of 0 means gActType and is written back.
    double Sigmoid(double X, qint32& t_actTP) const;
    double Sigmoid(double X, const qint32& t_actTP = 0) const;

    // ---- sorts (in place, the array must start at 0; equal elements keep their order) ----
    template <class T>
    void QuickSort1(DynArray<T>& Arr) const;
    void QuickSort2(DynArray<double>& Arr) const;
    void QuickSortLong(DynArray<qint32>& Arr) const;
    void QuickSortInverse(DynArray<double>& Arr) const;

    // ---- array edits ----
    template <class T>
    void ArrayRemoveElement(DynArray<T>& X, qint32 i) const;
    template <class T>
    DynArray<QString> ArrayCopyPart(const DynArray<T>& X, qint32 lStart, qint32& lEnd) const;
    template <class T>
    DynArray<QString> ArrayCopyPart(const DynArray<T>& X, qint32 lStart, const qint32& lEnd = -1) const;
    // `dArrTo` followed by `dArrFrom`.
    DynArray<double> ArrayAddArrayDbl(const DynArray<double>& dArrFrom, const DynArray<double>& dArrTo) const;
    void RemoveDuplicateArray(DynArray<double>& ArrVals) const;
    DynArray<QString> RemoveDuplicateArrayString(const DynArray<QString>& ArrVals) const;
    QString RemoveDuplicateItemsInString(const QString& StrItems, const QString& sSep = QStringLiteral(";")) const;
    void SwapArray(DynArray<double>& pArray, double vNewValue) const;

    // ---- correlations and scores (declared apart from the interface order above) ----
    double CorrelationPearson(const DynArray<double>& X, const DynArray<double>& y) const;
    double CorrelationCoefficient(const DynArray2<double>& MyArray, qint16& asX, qint16& asY, qint16& asWeight) const;
    double CorrelationCoefficient(const DynArray2<double>& MyArray, const qint16& asX = -1, const qint16& asY = -1,
                                  const qint16& asWeight = 0) const;
    // A one-dimensional array has no columns to correlate.
    double CorrelationCoefficient(const DynArray<double>& MyArray) const { return 99; }
    double GetScoreOutputTarget(const DynArray<double>& xOu, const DynArray<double>& yTG) const;
    double GetConvergence(DynArray<double>& yOUT, DynArray<double>& yTG) const;

    // ---- combinations ----
    double GetCombSemplici(qint16 nCifre, qint16 nComb) const;
    // Rows 1..C(N, k), columns 1..k, each row one combination, rows in lexicographic order.
    DynArray2<qint32> GetCombinazioniIntegraliArray(qint16 N, qint16 k) const;

    // Value of an element for the numeric members: numbers as they are, texts read with the
    // decimal comma, anything else a type mismatch (13).
    static double numberOf(double v) { return v; }
    static double numberOf(qint32 v) { return v; }
    static double numberOf(const QString& v) { return rt::strictNumber(v); }
    static double numberOf(const Variant& v) { return v.toDouble(); }
    // Text of an element: numbers in their general form with the decimal comma; a Null fails.
    static QString textOf(double v) { return rt::numberText(v); }
    static QString textOf(qint32 v) { return QString::number(v); }
    static QString textOf(const QString& v) { return v; }
    static QString textOf(const Variant& v);
    template <class T>
    static void appendText(QString& out, const T& v) { out += textOf(v); }
    static void appendText(QString& out, double v);

private:
    static void showSortKeyMessage();
    template <class T, class Less>
    static void exchangeSort(DynArray<T>& Arr, Less less);
};

// ---------------------------------------------------------------------------------------------

template <class T>
QString cAIFunctions::ArrayToString(const DynArray<T>& XVals, QString& sSep) const
{
    if (!XVals.isDimensioned())
        return {};
    if (sSep.isEmpty())
        sSep = QStringLiteral(",");
    QString out;
    out.reserve(XVals.count() * (3 + sSep.size()));
    const T* p = XVals.data();
    for (qint32 i = 0, n = XVals.count(); i < n; ++i) {
        if (i)
            out += sSep;
        appendText(out, p[i]);
    }
    return out;
}

template <class T>
QString cAIFunctions::ArrayToString(const DynArray<T>& XVals, const QString& sSep) const
{
    QString sep = sSep;
    return ArrayToString(XVals, sep);
}

template <class T>
bool cAIFunctions::SortArr2D1Key(DynArray2<T>& vA, bool bIsAscending, bool bIsRowSort, qint32 SortIndex, DynArray2<T>* vRet) const
{
    const qint32 r1 = vA.lbound(1), r2 = vA.ubound(1), c1 = vA.lbound(2), c2 = vA.ubound(2);
    if (bIsRowSort ? (SortIndex < c1 || SortIndex > c2) : (SortIndex < r1 || SortIndex > r2)) {
        showSortKeyMessage();
        return false;
    }
    // Keys first: a key that is no number fails before anything changes. Bubble passes with
    // exchanges only on a strict inequality equal a stable sort, which is what is done here.
    const qint32 first = bIsRowSort ? r1 : c1;
    const qint32 n = bIsRowSort ? r2 - r1 + 1 : c2 - c1 + 1;
    std::vector<double> key(static_cast<size_t>(n));
    std::vector<qint32> order(static_cast<size_t>(n));
    for (qint32 j = 0; j < n; ++j) {
        order[size_t(j)] = j;
        if (n > 1)
            key[size_t(j)] = numberOf(bIsRowSort ? vA(first + j, SortIndex) : vA(SortIndex, first + j));
    }
    if (bIsAscending)
        std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return key[size_t(a)] < key[size_t(b)]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return key[size_t(a)] > key[size_t(b)]; });
    DynArray2<T> sorted = DynArray2<T>::bounds(r1, r2, c1, c2);
    for (qint32 j = 0; j < n; ++j) {
        const qint32 from = first + order[size_t(j)], to = first + j;
        if (bIsRowSort) {
            for (qint32 c = c1; c <= c2; ++c)
                sorted(to, c) = vA(from, c);
        } else {
            for (qint32 r = r1; r <= r2; ++r)
                sorted(r, to) = vA(r, from);
        }
    }
    if (vRet)
        *vRet = std::move(sorted);
    else
        vA = std::move(sorted);
    return true;
}

template <class T, class Less>
void cAIFunctions::exchangeSort(DynArray<T>& Arr, Less less)
{
    const qint32 u = Arr.ubound();
    if (u < 1)
        return;
    if (Arr.lbound() > 0)
        throw RtError::standard(RtError::SubscriptOutOfRange); // the sort starts at index 0
    // Full bubble passes with exchanges only on a strict inequality leave a stable order;
    // any stable sort gives the same order: insertion for short arrays, a merge sort beyond.
    T* a = &Arr(0);
    if (u >= 64) {
        std::stable_sort(a, a + u + 1, less);
        return;
    }
    for (qint32 i = 1; i <= u; ++i) {
        if (!less(a[i], a[i - 1]))
            continue;
        T v = std::move(a[i]);
        qint32 j = i;
        for (; j > 0 && less(v, a[j - 1]); --j)
            a[j] = std::move(a[j - 1]);
        a[j] = std::move(v);
    }
}

template <class T>
void cAIFunctions::QuickSort1(DynArray<T>& Arr) const
{
    exchangeSort(Arr, [](const T& x, const T& y) { return x < y; });
}

template <class T>
void cAIFunctions::ArrayRemoveElement(DynArray<T>& X, qint32 i) const
{
    const qint32 u = X.ubound();
    if ((i == 0 && u == 0) || i > u)
        return;
    for (qint32 j = i; j < u; ++j) // an index below the lower bound fails here (9)
        X(j) = std::move(X(j + 1));
    if (u - 1 < X.lbound())
        throw RtError::standard(RtError::SubscriptOutOfRange);
    X.redimPreserve(u - 1);
}

template <class T>
DynArray<QString> cAIFunctions::ArrayCopyPart(const DynArray<T>& X, qint32 lStart, qint32& lEnd) const
{
    if (lEnd == -1)
        lEnd = X.ubound();
    if (lStart > lEnd)
        return {};
    DynArray<QString> out = DynArray<QString>::bounds(0, lEnd - lStart);
    for (qint32 k = 0; k <= lEnd - lStart; ++k)
        out(k) = textOf(X(qint64(lStart) + k));
    return out;
}

template <class T>
DynArray<QString> cAIFunctions::ArrayCopyPart(const DynArray<T>& X, qint32 lStart, const qint32& lEnd) const
{
    qint32 end = lEnd;
    return ArrayCopyPart(X, lStart, end);
}
