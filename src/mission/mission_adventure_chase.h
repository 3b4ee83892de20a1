// The chase mission: an adventure mission whose kind creates the chase-event action, loads and sets up the
// chase while the mission starts, begins the chase when control is given and ends it when the mission ends.
#pragma once

#include "src/chase/chase_mission_sequence.h"
#include "src/mission/mission_adventure.h"

class CMissionMacroAdventureChase : public CMissionMacroAdventure {
public:
    explicit CMissionMacroAdventureChase(const SMissionDesc* desc) : CMissionMacroAdventure(desc) {}

    void RequestKindActions() override;
    bool IsKindLoaded() override;
    void OnStarted() override;
    bool CheckClearFlag() override;
    void StopChase() override;

    CChaseMissionSequence sequence;
};
