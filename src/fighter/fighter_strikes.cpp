// Strike detection: once a frame, in the late pass, the swept body points and weapon segments of an active
// attack are tested against the body points of the other fighters; every contact is registered on the victim.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/collision/closest_points.h"
#include "engine/collision/polygon_collector.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/effect/human_slash_effect.h"
#include "src/fighter/fighter.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter_body.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_lines.h"
#include "src/fighter/fighter_sounds.h"
#include "src/mission/mission_costume.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/protagonist_record.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"
#include "engine/base/angle.h"

namespace {
namespace fighter_strikes {

// Compared with squared distances, which spares a square root. The tests skip on greater than 9,
// so a fighter or object at exactly 3 units still goes on to the segment tests.
constexpr float kReachSq = 9.0f;  // 3 units from the root

// Body points run from 0 to 14 and double as strike parts with the same numbers. Parts 15 and 16
// are the objects held in hand 0 and hand 1, and part 17 is passed for hits by loose objects and
// shots.
constexpr int32_t kBodyPoints = 15;
// Size of the local segment arrays. The count returned by GetWeaponSegments is clamped to it
// before the arrays are read.
constexpr int32_t kWeaponSegmentCapacity = 8;

// Packs a sweep for the closest-point routine: the w of start carries the radius, the w of end the
// length, and direction is a unit vector. From (0,0,0) to (0,3,4) the length is 5 and the
// direction (0,0.6,0.8). A point that has not moved gets length 0 and a zero direction instead of
// a division by zero, so it acts as a plain sphere.
ct::segment MakeSegment(const Fighter::StrikeSegment& s) {
    ct::segment seg{};
    seg.start = {s.start[0], s.start[1], s.start[2], s.radius};
    const float d[3] = {s.end[0] - s.start[0], s.end[1] - s.start[1], s.end[2] - s.start[2]};
    float len = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    len = len > 0.0f ? std::sqrt(len) : 0.0f;
    seg.direction = len > 0.0f ? ct::vec4{d[0] / len, d[1] / len, d[2] / len, 0.0f} : ct::vec4{0, 0, 0, 0};
    seg.end = {s.end[0], s.end[1], s.end[2], len};
    return seg;
}

// True when two swept spheres (capsules) touch; the closest points go to the contact and hit points.
bool Touch(const Fighter::StrikeSegment& a, const Fighter::StrikeSegment& b, float* contact, float* hit) {
    const ct::segment sa = MakeSegment(a), sb = MakeSegment(b);
    ct::vec4 onA{}, onB{};
    const ct::vec4 d = ct::closest_segment_segment(&onA, &onB, sa, sb);
    const float r = a.radius + b.radius;
    // The returned x is a squared distance, so it is held against the squared sum of the radii:
    // 0.2 and 0.3 touch up to 0.25. Exact contact counts. On a miss both output points are left
    // unwritten, so callers may read them only after a true result.
    if (d.x > r * r) return false;
    for (int32_t i = 0; i < 4; ++i) {
        contact[i] = onA[i];
        hit[i] = onB[i];
    }
    return true;
}

constexpr uint32_t kBallFlightEffect = 47580002;
// Objects sound their hits in the category of the fighters' hit cues.
constexpr int32_t kObjectHitCueCategory = 18;
constexpr uint32_t kObjectStrikeCue = 3;  // the common object-hit cue of a sheet
constexpr uint32_t kBallReturnEffect = 128260000;
constexpr float kBallPushReach = 15.0f;

// A matrix at `point` whose z axis (the effects' forward axis) runs along `direction`.
void AlongMatrix(const float point[4], const float direction[3], float out[16]) {
    // A direction too short to normalise falls back to +z, which still yields a valid rotation.
    float z[3] = {direction[0], direction[1], direction[2]};
    const float length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (length > 1e-6f) {
        for (float& v : z) v /= length;
    } else {
        z[0] = z[1] = 0.0f;
        z[2] = 1.0f;
    }
    // The up vector must not be nearly parallel to z, or the cross product for x would shrink
    // towards zero and its normalisation break down. For a nearly vertical direction the world x
    // axis stands in for y.
    const bool steep = std::fabs(z[1]) >= 0.99f;
    const float up[3] = {steep ? 1.0f : 0.0f, steep ? 0.0f : 1.0f, 0.0f};
    float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (float& v : x) v /= xl;
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // The axes fill the first three rows and the point the last one, the same layout the bone
    // matrices are read with. Direction (0,0,2) gives x (1,0,0), y (0,1,0) and z (0,0,1), that is,
    // no rotation.
    const float m[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, point[0], point[1], point[2], 1};
    std::memcpy(out, m, sizeof m);
}

// A ball struck back hard scatters the world objects around it: each within 15 units is sent straight away
// from it, faster the farther it lies (2 to 30).
void PushObjectsAwayFrom(const HitObjectView& ball, uint32_t ballId) {
    uint32_t ids[64];
    const int32_t n = ListHitObjects(ids, 64);
    for (int32_t i = 0; i < n; ++i) {
        HitObjectView o;
        if (ids[i] == ballId || !FindHitObject(ids[i], &o)) continue;
        const float d[3] = {o.point[0] - ball.point[0], o.point[1] - ball.point[1], o.point[2] - ball.point[2]};
        const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // An object exactly at the ball's centre has no direction to be pushed in and would divide
        // by zero, so it is left alone.
        if (distance > kBallPushReach || distance <= 0.0f) continue;
        const float direction[3] = {d[0] / distance, d[1] / distance, d[2] / distance};
        // Twice the distance, clamped: 0.5 units gives 2, 5 units gives 10, and the limit of 15
        // units gives 30. The durability change is 0, so the push asks for no damage, and slot -1
        // names no fighter as the striker.
        StrikeHitObject(ids[i], 0, direction, std::min(std::max(2.0f * distance, 2.0f), 30.0f), 0.0f, -1);
    }
}

// Weapon properties 25, 24, 23, 22 (bits from the top) and the victim's abilities that let such a weapon
// pass.
bool WeaponPasses(const Fighter& victim, uint32_t propertyWord) {
    // Property n counted from the top is bit 31 - n, so property 25 is 1 << 6. One matching pair
    // is enough: a weapon with bit 8 set passes a victim that has ability 41 or 74, whatever its
    // other bits say.
    if ((propertyWord & (1u << 6)) && victim.HasAbility(38)) return true;
    if ((propertyWord & (1u << 7)) && victim.HasAbility(39)) return true;
    if ((propertyWord & (1u << 8)) && (victim.HasAbility(41) || victim.HasAbility(74))) return true;
    if ((propertyWord & (1u << 9)) && victim.HasAbility(40)) return true;
    return false;
}

// ---- shooting

constexpr int32_t kMuzzleBones[2] = {45, 68};  // the hand bones the weapons' muzzles follow (hand 0, hand 1)
constexpr int32_t kRapidFireMotion = 2953;
// The comparison is strictly greater, so a motion playing at exactly normal speed does not count
// as sped up.
constexpr float kRapidFireSpeed = 1.0000001f;
constexpr int32_t kMeleeShotMotion = 6066;
// Half-angles in units of 65536 to the turn: 4096 is 22.5 degrees to either side, 8192 is 45
// degrees.
constexpr int32_t kCone = 4096, kWideCone = 8192;
constexpr float kShotRange = 20.0f;
constexpr uint32_t kShotClass = 6;  // collision mask 64
// On the prison stage shots meet the collision of class 11 (mask 2048) instead.
constexpr int32_t kPrisonStage = 74;
constexpr uint32_t kPrisonShotClass = 11;
// Both the first test and the halving steps of a line must use the same class, so
// FirstBlockedPoint asks for it once and keeps it.
uint32_t ShotClass() { return GetCurrentStageId() == kPrisonStage ? kPrisonShotClass : kShotClass; }
// The aimed line of a shot starts at the shooter's chest bone, clear of the walls its gun may reach into.
constexpr int32_t kAimFromBone = 12;
// The chest, point 6, is also in this list. A shot picks it outright about one time in four and
// otherwise draws from these nine, so it is aimed at in about 1/4 + 3/4 * 1/9 = 1/3 of the shots.
constexpr int32_t kAimPoints[9] = {0, 3, 6, 7, 9, 11, 12, 13, 14};
constexpr int32_t kAimChest = 6;
constexpr uint32_t kGunSwapRecord = 0x2000000u;
// Ten halvings narrow the blocked point to 1/1024 of the line, about 0.02 units on a 20 unit shot.
constexpr int32_t kLineSearchSteps = 10;
constexpr int32_t kAbility32Counter = 3000;

// One hand's gun for the current shot. When shoots is false the other fields stay zero and must
// not be used for aiming; heading is the ground-plane angle of direction.
struct Muzzle {
    bool shoots = false;
    float position[4] = {};
    float direction[4] = {};
    int32_t heading = 0;
};

// A world point's heading from p, as a signed offset from `heading`.
int32_t HeadingOffset(const float* from, const float* to, int32_t heading) {
    // The cast to 16 bits wraps the difference into -32768..32767, so headings on either side of
    // zero compare correctly: a point at 500 seen from heading 65000 gives 1036, not -64500.
    // Height plays no part.
    return int16_t(uint16_t(vqd::math_atan2_angle16(to[0] - from[0], to[2] - from[2]) - heading));
}

bool InCone(const Muzzle& m, const float* point, int32_t cone) {
    const int32_t off = HeadingOffset(m.position, point, m.heading);
    return (off < 0 ? -off : off) < cone;
}

// The first blocked point of a segment as the line test finds it (halving toward the start), or false when
// the whole segment is clear.
bool FirstBlockedPoint(const float* from, const float* to, float* out) {
    const uint32_t shotClass = ShotClass();
    // The whole line is tested first, because the halving below relies on its far end being
    // blocked.
    if (!IsFighterLineBlocked(from, to, shotClass)) return false;
    float lo = 0.0f, hi = 1.0f;
    for (int32_t i = 0; i < kLineSearchSteps; ++i) {
        const float mid = 0.5f * (lo + hi);
        float p[4];
        for (int32_t k = 0; k < 3; ++k) p[k] = from[k] + (to[k] - from[k]) * mid;
        p[3] = 0.0f;
        // hi stays at a blocked end and lo at a clear one. With a wall at 0.3 of the line, 0.5 is
        // blocked and becomes hi, 0.25 is clear and becomes lo, 0.375 is blocked and becomes hi,
        // and so on. The result is taken from hi, so it lies at the wall or a hair beyond it, not
        // short of it.
        if (IsFighterLineBlocked(from, p, shotClass)) hi = mid;
        else lo = mid;
    }
    for (int32_t k = 0; k < 3; ++k) out[k] = from[k] + (to[k] - from[k]) * hi;
    out[3] = 0.0f;
    return true;
}

}  // namespace fighter_strikes
}  // namespace

