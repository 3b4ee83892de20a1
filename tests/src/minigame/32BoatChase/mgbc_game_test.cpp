#include "src/minigame/32BoatChase/mgbc_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/msg/scenario_state.h"
#include "src/file/file_archive_kinds.h"
#include "src/save_data/save_data.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/boat_chase_course_writer.h"
#include "tests/support/boat_chase_enemy_pose.h"
#include "tests/support/par_writer.h"
#include "tests/support/bare_conversation.h"
#include "src/msg/ccc.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "engine/model/material_state.h"
#include "engine/gs/render_context.h"
#include "tests/support/recording_context.h"
#include "src/camera/camera_manager.h"
#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/input_device_manager.h"
#include "src/save_data/system_data.h"
#include "src/minigame/32BoatChase/mgbc_camera.h"
#include "src/minigame/32BoatChase/mgbc_draw_nodes.h"
#include "src/sixaxis_listener.h"

namespace {

using zelk_test::BoatChaseParamSpec;

// Four entries told apart by the player's hit points (1000 + 100 × entry); nothing moves by itself.
std::vector<BoatChaseParamSpec> StillEntries() {
    std::vector<BoatChaseParamSpec> entries(4);
    for (size_t i = 0; i < entries.size(); ++i) {
        BoatChaseParamSpec& e = entries[i];
        e.playerHp = 1000 + 100 * int32_t(i);
        e.playerMax2 = e.playerMin2 = e.playerAccel2 = 0.0f;
        e.enemyNear2 = e.enemyFar2 = 0.0f;
        e.playerDrift2 = 0;
    }
    return entries;
}

std::string StillCourse() {
    zelk_test::BoatChaseRoutePointSpec start;
    start.position[2] = 100.0f;
    return zelk_test::WriteBoatChaseCourse({start, zelk_test::BoatChaseRoutePointSpec{}}, 3);
}

// The chase's game action run on its real pack: "data/minigame/bc/bc.par" in the file tree with the course
// and parameter members of courses 00 and 01.
class MgBcGameFlow : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        ctt::empty_collision_world();  // the obstacles' shapes need a primitive pool of their own
        g_pActionManager = &actions;
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, 0);
        std::vector<BoatChaseParamSpec> alt = StillEntries();
        alt[0].playerHp = 7;
        Mount(StillCourse(), zelk_test::WriteBoatChaseParams(StillEntries()),
              zelk_test::WriteBoatChaseParams(alt));
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = nullptr;
        g_pSaveData = savedData;
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, 0);
        ScreenFadeReset();
        ctt::empty_collision_world();
        Loaders::TearDown();
    }
    void Mount(const std::string& course, const std::string& params, const std::string& altParams) {
        const std::string inner = zelk_test::write_par(
            {{"00.bcd", course}, {"00.bin", params}, {"01.bcd", course}, {"01.bin", altParams}}, {});
        pack = zelk_test::write_par({{"bc.par", inner}}, {});
        ASSERT_NE(MountInMemory("data/minigame/bc", pack), 0u);
    }
    void SetDifficulty(uint8_t d) {
        std::vector<uint8_t> image(CSaveData::kImageSize);
        data->WriteImage(image.data());
        image[game_data::kDifficultyAt] = d;
        data->ReadImage(image.data(), image.size());
    }
    CActionMgBcGame* Begin() {
        game = dynamic_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
        EXPECT_NE(game, nullptr);
        if (game == nullptr) return nullptr;
        game->Begin();
        Pump();
        return game;
    }
    void Frame() {
        game->Update();
        game->PostUpdate();
    }
    // Runs until the race (state 3); the number of frames spent in the intro.
    int32_t RunToRace() {
        Frame();  // Begin's loading state is committed
        EXPECT_EQ(game->GetState(), eBcGameLoading);
        Frame();  // everything has loaded: the intro
        EXPECT_EQ(game->GetState(), eBcGameIntro);
        int32_t introFrames = 0;
        while (game->GetState() == eBcGameIntro && introFrames < 500) {
            Frame();
            ++introFrames;
        }
        return introFrames;
    }

    CActionManager actions;
    CSaveData* savedData = nullptr;
    std::unique_ptr<CSaveData> data;
    std::string pack;
    CActionMgBcGame* game = nullptr;
};

