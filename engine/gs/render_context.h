// The render context: all recording-side drawing state of one thread. Every recording operation works
// on the calling thread's context (found through a thread-local pointer), so threads record at the same
// time without locks. A context holds its packet and data cursors into frame memory, the requested
// drawing state, and for most state a copy of what was last sent, so that a draw packet carries only
// what changed. Sixteen contexts live in one static array: context 0 belongs to the main thread, 1-15
// are lent to worker threads as worker draw contexts.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace vqd {

struct cpacket;
struct gs_depth_surface;
class cmm_matrix_stack;

constexpr uint32_t kRenderContextCount = 16;
constexpr uint32_t kWorkerSlotCount = 12;  // 0 main, 1-6 job workers, 7-11 task threads
constexpr uint32_t kPendingUploadCapacity = 16;
constexpr uint32_t kConstantRegisterCount = 256;
constexpr uint32_t kPaletteStagingMatrices = 256;
constexpr uint32_t kPaletteStagingRows = 144;  // 48 matrices of three rows

// Default keys of a fresh context.
constexpr uint32_t kDefaultCullMode = 3;
constexpr uint64_t kDefaultRasterKey = (0x9F & ~uint64_t{0xC}) | (uint64_t{kDefaultCullMode} << 2);
constexpr uint64_t kDefaultBlendKey = 0x08F0F0F0F0F0F0F0ull;
constexpr uint64_t kDefaultDepthStencilKey = 0x8111811100FFFF13ull;
constexpr uint32_t kDefaultSamplerWord = 0x124F;
constexpr uint32_t kDrawColourDefaults[4] = {0x00010040, 0x00404040, 0xFFA0A0A0, 0x00A0A0A0};

// Dirty bits of the context, also the state mask of draw packets.
enum render_dirty_bit : uint32_t {
    kDirtyRaster = 0, kDirtyBlend = 1, kDirtyDepthStencil = 2, kDirtyStencilRef = 3, kDirtyVertexShader = 4,
    kDirtyPixelShader = 5, kDirtyVertexFormat = 6, kDirtyVertexBuffer0 = 7, kDirtyVertexBuffer1 = 8,
    kDirtyIndexBuffer = 9, kDirtyDrawParams = 10, kDirtyPixelTexture0 = 12, kDirtyVertexTexture0 = 28,
};
// Every bit 0-31 but 11 (which the recording side does not use).
constexpr uint64_t kDirtyAllSent = 0xFFFFF7FFull;

struct float4 {
    float v[4];
};
struct matrix4 {
    float m[4][4];
};

// Transform and view state (set by the transform operations; the target size by the target binding).
// The _t fields hold the transposed forms that the vertex bank receives.
struct render_transform_block {
    float view_near_z;  // minus the near distance of the last projection built here
    float view_far_z;
    matrix4 view;
    matrix4 view_t;
    matrix4 projection;
    matrix4 projection_jittered;  // row 3 moved by projection_offset
    matrix4 projection_t;
    matrix4 user_matrix[4];
    matrix4 user_matrix_t[4];
    matrix4 view_projection;
    matrix4 view_projection_t;
    float4 eye;
    float4 projection_rcp;  // 1/P00, 1/P11, 1/P20, 1/P30
    matrix4 world;
    matrix4 world_t;
    float4 target_size;  // width, height, 1/width, 1/height of the bound target
    float4 projection_offset;
    float4 viewport_origin;
    float4 viewport_size;
    float4 screen_size_2d;
    int32_t screen_rect[4];
};

// Colour and material state.
struct render_colour_block {
    uint64_t color_block_mask[2];
    // The colour block last uploaded: its first half (0: none) and its second half, after masking.
    uint64_t color_block_key[2];
    float color[4];
    uint64_t material_keys[4];
    uint64_t uv_keys[2];
    float color_rgb[4];
    uint32_t color_rgb_key;  // the value last given to the RGB colour setter
};

// One light cell: the 32-byte light record handed to a light slot; the first word INT_MAX is "off".
struct render_light_cell {
    int32_t words[8];
};

// Light, fog and scattering state.
struct render_light_block {
    float4 fog_color;
    float4 fog_range;  // near, far, 1/(far - near), -near/(far - near)
    float4 scatter_params[4];
    int32_t fog_mode;  // 0 none, 1 scattering, 2 linear fog
    render_light_cell lightCache[8];
    float4 light_color[8];   // last written to registers 20 + slot
    float4 light_vector[8];  // last written to registers 28 + slot
};

// Pending uploads: (object, frame-memory pointer) pairs of texture levels, vertex buffers and index
// buffers being written, kept sorted by object; a fixed room of 16 pairs.
struct pending_upload {
    const void* object;
    void* data;
};

struct alignas(64) render_context {
    render_context();

