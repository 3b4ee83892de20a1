// Throwing what a human holds (along a direction, toward a point, or at a target fighter through the aim
// solver) and the swing sweep that keeps the last pose at which a held object was clear of the world.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_pickup_queries.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_throw_flags.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_mesh_queries.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace held_throw {

constexpr float kEpsilon = 1.1920929e-7f;
// One km/h is 1000 metres over 3600 seconds of 60 frames, so a throw_speed of 108 at factor 1
// gives 0.5 metres per frame.
constexpr float kKmhToMetresPerFrame = 1000.0f / 216000.0f;
constexpr int32_t kAimBone = 11;
constexpr float kMaxRange = 50.0f;
// A lead of this many metres or more is refused for flights shorter than kMinLeadFrames; longer
// flights lead by whatever distance results.
constexpr float kMaxLead = 2.0f;
constexpr float kMinLeadFrames = 5.0f;
// Angles here split a full turn into 65536 units: 8192 is 45 degrees, 2048 is 11.25, 3072 about
// 16.9, 5376 about 29.5 and 4096 is 22.5.
constexpr int32_t kAngle45 = 8192;
constexpr int32_t kCone = 2048;
constexpr int32_t kConeAssisted = 3072;
constexpr int32_t kWideCone = 5376;
constexpr int32_t kCeilingCone = 4096;
constexpr uint32_t kWorldMask = 64;
constexpr int32_t kWeaponTypeBoxOnly = 4;
constexpr float kTwoPi = 6.28318530718f;

// An object without a parameter row gets speed 0, which the aim solver refuses and the other
// launches turn into a zero velocity.
float Speed(const reactive_object* o, float factor) {
    const int32_t kmh = o->param != nullptr ? o->param->throw_speed : 0;
    return float(kmh) * factor * kKmhToMetresPerFrame;
}

float HorizontalLength(float x, float z) { return std::sqrt(x * x + z * z); }

// The 16-bit angle whose cosine is c (clamped to -1..1).
int32_t AcosAngle16(float c) {
    // Rounding can push a normalised dot product just past 1, where acos gives NaN, and converting
    // NaN to an integer is undefined.
    c = std::clamp(c, -1.0f, 1.0f);
    return int32_t(std::acos(c) * (32768.0f / 3.14159265358979f));
}

void EntityPosition(Entity* e, float out[4]) {
    EntityVec4 p;
    e->GetPosition(&p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = 1.0f;
}

// The oriented box of a held object for the sweep: its render record's world box; without a render
// record the unit box at the origin.
ct::orbox HeldBox(reactive_object* o) {
    // The centre's w is the length of the half extents: sqrt(3) * 0.5 = 0.8660254 for this unit
    // box. Code that builds a box by hand has to fill it to match.
    ct::orbox box{ct::vec4{0, 0, 0, 0.8660254f}, ct::vec4{0.5f, 0.5f, 0.5f, 0}, ct::vec4{0, 0, 0, 1}};
    const geomRigidMesh* g = o->RenderRecord();
    if (g == nullptr) return box;
    const OrientedBox& w = g->WorldBox();
    box.centre = ct::vec4{w.centre.x, w.centre.y, w.centre.z, w.centre.w};
    box.half = ct::vec4{w.halfExtents.x, w.halfExtents.y, w.halfExtents.z, 0};
    box.rotation = ct::vec4{w.rotation.x, w.rotation.y, w.rotation.z, w.rotation.w};
    return box;
}

// The triangle of corners 0, a and b of a swing primitive, with the primitive's normal (corner 0 keeps
// the plane constant).
ct::triangle TriangleOf(const ct::quadrangle& q, int a, int b) {
    ct::triangle t;
    t.normal = q.normal;
    t.corner[0] = q.corner[0];
    t.corner[1] = q.corner[a];
    t.corner[2] = q.corner[b];
    return t;
}

}  // namespace held_throw
}  // namespace