// Runs the per-frame steps in a fixed order. The strike step fills weaponContact, and the wear and
// counter step after it reads the mask, so clearing must come first and wear last; otherwise a
// contact would be lost or charged again in the next frame.
void Fighter::UpdateObjectInteraction() {
    // Bit 0 stands for the object in hand 0 and bit 1 for hand 1. Touching a fighter and touching
    // a world object both set it.
    weaponContact = 0;
    UpdateSlashTrails();
    if (GetAttackPhase() == 2 && m_arms.GetHeldMask() != 0) SweepHeldObjects();
    StrikeObjectsAndFighters();
    UpdateShooting();
    CatchObjectHits();
    // Attack flag 26 switches off both the wear and the counting. Ability 25 switches off the wear
    // alone, so the ability 32 counter still advances for a fighter that has both.
    if (!(attackFlags & (1u << 26)) && weaponContact != 0) {
        if (!HasAbility(25)) WearHeldObjects(weaponContact);
        // Ability 32: every weapon contact of an attack flagged 0x8000 counts for the protagonist's record.
        if (HasAbility(32) && (GetAttackWord() & 0x8000u))
            AddProtagonistCounter(0, fighter_strikes::kAbility32Counter, 0, kProtagonistCurrent);
    }
    // A reseat request of the frame puts both held objects back at the hands.
    if (stateFlags & (1u << 5)) ReseatHeldObjects(3);
    // Cleared whether or not it was set, so a request acts for a single frame.
    stateFlags &= ~(1u << 5);
}

