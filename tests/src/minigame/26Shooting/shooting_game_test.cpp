// The first gallery's flow, made through the action factory: the mission told once, the select pause
// freezing the core, the results entering the ranking, state 13's two ways out and the teardown counters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/minigame/26Shooting/mg_shooting_level_control.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"
#include "src/minigame/26Shooting/mini26_shooting.h"
#include "src/minigame/26Shooting/shooting_pad.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/26Shooting/shooting_result.h"
#include "src/minigame/26Shooting/shooting_save_record.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "port/button_assignment.h"
#include "src/scene/scene_pass.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "src/stage/water_map.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "engine/gs/render_context.h"
#include "src/render_target/render_target.h"
#include <cstring>
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/sound_core_fixture.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/scene/draw_node.h"
#include "tests/support/cse_projects.h"
#include <cmath>
#include <limits>

using namespace MGShooting;

namespace {

class GalleryFinishCount final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        last = success;
    }
    int finishes = 0;
    bool last = false;
};

CSIXAXISListener* NoPad() { return nullptr; }

template <class Base>
class ShootingGameFlowOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ASSERT_NE(world.cameras, nullptr);
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        savedSave = g_pSaveData;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        savedRandom = g_Random15State;
        g_Random15State = 3;
        savedFactory = g_CreateBattingPad;
        g_CreateBattingPad = NoPad;
        savedRunCounted = MGShootingSaveRecord::s_runCounted;
        MGShootingSaveRecord::s_runCounted = false;  // each test is a fresh start of the program
        for (int32_t n : {585, 617, 957}) CScenarioState::SetNamedFlag(n, 0);
        action = dynamic_cast<CActionMini26Shooting*>(CreateAction(kMini26ShootingActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override {
        if (action != nullptr) action->DestroyNow();
        for (int32_t n : {585, 617, 957}) CScenarioState::SetNamedFlag(n, 0);
        MGShootingSaveRecord::s_runCounted = savedRunCounted;
        g_CreateBattingPad = savedFactory;
        g_Random15State = savedRandom;
        g_pSaveData = savedSave;
        save.reset();
        CurrentMissionStandIn = savedMission;
        Base::TearDown();
    }
    MGShootingGame& Game() { return action->GetGame(); }
    void Jump(int32_t state) {
        Game().m_state = state;
        Game().m_request = kShootingNoRequest;
    }

    mg_camera_test::CameraWorld world;
    GalleryFinishCount mission;
    CMission* savedMission = nullptr;
    CSaveData* savedSave = nullptr;
    std::unique_ptr<CSaveData> save;
    uint32_t savedRandom = 0;
    BattingPadFactory savedFactory = nullptr;
    bool savedRunCounted = false;
    CActionMini26Shooting* action = nullptr;
};

class ShootingGameFlow : public ShootingGameFlowOn<::testing::Test> {};
// The same gallery on a started sound core, where its cue sheets are really read.
class ShootingGameOnASoundCore : public ShootingGameFlowOn<zelk_test::SoundCoreTest> {};

std::vector<uint16_t> g_shootingMeshIds;
IStagePartMesh* NoteShootingMeshId(CActionStage*, uint16_t id, stage::CStageArea*) {
    g_shootingMeshIds.push_back(id);
    return nullptr;
}

TEST_F(ShootingGameFlow, EntryValidatesTheRecordAndStartsLoading) {
    EXPECT_EQ(CScenarioState::TestNamedFlag(585, 1), 1);
    EXPECT_EQ(MGShootingSaveRecord::GetBestPlace(), 32);
    EXPECT_EQ(Game().m_request, 1);
    EXPECT_FALSE(action->IsReady());
    // Without a pad listener the loading state waits, frame after frame.
    for (int32_t i = 0; i < 3; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_state, 2);
    EXPECT_EQ(mission.finishes, 0);
}

TEST_F(ShootingGameFlow, MissionIsToldOnceWhenTheCoreRests) {
    Jump(0);
    for (int32_t i = 0; i < 5; ++i) action->PostUpdate();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(mission.last);
}

TEST_F(ShootingGameFlow, OpenSelectPauseFreezesTheCore) {
    auto* pause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    pause->m_busy = 1;
    Jump(0);
    const float clock = Game().m_cameras.m_clock;
    for (int32_t i = 0; i < 3; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_cameras.m_clock, clock);
    pause->m_busy = 0;
    action->PostUpdate();
    EXPECT_EQ(Game().m_cameras.m_clock, clock + 1.0f);
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(ShootingGameFlow, ResultsEnterTheRunIntoTheRanking) {
    Game().m_level = MGShootingLevelControl::Create();
    Game().m_level->m_state = 12;
    Game().m_level->m_level = 4;
    Game().m_level->m_score.Set(900000);  // equal to place 5: goes to 6
    Jump(9);
    action->PostUpdate();
    EXPECT_EQ(Game().m_state, 11);
    const MGShootingRankEntry e = MGShootingSaveRecord::GetEntry(6);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.level, 4);
    EXPECT_EQ(e.score.m_digit[0], 900000u);
    EXPECT_EQ(MGShootingSaveRecord::GetBestPlace(), 6);
    EXPECT_EQ(MGShootingSaveRecord::GetHighestLevel(), 5);
    ASSERT_NE(MGShootingResult::Instance(), nullptr);
    EXPECT_EQ(MGShootingResult::Instance()->m_place, 6);
    EXPECT_EQ(Game().m_wait, 30);
}

TEST_F(ShootingGameFlow, UnrankedRunLeavesTheTableAndShowsItsOwnRow) {
    Game().m_level = MGShootingLevelControl::Create();
    Game().m_level->m_state = 12;
    Game().m_level->m_score.Set(380000);
    Jump(9);
    action->PostUpdate();
    EXPECT_EQ(MGShootingSaveRecord::GetBestPlace(), 32);
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(31).kind, 0);
    ASSERT_NE(MGShootingResult::Instance(), nullptr);
    EXPECT_EQ(MGShootingResult::Instance()->m_place, 32);
    EXPECT_EQ(MGShootingResult::Instance()->m_rows[32].entry.kind, 1);
    EXPECT_EQ(MGShootingSaveRecord::GetHighestLevel(), 1);
}

