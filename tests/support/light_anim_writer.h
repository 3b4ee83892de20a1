// Builds light-animation records (".lad") for tests: 264 bytes of 32-bit words, in either byte order (files
// are big-endian; the light manager hands the action a native record). Every field can be set to anything,
// so broken records (too many keys, key indices past the keys, zero durations) are easy to make.
#pragma once

#include <cstdint>
#include <string>

namespace zelk_test {

struct LightAnimChannel {
    uint32_t durations[8] = {};
    uint32_t kinds[8] = {};
    float fraction = 0.0f;
    uint32_t counter = 0;
    uint32_t current = 0;
    uint32_t next = 1;
    uint32_t count = 0;
    uint32_t flags = 0;
    uint32_t extra[2] = {};  // intensity: extra[0] is the flicker drop's bits (see set_flicker_drop)
};

struct LightAnimSpec {
    uint32_t colour_keys[8] = {};
    LightAnimChannel colour;
    float intensity_keys[8] = {};
    LightAnimChannel intensity;
    uint32_t unused = 0;
    uint32_t pulse_flags = 0;

    void set_flicker_drop(float drop);
};

// The record's 264 bytes; big_endian writes every word most significant byte first.
std::string light_anim_record(const LightAnimSpec& spec, bool big_endian);

}  // namespace zelk_test
