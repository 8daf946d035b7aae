/*
 * Seeding fills one shared block of 624 words; reads temper them in turn and twist the block when
 * it runs out. MtDraw reseeds that block, which restarts the sequence for MtNextWord. Before any
 * seeding the zeroed block yields only zeros.
 */
#include "mMersenneTwister.h"

#include "runtime/RtError.h"

#include <cstdlib>

namespace mMersenneTwister {
namespace {
constexpr int N = 624;
constexpr int M = 397;
constexpr quint32 MatrixA = 0x9908B0DFu;
constexpr quint32 UpperMask = 0x80000000u;
constexpr quint32 LowerMask = 0x7FFFFFFFu;

quint32 MtState[N];
int MtIndex = N;

inline quint32 mixed(quint32 hi, quint32 lo, quint32 far)
{
    const quint32 y = (hi & UpperMask) | (lo & LowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? MatrixA : 0u);
}

void twist()
{
    int k = 0;
    for (; k < N - M; ++k)
        MtState[k] = mixed(MtState[k], MtState[k + 1], MtState[k + M]);
    // From k = 227 the far word is k - 227, already renewed in this pass, so the ascending order
    // matters.
    for (; k < N - 1; ++k)
        MtState[k] = mixed(MtState[k], MtState[k + 1], MtState[k + M - N]);
    MtState[N - 1] = mixed(MtState[N - 1], MtState[0], MtState[M - 1]);
    MtIndex = 0;
}
} // namespace

void MtSeed(qint64 seed)
{
    if (seed < 0)
        throw RtError::standard(RtError::Overflow);
    MtState[0] = quint32(quint64(seed));
    for (int i = 1; i < N; ++i)
        MtState[i] = 69069u * MtState[i - 1]; // unsigned arithmetic wraps modulo 2^32
    MtIndex = N;
}

quint32 MtNextWord()
{
    if (MtIndex >= N)
        twist();
    quint32 y = MtState[MtIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

qint16 MtDraw(qint16 range, qint64 seed)
{
    // Seeding comes before the range check, so a negative seed throws even for range 0.
    MtSeed(seed);
    const quint32 y = MtNextWord();
    if (range == 0)
        return 0;
    // Widening to int first lets -32768 become 32768; the remainder, at most 32767, then fits
    // qint16.
    const quint32 r = quint32(std::abs(int(range)));
    return qint16((y >> 5) % r);
}

} // namespace mMersenneTwister
