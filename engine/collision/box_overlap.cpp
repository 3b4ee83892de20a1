/*
 * Settles each question with cheap rejects first and exact work last. The capsule path grows the
 * box by the radius, finds where the capsule's line enters it, and decides edge and corner regions
 * by segment distance. The two box-box tests share a sphere pretest and a separating-axis test,
 * and differ in how they get the relative rotation and offset. The polygon tests share one routine
 * that reads the plane constant from w of the first corner, so the oriented forms rebuild that
 * value after moving the polygon. Radii travel in w too: a capsule's in its start, a box's
 * bounding radius in its centre.
 */
#include "engine/collision/box_overlap.h"

#include <cmath>

#include "engine/collision/closest_points.h"
#include "engine/collision/ray_aabb.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace box_overlap {

// The comparison is between squares, so no root is needed, and a distance of exactly the radius
// counts as overlap.
bool axis_within(const segment& capsule, const vec4& from, const vec4& to) {
    vec4 pa, pb;
    const float r = capsule.start.w;
    return closest_segment_segment(&pa, &pb, capsule, make_segment(from, to, 0.0f)).x <= r * r;
}

// Separating-axis test of two boxes: rot[i][j] = dot(A axis i, B axis j), t = centre offset in A's frame.
bool boxes_overlap(const vec4& ea, const vec4& eb, const rotation3& rot, const vec4& t) {
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = rot.row[i][j];
            ar[i][j] = std::fabs(r[i][j]);
        }
    }
    // A's own axes: rb is B's reach along axis i, and an offset beyond both reaches separates the
    // boxes. One separating axis is enough to return.
    for (int i = 0; i < 3; ++i) {
        const float rb = ar[i][0] * eb[0] + ar[i][1] * eb[1] + ar[i][2] * eb[2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    // B's axes: column j of the rotation is B's axis j in A's frame, so the offset has to be
    // projected onto it first.
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
        const float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(dist) > ra + eb[j]) return false;
    }
    // The nine edge-pair axes, A axis i cross B axis j. For i = 0, j = 0 the axis is (0, -r[2][0],
    // r[1][0]), which gives dist = t[2] * r[1][0] - t[1] * r[2][0]. Exactly parallel edges give 0
    // on both sides, and the strict comparison then does not separate.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            const float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(dist) > ra + rb) return false;
        }
    }
    return true;
}

float smallest3(const vec4& v) {
    const float m = v.x < v.y ? v.x : v.y;
    return m < v.z ? m : v.z;
}

// The bounding-sphere reject and inner-sphere accept shared by the two box-box tests: 0 or 1 when they
// decide, -1 when the axes must.
int sphere_pretest(const vec4& ca, const vec4& ha, const vec4& cb, const vec4& hb) {
    const float d2 = distance_sq(cb, ca);
    const float rr = ca.w + cb.w;
    if (rr * rr < d2) return 0;
    // The smallest half-extent is the radius of a sphere that fits inside the box. With smallest
    // extents 1 and 2, centres 3 apart give 9 <= 9, and the boxes overlap whatever their
    // rotations.
    const float inner = smallest3(hb) + smallest3(ha);
    if (d2 <= inner * inner) return 1;
    return -1;
}

