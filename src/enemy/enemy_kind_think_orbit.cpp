// The orbiting kinds: an enemy that circles its target at a side chosen every 60 frames, until the way ahead
// is blocked (kind 16 and its copies 23-26, kinds 14, 177 and 80).
#include <cmath>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"

namespace ekinds {

namespace {
namespace orbit_impl {

constexpr int32_t kSide = 0;       // work 0: the orbit side (+1, -1, 0)
constexpr int32_t kSideTimer = 0;  // timer 0: frames until the side is chosen again
constexpr uint32_t kOrbitGate = 0x400;

// Chooses the side when timer 0 has stopped (with the target inside `sideBit`: +1 or -1 by the low bit of
// random A, else 0; timer 0 = 60). `chosenZero` tells whether the side was chosen as 0 this frame.
void ChooseSide(EnemyControl& c, const EnemySituation& s, uint32_t sideBit, bool* chosenZero) {
    *chosenZero = false;
    if (!Stopped(c, kSideTimer)) return;
    int32_t side = 0;
    if (Has(s, sideBit)) side = (c.randomA.Next() & 1u) != 0 ? 1 : -1;
    c.kindScratch[kSide] = side;
    c.kindTimers[kSideTimer] = 60;
    *chosenZero = side == 0;
}

// With a side: full stick along the orbit; a blocked way ahead ends the orbit (side 0, timer 0 = 60). True when
// the frame was an orbit frame (answer 1).
bool OrbitFrame(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    const int32_t side = c.kindScratch[kSide];
    if (side != 1 && side != -1) return false;
    Stick(in, 1.0f, OrbitDirection(c, s, side));
    if ((ProbeWalls(c, 0b0001) & 1u) == 0) {
        c.kindScratch[kSide] = 0;
        c.kindTimers[kSideTimer] = 60;
    }
    return true;
}

// Kinds 14 and 177 share this: no target -> the weapon routine; side choice; side 0's answer by the caller.
int32_t OrbitOrIdle(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, uint32_t sideBit,
                    bool wide) {
    if (s.target == nullptr) return EnemyControl::ThinkWeapon(c, s, in);
    bool chosenZero = false;
    ChooseSide(c, s, sideBit, &chosenZero);
    if (chosenZero) {
        if (!wide && !Has(s, kRange3_6)) c.PushSequence(131);
        if (wide && (s.rangeFlags >> 7) == 0) c.PushSequence(PickSidestep(c));
    }
    if (OrbitFrame(c, s, in)) return 1;
    if (wide) return Has(s, kRange2_6) ? 0 : 2;
    return 0;
}

void SetHeldStyles16(EnemyControl& c) {
    for (int32_t i : {0, 1, 2, 19}) SetMotionStyle(c, i, 258);
    SetMotionStyle(c, 18, 259);
    SetMotionStyle(c, 25, 260);
}

}  // namespace orbit_impl
}  // namespace

int32_t OrbitDirection(const EnemyControl& c, const EnemySituation& s, int32_t side) {
    const float mid2 = c.engageRange * c.engageRange;
    float k = (mid2 - s.distanceSq) * 0.2f;
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    const int32_t inward = int32_t(std::trunc(k * 16384.0f * float(side)));
    // The stick is the facing minus the world direction: facing - angle to the target is -targetBearing.
    return S16(side * 0x4000 - s.targetBearing - inward - 0x8000);
}

// ---- Kind 16 (and 23-26) ----

void InstallKind16(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    orbit_impl::SetHeldStyles16(c);
    c.behaviourFlags |= 0x44440400u;
    c.postureHooks[6] = &HandleKind16Class6;
    c.think = &ThinkKind16;
    SetChoiceList(c, 44);
}

int32_t HandleKind16Class6(EnemyControl& c, const EnemySituation& /*s*/) {
    c.behaviourFlags &= ~orbit_impl::kOrbitGate;
    return 0;
}

int32_t ThinkKind16(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace orbit_impl;
    const bool downish = s.targetPosture == 6 || s.targetPosture == 8 || s.targetPosture == 9;
    if (c.easyMode != 0 && s.target != nullptr && downish)
        c.behaviourFlags |= 0x8000000u;
    else
        c.behaviourFlags &= ~0x8000000u;
    switch (c.GetHeldKind()) {
    case 0:
    case 2:
    case 19:
        SetDistances(c, 17.0f, 1000.0f, 1.8f);
        SetChoiceList(c, 44);
        break;
    case 1:
        SetDistances(c, 1.8f, 2.8f, 1.8f);
        SetChoiceList(c, 44);
        break;
    case 18:
        SetDistances(c, 17.0f, 1000.0f, 1.8f);
        SetChoiceList(c, 45);
        break;
    case 25:
        SetDistances(c, 17.0f, 1000.0f, 1.8f);
        SetChoiceList(c, 46);
        break;
    default:
        break;
    }
    // The orbit runs only while the gate flag is set: the class-6 handler clears it for good.
    if (s.target != nullptr && (c.behaviourFlags & kOrbitGate) != 0) {
        bool chosenZero = false;
        ChooseSide(c, s, kRange2_6, &chosenZero);
        if (OrbitFrame(c, s, in)) return 1;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// ---- Kind 14 ----

void InstallKind14(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 2.6f, 3.6f, 2.6f);
    SetMotionStyle(c, 0, 323);
    SetChoiceList(c, 5);
    c.think = &ThinkKind14;
}

int32_t ThinkKind14(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return orbit_impl::OrbitOrIdle(c, s, in, kRange2_6, false);
}

// ---- Kind 177 ----

void InstallKind177(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 5.0f, 6.0f, 5.0f);
    SetMotionStyle(c, 0, 323);
    SetChoiceList(c, 5);
    c.think = &ThinkKind177;
}

int32_t ThinkKind177(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return orbit_impl::OrbitOrIdle(c, s, in, kRange5_0, true);
}

// ---- Kind 80 ----

void InstallKind80(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    SetDistances(c, 7.0f, 8.0f, 7.0f);
    SetMotionStyle(c, 18, 296);
    SetChoiceList(c, 288);
    c.behaviourFlags |= 0x19800u;
    c.postureHooks[3] = &HandleKind80Class3;
    c.think = &ThinkKind80;
}

int32_t HandleKind80Class3(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.fighter == nullptr) return 0;
    const Fighter::AiMotionView& m = c.fighter->aiMotion;
    const bool fast = (m.motionId == 4120 && m.motionTime < 40.0f) || (m.motionId == 4119 && m.motionTime < 30.0f);
    SetMotionPlayRate(*c.fighter, fast ? 2.0f : 1.0f);
    SetCharging(c, fast);
    enemy_kinds::KindTurnBy(*c.fighter, enemy_kinds::HeadingToLockOn(*c.fighter));
    return 0;
}

int32_t ThinkKind80(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    SetCharging(c, false);
    if (c.fighter != nullptr) SetMotionPlayRate(*c.fighter, 1.0f);
    if (s.target == nullptr) return EnemyControl::ThinkWeapon(c, s, in);
    ChargeRule charge;
    charge.sequence = 61;
    int32_t r = ChargeStep(c, s, in, charge);
    if (r >= 0) return r;
    if ((r = PickGateStep(c, in)) >= 0) return r;
    if ((r = SwayStep(c, s)) >= 0) return r;
    if (s.targetOpen) Pause120(c, false);
    if (!s.targetHelpless && c.attackCooldown == 0) {
        SetNearCooldown(c);
        if (NearRoll(c, s)) {
            PushChoice(c);
            return 2;
        }
    }
    return orbit_impl::OrbitOrIdle(c, s, in, kRange2_6, false);
}

}  // namespace ekinds
