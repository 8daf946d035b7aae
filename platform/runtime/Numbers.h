#pragma once
#include <QString>
#include <optional>

// Number reading and rounding as the program uses them, independent of the machine's locale.
namespace rt {

// Rounds half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, -2.5 -> -2.
double roundHalfEven(double v);
// Rounds half to even and checks the 32-bit range; NaN, infinities and out-of-range values throw 6.
int toInt32(double v);
qint64 toInt64(double v);
short toInt16(double v);

// Strict reading of a whole text (blanks around it ignored) in the Italian form: decimal comma,
// optional sign and exponent, "&H" hexadecimal and "&O" octal. Nothing else may follow.
std::optional<double> readStrict(const QString& text);
// As readStrict, but a text that is no number throws 13 (type mismatch).
double strictNumber(const QString& text);

// Leading number of a text: blanks skipped, "." as the decimal point, "&H"/"&O" prefixes;
// the first other character ends it; no number gives 0.
double leadingNumber(const QString& text);

// Checked reading of a number the user typed or the database gave back: never throws. Only the
// digits 0-9 count (any other digit ends a leading number and spoils a whole one); a text without
// a number, or one beyond the range of a double, gives nothing, so the caller can refuse it.
enum class NumberForm {
    Whole,   // as readStrict: the whole text, decimal comma
    Leading, // as leadingNumber: its leading number, "." as the decimal point
};
std::optional<double> checkedNumber(const QString& text, NumberForm form = NumberForm::Whole);
// As checkedNumber, rounded half to even; nothing when the result lies outside [low, high].
std::optional<int> checkedWhole(const QString& text, int low, int high, NumberForm form = NumberForm::Whole);

// Number as text with the decimal comma and no thousands separator (up to 15 significant digits);
// readStrict reads every such text back.
QString numberText(double v);

} // namespace rt
