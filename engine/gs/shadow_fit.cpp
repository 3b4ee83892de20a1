// Shadow projection fitting over the global bound list.
#include "engine/gs/shadow_fit.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/matrix_affine.h"
#include "engine/base/quat_from_matrix.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/view_volume.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace shadow_fit_impl {

// Counted in 32-bit words: slot i starts at slots + i * 8. Word 7 holds mask and kind bits, not a
// number, so it is read and written through memcpy.
constexpr uint32_t kSlotFloats = 8;
// Cosine of about 0.45 degrees. It picks the fit in gs_shadow_fit and, separately, guards the
// choice of up vector in fit_orthographic.
constexpr float kAlongViewAxis = 0.9999695f;
constexpr float kTiny = 1.0f / 65536.0f;

// Registered and transformed count slots, not bounds, so an oriented box adds 2. The two regions
// share one block, and registered + transformed <= capacity must hold or they would overwrite each
// other.
struct bound_list_state {
    float* slots = nullptr;
    uint32_t capacity = 0;
    uint32_t registered = 0;
    uint32_t transformed = 0;
    bool refusal_reported = false;
};
// Shared by all fitters and not locked here, so callers must keep registering, clearing and
// fitting from overlapping.
bound_list_state g_bounds;

struct vec3 {
    float x, y, z;
};
vec3 sub(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 add(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 scale(vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back unchanged instead of dividing by zero, so the result is not guaranteed
// to have unit length.
vec3 normalise(vec3 a) {
    const float len = std::sqrt(dot(a, a));
    return len > 0.0f ? scale(a, 1.0f / len) : a;
}

using mat = float[4][4];

void mat_identity(mat out) {
    std::memset(out, 0, sizeof(mat));
    for (int i = 0; i < 4; ++i) out[i][i] = 1.0f;
}


// Row-vector convention: p * m with the translation in row 3. Products in this code therefore read
// left to right, the first matrix being applied first.
vec3 transform_point(const mat m, vec3 p) {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}
// Leaves out row 3, so moving the camera does not change a direction.
vec3 transform_dir(const mat m, vec3 p) {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
}

// Rows are the images of the axes (row-vector convention); the quaternion rotates v as q v q*. The rows
// are normalised first, so a scaled world matrix gives its rotation alone.
void quat_from_rows(const mat m, float* q) {
    vec3 r[3];
    for (int i = 0; i < 3; ++i) r[i] = normalise({m[i][0], m[i][1], m[i][2]});
    const __m128 v = QuatFromMatrix(_mm_setr_ps(r[0].x, r[0].y, r[0].z, 0.0f), _mm_setr_ps(r[1].x, r[1].y, r[1].z, 0.0f),
                                    _mm_setr_ps(r[2].x, r[2].y, r[2].z, 0.0f));
    _mm_storeu_ps(q, v);
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len > 0.0f)
        for (int i = 0; i < 4; ++i) q[i] /= len;
}

// a then b: the rotation that applies b first (q = a b).
void quat_mul(const float* a, const float* b, float* out) {
    // The four results go through locals, so out may be the same array as a or b.
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x; out[1] = y; out[2] = z; out[3] = w;
}

// Computes v + w*t + u x t with t = 2(u x v), which is a rotation only for a unit quaternion. With
// q = (0, 0, 0.7071, 0.7071) and v = (1, 0, 0), t is (0, 1.414, 0) and the result (0, 1, 0), a
// quarter turn about z.
vec3 quat_rotate(const float* q, vec3 v) {
    const vec3 u{q[0], q[1], q[2]};
    const vec3 t = scale(cross(u, v), 2.0f);
    return add(add(v, scale(t, q[3])), cross(u, t));
}

bool is_oriented(const float* bound) {
    uint32_t bits;
    std::memcpy(&bits, bound + 7, sizeof bits);
    return (bits & kShadowBoundOriented) != 0;
}

// The eight corners of a transformed bound in camera view space.
void bound_corners(const float* b, vec3* out) {
    const vec3 c{b[0], b[1], b[2]};
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i pick the signs: i = 5 (binary 101) gives +x, -y, +z.
        vec3 o{(i & 1) ? b[4] : -b[4], (i & 2) ? b[5] : -b[5], (i & 4) ? b[6] : -b[6]};
        // The offset is turned before the centre is added, so the box rotates about its own
        // centre. The quaternion sits in the slot directly after the first.
        if (is_oriented(b)) o = quat_rotate(b + 8, o);
        out[i] = add(c, o);
    }
}

// Memory must go back to the allocator it came from, so fitter_free has to be given the same
// pointer, null included.
void* fitter_alloc(isl_allocator* allocator, size_t size, size_t alignment) {
    return allocator != nullptr ? allocator->allocate(size, alignment) : mem_alloc(size, alignment);
}

void fitter_free(isl_allocator* allocator, void* block) {
    if (block == nullptr) return;
    if (allocator != nullptr) allocator->free(block);
    else mem_free(block);
}

bool list_push(isl_allocator* allocator, gs_shadow_bound_list* list, const float* item) {
    if (list->count == list->capacity) {
        // Grows by 256 entries and stays a multiple of 8: 0 gives 263 & ~7 = 256, and 256 gives
        // 519 & ~7 = 512. If the allocation fails, the old list is still intact.
        const uint32_t grown = (list->capacity + 263u) & ~7u;
        auto* fresh = static_cast<const float**>(fitter_alloc(allocator, sizeof(const float*) * grown, 16));
        if (fresh == nullptr) return false;
        if (list->count != 0) std::memcpy(fresh, list->items, sizeof(const float*) * list->count);
        fitter_free(allocator, list->items);
        list->items = fresh;
        list->capacity = grown;
    }
    // Stores the pointer alone. The bound stays in the global list's back region and lasts until
    // the next collect by whichever fitter, or until the list is freed.
    list->items[list->count++] = item;
    return true;
}

// Leaves an empty list with zero capacity, which list_push can fill again.
void list_free(isl_allocator* allocator, gs_shadow_bound_list* list) {
    fitter_free(allocator, list->items);
    list->items = nullptr;
    list->capacity = list->count = 0;
}

// Builds the transformed bounds of the mask and fills both lists. False when near >= far or when no
// bound could be taken.
bool collect(gs_shadow_fitter* f, uint32_t mask, const mat view) {
    render_context* rc = gs_current_render_context();
    mat world;
    if (rc != nullptr) std::memcpy(world, rc->transform.world.m, sizeof(mat));
    else mat_identity(world);
    mat m;
    // World first, then view. The world matrix is read at fit time, so one matrix applies to all
    // bounds taken, whatever it was when they were registered.
    MulMatrixAffine(m, world, view);
    float q[4];
    quat_from_rows(m, q);

    f->receivers.count = 0;
    f->casters.count = 0;
    // Gives the whole back region back before refilling it, which invalidates the bounds of the
    // previous fit, including those another fitter's lists still point to.
    g_bounds.transformed = 0;
    bool out_of_room = false;
    uint32_t i = 0;
    while (i < g_bounds.registered) {
        const float* slot = g_bounds.slots + static_cast<size_t>(i) * kSlotFloats;
        uint32_t bits;
        std::memcpy(&bits, slot + 7, sizeof bits);
        const bool oriented = (bits & kShadowBoundOriented) != 0;
        const uint32_t used = oriented ? 2u : 1u;
        // Advances before the mask test, so a skipped oriented box also passes over its second
        // slot. Otherwise its quaternion would be read as a bound.
        i += used;
        // Bit 31 is the kind, not a group. Without removing it, a caller's mask with that bit set
        // would select every oriented box.
        if ((bits & mask & ~kShadowBoundOriented) == 0) continue;
        // Stops before the back region would run into the registered slots: with capacity 8, 5
        // registered and 2 transformed, an oriented box needs 9. The bounds already taken stay in
        // the lists and the fit goes on with them.
        if (g_bounds.registered + g_bounds.transformed + used > g_bounds.capacity) {
            out_of_room = true;
            break;
        }
        g_bounds.transformed += used;
        // The count was raised first, so out is the lower of the two slots and out + 8 stays
        // inside the block. With capacity 8 and nothing transformed, an oriented box gets slots 6
        // and 7.
        float* out = g_bounds.slots + static_cast<size_t>(g_bounds.capacity - g_bounds.transformed) * kSlotFloats;
        const vec3 c = transform_point(m, {slot[0], slot[1], slot[2]});
        vec3 h{slot[4], slot[5], slot[6]};
        if (oriented) {
            // The box's own rotation is applied first, then that of world and view.
            quat_mul(q, slot + 8, out + 8);
            for (int k = 12; k < 16; ++k) out[k] = 0.0f;
        } else {
            // Absolute matrix entries give the axis-aligned box that encloses the turned one. A
            // quarter turn about z takes half extents (1, 2, 3) to (2, 1, 3).
            h = {std::fabs(m[0][0]) * h.x + std::fabs(m[1][0]) * h.y + std::fabs(m[2][0]) * h.z,
                 std::fabs(m[0][1]) * h.x + std::fabs(m[1][1]) * h.y + std::fabs(m[2][1]) * h.z,
                 std::fabs(m[0][2]) * h.x + std::fabs(m[1][2]) * h.y + std::fabs(m[2][2]) * h.z};
        }
        out[0] = c.x; out[1] = c.y; out[2] = c.z; out[3] = std::sqrt(dot(h, h));
        out[4] = h.x; out[5] = h.y; out[6] = h.z;
        // Just the kind bit is carried over; the group mask has done its work by now.
        const uint32_t kind = oriented ? kShadowBoundOriented : 0u;
        std::memcpy(out + 7, &kind, sizeof kind);
        // The same pointer goes into both lists, so receivers and casters hold the same bounds
        // after a collect.
        if (!list_push(f->allocator, &f->receivers, out) || !list_push(f->allocator, &f->casters, out)) return false;
    }
    if (out_of_room)
        debug_print("shadow fit: no room to transform the bounds (%u registered of %u slots)\n",
                    g_bounds.registered, g_bounds.capacity);
    std::memcpy(f->fit_near, f->near_distance, sizeof f->fit_near);
    std::memcpy(f->fit_far, f->far_distance, sizeof f->fit_far);
    // Written as a negated less-than so that a NaN distance fails as well as near >= far.
    for (int lane = 0; lane < 4; ++lane)
        if (!(f->fit_near[lane] < f->fit_far[lane])) return false;
    return true;
}

// Starts from an inverted box, and an empty list leaves it inverted, so callers check the counts
// first.
void box_of_list(const gs_shadow_bound_list& list, vec3* lo, vec3* hi) {
    *lo = {FLT_MAX, FLT_MAX, FLT_MAX};
    *hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (uint32_t i = 0; i < list.count; ++i) {
        vec3 corners[8];
        bound_corners(list.items[i], corners);
        for (const vec3& p : corners) {
            lo->x = std::fmin(lo->x, p.x); lo->y = std::fmin(lo->y, p.y); lo->z = std::fmin(lo->z, p.z);
            hi->x = std::fmax(hi->x, p.x); hi->y = std::fmax(hi->y, p.y); hi->z = std::fmax(hi->z, p.z);
        }
    }
}

// Rejects zero, subnormal, infinite and NaN values but lets negative ones through, which the
// negative depth in fit_orthographic relies on.
bool usable_extent(float v) { return std::isnormal(v); }

int32_t fit_orthographic(gs_shadow_fitter* f, uint32_t mask, const mat view) {
    // The counts need their own test because collect also returns true when no bound matched the
    // mask.
    if (!collect(f, mask, view) || f->casters.count == 0 || f->receivers.count == 0) return 0;
    vec3 clo, chi, rlo, rhi;
    box_of_list(f->casters, &clo, &chi);
    box_of_list(f->receivers, &rlo, &rhi);
    const vec3 cc = scale(add(clo, chi), 0.5f);
    const vec3 ch = scale(sub(chi, clo), 0.5f);
    const vec3 rc = scale(add(rlo, rhi), 0.5f);
    const vec3 rh = scale(sub(rhi, rlo), 0.5f);

    // Negated, so d points from the scene back towards the light.
    const vec3 d = scale(transform_dir(view, {f->light_direction[0], f->light_direction[1], f->light_direction[2]}), -1.0f);
    float centre[3] = {cc.x, cc.y, cc.z}, half[3] = {ch.x, ch.y, ch.z}, dir[3] = {d.x, d.y, d.z}, exit_point[3];
    // The ray starts at the centre of the caster box. Doubling the offset to its exit point puts
    // the eye outside the box, as far beyond the face as the face is from the centre. A box too
    // flat to give an offset uses d itself.
    gs_ray_box_exit(centre, half, centre, dir, exit_point);
    vec3 g = sub({exit_point[0], exit_point[1], exit_point[2]}, cc);
    if (std::fabs(g.x) < kTiny && std::fabs(g.y) < kTiny && std::fabs(g.z) < kTiny) g = d;
    else g = scale(g, 2.0f);
    const vec3 eye = add(cc, g);
    const vec3 z = normalise(g);
    // Crossing with an up vector parallel to the light would give a zero x axis, so a light nearly
    // along view y takes -z as up.
    const vec3 up = std::fabs(d.y) > kAlongViewAxis ? vec3{0.0f, 0.0f, -1.0f} : vec3{0.0f, 1.0f, 0.0f};
    const vec3 x = normalise(cross(up, z));
    const vec3 y = cross(z, x);

    mat lv;  // view space to light space
    mat_identity(lv);
    // The axes go into the columns because points are row vectors. Row 3 then moves the eye to the
    // origin.
    lv[0][0] = x.x; lv[1][0] = x.y; lv[2][0] = x.z;
    lv[0][1] = y.x; lv[1][1] = y.y; lv[2][1] = y.z;
    lv[0][2] = z.x; lv[1][2] = z.y; lv[2][2] = z.z;
    lv[3][0] = -dot(eye, x); lv[3][1] = -dot(eye, y); lv[3][2] = -dot(eye, z);

    float lc[3], lh[3], lrc[3], lrh[3];
    const float c_in[3] = {cc.x, cc.y, cc.z}, h_in[3] = {ch.x, ch.y, ch.z};
    const float rc_in[3] = {rc.x, rc.y, rc.z}, rh_in[3] = {rh.x, rh.y, rh.z};
    gs_transform_box(&lv[0][0], c_in, h_in, lc, lh);
    gs_transform_box(&lv[0][0], rc_in, rh_in, lrc, lrh);
    const float cminx = lc[0] - lh[0], cmaxx = lc[0] + lh[0];
    const float cminy = lc[1] - lh[1], cmaxy = lc[1] + lh[1];
    const float cminz = lc[2] - lh[2];
    const float rmaxz = lrc[2] + lrh[2];
    // The light looks down -z, so the receivers' largest z is the near plane and the casters'
    // smallest z the far one. Depth is normally negative.
    const float depth = cminz - rmaxz;
    // Tested before the divisions below and before the fitter's matrices are written, so a refusal
    // leaves the earlier results in place.
    if (!usable_extent(cmaxx - cminx) || !usable_extent(cmaxy - cminy) || !usable_extent(depth)) return 0;

    mat p;
    std::memset(p, 0, sizeof p);
    // Maps the caster range to -1..1: for 2..6 the scale is 0.5 and the offset 8 / -4 = -2, so 2
    // gives -1 and 6 gives 1.
    p[0][0] = 2.0f / (cmaxx - cminx);
    p[1][1] = 2.0f / (cmaxy - cminy);
    // Near maps to 0 and far to 1. With rmaxz = -2 and cminz = -10, depth is -8 and the offset
    // -0.25, so z = -2 gives 0.25 - 0.25 = 0 and z = -10 gives 1.25 - 0.25 = 1.
    p[2][2] = 1.0f / depth;
    p[3][0] = (cminx + cmaxx) / (cminx - cmaxx);
    p[3][1] = (cminy + cmaxy) / (cminy - cmaxy);
    p[3][2] = -rmaxz / depth;
    p[3][3] = 1.0f;

    mat light_view;
    // View is included but world is not, so the resulting matrices expect positions to which the
    // world matrix has already been applied.
    MulMatrix44(light_view, view, lv);
    std::memcpy(f->light_view, light_view, sizeof(mat));
    std::memcpy(f->light_projection, p, sizeof(mat));
    MulMatrix44(f->light_view_projection, light_view, p);
    return 1;
}

int32_t fit_perspective(gs_shadow_fitter* f, uint32_t mask, const mat view, float c) {
    if (!collect(f, mask, view) || f->casters.count == 0 || f->receivers.count == 0) return 0;
    const vec3 lv = normalise(transform_dir(view, {f->light_direction[0], f->light_direction[1], f->light_direction[2]}));
    const vec3 zb = lv;
    // Perpendicular to both the light and the view axis. It would collapse to zero for a light
    // along that axis, which gs_shadow_fit sends to the orthographic fit. A light along -y gives
    // xb = (1, 0, 0) and yb = (0, 0, 1).
    const vec3 xb = normalise(cross(lv, {0.0f, 0.0f, -1.0f}));
    const vec3 yb = cross(lv, xb);

    vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (uint32_t i = 0; i < f->receivers.count; ++i) {
        vec3 corners[8];
        bound_corners(f->receivers.items[i], corners);
        for (const vec3& p : corners) {
            const vec3 l{dot(p, xb), dot(p, yb), dot(p, zb)};
            lo = {std::fmin(lo.x, l.x), std::fmin(lo.y, l.y), std::fmin(lo.z, l.z)};
            hi = {std::fmax(hi.x, l.x), std::fmax(hi.y, l.y), std::fmax(hi.z, l.z)};
        }
    }
    // Sine of the angle between light and view axis. The caller's limit on c keeps it above about
    // 0.0078, so the division below cannot be by zero.
    const float s = std::sqrt(1.0f - c * c);
    const float n = f->near_distance[0], fa = f->far_distance[0];
    const float fn = f->fit_near[0], ff = f->fit_far[0];
    // Collect has just copied the distances into the fit values, so both halves are equal and this
    // is 1.1 * (n + sqrt(n * fa)) / s. For 1 and 1000 with s = 1 that is 1.1 * 32.62, about 35.9.
    const float n_opt = 1.1f * ((n + std::sqrt(n * fa)) + (fn + std::sqrt(fn * ff))) / (2.0f * s);
    const float w = n_opt + 0.1f;
    // Given in light-basis coordinates: centred on the receivers in x and y, and w beyond their
    // largest z, so with positive w the receivers have negative z seen from here.
    const vec3 eye{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, hi.z + w};

    float ax = 0.0f, ay = 0.0f, zmin = FLT_MAX;
    for (uint32_t i = 0; i < f->receivers.count; ++i) {
        vec3 corners[8];
        bound_corners(f->receivers.items[i], corners);
        for (const vec3& p : corners) {
            const vec3 r = sub({dot(p, xb), dot(p, yb), dot(p, zb)}, eye);
            // The widest slopes seen from the eye; dividing by them makes the outermost receiver
            // corners land on -1 or 1.
            ax = std::fmax(ax, std::fabs(r.x / r.z));
            ay = std::fmax(ay, std::fabs(r.y / r.z));
            zmin = std::fmin(zmin, r.z);
        }
    }
    // A fitter whose light direction was not set ends here: its basis is all zero, so ax stays 0.
    if (!usable_extent(ax) || !usable_extent(ay) || !(zmin < 0.0f)) return 0;

    mat persp;
    std::memset(persp, 0, sizeof persp);
    persp[0][0] = 1.0f / ax;
    persp[1][1] = 1.0f / ay;
    // Depth is 0 at distance w and 1 at distance w - zmin. With w = 4 and zmin = -10 the terms are
    // -1.4 and -5.6: z = -4 gives 0, and z = -14 gives 14, divided by 14.
    persp[2][2] = (w - zmin) / zmin;
    persp[2][3] = -1.0f;
    persp[3][2] = (w - zmin) * w / zmin;

    mat light_basis;
    mat_identity(light_basis);
    light_basis[0][0] = xb.x; light_basis[1][0] = xb.y; light_basis[2][0] = xb.z;
    light_basis[0][1] = yb.x; light_basis[1][1] = yb.y; light_basis[2][1] = yb.z;
    light_basis[0][2] = zb.x; light_basis[1][2] = zb.y; light_basis[2][2] = zb.z;
    // The eye is already in this basis, so it is negated directly, without the dot products
    // fit_orthographic needs.
    light_basis[3][0] = -eye.x; light_basis[3][1] = -eye.y; light_basis[3][2] = -eye.z;

    // Together s1 and s2 exchange two clip axes: the new y is 2z - w and the new z is (y + w) / 2.
    // Depth 0..1 thus becomes y -1..1, and y -1..1 becomes depth 0..1.
    static const mat s1 = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, -0.5f, -1.5f, 1}};
    static const mat s2 = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -0.5f, 0}, {0, 0, -0.25f, 1}};
    mat a;
    MulMatrix44(a, light_basis, persp);
    // The output is also the first input here, so MulMatrix44 has to keep accepting that.
    MulMatrix44(a, a, s1);
    MulMatrix44(a, a, s2);

    float mnx = FLT_MAX, mny = FLT_MAX, mxx = -FLT_MAX, mxy = -FLT_MAX;
    for (uint32_t i = 0; i < f->casters.count; ++i) {
        vec3 corners[8];
        bound_corners(f->casters.items[i], corners);
        for (const vec3& p : corners) {
            const float hx = p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0] + a[3][0];
            const float hy = p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1] + a[3][1];
            const float hw = p.x * a[0][3] + p.y * a[1][3] + p.z * a[2][3] + a[3][3];
            // A corner with zero, subnormal or non-finite w has no usable projected position and
            // is left out.
            if (!std::isnormal(hw)) continue;
            mnx = std::fmin(mnx, hx / hw); mxx = std::fmax(mxx, hx / hw);
            mny = std::fmin(mny, hy / hw); mxy = std::fmax(mxy, hy / hw);
        }
    }
    // False when no corner was usable. The warp then stands without the tightening step, and the
    // fit still succeeds.
    if (mnx <= mxx && mny <= mxy) {
        mnx = std::fmax(mnx, -1.0f); mxx = std::fmin(mxx, 1.0f);
        mny = std::fmax(mny, -1.0f); mxy = std::fmin(mxy, 1.0f);
        const float bw = mxx - mnx, bh = mxy - mny;
        // Clamping can leave an empty or reversed range when the casters lie outside the clip
        // square; the tightening is skipped then too.
        if (std::isnormal(bw) && std::isnormal(bh) && bw > 0.0f && bh > 0.0f) {
            mat fit;
            std::memset(fit, 0, sizeof fit);
            // Stretches the casters' range to -1..1: for -0.5..1 the scale is 1.333 and the offset
            // -0.333, so the ends give -1 and 1.
            fit[0][0] = 2.0f / bw;
            fit[1][1] = 2.0f / bh;
            fit[2][2] = 1.0f;
            fit[3][0] = -(mnx + mxx) / bw;
            fit[3][1] = -(mny + mxy) / bh;
            fit[3][3] = 1.0f;
            MulMatrix44(a, a, fit);
        }
    }
    MulMatrix44(f->light_view_projection, view, a);
    // The warp does not split into view and projection, so the whole matrix goes into the
    // projection beside an identity view. The product of the two still equals
    // light_view_projection.
    mat_identity(f->light_view);
    std::memcpy(f->light_projection, f->light_view_projection, sizeof(mat));
    return 1;
}

}  // namespace shadow_fit_impl
}  // namespace

