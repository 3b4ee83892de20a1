// Writer of reactive-object layout files ("ROPB") for tests: version 0x10001 (records behind the header),
// 0x10002 (groups and a record offset) and 0x10003 (with the bounds, visibility and value arrays at 128-byte
// boundaries), little- or big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct RopbGroup {
    int32_t key = -1;
    uint32_t count = 0;
    uint32_t first = 0;
};

struct RopbPlacement {
    std::string kind;                   // the kind name (key made as the loader makes it)
    std::array<float, 3> position = {};
    uint32_t id = 0;
    std::array<float, 4> rotation = {0, 0, 0, 1};
    std::array<float, 12> bounds = {};  // version 0x10003
};

struct RopbSpec {
    uint32_t version = 0x10002;
    std::vector<RopbGroup> groups;
    std::vector<RopbPlacement> records;
    bool bad_magic = false;
};

std::vector<uint8_t> ropb_build(const RopbSpec& spec, bool big_endian);

}  // namespace zelk_test
