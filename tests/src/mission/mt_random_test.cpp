/*
 * Checks that the generator reproduces the known Mersenne Twister outputs from a single seed, a
 * key array and no seed at all, and that the game seed follows the clock unless a fixed one is
 * set. Each test makes its own generators, but g_FixedGameSeed is a global, so the last test has
 * to find it empty and leave it empty again.
 */
#include "src/mission/mt_random.h"

#include <gtest/gtest.h>

TEST(MtRandom, SeedGivesTheReferenceSequence) {
    CMtRandom r;
    r.Seed(5489u);
    EXPECT_EQ(r.Next(), 3499211612u);
    EXPECT_EQ(r.Next(), 581869302u);
    EXPECT_EQ(r.Next(), 3890346734u);
}

TEST(MtRandom, SeedByArrayGivesTheReferenceFirstOutput) {
    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    CMtRandom r;
    r.SeedByArray(key, 4);
    EXPECT_EQ(r.Next(), 1067595299u);
    EXPECT_EQ(r.Next(), 955945823u);
}

// The one-word-at-a-time regeneration must agree with the reference across state wraps: the 10,000th
// output of seed 5489 is the published 4123659995.
TEST(MtRandom, OutputsStayOnTheReferenceAcrossManyRegenerations) {
    CMtRandom r;
    r.Seed(5489u);
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) last = r.Next();
    EXPECT_EQ(last, 4123659995u);
    // An unseeded generator draws the default seed's sequence.
    CMtRandom unseeded;
    EXPECT_EQ(unseeded.Next(), 3499211612u);
}

TEST(MtRandom, TheGameSeedIsTheUptimeInThreeThousandthsOfASecondUnlessADriverFixesIt) {
    ASSERT_FALSE(g_FixedGameSeed.has_value());
    // The exact time is unknown, so the seed is held between two readings of the same clock,
    // converted the same way.
    const uint32_t before = vqd::time_ticks_to_3000ths(static_cast<uint64_t>(vqd::time_counter()));
    const uint32_t seed = GameSeedFromClock();
    const uint32_t after = vqd::time_ticks_to_3000ths(static_cast<uint64_t>(vqd::time_counter()));
    if (after < before) GTEST_SKIP() << "the 32-bit count wrapped between the readings";
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    g_FixedGameSeed = 77u;
    EXPECT_EQ(GameSeedFromClock(), 77u);
    g_FixedGameSeed.reset();
}