bool box_polygon(const aabox& box, const vec4& normal, const vec4* corner, int count) {
    const vec4& c = box.centre;
    const vec4& e = box.half;
    // The plane misses the box when the centre is farther from it than the box reaches along the
    // normal. This needs the plane constant in corner[0].w.
    if (std::fabs(dot(normal, c) - corner[0].w) > dot(abs3(normal), e)) return false;
    vec4 lo = corner[0], hi = corner[0];
    for (int i = 1; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (corner[i][k] < lo[k]) lo[k] = corner[i][k];
            if (corner[i][k] > hi[k]) hi[k] = corner[i][k];
        }
    }
    const vec4 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(mid[k] - c[k]) > e[k] + half[k]) return false;
    }
    // Both edge passes are needed: a polygon with an edge in the box is found here, while one that
    // cuts right through it with all its edges outside is found by the box edges below.
    for (int i = 0; i < count; ++i) {
        if (test_segment_aabb(make_segment(corner[i], corner[(i + 1) % count], 0.0f), box) != 0) return true;
    }
    // The box's twelve edges: from each of four corners that differ in two axes, along the three axes.
    quadrangle q;
    triangle t;
    if (count == 4) {
        q = quadrangle{normal, {corner[0], corner[1], corner[2], corner[3]}};
    } else {
        t = triangle{normal, {corner[0], corner[1], corner[2]}};
    }
    static constexpr int kEdgeStarts[4] = {0, 3, 5, 6};  // corner codes: bit k set = maximum on axis k
    for (int s : kEdgeStarts) {
        const vec4 from{(s & 1) ? c.x + e.x : c.x - e.x, (s & 2) ? c.y + e.y : c.y - e.y,
                        (s & 4) ? c.z + e.z : c.z - e.z, 0.0f};
        for (int k = 0; k < 3; ++k) {
            vec4 to = from;
            // Flips axis k alone: start code 5 (max x, min y, max z) with k = 0 leads to code 4.
            // The four starts share no edge, so the twelve come up once each.
            to[k] = (s & (1 << k)) ? c[k] - e[k] : c[k] + e[k];
            const segment edge = make_segment(from, to, 0.0f);
            const uint8_t hit = count == 4 ? test_segment_quad(edge, q) : test_segment_triangle(edge, t);
            if (hit != 0) return true;
        }
    }
    return false;
}

// The polygon moved into the box frame: normal and corners turned, plane constant recomputed.
void polygon_to_frame(vec4* normal_out, vec4* corner_out, const orbox& box, const vec4& normal, const vec4* corner,
                      int count) {
    const rotation3 rot = rotation_from_quat(box.rotation);
    *normal_out = unrotate(rot, normal);
    for (int i = 0; i < count; ++i) corner_out[i] = to_frame(rot, box.centre, corner[i]);
    // The origin is now the box centre, so the world plane constant no longer fits. It must be set
    // after the loop, which overwrites the corners.
    corner_out[0].w = dot(*normal_out, corner_out[0]);
}

aabox local_box(const orbox& box) { return aabox{vec4{0.0f, 0.0f, 0.0f, box.centre.w}, box.half}; }

}  // namespace box_overlap
}  // namespace

uint8_t test_capsule_aabb(const aabox& box, const segment& capsule) {
    const float r = capsule.start.w;
    const vec4& c = box.centre;
    const vec4& e = box.half;
    // The grown box has square edges where the true rounded shape is smaller, so entering it
    // proves contact only beside a flat face.
    const vec4 grown_half = e + splat(r);
    const aabox grown{with_w(c, std::sqrt(dot(grown_half, grown_half))), grown_half};
    vec4 g;
    if (intersect_ray_aabb(&g, grown, capsule) == 0) return 0;
    // The dot product is positive when both ends lie on the same side of g, meaning the line
    // enters the box outside the capsule's segment.
    if (dot(capsule.start - g, capsule.end - g) > 0.0f) return 0;

    // Example: extents 1, radius 0.5 and g = (1.5, 1.2, 0) about the centre set high to 3. That is
    // two axes, so the edge x = 1, y = 1 decides; g itself is about 0.54 from it, more than the
    // radius.
    int high = 0, low = 0;
    for (int k = 0; k < 3; ++k) {
        if (g[k] > c[k] + e[k]) high |= 1 << k;
        if (g[k] < c[k] - e[k]) low |= 1 << k;
    }
    const int region = high | low;
    const int bits = (region & 1) + ((region >> 1) & 1) + ((region >> 2) & 1);
    if (bits <= 1) return 1;
    // The corner named by the region: high side where the high bit is set, low side elsewhere.
    vec4 v{0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k) v[k] = (high & (1 << k)) ? c[k] + e[k] : c[k] - e[k];
    if (bits == 2) {
        int free_axis = 0;
        while (region & (1 << free_axis)) ++free_axis;
        vec4 from = v, to = v;
        from[free_axis] = c[free_axis] - e[free_axis];
        to[free_axis] = c[free_axis] + e[free_axis];
        return box_overlap::axis_within(capsule, from, to) ? 1 : 0;
    }
    // Beyond a corner the capsule may still pass within the radius of any of the three edges that
    // meet there, so each is tried.
    for (int k = 0; k < 3; ++k) {
        vec4 to = v;
        to[k] = (high & (1 << k)) ? c[k] - e[k] : c[k] + e[k];
        if (box_overlap::axis_within(capsule, v, to)) return 1;
    }
    return 0;
}

