// Strike detection: once a frame, in the late pass, the swept body points and weapon segments of an active
// attack are tested against the body points of the other fighters; every contact is registered on the victim.
#include <cmath>

#include "engine/collision/closest_points.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/wanderer/random15.h"
#include "engine/base/angle.h"

namespace {
namespace fighter_strikes {

constexpr float kReachSq = 9.0f;  // 3 units from the root
constexpr int32_t kBodyPoints = 15;
constexpr int32_t kWeaponSegmentCapacity = 8;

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
    if (d.x > r * r) return false;
    for (int32_t i = 0; i < 4; ++i) {
        contact[i] = onA[i];
        hit[i] = onB[i];
    }
    return true;
}

// Weapon properties 25, 24, 23, 22 (bits from the top) and the victim's abilities that let such a weapon
// pass.
bool WeaponPasses(const Fighter& victim, uint32_t propertyWord) {
    if ((propertyWord & (1u << 6)) && victim.HasAbility(38)) return true;
    if ((propertyWord & (1u << 7)) && victim.HasAbility(39)) return true;
    if ((propertyWord & (1u << 8)) && (victim.HasAbility(41) || victim.HasAbility(74))) return true;
    if ((propertyWord & (1u << 9)) && victim.HasAbility(40)) return true;
    return false;
}

}  // namespace fighter_strikes
}  // namespace

int32_t Fighter::AcceptsAsOpponent(int32_t otherRole) const {
    if (role == kRoleMannequin) return 0;
    if (role == kRolePlayer || role == kRoleNpc || IsProtagonist() || IsNpc())
        return otherRole == kRoleEnemy || otherRole == kRoleNamedEnemy ? 1 : 0;
    if (role == kRoleEnemy || role == kRoleNamedEnemy || IsEnemy())
        return otherRole == kRolePlayer || otherRole == kRoleNpc ? 1 : 0;
    return 1;
}

void Fighter::UpdateObjectInteraction() {
    weaponContact = 0;
    StrikeObjectsAndFighters();
    CatchObjectHits();
    if (!(attackFlags & (1u << 26)) && weaponContact != 0 && !HasAbility(25)) WearHeldObjects(weaponContact);
}

void Fighter::StrikeObjectsAndFighters() {
    using fighter_strikes::Touch;
    if (GetAttackPhase() != 2 || IsNewThisFrame() || IsDead() || IsFighterManagerLocked()) return;
    const uint32_t parts = GetActiveParts();
    activeParts = parts;
    if (parts == 0) return;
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
        const bool opponent = AcceptsAsOpponent(v->role) != 0;
        if (projectile ? opponent : !opponent) continue;
        if (!v->IsStrikeTarget() || (hitThisSwing & SlotBit(s))) continue;
        if ((word < 0x1000 || word > 0x1FFF) && v->fightMotion.HasProperty(17)) continue;
        for (int32_t part = 0; part <= 16; ++part) {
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
                    if (part >= 15) weaponContact |= uint8_t(1u << (part - 15));
                }
            }
        }
    }
}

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
        Fighter* owner = o.ownerSlot >= 0 && o.ownerSlot < kFighterSlots ? GetFighterBySlot(o.ownerSlot) : nullptr;
        if (!o.hitsEveryone && owner != nullptr && (owner == this || !AcceptsAsOpponent(owner->role))) continue;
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
            const uint16_t variant = uint16_t(v == 1 ? 3 : (v == 2 ? 1 : 0));
            if (o.kind == 10) {
                int32_t outcome = 0;
                const int32_t off = int16_t(uint16_t(vqd::math_atan2_angle16(o.point[0] - me.x, o.point[2] - me.z) - GetAngle()));
                if (state == kStateGetUp) {
                    outcome = 1;
                } else if (IsProtagonist() && off >= -16384 && off <= 16384) {
                    const int32_t ph = GetAttackPhase();
                    if (ph == 1) {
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
                }
            } else {
                frameReaction = uint16_t(kPointHeightValues[point] | (o.heavy ? 48 : 32) | variant);
                RegisterHit(nullptr, point, 17, contact, hit, ids[i]);
            }
            break;
        }
    }
}

int32_t ComputeStrikeDurabilityChange(int32_t specialBattle, int32_t heatMode, int32_t powerByte) {
    int32_t u = -1;
    if (specialBattle && powerByte >= 0) {
        if (heatMode) u = powerByte < 30 ? -2 : (powerByte < 50 ? -4 : (powerByte < 80 ? -6 : -12));
        else u = powerByte < 50 ? -1 : (powerByte < 80 ? -2 : -3);
    }
    return 10 * u;
}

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
    const uint16_t word = GetAttackWord();
    for (int32_t i = 0; i < n; ++i) {
        HitObjectView o;
        if (!FindHitObject(ids[i], &o) || o.broken) continue;
        if ((o.kind == 10) != (o.moving != 0)) continue;
        bool listed = false;
        uint32_t* free = nullptr;
        for (uint32_t& id : swingObjects) {
            if (id == ids[i]) listed = true;
            if (id == 0 && free == nullptr) free = &id;
        }
        if (listed || free == nullptr || (!o.breakable && !o.kickable)) continue;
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
        int32_t touchedPart = -1;
        for (int32_t part = 0; part <= 16 && !touched; ++part) {
            if (!(parts & (0x80000000u >> part))) continue;
            StrikeSegment segs[fighter_strikes::kWeaponSegmentCapacity];
            int32_t count = 0;
            if (part <= 14) {
                // In special battles a breakable object yields only to a held weapon of kind 4 and grip 3.
                if (special && o.breakable && o.kind != 10) continue;
                if (GetBodyPointSweep(part, &segs[0])) {
                    const bool wide = ((attributeFlags & (1u << 12)) && (part == 0 || part == 3)) || o.kind == 10;
                    segs[0].radius *= wide ? 2.5f : 1.5f;
                    count = 1;
                }
            } else {
                HitObjectView held;
                if (!GetHeldObjectView(part - 15, &held)) continue;
                if (special && o.breakable && o.kind != 10 && !(held.kind == 4 && held.grip == 3)) continue;
                count = GetWeaponSegments(part - 15, segs, fighter_strikes::kWeaponSegmentCapacity);
                if (count > fighter_strikes::kWeaponSegmentCapacity) count = fighter_strikes::kWeaponSegmentCapacity;
            }
            for (int32_t k = 0; k < count && !touched; ++k) {
                float contact[4], hit[4];
                if (fighter_strikes::Touch(segs[k], target, contact, hit)) {
                    touched = true;
                    touchedPart = part;
                }
            }
        }
        if (!touched) continue;
        int32_t change = 0;
        float direction[3] = {std::sin(float(GetAngle() & 0xFFFF) * 9.58738e-5f), 0.0f,
                              std::cos(float(GetAngle() & 0xFFFF) * 9.58738e-5f)};
        float power = 0.0f, lift = 0.0f;
        if (o.breakable) {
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
            HitObjectView held;
            const int32_t grip = GetHeldObjectView(0, &held) || GetHeldObjectView(1, &held) ? held.grip : 0;
            power = ComputeKickPower(HasAbility(69) || HasAbility(70), o.paramType, grip, o.durabilityParam);
            lift = o.paramType == 6 ? o.mass * 1000.0f / 216000.0f : 0.3f;
        }
        StrikeHitObject(ids[i], change, direction, power, lift, slot);
        *free = ids[i];
        if (touchedPart >= 15) weaponContact |= uint8_t(1u << (touchedPart - 15));
    }
}
