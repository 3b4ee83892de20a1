// A bowling alley's stage for tests: a stage action with a loaded area (so bodies get their geometry), a mesh
// look-up by id and an entity registry, for the scope.
#pragma once

#include <memory>

#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace zelk_test {

// An area without blocks, for a stage action to hold as its current one.
inline std::unique_ptr<stage::CStageArea> EmptyStageArea() {
    stage::StageProfileEntry entry;
    entry.name = "ar12.txt";
    return std::make_unique<stage::CStageArea>(nullptr, "ST_HAZURO", entry, nullptr, nullptr, "STID_X");
}

struct BowlingStageScene {
    BowlingStageScene() {
        // The alley draws unlit: a light manager another test left behind must not bind its lights here.
        savedLights = g_pLightManager;
        g_pLightManager = nullptr;
        g_pActionManager = &actions;
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->streaming.currentArea = area.get();
    }
    ~BowlingStageScene() {
        stage->streaming.currentArea = nullptr;
        actions.DestroyAll();
        g_pActionManager = nullptr;
        g_pLightManager = savedLights;
    }
    CActLightManager* savedLights = nullptr;
    CActionManager actions;
    parts_test::PartsWorld world;
    std::unique_ptr<stage::CStageArea> area = EmptyStageArea();
    CActionStage* stage = nullptr;
};

}  // namespace zelk_test
