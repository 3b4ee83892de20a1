// The small members of reactive objects: setters of durability, uses and slots, display switches, the
// variant roll, the companion kind that replaces an object going off and the flat-ground test of its
// placement, the object-pair shape test and the capsule helpers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/closest_points.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/effect/track_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/reactive_small_ops.h"
#include "src/wanderer/random15.h"

namespace {
namespace robj_small {

constexpr uint32_t kStateAwakeListed = 1u << 21;
constexpr uint32_t kStateAimAlongVelocity = 1u << 11;
constexpr uint32_t kRowFadeRamp = 0x8000000u;
constexpr uint32_t kRowHoldRamp = 0x8000u;
constexpr uint32_t kRowPickVariantBit = 0x400u;
// Bits 4, 5 and 10 of flags_a, which RollVariant copies whatever the roll gives.
constexpr uint32_t kVariantAlways = 0x430u;
constexpr uint32_t kRenderRampHeld = 0x10u;
constexpr int32_t kPlacementSource = 6;
constexpr uint32_t kGroundMask = 64;
constexpr float kFlatNormalY = 0.9961947f;  // cos 5 degrees
// Each probe runs this far above and below the point, so ground more than 0.15 higher or lower
// counts as missing.
constexpr float kProbeHalfHeight = 0.15f;
constexpr uint32_t kGatherCapacity = 128;

bool CompanionClass(int32_t c) { return c == 3 || c == 5 || c == 7; }

}  // namespace robj_small
}  // namespace

// Ribbon tracks by handle, in the ribbon-track manager (action 45).
bool RibbonTrackManagerExists() { return GetTrackManager() != nullptr; }
void DeleteRibbonTrack(int32_t handle) {
    if (CActTrackManager* tracks = GetTrackManager()) tracks->KillTrack(handle);
}

int32_t reactive_object::GetGripKind() const { return param != nullptr ? param->grip_kind : 0; }

// Durability is stored in tenths of the row's unit: a row value of 5 caps it at 50, so a call with
// 80 stores 50. A row value of -1 means unbreakable and pins the stored value at -1. There is no
// lower clamp. The result is 1 only when this call sets off the break.
int32_t reactive_object::SetDurability(int32_t value, const float* breakPoint) {
    const bool unbreakable = param != nullptr && param->durability == -1;
    if (unbreakable) {
        durability = -1;
    } else {
        // The product is taken in 64 bits because a large row value times ten can overflow 32.
        // Without a row the cap leaves the value as it came.
        const int64_t cap = param != nullptr ? int64_t(param->durability) * 10 : INT32_MAX;
        durability = int32_t(std::min<int64_t>(value, cap));
    }
    UpdateGauge();
    // The gauge is already up to date here. The kObjBroken test keeps further damage to a broken
    // object from playing the break effects again.
    if (unbreakable || durability > 0 || (state & kObjBroken) != 0) return 0;
    PlayBreakEffects(breakPoint);
    return 1;
}

// A row with charges of -1 has no limit, so kObjEmpty stays clear even at zero uses; the same
// holds without a row. Raising the uses above zero clears the bit again.
void reactive_object::SetUses(int32_t value) {
    uses = value;
    if (value <= 0 && param != nullptr && param->charges != -1)
        state |= kObjEmpty;
    else
        state &= ~kObjEmpty;
    UpdateGauge();
}

void reactive_object::SetEquipSlot(int32_t slot) {
    state |= kObjEquipSlotValid;
    equip_slot = slot;
}

// The first slot wins: while kObj2TargetValid is set, later calls leave target_slot alone. The
// result is the whole state2 word, not a success flag.
uint32_t reactive_object::SetTargetSlotOnce(uint8_t slot) {
    if ((state2 & kObj2TargetValid) == 0) {
        target_slot = slot;
        state2 |= kObj2TargetValid;
    }
    return state2;
}

