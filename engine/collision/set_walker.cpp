/*
 * Finds polygons that a segment crosses from the front by walking an octree of cells from leaf to
 * leaf. ray_cast and ground_cast build a segment for segment_cast, which clips it to the root,
 * finds the first leaf with descend and runs walk_down or walk_cells. Both walks filter a leaf's
 * polygons cheaply before hit_polygon makes the exact test. While walk_cells shortens current,
 * requested and origin keep the caller's segment, and best and hit carry the nearest finding
 * between cells. attach must run before a cast, since it sets the array pointers. Cell 1 is the
 * root, and index 0 means no cell.
 */
#include "engine/collision/set_walker.h"

#include <cmath>
#include <cstring>

#include "engine/collision/collision_set.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/ray_aabb.h"
#include "engine/collision/shape_cast.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace set_walker_impl {

vec4 load3(const float* p, float w) { return vec4{p[0], p[1], p[2], w}; }

vec4 cell_centre(const set_cell& c) { return vec4{c.centre[0], c.centre[1], c.centre[2], c.centre[3]}; }

// Squared distance from p to the segment a-b.
float distance_sq_to_edge(const vec4& p, const vec4& a, const vec4& b) {
    const vec4 e = b - a;
    const float len2 = dot(e, e);
    // A zero-length edge takes t = 0, so the distance is measured to a and nothing is divided by
    // zero.
    float t = len2 > 0.0f ? dot(p - a, e) / len2 : 0.0f;
    t = clampf(t, 0.0f, 1.0f);
    return distance_sq(p, a + e * t);
}

// point_in_corners rejects points on an edge, so without this test a segment through the seam of
// two polygons could pass between them. The tolerance is compared with a squared distance.
bool near_an_edge(const vec4& p, const vec4* corner, int count) {
    for (int i = 0; i < count; ++i) {
        if (distance_sq_to_edge(p, corner[i], corner[(i + 1) % count]) < edge_tolerance.x) return true;
    }
    return false;
}

// The normal's y as a signed integer is above 0: upward-facing (-0 and 0 fail).
bool faces_up(float ny) {
    int32_t bits;
    std::memcpy(&bits, &ny, 4);
    return bits > 0;
}

}  // namespace set_walker_impl
}  // namespace

int within_half_extents(const vec4& offset, const vec4& half) {
    return std::fabs(offset.x) <= half.x && std::fabs(offset.y) <= half.y && std::fabs(offset.z) <= half.z ? 1 : 0;
}

set_walker& set_walker::reset() {
    polygon = quadrangle{};
    return *this;
}

// The header's byte offsets become pointers into the set itself; nothing is copied, so the set
// must stay in place while the walker uses it.
int set_walker::attach(const void* set, uint32_t set_handle) {
    const set_header* h = set_header_of(set);
    const uint8_t* base = static_cast<const uint8_t*>(set);
    cells = reinterpret_cast<const set_cell*>(base + h->cell_offset);
    polygons = reinterpret_cast<const set_polygon*>(base + h->polygon_offset);
    // Triangles come first in the polygon array, so an index of triangle_count or more means a
    // quad; hit_polygon relies on this.
    quads = polygons + h->triangle_count;
    vertices = reinterpret_cast<const float*>(base + h->vertex_offset);
    spheres = reinterpret_cast<const float*>(base + h->sphere_offset);
    extra = base + h->extra_offset;
    attributes = reinterpret_cast<const uint32_t*>(base + h->attribute_offset);
    cell_count = h->cell_count;
    triangle_count = h->triangle_count;
    handle = set_handle;
    hit.handle = set_handle;
    return 0;
}

uint32_t set_walker::descend(uint32_t n, const vec4& p) const {
    // Preparation bounds every chain of children by kSetMaxDepth.
    for (int depth = 0; depth <= kSetMaxDepth && cells[n].child[0] != 0; ++depth) {
        const set_cell& c = cells[n];
        // One bit per axis picks the child: x adds 1, y 2, z 4, and a point level with the centre
        // takes the upper side. An offset of (1, -2, 0) gives 1 + 0 + 4 = child 5.
        const int k = (p.x - c.centre[0] >= 0.0f ? 1 : 0) + (p.y - c.centre[1] >= 0.0f ? 2 : 0) +
                      (p.z - c.centre[2] >= 0.0f ? 4 : 0);
        n = c.child[k];
    }
    return n;
}

