// Feeds model data to the model build and then to the draw-table build that the creation hook runs: the
// colour records and their two copies, the primitive-group bounds read from the positions the groups'
// indices name, the palette lists, the group pair lists and the per-format tables. The first four bytes
// are the creation flags (with the run-time block's scratch flags 0x20 and 0x40 kept); the rest is the model
// data, with its magic, byte order and prepared flag forced so the tables are reached. Every section,
// palette list and pair is walked as the draw loops walk them. A read outside the data, a leak or a crash
// is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "fuzz/gmd_seeds.h"
#include "fuzz/gs_fuzz_init.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/model_draw_records.h"
#include "engine/model/model_instance.h"

namespace {

volatile uint32_t g_sink = 0;
constexpr uint32_t kFlagMask = 0x3000FF7Bu;  // as the model build's target, plus the scratch flags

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
    vqd::cgs_model* m = vqd::cgs_model_create(model.data(), model.size(), "", flags);
    if (m == nullptr) return 0;
    if (vqd::gs_model_build_draw_tables(m, model.data(), model.size(), flags) == 0) {
        const vqd::gs_model_draw_tables* t = m->draw_tables;
        uint32_t sum = 0;
        for (uint32_t i = 0; i < t->mesh_count; ++i) {
            const vqd::gs_mesh_record& mesh = t->meshes[i];
            if (mesh.color_block < t->record_count) sum += t->color_blocks[16 * mesh.color_block];
            for (uint32_t k = 0; k < mesh.section_count; ++k) {
                const vqd::gs_section_record& s = t->sections[mesh.first_section + k];
                if (s.index_count() == 0) continue;
                sum += s.vertex_buffers()[s.vertex_buffer]->count;
                if (const uint16_t* list = s.palette())
                    for (uint32_t n = 0; n < list[0]; ++n) sum += list[1 + n];
            }
        }
        for (uint32_t g = 0; g < t->group_count; ++g) {
            const uint16_t* pairs = t->groups[g].pairs();
            for (uint32_t p = 0; p < pairs[0]; ++p)
                sum += t->groups[g].meshes()[pairs[2 + 2 * p]].section_count + t->groups[g].sections()[pairs[3 + 2 * p]].node;
        }
        for (uint32_t g = 0; g < t->group_bounds_count; ++g) sum += uint32_t(t->group_bounds[g].word);
        g_sink = sum;  // keeps the reads
    }
    while (vqd::cgs_model_release(m) > 0) {
    }
    return 0;
}
