// Writes arms-shop catalogues (big-endian, file-relative offsets) for tests and fuzz seeds, with knobs for
// counts and offsets that do not match the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct ArmsShopEntrySpec {
    uint16_t product = 0;
    std::vector<uint16_t> materials;  // the first is the base item
    int32_t fee = 0;
    uint16_t flagGroup = 0xFFFF;
    uint16_t flagBit = 0;
    int32_t materialCountOverride = -1;  // >= 0: written in place of the real count
};

struct ArmsShopCategorySpec {
    std::string keyword;
    std::vector<ArmsShopEntrySpec> entries;
    int32_t entryCountOverride = -1;
};

struct ArmsShopSpec {
    std::vector<ArmsShopCategorySpec> categories;
    std::string texts[7];                 // empty: offset 0
    int32_t categoryCountOverride = -1;   // >= 0: written in place of the real count
    int64_t categoryOffsetOverride = -1;  // >= 0: written in place of the real offset
    size_t truncateTo = 0;                // non-zero: the file is cut to this many bytes
};

std::string write_arms_shop_file(const ArmsShopSpec& spec);

}  // namespace zelk_test
