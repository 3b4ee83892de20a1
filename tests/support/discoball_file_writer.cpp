/*
 * Copies the parameters into 20 words and writes each top byte first, so 1.0f becomes 3F 80 00 00;
 * the trailing bytes keep the 0xA5 fill.
 */
#include "tests/support/discoball_file_writer.h"

#include <cstring>

namespace zelk_test {

std::vector<uint8_t> WriteDiscoballFile(const DiscoballParams& params, size_t trailing) {
    std::vector<uint8_t> out(sizeof params + trailing, 0xA5);
    uint32_t words[20];
    std::memcpy(words, &params, sizeof words);
    for (size_t i = 0; i < 20; ++i) {
        const uint32_t w = words[i];
        out[4 * i] = uint8_t(w >> 24);
        out[4 * i + 1] = uint8_t(w >> 16);
        out[4 * i + 2] = uint8_t(w >> 8);
        out[4 * i + 3] = uint8_t(w);
    }
    return out;
}

}  // namespace zelk_test
