/*
 * Runs the display of an extra challenge battle and passes its outcome to the mission. The
 * constructor picks the level once, and that choice fixes whether Update steps the timer face or
 * the kill counter. A layout may need several updates to be set up, so the step methods build on
 * demand and Start copes with one that is not there yet. ShowResult leaves a request that the next
 * Update turns into the mission's end.
 */
#include "src/colosseum/arena_extra_hud.h"

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/fighter/fighter.h"
#include "src/hud/hud_timer.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/scene/draw_node.h"

namespace {
namespace arena_extra {

constexpr uint32_t kOverlayPassMask = 0x400000;
constexpr uint32_t kPauseMode = 3;
constexpr uint16_t kSortWord = 0xF000;
constexpr int32_t kClearedFlagBase = 979;
constexpr uint32_t kDigitNode = 0x10001;
constexpr int32_t kKillAnim = 3;
constexpr uint32_t kKillAnimFlags = 4;

void SetDigit(CSEObj* object, uint32_t node, int32_t digit) {
    if (object != nullptr) object->SetNodeTime(node, float(digit > 9 ? 9 : digit));
}

}  // namespace arena_extra
}  // namespace


// The two flags of a level are tested together before the next level: with 1038 and 1257 set, k =
// 1 matches first (1037 + 1) and level 1 is returned.
int32_t ChooseExtraChallengeLevel() {
    for (int32_t k = 0; k < 8; ++k)
        if (CScenarioState::TestNamedFlag(1255 + k, 1) != 0 || CScenarioState::TestNamedFlag(1037 + k, 1) != 0) return k;
    return 0;
}

CActionColosseumExtra::CActionColosseumExtra(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // It steps in the pause mode too: that is where it hides the counter or the timer.
    m_modeMask |= 1u << arena_extra::kPauseMode;
    timer = dynamic_cast<CActionTimer*>(CreateAction(kPlayTimerActionId, nullptr));
    if (timer != nullptr) timer->Reset();
    level = ChooseExtraChallengeLevel();
    // Only the layout for the chosen display is created; the other pointer stays null.
    timed = level >= 4 ? 1 : 0;
    if (timed != 0) timerLayout = new CCSEObjAll("pjs_timer", 0);
    else counterLayout = new CCSEObjAll("pjs_kill_counter", 0);
}

CActionColosseumExtra::~CActionColosseumExtra() {
    // Destroyed only if the manager still lists this very action; otherwise it may already be gone
    // and the pointer must not be used.
    if (timer != nullptr && GetActionById(kPlayTimerActionId) == timer) timer->DestroyNow();
    timer = nullptr;
    // The digits were created on the counter layout's slot, so they go before that layout.
    for (CSEObj*& d : digits) {
        delete d;
        d = nullptr;
    }
    delete timerLayout;
    delete counterLayout;
}

void CActionColosseumExtra::CreateDrawNode() { new CDrawBase(this, nullptr, arena_extra::kOverlayPassMask, 1); }

void CActionColosseumExtra::Start() {
    if (timer != nullptr) timer->Start();
    started = 1;
    if (CCSEObjAll* layout = timed != 0 ? timerLayout : counterLayout)
        if (CSEObj* o = layout->IsBuilt() ? layout->GetObj(0) : nullptr) o->Restart(0);
    if (timed == 0)
        for (CSEObj* d : digits)
            if (d != nullptr) d->Restart(0);
}

void CActionColosseumExtra::PauseTimer() {
    if (timer != nullptr) timer->Pause();
}

void CActionColosseumExtra::OnCleared() {
    if (timer != nullptr) timer->Stop();
    SetStoryFlagOnce(arena_extra::kClearedFlagBase + level);
}

void CActionColosseumExtra::ShowResult(bool won) {
    PauseTimer();
    if (result == 0) result = won ? 2 : 1;
}

void CActionColosseumExtra::Update() {
    if (result == 1 || result == 2) {
        const bool won = result == 2;
        // Marked as done before the call, so the mission is not finished twice even if Finish
        // leads back here.
        result = 3;
        if (CMission* mission = GetCurrentMission()) mission->Finish(won);
    }
    const bool paused = g_pActionManager != nullptr && g_pActionManager->m_gameMode == arena_extra::kPauseMode;
    if (timed != 0) StepTimed(paused);
    else StepCounter(paused);
}

