// Grab requests, the start and end of pair actions, the grab queries (kind, target, throw direction) and the
// grab states: the attempt, hold and held, throw and thrown, and the hold moves.
#include <cmath>
#include <cstdlib>

#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/reactive_object/reactive_object.h"
#include "src/fighter/grab_table.h"
#include "src/fighter/stage_part_hit_listener.h"
#include "src/wanderer/random15.h"

namespace {
namespace fighter_grab {

constexpr int32_t kQuarterTurn = 0x4000;
constexpr int32_t kGrabAngleLimit = 12743;
constexpr float kGrabHeightLimit = 0.3f;
constexpr float kGrabReachSq = 4.0f;
constexpr float kGrabScoreLimit = 2.0f;
constexpr int32_t kStickOffsetLimit = 8192;
constexpr int32_t kAttemptTurnStep = 2048;
constexpr uint32_t kThrowCandidateRoles = 42;  // roles 1, 3 and 5 are never thrown at
constexpr float kThrowSearchReachSq = 12.0f * 12.0f;
constexpr int32_t kThrowNearAngle = 8192;
constexpr float kThrowNearBonus = 3.24f;

int32_t Signed16(int32_t a) { return int16_t(a & 0xFFFF); }

constexpr uint16_t kPressAttack = 1u << 0;
constexpr uint16_t kPressHeavy = 1u << 1;
constexpr uint16_t kPressGrab = 1u << 2;
constexpr uint16_t kPressStep = 1u << 3;
constexpr uint16_t kPressGuard = 1u << 6;
constexpr uint16_t kHeldForward = 1u << 8;
constexpr uint16_t kHeldBack = 1u << 9;
constexpr int32_t kHoldWalkTurn = 768;
constexpr int32_t kThrowSteer = 1280;
constexpr float kThrownLiftOff = 0.8f;
constexpr float kThrownLanding = 0.1f;
constexpr int32_t kHeldState = 10;  // the receiver's side of the grab and the hold

// The grab phases after which a thrown fighter falls instead of landing in its throw.
bool IsFallingThrowPhase(int32_t p) {
    return p == 6 || p == 7 || p == 10 || p == 11 || p == 37 || (p >= 55 && p <= 59);
}

// The counter phase of a held fighter by its kind (skill 2, command 37).
int32_t CounterPhaseOf(int32_t kind) {
    switch (kind) {
        case 38: case 160: return 38;
        case 40: case 166: case 172: return 41;
        case 41: case 164: case 171: return 39;
        case 42: return 40;
        case 69: return 42;
        case 131: return 37;
        case 173: return 36;
        default: return 16;
    }
}

// The motion of one side of a grab row (0 when the row or the side has none).
int32_t PairMotion(int32_t kind, int32_t phase, bool performer) {
    const GrabRow* row = FindGrabPhase(kind, phase);
    if (row == nullptr) return 0;
    return performer ? row->performerMotion : row->receiverMotion;
}

// A performer with no motion of its own in its row whose partner has let go: it has no end left to wait for.
bool PerformsAlone(const Fighter& f) { return f.GrabPartner() == nullptr && PairMotion(f.grabKind, f.grabPhase, true) == 0; }

// The layered motion the holder's upper body plays while it walks with the hold (0: none), by grab kind.
int32_t HoldWalkLayerOf(int32_t kind) {
    static constexpr int32_t kLayers[4] = {0, 444, 453, 2417};
    return kind >= 0 && kind < 4 ? kLayers[kind] : 0;
}

// The reach motion of the grab attempt for a grab kind (0 when the kind has none of its own).
int32_t AttemptMotionOf(int32_t kind) {
    switch (kind) {
        case 2: case 21: return 3487;
        case 14: case 16: case 20: case 26: case 28: case 44: case 48: case 56: return 3489;
        case 15: case 17: case 27: case 45: case 47: case 49: case 57: return 3485;
        default: return 0;
    }
}

}  // namespace fighter_grab
}  // namespace

int32_t Fighter::GetGrabPhaseClass(int32_t phase) const { return GrabPhaseClass(phase); }

int32_t Fighter::HasGrabPhase1(int32_t grabKindValue) { return FindGrabPhase(grabKindValue, 1) != nullptr ? 1 : 0; }

