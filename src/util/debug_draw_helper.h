// Debug drawing: boxes as their twelve edges, the fade of things by their distance to the camera,
// matrices turned so that one axis points from one point to another, models repeated along segments,
// and text and numbers placed at world points.
#pragma once

#include <cstdint>

#include "src/util/math_helper.h"

namespace vqd {
struct cgs_model;
}

namespace Brix {

constexpr int kBoxEdgeVertexCount = 24;
// Corner indices of the 12 edges; corner i is at +half-extent on x for bit 0, y for bit 1, z for bit 2.
extern const uint8_t kBoxEdgeCorners[kBoxEdgeVertexCount];

struct line_vertex {
    float x, y, z;
    uint32_t colour;
};

// The eight corners of an axis-aligned box and of a box turned by a rotation quaternion.
void box_corners_aabb(const vec4& centre, const vec4& half, vec4 out[8]);
void box_corners_obb(const vec4& centre, const vec4& half, const vec4& rotation, vec4 out[8]);
// The 24 line vertices of the box's edges.
void box_edge_vertices(const vec4 corners[8], uint32_t colour, line_vertex out[kBoxEdgeVertexCount]);

// The twelve edges of a box as one immediate line batch, over the line render state.
void debug_draw_aabb(const vec4& centre, const vec4& half, uint32_t colour);
void debug_draw_obb(const vec4& centre, const vec4& half, const vec4& rotation, uint32_t colour);

constexpr float kCameraAlphaFar = 15.0f;
constexpr float kCameraAlphaNear = 0.0f;
// Alpha 0-255 = (far - the distance to the current camera's eye limited to near..far) x 255 / far,
// rounded; 0 when there is no current camera.
int32_t camera_distance_alpha(const vec4& point);
int32_t camera_distance_alpha(const vec4& point, float farDistance, float nearDistance);

// A 4 x 4 matrix in row layout, translation in the last row.
struct matrix44 {
    float m[4][4];
};
enum orient_axis : int32_t { kOrientX = 0, kOrientY = 1, kOrientZ = 2 };
// The matrix whose `axis` points from `from` towards `to`, placed at `from`, applied over the top of
// the matrix stack. The identity turn when the points coincide.
matrix44 orient_matrix(orient_axis axis, const vec4& from, const vec4& to);
// The same with the axis scaled to the distance between the points and the two others to `width`.
matrix44 orient_scaled(orient_axis axis, const vec4& from, const vec4& to, float width);

// Debug text at a world point: the point seen by the current camera is placed on the 1280 x 720 layout,
// the font's cursor goes there and up to 511 characters are printed. Nothing without a font or a
// camera, or for a point behind the camera. The unscaled forms print at the font's scale of 1.
constexpr int32_t kDebugTextCapacity = 512;
constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;
void print_at_point(const vec4& point, const char* format, ...) __attribute__((format(printf, 2, 3)));
void print_at_point_unscaled(const vec4& point, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same at the position of the matrix stack's top.
void print_at_matrix(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_at_matrix_unscaled(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where the current camera shows a world point on the layout; false without a camera or behind it.
bool project_to_layout(const vec4& point, float* x, float* y);

// Prints "X", "Y" and "Z" one unit along the axes of the matrix stack's top from the point (x, y, z) of
// its space, each in its own colour.
constexpr uint32_t kAxisLabelColours[3] = {0xFF4040FFu, 0xFF40FF40u, 0xFFFF8080u};
void draw_axis_labels(float x, float y, float z);

// Draws the model at from, from + spacing, from + 2 x spacing, ... along the segment up to and
// including `to` when it falls on that step (within a thousandth of the spacing), each copy with its z
// axis turned onto the segment's direction. A segment of no length draws one unturned copy at from;
// a spacing that is not positive draws nothing. Returns the copies drawn.
int32_t draw_model_along(const vqd::cgs_model* model, const vec4& from, const vec4& to, float spacing);
// The same on the closed ring through `count` points: each segment from point i to point i + 1, the last
// back to the first, draws its copies from its start up to but not including its end, so each corner is
// drawn once, by the segment that leaves it. Fewer than two points draw nothing.
int32_t draw_model_ring(const vqd::cgs_model* model, const vec4* points, int32_t count, float spacing);

// Prints a number digit by digit (a minus sign first when negative) at the font's scale of 0.4, the
// first digit at the point and each next one 0.4 further along the current camera's horizontal right,
// taken from the camera's yaw, so that the number reads across the screen from any heading. Nothing
// without a font or a camera. The font's scale is kept.
constexpr float kNumber3dScale = 0.4f;
void draw_number_3d(const vec4& point, int32_t value);

}  // namespace Brix
