// The sphere overlap and the sphere sweep of a set walker: floods from the leaf of the centre (or the
// sweep's start) through neighbour and child links, with a visited byte per cell and a stack of cells
// still to test.
#include <cmath>
#include <cstring>

#include "engine/collision/box_overlap.h"
#include "engine/collision/closest_points.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/set_walker.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/sphere_sweep.h"

namespace ct {

namespace {
namespace set_flood {

vec4 centre_of(const set_cell& c) { return vec4{c.centre[0], c.centre[1], c.centre[2], 0.0f}; }

// Squared distance from p to the cube of a cell (0 inside).
float distance_sq_to_cube(const vec4& p, const set_cell& c) {
    // Clamping p to the cube gives its nearest point. On an axis with centre 0 and half 2, p = 5
    // clamps to 2 and adds 9; an axis on which p lies within the cube adds 0.
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float lo = c.centre[a] - c.half, hi = c.centre[a] + c.half;
        const float q = clampf(p[a], lo, hi);
        sum += (q - p[a]) * (q - p[a]);
    }
    return sum;
}

// Squared distance from p to an axis-aligned box.
float distance_sq_to_box(const vec4& p, const aabox& b) {
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float q = clampf(p[a], b.centre[a] - b.half[a], b.centre[a] + b.half[a]);
        sum += (q - p[a]) * (q - p[a]);
    }
    return sum;
}

// The w is the half diagonal, half times the square root of 3, the radius of the sphere around the
// cube. The capsule test takes the cell in this form.
aabox cube_box(const set_cell& c) {
    return aabox{vec4{c.centre[0], c.centre[1], c.centre[2], c.half * 1.7320509f},
                 vec4{c.half, c.half, c.half, 0.0f}};
}

// Runs `step` for every triangle, then every quadrangle of a leaf.
template <typename Step>
bool each_polygon(const set_cell& cell, Step&& step) {
    // Triangles and quadrangles are two separate index ranges. The result is true whatever the
    // steps find, and a step that returns early skips only its own polygon.
    for (uint32_t k = 0; k < cell.triangle_count; ++k) step(cell.first_triangle + k);
    for (uint32_t k = 0; k < cell.quad_count; ++k) step(cell.first_quad + k);
    return true;
}

// The w receives the raw bits of the flags, not a number, so it must be cleared before the normal
// is used as a full vector.
vec4 normal_of(const set_polygon& p) {
    vec4 n{p.normal[0], p.normal[1], p.normal[2], 0.0f};
    std::memcpy(&n.w, &p.flags, 4);
    return n;
}

}  // namespace set_flood
}  // namespace

// Finds the nearest facing polygon within reach of the sphere. The query's state lives in the
// walker's members, so one walker can run only one query at a time. If the root cube is out of
// reach, result is left untouched; otherwise it is written even without a hit, and then only its
// flags are meaningful.
int set_walker::sphere_overlap(hit_result* result, const sphere& s, uint32_t query_mask) {
    using namespace set_flood;
    const vec4 c = s.centre;
    // Every facing polygon within radius + margin counts, so the reach tests use the same radius.
    const float reach = c.w + sphere_query_margin.x;
    if (!(distance_sq_to_cube(c, cells[1]) <= reach * reach)) return 0;
    mask = query_mask;
    hit.flags = 0;
    const uint32_t leaf = descend(1, c);
    // The visited bytes and the stack live in this local, so both member pointers are cleared
    // before it goes out of scope.
    set_flood_space space;
    visited = space.visited;
    cell_stack = space.stack;
    origin = c;
    // Starting at the squared reach makes the limit and the nearest-so-far test one comparison.
    best = splat(reach * reach);
    flood_sphere(leaf);
    visited = nullptr;
    cell_stack = nullptr;
    if (hit.flags & kHitFlag) {
        const vec4 u = with_w(c - hit.point, 0.0f);
        const vec4 away = dot(u, u) > 0.0f ? safe_normalize(u) : with_w(hit.normal, 0.0f);
        // Puts the sphere centre at radius plus contact offset from the touched point, on the side
        // where it already is. With the point at 0, the centre at height 0.5 and radius 1, the new
        // height is 1 plus the offset.
        hit.position = with_w(away * (c.w + contact_offset.x) + hit.point, 0.0f);
        hit.distance = std::sqrt(best.x);
        hit.attribute = attributes[hit.polygon];
    }
    *result = hit;
    return (hit.flags & kHitFlag) ? 1 : 0;
}

