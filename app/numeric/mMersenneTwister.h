#pragma once
#include <QtGlobal>

// Seeded source of the number-play shuffles: MT19937 with the 69069 seeding. Every draw
// seeds the state anew, so a draw is a pure function of its range and seed.
namespace mMersenneTwister {

// Fills the state from `seed` (reduced modulo 2^32); a negative seed fails with overflow (6).
void MtSeed(qint64 seed);
// Next tempered word; a new block is generated first when the last one is used up.
quint32 MtNextWord();
// (first tempered word of the block seeded with `seed`) / 32, modulo |range|; 0 for range 0.
qint16 MtDraw(qint16 range, qint64 seed);

} // namespace mMersenneTwister