TEST_F(MgBcGameFlow, LoadsThePackThenRuns121IntroUpdatesBeforeTheRace) {
    ASSERT_NE(Begin(), nullptr);
    EXPECT_EQ(game->GetState(), eBcGameIdle);  // Begin's state change is committed by the post-update
    ASSERT_NE(game->GetBoatMan(), nullptr);
    EXPECT_EQ(game->GetBoatMan()->GetRoute().count, 2);
    EXPECT_EQ(game->GetBlockMan()->GetCount(), 3);
    EXPECT_EQ(RunToRace(), 121);
    EXPECT_EQ(game->GetState(), eBcGameRace);
    EXPECT_EQ(game->GetIntroFrames(), 121);
    EXPECT_EQ(game->GetCourseLoader(), nullptr);  // deleted when the intro starts
    EXPECT_EQ(game->GetBoatMan()->GetPlayerHp(), 1000);
}

TEST_F(MgBcGameFlow, BothBoatsAtZeroInOneFrameIsAWin) {
    ASSERT_NE(Begin(), nullptr);
    RunToRace();
    game->GetBoatMan()->GetPlayer()->m_hp = 0;
    game->GetBoatMan()->GetEnemy()->m_hp = 0;
    Frame();
    EXPECT_TRUE(game->IsWon());
    EXPECT_EQ(game->GetState(), eBcGameWonWait);
    // No heat-action manager takes the finishing scene: after a short wait the chase ends as won, never
    // entering the finishing state.
    for (int i = 1; i < kBcUnplayedFinishFrames; ++i) Frame();
    EXPECT_EQ(game->GetState(), eBcGameWonWait);
    Frame();
    EXPECT_EQ(game->GetState(), eBcGameExit);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_TRUE(game->IsWon());
}

TEST_F(MgBcGameFlow, TheEscapeLosesWithHitPointsLeftAndTheFadeEndsTheChase) {
    CreateAction(kActionIdMgBcMan, nullptr);  // the manager's music (none) and fade
    ASSERT_NE(Begin(), nullptr);
    RunToRace();
    // The CPU boat keeps to its guide points: it is put, guides and all, 500 units on.
    zelk_test::MoveBoatChaseEnemy(game->GetBoatMan()->GetEnemy(), 0.0f, 500.0f);
    Frame();
    EXPECT_FALSE(game->IsWon());
    EXPECT_GT(game->GetBoatMan()->GetPlayerHp(), 0);
    EXPECT_EQ(game->GetState(), eBcGameLost);
    for (int i = 0; i < 40 && !game->IsFinished(); ++i) Frame();
    EXPECT_TRUE(game->IsFinished());
}

TEST_F(MgBcGameFlow, TheParameterEntryFollowsTheDifficultyAndTheAltCourseTakesEntryZeroOfItsOwnFile) {
    struct Case {
        int difficulty;
        bool alt;
        int32_t entry, playerHp;
    };
    constexpr Case kCases[] = {{0, false, 1, 1100}, {1, false, 0, 1000}, {2, false, 2, 1200},
                               {3, false, 3, 1300}, {3, true, 0, 7},     {9, false, 0, 1000}};
    for (const Case& c : kCases) {
        SetDifficulty(uint8_t(c.difficulty));
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, c.alt ? 1 : 0);
        ASSERT_NE(Begin(), nullptr);
        EXPECT_EQ(game->GetParamEntry(), c.entry) << c.difficulty << " " << c.alt;
        EXPECT_EQ(game->GetParams().Int(0), c.playerHp) << c.difficulty << " " << c.alt;
        EXPECT_EQ(game->IsAltCourse(), c.alt);
        // The boats are made with their course's wakes: the chaser has its own pair everywhere, the player's
        // boat takes the alternate pair on the alternate course only.
        ASSERT_NE(game->GetBoatMan(), nullptr);
        const CMgBcBoatPlayer* player = game->GetBoatMan()->GetPlayer();
        const CMgBcBoatEnemy* enemy = game->GetBoatMan()->GetEnemy();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(player->m_wakeIds[0], c.alt ? 112520008u : 112520002u);
        EXPECT_EQ(player->m_wakeIds[1], c.alt ? 112520009u : 112520003u);
        EXPECT_EQ(enemy->m_wakeIds[0], 112520005u);
        EXPECT_EQ(enemy->m_wakeIds[1], 112520006u);
        game->DestroyNow();
    }
}

