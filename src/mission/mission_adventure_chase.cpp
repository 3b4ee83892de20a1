#include "src/mission/mission_adventure_chase.h"

#include "src/action/action_manager.h"
#include "src/onigokko/chase_event.h"

void CMissionMacroAdventureChase::RequestKindActions() {
    CMissionMacroAdventure::RequestKindActions();
    RequestAction(kChaseActionId, kNoActionId);
}

bool CMissionMacroAdventureChase::IsKindLoaded() {
    return CMissionMacroAdventure::IsKindLoaded() && sequence.StepLoad(GetChaseAction());
}

void CMissionMacroAdventureChase::OnStarted() {
    CMissionMacroAdventure::OnStarted();
    sequence.Begin(GetChaseAction());
}

bool CMissionMacroAdventureChase::CheckClearFlag() {
    sequence.StepRun(GetChaseAction());
    return CMissionMacroAdventure::CheckClearFlag();
}

void CMissionMacroAdventureChase::StopChase() {
    sequence.Stop(GetChaseAction());
    CMissionMacroAdventure::StopChase();
}