bool gs_shadow_bounds_init(uint32_t capacity_slots) {
    using namespace shadow_fit_impl;
    // Drops an earlier list and its bounds first, so a false return leaves no list at all.
    gs_shadow_bounds_free();
    if (capacity_slots == 0) return false;
    g_bounds.slots = static_cast<float*>(mem_alloc_zeroed(sizeof(float) * kSlotFloats * capacity_slots, 128));
    if (g_bounds.slots == nullptr) return false;
    g_bounds.capacity = capacity_slots;
    return true;
}

void gs_shadow_bounds_free() {
    using namespace shadow_fit_impl;
    mem_free(g_bounds.slots);
    // Capacity returns to 0, so later adds are refused. Fitter lists still point into the freed
    // block and must not be read until another fit has refilled them.
    g_bounds = bound_list_state{};
}

// Keeps the memory. The back region is released too, since take_slots counts the last fit's
// transformed bounds as occupied.
void gs_shadow_bounds_clear() {
    using namespace shadow_fit_impl;
    g_bounds.registered = 0;
    g_bounds.transformed = 0;
    g_bounds.refusal_reported = false;
}

namespace {
namespace shadow_fit_impl {
// Hands out adjacent slots or none: with capacity 8 and 7 registered, a request for 2 is refused
// while a request for 1 still fits.
float* take_slots(uint32_t count) {
    if (g_bounds.slots == nullptr || g_bounds.registered + g_bounds.transformed + count > g_bounds.capacity) {
        if (!g_bounds.refusal_reported && g_bounds.slots != nullptr)
            debug_print("shadow bounds: list of %u slots is full; further bounds this frame are dropped\n",
                        g_bounds.capacity);
        // Set only while a list exists, so refusals made without one do not silence the first
        // report of a later list.
        g_bounds.refusal_reported = g_bounds.slots != nullptr;
        return nullptr;
    }
    float* slot = g_bounds.slots + static_cast<size_t>(g_bounds.registered) * kSlotFloats;
    g_bounds.registered += count;
    return slot;
}
}  // namespace shadow_fit_impl
}  // namespace

