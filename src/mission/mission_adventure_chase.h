// The chase mission: an adventure mission whose kind creates the chase-event action, loads and sets up the
// chase while the mission starts, begins the chase when control is given and ends it when the mission ends.
// The escape (301), the pursuit (302) and the ultimate challenge's adventure (306) are chase missions.
#pragma once

#include <cstdint>

#include "src/chase/chase_mission_sequence.h"
#include "src/mission/mission_adventure.h"

class CActionChase;

// Frames the end of the transition waits after the opening, and the count it then runs down.
constexpr int32_t kChaseOpeningHoldFrames = 240;
constexpr int32_t kChaseEndCountdown = 8;
// The motion archive of the chase moves (the survival tag game runs on it too).
constexpr int32_t kChaseMotionArchive = 7;

class CMissionMacroAdventureChase : public CMissionMacroAdventure {
public:
    explicit CMissionMacroAdventureChase(const SMissionDesc* desc) : CMissionMacroAdventure(desc) {}

    void Retire() override;
    void PhaseHandler(int32_t phase) override;
    bool IsKindLoaded() override;
    bool CheckClearFlag() override;
    void RequestKindMotion() override;
    void ReleaseKindMotion() override;
    void StopKindEvent() override;
    void StartChase() override;
    void StopChase() override;
    void OnPlayerPlaced() override;
    void OnOpeningDone() override;
    void Shutdown() override;

    CChaseMissionSequence sequence;
    int32_t chaseStartDelay = 0;
    int32_t endCountdown = 0;
    uint32_t openingDoneFrame = 0;

protected:
    bool IsEscape() const { return m_desc.type == 301; }
    void TakeOverChaseStage();  // 4
    void AwaitChaseReady();     // 5
    void ChaseMusic();          // 12
    void ChaseGiveControl();    // 13
    void ChaseEndTransition();  // 14
};

// The adventure of an escape.
class CMissionMacroAdventureEscape : public CMissionMacroAdventureChase {
public:
    using CMissionMacroAdventureChase::CMissionMacroAdventureChase;
};

// The adventure of a pursuit.
class CMissionMacroAdventurePursuit : public CMissionMacroAdventureChase {
public:
    using CMissionMacroAdventureChase::CMissionMacroAdventureChase;
};
