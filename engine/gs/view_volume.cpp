// View volumes from view-projection matrices and the tests against them.
#include "engine/gs/view_volume.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace vqd {

namespace {
namespace view_volume_impl {

// Builds six inward-facing planes from a view-projection matrix and tests boxes, spheres and
// moving spheres against them by signed distance. gs_view_volume_from_matrix must fill the volume
// first; the tests then read its planes, and the box test also its sign masks. The swept test
// reduces to static sphere tests at chosen times. The remaining helpers work on plain float arrays
// and share this threshold, where they divide, for treating directions or planes as parallel.
constexpr float kParallelEpsilon = 1.0f / 65536.0f;

// A true distance only while the normal has unit length; positive values lie inside.
float plane_distance(const float* plane, float x, float y, float z) {
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

// Plane from the matrix columns: column 3 + sign x column axis (row-vector convention, clip = p x M).
void plane_from_columns(const float* m, int axis, float sign, float* out) {
    // With the identity matrix, axis 0 and sign -1 this gives (-1, 0, 0, 1), the half-space x <=
    // 1.
    for (int r = 0; r < 4; ++r) out[r] = m[r * 4 + 3] + sign * m[r * 4 + axis];
    const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len > 0.0f) {
        const float inv = 1.0f / len;
        // d is scaled together with the normal, so the plane stays where it was while its values
        // become distances.
        for (int r = 0; r < 4; ++r) out[r] *= inv;
    }
}

}  // namespace view_volume_impl
}  // namespace

void gs_view_volume_from_matrix(gs_view_volume* volume, const float* m) {
    using namespace view_volume_impl;
    // Planes w - x, w + x, w - y, w + y, w - z, w + z.
    for (int p = 0; p < 6; ++p) {
        // p / 2 picks the axis and the low bit the sign: p = 3 gives axis 1 and +1, the plane w +
        // y.
        plane_from_columns(m, p / 2, (p & 1) ? 1.0f : -1.0f, volume->planes[p]);
        uint32_t mask = 0;
        for (int lane = 0; lane < 3; ++lane)
            if (volume->planes[p][lane] < 0.0f) mask |= 1u << lane;
        volume->sign_masks[p] = mask;
    }
    for (int c = 0; c < 8; ++c) {
        // Needs all six planes finished. c = 5 combines planes 1, 2 and 5; planes that do not meet
        // in one point leave the corner at the origin.
        gs_plane_intersection3(volume->planes[c & 1], volume->planes[2 + ((c >> 1) & 1)],
                               volume->planes[4 + ((c >> 2) & 1)], volume->corners[c]);
        volume->corners[c][3] = 1.0f;
    }
    for (int lane = 0; lane < 4; ++lane) {
        for (int p = 0; p < 4; ++p) volume->soa_a[lane][p] = volume->planes[p][lane];
        for (int p = 0; p < 4; ++p) volume->soa_b[lane][p] = volume->planes[4 + (p & 1)][lane];
    }
    for (int p = 0; p < 4; ++p) {
        volume->soa_sign_a[p] = volume->sign_masks[p];
        volume->soa_sign_b[p] = volume->sign_masks[4 + (p & 1)];
    }
}

int32_t gs_view_volume_test_box(const gs_view_volume* volume, const float* box) {
    using namespace view_volume_impl;
    const float* c = box;
    const float* h = box + 4;
    bool inside = true;
    for (int p = 0; p < 6; ++p) {
        const float* plane = volume->planes[p];
        const uint32_t mask = volume->sign_masks[p];
        float far_c[3], near_c[3];
        for (int lane = 0; lane < 3; ++lane) {
            // The sign mask picks, lane by lane, the box corner farthest along the normal and the
            // one opposite. For the plane x <= 1, a box with centre x 3 and half extent 1 has its
            // far corner at x = 2, at distance -1, so it is outside.
            const float s = (mask >> lane) & 1u ? -1.0f : 1.0f;
            far_c[lane] = c[lane] + s * h[lane];
            near_c[lane] = c[lane] - s * h[lane];
        }
        if (plane_distance(plane, far_c[0], far_c[1], far_c[2]) < 0.0f) return 0;
        if (plane_distance(plane, near_c[0], near_c[1], near_c[2]) < 0.0f) inside = false;
    }
    // 2 means only that no single plane rejected the box; one near an edge of the volume can get
    // it without touching the volume.
    return inside ? 1 : 2;
}

int32_t gs_view_volume_test_sphere(const gs_view_volume* volume, const float* sphere) {
    using namespace view_volume_impl;
    for (int p = 0; p < 6; ++p)
        if (!(plane_distance(volume->planes[p], sphere[0], sphere[1], sphere[2]) + sphere[3] >= 0.0f)) return 0;
    return 1;
}

