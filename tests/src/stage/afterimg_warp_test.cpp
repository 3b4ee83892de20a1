// The stage warp action: its five-update sequence, its creation by the message instruction, and where it
// puts the player and its camera.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/angle.h"
#include "engine/collision/collision_world.h"
#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/fighter_records.h"
#include "src/human_draw.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_requests.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_state.h"
#include "src/stage/stage_warp.h"
#include "port/display_info_request.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/scenario_data_install.h"

namespace {

class StageWarp : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        GetTalkState() = TalkState{};
        GetTalkState().currentTalkId = 1;
        TalkPartnerStandIn = &partner;
        slots.SetPlayer(&player);
        g_pScenarioManager = &scenarios;
        ActiveMissionRequestsStandIn().clear();
    }
    void TearDown() override {
        for (uint32_t s : sets) ct::remove(s);
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        TalkPartnerStandIn = nullptr;
        g_pScenarioManager = nullptr;
        MissionAttributeStandIn = 0;
        GetTalkState() = TalkState{};
        slots.Reset();
    }
    static std::array<uint8_t, 16> Instruction(uint16_t scenario, uint8_t stopPlayer) {
        std::array<uint8_t, 16> i{};
        i[1] = 5;
        i[3] = stopPlayer;
        i[10] = uint8_t(scenario & 0xFF);
        i[11] = uint8_t(scenario >> 8);
        return i;
    }
    CActionStageWarpEx* Warp() { return dynamic_cast<CActionStageWarpEx*>(GetActionById(kStageWarpActionId)); }
    int32_t Pushed(int32_t value) const {
        int32_t n = 0;
        for (int32_t i = 0; i < manager->m_speedRequestCount; ++i) n += manager->m_speedRequests[i] == value ? 1 : 0;
        return n;
    }
    // A rectangle from four corners (a, b, c, d with a-d and b-c opposite), faced both ways.
    void AddRectangle(const std::vector<std::array<float, 3>>& v) {
        std::vector<uint8_t> block = zelk_test::write_kctd(
            zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}, {2, 1, 0}, {3, 1, 2}}, {}));
        blocks.push_back(block);
        const uint32_t set = ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
        ASSERT_NE(set, ct::kInvalidHandle);
        sets.push_back(set);
    }
    // The message script's instruction 5, as the talk's event dispatcher hands it on.
    static void DispatchWarp(const std::array<uint8_t, 16>& i) {
        SMsgInstr event{};
        static_assert(sizeof event == 16);
        std::memcpy(&event, i.data(), sizeof event);
        DispatchTalkEvent(&event);
    }
    // Runs the warp, made by instruction 5, to the end of its placement step (three updates).
    CStageWarpExCamera* RunToPlacement(uint8_t stopPlayer = 0) {
        DispatchWarp(Instruction(77, stopPlayer));
        CActionStageWarpEx* w = Warp();
        EXPECT_NE(w, nullptr);
        if (w == nullptr) return nullptr;
        for (int k = 0; k < 3; ++k) w->Update();
        return dynamic_cast<CStageWarpExCamera*>(cameras->FindCamera(w->m_cameraId));
    }

    CActionManager* manager = nullptr;
    CActionCameraManager* cameras = nullptr;
    Entity partner;
    Fighter player;
    zelk_test::TestFighterSlots slots;
    CScenarioManager scenarios;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint32_t> sets;
};