// A flag of 0 asks for the held look and any other value ends it. A row without kRowHoldRamp takes
// the ending branch even for 0. The state bit, the render flag and the record's option change
// together so that they agree.
void reactive_object::ApplyRampHold(int32_t flag) {
    if (!RowFlagA(robj_small::kRowFadeRamp)) return;
    // Bit 18 is the held look: it mirrors the render record's flag 0x10, as a take sets it.
    geomRigidMesh* g = RenderRecord();
    if (flag == 0 && RowFlagB(robj_small::kRowHoldRamp)) {
        state |= kObjHeldLook;
        renderFlags |= robj_small::kRenderRampHeld;
        if (g != nullptr) g->m_options |= kMeshOptFixedOpacity;
    } else {
        state &= ~kObjHeldLook;
        renderFlags &= ~robj_small::kRenderRampHeld;
        if (g != nullptr) g->m_options &= ~kMeshOptFixedOpacity;
    }
}

void reactive_object::AttachPartner(reactive_object* object) {
    if (object == nullptr) return;
    partner = object;
    // Cleared before the take, so that neither an old equipment slot nor a pending disposal
    // follows the partner into the hand.
    object->state &= ~(kObjEquipSlotValid | kObjDisposeRequested);
    object->TakeIntoHand(255);
}

void reactive_object::HideGauge() {
    if ((state & kObjOnGauge) == 0) return;
    state &= ~kObjOnGauge;
    ClearGauge();
}

// The start request is dropped even when no track runs. A handle of -2 means that no track exists
// and that UpdateTrack may create one at the next start request.
void reactive_object::DropTrack() {
    state &= ~kObjStartTrack;
    if (RibbonTrackManagerExists() && track_handle >= 0) {
        DeleteRibbonTrack(track_handle);
        track_handle = -2;
    }
}

void reactive_object::SetListed(int32_t listed) {
    if (listed == 0) {
        state &= ~kObjWantsUpdates;
        return;
    }
    // The wish is recorded before the wake-up call, and an object that already has the awake bit
    // is not woken a second time.
    state |= kObjWantsUpdates;
    if ((state & robj_small::kStateAwakeListed) == 0)
        if (CActArmsDispose* arms = GetArmsDispose()) arms->WakeObject(this, 0);
}

CMesh* reactive_object::GetResource() const { return GetReactiveObjectMesh(kind); }

int32_t reactive_object::RequestKind(int32_t n) const {
    return n == -1 ? -1 : RequestReactiveObjectKind(n, request_mode);
}

// Must be given the same kind number as RequestKind, since both pass this object's request_mode;
// -1 stands for no kind in both.
void reactive_object::ReleaseKind(int32_t n) const {
    if (n != -1) ReleaseReactiveObjectKind(n, request_mode, 0);
}

void reactive_object::RollVariant() {
    if (param == nullptr) return;
    variant_bits = param->flags_a & robj_small::kVariantAlways;
    // The shift leaves 0 to 1023 and the remainder 0 to 99. A raw 20000 gives 625, then 25: a
    // chance of 30 succeeds and a chance of 25 fails. A chance of 0 never succeeds and one of 100
    // always does.
    const int32_t g = ((Random15() >> 5) & 0x3FF) % 100;
    if (g >= int32_t(param->chance_percent)) return;
    // Without the pick bit a successful roll takes the whole flag word; with it, just one of bits
    // 9 to 6 is added.
    if ((param->flags_b & robj_small::kRowPickVariantBit) == 0) {
        variant_bits |= param->flags_a;
        return;
    }
    int32_t candidates[4];
    int32_t k = 0;
    for (int32_t bit : {9, 8, 7, 6})
        if ((param->flags_a & (1u << bit)) != 0) candidates[k++] = bit;
    // Also guards the remainder below against a zero divisor. With bits 9 and 7 set, k is 2, and a
    // shifted draw of 625 picks index 1, which is bit 7.
    if (k == 0) return;
    variant_bits |= 1u << candidates[(Random15() >> 5) % k];
}

// The holder slot alone does not prove that the object is in a hand, since a dropped object keeps
// it until it lands. Both hands are therefore compared by pointer, and a fighter holding something
// else keeps it.
void DropFromHolder(reactive_object* object, uint8_t holderSlot) {
    if (object == nullptr || holderSlot == 255) return;
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters == nullptr) return;
    Fighter* f = fighters->GetFighter(holderSlot);
    if (f == nullptr) return;
    HumanArmsSlots& hands = f->m_arms;
    if (hands.GetObjectInHand(0) == object)
        hands.Drop(0, 1);
    else if (hands.GetObjectInHand(1) == object)
        hands.Drop(1, 1);
}