TEST_F(MgBcGameFlow, NullShortAndOverclaimingMembersChangeNothing) {
    ASSERT_NE(Begin(), nullptr);
    const int32_t before = game->GetParams().Int(0);
    game->OnParamFile(nullptr, 1000);
    std::string shortParams = zelk_test::WriteBoatChaseParams({BoatChaseParamSpec{}});
    SetDifficulty(3);
    game->DestroyNow();
    ASSERT_NE(Begin(), nullptr);
    ASSERT_EQ(game->GetParamEntry(), 3);
    const int32_t hp3 = game->GetParams().Int(0);
    game->OnParamFile(shortParams.data(), uint32_t(shortParams.size()));  // entry 3 is not in it
    EXPECT_EQ(game->GetParams().Int(0), hp3);
    EXPECT_NE(before, 0);

    const int32_t route = game->GetBoatMan()->GetRoute().count;
    game->OnCourseFile(nullptr, 64);
    struct Claim {
        int64_t routeCount, blockCount;
        int32_t blocksWritten;  // records actually in the member
    };
    // Counts past what the member holds, negative counts, and 257 obstacles that the member does hold but
    // the obstacle manager's 256 slots do not.
    for (const auto& [routeCount, blockCount, written] :
         std::vector<Claim>{{5, 0, 0}, {1, 9, 0}, {0xFFFFFFFFll, 0, 0}, {257, 0, 0}, {1, 0xFFFFFFFEll, 0}, {1, 257, 257}}) {
        std::string course = zelk_test::WriteBoatChaseCourse({zelk_test::BoatChaseRoutePointSpec{}}, written, routeCount, blockCount);
        game->OnCourseFile(course.data(), uint32_t(course.size()));
        EXPECT_EQ(game->GetBoatMan()->GetRoute().count, route) << routeCount << " " << blockCount;
        EXPECT_EQ(game->GetBlockMan()->GetCount(), 3) << routeCount << " " << blockCount;
    }
    std::string headerOnly(20, '\0');
    game->OnCourseFile(headerOnly.data(), uint32_t(headerOnly.size()));
    EXPECT_EQ(game->GetBoatMan()->GetRoute().count, route);
}

TEST_F(MgBcGameFlow, ALostRaceAsksForItsTalkByHowItWasLostAndFadesOnlyOnceNoTalkRuns) {
    CreateAction(kActionIdMgBcMan, nullptr);
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    struct Case {
        bool sunk;
        int32_t variant;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        ASSERT_NE(Begin(), nullptr);
        RunToRace();
        if (c.sunk) {
            game->GetBoatMan()->GetPlayer()->m_hp = 0;
        } else {
            // The CPU boat keeps to its guide points: it is put, guides and all, 500 units on.
            zelk_test::MoveBoatChaseEnemy(game->GetBoatMan()->GetEnemy(), 0.0f, 500.0f);
        }
        const int32_t before = talk->m_talkRequests;
        talk->pauseRequestA = 1;  // a talk runs
        Frame();
        ASSERT_EQ(game->GetState(), eBcGameLost);
        EXPECT_EQ(talk->m_talkRequests, before + 1);
        EXPECT_EQ(talk->m_lastTalk.speaker, kBcLostTalk);
        EXPECT_EQ(talk->m_lastTalk.variant, c.variant) << c.sunk;
        EXPECT_EQ(talk->m_lastTalk.number, 17);
        for (int i = 0; i < 40; ++i) Frame();
        EXPECT_EQ(game->GetState(), eBcGameLost);  // the fade waits for the talk
        EXPECT_FALSE(ScreenFadeIsActive());
        talk->pauseRequestA = 0;
        for (int i = 0; i < 40 && !game->IsFinished(); ++i) Frame();
        EXPECT_TRUE(game->IsFinished());
        game->DestroyNow();
        ScreenFadeReset();
    }
}

// A boat-chase mesh made in code: parts with material attributes; every part drawn is recorded by its
// mesh name and attribute.
class ChaseMesh : public IStagePartMesh {
public:
    ChaseMesh(const char* name, std::vector<uint16_t> parts, std::vector<std::string>* log)
        : name_(name), parts_(std::move(parts)), log_(log) {}
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return uint32_t(parts_.size()); }
    // The test names a part by its pass group (0x11, 0x22, 0x44); its material, as the engine computes it, carries
    // one variant bit of that group.
    uint16_t PartMaterialAttribute(uint32_t p) const override {
        if (p >= parts_.size()) return 0;
        const uint16_t label = parts_[p];
        return label == 0x11 ? 0x01 : label == 0x22 ? 0x02 : label == 0x44 ? 0x04 : label;
    }
    void DrawPartItems(uint32_t p) override {
        char word[32];
        std::snprintf(word, sizeof word, "%s:%x", name_, unsigned(parts_[p]));
        log_->push_back(word);
        stencilAtDraw.push_back((vqd::gs_render_state().depth_control & 0xF0) != 0);
        depthAtDraw.push_back(vqd::gs_render_state().depth_control);
        const vqd::render_context* c = vqd::gs_current_render_context();
        alphaAtDraw.push_back(c != nullptr ? c->colour.color[3] : -1.0f);
    }
    std::vector<bool> stencilAtDraw;     // the render state's stencil nibble at each part drawn
    std::vector<uint8_t> depthAtDraw;    // the render state's whole depth-stencil control byte at each part drawn
    std::vector<float> alphaAtDraw;      // the render context's colour alpha at each part drawn (-1: none)
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = half[i] = i < 3 ? 1.0f : 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override { log_->push_back(std::string(name_) + ":opaque-queue"); }
    void DrawLuminanceQueueTranslucent() override { log_->push_back(std::string(name_) + ":luminance-queue"); }

