// Pair routines of a sphere with a sphere, box, capsule or convex hull: at most one contact each; the
// sphere is the second shape except in sphere-sphere.
#include <cmath>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"

namespace vqd {

namespace {
namespace pair_sphere_detail {

using ct::dot;

// The three rejections against a sphere of radius r at b: bounding spheres (strict), world boxes (A's box
// about its own centre box_a) and coincident centres. d = a - b.
bool sphere_rejected(const vec4& a, float bound_a, const vec4& box_a, const vec4& half_a, const vec4& b, float r) {
    // The w component is cleared so that a value carried there cannot enter the squared distance.
    const vec4 d = zero_w(a - b);
    const float d2 = dot(d, d);
    const float reach = bound_a + r;
    // Written as a negated less-than, the test rejects exact touching and also NaN input. With
    // bounds 2 and 1 and centres 3 apart, 9 < 9 fails and the pair is dropped.
    if (!(d2 < reach * reach)) return true;
    const vec4 e = zero_w(box_a - b);
    if (!(std::fabs(e.x) <= r + half_a.x && std::fabs(e.y) <= r + half_a.y && std::fabs(e.z) <= r + half_a.z))
        return true;
    // Callers build a direction from these centres, so a pair with no measurable separation is
    // turned away here.
    return !(d2 > kPhysTiny);
}

// The normal must be a unit vector pointing from b towards a, with pa on the surface of a and pb
// on that of b. The work contact is filled before it is finished, and the finishing result becomes
// the routine's return value.
int emit(cphys_contact& work, const vec4& normal, const vec4& pa, cphys_shape* a, const vec4& pb, cphys_shape* b,
         cphys_contact_buffer& out) {
    fill_contact(work, normal, pa, a, pb, b);
    return finish_single_contact(work, out);
}

// The contact of two spheres at centres ca, cb: none unless they overlap strictly and are apart.
int spheres_contact(cphys_contact& work, const vec4& ca, float ra, cphys_shape* a, const vec4& cb, float rb,
                    cphys_shape* b, cphys_contact_buffer& out) {
    const vec4 d = zero_w(ca - cb);
    const float d2 = dot(d, d);
    const float reach = ra + rb;
    if (!(d2 < reach * reach) || !(d2 > kPhysTiny)) return 0;
    const vec4 n = d * (1.0f / std::sqrt(d2));
    // Unit spheres at x = 0 and x = 1.5 give n = (-1, 0, 0), pa at x = 1 and pb at x = 0.5, so the
    // two points lie 0.5 past each other.
    return emit(work, n, ca - n * ra, a, cb + n * rb, b, out);
}

// The fraction s in [0, 1] of the step at which spheres moving from a0 to a and b0 to b first touch.
bool first_touch(const vec4& a0, const vec4& a, const vec4& b0, const vec4& b, float reach, float* s) {
    // The problem is reduced to one moving point: p is the starting offset, v the relative motion
    // over the step, and the answer is the smaller s with |p + v*s| = reach.
    const vec4 p = zero_w(a0 - b0);
    const vec4 v = zero_w((a - a0) - (b - b0));
    const float vv = dot(v, v);
    // Without relative motion the quadratic has no leading term, and the division by vv below
    // would fail.
    if (!(vv >= kPhysTiny)) return false;
    const float pv = dot(p, v);
    if (!(pv < 0.0f)) return false;  // not approaching
    const float disc = pv * pv - vv * (dot(p, p) - reach * reach);
    if (!(disc >= 0.0f)) return false;
    // The minus sign picks entry rather than exit. For p = (10, 0, 0), v = (-16, 0, 0) and reach
    // 2: pv = -160, vv = 256, disc = 1024, so root = (160 - 32) / 256 = 0.5, where the offset is
    // 2.
    const float root = (-pv - std::sqrt(disc)) / vv;
    // Spheres already overlapping at the start give a negative entry root and are refused here.
    // The output s is written only on success.
    if (!(root >= 0.0f && root <= 1.0f)) return false;
    *s = root;
    return true;
}

}  // namespace pair_sphere_detail
}  // namespace

int collide_sphere_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                          cphys_contact_buffer& out) {
    using namespace pair_sphere_detail;
    const auto& sa = *static_cast<const phys::cswsphere*>(ga);
    const auto& sb = *static_cast<const phys::cswsphere*>(gb);
    const float ra = sa.centre.w, rb = sb.centre.w;
    const vec4 ca = zero_w(sa.centre), cb = zero_w(sb.centre);
    // One fast shape is enough to take the swept path; two ordinary shapes use their current
    // centres only.
    if (((a->flags | b->flags) & kBodyFast) == 0) return spheres_contact(work, ca, ra, a, cb, rb, b, out);

    const float reach = ra + rb;
    const vec4 a0 = zero_w(sa.previous_centre), b0 = zero_w(sb.previous_centre);
    if (ct::length_sq(cb - ca) < reach * reach) {
        // Overlapping now: the contact is taken where the spheres were at the start of the step.
        const vec4 d = a0 - b0;
        const float d2 = dot(d, d);
        if (!(d2 > kPhysTiny)) return 0;
        const vec4 n = d * (1.0f / std::sqrt(d2));
        // The points may be apart here, because they belong to the start of the step. Unit spheres
        // that began at x = 0 and x = 5 give pa at x = 1 and pb at x = 4.
        return emit(work, n, a0 - n * ra, a, b0 + n * rb, b, out);
    }
    float s = 0.0f;
    // The pair is apart at the end of the step, but may have met and passed in between.
    if (!first_touch(a0, ca, b0, cb, reach, &s)) return 0;
    // Both centres are advanced to the same fraction, so their distance equals reach and the two
    // contact points coincide up to rounding.
    const vec4 at = a0 + (ca - a0) * s, bt = b0 + (cb - b0) * s;
    const vec4 d = zero_w(at - bt);
    const float d2 = dot(d, d);
    if (!(d2 > kPhysTiny)) return 0;
    const vec4 n = d * (1.0f / std::sqrt(d2));
    return emit(work, n, at - n * ra, a, bt + n * rb, b, out);
}

