// How a chase ends: checkpoint laps, the outcome test that sets the won and lost flags, the end of the
// chase with its end-gap class, the carried vitality and the recorded time.
#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_project_manager.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hud/hud_timer.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"

namespace {
namespace chase_outcome_impl {

constexpr int32_t kWon = 293;
constexpr int32_t kLost = 294;
constexpr int32_t kLostByGap = 295;
constexpr int32_t kAfterWin = 297;
constexpr int32_t kExhaustedWin = 298;
constexpr int32_t kKnockOutWin = 299;
constexpr int32_t kLapsDone = 301;
constexpr int32_t kLapsWin = 302;
constexpr int32_t kRaceWon = 987;
constexpr int32_t kEndGapFar = 1060;
constexpr int32_t kEndGapMiddle = 1061;
constexpr int32_t kEndGapNear = 1062;
constexpr int32_t kSuspendRequest = 1237;
constexpr int32_t kSuspended = 1238;
constexpr int32_t kLapCounter = 116;
constexpr int32_t kSceneTimeTrial = 28;
constexpr int32_t kSceneNoLoss = 15;
constexpr int32_t kOvertimeFrames = 35998;
constexpr int32_t kFinisherHeatId = 31050;
// Story-set end requests and the confirmation each sets with the loss.
constexpr int32_t kEndRequests[][2] = {{305, 306}, {926, 927}, {994, 995}, {1407, 1408}};

bool Named(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }
void SetNamed(int32_t slot, int32_t value) { CScenarioState::SetNamedFlag(slot, value); }

// x mod n in 0..n-1 for any x.
int32_t Wrap(int32_t x, int32_t n) { return ((x % n) + n) % n; }

// Checks both the main state and the sub-state, so a fighter in 15 or 16 at either level counts.
// PostFighterUpdate puts off the outcome while a live fighter is like this, and DecideOutcome does
// not count such a player as down.
bool InSpecialState(const Fighter* f) {
    for (int32_t s : {f->GetState(), f->GetSubState()})
        if (s == 15 || s == 16) return true;
    return false;
}

}  // namespace chase_outcome_impl
}  // namespace

// Moves the checkpoints first, so a lap completed in this call can already win in the
// DecideOutcome that follows.
void CActionChase::PostFighterUpdate() {
    using namespace chase_outcome_impl;
    // A chase the mission already ended decides nothing more.
    if ((stateByte & kChaseStateActive) && !(stateByte & kChaseStateDecided)) {
        UpdateCheckpoints();
        CActionFighterManager* m = GetFighterManager();
        // Without a manager the scan is skipped and quiet stays true, so DecideOutcome can run
        // with no manager and has to test for it.
        bool quiet = m == nullptr || (m->managerFlags & kManagerLocked) == 0;
        for (int32_t s = 0; m != nullptr && quiet && s < kFighterSlots; ++s)
            if (Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr; f != nullptr && InSpecialState(f)) quiet = false;
        if (quiet && !IsHActActive() && !Named(kSuspended)) DecideOutcome();
    }
    // Cleared on every call, whether or not the outcome was tested, so a knock-out counts only in
    // the call that finds it set.
    knockOutSlot = kChaseNoSlot;
    // Reads the decided bit again because DecideOutcome may just have set it; the projects are not
    // evaluated in the call that ends the chase.
    if (!(stateByte & kChaseStateDecided) && projectManager != nullptr) projectManager->EvaluateAll();
}

