// Feeds any bytes to the stage flag table reader and asks for every record and pack stage. A read outside
// the table, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>

#include "src/file/file_stage_flag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    CFileStageFlag table(nullptr, 2, 0, 0);
    const bool ok = table.Parse(data, size);
    if (!ok && table.RecordCount() != 0) __builtin_trap();
    for (int32_t i = -1; i <= int32_t(table.RecordCount()); ++i) {
        const StageFlagRecord* r = table.Record(i);
        if ((r != nullptr) != (i >= 0 && i < int32_t(table.RecordCount()))) __builtin_trap();
        (void)table.TexturePackStage(i);
    }
    return 0;
}
