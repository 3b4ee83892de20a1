// Feeds any bytes, copied into a word-aligned buffer, to the weapon-collision (".wcs") file preparation and
// reads every indexed record of an accepted file (fixed or variable layout), then walks the records for
// their node names as the attachment map does. A read outside the file, a leak
// or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/reactive_object/reactive_body.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_object_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const size_t room = (size + 15) & ~size_t(15);
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(16, room == 0 ? 16 : room));
    if (size != 0) std::memcpy(copy, data, size);
    {
        FileWeaponCollision file(nullptr);
        if (file.Prepare(copy, uint32_t(size))) {
            uint32_t total = 0;
            for (uint32_t i = 0; i < file.RecordCount(); ++i) {
                const uint8_t* r = file.Record(i);
                const uint32_t bytes = robj_data::Load32(r);
                const bool inFile = r >= copy + 32 && r + bytes <= copy + size;
                const bool converted = file.converted != nullptr && r >= file.converted &&
                                       r + 32 <= file.converted + size_t(file.RecordCount()) * 32;
                if (!inFile && !converted) __builtin_trap();
                total += robj_data::Load32(r + 4) < 4 ? 1 : 0;
            }
            if (total != file.counts[0] + file.counts[1] + file.counts[2] + file.counts[3]) __builtin_trap();
            const KindImage view = MakeKindImage(copy, size, false);
            const uint32_t count = CollisionRecordCount(view);
            std::vector<int32_t> names(count);
            const uint32_t walked = CollisionRecordNameIndices(view, count, names.data());
            if (walked > count) __builtin_trap();
            for (uint32_t i = 0; i < walked; ++i) {
                const char* name = view.names.Name(names[i]);
                if (name != nullptr && (name < reinterpret_cast<const char*>(copy) ||
                                        name + std::strlen(name) >= reinterpret_cast<const char*>(copy + size)))
                    __builtin_trap();
            }
        }
    }
    std::free(copy);
    return 0;
}
