#include "VizuRandom.h"

#include <chrono>
#include <random>

namespace vizu {
namespace {
// Interim source until the program-wide generator of the toolbox is available: seeded once
// per process, never reseeded.
std::mt19937_64& generator()
{
    static std::mt19937_64 gen(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return gen;
}
} // namespace

double nextUniform()
{
    return double(generator()() >> 11) * 0x1.0p-53;
}

void seedGenerator(std::uint64_t seed) { generator().seed(seed); }

} // namespace vizu
