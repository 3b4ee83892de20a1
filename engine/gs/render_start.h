// Bringing the render backend up and down: the render allocator over the render memory heap, the
// graphics context, the frame memory and its buffer rings, the main thread's render context, the render
// size from the render mode, the render thread and the four deferred threads.
#pragma once

#include <cstdint>

namespace vqd {

struct gs_config;

// Filled by the application's device creation, in this order.
struct gs_render_start_record {
    uint32_t width;
    uint32_t height;
    uint32_t window_flags;  // non-zero: the swap chain is sized from the window (the shell passes 0x8003)
    uint32_t reserved0;
    uint64_t window;
    uint32_t render_mode;  // 1-4 select 2560x1440, 3840x2160, 7680x4320, 15360x8640; else the current size
    uint32_t reserved1;
    void* heap_region;      // null: the render memory heap reserves its own 512 MiB
    uint64_t heap_region_size;
};
static_assert(sizeof(gs_render_start_record) == 48);

// The render size a start-up chooses for a render mode and the render size held before it: the fixed
// sizes of modes 1-4, else the held size raised to at least 800 x 600.
void gs_render_mode_size(uint32_t render_mode, float held_width, float held_height, uint32_t* width,
                         uint32_t* height);

// Brings the backend up on the calling (main) thread; the graphics context's result, negative on
// failure (then nothing is left running or reserved). `context_config`, when given, replaces the
// graphics context's default capacities (tests run with small tables); allocator, window and size still
// come from the start-up.
int32_t gs_render_start(const gs_render_start_record* record, const gs_config* context_config = nullptr);
// Takes it all down again after the last frame, on the main thread.
void gs_render_shutdown();

}  // namespace vqd
