/*
 * Computes the expected next distance of a number or a pair by a straight-line fit, and turns it
 * into the text of the forecast cells. The two Calcola functions pick the series and the matching
 * mean from the same cDistanze2 object, for one wheel or for all when ruota is negative, and hand
 * both to estimate.
 */
#include "NextDistance.h"
#include "runtime/Numbers.h"

#include <cmath>

namespace NextDistance {

double estimate(cDistanze2::Distanze series, const std::function<double()>& mean)
{
    if (series.empty())
        return kNone;
    const qint64 n = qint64(series.size()) - 1;
    // The sum of x times distance, with the newest-first series read backwards so that x = 1 meets
    // the oldest one.
    double s = 0;
    for (qint64 x = 1; x <= n; ++x)
        s += double(x * qint64(series[size_t(n - x + 1)]));
    // A line needs two points: with n = 1 the divisor n * n - 1 below would be zero.
    if (n < 2)
        return kNone;
    // For 10 then 20: s = 50, m = 15, a = 25, b = 6, c = 22.5, and the value is 15 + 6 * 2.5 = 30.
    const double m = mean();
    const double a = s / double(n);
    const double b = double(n + 1) / double(n * n - 1) * 6;
    const double c = double(n + 1) * m / 2;
    const double value = m + b * (a - c);
    return std::isfinite(value) ? value : kNone;
}

QString colpiPrevRuota(double estimate, qint32 current)
{
    if (estimate < kShownFrom)
        return QStringLiteral("--");
    // An estimate of 30 with 25 draws already passed gives 5; a negative result means the estimate
    // is already behind.
    return QString::number(qint64(rt::roundHalfEven(estimate - current)));
}

QString colpiPrevTutte(double estimate, double mean)
{
    if (estimate < kShownFrom)
        return QStringLiteral("--");
    return rt::numberText(rt::roundHalfEven((estimate - mean) * 100) / 100);
}

} // namespace NextDistance

double CalcolaDistanzaPrevista(cDistanze2& distanze, qint32 numero, qint32 ruota)
{
    if (ruota < 0)
        return NextDistance::estimate(distanze.GetDistanzeSingleNumber(numero, -1),
                                      [&] { return distanze.GetDistanzeAVG1Tutte(numero); });
    return NextDistance::estimate(distanze.GetDistanzeSingleNumber(numero, ruota),
                                  [&] { return distanze.GetDistanzeAVG1(numero, Variant(ruota)); });
}

double CalcolaDistanzaPrevistaAmbo(cDistanze2& distanze, qint32 num1, qint32 num2, qint32 ruota)
{
    if (ruota < 0)
        return NextDistance::estimate(distanze.GetDistanzeAmbi(num1, num2, -1),
                                      [&] { return distanze.GetDistanzeAVG2AmbiTutte(num1, num2); });
    return NextDistance::estimate(distanze.GetDistanzeAmbi(num1, num2, ruota),
                                  [&] { return distanze.GetDistanzeAVG2Ambi(num1, num2, Variant(ruota)); });
}