void CActionColosseumExtra::StepTimed(bool paused) {
    if (timerLayout == nullptr) return;
    if (timerBuilt == 0 && timerLayout->Setup(0) == 1) timerBuilt = 1;
    if (timerBuilt == 0) return;
    CSEObj* face = timerLayout->GetObj(0);
    if (face == nullptr) return;
    face->SetHidden(paused ? 1 : 0);
    face->m_priority = arena_extra::kSortWord;
    // The count is in sixtieths of a second: 5025 gives 83 seconds, so 1 minute 23, and the
    // remaining 45 become 75 hundredths. Minutes wrap to 0 after an hour.
    const int32_t count = timer != nullptr ? timer->m_count : 0;
    const int32_t seconds = count / 60;
    const int32_t minutes = (seconds / 60) % 60;
    const int32_t secs = seconds % 60;
    const int32_t hundredths = (count % 60) * 100 / 60;
    const int32_t values[3] = {minutes, secs, hundredths};
    for (int32_t i = 0; i < 3; ++i) {
        // Each value has a tens and a units node: 7 and 8 for minutes, 9 and 10 for seconds, 11
        // and 12 for hundredths.
        arena_extra::SetDigit(face, uint32_t(7 + 2 * i), values[i] / 10);
        arena_extra::SetDigit(face, uint32_t(8 + 2 * i), values[i] % 10);
    }
}

void CActionColosseumExtra::StepCounter(bool paused) {
    if (counterLayout == nullptr) return;
    if (counterBuilt == 0 && counterLayout->Setup(0) == 1) {
        counterBuilt = 1;
        const int32_t slot = counterLayout->GetSlot();
        for (CSEObj*& d : digits) {
            d = new CSEObj(slot, 1, 0);
            // Stays hidden until the battle has started; the running step below reveals it.
            d->SetHidden(1);
            d->m_priority = arena_extra::kSortWord;
        }
        for (int32_t n : {0, 1})
            if (CSEObj* o = counterLayout->GetObj(n)) o->SetHidden(1);
        if (CSEObj* o = counterLayout->GetObj(0)) o->m_priority = arena_extra::kSortWord;
    }
    if (counterBuilt == 0) return;
    CSEObj* face = counterLayout->GetObj(0);
    if (paused) {
        hidden = 1;
        if (face != nullptr) face->SetHidden(1);
        for (CSEObj* d : digits) d->SetHidden(1);
        // Leaves before the count is touched, so nothing is added during a pause.
        return;
    }
    if (started == 0) return;
    hidden = 0;
    if (face != nullptr) face->SetHidden(0);
    if (const Fighter* player = GetPlayerFighter()) kills += player->GetFrameEventCount();
    if (kills > kExtraKillLimit) kills = kExtraKillLimit;
    int32_t rest = kills;
    int32_t threshold = 1;
    for (int32_t i = 0; i < kExtraKillDigits; ++i) {
        CSEObj* d = digits[i];
        // The node's position arrives with the layout's next evaluation.
        if (face != nullptr) face->AttachNodePosition(uint32_t(4 + i), digitPositions[i], 1);
        d->SetPosition(digitPositions[i][0], digitPositions[i][1]);
        // No leading zeros: 120 shows 0, 2 and 1 from the units up and hides the rest, since 120
        // is below 1000. The units digit shows even at 0.
        const bool shown = i == 0 || kills >= threshold;
        d->SetHidden(shown ? 0 : 1);
        if (shown) {
            arena_extra::SetDigit(d, arena_extra::kDigitNode, rest % 10);
            // A changed count animates each visible digit, not just those whose value differs.
            if (kills != shownKills) d->SetAnim(arena_extra::kKillAnim, arena_extra::kKillAnimFlags);
        }
        rest /= 10;
        threshold *= 10;
    }
    // Stored after the loop, so all the digits compare with the previous count.
    shownKills = kills;
}