namespace {
namespace held_throw {

// The frame every throw shares: the hands to throw (3 both, whatever they hold; 0 or 1 only when held),
// hand 1 first; per object the speed, the last free pose, the launch, full opacity, the bomb's settle
// group, the hand emptied. `launch` fills velocity and spin for an object and its speed and answers
// whether step 5 (settle group) applies.
template <typename Launch>
reactive_object* ThrowFrame(HumanArmsSlots* hands, int32_t hand, float speedFactor, int32_t thrower, int32_t second,
                            int32_t flag, Launch launch) {
    // The mask only matters for a single named hand; with 3, an empty hand drops out at the null
    // check below. Any other value, kBothHands (4) included, throws nothing.
    const uint32_t mask = hands->GetHeldMask();
    reactive_object* last = nullptr;
    for (int32_t h : {1, 0}) {
        if (hand != 3 && !(hand == h && (mask & (1u << h)) != 0)) continue;
        reactive_object* o = hands->GetObjectInHand(h);
        if (o == nullptr) continue;
        const float speed = Speed(o, speedFactor);
        // The hand may have carried the object into a wall, so it first goes back to the pose
        // SweepHeldObject last stored. This has to come before `launch`, because the launch
        // functions read the start of the flight from the object's position.
        const float* p = hands->m_lastFreePosition[h];
        o->SetPosition(EntityVec4{p[0], p[1], p[2], p[3]});
        o->SetRotation(hands->m_lastFreeRotation[h]);
        o->SyncPose(0);
        float velocity[4] = {}, spin[4] = {};
        const bool settle = launch(o, speed, velocity, spin);
        o->Throw(velocity, spin, thrower, second, flag, 0);
        o->SetAlpha(1.0f);
        if (settle && o->IsTriggerable() != 0) o->SetSettleGroup();
        // All four fields are reset together, since GetHeldMask and GetObjectInHand judge the hand
        // by them. m_alive can keep its old reference: HandObjectGone ignores it while m_objects
        // is null.
        hands->m_heldIds[h] = -1;
        hands->m_objects[h] = nullptr;
        hands->m_held[h] = nullptr;
        hands->m_byId[h] = false;
        // Hand 0's object when hand 0 threw, else hand 1's.
        last = o;
    }
    // This runs after both hands have been handled, and also when nothing was thrown, so the
    // refresh sees the final contents of the hands.
    hands->m_kindFlagsA = 0;
    hands->m_kindFlagsB = 0;
    hands->RefreshHeldFlags();
    return last;
}

}  // namespace held_throw
}  // namespace

// Scales `direction` by the speed without normalising it, so a vector of length 2 throws twice as
// fast. Spin stays zero. The hooks and notices run even when no hand threw, in which case the
// result is null.
reactive_object* HumanArmsSlots::ThrowHeld(const float direction[4], int32_t thrower, int32_t second, float speedFactor,
                                           int32_t hand, int32_t flag) {
    Before(uint64_t(int64_t(thrower)), uint64_t(int64_t(second)));
    reactive_object* last = held_throw::ThrowFrame(this, hand, speedFactor, thrower, second, flag,
                                                   [direction](reactive_object*, float speed, float v[4], float*) {
                                                       for (int i = 0; i < 3; ++i) v[i] = direction[i] * speed;
                                                       return true;
                                                   });
    // Comes after the hands are emptied, so the kind query receives what is still held, and before
    // the after-change hook.
    Changed();
    m_lastChangeResult = After();
    return last;
}

