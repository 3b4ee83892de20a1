#include "src/hud/start_caption.h"
#include "tests/support/hud_actions.h"
#include "src/action/action_encount_preload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_stage.h"
#include "src/file/file_player_pos.h"
#include "src/camera/pre_battle_camera.h"
#include "src/file/file_enemy_dispose.h"
#include "engine/base/heap.h"
#include "engine/gs/gs_context.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_partner.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_tables.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/caption_record_writer.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/scenario_file_writer.h"

namespace {
namespace encount_preload_test {

// An action manager and a current scenario with the given parameters 28 and 35 (kind 1) and texts 3 and 4.
class EncounterScenario : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        savedScenario = g_pScenarioManager;
        g_pScenarioManager = &scenarios;
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0x80000000u;
        dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    }
    void TearDown() override {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        g_pScenarioManager = savedScenario;
        MissionAttributeStandIn = savedAttributes;
    }
    void Scenario(int32_t p28, int32_t p35, const char* disposition, const char* scene) {
        CScenarioManager::Group group;
        group.scenarios.resize(1);
        group.scenarios[0].kind = 1;
        group.scenarios[0].ints = {{28, p28}, {35, p35}};
        if (captionEntries[0] != -1) group.scenarios[0].ints.insert({7, captionEntries[0]});
        if (disposition != nullptr) group.scenarios[0].texts[3] = disposition;
        if (scene != nullptr) group.scenarios[0].texts[4] = scene;
        scenarios.m_groups = {group};
        scenarios.m_currentScenario = 0;
    }

    CActionManager* actions = nullptr;
    CActionManager* savedActions = nullptr;
    CScenarioManager scenarios;
    CScenarioManager* savedScenario = nullptr;
    CActionDisposeManager* dispose = nullptr;
    uint32_t savedAttributes = 0;
    int32_t captionEntries[2] = {-1, -1};  // the scenario's parameter 7 entries (the caption id and mode)
};

TEST_F(EncounterScenario, EncounterScenariosAreKindOneWithParameter35AndParameter28Of0To2) {
    struct Case {
        int32_t p28, p35;
        int32_t want;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{0, 1, 1}, Case{2, 1, 1}, Case{3, 1, 0}, Case{1, 0, 0}}) {
        Scenario(c.p28, c.p35, nullptr, nullptr);
        EXPECT_EQ(CheckCharaGameDataFlags(), c.want) << c.p28 << " " << c.p35;
    }
    g_pScenarioManager = nullptr;
    EXPECT_EQ(CheckCharaGameDataFlags(), 0);
}

TEST_F(EncounterScenario, StartHookPreloadsTheDispositionAndTheMotionCameras) {
    Scenario(1, 1, "ene_st_x_0001", "street");
    EncounterScenarioStartHook();
    ASSERT_NE(dispose->GetPendingFile(), nullptr);  // street encounter: participants, the file left unparsed
    EXPECT_NE(dispose->GetPendingFile()->generated, 0);
    EXPECT_NE(GetActionById(kPreBtlCamHeldId), nullptr);
    EXPECT_NE(GetActionById(kPreloadMotionCamId), nullptr);
    EncounterScenarioEndHook();
    EXPECT_EQ(dispose->GetPendingFile(), nullptr);
    EXPECT_EQ(scenarios.m_currentScenario, 0xFFFFFFFFu);  // taken from the mission stack again
}

TEST_F(EncounterScenario, RndKeepsTheMotionCamerasAwayAndBit30StopsTheHook) {
    Scenario(0, 1, "ene_st_x_0001", "rnd");
    EncounterScenarioStartHook();
    ASSERT_NE(dispose->GetPendingFile(), nullptr);
    EXPECT_EQ(dispose->GetPendingFile()->generated, 0);  // not a street encounter: parsed, no participants
    EXPECT_EQ(GetActionById(kPreBtlCamHeldId), nullptr);
    EXPECT_EQ(GetActionById(kPreloadMotionCamId), nullptr);
    dispose->ReleasePending();
    MissionAttributeStandIn = 0xC0000000u;
    EncounterScenarioStartHook();
    EXPECT_EQ(dispose->GetPendingFile(), nullptr);
}