private:
    const char* name_;
    std::vector<uint16_t> parts_;
    std::vector<std::string>* log_;
};

class MgBcGameDraw : public MgBcGameFlow {
protected:
    void SetUp() override {
        MgBcGameFlow::SetUp();
        s_meshes[0] = &playerHull;
        s_meshes[1] = &enemyHull;
        s_meshes[2] = &wake;
        s_drum = &drum;
        savedLookup = SetStageMeshLookup([](CActionStage*, uint16_t id, stage::CStageArea*) -> IStagePartMesh* {
            if (id == kBcBlockMeshIds[eBcBlockDrum]) return s_drum;
            return id >= kBcPlayerBoatMesh && id <= kBcWakeMesh ? s_meshes[id - kBcPlayerBoatMesh] : nullptr;
        });
        ASSERT_NE(CreateAction(7, nullptr), nullptr);
    }
    void TearDown() override {
        SetStageMeshLookup(savedLookup);
        MgBcGameFlow::TearDown();
    }
    std::vector<std::string> log;
    ChaseMesh playerHull{"player", {0x11, 0x22, 0x10, 0x44, 0x08, 0x01}, &log};
    ChaseMesh enemyHull{"enemy", {0x11}, &log};
    ChaseMesh wake{"wake", {0x08, 0x44, 0x22, 0x11}, &log};
    ChaseMesh drum{"drum", {0x11, 0x22, 0x10}, &log};
    static inline IStagePartMesh* s_meshes[3] = {};
    static inline IStagePartMesh* s_drum = nullptr;
    // The drum's draws in the log, in order.
    std::vector<std::string> DrumLog() const {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e.rfind("drum:", 0) == 0) out.push_back(e);
        return out;
    }
    // A camera of the camera manager that looks at the course's drum (at the origin) from 10 units away.
    void LookAtTheDrum(float distance = 10.0f) {
        if (g_pActionCameraManager == nullptr) {
            ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
        }
        auto* camera = new CCameraStatic;
        const float eye[4] = {0.0f, 2.0f, distance, 0.0f};
        std::memcpy(camera->m_eye, eye, sizeof eye);
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        ASSERT_NE(id, kCameraIdFailure);
        g_pActionCameraManager->SetCurrentCamera(int32_t(id));
    }
    StageMeshLookup savedLookup = nullptr;
};

TEST_F(MgBcGameDraw, TheBoatsShowByStateAndDrawTheirHullAndWakeGroupsInOrder) {
    ASSERT_NE(Begin(), nullptr);
    game->BindModels();
    CMgBcBoatMan* boats = game->GetBoatMan();
    RunToRace();
    game->DrawClipSetup();
    EXPECT_TRUE(boats->GetPlayer()->IsVisible());
    EXPECT_TRUE(boats->GetEnemy()->IsVisible());
    EXPECT_EQ(boats->GetPlayer()->GetRider()->GetFlags() & kEntityFlagHidden, 0u);
    log.clear();
    game->DrawOpaque();
    // The opaque group takes both its variants: the player hull's plain, shadow-receiving and one-bit parts.
    const std::vector<std::string> opaque = {"player:11", "player:10", "player:1", "wake:22", "wake:44", "wake:8",
                                             "enemy:11", "wake:22", "wake:44", "wake:8"};
    EXPECT_EQ(log, opaque);
    log.clear();
    game->DrawSorted();
    const std::vector<std::string> sorted = {"player:22", "player:44", "player:8"};
    EXPECT_EQ(log, sorted);
    log.clear();
    game->DrawShadowLayer0();
    EXPECT_TRUE(log.empty());  // layer 0 draws no boat

    boats->GetPlayer()->m_hp = 0;
    Frame();
    ASSERT_EQ(game->GetState(), eBcGameLost);
    game->DrawClipSetup();
    EXPECT_TRUE(boats->GetPlayer()->IsVisible());
    EXPECT_FALSE(boats->GetEnemy()->IsVisible());
    EXPECT_NE(boats->GetEnemy()->GetRider()->GetFlags() & kEntityFlagHidden, 0u);
}