int collide_box_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                       cphys_contact_buffer& out) {
    using namespace pair_sphere_detail;
    const auto& box = *static_cast<const phys::cswbox*>(ga);
    const auto& sp = *static_cast<const phys::cswsphere*>(gb);
    const float r = sp.centre.w;
    const vec4 c = zero_w(box.centre), s = zero_w(sp.centre);
    // The box centre is passed twice because world_half is measured about that same centre.
    if (sphere_rejected(c, box.centre.w, c, box.world_half, s, r)) return 0;
    vec4 q = c;
    const vec4 off = s - c;
    for (int k = 0; k < 3; ++k) {
        const vec4 u = zero_w(box.axis[k]);
        // Clamping the offset on each box axis builds the box point nearest the sphere centre.
        // With half sizes of 1, unrotated at the origin, a sphere at (3, 0.5, 0) gives q = (1,
        // 0.5, 0).
        q = q + u * ct::clampf(dot(off, u), -box.half[k], box.half[k]);
    }
    const vec4 w = q - s;
    const float w2 = dot(w, w);
    // A sphere centre inside the box clamps to itself, which leaves w zero and yields no contact.
    if (!(w2 < r * r) || !(w2 > kPhysTiny)) return 0;
    const vec4 n = w * (1.0f / std::sqrt(w2));
    return emit(work, n, q, a, s + n * r, b, out);
}

