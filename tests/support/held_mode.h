// A game mode held through the action manager's own frame, the way a screen that pushes one holds it: for the
// tests that check which actions step under a mode and which hold still.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "src/action/action_manager.h"

namespace zelk_test {

// The mode request that gives back the mode held before the last push.
constexpr uint32_t kModePopRequest = 0x7FFFFFFDu;

// Pushes `mode` and runs the frame that takes it up.
inline void HoldMode(CActionManager& manager, uint32_t mode) {
    manager.PushModeRequest(mode);
    manager.RunFrame();
    ASSERT_EQ(manager.m_gameMode, mode);
}

// Gives the held mode back and runs the frame that returns to the mode before it.
inline void ReleaseMode(CActionManager& manager) {
    manager.PushModeRequest(kModePopRequest);
    manager.RunFrame();
}

}  // namespace zelk_test