// The render-state set-ups around the boats' groups and passes, as the draw steps report them.
TEST_F(MgBcGameDraw, EachPassSetsItsRenderStateAroundTheGroupsItDraws) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    cameras->SetCurrentCamera(1, 0);
    CCameraBase* camera = cameras->GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(Begin(), nullptr);
    game->BindModels();
    RunToRace();
    float at[4];
    game->GetPlayerPosition(at);
    for (int c = 0; c < 3; ++c) camera->m_eye[c] = at[c] + (c == 1 ? 5.0f : 0.0f);  // both boats within 40 units
    game->DrawClipSetup();
    ASSERT_TRUE(game->GetBoatMan()->GetPlayer()->IsVisible());

    SetStagePartsDrawTrace(
        [](void* user, const char* event, int32_t value) {
            static_cast<std::vector<std::string>*>(user)->push_back(std::string(event) + "=" + std::to_string(value));
        },
        &log);
    vqd::gs_mesh_set_stencil(true);
    log.clear();
    game->DrawOpaque();
    const std::vector<std::string> opaque = {
        "blend=0", "player:11", "player:10", "player:1", "colorwrite=1", "blend=0", "wake:22", "colorwrite=3",
        "blend=1", "wake:44",
        "colorwrite=2", "blend=1", "wake:8", "blend=0", "enemy:11", "colorwrite=1", "blend=0", "wake:22",
        "colorwrite=3", "blend=1", "wake:44", "colorwrite=2", "blend=1", "wake:8",
        "blend=0", "drum:11", "drum:10"};  // then the course's drum
    EXPECT_EQ(log, opaque);
    // The wake draws with the stencil nibble cleared; the hulls, and what comes after, with it set.
    EXPECT_EQ(playerHull.stencilAtDraw, std::vector<bool>(3, true));
    EXPECT_EQ(wake.stencilAtDraw, std::vector<bool>(6, false));
    EXPECT_NE(vqd::gs_render_state().depth_control & 0xF0, 0);

    log.clear();
    game->DrawSorted();
    const std::vector<std::string> sorted = {"colorwrite=1", "blend=0", "player:22", "colorwrite=3", "blend=1",
                                             "player:44", "colorwrite=2", "blend=1", "player:8",
                                             "colorwrite=1", "blend=0", "colorwrite=3", "blend=1",
                                             "colorwrite=2", "blend=1",
                                             // the drum's translucent groups in the same modes
                                             "colorwrite=1", "blend=0", "drum:22", "colorwrite=3", "blend=1",
                                             "colorwrite=2", "blend=1"};
    EXPECT_EQ(log, sorted);

    StagePartsSetShadowValues(1, 0);
    log.clear();
    game->DrawShadowBrightness();
    // Brightness mode 0 for the whole hull, then 1 for its shadow-receiving groups.
    const std::vector<std::string> brightness = {
        "shadow=0", "player:opaque-queue", "shadow=2", "blend=0", "player:10",
        "shadow=0", "enemy:opaque-queue",  "shadow=2", "blend=0",
        "drum:opaque-queue", "blend=0", "drum:10"};
    EXPECT_EQ(log, brightness);

    log.clear();
    game->DrawShadowLayer1();
    // Pass groups 17 and 34 of each hull near the camera into the shadow layer.
    const std::vector<std::string> layer1 = {"player:11", "player:10", "player:1", "player:22", "enemy:11"};
    EXPECT_EQ(log, layer1);

    camera->m_eye[2] = at[2] + 200.0f;  // far from both
    game->DrawClipSetup();
    log.clear();
    game->DrawShadowLayer1();
    EXPECT_TRUE(log.empty());
    SetStagePartsDrawTrace(nullptr, nullptr);
    StagePartsSetShadowValues(0, 0);
}

TEST_F(MgBcGameDraw, WithoutAStageTheModelsStayUnbound) {
    GetActionById(7)->DestroyNow();
    ASSERT_NE(Begin(), nullptr);
    game->BindModels();
    RunToRace();
    game->DrawClipSetup();
    EXPECT_FALSE(game->GetBoatMan()->GetPlayer()->IsVisible());
    log.clear();
    game->DrawOpaque();
    EXPECT_TRUE(log.empty());
}

