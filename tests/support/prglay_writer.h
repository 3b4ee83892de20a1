// Builds stage-part layout files ("PRGLAY") for tests: big-endian, file-relative offsets, as the game loads
// them. A record names its part type (the key is made from the name as the game makes it) or gives a raw
// key; counts and offsets can be overridden to make malformed files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct PrglayPoint {
    float position[4] = {};
    float rotation[4] = {0, 0, 0, 1};
};

struct PrglayRecordSpec {
    uint16_t id = 0;
    std::string typeName;               // key made from this name ...
    std::vector<uint8_t> rawKey;        // ... unless 32 raw key bytes are given (written as they stand)
    std::vector<PrglayPoint> points;
    float boundsCentre[4] = {};
    float boundsHalf[4] = {1, 1, 1, 0};
    std::vector<uint32_t> params;       // 32-bit words (floats by bit pattern)
    int32_t pointCountOverride = -1;    // write this point count instead of points.size()
    int64_t pointsOffsetOverride = -1;  // file offsets written instead of the real ones
    int64_t boundsOffsetOverride = -1;
    int64_t typeOffsetOverride = -1;
    int64_t paramCountOverride = -1;

    // A record of a named type with `n` points at x = 0, 1, 2 ...
    static PrglayRecordSpec Of(const char* type, uint16_t id, uint32_t n = 1);
};

struct PrglayLayoutSpec {
    std::vector<PrglayRecordSpec> records;
    int64_t recordCountOverride = -1;
    int64_t recordsOffsetOverride = -1;
};

// The file image.
std::vector<uint8_t> PrglayFile(const PrglayLayoutSpec& layout);
// The bit pattern of a float parameter.
uint32_t PrglayFloatParam(float value);
// The 32-byte type key of a name in file order (byte sum big-endian), as the game's key making gives it.
std::vector<uint8_t> PrglayTypeKey(const char* name);

}  // namespace zelk_test
