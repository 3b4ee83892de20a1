/*
 * Resolves one buffer entry at a time: resolve picks a resolver by the class and flags of the two
 * shapes, flipping some entries so that the rigid or dynamic body comes first. The resolvers rely
 * on a normal pointing from B towards A, so a negative normal speed means approach and anything
 * else ends the call early. Springs add to force and impulses to the accumulators, leaving
 * velocity alone, but particles against static shapes and pairs of kinematic bodies have their
 * velocity written directly. The resolvers record support and contact counts through book, while
 * resolve sets the touched flags and scene counters.
 */
#include "engine/physics/contact_solver.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_scene.h"
#include "engine/physics/rigid_body.h"

namespace vqd {

namespace {
namespace contact_solve {

// Linear velocity plus angular velocity crossed with the arm from the body's position to the
// point; without kBodyRotation the linear part stands alone.
vec4 point_velocity(const cphys_rigid_dynamic& b, const vec4& point) {
    vec4 v = zero_w(b.velocity);
    if (b.flags & kBodyRotation) v = v + ct::cross(b.world_angular_velocity, zero_w(point - b.position));
    return zero_w(v);
}

// ((I^-1 (r x n)) x r) . n, left out for spheres.
float angular_term(const cphys_rigid_dynamic& b, const vec4& r, const vec4& n) {
    if (b.kind == kShapeSphere) return 0.0f;
    return ct::dot(ct::cross(b.apply_world_inverse_inertia(ct::cross(r, n)), r), n);
}

// A non-rigid support, once recorded, is kept; a rigid one gives way to whichever partner is
// booked next. The maximum follows the running count upwards and is not lowered here.
void book(cphys_rigid_dynamic& b, cphys_shape* partner) {
    if (b.support == nullptr || b.support->kind_class() == kClassRigid) b.support = partner;
    ++b.contact_count;
    b.max_contact_count = std::max(b.max_contact_count, b.contact_count);
}

cphys_rigid_dynamic& body_of(cphys_shape* s) { return *static_cast<cphys_rigid_dynamic*>(s); }

// The impulse of one entry: normal part and, unless told otherwise, the friction part (vn < 0).
vec4 contact_impulse(const cphys_contact& c, const vec4& n, const vec4& vr, float vn, float m_eff, bool friction) {
    const float bounce = c.material_a.combined.bounce;
    // Since bounce is 1 plus the restitution, the impulse first cancels the approach and then adds
    // the rebound: a vn of -5 with bounce 1.4 ends at +2 for a weight of 1.
    const float j = -bounce * vn / m_eff;
    vec4 J = n * j;
    const vec4 vt = zero_w(vr - n * vn);
    if (friction && !near_zero3(vt, kPhysTiny)) {
        const float t = length3(vt);
        // vn is negative, so this factor turns the impulse against the sliding direction, and t -
        // vn cannot be zero. The ratio t / (t - vn) fades friction out as sliding slows: vn -2, t
        // 2, friction 0.5 and m_eff 1 give a magnitude of 2 x 0.5 x 0.5 = 0.5.
        J = J + vt * ((vn * c.material_a.combined.friction / m_eff) * (t / (t - vn)) / t);
    }
    return zero_w(J * c.weight());
}

}  // namespace contact_solve
}  // namespace

vec4 apply_world_inverse_inertia(const cphys_rigid_dynamic& body, const vec4& v) {
    return body.apply_world_inverse_inertia(v);
}

int resolve_rigid(cphys_contact& c, cphys_rigid_dynamic& A, cphys_rigid_dynamic& B) {
    using namespace contact_solve;
    const vec4 n = zero_w(c.normal);
    const vec4 va = point_velocity(A, c.point_a), vb = point_velocity(B, c.point_b);
    const vec4 vr = va - vb;
    const float vn = ct::dot(n, vr);
    if (!(vn < 0.0f)) return 0;

    const vec4 gap = zero_w(c.point_b - c.point_a);
    if (!near_zero3(gap, kPhysEpsilon)) {
        const float d = length3(gap);
        // With a positive kPenetrationSoftening the spring grows less than linearly with depth and
        // turns negative beyond its reciprocal, where the test below drops it.
        const float s = d - kPenetrationSoftening * d * d;
        if (s > 0.0f) {
            float f = A.scene ? A.scene->rigid_params.x * s : 0.0f;
            if ((A.flags | B.flags) & kBodyFast) f = std::sqrt(f);
            const vec4 u = gap * (1.0f / d);
            float share_a = 0.5f, share_b = 0.5f;
            // kContactBelow means B lies along gravity from A, so the upper body A takes the
            // larger share. Each force is also scaled by the body's own mass, which makes the
            // shares ratios of acceleration rather than of force.
            if (c.contact_flags & kContactBelow) share_a = 0.7f, share_b = 0.3f;
            else if (c.contact_flags & kContactAbove) share_a = 0.3f, share_b = 0.7f;
            A.force = A.force + u * (c.weight() * A.mass() * share_a * f);
            B.force = B.force - u * (c.weight() * B.mass() * share_b * f);
        }
    }

    const vec4 ra = zero_w(c.point_a - A.position), rb = zero_w(c.point_b - B.position);
    // This is the sum of inverse masses and angular terms, that is, the reciprocal of an effective
    // mass, which is why contact_impulse divides by it.
    const float m_eff = A.inverse_mass() + B.inverse_mass() + angular_term(A, ra, n) + angular_term(B, rb, n);
    if (!(m_eff > 0.0f)) return 0;
    const bool friction = !((A.flags | B.flags) & kBodyParticle);
    const vec4 J = contact_impulse(c, n, vr, vn, m_eff, friction);
    A.linear_impulse = A.linear_impulse + J;
    B.linear_impulse = B.linear_impulse - J;
    if (A.flags & kBodyRotation) A.angular_impulse = A.angular_impulse + ct::cross(ra, J);
    if (B.flags & kBodyRotation) B.angular_impulse = B.angular_impulse - ct::cross(rb, J);
    book(A, &B);
    book(B, &A);
    return 1;
}

int resolve_kinematic(cphys_contact& c, cphys_rigid_dynamic& D, cphys_rigid_dynamic& K) {
    using namespace contact_solve;
    const vec4 n = zero_w(c.normal);
    const vec4 vr = point_velocity(D, c.point_a) - point_velocity(K, c.point_b);
    const float vn = ct::dot(n, vr);
    if (!(vn < 0.0f)) return 0;
    const vec4 gap = zero_w(c.point_b - c.point_a);
    if (!near_zero3(gap, kPhysEpsilon) && D.scene) {
        const float d = length3(gap);
        const vec4 u = gap * (1.0f / d);
        const vec4 F = gap * D.scene->kinematic_params.x + u * (D.scene->kinematic_params.y * vn);
        // The second term of F works against the spring while the bodies approach, if
        // kinematic_params.y is positive. With x 100, y 2 and depth 0.1, a vn of -3 leaves 10 - 6
        // = 4 and is applied; a vn of -6 gives -2 and is dropped, so this force cannot pull the
        // bodies together.
        if (ct::dot(u, F) > 0.0f) {
            D.force = D.force + F * (c.weight() * D.mass() * 0.3f);
            K.force = K.force - F * (c.weight() * K.mass() * 0.7f);
        }
    }
    const vec4 ra = zero_w(c.point_a - D.position), rb = zero_w(c.point_b - K.position);
    const float m_eff = D.inverse_mass() + K.inverse_mass() + angular_term(D, ra, n) + angular_term(K, rb, n);
    if (!(m_eff > 0.0f)) return 0;
    const vec4 J = contact_impulse(c, n, vr, vn, m_eff, false);
    D.linear_impulse = D.linear_impulse + J;
    K.linear_impulse = K.linear_impulse - J;
    if (D.flags & kBodyRotation) D.angular_impulse = D.angular_impulse + ct::cross(ra, J);
    if (K.flags & kBodyRotation) K.angular_impulse = K.angular_impulse - ct::cross(rb, J);
    book(D, &K);
    book(K, &D);
    return 1;
}

int resolve_static(cphys_contact& c, cphys_rigid_dynamic& A, cphys_shape& S) {
    using namespace contact_solve;
    const vec4 n = zero_w(c.normal);
    const vec4 va = point_velocity(A, c.point_a);
    const float vn = ct::dot(n, va);
    if (!(vn < 0.0f)) return 0;

    const vec4 gap = zero_w(c.point_b - c.point_a);
    if (!near_zero3(gap, kPhysTiny)) {
        const float d = length3(gap);
        const float s = d - kPenetrationSoftening * d * d;
        if (s > 0.0f && A.scene) {
            float f = A.scene->static_params.x * s;
            if (A.flags & kBodyFast) f = std::sqrt(f);
            A.force = A.force + gap * (c.weight() * A.mass() * f / d);
        }
        // Only a contact that really overlaps along the normal pushes the body out.
        const float p = std::max(std::min(ct::dot(gap, n), A.thickness()), 0.0f);
        // The step is the square of the clamped overlap, so an overlap of 0.2 moves the body by
        // 0.04. It is not scaled by the contact weight, and it happens before the arm ra is taken
        // from A.position below.
        A.position = zero_w(A.position + n * (p * p));
    }

    const vec4 vt = zero_w(va - n * vn);
    if (A.flags & kBodyParticle) {
        const float bounce = c.material_a.combined.bounce;
        const float keep = std::max(1.0f - c.material_a.combined.friction, 0.0f);
        // A particle's velocity is replaced at once, so a later entry for the same body starts
        // from the new value. The normal part becomes the rebound alone: vn -5 with bounce 1.4
        // gives +2 along n. Friction of 1 or more removes all sliding.
        A.velocity = zero_w(vt * keep - n * (vn * (bounce - 1.0f)));
    } else {
        const vec4 ra = zero_w(c.point_a - A.position);
        // Only A contributes here, so the other shape acts as if it had infinite mass.
        const float m_eff = A.inverse_mass() + angular_term(A, ra, n);
        if (!(m_eff > 0.0f)) return 0;
        const vec4 J = contact_impulse(c, n, va, vn, m_eff, true);
        A.linear_impulse = A.linear_impulse + J;
        if (A.flags & kBodyRotation) A.angular_impulse = A.angular_impulse + ct::cross(ra, J);
    }
    book(A, &S);
    return 1;
}

int resolve(cphys_contact& c) {
    using namespace contact_solve;
    if (c.contact_flags & kContactSkip) return 1;
    if (c.shape_a == nullptr || c.shape_b == nullptr) return 0;
    cphys_scene* scene = c.shape_a->scene ? c.shape_a->scene : c.scene;
    if (c.shape_a->kind_class() == kClassRigid && c.shape_b->kind_class() == kClassRigid) {
        cphys_rigid_dynamic& A = body_of(c.shape_a);
        cphys_rigid_dynamic& B = body_of(c.shape_b);
        const bool ka = (A.flags & kBodyKinematic) != 0, kb = (B.flags & kBodyKinematic) != 0;
        if (!ka && !kb) {
            const int r = resolve_rigid(c, A, B);
            if (r) {
                if (scene) ++scene->rigid_contacts;
                A.flags |= kBodyTouchedDynamic;
                B.flags |= kBodyTouchedDynamic;
            }
            return r;
        }
        if (ka && kb) {
            // e is half the way from point_a to point_b. Moving A by e and B by -e brings the two
            // points together; both bodies are then stopped, with no impulse and no booking.
            const vec4 e = zero_w((c.point_a + c.point_b) * 0.5f - c.point_a);
            A.position = zero_w(A.position + e);
            B.position = zero_w(B.position - e);
            A.velocity = B.velocity = vec4{0, 0, 0, 0};
            if (scene) ++scene->kinematic_contacts;
            A.flags |= kBodyTouchedKinematic;
            B.flags |= kBodyTouchedKinematic;
            return 1;
        }
        int r;
        if (B.flags & kBodyKinematicAsDynamic) {
            r = resolve_rigid(c, A, B);
        } else {
            // resolve_kinematic takes the dynamic body first, so an entry with the kinematic body
            // in front is exchanged, and the shapes are read from the entry again afterwards.
            if (ka) flip_contact(c);
            r = resolve_kinematic(c, body_of(c.shape_a), body_of(c.shape_b));
        }
        if (r) {
            if (scene) ++scene->kinematic_contacts;
            body_of(c.shape_a).flags |= kBodyTouchedKinematic;
            body_of(c.shape_b).flags |= kBodyTouchedDynamic;
        }
        return r;
    }
    // After this the rigid body, if there is one, is shape_a. A pair with no rigid side fails the
    // next test and is left unresolved.
    if (c.shape_a->kind_class() == kClassKinematicPrimitive || c.shape_a->kind_class() == kClassStatic) flip_contact(c);
    if (c.shape_a->kind_class() != kClassRigid) return 0;
    cphys_rigid_dynamic& A = body_of(c.shape_a);
    const int r = resolve_static(c, A, *c.shape_b);
    if (r) {
        A.flags |= kBodyTouchedStatic;
        if (scene) ++scene->static_contacts;
        if (c.contact_flags & kContactFlagBody) A.flags |= kBodyFlaggedContact;
        // The kind test guards the downcast, since flagged_hits belongs to cphys_rigid_complex.
        if ((c.contact_flags & kContactCountHit) && A.kind == kShapeComplex)
            ++static_cast<cphys_rigid_complex&>(A).flagged_hits;
    }
    return r;
}

}  // namespace vqd
