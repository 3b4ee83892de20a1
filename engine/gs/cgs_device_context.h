// The execution-side state cache of one device context (the immediate one, or a deferred one while it
// records a list). Callers on the execution side never talk to the device for pipeline state: they write
// state keys, shader indices, texture handles and constant data here and set dirty bits; just before each
// draw apply_draw_state (and before each dispatch apply_dispatch_state) sends the smallest set of device
// calls, each guarded by a comparison with the copy last sent. The object also records the bound render
// targets, the viewports, and copies held back while their source is bound as a target.
#pragma once

#include <cstdint>

#include "engine/gs/builtin_shader.h"  // the pass stages
#include "engine/gs/gs_context.h"  // gs_sampler_set: the 72-byte sampler override list
#include "engine/gs/gs_window.h"   // gs_rect

namespace plat::gpu {
class context;
class command_list;
class render_target_view;
class depth_stencil_view;
class shader_resource_view;
class unordered_access_view;
class depth_stencil_state;
}  // namespace plat::gpu

namespace vqd {

struct gs_sprite_desc;

struct cgs_upload_ring;
struct cgs_constant_buffer_pool;
struct cgs_constant_buffer;
struct cgs_constant_bank;
struct cgs_render_surface;
struct cgs_gpu_texture;
struct cgs_texture;
struct cgs_vertex_decl;
struct cgs_model;
struct cgs_vertex_shader;
struct cgs_pixel_shader;
struct cgs_shader_stage;
struct cgs_input_layout;
struct cgs_stage_set;

// A texture copy that waits while its source is bound as a render target: source and destination
// texture records and their subresource codes.
struct gs_copy_request {
    const cgs_gpu_texture* source;
    cgs_gpu_texture* destination;
    uint32_t source_code;
    uint32_t destination_code;
};
static_assert(sizeof(gs_copy_request) == 24);

// Flag of a bound depth target that is read-only.
constexpr uint32_t kGsDepthTargetReadOnly = 0x100000;
// Depth flags of the render-target block: any of these means a depth buffer is bound.
constexpr uint32_t kGsDepthFlagsBound = 0x10000 | 0x20000 | 0x40000 | 0x100000;
constexpr uint32_t kGsDepthFlagStencil = 0x80000;
constexpr uint32_t kGsDepthFlagOther = 0x200000;    // a kind that cannot be cleared
constexpr uint32_t kGsDepthFlagReversed = 0x20;  // reversed depth: cleared to 0.0 instead of 1.0

// What a device context has bound as targets, reached from the context through its private data.
struct gs_target_record {
    plat::gpu::render_target_view* colour[8];
    plat::gpu::depth_stencil_view* depth;
    uint32_t count;
    uint32_t width;
    uint32_t height;
    float clear_colours[8][4];
    uint32_t depth_flags;  // kGsDepthTargetReadOnly when the bound depth view is read-only
    plat::gpu::unordered_access_view* uav;  // the unordered-access target bound with them, or null
};

// Sampler key: word 0 filter, address modes, comparison, anisotropy and border index; word 1 the LOD
// fields; words 0 and 1 are compared, word 2 (the filter last given by an override) travels with them.
constexpr uint32_t kGsSamplerKeyWord0 = 0x24907;
constexpr uint32_t kGsSamplerKeyWord1 = 960u << 22;  // maximum LOD 15.0
constexpr uint32_t kGsSamplerKeyWord2 = 7;
constexpr uint32_t kGsSamplerKeyInvalid = 0x80;  // bit 7 of word 0: no requested key has it
constexpr uint32_t kGsEmptyOverrideVersion = 0x48674BC7;
struct cgs_sampler_key {
    uint32_t w[4];
    // The key every slot starts from and returns to on a reset.
    constexpr cgs_sampler_key() : w{kGsSamplerKeyWord0, kGsSamplerKeyWord1, kGsSamplerKeyWord2, 0} {}
    constexpr cgs_sampler_key(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : w{w0, w1, w2, w3} {}
};

// Raster key: bits 0-1 fill mode, 2-3 cull mode, 4 scissor, 5 multisample, 6 antialiased lines, 7 depth
// clip, 8-31 depth bias, 32-47 and 48-63 the upper halves of the bias clamp and the slope-scaled bias.
// It converts to and from its 64 bits, which the rasterizer cache is keyed by.
struct cgs_raster_key {
    uint64_t bits;
    // Solid, back faces culled, scissor and depth clip on.
    constexpr cgs_raster_key() : bits(0x9F) {}
    constexpr cgs_raster_key(uint64_t key) : bits(key) {}
    constexpr operator uint64_t() const { return bits; }
};

constexpr uint32_t kGsStageCount = 6;
// Order of the sampler keys and override lists.
enum gs_sampler_stage : uint32_t {
    kSamplerPixel = 0, kSamplerVertex = 1, kSamplerGeometry = 2, kSamplerHull = 3, kSamplerDomain = 4,
    kSamplerCompute = 5,
};
// Order of the constant-buffer and texture caches.
enum gs_bind_stage : uint32_t {
    kBindVertex = 0, kBindPixel = 1, kBindGeometry = 2, kBindHull = 3, kBindDomain = 4, kBindCompute = 5,
};

// Dirty bits of dirty_draw.
constexpr uint64_t kDcDirtyRaster = 1u << 0;
constexpr uint64_t kDcDirtyBlend = 1u << 1;
constexpr uint64_t kDcDirtyDepth = 1u << 2;
constexpr uint64_t kDcDirtyStencilRef = 1u << 3;
constexpr uint64_t kDcDirtyVertexShader = 1u << 4;
constexpr uint64_t kDcDirtyPixelShader = 1u << 5;
constexpr uint64_t kDcDirtyStageProgram = 1u << 6;
constexpr uint64_t kDcDirtyVertexFormat = 1u << 7;
constexpr uint64_t kDcDirtyVertexOverrides = 1u << 8;
constexpr uint64_t kDcDirtyPixelOverrides = 1u << 9;
constexpr uint32_t kDcDirtyPixelSampler0 = 16;
constexpr uint32_t kDcDirtyVertexSampler0 = 32;
// Dirty bits of dirty_compute.
constexpr uint64_t kDcDirtyComputeShader = 1u << 0;
constexpr uint64_t kDcDirtyComputeOverrides = 1u << 10;
// Older names of the blend and depth bits.
constexpr uint64_t kGsDirtyBlend = kDcDirtyBlend;
constexpr uint64_t kGsDirtyDepthStencil = kDcDirtyDepth;

// Default keys of the state cache.
constexpr uint64_t kDcBlendKeyDefault = 0x08F0F0F0F0F0F0F0ull;
constexpr uint64_t kDcDepthKeyDefault = 0x8111811100FFFF13ull;
// Low bytes of the depth key used across the engine: test and write, test only, always with write, none.
constexpr uint8_t kDcDepthModeTable[4] = {0x13, 0x11, 0x23, 0x20};

// One bound colour target: texture handle (0 = the display) and sub-target (face, slice or mip).
struct cgs_target_binding {
    uint32_t handle;
    uint32_t sub;
};
// A single colour target handed over as a record: its texture handle (0 = the display), its size and
// flags telling what depth buffer goes with it (1: depth, 2: depth with stencil).
struct cgs_swap_target {
    uint32_t handle;
    uint32_t width, height;
    uint32_t flags;
};
// The display's depth buffer as a depth target.
inline cgs_render_surface* const kDcDisplayDepth = reinterpret_cast<cgs_render_surface*>(~uintptr_t(0));

// Keep-mask blocks of a target change (and the blocks of a state snapshot).
constexpr uint32_t kKeepShaders = 0x10000;
constexpr uint32_t kKeepCompute = 0x20000;
constexpr uint32_t kKeepVertexTextures = 0x40000;
constexpr uint32_t kKeepPixelTextures = 0x80000;
constexpr uint32_t kKeepGeometryTextures = 0x100000;
constexpr uint32_t kKeepComputeTextures = 0x200000;
constexpr uint32_t kKeepRaster = 0x400000;
constexpr uint32_t kKeepBlend = 0x800000;
constexpr uint32_t kKeepDepth = 0x1000000;
constexpr uint32_t kKeepVertexRegisters = 0x2000000;
constexpr uint32_t kKeepPixelRegisters = 0x4000000;
constexpr uint32_t kKeepGeometryRegisters = 0x8000000;
constexpr uint32_t kKeepComputeRegisters = 0x10000000;
constexpr uint32_t kKeepUnorderedAccess = 0x20000000;
constexpr uint32_t kSnapshotHasTargets = 0x40000000;
// Stages given default textures in their empty slots after a target change.
constexpr uint32_t kDefaultTexturesVertex = 0x200;
constexpr uint32_t kDefaultTexturesPixel = 0x400;
constexpr uint32_t kDefaultTexturesGeometry = 0x800;
constexpr uint32_t kDefaultTexturesCompute = 0x1000;

// The state a target change may keep: a record built on the stack.
struct cgs_state_snapshot {
    uint32_t mask;
    cgs_raster_key raster_key;
    uint32_t raster_extra[2];
    uint64_t blend_key;
    uint64_t depth_key;
    uint32_t depth_mode;
    uint16_t vs_index, ps_index, stage_program_index;
    const cgs_vertex_decl* vertex_format;
    uint32_t cs_index;
    cgs_sampler_key sampler_key[kGsStageCount][16];
    uint32_t texture_handle[kGsStageCount][16];
    plat::gpu::shader_resource_view* register_view[kGsStageCount][8];
    plat::gpu::unordered_access_view* uav[8];
    int32_t color_count;
    cgs_target_binding color_target[7];
    cgs_render_surface* depth_target;
};

// Pass state of the render backend's own full-screen passes (texture draws and depth copies).
struct gs_dc_pass_state {
    uint32_t ps_texture0;
    uint32_t pixel_shader;
    uint32_t full_screen;
};

constexpr uint32_t kGsDeviceContextBytes = 7968;

class cgs_device_context {
public:
    cgs_device_context();
    // Binds the object to a device context (or to none), takes its pooled buffers and constant bank and
    // runs the full reset.
    void init(plat::gpu::context* context, uint32_t a, uint32_t b);
    // Gives the pooled objects back and frees the copy list.
    void release();

