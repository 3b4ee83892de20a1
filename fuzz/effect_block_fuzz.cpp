// Feeds arbitrary effect images and stage blocks to the effect and shader-stage readers: block offsets,
// sizes, sampler counts and the tessellation container come from the input (the outer magic and version
// are forced so the parts are reached). A read outside the input is a finding; every handle made is
// released again so that nothing is left behind.
#include <cstdint>
#include <string>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/gs_fuzz_init.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/shader_stage.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/gpu_container.cpp"
#include "tests/support/shader_block.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr uint32_t kMagics[6] = {vqd::kGsMagicEffect, vqd::kGsMagicVertex, vqd::kGsMagicPixel,
                                 vqd::kGsMagicGeometry, vqd::kGsMagicHull, vqd::kGsMagicDomain};

void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    // The first byte picks the reader: 0 effect, then vertex, pixel, geometry, hull and domain blocks.
    auto picked = [](uint8_t kind, std::vector<uint8_t> image) {
        image.insert(image.begin(), kind);
        return image;
    };
    StageBlockSpec vertex;
    vertex.container = VertexContainer();
    vertex.samplers = {0x11, 0x22};
    vertex.elements = {0x00010203, 0x00020405};
    vertex.vertex_format = "P3T2";
    StageBlockSpec pixel;
    pixel.kind = 'P';
    pixel.container = PixelContainer();
    StageBlockSpec geometry;
    geometry.kind = 'G';
    geometry.container = VertexContainer();
    StageBlockSpec hull;
    hull.kind = 'H';
    hull.container = HullContainer();
    StageBlockSpec domain;
    domain.kind = 'D';
    domain.container = HullContainer();
    EffectSpec effect;
    effect.name = "fuzz_effect";
    effect.vertex = BuildStageBlock(vertex);
    effect.pixel = BuildStageBlock(pixel);
    EffectSpec tessellated = effect;
    tessellated.name = "fuzz_tessellated";
    tessellated.hull = BuildStageBlock(hull);
    tessellated.domain = BuildStageBlock(domain);
    return {picked(0, BuildEffect(effect)), picked(0, BuildEffect(tessellated)), picked(1, BuildStageBlock(vertex)),
            picked(2, BuildStageBlock(pixel)), picked(3, BuildStageBlock(geometry)), picked(4, BuildStageBlock(hull)),
            picked(5, BuildStageBlock(domain))};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return zelk_fuzz::start_graphics();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t kind = data[0] % 6;  // 0 effect, 1-5 vertex, pixel, geometry, hull, domain block
    std::vector<uint8_t> image(data + 1, data + size);  // an allocation of exactly the input's size
    if (image.size() >= 12) {
        put32(image.data(), kMagics[kind]);
        put32(image.data() + 8, 0x00050001);
    }
    switch (kind) {
        case 0: {
            const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
            if (h != 0) {
                // A second creation finds the same effect by name; the name may be a built-in effect's,
                // so the releases are checked against each other rather than against zero.
                if (vqd::gs_create_effect(image.data(), image.size()) != h) std::abort();
                const uint32_t left = vqd::gs_release_effect(h);
                if (left == 0 || vqd::gs_release_effect(h) != left - 1) std::abort();
            }
            break;
        }
        case 1: vqd::gs_release_vertex_shader(vqd::gs_create_vertex_shader_locked(image.data(), image.size(), nullptr)); break;
        case 2: vqd::gs_release_pixel_shader(vqd::gs_create_pixel_shader_locked(image.data(), image.size(), nullptr)); break;
        case 3: vqd::gs_release_geometry_shader(vqd::gs_create_geometry_shader_locked(image.data(), image.size(), nullptr)); break;
        case 4: vqd::gs_release_hull_shader(vqd::gs_create_hull_shader_locked(image.data(), image.size(), nullptr)); break;
        default: vqd::gs_release_domain_shader(vqd::gs_create_domain_shader_locked(image.data(), image.size(), nullptr)); break;
    }
    return 0;
}
