// The render backend's wrapper of a device context: cached bindings, the frame's render targets and the
// per-context objects it takes from the graphics context's pools. Minimal for now: the members the
// graphics layer's start-up, frame end and texture mapping use.
#pragma once

#include <cstdint>

namespace plat::gpu {
class context;
class command_list;
}  // namespace plat::gpu

namespace vqd {

constexpr uint32_t kGsDeviceContextBytes = 7968;

class cgs_device_context {
public:
    cgs_device_context();
    void init(plat::gpu::context* context, uint32_t a, uint32_t b);
    void shutdown();
    void set_render_targets(const int32_t* target_ids, uint32_t count, int32_t depth_target);
    void reset_state();
    void set_viewports(const void* rects, const void* a, const void* b, uint32_t count);
    void refresh();
    // Marks the rasterizer state dirty and goes back to the default key (191 over a multisampled depth target).
    static void reset_rasterizer_key(cgs_device_context* wrapper);

    plat::gpu::context* immediate;
    void* work_block;
    void* dynamic_geometry;
    void* render_state;
    uint32_t target_count;
    int32_t targets[7];
    int32_t depth_target;
    uint32_t depth_sample_count;
    uint64_t dirty;
    uint64_t rasterizer_key;
    uint64_t rasterizer_state[2];
    uint64_t cached_value;
    uint32_t recorded;
    uint32_t resets;
    uint32_t viewport_sets;
    uint32_t refreshes;
    uint32_t arguments[2];
};

// A deferred context's wrapper: its finished command list and the frame that recorded it.
struct cgs_deferred_context {
    plat::gpu::command_list* command_list;
    uint32_t recorded_frame;

    // Plays the command list on the immediate context when it was recorded in the current frame.
    static void execute(cgs_deferred_context* wrapper);
};

}  // namespace vqd
