#pragma once
#include "runtime/RtError.h"

#include <cmath>

// Floating-point steps that fail with the run-time error numbers instead of giving
// infinities or NaN silently: a zero divisor (11), a result too large (6), a logarithm or
// square root outside its domain (5).
namespace checked {

inline double finite(double v)
{
    if (!std::isfinite(v))
        throw RtError::standard(RtError::Overflow);
    return v;
}
inline double div(double a, double b)
{
    if (b == 0)
        throw RtError::standard(RtError::DivisionByZero);
    return finite(a / b);
}
inline double sqrt(double v)
{
    if (v < 0)
        throw RtError::standard(RtError::InvalidCall);
    return std::sqrt(v);
}
inline double log(double v)
{
    if (!(v > 0))
        throw RtError::standard(RtError::InvalidCall);
    return std::log(v);
}
inline double exp(double v) { return finite(std::exp(v)); }

} // namespace checked
