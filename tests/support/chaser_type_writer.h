// Builds chaser-type table images for tests: the row count (u32, little-endian; the format has one byte
// order) and the 72-byte rows with the fields the fighters read.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct ChaserTypeRowSpec {
    uint16_t maxGauge = 1000;
    uint16_t useMode1 = 0, useMode4 = 0, useMode5 = 0, useMode7 = 0;
    uint16_t stumbleOff = 0, stumbleOn = 0;
    uint16_t speeds[8][2] = {};
    uint32_t flags = 0;
};

class ChaserTypeWriter {
public:
    ChaserTypeWriter& Row(const ChaserTypeRowSpec& row) {
        rows_.push_back(row);
        return *this;
    }
    // The image; countOverride replaces the row count in the header (to describe rows that are not there).
    std::vector<uint8_t> Build(int64_t countOverride = -1) const;

private:
    std::vector<ChaserTypeRowSpec> rows_;
};

}  // namespace zelk_test
