/*
 * Draws debug boxes, repeated models and text in the world. Boxes go from corner points through
 * the edge table into one line batch. Models and orientation matrices share one path: a quaternion
 * turns an axis onto a segment, and the result is combined with the top of the matrix stack, so
 * the caller's stack state counts. Text is projected through the current camera onto the layout
 * and printed with the global font, whose scale and colour are put back afterwards while its
 * cursor stays moved. Without a camera or a font no text is printed.
 */
#include "src/util/debug_draw_helper.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"

namespace Brix {

// Pairs of corner indices: the first four edges run along x, the next four along z, the last four
// along y. Each pair differs in a single bit, as 1 and 5 do in the z bit.
const uint8_t kBoxEdgeCorners[kBoxEdgeVertexCount] = {0, 1, 4, 5, 2, 3, 6, 7, 0, 4, 1, 5,
                                                      2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7};

namespace {

vec4 CornerOffset(const vec4& half, int i) {
    return vec4{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z, 0.0f};
}

// v turned by the unit quaternion q.
vec4 Rotate(const vec4& q, const vec4& v) {
    // t is twice the cross product of q's vector part with v; the result is v + w * t + q x t,
    // which holds only for a quaternion of unit length.
    const float tx = 2.0f * (q.y * v.z - q.z * v.y);
    const float ty = 2.0f * (q.z * v.x - q.x * v.z);
    const float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return vec4{v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
                v.z + q.w * tz + (q.x * ty - q.y * tx), 0.0f};
}

// Immediate lines blend by their colour's alpha.
constexpr int32_t kLineBlendMode = 1;

void DrawBoxEdges(const vec4 corners[8], uint32_t colour) {
    vqd::gs_set_blend_mode(kLineBlendMode);
    if (vqd::gs_immediate_detail::texture != DefaultTextures[0]) vqd::gs_set_texture(DefaultTextures[0]);
    void* space = vqd::gs_begin_lines(kBoxEdgeVertexCount, sizeof(line_vertex));
    if (space == nullptr) return;
    line_vertex vertices[kBoxEdgeVertexCount];
    box_edge_vertices(corners, colour, vertices);
    std::memcpy(space, vertices, sizeof vertices);
    vqd::gs_end_lines();
}

const CCameraBase* CurrentCamera() {
    // A missing action and one of another type both end as null here, which callers treat as no
    // camera.
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    return cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr;
}

vec4 AxisVector(orient_axis axis) {
    return vec4{axis == kOrientX ? 1.0f : 0.0f, axis == kOrientY ? 1.0f : 0.0f, axis == kOrientZ ? 1.0f : 0.0f, 0.0f};
}

// The rows of the turn taking `axis` onto the direction from -> to; the distance between the points.
float OrientRows(orient_axis axis, const vec4& from, const vec4& to, vec4 rows[3]) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    vec4 q{0.0f, 0.0f, 0.0f, 1.0f};
    // Coincident points keep the identity turn, as there is no direction to divide out.
    if (length > 0.0f) QuatFromTwoVectors(&q, AxisVector(axis), vec4{dx / length, dy / length, dz / length, 0.0f});
    // Row i is where unit axis i lands, so the row of the chosen axis is the segment's direction.
    for (int i = 0; i < 3; ++i) rows[i] = Rotate(q, AxisVector(static_cast<orient_axis>(i)));
    return length;
}

matrix44 OverStackTop(const vec4 rows[3], const vec4& origin) {
    matrix44 local{};
    for (int i = 0; i < 3; ++i) {
        local.m[i][0] = rows[i].x;
        local.m[i][1] = rows[i].y;
        local.m[i][2] = rows[i].z;
    }
    local.m[3][0] = origin.x;
    local.m[3][1] = origin.y;
    local.m[3][2] = origin.z;
    local.m[3][3] = 1.0f;
    matrix44 out{};
    vqd::gs_mul_matrix_stack_top(&local.m[0][0], &out.m[0][0]);
    return out;
}

// The draw that a scaled orientation brackets; nothing is drawn there.
void EmptyDraw() {}

// v (a row vector) times the row-layout matrix m.
void MulRow(const float v[4], const float* m, float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

void PrintAt(const vec4& point, bool unscaled, const char* format, va_list args) {
    CFont* font = g_pFont;
    float x = 0.0f, y = 0.0f;
    if (font == nullptr || !project_to_layout(point, &x, &y)) return;
    char text[kDebugTextCapacity];
    std::vsnprintf(text, sizeof text, format, args);
    font->m_x = static_cast<int32_t>(x);
    font->m_y = static_cast<int32_t>(y);
    const float scaleX = font->m_scaleX, scaleY = font->m_scaleY;
    if (unscaled) font->m_scaleX = font->m_scaleY = 1.0f;
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    font->Printf("%s", text);
    font->m_scaleX = scaleX;
    font->m_scaleY = scaleY;
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

vec4 MatrixStackPosition() {
    float top[16];
    // Multiplying by the identity yields the stack's top itself; its last row is the translation.
    vqd::gs_mul_matrix_stack_top(kIdentity, top);
    return vec4{top[12], top[13], top[14], 1.0f};
}

// Every mesh of the model.
constexpr uint32_t kAllMeshes = 0xFFFF;
// Where a step counts as landing on the end of a segment, as a share of the spacing.
constexpr double kSpacingTolerance = 1e-3;

// Copies of the model at from + k x spacing towards to, for k = 0 .. copies - 1, each turned by the
// segment.
int32_t DrawCopies(const vqd::cgs_model* model, const vec4& from, const vec4& to, float spacing, int64_t copies) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
    int32_t drawn = 0;
    for (int64_t k = 0; k < copies; ++k) {
        // Taken from k each time, so no rounding error builds up. With spacing 2 on a length of
        // 10, copy 3 stands at t = 0.3.
        const float t = length > 0.0 ? float(double(k) * spacing / length) : 0.0f;
        const vec4 at{from.x + dx * t, from.y + dy * t, from.z + dz * t, 1.0f};
        // Turned by the whole segment, so that a copy standing on `to` still faces along it.
        const matrix44 m = orient_matrix(kOrientZ, at, vec4{at.x + dx, at.y + dy, at.z + dz, 1.0f});
        vqd::gs_model_draw_mesh_range(model, 0, kAllMeshes, &m.m[0][0]);
        ++drawn;
    }
    return drawn;
}

// Spacings along the segment, fractions included: length 9 at 2.5 gives 3.6. Callers have already
// refused a spacing that is not above zero.
double SegmentSteps(const vec4& from, const vec4& to, float spacing) {
    const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) / spacing;
}

}  // namespace