TEST_F(ShootingGameFlow, EndStateLeavesAtOnceWhenTheEndingStreamIsDone) {
    Jump(13);
    ASSERT_FALSE(Game().m_sound.IsMainBusy());
    action->PostUpdate();
    EXPECT_EQ(Game().m_state, 15);
    EXPECT_EQ(CScenarioState::TestNamedFlag(957, 1), 1);
}

TEST_F(ShootingGameFlow, EndStateWaitsWhileTheEndingPlaysAndNoButtonIsPressed) {
    Game().m_sound.PlayMain(5);  // a record waiting to be prepared counts as busy
    Jump(13);
    Game().m_wait = 30;
    for (int32_t i = 0; i < 40; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_state, 13);
    EXPECT_EQ(Game().m_wait, 0);
    EXPECT_GT(Game().m_background.m_driftSpeed, 0.0f);
}

TEST_F(ShootingGameFlow, LeavingCountsAPlayWhateverTheState) {
    Jump(7);
    action->DestroyNow();
    action = nullptr;
    EXPECT_EQ(MGShootingSaveRecord::GetPlayCount(), 1);
    EXPECT_EQ(MGShootingSaveRecord::GetRunCount(), 1);  // counted by the entry
    // A second entry in the same run of the program counts a play but not another run.
    action = dynamic_cast<CActionMini26Shooting*>(CreateAction(kMini26ShootingActionId, nullptr));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(MGShootingSaveRecord::GetRunCount(), 1);
    action->DestroyNow();
    action = nullptr;
    EXPECT_EQ(MGShootingSaveRecord::GetPlayCount(), 2);
    EXPECT_EQ(MGShootingSaveRecord::GetRunCount(), 1);
}


// A layout whose object 1 holds the two text nodes of the button prompt (numbers 9 and 22 of sibling 0).
zelk_test::CsbProjectSpec Gallery1PromptLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(3, 3);
    p.objects[1] = zelk_test::csb_tree({9, 22}, kCsbNodeText);
    return p;
}

// The draw node covers the world and overlay passes and sorts after everything else; the overlay prints the
// button prompt on the layout's prompt object while it is shown.
TEST_F(ShootingGameFlow, TheDrawNodeTakesBothPassesLastAndTheOverlayPrintsTheButtonPrompt) {
    zelk_test::ScopedGraphics graphics;
    action->CreateDrawNode();
    int32_t nodes = 0;
    for (otl::link<CDrawBase>* l = action->DrawList().next_link(); l != nullptr && l->owner() != nullptr;
         l = l->next_link()) {
        CDrawBase* n = l->owner();
        ++nodes;
        EXPECT_EQ(n->GetPassMask(), 0x41000u);
        EXPECT_TRUE(n->IsRegistered());
        EXPECT_EQ(n->GetVisible(), nullptr);
        for (float depth : n->m_cameraDepth) EXPECT_EQ(depth, -std::numeric_limits<float>::max());
    }
    EXPECT_EQ(nodes, 1);
    zelk_test::CseProjects projects{{{kShootingLayoutName, Gallery1PromptLayout()}}};
    auto& res = Game().m_resources;
    res.m_layout = new CCSEObjAll(kShootingLayoutName, 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(*res.m_layout, 1));
    res.m_flags |= 1u;
    CFont font;
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    const int32_t savedPass = SceneCameras.currentPass;
    const char* prompt = "<Action:Button_Cross,Shooting>";
    font.SetSize(24);
    const float width = font.GetTextWidth(prompt);
    const int32_t size = int32_t(std::ceil((width > 75.0f ? 75.0f / width : 1.0f) * 40.0f));
    const struct {
        int32_t pass;
        bool hidden;
        int32_t prints;
    } cases[] = {{12, false, 0}, {18, true, 0}, {18, false, 2}};
    for (const auto& c : cases) {
        font.m_prints = 0;
        res.GetLayoutObj(1)->SetHidden(c.hidden ? 1 : 0);
        SceneCameras.currentPass = c.pass;
        action->Draw();
        EXPECT_EQ(font.m_prints, c.prints) << c.pass << c.hidden;
    }
    // Both lines in the prompt's size, the second placed at the second text node (22 at 10 x 22, 5 x 22).
    EXPECT_NE(std::strstr(font.m_recent[0].text, "<Action:Button_Cross"), nullptr) << font.m_recent[0].text;
    EXPECT_EQ(font.m_size, size);
    EXPECT_EQ(font.m_recent[0].x, 90);
    EXPECT_EQ(font.m_recent[0].y, 45);
    EXPECT_EQ(font.m_recent[1].x, 220);
    EXPECT_EQ(font.m_recent[1].y, 110);
    SceneCameras.currentPass = savedPass;
    g_pFont = savedFont;
    res.m_flags &= ~1u;
    delete res.m_layout;
    res.m_layout = nullptr;
}