void Fighter::StartPairAction(int32_t performer, int32_t pairKind, int32_t pairPhase, int32_t partner) {
    const int32_t category = GrabPhaseCategory(pairPhase);
    grabKind = pairKind;
    grabPhase = pairPhase;
    grabPartnerSlot = partner >= 0 && partner < kFighterSlots ? uint8_t(partner) : kNoSlot;
    if (category == 0) return;  // phases 0 and 71 have no pair states
    stateFlags |= performer ? kStateFlagGrab19 : kStateFlagGrab18;
    static constexpr int32_t kPerformerStates[5] = {0, 9, 9, 11, 17};
    const int32_t s = kPerformerStates[category] + (performer ? 0 : 1);
    requestedState = s;
    // The hold and the hold walk start over on both sides: each side takes up the new phase's own half.
    if (category == 2) RequestReenter();
}

void Fighter::RunGrabRelease(int32_t /*releaseKind*/) {
    grabReleaseKind = 0;
    grabPartnerSlot = kNoSlot;
    stateFlags &= ~(kStateFlagGrab18 | kStateFlagGrab19);
}

bool Fighter::TakeEscapePress() {
    // A count that is already used up escapes at once instead of wrapping round to 255 presses.
    if (escapeCount > 0) --escapeCount;
    return escapeCount == 0;
}

// ---- Grab targets.

int32_t Fighter::IsHoldingParamKind15() const {
    for (int32_t hand = 0; hand < 2; ++hand)
        if (const reactive_object* o = m_arms.GetObjectInHand(hand); o != nullptr && o->kind == 15) return 1;
    return 0;
}

int32_t Fighter::ChooseGrabKind(int32_t target) {
    Fighter* t = manager != nullptr ? manager->GetFighter(target) : nullptr;
    if (t == nullptr) return 0;
    // The side of the target the grab comes from.
    const int32_t from = fighter_grab::Signed16(manager->GetRelativeDirection(target, slot));
    const bool front = std::abs(from) < fighter_grab::kQuarterTurn;
    if (t->bodyMotion.part[17] == 0) return front ? 1 : 2;
    if (!HasSkill(39)) return 0;
    const int32_t pose = t->TestLyingPose();
    return front ? (pose ? 6 : 3) : (pose ? 4 : 5);
}

int32_t Fighter::CanBeGrabbedNow(int32_t /*running*/, int32_t force) const {
    if (IsDead() || IsDamageSuspended() || IsImmortalNow()) return 0;
    if (!IsProtagonist() && !IsEnemy() && !IsNpc()) return 0;
    if ((protectFlags & (1u << 5)) || kind == 15 || IsGrabbing()) return 0;
    if (force || bodyMotion.part[23] != 0) return 1;
    switch (state) {
        case 0: case 1: case 2: case 3: case 7: case 14: case 19: case 20: case 26: return 1;
        case 4: return bodyMotion.part[17] != 0 ? 1 : 0;
        case 6: return phase == 1 ? 1 : 0;
        case 12: return grabPhase >= 6 && grabPhase <= 11 && grabPhase != 10 ? 1 : 0;
        default: return 0;
    }
}

bool Fighter::CanGrabTarget(int32_t targetSlot, int32_t /*reach*/, int32_t angleOffset, float bestScore,
                            float* score) {
    if (manager == nullptr || targetSlot == slot || !manager->IsLive(targetSlot)) return false;
    Fighter* t = manager->GetFighter(targetSlot);
    if (t == nullptr) return false;
    if (std::fabs(manager->GetHeightDifference(slot, targetSlot)) > fighter_grab::kGrabHeightLimit) return false;
    const int32_t angle =
        std::abs(fighter_grab::Signed16(manager->GetRelativeDirection(slot, targetSlot) + angleOffset));
    if (angle > fighter_grab::kGrabAngleLimit) return false;
    const float distanceSq = manager->GetDistanceSq(slot, targetSlot);
    float s = 0.0f;
    if (bestScore < 0.0f) {
        if (distanceSq > fighter_grab::kGrabReachSq) return false;
    } else {
        s = std::sqrt(distanceSq) + float(angle) * 1.5f / float(fighter_grab::kGrabAngleLimit);
        if (s >= fighter_grab::kGrabScoreLimit || s >= bestScore) return false;
    }
    if (!IsOpponentRole(t->role) || !HasLineOfSightTo(t, 0) || !t->CanBeGrabbedNow(0, 0)) return false;
    if (t->bodyMotion.part[17] != 0 && ChooseGrabKind(targetSlot) == 0) return false;
    const int32_t held = t->GetHeldKind();
    if (IsNpc() && held != 0 && held != 3 && held != 8) return false;
    if (held == 6) return false;
    if (t->IsProtagonist() && t->IsHoldingParamKind15()) return false;
    if (score != nullptr) *score = s;
    return true;
}

