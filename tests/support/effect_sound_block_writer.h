// Writers of the parameter blocks of the sound elements for tests: the sound-effect block (integer window,
// cue id, flags, optional emitter values, voice owner), the music block (integer window, preload id, keep,
// name size, mode, volume points, then the name) and the spoken-line block (float window, preload value,
// volume, keep, name length, name). Names are stored as big-endian 32-bit words, as the data holds them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/effect_element_writer.h"

namespace zelk_test {

// The name zero-terminated and padded to whole words, each word holding its four bytes in reverse order.
std::vector<uint32_t> effect_name_words(const std::string& name);

struct effect_se_params {
    int32_t start = 0, end = 10;
    uint32_t cue = 0;
    uint32_t flags = 0;
    float emitter[4] = {4.0f, 1.0f, 40.0f, 0.01f};  // written when flags bit 4 is set
    uint32_t owner = 0;
};
effect_element effect_se_element(const effect_se_params& p);

struct effect_bgm_params {
    int32_t start = 0, end = 100;
    uint32_t preload = 0, keep = 0, mode = 0;
    std::vector<std::pair<int32_t, int32_t>> points;  // (time, volume)
    std::string name = "bgm_01.adx";
    int64_t name_size_override = -1;  // written as the name size instead of the real one
};
effect_element effect_bgm_element(const effect_bgm_params& p);

struct effect_voice_params {
    float start = 0.0f, end = 100.0f;
    int32_t preload = 0, volume = 100, keep = 0;
    std::string name = "voice_01.adx";
    int64_t name_size_override = -1;
};
effect_element effect_voice_element(const effect_voice_params& p);

}  // namespace zelk_test
