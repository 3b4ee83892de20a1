// The device code's record of the device and the swap chain of the game window, and the operations the
// graphics start-up, the frame end and the display code use on it.
#pragma once

#include <cstdint>

namespace plat::gpu {
class device;
class context;
class swap_chain;
class query;
class rasterizer_state;
}  // namespace plat::gpu

namespace Brix {
struct display_mode;
}

namespace vqd {

// Device description handed to the creation.
struct gs_device_description {
    uint32_t zero;
    uint32_t mode_word;  // width - 1 in bits 0-11, height - 1 in 12-23, format code from bit 24
    uint32_t buffer_count;
    uint32_t flags;      // 0x20 BGRA, 0x2 debug layer, 0x100 windowed, association flags from bit 16
    uint64_t window;
    uint32_t output_index;  // the output the game window is on (0 by default)
    uint32_t reserved;
};
static_assert(sizeof(gs_device_description) == 32);

constexpr uint32_t kGsDefaultModeWord = 0x521B3BF;  // 960 x 540, format code 0x5000000
constexpr uint32_t kGsColourCount = 16;

struct cgs_swap_chain {
    cgs_swap_chain();

    plat::gpu::swap_chain* chain;
    plat::gpu::device* device;
    plat::gpu::context* immediate;
    plat::gpu::query* event_query;
    uint16_t width;
    uint16_t height;
    uint32_t format_flags;
    uint32_t max_frame_latency;
    uint32_t vendor_id;
    uint32_t output;
    uint64_t window;
    float clear_colour[4];
    float colours[kGsColourCount][4];

    static int32_t create(cgs_swap_chain* record, gs_device_description* description);
    static void destroy(cgs_swap_chain* record);
    static int32_t set_gamma(cgs_swap_chain* record, float exponent);
    static void set_color(cgs_swap_chain* record, uint32_t index, const float* rgba);
    static void wait_idle(cgs_swap_chain* record);
    static int32_t set_mode(cgs_swap_chain* record, const Brix::display_mode* mode, uint32_t flag);
    static int32_t toggle_fullscreen(cgs_swap_chain* record);
    static int32_t resize_buffers(cgs_swap_chain* record, uint32_t width, uint32_t height, uint32_t flags);
    static int32_t update_display_mode(cgs_swap_chain* record, uint32_t argument);
    static int32_t set_fullscreen_state(cgs_swap_chain* record, bool on);
};

// Presents the frame with the sync interval.
void gs_present(cgs_swap_chain* record, uint32_t sync_interval);

// Rasterizer states: the device state made from a 64-bit rasterizer word (see rasterizer_cache.h). On
// success the object holds the state and the word; when the device refuses, it keeps its previous word.
// The release drops the state and clears the word. The cgs_ forms are the same operations.
struct cgs_rasterizer_state;
int32_t gs_create_rasterizer_state(cgs_rasterizer_state* object, uint64_t word);
void gs_release_rasterizer_state(cgs_rasterizer_state* object);
int32_t cgs_rasterizer_state_create(cgs_rasterizer_state* slot, uint64_t key);
void cgs_rasterizer_state_object_release(cgs_rasterizer_state* slot);

}  // namespace vqd
