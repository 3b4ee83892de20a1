// Builds the phone action's table of street assignments for tests: a u32 row count, an i32 offset (from byte 4)
// to the 44-byte rows, then the texts, whose offsets count from their own fields. The table is held in memory in
// the machine's order, so it has one byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct EncountRowSpec {
    uint16_t flagGroup = 0;
    uint8_t spot = 0;
    uint32_t pointKey = 0;
    std::string title = "title";
    std::string second = "second";
    uint16_t triggerGroup = 0xFFFF;
    uint16_t triggerBit = 0;
    uint16_t doneGroup = 0;
    uint16_t doneBit = 0;
};

std::string write_encount_table(const std::vector<EncountRowSpec>& rows);

}  // namespace zelk_test