int32_t Fighter::FindGrabTarget(int32_t running) {
    const int32_t reach = 0;
    if (manager == nullptr) return -1;
    if (lockOnSlot != kNoSlot && CanGrabTarget(lockOnSlot, reach, 0, -1.0f)) return lockOnSlot;
    int32_t offset = 0;
    if (!running && inputRecord.stickMagnitude > 0.25f) {
        offset = fighter_grab::Signed16(inputRecord.stickAngle);
        if (offset > fighter_grab::kStickOffsetLimit) offset = fighter_grab::kStickOffsetLimit;
        if (offset < -fighter_grab::kStickOffsetLimit) offset = -fighter_grab::kStickOffsetLimit;
    }
    int32_t best = -1;
    float bestScore = fighter_grab::kGrabScoreLimit;
    for (int32_t s = 0; s < kFighterSlots; ++s) {
        float score = 0.0f;
        if (s == slot || !CanGrabTarget(s, reach, offset, bestScore, &score)) continue;
        best = s;
        bestScore = score;
    }
    return best;
}

int32_t Fighter::FindThrowDirection() {
    const bool pushed = inputRecord.stickMagnitude > 0.25f;
    const int32_t back = grabKind == 12 || grabKind == 13 ? fighter_grab::kQuarterTurn : 0x8000;
    const int32_t base = ((pushed ? int32_t(inputRecord.stickHeading) : GetAngle()) + (pushed ? 0 : back)) & 0xFFFF;
    if (manager == nullptr) return base;
    FighterDistanceEntry entries[kFighterSlots];
    const int32_t n = manager->ListOtherFighters(slot, entries, kFighterSlots, fighter_grab::kThrowCandidateRoles, 0);
    int32_t bestSlot = -1;
    float bestDistance = 0.0f;
    int32_t bestAngle = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = int32_t(entries[i].slot);
        Fighter* f = manager->GetFighter(s);
        if (f == nullptr || f->IsDead() || !IsOpponentRole(f->role)) continue;
        if (entries[i].key > fighter_grab::kThrowSearchReachSq) continue;
        const int32_t angle = std::abs(fighter_grab::Signed16(manager->GetDirection(slot, s) - base));
        if (angle > fighter_grab::kGrabAngleLimit) continue;
        float distance = std::sqrt(entries[i].key);
        if (angle <= fighter_grab::kThrowNearAngle) distance -= fighter_grab::kThrowNearBonus;
        if (bestSlot < 0 || distance < bestDistance || (distance == bestDistance && angle < bestAngle)) {
            bestSlot = s;
            bestDistance = distance;
            bestAngle = angle;
        }
    }
    return bestSlot >= 0 ? manager->GetDirection(slot, bestSlot) & 0xFFFF : base;
}

// ---- Grab attempt (state 25): an AI fighter reaches for its target.

void Fighter::GrabAttemptThink() {}

void Fighter::GrabAttemptEnter() {
    int32_t k = ChooseGrabKind(lockOnSlot);
    int32_t motion = fighter_grab::AttemptMotionOf(k);
    if (motion == 0) {
        const bool ahead = manager != nullptr && lockOnSlot != kNoSlot &&
                           std::abs(fighter_grab::Signed16(manager->GetRelativeDirection(slot, lockOnSlot))) <
                               fighter_grab::kQuarterTurn;
        k = ahead ? 14 : 15;
        motion = fighter_grab::AttemptMotionOf(k);
    }
    grabAttemptKind = k;
    PlayBodyMotion(motion);
}

void Fighter::GrabAttemptUpdate() {
    Fighter* t = manager != nullptr && lockOnSlot != kNoSlot ? manager->GetFighter(lockOnSlot) : nullptr;
    if (t == nullptr || t->IsDead() || t->IsUntouchable()) return;
    int32_t turn = fighter_grab::Signed16(manager->GetRelativeDirection(slot, lockOnSlot));
    if (turn > fighter_grab::kAttemptTurnStep) turn = fighter_grab::kAttemptTurnStep;
    if (turn < -fighter_grab::kAttemptTurnStep) turn = -fighter_grab::kAttemptTurnStep;
    SetAngle((GetAngle() + turn) & 0xFFFF);
    if (grabAttemptKind != 0 && bodyMotion.part[3] != 0 && CanGrabTarget(lockOnSlot, 1, 0, -1.0f)) {
        RequestGrabPhase(grabAttemptKind, 35, lockOnSlot);
        grabAttemptKind = 0;
    }
}

