// The adventure mission: the free-roaming mode. It brings the district up after another mission, keeps it
// running until the story flags it as cleared or lost, and takes it down again; a defeat offers its own
// game-over screen and a retry that rebuilds the start from the last resume point.
#pragma once

#include <cstdint>

#include "src/mission/mission_imp_base.h"

class CMissionMacroAdventure : public CMissionImpBase {
public:
    static constexpr int32_t kStartingPhase = 1;
    static constexpr int32_t kStoppingPhase = 24;
    static constexpr int32_t kRunningPhase = 20;

    explicit CMissionMacroAdventure(const SMissionDesc* desc) : CMissionImpBase(desc) {}

    void Start() override;
    void Notify(int32_t state) override;
    void PhaseHandler(int32_t phase) override;

    // ---- the kind operations (the kinds built on the adventure change some of them)
    virtual bool IsKindReady() { return true; }
    virtual void RequestKindActions() {}
    virtual void ReleaseKindActions() {}
    virtual void StoreResumeData();
    virtual bool CheckClearFlag();
    virtual void CheckEndFlag();
    virtual bool IsQuickStart() { return false; }
    virtual void RequestKindMotion() {}
    virtual void ReleaseKindMotion() {}
    virtual void StopKindEvent() {}
    virtual void OnStarted() {}
    virtual void Shutdown();
    virtual void RequestFieldActions();
    virtual void ReleaseFieldActions();
    virtual void OnStageRequested() {}
    virtual void OnShutdown() {}
    virtual bool IsKindLoaded() { return true; }
    virtual int32_t GetBgmScenarioId();
    virtual void OnKindEnd() {}
    virtual void OnPlayerPlaced() {}
    virtual void StartChase() {}
    virtual void StopChase() {}
    virtual void OnControlGiven() {}
    virtual void OnOpeningDone() {}
    virtual void OnTransitionEnd() {}

    int32_t m_resumeScenarioId = -1;
    int32_t m_noContinue = 0;
    int32_t m_openingMode = -1;
    int32_t m_openingHeatAction = -1;
    int32_t m_restartWord = 0;
    int32_t m_startedFromLoad = 0;
    int32_t m_openingUncovered = 0;
    int32_t m_menusOpened = 0;

protected:
    // The start without its push of the mission stack: the cover fade, the HUD, the retained field actions.
    void StartField();
    // Steps of the starting state.
    void Settings();
    void TakeOverStage();
    void StageRequested();
    void Characters();
    void PlacePlayer();
    void Music();
    void GiveControl();
    void EndTransition();
    // The end of the transition once its waits hold: the HUD shows again, the hideout and keep-position
    // words clear, and the mission starts running (straight away after a retry). With takeStoredReturn a side
    // story's last scenario also hands the story back to the scenario it was left at; a chase never does.
    void CompleteTransition(bool takeStoredReturn);
    static void CloseStartCaption();
    // Requests a motion archive when it is not loaded / releases it when it is.
    void RequestMotionIfAbsent(int32_t archive);
    void ReleaseMotionIfLoaded(int32_t archive);
    void EnterRunning();
    void StopStage();
    // Defeat, game over, retry.
    void CoverForDefeat();
    void AwaitDefeatCover();
    void GameOverScreen();
    void AwaitGameOverExitToTitle();
    void Retry();
    void RestartAfterRetry();
    void LoadFromContinue();

    bool IsEscapeOrPursuit() const;
    bool IsAdventureAttribute() const;
    bool TestChange(uint32_t mask) const;
    // Scenario parameter 35 is 1 (the mission reloads in place) and the world is kept.
    bool IsPlainReload() const;
    // Whether the switch record's outgoing and incoming descriptors name different stages.
    bool StageChanges() const;
    // The current scenario has a rule of the kind whose first value is neither 0 nor -1.
    static bool HasRule(int32_t kind);
    static int32_t ParamInt(int32_t kind);
};