void CActionChase::UpdateCheckpoints() {
    using namespace chase_outcome_impl;
    if (!(flags & kChaseOptionLaps)) return;
    // The ring holds 1 to 8 positions whatever the row says.
    const int32_t size = ringSize < 1 ? 1 : ringSize > int32_t(kChaseRingMax) ? int32_t(kChaseRingMax) : ringSize;
    checkpoint = Wrap(checkpoint, size);
    const int32_t bestBefore = bestLaps;
    if (lapTarget != 0) {
        // Wrap keeps the neighbours on the ring: with 8 positions and checkpoint 0, back is
        // Wrap(-1, 8) = 7 and ahead is 1.
        const int32_t back = Wrap(checkpoint - 1, size);
        const int32_t ahead = Wrap(checkpoint + 1, size);
        // The position behind is tested first, so it wins when both neighbours are flagged.
        if (Named(kChaseNamedCheckpoint0 + back)) {
            // Going back over the start takes the lap off again. In a ring of 4, moving from 3 to
            // 0 makes laps 1, and returning to 3 makes it 0, while bestLaps stays 1, so crossing
            // to and fro earns nothing new.
            if (checkpoint == 0) --laps;
            checkpoint = back;
        } else if (Named(kChaseNamedCheckpoint0 + ahead)) {
            if (++checkpoint >= size) {
                ++laps;
                if (laps > bestLaps) bestLaps = laps;
                if (laps >= lapTarget) SetNamed(kLapsDone, 1);
            }
            checkpoint = Wrap(checkpoint, size);
        }
    }
    if (bestLaps != bestBefore) {
        // The lap that reaches the target has already set kLapsDone above, so the timer does not
        // flash for it.
        if (!Named(kLapsDone) && ChaseSceneKind() == kSceneTimeTrial) timerFlash = 120;
        SetChaseNamedCounter(kLapCounter, bestLaps);
    }
    // Clears all the ring's flags but the current one, past the ring's own size too. A neighbour's
    // flag therefore has to be set anew before it can move the checkpoint in a later call.
    for (int32_t i = 0; i < int32_t(kChaseRingMax); ++i)
        if (i != checkpoint) SetNamed(kChaseNamedCheckpoint0 + i, 0);
}

// The tests run in order of precedence and the first that holds settles the chase: requested loss,
// laps, end requests, gap, knock-out, exhausted opponents, then the player's exhaustion or
// overtime. When both sides run out in the same call, the win is found first. In a kSceneNoLoss
// scene none of the losing branches can be taken.
void CActionChase::DecideOutcome() {
    using namespace chase_outcome_impl;
    // Turns the request into kSuspended and decides nothing. PostFighterUpdate tests that flag, so
    // no outcome is tested again until it is cleared.
    if (Named(kSuspendRequest)) {
        SetNamed(kSuspendRequest, 0);
        SetNamed(kSuspended, 1);
        return;
    }
    const int32_t kind = ChaseSceneKind();
    const bool overtime = kind == kSceneTimeTrial && timer != nullptr && timer->m_count > kOvertimeFrames;
    CActionFighterManager* m = GetFighterManager();
    Fighter* player = m != nullptr ? m->GetPlayer() : nullptr;
    const bool hasOpponent = player != nullptr && player->GetChaseTarget() != kNoSlot;
    const int32_t enemies = m != nullptr ? __builtin_popcount(m->activeOpponentMask) : 0;

    bool finished = true;
    if (Named(303) && kind != kSceneNoLoss) {
        SetNamed(303, 0);
        SetNamed(kLost, 1);
        SetNamed(304, 1);
    } else if (Named(kLapsDone)) {
        SetNamed(kLapsDone, 0);
        SetNamed(kWon, 1);
        SetNamed(kLapsWin, 1);
    } else {
        finished = false;
        if (kind != kSceneNoLoss)
            for (const auto& pair : kEndRequests)
                if (Named(pair[0])) {
                    SetNamed(pair[0], 0);
                    SetNamed(kLost, 1);
                    SetNamed(pair[1], 1);
                    finished = true;
                    break;
                }
    }
    if (!finished && chaseKind == 1 && (flags & kChaseOptionGapFails) && player != nullptr &&
        std::fabs(player->GetPathDistance()) > gapLimit && kind != kSceneNoLoss) {
        SetNamed(kLost, 1);
        SetNamed(kLostByGap, 1);
        finished = true;
    }
    if (!finished && knockOutSlot != kChaseNoSlot) {
        SetNamed(kWon, 1);
        SetNamed(kKnockOutWin, 1);
        finished = true;
    }
    if (!finished && hasOpponent) {
        Fighter* opponent = m->GetFighter(player->GetChaseTarget());
        // The last opponent counts as beaten by stamina below 2 while still in the active mask,
        // but only in chase kind 2 with the heat-distance flag. Otherwise the mask has to be
        // empty.
        const bool spent = (flags & kChaseFlagHeatDistance) && chaseKind == 2 && enemies == 1 && opponent != nullptr &&
                           opponent->GetChaseStamina() < 2;
        if (enemies == 0 || spent) {
            SetNamed(kWon, 1);
            SetNamed(kExhaustedWin, 1);
            finished = true;
        }
    }
    if (!finished) {
        const bool down = player != nullptr && player->GetChaseStamina() <= 1 && !TestChaseSceneFlags() &&
                          !InSpecialState(player) && !(flags & kChaseFlagHeatDistance) && kind != kSceneNoLoss;
        if (down || overtime) {
            SetNamed(kLost, 1);
            finished = true;
        }
    }
    // The decided bit goes in before EndChase, which clears the active and run bits but leaves
    // this one.
    stateByte = finished ? stateByte | kChaseStateDecided : stateByte & ~kChaseStateDecided;
    if (finished) EndChase();
}

