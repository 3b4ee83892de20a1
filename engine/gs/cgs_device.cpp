// Device and swap-chain creation on the headless device. Minimal for now: only what graphics start-up,
// frame end, display modes and the rasterizer cache need until the full device code is built.
#include "engine/gs/cgs_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/rasterizer_cache.h"
#include "platform/gpu/display.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {
const float kZero16[4] = {0, 0, 0, 0};
}

cgs_swap_chain::cgs_swap_chain()
    : chain(nullptr),
      device(nullptr),
      immediate(nullptr),
      event_query(nullptr),
      width(0),
      height(0),
      format_flags(0),
      max_frame_latency(0),
      vendor_id(0),
      output(0),
      window(0),
      colours{} {
    std::memcpy(clear_colour, kZero16, sizeof clear_colour);
    std::memcpy(colours[0], kZero16, sizeof colours[0]);
}

int32_t cgs_swap_chain::create(cgs_swap_chain* r, gs_device_description* description) {
    gs_device_description fallback{0, kGsDefaultModeWord, 3, 0x20120, 0, 1, 0};
    gs_device_description* d = description != nullptr ? description : &fallback;
    d->flags |= 0x20000;

    uint32_t width = (d->mode_word & 0xFFF) + 1, height = ((d->mode_word >> 12) & 0xFFF) + 1;
    gpu::rational rate{60, 1};
    Brix::display_info& info = get_display_info();
    const Brix::display_mode& current = info.current_mode();
    if (current.width != 0 && current.height != 0) {
        width = current.width;
        height = current.height;
        if (current.refresh_denominator != 0) rate = {current.refresh_numerator, current.refresh_denominator};
    }

    gpu::factory* factory = nullptr;
    gpu::result res = gpu::create_factory(&factory);
    if (gpu::failed(res)) return res;
    gpu::adapter* adapter = nullptr;
    res = factory->enum_adapters(info.selected_adapter, &adapter);
    if (gpu::failed(res)) res = factory->enum_adapters(0, &adapter);
    if (gpu::failed(res)) {
        factory->release();
        return res;
    }
    gpu::adapter_desc ad;
    adapter->get_desc(&ad);

    gpu::swap_chain_desc sd;
    sd.buffer_desc.width = width;
    sd.buffer_desc.height = height;
    sd.buffer_desc.refresh_rate = rate;
    sd.buffer_desc.format = gpu::format::b8g8r8a8_unorm;
    sd.buffer_count = d->buffer_count;
    sd.output_window = d->window;
    sd.windowed = (d->flags & 0x100) != 0;
    const gpu::feature_level level = gpu::feature_level::level_11_0;
    gpu::feature_level got{};
    res = gpu::create_device_and_swap_chain(adapter, gpu::driver_type::hardware, d->flags & 0x3F, &level, 1, &sd,
                                            &r->chain, &r->device, &got, &r->immediate);
    adapter->release();
    if (gpu::succeeded(res)) factory->make_window_association(d->window, (d->flags >> 16) & 7);
    factory->release();
    if (gpu::failed(res)) return res;

    gpu::swap_chain_desc actual;
    r->chain->get_desc(&actual);
    r->width = static_cast<uint16_t>(actual.buffer_desc.width);
    r->height = static_cast<uint16_t>(actual.buffer_desc.height);
    r->format_flags = d->mode_word & 0xFF000000u;
    uint32_t latency = 3;
    if (gpu::failed(r->device->get_maximum_frame_latency(&latency)) || latency == 0) latency = 3;
    r->max_frame_latency = latency;
    r->vendor_id = ad.vendor_id;
    r->output = d->output;
    r->window = d->window;
    gpu::query_desc qd;
    qd.query = gpu::query_type::event;
    r->device->create_query(&qd, &r->event_query);
    return res;
}

void cgs_swap_chain::destroy(cgs_swap_chain* r) {
    if (r->immediate != nullptr) {
        r->immediate->clear_state();
        wait_idle(r);
    }
    if (r->event_query != nullptr) r->event_query->release();
    if (r->chain != nullptr) {
        r->chain->set_fullscreen_state(false, nullptr);
        r->chain->release();
    }
    if (r->immediate != nullptr) r->immediate->release();
    if (r->device != nullptr) r->device->release();
    r->event_query = nullptr;
    r->chain = nullptr;
    r->immediate = nullptr;
    r->device = nullptr;
    r->width = r->height = 0;
}

int32_t cgs_swap_chain::set_gamma(cgs_swap_chain* r, float exponent) {
    if (r->chain == nullptr) return static_cast<int32_t>(0x80004004u);  // E_ABORT
    gpu::output* out = nullptr;
    if (gpu::failed(r->chain->get_containing_output(&out)) || out == nullptr) return static_cast<int32_t>(0x80004004u);
    auto* caps = new gpu::gamma_control_capabilities;
    gpu::result res = out->get_gamma_control_capabilities(caps);
    if (gpu::succeeded(res)) {
        const float e = std::clamp(exponent, 0.1f, 2.0f);
        auto* ramp = new gpu::gamma_control;
        ramp->scale = {1, 1, 1};
        ramp->offset = {0, 0, 0};
        const uint32_t n = std::min(caps->num_gamma_control_points, gpu::kGammaControlPoints);
        for (uint32_t i = 0; i < n; ++i) {
            const float x = n > 1 ? float(i) / float(n - 1) : 0.0f;
            const float v = std::pow(x, 1.0f / e);
            ramp->gamma_curve[i] = {v, v, v};
        }
        res = out->set_gamma_control(ramp);
        delete ramp;
    }
    delete caps;
    out->release();
    return res;
}

