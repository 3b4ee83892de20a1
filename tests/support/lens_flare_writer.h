// Writer of the lens-flare description files ("lens_flare%d%d"): the source direction and fifteen elements,
// big-endian 32-bit words as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk_test {

struct lens_flare_element {
    float offset = 0.0f, intensity = 0.0f, size = 0.0f;
    int32_t texture = -1;  // -1: not drawn
};

struct lens_flare_words {
    float source[4] = {0.0f, 0.0f, 100.0f, 0.0f};
    lens_flare_element elements[15];
};

// The 256-byte file; `bytes` cuts it short or pads it with 0xEE bytes.
std::vector<uint8_t> lens_flare_file(const lens_flare_words& words, size_t bytes = 256);

}  // namespace zelk_test
