/*
 * Stretches a seed into four state words and builds the program-wide record from them.
 */
#include "engine/base/random.h"

namespace vqd {

__m128i random_seed_state(uint32_t seed) {
    uint32_t w[5];
    w[0] = seed;
    // Unsigned arithmetic wraps at 32 bits as the recurrence requires; seed 0 gives w[1] = 1 and
    // w[2] = 1812433255.
    for (uint32_t k = 1; k <= 4; ++k) w[k] = 1812433253u * (w[k - 1] ^ (w[k - 1] >> 30)) + k;
    return _mm_setr_epi32(int(w[1]), int(w[2]), int(w[3]), int(w[4]));
}

random_generator::random_generator() : reserved(0), version(kRandomGeneratorVersion), size(32), seed(kRandomDefaultSeed) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), random_seed_state(kRandomDefaultSeed));
}

// Seeded before any ordinary static initialiser runs.
__attribute__((init_priority(101))) random_generator g_random_generator;

}  // namespace vqd
