// Writes "cpu.bin" images of the billiards CPU opponents (big-endian, the only byte order the format has):
// a 16-byte header whose third word is the record count, then 96-byte records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct BilliardCpuRecordDesc {
    std::string nameKey;        // up to 16 characters (no terminator when all 16 are used)
    uint8_t bytes[16] = {};     // record bytes 0x10-0x1F (lagSkill ... missAfter)
    float floats[10] = {};      // successRate ... longShotFactor
    float cushionFactors[4] = {};
};

// countOverride (when not -1) is written as the record count instead of the number of records.
std::string write_billiard_cpu(const std::vector<BilliardCpuRecordDesc>& records, int64_t countOverride = -1,
                               uint32_t word3 = 0);

}  // namespace zelk_test