TEST_F(EncounterScenario, PreloadStartsTheMissionTwoUpdatesAfterReadyAndEnds) {
    Scenario(1, 1, nullptr, "a_x");
    auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
    ASSERT_NE(preload, nullptr);
    preload->SetMode(1);
    preload->Update();  // ready: bit 31 and one frame of camera set-up
    EXPECT_NE(preload->state & kEncountPreloadReady, 0u);
    EXPECT_EQ(preload->setupFrames, 0);
    EXPECT_TRUE(scenarios.m_selections.empty());
    preload->Update();
    // The current scenario (0), a battle scenario of kind 1 like the mode, is started: its mission is asked for.
    EXPECT_EQ(scenarios.m_selections, std::vector<int32_t>{0});
    EXPECT_TRUE(scenarios.m_startedScenarios.empty()) << "the mode is no scenario id";
    EXPECT_EQ(preload->state & kEncountPreloadReady, 0u);
    EXPECT_NE(preload->GetFlags() & kActionFlagKilled, 0u);  // it cannot be reused
}

// A scripted scene (mode 0) with parameter 35 opens on its scenario's camera entry: the player_pos entry that
// entry 0 of parameter 0 names. When that entry's second point is on, the free camera looks from the second
// point at the entry's position; otherwise the free camera stays where it was.
TEST_F(EncounterScenario, AScriptedSceneOpensOnTheEnabledCameraEntryOfItsScenario) {
    auto* cameraManager = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameraManager, nullptr);
    auto* free = new CCameraStage();
    free->m_kind = kCameraKindFree;
    ASSERT_NE(cameraManager->AddCamera(free), kCameraIdFailure);
    zelk_test::PlayerPosSpec off, on;
    off.position[0] = 5.0f;
    off.second[0] = 6.0f;
    on.position[0] = 1.0f, on.position[1] = 2.0f, on.position[2] = 3.0f;
    on.second[0] = 7.0f, on.second[1] = 8.0f, on.second[2] = 9.0f;
    on.useSecond = 1;
    const std::string bytes = zelk_test::write_player_pos({off, on});
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    auto* positions = new CFilePlayerPos("player_pos.bin", 2u, 1u, 0);
    ASSERT_TRUE(positions->Convert(image.data(), uint32_t(image.size())));
    positions->result = 1;
    delete scenarios.files[3];
    scenarios.files[3] = positions;
    struct Case {
        int32_t mode, p35, entry;
        bool placed;
    };
    constexpr Case kCases[] = {{0, 1, 1, true}, {0, 1, 0, false}, {0, 0, 1, false}, {0, 1, -1, false}, {0, 1, 2, false}};
    const float home[4] = {0.0f, 2.0f, 10.0f, 0.0f}, homeTarget[4] = {};
    for (const Case& c : kCases) {
        free->SetEye(home);
        free->SetTarget(homeTarget);
        Scenario(1, c.p35, nullptr, "rnd");
        if (c.entry != -1) scenarios.m_groups[0].scenarios[0].ints.insert({0, c.entry});
        auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
        ASSERT_NE(preload, nullptr);
        preload->SetMode(c.mode);
        preload->Update();  // ready, and the camera set-up
        const float* eye = free->GetEye();
        const float* target = free->GetTarget();
        if (c.placed) {
            EXPECT_EQ((std::vector<float>{eye[0], eye[1], eye[2]}), (std::vector<float>{7, 8, 9}));
            EXPECT_EQ((std::vector<float>{target[0], target[1], target[2]}), (std::vector<float>{1, 2, 3}));
        } else {
            EXPECT_EQ((std::vector<float>{eye[0], eye[1], eye[2]}), (std::vector<float>{0, 2, 10}))
                << c.mode << " " << c.p35 << " " << c.entry;
            EXPECT_EQ(target[0], 0.0f) << c.mode << " " << c.p35 << " " << c.entry;
        }
        preload->DestroyNow();
        if (CActionBase* connect = GetActionById(kPreBtlCamConnectId)) connect->DestroyNow();
    }
    scenarios.files[3] = nullptr;
    delete positions;
}