TEST_F(ShootingGameFlow, TitleOpensThenWaitsForConfirm) {
    Jump(6);
    action->PostUpdate();
    ASSERT_NE(Game().m_title, nullptr);
    EXPECT_EQ(Game().m_state, 7);
    const float target = Game().m_title->m_sunTarget;
    EXPECT_GE(target, -4.5f);
    EXPECT_LE(target, 6.5f);
    EXPECT_EQ(Game().m_title->m_state, 2);
    ASSERT_NE(MGShootingMask::Instance(), nullptr);
    EXPECT_EQ(MGShootingMask::Instance()->m_hiding, 0);
    EXPECT_FLOAT_EQ(Game().m_background.m_driftSpeed, 4.0f);
    // The first frame counted down once already: the mask stays for 120 frames in all.
    for (int32_t i = 0; i < 119; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_title->m_state, 2);
    EXPECT_EQ(Game().m_title->m_wait, 0);
    action->PostUpdate();
    EXPECT_EQ(Game().m_title->m_state, 3);
    ASSERT_NE(MGShootingMask::Instance(), nullptr);
    EXPECT_EQ(MGShootingMask::Instance()->m_hiding, 1);
    EXPECT_EQ(Game().m_sound.GetMainKind(), 1);
    // No pad: no confirm, the title stays up and the run does not start.
    for (int32_t i = 0; i < 10; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_state, 7);
    EXPECT_EQ(Game().m_title->m_done, 0);
    EXPECT_EQ(Game().m_level, nullptr);
}

// Confirm on the title's prompt (cancel does not count) closes both title objects, and the core then lets
// the title go and starts the run in the next frame.
TEST_F(ShootingGameFlow, ConfirmOnTheTitleClosesItAndStartsTheRun) {
    zelk_test::CseProjects projects{{{kShootingLayoutName, zelk_test::simple_csb(3, 3)}}};
    auto& res = Game().m_resources;
    res.m_layout = new CCSEObjAll(kShootingLayoutName, 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(*res.m_layout, 1));
    res.m_flags |= 1u;
    CSIXAXISSlot slot;
    auto* pad = new CSIXAXISListener;  // the core's own listener, freed with the core
    pad->m_slot = &slot;
    Game().m_pad = pad;
    auto press = [&](uint32_t bits) {
        slot.m_state.pressed = bits;
        for (int32_t b = 0; b < 32; ++b) slot.m_state.frames[b] = (bits >> b) & 1u;
    };
    Jump(6);
    for (int32_t i = 0; i < 121; ++i) action->PostUpdate();
    ASSERT_NE(Game().m_title, nullptr);
    ASSERT_EQ(Game().m_title->m_state, 3);
    ASSERT_NE(Game().m_title->m_camera, nullptr);
    const int32_t titleCamera = static_cast<MGShootingCamBase*>(Game().m_title->m_camera)->m_id;
    press(1u << CancelButtonIndex);
    action->PostUpdate();
    EXPECT_EQ(Game().m_title->m_done, 0);
    press(1u << ConfirmButtonIndex);
    action->PostUpdate();
    ASSERT_NE(Game().m_title, nullptr);
    EXPECT_EQ(Game().m_title->m_done, 1);
    EXPECT_EQ(Game().m_title->m_state, 4);
    for (int32_t obj : {0, 1}) EXPECT_EQ(res.GetLayoutObj(obj)->m_animId, 2) << obj;
    EXPECT_EQ(Game().m_state, 7);
    press(0);
    action->PostUpdate();
    EXPECT_EQ(Game().m_title, nullptr);
    EXPECT_EQ(Game().m_state, 9);
    EXPECT_NE(Game().m_level, nullptr);
    world.cameras->Update();
    EXPECT_EQ(world.cameras->FindCamera(titleCamera), nullptr);
    action->DestroyNow();
    action = nullptr;
    MGShootingPlayer::s_pad = nullptr;
    MGShootingResult::s_pad = nullptr;
}

// The eye a look-at view was built from: minus the translation taken back through the rotation.
void EyeOfView(const float* view, float* eye) {
    for (int32_t i = 0; i < 3; ++i)
        eye[i] = -(view[4 * i + 0] * view[12] + view[4 * i + 1] * view[13] + view[4 * i + 2] * view[14]);
}

