// Seeding of the engine's random state: four 32-bit words from the initialisation recurrence of
// MT19937, and the record that carries them.
#pragma once

#include <cstdint>
#include <emmintrin.h>

namespace vqd {

constexpr uint32_t kRandomDefaultSeed = 0x12345678;
constexpr uint32_t kRandomGeneratorVersion = 0x40601;

// Words w1..w4 of w(k) = 1812433253 (w(k-1) ^ (w(k-1) >> 30)) + k with w(0) = seed, lane 0 holding w1.
__m128i random_seed_state(uint32_t seed);

// A seeded random state as a record: zero, version, size 32, seed, then the four state words.
struct random_generator {
    uint32_t reserved;
    uint32_t version;
    uint32_t size;
    uint32_t seed;
    uint32_t state[4];

    random_generator();
};
static_assert(sizeof(random_generator) == 32);

// The program-wide state, seeded with kRandomDefaultSeed while the program loads.
extern random_generator g_random_generator;

}  // namespace vqd
