/*
 * Tests a ball against the table's shapes and works out how it moves after a hit. The Collide
 * methods reduce a hit to a contact plane, carrying a normal, a point and surface values; compound
 * shapes get there by building simpler ones, from hatch to quadrangle to triangle to segment to
 * sphere. ResolvePenetration and ApplyContactResponse then need only that plane to correct the
 * ball's position and velocity. Contacts between two balls bypass the planes and go through
 * ResolveBallContact. The Distance methods answer with one value spread over a vector.
 */
#include "src/minigame/05Billiard/billiard_collision.h"

#include <algorithm>

namespace mng_billiard {

BVec4 BilliardRefinedNormalise(BVec4 v) {
    const float x = Dot3(v, v);
    float y = 1.0f / std::sqrt(x);
    // One Newton step sharpens the inverse square root; an exact value passes unchanged, as with x
    // 4 and y 0.5: 0.25 * (3 - 1) = 0.5. The vector must not be zero, which is why RimPoint and
    // ResolveBallContact put in a fixed direction first.
    y = y * 0.5f * (3.0f - x * y * y);
    return {v.x * y, v.y * y, v.z * y, 0.0f};
}

namespace CBilliardCollision {
namespace {

// A hit of `shape` with contact normal n through the surface point q.
void FillContact(CPlane* contact, const CShape& shape, BVec4 n, BVec4 q) {
    // A null contact is allowed: the caller then learns only whether there was a hit.
    if (contact == nullptr) return;
    contact->kind = kShapePlane;
    contact->part = shape.part;
    contact->restitution = shape.restitution;
    contact->friction = shape.friction;
    contact->deceleration = shape.deceleration;
    contact->index = shape.index;
    contact->normal = n;
    contact->point = q;
}

// The rim point nearest p of the horizontal circle of radius r about c; a point on the axis goes towards
// (1, 0, 1).
BVec4 RimPoint(BVec4 c, float r, BVec4 p) {
    const BVec4 d = p - c;
    BVec4 h{d.x, 0.0f, d.z, 0.0f};
    if (std::fabs(d.x) < kBilliardEps && std::fabs(d.z) < kBilliardEps) h = {1.0f, 0.0f, 1.0f, 0.0f};
    h = BilliardRefinedNormalise(h);
    // Rescales by the measured length so that the point lies r from the axis. h has no y part, so
    // the result stays at the height of c.
    h = h * (r / std::sqrt(h.x * h.x + h.z * h.z));
    return c + h;
}

// The same-sign inside test of a point f on the triangle's plane (a zero counts as outside).
bool InsideTriangle(BVec4 n, BVec4 v0, BVec4 v1, BVec4 v2, BVec4 f) {
    const float d0 = Dot3(n, Cross3(v0 - f, v1 - f));
    const float d1 = Dot3(n, Cross3(v1 - f, v2 - f));
    const float d2 = Dot3(n, Cross3(v2 - f, v0 - f));
    // Either sign is accepted, so the winding of the vertices does not matter.
    return (d0 > 0.0f && d1 > 0.0f && d2 > 0.0f) || (d0 < 0.0f && d1 < 0.0f && d2 < 0.0f);
}

float BallRadius(const CSphere& ball) { return ball.radius.x; }

}  // namespace

bool CPlane::Collide(CPlane* contact, const CSphere& ball) const {
    const float R = BallRadius(ball);
    // Signed gap between the ball's surface and the plane, given a unit normal: a centre 0.8 in
    // front with R 1 gives -0.2, a hit. The plane has no bounds and one front side, so a ball
    // wholly behind it counts as a hit too.
    const float s = Dot3(normal, ball.position - (point + normal * R));
    if (!(s < 0.0f)) return false;
    if (contact != nullptr) *contact = *this;
    return true;
}

BVec4 CPlane::Distance(BVec4 p) const { return BVec4::Splat(Dot3(normal, p - point)); }

bool CPoint::Collide(CPlane* contact, const CSphere& ball) const {
    const float R = BallRadius(ball);
    const BVec4 d = ball.position - position;
    const float L = Length3(d);
    if (!(L < R)) return false;
    // The normal runs from the point to the ball's centre, so the ball is pushed straight away
    // from the point.
    const BVec4 n = d * (1.0f / L);
    const float s = Dot3(n, ball.position - (position + n * R));
    if (!(s < 0.0f)) return false;
    FillContact(contact, *this, BVec4{n.x, n.y, n.z, 0.0f}, position);
    return true;
}

BVec4 CPoint::Distance(BVec4 p) const { return BVec4::Splat(Length3(p - position)); }

bool CSphere::Collide(CPlane* contact, const CSphere& ball) const {
    const float R = BallRadius(ball);
    const float r = radius.x;
    const BVec4 d = ball.position - position;
    const float L = Length3(d);
    if (!(L < R + r)) return false;
    BVec4 n = d * (1.0f / L);
    n.w = 0.0f;
    // The contact lies on this sphere's surface, not at its centre, so the contact plane is
    // tangent to the sphere.
    const BVec4 q = position + n * r;
    const float s = Dot3(n, ball.position - (q + n * R));
    if (!(s < 0.0f)) return false;
    FillContact(contact, *this, n, q);
    return true;
}

BVec4 CSphere::Distance(BVec4 p) const { return BVec4::Splat(Length3(p - position) - radius.x); }

bool CSegment::Collide(CPlane* contact, const CSphere& ball) const {
    const float R = BallRadius(ball);
    const BVec4 P = ball.position;
    const BVec4 w = a - b;
    const float len = Length3(w);
    // t runs from b (0) to a (1): with b at x 0, a at x 4 and the ball at x 1 it is 4 / 16 = 0.25.
    const float t = Dot3(P - b, w) / (len * len);
    if (t >= 0.0f && t <= 1.0f) {
        const BVec4 c = b + w * t;
        const BVec4 n = BilliardRefinedNormalise(P - c);
        const BVec4 q = c + n * radius.x;
        const float s = Dot3(n, P - (q + n * R));
        // Beside the segment its nearest point is not an end, so a miss here is final and the caps
        // are not tried.
        if (!(s < 0.0f)) return false;
        FillContact(contact, *this, n, q);
        return true;
    }
    CSphere cap;
    // Past an end only a flagged cap can be hit. It is a sphere of the segment's own radius that
    // is given capRestitution.
    cap.TakeSurfaceOf(*this, capRestitution);
    cap.radius = radius;
    if (capA != 0) {
        cap.position = a;
        if (cap.Collide(contact, ball)) return true;
    }
    if (capB != 0) {
        cap.position = b;
        if (cap.Collide(contact, ball)) return true;
    }
    return false;
}

BVec4 CSegment::Distance(BVec4 p) const {
    const BVec4 w = a - b;
    const float len = Length3(w);
    const float l2 = len * len;
    const float r = radius.x;
    // A segment with almost no length would divide by nearly zero below, so it is measured as a
    // sphere at a.
    if (l2 < kBilliardTouch) return BVec4::Splat(Length3(p - a) - r);
    const float t = Dot3(p - b, w) / l2;
    if (t > 0.0f && t < 1.0f) return BVec4::Splat(Length3(b + w * t - p) - r);
    // Past the ends with neither cap flagged, the answer stays close to FLT_MAX, which never wins
    // a minimum against a real distance.
    float best = FLT_MAX;
    if (capA != 0) best = std::min(best, Length3(p - a));
    if (capB != 0) best = std::min(best, Length3(p - b));
    return BVec4::Splat(best - r);
}

BVec4 CCircle::ClosestPoint(BVec4 p) const { return RimPoint(centre, radius.x, p); }

bool CCircle::Collide(CPlane* contact, const CSphere& ball) const {
    const BVec4 c = ClosestPoint(ball.position);
    if (!(Length3(c - ball.position) - radius.x < kBilliardTouch)) return false;
    // The circle is reduced to its rim point nearest the ball, and the contact normal runs from
    // there to the ball's centre.
    CPoint rim;
    rim.TakeSurfaceOf(*this, restitution);
    rim.position = c;
    return rim.Collide(contact, ball);
}

BVec4 CCircle::Distance(BVec4 p) const { return BVec4::Splat(Length3(ClosestPoint(p) - p)); }

BVec4 CCylinder::ClosestPoint(BVec4 p) const {
    // Without the flags the wall runs on past its ends. With base y 0 and height 2, a point at y 3
    // is matched at y 2 if clampTop is set and at y 3 if not. The result lies on the side wall in
    // every case; the ends have no discs.
    float dy = p.y - base.y;
    if (clampBottom != 0 && dy < 0.0f)
        dy = 0.0f;
    else if (clampTop != 0)
        dy = std::min(height, dy);
    BVec4 axis = base;
    axis.y = base.y + dy;
    return RimPoint(axis, radius.x, p);
}

bool CCylinder::Collide(CPlane* contact, const CSphere& ball) const {
    const BVec4 c = ClosestPoint(ball.position);
    if (!(Length3(c - ball.position) - radius.x < kBilliardTouch)) return false;
    CPoint rim;
    rim.TakeSurfaceOf(*this, restitution);
    rim.position = c;
    return rim.Collide(contact, ball);
}

BVec4 CCylinder::Distance(BVec4 p) const { return BVec4::Splat(Length3(ClosestPoint(p) - p)); }

BVec4 TriangleNormal(BVec4 p, BVec4 q, BVec4 r) {
    const BVec4 c = Cross3(q - p, r - p);
    const float l = Length3(c);
    // Vertices in a line, or nearly so, have no normal and give the zero vector.
    // CTriangle::Collide and SegmentCrossesTriangle then both answer false.
    if (!(l > kBilliardEps)) return {};
    return c * (1.0f / l);
}

bool CTriangle::Collide(CPlane* contact, const CSphere& ball) const {
    const float R = BallRadius(ball);
    const BVec4 P = ball.position;
    const BVec4 n = TriangleNormal(vertex0, vertex1, vertex2);
    if (!(Dot3(n, P - (vertex0 + n * R)) < 0.0f)) return false;
    const BVec4 down = n * -R;
    // t is the centre's height over the face in ball radii, and f is the foot of the
    // perpendicular: R 1 and height 0.5 give t 0.5 and an f half a unit below the centre.
    const float t = Dot3(n, vertex0 - P) / Dot3(n, down);
    const BVec4 f = P + down * t;
    if (InsideTriangle(n, vertex0, vertex1, vertex2, f)) {
        // The length has no sign, so a centre less than R behind the face still hits and gets the
        // front normal.
        if (!(R > Length3(f - P))) return false;
        // Any point of the plane would do, because ResolvePenetration uses the contact point only
        // through its dot product with the normal.
        FillContact(contact, *this, n, vertex0);
        return true;
    }
    const BVec4* v[3] = {&vertex0, &vertex1, &vertex2};
    const int32_t flags[3] = {edge0, edge1, edge2};
    for (int32_t e = 0; e < 3; ++e) {
        if (flags[e] == 0) continue;
        CSegment edge;
        edge.TakeSurfaceOf(*this, edgeRestitution);
        edge.a = *v[e];
        edge.b = *v[(e + 1) % 3];
        // Capping the start of each edge covers all three corners when all edges are flagged. A
        // corner whose outgoing edge is unflagged gets no cap from that edge.
        edge.capA = 1;
        edge.capRestitution = vertexRestitution;
        if (edge.Collide(contact, ball)) return true;
    }
    return false;
}

BVec4 CTriangle::Distance(BVec4 p) const {
    const BVec4 n = TriangleNormal(vertex0, vertex1, vertex2);
    const BVec4 down = -n;
    const float t = Dot3(n, vertex0 - p) / Dot3(n, down);
    const BVec4 f = p + down * t;
    // Unsigned: points on either side of the face at the same height get the same distance.
    if (InsideTriangle(n, vertex0, vertex1, vertex2, f)) return BVec4::Splat(Length3(f - p));
    const BVec4* v[3] = {&vertex0, &vertex1, &vertex2};
    const int32_t flags[3] = {edge0, edge1, edge2};
    // Outside the face only flagged edges are measured; with none flagged the result is FLT_MAX.
    float best = FLT_MAX;
    for (int32_t e = 0; e < 3; ++e) {
        if (flags[e] == 0) continue;
        CSegment edge;
        edge.a = *v[e];
        edge.b = *v[(e + 1) % 3];
        best = std::min(best, edge.Distance(p).x);
    }
    return BVec4::Splat(best);
}

CTriangle CQuadrangle::Half(int32_t which) const {
    CTriangle t;
    t.TakeSurfaceOf(*this, restitution);
    t.vertexRestitution = vertexRestitution;
    t.edgeRestitution = edgeRestitution;
    t.vertex0 = corner0;
    // The halves share the diagonal from corner0 to corner2. Its flag, edge2 in half 0 and edge0
    // in half 1, is not set here, since it is no outer edge of the quadrangle.
    if (which == 0) {
        t.vertex1 = corner1;
        t.vertex2 = corner2;
        t.edge0 = edge0;
        t.edge1 = edge1;
    } else {
        t.vertex1 = corner2;
        t.vertex2 = corner3;
        t.edge1 = edge2;
        t.edge2 = edge3;
    }
    return t;
}

bool CQuadrangle::Collide(CPlane* contact, const CSphere& ball) const {
    // The first half that is hit fills the contact, and the second is then not tried.
    return Half(0).Collide(contact, ball) || Half(1).Collide(contact, ball);
}

BVec4 CQuadrangle::Distance(BVec4 p) const {
    return BVec4::Splat(std::min(Half(0).Distance(p).x, Half(1).Distance(p).x));
}

bool CHatch::OverHole(BVec4 p) const {
    const float r = radius.x;
    const float dx = centre.x - p.x, dz = centre.z - p.z;
    // Only the horizontal distance counts, whatever the height. The rim itself is not over the
    // hole: radius 5 with dx 3 and dz 4 compares 25 > 25 and fails.
    return r * r > dx * dx + dz * dz;
}

CCircle CHatch::Rim() const {
    CCircle c;
    c.TakeSurfaceOf(*this, rimRestitution);
    c.centre = centre;
    c.radius = radius;
    return c;
}

CQuadrangle CHatch::Plate() const {
    const float r = radius.x;
    CQuadrangle q;
    q.TakeSurfaceOf(*this, restitution);
    q.vertexRestitution = q.edgeRestitution = restitution;
    // A square of side 2r around the hole. This corner order makes the normal point up (+y), the
    // side a ball must touch from.
    q.corner0 = {centre.x - r, centre.y, centre.z - r, 0.0f};
    q.corner1 = {centre.x - r, centre.y, centre.z + r, 0.0f};
    q.corner2 = {centre.x + r, centre.y, centre.z + r, 0.0f};
    q.corner3 = {centre.x + r, centre.y, centre.z - r, 0.0f};
    q.edge0 = q.edge1 = q.edge2 = q.edge3 = edgeFlags;
    return q;
}

bool CHatch::Collide(CPlane* contact, const CSphere& ball) const {
    // The ball's centre decides: over the hole the plate is left out, so the ball can pass through
    // and touch only the rim.
    if (OverHole(ball.position)) return Rim().Collide(contact, ball);
    return Plate().Collide(contact, ball);
}

BVec4 CHatch::Distance(BVec4 p) const { return OverHole(p) ? Rim().Distance(p) : Plate().Distance(p); }

bool SegmentCrossesTriangle(const CTriangle& face, const CSegment& segment) {
    const BVec4 n = TriangleNormal(face.vertex0, face.vertex1, face.vertex2);
    const BVec4 u = segment.b - segment.a;
    const float nu = Dot3(n, u);
    // A segment parallel to the face has no single crossing point, and the division below would
    // blow up.
    if (std::fabs(nu) < kBilliardEps) return false;
    const float t = Dot3(n, face.vertex0 - segment.a) / nu;
    const BVec4 x = segment.a + u * t;
    // The segment's end points count as crossing, the triangle's edges do not. The direction of
    // travel through the face makes no difference.
    return InsideTriangle(n, face.vertex0, face.vertex1, face.vertex2, x) && t >= 0.0f && t <= 1.0f;
}

bool SegmentCrossesQuadrangle(const CQuadrangle& face, const CSegment& segment) {
    return SegmentCrossesTriangle(face.Half(0), segment) || SegmentCrossesTriangle(face.Half(1), segment);
}

}  // namespace CBilliardCollision

using CBilliardCollision::CPlane;

void ResolvePenetration(const CPlane& contact, CBilliardBall& ball) {
    const BVec4 n = contact.normal;
    const BVec4 P = ball.position;
    const BVec4 L = P - n * ball.radius.x;
    // L is the ball's deepest point and t the centre's height over the plane in radii. With radius
    // 1 and height 0.75, X lies 0.75 below the centre and L 0.25 deeper, so the ball moves out by
    // 0.25. The length is unsigned, so the ball must really overlap the plane when this is called.
    const float t = Dot3(n, contact.point - P) / Dot3(n, L - P);
    const BVec4 X = P + (L - P) * t;
    ball.position = P + n * Length3(L - X);
}

namespace {

// Shortens a decaying spin vector by magnitude / steps after the contact's friction; below `floor` it is
// cleared (the length is taken before the shortening).
void DecaySpin(BVec4& spin, float friction, float magnitude, uint16_t steps, float floor) {
    spin = spin * (1.0f - friction);
    const float l = Length3(spin);
    // The loss per call is fixed, not proportional: length 1 with friction 0.1 drops to 0.9, then
    // magnitude 1 over 10 steps takes off another 0.1. Callers check that steps is not zero.
    if (l > kBilliardEps) spin = spin * ((l - magnitude / float(steps)) / l);
    if (l < floor) spin = BVec4{};
}

}  // namespace

void ApplyContactResponse(const CPlane& contact, CBilliardBall& ball) {
    const BVec4 n = contact.normal;
    const float ny = n.y;
    BVec4& v = ball.Velocity;
    v = v * (1.0f - contact.friction);
    if (const float speed = Length3(v); speed > kBilliardEps) v = v * ((speed - contact.deceleration) / speed);
    // Cancels the speed along the normal and gives back the restitution's share: restitution 0.5
    // and a normal speed of -2 give -2 + 3 = 1. Friction and deceleration come first, so the
    // bounce starts from the slowed velocity.
    v = v - n * ((1.0f + contact.restitution) * Dot3(n, v));
    if (contact.part == 1 && ny <= kBilliardEps) v = v * 0.8f;
    // Scaled by the normal's height: a level surface keeps the spin, and a vertical one clears it
    // before it can be added to the velocity.
    ball.Spin = ball.Spin * ny;
    if (ball.SpinDecaySteps != 0) {
        v += ball.Spin;
        DecaySpin(ball.Spin, contact.friction, ball.SpinMagnitude, ball.SpinDecaySteps, 1e-7f);
    }
    if (ny <= kBilliardEps) {
        const BVec4 sum = ball.English + v;
        if (std::fabs(sum.x) > kBilliardTouch || std::fabs(sum.y) > kBilliardTouch ||
            std::fabs(sum.z) > kBilliardTouch || std::fabs(sum.w) > kBilliardTouch) {
            const float speed = Length3(v);
            const BVec4 bent = v + ball.English * ((1.0f - ny) * 0.5f);
            const float l = Length3(bent);
            // English turns the ball at a cushion without speeding it up: the bent direction is
            // scaled back to the speed from before. On a vertical face half the English is mixed
            // in, and it is then used up.
            if (l > kBilliardEps) v = bent * (speed / l);
            ball.English = BVec4{};
        }
    }
    if (ball.EnglishDecaySteps != 0)
        DecaySpin(ball.English, contact.friction, ball.EnglishMagnitude, ball.EnglishDecaySteps, 1e-5f);
}

void ResolveBallContact(CBilliardBall& a, CBilliardBall& b) {
    const BVec4 diff = b.position - a.position;
    const float d = Length3(diff);
    const float s = a.radius.x + b.radius.x;
    const BVec4 n = d < kBilliardEps ? BVec4{1.0f, 0.0f, 0.0f, 0.0f} : BilliardRefinedNormalise(diff);
    // Only the velocity along the line of centres is exchanged, as between equal masses without
    // loss: if a arrives at 2 and b rests, a keeps 0 and b leaves with 2. The sideways parts stay
    // with their balls.
    const BVec4 k = n * Dot3(n, a.Velocity - b.Velocity);
    a.Velocity -= k;
    b.Velocity += k;
    // Only a is moved, by the full overlap; b keeps its place.
    a.position -= n * (s - d);
    a.English = BVec4{};
    b.English = BVec4{};
}

}  // namespace mng_billiard
