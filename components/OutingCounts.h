#pragma once
#include "runtime/Variant.h"

#include <QString>
#include <optional>
#include <vector>

class cConnectionDB;

namespace tessaro {

// How often a number came out on a wheel: one row of the outing counts of the frequency loads.
struct OutingCount {
    Variant ruota;
    Variant estrazione;
    qint64 num = 0;
};

// The outing counts of the five numbers of every storico row that passes `where` (empty, or
// " WHERE " and a condition on st.ruota and st.dtEstr), one row per wheel code and number,
// most frequent first and equal counts in wheel code then number order: the rows, and their
// order, of counting the five columns stacked into one and grouped by wheel and number. The
// rows are counted in one pass over the archive instead of sorting the stacked columns.
// Nothing when the scan cannot be opened (the connector has logged why).
std::optional<std::vector<OutingCount>> countOutings(cConnectionDB& connection, const QString& where);

} // namespace tessaro
