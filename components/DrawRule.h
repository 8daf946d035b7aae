#pragma once
// The numbers of one wheel of one draw, as every writer of storico checks them: five whole
// numbers, either all different and 1..90 or all 0 (the archive's mark of a draw that did not
// take place). Plain C++, so that the database builder, which links no Qt, uses the same rule.
#include <array>
#include <optional>
#include <string_view>

namespace drawrule {

using Numbers = std::array<int, 5>;

// What breaks the rule in a draw's numbers: the first number outside 1..90, the first repeat
// of a number (`at`: its place among the five, from 0), or 0s among other numbers.
struct Flaw {
    enum Kind { None, OutOfRange, Repeated, ZeroAmongNumbers } kind = None;
    size_t at = 0;
};

inline Flaw flawOf(const Numbers& n)
{
    int zeros = 0;
    for (size_t i = 0; i < n.size(); ++i) {
        if (n[i] == 0) {
            ++zeros;
            continue;
        }
        if (n[i] < 1 || n[i] > 90)
            return {Flaw::OutOfRange, i};
        for (size_t j = 0; j < i; ++j)
            if (n[j] == n[i])
                return {Flaw::Repeated, i};
    }
    if (zeros != 0 && zeros != int(n.size()))
        return {Flaw::ZeroAmongNumbers};
    return {};
}

inline bool isValidDraw(const Numbers& n) { return flawOf(n).kind == Flaw::None; }

// One number field: decimal digits only, blanks around them allowed; nothing for anything else
// or for a value above 90 (so no length of digits can overflow).
inline std::optional<int> readNumber(std::string_view field)
{
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const size_t first = field.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    field = field.substr(first, field.find_last_not_of(blanks) - first + 1);
    int value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 90)
            return std::nullopt;
    }
    return value;
}

// The five number fields of a line as a draw; nothing when a field is no number or the numbers
// break the rule.
inline std::optional<Numbers> readDraw(const std::array<std::string_view, 5>& fields)
{
    Numbers n{};
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::optional<int> v = readNumber(fields[i]);
        if (!v)
            return std::nullopt;
        n[i] = *v;
    }
    if (!isValidDraw(n))
        return std::nullopt;
    return n;
}

} // namespace drawrule