TEST_F(MgBcGameDraw, ObstaclesDrawOnlyInTheRaceStatesAndNotInTheShadowPassesOfTheAltCourse) {
    for (bool alt : {false, true}) {
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, alt ? 1 : 0);
        ASSERT_NE(Begin(), nullptr);
        game->BindModels();
        LookAtTheDrum();
        log.clear();
        game->DrawClipSetup();
        game->DrawOpaque();
        EXPECT_TRUE(DrumLog().empty());  // loading
        RunToRace();
        LookAtTheDrum();
        log.clear();
        game->DrawClipSetup();
        game->DrawShadowLayer0();
        game->DrawShadowLayer1();
        game->DrawShadowBrightness();
        game->DrawOpaque();
        game->DrawSorted();
        std::vector<std::string> want;
        // Shadow layer 0: the drum's pass groups 17 and 34; the brightness pass: the whole drum, then its 0x10 parts.
        if (!alt) want = {"drum:11", "drum:10", "drum:22", "drum:opaque-queue", "drum:10"};
        for (const char* e : {"drum:11", "drum:10", "drum:22"}) want.push_back(e);
        EXPECT_EQ(DrumLog(), want) << alt;
        game->GetBoatMan()->GetPlayer()->m_hp = 0;
        Frame();
        ASSERT_EQ(game->GetState(), eBcGameLost);
        log.clear();
        game->DrawClipSetup();
        game->DrawOpaque();
        EXPECT_TRUE(DrumLog().empty());  // the lost state shows the course but not the obstacles
        EXPECT_TRUE(game->IsCourseShown());
        EXPECT_FALSE(game->IsInRace());
        game->DestroyNow();
    }
}

// At the edge of its range the drum is drawn only by the fading draw of the depth-sorted pass: every part at
// the faded alpha in depth mode 1, the stencil nibble kept, and the alpha and the mode from before put back.
TEST_F(MgBcGameDraw, AFadingObstacleDrawsAtItsFadeInDepthModeOneAndPutsTheStateBack) {
    const auto context = std::make_unique<zelk_test::recording_context>();
    ASSERT_NE(Begin(), nullptr);
    game->BindModels();
    RunToRace();
    LookAtTheDrum(99.9f);
    game->DrawClipSetup();
    const CMgBcBlockBase* block = game->GetBlockMan()->GetBlock(0);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->m_flags & kBcBlockFading, 0u);
    const float fade = block->m_alpha * block->m_fade;
    ASSERT_GT(fade, 0.0f);
    ASSERT_LT(fade, 0.05f);
    struct Case {
        int32_t modeBefore;
        bool stencil;
    };
    constexpr Case kCases[] = {{2, true}, {3, false}, {0, true}};
    for (const Case& c : kCases) {
        vqd::gs_mesh_set_stencil(c.stencil);
        StagePartsSetColorWriteMode(c.modeBefore);
        const uint8_t before = vqd::gs_render_state().depth_control;
        log.clear();
        drum.depthAtDraw.clear();
        drum.alphaAtDraw.clear();
        game->GetBlockMan()->DrawFading();
        EXPECT_EQ(DrumLog(), (std::vector<std::string>{"drum:11", "drum:22", "drum:10"})) << c.modeBefore;
        ASSERT_EQ(drum.depthAtDraw.size(), 3u);
        for (size_t i = 0; i < drum.depthAtDraw.size(); ++i) {
            EXPECT_EQ(drum.depthAtDraw[i], uint8_t((before & 0xF1) | 1)) << c.modeBefore << " " << i;
            EXPECT_FLOAT_EQ(drum.alphaAtDraw[i], fade) << c.modeBefore << " " << i;
        }
        EXPECT_EQ(vqd::gs_render_state().depth_control, before) << c.modeBefore;
        EXPECT_FLOAT_EQ(vqd::gs_current_render_context()->colour.color[3], 1.0f);
    }
    // In the depth-sorted pass the fading draw follows the boats' translucent groups, whose last mode (2)
    // is what it puts back.
    vqd::gs_mesh_set_stencil(true);
    log.clear();
    drum.depthAtDraw.clear();
    game->DrawSorted();
    EXPECT_EQ(DrumLog(), (std::vector<std::string>{"drum:11", "drum:22", "drum:10"}));
    EXPECT_EQ(drum.depthAtDraw, std::vector<uint8_t>(3, 0xF1));
    EXPECT_EQ(vqd::gs_render_state().depth_control, 0xF2);
}

