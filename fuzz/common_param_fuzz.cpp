// Runs arbitrary bytes through the club's common-parameter reader and checks every list it fills: any read
// outside the buffer, or a count past a list's room, is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/minigame/01Cabaret/cabaret_param.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The bytes sit in a buffer of exactly their size, so that any overrun is seen.
    std::vector<uint8_t> bytes(data, data + size);
    struct Lists {
        CabaretCommonParam common;
        CabaretHostessParam hostesses[kCabaretHostesses];
    };
    auto lists = std::make_unique<Lists>();
    ParseCabaretCommonParam(bytes.empty() ? nullptr : bytes.data(), uint32_t(size), lists->common, lists->hostesses);
    const CabaretCommonParam& c = lists->common;
    if (c.accessories.count > 64 || c.menu.count > 20 || c.presents.count > 64 || c.presentPairs.count > 24)
        __builtin_trap();
    for (const CabaretHostessParam& h : lists->hostesses)
        if (h.accessories.count > 16 || h.drinks.count > 16 || h.foods.count > 16 || h.presents.count > 64 ||
            h.presentPairs.count > 24)
            __builtin_trap();
    return 0;
}
