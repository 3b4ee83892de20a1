// Writer of the blood parameter files ("blood_param%d%d"): one record of 19 words, big-endian as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk_test {

// The record's words in order (texture, mode, drop count, start frame, spread, growth, fade delay, fade
// frames, offset x/z, direction, spread angle, distance, start/target size, size range, flags, shader A/B),
// with the defaults of a fresh record.
struct blood_param_words {
    int32_t texture = 0, mode = 0;
    uint32_t dropCount = 5;
    int32_t startFrame = 5, spreadFrames = 90, growthFrames = 60, fadeDelay = 80;
    uint32_t fadeFrames = 30;
    float offsetX = 0, offsetZ = 0, direction = 0, spread = 0, distance = 0.5f, startSize = 0.25f,
          targetSize = 1.0f, sizeRange = 0;
    uint32_t flags = 0;
    float shaderA = 16.0f, shaderB = 1.0f;
};

// The 76-byte file; `bytes` cuts it short or pads it with 0xEE bytes past the record.
std::vector<uint8_t> blood_param_file(const blood_param_words& words, size_t bytes = 76);

}  // namespace zelk_test