// While the title camera is the one in use, the environment cube face is drawn from its eye, not from the
// game camera the view record still holds.
TEST_F(ShootingGameFlow, CubeFaceDuringTheTitleIsSeenFromTheTitleCamera) {
    Jump(6);
    action->PostUpdate();     // the title starts its camera and asks for the switch
    world.cameras->Update();  // the camera manager makes the switch
    action->PostUpdate();     // the history records the title camera
    ASSERT_NE(Game().m_title, nullptr);
    ASSERT_NE(Game().m_title->m_camera, nullptr);
    ASSERT_EQ(world.cameras->GetCurrentCamera(), Game().m_title->m_camera);
    const float* titleEye = Game().m_title->m_camera->m_eye;
    ASSERT_GE(titleEye[1], 2.0f);
    ASSERT_GT(std::fabs(Game().m_frustum.m_rows[7][1] - titleEye[1]), 0.5f);  // the view record lags behind
    const int32_t saved = SceneCameras.currentPass;
    SceneCameras.currentPass = 12;
    for (int32_t frame = 0; frame < 6; ++frame) {
        action->Draw();
        float eye[3];
        EyeOfView(Game().m_background.m_faceView, eye);
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], titleEye[i], 1e-4f) << Game().m_background.m_faceIndex;
    }
    SceneCameras.currentPass = saved;
}

// One lone cube of corners (0|1, 0|1, 0|1) in the core's world.
MGShootingCube* MakeLoneCube(MGShootingCubeWorld& w) {
    MGShootingCubeParts parts;
    for (int32_t i = 0; i < 8; ++i)
        parts.corners[i] = w.CreateVertex({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1), 1.0f});
    for (int32_t e = 0; e < 12; ++e) {
        const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
        parts.edges[e] = w.CreateEdge(s.axis, 0.0f, parts.corners[s.a], parts.corners[s.b]);
    }
    MGShootingCube* cube = w.CreateCube(parts);
    for (MGShootingCubeVertex* v : parts.corners) v->Release();
    for (MGShootingCubeEdge* e : parts.edges) e->Release();
    return cube;
}

TEST_F(ShootingGameFlow, CoreOwnsTheCubeWorldAndStepsItEachFrame) {
    ASSERT_EQ(MGShootingCubeWorld::Instance(), &Game().m_cubes);
    MGShootingCube* cube = MakeLoneCube(Game().m_cubes);
    ASSERT_NE(cube, nullptr);
    for (int32_t i = 0; i < 8; ++i) cube->corners[i]->position.y += 8.0f;
    action->PostUpdate();
    // One frame of the step: the lone cube has fallen under gravity, damped by the air.
    EXPECT_NEAR(cube->centre.y, 8.5f - 0.0027222224f * 0.98f, 1e-5f);
    EXPECT_NEAR(cube->corners[0]->velocity.y, -0.0027222224f * 0.98f, 1e-7f);
    action->DestroyNow();
    action = nullptr;
    EXPECT_EQ(MGShootingCubeWorld::Instance(), nullptr);
}

TEST_F(ShootingGameFlow, TangentFramesAreBuiltInTheWorldPassOnly) {
    MGShootingCube* cube = MakeLoneCube(Game().m_cubes);
    ASSERT_NE(cube, nullptr);
    cube->corners[1]->position.x = 3.0f;  // stretch the x edge 0-1
    const int32_t saved = SceneCameras.currentPass;
    const struct {
        int32_t pass;
        int32_t counted;
    } cases[] = {{18, 0}, {5, 0}, {12, 1}};
    for (const auto& c : cases) {
        SceneCameras.currentPass = c.pass;
        action->Draw();
        EXPECT_EQ(cube->corners[0]->tangentCounts[0], c.counted) << c.pass;
        EXPECT_EQ(cube->corners[0]->tangentCounts[1], c.counted) << c.pass;
    }
    SceneCameras.currentPass = saved;
    EXPECT_FLOAT_EQ(cube->corners[0]->tangent.x, 3.0f);
    EXPECT_FLOAT_EQ(cube->corners[0]->bitangent.z, 1.0f);
    EXPECT_FLOAT_EQ(cube->corners[1]->tangent.x, 3.0f);  // its one x edge is 0-1 as well
}

TEST_F(ShootingGameFlow, TheRunStartsTheLevelFlowWhichWaitsForTheGun) {
    Jump(8);
    action->PostUpdate();
    ASSERT_NE(Game().m_level, nullptr);
    EXPECT_EQ(Game().m_state, 9);
    // Start: the mask closes and the first stream plays; set-up then waits for a gun model to make the
    // player from.
    EXPECT_EQ(Game().m_level->m_state, 2);
    ASSERT_NE(MGShootingMask::Instance(), nullptr);
    EXPECT_EQ(MGShootingMask::Instance()->m_hiding, 0);
    EXPECT_EQ(Game().m_sound.GetMainKind(), 1);
    EXPECT_EQ(MGShootingPlayer::Instance(), nullptr);
    action->PostUpdate();
    EXPECT_EQ(Game().m_level->m_state, 2);
    EXPECT_FLOAT_EQ(Game().m_background.m_driftSpeed, 32.0f);
}

TEST_F(ShootingGameFlow, EndScreenPutsThePlayerIntoItsEndState) {
    MGShootingPlayer player;
    ASSERT_EQ(MGShootingPlayer::Instance(), &player);
    Jump(12);
    action->PostUpdate();
    EXPECT_EQ(Game().m_state, 13);
    EXPECT_EQ(player.m_state, MGShootingPlayer::kStateEnded);
}

std::vector<uint16_t> g_stageMeshIds;