    // ---- pending state and its application
    uint64_t dirty_draw;
    uint64_t dirty_stage;
    uint64_t dirty_compute;
    plat::gpu::context* immediate;  // the device context: the immediate one, or a deferred one
    void* deferred_holder;
    cgs_constant_buffer_pool* cb_pool;
    cgs_upload_ring* upload_ring;  // the vertex ring of draws from memory
    cgs_constant_bank* constant_bank;
    cgs_raster_key raster_key;
    uint32_t raster_extra[2];
    uint64_t blend_key;
    uint64_t depth_key;
    uint32_t depth_mode;  // 0 normal, 1 read-only depth target, 3 no depth target
    cgs_sampler_key sampler_key[kGsStageCount][16];
    gs_sampler_set override_list[kGsStageCount];
    uint32_t stencil_ref;
    uint32_t frame_stamp;
    cgs_raster_key applied_raster;
    uint32_t applied_raster_extra[2];
    uint64_t applied_blend;
    uint64_t applied_depth;
    uint32_t applied_depth_mode;
    cgs_sampler_key applied_sampler[kGsStageCount][16];
    uint32_t applied_override_version[kGsStageCount];
    uint32_t applied_stencil_ref;
    uint32_t topology;
    plat::gpu::depth_stencil_state* depth_state_object;
    uint16_t vs_index, ps_index, stage_program_index;
    uint16_t applied_vs_index, applied_ps_index, applied_stage_program;
    uint32_t cs_index, applied_cs_index;
    const cgs_vertex_decl* vertex_format;
    uint64_t layout_key, applied_layout_key;
    cgs_vertex_shader* vs_object;
    cgs_input_layout* input_layout_object;
    cgs_pixel_shader* ps_object;
    cgs_stage_set* stage_program_object;
    cgs_shader_stage* cs_object;
    uint64_t vb_id[16];
    uint32_t vb_offset[16];
    uint64_t ib_id;
    uint32_t ib_offset;
    uint64_t cb_id[kGsStageCount][14];
    cgs_constant_buffer* cb_object[kGsStageCount][14];
    plat::gpu::shader_resource_view* register_view[kGsStageCount][8];  // texture registers 16-23
    plat::gpu::unordered_access_view* uav[8];
    uint32_t texture_handle[kGsStageCount][16];
    cgs_texture* texture_object[kGsStageCount][16];

