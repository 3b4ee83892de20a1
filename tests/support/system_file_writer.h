// Writes system files (131,072 bytes, little-endian, the only byte order the file has) for tests and fuzz
// seeds: a zeroed file with the format word and the fields a test names.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zelk_test {

struct SystemFileDesc {
    uint32_t format = 0x0C020000u;
    uint32_t milestones = 0;
    std::vector<uint32_t> galleryWords;  // from offset 8, at most 16
    std::vector<std::pair<uint32_t, uint8_t>> options;  // (option 0-42, value)
    uint32_t completionBits = 0;
    std::vector<uint32_t> movieWords;  // from offset 664, at most 32
    uint32_t minigameBits = 0;
};

std::vector<uint8_t> write_system_file(const SystemFileDesc& desc);

}  // namespace zelk_test
