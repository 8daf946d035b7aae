#pragma once
#include <QtGlobal>

// The program-wide uniform generator (values 0 <= r < 1 of single precision). It is seeded
// once per process, from the clock and the system's entropy source, the first time it is used:
// drawing in a tight loop never repeats a value because the clock did not move.
namespace UniformRandom {

// Next value r, 0 <= r < 1 (24 significant bits).
float next();
// Restarts the sequence from a fixed seed (tests, reproducible runs).
void setSeed(quint64 seed);
// Forgets a fixed seed: the next value comes from a fresh seed, as in a new process.
void forgetSeed();

} // namespace UniformRandom