    // ---- render-target block
    int32_t color_count;  // -1 when only a depth target is bound
    cgs_target_binding color_target[7];
    void* color_object[7];
    cgs_render_surface* depth_target;  // kDcDisplayDepth for the display's depth buffer
    uint32_t blend_target_count;
    gs_copy_request* copy_queue;
    uint32_t copy_count;
    uint32_t copy_capacity;
    plat::gpu::render_target_view* color_view[7];
    plat::gpu::depth_stencil_view* depth_view;
    uint32_t target_size[2];
    uint32_t depth_flags;
    float effect_time;
    uint32_t viewport_count;
    gs_rect viewports[4];
    gs_rect scissors[4];
    float viewport_offsets[4][2];
    float viewport_scale[4];  // width, height, 1/width, 1/height of viewport 0
    const void* effect_cache;
    float effect_cache_time;
    uint8_t effect_parameters[32];
    // The execution-side model draws take this one model's shader words (by format) and texture ids (by
    // texture index) from these tables instead of the model's own, while a table is set.
    const cgs_model* shader_override_model;
    const uint64_t* shader_override_table;
    const cgs_model* texture_override_model;
    const int32_t* texture_override_table;

    // Device-level record of the bound views (attached to the device context as private data) and a
    // deferred context's finished list.
    gs_target_record target_record;
    plat::gpu::command_list* finished_list;
    gs_dc_pass_state pass;
    gs_dc_pass_state saved_pass;
    // Immediate draws from memory: the vertex-ring offset and the shared index buffer bound, with a flag
    // that makes the next shared-buffer draw bind its own again.
    uint32_t vertex_offset;
    const void* index_buffer_id;
    uint32_t index_buffer_force;
    uint32_t buffer_maps;
    uint32_t draw_state_applies;
    uint32_t arguments[2];
    // Targets set through the older integer-id interface (the frame end's display check reads them).
    uint32_t target_count;
    int32_t targets[7];
    int32_t legacy_depth_target;