// Expects origin, mask, best, hit.flags and the flood space to be set by the caller, and leaves
// the nearest polygon in hit and best. Quadrangles are unpacked into the member polygon, which is
// overwritten for each one tested.
void set_walker::flood_sphere(uint32_t start_leaf) {
    using namespace set_flood;
    const vec4 c = with_w(origin, 0.0f);
    const float reach = origin.w + sphere_query_margin.x;
    flood(
        start_leaf, [&](const set_cell& cell) { return distance_sq_to_cube(c, cell) <= reach * reach; },
        [&](const set_cell& cell) {
            return each_polygon(cell, [&](uint32_t i) {
                const set_polygon& p = polygons[i];
                if ((p.mask & mask) == 0) return;
                const vec4 sph = polygon_sphere(i);
                const float rr = reach + sph.w;
                // The polygon's bounding sphere is compared first, which spares distant polygons
                // the closest-point work.
                if (!(distance_sq(c, sph) <= rr * rr)) return;
                vec4 q;
                float d2;
                // Polygon indices below triangle_count are triangles, and the rest are
                // quadrangles.
                if (i < triangle_count) {
                    triangle t;
                    fill_triangle(i, &t);
                    d2 = closest_point_triangle(&q, c, t).x;
                } else {
                    fill_quad(i, &polygon);
                    d2 = closest_point_quad(&q, c, polygon).x;
                }
                const vec4 n = normal_of(p);
                // Only a polygon whose normal side holds the centre counts. With the centre 2
                // above the point and the normal up, the dot is -2 and it counts; with the normal
                // down it is 2 and it does not. On equal distances the first one found stays.
                if (d2 < best.x && dot(q - c, n) < 0.0f) {
                    best = splat(d2);
                    hit.point = with_w(q, 0.0f);
                    hit.normal = n;
                    hit.flags |= kHitFlag;
                    hit.polygon = i;
                }
            });
        });
}

// Finds the first facing polygon that the moving sphere touches. The radius travels in start.w and
// the path length in end.w. A path that misses the root cube returns 0 with result untouched.
int set_walker::sphere_sweep(hit_result* result, const moving_sphere& s, uint32_t query_mask) {
    using namespace set_flood;
    sweep = s;
    const set_cell& root = cells[1];
    const vec4 rc = centre_of(root);
    const vec4 grown = splat(root.half + kWalkSlack);
    // An end inside the slightly enlarged root cube settles the question cheaply; the capsule test
    // is needed only when both ends are outside.
    if (!within_half_extents(s.start - rc, grown) && !within_half_extents(s.end - rc, grown)) {
        const aabox box{with_w(rc, root.centre[3]), vec4{root.half, root.half, root.half, 0.0f}};
        if (!test_capsule_aabb(box, segment{s.start, s.direction, s.end})) return 0;
    }
    mask = query_mask;
    hit.flags = 0;
    best = splat(kFloatMax);
    const uint32_t leaf = descend(1, s.start);
    set_flood_space space;
    visited = space.visited;
    cell_stack = space.stack;
    const float r = s.start.w, len = s.end.w;
    if (len < kShortSweepRatio * r) {
        // A short path fits well in one sphere around its middle. Radius 1 and length 1 give a
        // sphere of radius 1.5, and the flood then needs only point distances.
        origin = with_w((s.start + s.end) * 0.5f, r + len * 0.5f);
        flood_sweep_short(leaf);
    } else {
        vec4 lo, hi;
        // The box around the whole swept volume. On an axis running from 0 to 10 with radius 1 it
        // spans -1 to 11, so its centre is 5 and its half extent 6.
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::fmin(s.start[a] - r, s.end[a] - r);
            hi[a] = std::fmax(s.start[a] + r, s.end[a] + r);
        }
        const vec4 half = with_w((hi - lo) * 0.5f, 0.0f);
        swept_box = aabox{with_w((lo + hi) * 0.5f, std::sqrt(dot(half, half))), half};
        flood_sweep_long(leaf);
    }
    visited = nullptr;
    cell_stack = nullptr;
    if (hit.flags & kHitFlag) {
        // In a sweep, best holds the squared travel of the sphere centre, so this is the distance
        // moved before contact, and 0 for a touch at the start.
        hit.distance = std::sqrt(best.x);
        hit.attribute = attributes[hit.polygon];
    }
    *result = hit;
    return (hit.flags & kHitFlag) ? 1 : 0;
}

