// The render backend's shared state: frame memory and its buffer rings, the render size, the hand-over
// handles of the render thread and the deferred threads, the worker draw-context free list, the tables
// the recording and execution sides share, and the index copies of index buffers. One static record.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/gs/gs_context.h"
#include "engine/system/handle.h"

namespace vqd {

class cgs_allocator;
class cgs_device_context;
struct cpacket;
struct cpacket_deferred;

// Frame memory: one 288 MiB block, two command buffers and two data buffers that rotate at each
// hand-over. Every reference from a packet into frame memory is a 32-bit offset from its base.
constexpr uint64_t kFrameMemoryBytes = 0x12000000;
constexpr uint32_t kCommandBufferBytes = 0x800000;  // 8 MiB
constexpr uint32_t kDataBufferBytes = 0x8800000;    // 136 MiB
constexpr uint32_t kCommandBufferOffsets[2] = {0, kCommandBufferBytes};
constexpr uint32_t kDataBufferOffsets[2] = {2 * kCommandBufferBytes, 2 * kCommandBufferBytes + kDataBufferBytes};

// A worker draw context's areas, carved out of its opener's data buffer.
constexpr uint32_t kWorkerCommandBytes = 0x200000;  // 2 MiB
constexpr uint32_t kWorkerDataBytes = 0x400000;     // 4 MiB

constexpr uint64_t kRenderHeapDefaultBytes = 0x20000000;  // 512 MiB
constexpr uint32_t kDeferredSlotCount = 4;
constexpr uint32_t kExecutionSlotCount = 5;
constexpr uint32_t kShaderTableEntries = 8192;
constexpr uint32_t kTextureHandleCount = 16384;
constexpr uint32_t kIndexCopyCapacity = 128;
constexpr uint32_t kRenderThreadStack = 0x80000;

// A ring of five buffer slots: taking reads at the read index, giving writes at the write index. Two
// buffers circulate, so it is never taken empty nor given full; both are refused (and reported) anyway.
struct gs_buffer_ring {
    uint8_t* slots[5];
    uint32_t last;  // 4
    uint32_t count;
    uint32_t read;
    uint32_t write;
};
uint8_t* gs_buffer_ring_take(gs_buffer_ring* ring);
bool gs_buffer_ring_give(gs_buffer_ring* ring, uint8_t* buffer);

// The constant record of a vertex or pixel shader: descriptor word (texture-slot mask in bits 0-15; for
// vertex shaders the stride in bits 55-62) and block mask.
struct gs_shader_constant_record {
    uint64_t descriptor;
    uint64_t block_mask;
};

// An index buffer's CPU copy of its indices.
struct gs_index_copy {
    const void* index_buffer;
    void* copy;
};

struct gs_render_globals {
    cgs_allocator* allocator;
    uint32_t frame_count;
    float render_size[4];  // width, height, 1 / width, 1 / height
    float render_aspect;
    uint32_t screen_2d_size[2];
    uint32_t post_size[2];
    std::atomic<uint32_t> render_thread_enabled;
    uint32_t immediate_execution;
    engine_handle kick;
    engine_handle render_thread;
    std::atomic<uint32_t> render_thread_index;
    engine_handle done;
    uint32_t display_texture;  // "<display>", made by the post-processing code (0 while absent)
    uint8_t fxaa_available;
    uint8_t* frame_base;
    std::atomic<cpacket*> current_list;  // null tells the render thread to stop
    uint32_t border_color_index[16];
    std::atomic<uint32_t> packet_counter;
    gs_buffer_ring command_ring;
    gs_buffer_ring data_ring;
    std::atomic<uint64_t> draw_context_free_list;  // context address in bits 0-47, tag above
    std::atomic<uint32_t> open_draw_contexts;
    gs_shader_constant_record vs_table[kShaderTableEntries];
    gs_shader_constant_record ps_table[kShaderTableEntries];
    // Constant groups: the block mask of vertex groups 1-7 and pixel groups 1-5 (index = group), and the
    // group of each four-register block (0 = none).
    uint64_t vs_group_mask[8];
    uint64_t ps_group_mask[6];
    uint8_t vs_block_group[64];
    uint8_t ps_block_group[64];
    // Per execution slot: whether the draw being applied writes depth, and whether depth was written
    // since the slot's last target bind.
    uint32_t draw_writes_depth[kExecutionSlotCount];
    uint32_t depth_written[kExecutionSlotCount];
    // Per execution slot: pixel override entries to rebuild at the next draw (a border colour changed).
    uint32_t override_stale[kExecutionSlotCount];
    uint16_t texture_sampler_word[kTextureHandleCount];
    std::atomic<uint64_t> depth_copy_marks[kTextureHandleCount / 64];
    gs_index_copy index_copies[kIndexCopyCapacity];
    uint32_t index_copy_count;
    gs_sampler_set sampler_overrides[kExecutionSlotCount];
    uint32_t next_deferred_slot;
    cpacket_deferred* recorded_deferred[kDeferredSlotCount];
    cpacket_deferred* handed_deferred[kDeferredSlotCount];
    engine_handle deferred_kick[kDeferredSlotCount];
    engine_handle deferred_thread[kDeferredSlotCount];
    engine_handle deferred_done[kDeferredSlotCount];
    cgs_device_context* deferred_contexts[kDeferredSlotCount];
    // The settings the frame's execution reads, taken on the main thread at each hand-over.
    std::atomic<int32_t> frame_fps_mode;
    std::atomic<uint32_t> frame_v_sync;
    bool started;
};

extern gs_render_globals g_render;

// True between a successful render start-up and its shutdown.
inline bool gs_render_started() { return g_render.started; }

// Render size and aspect (read by the scene code; the display-mode change and window-size handlers
// write them).
void gs_set_render_size(uint32_t width, uint32_t height);
const float* gs_render_size();
float gs_render_aspect();

// Index copies, sorted by index-buffer address: insert (false when the room of 128 is full or the buffer
// already has one), find, and remove (freeing the copy through the graphics context's allocator).
bool gs_index_copy_insert(const void* index_buffer, void* copy);
void* gs_index_copy_find(const void* index_buffer);
bool gs_index_copy_remove(const void* index_buffer);
// The copies are shared by the executing threads and the deferred releases: callers hold this lock
// around a find and the use of the copy it returns, an insert or a remove.
void gs_index_copy_lock();
void gs_index_copy_unlock();

// The frame-memory address of an offset that packets store, when `bytes` from there lie inside frame
// memory; null otherwise (a packet whose offsets do not fit is refused, never followed).
inline uint8_t* gs_frame_span(uint32_t offset, uint64_t bytes) {
    if (g_render.frame_base == nullptr || offset > kFrameMemoryBytes || bytes > kFrameMemoryBytes - offset) return nullptr;
    return g_render.frame_base + offset;
}

// The offset of a frame-memory address from the base (what packets store).
inline uint32_t gs_frame_offset(const void* p) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - g_render.frame_base);
}

}  // namespace vqd
