/*
 * Answers yes or no to whether a sphere, capsule or plane meets a flat polygon, and whether two
 * polygons meet. Quadrangles and triangles are wrapped in a view so that shared routines serve
 * both, and these read the plane constant from corner 0's w, which must be filled in beforehand.
 * Two polygons pass a bounding box rejection and a comparison of their planes; coplanar ones are
 * then clipped against each other, crossing ones tested edge against face. No state is kept
 * between calls.
 */
#include "engine/collision/polygon_overlap.h"

#include <cmath>

#include "engine/collision/closest_points.h"
#include "engine/collision/polygon_clip.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace polygon_overlap {

// A polygon seen through its normal and corners, so one routine serves quadrangles and triangles.
struct poly_view {
    // Refers into the original polygon without copying, so a view must not outlive it.
    const vec4& normal;
    const vec4* corner;
    int count;
};

poly_view view(const quadrangle& q) { return poly_view{q.normal, q.corner, 4}; }
poly_view view(const triangle& t) { return poly_view{t.normal, t.corner, 3}; }

bool sphere_polygon(const vec4& c, float r, const poly_view& p) {
    // Signed distance from the centre to the plane along the unit normal, so c + normal * h is the
    // foot point: a constant of 5 and a dot product of 3 give h = 2.
    const float h = p.corner[0].w - dot(p.normal, c);
    if (h * h > r * r) return false;
    // With the foot point inside, the distance to the polygon is |h|, already known to be within
    // r. Otherwise the nearest point lies on an edge.
    if (point_in_corners(c + p.normal * h, p.corner, p.count)) return true;
    float best = kFloatMax;
    for (int i = 0; i < p.count; ++i) {
        const segment edge = make_segment(p.corner[i], p.corner[(i + 1) % p.count], 0.0f);
        const float d = distance_sq(closest_point_segment(c, edge), c);
        if (d < best) best = d;
    }
    return best <= r * r;
}

// Looks at the edges only: a capsule piercing the middle of a large polygon gives false here, so
// capsule_polygon checks the face first.
bool capsule_edges(const segment& capsule, const poly_view& p) {
    const float r = capsule.start.w;
    for (int i = 0; i < p.count; ++i) {
        vec4 pa, pb;
        const segment edge = make_segment(p.corner[i], p.corner[(i + 1) % p.count], 0.0f);
        if (closest_segment_segment(&pa, &pb, capsule, edge).x <= r * r) return true;
    }
    return false;
}

bool capsule_polygon(const segment& capsule, const poly_view& p) {
    const vec4& s = capsule.start;
    const float r = s.w;
    if (sphere_polygon(s, r, p)) return true;
    const vec4& n = p.normal;
    const float plane_d = p.corner[0].w;
    const float k = dot(n, capsule.direction);
    // Along a parallel axis the distance to the plane is constant, so one value rejects it all. If
    // the start does not project into the polygon, an axis that passes over it must cross above an
    // edge, which the edge pass finds.
    if (std::fabs(k) <= kParallelToPlane) {
        if (std::fabs(plane_d - dot(n, s)) > r) return false;
        const vec4 projected = s - n * (dot(n, s) - plane_d);
        if (point_in_corners(projected, p.corner, p.count)) return true;
    } else {
        // The polygon moved by r towards the start's side, met by the axis line.
        const vec4 offset = n * (dot(n, s) >= plane_d ? r : -r);
        // Example: plane at height 0, r = 1, an upright axis from height 5 down to 0.5. The
        // shifted plane is at height 1 and is met there between the ends, so they touch although
        // the axis never reaches the polygon itself. The shifted constant is recomputed because
        // the corners' w belongs to the old plane.
        vec4 moved[4];
        for (int i = 0; i < p.count; ++i) moved[i] = p.corner[i] + offset;
        const float moved_d = dot(n, moved[0]);
        const vec4 g = s + capsule.direction * ((moved_d - dot(n, s)) / k);
        if (point_in_corners(g, moved, p.count) && dot(s - g, capsule.end - g) <= 0.0f) return true;
    }
    return capsule_edges(capsule, p);
}

bool plane_polygon(const plane& pl, const poly_view& p) {
    const vec4& m = pl.normal;
    // The absolute value makes opposite normals count as parallel too. Parallel planes meet only
    // when they coincide within the tolerance.
    if (std::fabs(dot(m, p.normal)) > kParallelDirections) {
        return std::fabs(p.corner[0].w - dot(p.normal, pl.point)) <= kZeroTolerance;
    }
    // The plane's constant is expected in its point's w.
    const float dp = pl.point.w;
    for (int i = 0; i < p.count; ++i) {
        const vec4& a = p.corner[i];
        const vec4& b = p.corner[(i + 1) % p.count];
        const vec4 u = safe_normalize(b - a);
        const float um = dot(u, m);
        // An edge parallel to the plane gives no usable crossing. A polygon that passes through
        // the plane has other edges that cross it.
        if (std::fabs(um) <= kParallelToPlane) continue;
        const vec4 x = a + u * ((dp - dot(m, a)) / um);
        // The product is negative when the crossing lies between the ends: heights -1 and 3 about
        // a plane at 0 give -3, a hit, while 1 and 3 give 3, a miss.
        if (dot(a - x, b - x) <= 0.0f) return true;
    }
    return false;
}