// Trails start on the one frame in which the attack phase turns to 2, found by comparing with the
// phase stored on the previous call. The phase is stored before the early return, so a frame
// without an effect module still uses up the opening and no trail starts late in the swing.
void Fighter::UpdateSlashTrails() {
    UpdateHumanSlashEffect(this, &m_arms);
    const int32_t phase = GetAttackPhase();
    const bool opened = phase == 2 && slashAttackPhase != 2;
    slashAttackPhase = phase;
    if (!opened || GetHumanSlashEffect(this) == nullptr) return;
    // The swing is laid out around the fighter's own position.
    EntityVec4 p;
    GetPosition(&p);
    const float anchor[4] = {p.x, p.y, p.z, 1.0f};
    for (int32_t hand : {0, 1})
        if (m_arms.GetHeldObject(hand) != nullptr) AddSlashTrail(hand, anchor);
}

bool Fighter::AddSlashTrail(int32_t hand, const float anchor[4]) {
    return AddSlashTrailFor(IsEnemy() ? 0 : 1, hand, m_arms.GetHeldObject(hand), anchor);
}

bool Fighter::AddSlashTrailFor(int32_t textureSelector, int32_t hand, const reactive_object* weapon,
                               const float anchor[4]) {
    // Having nothing to trail, because the hand is empty or the weapon is not a slashing one,
    // counts as success. False is left for a missing effect module or whatever AddTrail itself
    // reports.
    if (weapon == nullptr || !IsSlashWeaponFlag(weapon->weapon.flags)) return true;
    HumanSlashEffect* module = GetHumanSlashEffect(this);
    if (module == nullptr) return false;
    return module->AddTrail(textureSelector, hand, weapon, anchor);
}

// Gathers the world polygons around the path of each held object and hands them to the arms for
// the sweep. Hand 1 goes first; a hand without an object or without its parameters is skipped.
void Fighter::SweepHeldObjects() {
    // The mask is 1 << 6, so these are the polygons of collision class 6, the class shots normally
    // meet.
    constexpr uint32_t kWorldMask = 64;
    constexpr uint32_t kGatherCapacity = 64;
    for (int32_t hand : {1, 0}) {
        reactive_object* o = m_arms.GetObjectInHand(hand);
        if (o == nullptr || o->param == nullptr) continue;
        // The region: the box around the last clear point and the object's centre, grown by its radius.
        const EntityVec4 c = o->LocalPointToWorld();
        const float* from = m_arms.m_lastFreePoint[hand];
        // The floor of 0.5 keeps the box from becoming too thin for small objects. With r = 0.5
        // and x moving from 1 to 3, the centre is 2 and the half size 1.5, so the box spans 0.5 to
        // 3.5.
        const float r = std::max(o->bounds.x, 0.5f);
        ct::aabox region;
        region.centre = ct::vec4{0.5f * (c.x + from[0]), 0.5f * (c.y + from[1]), 0.5f * (c.z + from[2]), 0};
        region.half = ct::vec4{0.5f * std::fabs(c.x - from[0]) + r, 0.5f * std::fabs(c.y - from[1]) + r,
                               0.5f * std::fabs(c.z - from[2]) + r, 0};
        // The buffer, the collector and the list that points to them are locals of this pass
        // through the loop, so nothing may hold on to them after SweepHeldObject returns.
        ct::gathered_polygon polygons[kGatherCapacity];
        ct::polygon_collector world;
        world.buffer = polygons;
        world.capacity = kGatherCapacity;
        world.options = ct::kCollectorBounds;
        ct::gather_aabox(&world, region, kWorldMask);
        SwingPrimitiveList list;
        list.polygons = &world;
        // The held object's own mesh is tested against the same polygons, one primitive each, in order.
        list.items.reserve(world.count);
        // Bounded by the capacity as well as the count, so no entry outside the buffer is read.
        // Primitive i must match polygon i, so entries may not be skipped or reordered here.
        for (uint32_t i = 0; i < world.count && i < world.capacity; ++i) {
            const ct::gathered_polygon& g = polygons[i];
            SwingPrimitive p;
            p.kind = g.kind == ct::kGatheredQuadrangle ? kSwingQuadrangle : kSwingTriangle;
            p.shape = ct::gathered_quadrangle(g);
            list.items.push_back(p);
        }
        m_arms.SweepHeldObject(&list, hand);
    }
}

