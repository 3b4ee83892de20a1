// The gameplay random generator: MT19937 (32-bit Mersenne Twister). Its outputs are those of the published
// reference generator after init_genrand or init_by_array, word for word, so recorded sequences replay. The
// state is regenerated one word at a time, just before that word is drawn, instead of in blocks of 624.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/system/time.h"

class CMtRandom {
public:
    static constexpr int32_t kWords = 624;

    // A generator that nobody seeds draws the reference generator's default sequence (seed 5489).
    CMtRandom() { Seed(5489u); }
    virtual ~CMtRandom() = default;

    void Seed(uint32_t seed) {
        mt[0] = seed;
        for (uint32_t i = 1; i < uint32_t(kWords); ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
        index = 0;
    }

    // The reference init_by_array over `count` words (a null array counts as no words).
    void SeedByArray(const uint32_t* key, uint32_t count) {
        Seed(19650218u);
        if (key == nullptr) count = 0;
        uint32_t i = 1;
        uint32_t j = 0;
        for (uint32_t k = count > uint32_t(kWords) ? count : uint32_t(kWords); k != 0; --k) {
            mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + (count != 0 ? key[j] : 0u) + j;
            ++i;
            ++j;
            if (i >= uint32_t(kWords)) {
                mt[0] = mt[kWords - 1];
                i = 1;
            }
            if (j >= count) j = 0;
        }
        for (uint32_t k = kWords - 1; k != 0; --k) {
            mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - i;
            ++i;
            if (i >= uint32_t(kWords)) {
                mt[0] = mt[kWords - 1];
                i = 1;
            }
        }
        mt[0] = 0x80000000u;
        index = 0;
    }

    uint32_t Next() {
        const int32_t i = index;
        const int32_t j = i + 1 == kWords ? 0 : i + 1;
        const uint32_t y = (mt[i] & 0x80000000u) | (mt[j] & 0x7FFFFFFFu);
        int32_t far = i + 397;
        if (far >= kWords) far -= kWords;
        mt[i] = mt[far] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908B0DFu : 0u);
        index = j;
        uint32_t out = mt[i];
        out ^= out >> 11;
        out ^= (out << 7) & 0x9D2C5680u;
        out ^= (out << 15) & 0xEFC60000u;
        out ^= out >> 18;
        return out;
    }

    uint32_t mt[kWords] = {};
    int32_t index = 0;
};

// The program-wide generator, made during start-up.
inline CMtRandom* g_pMtRandom = nullptr;

// The seed the game gives its generator from the engine's time counter (at start-up, at the first mission
// request and when the title opens). A driver that replays recorded input fixes it, so that every replay
// draws the same numbers; the game itself never fixes it.
inline std::optional<uint32_t> g_FixedGameSeed;
inline uint32_t GameSeedFromClock() {
    // The counter's own unit differs between systems; the seed is the uptime in 1/3000 s on every one.
    return g_FixedGameSeed.has_value() ? *g_FixedGameSeed
                                       : vqd::time_ticks_to_3000ths(static_cast<uint64_t>(vqd::time_counter()));
}
