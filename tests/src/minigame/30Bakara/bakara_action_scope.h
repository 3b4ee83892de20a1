// The action manager and the stage a table object's entity needs for its geometry (the shown and shadow
// flags live there). Placed as a fixture's first member, they are there before the cards are made and after
// they are gone.
#pragma once

#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"

namespace bakara_test {

struct ActionManagerScope {
    ActionManagerScope() {
        g_pActionManager = &manager;
        new CActionStage(7, 12, 4, kActionNoParent);
    }
    ~ActionManagerScope() {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    ActionManagerScope(const ActionManagerScope&) = delete;
    ActionManagerScope& operator=(const ActionManagerScope&) = delete;
    CActionManager manager;
};

}  // namespace bakara_test