TEST_F(StageWarp, RunsFiveUpdatesThenIsGoneWithTheScenarioStarted) {
    GetTalkState().endFlags[0] = 1;
    TalkCameraState talkCamera{1};
    GetTalkState().camera = &talkCamera;
    const auto i = Instruction(321, 1);
    ASSERT_EQ(CActionStageWarpEx::RunInstruction(i.data()), 1);
    CActionStageWarpEx* w = Warp();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetPriority(), 10);
    EXPECT_EQ(w->m_talkId, 1);
    EXPECT_EQ(manager->m_hudHideCount, 1);
    EXPECT_EQ(GetTalkState().blockCount, 1);
    EXPECT_EQ(Pushed(0), 1);
    ASSERT_NE(w->m_cameraId, -1);
    auto* camera = dynamic_cast<CStageWarpExCamera*>(cameras->FindCamera(w->m_cameraId));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetKind(), kStageWarpCameraKind);

    // Updates 1-4 keep the action; the speed is popped in the fourth; the fifth finishes and destroys it.
    for (int u = 1; u <= 4; ++u) {
        w->Update();
        ASSERT_EQ(Warp(), w) << u;
        EXPECT_EQ(w->m_step, u);
        EXPECT_EQ(Pushed(kSpeedPop), u >= 4 ? 1 : 0) << u;
        EXPECT_EQ(player.IsEventIdle(), u >= 2) << u;  // held from the second update to the end
        EXPECT_TRUE(scenarios.m_startedScenarios.empty());
    }
    w->Update();
    EXPECT_EQ(Warp(), nullptr);
    EXPECT_EQ(scenarios.m_startedScenarios, std::vector<int32_t>{321});
    EXPECT_EQ(Pushed(kSpeedPop), 1);  // not popped a second time by the destructor
    EXPECT_EQ(manager->m_hudHideCount, 0);
    EXPECT_EQ(GetTalkState().blockCount, 0);
    EXPECT_EQ(GetTalkState().endFlags[1], 1);
    EXPECT_EQ(talkCamera.pending, 0);
    EXPECT_FLOAT_EQ(GetTalkState().coolDown, 1.0f);
    EXPECT_TRUE(ActiveMissionRequestsStandIn().empty());
}

// With the story tables loaded, the warp's last update starts its scenario: it becomes the manager's
// current scenario and its mission is asked for.
TEST_F(StageWarp, TheFinishedWarpStartsItsScenarioFromTheStoryTables) {
    zelk_test::ScenarioFileSpec spec;
    spec.groups = {zelk_test::SingleScenarioGroup(0, 0, 321, 140)};
    zelk_test::InstalledScenarioData tables(scenarios, spec);
    ASSERT_TRUE(tables.Converted());
    CMission mission;
    struct Current {
        explicit Current(CMission* m) { CurrentMissionStandIn = m; }
        ~Current() { CurrentMissionStandIn = nullptr; }
    } current(&mission);
    const auto i = Instruction(321, 0);
    ASSERT_EQ(CActionStageWarpEx::RunInstruction(i.data()), 1);
    CActionStageWarpEx* w = Warp();
    ASSERT_NE(w, nullptr);
    for (int u = 1; u <= 4; ++u) w->Update();
    EXPECT_EQ(scenarios.GetOverride(), -1) << "nothing is started before the last update";
    EXPECT_EQ(mission.m_param, 0);
    w->Update();
    EXPECT_EQ(Warp(), nullptr);
    EXPECT_EQ(scenarios.GetOverride(), 321);
    EXPECT_EQ(scenarios.GetCurrentScenario(), 321u);
    EXPECT_EQ(mission.m_param, 140);
}

TEST_F(StageWarp, InstructionRefusesNoScenarioAndIgnoresASecondWarp) {
    const auto none = Instruction(0xFFFF, 0);
    EXPECT_EQ(CActionStageWarpEx::RunInstruction(none.data()), 0);
    EXPECT_EQ(Warp(), nullptr);
    const auto first = Instruction(5, 0), second = Instruction(6, 1);
    EXPECT_EQ(CActionStageWarpEx::RunInstruction(first.data()), 1);
    CActionStageWarpEx* w = Warp();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CActionStageWarpEx::RunInstruction(second.data()), 1);
    EXPECT_EQ(Warp(), w);
    EXPECT_EQ(w->ScenarioId(), 5);
    EXPECT_FALSE(w->StopsPlayer());
    EXPECT_EQ(Pushed(0), 1);
}

TEST_F(StageWarp, DestroyedEarlyReleasesSpeedHudTalksAndCamera) {
    const auto i = Instruction(9, 0);
    ASSERT_EQ(CActionStageWarpEx::RunInstruction(i.data()), 1);
    CActionStageWarpEx* w = Warp();
    ASSERT_NE(w, nullptr);
    const int32_t cameraId = w->m_cameraId;
    w->Update();
    w->DestroyNow();
    EXPECT_EQ(Warp(), nullptr);
    EXPECT_EQ(Pushed(kSpeedPop), 1);
    EXPECT_EQ(manager->m_hudHideCount, 0);
    EXPECT_EQ(GetTalkState().blockCount, 0);
    EXPECT_TRUE(scenarios.m_startedScenarios.empty());
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(cameraId), nullptr);
}