// The chase's first frame makes its seven draw nodes, one per pass it draws in, each owned by the game and
// calling that pass's callback.
TEST_F(MgBcGameDraw, TheFirstFrameMakesTheSevenDrawNodesInPassOrderEachCallingItsPass) {
    ASSERT_NE(Begin(), nullptr);
    game->BindModels();
    RunToRace();
    LookAtTheDrum();
    actions.RunPendingFirstFrames();
    std::vector<CDrawBase*> nodes;
    for (otl::link<CDrawBase>* l = game->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link())
        nodes.insert(nodes.begin(), l->owner());  // the newest is listed first
    ASSERT_EQ(nodes.size(), 7u);
    using Callback = void (CActionMgBcGame::*)();
    struct Node {
        bool (*is)(CDrawBase*);
        uint32_t mask;
        Callback callback;
    };
    const Node kNodes[7] = {
        {[](CDrawBase* n) { return dynamic_cast<CDrawMgBcClipSetup*>(n) != nullptr; }, 0x2, &CActionMgBcGame::DrawClipSetup},
        {[](CDrawBase* n) { return dynamic_cast<CDrawMgBcShadowmapLayer0*>(n) != nullptr; }, 0x4, &CActionMgBcGame::DrawShadowLayer0},
        {[](CDrawBase* n) { return dynamic_cast<CDrawMgBcShadowmapLayer1*>(n) != nullptr; }, 0x8, &CActionMgBcGame::DrawShadowLayer1},
        {[](CDrawBase* n) { return dynamic_cast<CDrawMgBcShadowmapBrightnessOpaque*>(n) != nullptr; }, 0x10,
         &CActionMgBcGame::DrawShadowBrightness},
        {[](CDrawBase* n) { return dynamic_cast<CDrawMgBcOpaque*>(n) != nullptr; }, 0x400, &CActionMgBcGame::DrawOpaque},
        {[](CDrawBase* n) { return dynamic_cast<CDrawMgBcSort*>(n) != nullptr; }, 0x1000, &CActionMgBcGame::DrawSorted},
        {[](CDrawBase* n) { return dynamic_cast<CDrawMgBc2D*>(n) != nullptr; }, 0x400000, &CActionMgBcGame::Draw2D},
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
        CDrawBase* n = nodes[i];
        EXPECT_TRUE(kNodes[i].is(n)) << i;
        EXPECT_EQ(n->GetPassMask(), kNodes[i].mask) << i;
        EXPECT_EQ(n->GetOwner(), game) << i;
        EXPECT_TRUE(n->IsRegistered()) << i;
        EXPECT_EQ(n->GetVisible(), nullptr) << i;
        // The node draws what its pass's callback draws.
        game->DrawClipSetup();
        log.clear();
        (game->*kNodes[i].callback)();
        const std::vector<std::string> direct = log;
        game->DrawClipSetup();
        log.clear();
        n->Draw();
        EXPECT_EQ(log, direct) << i;
    }
    // The clip set-up node is the one that decides what shows.
    log.clear();
    game->GetBoatMan()->GetPlayer()->m_flags = 0;
    nodes[0]->Draw();
    EXPECT_TRUE(game->GetBoatMan()->GetPlayer()->IsVisible());
    // The passes that draw leave their callbacks' marks.
    for (size_t i : {size_t(1), size_t(3), size_t(4), size_t(5)}) {
        log.clear();
        nodes[0]->Draw();
        nodes[i]->Draw();
        EXPECT_FALSE(log.empty()) << i;
    }
}

TEST_F(MgBcGameDraw, ADrawNodeCallsTheGameActionItFindsByIdAndNothingOnceItIsGone) {
    ASSERT_NE(Begin(), nullptr);
    game->BindModels();
    RunToRace();
    game->DrawClipSetup();
    CDrawMgBcOpaque opaque(nullptr);  // found by id, not through an owner
    CDrawMgBcSort sorted(nullptr);
    EXPECT_EQ(opaque.m_sortKeyOpaque, kBcOpaqueSortKey);
    EXPECT_EQ(opaque.GetPassMask(), 0x400u);
    EXPECT_FLOAT_EQ(sorted.m_cameraDepth[0], kBcSortedDepth);
    EXPECT_EQ(sorted.GetPassMask(), 0x1000u);
    log.clear();
    opaque.Draw();
    EXPECT_FALSE(log.empty());
    game->DestroyNow();
    game = nullptr;
    log.clear();
    opaque.Draw();
    sorted.Draw();
    EXPECT_TRUE(log.empty());
}

