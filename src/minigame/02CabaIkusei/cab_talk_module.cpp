/*
 * Looks up the name of a talk's bank motion and plays it as an unforced club gesture; a motion
 * without a name plays nothing.
 */
#include "src/minigame/02CabaIkusei/cab_talk_module.h"

#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/motion/motion_manager.h"

void CabTalkModule::PlayBankMotion(int32_t motion, uint8_t, uint8_t) {
    MotionManager* motions = MotionManager::Get();
    const char* name = motions != nullptr ? motions->GetBankEntry(motion) : nullptr;
    if (name == nullptr) return;
    PlayCabaretGesture(GetCabaretManager(), human, name, false);
}