void box_corners_aabb(const vec4& centre, const vec4& half, vec4 out[8]) {
    for (int i = 0; i < 8; ++i) {
        const vec4 o = CornerOffset(half, i);
        out[i] = vec4{centre.x + o.x, centre.y + o.y, centre.z + o.z, 1.0f};
    }
}

void box_corners_obb(const vec4& centre, const vec4& half, const vec4& rotation, vec4 out[8]) {
    for (int i = 0; i < 8; ++i) {
        const vec4 o = Rotate(rotation, CornerOffset(half, i));
        out[i] = vec4{centre.x + o.x, centre.y + o.y, centre.z + o.z, 1.0f};
    }
}

void box_edge_vertices(const vec4 corners[8], uint32_t colour, line_vertex out[kBoxEdgeVertexCount]) {
    for (int i = 0; i < kBoxEdgeVertexCount; ++i) {
        const vec4& c = corners[kBoxEdgeCorners[i]];
        out[i] = line_vertex{c.x, c.y, c.z, colour};
    }
}

void debug_draw_aabb(const vec4& centre, const vec4& half, uint32_t colour) {
    vec4 corners[8];
    box_corners_aabb(centre, half, corners);
    DrawBoxEdges(corners, colour);
}

void debug_draw_obb(const vec4& centre, const vec4& half, const vec4& rotation, uint32_t colour) {
    vec4 corners[8];
    box_corners_obb(centre, half, rotation, corners);
    DrawBoxEdges(corners, colour);
}

int32_t camera_distance_alpha(const vec4& point) {
    return camera_distance_alpha(point, kCameraAlphaFar, kCameraAlphaNear);
}

int32_t camera_distance_alpha(const vec4& point, float farDistance, float nearDistance) {
    const CCameraBase* camera = CurrentCamera();
    // The negated test also turns away NaN, and keeps a zero far distance out of the division
    // below.
    if (camera == nullptr || !(farDistance > 0.0f)) return 0;
    const float* eye = camera->GetEye();
    const float dx = point.x - eye[0], dy = point.y - eye[1], dz = point.z - eye[2];
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The far limit is applied last and wins if the two are crossed. With far 15, a distance of 5
    // gives 10 * 255 / 15 = 170; a near of 3 caps the alpha at 204.
    if (distance < nearDistance) distance = nearDistance;
    if (distance > farDistance) distance = farDistance;
    return static_cast<int32_t>(std::lround((farDistance - distance) * 255.0f / farDistance));
}

matrix44 orient_matrix(orient_axis axis, const vec4& from, const vec4& to) {
    vec4 rows[3];
    OrientRows(axis, from, to, rows);
    return OverStackTop(rows, from);
}

matrix44 orient_scaled(orient_axis axis, const vec4& from, const vec4& to, float width) {
    vec4 rows[3];
    const float length = OrientRows(axis, from, to, rows);
    for (int i = 0; i < 3; ++i) {
        // For z, points 4 apart and width 0.5, rows 0 and 1 get length 0.5 and row 2 length 4.
        // Coincident points leave the chosen row all zero.
        const float scale = i == axis ? length : width;
        rows[i] = vec4{rows[i].x * scale, rows[i].y * scale, rows[i].z * scale, 0.0f};
    }
    const matrix44 m = OverStackTop(rows, from);
    EmptyDraw();
    return m;
}

