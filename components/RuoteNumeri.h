#pragma once
#include "ado/Recordset.h"
#include "runtime/RtError.h"
#include "runtime/Variant.h"

#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>

class cConnectionDB;

// Helpers of the analytics classes: tables of 11 wheels by 90 numbers, the reading of a wheel
// argument given as a number or as an alias, wheel lists for SQL, column lookup of a scan.
namespace tessaro {

// Indexed [wheel 1..11][number 1..90]; index 0 of either side is never used.
template <class T>
using TabRuoteNumeri = std::array<std::array<T, 91>, 12>;

// Discards what the table held, creates it and sets all 990 elements to `value`.
void FillRuoteNumeri(std::optional<TabRuoteNumeri<qint16>>& table, qint16 value);
void FillRuoteNumeriSng(std::optional<TabRuoteNumeri<float>>& table, qint16 value);

// Element [wheel][number] of a table; throws 9 outside 1..11 / 1..90.
template <class Table>
auto& cellOf(Table& table, int wheel, int number)
{
    if (wheel < 1 || wheel > 11 || number < 1 || number > 90)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return table[wheel][number];
}

// The wheel number a caller passes: a number (or a text that reads as one) is the wheel number
// itself; any other text is an alias looked up in the wheel table (throws 5 when unknown).
int wheelFromArg(const Variant& ruota);

// Wheel of a row's alias. Remembers the aliases already met during one scan, so that a long
// scan does not look every row up in the wheel table.
class WheelLookup {
public:
    int operator()(const QString& alias);

private:
    struct Known {
        QString alias;
        int wheel;
    };
    std::array<Known, 12> m_known{};
    int m_count = 0;
};

// Range checked narrowing to 16 bits (throws 6 on overflow), as the tables store their values.
qint16 toShort(qint64 v);

} // namespace tessaro

namespace tessaro {
// The quoted aliases of a comma list of wheels ('BA', 'CA', ...), for one SQL term each; an empty
// list gives none. A list naming a wheel the wheel table does not hold is refused (nullopt;
// the refusal is in the log).
std::optional<QStringList> quotedWheels(const QString& list);

// Index of a column by name (case ignored), looked up once before a scan; throws 3265 when missing.
int columnOf(const ado::Recordset& rs, const QString& name);
// Indexes of the columns estr1..estr5.
std::array<int, 5> numberColumnsOf(const ado::Recordset& rs);
} // namespace tessaro
