// Builds heat-action effect definitions for tests: an array of 80-byte records (in either byte order) after
// `lead` filler bytes, followed by their strings, with self-relative string offsets as the table holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct HactEffectDefSpec {
    std::string name;
    int32_t type = 0;
    uint32_t required = 0, excluded = 0;
    uint32_t set1 = 0, clear1 = 0, set2 = 0, clear2 = 0;
    std::string s1, s2, s3, s4;  // empty: offset 0 (none)
    uint32_t params[5] = {};
    int32_t anySuccess = 0;
};

// The raw word of a float parameter.
uint32_t HactParamFloat(float f);

std::vector<uint8_t> WriteHactEffectDefs(const std::vector<HactEffectDefSpec>& defs, bool bigEndian,
                                         size_t lead = 0);

// Position of the word at `field` of definition `index` in a buffer written with `lead`.
inline size_t HactEffectDefFieldPos(size_t lead, uint32_t index, uint32_t field) {
    return lead + size_t(index) * 80 + field;
}
// Overwrites one word in the given byte order.
void HactPutWord(std::vector<uint8_t>& b, size_t at, uint32_t v, bool bigEndian);

}  // namespace zelk_test