namespace {
namespace set_flood {

// The exact step of one polygon of a sweep flood, after its pre-test.
void sweep_polygon(set_walker& w, uint32_t i) {
    const moving_sphere& s = w.sweep;
    const vec4 start = s.start;
    const sphere ball{start};
    const segment path{s.start, s.direction, s.end};
    const bool is_quad = i >= w.triangle_count;
    triangle t;
    if (is_quad) {
        w.fill_quad(i, &w.polygon);
    } else {
        w.fill_triangle(i, &t);
    }
    // Contact at the start is handled apart from the sweep and ends the work on this polygon
    // whether or not it is recorded.
    const uint8_t touching = is_quad ? test_sphere_quad(ball, w.polygon) : test_sphere_triangle(ball, t);
    if (touching) {
        vec4 p;
        if (is_quad) {
            closest_point_quad(&p, start, w.polygon);
        } else {
            closest_point_triangle(&p, start, t);
        }
        // A start overlap behind the motion is ignored, not swept.
        if (dot(s.direction, p - start) >= 0.0f && w.best.x > 0.0f) {
            // No later travel can be below 0, so the first start touch recorded stays the result
            // and replaces any swept hit found before it.
            w.best = splat(0.0f);
            w.hit.point = with_w(p, 0.0f);
            w.hit.position = start;
            w.hit.normal = normal_of(w.polygons[i]);
            w.hit.flags |= kHitFlag | kHitStartTouch;
            w.hit.polygon = i;
        }
        return;
    }
    vec4 centre, contact;
    const int32_t r = is_quad ? sweep_sphere_quad(&centre, &contact, path, w.polygon)
                              : sweep_sphere_triangle(&centre, &contact, path, t);
    if (r == kNoContact) return;
    // Squared travel orders hits as travel itself does: 3 beats 5 because 9 is below 25. Contacts
    // behind the start are dropped.
    const float travel = distance_sq(start, centre);
    if (dot(s.direction, contact - start) >= 0.0f && travel < w.best.x) {
        w.best = splat(travel);
        w.hit.point = with_w(contact, 0.0f);
        w.hit.position = with_w(centre, start.w);
        w.hit.normal = normal_of(w.polygons[i]);
        w.hit.flags |= kHitFlag;
        w.hit.polygon = i;
    }
}

// Keeps polygons that match the mask and whose normal points against the motion. A polygon
// parallel to the motion gives 0 and is left out.
bool faces_motion(const set_walker& w, uint32_t i) {
    const set_polygon& p = w.polygons[i];
    if ((p.mask & w.mask) == 0) return false;
    const vec4 n{p.normal[0], p.normal[1], p.normal[2], 0.0f};
    return dot(w.sweep.direction, n) < 0.0f;
}

}  // namespace set_flood
}  // namespace

// Reads the enclosing sphere that sphere_sweep puts in origin. That sphere does not shrink as hits
// are found, so nearer polygons in cells reached later still get their turn.
void set_walker::flood_sweep_short(uint32_t start_leaf) {
    using namespace set_flood;
    const vec4 c = with_w(origin, 0.0f);
    const float big_r = origin.w;
    flood(
        start_leaf, [&](const set_cell& cell) { return distance_sq_to_cube(c, cell) <= big_r * big_r; },
        [&](const set_cell& cell) {
            return each_polygon(cell, [&](uint32_t i) {
                if (!faces_motion(*this, i)) return;
                const vec4 sph = polygon_sphere(i);
                const float rr = big_r + sph.w;
                if (!(distance_sq(c, sph) <= rr * rr)) return;
                sweep_polygon(*this, i);
            });
        });
}

// Relies on swept_box as set by sphere_sweep. Cells and polygons each pass a cheap test against
// that box before the one against the capsule, since the box of a long slanted path covers much
// space that the sphere does not cross.
void set_walker::flood_sweep_long(uint32_t start_leaf) {
    using namespace set_flood;
    const float r = sweep.start.w;
    const segment axis{sweep.start, sweep.direction, sweep.end};
    flood(
        start_leaf,
        [&](const set_cell& cell) {
            for (int a = 0; a < 3; ++a) {
                if (!(std::fabs(swept_box.centre[a] - cell.centre[a]) <= cell.half + swept_box.half[a])) return false;
            }
            return test_capsule_aabb(cube_box(cell), axis) != 0;
        },
        [&](const set_cell& cell) {
            return each_polygon(cell, [&](uint32_t i) {
                if (!faces_motion(*this, i)) return;
                const vec4 sph = polygon_sphere(i);
                if (!(distance_sq_to_box(sph, swept_box) <= sph.w * sph.w)) return;
                // The nearest point of the path to the polygon's bounding sphere: if the gap
                // exceeds both radii together, the moving sphere cannot reach the polygon.
                const vec4 q = closest_point_segment(sph, axis);
                const float rr = r + sph.w;
                if (!(distance_sq(q, sph) <= rr * rr)) return;
                sweep_polygon(*this, i);
            });
        });
}

}  // namespace ct