int collide_capsule_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                           cphys_contact_buffer& out) {
    using namespace pair_sphere_detail;
    const auto& cap = *static_cast<const phys::cswcapsule*>(ga);
    const auto& sp = *static_cast<const phys::cswsphere*>(gb);
    const float r = sp.centre.w, rc = cap.capsule_dims.x, len = cap.capsule_dims.z * 2.0f;
    const vec4 c = zero_w(cap.centre), s = zero_w(sp.centre), ax = zero_w(cap.axis);
    if (sphere_rejected(c, cap.centre.w, c, cap.world_half, s, r)) return 0;
    const vec4 p0 = c - ax * cap.capsule_dims.z;
    // t is the sphere centre's position along the segment, from 0 at p0 to 1 at the far end. A
    // capsule of zero length skips the division and is treated as a sphere at its centre.
    const float t = len > 0.0f ? ct::clampf(dot(s - p0, ax) / len, 0.0f, 1.0f) : 0.0f;
    const vec4 m = p0 + ax * (t * len);
    const vec4 w = m - s;
    const float w2 = dot(w, w);
    const float reach = rc + r;
    // A sphere centred on the capsule's segment has no usable normal: no contact, as its siblings do.
    if (!(w2 < reach * reach) || !(w2 > kPhysTiny)) return 0;
    const vec4 n = w * (1.0f / std::sqrt(w2));
    // The nearest segment point m is moved out by the capsule radius to reach its surface.
    return emit(work, n, m - n * rc, a, s + n * r, b, out);
}

int collide_convex_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                          cphys_contact_buffer& out) {
    using namespace pair_sphere_detail;
    const auto& hull = *static_cast<const phys::cswconvex*>(ga);
    const auto& sp = *static_cast<const phys::cswsphere*>(gb);
    const float r = sp.centre.w;
    const vec4 c = zero_w(hull.centre), s = zero_w(sp.centre);
    if (sphere_rejected(c, hull.centre.w, hull.box_centre, hull.box_half, s, r)) return 0;

    const vec4 D = s - c;
    const uint32_t nv = hull_vertex_count(hull);
    float reach = -kPhysFloatMax;
    for (uint32_t i = 0; i < nv; ++i) {
        // D is not normalised, so each projection is scaled by its length. Taking the absolute
        // value gives a symmetric extent, which can only make the test below more lenient.
        const float p = std::fabs(dot(hull.vertices[i] - c, D));
        if (p > reach) reach = p;
    }
    const float dd = dot(D, D);
    // Divided by |D| this reads: distance minus r must be below the hull's extent. For D = (3, 0,
    // 0), r = 1 and an extent of 1.5, 9 - 3 = 6 is not below 4.5, so the pair is rejected.
    if (!(dd - r * std::sqrt(dd) < reach)) return 0;

    float best = -kPhysFloatMax;
    bool found = false;
    vec4 normal{}, pa{}, pb{};
    const uint32_t nf = hull_face_count(hull);
    for (uint32_t f = 0; f < nf; ++f) {
        vec4 v[4];
        const int count = hull_face_vertices(hull, f, v);
        if (count == 0) continue;
        const vec4 fn = hull_face_normal(hull.faces[f]);
        const float h = dot(s - v[0], fn);
        // Only faces with the centre in front and nearer than r count. A centre strictly inside a
        // convex hull is behind every face and so produces no contact.
        if (!(h >= 0.0f && h < r)) continue;
        int feature = kFeatureNone;
        const vec4 q = count == 3 ? closest_point_on_triangle(s, v, fn, &feature) : closest_point_on_quad(s, v, fn, &feature);
        // When the nearest point lies within the face, the face's own normal gives the direction,
        // which stays well defined even at h = 0.
        if (feature == kFeatureFace) {
            const float depth = r - h;
            if (depth > best) best = depth, normal = -fn, pb = s - fn * r, pa = q, found = true;
            continue;
        }
        const vec4 w = q - s;
        const float w2 = dot(w, w);
        // On an edge or corner the direction comes from w, so its length must be non-zero and the
        // true distance, not just the plane distance, must be below r.
        if (!(w2 < r * r) || !(w2 > kPhysTiny)) continue;
        const float len = std::sqrt(w2);
        const float depth = r - len;
        // The strict comparison keeps the first face on a tie, as when two faces share the nearest
        // edge.
        if (depth > best) {
            best = depth;
            normal = w * (1.0f / len);
            pb = s + normal * r;
            pa = q;
            found = true;
        }
    }
    if (!found) return 0;
    return emit(work, normal, pa, a, pb, b, out);
}

}  // namespace vqd