// One thousand length units an hour, expressed per frame: about 0.00463 at 60 frames a second and
// 0.00926 at 30.
float CompanionSpeedCap(int32_t framesPerSecond) { return 1000.0f / (float(framesPerSecond) * 3600.0f); }

void reactive_object::TransformIntoCompanion() {
    DropFromHolder(this, holder_slot);
    const ArmsParameter* row = param != nullptr && param->companion_kind != -1 ? GetReactiveObjectRow(param->companion_kind) : nullptr;
    CActArmsDispose* arms = GetArmsDispose();
    if (row != nullptr && arms != nullptr) {
        // The heading counts 65536 steps to a turn, so this factor gives half the angle in
        // radians, as a quaternion needs. A quarter turn of 16384 gives a half angle of 0.785 and
        // the rotation (0, 0.707, 0, 0.707) about Y.
        const int32_t heading = vqd::math_atan2_angle16(velocity[0], velocity[2]);
        const float half = float(heading) * (3.14159265f / 65536.0f);
        const float turn[4] = {0.0f, std::sin(half), 0.0f, std::cos(half)};
        EntityVec4 at;
        GetPosition(&at);
        uint32_t id = kEntityNoId;
        reactive_object* companion = arms->SpawnObjectAt(row->name_key, at, turn, 0, 1, 1, &id);
        if (companion != nullptr) {
            companion->Activate();
            // PostUpdate credits a landing to the fighter in holder_slot, so the companion gets
            // this object's holder before it is thrown.
            companion->SetHolderSlot(holder_slot);
            float v[4] = {velocity[0], velocity[1], velocity[2], 0.0f};
            const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const float cap = CompanionSpeedCap(g_FrameRateRatio < 0.75f ? 30 : 60);
            if (len > cap) {
                // All three components shrink by one factor, which keeps the direction. The cap is
                // positive, so len cannot be zero here.
                for (int i = 0; i < 3; ++i) v[i] *= cap / len;
            }
            const float spin[4] = {};
            companion->Throw(v, spin, row->attack_power, (state & robj_small::kStateAimAlongVelocity) != 0 ? 1 : 0, 0, 0);
        }
    }
    // Reached with or without a companion, so the object's own break effects play even when
    // nothing could be spawned.
    const EntityVec4 c = LocalPointToWorld();
    const float centre[4] = {c.x, c.y, c.z, 1.0f};
    PlayBreakEffects(centre);
}

// Returns 1 when the companion needs no ground test, 0 when the ground is flat enough and -1 when
// it is not. On 0 the point has been moved onto the ground; callers must tell 1 from -1.
int32_t reactive_object::CanPlaceCompanion(float point[4]) {
    if (param == nullptr || param->companion_kind == -1) return 1;
    const ArmsParameter* row = GetReactiveObjectRow(param->companion_kind);
    if (row == nullptr || !robj_small::CompanionClass(row->object_class)) return 1;
    bool placed = false;
    for (int32_t e = 0; e < 4; ++e)
        if (row->effect_slots[2 * e + 1] == robj_small::kPlacementSource) placed = true;
    if (!placed) return 1;
    // The larger class parameter in hundredths: 150 and 80 give 1.5. It is the gathering radius
    // and also the side of the square probed below.
    const float x = std::max(float(row->class_params[0]), float(row->class_params[1])) * 0.01f;

    // One buffer per thread, kept off the stack. The gathered polygons hold only until the next
    // call on the same thread.
    static thread_local ct::gathered_polygon buffer[robj_small::kGatherCapacity];
    ct::polygon_collector found;
    found.buffer = buffer;
    found.capacity = robj_small::kGatherCapacity;
    found.options = ct::kCollectorBounds;
    const ct::sphere around{ct::vec4{point[0], point[1], point[2], x}};
    if (ct::gather_polygons(&found, around, robj_small::kGroundMask) == 0) return -1;

    // s: across the direction of travel; d: along it (both horizontal).
    float s[3] = {velocity[2], 0.0f, -velocity[0]};
    // A velocity of (3, 0, 4) gives s = (0.8, 0, -0.6) and d = (0.6, 0, 0.8). With no horizontal
    // motion the square falls back to the world axes.
    const float sl = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    if (sl > 0.0f) {
        s[0] /= sl;
        s[2] /= sl;
    } else {
        s[0] = 1.0f;
        s[2] = 0.0f;
    }
    const float d[3] = {-s[2], 0.0f, s[0]};
    const float h = x * 0.5f;
    // The centre comes first, then the four corners; a miss or a slope over 5 degrees at any of
    // them rejects the place.
    const float signs[5][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int32_t i = 0; i < 5; ++i) {
        const float px = point[0] + signs[i][0] * h * d[0] + signs[i][1] * h * s[0];
        const float pz = point[2] + signs[i][0] * h * d[2] + signs[i][1] * h * s[2];
        const ct::segment probe = ct::make_segment(ct::vec4{px, point[1] + robj_small::kProbeHalfHeight, pz, 0},
                                                   ct::vec4{px, point[1] - robj_small::kProbeHalfHeight, pz, 0}, 0.0f);
        ct::hit_result hit{};
        if (ct::gathered_segment_cast(&hit, probe, robj_small::kGroundMask, found) == 0) return -1;
        if (hit.normal.y < robj_small::kFlatNormalY) return -1;
        // The corner probes are laid around the ground point under the centre, not around the
        // height that was passed in. The point stays moved even if a corner then fails.
        if (i == 0) {
            point[0] = hit.point.x;
            point[1] = hit.point.y;
            point[2] = hit.point.z;
        }
    }
    return 0;
}