// The sweep runs from the point's last position to its present one, so a fast limb cannot jump
// over a target between two frames. The radius is the fourth component of the present position.
// Returns 0 and leaves the output untouched when the point is not available.
int32_t Fighter::GetBodyPointSweep(int32_t point, StrikeSegment* out) const {
    float now[4], last[4];
    if (!GetBodyPoint(point, now, last)) return 0;
    for (int32_t k = 0; k < 4; ++k) {
        out->start[k] = last[k];
        out->end[k] = now[k];
    }
    out->radius = now[3];
    return 1;
}

void Fighter::StrikeObjectsAndFighters() {
    using fighter_strikes::Touch;
    // Any of these conditions ends the step before activeParts is written, so that field keeps its
    // value from the last frame that got through.
    if (GetAttackPhase() != 2 || IsNewThisFrame() || !IsDrawReady() || IsDead() || IsFighterManagerLocked() ||
        IsPausedPassRunning())
        return;
    const uint32_t parts = GetActiveParts();
    activeParts = parts;
    if (parts == 0) return;
    // World objects come before the count of living fighters, so a fighter with nobody left to hit
    // can still strike them.
    StrikeWorldObjects(parts);
    CActionFighterManager* m = GetFighterManager();
    if (m == nullptr) return;
    int32_t alive = 0;
    for (int32_t s = 0; s < kFighterSlots; ++s)
        if (Fighter* f = m->GetFighter(s); f != nullptr && !f->IsDead()) ++alive;
    if (alive < 2) return;
    const uint16_t word = GetAttackWord();
    const bool projectile = ReactionForm(word) == 3;
    EntityVec4 me;
    GetPosition(&me);
    for (int32_t s = 0; s < kFighterSlots; ++s) {
        Fighter* v = m->GetFighter(s);
        if (v == nullptr || v == this || v->IsDead()) continue;
        EntityVec4 p;
        v->GetPosition(&p);
        const float dx = p.x - me.x, dy = p.y - me.y, dz = p.z - me.z;
        if (dx * dx + dy * dy + dz * dz > fighter_strikes::kReachSq) continue;
        const bool opponent = IsOpponentRole(v->role) != 0;
        // Reaction form 3 turns the choice of side round: it meets only fighters whose role is not
        // an opponent's, while the other forms meet only opponents.
        if (projectile ? opponent : !opponent) continue;
        // The slot mask is tested once per victim, ahead of the part loops. Several parts touching
        // the same victim in this frame are therefore all registered.
        if (!v->IsStrikeTarget() || (hitThisSwing & SlotBit(s))) continue;
        // Property 17 of the victim's current motion lets attacks go by, except those with a word
        // from 0x1000 to 0x1FFF.
        if ((word < 0x1000 || word > 0x1FFF) && v->fightMotion.HasProperty(17)) continue;
        for (int32_t part = 0; part <= 16; ++part) {
            // Parts are numbered from the top bit down: part 0 is 0x80000000, part 15 is
            // 0x00010000 and part 16 is 0x00008000.
            if (!(parts & (0x80000000u >> part))) continue;
            StrikeSegment segs[fighter_strikes::kWeaponSegmentCapacity];
            int32_t count = 0;
            if (part <= 14) {
                count = GetBodyPointSweep(part, &segs[0]) ? 1 : 0;
            } else {
                HitObjectView held;
                if (!GetHeldObjectView(part - 15, &held)) continue;
                if (fighter_strikes::WeaponPasses(*v, held.propertyWord)) continue;
                count = GetWeaponSegments(part - 15, segs, fighter_strikes::kWeaponSegmentCapacity);
                if (count > fighter_strikes::kWeaponSegmentCapacity) count = fighter_strikes::kWeaponSegmentCapacity;
            }
            for (int32_t i = 0; i < count; ++i) {
                for (int32_t point = 0; point < fighter_strikes::kBodyPoints; ++point) {
                    StrikeSegment target;
                    if (!v->GetBodyPointSweep(point, &target)) continue;
                    float contact[4], hit[4];
                    if (!Touch(segs[i], target, contact, hit)) continue;
                    v->RegisterHit(this, point, part, contact, hit, 0);
                    if (part >= 15) {
                        weaponContact |= uint8_t(1u << (part - 15));
                        // When several segments of the weapon touch, the last one tested stays
                        // recorded.
                        contactSegment[part - 15] = uint8_t(i);
                    }
                }
            }
        }
    }
}

// Returns the lowest-numbered body point the object's segment touches, or -1. The contact point
// lies on the object's side and the hit point on the body's side; either pointer may be null, and
// both are left unwritten when nothing touches.
int32_t FindObjectBodyContact(const Fighter& f, const HitObjectView& o, float* contact, float* hit) {
    Fighter::StrikeSegment seg;
    for (int32_t k = 0; k < 4; ++k) {
        seg.start[k] = o.segmentStart[k];
        seg.end[k] = o.segmentEnd[k];
    }
    seg.radius = o.radius;
    for (int32_t point = 0; point < fighter_strikes::kBodyPoints; ++point) {
        Fighter::StrikeSegment body;
        float c[4], h[4];
        if (!f.GetBodyPointSweep(point, &body) || !fighter_strikes::Touch(seg, body, c, h)) continue;
        if (contact != nullptr) std::memcpy(contact, c, sizeof c);
        if (hit != nullptr) std::memcpy(hit, h, sizeof h);
        return point;
    }
    return -1;
}