// With the camera motion preloaded, the encounter places the held motion camera (157) at the player, or
// locks it in world coordinates for an "a_" scene; without a preload it hands over through a frozen view.
TEST_F(EncounterScenario, TheEncounterPlacesTheHeldMotionCameraOrLocksItForAWorldScene) {
    struct Case {
        const char* scene;
        bool preload;
        bool locked;
        bool handOver;
    } cases[] = {{"street", true, false, false}, {"a_x", true, true, false}, {"a_", true, false, false},
                 {"street", false, false, true}};
    const float savedPosition[4] = {PlayerPositionStandIn[0], PlayerPositionStandIn[1], PlayerPositionStandIn[2],
                                    PlayerPositionStandIn[3]};
    const float player[4] = {3.0f, 0.0f, -2.0f, 0.0f};
    std::copy(player, player + 4, PlayerPositionStandIn);
    for (const Case& c : cases) {
        Scenario(1, 1, nullptr, "rnd");  // the preload opens no archive: ready at once
        CActionPreloadMotionCam* cameras =
            c.preload ? dynamic_cast<CActionPreloadMotionCam*>(CreateAction(kPreloadMotionCamId, nullptr)) : nullptr;
        Scenario(1, 1, nullptr, c.scene);
        auto* held = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamHeldId, nullptr));
        ASSERT_NE(held, nullptr);
        auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
        ASSERT_NE(preload, nullptr);
        preload->SetMode(1);
        preload->Update();  // ready, and the camera set-up
        EXPECT_EQ(GetActionById(kPreBtlCamConnectId) != nullptr, c.handOver) << c.scene;
        if (!c.handOver) {
            EXPECT_FLOAT_EQ(held->GetOrigin()[0], c.locked ? 0.0f : 3.0f) << c.scene;
            EXPECT_FLOAT_EQ(held->GetOrigin()[2], c.locked ? 0.0f : -2.0f) << c.scene;
            const float elsewhere[4] = {9.0f, 9.0f, 9.0f, 0.0f};
            held->SetOrigin(elsewhere);
            EXPECT_FLOAT_EQ(held->GetOrigin()[0], c.locked ? 0.0f : 9.0f) << c.scene;
        }
        preload->DestroyNow();
        held->DestroyNow();
        if (cameras != nullptr) cameras->DestroyNow();
        if (CActionBase* connect = GetActionById(kPreBtlCamConnectId)) connect->DestroyNow();
    }
    std::copy(savedPosition, savedPosition + 4, PlayerPositionStandIn);
}

