#pragma once
#include <QString>
#include <vector>

// The numeric-toolbox services that the normaliser and the network use, in one place: text and
// number lists, the column statistics and the min-max scaling.
namespace vizu {

// Parts of `text` split at `sep` read as numbers ("." read as ","); an empty separator becomes
// CR LF, in the caller's variable too. The empty text gives no values; a part that is no number
// throws a type mismatch.
std::vector<double> textToNumbers(const QString& text, QString& sep);
// The values in their text form joined by `sep` (an empty separator becomes ",").
QString numbersToText(const std::vector<double>& values, QString& sep);
// Sample standard deviation, 0.1 for a single value and in place of 0.
double sampleDeviation(const std::vector<double>& values);
double mean(const std::vector<double>& values);
void sortAscending(std::vector<double>& values);
// Linear map of x from [min, max] onto the range of the activation type and back.
double minimizeData(double x, double min, double max, int actType);
double maximizeData(double x, double min, double max, int actType);

} // namespace vizu
