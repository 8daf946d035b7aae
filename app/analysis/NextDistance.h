#pragma once
#include "components/cDistanze2.h"

#include <QString>
#include <functional>

// The estimate of the next distance between two outings of a number (or a pair): the least-squares
// line through its completed distances, oldest at x = 1, newest at x = n, read at x = n + 1.
namespace NextDistance {

// No estimate: fewer than two completed distances, or an arithmetic failure.
constexpr double kNone = -9999;
// Estimates below this are shown as "--".
constexpr double kShownFrom = -5000;

// `series`: element 0 the current distance, then the completed distances, newest first.
// `mean` gives the mean of the completed distances; it is asked only when an estimate is made.
double estimate(cDistanze2::Distanze series, const std::function<double()>& mean);

// "COLPI PREV." on one wheel: estimate minus the current distance, rounded half to even.
QString colpiPrevRuota(double estimate, qint32 current);
// "COLPI PREV." over all wheels: estimate minus the mean, to 2 decimals, decimal comma.
QString colpiPrevTutte(double estimate, double mean);

} // namespace NextDistance

// The estimate of a number on a wheel (1..11) or on all wheels (-1), from the object's last load.
double CalcolaDistanzaPrevista(cDistanze2& distanze, qint32 numero, qint32 ruota);
// The same for a pair, smaller number first.
double CalcolaDistanzaPrevistaAmbo(cDistanze2& distanze, qint32 num1, qint32 num2, qint32 ruota);