// With the camera motion in the preload, the encounter switches the view to the held motion camera (157) and
// keeps it on the first frame of its path, frame after frame, until the opening takes over.
TEST_F(EncounterScenario, TheEncounterSwitchesToTheHeldMotionCameraAndKeepsItsFirstFrame) {
    // The camera clips register with the engine's graphics context; a bare one serves here.
    vqd::gs_context* context = vqd::g_gs_context == nullptr ? new vqd::gs_context() : nullptr;
    if (context != nullptr) vqd::g_gs_context = context;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    const int32_t before = cameras->GetCurrentCameraId();

    // A path of 31 keys whose eye runs along x, one unit a key.
    zelk_test::cmt_spec spec;
    zelk_test::cmt_path path;
    path.flags = zelk_test::kCmtFlagLookAt;
    for (int k = 0; k < 31; ++k) {
        const float eye[3] = {float(k), 1.0f, 0.0f}, target[3] = {float(k), 1.0f, -10.0f};
        path.keys.push_back(zelk_test::cmt_look_at_key(eye, 0.8f, target, 0));
    }
    spec.paths.push_back(path);
    const std::vector<uint8_t> data = zelk_test::cmt_build(spec);

    Scenario(1, 1, nullptr, "rnd");  // the motion-camera preload opens no archive: ready at once
    auto* loaded = dynamic_cast<CActionPreloadMotionCam*>(CreateAction(kPreloadMotionCamId, nullptr));
    ASSERT_NE(loaded, nullptr);
    loaded->m_cameraData = vqd::heap_alloc_tagged(data.size(), __FILE__, __LINE__);
    std::memcpy(loaded->m_cameraData, data.data(), data.size());
    loaded->m_cameraSize = data.size();
    Scenario(1, 1, nullptr, "a_street");  // placed in world coordinates: the eye is the path's own
    auto* held = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamHeldId, nullptr));
    ASSERT_NE(held, nullptr);
    auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
    ASSERT_NE(preload, nullptr);
    preload->SetMode(1);
    preload->Update();  // ready, and the camera set-up

    CCameraMotion* camera = held->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetKind(), kCameraKindPreBattleStatic);
    EXPECT_EQ(GetActionById(kPreBtlCamConnectId), nullptr);
    for (int frame = 0; frame < 20; ++frame) {
        cameras->Update();
        ASSERT_EQ(held->IsCurrent(), 1) << frame;
        EXPECT_NE(cameras->GetCurrentCameraId(), before);
        EXPECT_EQ(camera->GetFrame(), 0.0f) << frame;
        EXPECT_NEAR(camera->m_eye[0], 0.0f, 1e-4f) << frame;
    }

    preload->DestroyNow();
    held->DestroyNow();
    loaded->DestroyNow();
    cameras->DestroyNow();
    if (context != nullptr) {
        vqd::g_gs_context = nullptr;
        delete context;
    }
}