// The reverse of the strike step: here the fighter is the victim and looks for moving objects that
// reach it. It needs no attack of its own, though its attack phase decides what happens to an
// object of kind 10.
void Fighter::CatchObjectHits() {
    if (IsUntargetable()) return;
    uint32_t ids[64];
    const int32_t n = ListHitObjects(ids, 64);
    EntityVec4 me;
    GetPosition(&me);
    for (int32_t i = 0; i < n; ++i) {
        HitObjectView o;
        if (!FindHitObject(ids[i], &o) || !o.moving || o.broken || (o.struckMask & SlotBit(slot))) continue;
        const float dx = o.point[0] - me.x, dy = o.point[1] - me.y, dz = o.point[2] - me.z;
        if (dx * dx + dy * dy + dz * dz > fighter_strikes::kReachSq) continue;
        if (o.downOnly && (state == kStateDown || state == kStateGetUp)) continue;
        if (fighter_strikes::WeaponPasses(*this, o.propertyWord)) continue;
        // An owner slot out of range gives a null owner, and the side test below then lets the
        // object hit this fighter. With hitsEveryone set, even the fighter who owns the object can
        // be hit.
        Fighter* owner = o.ownerSlot >= 0 && o.ownerSlot < kFighterSlots ? GetFighterBySlot(o.ownerSlot) : nullptr;
        if (!o.hitsEveryone && owner != nullptr && (owner == this || !IsOpponentRole(owner->role))) continue;
        StrikeSegment seg;
        for (int32_t k = 0; k < 4; ++k) {
            seg.start[k] = o.segmentStart[k];
            seg.end[k] = o.segmentEnd[k];
        }
        seg.radius = o.radius;
        for (int32_t point = 0; point < fighter_strikes::kBodyPoints; ++point) {
            StrikeSegment body;
            float contact[4], hit[4];
            if (!GetBodyPointSweep(point, &body) || !fighter_strikes::Touch(seg, body, contact, hit)) continue;
            const int32_t v = (Random15() >> 3) % 3;
            // Maps the draw 0, 1, 2 to the variant bits 0, 3, 1. A draw of 40 becomes 5 after the
            // shift, leaves 2 after the division by 3, and so gives variant 1.
            const uint16_t variant = uint16_t(v == 1 ? 3 : (v == 2 ? 1 : 0));
            if (o.kind == 10) {
                if (o.hitCue != -1) PlayFighterSound(uint32_t(o.hitCue), fighter_strikes::kObjectHitCueCategory, o.point);
                CActionPtcMan* ptc = GetPtcManager();
                if (ptc != nullptr)
                    if (CPtcInstance* e = PlayForFighter(ptc, fighter_strikes::kBallFlightEffect, this)) {
                        const float along[3] = {o.segmentEnd[0] - o.segmentStart[0], o.segmentEnd[1] - o.segmentStart[1],
                                                o.segmentEnd[2] - o.segmentStart[2]};
                        float m[16];
                        fighter_strikes::AlongMatrix(o.point, along, m);
                        e->SetMatrix(m);
                    }
                // Outcomes 0 and 1 register a hit on the fighter, with strength bits 0x30 and
                // 0x20. Outcomes 2 and 3 register none and add 1000 or 10000 heat; 3 also plays
                // the return effect and scatters the objects nearby.
                int32_t outcome = 0;
                // The signed offset of the ball from the fighter's facing. The limits of 16384
                // either way are 90 degrees, so only a ball in the front half can be answered by
                // an attack.
                const int32_t off = int16_t(uint16_t(vqd::math_atan2_angle16(o.point[0] - me.x, o.point[2] - me.z) - GetAngle()));
                if (state == kStateGetUp) {
                    outcome = 1;
                } else if (IsProtagonist() && off >= -16384 && off <= 16384) {
                    const int32_t ph = GetAttackPhase();
                    if (ph == 1) {
                        // In phase 1 a charge motion without attackProp32 earns the full return.
                        // Any other attack in this phase takes the lighter hit but gains 500 heat,
                        // which a fighter getting up does not receive.
                        outcome = chargeMotion != 0 && !attackProp32 ? 3 : 1;
                        if (outcome == 1) AddHeat(500);
                    } else if (ph == 2) {
                        outcome = fightMotion.HasProperty(32) ? 3 : 2;
                    }
                }
                if (outcome == 1 || outcome == 0) {
                    frameReaction = uint16_t(variant | (outcome == 1 ? 0x20 : 0x30));
                    RegisterHit(nullptr, point, 17, contact, hit, ids[i]);
                } else {
                    AddHeat(outcome == 2 ? 1000 : 10000);
                    if (outcome == 3) {
                        PlayHitEffectAt(o.point, fighter_strikes::kBallReturnEffect, 0);
                        fighter_strikes::PushObjectsAwayFrom(o, ids[i]);
                    }
                }
                // Whatever came of it, the ball flies back off the fighter.
                BounceHitObject(ids[i]);
            } else {
                // Combines the height value of the touched point, the strength (48 for a heavy
                // object, 32 otherwise) and the random variant in one word.
                frameReaction = uint16_t(kPointHeightValues[point] | (o.heavy ? 48 : 32) | variant);
                RegisterHit(nullptr, point, 17, contact, hit, ids[i]);
            }
            // The first body point touched settles the matter, so one object registers at most one
            // hit on this fighter per call.
            break;
        }
    }
}