TEST_F(ShootingGameFlow, LoadingMakesThePieceMeshesWaterMapAndCubeTextureOnceAndWaitsForTheSheets) {
    zelk_test::ScopedGraphics graphics;
    g_CreateBattingPad = []() -> CSIXAXISListener* { return new CSIXAXISListener; };
    g_stageMeshIds.clear();
    const StageMeshLookup previous = SetStageMeshLookup([](CActionStage*, uint16_t id, stage::CStageArea*) -> IStagePartMesh* {
        g_stageMeshIds.push_back(id);
        return nullptr;
    });
    Jump(2);
    action->PostUpdate();
    MGShootingResource& res = Game().m_resources;
    MGShootingPieceMesh* first[kShootingPieceMeshKinds];
    for (int32_t k = 0; k < kShootingPieceMeshKinds; ++k) {
        first[k] = res.GetPieceMesh(k);
        EXPECT_NE(first[k], nullptr) << k;
    }
    ASSERT_NE(res.m_waterMap, nullptr);
    const WaterMapRender* map = res.m_waterMap;
    EXPECT_NE(res.m_cubeTexture, -1);
    const int32_t cube = res.m_cubeTexture;
    EXPECT_EQ(res.GetWaterMapId(), map->GetMapId());
    // No sound system answers: the sheets are not had, so the gallery keeps loading and has not looked
    // for its stage meshes yet.
    EXPECT_EQ(Game().m_state, 2);
    EXPECT_EQ(res.m_sheetsLoaded, 0u);
    EXPECT_TRUE(g_stageMeshIds.empty());
    action->PostUpdate();
    for (int32_t k = 0; k < kShootingPieceMeshKinds; ++k) EXPECT_EQ(res.GetPieceMesh(k), first[k]) << k;
    EXPECT_EQ(res.m_waterMap, map);
    EXPECT_EQ(res.m_cubeTexture, cube);
    EXPECT_EQ(map->RefCount(), 1);
    SetStageMeshLookup(previous);
    action->DestroyNow();
    action = nullptr;
}