void cgs_swap_chain::set_color(cgs_swap_chain* r, uint32_t index, const float* rgba) {
    if (index < kGsColourCount) std::memcpy(r->colours[index], rgba, 16);
}

void cgs_swap_chain::wait_idle(cgs_swap_chain* r) {
    if (r->immediate == nullptr || r->event_query == nullptr) return;
    r->immediate->end(r->event_query);
    r->immediate->flush();
    uint32_t done = 0;
    for (int polls = 0; polls < 1000000; ++polls) {
        if (r->immediate->get_data(r->event_query, &done, sizeof done, 0) == gpu::ok) break;
    }
}

int32_t cgs_swap_chain::set_mode(cgs_swap_chain* r, const Brix::display_mode* mode, uint32_t) {
    if (r->chain == nullptr) return static_cast<int32_t>(0x80004005u);
    gpu::result res = r->chain->set_fullscreen_state(mode->kind == Brix::kFullScreen, nullptr);
    if (gpu::failed(res)) return res;
    return resize_buffers(r, mode->width, mode->height, 0);
}

int32_t cgs_swap_chain::toggle_fullscreen(cgs_swap_chain* r) {
    if (r->chain == nullptr) return static_cast<int32_t>(0x80004005u);
    bool full = false;
    r->chain->get_fullscreen_state(&full, nullptr);
    const gpu::result res = r->chain->set_fullscreen_state(!full, nullptr);
    if (gpu::failed(res)) return res;
    return resize_buffers(r, r->width, r->height, 0);
}

int32_t cgs_swap_chain::resize_buffers(cgs_swap_chain* r, uint32_t width, uint32_t height, uint32_t flags) {
    if (r->chain == nullptr || r->device == nullptr) return 1;
    const gpu::result res = r->chain->resize_buffers(0, width, height, gpu::format::unknown, flags);
    if (gpu::failed(res)) return res;
    gpu::swap_chain_desc d;
    r->chain->get_desc(&d);
    r->width = static_cast<uint16_t>(d.buffer_desc.width);
    r->height = static_cast<uint16_t>(d.buffer_desc.height);
    return res;
}

int32_t cgs_swap_chain::update_display_mode(cgs_swap_chain* r, uint32_t) {
    std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).exchange(1);
    if (r->chain == nullptr) return 1;
    const Brix::display_mode mode = get_display_info().current_mode();
    if (mode.width == 0 || mode.height == 0) return 0;
    return resize_buffers(r, mode.width, mode.height, 0);
}

int32_t cgs_swap_chain::set_fullscreen_state(cgs_swap_chain* r, bool on) {
    if (r->chain == nullptr) return 1;
    const gpu::result res = r->chain->set_fullscreen_state(on, nullptr);
    if (gpu::failed(res)) return res;
    gpu::swap_chain_desc d;
    r->chain->get_desc(&d);
    return resize_buffers(r, d.buffer_desc.width, d.buffer_desc.height, 0);
}

void gs_present(cgs_swap_chain* r, uint32_t sync_interval) {
    if (r->chain != nullptr) r->chain->present(std::min(sync_interval, gpu::kMaxSyncInterval), 0);
}

int32_t cgs_rasterizer_state_create(cgs_rasterizer_state* slot, uint64_t key) {
    if (g_gs_context == nullptr || g_gs_context->swap_chain.device == nullptr) return kGsFail;
    gpu::rasterizer_desc d;
    d.fill_mode = key & 3;
    d.cull_mode = (key >> 2) & 3;
    d.scissor_enable = (key >> 4) & 1;
    d.multisample_enable = (key >> 5) & 1;
    d.antialiased_line_enable = (key >> 6) & 1;
    d.depth_clip_enable = (key >> 7) & 1;
    d.depth_bias = static_cast<int32_t>(static_cast<uint32_t>(key)) >> 8;
    const uint32_t clamp_bits = static_cast<uint32_t>((key >> 32) & 0xFFFF) << 16;
    const uint32_t slope_bits = static_cast<uint32_t>(key >> 48) << 16;
    std::memcpy(&d.depth_bias_clamp, &clamp_bits, 4);
    std::memcpy(&d.slope_scaled_depth_bias, &slope_bits, 4);
    d.front_counter_clockwise = true;
    gpu::rasterizer_state* state = nullptr;
    const gpu::result res = g_gs_context->swap_chain.device->create_rasterizer_state(&d, &state);
    if (gpu::failed(res)) return res;
    slot->state = state;
    slot->key = key;
    return res;
}

void cgs_rasterizer_state_object_release(cgs_rasterizer_state* slot) {
    if (slot->state != nullptr) slot->state->release();
    slot->state = nullptr;
    slot->key = 0;
}

}  // namespace vqd
