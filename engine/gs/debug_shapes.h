// Debug shapes (axis-aligned box, capsule, oriented box, quadrangle, segment, sphere, triangle) recorded
// from any drawing thread in the thread's draw colour. Each records one packet with the fixed-function
// state that changed, the colour, and a frame-memory block holding the camera, a transform and the
// shape's parameters; executing it sets those constants and hands the parameters to the shape drawer.
#pragma once

#include <cstdint>

#include "engine/gs/draw_packets.h"

namespace vqd {

struct cpacket_primitive_draw {
    cpacket_base base;
    uint32_t data_offset;  // of the data block from the frame-memory base
    uint32_t color;        // 0xAARRGGBB at recording time
};
static_assert(sizeof(cpacket_primitive_draw) == 232);

enum gs_debug_shape : uint32_t {
    kShapeAabox = 0, kShapeCapsule, kShapeOrbox, kShapeQuadrangle, kShapeSegment, kShapeSphere, kShapeTriangle,
    kShapeCount,
};
// Bytes of each shape's parameters, in the order above.
constexpr uint32_t kDebugShapeParameterBytes[kShapeCount] = {32, 48, 48, 80, 48, 16, 64};
constexpr uint32_t kDebugShapeCameraBytes = 192;  // view, projection, transform
constexpr uint32_t kDrawColourIndex = 2;          // of render_context::draw_colours

// Sets the calling thread's draw colour (0xAARRGGBB); returns the previous one (0xFFA0A0A0 at first).
uint32_t gs_set_draw_color(uint32_t color);

// Each records one shape and returns its packet (null when nothing could be recorded). The transformed
// forms take a row-vector 4x4 matrix; the others use the identity.
cpacket_primitive_draw* gs_draw_debug_aabox(const void* parameters);
cpacket_primitive_draw* gs_draw_debug_aabox_transformed(const void* parameters, const float* transform);
cpacket_primitive_draw* gs_draw_debug_capsule(const void* parameters);
cpacket_primitive_draw* gs_draw_debug_capsule_transformed(const void* parameters, const float* transform);
cpacket_primitive_draw* gs_draw_debug_orbox(const void* parameters);
cpacket_primitive_draw* gs_draw_debug_orbox_transformed(const void* parameters, const float* transform);
cpacket_primitive_draw* gs_draw_debug_quadrangle(const void* parameters);
cpacket_primitive_draw* gs_draw_debug_quadrangle_transformed(const void* parameters, const float* transform);
cpacket_primitive_draw* gs_draw_debug_segment(const void* parameters);
cpacket_primitive_draw* gs_draw_debug_segment_transformed(const void* parameters, const float* transform);
cpacket_primitive_draw* gs_draw_debug_sphere(const void* parameters);
cpacket_primitive_draw* gs_draw_debug_sphere_transformed(const float* transform, const void* parameters);
cpacket_primitive_draw* gs_draw_debug_triangle(const void* parameters);
cpacket_primitive_draw* gs_draw_debug_triangle_transformed(const void* parameters, const float* transform);

int32_t gs_execute_debug_shape(cgs_device_context* dc, cpacket* packet);

}  // namespace vqd
