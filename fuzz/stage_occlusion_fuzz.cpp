// Feeds any bytes, copied into a 16-byte aligned buffer, to the stage occlusion-file reader and checks that
// every occluder it keeps lies inside the buffer. A read outside the file, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/scene/occlusion.h"
#include "src/stage/stage_occlusion_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const size_t room = (size + 15) & ~size_t(15);
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(16, room == 0 ? 16 : room));
    if (size != 0) std::memcpy(copy, data, size);
    {
        stage::CFileOcclusion file(nullptr, 2, 0, 0);
        const bool ok = file.Parse(copy, size);
        if (ok != file.parsed) __builtin_trap();
        for (int32_t i = 0; i < file.Count(); ++i) {
            const auto* o = reinterpret_cast<const uint8_t*>(file.Occluders()[i]);
            if (o < copy + stage::kOcclusionHeaderSize || o + sizeof(Occluder) > copy + size) __builtin_trap();
        }
    }
    std::free(copy);
    return 0;
}