TEST_F(StageWarp, MissionRequestTwelveOnlyForAKindOneScenarioUnderMissionBit31) {
    MissionAttributeStandIn = 0x80000000u;
    CStageWarpExCamera* camera = RunToPlacement();
    ASSERT_NE(camera, nullptr);
    Warp()->Update();
    Warp()->Update();
    // The stand-in scenario manager knows no scenario of kind 1.
    EXPECT_TRUE(ActiveMissionRequestsStandIn().empty());
}

// A player set up and running: stick forward and the run button held every frame.
class StageWarpRunner : public Fighter {
public:
    StageWarpRunner() : Fighter(fighter_test::Record(kRolePlayer)) {
        OnSetup();
        if (m_humanDraw != nullptr) m_humanDraw->m_state = CHumanDraw::kReady;  // its model has loaded
        stateFlags &= ~kStateFlagNew;
        UpdateStateChange();
    }
    void Frame() {
        inputRecord = FighterInputRecord{};
        inputRecord.stickMagnitude = 1.0f;
        inputRecord.held = kCmdBitRun;
        fighter_test::Frame(*this);
    }
};

TEST_F(StageWarp, TheStopFlagStandsTheRunningPlayerInPlaceUntilTheWarpEnds) {
    struct Case {
        uint8_t stopPlayer;
        int32_t stateDuringWarp;
    };
    constexpr Case kCases[] = {{1, kStateWait}, {0, kStateRun}};
    for (const Case& c : kCases) {
        StageWarpRunner runner;
        slots.SetPlayer(&runner);
        for (int frame = 0; frame < 5 && runner.GetState() != kStateRun; ++frame) runner.Frame();
        ASSERT_EQ(runner.GetState(), kStateRun);
        const auto i = Instruction(77, c.stopPlayer);
        ASSERT_EQ(CActionStageWarpEx::RunInstruction(i.data()), 1);
        CActionStageWarpEx* w = Warp();
        ASSERT_NE(w, nullptr);
        // The stick stays held through the warp: a stopped player stands in his wait state and runs nowhere.
        for (int u = 1; u <= 4; ++u) {
            w->Update();
            runner.Frame();
        }
        EXPECT_EQ(runner.GetState(), c.stateDuringWarp) << int(c.stopPlayer);
        EXPECT_EQ(runner.IsEventIdle(), c.stopPlayer != 0);
        // The warp's end hands him back: from neutral the held stick runs again.
        w->Update();
        EXPECT_EQ(Warp(), nullptr);
        EXPECT_FALSE(runner.IsEventIdle());
        for (int frame = 0; frame < 5 && runner.GetState() != kStateRun; ++frame) runner.Frame();
        EXPECT_EQ(runner.GetState(), kStateRun) << int(c.stopPlayer);
        slots.SetPlayer(&player);
    }
}

TEST_F(StageWarp, WithoutGroundThePlayerStaysAtTheSpotInFrontOfThePartner) {
    partner.SetPositionRaw(EntityVec4{10, 5, -4, 0});
    partner.SetAngle(0x4000);  // facing +x
    CStageWarpExCamera* camera = RunToPlacement(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(player.IsEventIdle());  // the stop flag is clear
    EntityVec4 p{};
    player.GetPosition(&p);
    EXPECT_NEAR(p.x, 10.3f, 1e-4f);
    EXPECT_NEAR(p.y, 5.3f, 1e-4f);  // not 100 below
    EXPECT_NEAR(p.z, -4.0f, 1e-4f);
    EXPECT_EQ(player.GetAngle() & 0xFFFF, 0xC000);
    EXPECT_NEAR(camera->m_storedTarget[1], 6.0f, 1e-5f);
}

TEST_F(StageWarp, GroundUnderTheSpotTakesThePlayer) {
    AddRectangle({{-5, 0, -5}, {-5, 0, 5}, {5, 0, -5}, {5, 0, 5}});
    partner.SetPositionRaw(EntityVec4{0, 2, 0, 0});
    partner.SetAngle(0);
    ASSERT_NE(RunToPlacement(), nullptr);
    EntityVec4 p{};
    player.GetPosition(&p);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.3f, 1e-4f);
}

