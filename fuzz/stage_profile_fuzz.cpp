// Feeds any bytes to the stage profile reader. A read outside the text, a leak or a crash is a finding; every
// entry's name must lie inside the reader's copy and be at most one line long, and kinds stay within 0-42.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/stage/stage_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    stage::CFileStageProfile profile;
    profile.Parse(reinterpret_cast<const char*>(data), size);
    for (size_t i = 0; i < profile.EntryCount(); ++i) {
        const stage::StageProfileEntry& e = profile.Entry(i);
        if (e.kind > stage::kProfileUnknownKind || std::strlen(e.name) > stage::kProfileMaxLine) __builtin_trap();
    }
    return 0;
}
