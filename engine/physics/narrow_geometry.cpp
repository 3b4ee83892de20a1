/*
 * Answers the questions the pair routines ask about points, segments, convex polygons, boxes and
 * hulls, and keeps no state between calls. Closest-point queries run through one polygon routine,
 * whose feature code the gated forms then check against the edge bits. Crossing queries first find
 * where a segment meets the polygon's plane and then test that spot against one or two triangles.
 * Hull queries fetch each face through hull_face_vertices, skip a face it refuses, and compare
 * points or segments with the face's plane. The box tables and box_corners share one corner
 * numbering, so they have to change together.
 */
#include "engine/physics/narrow_geometry.h"

#include <cmath>

namespace vqd {

namespace {
namespace narrow_geometry_detail {

using ct::cross;
using ct::dot;

// Voronoi classification of a convex polygon of `count` corners; the face projection uses n.
vec4 closest_on_polygon(const vec4& p, const vec4* v, int count, const vec4& n, int* feature) {
    // Vertices come first: p belongs to a corner when it lies past the end of the incoming edge
    // and before the start of the outgoing one. The first corner that qualifies wins.
    for (int i = 0; i < count; ++i) {
        const vec4& vi = v[i];
        const vec4& prev = v[(i + count - 1) % count];
        const vec4& next = v[(i + 1) % count];
        const vec4 d = p - vi;
        if (dot(d, vi - prev) >= 0.0f && dot(d, next - vi) <= 0.0f) {
            *feature = kFeatureVertex + i;
            return vi;
        }
    }
    for (int i = 0; i < count; ++i) {
        const vec4& vi = v[i];
        const vec4& next = v[(i + 1) % count];
        const vec4& prev = v[(i + count - 1) % count];
        const vec4 e = next - vi;
        // d1 - d3 equals the squared edge length, so d1 / (d1 - d3) is the position of p's foot
        // along the edge. For the unit square (0,0), (1,0), (1,1), (0,1) and p = (0.25,-1), edge 0
        // gives d1 = 0.25 and d3 = -0.75, and the result is (0.25,0).
        const float d1 = dot(p - vi, e);
        const float d3 = dot(p - next, e);
        if (d1 >= 0.0f && d3 <= 0.0f) {
            const vec4 side = vi - prev;
            // Negative when p lies off the edge on the side that vi - prev points to, which is
            // away from the polygon. The strict test also drops an edge of no length, where d1 and
            // d3 are both zero and the division below would fail.
            if (d3 * dot(p - vi, side) - d1 * dot(p - next, side) < 0.0f) {
                *feature = kFeatureEdge + i;
                return vi + e * (d1 / (d1 - d3));
            }
        }
    }
    *feature = kFeatureFace;
    // No division by the length of n here, so n must be a unit vector.
    return p - n * dot(n, p - v[0]);
}

bool edge_enabled(uint32_t bits, int i) { return (bits & (kPolygonEdgeBit0 << i)) != 0; }

// Runs the closest-point query and then lets the edge bits veto a vertex or edge result; a face
// result passes whatever the bits say. Edge codes start above the vertex codes, so they have to be
// tested first.
int gated(const vec4& p, const vec4* v, int count, const vec4& n, uint32_t bits, vec4* out) {
    int f = kFeatureNone;
    const vec4 q = closest_on_polygon(p, v, count, n, &f);
    if (f >= kFeatureEdge) {
        if (!edge_enabled(bits, f - kFeatureEdge)) return kFeatureNone;
    } else if (f >= kFeatureVertex) {
        const int i = f - kFeatureVertex;
        // Vertex i is the start of edge i and the end of the edge before it, and either one being
        // enabled is enough. Vertex 0 of a quad looks at edges 0 and 3.
        if (!edge_enabled(bits, i) && !edge_enabled(bits, (i + count - 1) % count)) return kFeatureNone;
    }
    *out = q;
    return f;
}

// Edge-side test of a convex polygon about the direction g: no edge puts p on the negative side, or none
// on the positive side (so the winding does not matter); the border counts as inside.
int inside_outline(const vec4& p, const vec4* v, int count, const vec4& g) {
    bool neg = false, pos = false;
    for (int i = 0; i < count; ++i) {
        const float s = dot(cross(v[(i + 1) % count] - v[i], p - v[i]), g);
        if (s < 0.0f) neg = true;
        if (s > 0.0f) pos = true;
    }
    return (neg && pos) ? 0 : 1;
}

// Barycentric test of the crossing of S-E with the triangle a, b, c (Ericson's form): the numerators of the
// weights of b and c with the triangle's own normal, 0 <= each and their sum <= h.
bool crossing_in_triangle(const vec4& s, const vec4& e, const vec4& a, const vec4& b, const vec4& c) {
    const vec4 qp = s - e;
    const float h = dot(qp, cross(b - a, c - a));
    // Not greater than zero means the segment runs along the plane or from back to front; the
    // negated form also turns away a NaN.
    if (!(h > 0.0f)) return false;
    const vec4 k = cross(qp, s - a);
    // The weights stay multiplied by h, which saves a division. For a = (0,0,0), b = (1,0,0), c =
    // (0,1,0) and a segment from (0.25,0.25,1) to (0.25,0.25,-1), h is 2 and both numerators are
    // 0.5, that is, weights of 0.25.
    const float wv = dot(c - a, k);
    const float ww = -dot(b - a, k);
    return wv >= 0.0f && ww >= 0.0f && wv + ww <= h;
}

// The crossing parameter of S-E with the plane of v[0..2] from front to back, or false.
bool front_to_back(const vec4& s, const vec4& e, const vec4* v, float* t) {
    const vec4 g = cross(v[1] - v[0], v[2] - v[0]);
    // g is not normalised, so h and w both carry its length, which cancels in w / h. A start one
    // unit in front and an end one unit behind give t = 0.5. The threshold on h therefore scales
    // with the polygon's size as well as the segment's.
    const float h = dot(s - e, g);
    if (!(h > kPhysTiny)) return false;
    const float w = dot(s - v[0], g);
    if (!(w >= 0.0f && w <= h)) return false;
    *t = w / h;
    return true;
}

}  // namespace narrow_geometry_detail
}  // namespace

// The entries index the corners in the order box_corners writes them. Face f belongs to axis f >>
// 1, and an odd f is the negative side; box_face_normal and the pair code rely on this.
const uint8_t kBoxFaceCorners[6][4] = {{3, 2, 6, 7}, {4, 5, 1, 0}, {0, 3, 7, 4},
                                       {1, 5, 6, 2}, {0, 1, 2, 3}, {7, 6, 5, 4}};
const uint8_t kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 4}, {6, 5},
                                  {7, 6}, {4, 7}, {4, 0}, {1, 5}, {6, 2}, {3, 7}};