TEST_F(EncounterScenario, APreloadWhoseModeIsNotTheScenariosKindStartsNoMission) {
    Scenario(1, 1, nullptr, "rnd");  // a battle scenario (kind 1) ...
    auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
    ASSERT_NE(preload, nullptr);
    preload->SetMode(0);  // ... and a scripted scene's preload
    preload->Update();
    preload->Update();
    EXPECT_TRUE(scenarios.m_selections.empty());
    EXPECT_NE(preload->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(EncounterScenario, ALoadingBattleCaptionHoldsThePreloadAndTheEndHookHidesIt) {
    zelk_test::CseProjects layouts(zelk_test::HudProjectSpecs());
    Scenario(0, 0, nullptr, nullptr);  // no encounter scenario: only the caption can hold it back
    auto* caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
    ASSERT_NE(preload, nullptr);
    caption->ShowByName("Fight", "", 0);
    EXPECT_FALSE(preload->IsReady());
    zelk_test::CseProjects::Pump();
    caption->Update();  // its layout has loaded: the caption shows
    EXPECT_TRUE(preload->IsReady());
    ASSERT_TRUE(caption->IsShown());
    EncounterScenarioEndHook();
    EXPECT_FALSE(caption->IsShown());
    EXPECT_TRUE(caption->IsFinished());
}

// In an encounter scenario the talk partner holds the preload back while the motion he is to play is still
// being loaded (the fallback stands in); one without a model, or a scene that is no encounter, does not wait.
TEST_F(EncounterScenario, ATalkPartnerWhoseMotionIsStillLoadingHoldsThePreload) {
    auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
    ASSERT_NE(preload, nullptr);
    Human partner;
    partner.m_motion = new Motion::HumanMotion(&partner, 0);
    TalkPartnerStandIn = &partner;
    struct Case {
        bool encounter;
        bool model;
        bool loading;
        bool ready;
    } const cases[] = {
        {true, true, true, false},
        {true, true, false, true},
        {true, false, true, true},   // no model: nothing of his to wait for
        {false, true, true, true},   // not an encounter scenario
    };
    for (const Case& c : cases) {
        Scenario(c.encounter ? 1 : 0, c.encounter ? 1 : 0, nullptr, nullptr);
        if (c.model && partner.m_humanDraw == nullptr) partner.m_humanDraw = new CHumanDraw();
        if (!c.model) {
            delete partner.m_humanDraw;
            partner.m_humanDraw = nullptr;
        }
        partner.m_motion->current.id = c.loading ? Motion::kMotionFallback : 5;
        partner.m_motion->pendingId = c.loading ? 40 : 0;
        EXPECT_EQ(preload->IsReady(), c.ready) << c.encounter << c.model << c.loading;
    }
    TalkPartnerStandIn = nullptr;
    // The motion was made here, not through the motion services that a human gives its motion back to.
    delete partner.m_motion;
    partner.m_motion = nullptr;
}

// Scenario 0 a street encounter with its disposition and camera scene, scenario 1 an ordinary one.
void TwoScenarios(CScenarioManager& scenarios) {
    CScenarioManager::Group group;
    group.scenarios.resize(2);
    group.scenarios[0].kind = 1;
    group.scenarios[0].ints = {{28, 1}, {35, 1}};
    group.scenarios[0].texts[3] = "ene_st_x_0001";
    group.scenarios[0].texts[4] = "street";
    scenarios.m_groups = {group};
    scenarios.m_currentScenario = 1;
}

TEST_F(EncounterScenario, MakingAnEncounterScenarioCurrentRunsTheStartHookOnceAndLeavingItTheEndHook) {
    TwoScenarios(scenarios);
    scenarios.SetCurrentScenario(0);
    EXPECT_EQ(scenarios.GetStartedEncounter(), 0);
    ASSERT_NE(dispose->GetPendingFile(), nullptr) << "the start hook preloads the encounter's disposition";
    EXPECT_NE(dispose->GetPendingFile()->generated, 0) << "a street encounter's disposition takes participants";
    CActionBase* motionCamera = GetActionById(kPreBtlCamHeldId);
    ASSERT_NE(motionCamera, nullptr);
    EXPECT_NE(GetActionById(kPreloadMotionCamId), nullptr);

    // Made current again, it has started already: nothing is preloaded a second time.
    dispose->Release();
    scenarios.SetCurrentScenario(0);
    EXPECT_EQ(dispose->GetPendingFile(), nullptr);
    EXPECT_EQ(motionCamera->GetFlags() & kActionFlagKilled, 0u);

    // Another scenario: the end hook runs while the encounter is still current (the motion camera of an
    // encounter scenario goes), and the scenario asked for stays current.
    scenarios.SetCurrentScenario(1);
    EXPECT_EQ(scenarios.GetStartedEncounter(), -1);
    EXPECT_NE(motionCamera->GetFlags() & kActionFlagKilled, 0u);
    EXPECT_EQ(scenarios.GetCurrentScenario(), 1u);
    EXPECT_EQ(scenarios.GetOverride(), 1);
}

TEST_F(EncounterScenario, OnlyTheGamesManagerRunsTheHooksAndTheStackScenarioStartsNone) {
    TwoScenarios(scenarios);
    g_pScenarioManager = nullptr;
    scenarios.SetCurrentScenario(0);  // a manager that is not the game's
    EXPECT_EQ(scenarios.GetStartedEncounter(), -1);
    EXPECT_EQ(dispose->GetPendingFile(), nullptr);
    g_pScenarioManager = &scenarios;
    scenarios.SetCurrentScenario(-1);  // back to the stack's scenario: nothing is asked to start
    EXPECT_EQ(scenarios.GetStartedEncounter(), -1);
    EXPECT_EQ(dispose->GetPendingFile(), nullptr);
}

// As the encounter starts, a street fight resets the player's moveset and keeps him as he moves; any other
// encounter scene brings him back to standing (a neutral request that re-enters his state).
TEST_F(EncounterScenario, TheStartingEncounterBringsThePlayerBackToStandingUnlessItIsAStreetFight) {
    struct Case {
        int32_t p28;
        bool standing;
    };
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{1, false}}) {
        Fighter player;
        zelk_test::TestFighterSlots slots;
        slots.SetPlayer(&player);
        ASSERT_EQ(GetPlayerFighter(), &player);
        Scenario(c.p28, 1, nullptr, "rnd");
        auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
        ASSERT_NE(preload, nullptr);
        preload->SetMode(1);
        player.stateFlags = 0;
        player.moveset = 0;
        preload->Update();
        preload->Update();  // the start
        EXPECT_EQ((player.stateFlags & kStateFlagReenter) != 0, c.standing) << c.p28;
        EXPECT_EQ(player.moveset == 233, !c.standing) << "the street fight's moveset reset, " << c.p28;
        slots.Reset();
    }
}

