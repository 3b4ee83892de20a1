// Feeds arbitrary bytes as the compiled-shader container of a stage: read directly by the reflection (every
// signature parameter, the description and the thread-group size are asked for, as the stage set-up and the
// device ask for them), then as the bytecode at the end of a stage block or compute blob handed to the
// graphics layer's creation entry (the first input byte picks which), so that the signature walk of vertex
// and pixel stages, the hull's control points and the compute thread group all read it. The container sits
// at the very end of an allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/gs_fuzz_init.h"
#include "engine/gs/compute_shader.h"
#include "engine/gs/shader_stage.h"
#include "platform/gpu/reflection.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/compute_blob.cpp"
#include "tests/support/gpu_container.cpp"
#include "tests/support/shader_block.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_gpuContainerSink;

std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    GpuContainerSpec vertex;
    vertex.program_type = 1;
    vertex.inputs = {{"POSITION", 0, 0}, {"TEXCOORD", 0, 1, 0, 3, 0x3, 0x3}};
    vertex.outputs = {{"SV_POSITION", 0, 0, 1}, {"TEXCOORD", 0, 1}};
    GpuContainerSpec pixel;
    pixel.program_type = 0;
    pixel.inputs = vertex.outputs;
    pixel.outputs = {{"SV_TARGET", 0, 0}};
    pixel.wide_signatures = true;
    GpuContainerSpec hull;
    hull.program_type = 3;
    hull.inputs = {{"POSITION", 0, 0}};
    hull.outputs = {{"POSITION", 0, 0}};
    hull.patch_constants = {{"SV_TESSFACTOR", 0, 0, 11}, {"SV_INSIDETESSFACTOR", 0, 4, 12}};
    hull.input_control_points = 3;
    hull.output_control_points = 3;
    GpuContainerSpec compute;
    compute.program_type = 5;
    compute.thread_group[0] = 8;
    compute.thread_group[1] = 4;
    compute.thread_group[2] = 1;
    // The first byte picks the consumer: 0 vertex, 1 pixel, 2 geometry, 3 hull, 4 domain, 5 compute.
    const std::pair<uint8_t, const GpuContainerSpec*> seeds[] = {{0, &vertex}, {1, &pixel}, {2, &vertex},
                                                                 {3, &hull}, {4, &hull}, {5, &compute}};
    std::vector<std::vector<uint8_t>> out;
    for (const auto& [kind, spec] : seeds) {
        std::vector<uint8_t> s{kind};
        const std::vector<uint8_t> c = BuildGpuContainer(*spec);
        s.insert(s.end(), c.begin(), c.end());
        out.push_back(std::move(s));
    }
    return out;
}

uint32_t WalkParameters(const plat::gpu::shader_reflection& r, uint32_t count,
                        plat::gpu::result (plat::gpu::shader_reflection::*get)(uint32_t, plat::gpu::signature_parameter_desc*) const) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i <= count; ++i) {  // one past the end must be refused
        plat::gpu::signature_parameter_desc p;
        const bool ok = plat::gpu::succeeded((r.*get)(i, &p));
        if (ok != (i < count)) std::abort();
        if (ok) sum += uint32_t(std::strlen(p.semantic_name)) + p.semantic_index + p.register_index + p.mask;
    }
    return sum;
}

// The bytes behind a stage block's or compute blob's header, which a writer makes around a placeholder.
std::vector<uint8_t> Wrapped(uint8_t kind, const uint8_t* code, size_t size) {
    using namespace zelk_test;
    std::vector<uint8_t> b;
    if (kind == 5) {
        ComputeBlobSpec spec;
        spec.empty_code = true;
        b = BuildComputeBlob(spec);
        const uint32_t bytes = uint32_t(size);
        std::memcpy(&b[0x1C], &bytes, 4);
    } else {
        StageBlockSpec spec;
        spec.kind = "VPGHD"[kind];
        spec.bytecode = {0};
        b = BuildStageBlock(spec);
        b.pop_back();
        const uint32_t bytes = uint32_t(size);
        std::memcpy(&b[12], &bytes, 4);
        std::memcpy(&b[28], &bytes, 4);
    }
    b.insert(b.end(), code, code + size);
    b.shrink_to_fit();
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return zelk_fuzz::start_graphics();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t kind = data[0] % 6;
    const std::vector<uint8_t> code(data + 1, data + size);  // exactly the container's size
    uint32_t sum = 0;
    plat::gpu::shader_reflection* r = nullptr;
    const bool read = plat::gpu::succeeded(plat::gpu::reflect_shader(code.data(), code.size(), &r));
    if (read != (r != nullptr)) std::abort();
    if (r != nullptr) {
        plat::gpu::shader_desc d;
        r->get_desc(&d);
        sum += WalkParameters(*r, d.input_parameters, &plat::gpu::shader_reflection::get_input_parameter_desc);
        sum += WalkParameters(*r, d.output_parameters, &plat::gpu::shader_reflection::get_output_parameter_desc);
        sum += WalkParameters(*r, d.patch_constant_parameters,
                              &plat::gpu::shader_reflection::get_patch_constant_parameter_desc);
        uint32_t x = 0, y = 0, z = 0;
        sum += r->get_thread_group_size(&x, &y, &z) + x + y + z + d.input_control_points + d.output_control_points;
        r->release();
    }
    const std::vector<uint8_t> block = Wrapped(kind, code.data(), code.size());
    switch (kind) {
        case 0: vqd::gs_release_vertex_shader(vqd::gs_create_vertex_shader_locked(block.data(), block.size(), nullptr)); break;
        case 1: vqd::gs_release_pixel_shader(vqd::gs_create_pixel_shader_locked(block.data(), block.size(), nullptr)); break;
        case 2: vqd::gs_release_geometry_shader(vqd::gs_create_geometry_shader_locked(block.data(), block.size(), nullptr)); break;
        case 3: vqd::gs_release_hull_shader(vqd::gs_create_hull_shader_locked(block.data(), block.size(), nullptr)); break;
        case 4: vqd::gs_release_domain_shader(vqd::gs_create_domain_shader_locked(block.data(), block.size(), nullptr)); break;
        default: {
            const uint32_t h = vqd::gs_create_compute_shader(block.data(), block.size(), nullptr);
            if (h != 0 && vqd::gs_release_compute_shader(h) != 0) std::abort();
            break;
        }
    }
    g_gpuContainerSink = sum;
    return 0;
}
