/*
 * Tests rays, segments, resting spheres and moving spheres against a primitive shaped as an
 * axis-aligned box, an oriented box, a quadrangle or a sphere. A query returns 1 after filling the
 * caller's hit record, or 0 with the record untouched, because the rejections come before the
 * first write. Geometry goes in first, then fill_hit adds the flags and the primitive's own handle
 * and attribute. Boxes give no ray, segment or resting-sphere hit from inside, and quadrangles
 * answer only to their front side. The sweeps first check whether the sphere already touches at
 * its start and run the real sweep only when it does not.
 */
#include "engine/collision/primitive_hits.h"

#include <cmath>

#include "engine/collision/closest_points.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/ray_aabb.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/sphere_sweep.h"
#include "engine/gs/debug_shapes.h"

namespace ct {

namespace {
namespace primitive_hits {

// Absolute tolerance on the distance to a face; it does not scale with the size of the box.
constexpr float kFaceTie = 1.1920929e-7f;  // 2^-23

// Works in the box's own frame, with d measured from the centre. g[k] is how far the point is from
// the nearer face on axis k, and the axes that share the smallest g take part, so an edge or
// corner gives a diagonal. With half (1, 2, 3) and d (1, 2, 0), g is (0, 0, 3) and the normal
// about (0.707, 0.707, 0). The smallest axis matches itself, so n is not zero before it is
// normalised.
vec4 local_face_normal(const vec4& d, const vec4& half) {
    float g[3];
    for (int k = 0; k < 3; ++k) g[k] = std::fabs(std::fabs(d[k]) - half[k]);
    const float m = std::fmin(g[0], std::fmin(g[1], g[2]));
    vec4 n{0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(m - g[k]) <= kFaceTie) n[k] = d[k] >= 0.0f ? 1.0f : -1.0f;
    }
    return n * refined_rsqrt(dot(n, n));
}

// Inclusive: a point exactly on a face counts as inside, so a ray starting on the surface gives no
// hit.
bool inside_box(const vec4& d, const vec4& half) {
    return std::fabs(d.x) <= half.x && std::fabs(d.y) <= half.y && std::fabs(d.z) <= half.z;
}

// The fallback covers a zero vector, which has no direction and would divide by zero. It is
// returned as it is, so callers must pass a unit vector.
vec4 unit_or(const vec4& v, const vec4& fallback) {
    const float len2 = dot(v, v);
    return len2 > 0.0f ? v * (1.0f / std::sqrt(len2)) : fallback;
}

float length(const vec4& v) { return std::sqrt(dot(v, v)); }

// The entry of a ray into an axis-aligned box with the face-normal test; false when it starts inside or
// meets the box from within.
bool ray_box(vec4* point, vec4* normal, const aabox& box, const vec4& o, const vec4& d) {
    if (inside_box(o - box.centre, box.half)) return false;
    // A ray has no end, so the origin fills the end field of the segment record.
    if (intersect_ray_aabb(point, box, segment{o, d, o}) == 0) return false;
    *normal = aabox_face_normal(box, *point);
    // Keeps only faces turned against the ray; a point whose normal runs along or across the
    // direction is not an entry.
    return dot(*normal, d) < 0.0f;
}

// Same sequence as ray_box. Only the inside test needs the origin moved into the box frame; point
// and normal come out in world space.
bool ray_obox(vec4* point, vec4* normal, const orbox& box, const vec4& o, const vec4& d) {
    const rotation3 r = rotation_from_quat(box.rotation);
    if (inside_box(to_frame(r, box.centre, o), box.half)) return false;
    if (intersect_ray_obb(point, box, ray{o, d}) == 0) return false;
    *normal = orbox_face_normal(box, *point);
    return dot(*normal, d) < 0.0f;
}

// Ray or segment (limit = length, or a negative limit for none) against a sphere.
bool ray_ball(vec4* position, vec4* point, vec4* normal, const vec4& c, float r, const vec4& o, const vec4& d,
              float limit) {
    // Putting o + d * t into the sphere equation gives t * t + 2 * b * t + k = 0, which needs a
    // unit d. With the centre 10 ahead and r = 2, b = -10, k = 96 and disc = 4, so the entry is at
    // t = 10 - 2 = 8.
    const vec4 m = o - c;
    const float b = dot(m, d), k = dot(m, m) - r * r;
    // The origin is outside and the ray leads away from the centre, so both roots would lie behind
    // it.
    if (b > 0.0f && k > 0.0f) return false;
    const float disc = b * b - k;
    if (disc < 0.0f) return false;
    float t = -b - std::sqrt(disc);
    // The smaller root is negative only when the origin is inside the ball. Unlike the boxes, that
    // still counts as a hit: position stays at the origin, while point is moved out to the surface
    // along the normal.
    if (t < 0.0f) t = 0.0f;
    if (limit >= 0.0f && t > limit) return false;
    *position = o + d * t;
    *normal = with_w(unit_or(*position - c, -d), 0.0f);
    *point = c + *normal * r;
    return true;
}

// Places the sphere's centre so that it rests contact_offset.x clear of p, along the line from p
// to the old centre. For p at x = 1, centre at x = 1.5 and radius 1, the new x is 2 plus the
// offset. The fallback gives the direction when the centre lies exactly on p.
void pushed_out(hit_result* hit, const vec4& p, const vec4& centre, float radius, const vec4& fallback) {
    const vec4 u = unit_or(with_w(centre - p, 0.0f), fallback);
    hit->position = p + u * (radius + contact_offset.x);
}

}  // namespace primitive_hits
}  // namespace

