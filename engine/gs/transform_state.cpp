/*
 * Holds the world, view, projection, user-matrix, viewport and 2-D screen state of the current
 * render context and mirrors it into shader constant registers. Matrices act on row vectors and
 * are stored in two forms: plain for the CPU helpers, transposed for the registers. A change of
 * view or projection flows on into the combined view-projection, and a viewport change rebuilds
 * the projection because it carries a sub-pixel offset. The project and unproject helpers read
 * back that stored state, so their results follow whatever was set last. Without a current
 * context, setters do nothing and helpers leave their output untouched.
 */
#include "engine/gs/transform_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/fast_math.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_matrix.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/model/matrix_stack.h"

namespace vqd {

namespace {
namespace transform_state {

// Shared by all contexts. A null member has a default: render scale 1, letterbox inactive, bars of
// zero size.
gs_screen_hooks g_hooks{};

// First register of each constant. A matrix takes four, so projection, view, view-projection and
// world fill 100 to 115 without gaps, and the four user matrices fill 84 to 99; moving one means
// checking its neighbours.
constexpr uint32_t kEye = 56, kMapping2d = 58, kUserMatrices = 84, kProjection = 100, kView = 104,
                   kViewProjection = 108, kWorld = 112, kViewZ = 57;

render_context* ctx() { return gs_current_render_context(); }

// Callers pass the transposed form, so each register holds one column of the row-vector matrix and
// a shader gets a component with one dot product.
void put_matrix(render_context* c, uint32_t reg, const matrix4& m) { gs_write_vs_registers(c, reg, &m.m[0][0], 4); }

matrix4 to_m4(const gs_mat4& g) {
    matrix4 r;
    std::memcpy(r.m, g.m, sizeof r.m);
    return r;
}
gs_mat4 to_g(const matrix4& m) {
    gs_mat4 r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

// Null without a current stack; the setters fed from here take null as "change nothing".
const float* stack_top() {
    cmm_matrix_stack* s = gs_current_matrix_stack();
    return s != nullptr ? s->top : nullptr;
}

// Must run after either factor changes. It multiplies by the jittered projection, so
// view_projection includes the viewport's offset, and the projection helpers see the same shift as
// the shaders.
void update_view_projection(render_context* c) {
    render_transform_block& t = c->transform;
    const gs_mat4 vp = gs_mat4_mul(to_g(t.view), to_g(t.projection_jittered));
    t.view_projection = to_m4(vp);
    t.view_projection_t = to_m4(gs_mat4_transpose(vp));
    put_matrix(c, kViewProjection, t.view_projection_t);
}

// Starts again from the clean projection each time, so offsets of successive viewports replace one
// another instead of adding up. Only row 3 changes, which is the row the unproject helpers
// subtract.
void rebuild_jittered(render_context* c) {
    render_transform_block& t = c->transform;
    t.projection_jittered = t.projection;
    for (int i = 0; i < 4; ++i) t.projection_jittered.m[3][i] += t.projection_offset.v[i];
    t.projection_t = to_m4(gs_mat4_transpose(to_g(t.projection_jittered)));
    put_matrix(c, kProjection, t.projection_t);
    update_view_projection(c);
}

// Takes both forms because each caller already has one and derives the other; the two must be
// transposes of each other.
void set_world(render_context* c, const gs_mat4& row, const gs_mat4& transposed) {
    gs_note_world_set(&row.m[0][0]);
    c->transform.world = to_m4(row);
    c->transform.world_t = to_m4(transposed);
    put_matrix(c, kWorld, c->transform.world_t);
}

// An aspect of 0 means that of the viewport, so the viewport has to be set first: 1280 by 720
// gives 1.778.
float aspect_of(const render_context* c, float a) {
    if (a != 0.0f) return a;
    return c->transform.viewport_size.v[0] * (1.0f / c->transform.viewport_size.v[1]);
}

// n and f are positive distances, while the view looks down negative z, hence the negated limits.
// They are stored before the matrix setter runs, so they are updated even when it finds the matrix
// unchanged.
void perspective(render_context* c, float cot, float n, float f, float a) {
    c->transform.view_near_z = -n;
    c->transform.view_far_z = -f;
    float p[4][4] = {};
    p[0][0] = cot / aspect_of(c, a);
    p[1][1] = cot;
    // Reversed depth: distance n maps to 1, f to 0.
    p[2][2] = static_cast<float>(-(double(f) / (double(n) - double(f))) - 1.0);
    // Makes clip w equal to -z, the distance in front of the eye; perspective_result and
    // gs_unproject_to_view depend on this.
    p[2][3] = -1.0f;
    // With n = 1 and f = 101 the two terms are 0.01 and 1.01: z = -1 gives 1.0 / 1 = 1, z = -101
    // gives 0 / 101 = 0. Doubles limit the loss when f is far larger than n and the terms nearly
    // cancel.
    p[3][2] = static_cast<float>(-(double(f) * double(n) / (double(n) - double(f))));
    gs_set_projection_matrix(&p[0][0]);
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t round_int(float v) { return static_cast<int32_t>(std::lround(v)); }

// Scale in the first two components, offset in the last two, taking pixels to clip space with y
// flipped. For 1280 by 720, pixel (640, 180) maps to (0, 0.5).
void write_mapping(render_context* c, float w, float h) {
    const float row[4] = {2.0f / w, -2.0f / h, -1.0f, 1.0f};
    gs_write_vs_registers(c, kMapping2d, row, 1);
}

float render_scale() { return g_hooks.render_scale != nullptr ? g_hooks.render_scale() : 1.0f; }

}  // namespace transform_state
}  // namespace

// The table is copied, so the caller's need not outlive the call; null restores the defaults.
void gs_set_screen_hooks(const gs_screen_hooks* hooks) {
    transform_state::g_hooks = hooks != nullptr ? *hooks : gs_screen_hooks{};
}

// ---- world

void gs_set_world_matrix(const float* m) {
    render_context* c = transform_state::ctx();
    // A matrix equal to the stored one ends here, which saves the register writes and also skips
    // gs_note_world_set.
    if (c == nullptr || m == nullptr || gs_mat4_same_bits(&c->transform.world.m[0][0], m)) return;
    const gs_mat4 row = gs_mat4_load(m);
    transform_state::set_world(c, row, gs_mat4_transpose(row));
}

void gs_set_world_from_stack() { gs_set_world_matrix(transform_state::stack_top()); }

void gs_set_world_matrix_transposed(const float* m) {
    render_context* c = transform_state::ctx();
    // Compared with the transposed copy, since that is the form the argument has.
    if (c == nullptr || m == nullptr || gs_mat4_same_bits(&c->transform.world_t.m[0][0], m)) return;
    const gs_mat4 t = gs_mat4_load(m);
    transform_state::set_world(c, gs_mat4_transpose(t), t);
}

void gs_set_world_transposed_from_stack() { gs_set_world_matrix_transposed(transform_state::stack_top()); }

// Takes the first three rows of the transposed world, 12 floats, with the translation in the
// fourth float of each row. The missing row is completed as 0, 0, 0, 1.
void gs_set_world_matrix34(const float* rows) {
    render_context* c = transform_state::ctx();
    if (c == nullptr || rows == nullptr || gs_mat4_same_bits(&c->transform.world_t.m[0][0], rows, 12)) return;
    gs_mat4 t{};
    std::memcpy(t.m, rows, 48);
    t.m[3][3] = 1.0f;
    transform_state::set_world(c, gs_mat4_transpose(t), t);
}

void gs_set_world_default() {
    const gs_mat4 i = gs_mat4_identity();
    gs_set_world_matrix(&i.m[0][0]);
}

// ---- view

void gs_set_view_matrix(const float* m) {
    render_context* c = transform_state::ctx();
    if (c == nullptr || m == nullptr || gs_mat4_same_bits(&c->transform.view.m[0][0], m)) return;
    render_transform_block& t = c->transform;
    const gs_mat4 v = gs_mat4_load(m);
    t.view = transform_state::to_m4(v);
    const float* r3 = v.m[3];
    // Recovers the eye position as minus row 3 times the transposed rotation. This needs a view
    // without scale, whose transpose is its inverse. With no rotation and row 3 at (0, 0, -5) the
    // eye is (0, 0, 5).
    for (int i = 0; i < 3; ++i) t.eye.v[i] = -(r3[0] * v.m[i][0] + r3[1] * v.m[i][1] + r3[2] * v.m[i][2]);
    t.eye.v[3] = 0.0f;
    gs_write_vs_registers(c, transform_state::kEye, t.eye.v, 1);
    gs_write_ps_registers(c, transform_state::kEye, t.eye.v, 1);
    t.view_t = transform_state::to_m4(gs_mat4_transpose(v));
    // Row 2 of the transposed view is the view's z column: its dot product with a world position
    // (w = 1) is the view-space z, which pixel shaders get without the whole matrix.
    gs_write_ps_registers(c, transform_state::kViewZ, t.view_t.m[2], 1);
    transform_state::put_matrix(c, transform_state::kView, t.view_t);
    transform_state::update_view_projection(c);
}

void gs_set_view_from_stack() { gs_set_view_matrix(transform_state::stack_top()); }

// The eye constant is derived again from the finished matrix, not copied from the argument.
void gs_set_view_look_at(const float* eye, const float* target, const float* up) {
    float v[4][4];
    MatrixLookAt(v, eye, target, up);
    gs_set_view_matrix(&v[0][0]);
}

// ---- projection

void gs_set_projection_matrix(const float* m) {
    render_context* c = transform_state::ctx();
    if (c == nullptr || m == nullptr || gs_mat4_same_bits(&c->transform.projection.m[0][0], m)) return;
    render_transform_block& t = c->transform;
    std::memcpy(t.projection.m, m, sizeof t.projection.m);
    // Only the first two reciprocals are used by the unproject helpers. The other two come from
    // terms that are zero in the projections built here, so they are then infinite.
    const float d[4] = {t.projection.m[0][0], t.projection.m[1][1], t.projection.m[2][0], t.projection.m[3][0]};
    for (int i = 0; i < 4; ++i) t.projection_rcp.v[i] = 1.0f / d[i];
    // The reciprocals above stay valid for the jittered matrix, as the offset does not touch the
    // diagonal.
    transform_state::rebuild_jittered(c);
}

void gs_set_projection_from_stack() { gs_set_projection_matrix(transform_state::stack_top()); }

void gs_set_perspective(int32_t angle, float n, float f, float a) {
    render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    // The shift halves the full vertical angle, since the cotangent wanted is that of half the
    // field of view.
    transform_state::perspective(c, 1.0f / angle16_tan(angle >> 1), n, f, a);
}

// fov is the full vertical angle: a right angle gives a cotangent of 1, so on a 1280 by 720
// viewport the x scale is 0.5625.
void gs_set_perspective_radians(float fov, float n, float f, float a) {
    render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    transform_state::perspective(c, 1.0f / math_tan(fov * 0.5f), n, f, a);
}

// h is the full height of the view volume and h times the aspect its width. Row 3 ends in 1 and
// column 3 is otherwise zero, so w stays 1 and no perspective divide takes effect.
void gs_set_orthographic(float h, float n, float f, float a) {
    render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    c->transform.view_near_z = -n;
    c->transform.view_far_z = -f;
    const float aspect = transform_state::aspect_of(c, a);
    float p[4][4] = {{2.0f / (h * aspect), 0, 0, 0}, {0, 2.0f / h, 0, 0}, {}, {}};
    // Reversed maps z = -n to 1 and z = -f to 0; the other branch swaps them. With n = 0 and f =
    // 100, reversed gives 0.01 and 1, so z = -100 yields 0.
    if (c->reversed_depth) {
        p[2][2] = 1.0f / (f - n);
        p[3][2] = f / (f - n);
    } else {
        p[2][2] = 1.0f / (n - f);
        p[3][2] = n / (n - f);
    }
    p[3][3] = 1.0f;
    gs_set_projection_matrix(&p[0][0]);
}

// ---- free matrices

void gs_set_user_matrix_transposed(uint32_t slot, const float* m) {
    render_context* c = transform_state::ctx();
    // Four slots, each four registers long: slot 2 goes to 92 to 95. A larger slot would run into
    // the projection registers.
    if (c == nullptr || m == nullptr || slot > 3) return;
    const gs_mat4 t = gs_mat4_load(m);
    c->transform.user_matrix_t[slot] = transform_state::to_m4(t);
    c->transform.user_matrix[slot] = transform_state::to_m4(gs_mat4_transpose(t));
    transform_state::put_matrix(c, transform_state::kUserMatrices + 4 * slot, c->transform.user_matrix_t[slot]);
}

void gs_set_user_matrix(uint32_t slot, const float* m) {
    // Checked here because the load below reads m before the called setter could test it.
    if (m == nullptr) return;
    const gs_mat4 t = gs_mat4_transpose(gs_mat4_load(m));
    gs_set_user_matrix_transposed(slot, &t.m[0][0]);
}

void gs_set_user_matrix_from_stack(uint32_t slot) { gs_set_user_matrix(slot, transform_state::stack_top()); }
void gs_set_user_matrix_transposed_from_stack(uint32_t slot) {
    gs_set_user_matrix_transposed(slot, transform_state::stack_top());
}

// ---- viewport and 2-D screen

void gs_set_viewport(const int32_t* rect, float ox, float oy) {
    render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    render_transform_block& t = c->transform;
    int32_t r[4];
    if (rect != nullptr) {
        std::memcpy(r, rect, sizeof r);
    } else {
        r[0] = r[1] = 0;
        r[2] = transform_state::round_int(t.target_size.v[0]);
        r[3] = transform_state::round_int(t.target_size.v[1]);
    }
    // Taken before the scaling below, so 2-D drawing keeps logical units even when the target's
    // real size differs.
    const float w0 = float(r[2] - r[0]), h0 = float(r[3] - r[1]);
    const uint32_t tw = static_cast<uint32_t>(transform_state::round_int(t.target_size.v[0])) & 0xFFFF;
    const uint32_t th = static_cast<uint32_t>(transform_state::round_int(t.target_size.v[1])) & 0xFFFF;
    // Width travels in the low 16 bits and height in the high 16, both ways.
    const uint32_t real = gs_map_target_size(tw | th << 16);
    const uint32_t rw = real & 0xFFFF, rh = real >> 16;
    // Scales the edges to the real size. If 1920 by 1080 maps to 1280 by 720, a right edge of 960
    // becomes 640. The zero tests protect the divisions.
    if (real != (tw | th << 16) && tw != 0 && th != 0) {
        const float sx = float(rw) / float(tw), sy = float(rh) / float(th);
        r[0] = transform_state::round_int(float(r[0]) * sx);
        r[2] = transform_state::round_int(float(r[2]) * sx);
        r[1] = transform_state::round_int(float(r[1]) * sy);
        r[3] = transform_state::round_int(float(r[3]) * sy);
    }
    gs_record_viewport(nullptr, r);
    const float vw = float(r[2] - r[0]), vh = float(r[3] - r[1]);
    t.viewport_size = float4{{vw, vh, 1.0f / vw, 1.0f / vh}};
    t.viewport_origin = float4{{float(r[0]), float(r[1]), 0.0f, 0.0f}};
    // Clip space is two units wide, so a pixel is 2 / vw; y is negated because pixels count
    // downwards. Half a pixel at width 1280 gives 0.00078125.
    t.projection_offset = float4{{2.0f * ox / vw, -(2.0f * oy / vh), 0.0f, 0.0f}};
    // Reads the 2-D size left by the previous call, so it has to come before the assignment that
    // replaces it.
    transform_state::write_mapping(c, std::min(w0, t.screen_size_2d.v[0]), std::min(h0, t.screen_size_2d.v[1]));
    t.screen_size_2d = float4{{w0, h0, 1.0f / w0, 1.0f / h0}};
    // Applies the new offset only. A projection made with aspect 0 keeps the old viewport's aspect
    // until it is set again.
    transform_state::rebuild_jittered(c);
}

// Changes the mapping register alone: screen_size_2d stays as the viewport set it and acts as the
// upper limit.
void gs_set_2d_screen_size(float w, float h) {
    render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    transform_state::write_mapping(c, std::min(w, c->transform.screen_size_2d.v[0]),
                                   std::min(h, c->transform.screen_size_2d.v[1]));
}

void gs_set_screen_rect(const int32_t* rect, uint32_t flags) {
    render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    render_transform_block& t = c->transform;
    uint32_t* design = g_render.screen_2d_size;
    // The design size is filled in only while it is zero, at no less than 800 by 600, and then
    // kept in the globals.
    if (design[0] == 0) design[0] = static_cast<uint32_t>(std::max(g_render.render_size[0], 800.0f));
    if (design[1] == 0) design[1] = static_cast<uint32_t>(std::max(g_render.render_size[1], 600.0f));
    const int32_t wd = static_cast<int32_t>(design[0]), hd = static_cast<int32_t>(design[1]);
    const int32_t tw = transform_state::round_int(t.target_size.v[0]), th = transform_state::round_int(t.target_size.v[1]);
    // True when the request covers the entire design area; a null rect counts only if the target
    // has exactly that size.
    const bool whole = (rect == nullptr && tw == wd && th == hd) ||
                       (rect != nullptr && rect[0] == 0 && rect[1] == 0 && rect[2] == wd && rect[3] == hd);
    int32_t r[4] = {0, 0, tw, th};
    if (rect != nullptr) std::memcpy(r, rect, sizeof r);
    const bool active = transform_state::g_hooks.letterbox_active != nullptr && transform_state::g_hooks.letterbox_active();
    // Flag 2 lets an active letterbox trim a full-screen request, leaving partial rectangles
    // alone. Flag 8 trims regardless, replacing even a given rect.
    if ((active && (flags & 2) && whole) || (flags & 8)) {
        float bx = 0.0f, by = 0.0f;
        if (transform_state::g_hooks.letterbox_bars != nullptr) transform_state::g_hooks.letterbox_bars(&bx, &by);
        const float scale = transform_state::render_scale();
        // Flag 4 says the bars must shrink with a reduced render scale: 90 pixels at 0.5 become
        // 45. A scale of 1 or more leaves them as they are.
        if ((flags & 4) && scale < 1.0f) {
            bx *= scale;
            by *= scale;
        }
        r[0] = transform_state::round_int(bx);
        r[1] = transform_state::round_int(by);
        // The bars are symmetric: a target 1080 high with a bar of 132 keeps rows 132 to 948.
        r[2] = transform_state::round_int(t.target_size.v[0]) - transform_state::round_int(bx);
        r[3] = transform_state::round_int(t.target_size.v[1]) - transform_state::round_int(by);
    }
    const uint32_t pw = static_cast<uint32_t>(t.target_size.v[0]) & 0xFFFF;
    const uint32_t ph = static_cast<uint32_t>(t.target_size.v[1]) & 0xFFFF;
    const uint32_t real = gs_map_target_size(pw | ph << 16);
    if (real != (pw | ph << 16) && pw != 0 && ph != 0) {
        const float sx = float(real & 0xFFFF) / float(pw), sy = float(real >> 16) / float(ph);
        r[0] = transform_state::round_int(float(r[0]) * sx);
        r[2] = transform_state::round_int(float(r[2]) * sx);
        r[1] = transform_state::round_int(float(r[1]) * sy);
        r[3] = transform_state::round_int(float(r[3]) * sy);
    }
    // Stored after scaling, so screen_rect holds the same real pixels as the recorded scissor.
    std::memcpy(t.screen_rect, r, sizeof r);
    gs_record_scissor(nullptr, r);
}

void gs_unit_to_screen(const float* p, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    const float s = transform_state::render_scale();
    const render_transform_block& t = c->transform;
    // The render scale shrinks the extent but not the viewport origin.
    out[0] = p[0] * s * t.screen_size_2d.v[0] + t.viewport_origin.v[0];
    out[1] = p[1] * s * t.screen_size_2d.v[1] + t.viewport_origin.v[1];
    out[2] = p[2];
    out[3] = p[3];
}

void gs_screen_to_unit(const float* p, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    const render_transform_block& t = c->transform;
    out[0] = (p[0] - t.viewport_origin.v[0]) / t.screen_size_2d.v[0];
    out[1] = (p[1] - t.viewport_origin.v[1]) / t.screen_size_2d.v[1];
    out[2] = p[2];
    out[3] = p[3];
}

// Needs no context: (0.5, 0.5) in the rectangle 100, 50, 300, 150 gives (200, 100).
void gs_unit_to_rect(const float* p, const int32_t* r, float* out) {
    out[0] = float(r[0]) + p[0] * float(r[2] - r[0]);
    out[1] = float(r[1]) + p[1] * float(r[3] - r[1]);
    out[2] = p[2];
    out[3] = p[3];
}

// ---- projection helpers

namespace {
namespace transform_state {

// Treats p as a point with w = 1 and never reads p[3]. c must not overlap p, which is still being
// read while c is written.
void times(const float* p, const matrix4& m, float* c) {
    for (int j = 0; j < 4; ++j) c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
}

// Gives x and y from 0 to 1 with y downwards, then view z, then depth. Clip x = 1, y = 1, w = 2
// gives 0.75, 0.25 and -2. Behind the eye w is negative, so out[2] turns positive; w = 0 is not
// caught.
void perspective_result(const float* c, float* out) {
    out[0] = 0.5f + 0.5f * c[0] / c[3];
    out[1] = 0.5f - 0.5f * c[1] / c[3];
    out[2] = -c[3];
    out[3] = c[2] / c[3];
}

// View space to world: subtract the view's row 3, then combine the rows of view_t.
void view_to_world(const render_transform_block& t, const float* q, float* out) {
    // Relies on the transpose undoing the rotation, as the eye position does, so it holds only for
    // views without scale.
    const float v[3] = {q[0] - t.view.m[3][0], q[1] - t.view.m[3][1], q[2] - t.view.m[3][2]};
    for (int i = 0; i < 3; ++i) out[i] = v[0] * t.view_t.m[0][i] + v[1] * t.view_t.m[1][i] + v[2] * t.view_t.m[2][i];
    out[3] = 1.0f;
}

}  // namespace transform_state
}  // namespace

void gs_project_to_screen(const float* p, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    gs_project_to_screen(c->transform, p, out);
}

// Works on a given block, so it can be used with stored transforms and no current context.
void gs_project_to_screen(const render_transform_block& t, const float* p, float* out) {
    float v[4];
    transform_state::times(p, t.view_projection, v);
    transform_state::perspective_result(v, out);
}

void gs_project_view_to_screen(const float* p, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    float v[4];
    transform_state::times(p, c->transform.projection_jittered, v);
    transform_state::perspective_result(v, out);
}

// For projections that leave w at 1: nothing is divided, and the view z needs its own transform
// because w does not carry it.
void gs_project_to_screen_affine(const float* p, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    float v[4], view[4];
    transform_state::times(p, c->transform.view_projection, v);
    transform_state::times(p, c->transform.view, view);
    out[0] = 0.5f * v[0] + 0.5f;
    out[1] = 0.5f - 0.5f * v[1];
    out[2] = view[2];
    out[3] = 0.0f;
}

void gs_project_to_screen_affine2(const float* p, float* out) { gs_project_to_screen_affine(p, out); }

void gs_unproject_to_view(const float* s, float z, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    gs_unproject_to_view(c->transform, s, z, out);
}

// Inverts the perspective: -z is w, so the screen offset is multiplied back by it, then row 3 is
// removed and the scale undone. With scale 1, no offset, s = 0.75 and z = -2, x is 0.25 * 4 = 1. z
// is negative in front of the eye, as the project helpers return it. Terms in m[2][0] and m[2][1]
// are taken as zero.
void gs_unproject_to_view(const render_transform_block& t, const float* s, float z, float* out) {
    const float* r = t.projection_jittered.m[3];
    out[0] = ((s[0] - 0.5f) * (-2.0f * z) - r[0]) * t.projection_rcp.v[0];
    out[1] = ((s[1] - 0.5f) * (2.0f * z) - r[1]) * t.projection_rcp.v[1];
    out[2] = z;
    out[3] = 1.0f;
}

void gs_unproject_from_screen(const float* s, float z, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    gs_unproject_from_screen(c->transform, s, z, out);
}

void gs_unproject_from_screen(const render_transform_block& t, const float* s, float z, float* out) {
    float q[4];
    gs_unproject_to_view(t, s, z, q);
    transform_state::view_to_world(t, q, out);
}

void gs_unproject_affine_to_view(const float* s, float z, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    const render_transform_block& t = c->transform;
    const float* r = t.projection_jittered.m[3];
    // Same inversion with w = 1, so z plays no part in x and y and is only passed through.
    out[0] = ((s[0] - 0.5f) * 2.0f - r[0]) * t.projection_rcp.v[0];
    out[1] = ((s[1] - 0.5f) * -2.0f - r[1]) * t.projection_rcp.v[1];
    out[2] = z;
    out[3] = 1.0f;
}

void gs_unproject_affine_to_world(const float* s, float z, float* out) {
    const render_context* c = transform_state::ctx();
    if (c == nullptr) return;
    float q[4];
    gs_unproject_affine_to_view(s, z, q);
    transform_state::view_to_world(c->transform, q, out);
}

// A zero component gives an infinity of the same sign.
void vec4_rcp(const float* in, float* out) {
    for (int i = 0; i < 4; ++i) out[i] = 1.0f / in[i];
}

// Zero gives an infinity, a negative component NaN.
void vec4_rsqrt(const float* in, float* out) {
    for (int i = 0; i < 4; ++i) out[i] = 1.0f / std::sqrt(in[i]);
}

// Tests the sign bit, not the value, so -0.0 counts as negative too.
int32_t vec4_any_negative(const float* in) {
    for (int i = 0; i < 4; ++i)
        if (std::signbit(in[i])) return 1;
    return 0;
}

}  // namespace vqd