const uint8_t kBoxAdjacentFaces[12] = {0x14, 0x34, 0x04, 0x24, 0x15, 0x35, 0x05, 0x25, 0x21, 0x31, 0x30, 0x20};

// Packs the two face numbers in both orders because the table holds each pair in one order only. A
// face paired with itself or with its opposite matches no entry.
bool box_faces_adjacent(int f, int g) {
    const uint8_t a = uint8_t((f << 4) | g), b = uint8_t((g << 4) | f);
    for (uint8_t pair : kBoxAdjacentFaces)
        if (pair == a || pair == b) return true;
    return false;
}

vec4 box_face_normal(const phys::cbox& box, int f) {
    const vec4& u = box.axis[f >> 1];
    return (f & 1) ? vec4{-u.x, -u.y, -u.z, 0.0f} : vec4{u.x, u.y, u.z, 0.0f};
}

void box_corners(const phys::cbox& box, vec4 out[8]) {
    static const float kSigns[8][3] = {{-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},
                                       {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}};
    // The fourth component of the centre is not a coordinate (the box pair test adds it up as a
    // radius), so it is cleared before the sums.
    const vec4 c = zero_w(box.centre);
    vec4 h[3];
    for (int k = 0; k < 3; ++k) h[k] = zero_w(box.axis[k]) * box.half[k];
    for (int i = 0; i < 8; ++i) out[i] = c + h[0] * kSigns[i][0] + h[1] * kSigns[i][1] + h[2] * kSigns[i][2];
}

