// Feeds stage-part layout images to the layout conversion and walks what it accepts the way placement and
// the parts read it (records, type keys, points, bounds, parameters): a read outside the image or a crash
// is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_placement.h"

namespace {
volatile uint32_t g_prglaySink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t quiet = vqd::debug_set_thread_flags(vqd::kDebugThreadSilent);  // bad layouts are expected
    (void)quiet;
    std::vector<uint8_t> image(data, data + size);
    if (!ConvertStagePartLayout(image.empty() ? nullptr : image.data(), image.size())) {
        if (size != 0 && std::memcmp(image.data(), data, size) != 0) __builtin_trap();  // a refused image stays as it was
        return 0;
    }
    uint32_t sink = 0;
    const uint32_t records = GetPartRecordCount(image.data());
    for (uint32_t r = 0; r < records; ++r) {
        const StagePartRecord* record = GetPartRecord(image.data(), r);
        if (record == nullptr) __builtin_trap();
        const StagePartTypeBlock* type = GetPartTypeBlock(record);
        sink += uint32_t(FindStagePartType(type->key));
        float v[4];
        for (uint32_t p = 0; p <= record->pointCount; ++p) {
            GetPartPointPosition(record, v, p);
            GetPartPointRotation(record, v, p);
            sink += uint32_t(v[0] != 0.0f);
        }
        const StagePartBounds* bounds = GetPartBounds(record);
        sink += uint32_t(bounds->halfExtents[3] != 0.0f);
        const uint32_t params = GetPartParamCount(record);
        for (uint32_t i = 0; i <= params && i < 4096; ++i) sink += GetPartParamWord(record, i);
    }
    g_prglaySink = sink;
    return 0;
}