void set_walker::fill_triangle(uint32_t i, triangle* out) const {
    const set_polygon& p = polygons[i];
    out->normal = vec4{p.normal[0], p.normal[1], p.normal[2], 0.0f};
    // The flags travel as raw bits in the normal's w, so that lane must not be read as a number;
    // dot ignores it.
    std::memcpy(&out->normal.w, &p.flags, 4);
    for (int k = 0; k < 3; ++k) out->corner[k] = set_walker_impl::load3(vertices + 3u * p.index[k], 0.0f);
    out->corner[0].w = dot(out->normal, out->corner[0]);
}

void set_walker::fill_quad(uint32_t i, quadrangle* out) const {
    const set_polygon& p = polygons[i];
    out->normal = vec4{p.normal[0], p.normal[1], p.normal[2], 0.0f};
    std::memcpy(&out->normal.w, &p.flags, 4);
    for (int k = 0; k < 4; ++k) out->corner[k] = set_walker_impl::load3(vertices + 3u * set_quad_index(p, k), 0.0f);
    out->corner[0].w = dot(out->normal, out->corner[0]);
}

vec4 set_walker::polygon_sphere(uint32_t i) const {
    const float* s = spheres + 4u * i;
    return vec4{s[0], s[1], s[2], s[3]};
}

// Overwrites the shared polygon scratch on each call, even when the polygon is missed. The plane
// and distance tests come first, so the inside test runs only for a point that could win.
bool set_walker::hit_polygon(uint32_t i, bool record) {
    const bool is_quad = i >= triangle_count;
    vec4 corner[4];
    int count = 3;
    if (is_quad) {
        fill_quad(i, &polygon);
        count = 4;
    } else {
        triangle t;
        fill_triangle(i, &t);
        polygon.normal = t.normal;
        for (int k = 0; k < 3; ++k) polygon.corner[k] = t.corner[k];
        // Fills the unused fourth corner; count stays 3, so the inside and edge tests never read
        // it.
        polygon.corner[3] = t.corner[0];
    }
    for (int k = 0; k < 4; ++k) corner[k] = polygon.corner[k];
    vec4 p;
    // Uses the requested segment because the start of current moves during walk_cells.
    if (!intersect_segment_plane(&p, requested, plane_of(polygon))) return false;
    const float d2 = distance_sq(p, origin);
    // Strictly nearer: on a tie the polygon found earlier stays, and a NaN distance is refused.
    if (!(d2 < best.x)) return false;
    if (!point_in_corners(p, corner, count) && !set_walker_impl::near_an_edge(p, corner, count)) return false;
    if (record) {
        hit.point = p;
        hit.position = p;
        best = splat(d2);
        hit.normal = polygon.normal;
        hit.flags |= kHitFlag;
        hit.polygon = i;
    }
    return true;
}

int set_walker::segment_cast(hit_result* result, const segment& s, uint32_t query_mask) {
    mask = query_mask;
    current = s;
    requested = s;
    hit.flags = 0;
    best = splat(kFloatMax);
    origin = s.start;
    const set_cell& root = cells[1];
    const vec4 c = set_walker_impl::cell_centre(root);
    // A start outside the root, beyond the slack, is moved to the entry point so that descend
    // begins inside the tree.
    if (!within_half_extents(s.start - c, splat(root.half + kWalkSlack))) {
        const aabox box{c, vec4{root.half, root.half, root.half, 0.0f}};
        vec4 entry;
        if (!intersect_ray_aabb(&entry, box, s)) return 0;
        // A positive dot puts start and end on the same side of the entry, so the segment stops
        // short of the root. With start 0, entry 5 and end 3 along one axis, (-5)(-2) = 10 is a
        // miss; end 8 gives -15 and goes on.
        if (dot(s.start - entry, s.end - entry) > 0.0f) return 0;
        const vec4 rest = s.end - entry;
        current.start = with_w(entry, s.start.w);
        current.direction = safe_normalize(rest);
        current.end = with_w(s.end, std::sqrt(dot(rest, rest)));
    }
    if (current.end.w < kWalkSlack) return 0;
    const uint32_t leaf = descend(1, current.start);
    if (std::fabs(current.direction.y + 1.0f) <= kStraightDown) {
        walk_down(leaf);
    } else {
        walk_cells(leaf, false);
    }
    *result = hit;
    // By now result has been overwritten even on a miss, while the earlier returns leave it
    // untouched. Its distance and attribute are filled in only for a hit.
    if ((hit.flags & kHitFlag) == 0) return 0;
    result->distance = std::sqrt(best.x);
    result->attribute = attributes[hit.polygon];
    return 1;
}