// Reads the result from the kWon flag, so the flag has to be set before the call. The active bit
// is tested and cleared at once, which makes a second call do nothing.
void CActionChase::EndChase() {
    using namespace chase_outcome_impl;
    if (!(stateByte & kChaseStateActive)) return;
    stateByte &= ~(kChaseStateActive | kChaseStateRun);
    CActionFighterManager* m = GetFighterManager();
    Fighter* player = m != nullptr ? m->GetPlayer() : nullptr;
    SetNamed(kEndGapFar, 0);
    SetNamed(kEndGapMiddle, 0);
    SetNamed(kEndGapNear, 0);
    if (player != nullptr) {
        const float gap = std::fabs(player->GetPathDistance());
        // The limits belong to the nearer class: a gap of 10.0 is middle and 5.0 is near. Without
        // a player all three flags stay 0.
        SetNamed(gap > 10.0f ? kEndGapFar : gap > 5.0f ? kEndGapMiddle : kEndGapNear, 1);
    }
    const bool won = Named(kWon);
    if (won) SetNamed(kAfterWin, 1);
    if (IsRankedRun() && (flags & kChaseOptionTimed)) RecordTime();
    if (won && m != nullptr) {
        Fighter* last = nullptr;
        // Each match replaces the one before, so the live fighter in the highest slot other than
        // the player is carried over.
        for (int32_t s = 0; s < kFighterSlots; ++s)
            if (Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr; f != nullptr && f != player) last = f;
        if (last != nullptr) {
            g_ChaseCarryOver.vitality = last->GetChaseStamina();
            g_ChaseCarryOver.maxVitality = last->GetMaxChaseStamina();
            const CHActInterfaceFighter* hact = GetHActInterfaceFighter(last);
            bool held = false;
            for (int64_t i = 0; hact != nullptr && i < hact->limitter.count; ++i)
                held = held || hact->limitter.items[i] == kFinisherHeatId;
            g_ChaseCarryOver.heldFinisher = held;
        }
    }
    if (player != nullptr) player->LeaveChaseMode();
}

void CActionChase::RecordTime() {
    using namespace chase_outcome_impl;
    if (timer == nullptr || timer->m_state == CActionTimer::kStopped) return;  // once per chase
    // Stopped before the result is looked at, so a lost chase stops the clock too but records
    // nothing.
    timer->Stop();
    if (!Named(kWon)) return;
    if (g_pSaveData != nullptr) g_pSaveData->RecordChaseTime(GetRecordName(), timer->m_count);
    if (ChaseSceneKind() == kSceneTimeTrial) SetStoryFlagOnce(kRaceWon);
}
