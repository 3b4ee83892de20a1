// The ultimate challenge's result screen and timer (action 96). Minimal for now (story screens): the
// screen keeps the display state its mission asks for; the end-of-game and shown queries answer what the
// screen's owner (or a test) stores.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kUltimateResultActionId = 96;

class CActionUltimateResult final : public CActionBase {
public:
    using CActionBase::CActionBase;

    void StartTimer() { m_timerRunning = true; }
    void StopTimer() { m_timerRunning = false; }
    bool IsTimerRunning() const { return m_timerRunning; }
    // The screen reports the end of the game (the time ran out).
    bool IsTimeUp() const { return m_timeUp; }
    void ShowSuccess() { m_successRequested = true; }
    void ShowFailure() { m_failureRequested = true; }
    bool IsSuccessShown() const { return m_successShown; }
    bool IsFailureShown() const { return m_failureShown; }
    // Flags the finish and plays the time-up animation.
    void PlayFinish() { m_finishPlayed = true; }

    bool m_timerRunning = false;
    bool m_timeUp = false;
    bool m_successRequested = false;
    bool m_failureRequested = false;
    bool m_successShown = false;
    bool m_failureShown = false;
    bool m_finishPlayed = false;
};
