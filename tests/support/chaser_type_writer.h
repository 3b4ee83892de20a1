// Builds chaser-type table images for tests: the 32-byte header (byte 5 the byte-order flag, the row count at
// 16) and the 72-byte rows with the fields the fighters and the chaser controls read, in either byte order.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct ChaserTypeRowSpec {
    uint16_t maxGauge = 1000;
    uint16_t useMode1 = 0, useMode4 = 0, useMode5 = 0, useMode7 = 0;
    uint16_t stumbleOff = 0, stumbleOn = 0;
    uint16_t unread14 = 0, unread16 = 0;
    uint8_t healthThreshold = 0, rateHealthy = 100, rateHurt = 100;
    uint8_t unread21 = 0;
    uint16_t speeds[8][2] = {};
    uint8_t unread66 = 0, unread67 = 0;
    uint32_t flags = 0;
};

class ChaserTypeWriter {
public:
    ChaserTypeWriter& Row(const ChaserTypeRowSpec& row) {
        rows_.push_back(row);
        return *this;
    }
    // Big-endian images set the byte-order flag and store every swapped field high byte first.
    ChaserTypeWriter& BigEndian(bool big = true) {
        big_ = big;
        return *this;
    }
    // The image; countOverride replaces the row count in the header (to describe rows that are not there).
    std::vector<uint8_t> Build(int64_t countOverride = -1) const;

private:
    std::vector<ChaserTypeRowSpec> rows_;
    bool big_ = false;
};

}  // namespace zelk_test
