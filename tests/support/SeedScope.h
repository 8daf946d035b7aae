#pragma once
#include "numeric/UniformRandom.h"

namespace testsupport {

// The program-wide generator runs from a fixed seed for this scope; afterwards it is seeded
// afresh, as in a new process (also when a failed assertion ends the test early).
class SeedScope {
public:
    explicit SeedScope(quint64 seed) { UniformRandom::setSeed(seed); }
    ~SeedScope() { UniformRandom::forgetSeed(); }
    SeedScope(const SeedScope&) = delete;
    SeedScope& operator=(const SeedScope&) = delete;
    // Starts the sequence again from `seed`.
    void restart(quint64 seed) { UniformRandom::setSeed(seed); }
};

} // namespace testsupport
