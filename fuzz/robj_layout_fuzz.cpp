// Feeds any bytes, copied into a 128-byte aligned buffer, to the reactive-object layout ("ROPB") reader and
// reads every record of an accepted file. A read outside the file, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/reactive_object/reactive_object_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const size_t room = (size + 127) & ~size_t(127);
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(128, room == 0 ? 128 : room));
    if (size != 0) std::memcpy(copy, data, size);
    {
        CFileRObjLayout layout(nullptr, 2, 0, 0);
        if (layout.Parse(copy, uint32_t(size))) {
            float sum = 0;
            for (uint32_t i = 0; i < layout.RecordCount(); ++i) {
                const RopbRecord* r = layout.Record(i);
                if (reinterpret_cast<const uint8_t*>(r) + sizeof *r > copy + size) __builtin_trap();
                sum += r->position[0] + r->rotation[3] + float(r->key[0]);
            }
            if (sum == 12345.678f) std::abort();
        }
    }
    std::free(copy);
    return 0;
}
