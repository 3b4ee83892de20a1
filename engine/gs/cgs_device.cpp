// The graphics context's swap-chain record over the device object: creation, modes, resizes and presents
// go to the device code, and the record mirrors what the rest of the graphics layer reads.
#include "engine/gs/cgs_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/gs/device_create.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/present.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/rasterizer_cache.h"
#include "platform/gpu/display.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {
const float kZero16[4] = {0, 0, 0, 0};
}  // namespace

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

namespace {

// The swap-chain record mirrors the device object that owns the device, its context and the swap chain.
void mirror(cgs_swap_chain* r, const cgs_device& d) {
    // Refreshes only what the device object can change. The format flags, vendor id, output and
    // window are set in create and stay as they are here.
    r->chain = d.chain;
    r->device = d.device;
    r->immediate = d.immediate;
    r->event_query = d.event_query;
    r->width = d.back_buffer_desc.width;
    r->height = d.back_buffer_desc.height;
    r->max_frame_latency = d.max_frame_latency;
}

// Gives the device object only while this record still refers to its swap chain. An empty or
// destroyed record yields null, which turns most operations below into a no-op or an error code.
cgs_device* owned(cgs_swap_chain* r) {
    cgs_device& d = gs_device_object();
    return r->chain != nullptr && d.chain == r->chain ? &d : nullptr;
}

}  // namespace

int32_t cgs_swap_chain::create(cgs_swap_chain* r, gs_device_description* description) {
    // Default description: three buffers, 960 x 540, and flags 0x20120, which are BGRA (0x20),
    // windowed (0x100) and 2 in the association bits from bit 16.
    gs_device_description fallback{0, kGsDefaultModeWord, 3, 0x20120, 0, 0, 0};
    gs_device_description* d = description != nullptr ? description : &fallback;
    cgs_device& device = gs_device_object();
    const int32_t res = gs_device_init(&device, d);
    // Without a device the record stays untouched. A result that is not negative is replaced by
    // kGsFail, so the caller never sees success here.
    if (device.device == nullptr) return res < 0 ? res : kGsFail;
    mirror(r, device);
    // Keeps only the format code in the top byte: the default word 0x0521B3BF gives 0x05000000.
    r->format_flags = d->mode_word & 0xFF000000u;
    gpu::adapter* adapter = nullptr;
    if (gpu::succeeded(device.device->get_adapter(&adapter)) && adapter != nullptr) {
        gpu::adapter_desc ad;
        adapter->get_desc(&ad);
        r->vendor_id = ad.vendor_id;
        // get_adapter handed out a reference, which is dropped once the vendor id has been read.
        adapter->release();
    }
    r->output = d->output_index;
    r->window = d->window;
    // The device can exist although the initialisation reported an error. The record is mirrored
    // before this point because destroy reaches the device through the chain pointer stored in it.
    if (res < 0) destroy(r);
    return res;
}

void cgs_swap_chain::destroy(cgs_swap_chain* r) {
    // Has to run before the pointers are cleared, since owned compares r->chain. A second destroy
    // finds no owner and only clears the fields again.
    if (cgs_device* d = owned(r)) gs_device_shutdown(d);
    r->event_query = nullptr;
    r->chain = nullptr;
    r->immediate = nullptr;
    r->device = nullptr;
    r->width = r->height = 0;
}

int32_t cgs_swap_chain::set_gamma(cgs_swap_chain* r, float exponent) {
    cgs_device* d = owned(r);
    return d != nullptr ? vqd::gs_set_gamma(d, exponent) : kGsAbort;
}

void cgs_swap_chain::set_color(cgs_swap_chain* r, uint32_t index, const float* rgba) {
    // The record keeps its own copy even when it owns no device; an index of 16 or more is not
    // stored here.
    if (index < kGsColourCount) std::memcpy(r->colours[index], rgba, 16);
    if (cgs_device* d = owned(r)) gs_device_set_global_vector(d, index, rgba);
}

void cgs_swap_chain::wait_idle(cgs_swap_chain* r) {
    if (cgs_device* d = owned(r)) gs_device_wait_idle(d);
}

int32_t cgs_swap_chain::set_mode(cgs_swap_chain* r, const Brix::display_mode* mode, uint32_t flag) {
    cgs_device* d = owned(r);
    if (d == nullptr) return kGsFail;
    const int32_t res = gs_device_apply_display_mode(d, mode, flag != 0);
    // Mirrored whatever the result is, so the record follows the device object even after a failed
    // change.
    mirror(r, *d);
    return res;
}

