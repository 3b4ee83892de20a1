// The phase-driven mission base: a mission as a small state machine of numbered phases 0-63, each with its
// own handler; a request takes effect at the start of the next per-frame call. Phase 0 is idle (the only
// phase the manager waits for), 25-31 the shared continue-and-game-over sequence, 34 the kinds' retry entry.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "src/mission/mission.h"

class CActionBase;

class CMissionImpBase : public CMission {
public:
    static constexpr int32_t kPhaseCount = 64;

    explicit CMissionImpBase(const SMissionDesc* desc);

    bool IsReadyToLeave() override { return m_phase == 0; }
    bool IsReadyToEnter() override { return m_phase == 0; }
    void Update() override { StepPhase(); }
    void TickState1() override { StepPhase(); }
    void TickState2() override { StepPhase(); }
    // Phase-driven kinds raise the hand-over flag themselves in their stopping phase.
    void EnterSubMission() override {}

    // The handler of a phase (empty but for the continue-and-game-over sequence).
    virtual void PhaseHandler(int32_t phase);
    // Runs the handler of the phase when it is 0-63.
    void RunPhase(int32_t phase);
    void RequestPhase(int32_t phase) { m_requestedPhase = phase; }
    // The chosen play level offers no continue after a defeat.
    bool IsNoContinue() const;

    int32_t m_phase = -1;
    int32_t m_requestedPhase = -1;
    int32_t m_retrying = 0;
    int32_t m_scenarioId = -1;

protected:
    // Whether the player took the continue screen's easy retry (read before the screen is released).
    static bool TookEasyRetry();
    // Counts a retry in the game data's statistics (each up to 9,999): the continue when `counted`; with the
    // easy retry also the difficulty change, after which the game runs on the easy difficulty.
    static void CountRetry(bool counted, bool lowered);
    // The gauge manager's three gauges show their current values at once (after the game data was restored).
    static void SnapGauges();
    // The play level lowered for a retry holds for that mission only: the chosen level comes back.
    static void RestoreChosenPlayLevel();
    // Lifts the conversation's exclusive-talk lock, so that talks with any partner are allowed again.
    static void ClearTalkLock();
    // Makes a screen of the mission's own (a result screen, a question) under the mission action. It is not
    // counted in the mission's action records: such a screen ends itself, and a record would outlive it.
    static CActionBase* CreateUnderMission(int32_t id);
    // Hands the motion archives back through the mission's command (nothing without one).
    void ReleaseMotionArchives(std::initializer_list<int32_t> archives);

    // The phases a kind begins its starting, stopping and running states with (the idle state begins
    // phase 0); a kind maps the manager's notification through them.
    void MapNotify(int32_t state, int32_t starting, int32_t stopping, int32_t running);

private:
    void StepPhase();
    void OfferContinue();
    void AwaitContinueAnswer();
    void ShowGameOver();
    void AwaitGameOverShown();
    void AwaitGameOverExit();
    void ReturnToTitle();
    void ContinueFromLoadedGame();
};
