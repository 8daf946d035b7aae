#pragma once
#include <QString>
#include <array>

// The wheel table, loaded once at start-up from table ruote.
namespace mPrecarica {

// Alias of wheel 1 to 12 (index 0 unused); entries without a row stay empty.
const std::array<QString, 13>& gRuoteAlias();
// Wheel number (as decimal text) of an alias, the case of the alias ignored. Throws 5 when the
// alias is unknown or the table was never read.
QString gRuoteIndex(const QString& alias);
// True once the table was read with at least one row.
bool gRuoteIndexExists();

// Loads gRuoteAlias and gRuoteIndex. False (lookups untouched) when the query failed; a bad
// row is logged and boxed, the rows before it stay loaded and the result is False.
// Label "mPrecarica.PreloadRuoteAlias()".
bool PreloadRuoteAlias();

// Forgets the wheel table (tests).
void resetWheelTable();

} // namespace mPrecarica