vec4 aabox_face_normal(const aabox& box, const vec4& point) {
    return primitive_hits::local_face_normal(point - box.centre, box.half);
}

// The face is chosen in the box frame, where the faces are axis-aligned, and only the resulting
// normal is rotated back to world space.
vec4 orbox_face_normal(const orbox& box, const vec4& point) {
    const rotation3 r = rotation_from_quat(box.rotation);
    return with_w(rotate(r, primitive_hits::local_face_normal(to_frame(r, box.centre, point), box.half)), 0.0f);
}

// Clamps in the box frame and measures there too, as a rotation keeps lengths. For a point inside,
// clamping changes no coordinate, so the result is exactly 0, and overlap_sphere on the oriented
// box compares against that exact value.
float closest_point_orbox(vec4* out, const vec4& point, const orbox& box) {
    const rotation3 r = rotation_from_quat(box.rotation);
    const vec4 local = to_frame(r, box.centre, point);
    vec4 clamped = local;
    for (int k = 0; k < 3; ++k) clamped[k] = clampf(local[k], -box.half[k], box.half[k]);
    *out = from_frame(r, box.centre, clamped);
    return distance_sq(clamped, local);
}

uint8_t intersect_ray_quad(vec4* out, const ray& r, const quadrangle& q) {
    const float k = dot(q.normal, r.direction);
    // Rejects rays nearly parallel to the plane before the division by k.
    if (std::fabs(k) <= kParallelToPlane) return 0;
    // corner[0].w holds the plane distance, so it must agree with the normal. For normal (0, 1,
    // 0), distance 2, an origin at y = 5 and a direction of -1 in y, t = (2 - 5) / -1 = 3.
    const float t = (q.corner[0].w - dot(q.normal, r.origin)) / k;
    if (t < 0.0f) return 0;
    *out = r.origin + r.direction * t;
    return point_in_polygon(*out, q) ? 1 : 0;
}

void ct_primitive::fill_hit(hit_result* hit, uint32_t flags) const {
    hit->flags = flags;
    hit->polygon = 0;
    hit->attribute = attribute;
    hit->handle = handle;
}

// --- axis-aligned box

