// The arena's sound-effect sequence (action id 136) and its caption (action id 205). Minimal for now:
// neither plays nor draws anything; the sequence counts its steps and the caption its refreshes.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kColosseumSEActionId = 136;
constexpr int32_t kTougijyoCaptionActionId = 205;

class CActionColosseumSE final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Advances the sound sequence one step.
    void Step() { ++m_steps; }
    int32_t m_steps = 0;
};

class CActionTougijyoCaption final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Refreshes the caption from the arena's scenario flags.
    void Refresh() { ++m_refreshes; }
    int32_t m_refreshes = 0;
};

// The extra arena fight's manager (action 311). Minimal for now (arena): it keeps what its mission tells it.
constexpr int32_t kColosseumExtraActionId = 311;
class CActionColosseumExtra final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void OnFightRunning() { m_running = true; }
    void OnFightWon() { m_won = true; }
    void ShowResult() { m_resultShown = true; }
    bool m_running = false;
    bool m_won = false;
    bool m_resultShown = false;
};
