// Feeds any bytes, copied into a word-aligned buffer, to the rigid-body (".rbb") file preparation and walks
// the indexed records of an accepted file, compound children and convex arrays included (each non-empty
// array inside its own record), and the node name each record gives, then makes the first top-level records'
// bodies through the body builder and runs the solid-shape queries (a triangle, a thick segment and the image
// against itself, named nodes looked up) over it. A read outside the file, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/reactive_object/reactive_body.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_mesh_queries.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/vosk_physics/actor_shape.h"

namespace {

// A prepared convex record keeps its non-empty arrays inside its own bytes.
void CheckConvexArrays(const uint8_t* shape) {
    if (robj_data::Load32(shape + 4) != robj_data::kShapeConvex) return;
    const uint32_t size = robj_data::Load32(shape);
    const struct {
        uint32_t field, count, item;
    } arrays[2] = {{robj_data::kConvexVertexOffset, robj_data::kConvexVertexCount, 12},
                   {robj_data::kConvexFaceOffset, robj_data::kConvexFaceCount, 4}};
    for (const auto& a : arrays) {
        const uint64_t count = robj_data::Load32(shape + a.count);
        if (count == 0) continue;
        const int64_t at = int64_t(a.field) + int32_t(robj_data::Load32(shape + a.field));
        if (at < 0 || uint64_t(at) + count * a.item > size) __builtin_trap();
    }
}

}  // namespace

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
                CheckConvexArrays(r);
                if (robj_data::Load32(r + 4) == robj_data::kShapeCompound) {
                    const uint8_t* child = r + robj_data::kCompoundHeadBytes;
                    for (uint32_t c = 0; c < robj_data::Load32(r + 8); ++c) {
                        if (child + 8 > copy + size || child + robj_data::Load32(child) > copy + size) __builtin_trap();
                        CheckConvexArrays(child);
                        child += robj_data::Load32(child);
                    }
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
                if (i >= 16) continue;  // the body takes the first record; a few more cover the kinds
                ct::vec4 centre{}, extent{}, rotation{};
                int32_t node = -1;
                ops::ActorShape* body = CreateActorFromRecord(&centre, &extent, &rotation, &node, view.names, r,
                                                              uint64_t(copy + size - r), nullptr);
                ops::DestroyActorShape(body);
            }
            // Every node name is found, one unit step up.
            g_ReactiveNodeMatrix = [](reactive_object*, const uint8_t*, float out[4][4]) {
                const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}};
                std::memcpy(out, m, sizeof m);
                return true;
            };
            const float base[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
            const ct::triangle t{ct::vec4{0, 0, 1, 0}, {ct::vec4{-1, -1, 0, 0}, ct::vec4{1, -1, 0, 0}, ct::vec4{0, 1, 0, 0}}};
            ShapesHitTriangle(copy, base, nullptr, t);
            const ct::segment seg{ct::vec4{0, 0, -5, 0.1f}, ct::vec4{0, 0, 1, 0}, ct::vec4{0, 0, 5, 10}};
            MeshHitList hits;
            ShapesSegmentHits(copy, base, nullptr, seg, &hits);
            if (hits.count > kMeshHitCap) __builtin_trap();
            const float apart[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0, 0, 1}};
            ShapesTouch(copy, base, nullptr, copy, apart, nullptr);
            g_ReactiveNodeMatrix = PaletteNodeMatrix;
        }
    }
    std::free(copy);
    return 0;
}