    // ---- application (dc_apply.cpp)
    void apply_draw_state();
    void apply_dispatch_state();
    void upload_constant_bank();
    void apply_stage_program(cgs_stage_set* program);
    void bind_default_textures(uint32_t mask);
    void reset_all();
    // The full reset right after the device's target binding cleared the context's whole pipeline state:
    // the records end as reset_all leaves them, and no unbinding reaches the device, which has nothing
    // bound but the new targets.
    void reset_all_after_device_clear();
    void reset_raster();
    void reset_blend();
    void reset_depth();
    void reset_samplers(uint32_t sampler_stage);
    void reset_shaders();
    void forget_shaders();
    void reset_buffers();
    void reset_textures();
    // Records and binds a texture handle on a slot of a stage (bind order); sets the sampler bit when the
    // texture exists. Nothing happens when the handle is the one cached.
    void bind_texture(uint32_t bind_stage, uint32_t slot, uint32_t handle);
    // Immediate sprite quads (sprite_render.cpp): the description's texture into pixel slot 0, then one quad
    // in the format's vertices at depth z; shaders, blend and depth stay as the caller set them.
    void draw_sprite_uv1(const gs_sprite_desc* d, const void* position, float z, uint32_t flags);
    void draw_sprite_uv1_c2(const gs_sprite_desc* d, const void* position, float z, uint32_t flags);
    void draw_sprite_uv2(const gs_sprite_desc* d, const void* position, float z, uint32_t flags);
    void draw_sprite_uv2_c2(const gs_sprite_desc* d, const void* position, float z, uint32_t flags);
    // Binds a vertex stream or the index buffer through the caches (by buffer id and offset).
    void bind_vertex_stream(uint32_t stream, uint64_t id, void* buffer, uint32_t stride, uint32_t offset);
    void bind_index_buffer(uint64_t id, void* buffer, uint32_t offset);
    // Binds a constant buffer to a register of one stage (bind order) when its id differs.
    void bind_constant_buffer(uint32_t bind_stage, uint32_t reg, cgs_constant_buffer* buffer);
    static void begin_event(const char* name);
    static void end_event();

