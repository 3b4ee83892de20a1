// Writer of the after-image event's kind data for tests: the element's type word (1032), then the versioned
// parameter block (little-endian as the game holds it): 16 fixed bytes, then up to five extensions, each
// starting with the tag 0x20071005.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct after_image_block {
    float interval = 0.5f, length = 0.25f, phase = 0.1f;
    int32_t end_others = 0;
    int32_t extensions = 5;  // how many of the five are written
    uint32_t tag = 0x20071005u;
    int32_t kind = 1;
    float fade_start = 0.1f, fade_width = 0.3f;
    float colour[3] = {0.2f, 0.4f, 0.6f};
    int32_t blur_passes = 2;
    float blur_width = 1.5f;
    float opacity = 0.75f;
    int32_t condition = 0;
    int32_t blend_mode = 2;
    float colour_alpha = 0.5f;
    float glow[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    int32_t keep = 256;
};

// With type_word false only the block is written.
std::vector<uint8_t> after_image_kind(const after_image_block& block, bool type_word = true);

}  // namespace zelk_test