// The start hook's battle caption: a street encounter shows the engaged group's banner (the two special
// banners in their value-100 form), another encounter scenario the caption record its parameter 7 names.
TEST_F(EncounterScenario, TheStartHookShowsTheEncountersBattleCaption) {
    auto* caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    const std::string records = zelk_test::write_caption_records(
        {{7, 0, "story_fight", "Showdown", "cap_story"}, {9, 0, "2d_mn_bc_han_varnel_bc", "Gang", "unused"}});
    ASSERT_TRUE(caption->LoadRecords(records.data(), records.size()));
    ASSERT_NE(CreateAction(kRandomEncountActionId, nullptr), nullptr);
    const char* savedBanner = g_EncounterKindBanners[0];
    struct Case {
        int32_t p28;
        const char* banner;  // the banner of the engaged group (nothing engaged: the first kind's)
        int32_t captionId;   // what the caption shows: a record's id, or -1 for a banner shown by name
        int32_t mode;
        const char* text;
        const char* texture;
    } const cases[] = {
        {1, "2d_mn_bc_plain_bc", -1, 0, "", "data/2d/cse/caption/2d_mn_bc_plain_bc.dds"},
        {1, "2d_mn_bc_han_varnel_bc", -1, 100, "Gang", "data/2d/cse/caption/2d_mn_bc_han_varnel_bc.dds"},
        {1, "2d_mn_bc_cea_kuroaku_bc", -1, 100, "", "data/2d/cse/caption/2d_mn_bc_cea_kuroaku_bc.dds"},
        // The scenario model holds no second entry (-1): the mode is that entry, not the record's own.
        {0, "2d_mn_bc_plain_bc", 7, -1, "Showdown", "data/2d/cse/caption/cap_story.dds"},
        {2, nullptr, 7, -1, "Showdown", "data/2d/cse/caption/cap_story.dds"},
    };
    for (const Case& c : cases) {
        caption->Reset();
        g_EncounterKindBanners[0] = c.banner;
        captionEntries[0] = 7;
        Scenario(c.p28, 1, nullptr, "rnd");
        EncounterScenarioStartHook();
        EXPECT_TRUE(caption->IsLoading()) << c.p28 << " " << (c.banner ? c.banner : "-");
        EXPECT_EQ(caption->GetCaptionId(), c.captionId) << c.p28;
        EXPECT_EQ(caption->GetMode(), c.mode) << c.p28;
        EXPECT_EQ(caption->GetText(), c.text) << c.p28;
        EXPECT_EQ(caption->GetTexturePath(), c.texture) << c.p28;
        dispose->ReleasePending();
    }
    // A scenario that names no caption, or a fight already running, shows none.
    caption->Reset();
    captionEntries[0] = -1;
    Scenario(0, 1, nullptr, "rnd");
    EncounterScenarioStartHook();
    EXPECT_FALSE(caption->IsLoading());
    captionEntries[0] = 7;
    Scenario(0, 1, nullptr, "rnd");
    MissionAttributeStandIn = 0xC0000000u;
    EncounterScenarioStartHook();
    EXPECT_FALSE(caption->IsLoading());
    g_EncounterKindBanners[0] = savedBanner;
}

