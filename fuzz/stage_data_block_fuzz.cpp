// Feeds any bytes to a stage-data block as its profile and walks the block through its states: line
// paths, typed lists, loaders, set-up and display. A read outside the profile, a cut path, a leak or a
// crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/stage/stage_data_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    auto profile = std::make_unique<stage::CFileStageProfile>();
    profile->Parse(reinterpret_cast<const char*>(data), size);
    stage::StageProfileEntry entry;
    entry.variantMask = size > 0 ? data[0] : 15;
    stage::CStageData block(nullptr, entry, nullptr, 1, 1, std::move(profile),
                            "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt");
    uint32_t lines = 0;
    for (uint32_t k = 0; k < stage::kProfileKindCount; ++k) lines += block.Count(k);
    if (lines != 0) __builtin_trap();  // nothing is made before the first step
    for (int i = 0; i < 6 && block.state < stage::kDataReady; ++i) block.Step();
    for (uint32_t k = 0; k < stage::kProfileKindCount; ++k) {
        if (k == stage::kKindMdlLow || k == stage::kKindStreet) {
            if (block.Count(k) != 0) __builtin_trap();
        }
        for (uint32_t i = 0; i < block.Count(k); ++i) {
            const char* name = block.LineName(k, i);
            char path[260];
            if (name != nullptr && block.LinePath(name, path, sizeof path) && std::strlen(path) >= sizeof path)
                __builtin_trap();
        }
        lines += block.Count(k);
    }
    if (lines > block.entryCount) __builtin_trap();
    block.SetStatus(stage::kDataSetUp);
    block.Step();
    block.Step();
    block.ApplyLayoutArea(3);
    block.ReleaseLayoutArea(3);
    block.CancelLoads();
    return 0;
}
