// The action manager a table object's entity needs for its geometry (the shown and shadow flags live there).
// Placed as a fixture's first member, it is there before the cards are made and after they are gone.
#pragma once

#include "src/action/action_manager.h"

namespace bakara_test {

struct ActionManagerScope {
    ActionManagerScope() { g_pActionManager = &manager; }
    ~ActionManagerScope() {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    ActionManagerScope(const ActionManagerScope&) = delete;
    ActionManagerScope& operator=(const ActionManagerScope&) = delete;
    CActionManager manager;
};

}  // namespace bakara_test
