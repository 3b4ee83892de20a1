// Recording a typical frame as packets and executing it against the device stand-in, against calling the
// device stand-in directly for the same work. The frame: 2,000 draws (of no vertices: the device's checks
// without its vertex walk), each after a topology change on every
// second draw and a viewport change on every fourth (3,500 operations). Read the ratio of the two
// items-per-second figures.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_start.h"
#include "engine/gs/shader_stage.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
#include "platform/gpu/reflection.h"

namespace {

// Divisible by 4, so the viewport and topology shares of the frame below are exact.
constexpr uint32_t kDraws = 2000;
// 2000 + 1000 + 500 = 3500. The divisors must follow the (i & 1) and (i & 3) tests in both
// benchmark loops, or the items-per-second figures no longer count real operations.
constexpr uint32_t kOperations = kDraws + kDraws / 2 + kDraws / 4;

// The header must stay the first member of each packet struct: the run functions receive a pointer
// to the header and cast it to the whole packet.
struct viewport_packet {
    vqd::cpacket header;
    float rect[4];
};
struct topology_packet {
    vqd::cpacket header;
    uint32_t topology;
    uint32_t pad;
};
struct draw_packet {
    vqd::cpacket header;
    uint32_t count;
    uint32_t start;
};

// Rebuilds the device's viewport from the four recorded floats. The depth range 0 to 1 is not
// recorded but supplied here, and it matches the one in the direct benchmark.
int32_t run_viewport(vqd::cgs_device_context* dc, vqd::cpacket* p) {
    const auto* v = reinterpret_cast<viewport_packet*>(p);
    const plat::gpu::viewport vp{v->rect[0], v->rect[1], v->rect[2], v->rect[3], 0.0f, 1.0f};
    dc->immediate->rs_set_viewports(1, &vp);
    return 0;
}
int32_t run_topology(vqd::cgs_device_context* dc, vqd::cpacket* p) {
    // The topology travels as a plain 32-bit integer and becomes the enum again only here, so the
    // recording side has to store a valid enumerator.
    dc->immediate->ia_set_primitive_topology(
        static_cast<plat::gpu::primitive_topology>(reinterpret_cast<topology_packet*>(p)->topology));
    return 0;
}
int32_t run_draw(vqd::cgs_device_context* dc, vqd::cpacket* p) {
    const auto* d = reinterpret_cast<draw_packet*>(p);
    dc->immediate->draw(d->count, d->start);
    return 0;
}

// The sizes are those of the structs the run functions cast to, so a field added to a packet is
// accounted for through sizeof.
const vqd::gs_packet_class kViewport = {"bench viewport", sizeof(viewport_packet), 0, run_viewport};
const vqd::gs_packet_class kTopology = {"bench topology", sizeof(topology_packet), 0, run_topology};
const vqd::gs_packet_class kDraw = {"bench draw", sizeof(draw_packet), 0, run_draw};

// Tests bit 1 because the callers pass only even i: 0 gives a list, 2 a strip, 4 a list again.
// Each call therefore changes the topology, also across frames, as the last one (1998) gives a
// strip and the next frame starts with a list.
plat::gpu::primitive_topology topology_of(uint32_t i) {
    return (i & 2) != 0 ? plat::gpu::primitive_topology::triangle_strip : plat::gpu::primitive_topology::triangle_list;
}

// The render backend on the headless device, with a vertex stage that needs no vertex inputs bound on
// the immediate context, so that every draw passes the device's checks.
class backend {
public:
    // The handle table is set up before the render start, and packet kinds are registered after
    // it. A failed start returns early with dc_ null and all kinds 0, which ok() reports.
    backend() {
        plat::gpu::control().reset();
        plat::gpu::control().set_break_on_error(false);
        vqd::handle_table_init(512);
        vqd::gs_config config;
        config.texture_capacity = 256;
        config.model_capacity = 64;
        const vqd::gs_render_start_record record{320, 240, 0, 0, 0, 0, 0, nullptr, 0};
        started_ = vqd::gs_render_start(&record, &config) >= 0;
        if (!started_) return;
        dc_ = vqd::g_gs_context->device_context;
        // Draws of no vertices need a vertex stage and a layout of its inputs; nothing else.
        const auto* vs = static_cast<const vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, 1));
        if (vs != nullptr && vs->shader != nullptr) bind_with_layout(vs->shader);
        kinds_[0] = vqd::gs_packet_register_kind(&kViewport);
        kinds_[1] = vqd::gs_packet_register_kind(&kTopology);
        kinds_[2] = vqd::gs_packet_register_kind(&kDraw);
    }
    // Undoes the constructor in reverse: kinds, layout, renderer, then the handle table. The
    // layout is taken off the context before its release so that the context is not left pointing
    // at it. A non-null layout_ implies that the start succeeded, so dc_ is valid there.
    ~backend() {
        for (uint32_t k : kinds_) vqd::gs_packet_unregister_kind(k);
        if (layout_ != nullptr) {
            dc_->immediate->ia_set_input_layout(nullptr);
            layout_->release();
        }
        if (started_) vqd::gs_render_shutdown();
        vqd::handle_table_release();
    }
    // Derives an input layout from the shader's own reflected inputs, so it matches whatever the
    // shader declares. Shader and layout are bound together, and only if the layout could be
    // created.
    void bind_with_layout(plat::gpu::shader* sh) {
        plat::gpu::shader_reflection* r = nullptr;
        if (plat::gpu::failed(plat::gpu::reflect_shader(sh->bytecode(), sh->bytecode_size(), &r)) || r == nullptr) return;
        plat::gpu::shader_desc desc{};
        r->get_desc(&desc);
        plat::gpu::input_element_desc elements[plat::gpu::kMaxInputElements];
        uint32_t n = 0;
        for (uint32_t i = 0; i < desc.input_parameters && n < plat::gpu::kMaxInputElements; ++i) {
            plat::gpu::signature_parameter_desc p{};
            r->get_input_parameter_desc(i, &p);
            // System values are produced by the pipeline rather than read from a vertex buffer, so
            // they get no element. They also do not advance n, which keeps the elements
            // contiguous.
            if (p.system_value_type != 0) continue;
            elements[n].semantic_name = p.semantic_name;
            elements[n].semantic_index = p.semantic_index;
            elements[n].format = plat::gpu::format::r32g32b32a32_float;
            // Four floats take 16 bytes, so the elements are packed back to back: the third one
            // kept (n = 2) starts at byte 32.
            elements[n].aligned_byte_offset = 16 * n;
            ++n;
        }
        plat::gpu::device* device = dc_->immediate->get_device();
        if (plat::gpu::succeeded(device->create_input_layout(elements, n, sh->bytecode(), sh->bytecode_size(), &layout_))) {
            dc_->immediate->set_shader(plat::gpu::shader_stage::vertex, sh);
            dc_->immediate->ia_set_input_layout(layout_);
        }
        // Released only after the layout is created, since the element names come from the
        // reflection.
        r->release();
    }
    // Kind 0 means not registered, both as the initial value and as a failed registration.
    bool ok() const { return started_ && kinds_[0] != 0 && kinds_[1] != 0 && kinds_[2] != 0; }
    vqd::cgs_device_context* dc() const { return dc_; }
    uint32_t kind(uint32_t i) const { return kinds_[i]; }

