// Feeds any bytes to the crane game's rigid-body blueprint file reader (".bux": big-endian tagged chunks)
// and walks what an accepted file mapped: every slot's blueprint, its vertices and its grid cells. A file
// refused in part must map nothing. A read outside the data, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "src/minigame/14Klimbo/bux/bux_stream.h"

namespace {

std::vector<std::string> Seeds() {
    bux::blueprint grid;
    grid.set_name("prize_panel");
    grid.mesh->set_kind(1);
    grid.mesh->samples.push_back(bux::vec4{0.1f, 0.0f, 0.0f, 0.0f});
    grid.mesh->set_grid(2, 2, 2, 0.05f);
    bux::blueprint box;
    box.set_name("stage_prizeout_l_bux_fixed_aabox_inside_group6_hm128");
    box.mesh->set_kind(4);
    bux::stream s(bux::stream::kModeWrite);
    s.begin_chunk(bux::kTagFile);
    s.begin_chunk(bux::kTagRevision);
    s.write_u32(1);
    s.end_chunk(bux::kTagRevision);
    grid.write(s);
    box.write(s);
    s.end_chunk(bux::kTagFile);
    return {std::string(reinterpret_cast<const char*>(s.data()), s.size())};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> file(data, data + size);
    bux::organizer o;
    const uint32_t n = o.read_blueprints(2, file.empty() ? nullptr : file.data(), uint32_t(file.size()));
    if (n != o.blueprint_count()) __builtin_trap();
    if (n == 0 && o.slot_map.count() != 0) __builtin_trap();
    float sum = 0.0f;
    for (uint32_t slot = 0; slot < o.slot_map.count(); ++slot) {
        const bux::blueprint* b = o.slot_blueprint(slot);
        if (b == nullptr) continue;
        if (b->name == nullptr) __builtin_trap();
        for (uint32_t i = 0; i < b->mesh->vertices.count(); ++i) sum += b->mesh->vertices[i].x;
        if (uint64_t(b->mesh->nx) * b->mesh->ny * b->mesh->nz != b->mesh->cells.count()) __builtin_trap();
        for (uint32_t i = 0; i < b->mesh->cells.count(); ++i) sum += b->mesh->cells[i].w;
    }
    volatile float keep = sum;
    (void)keep;
    return 0;
}
