/*
 * Forwards number-list, statistics and scaling calls to one shared cAIFunctions object, wrapping
 * each std::vector in the toolbox's DynArray on the way, so that callers need not know its types.
 */
#include "VizuToolbox.h"

#include "numeric/cAIFunctions.h"

// The toolbox holds no state, so one instance serves every normaliser and network.
namespace vizu {
namespace {
const cAIFunctions& tool()
{
    static const cAIFunctions t;
    return t;
}
} // namespace

std::vector<double> textToNumbers(const QString& text, QString& sep)
{
    return tool().StrToDblArray(text, sep, 0).values();
}

QString numbersToText(const std::vector<double>& values, QString& sep)
{
    // No values return early, so an empty `sep` stays empty in that case.
    if (values.empty())
        return {};
    return tool().ArrayToString(DynArray<double>(values), sep);
}

double sampleDeviation(const std::vector<double>& values)
{
    return tool().StandardDeviation(DynArray<double>(values), true, true);
}

double mean(const std::vector<double>& values) { return tool().Average(DynArray<double>(values)); }

void sortAscending(std::vector<double>& values)
{
    // `values` is given up with std::move here and must be assigned again below before the caller
    // may read it.
    DynArray<double> a(std::move(values));
    tool().QuickSort2(a);
    values = std::move(a.values());
}

double minimizeData(double x, double min, double max, int actType) { return tool().MinimizeData(x, min, max, actType); }
double maximizeData(double x, double min, double max, int actType) { return tool().MaximizeData(x, min, max, actType); }

} // namespace vizu
