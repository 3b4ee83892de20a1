// Runs arbitrary bytes through the club's common-parameter reader and checks every list it fills: any read
// outside the buffer, or a count past a list's room, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "src/minigame/01Cabaret/cabaret_param.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cabaret_param_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    std::array<std::vector<zelk_test::CabaretCommonEntry>, 9> sections;
    for (size_t s = 0; s < sections.size(); ++s) {
        for (uint8_t n = 0; n < 3; ++n)
            sections[s].push_back({{"NAME_" + std::to_string(s) + "_" + std::to_string(n), "SECOND"}, {n, 2, 0, 1}});
    }
    return {zelk_test::write_cabaret_common_param(sections), zelk_test::write_cabaret_common_param({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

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
