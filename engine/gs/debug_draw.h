// Debug primitives: the shared sphere and capsule vertex buffers and index buffers that the development
// views draw with, and the draws of boxes, quadrangles, segments, triangles, capsules and spheres from
// arrays of primitive records, split into runs of at most one draw call's worth.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_device_context;

constexpr uint32_t kDebugLevelSegments[3] = {24, 16, 8};
constexpr uint32_t kDebugQuadCount = 192;
constexpr uint32_t kDebugQuadIndices = kDebugQuadCount * 6;  // 1,152
constexpr uint32_t kDebugFanTriangles = 256;
constexpr uint32_t kDebugFanIndices = 1536;                  // room; the first 768 are written
constexpr uint32_t kDebugFanMaxVertices = kDebugFanTriangles + 2;
constexpr uint32_t kDebugVertexKind = 0x101;                 // immutable vertex buffer
constexpr uint32_t kDebugIndexKind = 0x201;                  // immutable index buffer
constexpr uint32_t kTopologyPointList = 1;
constexpr uint32_t kTopologyTriangleStrip = 5;

// Built-in effect slots of the graphics context.
enum gs_builtin_effect : uint32_t {
    kFxDefault = 0, kFxFont = 1, kFxLineAabox = 2, kFxLineOrbox = 3, kFxLineQuadrangle = 4, kFxPrimAabox = 5,
    kFxPrimCapsule = 6, kFxPrimOrbox = 7, kFxPrimQuadrangle = 8, kFxPrimSegment = 9, kFxPrimSphere = 10,
    kFxPrimTriangle = 11,
};

constexpr uint32_t gs_sphere_vertex_count(uint32_t segments) { return segments / 2 * segments * 2; }
constexpr uint32_t gs_capsule_vertex_count(uint32_t segments) {
    return segments / 4 * segments * 2 + 2 * segments + (segments / 2 - segments / 4) * segments * 2;
}

// A unit sphere from the +z pole down as one strip of bands, 3 floats a vertex; the vertex count.
uint32_t gs_build_sphere_vertices(float* vertices, uint32_t segments);
// Upper cap, side and lower cap, 4 floats a vertex (the fourth +1 upper end, -1 lower); the vertex count.
uint32_t gs_build_capsule_vertices(float* vertices, uint32_t segments);

// The three sphere and three capsule vertex buffers and the quad, fan and four-index buffers of the
// graphics context. 0, or E_FAIL with nothing left behind.
int32_t gs_create_debug_geometry();
void gs_release_debug_geometry();

// The render context's calls the debug draws make (a device-context wrapper supplies them).
struct gs_debug_draw_ops {
    void (*set_effect)(void* context, uint64_t effect);
    void (*set_topology)(void* context, uint32_t topology);
    void (*set_vertex_buffer)(void* context, const void* buffer, uint32_t stride);
    // Draws `count` vertices of `stride` bytes from user memory.
    void (*draw_up)(void* context, const void* vertices, uint32_t count, uint32_t stride);
    // Draws the bound buffer's `vertices` once per instance record.
    void (*draw_instanced_up)(void* context, uint32_t vertices, const void* instances, uint32_t count,
                              uint32_t stride);
    void (*set_ps_texture)(void* context, uint32_t slot, uint32_t texture);
    void (*set_draw_constants)(void* context, const void* data, uint32_t bytes);
};

// What the debug draws read and change of a render context's state.
struct gs_debug_draw_state {
    void* context;
    const gs_debug_draw_ops* ops;
    uint64_t rasterizer_word;   // bits 0-1 fill mode (2 wireframe), 2-3 cull mode (2 front, 3 back)
    uint32_t stage_flags;       // geometry-stage flags constant: bit 0 cull back, bit 1 cull front
    uint32_t constants_dirty;
    uint32_t topology;
    const void* vertex_buffer;  // slot 0
    uint32_t vertex_stride;
    uint32_t ps_texture;        // pixel-shader slot 0
    uint64_t depth_stencil_word;
    uint32_t depth_stencil_dirty;
    uint32_t depth_mode;
    uint32_t blend_mode;
    uint32_t blend_write_mask;
    uint32_t blend_dirty;
    const void* rects;          // the current 2-D rectangle set
};

void gs_draw_debug_aaboxes(gs_debug_draw_state* state, const void* records, uint32_t count);
void gs_draw_debug_orboxes(gs_debug_draw_state* state, const void* records, uint32_t count);
void gs_draw_debug_quadrangles(gs_debug_draw_state* state, const void* records, uint32_t count);
void gs_draw_debug_segments(gs_debug_draw_state* state, const void* records, uint32_t count);
void gs_draw_debug_triangles(gs_debug_draw_state* state, const void* records, uint32_t count);
void gs_draw_debug_capsules(gs_debug_draw_state* state, const void* records, uint32_t count, uint32_t level);
void gs_draw_debug_spheres(gs_debug_draw_state* state, const void* records, uint32_t count, uint32_t level);

// The effect handle of a built-in effect slot (0 when empty).
uint64_t gs_builtin_effect(uint32_t slot);
// Sets the topology when it differs from the cached one.
void gs_debug_set_topology(gs_debug_draw_state* state, uint32_t topology);

// Binds a shared sphere or capsule buffer (the graphics context's, null for none) to stream 0 of a
// device-context wrapper and records it there as that stream's buffer: every wrapper-side drawer of the
// primitives binds through this, so they all read those buffers as what they are.
void gs_bind_debug_vertex_buffer(cgs_device_context* wrapper, const void* buffer, uint32_t stride);

}  // namespace vqd
