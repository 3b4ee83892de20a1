// Feeds any bytes to the stage range-file reader, fills a range from it and tests a few points against it.
// A read outside the file, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>

#include "src/stage/stage_range_check.h"
#include "src/stage/stage_range_check_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    stage::CFileStageRange file(nullptr, 2, 0, 0);
    const bool ok = file.Parse(data, size);
    if (ok != (file.HasRange() != 0)) __builtin_trap();
    stage::SStageRange range;
    file.FillRange(range, nullptr);
    if (range.itemCount > stage::kMaxRangeItems) __builtin_trap();
    const float points[3][4] = {{0, 0, 0, 1}, {1, 2, 3, 1}, {-50, 7, 1e6f, 1}};
    for (const auto& p : points) {
        (void)range.Contains(p);
        (void)range.ContainsWithMargin(p);
        (void)range.TestWatcher(p, 0);
    }
    for (uint32_t i = 0; i <= range.itemCount; ++i) (void)range.GetItemKind(i);
    return 0;
}