bool gs_shadow_add_box(const float* centre, const float* half_extents, uint32_t mask) {
    using namespace shadow_fit_impl;
    float* slot = take_slots(1);
    if (slot == nullptr) return false;
    // Reads four floats, so centre must point to four, although collect uses just the first three.
    std::memcpy(slot, centre, 4 * sizeof(float));
    std::memcpy(slot + 4, half_extents, 3 * sizeof(float));
    // A caller's bit 31 must be cleared, or collect would take the following slot for this box's
    // rotation. A mask with no other bit set is stored but not selected by a fit.
    const uint32_t word = mask & ~kShadowBoundOriented;
    std::memcpy(slot + 7, &word, sizeof word);
    return true;
}

bool gs_shadow_add_oriented_box(const float* centre, const float* half_extents, const float* rotation, uint32_t mask) {
    using namespace shadow_fit_impl;
    float* slot = take_slots(2);
    if (slot == nullptr) return false;
    std::memcpy(slot, centre, 4 * sizeof(float));
    std::memcpy(slot + 4, half_extents, 3 * sizeof(float));
    const uint32_t word = mask | kShadowBoundOriented;
    std::memcpy(slot + 7, &word, sizeof word);
    // The rotation should be a unit quaternion: it is stored as given, and quat_rotate does not
    // normalise.
    std::memcpy(slot + 8, rotation, 4 * sizeof(float));
    for (int i = 12; i < 16; ++i) slot[i] = 0.0f;
    return true;
}

