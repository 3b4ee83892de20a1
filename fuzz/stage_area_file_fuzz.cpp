// Feeds any bytes to the area-boundary file reader, then walks every set with the containment, list and
// search queries. A read outside the file or the records, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>

#include "src/file/file_stage_area.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    CFileStageArea file(nullptr, 2, 0, 0);
    if (!file.Parse(data, size)) {
        if (file.RecordCount() != 0) __builtin_trap();
        return 0;
    }
    const float probe[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t s = 0; s < file.SetCount(); ++s) {
        file.SelectSet(s, nullptr);
        for (uint32_t i = 0; i < file.RecordCount(); ++i) {
            const StageAreaRecord* r = file.Record(i);
            if (r == nullptr || r->adjacencyCount > kStageAreaMaxAdjacency) __builtin_trap();
            (void)r->Contains(probe);
            for (uint32_t list = 0; list <= kStageAreaLists; ++list) (void)r->ListHas(list, 1);
            if (file.FindArea(r->id) != r) __builtin_trap();
        }
    }
    return 0;
}
