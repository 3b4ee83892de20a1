// Builds the sea's parameter blocks for tests: the data file (62 big-endian words, a version then 61
// floats; optionally cut short) and the sea-override timeline element's data (a type id, then the block
// in the machine's byte order).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelk_test {

struct SeaParamSpec {
    int32_t version = 11;
    // Words 1..61 by index (index 0 is not used); unset words stay 0.
    std::array<float, 62> words{};
};

// The data file; with size below 248 only that many leading bytes are kept.
std::vector<uint8_t> SeaParamFile(const SeaParamSpec& spec, uint32_t size = 248);
// The element data of a sea override: type id (1044) then the block in native order.
std::vector<uint8_t> SeaOverrideElement(const SeaParamSpec& spec, uint32_t typeId = 1044);
// The element data of a sea frame play: type id (1045), offset and rate.
std::vector<uint8_t> SeaFramePlayElement(float offset, float rate, uint32_t typeId = 1045);

}  // namespace zelk_test
