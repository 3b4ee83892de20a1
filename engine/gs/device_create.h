// The device object: the Direct3D device, its immediate context and the game window's swap chain with the
// back-buffer and depth views, created on the adapter and display mode in force, following every
// display-mode change, and taken down at shutdown. Presenting and pacing are in present.h.
#pragma once

#include <cstdint>

#include "engine/gs/cgs_device.h"
#include "engine/gs/cgs_device_context.h"  // gs_target_record
#include "engine/gs/frame_pacing.h"
#include "platform/gpu/gpu_types.h"

namespace plat::gpu {
class render_target_view;
class depth_stencil_view;
class texture2d;
class vendor_context;
class output;
}  // namespace plat::gpu

namespace vqd {

struct gs_context;

constexpr uint32_t kBackBufferFormatWord = 0x8110ED57;  // B8G8R8A8_UNORM
constexpr uint32_t kDepthFormatWord = 0x06214994;       // D32_FLOAT_S8X24_UINT
constexpr uint32_t kFallbackWindowWidth = 1600;
constexpr uint32_t kFallbackWindowHeight = 900;
constexpr const char* kVendorAppName = "VARNEL3";
constexpr uint32_t kDeniedDebugMessage = 410;
constexpr int32_t kGsAbort = static_cast<int32_t>(0x80004004u);  // E_ABORT
constexpr uint32_t kGlobalVectorCount = 256;
constexpr uint32_t kQuietNanBits = 0x7FC00000;
constexpr uint32_t kTimerSetCount = 3;

// A render target as the render backend sees it.
struct gs_target_desc {
    uint32_t packed = 0;  // width - 1 in bits 0-13, height - 1 in 14-27, kind in 28-31
    uint32_t high_bit = 0;
    uint32_t format = 0;
    uint32_t flags = 0;
    uint16_t width = 0, height = 0;
    uint32_t image_count = 0;
};

// One set of GPU timer queries: the disjoint interval and the two timestamps of a frame.
struct gs_timer_set {
    plat::gpu::query* disjoint = nullptr;
    plat::gpu::query* begin = nullptr;
    plat::gpu::query* end = nullptr;
    uint8_t open = 0;
    uint8_t ready = 0;
};

struct cgs_device {
    plat::gpu::swap_chain* chain = nullptr;
    plat::gpu::render_target_view* back_buffer_view = nullptr;
    plat::gpu::depth_stencil_view* depth_view = nullptr;
    plat::gpu::texture2d* depth_texture = nullptr;
    gs_target_desc back_buffer_desc;
    gs_target_desc depth_desc;
    uint32_t back_buffer_index = 0;
    uint8_t buffer_count = 0;
    uint8_t swap_chain_kind = 0;
    float clear_colour[4] = {0, 0, 0, 0};
    uint64_t window = 0;
    uint32_t fallback_width = kFallbackWindowWidth, fallback_height = kFallbackWindowHeight;
    int32_t output_top = 0, output_left = 0;
    plat::gpu::context* immediate = nullptr;
    plat::gpu::vendor_context* vendor = nullptr;
    // The immediate context's target record, attached to it as its private data: the same record type
    // that every device context carries, so the target operations may write all of it.
    gs_target_record bound{};
    uint32_t feature_level = 0;
    uint32_t association_flags = 0;
    uint32_t max_frame_latency = 3;
    uint32_t depth_word = 0;
    // Timestamp calibration (present.h).
    plat::gpu::query* calibration_query = nullptr;
    uint64_t timestamp_frequency = 0;
    uint8_t frequency_invalid = 1;
    uint8_t calibration_state = 0;  // 1 armed, 2 answered
    uint32_t timer_index = 0;
    gs_timer_set timers[kTimerSetCount];
    gs_frame_rate_governor governor;
    plat::gpu::query* event_query = nullptr;
    plat::gpu::device* device = nullptr;
    gs_device_description record = {};
    float global_vectors[kGlobalVectorCount][4];
};

// Process-wide device values, for a second module that adopts the graphics context.
struct gs_device_globals {
    plat::gpu::device* device;
    cgs_device* present_target;
    cgs_device* swap_chain_owner;
    uint32_t capabilities;  // bit 0: the driver runs command lists
    uint32_t* extra_swap_chains;
};
extern gs_device_globals g_gs_device_globals;

// The process's device object.
cgs_device& gs_device_object();
// The device of the graphics context, null before creation or after shutdown.
cgs_device* gs_device_of(gs_context* context);
// Copies the back buffer's size into the graphics context.
void gs_record_back_buffer_size(gs_context* context);
bool gs_device_is_fullscreen(cgs_device* device);

int32_t gs_device_init(cgs_device* device, gs_device_description* record);
int32_t gs_device_create(cgs_device* device, const gs_device_description* record);
int32_t gs_device_create_views(cgs_device* device, uint32_t width, uint32_t height, uint32_t depth_word);
void gs_device_set_target_descs(cgs_device* device, uint32_t width, uint32_t height, uint32_t colour_word,
                                uint32_t depth_word);
int32_t gs_device_resize_buffers(cgs_device* device, uint32_t width, uint32_t height);
int32_t gs_device_apply_display_mode(cgs_device* device, const Brix::display_mode* request, bool place_at_origin);
int32_t gs_device_toggle_fullscreen(cgs_device* device);
int32_t gs_device_set_fullscreen(cgs_device* device, bool on);
int32_t gs_device_toggle_window_mode(cgs_device* device, uint32_t output_id);
int32_t gs_device_associate_window(cgs_device* device, uint32_t flags);
void gs_device_wait_idle(cgs_device* device);
void gs_device_shutdown(cgs_device* device);
void gs_device_release_swap_chain(cgs_device* device);
int32_t gs_set_gamma(cgs_device* device, float exponent);
void gs_device_set_global_vector(cgs_device* device, uint32_t index, const float* vector);
void gs_device_get_clear_colour(const cgs_device* device, float* out);
void gs_device_export_globals(gs_device_globals* out);
// Records the window's style, size and position before it is turned into a window again.
struct gs_window_record;
extern gs_window_record g_gs_window_state;
void gs_window_state_save(const gs_window_record* window);
void gs_device_import_globals(const gs_device_globals* in);

}  // namespace vqd