uint8_t test_capsule_obb(const orbox& box, const segment& capsule) {
    const rotation3 rot = rotation_from_quat(box.rotation);
    const vec4 s = to_frame(rot, box.centre, capsule.start);
    const vec4 e = to_frame(rot, box.centre, capsule.end);
    return test_capsule_aabb(box_overlap::local_box(box), make_segment(s, e, capsule.start.w));
}

uint8_t test_aabb_obb(const aabox& a, const orbox& b) {
    const int pre = box_overlap::sphere_pretest(a.centre, a.half, b.centre, b.half);
    if (pre >= 0) return static_cast<uint8_t>(pre);
    const rotation3 rot = rotation_from_quat(b.rotation);
    // A's axes are the world axes, so B's rotation and the plain centre offset are already in A's
    // frame.
    return box_overlap::boxes_overlap(a.half, b.half, rot, b.centre - a.centre) ? 1 : 0;
}

uint8_t test_obb_obb(const orbox& a, const orbox& b) {
    const int pre = box_overlap::sphere_pretest(a.centre, a.half, b.centre, b.half);
    if (pre >= 0) return static_cast<uint8_t>(pre);
    const rotation3 ra = rotation_from_quat(a.rotation);
    const rotation3 rb = rotation_from_quat(b.rotation);
    // rel[i][j] = dot(A axis i, B axis j) = (Ra transposed · Rb)[i][j]; A's axis i is column i of Ra.
    rotation3 rel;
    for (int i = 0; i < 3; ++i) {
        const vec4 axis_a{ra.row[0][i], ra.row[1][i], ra.row[2][i], 0.0f};
        for (int j = 0; j < 3; ++j) {
            const vec4 axis_b{rb.row[0][j], rb.row[1][j], rb.row[2][j], 0.0f};
            rel.row[i][j] = dot(axis_a, axis_b);
        }
        rel.row[i].w = 0.0f;
    }
    return box_overlap::boxes_overlap(a.half, b.half, rel, unrotate(ra, b.centre - a.centre)) ? 1 : 0;
}

uint8_t test_aabb_quad(const aabox& box, const quadrangle& q) {
    return box_overlap::box_polygon(box, q.normal, q.corner, 4) ? 1 : 0;
}

uint8_t test_aabb_triangle(const aabox& box, const triangle& t) {
    return box_overlap::box_polygon(box, t.normal, t.corner, 3) ? 1 : 0;
}

uint8_t test_obb_quad(const orbox& box, const quadrangle& q) {
    quadrangle local;
    box_overlap::polygon_to_frame(&local.normal, local.corner, box, q.normal, q.corner, 4);
    return test_aabb_quad(box_overlap::local_box(box), local);
}

uint8_t test_obb_triangle(const orbox& box, const triangle& t) {
    triangle local;
    box_overlap::polygon_to_frame(&local.normal, local.corner, box, t.normal, t.corner, 3);
    return test_aabb_triangle(box_overlap::local_box(box), local);
}

}  // namespace ct