void Fighter::GrabAttemptLateUpdate() {
    if (bodyMotion.done) ReturnToNeutral(1);
}

// ---- The pair states: helpers.

Fighter* Fighter::GrabPartner() const {
    return manager != nullptr && grabPartnerSlot != kNoSlot ? manager->GetFighter(grabPartnerSlot) : nullptr;
}

void Fighter::FaceGrabPartner() {
    if (manager != nullptr && GrabPartner() != nullptr) SetAngle(manager->GetDirection(slot, grabPartnerSlot) & 0xFFFF);
}

// Without a half of its own to play (no row, or a row whose receiver motion the content does not give) or
// without a holder, the receiver lets go and plays on its own: kept in a pair state on a motion that is not
// the pair's, it would wait for an end that never comes.
bool Fighter::LeaveGrabWithoutHalf() {
    if (fighter_grab::PairMotion(grabKind, grabPhase, false) != 0 && GrabPartner() != nullptr) return false;
    ReleaseGrab(0);
    ReturnToNeutral(0);
    return true;
}

// The receiver's common entry: loose objects drop and the receiver motion plays. False when the grab ended.
bool Fighter::EnterGrabReceiver() {
    if (LeaveGrabWithoutHalf()) return false;
    DropForReaction(0);
    PlayBodyMotion(fighter_grab::PairMotion(grabKind, grabPhase, false));
    FollowGrabHolder();
    lastGrabPartner = grabPartnerSlot;
    return true;
}

// The receiver's half of the pair plays on the holder's motion: it takes the holder's frame at the holder's
// anchor. Linking also starts the holder's side of the link (so the grab's first phase starts both).
void Fighter::FollowGrabHolder() {
    Fighter* holder = GrabPartner();
    if (m_motion == nullptr || holder == nullptr || holder->m_motion == nullptr) return;
    m_motion->LinkTo(holder->m_motion);
}

// The grab goes on in another phase with the same partner.
bool Fighter::ContinueGrab(int32_t phaseValue) { return RequestGrabPhase(grabKind, phaseValue, grabPartnerSlot); }

// The held side asks to get out, or to turn the grab round.
bool Fighter::EscapeGrab(int32_t phaseValue) {
    Fighter* holder = GrabPartner();
    return holder != nullptr && holder->RequestGrabPhase(grabKind, phaseValue, slot);
}

// ---- Hold (state 9) and held (state 10).

void Fighter::HoldEnter() {
    if (grabPhase == 5) return;  // the performer keeps walking
    fightMotion.layerMotion = 0;
    if (const int32_t motion = fighter_grab::PairMotion(grabKind, grabPhase, true)) PlayBodyMotion(motion);
    ResetMotionLink();  // the holder leads the pair: it follows nobody
    lastGrabPartner = grabPartnerSlot;
    phaseB = 0;
}

void Fighter::HoldThink() {
    using namespace fighter_grab;
    Fighter* partner = GrabPartner();
    if (partner != nullptr) targetSlot = grabPartnerSlot;
    const bool heat = IsGrabbing() && CanStartHeatAction();
    const uint16_t pressed = inputRecord.pressed;
    if (grabPhase == 35) {
        if (heat) {
            ShowPrompt(3, 35);
            if (pressed & kPressHeavy) StartHeatAction();
        }
        return;
    }
    const bool reversal = partner != nullptr && partner->HasEscapeCount() && !HasAbility(66);
    if (phaseB == 0) {
        if (heat) ShowPrompt(3, 35);
        ShowPrompt(0, reversal ? 29 : 28);
        phaseB = 1;
    }
    if ((pressed & kPressHeavy) && !(protectFlags & (1u << 19))) {
        if (heat)
            StartHeatAction();
        else if (partner != nullptr && partner->HasSkill(63))
            EscapeGrab(6);
        else
            ContinueGrab(HasSkill(40) && FindGrabPhase(grabKind, 64) != nullptr ? 64 : 8);
    } else if ((pressed & kPressGrab) && !(pressed & kPressAttack)) {
        if (reversal && grabKind == 3) {
            EscapeGrab(6);
        } else if (reversal) {
            ContinueGrab(3);
        } else {
            const uint16_t held = inputRecord.held;
            const int32_t throwPhase = (held & kHeldForward) ? 10 : (held & kHeldBack) ? 54 : 9;
            if (!ContinueGrab(throwPhase)) ContinueGrab(54);
        }
    } else if ((pressed & kPressGuard) && HasSkill(24)) {
        ContinueGrab(59);
    } else if (pressed & kPressAttack) {
        if (inputRecord.stickMagnitude > 0.25f)
            ContinueGrab(15);
        else if (partner != nullptr && partner->HasSkill(63))
            EscapeGrab(6);
        else if (grabKind != 11 || HasSkill(43))
            ContinueGrab(12);
    }
}

