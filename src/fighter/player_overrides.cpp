// The player's answers to state-machine questions that differ from every other fighter's: its guard
// motions with the parry skill, the neutral mode a scene start asks for, and the scripted state's step.
#include "src/effect/human_talk_emotion.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/player.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/motion/talk_module.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace player_overrides {

constexpr int32_t kParrySkill = 17;
// The parry guard's start, loop and end motion keys (phases 0, 1 and 2).
constexpr int32_t kParryGuardKeys[3] = {152, 151, 150};
constexpr int32_t kParryCounterMotion = 6280;  // phase 6
constexpr int32_t kGuardState = 19;
constexpr int32_t kIdleKey = 220;
// What the scripted state leaves in the hands during a mission battle.
constexpr int32_t kKeptParamKind = 15;

}  // namespace player_overrides
}  // namespace

int32_t Player::GetGuardMotion(int32_t type) {
    using namespace player_overrides;
    if (HasSkill(kParrySkill) && !(state == kGuardState && phase == 1)) {
        if (type >= 0 && type <= 2) {
            if (const int32_t m = CollectMovesetMotion(moveset, kParryGuardKeys[type]); m != 0) return m;
        } else if (type == 6) {
            return kParryCounterMotion;
        }
    }
    return Fighter::GetGuardMotion(type);
}

void Player::RequestNeutralMode4(int32_t on) {
    using namespace player_overrides;
    // A street fight's own talk keeps the player as he stands; any other scene puts him in the talk stance
    // once, in the fists' moveset and its idle motion.
    if (on && talkStanceByte == 0 && !IsStreetEncounterScenario()) {
        talkStanceByte = 1;
        moveset = GetMovesetForHeld(0);
        if (m_motion != nullptr) m_motion->CancelSubMotions();
        if (const int32_t idle = CollectMovesetMotion(moveset, kIdleKey); idle != 0) fightMotion.Play(idle);
        if (auto* talk = dynamic_cast<TalkModule*>(FindModuleByName(kTalkModuleName))) talk->SetResumeFlag();
        PlayTalkEmotion(5, 1, 0, 0);
        PlayTalkEmotion(1, 1, 0, 0);
    }
    Fighter::RequestNeutralMode4(on);
    if (on) {
        const int32_t idle = CollectMovesetMotion(moveset, kIdleKey);
        if (idle != 0 && fightMotion.motionId == idle) ReturnToNeutral(0);
    }
}

void Player::ScriptedUpdate() {
    using namespace player_overrides;
    Fighter::ScriptedUpdate();
    if (!IsMissionFlagBit30()) return;
    // A scripted motion in a battle carries nothing but the kept kind: the rest leaves the hands unseen.
    for (int32_t hand = 0; hand < 2; ++hand) {
        const reactive_object* object = m_arms.GetObjectInHand(hand);
        if (object == nullptr || object->kind == kKeptParamKind) continue;
        FlagHeldObjectsSkipped(1u << hand);
        DetachHeldObjects(1u << hand);
    }
}