vec4 closest_point_on_quad(const vec4& p, const vec4 v[4], const vec4& n, int* feature) {
    return narrow_geometry_detail::closest_on_polygon(p, v, 4, n, feature);
}
vec4 closest_point_on_triangle(const vec4& p, const vec4 v[3], const vec4& n, int* feature) {
    return narrow_geometry_detail::closest_on_polygon(p, v, 3, n, feature);
}
int closest_point_on_quad_gated(const vec4& p, const vec4 v[4], const vec4& n, uint32_t edge_bits, vec4* out) {
    return narrow_geometry_detail::gated(p, v, 4, n, edge_bits, out);
}
int closest_point_on_triangle_gated(const vec4& p, const vec4 v[3], const vec4& n, uint32_t edge_bits, vec4* out) {
    return narrow_geometry_detail::gated(p, v, 3, n, edge_bits, out);
}

// Half the width of a box's shadow on l, given its scaled half axes. The result grows with the
// length of l, so compare it only with distances measured along the same l.
float projected_radius3(const vec4& h0, const vec4& h1, const vec4& h2, const vec4& l) {
    return std::fabs(ct::dot(l, h0)) + std::fabs(ct::dot(l, h1)) + std::fabs(ct::dot(l, h2));
}
float projected_radius2(const vec4& h0, const vec4& h1, const vec4& l) {
    return std::fabs(ct::dot(l, h0)) + std::fabs(ct::dot(l, h1));
}

void closest_params_lines(const vec4& p0, const vec4& dp, const vec4& q0, const vec4& dq, float* t, float* s) {
    using ct::dot;
    const float a = dot(dp, dp), e = dot(dq, dq), b = dot(dp, dq);
    const vec4 r = p0 - q0;
    const float c = dot(dp, r), f = dot(dq, r);
    // The denominator is the product of the squared lengths times the squared sine of the angle
    // between the lines, so it vanishes for parallel lines. With p0 = (0,0,0), dp = (2,0,0), q0 =
    // (1,-1,1) and dq = (0,4,0) it is 64, and t = 0.5, s = 0.25.
    const float denom = a * e - b * b;
    *t = denom > kPhysTiny ? (b * f - c * e) / denom : 0.5f;
    // A second segment of no length: its only point.
    *s = e > 0.0f ? (b * *t + f) / e : 0.0f;
}

int closest_params_segments_inside(const vec4& p0, const vec4& dp, const vec4& q0, const vec4& dq, float* t, float* s) {
    closest_params_lines(p0, dp, q0, dq, t, s);
    // Distance from 0.5 tests both ends of [0, 1] at once, and the negated form rejects a NaN.
    // Both outputs are already written when 0 is returned.
    if (!(std::fabs(*t - 0.5f) <= 0.5f)) return 0;
    return std::fabs(*s - 0.5f) <= 0.5f ? 1 : 0;
}

void closest_params_segments_clamped(const vec4& p0, const vec4& dp, const vec4& q0, const vec4& dq, float* t,
                                     float* s) {
    using ct::dot;
    const float a = dot(dp, dp), e = dot(dq, dq), b = dot(dp, dq);
    const vec4 r = p0 - q0;
    const float c = dot(dp, r), f = dot(dq, r);
    const float denom = a * e - b * b;
    float tt = denom > kPhysTiny ? ct::clampf((b * f - c * e) / denom, 0.0f, 1.0f) : 0.5f;
    // Solved from the clamped tt, so it is the foot of the point actually chosen on the first
    // segment.
    float ss = e > 0.0f ? (b * tt + f) / e : 0.0f;
    // A first segment of no length keeps its only point.
    const float inv_a = a > 0.0f ? 1.0f / a : 0.0f;
    // Once s is pinned to an end, the earlier t no longer fits and is solved again for that end
    // point. With p0 = (0,0,0), dp = (4,0,0), q0 = (1,1,0) and dq = (1,1,0), the first pass gives
    // t = 0 and s = -1; s becomes 0 and t becomes 4 / 16 = 0.25, the point (1,0,0) below q0.
    if (ss > 1.0f) {
        ss = 1.0f;
        tt = ct::clampf((b - c) * inv_a, 0.0f, 1.0f);
    } else if (ss < 0.0f) {
        ss = 0.0f;
        tt = ct::clampf(-c * inv_a, 0.0f, 1.0f);
    }
    *t = tt;
    *s = ss;
}

