// The rain filter's parameter block: eight 32-bit words that a stage gimmick writes to shape the lens
// rain filter (the filter itself is created by EnsureRainFilter and destroyed by EndRainFilter).
// Minimal for now: the block keeps the last words written and counts the writes; nothing reads it yet.
#pragma once

#include <cstdint>
#include <cstring>

struct EffectRainFilterBlock {
    float words[8] = {};
    int32_t writes = 0;
};
inline EffectRainFilterBlock g_EffectRainFilterBlock;

inline void SetRainFilterBlock(const float (&words)[8]) {
    std::memcpy(g_EffectRainFilterBlock.words, words, sizeof words);
    ++g_EffectRainFilterBlock.writes;
}
