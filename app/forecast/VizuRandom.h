#pragma once
#include <cstdint>

// The draws of the network (initial weights, epoch order) all come through here, so that one
// program-wide generator, seeded once, feeds them.
namespace vizu {

// Next uniform value in [0, 1).
double nextUniform();
// Restarts the sequence from a seed (tests).
void seedGenerator(std::uint64_t seed);

} // namespace vizu
