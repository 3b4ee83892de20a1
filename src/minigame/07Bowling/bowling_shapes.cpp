/*
 * Fills small shape records and answers geometric questions about them, keeping no state between
 * calls. The sphere tests share one pattern: find a point on the other shape, compare its distance
 * from the centre with the radius, then hand that point and a normal to FillContact. A miss leaves
 * the contact record untouched. Normals follow from corner order through TriangleNormal, and the
 * inside tests rely on that same order, so corners have to run round a shape in one direction.
 */
#include "src/minigame/07Bowling/bowling_shapes.h"

#include <algorithm>

namespace mng_bowling::CCollision {

namespace {

// True when q lies outside the edge e0-e1 as seen along the normal n.
bool OutsideEdge(Float4 e0, Float4 e1, Float4 q, Float4 n) { return Dot3(Cross3(e1 - e0, q - e0), n) < 0.0f; }

// Unit vector by a reciprocal square root refined by one Newton step.
Float4 UnitNewton(Float4 f) {
    const float len2 = Dot3(f, f);
    // A zero vector has no direction, so it comes back as zero instead of causing a division by
    // zero.
    if (len2 <= 0.0f) return Float4{};
    float r = 1.0f / std::sqrt(len2);
    // An exact r makes len2 * r * r equal 1 and this factor 1.5 - 0.5 = 1; a small error in r
    // shrinks to second order.
    r = r * (1.5f - 0.5f * len2 * r * r);
    return Float4{f.x * r, f.y * r, f.z * r, 0.0f};
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

CSegment& InitTwoVectors(CSegment& s, int32_t kind, Float4 p, Float4 q) {
    s.kind = kind;
    s.a = p;
    s.b = q;
    return s;
}
CSegment& InitTwoZeroVectors(CSegment& s, int32_t kind) { return InitTwoVectors(s, kind, Float4{}, Float4{}); }
CSphere& InitTwoZeroVectors(CSphere& s, int32_t kind) {
    s.kind = kind;
    s.position = Float4{};
    s.radius = Float4{};
    return s;
}
CPoint& InitPoint(CPoint& s, int32_t kind, Float4 p) {
    s.kind = kind;
    s.position = p;
    return s;
}
CSphere& InitSphere(CSphere& s, int32_t kind, float radius, Float4 centre) {
    s.kind = kind;
    s.position = centre;
    s.radius = Float4{radius, radius, radius, radius};
    return s;
}
CQuad& InitQuadEmpty(CQuad& q) {
    q = CQuad{};
    q.kind = kShapeQuad;
    return q;
}
// Writes the corners both to the named fields and to copy, and leaves kind alone. The normal uses
// a, b and c, so d has to lie in their plane for it to fit the whole quad.
CQuad& SetQuadCorners(CQuad& q, Float4 a, Float4 b, Float4 c, Float4 d) {
    q.a = q.copy[0] = a;
    q.b = q.copy[1] = b;
    q.c = q.copy[2] = c;
    q.d = q.copy[3] = d;
    q.normal = TriangleNormal(a, b, c);
    return q;
}
CPlane& InitPlane(CPlane& p, Float4 point, Float4 normal) {
    p.kind = kShapePlane;
    p.point = point;
    p.normal = normal;
    return p;
}
CPlane& InitPlaneFromTriangle(CPlane& p, const CTriangle& t) {
    // The plane keeps the kind of its source shape rather than kShapePlane; the tests here do not
    // read kind.
    p.kind = t.kind;
    p.point = t.a;
    p.normal = t.normal;
    return p;
}
CPlane& InitPlaneFromQuad(CPlane& p, const CQuad& q) {
    p.kind = q.kind;
    p.point = q.a;
    p.normal = q.normal;
    return p;
}
CTriangle& InitTriangle(CTriangle& t, int32_t kind, Float4 a, Float4 b, Float4 c) {
    t.kind = kind;
    t.a = a;
    t.b = b;
    t.c = c;
    t.normal = TriangleNormal(a, b, c);
    return t;
}
// Unlike InitQuadFull, this takes the kind from the caller and leaves copy as it was.
CQuad& InitQuad(CQuad& q, int32_t kind, Float4 a, Float4 b, Float4 c, Float4 d) {
    q.kind = kind;
    q.a = a;
    q.b = b;
    q.c = c;
    q.d = d;
    q.normal = TriangleNormal(a, b, c);
    return q;
}
CQuad& InitQuadFull(CQuad& q, Float4 a, Float4 b, Float4 c, Float4 d) {
    q.kind = kShapeQuad;
    return SetQuadCorners(q, a, b, c, d);
}

CSegment& InitEmpty(CSegment& s, int32_t kind) { return InitTwoVectors(s, kind, Float4{}, Float4{}); }
CPlane& InitEmpty(CPlane& p, int32_t kind) {
    p.kind = kind;
    p.point = p.normal = Float4{};
    return p;
}
CTriangle& InitEmpty(CTriangle& t, int32_t kind) {
    t.kind = kind;
    t.a = t.b = t.c = t.normal = Float4{};
    return t;
}
CQuad& InitEmpty(CQuad& q, int32_t kind) {
    q.kind = kind;
    q.a = q.b = q.c = q.d = q.normal = Float4{};
    for (Float4& v : q.copy) v = Float4{};
    return q;
}

// The right-hand rule picks the side: a = (0,0,0), b = (1,0,0), c = (0,1,0) gives (0,0,1), and
// swapping b and c gives (0,0,-1).
Float4 TriangleNormal(Float4 a, Float4 b, Float4 c) {
    const Float4 n = Cross3(b - a, c - a);
    const float len = Length3(n);
    // The cross product's length is twice the triangle's area, so collinear or coincident corners
    // end here with a zero normal.
    if (len <= kShapeEpsilon) return Float4{};
    return Float4{n.x / len, n.y / len, n.z / len, 0.0f};
}

bool IsMovingInto(Float4 v, Float4 n) { return Dot3(v, n) < 0.0f; }

Float4 ClosestPointOnSegment(Float4 p, const CSegment& segment) {
    const Float4 ab = segment.b - segment.a;
    const float len = Length3(ab);
    if (len <= 0.0f) return segment.a;
    const Float4 u = ab * (1.0f / len);
    // t is a length along the segment, not a fraction. With a at the origin, b = (4,0,0) and p =
    // (5,1,0), t is 5, beyond len = 4, so the answer is b.
    const float t = Dot3(p - segment.a, u);
    if (t < 0.0f) return segment.a;
    if (t > len) return segment.b;
    return segment.a + u * t;
}

// The distance argument takes the place of the sphere's radius, which is not read.
bool SphereNearSegment(float distance, const CSegment& segment, const CSphere& sphere) {
    return Length3(sphere.position - ClosestPointOnSegment(sphere.position, segment)) <= distance;
}

bool PointOnSegment(const CSegment& segment, Float4 p) {
    return Length3(ClosestPointOnSegment(p, segment) - p) <= kShapeEpsilon;
}

bool PointInFrontOfPlane(Float4 p, const CPlane& plane) { return Dot3(plane.normal, p - plane.point) >= 0.0f; }

// Signed: negative behind the plane. It is a true distance only when the normal has unit length.
float DistanceToPlane(Float4 p, const CPlane& plane) { return Dot3(plane.normal, p) - Dot3(plane.normal, plane.point); }

Float4 ProjectOnPlane(Float4 p, const CPlane& plane, float* distance) {
    const float d = DistanceToPlane(p, plane);
    if (distance != nullptr) *distance = d;
    return p - plane.normal * d;
}

bool PointOverTriangle(Float4 p, const CTriangle& t, Float4* q, float* distance) {
    const Float4 n = t.normal;
    // Points behind the face are rejected before anything is written, so q and distance change
    // only on success.
    if (Dot3(n, p - t.a) < 0.0f) return false;
    const Float4 proj = p - n * (Dot3(n, p) - Dot3(n, t.a));
    if (OutsideEdge(t.a, t.b, proj, n) || OutsideEdge(t.b, t.c, proj, n) || OutsideEdge(t.c, t.a, proj, n))
        return false;
    if (q != nullptr) *q = proj;
    if (distance != nullptr) *distance = 0.0f;
    return true;
}

bool PointOverQuad(Float4 p, const CQuad& quad, Float4* q, float* distance) {
    // Splits the quad along the diagonal b-d into a, b, d and d, b, c. Both keep the quad's
    // winding and can therefore share its normal; another corner order would turn the edge tests
    // inside out.
    CTriangle first;
    first.kind = kShapeTriangle;
    first.a = quad.a;
    first.b = quad.b;
    first.c = quad.d;
    first.normal = quad.normal;
    if (PointOverTriangle(p, first, q, distance)) return true;
    CTriangle second = first;
    second.a = quad.d;
    second.b = quad.b;
    second.c = quad.c;
    return PointOverTriangle(p, second, q, distance);
}

void FillContact(const CSphere& sphere, CObjColInfo* contact, Float4 normal, Float4 p) {
    if (contact == nullptr) return;
    const Float4 c = sphere.position;
    const float r = sphere.Radius();
    const Float4 towards = p - c;
    const float dist = Length3(towards);
    contact->closest = p;
    contact->normal = normal;
    // Goes r from the centre towards p. With r = 0.1 and dist = 0.08 the factor is 1.25 and the
    // depth 0.02. A p equal to the centre gives no direction, so p itself is used.
    contact->point = dist > 0.0f ? c + towards * (r / dist) : p;
    contact->depth = r - dist;
}

bool SphereVsPlane(const CSphere& sphere, const CPlane& plane, CObjColInfo* contact) {
    const float d = Dot3(plane.normal, sphere.position - plane.point);
    // The centre has to be in front of the plane or on it. The negated form also rejects a NaN
    // distance.
    if (!(d >= 0.0f && d <= sphere.Radius())) return false;
    FillContact(sphere, contact, plane.normal, sphere.position - plane.normal * d);
    return true;
}

bool SphereVsQuadPlane(const CSphere& sphere, const CQuad& quad, CObjColInfo* contact) {
    CPlane plane;
    InitPlaneFromQuad(plane, quad);
    return SphereVsPlane(sphere, plane, contact);
}

bool SphereVsQuadEdges(const CSphere& sphere, const CQuad& quad, CObjColInfo* contact) {
    const Float4 c = sphere.position;
    const Float4 n = quad.normal;
    const float r = sphere.Radius();
    // The centre dropped onto the quad's plane; whether it falls outside an edge decides between
    // edge contact and face contact.
    const Float4 q = c - n * (Dot3(n, c) - Dot3(n, quad.a));
    const Float4 corners[4] = {quad.a, quad.b, quad.c, quad.d};
    for (int e = 0; e < 4; ++e) {
        const Float4 e0 = corners[e], e1 = corners[(e + 1) & 3];
        // The first edge with q outside settles the result, hit or miss. On a rectangle, when q is
        // beyond two adjacent edges, the nearest point on either is their shared corner.
        if (!OutsideEdge(e0, e1, q, n)) continue;
        CSegment edge;
        InitTwoVectors(edge, kShapeSegment, e0, e1);
        const Float4 k = ClosestPointOnSegment(c, edge);
        const Float4 f = c - k;
        const Float4 normal = UnitNewton(f);
        if (!(Dot3(normal, f) >= 0.0f && Length3(f) <= r)) return false;
        FillContact(sphere, contact, normal, k);
        return true;
    }
    // The distance is unsigned here, so unlike in SphereVsPlane a centre behind the quad can also
    // hit, with the same normal n.
    if (Length3(c - q) > r) return false;
    FillContact(sphere, contact, n, q);
    return true;
}

bool SphereVsSegment(const CSphere& sphere, const CSegment& segment, CObjColInfo* contact) {
    const Float4 k = ClosestPointOnSegment(sphere.position, segment);
    if (Length3(sphere.position - k) > sphere.Radius()) return false;
    FillContact(sphere, contact, UnitNewton(sphere.position - k), k);
    return true;
}

// Covers the face only: a sphere overlapping an edge while its centre projects outside the
// triangle is a miss. SphereVsQuadFace does the same for quads.
bool SphereVsTriangle(const CSphere& sphere, const CTriangle& t, CObjColInfo* contact) {
    Float4 q;
    if (!PointOverTriangle(sphere.position, t, &q, nullptr)) return false;
    if (Length3(sphere.position - q) > sphere.Radius()) return false;
    FillContact(sphere, contact, t.normal, q);
    return true;
}

bool SphereVsQuadFace(const CSphere& sphere, const CQuad& quad, CObjColInfo* contact) {
    Float4 q;
    if (!PointOverQuad(sphere.position, quad, &q, nullptr)) return false;
    if (Length3(sphere.position - q) > sphere.Radius()) return false;
    FillContact(sphere, contact, quad.normal, q);
    return true;
}

void ClosestPointsOfSegments(const CSegment& s1, const CSegment& s2, Float4* p1, Float4* p2) {
    const Float4 d1 = s1.b - s1.a, d2 = s2.b - s2.a, w = s1.a - s2.a;
    const float a = Dot3(d1, d1), e = Dot3(d2, d2), f = Dot3(d2, w);
    float s = 0.0f, t = 0.0f;
    // a and e are squared lengths, so a segment shorter than about 0.00035 is treated as a point.
    if (a <= kShapeEpsilon && e <= kShapeEpsilon) {
        s = t = 0.0f;
    } else if (a <= kShapeEpsilon) {
        s = 0.0f;
        t = Clamp01(f / e);
    } else {
        const float c = Dot3(d1, w);
        if (e <= kShapeEpsilon) {
            t = 0.0f;
            s = Clamp01(-c / a);
        } else {
            const float b = Dot3(d1, d2);
            const float denominator = a * e - b * b;
            // A zero denominator means parallel segments, where s = 0 picks a starting point and t
            // follows from it.
            s = denominator != 0.0f ? Clamp01((b * f - c * e) / denominator) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                // Pinning t to an end of s2 makes the earlier s stale, so s is solved again for
                // that end point.
                t = 0.0f;
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }
    if (p1 != nullptr) *p1 = s1.a + d1 * s;
    if (p2 != nullptr) *p2 = s2.a + d2 * t;
}

}  // namespace mng_bowling::CCollision
