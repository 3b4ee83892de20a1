// The lesson (tutorial battle) checks of the fighter manager: while a lesson runs, the player's lost health
// is summed and, by the chapter record's kind and value, the lesson is judged passed (1) or failed (2) in the
// battle result's lesson verdict.
#include <bit>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/action/action_ultimate_result.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/reactive_object.h"
#include "src/onigokko/chase_event.h"
#include "src/story/chapter_record.h"

namespace {
namespace fighter_lesson {

constexpr int32_t kLessonGuideActionId = 91;  // while it exists no lesson is judged
constexpr int32_t kLessonScenarioFlag = 5;
// The chase lessons pass by the chase's own end request, which the chase outcome then takes up.
constexpr int32_t kChaseLessonDoneFlag = 1407;
constexpr uint32_t kKindFlagChaseTarget = 1u << 12;
constexpr int32_t kChaseLessonIgnoredKind = 9;
constexpr int32_t kPassed = 1, kFailed = 2;
constexpr uint32_t kObjectState1 = 1u << 1;

// The lead opponent: the lowest slot of the active opponents (-1 none).
int32_t LeadOpponent(uint32_t activeOpponentMask) {
    return activeOpponentMask != 0 ? std::countl_zero(activeOpponentMask) : -1;
}

// The player lies down from a knock-down reaction (state 4 with a down word).
bool IsKnockedDown(const Fighter& f) { return f.GetState() == kStateDown && f.reactionWord > 0xEFFF; }

// Inside the box x in [-7, 4], y in [-100, 100], z in [-4, 4], where the lesson's weapons must be kept.
bool InLessonBox(const EntityVec4& p) {
    return p.x >= -7.0f && p.x <= 4.0f && p.y >= -100.0f && p.y <= 100.0f && p.z >= -4.0f && p.z <= 4.0f;
}

}  // namespace fighter_lesson
}  // namespace

bool CActionFighterManager::IsLessonJudgeable() const {
    const CMission* mission = GetCurrentMission();
    if (mission == nullptr || mission->m_state != eMissionRunning) return false;
    if (IsScreenFadeRunning() != 0 || (managerFlags & kManagerLocked) != 0 || IsBattleEndReported()) return false;
    return GetPlayer() != nullptr;
}

void CActionFighterManager::UpdateLessonMode() {
    if (GetActionById(fighter_lesson::kLessonGuideActionId) != nullptr) {
        managerFlags &= ~kManagerLesson;
    } else {
        const bool on = CScenarioState::TestNamedFlag(fighter_lesson::kLessonScenarioFlag, 1) != 0;
        if (on && !(managerFlags & kManagerLesson)) managerFlags |= kManagerLesson | kManagerLessonEntered;
        if (!on && (managerFlags & kManagerLesson)) managerFlags &= ~kManagerLesson;
    }
    if (managerFlags & kManagerLesson) UpdateLesson();
}

void CActionFighterManager::ResetLesson() {
    const Fighter* player = GetPlayer();
    lessonLastHealth = player != nullptr ? uint32_t(player->GetHealth()) : 0;
    lessonDamageTotal = 0;
    if (GetChapterRecordKind() == 2) lessonCounter = 0;
}

void CActionFighterManager::UpdateLesson() {
    if (!IsLessonJudgeable()) return;
    Fighter* player = GetPlayer();
    if (managerFlags & kManagerLessonEntered) {
        ResetLesson();
        managerFlags &= ~kManagerLessonEntered;
    }
    const uint32_t hp = uint32_t(player->GetHealth());
    if (hp < lessonLastHealth) lessonDamageTotal += lessonLastHealth - hp;
    lessonLastHealth = hp;
    if (GetChapterRecordKind() != 0) return;
    switch (GetChapterRecordValue()) {
        case 6:
            // The lesson of getting up: a knock-down whose motion reaches its part 10 ends the player.
            if (fighter_lesson::IsKnockedDown(*player) && player->fightMotion.IsPartOn(10)) player->Kill();
            break;
        case 7: {
            // The opponents keep their health while the world runs.
            const bool paused = g_pActionManager != nullptr && g_pActionManager->IsPauseMode(1) != 0;
            if (paused) break;
            for (uint32_t mask = activeOpponentMask; mask != 0;) {
                const int32_t s = std::countl_zero(mask);
                mask &= ~SlotBit(s);
                if (Fighter* f = GetFighter(s)) f->AddHealth(1);
            }
            break;
        }
        default: break;
    }
}