// Same clipping as segment_cast, but it uses walk_cells for vertical segments too and ends at the
// first crossing, which need not be the nearest.
int set_walker::segment_test(const segment& s, uint32_t query_mask) {
    mask = query_mask;
    current = s;
    requested = s;
    hit.flags = 0;
    best = splat(kFloatMax);
    origin = s.start;
    const set_cell& root = cells[1];
    const vec4 c = set_walker_impl::cell_centre(root);
    if (!within_half_extents(s.start - c, splat(root.half + kWalkSlack))) {
        const aabox box{c, vec4{root.half, root.half, root.half, 0.0f}};
        vec4 entry;
        if (!intersect_ray_aabb(&entry, box, s)) return 0;
        if (dot(s.start - entry, s.end - entry) > 0.0f) return 0;
        const vec4 rest = s.end - entry;
        current.start = with_w(entry, s.start.w);
        current.direction = safe_normalize(rest);
        current.end = with_w(s.end, std::sqrt(dot(rest, rest)));
    }
    if (current.end.w < kWalkSlack) return 0;
    walk_cells(descend(1, current.start), true);
    return (hit.flags & kHitFlag) ? 1 : 0;
}

int set_walker::ray_cast(hit_result* result, const ray& r, uint32_t query_mask) {
    const float reach = 2.0f * cells[1].centre[3];
    const segment s{r.origin, r.direction, with_w(r.origin + r.direction * reach, reach)};
    return segment_cast(result, s, query_mask);
}

// Keeping x and z makes the direction vertical, which lets segment_cast choose walk_down for a
// point above the root's floor.
int set_walker::ground_cast(hit_result* result, const vec4& point, uint32_t query_mask) {
    const set_cell& root = cells[1];
    const vec4 end{point.x, root.centre[1] - root.half, point.z, 0.0f};
    const vec4 d = end - point;
    const segment s{point, safe_normalize(d), with_w(end, std::sqrt(dot(d, d)))};
    return segment_cast(result, s, query_mask);
}

