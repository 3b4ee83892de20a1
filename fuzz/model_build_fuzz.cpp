// Feeds model data to the whole instance build: vertex buffers, meshes and their index ranges, the index
// buffer, bone remap and per-bone bounds, volumes, user data, materials with their parameter blocks, nodes
// and draw lists. The first four bytes are the creation flags (textures are never read from disk, the
// asynchronous bit is dropped); the rest is the model data, with its magic, byte order and prepared flag
// forced so the tables are reached. Each input that builds is built twice: by creation and by the
// asynchronous path's build into the kept instance. A read outside the data, a leak or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "fuzz/gmd_seeds.h"
#include "fuzz/gs_fuzz_init.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/model/model_async.h"
#include "engine/model/model_instance.h"

namespace {

constexpr uint32_t kFlagMask = 0x3000FF1Bu;  // geometry-less, lists, nodes, vectors, strips, volumes, lists, bounds, category

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, [] { return GmdPreparedSeeds(4); });
    return zelk_fuzz::start_graphics();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t flags;
    std::memcpy(&flags, data, 4);
    flags = (flags & kFlagMask) | vqd::kModelNoTextures;
    std::vector<uint8_t> model(data + 4, data + size);  // an allocation of exactly the data's size
    if (model.size() >= 8) {
        std::memcpy(model.data(), "GSGM", 4);
        model[5] = 0;
        model[7] = 0xFF;
    }
    if (vqd::cgs_model* m = vqd::cgs_model_create(model.data(), model.size(), "", flags)) {
        // Walk what the build produced, as a renderer would.
        uint32_t sum = 0;
        for (uint32_t l = 0; m->draw_lists != nullptr && l < vqd::kModelDrawLists; ++l)
            for (uint32_t i = 0; i < m->draw_lists[l].count; ++i) sum += m->parts[m->draw_lists[l].parts()[i]].material;
        for (uint32_t i = 0; i < m->mesh_count; ++i) sum += m->vertex_buffers[m->meshes[i].vertex_buffer]->count;
        if (sum == 0xFFFFFFFFu) std::abort();
        // The asynchronous path's build into the kept instance, over what the first build made.
        vqd::cgs_model::build_from_buffer(m, model.data(), model.size(), flags);
        while (vqd::cgs_model_release(m) > 0) {
        }
    }
    return 0;
}