int ct_primitive_aabox::cast_ray(hit_result* hit, const ray& r) const {
    vec4 p, n;
    if (!primitive_hits::ray_box(&p, &n, shape.box, r.origin, r.direction)) return 0;
    hit->point = hit->position = p;
    hit->normal = n;
    hit->distance = primitive_hits::length(p - r.origin);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_aabox::cast_segment(hit_result* hit, const segment& s) const {
    vec4 p, n;
    if (!primitive_hits::ray_box(&p, &n, shape.box, s.start, s.direction)) return 0;
    // The crossing lies on the segment's line, so the vectors from it to both ends point the same
    // way only when it is past an end. Start 0, end 4 and crossing 6 give (-6) * (-2) = 12,
    // rejected; crossing 3 gives -3, kept. A crossing exactly at an end gives 0 and is kept.
    if (dot(s.start - p, s.end - p) > 0.0f) return 0;
    hit->point = hit->position = p;
    hit->normal = n;
    hit->distance = primitive_hits::length(p - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_aabox::overlap_sphere(hit_result* hit, const sphere& s) const {
    const aabox& b = shape.box;
    const vec4& c = s.centre;
    if (primitive_hits::inside_box(c - b.centre, b.half)) return 0;
    vec4 p = c;
    for (int k = 0; k < 3; ++k) p[k] = clampf(c[k], b.centre[k] - b.half[k], b.centre[k] + b.half[k]);
    const float d2 = distance_sq(p, c);
    // Strict, so a sphere that just touches the box is no hit here, although the sweep's start
    // test accepts it. Written as a negation so that a NaN distance is also rejected.
    if (!(d2 < c.w * c.w)) return 0;
    const vec4 n = aabox_face_normal(b, p);
    hit->point = p;
    hit->normal = n;
    primitive_hits::pushed_out(hit, p, c, c.w, n);
    // Distance from the query centre to the surface, not the depth of the overlap.
    hit->distance = std::sqrt(d2);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

// The start test clamps the centre to the box. If the centre is inside, the clamped point equals
// the centre, the dot product is 0 and the result is a touch at distance 0, where overlap_sphere
// would report nothing.
int ct_primitive_aabox::sweep_sphere(hit_result* hit, const moving_sphere& s) const {
    const aabox& b = shape.box;
    const float r = s.start.w;
    vec4 p = s.start;
    for (int k = 0; k < 3; ++k) p[k] = clampf(s.start[k], b.centre[k] - b.half[k], b.centre[k] + b.half[k]);
    if (distance_sq(p, s.start) <= r * r) {
        // The contact lies behind the motion, so the sphere is leaving. Returning here, without
        // going on to the sweep, lets a touching sphere move away freely.
        if (dot(p - s.start, s.direction) < 0.0f) return 0;
        hit->point = p;
        hit->normal = aabox_face_normal(b, p);
        hit->position = s.start;
        hit->distance = 0.0f;
        fill_hit(hit, kHitFlag | kHitPrimitive | kHitStartTouch);
        return 1;
    }
    vec4 centre, contact;
    if (sweep_sphere_aabb(&centre, &contact, segment{s.start, s.direction, s.end}, b) == kNoContact) return 0;
    if (dot(contact - s.start, s.direction) < 0.0f) return 0;
    hit->point = contact;
    hit->position = centre;
    hit->normal = aabox_face_normal(b, contact);
    // How far the sphere's centre travels before contact, not the distance to the contact point.
    hit->distance = primitive_hits::length(centre - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

void ct_primitive_aabox::draw_debug() const { vqd::gs_draw_debug_aabox(&shape.box); }

// --- oriented box

int ct_primitive_orbox::cast_ray(hit_result* hit, const ray& r) const {
    vec4 p, n;
    if (!primitive_hits::ray_obox(&p, &n, shape.obox, r.origin, r.direction)) return 0;
    hit->point = hit->position = p;
    hit->normal = n;
    hit->distance = primitive_hits::length(p - r.origin);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_orbox::cast_segment(hit_result* hit, const segment& s) const {
    vec4 p, n;
    if (!primitive_hits::ray_obox(&p, &n, shape.obox, s.start, s.direction)) return 0;
    if (dot(s.start - p, s.end - p) > 0.0f) return 0;
    hit->point = hit->position = p;
    hit->normal = n;
    hit->distance = primitive_hits::length(p - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_orbox::overlap_sphere(hit_result* hit, const sphere& s) const {
    const orbox& b = shape.obox;
    const vec4& c = s.centre;
    vec4 p;
    const float d2 = closest_point_orbox(&p, c, b);
    if (d2 == 0.0f) return 0;  // the centre lies inside
    if (!(d2 < c.w * c.w)) return 0;
    const vec4 n = orbox_face_normal(b, p);
    hit->point = p;
    hit->normal = n;
    primitive_hits::pushed_out(hit, p, c, c.w, n);
    hit->distance = std::sqrt(d2);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

// Follows the same two stages as the axis-aligned box: a touch at the start, then the sweep,
// dropping contacts behind the motion in both.
int ct_primitive_orbox::sweep_sphere(hit_result* hit, const moving_sphere& s) const {
    const orbox& b = shape.obox;
    const float r = s.start.w;
    const vec4 p = ClampPointToOrientedBox(s.start, b);
    if (distance_sq(p, s.start) <= r * r) {
        if (dot(p - s.start, s.direction) < 0.0f) return 0;
        hit->point = p;
        hit->normal = orbox_face_normal(b, p);
        hit->position = s.start;
        hit->distance = 0.0f;
        fill_hit(hit, kHitFlag | kHitPrimitive | kHitStartTouch);
        return 1;
    }
    vec4 centre, contact;
    if (sweep_sphere_obb(&centre, &contact, segment{s.start, s.direction, s.end}, b) == kNoContact) return 0;
    if (dot(contact - s.start, s.direction) < 0.0f) return 0;
    hit->point = contact;
    hit->position = centre;
    hit->normal = orbox_face_normal(b, contact);
    hit->distance = primitive_hits::length(centre - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

void ct_primitive_orbox::draw_debug() const { vqd::gs_draw_debug_orbox(&shape.obox); }

// --- quadrangle

int ct_primitive_quadrangle::cast_ray(hit_result* hit, const ray& r) const {
    const quadrangle& q = shape.quad;
    // One-sided: the ray must run against the normal, so a quadrangle is passed freely from
    // behind.
    if (!(dot(q.normal, r.direction) < 0.0f)) return 0;
    vec4 p;
    if (intersect_ray_quad(&p, r, q) == 0) return 0;
    hit->point = hit->position = p;
    hit->normal = q.normal;
    hit->distance = primitive_hits::length(p - r.origin);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_quadrangle::cast_segment(hit_result* hit, const segment& s) const {
    const quadrangle& q = shape.quad;
    if (!(dot(q.normal, s.direction) < 0.0f)) return 0;
    vec4 p;
    if (intersect_segment_quad(&p, s, q) == 0) return 0;
    hit->point = hit->position = p;
    hit->normal = q.normal;
    hit->distance = primitive_hits::length(p - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_quadrangle::overlap_sphere(hit_result* hit, const sphere& s) const {
    const quadrangle& q = shape.quad;
    const vec4& c = s.centre;
    vec4 p;
    const float d2 = closest_point_quad(&p, c, q).x;
    if (!(d2 < c.w * c.w)) return 0;
    // p lies on the plane, so the sign tells which side the centre is on. Only a centre strictly
    // in front passes; one on the plane gives 0 and no hit.
    if (!(dot(p - c, q.normal) < 0.0f)) return 0;
    hit->point = p;
    hit->normal = q.normal;
    // When the nearest point is on an edge, the push runs from that edge towards the centre and
    // may lean away from the face, while the reported normal stays the face's.
    primitive_hits::pushed_out(hit, p, c, c.w, q.normal);
    hit->distance = std::sqrt(d2);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_quadrangle::sweep_sphere(hit_result* hit, const moving_sphere& s) const {
    const quadrangle& q = shape.quad;
    // Comes before the touch test, so a sphere already touching but moving along or away from the
    // front gives no hit.
    if (!(dot(q.normal, s.direction) < 0.0f)) return 0;
    if (test_sphere_quad(sphere{s.start}, q) != 0) {
        vec4 p;
        closest_point_quad(&p, s.start, q);
        if (dot(s.direction, p - s.start) < 0.0f) return 0;
        hit->point = p;
        hit->position = s.start;
        hit->normal = q.normal;
        hit->distance = 0.0f;
        fill_hit(hit, kHitFlag | kHitPrimitive | kHitStartTouch);
        return 1;
    }
    vec4 centre, contact;
    if (sweep_sphere_quad(&centre, &contact, segment{s.start, s.direction, s.end}, q) == kNoContact) return 0;
    if (dot(contact - s.start, s.direction) < 0.0f) return 0;
    hit->point = contact;
    hit->position = centre;
    hit->normal = q.normal;
    hit->distance = primitive_hits::length(centre - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

void ct_primitive_quadrangle::draw_debug() const { vqd::gs_draw_debug_quadrangle(&shape.quad); }

// --- sphere

int ct_primitive_sphere::cast_ray(hit_result* hit, const ray& r) const {
    const vec4& c = shape.ball.centre;
    vec4 position, point, normal;
    // The negative limit makes the ray endless.
    if (!primitive_hits::ray_ball(&position, &point, &normal, c, c.w, r.origin, r.direction, -1.0f)) return 0;
    hit->point = point;
    hit->position = position;
    hit->normal = normal;
    hit->distance = primitive_hits::length(position - r.origin);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_sphere::cast_segment(hit_result* hit, const segment& s) const {
    const vec4& c = shape.ball.centre;
    vec4 position, point, normal;
    // end.w serves as the segment's length and must not be negative, or the segment would be
    // treated as an endless ray.
    if (!primitive_hits::ray_ball(&position, &point, &normal, c, c.w, s.start, s.direction, s.end.w)) return 0;
    hit->point = point;
    hit->position = position;
    hit->normal = normal;
    hit->distance = primitive_hits::length(position - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_sphere::overlap_sphere(hit_result* hit, const sphere& s) const {
    // A query centre outside this sphere that reaches it is pushed out along the line of centres; a
    // centre inside gives no hit, as for the boxes.
    const vec4& c = shape.ball.centre;
    const float r = c.w, rs = s.centre.w;
    const vec4 offset = with_w(s.centre - c, 0.0f);
    const float d2 = dot(offset, offset);
    // The first bound also keeps d above 0 for the division below. With r = 2, rs = 1 and centres
    // 2.5 apart, the point is 2 from this centre, the position 3 plus the offset, and the distance
    // 0.5.
    if (d2 <= r * r || d2 > (r + rs) * (r + rs)) return 0;
    const float d = std::sqrt(d2);
    const vec4 n = offset * (1.0f / d);
    hit->normal = n;
    hit->point = c + n * r;
    hit->position = hit->point + n * (rs + contact_offset.x);
    hit->distance = d - r;
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

int ct_primitive_sphere::sweep_sphere(hit_result* hit, const moving_sphere& s) const {
    const vec4& c = shape.ball.centre;
    vec4 q, t;
    const int32_t code = sweep_sphere_sphere(&q, &t, s, shape.ball);
    if (code == kNoContact) return 0;
    // The normal runs from this sphere to the moving centre at contact. If both centres coincide
    // there is no such line, and the reversed motion is used.
    const vec4 n = with_w(primitive_hits::unit_or(with_w(q - c, 0.0f), -s.direction), 0.0f);
    const vec4 point = c + n * c.w;
    if (code == kStartTouching) {
        // Touching at the start: reported as the other kinds do, only when moving towards the sphere.
        if (dot(point - s.start, s.direction) < 0.0f) return 0;
        hit->point = point;
        hit->position = s.start;
        hit->normal = n;
        hit->distance = 0.0f;
        fill_hit(hit, kHitFlag | kHitPrimitive | kHitStartTouch);
        return 1;
    }
    hit->point = point;
    hit->position = q;
    hit->normal = n;
    hit->distance = primitive_hits::length(q - s.start);
    fill_hit(hit, kHitFlag | kHitPrimitive);
    return 1;
}

void ct_primitive_sphere::draw_debug() const { vqd::gs_draw_debug_sphere(&shape.ball); }

}  // namespace ct