TEST_F(StageWarp, CameraTurnsAwayFromThePreviousViewUnlessAWallIsInTheWay) {
    struct Case {
        const char* what;
        float previousEyeX;  // the previous camera's eye relative to its look-at point, along x
        bool wall;
        int32_t turn;  // 0: straight ahead
    };
    const Case cases[] = {
        {"previous view from -x", -1.0f, false, -0x1000},
        {"previous view from +x", 1.0f, false, 0x1000},
        {"dot product 0", 0.0f, false, 0x1000},
        {"wall", 1.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A wall across x = 0.5 stands between the straight-ahead spot (x 0) and the turned one (x 1.15).
        if (c.wall) AddRectangle({{0.5f, 0, 0}, {0.5f, 4, 0}, {0.5f, 0, 5}, {0.5f, 4, 5}});
        CCameraBase* current = cameras->GetCurrentCamera();
        ASSERT_NE(current, nullptr);
        const float eye[4] = {c.previousEyeX, 0.0f, c.previousEyeX == 0.0f ? 1.0f : 0.0f, 0.0f};
        const float target[4] = {0, 0, 0, 0};
        std::memcpy(current->m_eye, eye, sizeof(eye));
        std::memcpy(current->m_target, target, sizeof(target));
        partner.SetPositionRaw(EntityVec4{0, 0, 0, 0});
        partner.SetAngle(0);  // facing +z; the quarter-turned forward is +x
        CStageWarpExCamera* camera = RunToPlacement();
        ASSERT_NE(camera, nullptr);
        const float s = vqd::angle16_sin(c.turn), co = vqd::angle16_cos(c.turn);
        EXPECT_NEAR(camera->m_storedEye[0], 3.0f * s, 1e-4f);
        EXPECT_NEAR(camera->m_storedEye[1], 1.9f, 1e-4f);
        EXPECT_NEAR(camera->m_storedEye[2], 3.0f * co, 1e-4f);
        EXPECT_NEAR(camera->m_storedTarget[1], 1.0f, 1e-5f);
        // From its next update on the camera shows the two from there.
        camera->Update();
        EXPECT_NEAR(camera->m_eye[2], camera->m_storedEye[2], 1e-6f);
        Warp()->DestroyNow();
        manager->m_speedRequestCount = 0;
    }
}

// The warp camera's picture takes the display's aspect ratio, 16:9 while no display size is known.
TEST_F(StageWarp, CameraProjectionTakesTheDisplaysAspect) {
    struct Case {
        const char* what;
        float displayAspect;  // as the display handler recorded it; 0 before any display size
        float want;
    };
    const Case cases[] = {
        {"no display size yet", 0.0f, 1.7777778f},
        {"16:9", 1920.0f / 1080.0f, 1920.0f / 1080.0f},
        {"5:4", 1280.0f / 1024.0f, 1.25f},
        {"21:9", 2560.0f / 1080.0f, 2560.0f / 1080.0f},
    };
    vqd::render_context context;
    vqd::render_context* previousContext = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(&context);
    const float savedAspect = Brix::display_aspect;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Brix::display_aspect = c.displayAspect;
        CStageWarpExCamera* camera = RunToPlacement();
        ASSERT_NE(camera, nullptr);
        camera->Update();
        const float* p = camera->m_projection;
        ASSERT_NE(p[0], 0.0f);
        // x is scaled by the focal factor over the aspect, y by the focal factor itself.
        EXPECT_NEAR(p[5] / p[0], c.want, 1e-4f);
        Warp()->DestroyNow();
        manager->m_speedRequestCount = 0;
    }
    Brix::display_aspect = savedAspect;
    vqd::gs_set_current_render_context(previousContext);
}

}  // namespace

namespace {

TEST_F(StageWarp, RefusedCameraIsDeletedAndTheWarpStillStartsTheScenario) {
    // Fill the camera manager until it refuses.
    bool refused = false;
    for (int k = 0; k < 300 && !refused; ++k) {
        auto* filler = new CStageWarpExCamera();
        if (cameras->AddCamera(filler) == kCameraIdFailure) {
            delete filler;
            refused = true;
        }
    }
    ASSERT_TRUE(refused);
    const auto i = Instruction(44, 0);
    ASSERT_EQ(CActionStageWarpEx::RunInstruction(i.data()), 1);
    CActionStageWarpEx* w = Warp();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_cameraId, -1);
    EntityVec4 before{};
    player.GetPosition(&before);
    for (int u = 0; u < 5; ++u) Warp()->Update();
    EXPECT_EQ(Warp(), nullptr);
    // Without its camera the placement leaves the player alone; the scenario still starts.
    EntityVec4 after{};
    player.GetPosition(&after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(scenarios.m_startedScenarios, std::vector<int32_t>{44});
}

}  // namespace