void Fighter::HoldUpdate() {
    using namespace fighter_grab;
    Fighter* partner = GrabPartner();
    if (partner == nullptr || partner->IsDead()) {
        ReleaseGrab(1);
        ReturnToNeutral(0);
        return;
    }
    if (grabPhase == 5 && inputRecord.stickMagnitude > 0.25f) {
        // Walking with the hold: the side of the stick picks the walk, the turn follows the stick slowly.
        const int32_t r = Signed16(inputRecord.stickAngle);
        const int32_t walk = r > 0x2000 && r < 0x6000 ? 484 : r < -0x2000 && r > -0x6000 ? 483 : 477;
        if (bodyMotion.code != walk) PlayBodyMotion(walk);
        int32_t turn = -r;
        if (turn > kHoldWalkTurn) turn = kHoldWalkTurn;
        if (turn < -kHoldWalkTurn) turn = -kHoldWalkTurn;
        SetAngle((GetAngle() + turn) & 0xFFFF);
        fightMotion.layerMotion = HoldWalkLayerOf(grabKind);
        // Half the walk's own speed, toward where the stick points from the turned facing.
        if (m_motion != nullptr) {
            const float speed = FighterMotion::GetMoveSpeedProperty(walk) * GetTimeScale() * 0.5f;
            const float a = float(Signed16(-r - turn)) * (6.283185307f / 65536.0f);
            const float d[4] = {speed * std::sin(a), 0.0f, speed * std::cos(a), 0.0f};
            m_motion->AddLocalDisplacement(d);
        }
    }
    RequestLockOn(grabPartnerSlot, 0);
    if ((grabPhase == 2 || grabPhase == 5) && HasAbility(49) && AddHeat(10)) KeepTimedEffect(1);
}

void Fighter::HoldLateUpdate() {
    if (pendingGrabPhase != 0) return;
    if ((grabPhase == 1 || grabPhase == 35) && bodyMotion.done) {
        RequestGrabPhase(grabKind == 4 ? 3 : grabKind, 2, grabPartnerSlot);
    } else if (grabPhase == 2 && inputRecord.stickMagnitude >= 0.25f) {
        ContinueGrab(5);
    } else if (grabPhase == 5 && inputRecord.stickMagnitude < 0.25f) {
        ContinueGrab(2);
    }
}

void Fighter::HeldEnter() {
    // Going on from one hold phase to the next, a row that gives the held side no motion of its own keeps
    // the one it plays: the grab still binds the pair.
    const bool goesOn = state == fighter_grab::kHeldState && previousState == state &&
                        FindGrabPhase(grabKind, grabPhase) != nullptr &&
                        fighter_grab::PairMotion(grabKind, grabPhase, false) == 0 && GrabPartner() != nullptr;
    if (goesOn) {
        lastGrabPartner = grabPartnerSlot;
    } else if (!EnterGrabReceiver()) {
        return;
    }
    Fighter* holder = GrabPartner();
    const int32_t grip = holder->GetGrabGripCount();
    const bool halve = IsProtagonist() && !IsInEventMode();
    escapeCount = ComputeEscapeCount(grip, HasSkill(54) != 0, halve, HasAbility(42) != 0, Random15() & 3);
    if (grabPhase == 1 || grabPhase == 35) struggleFrames = 0;
    grabMashCount = 0;
    phaseB = 0;
}