// The change is negative and a multiple of ten. Outside special battles, or with a negative power,
// it is -10. In a special battle a power of 60 gives -20, and -60 in heat mode.
int32_t ComputeStrikeDurabilityChange(int32_t specialBattle, int32_t heatMode, int32_t powerByte) {
    int32_t u = -1;
    if (specialBattle && powerByte >= 0) {
        if (heatMode) u = powerByte < 30 ? -2 : (powerByte < 50 ? -4 : (powerByte < 80 ? -6 : -12));
        else u = powerByte < 50 ? -1 : (powerByte < 80 ? -2 : -3);
    }
    return 10 * u;
}

// Only an object of type 6 with grip 0 is slowed. A strong kick starts at 75: durability 3 leaves
// 25, and -1 leaves 7.5. Durability 0 leaves the power whole, which also avoids a division by
// zero.
float ComputeKickPower(int32_t strongKick, int32_t paramType, int32_t grip, int32_t durabilityParam) {
    float power = strongKick ? 75.0f : 50.0f;
    if (paramType == 6 && grip == 0) {
        if (durabilityParam == -1) power *= 0.1f;
        else if (durabilityParam > 0) power /= float(durabilityParam);
    }
    return power;
}

void Fighter::StrikeWorldObjects(uint32_t parts) {
    uint32_t ids[64];
    const int32_t n = ListHitObjects(ids, 64);
    if (n == 0) return;
    EntityVec4 me;
    GetPosition(&me);
    CActionFighterManager* m = GetFighterManager();
    const int32_t event = m != nullptr ? m->battleEventIndex : 0;
    const bool special = (event >= 1 && event <= 5) || event == 39;
    // Once named flag 5 is up the special battles let every strike break things again.
    const bool weaponOnlyBreaks = special && CScenarioState::TestNamedFlag(5, 1) == 0;
    const uint16_t word = GetAttackWord();
    for (int32_t i = 0; i < n; ++i) {
        HitObjectView o;
        if (!FindHitObject(ids[i], &o) || o.broken) continue;
        // An object of kind 10 can be struck only while it moves, any other kind only while it is
        // at rest.
        if ((o.kind == 10) != (o.moving != 0)) continue;
        bool listed = false;
        uint32_t* free = nullptr;
        for (uint32_t& id : swingObjects) {
            // swingObjects holds the ids already struck, with 0 marking a free entry. The scan
            // looks for the id and for the first free entry in one go; when the list is full, no
            // further object is struck, since it could not be remembered.
            if (id == ids[i]) listed = true;
            if (id == 0 && free == nullptr) free = &id;
        }
        if (listed || free == nullptr || (!o.breakable && !o.kickable)) continue;
        // A kickable object needs part 8 or part 10 among the active parts and is left alone by
        // reaction form 3.
        if (o.kickable && (!(parts & ((0x80000000u >> 8) | (0x80000000u >> 10))) || ReactionForm(word) == 3)) continue;
        const float dx = o.point[0] - me.x, dy = o.point[1] - me.y, dz = o.point[2] - me.z;
        if (dx * dx + dy * dy + dz * dz > fighter_strikes::kReachSq) continue;
        StrikeSegment target;
        for (int32_t k = 0; k < 4; ++k) {
            target.start[k] = o.segmentStart[k];
            target.end[k] = o.segmentEnd[k];
        }
        target.radius = o.radius;
        bool touched = false;
        int32_t touchedPart = -1, touchedSegment = 0;
        float touchedAt[4] = {};
        for (int32_t part = 0; part <= 16 && !touched; ++part) {
            if (!(parts & (0x80000000u >> part))) continue;
            StrikeSegment segs[fighter_strikes::kWeaponSegmentCapacity];
            int32_t count = 0;
            if (part <= 14) {
                // In special battles a breakable object yields only to a held weapon of kind 4 and grip 3.
                if (weaponOnlyBreaks && o.breakable && o.kind != 10) continue;
                if (GetBodyPointSweep(part, &segs[0])) {
                    const bool wide = ((attributeFlags & (1u << 12)) && (part == 0 || part == 3)) || o.kind == 10;
                    // Body parts reach further against objects than against fighters: a radius of
                    // 0.1 becomes 0.15, or 0.25 for the wide case. Weapon segments keep their own
                    // radius.
                    segs[0].radius *= wide ? 2.5f : 1.5f;
                    count = 1;
                }
            } else {
                HitObjectView held;
                if (!GetHeldObjectView(part - 15, &held)) continue;
                if (weaponOnlyBreaks && o.breakable && o.kind != 10 && !(held.kind == 4 && held.grip == 3)) continue;
                count = GetWeaponSegments(part - 15, segs, fighter_strikes::kWeaponSegmentCapacity);
                if (count > fighter_strikes::kWeaponSegmentCapacity) count = fighter_strikes::kWeaponSegmentCapacity;
            }
            // Unlike the fighter test, this stops at the first touch, so an object is struck once
            // and the lowest-numbered touching part gets the credit.
            for (int32_t k = 0; k < count && !touched; ++k) {
                float contact[4], hit[4];
                if (fighter_strikes::Touch(segs[k], target, contact, hit)) {
                    touched = true;
                    touchedPart = part;
                    touchedSegment = k;
                    std::memcpy(touchedAt, contact, sizeof touchedAt);
                }
            }
        }
        if (!touched) continue;
        int32_t change = 0;
        // The factor turns 65536 units into a full circle of radians. Heading 0 points along +z,
        // and 16384 gives about (1, 0, 0).
        float direction[3] = {std::sin(float(GetAngle() & 0xFFFF) * 9.58738e-5f), 0.0f,
                              std::cos(float(GetAngle() & 0xFFFF) * 9.58738e-5f)};
        float power = 0.0f, lift = 0.0f;
        // An object that is both breakable and kickable takes this branch: its durability changes,
        // and power and lift stay 0.
        if (o.breakable) {
            // Without attack parts or an override there is no power to read, and -1 makes the
            // durability change fall back to -10.
            const int32_t t = fightMotion.attackParts != 0 || attackOverrideActive ? fightMotion.attackPower : -1;
            change = ComputeStrikeDurabilityChange(special, IsInHeatMode(), t);
        } else {
            Fighter* lock = lockOnSlot != kNoSlot ? GetFighterBySlot(lockOnSlot) : nullptr;
            if (lock != nullptr) {
                EntityVec4 lp;
                lock->GetPosition(&lp);
                const float ex = o.point[0] - lp.x, ez = o.point[2] - lp.z;
                const float len = std::sqrt(ex * ex + ez * ez);
                if (len > 0.0f) direction[0] = ex / len, direction[2] = ez / len;
            }
            // The grip is the kicked object's own: a heavy thing nobody can grip is slowed by its durability.
            power = ComputeKickPower(HasAbility(69) || HasAbility(70), o.paramType, o.grip, o.durabilityParam);
            // For type 6 the lift grows with mass, so a mass of 54 gives 0.25; other types get a
            // flat 0.3.
            lift = o.paramType == 6 ? o.mass * 1000.0f / 216000.0f : 0.3f;
        }
        StrikeHitObject(ids[i], change, direction, power, lift, slot);
        *free = ids[i];
        if (touchedPart >= 15) {
            weaponContact |= uint8_t(1u << (touchedPart - 15));
            contactSegment[touchedPart - 15] = uint8_t(touchedSegment);
        }
        // The strike sounds where it landed: the object's own hit cue when its row asks for it, else the
        // common object-hit cue of the sheet the protagonist's costume selects.
        uint32_t cue = (IsProtagonistInCostume(2, GetCurrentProtagonist()) ? 1u << 16 : 0u) | fighter_strikes::kObjectStrikeCue;
        // Replaces the whole cue, including the bit 16 that the costume may have set.
        if (o.ownStrikeCue && o.hitCue != -1) cue = uint32_t(o.hitCue);
        PlayFighterSound(cue, fighter_strikes::kObjectHitCueCategory, touchedAt);
        // And the particle manager's hit shows there: the object's own hit effect when its row has one, else
        // the common hit.
        if (CActionPtcMan* ptc = GetPtcManager()) ptc->PlayDefaultHit(touchedAt, direction, o.row);
    }
}

