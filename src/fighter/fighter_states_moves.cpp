// The scripted-motion state (24): the motion module and the fighter's controller drive the fighter.
#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"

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