void Fighter::HeldThink() {
    using namespace fighter_grab;
    if (grabPhase == 35) return;
    const uint16_t pressed = inputRecord.pressed;
    if ((pressed & kPressHeavy) && !(protectFlags & (1u << 21)) && CanStartHeatAction()) {
        StartHeatAction();
        return;
    }
    Fighter* holder = GrabPartner();
    if (!IsProtagonist()) {
        if (!IsEnemy() && !IsNpc()) return;
        const bool forced = ((attributeFlags & (1u << 30)) &&
                             (holder == nullptr || !holder->HasSkill(55) || role == kRoleNamedEnemy)) ||
                            (role == kRoleNamedEnemy && grabKind == 3);
        if (forced) {
            EscapeGrab(FindGrabPhase(grabKind, 7) != nullptr ? 7 : 6);
            return;
        }
        if (holder != nullptr && holder->HasAbility(48) && struggleFrames < 300) return;
        if (TestCommand(36, inputWindow))
            EscapeGrab(6);
        else if (HasSkill(2) && TestCommand(37, inputWindow))
            EscapeGrab(CounterPhaseOf(kind));
        return;
    }
    // The protagonist: the quickstep button wears the escape count down, the grab button pressed as often
    // within any 60 frames counters.
    if (phaseB == 0 && IsInHeatMode()) escapeCount = uint8_t(escapeCount * 3 / 4);
    phaseB = 1;
    if ((pressed & kPressAttack) && HasSkill(3)) {
        EscapeGrab(34);
    } else if (pressed & kPressStep) {
        if (TakeEscapePress()) EscapeGrab(6);
    } else if ((pressed & kPressGrab) && HasSkill(2) && TestCommand(20, escapeCount)) {
        EscapeGrab(16);
    }
    if (inputMode == 2) {
        if (CanStartHeatAction()) ShowPrompt(3, 35);
        if (!(protectFlags & (1u << 6))) ShowPrompt(1, 44);
    }
}

void Fighter::HeldUpdate() {
    Fighter* holder = GrabPartner();
    if (holder == nullptr || holder->IsDead()) {
        ReleaseGrab(1);
        ReturnToNeutral(0);
        return;
    }
    RequestLockOn(grabPartnerSlot, 0);
    // Held down, the head looks one unit ahead along the body instead of at the holder.
    if (m_motion != nullptr && m_motion->lookSolvers[0] != nullptr &&
        (fightMotion.IsPartOn(17) || bodyMotion.part[17] != 0)) {
        const Vec4f ahead = RotateVectorY16(Vec4f{0.0f, 0.0f, 1.0f, 0.0f}, GetAngle());
        const float point[4] = {m_position.x + ahead.x, m_position.y + ahead.y, m_position.z + ahead.z, 0.0f};
        m_motion->lookSolvers[0]->SetTarget(point);
    }
}

void Fighter::HeldLateUpdate() {
    Fighter* holder = GrabPartner();
    if (holder == nullptr || manager == nullptr) return;
    // The pair's line is probed against the walls that part fighters (class 19), not the sight line.
    bool escape = std::fabs(manager->GetHeightDifference(slot, grabPartnerSlot)) > fighter_grab::kGrabHeightLimit ||
                  !HasClearLineTo(holder);
    if (holder->IsProtagonist()) {
        const float near = grabKind == 1 ? (grabPhase == 5 ? 0.55f : 0.5f)
                           : grabKind == 2 ? (grabPhase == 5 ? 0.9f : 0.7f)
                           : grabKind == 3 ? 0.9f
                                           : 0.0f;
        if (manager->GetDistanceSq(slot, grabPartnerSlot) < near * near) escape = true;
    }
    if (!IsProtagonist()) {
        if (struggleFrames < 0xFFFF) ++struggleFrames;
        const int32_t limit = role == kRoleEnemy ? 900 : role == 3 ? 300 : role == kRoleNamedEnemy ? 600 : 0;
        if (limit != 0 && struggleFrames >= limit) escape = true;
    }
    if (escape) EscapeGrab(6);
}

// ---- Grab attack: throw (state 11) and thrown (state 12).

void Fighter::ThrowEnter() {
    if (const int32_t motion = fighter_grab::PairMotion(grabKind, grabPhase, true)) PlayBodyMotion(motion);
    ResetMotionLink();
    lastGrabPartner = grabPartnerSlot;
    if ((grabKind == 12 || grabKind == 13) && grabPhase == 65) SetComboTable(120);
    phase = 0;
    phaseB = 0;
}

void Fighter::ThrowThink() {
    if (GrabPartner() != nullptr) targetSlot = grabPartnerSlot;
    if (!CanStartHeatAction()) return;
    ShowPrompt(3, 35);
    if ((inputRecord.pressed & fighter_grab::kPressHeavy) && !(protectFlags & (1u << 21))) StartHeatAction();
}

void Fighter::ThrowUpdate() {
    FaceGrabPartner();
    const bool steering = (grabPhase == 9 || grabPhase == 16) && grabKind != 5 && grabKind != 6;
    if (phaseB != 0 && steering && IsGrabbing() && inputRecord.stickMagnitude > 0.25f) {
        int32_t turn = fighter_grab::Signed16(FindThrowDirection() - GetAngle());
        if (turn > fighter_grab::kThrowSteer) turn = fighter_grab::kThrowSteer;
        if (turn < -fighter_grab::kThrowSteer) turn = -fighter_grab::kThrowSteer;
        SetAngle((GetAngle() + turn) & 0xFFFF);
    }
    phaseB = 1;
}