// Records an impact. Only the latest point is kept while the counter goes up each time, so two
// muzzles hitting in one frame add 2 but leave the second point.
void Fighter::PlayShotImpact(const float point[4]) {
    for (int32_t k = 0; k < 4; ++k) lastShotImpact[k] = point[k];
    ++shotImpacts;
}

// Fires the shot recorded in the current motion: picks the firing hands, aims, looks for a target
// and then either registers a hit or records where the line ends. The early returns matter,
// because wear, the enemy event and the shot counter each happen at a set point between them.
void Fighter::UpdateShooting() {
    namespace fs = fighter_strikes;
    if (attackOverrideActive || fightMotion.hasShotRecord == 0) return;
    // The record's hand byte: 1 keeps hand 1 only, 2 hand 0 only.
    fs::Muzzle muzzles[2];
    HitObjectView views[2];
    bool any = false;
    for (int32_t h = 0; h < 2; ++h) {
        if ((fightMotion.shotHand == 1 && h == 0) || (fightMotion.shotHand == 2 && h == 1)) continue;
        muzzles[h].shoots = GetHeldObjectView(h, &views[h]) != 0;
        any = any || muzzles[h].shoots;
    }
    if (!any) return;
    // Hand 1 stands for the weapon when both hands fire, and the wear below picks its hand by the
    // same rule.
    const HitObjectView& weapon = muzzles[1].shoots ? views[1] : views[0];
    const int32_t heldKind = GetHeldKind();
    // 1. Launchers do not shoot here; a kind-25 grip-1 weapon only marks the battle record.
    if (heldKind == 10 && weapon.grip == 1) return;
    if (heldKind == 25 && weapon.grip == 1) {
        GetFighterBattleGlobals().battleRecord |= fs::kGunSwapRecord;
        return;
    }
    // 2. The rapid-fire motion shoots only while sped up; the protagonist's weapon wears by each shot.
    const int32_t motion = fightMotion.motionId;
    const bool fast = fightMotion.speed > fs::kRapidFireSpeed;
    if (motion == fs::kRapidFireMotion && !fast) return;
    const bool melee = motion == fs::kMeleeShotMotion;
    if (IsProtagonist()) {
        const int32_t hand = muzzles[1].shoots ? 1 : 0;
        // The protagonist's weapon flagged silent does not fire at all.
        if (const reactive_object* held = m_arms.GetObjectInHand(hand); held != nullptr && held->silent != 0) return;
        // Sped-up shots cost no wear.
        if (!fast) m_arms.WearHeldObject(hand, -1);
    }
    // 3.
    CActionFighterManager* m = GetFighterManager();
    if (IsNewThisFrame() || !IsDrawReady() || IsDead() || IsFighterManagerLocked() || IsPausedPassRunning() ||
        m == nullptr)
        return;
    PostEnemyGroupEvents(kEnemyEventShot);
    // Counted before the target search, which therefore subtracts 1 to get a zero-based shot
    // number.
    ++perAttackCounter;
    // 4. Aim along each muzzle.
    for (int32_t h = 0; h < 2; ++h) {
        if (!muzzles[h].shoots) continue;
        float bone[4][4];
        GetBodyBoneMatrix(fs::kMuzzleBones[h], bone);
        for (int32_t k = 0; k < 3; ++k) {
            // Row 3 of the bone matrix is its position and row 2 its forward axis.
            muzzles[h].position[k] = bone[3][k];
            muzzles[h].direction[k] = bone[2][k];
        }
        muzzles[h].heading = vqd::math_atan2_angle16(bone[2][0], bone[2][2]) & 0xFFFF;
    }
    const int32_t cone = heldKind == 10 ? fs::kWideCone : fs::kCone;
    const auto rootOf = [](Fighter* f, float* out) {
        EntityVec4 p;
        f->GetRootPoint(&p);
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
        out[3] = 0.0f;
    };
    // The muzzle whose cone holds a point: hand 1 first.
    const auto coneOf = [&](const float* point) -> int32_t {
        for (int32_t h = 1; h >= 0; --h)
            if (muzzles[h].shoots && fs::InCone(muzzles[h], point, cone)) return h;
        return -1;
    };
    Fighter* target = nullptr;
    int32_t aimHand = -1;
    // The slot is checked against the range first, as it may hold the value for no lock-on.
    Fighter* lockOn = lockOnSlot < kFighterSlots ? m->GetFighter(lockOnSlot) : nullptr;
    if (lockOn != nullptr && lockOn != this && !lockOn->IsDead()) {
        float at[4];
        rootOf(lockOn, at);
        aimHand = coneOf(at);
        if (aimHand >= 0) target = lockOn;
        if (target != nullptr && melee) {
            // This motion skips the aimed line and the wall test: a locked-on fighter inside the
            // cone gets the down-hit reaction at once. The attack word is set before that call.
            frameAttackWord = fightMotion.shotWord;
            target->RunDownHitReaction(slot, GetAttackPower(weapon.power));
            return;
        }
    }
    // An enemy locked on to a fighter that can be struck does not switch to someone else when that
    // fighter is outside the cone; its shot goes straight ahead instead.
    if (target == nullptr && !(IsEnemy() && lockOn != nullptr && lockOn->IsStrikeTarget())) {
        FighterDistanceEntry list[kFighterSlots];
        const int32_t n = m->ListOtherFighters(slot, list, kFighterSlots, 0, 0);
        const float reach = role == kRolePlayer || role == kRoleNpc ? 10.0f : 20.0f;
        float me[4];
        rootOf(this, me);
        // The rapid-fire motion moves on through the list shot by shot.
        const int32_t first = motion == fs::kRapidFireMotion && n > 0 ? int32_t((perAttackCounter - 1) % n) : 0;
        for (int32_t i = first; i < n && target == nullptr; ++i) {
            Fighter* f = m->GetFighter(int32_t(list[i].slot));
            if (f == nullptr || f == this || !f->IsStrikeTarget()) continue;
            float at[4];
            rootOf(f, at);
            const float dx = at[0] - me[0], dz = at[2] - me[2];
            // Distance is taken on the ground plane, so a difference in height does not put a
            // fighter out of reach.
            if (dx * dx + dz * dz > reach * reach) continue;
            aimHand = coneOf(at);
            if (aimHand >= 0) target = f;
        }
    }
    // 5. No target: each muzzle's line hits what lies ahead of it.
    if (target == nullptr) {
        for (const fs::Muzzle& mz : muzzles) {
            if (!mz.shoots) continue;
            float end[4], hit[4];
            for (int32_t k = 0; k < 3; ++k) end[k] = mz.position[k] + mz.direction[k] * fs::kShotRange;
            end[3] = 0.0f;
            // A line that stays clear for its full 20 units leaves no impact.
            if (fs::FirstBlockedPoint(mz.position, end, hit)) PlayShotImpact(hit);
        }
        return;
    }
    // 6. A target: an aimed body point, blocked lines end in an impact, clear ones strike.
    int32_t x = Random15();
    int32_t point = fs::kAimChest;
    if (((x >> 3) & 3) != 0) point = fs::kAimPoints[(Random15() >> 3) % 9];
    float aimed[4][4];
    target->GetBodyBoneMatrix(kBodyPointBones[point], aimed);
    // The muzzle is what the hit reports as its origin, while the wall test runs from the chest
    // bone.
    const float* from = muzzles[aimHand].position;
    float chest[4][4];
    GetBodyBoneMatrix(fs::kAimFromBone, chest);
    const float lineFrom[4] = {chest[3][0], chest[3][1], chest[3][2], 0.0f};
    const float to[4] = {aimed[3][0], aimed[3][1], aimed[3][2], 0.0f};
    float hit[4];
    if (fs::FirstBlockedPoint(lineFrom, to, hit)) {
        PlayShotImpact(hit);
        return;
    }
    x = (Random15() >> 3) % 3;
    const uint16_t variant = x == 1 ? 3 : (x == 2 ? 1 : 0);
    uint16_t strength = 16;
    // Attribute bit 11 of the target holds the strength at 16 whatever the record asks for;
    // otherwise 2 gives 32 and 3 gives 48.
    if (!(target->attributeFlags & (1u << 11))) {
        if (fightMotion.shotStrength == 2) strength = 32;
        else if (fightMotion.shotStrength == 3) strength = 48;
    }
    frameAttackWord = uint16_t(kPointHeightValues[point] | strength | variant);
    target->RegisterHit(this, point, 17, from, to, 0);
}

