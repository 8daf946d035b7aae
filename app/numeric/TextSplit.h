#pragma once
#include "DynArray.h"

#include <QString>

// Splits a text at every occurrence of a separator (exact match, empty pieces kept), giving a
// 0-based array. An empty text gives a dimensioned array without elements; an empty separator
// gives the whole text as the one element.
DynArray<QString> splitText(const QString& text, const QString& sep);
// Number of pieces splitText would give, without making them.
qint32 countPieces(const QString& text, const QString& sep);
