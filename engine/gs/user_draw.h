// Draws from vertex data in ordinary memory on a device-context wrapper: the data go through the
// wrapper's upload ring, and fans and quad lists (which the device lacks) are drawn as triangle lists
// through the shared fan, quad and strip index buffers of the graphics context.
#pragma once

#include <cstdint>

namespace vqd {

class cgs_device_context;

constexpr uint32_t kGsTopologyTriangleList = 4;
constexpr uint32_t kGsTopologyTriangleStrip = 5;
constexpr uint32_t kGsQuadChunkVertices = 768;  // what the shared quad index buffer covers
constexpr uint32_t kGsFanMaxVertices = 258;     // what the shared fan index buffer covers
constexpr uint32_t kGsFormatR16Uint = 57;

// Batches: the caller fills the returned pointer (null when the ring cannot serve it), then ends the batch.
void* gs_dc_begin_topology(cgs_device_context* w, uint32_t topology, uint32_t count, uint32_t stride);
void* gs_dc_begin_triangles(cgs_device_context* w, uint32_t count, uint32_t stride);
void* gs_dc_begin_strip4(cgs_device_context* w, uint32_t stride);
void gs_dc_end_draw(cgs_device_context* w);
// Refuses (draws nothing) a fan of fewer than 3 or more than 258 vertices.
void gs_dc_end_fan(cgs_device_context* w);
void gs_dc_end_quads(cgs_device_context* w);
void gs_dc_end_strip4(cgs_device_context* w);

// Binds the graphics context's shared quad index buffer (16-bit) unless it is the one bound. False when
// that buffer was never made (or the context cannot draw): the caller must not draw on whatever is bound.
bool gs_dc_bind_quad_indices(cgs_device_context* w);
// The same for the shared fan index buffer.
bool gs_dc_bind_fan_indices(cgs_device_context* w);

// Whole draws from caller memory.
void gs_dc_draw_up(cgs_device_context* w, const void* vertices, uint32_t count, uint32_t stride);
void gs_dc_draw_indexed_up(cgs_device_context* w, const void* vertices, uint32_t vertex_count,
                           const uint16_t* indices, uint32_t index_count, uint32_t stride);
// Instance data go to vertex-buffer slot 1; the geometry must already be bound.
void gs_dc_draw_instanced_up(cgs_device_context* w, const void* instances, uint32_t vertices_per_instance,
                             uint32_t instance_count, uint32_t start_vertex, uint32_t stride);
void gs_dc_draw_indexed_instanced_up(cgs_device_context* w, const void* instances, uint32_t indices_per_instance,
                                     uint32_t instance_count, uint32_t stride, uint32_t start_index,
                                     int32_t base_vertex);
// Refuses (draws nothing) a fan of fewer than 3 or more than 258 vertices.
void gs_dc_draw_fan_up(cgs_device_context* w, const void* vertices, uint32_t count, uint32_t stride);
void gs_dc_draw_quads_up(cgs_device_context* w, const void* vertices, uint32_t count, uint32_t stride);
void gs_dc_draw_strip4_up(cgs_device_context* w, const void* vertices, uint32_t stride);

}  // namespace vqd
