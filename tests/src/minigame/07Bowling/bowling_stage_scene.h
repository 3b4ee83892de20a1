// A bowling alley's stage for tests: a stage action (so bodies get their geometry), a mesh look-up by id and
// an entity registry, for the scope.
#pragma once

#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace zelk_test {

struct BowlingStageScene {
    BowlingStageScene() {
        g_pActionManager = &actions;
        stage = new CActionStage(7, 12, 4, kActionNoParent);
    }
    ~BowlingStageScene() {
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager actions;
    parts_test::PartsWorld world;
    CActionStage* stage = nullptr;
};

}  // namespace zelk_test
