#include "VizuToolbox.h"

#include "runtime/Numbers.h"
#include "runtime/RtError.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

// Interim bodies until the program's numeric toolbox is available; then each becomes a call of
// the toolbox member of the same meaning.
namespace vizu {

std::vector<double> textToNumbers(const QString& text, QString& sep)
{
    std::vector<double> out;
    if (text.isEmpty())
        return out;
    if (sep.isEmpty())
        sep = QStringLiteral("\r\n");
    const QStringList parts = text.split(sep, Qt::KeepEmptyParts, Qt::CaseSensitive);
    out.reserve(size_t(parts.size()));
    for (QString p : parts) {
        p.replace(u'.', u',');
        out.push_back(rt::strictNumber(p));
    }
    return out;
}

QString numbersToText(const std::vector<double>& values, QString& sep)
{
    if (values.empty())
        return {};
    if (sep.isEmpty())
        sep = QStringLiteral(",");
    QString s;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            s += sep;
        s += rt::numberText(values[i]);
    }
    return s;
}

double sampleDeviation(const std::vector<double>& values)
{
    const double n = double(values.size());
    double S = 0, Q = 0;
    for (double v : values) {
        S += v;
        Q += v * v;
    }
    if (values.size() == 1)
        return 0.1;
    const double r = std::sqrt((Q - S * S / n) / (n - 1));
    return r == 0 ? 0.1 : r;
}

double mean(const std::vector<double>& values)
{
    double S = 0;
    for (double v : values)
        S += v;
    return S / double(values.size());
}

void sortAscending(std::vector<double>& values) { std::sort(values.begin(), values.end()); }

namespace {
void range(int actType, double& lo, double& hi)
{
    lo = hi = 0;
    if (actType == 1)
        hi = 1;
    else if (actType == 2)
        lo = -1, hi = 1;
}
} // namespace

double minimizeData(double x, double min, double max, int actType)
{
    double lo, hi;
    range(actType, lo, hi);
    if (max == min)
        return 0;
    return lo + (x - min) / (max - min) * (hi - lo);
}

double maximizeData(double x, double min, double max, int actType)
{
    double lo, hi;
    range(actType, lo, hi);
    if (hi == lo)
        return 0;
    return min + (x - lo) / (hi - lo) * (max - min);
}

} // namespace vizu
