// Builds "pcd" selection-table members in memory for tests (big-endian): ten sections, each a 16-byte head
// with the record count and then the records. Counts can be overridden to make bad data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct PcdSetRecord {
    int32_t setId = 0;
    int32_t count = 0;
    int32_t components[8] = {};
    int32_t rawTimes[8] = {};
    int32_t startDelays[8] = {};
    float matrices[8][16] = {};
    float scales[8][4] = {};
};

struct PcdTables {
    // Sections 0-7: each record as its 32-bit words (padded with 0 or cut to the section's size).
    std::vector<std::vector<int32_t>> sections[8];
    std::vector<PcdSetRecord> sets;   // section 8
    std::vector<std::string> names;   // section 9 (64 bytes each)
    int64_t countOverride[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Section 0 record: selection id, 66 primary and 66 alternative ids (alternatives default to -2).
std::vector<int32_t> pcd_attribute_record(int32_t id, const std::vector<int32_t>& primary,
                                          const std::vector<int32_t>& alternative = {});
std::string write_pcd(const PcdTables& tables);

}  // namespace zelk_test