void set_walker::walk_cells(uint32_t leaf, bool test_only) {
    // A valid walk enters every leaf at most once; the bound keeps hostile links from cycling.
    for (uint32_t steps = 0; steps <= cell_count && leaf != 0; ++steps) {
        const set_cell& cell = cells[leaf];
        const vec4 dir = current.direction;
        for (int run = 0; run < 2; ++run) {
            // Both runs index the whole polygons array, so first_quad counts from its start and
            // not from quads.
            const uint32_t first = run == 0 ? cell.first_triangle : cell.first_quad;
            const uint32_t count = run == 0 ? cell.triangle_count : cell.quad_count;
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t i = first + k;
                const set_polygon& p = polygons[i];
                if ((p.mask & mask) == 0) continue;
                const vec4 n{p.normal[0], p.normal[1], p.normal[2], 0.0f};
                if (!(dot(dir, n) < 0.0f)) continue;
                const vec4 sph = polygon_sphere(i);
                // Bounding-sphere filter against what is left of the segment, widened by a margin.
                const vec4 q = closest_point_segment(sph, current);
                const float reach = sph.w + sphere_query_margin.x;
                if (!(distance_sq(q, sph) <= reach * reach)) continue;
                if (hit_polygon(i, !test_only) && test_only) {
                    hit.flags |= kHitFlag;
                    return;
                }
            }
        }
        // Next cell: where the segment leaves this cube.
        const vec4 c = set_walker_impl::cell_centre(cell);
        const float h = cell.half;
        const vec4 end = current.end;
        const vec4 off = end - c;
        bool outside[3];
        bool any = false;
        for (int a = 0; a < 3; ++a) {
            outside[a] = h < std::fabs(off[a]);
            any = any || outside[a];
        }
        if (!any) return;
        // Slab test run backwards from the end: the largest of the per-axis near distances is
        // where the segment leaves the cube. With centre 0, h 1, end 5 and direction +1 on x, s1 =
        // 6 and s2 = 4, so s = 4 and the exit is at 1.
        float s = -kFloatMax;
        for (int a = 0; a < 3; ++a) {
            // An axis with almost no motion is skipped, since dividing by it would give a huge or
            // infinite distance.
            if (!(std::fabs(dir[a]) > kWalkSlack)) continue;
            const float s1 = (c[a] - end[a] - h) / -dir[a], s2 = (c[a] - end[a] + h) / -dir[a];
            const float sa = s1 < s2 ? s1 : s2;
            if (sa > s) s = sa;
        }
        const vec4 exit = with_w(end - dir * s, 0.0f);
        // A recorded hit that lies within the cells walked so far cannot be beaten by a later cell.
        if ((hit.flags & kHitFlag) && best.x <= distance_sq(exit, origin)) return;
        const vec4 nudged = exit - dir * kWalkSlack;
        // The start moves to just before the exit and end.w shrinks with it; closest_point_segment
        // clamps to that length, so the two must change together.
        if (dot(nudged - origin, dir) > 0.0f) {
            current.start = with_w(nudged, current.start.w);
            current.end.w = std::sqrt(distance_sq(end, nudged));
        }
        if (current.end.w < kWalkSlack) return;
        // Picks the face to leave through: among axes where the end lies outside, the one whose
        // face is closest to the exit point.
        float nearest = kFloatMax;
        for (int a = 0; a < 3; ++a) {
            if (!outside[a]) continue;
            const float gap = std::fabs(std::fabs(exit[a] - c[a]) - h);
            if (gap < nearest) nearest = gap;
        }
        // At a cube edge or corner several gaps tie; the axis with the largest direction component
        // wins, then y before x before z.
        float steepest = -1.0f;
        bool keep[3];
        for (int a = 0; a < 3; ++a) {
            keep[a] = outside[a] && std::fabs(std::fabs(exit[a] - c[a]) - h) == nearest;
            if (keep[a] && std::fabs(dir[a]) > steepest) steepest = std::fabs(dir[a]);
        }
        for (int a = 0; a < 3; ++a) keep[a] = keep[a] && std::fabs(dir[a]) == steepest;
        int link;
        if (keep[1]) {
            link = dir.y < 0.0f ? 2 : 3;
        } else if (keep[0]) {
            link = dir.x < 0.0f ? 0 : 1;
        } else if (keep[2]) {
            // The z links run opposite to x and y: 4 leads to +z and 5 to -z.
            link = dir.z < 0.0f ? 5 : 4;
        } else {
            return;
        }
        const uint32_t next = cell.neighbour[link];
        if (next == 0) return;
        // A neighbour may be an internal cell, so descend finds the leaf that holds the exit
        // point.
        leaf = descend(next, exit);
    }
}

// Unlike walk_cells it leaves current unchanged, so the filter below spans the full vertical
// segment in each cell.
void set_walker::walk_down(uint32_t leaf) {
    for (uint32_t steps = 0; steps <= cell_count && leaf != 0; ++steps) {
        const set_cell& cell = cells[leaf];
        const vec4 e = current.end;
        const float len = current.end.w;
        for (int run = 0; run < 2; ++run) {
            const uint32_t first = run == 0 ? cell.first_triangle : cell.first_quad;
            const uint32_t count = run == 0 ? cell.triangle_count : cell.quad_count;
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t i = first + k;
                const set_polygon& p = polygons[i];
                if (!set_walker_impl::faces_up(p.normal[1]) || (p.mask & mask) == 0) continue;
                const vec4 sph = polygon_sphere(i);
                const vec4 d = sph - e;
                // g is the vertical gap from the sphere centre to the segment, measured up from
                // its end. With len 10, d.y 12 and reach 3, g = -2, leaving 9 - 4 = 5 for the
                // squared horizontal distance.
                const float g = clampf(d.y, 0.0f, len) - d.y;
                const float reach = sph.w + sphere_query_margin.x;
                if (!(d.x * d.x + d.z * d.z <= reach * reach - g * g)) continue;
                hit_polygon(i, true);
            }
        }
        const vec4 c = set_walker_impl::cell_centre(cell);
        const float h = cell.half;
        const float bottom = c.y - h;
        // A recorded hit at or above this cell's floor cannot be beaten by a cell further down.
        if ((hit.flags & kHitFlag) && hit.point.y >= bottom) return;
        if (!(h < std::fabs(e.x - c.x) || h < std::fabs(e.y - c.y) || h < std::fabs(e.z - c.z))) return;
        const uint32_t next = cell.neighbour[2];
        if (next == 0) return;
        // This cell's floor is the top of the cell below, so descend takes the upper children
        // there.
        leaf = descend(next, vec4{current.start.x, bottom, current.start.z, 0.0f});
    }
}

}  // namespace ct