int segment_crosses_quad(const vec4& s, const vec4& e, const vec4 v[4], float* t) {
    using namespace narrow_geometry_detail;
    float tt = 0.0f;
    if (!front_to_back(s, e, v, &tt)) return 0;
    // The quad is split along the diagonal from corner 0 to corner 2. Both halves include their
    // border, so a crossing on the diagonal counts. The parameter comes from the plane of the
    // first three corners, so the fourth should lie in that plane.
    if (!crossing_in_triangle(s, e, v[0], v[1], v[2]) && !crossing_in_triangle(s, e, v[0], v[2], v[3])) return 0;
    *t = tt;
    return 1;
}

int segment_crosses_triangle(const vec4& s, const vec4& e, const vec4 v[3], float* t) {
    using namespace narrow_geometry_detail;
    float tt = 0.0f;
    if (!front_to_back(s, e, v, &tt)) return 0;
    if (!crossing_in_triangle(s, e, v[0], v[1], v[2])) return 0;
    *t = tt;
    return 1;
}

int point_in_quad_outline(const phys::cquad& q, const vec4& p) {
    return narrow_geometry_detail::inside_outline(p, q.corner, 4, q.normal);
}
int point_in_triangle_outline(const phys::ctriangle& tri, const vec4& p) {
    return narrow_geometry_detail::inside_outline(p, tri.corner, 3, tri.normal);
}
int point_in_quad(const vec4& p, const vec4 v[4]) {
    const vec4 g = ct::cross(v[1] - v[0], v[2] - v[0]);
    // With a zero normal every side test in inside_outline would be zero and count as inside, so a
    // collapsed quad is turned away first.
    if (!(ct::dot(g, g) > 0.0f)) return 0;
    return narrow_geometry_detail::inside_outline(p, v, 4, g);
}

int point_in_triangle(const vec4& x, const vec4& a0, const vec4& b0, const vec4& c0) {
    using ct::dot;
    const vec4 a = a0 - x, b = b0 - x, c = c0 - x;
    const float ab = dot(a, b), ac = dot(a, c), bc = dot(b, c), aa = dot(a, a), bb = dot(b, b);
    // The two expressions are dot products of a x b with b x c and with c x a, written out through
    // dot products alone. Neither being negative means x sees the three sides turn the same way.
    return (bc * ab - bb * ac >= 0.0f && ac * ab - aa * bc >= 0.0f) ? 1 : 0;
}

int segment_to_plane(const vec4& s, const vec4& e, const vec4& v, const vec4& n, float limit, vec4* out) {
    // d and a are the depths of E and S behind the plane. S in front and E behind give a < 0 < d,
    // so the division below is sound: a = -1 and d = 3 put the crossing at 0.25. The projection in
    // the other case needs n to be a unit vector.
    const float d = ct::dot(v - e, n);
    if (!(d > 0.0f)) return 0;
    const float a = ct::dot(v - s, n);
    if (!(a < limit)) return 0;
    if (a < 0.0f) {
        *out = s + (e - s) * (a / (a - d));
        return 1;
    }
    *out = e + n * d;
    return 2;
}

uint32_t hull_vertex_count(const phys::cconvex& h) {
    return h.vertex_count < phys::kHullMaxVertices ? h.vertex_count : phys::kHullMaxVertices;
}
uint32_t hull_face_count(const phys::cconvex& h) {
    return h.face_count < phys::kHullMaxFaces ? h.face_count : phys::kHullMaxFaces;
}
uint32_t hull_edge_count(const phys::cconvex& h) {
    return h.edge_count < phys::kHullMaxEdges ? h.edge_count : phys::kHullMaxEdges;
}

int hull_face_vertices(const phys::cconvex& hull, uint32_t f, vec4 out[4]) {
    if (f >= hull_face_count(hull)) return 0;
    const phys::convex_face& face = hull.faces[f];
    const uint32_t nv = hull_vertex_count(hull);
    const int count = face.corners[3] == phys::kNoCorner ? 3 : 4;
    for (int k = 0; k < count; ++k) {
        // A corner index past the stored vertices voids the whole face. Some of out may already be
        // written by then, so callers must go by the returned count.
        if (face.corners[k] >= nv) return 0;
        out[k] = zero_w(hull.vertices[face.corners[k]]);
    }
    return count;
}

