// The game-over screen (action 69). Minimal for now: the story screens (subsystem 33) are not built; the
// screen answers whether it is showing from the flag its owner (or a test) sets.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kGameOverActionId = 69;

class CActionGameOver final : public CActionBase {
public:
    using CActionBase::CActionBase;
    bool IsShowing() const { return m_showing; }
    bool m_showing = false;
    // The exit of the screen. Minimal for now (story screens): BeginExit marks it begun; the end of the exit
    // animation is what the screen's owner (or a test) stores.
    void BeginExit() { m_exitBegun = true; }
    bool IsExitEnded() const { return m_exitEnded; }
    bool m_exitBegun = false;
    bool m_exitEnded = false;
};
