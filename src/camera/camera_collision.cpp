/*
 * Answers the camera's collision questions: how far a sphere or a segment can travel, and where a
 * sphere must move to stand clear of nearby polygons. Sweeps go through the engine's world
 * queries; the push-out and the segment test gather polygons into fixed stack buffers and work
 * through them here. The push-out orders its contacts with the sort below before combining them.
 * Points and directions use three lanes, and the fourth is either cleared or carries a radius,
 * length or plane offset.
 */
#include "src/camera/camera_collision.h"

#include <cmath>
#include <cstring>

#include "engine/collision/closest_points.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/world_queries.h"
#include "src/camera/camera_math.h"

namespace {
namespace camera_collision {

constexpr float kEpsilon = 1.1920929e-07f;
// Cosine of about 135 degrees between two pushes, which means the surfaces enclose about 45
// degrees.
constexpr float kWedgeCosine = -0.707f;
constexpr float kRadiusStep = 0.01f;
// Retries with a smaller sphere stop near this radius, which also bounds the recursion in
// PushOutAt.
constexpr float kRadiusFloor = 0.45f;
// Within about 2.6 degrees of the normal, a contact counts as lying on the face rather than on an
// edge or corner.
constexpr float kFaceCosine = 0.999f;
constexpr uint32_t kGatherCapacity = 64;

ct::vec4 ToCt(const CameraVec& v) { return ct::vec4{v.x, v.y, v.z, v.w}; }
CameraVec FromCt(const ct::vec4& v) { return CameraVec{v.x, v.y, v.z, v.w}; }

// The polygon's corners (three or four) and normal.
struct Polygon {
    CameraVec corner[4];
    CameraVec normal;
    uint32_t corners;
};

Polygon PolygonOf(const ct::gathered_polygon& g) {
    Polygon p{};
    p.corners = g.kind == ct::kGatheredQuadrangle ? 4u : 3u;
    for (uint32_t i = 0; i < p.corners; ++i) p.corner[i] = FromCt(g.corner[i]).NoW();
    p.normal = FromCt(g.normal).NoW();
    return p;
}

// The closest point of the gathered polygon to p and its distance.
float ClosestOnPolygon(const ct::gathered_polygon& g, const CameraVec& p, CameraVec* closest) {
    ct::vec4 out{};
    const ct::vec4 q = ToCt(p.NoW());
    if (g.kind == ct::kGatheredQuadrangle)
        ct::closest_point_quad(&out, q, ct::gathered_quadrangle(g));
    else
        ct::closest_point_triangle(&out, q, ct::gathered_triangle(g));
    *closest = FromCt(out).NoW();
    return (p.NoW() - *closest).Length3();
}

// Segment p-q against triangle (a, b, c): the parameter along p-q of the crossing and the weights of b and c.
bool SegmentTriangle(const CameraVec& p, const CameraVec& q, const CameraVec& a, const CameraVec& b, const CameraVec& c,
                     float* t, float* wb, float* wc) {
    // Moller-Trumbore intersection that accepts both sides of the triangle. For a = (0, 0, 0), b =
    // (1, 0, 0), c = (0, 0, 1) and a segment from (0.25, 1, 0.25) to (0.25, -1, 0.25), it yields t
    // = 0.5 and weights 0.25 and 0.25. The outputs are written only on a hit.
    const CameraVec d = q - p, e1 = b - a, e2 = c - a;
    const CameraVec h = d.Cross3(e2);
    const float det = e1.Dot3(h);
    // A determinant near zero means the segment runs parallel to the plane or the triangle has no
    // area; dividing by it would be meaningless.
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    const CameraVec s = p - a;
    const float u = s.Dot3(h) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const CameraVec k = s.Cross3(e1);
    const float v = d.Dot3(k) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float r = e2.Dot3(k) * inv;
    if (r < 0.0f || r > 1.0f) return false;
    *t = r;
    *wb = u;
    *wc = v;
    return true;
}

// Segment p-q against the polygon (fan of triangles): the smallest crossing parameter.
bool SegmentPolygon(const CameraVec& p, const CameraVec& q, const Polygon& poly, float* t) {
    bool any = false;
    // A quadrangle is split into corners 0, 1, 2 and 0, 2, 3; a triangle runs the loop once.
    for (uint32_t i = 1; i + 1 < poly.corners; ++i) {
        float r, u, v;
        if (SegmentTriangle(p, q, poly.corner[0], poly.corner[i], poly.corner[i + 1], &r, &u, &v) && (!any || r < *t)) {
            *t = r;
            any = true;
        }
    }
    return any;
}

// The earliest fraction in [0, 1] at which the segment a-b moved along m touches the polygon.
bool MovingSegmentPolygon(const CameraVec& a, const CameraVec& b, const CameraVec& m, const Polygon& poly, float* best,
                          CameraVec* point) {
    // Reject when every corner lies on one side of the swept quad's plane.
    const CameraVec n = (b - a).Cross3(m).Unit3();
    // The normal has no length when the segment stands still or slides along itself. There is no
    // plane to test against then, so the rejection is skipped.
    if (n.LengthSq3() > 0.0f) {
        int above = 0, below = 0;
        for (uint32_t i = 0; i < poly.corners; ++i) {
            const float s = (poly.corner[i] - a).Dot3(n);
            if (s > 0.0f) ++above;
            if (s < 0.0f) ++below;
        }
        // A corner exactly on the plane counts for neither side, so a polygon that only touches
        // the plane is kept.
        if (above == static_cast<int>(poly.corners) || below == static_cast<int>(poly.corners)) return false;
    }
    bool any = false;
    const auto take = [&](float t, const CameraVec& at) {
        // Ties keep the earlier candidate. A contact at the start is offered first with fraction
        // 0, so nothing later can replace it.
        if (t < 0.0f || t > 1.0f || (any && t >= *best)) return;
        *best = t;
        *point = at;
        any = true;
    };
    float t = 0.0f;
    // Already touching at the start.
    if (SegmentPolygon(a, b, poly, &t)) take(0.0f, a + (b - a) * t);
    // The segment's ends running into the polygon's face.
    if (SegmentPolygon(a, a + m, poly, &t)) take(t, a + m * t);
    if (SegmentPolygon(b, b + m, poly, &t)) take(t, b + m * t);
    // The polygon's edges crossing the swept quad (a, b, b + m, a + m).
    for (uint32_t i = 0; i < poly.corners; ++i) {
        const CameraVec p = poly.corner[i], q = poly.corner[(i + 1) % poly.corners];
        float r, u, v;
        // The quad is tested as two triangles, and the weights give the fraction along the
        // movement. In the first triangle only b + m contains the movement, so the fraction is v;
        // in the second both b + m and a + m do, so it is u + v. Weights 0.25 and 0.5 there mean
        // 0.75.
        if (SegmentTriangle(p, q, a, b, b + m, &r, &u, &v)) take(v, p + (q - p) * r);
        if (SegmentTriangle(p, q, a, b + m, a + m, &r, &u, &v)) take(u + v, p + (q - p) * r);
    }
    return any;
}

// Pushes a sphere out of the polygons it overlaps. The nearest contact's push is applied whole,
// and each later one adds only what the earlier pushes do not cover. The result is written once,
// at the end or by the smaller retry.
void PushOutAt(CameraVec* out, const CameraVec& centre, float radius, uint32_t mask) {
    CameraContact contacts[kCameraMaxContacts];
    ct::gathered_polygon records[kGatherCapacity];
    ct::polygon_collector collector;
    collector.buffer = records;
    collector.capacity = kGatherCapacity;
    const ct::sphere s{ct::vec4{centre.x, centre.y, centre.z, radius}};
    uint32_t gathered = ct::gather_polygons(&collector, s, mask);
    // Keeps the loop within the contacts array, which gets at most one entry per gathered polygon.
    if (gathered > kCameraMaxContacts) gathered = kCameraMaxContacts;

    uint32_t count = 0;
    for (uint32_t i = 0; i < gathered; ++i) {
        const ct::gathered_polygon& g = records[i];
        const Polygon poly = PolygonOf(g);
        CameraVec closest;
        const float distance = ClosestOnPolygon(g, centre, &closest);
        const float planeDistance = (centre - poly.corner[0]).Dot3(poly.normal);
        CameraVec direction = (centre - closest).Unit3();
        // A centre lying on the polygon has no direction away from it, so the normal stands in.
        if (direction.LengthSq3() == 0.0f) direction = poly.normal;
        const float along = std::fabs(direction.Dot3(poly.normal));
        // Only polygons the centre stands in front of, and that the sphere reaches, push.
        if (planeDistance < 0.0f || !(distance < radius)) continue;
        CameraContact& c = contacts[count++];
        // The index into records survives the sort, so the second pass can find the polygon again.
        c.polygon = i;
        c.valid = 1;
        c.face = along >= kFaceCosine ? 1 : 0;
        c.distance = distance;
        closest.Store(c.closest);
        direction.Store(c.direction);
        c.alongNormal = along;
        (centre + poly.normal * (radius - planeDistance)).Store(c.pushed);
        // A face pushes along its normal, an edge or corner along the line to the centre. A sphere
        // of radius 0.5 whose centre is 0.3 above a floor is pushed up by 0.2.
        const CameraVec push = c.face != 0 ? poly.normal * (radius - planeDistance) : direction * (radius - distance);
        push.NoW().Store(c.push);
    }
    CameraSortContacts(contacts, count, nullptr);

    CameraVec moved = centre, accumulated{};
    for (uint32_t i = 0; i < count; ++i) {
        const CameraVec push = CameraVec::Load(contacts[i].push);
        if (i == 0) {
            moved += push;
            accumulated = push;
            continue;
        }
        // Nearly opposite pushes cannot both be satisfied, as each undoes the other. The retry
        // starts from the original centre, dropping the movement gathered so far; once the radius
        // is near the floor, the contact is handled like the others.
        if (push.Dot3(accumulated) < -kEpsilon && push.Unit3().Dot3(accumulated.Unit3()) < kWedgeCosine &&
            radius - kRadiusStep > kRadiusFloor) {
            // A wedge narrower than 45 degrees: start again with a smaller sphere.
            PushOutAt(out, centre, radius - kRadiusStep, mask);
            return;
        }
        CameraVec closest;
        // Earlier pushes may already have cleared this polygon, so its distance is measured again
        // from the moved centre.
        if (!(ClosestOnPolygon(records[contacts[i].polygon], moved, &closest) < radius)) continue;
        const CameraVec axis = accumulated.Unit3();
        // Removing the part along the accumulated push avoids counting it twice or undoing it.
        // After (0, 0.2, 0), a push of (0.1, 0.1, 0) adds only (0.1, 0, 0).
        const CameraVec part = push - axis * push.Dot3(axis);
        moved += part;
        accumulated += part;
    }
    *out = moved;
}

}  // namespace camera_collision
}  // namespace