TEST_F(ShootingGameOnASoundCore, LoadingGoesOnOnlyOnceAllThreeSheetsHaveLoaded) {
    zelk_test::ScopedGraphics graphics(false);  // on the file system's handle table
    WriteSheet("gallery_shots", zelk_test::numbered_cues(10));
    WriteSheet("gallery_system", zelk_test::numbered_cues(60));
    WriteSheet("gallery_sea", zelk_test::numbered_cues(50));
    InstallTable({{2, "gallery_system"}, {718, "gallery_shots"}, {1113, "gallery_sea"}});
    g_CreateBattingPad = []() -> CSIXAXISListener* { return new CSIXAXISListener; };
    g_shootingMeshIds.clear();
    const StageMeshLookup previous = SetStageMeshLookup(NoteShootingMeshId);
    Jump(2);
    action->PostUpdate();
    MGShootingResource& res = Game().m_resources;
    EXPECT_EQ(res.m_sheetsLoaded, 7u);  // all three asked for
    EXPECT_TRUE(g_shootingMeshIds.empty());  // asked for is not loaded: the stage meshes wait
    for (uint32_t sheet : {718u, 2u, 1113u}) ASSERT_TRUE(StepUntilReady(sheet)) << sheet;
    action->PostUpdate();
    EXPECT_EQ(g_shootingMeshIds, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(res.m_sheetsLoaded, 7u);  // each asked for once
    SetStageMeshLookup(previous);
    action->DestroyNow();
    action = nullptr;
    for (uint32_t sheet : {718u, 2u, 1113u}) EXPECT_EQ(snd_cue::FindValidSlot(sheet), nullptr) << sheet;
}

struct ShootingSeenVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
ShootingSeenVertex VertexOf(const zelk_test::recorded_draw& d, size_t i) {
    ShootingSeenVertex v{};
    if (d.stride == sizeof v && (i + 1) * sizeof v <= d.vertices.size()) std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
    return v;
}

TEST_F(ShootingGameFlow, ResultScreenDrawsItsFrameTitleAndRowsInTheOverlayPass) {
    zelk_test::ScopedGraphics graphics;
    RenderTargetCreate();
    ASSERT_TRUE(CRenderTarget::Exists());
    Game().m_level = MGShootingLevelControl::Create();
    Game().m_level->m_state = 12;
    Game().m_level->m_score.Set(900000);  // place 6
    Jump(9);
    action->PostUpdate();
    ASSERT_NE(MGShootingResult::Instance(), nullptr);
    const MGShootingResult& r = *MGShootingResult::Instance();
    const int32_t saved = SceneCameras.currentPass;
    SceneCameras.currentPass = 12;
    action->Draw();
    std::vector<zelk_test::recorded_draw> draws;
    {
        zelk_test::recording_context recording;
        SceneCameras.currentPass = 18;
        action->Draw();
        draws = recording.draws();
    }
    SceneCameras.currentPass = saved;
    size_t frame = draws.size();
    for (size_t i = 0; i < draws.size() && frame == draws.size(); ++i)
        if (draws[i].count == 12 && VertexOf(draws[i], 4).colour == 0xFF0000FFu) frame = i;
    ASSERT_LT(frame + 3, draws.size());
    // "RESULT": six glyph quads from the window's left edge, each 36 s wide, the first an "R".
    const zelk_test::recorded_draw& title = draws[frame + 1];
    ASSERT_EQ(title.count, 24u);
    const float left = VertexOf(title, 0).x;
    const float s = (VertexOf(title, 1).x - left) / 36.0f;
    ASSERT_GT(s, 0.0f);
    EXPECT_NEAR(VertexOf(title, 2).y - VertexOf(title, 0).y, 43.2f * s, 1e-3f);
    EXPECT_EQ(VertexOf(title, 0).colour, 0xFF00FFFFu);
    EXPECT_NEAR(VertexOf(title, 0).u, 0.01171875f + 1.0f / 16.0f, 1e-6f);  // "R" is the second of "Q".."Z"
    EXPECT_NEAR(VertexOf(title, 0).v, 0.515625f, 1e-6f);
    // The frame: black, blue, black, the inner one 4 s around the window.
    const float a = 4.0f * s;
    EXPECT_EQ(VertexOf(draws[frame], 0).colour, 0xFF000000u);
    EXPECT_EQ(VertexOf(draws[frame], 8).colour, 0xFF000000u);
    EXPECT_NEAR(VertexOf(draws[frame], 8).x, left - a, 1e-3f);
    // "Level" and "SCORE" give (5 + 1) x 16 each.
    const float width = 96.0f + 110.0f + r.m_levelWidth + 20.0f + 96.0f + r.m_scoreWidth + 10.0f;
    EXPECT_NEAR(VertexOf(draws[frame], 9).x - VertexOf(draws[frame], 8).x, width * s + 2.0f * a, 1e-2f);
    const float top = VertexOf(draws[frame], 8).y + a;
    EXPECT_NEAR(VertexOf(draws[frame], 10).y - a - top, r.m_height * s, 1e-2f);
    // The row backgrounds: 33 quads, the run's own row (6) highlighted and taller.
    const zelk_test::recorded_draw& rows = draws[frame + 2];
    ASSERT_EQ(rows.count, 132u);
    EXPECT_EQ(VertexOf(rows, 4 * 6).colour, 0xFF00FFFFu);
    EXPECT_EQ(VertexOf(rows, 4 * 5).colour, 0xFF0000FFu);
    EXPECT_NEAR(VertexOf(rows, 4 * 6).y, r.m_rows[6].pos[1] * s + top + r.m_scroll * s, 1e-2f);
    EXPECT_NEAR(VertexOf(rows, 4 * 6 + 2).y - VertexOf(rows, 4 * 6).y, 24.0f * s, 1e-3f);
    EXPECT_NEAR(VertexOf(rows, 4 * 5 + 2).y - VertexOf(rows, 4 * 5).y, 19.2f * s, 1e-3f);
    // The first row's place label "1st" at left + 10 s.
    const zelk_test::recorded_draw& place = draws[frame + 3];
    EXPECT_EQ(place.count, 12u);
    EXPECT_NEAR(VertexOf(place, 0).x, left + 10.0f * s, 1e-3f);
    EXPECT_NEAR(VertexOf(place, 0).u, 0.01171875f + 1.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(VertexOf(place, 4).u, 0.01171875f + 2.0f / 16.0f, 1e-6f);  // "s" is the third of "q".."z"
    action->DestroyNow();
    action = nullptr;
    RenderTargetDestroy();
}

TEST_F(ShootingGameFlow, ResultScreenWaitsThenOpensAndScrollsWithinItsBounds) {
    const struct {
        uint32_t score;
        int32_t place;
        float bound;
    } cases[] = {{900000, 6, -363.2f}, {380000, 32, -390.4f}};
    for (const auto& c : cases) {
        CSIXAXISSlot slot;
        auto* pad = new CSIXAXISListener;  // the core's own listener, freed with the core
        pad->m_slot = &slot;
        Game().m_pad = pad;
        Game().m_level = MGShootingLevelControl::Create();
        Game().m_level->m_state = 12;
        Game().m_level->m_score.Set(c.score);
        Jump(9);
        action->PostUpdate();
        MGShootingResult* r = MGShootingResult::Instance();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->m_place, c.place);
        EXPECT_EQ(r->m_state, 3);
        EXPECT_EQ(r->m_wait, 30);
        const uint32_t confirm = 1u << ConfirmButtonIndex;
        auto press = [&](uint32_t bits) {
            slot.m_state.pressed = bits;
            for (int32_t b = 0; b < 32; ++b) slot.m_state.frames[b] = (bits >> b) & 1u;
        };
        // A press during the wait is not taken.
        press(confirm);
        for (int32_t i = 0; i < 30; ++i) action->PostUpdate();
        EXPECT_EQ(r->m_state, 3);
        EXPECT_EQ(r->m_wait, 0);
        action->PostUpdate();
        EXPECT_EQ(r->m_state, 5);
        EXPECT_EQ(r->m_scrollTarget, 0.0f);
        EXPECT_EQ(r->m_heightTarget, 512.0f);
        press(0);
        // Held down: the list scrolls one row step a frame and stops at the bound.
        slot.m_state.held = 0x2000u;
        for (int32_t i = 0; i < 200; ++i) action->PostUpdate();
        EXPECT_FLOAT_EQ(r->m_scroll, c.bound) << c.place;
        EXPECT_FLOAT_EQ(r->m_height, 512.0f);
        slot.m_state.held = 0x1000u;
        action->PostUpdate();
        EXPECT_FLOAT_EQ(r->m_scroll, c.bound + 8.533334f) << c.place;
        for (int32_t i = 0; i < 200; ++i) action->PostUpdate();
        EXPECT_FLOAT_EQ(r->m_scroll, 0.0f);
        slot.m_state.held = 0;
        press(confirm);
        action->PostUpdate();
        EXPECT_EQ(r->m_state, 6);
        EXPECT_TRUE(MGShootingResult::IsDone());
        press(0);
        // The core closes it and moves on to the end screen.
        action->PostUpdate();
        action->PostUpdate();
        EXPECT_EQ(MGShootingResult::Instance(), nullptr);
        EXPECT_GE(Game().m_state, 13);
        Game().m_pad = nullptr;
        MGShootingResult::s_pad = nullptr;
        delete pad;
    }
}

// An object of the gallery's list that notes, as the core destroys it, which of the core's parts are still
// there: the title and level controller have gone, the sound, background, resources and cube world not yet.
struct TeardownWitness final : MGShootingObj {
    struct Seen {
        bool destroyed = false, level = true, sound = false, background = false, resources = false,
             cubes = false;
    };
    explicit TeardownWitness(Seen* seen) : seen(seen) {}
    ~TeardownWitness() override {
        seen->destroyed = true;
        seen->level = MGShootingLevelControl::Instance() != nullptr;
        seen->sound = MGShootingSound::Instance() != nullptr;
        seen->background = MGShootingEnvironment::Instance() != nullptr;
        seen->resources = MGShootingResource::Instance() != nullptr;
        seen->cubes = MGShootingCubeWorld::Instance() != nullptr;
    }
    Seen* seen;
};

TEST_F(ShootingGameFlow, LeavingDestroysTheObjectsAfterTheRunAndBeforeWhatTheyUse) {
    Game().m_level = MGShootingLevelControl::Create();
    ASSERT_NE(Game().m_level, nullptr);
    TeardownWitness::Seen seen;
    ASSERT_TRUE(MGShootingObj::Register(new TeardownWitness(&seen)));
    action->DestroyNow();
    action = nullptr;
    EXPECT_TRUE(seen.destroyed);
    EXPECT_FALSE(seen.level);
    EXPECT_TRUE(seen.sound);
    EXPECT_TRUE(seen.background);
    EXPECT_TRUE(seen.resources);
    EXPECT_TRUE(seen.cubes);
    EXPECT_EQ(MGShootingSound::Instance(), nullptr);
    EXPECT_EQ(MGShootingEnvironment::Instance(), nullptr);
    EXPECT_EQ(MGShootingResource::Instance(), nullptr);
    EXPECT_EQ(MGShootingCubeWorld::Instance(), nullptr);
}

TEST(ShootingOrdinals, PlaceSuffixes) {
    const struct { int32_t place, kind; } cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {10, 3}, {11, 3},  // the row index: row 31 reads "32nd"
                                                    {12, 3}, {19, 3}, {20, 0}, {21, 1}, {22, 2}, {23, 3}, {31, 1}};
    for (const auto& c : cases) EXPECT_EQ(ShootingOrdinalKind(c.place), c.kind) << c.place;
}

}  // namespace

