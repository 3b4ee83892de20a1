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
};