// Returns whether the sphere was stopped. The inputs are loaded and the outputs preset to a miss
// before the first early return, so out holds the end point when nothing is hit.
bool CameraSweepSphere(float* out, const float* from, const float* to, float radius, uint32_t mask, float* fraction,
                       float* normal) {
    using namespace camera_collision;
    const CameraVec f = CameraVec::Load(from).NoW(), t = CameraVec::Load(to).NoW();
    const CameraVec move = t - f;
    const float length = move.Length3();
    if (fraction != nullptr) *fraction = kCameraNoHitFraction;
    if (normal != nullptr) CameraVec{}.Store(normal);
    t.Store(out);
    // Written as a negation so that a NaN length is turned away too.
    if (!(length > 0.0f)) return false;  // a sweep of zero length hits nothing
    const ct::moving_sphere s{ct::vec4{f.x, f.y, f.z, radius}, ToCt(move.Unit3()), ct::vec4{t.x, t.y, t.z, length},
                              ToCt(move)};
    ct::hit_result hit{};
    if (ct::sphere_sweep(&hit, s, mask) == 0) return false;
    const CameraVec at = FromCt(hit.position).NoW();
    at.Store(out);
    // The fraction is the travelled share of the path: stopping at 3 on a path of length 4 gives
    // 0.75.
    if (fraction != nullptr) *fraction = (at - f).Length3() / length;
    if (normal != nullptr) FromCt(hit.normal).NoW().Store(normal);
    return true;
}