#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "src/minigame/26Shooting/shooting_cube_form_grid.h"

TEST_F(ShootingGameFlow, WorldPassBendsTheCubesAndOverlayPassDrawsEachOnce) {
    zelk_test::ScopedGraphics graphics;
    MGShootingPieceMesh* mesh = CreatePieceMesh({3});
    ASSERT_NE(mesh, nullptr);
    Game().m_cubes.SetPieceMesh(mesh);
    {
        MGShootingCubeFormGrid grid;
        MGShootingCubeFormDesc desc;
        desc.width = 2, desc.height = 2;
        ASSERT_EQ(grid.BuildBlock(desc), 1);
        MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
        ASSERT_EQ(grid.CreateCubes(out), 4);
        for (int32_t i = 0; i < 4; ++i) ++out[i]->references;  // held as the enemies hold them
    }
    const int32_t saved = SceneCameras.currentPass;
    SceneCameras.currentPass = 12;
    action->Draw();
    for (MGShootingCube* c = Game().m_cubes.m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner)
        for (const MGShootingCubeVertex* v : c->corners) EXPECT_GT(v->tangent.x, 0.1f);
    int32_t draws = 0;
    {
        zelk_test::recording_context recording;
        SceneCameras.currentPass = 18;
        action->Draw();
        for (const vqd::cpacket* p : recording.packets()) draws += vqd::gs_packet_kind_of(p) == vqd::kPacketDrawVb;
    }
    SceneCameras.currentPass = saved;
    EXPECT_EQ(draws, 4);
    while (MGShootingCube* c = Game().m_cubes.m_liveCubes.nextOwner) c->Release();
    Game().m_cubes.SetPieceMesh(nullptr);
    ReleasePieceMesh(&mesh);
}

