#pragma once
#include <QString>
#include <QtGlobal>

// Number-play helpers that look numbers up in the draw archive (through the program's one
// connector, gConnection, and the wheel table).
namespace mFuncApp {

// True when lNum is one of the terms of the systems' Fibonacci-like series with leader lKind.
bool IsInNumberSet(qint32 lNum, qint32 lKind);
// The distance-45 counterparts of the numbers of the pairs with a Fibonacci sum (folded into
// 1..90) of the first draw found walking back from sDtA on the wheel, joined by "#" without
// repeats (ascending with bSort). "" when the walk passes the oldest draw or on failure.
QString GetNumeriAlternativi(const QString& sRuotaAlias, const QString& sDtA, bool bSort);
// Statistics lines of the pairs of sNums in the period: on the wheels sRuote (when given) and on
// the ten regional wheels ("TUTTE"): average distance, current distance and draws still expected.
QString GetStatNums(const QString& sNums, const QString& sDtDa, const QString& sDtA, const QString& sRuote, const QString& sSep);

} // namespace mFuncApp
