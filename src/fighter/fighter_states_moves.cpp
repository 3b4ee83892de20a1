// The scripted-motion state (24): the motion module and the fighter's controller drive the fighter.
#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/motion/talk_module.h"
#include "src/wanderer/ai_chip.h"

MotionModule* Fighter::GetMotionModule() {
    return dynamic_cast<MotionModule*>(FindModuleByName(kHumanMotionModuleName));
}

void Fighter::ScriptedThink() {}
void Fighter::ScriptedEnter() {}

void Fighter::ScriptedUpdate() {
    if (MotionModule* module = GetMotionModule()) module->Update();
}

void Fighter::ScriptedLateUpdate() {
    if (translator* controller = GetTranslator()) controller->Step();
}

// The talk chip is what plays a human's gestures while it takes part in a talk: its update steps the talk's
// gesture queue, and the motion module plays what the queue pushed. The scripted state runs both already;
// in every other state the fighter (the player among the talk's people) runs them here.
void Fighter::StepTalkChip() {
    if (state == kStateScripted) return;
    const AIChip* root = GetRootAIChip(this);
    if (root == nullptr || root->m_kind != AdvTalkModule::kTalkChipKind) return;
    if (translator* controller = GetTranslator()) controller->Step();
    if (MotionModule* module = GetMotionModule()) module->Update();
}

void Fighter::RequestScriptedMotion(int32_t duration, int32_t motion) {
    stateFlags &= ~kStateFlagDeferred23;
    RequestReenter();
    requestedState = kStateScripted;
    phaseB = uint8_t(duration < 0 ? 0 : duration > 255 ? 255 : duration);
    if (motion <= 0) return;
    // A motion already playing is left to run on.
    const bool playing = m_motion != nullptr ? m_motion->GetMotionId() == motion : bodyMotion.code == motion;
    if (playing) return;
    if (MotionModule* module = GetMotionModule())
        module->PushMotion(motion, 0);
    else
        PlayBodyMotion(motion);
}
