#include "numeric/mMersenneTwister.h"
#include "runtime/RtError.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace mMersenneTwister;

namespace {
// The standard engine loaded with the state of the 69069 seeding (built here, not by the
// module), so that its twist and tempering check the module's independently.
std::mt19937 referenceEngine(quint32 seed)
{
    std::ostringstream state;
    quint32 w = seed;
    for (int i = 0; i < 624; ++i) {
        state << w << ' ';
        w = quint32(quint64(69069) * w % 4294967296ULL);
    }
    std::mt19937 e;
    std::istringstream in(state.str());
    in >> e;
    return e;
}
} // namespace

TEST(MersenneTwister, PublishedCheckValues)
{
    struct Row { qint16 range; qint64 seed; qint16 expected; };
    const Row rows[] = {{90, 1, 28}, {37, 1, 32}, {90, 1000, 65}, {0, 1, 0}, {1, 1, 0}, {1, 1000, 0}, {0, 123456, 0},
                        {90, 0, 0}, {37, 0, 0}, {-90, 1, 28}, {-37, 1, 32}};
    for (const Row& r : rows)
        EXPECT_EQ(MtDraw(r.range, r.seed), r.expected) << r.range << "/" << r.seed;
}

TEST(MersenneTwister, FirstWordOfTheReferenceSeedMatchesTheStandardEngine)
{
    MtSeed(4357);
    const quint32 first = MtNextWord();
    EXPECT_EQ(first, 3510405877u); // first output of the published 1998 code for seed 4357
    for (quint32 seed : {1u, 4357u, 1000u, 2147483647u}) {
        std::mt19937 ref = referenceEngine(seed);
        MtSeed(seed);
        for (int i = 0; i < 1300; ++i) // two whole blocks and some
            ASSERT_EQ(MtNextWord(), quint32(ref())) << "seed " << seed << " word " << i;
        std::mt19937 again = referenceEngine(seed);
        const quint32 y = quint32(again());
        EXPECT_EQ(MtDraw(30000, seed), qint16((y >> 5) % 30000));
    }
}

TEST(MersenneTwister, ADrawIsAPureFunctionOfRangeAndSeed)
{
    const qint16 a = MtDraw(90, 77);
    for (int i = 0; i < 20; ++i)
        MtDraw(qint16(1 + i), 1000 + i);
    MtSeed(5);
    MtNextWord();
    EXPECT_EQ(MtDraw(90, 77), a);
    // Seeds are reduced modulo 2^32.
    EXPECT_EQ(MtDraw(90, 4294967296LL + 1), 28);
}

TEST(MersenneTwister, NegativeSeedOverflows)
{
    try {
        MtDraw(90, -1);
        ADD_FAILURE() << "no failure";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), RtError::Overflow);
    }
}
