// Grab requests, the start and end of pair actions, and the counters of the grab states.
#include <cmath>
#include <cstdlib>

#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/grab_table.h"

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
    if (category == 0) return;  // phases 0 and 71 have no pair states
    grabKind = pairKind;
    grabPhase = pairPhase;
    grabPartnerSlot = partner >= 0 && partner < kFighterSlots ? uint8_t(partner) : kNoSlot;
    stateFlags |= performer ? kStateFlagGrab19 : kStateFlagGrab18;
    static constexpr int32_t kPerformerStates[5] = {0, 9, 9, 11, 17};
    const int32_t s = kPerformerStates[category] + (performer ? 0 : 1);
    requestedState = s;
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
    if (!MayTargetRole(t->role) || !HasLineOfSightTo(t, 0) || !t->CanBeGrabbedNow(0, 0)) return false;
    if (t->bodyMotion.part[17] != 0 && ChooseGrabKind(targetSlot) == 0) return false;
    const int32_t held = t->GetHeldKind();
    if (IsNpc() && held != 0 && held != 3 && held != 8) return false;
    if (held == 6) return false;
    if (t->IsProtagonist() && held == 15) return false;
    if (score != nullptr) *score = s;
    return true;
}

int32_t Fighter::FindGrabTarget(int32_t running, int32_t reach) {
    if (manager == nullptr) return -1;
    if (lockOnSlot != kNoSlot && CanGrabTarget(lockOnSlot, reach, 0, -1.0f)) return lockOnSlot;
    int32_t offset = 0;
    if (!running && inputRecord.stick > 0.25f) {
        offset = fighter_grab::Signed16(inputRecord.relativeAngle);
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
    const bool pushed = inputRecord.stick > 0.25f;
    const int32_t back = grabKind == 12 || grabKind == 13 ? fighter_grab::kQuarterTurn : 0x8000;
    const int32_t base = ((pushed ? int32_t(inputRecord.absoluteAngle) : GetAngle()) + (pushed ? 0 : back)) & 0xFFFF;
    if (manager == nullptr) return base;
    FighterDistanceEntry entries[kFighterSlots];
    const int32_t n = manager->ListOtherFighters(slot, entries, kFighterSlots, fighter_grab::kThrowCandidateRoles, 0);
    int32_t bestSlot = -1;
    float bestDistance = 0.0f;
    int32_t bestAngle = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = int32_t(entries[i].slot);
        Fighter* f = manager->GetFighter(s);
        if (f == nullptr || f->IsDead() || !MayTargetRole(f->role)) continue;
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
