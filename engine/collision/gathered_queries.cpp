// Casts and tests on a gathered polygon list: every record is rejected by its mask and its box before
// its exact test.
#include <cmath>

#include "engine/collision/box_overlap.h"
#include "engine/collision/closest_points.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/query_shapes.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/sphere_sweep.h"

namespace ct {

namespace {
namespace gathered_queries {

aabox record_box(const gathered_polygon& g) { return aabox{g.bounds_centre, g.bounds_half}; }
aabox overall_box(const polygon_collector& c) { return aabox{c.centre, c.half}; }
// A collector without the kCollectorBounds option, or without a buffer, makes each query here
// return 0 before a record is read.
bool has_bounds(const polygon_collector& c) { return (c.options & kCollectorBounds) != 0 && c.buffer != nullptr; }
// One shared bit is enough, and a mask of 0 matches no record. Since other kinds are turned away
// here, callers can treat whatever is not a triangle as a quadrangle.
bool usable(const gathered_polygon& g, uint32_t mask) {
    return (g.mask & mask) != 0 && (g.kind == kGatheredTriangle || g.kind == kGatheredQuadrangle);
}

// Runs before the first early return, so a miss leaves flags 0 rather than an older hit. Distance
// starts at kFloatMax so that the first contact beats it.
void clear(hit_result* r) {
    *r = hit_result{};
    r->distance = kFloatMax;
}

// Position keeps the w it is given: the sweep passes the radius there, the other callers 0. The
// handle is not written and stays at the 0 left by clear.
void record_hit(hit_result* r, const gathered_polygon& g, const vec4& point, const vec4& position, uint32_t flags,
                float distance) {
    r->point = with_w(point, 0.0f);
    r->position = position;
    r->normal = g.normal;
    r->flags = flags;
    r->distance = distance;
    r->polygon = 0;
    r->attribute = 0xFFFFFFFF;
}

}  // namespace gathered_queries
}  // namespace

int gathered_segment_cast(hit_result* result, const segment& s, uint32_t mask, const polygon_collector& c) {
    using namespace gathered_queries;
    clear(result);
    if (!has_bounds(c) || !test_segment_aabb(s, overall_box(c))) return 0;
    // The working copy shrinks to the nearest hit so far, so the box tests reject more records as
    // the loop goes on.
    segment q = s;
    for (uint32_t i = 0; i < c.count; ++i) {
        const gathered_polygon& g = c.buffer[i];
        if (!usable(g, mask) || !test_segment_aabb(q, record_box(g))) continue;
        // Only faces turned against the direction count; a segment parallel to the face gives 0
        // and is skipped too.
        if (!(dot(g.normal, q.direction) < 0.0f)) continue;
        vec4 p;
        const uint8_t met = g.kind == kGatheredTriangle ? intersect_segment_triangle(&p, q, gathered_triangle(g))
                                                        : intersect_segment_quad(&p, q, gathered_quadrangle(g));
        if (!met) continue;
        const float d = std::sqrt(distance_sq(p, s.start));
        // Strictly nearer, so of two records at the same distance the earlier one stays.
        if (!(d < result->distance)) continue;
        record_hit(result, g, p, with_w(p, 0.0f), kHitFlag | kHitGathered, d);
        // The start never moves, so the new end is the hit point with the shortened length in w: a
        // hit 3 units along a 10 unit segment leaves one of length 3.
        const vec4 to = with_w(p - q.start, 0.0f);
        q.direction = safe_normalize(to);
        q.end = with_w(p, std::sqrt(dot(to, to)));
    }
    return (result->flags & kHitFlag) ? 1 : 0;
}

int gathered_sphere_overlap(hit_result* result, const sphere& s, uint32_t mask, const polygon_collector& c) {
    using namespace gathered_queries;
    clear(result);
    const vec4 centre = with_w(s.centre, 0.0f);
    const float r = s.centre.w;
    // Touching a box exactly is let through here, but the surface test below needs a distance
    // strictly under the radius.
    if (!has_bounds(c) || !(distance_sq_to_aabox(centre, overall_box(c)) <= r * r)) return 0;
    for (uint32_t i = 0; i < c.count; ++i) {
        const gathered_polygon& g = c.buffer[i];
        if (!usable(g, mask) || !(distance_sq_to_aabox(centre, record_box(g)) <= r * r)) continue;
        vec4 p;
        const float d2 = g.kind == kGatheredTriangle ? closest_point_triangle(&p, centre, gathered_triangle(g)).x
                                                     : closest_point_quad(&p, centre, gathered_quadrangle(g)).x;
        // The centre must lie in front of the face; a centre exactly on the surface gives 0 and is
        // skipped.
        if (!(d2 < r * r) || !(dot(p - centre, g.normal) < 0.0f)) continue;
        const float d = std::sqrt(d2);
        if (!(d < result->distance)) continue;
        const vec4 u = with_w(centre - p, 0.0f);
        const vec4 away = dot(u, u) > 0.0f ? safe_normalize(u) : with_w(g.normal, 0.0f);
        // The position is the centre pushed out along the line from the contact point. With radius
        // 2 and the centre 1 above the surface, it ends 2 + contact_offset.x above it, while the
        // recorded distance is 1, not the depth.
        record_hit(result, g, p, with_w(away * (r + contact_offset.x) + p, 0.0f), kHitFlag | kHitGathered, d);
    }
    return (result->flags & kHitFlag) ? 1 : 0;
}

int gathered_sphere_sweep(hit_result* result, const moving_sphere& s, uint32_t mask, const polygon_collector& c) {
    using namespace gathered_queries;
    clear(result);
    if (!has_bounds(c) || !test_capsule_aabb(overall_box(c), segment{s.start, s.direction, s.end})) return 0;
    moving_sphere q = s;
    // Start touches and distances are measured from the full start, with the radius in w; only the
    // end of the path shrinks.
    const vec4 start = s.start;
    for (uint32_t i = 0; i < c.count; ++i) {
        const gathered_polygon& g = c.buffer[i];
        const segment path{q.start, q.direction, q.end};
        if (!usable(g, mask) || !test_capsule_aabb(record_box(g), path)) continue;
        if (!(dot(g.normal, q.direction) < 0.0f)) continue;
        const bool tri = g.kind == kGatheredTriangle;
        const triangle t = gathered_triangle(g);
        const quadrangle quad = gathered_quadrangle(g);
        const sphere ball{start};
        vec4 point, position;
        uint32_t flags;
        float distance;
        // A sphere already touching is handled apart from the sweep: it has travelled nothing, so
        // its distance is 0 and its position is the start.
        if (tri ? test_sphere_triangle(ball, t) : test_sphere_quad(ball, quad)) {
            vec4 p;
            if (tri) {
                closest_point_triangle(&p, start, t);
            } else {
                closest_point_quad(&p, start, quad);
            }
            // A contact point behind the motion is ignored, so a sphere resting against a surface
            // can move away from it.
            if (dot(q.direction, p - start) < 0.0f) continue;
            point = p;
            position = start;
            flags = kHitFlag | kHitGathered | kHitStartTouch;
            distance = 0.0f;
        } else {
            vec4 centre, p;
            // The path already ends at the nearest stop so far, so the sweep works on the
            // shortened motion.
            const int32_t r = tri ? sweep_sphere_triangle(&centre, &p, path, t) : sweep_sphere_quad(&centre, &p, path, quad);
            if (r == kNoContact || dot(q.direction, p - start) < 0.0f) continue;
            point = p;
            position = with_w(centre, start.w);
            flags = kHitFlag | kHitGathered;
            // This is how far the centre travelled, not how far away the contact point is. A
            // centre stopped 4 units along gives 4, and the next path then ends there with 4 in w.
            distance = std::sqrt(distance_sq(centre, start));
        }
        // After a start touch has set 0 nothing can be nearer, so the first such record in list
        // order is the one reported.
        if (!(distance < result->distance)) continue;
        record_hit(result, g, point, position, flags, distance);
        const vec4 m = with_w(position - start, 0.0f);
        q.motion = m;
        q.end = with_w(position, std::sqrt(dot(m, m)));
        // A start contact leaves no motion; keep the direction so later records still face-test.
        if (dot(m, m) > 0.0f) q.direction = safe_normalize(m);
    }
    return (result->flags & kHitFlag) ? 1 : 0;
}

// Has no facing test, unlike the other queries here: a polygon counts from both sides. The answer
// comes from the first overlap found.
int gathered_obb_test(const orbox& box, uint32_t mask, const polygon_collector& c) {
    using namespace gathered_queries;
    if (!has_bounds(c) || !test_aabb_obb(overall_box(c), box)) return 0;
    aabox bounds;
    // The world-aligned bounds are worked out once, so each record gets a cheap box-to-box
    // rejection before the oriented test.
    OrientedBoxWorldBounds(box, &bounds);
    for (uint32_t i = 0; i < c.count; ++i) {
        const gathered_polygon& g = c.buffer[i];
        if (!usable(g, mask) || !aaboxes_overlap(bounds, record_box(g))) continue;
        if (g.kind == kGatheredTriangle ? test_obb_triangle(box, gathered_triangle(g))
                                        : test_obb_quad(box, gathered_quadrangle(g))) {
            return 1;
        }
    }
    return 0;
}

// The yes-or-no form of the cast: it stops at the first front-facing hit in list order, which need
// not be the nearest, so the segment is never shortened.
int gathered_segment_test(const segment& s, uint32_t mask, const polygon_collector& c) {
    using namespace gathered_queries;
    if (!has_bounds(c) || !test_segment_aabb(s, overall_box(c))) return 0;
    for (uint32_t i = 0; i < c.count; ++i) {
        const gathered_polygon& g = c.buffer[i];
        if (!usable(g, mask) || !test_segment_aabb(s, record_box(g))) continue;
        if (!(dot(g.normal, s.direction) < 0.0f)) continue;
        if (g.kind == kGatheredTriangle ? test_segment_triangle(s, gathered_triangle(g))
                                        : test_segment_quad(s, gathered_quadrangle(g))) {
            return 1;
        }
    }
    return 0;
}

}  // namespace ct
