// Builds the scene-light records of light elements for tests, as kind-data words (after the type id): the
// tagged "v01" layout (216 bytes) or the older untagged one (192 bytes in two 96-byte halves, with the words
// that layout keeps byte-reversed stored reversed).
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct scene_light_spec {
    float direction[2][2][3] = {};  // set, light, xyz
    float intensity[2][2] = {};
    uint8_t rgb[2][2][3] = {};      // set, light, channel
    uint8_t ambient[2][3] = {};
    float value_a[2] = {};
    float value_b = 0.0f, value_c = 0.0f;
    uint8_t colour_d[3] = {}, colour_e[3] = {};
    uint8_t byte_f = 0;
    float vector_g[3] = {};
    float value_h = 0.0f, value_i = 0.0f, value_j = 0.0f;  // j: tagged layout only
};

std::vector<uint32_t> scene_light_words(const scene_light_spec& spec, bool tagged);

}  // namespace zelk_test