int32_t cgs_swap_chain::toggle_fullscreen(cgs_swap_chain* r) {
    cgs_device* d = owned(r);
    if (d == nullptr) return kGsFail;
    const int32_t res = gs_device_toggle_window_mode(d, r->output);
    mirror(r, *d);
    return res;
}

int32_t cgs_swap_chain::resize_buffers(cgs_swap_chain* r, uint32_t width, uint32_t height, uint32_t) {
    cgs_device* d = owned(r);
    // 1 is not negative, so a caller that tests only the sign takes a missing chain as nothing to
    // do, unlike the kGsFail of set_mode.
    if (d == nullptr) return 1;
    const int32_t res = gs_device_resize_buffers(d, width, height);
    mirror(r, *d);
    return res;
}

int32_t cgs_swap_chain::update_display_mode(cgs_swap_chain* r, uint32_t) {
    // The flag is raised before the chain is tested, so a mode update is recorded even when there
    // is no swap chain yet.
    std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).exchange(1);
    if (r->chain == nullptr) return 1;
    const Brix::display_mode mode = get_display_info().current_mode();
    // A mode with a zero side gives nothing to resize to, and the call succeeds without touching
    // the buffers.
    if (mode.width == 0 || mode.height == 0) return 0;
    return resize_buffers(r, mode.width, mode.height, 0);
}

int32_t cgs_swap_chain::set_fullscreen_state(cgs_swap_chain* r, bool on) {
    cgs_device* d = owned(r);
    if (d == nullptr) return 1;
    const int32_t res = gs_device_set_fullscreen(d, on);
    mirror(r, *d);
    return res;
}

void gs_present(cgs_swap_chain* r, uint32_t sync_interval) {
    // Not a recursion: the cgs_device argument selects the overload that works on the device
    // object.
    if (cgs_device* d = owned(r)) gs_present(d, sync_interval);
}

int32_t cgs_rasterizer_state_create(cgs_rasterizer_state* slot, uint64_t key) {
    return gs_create_rasterizer_state(slot, key);
}

void cgs_rasterizer_state_object_release(cgs_rasterizer_state* slot) { gs_release_rasterizer_state(slot); }

int32_t gs_create_rasterizer_state(cgs_rasterizer_state* slot, uint64_t key) {
    if (g_gs_context == nullptr || g_gs_context->swap_chain.device == nullptr) return kGsFail;
    // The key packs the whole description: modes and switches in bits 0-7, depth bias in 8-31,
    // bias clamp in 32-47 and slope bias in 48-63.
    gpu::rasterizer_desc d;
    d.fill_mode = key & 3;
    d.cull_mode = (key >> 2) & 3;
    d.scissor_enable = (key >> 4) & 1;
    d.multisample_enable = (key >> 5) & 1;
    d.antialiased_line_enable = (key >> 6) & 1;
    d.depth_clip_enable = (key >> 7) & 1;
    // The low word becomes signed before the shift, so the 24-bit bias keeps its sign: a low word
    // of 0xFFFFFF00 gives -1.
    d.depth_bias = static_cast<int32_t>(static_cast<uint32_t>(key)) >> 8;
    // The two float fields hold just the upper 16 bits of a float. 0x3F80 becomes 0x3F800000,
    // which is 1.0; the lower mantissa bits are zero.
    const uint32_t clamp_bits = static_cast<uint32_t>((key >> 32) & 0xFFFF) << 16;
    const uint32_t slope_bits = static_cast<uint32_t>(key >> 48) << 16;
    std::memcpy(&d.depth_bias_clamp, &clamp_bits, 4);
    std::memcpy(&d.slope_scaled_depth_bias, &slope_bits, 4);
    d.front_counter_clockwise = true;
    gpu::rasterizer_state* state = nullptr;
    const gpu::result res = g_gs_context->swap_chain.device->create_rasterizer_state(&d, &state);
    if (gpu::failed(res)) return res;
    // Reached only on success, so a refusal by the device leaves both the state and the key of the
    // slot unchanged.
    slot->state = state;
    slot->key = key;
    return res;
}

void gs_release_rasterizer_state(cgs_rasterizer_state* slot) {
    if (slot->state != nullptr) slot->state->release();
    slot->state = nullptr;
    slot->key = 0;
}

}  // namespace vqd
