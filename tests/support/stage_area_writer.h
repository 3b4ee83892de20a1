// Builds area-boundary files for tests (little-endian, the format's only byte order): sets of 168-byte area
// records, each with its planes, centre, heights and adjacency lists. Counts and offsets can be overridden
// to make malformed files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct AreaRecordSpec {
    int32_t id = 0;
    float planes[4][4] = {};
    float centre[3] = {};
    float top = 100.0f;
    float bottom = -100.0f;
    std::vector<uint8_t> ids;          // adjacency ids
    uint8_t nearCount = 0;
    uint8_t listStarts[8] = {};
    int adjacencyCountOverride = -1;   // write this count instead of ids.size()

    // An axis-aligned box in x and z: min x, max x, min z, max z.
    static AreaRecordSpec Box(int32_t id, float x0, float x1, float z0, float z1);
};

struct AreaSetSpec {
    std::vector<AreaRecordSpec> records;
    int countOverride = -1;     // the set's record count byte
    int64_t offsetOverride = -1;
};

std::string StageAreaFile(const std::vector<AreaSetSpec>& sets, uint32_t currentSet = 0,
                          int64_t setCountOverride = -1);

}  // namespace zelk_test