void Fighter::ThrowLateUpdate() {
    if (bodyMotion.part[9] == 1 || bodyMotion.part[9] == 3) ReleaseGrab(0);
    // A throw with no motion of its own whose partner let go has nothing left to wait for: the motion it
    // kept need not end.
    if (!bodyMotion.done && !fighter_grab::PerformsAlone(*this)) return;
    if (stateFlags & kStateFlagGrab19) ReleaseGrab(0);
    ReturnToNeutral(5);
    lastGrabPartner = kNoSlot;
    // The stage part that answers hits (the ring ropes) learns where the throw ended.
    if (IStagePartHitListener* listener = GetStagePartHitListener()) {
        EntityVec4 at;
        GetPosition(&at);
        const float p[4] = {at.x, at.y, at.z, 0.0f};
        listener->OnHitReaction(p);
    }
}

void Fighter::ThrownEnter() {
    if (!EnterGrabReceiver()) return;
    phase = 0;
    phaseB = 0;
}

void Fighter::ThrownThink() {
    if ((grabKind != 1 && grabKind != 2) || grabPhase != 8 || bodyMotion.frame >= 6.0f) return;
    if (TestCommand(36, inputWindow))
        EscapeGrab(6);
    else if (HasSkill(2) && TestCommand(37, inputWindow))
        EscapeGrab(fighter_grab::CounterPhaseOf(kind));
}

void Fighter::ThrownUpdate() {
    FaceGrabPartner();
    if (phase == 0) {
        if (IsGrabbing() || feetHeight <= fighter_grab::kThrownLiftOff) return;
        if (fighter_grab::IsFallingThrowPhase(grabPhase)) {
            requestedState = kStateFall;
            return;
        }
        phase = 1;
        moveVector[0] = moveVector[1] = moveVector[2] = 0.0f;
    }
    if (phase == 1) {
        moveVector[0] = moveVector[1] = moveVector[2] = 0.0f;
        if (feetHeight <= fighter_grab::kThrownLanding) phase = 2;
    }
}

void Fighter::ThrownLateUpdate() {
    using namespace fighter_grab;
    if (grabPhase == 11 && bodyMotion.done && !HasAbility(40)) {
        // The end of a tackle.
        if (IsDead())
            RequestDownAt(grabPartnerSlot, 0, 0);
        else
            RequestStun(1, 60, 1);
        return;
    }
    if (grabKind == 5 || grabKind == 6) {
        if (stateFlags & (1u << 26)) {
            if (!IsGrabbing()) RequestStun(0, 60, 0);
        } else if (bodyMotion.done) {
            ReturnToNeutral(5);
        }
        return;
    }
    if (bodyMotion.part[28] != 0 && motionWallContact.hit) {
        const float far = manager != nullptr && GrabPartner() != nullptr
                              ? manager->GetDistanceSq(slot, grabPartnerSlot)
                              : 0.0f;
        RequestWallBounce(0, far > 4.0f ? 1 : 0);
        return;
    }
    if ((grabKind == 1 || grabKind == 2) && grabPhase == 8 && !IsDead() && bodyMotion.frame >= 29.5f &&
        bodyMotion.frame <= 31.5f) {
        if (HasSkill(9) && (inputRecord.pressed & kPressHeavy)) {
            lockOnSlot = grabPartnerSlot;
            RequestAttack(5);
            return;
        }
        if (HasSkill(8) && (inputRecord.pressed & kPressStep)) {
            RequestRecoveryRoll(grabKind == 2 ? 2 : 0);
            return;
        }
    }
    if (!bodyMotion.done) return;
    if (phase == 2 || !IsFallingThrowPhase(grabPhase))
        RequestDownLying(grabPartnerSlot, 80);
    else
        ReturnToNeutral(5);
}

// ---- Grab move: the holder's moves (state 17) and the held side (state 18).

void Fighter::GrabHoldPostThink() {}

void Fighter::GrabHoldPostEnter() {
    grabMashCount = 0;
    if (const int32_t motion = fighter_grab::PairMotion(grabKind, grabPhase, true)) PlayBodyMotion(motion);
    ResetMotionLink();
    // The hold move and the hold turn stop turning where their motion says, as attack motions do.
    if (grabPhase == 15 || grabPhase == 34) TakeAttackTurnFromMotion(bodyMotion.code);
}