    // ---- the constant bank's setters (constant_bank.cpp); matrices are 4x4 in row layout
    void set_view_projection(const float* view, const float* projection);
    void set_view(const float* view);
    void set_projection(const float* projection);
    void set_look_at(const float* eye, const float* target, const float* up);
    void set_perspective_angle(uint32_t angle, float near_distance, float far_distance, float aspect);
    void set_perspective(float fov, float near_distance, float far_distance, float aspect);
    void set_perspective_angle_reversed(uint32_t angle, float near_distance, float far_distance, float aspect);
    void set_perspective_reversed(float fov, float near_distance, float far_distance, float aspect);
    void set_orthographic(float height, float near_distance, float far_distance, float aspect);
    void set_viewport_constants(float width, float height, float x, float y);
    void set_world(const float* matrix);
    void set_world_identity();
    void set_world_3x4(const float* rows);
    void set_user_matrix(uint32_t index, const float* matrix);
    // Skinning palettes of 48-byte three-row records; more than 256 matrices are refused (reported).
    bool set_palette(const float* matrices, uint32_t count);
    bool set_palette_indexed8(const float* matrices, const uint8_t* indices, uint32_t count);
    bool set_palette_indexed16(const float* matrices, const uint16_t* indices, uint32_t count);
    void set_color_rows(const float* rows);
    void set_color_vector(const float* vector);
    void set_color_pair(uint32_t index, const float* first, const float* second);
    // User blocks of the stages (at most 512 bytes; more are refused and reported).
    bool set_user_block_vs(const void* data, uint32_t bytes);
    bool set_user_block_ps(const void* data, uint32_t bytes);
    bool set_user_block_gs(const void* data, uint32_t bytes);
    bool set_user_block_hs(const void* data, uint32_t bytes);
    bool set_user_block_ds(const void* data, uint32_t bytes);
    bool set_user_block_cs(const void* data, uint32_t bytes);

    // ---- deferred lists
    int32_t attach(plat::gpu::context* context);
    void begin_deferred();
    void end_deferred();

    // ---- render targets (dc_targets.cpp)
    void set_render_targets(const cgs_target_binding* targets, int32_t count, cgs_render_surface* depth,
                            uint32_t keep_mask, uint32_t uav_count = 0,
                            plat::gpu::unordered_access_view* const* uavs = nullptr);
    void unbind_render_targets();
    // What unbind_render_targets does but the state reset: the pending copies run, the target records are
    // emptied; the device's targets are unbound when unbind_on_device is set or copies are pending. False
    // (and nothing done) when no target is bound.
    bool release_targets(bool unbind_on_device);
    void bind_targets(const cgs_target_binding* targets, int32_t count, cgs_render_surface* depth,
                      uint32_t uav_count = 0, plat::gpu::unordered_access_view* const* uavs = nullptr);
    void save_state(cgs_state_snapshot* snapshot, uint32_t mask) const;
    void save_state_and_targets(cgs_state_snapshot* snapshot, uint32_t mask) const;
    void restore_state(const cgs_state_snapshot& snapshot);
    void restore_state_and_targets(const cgs_state_snapshot& snapshot);
    void clear(uint32_t mask, uint32_t colour, uint32_t stencil);
    int32_t copy_texture(uint32_t destination, uint32_t source, uint32_t destination_sub, uint32_t source_sub,
                         uint32_t flags);
    bool is_bound_target(uint32_t handle) const;
    // Binds the record's target alone, with the record's size and depth flags, and resets the state.
    void bind_swap_target(const cgs_swap_target& target);
    // Viewports: count (1-4) rectangles as given (null = the whole target), scissors clamped into them and
    // the target, origin offsets kept when none are given; then the viewport constants.
    void set_viewports(const gs_rect* rects, const gs_rect* scissor_rects, const float (*offsets)[2], uint32_t count);

