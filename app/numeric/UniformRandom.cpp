#include "UniformRandom.h"

#include <chrono>
#include <optional>
#include <random>

namespace UniformRandom {
namespace {
std::optional<std::mt19937_64>& engine()
{
    static std::optional<std::mt19937_64> e;
    return e;
}

std::mt19937_64& ready()
{
    auto& e = engine();
    if (!e) {
        std::random_device rd;
        const quint64 t = quint64(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seq{quint32(rd()), quint32(rd()), quint32(t), quint32(t >> 32)};
        e.emplace(seq);
    }
    return *e;
}
} // namespace

float next()
{
    // The top 24 bits: every value is exact in single precision and below 1.
    return float(ready()() >> 40) * (1.0f / 16777216.0f);
}

void setSeed(quint64 seed) { engine().emplace(seed); }
void forgetSeed() { engine().reset(); }

} // namespace UniformRandom
