// The rain filter's parameter block as a stage gimmick writes it: eight values, of which words 1 (enable)
// and 7 (plane mode) are whole numbers and the rest floats. The block is kept as written and handed to the
// rain filter as its parameter record.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/effect/effect_rain_filter.h"

struct EffectRainFilterBlock {
    float words[8] = {};
    int32_t writes = 0;
};
inline EffectRainFilterBlock g_EffectRainFilterBlock;

inline void SetRainFilterBlock(const float (&words)[8]) {
    std::memcpy(g_EffectRainFilterBlock.words, words, sizeof words);
    ++g_EffectRainFilterBlock.writes;
    uint32_t record[8];
    std::memcpy(record, words, sizeof record);
    record[0] = uint32_t(int32_t(words[0]));
    record[1] = uint32_t(int32_t(words[1]));
    record[7] = uint32_t(int32_t(words[7]));
    SetRainFilterParams(record);
}