// Sweeps with a quarter of the radius, then pushes out with the full one. The sweep keeps the
// camera from passing through a wall but may end closer to it than the radius; the push restores
// the clearance. With radius 0.4 the sweep uses 0.1.
void CameraSweepAndPush(float* out, const float* from, const float* to, float radius, uint32_t mask) {
    float end[4];
    CameraSweepSphere(end, from, to, radius * 0.25f, mask, nullptr, nullptr);
    // The sweep cleared this lane, and CameraPushSphereOut reads the radius from it.
    end[3] = radius;
    CameraPushSphereOut(out, end, mask);
}

// Takes the centre in the first three lanes and the radius in the fourth. The result's fourth lane
// is zero, so the radius has to be set again before passing it back in.
void CameraPushSphereOut(float* out, const float* sphere, uint32_t mask) {
    CameraVec moved;
    camera_collision::PushOutAt(&moved, CameraVec::Load(sphere).NoW(), sphere[3], mask);
    moved.NoW().Store(out);
}

// Finds the earliest polygon met by the segment a-b as it moves. The result is written only on a
// hit, so its contents mean nothing after false.
bool CameraSweepSegmentTest(const float* a, const float* b, const float* move, uint32_t mask, CameraSegmentHit* result) {
    using namespace camera_collision;
    const CameraVec pa = CameraVec::Load(a).NoW(), pb = CameraVec::Load(b).NoW(), m = CameraVec::Load(move).NoW();
    // The polygons that touch the swept quad a, b, b + move, a + move itself: a long diagonal sweep's bounding
    // box would fill the gather with polygons the segment never reaches.
    const CameraVec corners[4] = {pa, pb, pb + m, pa + m};
    const CameraVec across = (pb - pa).Cross3(m);
    const float acrossLength = across.Length3();
    // A segment that does not move, or moves along itself, spans no area; the normal is then zero
    // instead of a division by zero.
    const CameraVec n = std::isfinite(acrossLength) && acrossLength > 0.0f ? across * (1.0f / acrossLength) : CameraVec{};
    ct::quadrangle swept{};
    swept.normal = ToCt(n.NoW());
    for (int k = 0; k < 4; ++k) swept.corner[k] = ToCt(corners[k].NoW());
    // The first corner's fourth lane carries the plane's offset along the normal.
    swept.corner[0].w = pa.Dot3(n);
    ct::gathered_polygon records[kGatherCapacity];
    ct::polygon_collector collector;
    collector.buffer = records;
    collector.capacity = kGatherCapacity;
    const uint32_t gathered = ct::gather_quadrangle(&collector, swept, mask);
    bool any = false;
    for (uint32_t i = 0; i < gathered && i < kGatherCapacity; ++i) {
        const Polygon poly = PolygonOf(records[i]);
        float t = 0.0f;
        CameraVec point;
        if (!MovingSegmentPolygon(pa, pb, m, poly, &t, &point)) continue;
        // Checking any first keeps the fraction from being read before a hit has set it; on equal
        // fractions the first polygon stays.
        if (any && t >= result->fraction) continue;
        result->fraction = t;
        point.NoW().Store(result->point);
        poly.normal.Store(result->normal);
        any = true;
    }
    return any;
}

