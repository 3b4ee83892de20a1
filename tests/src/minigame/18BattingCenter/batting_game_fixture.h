// The batting game's test fixture: a game made through its action over a cage stage, with its tables, its
// mission and (for the tests that watch them) the camera manager.
#pragma once

#include "src/minigame/18BattingCenter/mini18_batting_center.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/sixaxis_slot.h"
#include "port/button_assignment.h"
#include "src/input_device_manager.h"
#include "engine/base/library_context.h"
#include "src/file/resource_csv.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"
#include "src/hud/press_notice.h"
#include "src/msg/ccc.h"
#include "tests/support/bare_conversation.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "engine/gs/packet.h"
#include "engine/gs/target_packets.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/ptc_test_bodies.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/minigame/18BattingCenter/batting_film_screen.h"
#include "src/minigame/18BattingCenter/batting_frame.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/shadow_map.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/light_manager/light_manager.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/model/model_instance.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/batting_tec.h"
#include "tests/support/item_table_texts.h"

using batting_test::SharedTec;
using batting_test::TecTable;

namespace {

constexpr int32_t kCourseFlags[] = {550, 551, 552, 553, 1342, 1049, 1365, 1366, 1392, 582, 614, 554, 14,
                                    1343, 1344, 1393, 1394};

class FinishRecorder final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        lastSuccess = success;
    }
    int finishes = 0;
    bool lastSuccess = false;
};

uint32_t ReadWord(CSaveData* save, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, save->Record() + offset, 4);
    return v;
}

class BattingGameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        savedGlobals = g_Batting;
        g_Batting = MGBattingGlobals{};
        g_Batting.machine.origin[2] = 18.44f;
        g_Batting.machine.origin[1] = 1.0f;
        savedFade = g_ScreenFade;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        g_pActionManager = &manager;
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(20, "BAT");
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        g_Random15State = 1;
    }
    void TearDown() override {
        action.reset();
        // The manager owns what the game made in it (the item-get window, which frees itself only in the
        // manager's own update the tests do not run; the cameras of the tests that watch them).
        manager.DestroyAll();
        cameras = nullptr;
        tables.clear();
        EXPECT_EQ(teResourceCSV::LiveCount(), 0);
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
        items.reset();
        g_pActionManager = nullptr;
        CurrentMissionStandIn = savedMission;
        g_ScreenFade = savedFade;
        g_Batting = savedGlobals;
    }
    void Tables(const TecTable& battingItem) {
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/pitch.tec", TecTable{{"CAUS", "TYPE"}, {{"EASY", "FAST"}}}));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/type.tec",
                                                     TecTable{{"TYPE", "SPE0", "FORX", "FORY"}, {{"SLOW", "80", "0", "0"}, {"FAST", "130", "0.2", "-0.3"}}}));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/batting_item.tec", battingItem));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/billboard_item.tec", TecTable{{"ITEM"}, {}}));
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/pinup.tec", TecTable{{"IMAG", "ITEM"}, {}}));
    }
    void Begin(int32_t storyFlag = -1) {
        if (storyFlag >= 0) CScenarioState::SetNamedFlag(storyFlag, 1);
        action = std::make_unique<CActionMini18BattingCenter>(kBattingCenterActionId, 9, 2, -1);
    }
    MGBattingGame& Game() { return action->game; }
    // One frame of the action; the fade runs as the screen would run it.
    // The item-get window's layout comes up as soon as the window is there.
    void Frame() {
        if (auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId))) window->m_layoutReady = true;
        action->PostUpdate();
        if (cameras != nullptr) cameras->Update();
        ScreenFadeUpdate();
    }
    // The player pages through the result list and the prize windows.
    bool EndScreens() {
        return Game().state == 40 || Game().state == 43 || Game().state == 44;
    }
    // Decide in the swing window of the next pitched ball (a clean contact), or never.
    void SwingInTime(bool hit) {
        Game().decideSource = [this, hit] {
            if (EndScreens()) return true;
            const MGBattingBall* b = FindSwingBall(Game().balls);
            return hit && b != nullptr && SwingInContact(*b, 1.0f);
        };
    }
    int RunToEnd(int limit = 40000) {
        int frames = 0;
        while (mission.finishes == 0 && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    CActionManager manager;
    FinishRecorder mission;
    MGBattingGlobals savedGlobals;
    ScreenFadeState savedFade{};
    CMission* savedMission = nullptr;
    std::unique_ptr<zelk_test::ItemTableTexts> items;
    std::vector<std::unique_ptr<SharedTec>> tables;
    std::unique_ptr<CActionMini18BattingCenter> action;
    CActionCameraManager* cameras = nullptr;  // made by the tests that watch the cameras
};

}  // namespace
