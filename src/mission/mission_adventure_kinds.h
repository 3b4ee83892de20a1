// The adventure kinds with an event of their own around the free-roaming core: the show pub (303), the
// survival tag game (304) and the ultimate challenge's chase adventure (306).
#pragma once

#include <cstdint>

#include "src/mission/mission_adventure.h"
#include "src/mission/mission_adventure_chase.h"

// The show-pub evening: the show-pub manager runs the show, on the show's own motion archive.
class CMissionMacroAdventureShowPub : public CMissionMacroAdventure {
public:
    static constexpr int32_t kShowPubMotionArchive = 23;
    using CMissionMacroAdventure::CMissionMacroAdventure;

    // Abandoning the evening only tells the show to end.
    void Retire() override;
    void PhaseHandler(int32_t phase) override;
    void Shutdown() override;
};

// The survival tag game: the player hides from hunters; the game ends with its own result screen or, when
// caught, its own game-over screen.
class CMissionMacroAdventureSurvive : public CMissionMacroAdventure {
public:
    using CMissionMacroAdventure::CMissionMacroAdventure;

    void Retire() override;
    void PhaseHandler(int32_t phase) override;
    bool IsKindReady() override;
    void RequestKindActions() override;
    void ReleaseKindActions() override;
    void RequestKindMotion() override;
    void ReleaseKindMotion() override;
    void RequestFieldActions() override;
    void ReleaseFieldActions() override;
    void OnKindEnd() override;
    bool CheckClearFlag() override;
    void CheckEndFlag() override;
    void StoreResumeData() override;

protected:
    void AwaitCaughtCover();   // 32
    void AwaitCaughtExit();    // 33
    void ShowTagResult();      // 44
    void AwaitTagResult();     // 45
    void LeaveTagGame();       // 46
};

// The ultimate challenge's chase adventure: the challenge's result screen and timer run beside the chase.
class CMissionMacroAdventureUltimate : public CMissionMacroAdventureChase {
public:
    using CMissionMacroAdventureChase::CMissionMacroAdventureChase;

    void Start() override;
    void PhaseHandler(int32_t phase) override;
    void OnStarted() override;
    void Shutdown() override;
    bool CheckClearFlag() override;
    void CheckEndFlag() override;

protected:
    // Named flag slot 5 is set and the chapter record names challenge group 3 (the heavy chase stages).
    static bool IsHeavyChallenge();
};
