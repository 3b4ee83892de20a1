// Builds a club hostess's 72-byte saved record (packed, little-endian as the game data keeps it) for tests
// and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>

namespace zelk_test {

struct HostessRecordDesc {
    int8_t affection = 0;
    int8_t maximum = 40;
    uint64_t presentMask = 0;
    uint32_t seenMask = 0;
    uint64_t flags = 0;
    uint64_t rumourMask = 0;
    uint8_t image = 0;
    uint8_t costume = 0xFF;
    uint8_t colour = 0;
    uint64_t accessoryMask = 0;
    uint32_t visits = 0;
    uint32_t spent = 0;
    uint16_t lastPresent = 0;
    uint8_t lastImage = 0, usedImages = 0, imageCountdown = 0;
};
std::string write_hostess_record(const HostessRecordDesc& d);

}  // namespace zelk_test