void Fighter::GrabHoldPostUpdate() {
    if (grabPhase == 3) ShowPrompt(0, 29);
    if ((grabPhase == 15 || grabPhase == 34) && !IsProtagonist() && inputRecord.stickMagnitude > 0.25f && manager != nullptr &&
        lockOnSlot != kNoSlot && manager->GetFighter(lockOnSlot) != nullptr)
        SetAngle(manager->GetDirection(slot, lockOnSlot) & 0xFFFF);
}

void Fighter::PlayChargeEffect() {
    // The particle of the first charge-aura set, once, with no cue of its own.
    constexpr uint32_t kChargeBurstParticle = 34080010;
    EntityVec4 at;
    GetPosition(&at);
    float point[4] = {at.x, at.y, at.z, 1.0f};
    if (m_motion != nullptr)
        if (const float* root = m_motion->GetRootPosition())
            for (int32_t i = 0; i < 3; ++i) point[i] = root[i];
    PlayHitEffectAt(point, kChargeBurstParticle, 0);
}

void Fighter::GrabHoldPostLateUpdate() {
    using namespace fighter_grab;
    if (pendingGrabPhase != 0) return;
    const uint16_t pressed = inputRecord.pressed;
    Fighter* partner = GrabPartner();
    if (grabPhase == 64) {
        RequestAura(1);  // the charged grab attack glows while it is held
        if (bodyMotion.part[3] == 1) {
            PlayChargeEffect();  // the charge goes off where the body is
        }
        // The charge lasts while the heavy attack is held: letting go (or the motion running out) throws, the
        // charged throw when the motion's charge part was reached, else the plain one.
        if (!(inputRecord.held & kPressHeavy) || bodyMotion.done) ContinueGrab(bodyMotion.part[3] != 0 ? 65 : 8);
        return;
    }
    if (bodyMotion.part[3] != 0 && (pressed & kPressAttack) && (grabPhase == 12 || grabPhase == 13)) {
        ContinueGrab(grabPhase + 1);
        return;
    }
    if (grabPhase == 3) {
        if (pressed & kPressGrab) grabMashCount = uint8_t(grabMashCount + (HasSkill(56) ? 2 : 1));
        if (partner == nullptr || grabMashCount >= partner->GetGrabEscapeCount()) {
            ContinueGrab(grabKind == 9 || grabKind == 10 ? 54 : 9);
            return;
        }
    }
    if (PerformsAlone(*this)) {
        ReturnToNeutral(0);  // nothing of its own to play and nobody to hold: no end to wait for
        return;
    }
    if (!bodyMotion.done || grabPhase == 3 || grabPhase == 34) return;
    if (grabPhase == 54) grabKind = grabKind < 9 ? 27 : grabKind < 11 ? 11 : grabKind == 46 ? 47 : 27;
    if (partner != nullptr)
        RequestGrabPhase(grabKind, 2, grabPartnerSlot);
    else
        ReturnToNeutral(0);
}

void Fighter::GrabHeldPostThink() {}

void Fighter::GrabHeldPostEnter() {
    if (LeaveGrabWithoutHalf()) return;
    PlayBodyMotion(fighter_grab::PairMotion(grabKind, grabPhase, false));
    FollowGrabHolder();
    lastGrabPartner = grabPartnerSlot;
    if (grabPhase != 3) return;
    Fighter* holder = GrabPartner();
    const bool away = holder != nullptr && manager != nullptr &&
                      std::abs(fighter_grab::Signed16(manager->GetRelativeDirection(slot, grabPartnerSlot))) >
                          fighter_grab::kThrowNearAngle;
    const int32_t holdTime = GetGrabHoldTime() != 0 ? GetGrabHoldTime() : grabHoldTimeBase;
    phaseB = ComputeStruggleTimer(holdTime, away);
    WearGrabHoldTime(8, 60);
}

void Fighter::GrabHeldPostUpdate() {}

void Fighter::GrabHeldPostLateUpdate() {
    Fighter* holder = GrabPartner();
    if ((grabPhase == 12 || grabPhase == 13) && holder != nullptr && holder->bodyMotion.part[3] != 0 &&
        TestCommand(36, inputWindow)) {
        EscapeGrab(6);
    } else if (grabPhase == 3) {
        if (phaseB > 0) --phaseB;
        if (phaseB == 0) EscapeGrab(HasAttribute31() ? 4 : 6);
    } else if (grabPhase == 34 && bodyMotion.done && holder != nullptr) {
        holder->RequestGrabPhase(grabKind, 2, slot);
    }
}