    // ---- the render backend's own passes (texture draws, depth copies)
    void bind_ps_texture(uint32_t slot, uint32_t texture);
    // A pass draws with built-in stages: the vertex stage of that number (position and texture coordinate
    // by default) with its own vertex format and no stage program, and the pixel stage of the number
    // given. Callers save the shader state first and restore it after the draw.
    void select_full_screen_pass(uint16_t vertex_stage = kBuiltinVertex2dNoColor);
    void select_builtin_pixel_shader(uint32_t number);
    // Copies a subresource of one texture into another (multisampled sources are resolved); while the
    // source is bound as a render target the copy waits in the queue. 0, or E_FAIL for a missing texture.
    int32_t copy_texture_subresource(uint32_t destination, uint32_t destination_code, uint32_t source,
                                     uint32_t source_code);
    // The same copy run at once, bound source or not.
    int32_t copy_texture_now(uint32_t destination, uint32_t destination_code, uint32_t source, uint32_t source_code);
    // Runs the queued copies whose source is not bound; the others keep waiting.
    void flush_copies();

    // ---- the older integer-id interface of the frame end and device code
    void set_render_targets(const int32_t* target_ids, uint32_t count, int32_t depth_target);
    void reset_state();
    void refresh();
    // Marks the raster state dirty and goes back to the default key.
    static void reset_rasterizer_key(cgs_device_context* wrapper);
};

// Appends a request to the context's copy queue, growing it by half its capacity rounded up to an even
// count (2 when empty) and moving the old requests over. 0, or E_OUTOFMEMORY.
int32_t gs_copy_queue_push(cgs_device_context* context, const gs_copy_request& request);

// Resolves a multisampled render texture's drawing record into the texture before a copy reads it.
void gs_resolve_render_texture_for_copy(plat::gpu::context* context, uint32_t texture);

// Merges one sampler override entry into a key.
void cgs_merge_sampler_override(cgs_sampler_key* key, uint32_t entry);
// Empties an override list (count 0, the empty list's version).
void gs_override_list_clear(gs_sampler_set* list);

// The render-state resets and the viewport set-up of a render context, under the names its callers use:
// viewports and scissors together (count 1-4; null rectangles cover the whole target), the blend and
// depth-stencil words back to their defaults for the bound targets, and the 16 sampler slots of one
// stage (0 pixel, 1 vertex, 2 geometry, 3 hull, 4 domain, 5 compute) back to the default sampler word.
inline void gs_state_set_viewports(cgs_device_context* state, const gs_rect* rects, const gs_rect* clips,
                                   const float (*offsets)[2], uint32_t count) {
    state->set_viewports(rects, clips, offsets, count);
}
inline void gs_state_reset_blend(cgs_device_context* state) { state->reset_blend(); }
inline void gs_state_reset_depth_stencil(cgs_device_context* state) { state->reset_depth(); }
inline void gs_state_reset_samplers(cgs_device_context* state, uint32_t stage) { state->reset_samplers(stage); }

// The command list a deferred object finished into its holder, handed to the caller (null when none).
plat::gpu::command_list* gs_take_deferred_command_list(cgs_device_context* context);

// A deferred context's wrapper: its finished command list and the frame that recorded it.
struct cgs_deferred_context {
    plat::gpu::command_list* command_list;
    uint32_t recorded_frame;

    // Plays the command list on the immediate context when it was recorded in the current frame.
    static void execute(cgs_deferred_context* wrapper);
};

}  // namespace vqd
