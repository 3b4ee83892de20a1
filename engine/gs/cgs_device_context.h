// The render backend's wrapper of a device context: cached bindings, the frame's render targets and the
// per-context objects it takes from the graphics context's pools. Minimal for now: the members the
// graphics layer's start-up, frame end and texture mapping use.
#pragma once

#include <cstdint>

#include "engine/gs/gs_window.h"  // gs_rect

namespace plat::gpu {
class context;
class command_list;
class render_target_view;
class depth_stencil_view;
}  // namespace plat::gpu

namespace vqd {

struct cgs_upload_ring;
struct cgs_constant_buffer_pool;
struct cgs_render_surface;
struct cgs_gpu_texture;

// A texture copy that waits while its source is bound as a render target: source and destination
// texture records and their subresource codes.
struct gs_copy_request {
    const cgs_gpu_texture* source;
    cgs_gpu_texture* destination;
    uint32_t source_code;
    uint32_t destination_code;
};
static_assert(sizeof(gs_copy_request) == 24);

// The bound state the render backend saves around its own passes: the texture handle and subresource
// code of each render-target slot, the depth surface, the texture of pixel-shader slot 0, the built-in
// pixel shader and whether the full-screen pass state is selected.
struct gs_dc_bound_state {
    uint32_t textures[8];
    uint32_t codes[8];
    uint32_t count;
    cgs_render_surface* depth_surface;
    uint32_t ps_texture0;
    uint32_t pixel_shader;
    uint32_t full_screen;
};

// Flag of a bound depth target that is read-only.
constexpr uint32_t kGsDepthTargetReadOnly = 0x100000;

// What a device context has bound as targets, reached from the context through its private data.
struct gs_target_record {
    plat::gpu::render_target_view* colour[8];
    plat::gpu::depth_stencil_view* depth;
    uint32_t count;
    uint32_t width;
    uint32_t height;
    float clear_colours[8][4];
    uint32_t depth_flags;  // kGsDepthTargetReadOnly when the bound depth view is read-only
};

// One sampler slot of a stage: the sampler word, its companion (filter) word and the dirty flag.
struct gs_sampler_slot {
    uint64_t word;
    uint32_t companion;
    uint32_t flags;
};
constexpr uint32_t kGsSamplerSlotDirty = 0x80;
constexpr uint32_t kGsStageCount = 6;  // pixel, vertex, geometry, hull, domain, compute
constexpr uint64_t kGsDirtyBlend = 1u << 1;
constexpr uint64_t kGsDirtyDepthStencil = 1u << 2;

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

    // Pending draw state goes to the device before a draw. Minimal for now: counts the applications.
    void apply_draw_state();

    // Per-context buffers: the upload ring and the constant-buffer pool, and the maps made through them.
    cgs_upload_ring* upload_ring;
    cgs_constant_buffer_pool* cb_pool;
    uint32_t buffer_maps;
    uint32_t draw_state_applies;
    // Immediate draws: cached topology, vertex-ring offset and the bound index buffer with its force flag.
    uint32_t topology;
    uint32_t vertex_offset;
    const void* index_buffer_id;
    uint32_t index_buffer_force;

    // Cached render state: viewports with their offsets and the scale vector of viewport 0, scissors,
    // blend and depth-stencil words, per-stage sampler slots and the dirty words (draw, stage, compute).
    uint32_t viewport_count;
    gs_rect viewports[4];
    float viewport_offsets[4][2];
    float viewport_scale[4];
    gs_rect scissors[4];
    uint64_t blend_word;
    uint64_t depth_word;
    uint32_t depth_mode;
    uint64_t depth_state_cache;
    uint32_t depth_state_reference;
    uint64_t dirty_stage;
    uint64_t dirty_compute;
    gs_sampler_slot samplers[kGsStageCount][16];
    float screen_mapping[4];  // 2-D mapping: width, height, x, y

    // The bound targets of the context (attached to it as private data) and a deferred context's list.
    gs_target_record target_record;
    plat::gpu::command_list* finished_list;

    // Targets by texture handle: render textures (view-set record of each code) and a depth surface;
    // queued copies whose source is no longer bound run afterwards.
    void bind_targets(const uint32_t* textures, const uint32_t* codes, uint32_t count, cgs_render_surface* depth);
    // The whole-texture view of a texture handle (0: none) on a pixel-shader slot.
    void bind_ps_texture(uint32_t slot, uint32_t texture);
    // Minimal for now: the render backend's full-screen pass state and built-in pixel shaders are only recorded.
    void select_full_screen_pass();
    void select_builtin_pixel_shader(uint32_t number);
    // One level of save and restore of the bound state; restoring binds the saved targets again.
    void save_state();
    void restore_state();
    // Copies a subresource of one texture into another (multisampled sources are resolved); while the
    // source is bound as a render target the copy waits in the queue. 0, or E_FAIL for a missing texture.
    int32_t copy_texture_subresource(uint32_t destination, uint32_t destination_code, uint32_t source,
                                     uint32_t source_code);
    // Runs the queued copies whose source is not bound; the others keep waiting.
    void flush_copies();

    gs_dc_bound_state bound;
    gs_dc_bound_state saved;
    gs_copy_request* copy_queue;
    uint32_t copy_count;
    uint32_t copy_capacity;
};

// Appends a request to the context's copy queue, growing it by half its capacity rounded up to an even
// count (2 when empty) and moving the old requests over. 0, or E_OUTOFMEMORY.
int32_t gs_copy_queue_push(cgs_device_context* context, const gs_copy_request& request);

// A deferred context's wrapper: its finished command list and the frame that recorded it.
struct cgs_deferred_context {
    plat::gpu::command_list* command_list;
    uint32_t recorded_frame;

    // Plays the command list on the immediate context when it was recorded in the current frame.
    static void execute(cgs_deferred_context* wrapper);
};

}  // namespace vqd
