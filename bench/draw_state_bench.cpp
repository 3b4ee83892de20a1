// Sending draw state through the state cache (apply_draw_state: only what changed, each call guarded by
// the copy last sent) against setting every state on every draw, over the same recorded sequence of
// 10,000 draws with realistic changes: a texture sampler on every third draw, blend on one in eight,
// depth on one in ten, raster on one in sixteen, a stencil reference on one in fifty, and a second
// sampler run now and then. Read ns per draw from the items-per-second figures and the device calls
// per draw from the "calls_per_draw" counters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/render_start.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"

namespace {

constexpr uint32_t kDrawCount = 10000;

// What one recorded draw changes (dirty bits of the state cache and the values they carry).
struct recorded_draw {
    uint64_t dirty;
    uint64_t raster_key;
    uint64_t blend_key;
    uint64_t depth_key;
    uint32_t stencil_ref;
    uint32_t sampler_word0[4];  // pixel slots 0-3
};

std::vector<recorded_draw> record_sequence() {
    std::vector<recorded_draw> out(kDrawCount);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    recorded_draw cur{};
    cur.raster_key = vqd::cgs_raster_key{};
    cur.blend_key = vqd::kDcBlendKeyDefault;
    cur.depth_key = vqd::kDcDepthKeyDefault;
    for (uint32_t& w : cur.sampler_word0) w = vqd::kGsSamplerKeyWord0;
    const uint64_t rasters[2] = {vqd::cgs_raster_key{}, (vqd::cgs_raster_key{} & ~uint64_t{0xC}) | 0x4};
    const uint64_t blends[3] = {vqd::kDcBlendKeyDefault, vqd::kDcBlendKeyDefault | 1, vqd::kDcBlendKeyDefault | 2};
    const uint64_t depths[3] = {vqd::kDcDepthKeyDefault, (vqd::kDcDepthKeyDefault & ~uint64_t{0x3F}) | 0x11,
                                (vqd::kDcDepthKeyDefault & ~uint64_t{0x3F}) | 0x20};
    for (uint32_t i = 0; i < kDrawCount; ++i) {
        cur.dirty = 0;
        if (i % 16 == 0) {
            cur.raster_key = rasters[next() % 2];
            cur.dirty |= vqd::kDcDirtyRaster;
        }
        if (i % 8 == 3) {
            cur.blend_key = blends[next() % 3];
            cur.dirty |= vqd::kDcDirtyBlend;
        }
        if (i % 10 == 5) {
            cur.depth_key = depths[next() % 3];
            cur.dirty |= vqd::kDcDirtyDepth;
        }
        if (i % 50 == 7) {
            cur.stencil_ref = next() & 0xFF;
            cur.dirty |= vqd::kDcDirtyStencilRef;
        }
        if (i % 3 == 0) {
            // Clamp or wrap in U on slot 0; sometimes slots 1-3 follow.
            const uint32_t address = (next() % 2) != 0 ? 3u : 1u;
            cur.sampler_word0[0] = (vqd::kGsSamplerKeyWord0 & ~0x700u) | (address << 8);
            cur.dirty |= uint64_t{1} << vqd::kDcDirtyPixelSampler0;
            if (next() % 4 == 0)
                for (uint32_t s = 1; s < 4; ++s) {
                    cur.sampler_word0[s] = (vqd::kGsSamplerKeyWord0 & ~0x3800u) | (address << 11);
                    cur.dirty |= uint64_t{1} << (vqd::kDcDirtyPixelSampler0 + s);
                }
        }
        out[i] = cur;
    }
    return out;
}

class draw_state_backend {
public:
    draw_state_backend() {
        plat::gpu::control().reset();
        plat::gpu::control().set_break_on_error(false);
        vqd::handle_table_init(512);
        vqd::gs_config config;
        config.texture_capacity = 256;
        config.model_capacity = 64;
        const vqd::gs_render_start_record record{320, 240, 0, 0, 0, 0, 0, nullptr, 0};
        started_ = vqd::gs_render_start(&record, &config) >= 0;
        if (started_) dc_ = vqd::g_gs_context->device_context;
    }
    ~draw_state_backend() {
        if (started_) vqd::gs_render_shutdown();
        vqd::handle_table_release();
    }
    vqd::cgs_device_context* dc() const { return dc_; }

private:
    bool started_ = false;
    vqd::cgs_device_context* dc_ = nullptr;
};

void write_draw(vqd::cgs_device_context* dc, const recorded_draw& d) {
    dc->raster_key = d.raster_key;
    dc->blend_key = d.blend_key;
    dc->depth_key = d.depth_key;
    dc->stencil_ref = d.stencil_ref;
    for (uint32_t s = 0; s < 4; ++s) dc->sampler_key[vqd::kSamplerPixel][s].w[0] = d.sampler_word0[s];
}

void run(benchmark::State& state, bool everything) {
    draw_state_backend b;
    vqd::cgs_device_context* dc = b.dc();
    if (dc == nullptr || dc->immediate == nullptr) {
        state.SkipWithError("render backend did not start");
        return;
    }
    const std::vector<recorded_draw> draws = record_sequence();
    dc->apply_draw_state();
    const uint64_t before = dc->immediate->counters().state_changes;
    for (auto _ : state) {
        for (const recorded_draw& d : draws) {
            write_draw(dc, d);
            if (everything) {
                // No memory of what was sent: every key and sampler goes out again.
                dc->applied_raster = ~uint64_t{0};
                dc->applied_blend = ~uint64_t{0};
                dc->applied_depth = ~uint64_t{0};
                dc->applied_stencil_ref = ~0u;
                for (vqd::cgs_sampler_key& k : dc->applied_sampler[vqd::kSamplerPixel]) k.w[0] |= vqd::kGsSamplerKeyInvalid;
                dc->dirty_draw |= 0xFFFF000Full;
            } else {
                dc->dirty_draw |= d.dirty;
            }
            dc->apply_draw_state();
        }
    }
    const double calls = double(dc->immediate->counters().state_changes - before);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawCount);
    state.counters["calls_per_draw"] = calls / (double(state.iterations()) * kDrawCount);
}

void BM_ApplyDrawStateChangesOnly(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_ApplyDrawStateChangesOnly)->Unit(benchmark::kMicrosecond);

void BM_SetEverythingEveryDraw(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_SetEverythingEveryDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
