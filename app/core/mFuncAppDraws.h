#pragma once
#include <QString>
#include <QtGlobal>

// Number-play helper that looks numbers up in the draw archive (through the program's one
// connector, gConnection, and the wheel table).
namespace mFuncApp {

// Statistics lines of the pairs of sNums in the period: on the wheels sRuote (when given) and on
// the ten regional wheels ("TUTTE"): average distance, current distance and draws still expected.
QString GetStatNums(const QString& sNums, const QString& sDtDa, const QString& sDtA, const QString& sRuote, const QString& sSep);

} // namespace mFuncApp