// Narrows the interval [0, 1] face by face. A plane the segment runs into can raise the start, and
// one it runs out of can lower the end. For a cube spanning 0 to 1 in x, a segment from x = -1
// with d = (4,0,0) enters at 0.25 and leaves at 0.5. An enter of -1 after success means that O is
// not outside any tested plane, and equal ends still count as a hit.
bool clip_segment_to_hull(const phys::cswconvex& hull, const vec4& o, const vec4& d, int* enter, int* leave) {
    float t_in = 0.0f, t_out = 1.0f;
    *enter = *leave = -1;
    const uint32_t nf = hull_face_count(hull);
    for (uint32_t f = 0; f < nf; ++f) {
        vec4 v[4];
        if (hull_face_vertices(hull, f, v) == 0) continue;
        const vec4 m = hull_face_normal(hull.faces[f]);
        const float den = ct::dot(m, d);
        const float num = ct::dot(m, v[0] - o);
        if (std::fabs(den) <= kPhysTiny) {
            // A segment parallel to the face never crosses it, so the side its start lies on
            // decides for the whole segment.
            if (num < 0.0f) return false;
            continue;
        }
        const float t = num / den;
        if (den < 0.0f && t > t_in) t_in = t, *enter = int(f);
        if (den > 0.0f && t < t_out) t_out = t, *leave = int(f);
        if (t_out < t_in) return false;
    }
    return true;
}

bool hull_face_centre(const phys::cswconvex& hull, uint32_t f, vec4* out) {
    vec4 v[4];
    const int count = hull_face_vertices(hull, f, v);
    if (count == 0) return false;
    vec4 sum = v[0] + v[1] + v[2];
    // v[3] is filled only for a quad, so a triangle must not read it.
    if (count == 4) sum = sum + v[3];
    *out = sum * (count == 3 ? 0.33333334f : 0.25f);
    return true;
}

namespace {
namespace narrow_geometry_detail {
// m·(p - F) of every face of y is at most 0 (strict: below 0).
bool behind_all_faces(const phys::cswconvex& y, const vec4& p, bool strict) {
    const uint32_t nf = hull_face_count(y);
    for (uint32_t f = 0; f < nf; ++f) {
        vec4 v[4];
        if (hull_face_vertices(y, f, v) == 0) continue;
        const float s = ct::dot(hull_face_normal(y.faces[f]), p - v[0]);
        // Written as negations so that a NaN fails both variants.
        if (strict ? !(s < 0.0f) : !(s <= 0.0f)) return false;
    }
    return true;
}
}  // namespace narrow_geometry_detail
}  // namespace

int hull_vertex_inside(const phys::cswconvex& x, const phys::cswconvex& y) {
    const uint32_t nv = hull_vertex_count(x);
    for (uint32_t i = 0; i < nv; ++i)
        if (narrow_geometry_detail::behind_all_faces(y, zero_w(x.vertices[i]), false)) return 1;
    return 0;
}

int hull_edge_crosses(const phys::cswconvex& x, const phys::cswconvex& y) {
    const uint32_t ne = hull_edge_count(x), nv = hull_vertex_count(x);
    for (uint32_t i = 0; i < ne; ++i) {
        const phys::convex_edge& e = x.edges[i];
        if (e.a >= nv || e.b >= nv) continue;
        int enter = -1, leave = -1;
        const vec4 o = zero_w(x.vertices[e.a]);
        // An edge wholly inside y also counts, because no plane shortens its interval.
        if (clip_segment_to_hull(y, o, zero_w(x.vertices[e.b]) - o, &enter, &leave)) return 1;
    }
    return 0;
}

int hull_face_centre_inside(const phys::cswconvex& x, const phys::cswconvex& y) {
    const uint32_t nf = hull_face_count(x);
    for (uint32_t f = 0; f < nf; ++f) {
        vec4 z{};
        // The strict form leaves out a centre that lies exactly on one of y's planes, whereas
        // hull_vertex_inside accepts such a point.
        if (hull_face_centre(x, f, &z) && narrow_geometry_detail::behind_all_faces(y, z, true)) return 1;
    }
    return 0;
}

float hull_extent_along(const phys::cswconvex& hull, const vec4& l) {
    float m = 0.0f;
    const uint32_t n = hull_vertex_count(hull);
    const vec4 c = zero_w(hull.centre);
    for (uint32_t i = 0; i < n; ++i) {
        // l is not normalised here, so the extent is in units of its length.
        const float d = ct::dot(hull.vertices[i] - c, l);
        if (d > m) m = d;
    }
    return m;
}

}  // namespace vqd