private:
    bool started_ = false;
    vqd::cgs_device_context* dc_ = nullptr;
    uint32_t kinds_[3] = {};
    plat::gpu::input_layout* layout_ = nullptr;
};

void BM_FrameAsPackets(benchmark::State& state) {
    backend b;
    if (!b.ok()) {
        state.SkipWithError("render backend did not start");
        return;
    }
    vqd::render_context* c = vqd::gs_current_render_context();
    for (auto _ : state) {
        // Rewinds to the start of the command buffer, so each iteration overwrites the previous
        // frame and the buffer's use does not grow with the iteration count.
        c->cursor = c->list_head = c->command_buffer;
        for (uint32_t i = 0; i < kDraws; ++i) {
            // State is recorded ahead of the draw it applies to, because packets execute in
            // recording order. Four draws make 3 + 1 + 2 + 1 = 7 packets, and 500 such groups give
            // the 3500 operations.
            if ((i & 3) == 0) {
                auto* v = reinterpret_cast<viewport_packet*>(vqd::gs_record_packet(b.kind(0)));
                v->rect[0] = 0;
                v->rect[1] = 0;
                // Here i is a multiple of 4, so i & 7 is 0 or 4 and the width alternates between
                // 320 and 316; no viewport repeats the one before it.
                v->rect[2] = float(320 - (i & 7));
                v->rect[3] = 240;
            }
            if ((i & 1) == 0)
                reinterpret_cast<topology_packet*>(vqd::gs_record_packet(b.kind(1)))->topology =
                    static_cast<uint32_t>(topology_of(i));
            auto* d = reinterpret_cast<draw_packet*>(vqd::gs_record_packet(b.kind(2)));
            d->count = 0;
            d->start = 0;
        }
        // The list has to be closed before execution, which walks it from list_head. Recording and
        // execution are both inside the timed loop.
        vqd::gs_terminate_list();
        vqd::gs_execute_packet_list(b.dc(), reinterpret_cast<vqd::cpacket*>(c->list_head));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOperations);
    // Leaves the context with an empty list before b's destructor shuts the renderer down.
    c->cursor = c->list_head = c->command_buffer;
}
BENCHMARK(BM_FrameAsPackets)->Unit(benchmark::kMicrosecond);

// Builds the same backend, so the shader, layout and device checks are those of the packet run;
// only recording and dispatch are absent.
void BM_FrameOnTheDevice(benchmark::State& state) {
    backend b;
    if (!b.ok()) {
        state.SkipWithError("render backend did not start");
        return;
    }
    plat::gpu::context* immediate = b.dc()->immediate;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kDraws; ++i) {
            if ((i & 3) == 0) {
                // Must stay equal to what the packet path records and run_viewport adds, or the
                // two benchmarks stop doing the same work.
                const plat::gpu::viewport vp{0, 0, float(320 - (i & 7)), 240, 0.0f, 1.0f};
                immediate->rs_set_viewports(1, &vp);
            }
            if ((i & 1) == 0) immediate->ia_set_primitive_topology(topology_of(i));
            immediate->draw(0, 0);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOperations);
}
BENCHMARK(BM_FrameOnTheDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
