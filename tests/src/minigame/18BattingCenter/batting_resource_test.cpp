#include "src/minigame/18BattingCenter/batting_resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/minigame/18BattingCenter/batting_tec.h"

using batting_test::SharedTec;
using batting_test::TecTable;

// On the batting stage the course's target layouts are created, and each is the marker its targets show by
// the same number; a released resource leaves no marker behind.
TEST(BattingResourceMarkers, TheTargetLayoutsOfTheStageAreTheTargetsMarkers) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    {
        CActionManager manager;
        g_pActionManager = &manager;
        auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
        stage->m_stageId = kBattingStageId;
        std::vector<std::unique_ptr<SharedTec>> held;
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            held.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(),
                                                       TecTable{{"ITEM"}, {}}));
        {
            MGBattingResource r;
            ASSERT_TRUE(r.Load(16u | 4u | 2u));  // the bingo card's nine and the Normal course's five
            for (int32_t i = 0; i < kBattingMarkerCount; ++i) {
                const bool made = i < 9 || i >= 12;
                EXPECT_EQ(r.markers[i] != nullptr, made) << i;
                EXPECT_EQ(r.markers[i], r.Layout(17 + i)) << i;
            }
            r.Release();
            for (int32_t i = 0; i < kBattingMarkerCount; ++i) EXPECT_EQ(r.markers[i], nullptr) << i;
        }
        manager.DestroyAll();  // the stage is the manager's: its going does not take its actions with it
        g_pActionManager = nullptr;
    }
    g_Batting = saved;
}
