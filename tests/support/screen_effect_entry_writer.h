// Writes the screen-effect entry of an effect timeline element (its extra data) as the element holds it:
// the timing record with the fades as ten times their frame counts and the kind's record, little-endian;
// then the weight curve (flags bit 0) and the mask record (flags bit 1), which the element keeps as
// big-endian words and brings to host order when it is made.
#pragma once

#include <cstdint>
#include <vector>

#include "src/effect/screen_effect_params.h"

namespace zelk_test {

struct ScreenEffectEntry {
    ScreenEffectTiming timing;  // fades in frames; curveLength is taken from `curve`
    std::vector<uint8_t> record;
    std::vector<uint8_t> curve;  // its length is rounded up to whole words with zeros
    bool hasMask = false;
    ScreenMask mask;
};

std::vector<uint32_t> write_screen_effect_entry(const ScreenEffectEntry& entry);

// A record's bytes.
template <class P>
std::vector<uint8_t> screen_effect_record(const P& p) {
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    return std::vector<uint8_t>(b, b + sizeof p);
}

}  // namespace zelk_test
