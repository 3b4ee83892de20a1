/*
 * Gives rigid spheres, boxes and capsules their mass and inertia and moves them through time. A
 * body is built first, then placed, since place refuses an unbuilt one. measure_motion does the
 * per-frame work of damping, rest detection and travel measurement; integrate_step and
 * apply_impulses do the work of a sub-step. Velocity, forces and impulses are in world axes, while
 * angular velocity and the accumulated angular momentum are in body axes, so torques and angular
 * impulses are rotated before use. World geometry is derived from position and orientation by
 * refresh_geometry and has to be refreshed after either changes.
 */
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/hull_mass.h"
#include "engine/physics/physics_scene.h"

namespace vqd {

namespace {
namespace rigid_body_state {

// Shared by all bodies. The largest float means no limit, and measure_motion then skips the test.
float g_momentum_limit = kPhysFloatMax;

// Shortens a vector to the limit and keeps its direction: (6, 8, 0) with limit 5 becomes (3, 4,
// 0). The square root is taken only when the limit is exceeded.
vec4 clamp_length(const vec4& v, float limit) {
    const float l2 = ct::dot(v, v);
    if (l2 > limit * limit) return zero_w(v * (limit / std::sqrt(l2)));
    return v;
}

// Body-frame vector of a world vector and back, by the orientation's rotation.
vec4 to_body(const vec4& q, const vec4& v) { return zero_w(ct::unrotate(ct::rotation_from_quat(q), v)); }
vec4 to_world(const vec4& q, const vec4& v) { return zero_w(ct::rotate(ct::rotation_from_quat(q), v)); }

vec4 vmin(const vec4& a, const vec4& b) { return vec4{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0}; }
vec4 vmax(const vec4& a, const vec4& b) { return vec4{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0}; }

void box_to_centre_half(const vec4& lo, const vec4& hi, vec4* c, vec4* h) {
    if (c) *c = zero_w((lo + hi) * 0.5f);
    if (h) *h = zero_w((hi - lo) * 0.5f);
}

// Half sizes of the axis-aligned box around a rotated box: absolute values make each axis add its
// full reach. A quarter turn about z takes (1, 2, 3) to (2, 1, 3).
vec4 abs_rotated(const ct::rotation3& r, const vec4& half) {
    vec4 out{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(r.row[i].x) * half.x + std::fabs(r.row[i].y) * half.y + std::fabs(r.row[i].z) * half.z;
    return out;
}

}  // namespace rigid_body_state
}  // namespace

float momentum_limit() { return rigid_body_state::g_momentum_limit; }
void set_momentum_limit(float limit) { rigid_body_state::g_momentum_limit = limit; }

// A positive w is the mass itself; otherwise z is a density in units of 1000, so z 0.5 with volume
// 2 gives 1000. This is the input layout: once built, a body's material holds inverse mass in z
// and mass in w.
float mass_from_material(const vec4& m, float volume) { return m.w > 0.0f ? m.w : m.z * 1000.0f * volume; }

// Radius of the sphere with this volume, from V = 4/3 π r³; a volume of 4.18879 gives 1.
float equal_volume_radius(float volume) { return std::cbrt(0.75f * volume / 3.14159265f); }

// Inverts by cofactors. A zero or non-finite determinant returns false and leaves the output
// untouched. The result is gathered in a local first, so in and out may be the same matrix.
bool invert_tensor(const mat3& in, mat3* out) {
    const vec4 c0 = ct::cross(in.row[1], in.row[2]);
    const vec4 c1 = ct::cross(in.row[2], in.row[0]);
    const vec4 c2 = ct::cross(in.row[0], in.row[1]);
    const float det = ct::dot(in.row[0], c0);
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float inv = 1.0f / det;
    // The inverse's columns are the row cross products; written by rows.
    mat3 r;
    r.row[0] = vec4{c0.x * inv, c1.x * inv, c2.x * inv, 0};
    r.row[1] = vec4{c0.y * inv, c1.y * inv, c2.y * inv, 0};
    r.row[2] = vec4{c0.z * inv, c1.z * inv, c2.z * inv, 0};
    *out = r;
    return true;
}

cphys_rigid_dynamic::cphys_rigid_dynamic(uint32_t shape_kind) : cphys_shape(shape_kind) {}

// A body outside a scene falls back on the frame time shared by all scenes.
float cphys_rigid_dynamic::frame_dt_now() const { return scene ? scene->frame_dt : current_frame_time(); }
float cphys_rigid_dynamic::frame_rate_now() const {
    if (scene) return scene->frame_rate;
    const float t = current_frame_time();
    return t > 0.0f ? 1.0f / t : 0.0f;
}

void cphys_rigid_dynamic::set_inverse_inertia_from_tensor(const mat3& tensor) {
    mat3 inv = tensor;
    if (!invert_tensor(tensor, &inv)) inv = tensor;
    // Clears rounding residue so that a nearly diagonal inverse can take the short form below.
    // Diagonal entries are treated alike: an inertia of 65536 or more gives an inverse of zero.
    for (auto& row : inv.row)
        for (int k = 0; k < 3; ++k)
            if (std::fabs(row[k]) <= kPhysTiny) row[k] = 0.0f;
    const bool diagonal = std::fabs(inv.row[0].y) <= kPhysEpsilon && std::fabs(inv.row[0].z) <= kPhysEpsilon &&
                          std::fabs(inv.row[1].x) <= kPhysEpsilon && std::fabs(inv.row[1].z) <= kPhysEpsilon &&
                          std::fabs(inv.row[2].x) <= kPhysEpsilon && std::fabs(inv.row[2].y) <= kPhysEpsilon;
    if (diagonal) {
        const vec4 d{inv.row[0].x, inv.row[1].y, inv.row[2].z, 0};
        // Short form: row 0 is the diagonal in body axes, row 1 the diagonal in world axes, which
        // integrate_step renews as the body turns, and row 2 is unused. kBodyFullInertia tells
        // readers which layout is stored, so the flag and the matrix must change together.
        inverse_inertia = mat3{{d, d, vec4{0, 0, 0, 0}}};
        flags &= ~kBodyFullInertia;
    } else {
        inverse_inertia = inv;
        flags |= kBodyFullInertia;
    }
}

// Shared part of the builds: fixes mass, extents and flags. It works on the caller's material and
// changes nothing when it refuses a mass that is zero, negative, NaN or infinite.
int32_t cphys_rigid_dynamic::apply_build(const vec4& given, float volume, float bounding_radius, float thick,
                                         uint32_t keep_flag) {
    const float m = mass_from_material(given, volume);
    if (!(m > 0.0f) || !std::isfinite(m)) return kPhysInvalidArg;
    material = vec4{given.x, given.y, 1.0f / m, m};
    const float r_eq = equal_volume_radius(volume);
    // Volume, bounding radius, smallest half thickness, equal-volume radius. The motion measure
    // and the fast test divide or compare by z.
    extents = vec4{volume, bounding_radius, thick, r_eq};
    // Drops kBodyNotBuilt, which lets place succeed, along with the other flags below the top byte
    // except keep_flag. Flags such as kBodyKinematic therefore have to be set after the build.
    flags = (flags & (keep_flag | 0xFF000000u)) | keep_flag;
    return kPhysOk;
}

int32_t cphys_rigid_dynamic::place(const vec4& at, const vec4& vel, const vec4& ang_vel, const vec4& orient) {
    if (flags & kBodyNotBuilt) return kPhysNotInitialized;
    position = previous_position = zero_w(at);
    // Keeps the w of the given point; measure_motion later renews x, y and z only.
    frame_start_position = at;
    velocity = zero_w(vel);
    angular_velocity = zero_w(ang_vel);
    // Stored as given, so the caller should pass a unit quaternion; integrate_step normalises it
    // only when it turns the body.
    orientation = orient;
    force = torque = acceleration = angular_momentum = world_angular_velocity = vec4{0, 0, 0, 0};
    linear_impulse = angular_impulse = vec4{0, 0, 0, 0};
    support = nullptr;
    rest_count = 0;
    max_contact_count = 0;
    linear_retention = angular_retention = kDefaultRetention;
    // Clears the motion, rest, wake and touched bits. Lasting properties such as kBodyRotation,
    // kBodyKinematic and kBodyThin lie outside the mask and survive.
    flags &= ~(0x3FFu | 0x780000u);
    refresh_geometry();
    return kPhysOk;
}

int32_t cphys_rigid_dynamic::place(const vec4& at, const vec4& vel) {
    return place(at, vel, vec4{0, 0, 0, 0}, vec4{0, 0, 0, 1});
}

// Turns the gathered impulses into velocity changes: an impulse of 6 at inverse mass 0.5 adds 3.
// The angular impulse goes to body axes first, where the inverse inertia is constant.
void cphys_rigid_dynamic::apply_impulses() {
    velocity = zero_w(velocity + linear_impulse * inverse_mass());
    if (flags & kBodyRotation) {
        const vec4 local = rigid_body_state::to_body(orientation, angular_impulse);
        const vec4 delta = (flags & kBodyFullInertia) ? mat3_mul(inverse_inertia, local)
                                                      : zero_w(ct::mul(inverse_inertia.row[0], local));
        angular_velocity = zero_w(angular_velocity + delta);
    }
    // Emptied so that the same impulse is not applied again in the next sub-step.
    linear_impulse = angular_impulse = vec4{0, 0, 0, 0};
}

// Takes and returns world vectors. The full form goes through body axes and back; the short form
// multiplies by the world diagonal in row 1, as left by the last integrate_step, and ignores the
// off-diagonal terms.
vec4 cphys_rigid_dynamic::apply_world_inverse_inertia(const vec4& v) const {
    if (flags & kBodyFullInertia) {
        const vec4 local = rigid_body_state::to_body(orientation, v);
        return rigid_body_state::to_world(orientation, mat3_mul(inverse_inertia, local));
    }
    return zero_w(ct::mul(inverse_inertia.row[1], v));
}

// Stops the body and drops what would move it again. Both slow bits are set because rest implies
// them, and the equal positions leave no motion for this step.
void cphys_rigid_dynamic::go_to_rest() {
    previous_position = position;
    velocity = angular_velocity = vec4{0, 0, 0, 0};
    force = torque = acceleration = angular_momentum = world_angular_velocity = vec4{0, 0, 0, 0};
    support = nullptr;
    rest_count = 0;
    flags |= kBodyResting | kBodySlowTurning | kBodySlow;
}

void cphys_rigid_dynamic::settle_common() {
    refresh_geometry();
    go_to_rest();
}

vec4 cphys_rigid_dynamic::measure_motion() {
    using namespace rigid_body_state;
    // max_contact_count still describes the frame just ended; it is reset further down, so this
    // damping has to come first.
    if (max_contact_count != 0) damp_kind();

    const float limit = momentum_limit();
    if (limit < kPhysFloatMax) {
        const float speed = length3(velocity);
        // Scales speed so that mass × speed meets the limit: mass 2 at speed 20 with limit 10 is
        // scaled by 10 / 40, to speed 5.
        if (mass() * speed > limit && speed > 0.0f) velocity = zero_w(velocity * (limit / (mass() * speed)));
    }
    if (flags & kBodyKinematic) {
        // refresh_geometry copies position into the centre, so a gap between them means position
        // was changed since. The gap becomes velocity, so the body travels there instead of
        // jumping. Kinematic bodies skip the retention factors.
        const vec4 d = zero_w(position - geometry_centre());
        if (!near_zero3(d, kPhysTiny)) velocity = zero_w(velocity + d * (kKinematicFollowGain * frame_rate_now()));
    } else {
        angular_velocity = zero_w(angular_velocity * angular_retention);
        velocity = zero_w(velocity * linear_retention);
    }
    flags &= ~(kBodyWoke | kBodyTouchedDynamic | kBodyTouchedKinematic);

    // The slow bits follow the current speeds, so a velocity set by the owner wakes the body.
    flags &= ~(kBodySlow | kBodySlowTurning);
    if (ct::dot(velocity, velocity) <= kSlowSpeedSq) flags |= kBodySlow;
    // A body without rotation always counts as turning slowly, so its linear speed alone decides
    // whether it may rest.
    if (!(flags & kBodyRotation) || ct::dot(angular_velocity, angular_velocity) <= kSlowTurnSq) flags |= kBodySlowTurning;

    const bool slow = (flags & (kBodySlow | kBodySlowTurning)) == (kBodySlow | kBodySlowTurning);
    if (flags & kBodyResting) {
        // Resting bodies have zero velocity, so speed here came from outside. kBodyWoke stays set
        // for the scene's next step, which then wakes the other resting bodies.
        if (!slow) {
            flags &= ~kBodyResting;
            flags |= kBodyWoke;
        }
    } else if (slow) {
        // Rest takes kRestFrames slow frames, so a body that is slow for a moment, as at the top
        // of a throw, is not stopped at once.
        if (++rest_count >= kRestFrames) go_to_rest();
    }

    frame_start_position = vec4{position.x, position.y, position.z, frame_start_position.w};
    support = nullptr;
    max_contact_count = 0;

    const float dt = frame_dt_now();
    vec4 w{0, 0, 0, 0};
    if (flags & kBodyRotation) w = to_world(orientation, angular_velocity + angular_momentum * (0.5f * dt));
    // Spin counts by how far the shape reaches beyond its smallest half thickness. For a sphere
    // the two are equal, so s is 0 and turning adds nothing.
    const float s = extents.y - extents.z;
    const vec4 spin = ct::cross(w, vec4{s, s, s, 0});
    const vec4 travel = zero_w((velocity + acceleration * (0.5f * dt) + spin * 0.5f) * dt);
    // Expected travel in this frame as a multiple of the smallest half thickness: speed 3 over
    // 0.02 s with thickness 0.04 gives 1.5. A zero thickness gives 0 rather than a division by
    // zero.
    const float t = extents.z > 0.0f ? length3(travel) / extents.z : 0.0f;
    return ct::splat(t);
}

// One sub-step: clamp speeds, damp by the contacts of the previous sub-step, advance the pose,
// then renew flags and geometry. Without a scene the whole frame is taken as one step.
void cphys_rigid_dynamic::integrate_step() {
    using namespace rigid_body_state;
    const float dt = scene ? scene->substep_dt : frame_dt_now();
    velocity = clamp_length(velocity, kLinearSpeedLimit);
    angular_velocity = clamp_length(angular_velocity, kAngularSpeedLimit);
    const float v2 = ct::dot(velocity, velocity);
    const float w2 = ct::dot(angular_velocity, angular_velocity);
    flags &= ~(kBodySlow | kBodySlowTurning);
    if (v2 <= kSlowSpeedSq) flags |= kBodySlow;
    if (!(flags & kBodyRotation) || w2 <= kSlowTurnSq) flags |= kBodySlowTurning;
    const bool slow = (flags & (kBodySlow | kBodySlowTurning)) == (kBodySlow | kBodySlowTurning);

    if (!(flags & kBodyKinematic)) {
        if (contact_count != 0) {
            // The slower the body, the stronger the braking: 0.11 drops to 0.055, but 0.022 to
            // 0.0022. Contact jitter thus dies out and the body can come to rest.
            if (slow) {
                // speed becomes speed^2 / 0.22 (angular: / 0.18)
                velocity = v2 <= kPhysEpsilon ? vec4{0, 0, 0, 0} : zero_w(velocity * (std::sqrt(v2) * kSlowContactScale));
                if (flags & kBodyRotation)
                    angular_velocity = w2 <= kPhysEpsilon ? vec4{0, 0, 0, 0}
                                                          : zero_w(angular_velocity * (std::sqrt(w2) * kSlowTurnContactScale));
            }
            // kBodyFast was set by the previous sub-step and is cleared further down, so it must
            // be read here.
            if (flags & kBodyFast) {
                velocity = velocity * kFastLinearDamping;
                angular_velocity = angular_velocity * kFastAngularDamping;
            }
        }
        if (flags & kBodyResting) force = torque = acceleration = angular_momentum = vec4{0, 0, 0, 0};
    }
    // Used up by the damping above; zeroed so that the coming collision pass counts afresh.
    contact_count = 0;

    if (!(flags & kBodyResting)) {
        previous_position = position;
        const vec4 old_acc = acceleration;
        // Velocity Verlet: position uses the old acceleration, velocity half of the old and half
        // of the new. From rest at a steady -10 with dt 0.1, position changes by -0.05 and
        // velocity by -1.
        position = zero_w(position + (velocity + old_acc * (0.5f * dt)) * dt);
        vec4 new_acc = force * inverse_mass();
        // Gravity needs no mass factor as it is already an acceleration. Kinematic bodies and
        // bodies outside a scene do not fall.
        if (!(flags & kBodyKinematic) && scene) new_acc = new_acc + scene->gravity;
        new_acc = zero_w(new_acc);
        velocity = zero_w(velocity + old_acc * (0.5f * dt) + new_acc * (0.5f * dt));
        acceleration = new_acc;
        if (flags & kBodyRotation) {
            // First-order turn by half the angle, multiplied on the right because the angular
            // velocity is in body axes. Normalising removes the growth in length: rate 2 with dt
            // 0.1 turns by about 0.1993 instead of 0.2.
            const vec4 half = angular_velocity * (0.5f * dt);
            orientation = quat_normalize(quat_mul(orientation, vec4{half.x, half.y, half.z, 1.0f}));
            // A negligible torque ends the accumulation but leaves the angular velocity as it is,
            // so the body keeps spinning freely.
            if (ct::dot(torque, torque) <= kPhysEpsilon) {
                angular_momentum = vec4{0, 0, 0, 0};
            } else {
                angular_momentum = zero_w(angular_momentum + to_body(orientation, torque) * dt);
                angular_velocity = (flags & kBodyFullInertia) ? mat3_mul(inverse_inertia, angular_momentum)
                                                              : zero_w(ct::mul(inverse_inertia.row[0], angular_momentum));
            }
            world_angular_velocity = to_world(orientation, angular_velocity);
            if (!(flags & kBodyFullInertia)) {
                // Diagonal of R D R^T: an axis-aligned body keeps its body-frame diagonal.
                const ct::rotation3 r = ct::rotation_from_quat(orientation);
                const vec4 d = inverse_inertia.row[0];
                vec4 wd{0, 0, 0, 0};
                for (int i = 0; i < 3; ++i)
                    wd[i] = r.row[i].x * r.row[i].x * d.x + r.row[i].y * r.row[i].y * d.y + r.row[i].z * r.row[i].z * d.z;
                // Read by apply_world_inverse_inertia. A quarter turn about z takes the diagonal
                // (1, 2, 3) to (2, 1, 3).
                inverse_inertia.row[1] = wd;
            }
        }
        // The low byte holds per-sub-step state, renewed here from the new velocities. Resting,
        // wake and property bits lie above it.
        flags &= ~0xFFu;
        const float nv2 = ct::dot(velocity, velocity), nw2 = ct::dot(angular_velocity, angular_velocity);
        if (nv2 <= kSlowSpeedSq) flags |= kBodySlow;
        if (!(flags & kBodyRotation) || nw2 <= kSlowTurnSq) flags |= kBodySlowTurning;
        if (length3(position - previous_position) > kFastRatio * extents.z) flags |= kBodyFast;
    }
    // A force or torque acts for one sub-step only and must be set again to go on. Impulses that
    // apply_impulses has not yet taken in are dropped too.
    force = torque = vec4{0, 0, 0, 0};
    linear_impulse = angular_impulse = vec4{0, 0, 0, 0};
    refresh_geometry();
}

// Pose at the end of a frame, for the swept bounds. It uses the shared frame time, not the scene's
// own, and leaves out torque.
void cphys_rigid_dynamic::predicted_pose(vec4* at, vec4* orient) const {
    const float t = current_frame_time();
    *at = zero_w(position + (velocity + acceleration * (0.5f * t)) * t);
    const vec4 half = angular_velocity * (0.5f * t);
    *orient = quat_normalize(quat_mul(orientation, vec4{half.x, half.y, half.z, 1.0f}));
}

// ---- sphere ----

int32_t cphys_rigid_sphere::build_sphere(const vec4& centre_radius, const vec4& given) {
    const float r = centre_radius.w;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(r >= kMinRadius)) return kPhysInvalidArg;
    const float v = kSphereVolumeFactor * r * r * r;
    const int32_t rc = apply_build(given, v, r, r, kBodyRotation);
    if (rc != kPhysOk) return rc;
    // Replaces the cube-root result with the exact radius.
    extents.w = r;
    // Provisional: place refreshes the geometry from position, after which only the radius in w
    // remains of this value.
    centre = centre_radius;
    previous_centre = zero_w(centre_radius);
    // Inverse of a solid sphere's 2/5 m r²: mass 10 and radius 0.5 give 1.
    const float d = 1.0f / (0.4f * mass() * r * r);
    inverse_inertia = mat3{{vec4{d, d, d, 0}, vec4{d, d, d, 0}, vec4{0, 0, 0, 0}}};
    flags &= ~kBodyFullInertia;
    return kPhysOk;
}

int32_t cphys_rigid_sphere::build_sphere(float radius, const vec4& given) {
    return build_sphere(vec4{0, 0, 0, radius}, given);
}

// A sphere that never turns: it lacks kBodyRotation, and its zero inverse inertia makes any
// angular response zero.
int32_t cphys_rigid_sphere::build_particle_sphere(float r, const vec4& given) {
    if (!(r >= kMinRadius)) return kPhysInvalidArg;
    const float v = kSphereVolumeFactor * r * r * r;
    const int32_t rc = apply_build(given, v, r, r, kBodyParticle);
    if (rc != kPhysOk) return rc;
    extents.w = r;
    centre = vec4{0, 0, 0, r};
    previous_centre = vec4{0, 0, 0, 0};
    inverse_inertia = mat3{};
    return kPhysOk;
}

void cphys_rigid_sphere::refresh_geometry() {
    centre = vec4{position.x, position.y, position.z, centre.w};
    previous_centre = zero_w(previous_position);
}

void cphys_rigid_sphere::settle() { settle_common(); }

// Runs for frames that had contacts and stands in for rolling loss: 0.5% of the speed and 1% of
// the spin.
void cphys_rigid_sphere::damp_kind() {
    velocity = velocity * 0.995f;
    if (flags & kBodyRotation) angular_velocity = angular_velocity * 0.99f;
}

void cphys_rigid_sphere::swept_bounds(vec4* out_centre, vec4* out_half) const {
    using namespace rigid_body_state;
    vec4 at, q;
    predicted_pose(&at, &q);
    const vec4 r = ct::splat(centre.w);
    // Joins the boxes around the present and the predicted sphere: radius 1 moving from x 0 to 3
    // spans -1 to 4, so centre 1.5 and half size 2.5.
    const vec4 lo = vmin(zero_w(position) - r, at - r), hi = vmax(zero_w(position) + r, at + r);
    box_to_centre_half(lo, hi, out_centre, out_half);
}

// ---- box ----

int32_t cphys_rigid_box::build_box(float a, float b, float c, const vec4& given) {
    if (!(a > kMinRadius) || !(b > kMinRadius) || !(c > kMinRadius)) return kPhysInvalidArg;
    // The arguments are half lengths, hence the factor 8.
    const float v = 8.0f * a * b * c;
    const float radius = std::sqrt(a * a + b * b + c * c);
    const int32_t rc = apply_build(given, v, radius, std::min(a, std::min(b, c)), kBodyRotation);
    if (rc != kPhysOk) return rc;
    // Thin means an equal-volume radius above four times the smallest half length. Half lengths 1,
    // 1, 0.05 give about 0.457 against 0.2, so that plate is thin.
    if (extents.w > 4.0f * extents.z) flags |= kBodyThin;
    const float m = mass();
    // Inverse of a solid box's m (b² + c²) / 3 in half lengths: mass 3 with b 1 and c 2 gives 0.2
    // about x.
    const vec4 d{3.0f / (m * (b * b + c * c)), 3.0f / (m * (c * c + a * a)), 3.0f / (m * (a * a + b * b)), 0};
    inverse_inertia = mat3{{d, d, vec4{0, 0, 0, 0}}};
    flags &= ~kBodyFullInertia;
    centre = vec4{0, 0, 0, radius};
    axis[0] = vec4{1, 0, 0, a};
    axis[1] = vec4{0, 1, 0, b};
    axis[2] = vec4{0, 0, 1, c};
    half = vec4{a, b, c, 0};
    world_half = half;
    return kPhysOk;
}

void cphys_rigid_box::refresh_geometry() {
    const ct::rotation3 r = ct::rotation_from_quat(orientation);
    // Column k of the rotation is box axis k in the world.
    for (int k = 0; k < 3; ++k) axis[k] = vec4{r.row[0][k], r.row[1][k], r.row[2][k], half[k]};
    centre = vec4{position.x, position.y, position.z, centre.w};
    world_half = rigid_body_state::abs_rotated(r, half);
    previous_centre = zero_w(previous_position);
}

void cphys_rigid_box::settle() { settle_common(); }

void cphys_rigid_box::swept_bounds(vec4* out_centre, vec4* out_half) const {
    using namespace rigid_body_state;
    vec4 at, q;
    predicted_pose(&at, &q);
    // The predicted pose needs its own half sizes, since turning changes the world box.
    const vec4 ph = abs_rotated(ct::rotation_from_quat(q), half);
    const vec4 p = zero_w(position);
    box_to_centre_half(vmin(p - world_half, at - ph), vmax(p + world_half, at + ph), out_centre, out_half);
}

// ---- capsule ----

int32_t cphys_rigid_capsule::build_capsule(float r, float length, const vec4& given) {
    if (!(r > kMinRadius) || !(length > kMinRadius)) return kPhysInvalidArg;
    // length is the straight part between the cap centres, so the two caps together add one whole
    // sphere. Radius 0.5 and length 2 give a bounding radius of 1.5.
    const float v = 3.14159265f * r * r * length + kSphereVolumeFactor * r * r * r;
    const int32_t rc = apply_build(given, v, r + length * 0.5f, std::min(r, length * 0.5f), kBodyRotation);
    if (rc != kPhysOk) return rc;
    if (extents.w > 4.0f * extents.z) flags |= kBodyThin;
    const vec4 t = phys::capsule_inertia(r, length, mass());
    // A moment that is not positive gives an inverse of 0, which blocks turning about that axis
    // instead of dividing by zero.
    const float ix = t.x > 0 ? 1.0f / t.x : 0.0f, iy = t.y > 0 ? 1.0f / t.y : 0.0f, iz = t.z > 0 ? 1.0f / t.z : 0.0f;
    inverse_inertia = mat3{{vec4{ix, iy, iz, 0}, vec4{ix, iy, iz, 0}, vec4{0, 0, 0, 0}}};
    flags &= ~kBodyFullInertia;
    centre = vec4{0, 0, 0, r + length * 0.5f};
    axis = vec4{0, 1, 0, 0};
    capsule_dims = vec4{r, length, length * 0.5f, 0};
    world_half = vec4{r, capsule_dims.z + r, r, 0};
    return kPhysOk;
}

void cphys_rigid_capsule::refresh_geometry() {
    const ct::rotation3 r = ct::rotation_from_quat(orientation);
    // The capsule lies along body y, so its world axis is the rotation's second column.
    axis = vec4{r.row[0].y, r.row[1].y, r.row[2].y, 0};
    centre = vec4{position.x, position.y, position.z, centre.w};
    const float hl = capsule_dims.z, rc = capsule_dims.x;
    // The segment's reach on each axis plus the radius: axis (0.6, 0.8, 0), half length 1 and
    // radius 0.5 give (1.1, 1.3, 0.5).
    world_half = vec4{std::fabs(axis.x) * hl + rc, std::fabs(axis.y) * hl + rc, std::fabs(axis.z) * hl + rc, 0};
    previous_centre = zero_w(previous_position);
}

void cphys_rigid_capsule::settle() { settle_common(); }

void cphys_rigid_capsule::damp_kind() {
    // With a single contact only the spin about the capsule's own axis is braked, by a quarter; y
    // is that axis because angular velocity is in body axes. With more contacts it is damped like
    // a sphere.
    if (max_contact_count == 1) {
        if (flags & kBodyRotation) angular_velocity.y *= 0.75f;
    } else {
        velocity = velocity * 0.995f;
        if (flags & kBodyRotation) angular_velocity = angular_velocity * 0.99f;
    }
}

void cphys_rigid_capsule::swept_bounds(vec4* out_centre, vec4* out_half) const {
    using namespace rigid_body_state;
    vec4 at, q;
    predicted_pose(&at, &q);
    const ct::rotation3 r = ct::rotation_from_quat(q);
    const vec4 a{r.row[0].y, r.row[1].y, r.row[2].y, 0};
    // The ends of the predicted segment, each widened by the radius, bound the capsule exactly in
    // that pose.
    const vec4 e0 = at + a * capsule_dims.z, e1 = at - a * capsule_dims.z;
    const vec4 rr = ct::splat(capsule_dims.x);
    const vec4 p = zero_w(position);
    vec4 lo = vmin(p - world_half, vmin(e0 - rr, e1 - rr));
    vec4 hi = vmax(p + world_half, vmax(e0 + rr, e1 + rr));
    box_to_centre_half(lo, hi, out_centre, out_half);
}

}  // namespace vqd