bool project_to_layout(const vec4& point, float* x, float* y) {
    const CCameraBase* camera = CurrentCamera();
    if (camera == nullptr) return false;
    const float p[4] = {point.x, point.y, point.z, 1.0f};
    float view[4], clip[4];
    MulRow(p, camera->m_view, view);
    MulRow(view, camera->m_projection, clip);
    // Points at or behind the eye plane have a w of zero or less; dividing would fail or mirror
    // them to the front. x and y are then left unwritten. Points beside the screen still pass: a
    // quotient of 0.5 on both axes gives (960, 180), and 2 on x gives 1920.
    if (!(clip[3] > 0.0f)) return false;
    *x = (clip[0] / clip[3] + 1.0f) * 0.5f * kLayoutWidth;
    *y = (1.0f - clip[1] / clip[3]) * 0.5f * kLayoutHeight;
    return true;
}

void print_at_point(const vec4& point, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintAt(point, false, format, args);
    va_end(args);
}

void print_at_point_unscaled(const vec4& point, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintAt(point, true, format, args);
    va_end(args);
}

void print_at_matrix(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintAt(MatrixStackPosition(), false, format, args);
    va_end(args);
}

void print_at_matrix_unscaled(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintAt(MatrixStackPosition(), true, format, args);
    va_end(args);
}

void draw_axis_labels(float x, float y, float z) {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    float top[16];
    vqd::gs_mul_matrix_stack_top(kIdentity, top);
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    const uint32_t colour = font->m_colour;
    for (int axis = 0; axis < 3; ++axis) {
        float local[4] = {x, y, z, 1.0f};
        // Moved in the stack's own space, before the transform, so a scaled stack moves the labels
        // further out or in.
        local[axis] += 1.0f;
        float world[4];
        MulRow(local, top, world);
        font->m_colour = kAxisLabelColours[axis];
        print_at_point(vec4{world[0], world[1], world[2], 1.0f}, "%s", kLabels[axis]);
    }
    font->m_colour = colour;
}

int32_t draw_model_along(const vqd::cgs_model* model, const vec4& from, const vec4& to, float spacing) {
    if (model == nullptr || !(spacing > 0.0f)) return 0;
    const double steps = SegmentSteps(from, to, spacing);
    // The extra copy stands at the start. Length 10 at 2.5 is 4 steps and 5 copies; length 9 is
    // 3.6 steps and 4 copies. The tolerance keeps a step count of 3.9999 from losing the last
    // copy.
    return DrawCopies(model, from, to, spacing, int64_t(std::floor(steps + kSpacingTolerance)) + 1);
}

int32_t draw_model_ring(const vqd::cgs_model* model, const vec4* points, int32_t count, float spacing) {
    if (model == nullptr || points == nullptr || count < 2 || !(spacing > 0.0f)) return 0;
    int32_t drawn = 0;
    for (int32_t i = 0; i < count; ++i) {
        const vec4& from = points[i];
        const vec4& to = points[(i + 1) % count];
        const double steps = SegmentSteps(from, to, spacing);
        // Rounded up with no extra copy: 4 steps give copies 0 to 3 and leave the end to the next
        // segment, 3.6 steps also give 4, and coincident points give none.
        drawn += DrawCopies(model, from, to, spacing, int64_t(std::ceil(steps - kSpacingTolerance)));
    }
    return drawn;
}

void draw_number_3d(const vec4& point, int32_t value) {
    CFont* font = g_pFont;
    const CCameraBase* camera = CurrentCamera();
    if (font == nullptr || camera == nullptr) return;
    // The camera's forward axis in world space is the third column of its view matrix (row layout);
    // its yaw turns the right-hand axis about the vertical.
    const float* v = camera->m_view;
    // With an identity view v[2] is 0 and v[10] is 1: the yaw is 0 and the right axis is +x.
    const float yaw = std::atan2(v[2], v[10]);
    const float rightX = std::cos(yaw), rightZ = -std::sin(yaw);
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", value);
    const float scaleX = font->m_scaleX, scaleY = font->m_scaleY;
    // Set before the loop because print_at_point prints at the font's own scale. For -12 the
    // characters stand at 0, 0.4 and 0.8.
    font->m_scaleX = font->m_scaleY = kNumber3dScale;
    for (int i = 0; i < length; ++i) {
        const float step = kNumber3dScale * float(i);
        const vec4 at{point.x + rightX * step, point.y, point.z + rightZ * step, 1.0f};
        print_at_point(at, "%c", digits[i]);
    }
    font->m_scaleX = scaleX;
    font->m_scaleY = scaleY;
}

}  // namespace Brix