// The end hook gives the battle motion archives back: those of the field fight (25), the staged fight (5)
// and the story (22), whichever the encounter brought in; other archives stay.
TEST_F(EncounterScenario, TheEndHookReleasesTheEncountersMotionArchives) {
    auto* motions = dynamic_cast<MotionManager*>(CreateAction(4, nullptr));
    ASSERT_NE(motions, nullptr);
    motions->Update();  // the packs it asked for when built cannot load here and go at its first frame
    ASSERT_EQ(motions->GetArchiveQueueCount(), 0u);
    const std::initializer_list<int32_t> asked = {25, 5, 22, 3};
    for (int32_t archive : asked) motions->RequestArchive(archive, false, false);
    for (int32_t archive : asked) ASSERT_EQ(motions->GetArchiveState(archive), Motion::kArchiveLoading) << archive;
    Scenario(0, 0, nullptr, nullptr);  // not an encounter scenario: nothing is released
    EncounterScenarioEndHook();
    for (int32_t archive : asked) EXPECT_EQ(motions->GetArchiveState(archive), Motion::kArchiveLoading) << archive;
    Scenario(1, 1, nullptr, "street");
    EncounterScenarioEndHook();
    for (int32_t archive : {25, 5, 22})
        EXPECT_EQ(motions->GetArchiveState(archive), Motion::kArchiveReleasedWhileLoading) << archive;
    EXPECT_EQ(motions->GetArchiveState(3), Motion::kArchiveLoading);
}

// While the preload waits for the scene, the talk that created it is taken off the screen; it comes back
// when the preload ends.
TEST_F(EncounterScenario, ThePreloadHidesTheTalkWhileItLivesAndGivesItBackWhenItEnds) {
    CCCC* conversation = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(conversation, nullptr);
    CMsgPlay talk;
    conversation->talkPlayer = &talk;
    Scenario(0, 0, nullptr, nullptr);
    auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
    ASSERT_NE(preload, nullptr);
    EXPECT_EQ(talk.active, 0);
    EXPECT_EQ(talk.visible, 0);
    preload->Update();
    preload->Update();  // the start: it ends itself
    EXPECT_EQ(talk.active, 0) << "still there until the manager deletes it";
    actions->FlushDestroyQueue();
    EXPECT_EQ(talk.active, 1);
    EXPECT_EQ(talk.visible, 1);
    conversation->talkPlayer = nullptr;
}

// When the preload ends after the encounter's end finished the motion-camera preload, that preload and the
// motion camera go with it at once; a motion-camera preload still in use stays, and so does its camera.
TEST_F(EncounterScenario, EndingThePreloadDestroysAFinishedMotionCameraPreloadAndItsCamera) {
    for (const bool finished : {true, false}) {
        Scenario(0, 0, nullptr, nullptr);  // no camera scene: the motion-camera preload is ready at once
        CActionBase* motion = CreateAction(kPreBtlCamHeldId, nullptr);
        auto* cameras = dynamic_cast<CActionPreloadMotionCam*>(CreateAction(kPreloadMotionCamId, nullptr));
        ASSERT_NE(motion, nullptr);
        ASSERT_NE(cameras, nullptr);
        auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
        ASSERT_NE(preload, nullptr);
        preload->Update();
        if (finished) cameras->RequestRelease();
        preload->Update();
        ASSERT_NE(preload->GetFlags() & kActionFlagKilled, 0u);
        actions->FlushDestroyQueue();
        EXPECT_EQ(GetActionById(kPreloadMotionCamId) == nullptr, finished) << finished;
        EXPECT_EQ(GetActionById(kPreBtlCamHeldId) == nullptr, finished) << finished;
        if (!finished) {
            motion->DestroyNow();
            cameras->DestroyNow();
        }
    }
}

}  // namespace encount_preload_test
}  // namespace
