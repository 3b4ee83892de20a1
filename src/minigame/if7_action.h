// The side-activity battle action (id 209): owns a battle framing camera; the cameras ask it whether its
// fight is over and its mission drives its stages. Minimal for now (minigame framework): the battle has no
// code; it keeps the stages its mission reached, and its ready and finished words are what the caller that
// drives it stored.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kIF7ActionId = 209;

class CActionIF7 final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero once the fight is decided.
    int32_t IsFightOver() const { return m_fightOver != 0 ? 1 : 0; }

    // The health the protagonist fights the side game with.
    static constexpr int32_t kFighterHealth = 1400;
    static int32_t GetFighterHealth() { return kFighterHealth; }
    void PlayEffects() { m_effects = true; }
    void StopEffects() { m_effects = false; }
    void Prepare() { m_prepared = true; }
    void UpdateIntro() { ++m_introUpdates; }
    void SetupCamera() { m_cameraSet = true; }
    void SetRunning() { m_running = true; }
    bool IsReady() const { return m_ready; }
    void Start() { m_started = true; }
    bool IsStarted() const { return m_started; }
    bool IsFinished() const { return m_finished; }
    void BeginPlay() { m_playing = true; }
    void ShowWin() { m_outcome = 1; }
    void ShowLose() { m_outcome = 0; }

    int32_t m_fightOver = 0;
    bool m_effects = false;
    bool m_prepared = false;
    int32_t m_introUpdates = 0;
    bool m_cameraSet = false;
    bool m_running = false;
    bool m_ready = true;
    bool m_started = false;
    bool m_finished = false;
    bool m_playing = false;
    int32_t m_outcome = -1;
};