// The output point changes meaning: on a hit it is the contact point, on a miss the middle of the
// moved segment. For a = (0, 0, 0), b = (2, 0, 0) and a move of (0, 0, 3), a miss gives (1, 0, 3).
void CameraSweepSegment(float* out, const float* a, const float* b, const float* move, uint32_t mask, float* fraction,
                        float* normal) {
    CameraSegmentHit hit{};
    if (CameraSweepSegmentTest(a, b, move, mask, &hit)) {
        std::memcpy(out, hit.point, sizeof hit.point);
        if (fraction != nullptr) *fraction = hit.fraction;
        if (normal != nullptr) std::memcpy(normal, hit.normal, sizeof hit.normal);
        return;
    }
    const CameraVec mid = (CameraVec::Load(a) + CameraVec::Load(b)) * 0.5f + CameraVec::Load(move);
    mid.NoW().Store(out);
    if (fraction != nullptr) *fraction = kCameraNoHitFraction;
    if (normal != nullptr) CameraVec{}.Store(normal);
}

// Bottom-up merge sort by distance, nearest first. A scratch buffer passed in must hold count
// entries; with null, a local one is used, and a count too large for it leaves the contacts
// unsorted.
void CameraSortContacts(CameraContact* contacts, uint32_t count, CameraContact* scratch) {
    CameraContact local[kCameraMaxContacts];
    if (scratch == nullptr) {
        if (count > kCameraMaxContacts) return;  // no room for the merge: refuse rather than overrun
        scratch = local;
    }
    CameraContact* from = contacts;
    CameraContact* to = scratch;
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t start = 0; start < count; start += 2 * width) {
            // Both bounds are clamped to count, so a leftover run without a partner is simply
            // copied across.
            const uint32_t mid = start + width < count ? start + width : count;
            const uint32_t end = start + 2 * width < count ? start + 2 * width : count;
            uint32_t i = start, j = mid, k = start;
            // Ties take the left run first, so equal distances keep their order.
            while (i < mid && j < end) to[k++] = from[j].distance < from[i].distance ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < end) to[k++] = from[j++];
        }
        CameraContact* swap = from;
        from = to;
        to = swap;
    }
    // After an odd number of passes the sorted data sits in the scratch buffer. Five contacts take
    // widths 1, 2 and 4, so they are copied back.
    if (from != contacts) std::memcpy(contacts, from, sizeof(CameraContact) * count);
}