uint32_t gs_shadow_bounds_capacity() { return shadow_fit_impl::g_bounds.capacity; }
uint32_t gs_shadow_bounds_registered() { return shadow_fit_impl::g_bounds.registered; }
uint32_t gs_shadow_bounds_transformed() { return shadow_fit_impl::g_bounds.transformed; }
// The index counts slots, so it can land on the rotation half of an oriented box or on a slot not
// in use.
const float* gs_shadow_bounds_slot(uint32_t index) {
    using namespace shadow_fit_impl;
    if (g_bounds.slots == nullptr || index >= g_bounds.capacity) return nullptr;
    return g_bounds.slots + static_cast<size_t>(index) * kSlotFloats;
}

gs_shadow_fitter* gs_shadow_fitter_create() {
    isl_allocator* allocator = g_gs_context != nullptr ? g_gs_context->current_allocator : nullptr;
    auto* f = static_cast<gs_shadow_fitter*>(shadow_fit_impl::fitter_alloc(allocator, sizeof(gs_shadow_fitter), 128));
    if (f == nullptr) return nullptr;
    std::memset(f, 0, sizeof *f);
    // Remembered so that growing and freeing use the same allocator even if the context's current
    // one changes later.
    f->allocator = allocator;
    for (int lane = 0; lane < 4; ++lane) {
        f->near_distance[lane] = 1.0f;
        f->far_distance[lane] = 1000.0f;
    }
    return f;
}

