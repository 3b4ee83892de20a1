/*
 * Compares the generator's state words with fixed values, first from the seeding function and then
 * from the global generator. Both use the same seed, so the global's words must equal the
 * function's as long as nothing has advanced it.
 */
#include "engine/base/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, SeedStateIsTheFirstFourWordsOfTheRecurrence) {
    uint32_t w[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), vqd::random_seed_state(0x12345678));
    EXPECT_EQ(w[0], 0x2E345559u);
    EXPECT_EQ(w[1], 0x1DC14D1Fu);
    EXPECT_EQ(w[2], 0x5F62043Eu);
    EXPECT_EQ(w[3], 0xC7AA63DFu);
}

TEST(Random, ProgramStateIsSeededAtLoad) {
    const vqd::random_generator& g = vqd::g_random_generator;
    EXPECT_EQ(g.reserved, 0u);
    EXPECT_EQ(g.version, 0x40601u);
    EXPECT_EQ(g.size, 32u);
    EXPECT_EQ(g.seed, 0x12345678u);
    EXPECT_EQ(g.state[0], 0x2E345559u);
    EXPECT_EQ(g.state[3], 0xC7AA63DFu);
}

}  // namespace