// ---- Capsule helpers.

bool TestCapsuleCapsule(const ReactiveCapsule& a, const ReactiveCapsule& b) {
    const ct::segment sa{a.start, a.direction, a.end};
    const ct::segment sb{b.start, b.direction, b.end};
    ct::vec4 on_a, on_b;
    ct::closest_segment_segment(&on_a, &on_b, sa, sb);
    const float dx = on_a.x - on_b.x, dy = on_a.y - on_b.y, dz = on_a.z - on_b.z;
    // The radius is in start.w. Squared distances are compared, which saves a root, and capsules
    // that just touch count as a hit.
    const float r = a.start.w + b.start.w;
    return dx * dx + dy * dy + dz * dz <= r * r;
}

bool TestSphereCapsule(const ReactiveCapsule& c, const ct::vec4& sphere) {
    const float rx = sphere.x - c.start.x, ry = sphere.y - c.start.y, rz = sphere.z - c.start.z;
    float t = rx * c.direction.x + ry * c.direction.y + rz * c.direction.z;
    // The direction must have unit length, so that t is a distance, and end.w is the capsule's
    // length. On a length of 2, a sphere 3 along is measured from the end at 2. The inner max
    // keeps the clamp's upper bound from falling below its lower one.
    t = std::clamp(t, 0.0f, std::max(c.end.w, 0.0f));
    const float dx = c.start.x + c.direction.x * t - sphere.x;
    const float dy = c.start.y + c.direction.y * t - sphere.y;
    const float dz = c.start.z + c.direction.z * t - sphere.z;
    const float r = sphere.w + c.start.w;
    return dx * dx + dy * dy + dz * dz <= r * r;
}

ReactiveCapsule* TransformCapsule(ReactiveCapsule* out, const ReactiveCapsule& c, const float m[4][4]) {
    // The copy lets out and c be the same capsule.
    const ReactiveCapsule in = c;
    auto rot = [m](const ct::vec4& v) {
        return ct::vec4{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                        v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2], 0.0f};
    };
    ct::vec4 s = rot(in.start);
    s.x += m[3][0];
    s.y += m[3][1];
    s.z += m[3][2];
    s.w = in.start.w;
    const ct::vec4 dir = rot(in.direction);
    out->start = s;
    out->direction = ct::vec4{dir.x, dir.y, dir.z, in.direction.w};
    // The end is rebuilt from the new start, direction and length. Radius and length are carried
    // over unscaled, so the matrix may only rotate and move.
    out->end = ct::vec4{s.x + dir.x * in.end.w, s.y + dir.y * in.end.w, s.z + dir.z * in.end.w, in.end.w};
    return out;
}

void reactive_object::SuppressEffectStrategies() {
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->Suppress();
}

void reactive_object::UnsuppressEffectStrategies() {
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->Unsuppress();
}

void reactive_object::NotifyEffectStrategiesAttack(float frames) {
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->OnAttack(frames);
}