TEST_F(MgBcGameDraw, TheChaseCameraFollowsTheRaceAndARamShakesIt) {
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    ASSERT_NE(Begin(), nullptr);
    CMgBcCam* cam = game->GetChaseCamera();
    ASSERT_NE(cam, nullptr);
    Frame();
    Frame();  // the intro: behind the player's boat, swinging in
    EXPECT_EQ(cam->m_mode, kBcCamIntroSwing);
    float player[4];
    game->GetPlayerPosition(player);
    EXPECT_FLOAT_EQ(cam->m_followPoint[2], player[2]);
    for (int i = 0; i < 200 && game->GetState() == eBcGameIntro; ++i) Frame();
    ASSERT_EQ(game->GetState(), eBcGameRace);
    EXPECT_EQ(cam->m_mode, kBcCamFollow);
    CMgBcBoatEnemy* enemy = game->GetBoatMan()->GetEnemy();
    const float offset[4] = {0, 0, -2, 0};
    enemy->OnRammed(true, offset);
    EXPECT_EQ(cam->m_shakeStrength, 3);
    EXPECT_EQ(cam->m_shakeFrames, kBcCamShakeFrames);
    enemy->OnRammed(false, offset);
    EXPECT_EQ(cam->m_shakeStrength, 2);
    // A hit that counts on the course's drum shakes it at the drum's level.
    CMgBcBlockBase* drum = game->GetBlockMan()->GetBlock(0);
    ASSERT_NE(drum, nullptr);
    BcHitReaction reaction{};
    game->GetBlockMan()->HitTest(&reaction, drum->GetBoxHandle(), drum->m_position, 1.4f);
    EXPECT_NE(reaction.flags & kBcHitDamage, 0u);
    EXPECT_EQ(cam->m_shakeStrength, 1);
    auto* finish = dynamic_cast<CMgBcCamFinishLose*>(g_pActionCameraManager->FindCamera(game->GetFinishCameraId()));
    ASSERT_NE(finish, nullptr);
    game->GetBoatMan()->GetPlayer()->m_hp = 0;
    Frame();
    ASSERT_EQ(game->GetState(), eBcGameLost);
    EXPECT_NEAR(finish->m_swingAngle, -19.9f, 1e-5f);  // started when the race was lost
}

TEST_F(MgBcGameFlow, TheRightStickTurnsTheChaseCameraPastAFullTurnBeforeItWrapsAndAtRestItEasesBehind) {
    vqd::PadState pads[vqd::kPadStateCount] = {};
    vqd::library_context* c = vqd::g_library_context;
    c->input_device_table = pads;
    c->input_device_count = vqd::kPadStateCount;
    new CActInputDeviceManager();
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    ASSERT_NE(Begin(), nullptr);
    RunToRace();
    CMgBcCam* cam = game->GetChaseCamera();
    ASSERT_NE(cam, nullptr);
    struct Case {
        float stick;
        bool eases;
    };
    // The smallest deflection that counts as moved turns the camera by less than a unit: it stays put.
    constexpr Case kCases[] = {{1.1920929e-7f, false}, {0.0f, true}};
    for (const Case& k : kCases) {
        cam->m_heading = 0x4000;
        cam->m_turnSpeed = 0.0f;
        pads[0].right_x = k.stick;
        g_pInputDeviceManager->PreUpdate();
        cam->Update();
        g_pInputDeviceManager->PostUpdate();
        EXPECT_EQ(cam->m_heading != 0x4000, k.eases) << k.stick << " " << cam->m_heading;
    }
    // Full right stick (an option of 0 turns the axis round): the heading runs past 0xFF00 up to 0xFFFF
    // unwrapped and loses a whole turn once it reaches 0x10000.
    pads[0].right_x = CSystemData::GetOption(g_pSystemData, 2) == 0 ? -1.0f : 1.0f;
    cam->m_heading = 0xFF00;
    cam->m_turnSpeed = 0.0f;
    const int32_t want[2] = {0xFF00 + int32_t(0.9f * kBcDegreesToAngle), 0xFF00 + int32_t(0.9f * kBcDegreesToAngle) +
                                                                          int32_t(1.71f * kBcDegreesToAngle) - 0x10000};
    for (int32_t w : want) {
        g_pInputDeviceManager->PreUpdate();
        cam->Update();
        g_pInputDeviceManager->PostUpdate();
        EXPECT_EQ(cam->m_heading, w);
    }
    pads[0].right_x = 0.0f;
    game->DestroyNow();
    game = nullptr;
    // The camera manager's own listener goes before the input slots that hold it.
    GetActionById(kCameraManagerActionId)->DestroyNow();
    delete g_pInputDeviceManager;
    c->input_device_table = nullptr;
    c->input_device_count = 0;
}

}  // namespace

namespace {

// The input slots may go before the chase: they delete the pad listener still attached to them, and the
// chase must not delete it again when it leaves.
TEST_F(MgBcGameFlow, InputSlotsThatGoFirstTakeThePadListenerWithThem) {
    new CActInputDeviceManager();
    ASSERT_NE(Begin(), nullptr);
    CSIXAXISListener* listener = game->GetListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_NE(listener->m_slot, nullptr) << "attached to its input slot";
    delete g_pInputDeviceManager;
    EXPECT_EQ(game->GetListener(), nullptr) << "the slot's deletion reached the chase";
    Frame();  // a race frame without a listener
    game->DestroyNow();
    game = nullptr;
}

}  // namespace