void CActionFighterManager::JudgeLesson() {
    using namespace fighter_lesson;
    if (!IsLessonJudgeable()) return;
    Fighter* player = GetPlayer();
    int32_t& verdict = g_BattleResult.lessonVerdict;
    const bool cleared = activeOpponentMask == 0;
    if (GetChapterRecordKind() == 3) {
        JudgeChaseLesson();
        return;
    }
    if (GetChapterRecordKind() != 2) return;
    switch (GetChapterRecordValue()) {
        case 0:
            // Taught moves: more than three counted events by the time the opponents are down.
            lessonCounter += uint8_t(player->GetFrameEventCount());
            if (cleared) verdict = lessonCounter <= 3 ? kFailed : kPassed;
            break;
        case 2:
            if (player->dealtHitFlags & 0x13u)
                verdict = kFailed;
            else if (cleared)
                verdict = kPassed;
            break;
        case 3:
            if (player->damageDealt == 0) break;
            ++lessonCounter;
            if (lessonCounter == 10)
                verdict = cleared ? kPassed : kFailed;
            else if (cleared)
                verdict = kFailed;
            break;
        case 4:
            if (player->dealtHitFlags & 0x12u) verdict = kFailed;
            if ((player->dealtHitFlags & 1u) && !(player->dealtHitFlags & (1u << 9))) verdict = kFailed;
            break;
        case 5: {
            // The weapon lesson: an object that leaves the yard (or is taken up) while the lead opponent
            // holds something fails it; no such object passes it.
            CActArmsDispose* arms = GetArmsDispose();
            const reactive_object* decisive = nullptr;
            for (uint32_t i = 0; arms != nullptr && i < arms->GetObjectCount() && decisive == nullptr; ++i) {
                const reactive_object* o = arms->GetObject(i);
                if (o == nullptr) continue;
                EntityVec4 p;
                const_cast<reactive_object*>(o)->GetPosition(&p);
                if (InLessonBox(p) || (o->state & kObjectState1)) decisive = o;
            }
            if (decisive == nullptr) {
                verdict = kPassed;
                break;
            }
            const int32_t lead = LeadOpponent(activeOpponentMask);
            const Fighter* leader = lead >= 0 ? GetFighter(lead) : nullptr;
            if (leader != nullptr && leader->m_arms.GetHeldMask() != 0) verdict = kFailed;
            break;
        }
        case 9:
            if (cleared && verdict != kFailed) verdict = kPassed;
            break;
        default: break;
    }
}

// The chase lessons: the first is done once the chase runs with none of the objects to be knocked over
// left standing; any of them is done when the challenge's overlay reaches its target.
void CActionFighterManager::JudgeChaseLesson() {
    using namespace fighter_lesson;
    if (GetChapterRecordValue() == 1) {
        const CActionChase* chase = GetChaseAction();
        const uint8_t running = chase != nullptr ? chase->stateByte & (kChaseStateRunning | kChaseStateEnding) : 0;
        if (running == kChaseStateRunning) {
            bool standing = false;
            CActArmsDispose* arms = GetArmsDispose();
            for (uint32_t i = 0; arms != nullptr && i < arms->GetObjectCount() && !standing; ++i) {
                const reactive_object* o = arms->GetObject(i);
                standing = o != nullptr && (o->params.flags & kKindFlagChaseTarget) != 0 &&
                           o->params.kind != kChaseLessonIgnoredKind;
            }
            if (!standing) CScenarioState::SetNamedFlag(kChaseLessonDoneFlag, 1);
        }
    }
    if (IsUltimateTimeUp() != 0) CScenarioState::SetNamedFlag(kChaseLessonDoneFlag, 1);
}

// A fighter that leaves the battle of the knock-down lesson without being knocked down fails it.
void CActionFighterManager::JudgeLessonLeave(const Fighter* leaving) {
    if (!(managerFlags & kManagerLesson) || GetChapterRecordKind() != 2 || GetChapterRecordValue() != 9) return;
    if (leaving != nullptr && !fighter_lesson::IsKnockedDown(*leaving)) g_BattleResult.lessonVerdict = fighter_lesson::kFailed;
}