bool bounds_overlap(const poly_view& a, const poly_view& b) {
    vec4 alo = a.corner[0], ahi = a.corner[0], blo = b.corner[0], bhi = b.corner[0];
    for (int k = 0; k < 3; ++k) {
        for (int i = 1; i < a.count; ++i) {
            if (a.corner[i][k] < alo[k]) alo[k] = a.corner[i][k];
            if (a.corner[i][k] > ahi[k]) ahi[k] = a.corner[i][k];
        }
        for (int i = 1; i < b.count; ++i) {
            if (b.corner[i][k] < blo[k]) blo[k] = b.corner[i][k];
            if (b.corner[i][k] > bhi[k]) bhi[k] = b.corner[i][k];
        }
        const float ac = (alo[k] + ahi[k]) * 0.5f, ah = (ahi[k] - alo[k]) * 0.5f;
        const float bc = (blo[k] + bhi[k]) * 0.5f, bh = (bhi[k] - blo[k]) * 0.5f;
        // One separated axis is enough: ranges 0 to 2 and 3 to 5 have centres 3 apart and half
        // sizes summing to 2. Equality passes, so flat boxes in one plane are not rejected.
        if (std::fabs(ac - bc) > ah + bh) return false;
    }
    return true;
}

// The two overloads let edges_touch pick the matching segment test from the polygon's type.
bool segment_touches(const segment& edge, const quadrangle& q) { return test_segment_quad(edge, q) != 0; }
bool segment_touches(const segment& edge, const triangle& t) { return test_segment_triangle(edge, t) != 0; }

// The edges of `from` as segments against the polygon `against`.
template <typename Against>
bool edges_touch(const poly_view& from, const Against& against) {
    for (int i = 0; i < from.count; ++i) {
        if (segment_touches(make_segment(from.corner[i], from.corner[(i + 1) % from.count], 0.0f), against)) {
            return true;
        }
    }
    return false;
}

// 1: the planes are parallel and apart, 2: coplanar, 0: not parallel.
int plane_relation(const poly_view& a, const poly_view& b) {
    if (std::fabs(dot(a.normal, b.normal)) <= kParallelDirections) return 0;
    // Measures corner 0 of a against b's plane; since the planes are parallel, one corner stands
    // for the whole polygon.
    return std::fabs(b.corner[0].w - dot(b.normal, a.corner[0])) > kZeroTolerance ? 1 : 2;
}

}  // namespace polygon_overlap
}  // namespace

// The radius travels in the centre's w.
uint8_t test_sphere_quad(const sphere& s, const quadrangle& q) {
    return polygon_overlap::sphere_polygon(s.centre, s.centre.w, polygon_overlap::view(q)) ? 1 : 0;
}

uint8_t test_sphere_triangle(const sphere& s, const triangle& t) {
    return polygon_overlap::sphere_polygon(s.centre, s.centre.w, polygon_overlap::view(t)) ? 1 : 0;
}

uint8_t test_capsule_quad(const segment& capsule, const quadrangle& q) {
    return polygon_overlap::capsule_polygon(capsule, polygon_overlap::view(q)) ? 1 : 0;
}

uint8_t test_capsule_triangle(const segment& capsule, const triangle& t) {
    return polygon_overlap::capsule_polygon(capsule, polygon_overlap::view(t)) ? 1 : 0;
}

// Ignores the polygon's interior, unlike test_capsule_quad.
uint8_t test_capsule_quad_edges(const segment& capsule, const quadrangle& q) {
    return polygon_overlap::capsule_edges(capsule, polygon_overlap::view(q)) ? 1 : 0;
}

uint8_t test_capsule_triangle_edges(const segment& capsule, const triangle& t) {
    return polygon_overlap::capsule_edges(capsule, polygon_overlap::view(t)) ? 1 : 0;
}

uint8_t test_plane_quad(const plane& p, const quadrangle& q) {
    return polygon_overlap::plane_polygon(p, polygon_overlap::view(q)) ? 1 : 0;
}

uint8_t test_plane_triangle(const plane& p, const triangle& t) {
    return polygon_overlap::plane_polygon(p, polygon_overlap::view(t)) ? 1 : 0;
}

uint8_t test_quad_quad(const quadrangle& a, const quadrangle& b) {
    using namespace polygon_overlap;
    const poly_view va = view(a), vb = view(b);
    if (!bounds_overlap(va, vb)) return 0;
    const int rel = plane_relation(va, vb);
    if (rel == 1) return 0;
    // Coplanar polygons are settled by clipping a with b's edge planes, which also covers one
    // lying wholly inside the other, where no edges cross.
    if (rel == 2) return clip_overlap_quad_quad(a, b);
    // Both directions are needed: when a small polygon pokes through the middle of a large one,
    // only the small one's edges hit a face.
    return edges_touch(va, b) || edges_touch(vb, a) ? 1 : 0;
}

uint8_t test_triangle_triangle(const triangle& a, const triangle& b) {
    using namespace polygon_overlap;
    const poly_view va = view(a), vb = view(b);
    if (!bounds_overlap(va, vb)) return 0;
    const int rel = plane_relation(va, vb);
    if (rel == 1) return 0;
    if (rel == 2) return clip_overlap_triangle_triangle(a, b);
    return edges_touch(va, b) || edges_touch(vb, a) ? 1 : 0;
}

uint8_t test_triangle_quad(const triangle& a, const quadrangle& b) {
    using namespace polygon_overlap;
    const poly_view va = view(a), vb = view(b);
    if (!bounds_overlap(va, vb)) return 0;
    const int rel = plane_relation(va, vb);
    if (rel == 1) return 0;
    // The triangle is the clipped subject and the quadrangle supplies the edge planes, matching
    // the argument order.
    if (rel == 2) return clip_overlap_triangle_quad(a, b);
    return edges_touch(va, b) || edges_touch(vb, a) ? 1 : 0;
}

}  // namespace ct
