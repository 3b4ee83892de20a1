// The phases of a cast: aim, cast scene, lure flight, bite, strike, fight and landing. Minimal for now: the
// cast is not played yet; a cast ends at once with nothing caught, through the result talk of a failed cast,
// so the visit runs on to the continue question.
#include "src/minigame/27Fishing/fishing_manager.h"

void CFishingManager::PhaseReady() {
    resultCode = 4;
    SetPhase(27);
}

void CFishingManager::PhaseWaitRod() {}
void CFishingManager::PhaseAim() {}
void CFishingManager::PhaseHideHud() {}
void CFishingManager::PhaseCastScene() {}
void CFishingManager::PhaseLureOut() {}
void CFishingManager::PhaseStrike() {}
void CFishingManager::PhaseFight() {}

void CFishingManager::PhaseLandScene() { SetPhase(24); }

void CFishingManager::PhaseMissed() {
    if (stepFlag == 0) {
        if (RequestFishingTalk(fishingTalkId, resultCode) == 0) return;
        stepFlag = 1;
        return;
    }
    if (FishingTalkRunning()) return;
    stepFlag = 0;
    castFinished = 1;
    SetPhase(28);
    step = &CFishingManager::StepAskContinue;
}