void TriangleBarycentric(float* out, const float* a, const float* b, const float* c, const float* point) {
    const CameraVec pa = CameraVec::Load(a).NoW(), e1 = CameraVec::Load(b).NoW() - pa, e2 = CameraVec::Load(c).NoW() - pa;
    const CameraVec n = e1.Cross3(e2);
    const float nn = n.LengthSq3();
    // A triangle with almost no area has no usable weights. The negative values returned make a
    // test for a point inside fail.
    if (!(nn > 1.1920929e-07f)) {
        out[0] = -1.0f;
        out[1] = -1.0f;
        out[2] = 2.0f;
        out[3] = 0.0f;
        return;
    }
    const CameraVec p = CameraVec::Load(point).NoW() - pa;
    // Weights of b and c from the sub-triangle areas; the point's projection onto the plane is implied.
    const float wb = p.Cross3(e2).Dot3(n) / nn;
    const float wc = e1.Cross3(p).Dot3(n) / nn;
    // Taking the rest makes the weights sum to one. For corners (0, 0, 0), (2, 0, 0), (0, 2, 0)
    // and point (0.5, 0.5, 3), they are 0.5, 0.25 and 0.25; the height of 3 has no effect.
    const float wa = 1.0f - wb - wc;
    out[0] = wa;
    out[1] = wb;
    out[2] = wc;
    out[3] = 0.0f;
}