int32_t gs_view_volume_test_swept_sphere(const gs_view_volume* volume, const float* start, const float* direction) {
    using namespace view_volume_impl;
    const float r = start[3];
    // Two times for each of six planes.
    float times[12];
    int count = 0;
    for (int p = 0; p < 6; ++p) {
        const float* plane = volume->planes[p];
        const float d0 = plane_distance(plane, start[0], start[1], start[2]);
        const float dv = plane[0] * direction[0] + plane[1] * direction[1] + plane[2] * direction[2];
        float t[2];
        // Moving along the plane, the sphere either never reaches it or touches it throughout; the
        // second case stands for all times by 0 and FLT_MAX.
        if (std::fabs(dv) <= kParallelEpsilon) {
            if (std::fabs(d0) > r) continue;
            t[0] = 0.0f;
            t[1] = FLT_MAX;
        } else {
            // Solves d0 + t * dv = r and = -r, the start and end of the crossing. With d0 = 5, dv
            // = -2 and r = 1 the times are 2 and 3.
            t[0] = (r - d0) / dv;
            t[1] = (-r - d0) / dv;
        }
        for (float v : t)
            if (v >= 0.0f && count < 12) times[count++] = v;
    }
    for (int i = 0; i < count; ++i) {
        const float t = times[i];
        float s[4];
        for (int lane = 0; lane < 3; ++lane)
            s[lane] = direction[lane] == 0.0f ? start[lane] : start[lane] + t * direction[lane];
        // At a touch time the centre can lie exactly r outside the plane, where rounding could
        // fail the test; the larger radius absorbs that.
        s[3] = 1.1f * r;
        if (gs_view_volume_test_sphere(volume, s)) return 1;
    }
    return 0;
}

void gs_points_box(const float* points, uint32_t count, uint32_t stride, float* centre, float* half) {
    // Zero points give a box of zeros; otherwise the first point replaces these values, so the
    // origin is not drawn into the box.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = points + static_cast<size_t>(i) * stride;
        for (int lane = 0; lane < 3; ++lane) {
            if (i == 0 || p[lane] < lo[lane]) lo[lane] = p[lane];
            if (i == 0 || p[lane] > hi[lane]) hi[lane] = p[lane];
        }
    }
    for (int lane = 0; lane < 3; ++lane) {
        centre[lane] = 0.5f * (lo[lane] + hi[lane]);
        half[lane] = 0.5f * (hi[lane] - lo[lane]);
    }
    half[3] = 0.0f;
    // Half the box diagonal, so a sphere of this radius around the centre encloses the box.
    centre[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
}

bool gs_ray_box_exit(const float* centre, const float* half, const float* origin, const float* direction,
                     float* exit_point) {
    using namespace view_volume_impl;
    float best = FLT_MAX;
    bool any = false;
    for (int lane = 0; lane < 3; ++lane) {
        const float d = direction[lane];
        if (std::fabs(d) <= kParallelEpsilon) continue;
        // Only the face the ray moves towards can be its exit on this axis, and the nearest such
        // face wins. From the centre of a box with half extents 1, direction (2, 0.5, 0) gives
        // times 0.5 and 2, so it leaves at (1, 0.25, 0).
        const float face = centre[lane] + (d > 0.0f ? half[lane] : -half[lane]);
        const float t = (face - origin[lane]) / d;
        if (t < best) best = t;
        any = true;
    }
    if (!any) {
        for (int lane = 0; lane < 3; ++lane) exit_point[lane] = origin[lane];
        return false;
    }
    // An origin already past a face would give a negative time; the exit is then the origin
    // itself.
    if (best < 0.0f) best = 0.0f;
    for (int lane = 0; lane < 3; ++lane) exit_point[lane] = origin[lane] + best * direction[lane];
    return true;
}

bool gs_plane_intersection3(const float* a, const float* b, const float* c, float* out) {
    using namespace view_volume_impl;
    // cross products of the normals
    const float bc[3] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
    const float ca[3] = {c[1] * a[2] - c[2] * a[1], c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0]};
    const float ab[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // Near zero when two planes are parallel or all three normals lie in one plane, so that no
    // single point is shared.
    const float det = a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
    if (std::fabs(det) <= kParallelEpsilon) {
        out[0] = out[1] = out[2] = 0.0f;
        return false;
    }
    // n.p + d = 0 for each plane: p = -(da (b x c) + db (c x a) + dc (a x b)) / det
    const float inv = -1.0f / det;
    for (int lane = 0; lane < 3; ++lane) out[lane] = (a[3] * bc[lane] + b[3] * ca[lane] + c[3] * ab[lane]) * inv;
    return true;
}

bool gs_ray_slab_interval(const float* normal, float lo, float hi, const float* origin, const float* direction,
                          float* t0, float* t1) {
    using namespace view_volume_impl;
    const float o = normal[0] * origin[0] + normal[1] * origin[1] + normal[2] * origin[2];
    const float d = normal[0] * direction[0] + normal[1] * direction[1] + normal[2] * direction[2];
    if (std::fabs(d) <= kParallelEpsilon) {
        // A parallel ray lies between the planes for its whole length or not at all; on false, t0
        // and t1 are left unwritten.
        if (o < lo || o > hi) return false;
        *t0 = -FLT_MAX;
        *t1 = FLT_MAX;
        return true;
    }
    float a = (lo - o) / d, b = (hi - o) / d;
    // A ray running against the normal meets hi first. With lo = 0, hi = 10, o = 12 and d = -2 the
    // times are 6 and 1, returned as 1 and 6.
    if (a > b) std::swap(a, b);
    *t0 = a;
    *t1 = b;
    return true;
}

// The outputs must not overlap the inputs, which are read again for each column.
void gs_transform_box(const float* m, const float* centre, const float* half, float* out_centre, float* out_half) {
    for (int col = 0; col < 3; ++col) {
        out_centre[col] = centre[0] * m[col] + centre[1] * m[4 + col] + centre[2] * m[8 + col] + m[12 + col];
        // Absolute values keep the extents positive and the result enclosing: a quarter turn about
        // z turns half extents (3, 1) into (1, 3) whatever the signs in the matrix.
        out_half[col] = half[0] * std::fabs(m[col]) + half[1] * std::fabs(m[4 + col]) + half[2] * std::fabs(m[8 + col]);
    }
}

}  // namespace vqd