void gs_shadow_fitter_destroy(gs_shadow_fitter* fitter) {
    if (fitter == nullptr) return;
    isl_allocator* allocator = fitter->allocator;
    // The lists go first, because their item pointers are stored inside the fitter's own block.
    shadow_fit_impl::list_free(allocator, &fitter->receivers);
    shadow_fit_impl::list_free(allocator, &fitter->casters);
    shadow_fit_impl::fitter_free(allocator, fitter);
}

void gs_shadow_set_light_direction(gs_shadow_fitter* fitter, const float* d) {
    const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // A zero or NaN direction is ignored and the previous one stays.
    if (!(len2 > 0.0f)) return;
    float r = 1.0f / std::sqrt(len2);
    r = r * (1.5f - 0.5f * len2 * r * r);  // one Newton step
    for (int lane = 0; lane < 3; ++lane) fitter->light_direction[lane] = d[lane] * r;
    fitter->light_direction[3] = 0.0f;
}

// The order of the distances is not checked here; a near value that is not below far makes the
// next fit return 0.
void gs_shadow_set_near_far(gs_shadow_fitter* fitter, float near_distance, float far_distance) {
    for (int lane = 0; lane < 4; ++lane) {
        fitter->near_distance[lane] = near_distance;
        fitter->far_distance[lane] = far_distance;
    }
}

int32_t gs_shadow_fit(gs_shadow_fitter* fitter, uint32_t mask) {
    using namespace shadow_fit_impl;
    if (fitter == nullptr || g_bounds.slots == nullptr) return 0;
    render_context* rc = gs_current_render_context();
    mat view;
    if (rc != nullptr) std::memcpy(view, rc->transform.view.m, sizeof(mat));
    else mat_identity(view);
    // The third column of view is the view z axis in world space, so c is the cosine between light
    // and view axis, provided the column has unit length. With an identity view, a light along -z
    // gives -1 and the orthographic fit; one along -y gives 0 and the perspective fit.
    const vec3 axis{view[0][2], view[1][2], view[2][2]};
    const float c = dot({fitter->light_direction[0], fitter->light_direction[1], fitter->light_direction[2]}, axis);
    if (std::fabs(c) >= kAlongViewAxis) return fit_orthographic(fitter, mask, view);
    return fit_perspective(fitter, mask, view, c);
}

}  // namespace vqd