// Aims each object in a straight line from its own restored position, with no allowance for
// gravity. A point 3 metres along x and 4 along z at speed 0.5 gives velocity (0.3, 0, 0.4).
// Unlike the other throws it skips the settle group and returns the hook's answer, not the object.
uint64_t HumanArmsSlots::ThrowHeldToward(const float point[4], int32_t thrower, int32_t second, float speedFactor,
                                         int32_t hand) {
    Before(uint64_t(int64_t(thrower)), uint64_t(int64_t(second)));
    held_throw::ThrowFrame(this, hand, speedFactor, thrower, second, 0, [point](reactive_object* o, float speed, float v[4], float*) {
        float p[4];
        held_throw::EntityPosition(o, p);
        const float d[3] = {point[0] - p[0], point[1] - p[1], point[2] - p[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // An object already at the point keeps the zero velocity set up by ThrowFrame, which
        // avoids dividing by zero.
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i) v[i] = d[i] / len * speed;
        return false;
    });
    Changed();
    m_lastChangeResult = After();
    return m_lastChangeResult;
}

// Solves the arc separately for each thrown object and falls back to a straight throw along
// `fallback` when there is no solution. Here the before-change hook receives the two fighter
// pointers, where the other throws pass integers.
reactive_object* HumanArmsSlots::ThrowHeldAtTarget(int32_t* resultKind, Fighter* thrower, Fighter* target,
                                                   const float fallback[4], int32_t throwerValue, int32_t second,
                                                   float speedFactor, int32_t hand, int32_t flag) {
    Before(reinterpret_cast<uint64_t>(thrower), reinterpret_cast<uint64_t>(target));
    const int32_t noLead = IsThrowLeadSuppressed();
    reactive_object* last = held_throw::ThrowFrame(
        this, hand, speedFactor, throwerValue, second, flag, [&](reactive_object* o, float speed, float v[4], float spin[4]) {
            // The solver works on a copy because it writes its result kind even when it fails. The
            // caller's value therefore changes only on success, and with two objects the later
            // success, hand 0's, stands.
            int32_t kind = *resultKind;
            float t = 0.0f;
            if (thrower != nullptr && target != nullptr &&
                SolveThrowArc(v, spin, &kind, &t, thrower, target, fallback, o, speed, noLead) != 0) {
                *resultKind = kind;
                // The solver's spin survives only when all of these mission conditions hold;
                // otherwise the object flies without spin.
                const bool spinning = IsMissionFlagBit31() != 0 &&
                                      (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) &&
                                      IsThrowSpinEnabled() != 0;
                if (!spinning) spin[0] = spin[1] = spin[2] = spin[3] = 0.0f;
            } else {
                // Every component is rewritten because the solver can fail at its ceiling test,
                // after it has already filled the velocity.
                for (int i = 0; i < 3; ++i) v[i] = fallback[i] * speed;
                v[3] = 0.0f;
                spin[0] = spin[1] = spin[2] = spin[3] = 0.0f;
            }
            return true;
        });
    Changed();
    m_lastChangeResult = After();
    return last;
}

// Finds a launch velocity in metres per frame that brings the object to the target's aim bone
// under kThrowGravity. It picks an aim point and flight time, derives the vertical speed, then
// checks steepness, range, facing and the rising path. It returns 1 with all outputs written, or
// 0, when flightTime and spin are untouched but velocity and resultKind may have been changed.
int32_t HumanArmsSlots::SolveThrowArc(float velocity[4], float spin[4], int32_t* resultKind, float* flightTime,
                                      Fighter* thrower, Fighter* target, const float fallback[4], reactive_object* object,
                                      float speed, int32_t noLead) {
    using namespace held_throw;
    *resultKind = kAimUnderCeiling;
    if (speed <= kEpsilon || thrower == nullptr || target == nullptr || object == nullptr) return 0;
    float P[4], T[4], S[4];
    EntityPosition(object, P);
    EntityPosition(target, T);
    EntityPosition(thrower, S);
    float bone[4][4];
    target->GetBodyBoneMatrix(kAimBone, bone);
    const float B[3] = {bone[3][0], bone[3][1], bone[3][2]};
    // Height of the aim bone above the target's position, added back when that position is
    // projected forward.
    const float h = B[1] - T[1];

    float V[3] = {0, 0, 0};
    if (noLead == 0) {
        // Divides by 60 to get movement per frame, the unit of `speed` and t.
        for (int i = 0; i < 3; ++i) V[i] = target->bodyVelocity[i] / 60.0f;
        if (FighterKeepsVerticalSpeed(target) == 0) V[1] = 0.0f;
    }

    // Interception of the target's straight path at the throw speed.
    const float D[3] = {P[0] - B[0], P[1] - B[1], P[2] - B[2]};
    // Solves |B + V*t - P| = speed*t, that is a*t*t - 2*dv*t + dd = 0, leaving gravity out. For a
    // still target 10 metres away at speed 0.5: a = -0.25, dd = 100, disc = 25, so t = (0 - 5) /
    // -0.25 = 20 frames.
    const float vv = V[0] * V[0] + V[1] * V[1] + V[2] * V[2];
    const float dv = D[0] * V[0] + D[1] * V[1] + D[2] * V[2];
    const float dd = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    const float a = vv - speed * speed;
    const float disc = dv * dv - a * dd;
    bool intercept = false;
    float t = 0.0f;
    // With a near 0 the target moves as fast as the throw and the division would blow up; that
    // case, like one with no real root, aims straight at the bone.
    if (std::fabs(a) > kEpsilon && disc > kEpsilon) {
        const float root = std::sqrt(disc);
        t = (dv - root) / a;
        if (t < 0.0f) t = (dv + root) / a;
        intercept = t >= 0.0f;
    }
    float A[3] = {B[0], B[1], B[2]};
    float Q[3] = {B[0], B[1], B[2]};
    float distance = 0.0f;
    bool useLead = false;
    if (intercept) {
        // The same per-frame velocity as the interception: none when leads are suppressed.
        for (int i = 0; i < 3; ++i) Q[i] = T[i] + V[i] * (t + 1.0f);
        Q[1] += h;
        const float lead = std::sqrt(vv) * t;
        // With leads suppressed V is zero, so a flight of 5 frames or more still uses Q, which is
        // then the point h above the target's position, and a shorter one uses the bone.
        useLead = t >= kMinLeadFrames || (noLead == 0 && lead < kMaxLead);
    }
    if (useLead) {
        for (int i = 0; i < 3; ++i) A[i] = Q[i];
        distance = HorizontalLength(Q[0] - P[0], Q[2] - P[2]);
    } else {
        distance = HorizontalLength(B[0] - P[0], B[2] - P[2]);
        // Without a lead the flight time comes from the ground distance alone, replacing any
        // interception time found above.
        t = distance / speed;
    }
    if (t <= kEpsilon) return 0;

    // Solves vy*t - g*t*t/2 = height difference for vy. At t = 20 and equal heights vy is about
    // 0.0234; an aim point 1 metre higher adds 1/20 = 0.05.
    float vy = (0.5f * kThrowGravity * t * t + (A[1] - P[1])) / t;
    const float horizontal = distance / t;
    const int32_t launch = vqd::math_atan2_angle16(vy, horizontal);
    // A launch steeper than 45 degrees down is flattened to exactly 45, so it no longer passes
    // through the aim point; one of 45 degrees or more upward is refused.
    if (vy < kEpsilon && launch <= -kAngle45) vy = -horizontal;
    if (vy > kEpsilon && launch >= kAngle45) return 0;

    // Range and facing are measured from the thrower, not the object, and use the projected point
    // whenever an interception exists, even if the arc itself aims at the bone.
    const float* check = intercept ? Q : B;
    const float cx = check[0] - S[0], cz = check[2] - S[2];
    const float range = HorizontalLength(cx, cz);
    if (range > kMaxRange) return 0;

    // The thrower's forward vector against the direction to the check point.
    const float heading = float(thrower->GetAngle()) * (3.14159265358979f / 32768.0f);
    const float fx = std::sin(heading), fz = std::cos(heading);
    // Heading 0 faces +z and 16384 faces +x. A check point directly at the thrower's position
    // counts as straight ahead.
    const float cosAngle = range > 0.0f ? (fx * cx + fz * cz) / range : 1.0f;
    const int32_t angle = AcosAngle16(cosAngle);
    const int32_t cone = noLead == 0 && FighterHasAimAssist(thrower) != 0 ? kConeAssisted : kCone;
    if (angle < cone) {
        *resultKind = kAimInCone;
        // Only the ground direction comes from `fallback`; the vertical speed is still the solved
        // one. `fallback` is not normalised, so its x and z lengths scale the result.
        if (noLead != 0) {
            for (int i = 0; i < 3; i += 2) velocity[i] = fallback[i] * horizontal;
        } else {
            float ux = A[0] - P[0], uz = A[2] - P[2];
            const float ul = HorizontalLength(ux, uz);
            if (ul > 0.0f) {
                ux /= ul;
                uz /= ul;
            } else {
                // The axis chosen here has no effect: a zero ground distance makes `horizontal`
                // zero too.
                ux = 0.0f;
                uz = 1.0f;
            }
            velocity[0] = ux * horizontal;
            velocity[2] = uz * horizontal;
        }
    } else if (angle < kWideCone) {
        *resultKind = kAimAlongThrower;
        velocity[0] = fallback[0] * horizontal;
        velocity[2] = fallback[2] * horizontal;
    } else {
        return 0;
    }
    velocity[1] = vy;
    velocity[3] = 0.0f;

    // Tests the straight line from the start to the top of the arc, not the curve or the descent.
    // With vy = 0.0234 the top comes after about 10 frames, roughly 0.12 metres up.
    if (vy > kEpsilon) {
        const float apexTime = vy / kThrowGravity;
        const ct::vec4 from{P[0], P[1], P[2], 0};
        const ct::vec4 apex{P[0] + velocity[0] * apexTime, P[1] + vy * apexTime - 0.5f * kThrowGravity * apexTime * apexTime,
                            P[2] + velocity[2] * apexTime, 0};
        ct::hit_result hit{};
        if (ct::segment_cast(&hit, ct::make_segment(from, apex, 0.0f), kWorldMask) != 0) {
            // A surface facing within 22.5 degrees of straight down counts as a ceiling: the throw
            // goes ahead and its kind is replaced. Any other surface in the way refuses the throw.
            if (AcosAngle16(-hit.normal.y) < kCeilingCone)
                *resultKind = kAimUnderCeiling;
            else
                return 0;
        }
    }

    *flightTime = t;
    // The sign tells on which side of the line to the check point the throw leaves. With the point
    // at (0, 10) and velocity x 0.1 the cross is 1, giving a spin of -2 pi; exactly on the line
    // counts as the same side.
    const float cross = cz * velocity[0] - cx * velocity[2];
    const float sign = cross >= 0.0f ? 1.0f : -1.0f;
    spin[0] = -kTwoPi * sign;
    spin[1] = spin[2] = spin[3] = 0.0f;
    return 1;
}

// Records the current pose only if no test finds the object touching the world. Every early return
// keeps the previous pose, which is where ThrowFrame will launch from.
void HumanArmsSlots::SweepHeldObject(const SwingPrimitiveList* list, int32_t hand) {
    using namespace held_throw;
    reactive_object* o = GetObjectInHand(hand);
    if (o == nullptr) return;
    if (CActionHActManager* hact = GetHActManager())
        if (hact->IsActiveOrReserved() && !hact->IsPlaying()) return;
    const ct::orbox box = HeldBox(o);
    const float* ref = m_lastFreePoint[hand];
    // The line from the last clear centre to the present one catches an object that has passed
    // wholly through a thin wall, where its own shape would touch nothing.
    const ct::segment travel =
        ct::make_segment(ct::vec4{ref[0], ref[1], ref[2], 0}, ct::vec4{box.centre.x, box.centre.y, box.centre.z, 0}, 0.0f);
    // With no list or no polygons the box and travel tests report no contact. `enabled` switches
    // off only the primitive tests further down.
    const ct::polygon_collector* world = list != nullptr ? list->polygons : nullptr;
    auto boxTouches = [world](const ct::orbox& b) { return world != nullptr && ct::gathered_obb_test(b, kWorldMask, *world) != 0; };
    auto travelTouches = [world, &travel]() {
        return world != nullptr && ct::gathered_segment_test(travel, kWorldMask, *world) != 0;
    };
    if (o->WeaponType() == kWeaponTypeBoxOnly) {
        if (boxTouches(box) || travelTouches()) return;
    } else {
        Fighter* holder = o->holder_slot != 255 ? GetFighterBySlot(o->holder_slot) : nullptr;
        // A flat object also needs room in front: a thin box turned to the holder's heading and
        // centred 0.25 metres ahead, reaching from 0.15 metres behind the object's centre to 0.65
        // in front.
        if ((o->state2 & kObj2Flat) != 0 && holder != nullptr) {
            const float a = float(holder->GetAngle()) * (3.14159265358979f / 32768.0f);
            const float s = std::sin(a), c = std::cos(a);
            const float half = 0.5f * a;
            ct::orbox probe{ct::vec4{box.centre.x + 0.25f * s, box.centre.y, box.centre.z + 0.25f * c, 0.41243f},
                            ct::vec4{0.1f, 0.01f, 0.4f, 0}, ct::vec4{0, std::sin(half), 0, std::cos(half)}};
            if (boxTouches(probe)) return;
        }
        if (travelTouches()) return;
        if (list != nullptr && list->enabled) {
            for (const SwingPrimitive& p : list->items) {
                if (p.kind == kSwingTriangle) {
                    if (ObjectHitsTriangle(o, held_throw::TriangleOf(p.shape, 1, 2)) != 0) return;
                } else if (p.kind == kSwingQuadrangle) {
                    // A flat convex quadrangle is its two triangles about the first corner.
                    if (ObjectHitsTriangle(o, held_throw::TriangleOf(p.shape, 1, 2)) != 0) return;
                    if (ObjectHitsTriangle(o, held_throw::TriangleOf(p.shape, 2, 3)) != 0) return;
                }
            }
        }
    }
    // The box centre is kept apart from the entity position because the next sweep measures travel
    // from the centre, while a throw restores position and rotation.
    m_lastFreePoint[hand][0] = box.centre.x;
    m_lastFreePoint[hand][1] = box.centre.y;
    m_lastFreePoint[hand][2] = box.centre.z;
    m_lastFreePoint[hand][3] = 1.0f;
    EntityPosition(o, m_lastFreePosition[hand]);
    std::memcpy(m_lastFreeRotation[hand], o->rotation, sizeof m_lastFreeRotation[hand]);
}
