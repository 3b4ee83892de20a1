// Feeds any bytes, copied into a word-aligned buffer, to the rigid-body (".rbb") file preparation and walks
// the indexed records of an accepted file, compound children and convex arrays included, and the node name
// each record gives. A read outside the
// file, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/reactive_object/reactive_body.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_object_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const size_t room = (size + 15) & ~size_t(15);
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(16, room == 0 ? 16 : room));
    if (size != 0) std::memcpy(copy, data, size);
    {
        FileRigidBodyData file(nullptr);
        if (file.Prepare(copy, uint32_t(size))) {
            for (uint32_t i = 0; i < file.RecordCount(); ++i) {
                const uint8_t* r = file.Record(i);
                if (r < copy + 32 || r + 8 > copy + size) __builtin_trap();
                const uint32_t bytes = robj_data::Load32(r);
                if (r + bytes > copy + size) __builtin_trap();
                if (robj_data::Load32(r + 4) == robj_data::kShapeConvex) {
                    const int32_t v = int32_t(robj_data::Load32(r + 100));
                    const uint8_t* verts = r + 100 + v;
                    if (verts < copy || verts > copy + size) __builtin_trap();
                }
            }
            if (file.end > copy + size) __builtin_trap();
            const KindImage view = MakeKindImage(copy, size, true);
            for (uint32_t i = 0; i < file.RecordCount(); ++i) {
                const uint8_t* r = file.Record(i);
                const char* name = view.names.Name(ShapeRecordNameIndex(r, uint64_t(copy + size - r)));
                if (name != nullptr && (name < reinterpret_cast<const char*>(copy) ||
                                        name + std::strlen(name) >= reinterpret_cast<const char*>(copy + size)))
                    __builtin_trap();
            }
        }
    }
    std::free(copy);
    return 0;
}