    uint64_t dirty;
    render_transform_block transform;
    render_colour_block colour;
    render_light_block light;
    uint64_t bound_target_key;
    gs_depth_surface* bound_depth_surface;
    float shader_time;
    uint32_t draw_colours[4];
    uint16_t vs_index, ps_index;
    uint16_t sent_vs_index, sent_ps_index;
    uint64_t vs_bank_dirty, ps_bank_dirty;
    alignas(16) float4 vs_registers[kConstantRegisterCount];
    alignas(16) float4 ps_registers[kConstantRegisterCount];
    uint64_t raster_key;
    uint32_t raster_extra[2];
    uint64_t sent_raster_key;
    uint32_t sent_raster_extra[2];
    uint64_t blend_key;
    uint64_t sent_blend_key;
    uint64_t depth_stencil_key;
    uint32_t depth_mode;
    uint64_t sent_depth_stencil_key;
    uint32_t sent_depth_mode;
    uint32_t stencil_ref, sent_stencil_ref;
    float uv_animation_cache[16];
    uint32_t draw_params[4];
    uint32_t sent_draw_params[3];
    uint16_t ps_sampler_words[16];
    uint32_t ps_textures[16];
    uint32_t vs_textures[4];
    const void* vertex_format;
    const void* sent_vertex_format;
    const void* vertex_buffers[2];
    uint32_t vertex_buffer_offsets[2];
    const void* index_buffer;
    uint32_t index_buffer_offset;
    uint64_t vs_entry[2];  // descriptor word, block mask
    uint64_t ps_entry[2];
    int32_t stencil_func[2];
    float lod_bias[16];
    // Mesh UV animation: parameter copies of the last evaluated layers 0-2 (32 bytes each) and waves A and
    // B (16 bytes each), all 0xFF when invalid; their results; the two registers last uploaded.
    uint8_t uv_anim_key[128];
    float uv_anim_value[8];
    float uv_block_key[8];
    // Per-draw words of the effect shaders: the shader option bits, the shader selection, the per-draw
    // texture register (-1 for none) and the two state words taken from the engine state table.
    uint32_t shader_option_word;
    uint32_t shader_selection_word;
    int32_t draw_texture;
    uint16_t state_words[2];
    // The glow bit (raised for the next draw only: that draw carries it and lowers it) and the additive
    // state (held until it is set back), both handed to each draw packet.
    uint8_t glow_bit;
    uint8_t additive_state;
    // The debug-draw state word (bits 0 and 1 are its mode bits) and its flags word, whose bit 0 is raised
    // by every change of that state.
    uint32_t debug_draw_state;
    uint32_t debug_draw_flags;

    // Everything above is the drawing state that a worker draw context copies from its opener.
    uint8_t* frame_base;
    float palette_rows[kPaletteStagingRows][4];
    matrix4 node_scratch[kPaletteStagingMatrices];

    // Packet-cursor block.
    uint8_t* cursor;           // where the next packet goes
    uint8_t* data_cursor;      // where the next data goes (64-byte aligned)
    uint8_t* command_buffer;   // the command area in use
    uint8_t* list_head;        // first packet not yet handed over or executed
    uint8_t* data_buffer;      // the data area in use
    uint32_t command_buffer_size;
    uint32_t data_buffer_size;
    uint32_t last_packet_size;
    cpacket* last_indexed_draw;
    pending_upload pending_uploads[kPendingUploadCapacity];
    uint32_t pending_upload_capacity;
    uint32_t pending_upload_count;
    void* up_vertices;
    uint32_t up_stride, up_count;
    uint32_t context_kind;  // 0 full; the kind a worker draw context was opened with
    uint8_t reversed_depth;
    // Packets or data refused this frame for want of room (reported once per frame).
    uint32_t refused;
};

// The sixteen contexts, built before the program's entry point.
extern render_context g_render_contexts[kRenderContextCount];

// The calling thread's render context, or null.
render_context* gs_current_render_context();
void gs_set_current_render_context(render_context* context);
// The calling thread's number among the threads that execute packets: 0 for the render thread and every
// other thread, 1-4 for deferred threads 0-3.
uint32_t gs_execution_slot();
void gs_set_execution_slot(uint32_t slot);
// The calling thread's number among the threads that draw: 0 main, 1-6 job workers, 7 and up task threads.
uint32_t gs_worker_slot();

// Marks every sent copy invalid, so that the next draw packet carries the full state.
void gs_context_invalidate_sent(render_context* context);
// Resets a context to the defaults of a fresh one (render start-up does this for every context).
void gs_context_reset(render_context* context);

// Inserts a pending upload; true when inserted, false when the object is already pending (the first
// pointer is kept) or the room of 16 is full (refused and reported).
bool gs_pending_upload_insert(render_context* context, const void* object, void* data);
// Finds and removes the pair of an object; its frame-memory pointer, or null when it is not pending.
void* gs_pending_upload_take(render_context* context, const void* object);

}  // namespace vqd