namespace {

// The end screen's ending stream plays; a press of either button leaves, but only once the 30-frame
// wait has run out.
TEST_F(ShootingGameFlow, EndStateTakesConfirmOrCancelOnlyAfterTheWait) {
    for (const int32_t button : {int32_t(ConfirmButtonIndex), int32_t(CancelButtonIndex)}) {
        CScenarioState::SetNamedFlag(957, 0);
        CSIXAXISSlot slot;
        auto* pad = new CSIXAXISListener;
        pad->m_slot = &slot;
        Game().m_pad = pad;
        auto press = [&](uint32_t bits) {
            slot.m_state.pressed = bits;
            for (int32_t b = 0; b < 32; ++b) slot.m_state.frames[b] = (bits >> b) & 1u;
        };
        Jump(12);
        press(1u << button);
        action->PostUpdate();  // the end screen starts the ending stream; the wait's first frame
        ASSERT_EQ(Game().m_state, 13) << button;
        ASSERT_TRUE(Game().m_sound.IsMainBusy()) << button;
        for (int32_t i = 0; i < 29; ++i) action->PostUpdate();
        EXPECT_EQ(Game().m_state, 13) << button;  // pressed through all 30 frames of the wait: not taken
        EXPECT_EQ(Game().m_wait, 0) << button;
        press(0);
        action->PostUpdate();
        EXPECT_EQ(Game().m_state, 13) << button;  // no press, the stream still playing
        press(1u << button);
        action->PostUpdate();
        EXPECT_EQ(Game().m_state, 15) << button;
        EXPECT_FALSE(Game().m_sound.IsMainBusy()) << button;  // the leaving stops the ending stream
        EXPECT_EQ(CScenarioState::TestNamedFlag(957, 1), 1) << button;
        Game().m_pad = nullptr;
        MGShootingPlayer::s_pad = nullptr;
        MGShootingResult::s_pad = nullptr;
        delete pad;
    }
}

// Leaving asks for a fade to black and rests only once the fade is done.
TEST_F(ShootingGameFlow, LeavingFadesOutAndRestsOnlyWhenTheFadeIsDone) {
    const ScreenFadeState savedFade = g_ScreenFade;
    ScreenFadeReset();
    ASSERT_FALSE(ScreenFadeIsDone());
    Game().m_sound.PlayMain(5);
    Jump(14);
    action->PostUpdate();
    EXPECT_EQ(Game().m_state, 15);
    EXPECT_FALSE(Game().m_sound.IsMainBusy());
    EXPECT_EQ(g_ScreenFade.mode, 2);  // towards opaque
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f);
    EXPECT_EQ(g_ScreenFade.remaining, 120);
    for (int32_t i = 0; i < 5; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_state, 15);
    EXPECT_EQ(mission.finishes, 0);
    for (int32_t i = 0; i < 200 && !ScreenFadeIsDone(); ++i) ScreenFadeUpdate();
    ASSERT_TRUE(ScreenFadeIsDone());
    action->PostUpdate();
    action->PostUpdate();
    EXPECT_EQ(Game().m_state, 0);
    EXPECT_EQ(mission.finishes, 1);
    g_ScreenFade = savedFade;
}

}  // namespace

namespace {

// The gallery's first visit marks itself seen and gives the pause manager the gallery's pause flags once
// loading is done; a later visit leaves the pause manager as it was.
TEST_F(ShootingGameOnASoundCore, FirstVisitMarksItselfAndSetsThePauseManagersFlags) {
    zelk_test::ScopedGraphics graphics(false);  // on the file system's handle table
    WriteSheet("gallery_shots", zelk_test::numbered_cues(10));
    WriteSheet("gallery_system", zelk_test::numbered_cues(60));
    WriteSheet("gallery_sea", zelk_test::numbered_cues(50));
    InstallTable({{2, "gallery_system"}, {718, "gallery_shots"}, {1113, "gallery_sea"}});
    g_CreateBattingPad = []() -> CSIXAXISListener* { return new CSIXAXISListener; };
    const StageMeshLookup previous = SetStageMeshLookup(NoteShootingMeshId);
    RenderTargetCreate();
    auto* pauser = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    ASSERT_NE(pauser, nullptr);
    constexpr uint32_t kUntouched = 0x100u;
    // Flags 6 as the pause manager keeps them outside a free field: without bit 2, with bit 0.
    const struct {
        int32_t seen;
        uint32_t flags;
    } cases[] = {{0, 3u}, {1, kUntouched}};
    for (const auto& c : cases) {
        pauser->m_pauseFlags = kUntouched;
        CScenarioState::SetNamedFlag(617, c.seen);
        if (action == nullptr) action = dynamic_cast<CActionMini26Shooting*>(CreateAction(kMini26ShootingActionId, nullptr));
        ASSERT_NE(action, nullptr);
        Jump(2);
        action->PostUpdate();
        EXPECT_EQ(Game().m_state, 2) << c.seen;
        EXPECT_EQ(GetActionPauseFlags(pauser), kUntouched) << c.seen;  // nothing while the sheets load
        for (uint32_t sheet : {718u, 2u, 1113u}) ASSERT_TRUE(StepUntilReady(sheet)) << sheet;
        action->PostUpdate();
        for (int32_t i = 0; i < 3 && Game().m_state == 2; ++i) action->PostUpdate();  // the sky and clouds
        EXPECT_GE(Game().m_state, 3) << c.seen;
        EXPECT_EQ(CScenarioState::TestNamedFlag(617, 1), 1) << c.seen;
        EXPECT_EQ(GetActionPauseFlags(pauser), c.flags) << c.seen;
        action->DestroyNow();
        action = nullptr;
    }
    SetStageMeshLookup(previous);
    RenderTargetDestroy();
}

}  // namespace
