// The second gallery's flow, made through the action factory: counting the entry, the story flags of the
// set-up, the random draws of the loading wait, drawing only from state 3 on, the mission told once, and
// the run end entering the run into the ranking and fading through the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "src/minigame/26Shooting/shooting_piece_shapes.h"
#include "src/minigame/31Shooting2/mini31_shooting2.h"
#include "src/minigame/31Shooting2/shooting2_background.h"
#include "src/minigame/31Shooting2/shooting2_bg_mask.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "src/minigame/31Shooting2/shooting2_hud.h"
#include "src/minigame/31Shooting2/shooting2_level_control.h"
#include "src/minigame/31Shooting2/shooting2_level_map.h"
#include "src/minigame/31Shooting2/shooting2_mask.h"
#include "src/minigame/31Shooting2/shooting2_pattern.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_ranking.h"
#include "src/minigame/31Shooting2/shooting2_title.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/shooting2_record_writer.h"
#include "tests/support/sound_core_fixture.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/cse/layout.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/cse_projects.h"
#include "src/cse/font.h"
#include "src/scene/draw_node.h"
#include <limits>

using namespace MGShooting;

namespace {

class Gallery2FinishCount final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        last = success;
    }
    int finishes = 0;
    bool last = false;
};

CSIXAXISListener* NoPad() { return nullptr; }
constexpr int32_t kGallery2Flags[] = {958, 1387, 1388, 1393, 1394, 1554};

template <class Base>
class Shooting2GameFlowOn : public Base {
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
        savedMt = g_pMtRandom;
        mt.Seed(77);
        g_pMtRandom = &mt;
        savedFactory = g_CreateShooting2Pad;
        g_CreateShooting2Pad = NoPad;
        savedRunCounted = MGShooting2SaveRecord::s_runCounted;
        MGShooting2SaveRecord::s_runCounted = false;
        for (int32_t n : kGallery2Flags) CScenarioState::SetNamedFlag(n, 0);
    }
    void Make() {
        action = dynamic_cast<CActionMini31Shooting2*>(CreateAction(kMini31Shooting2ActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override {
        if (action != nullptr) action->DestroyNow();
        for (int32_t n : kGallery2Flags) CScenarioState::SetNamedFlag(n, 0);
        MGShooting2SaveRecord::s_runCounted = savedRunCounted;
        g_CreateShooting2Pad = savedFactory;
        g_pMtRandom = savedMt;
        g_Random15State = savedRandom;
        g_pSaveData = savedSave;
        save.reset();
        CurrentMissionStandIn = savedMission;
        Base::TearDown();
    }
    MGShooting2Game& Game() { return action->GetGame(); }
    // The gun model the level controller's player needs.
    void GiveGun() { Game().m_resources.m_stageMesh3 = gun.get(); }
    void Jump(int32_t state) {
        Game().m_state = state;
        Game().m_request = kShooting2NoRequest;
    }

    mg_camera_test::CameraWorld world;
    Gallery2FinishCount mission;
    CMission* savedMission = nullptr;
    CSaveData* savedSave = nullptr;
    std::unique_ptr<CSaveData> save;
    uint32_t savedRandom = 0;
    CMtRandom mt;
    CMtRandom* savedMt = nullptr;
    Shooting2PadFactory savedFactory = nullptr;
    bool savedRunCounted = false;
    CActionMini31Shooting2* action = nullptr;
    std::unique_ptr<parts_test::PartsTestMesh> gun = parts_test::PartsTestMesh::WithMaterials({0x11});
};

class Shooting2GameFlow : public Shooting2GameFlowOn<::testing::Test> {};

// The same gallery on a started sound core, where its cue sheets are really read.
class Shooting2GameOnASoundCore : public Shooting2GameFlowOn<zelk_test::SoundCoreTest> {
protected:
    void WriteGallerySheets() {
        WriteSheet("gallery_shots", zelk_test::numbered_cues(10));
        WriteSheet("gallery_system", zelk_test::numbered_cues(60));
        InstallTable({{2, "gallery_system"}, {718, "gallery_shots"}});
    }
};

std::vector<uint16_t> g_shooting2MeshIds;
IStagePartMesh* NoteShooting2MeshId(CActionStage*, uint16_t id, stage::CStageArea*) {
    g_shooting2MeshIds.push_back(id);
    return nullptr;
}

TEST_F(Shooting2GameFlow, EveryEntryCountsAPlayAndAdvancesTheSharedGenerator) {
    CMtRandom expected;
    expected.Seed(77);
    const int32_t r = (3 * 85 + 127) & 0x7FFF;
    const int32_t n = int32_t(float(r) / 32767.0f * 16.0f);
    for (int32_t i = 0; i < n; ++i) expected.Next();
    Make();
    EXPECT_EQ(MGShooting2SaveRecord::GetPlayCount(), 1u);
    EXPECT_EQ(MGShooting2SaveRecord::GetRunCount(), 1u);
    EXPECT_EQ(MGShooting2SaveRecord::GetBestPlace(), 32u);
    EXPECT_EQ(Game().m_request, 1);
    EXPECT_EQ(mt.Next(), expected.Next());
    action->DestroyNow();
    action = nullptr;
    Make();
    EXPECT_EQ(MGShooting2SaveRecord::GetPlayCount(), 2u);  // counted on entry, not on leaving
    EXPECT_EQ(MGShooting2SaveRecord::GetRunCount(), 1u);
}

TEST_F(Shooting2GameFlow, SetUpMovesTheStoryFlagsOnlyAfterEitherTrigger) {
    struct Case { int32_t a, b, wantCleared, wantSet; };
    constexpr Case kCases[] = {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(1387, c.a);
        CScenarioState::SetNamedFlag(1388, c.b);
        CScenarioState::SetNamedFlag(1393, 1);
        CScenarioState::SetNamedFlag(1394, 0);
        Make();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.wantCleared) << c.a << c.b;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.wantSet) << c.a << c.b;
        action->DestroyNow();
        action = nullptr;
    }
}

TEST_F(Shooting2GameFlow, LoadingWaitsForAPadAndTheMissionIsToldOnce) {
    Make();
    for (int32_t i = 0; i < 3; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_state, 2);
    EXPECT_FALSE(action->IsReady());
    Jump(0);
    for (int32_t i = 0; i < 5; ++i) action->PostUpdate();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(mission.last);
}

TEST_F(Shooting2GameFlow, LoadingMakesTenHexDiscsTheFirstWithTheDefaultProfile) {
    zelk_test::ScopedGraphics graphics;
    Make();
    MGShooting2Resource& res = Game().m_resources;
    const int32_t before = g_Shooting2DiscVariant;
    res.m_sheetsLoaded = 3;
    res.m_stageMeshesLooked = true;
    ASSERT_EQ(res.Load(), 1);
    for (const MGShootingPieceMesh* mesh : res.m_pieceMeshes) {
        ASSERT_NE(mesh, nullptr);
        EXPECT_NE(mesh->buffer, nullptr);
    }
    // Variant flags 0-9: the first disc keeps variant 0, each later one takes the next variant.
    EXPECT_EQ(g_Shooting2DiscVariant, before + 9);
    res.m_sheetsLoaded = 0;
    // The game gives its meshes' buffers back while the graphics still run, so their releases are done.
    action->DestroyNow();
    action = nullptr;
}

TEST_F(Shooting2GameOnASoundCore, LoadingWaitsForBothSheetsThenForAPadAndOpensThePauseManagerOnTheFirstPlay) {
    zelk_test::ScopedGraphics graphics(false);  // on the file system's handle table
    WriteGallerySheets();
    g_shooting2MeshIds.clear();
    const StageMeshLookup previous = SetStageMeshLookup(NoteShooting2MeshId);
    Make();
    MGShooting2Resource& res = Game().m_resources;
    Jump(2);
    action->PostUpdate();  // the textures and the water map are made, the sheets asked for
    EXPECT_NE(res.m_waterMap, nullptr);
    EXPECT_EQ(Game().m_state, 2);
    EXPECT_TRUE(g_shooting2MeshIds.empty());  // asked for is not loaded: the stage meshes wait
    EXPECT_EQ(res.m_layout, nullptr);
    for (uint32_t sheet : {718u, 2u}) ASSERT_TRUE(StepUntilReady(sheet)) << sheet;
    action->PostUpdate();
    EXPECT_EQ(g_shooting2MeshIds, (std::vector<uint16_t>{3, 2}));
    for (int32_t k = 0; k < kShooting2PieceMeshKinds; ++k) EXPECT_NE(res.m_pieceMeshes[k], nullptr) << k;
    ASSERT_EQ(res.Load(), 1);
    for (int32_t i = 0; i < 2; ++i) action->PostUpdate();
    EXPECT_EQ(g_shooting2MeshIds.size(), 2u);  // looked for once
    EXPECT_EQ(Game().m_state, 2);
    EXPECT_EQ(Game().m_pad, nullptr);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1554, 1), 0);
    g_CreateShooting2Pad = []() -> CSIXAXISListener* { return new CSIXAXISListener; };
    action->PostUpdate();
    EXPECT_NE(Game().m_pad, nullptr);
    EXPECT_EQ(Game().m_state, 3);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1554, 1), 1);  // no pause manager exists: it is not asked
    SetStageMeshLookup(previous);
    action->DestroyNow();
    action = nullptr;
    EXPECT_EQ(snd_cue::FindValidSlot(718), nullptr);  // leaving gives both sheets back
    EXPECT_EQ(snd_cue::FindValidSlot(2), nullptr);
}

TEST_F(Shooting2GameFlow, LoadingWaitAdvancesBothGeneratorsEveryFrame) {
    Make();
    Jump(3);
    CMtRandom expected = mt;
    uint32_t x = g_Random15State;
    for (int32_t i = 0; i < 4; ++i) {
        action->PostUpdate();
        expected.Next();
        x = (x * 85u + 127u) & 0x7FFFu;
    }
    EXPECT_EQ(Game().m_state, 3);  // nothing is ready without the pattern
    EXPECT_EQ(g_Random15State, x);
    EXPECT_EQ(mt.Next(), expected.Next());
}

TEST_F(Shooting2GameFlow, EveryFrameStepsTheCubesAfterTheDrift) {
    Make();
    Jump(3);
    MGShooting2CubeVertex* v = Game().m_cubes.CreateVertex({0.0f, 50.0f, 0.0f, 1.0f});
    ASSERT_NE(v, nullptr);
    Game().m_environment.m_driftDir[0] = 1.0f, Game().m_environment.m_driftDir[2] = 0.0f;
    Game().m_environment.m_driftSpeed = 60.0f;
    action->PostUpdate();
    // The drift of this frame (a tenth of a unit a frame along x) pulls the vertex along as it falls.
    EXPECT_NEAR(Game().m_environment.m_driftVelocity[0], 0.1f, 1e-6f);
    EXPECT_NEAR(v->velocity.y, -0.003266667f * 0.98f, 1e-7f);
    EXPECT_NEAR(v->velocity.x, 0.1f * (1.0f - 0.98f), 1e-6f);
}

TEST_F(Shooting2GameFlow, NothingIsDrawnBeforeStateThreeThenThePatternIsBuiltOnce) {
    Make();
    Game().m_resources.m_patternTexture = 5;
    const int32_t savedPass = SceneCameras.currentPass;
    SceneCameras.currentPass = 1;
    for (int32_t state : {0, 1, 2}) {
        Jump(state);
        zelk_test::recording_context rec;
        action->Draw();
        EXPECT_TRUE(rec.draws().empty()) << state;
        EXPECT_EQ(Game().m_resources.m_patternBuilt, 0) << state;
    }
    Jump(3);
    {
        zelk_test::recording_context rec;
        action->Draw();
        EXPECT_FALSE(rec.draws().empty());
    }
    EXPECT_EQ(Game().m_resources.m_patternBuilt, 1);
    const uint32_t counter = MGShooting2PatternSetUpArg::s_counter;
    action->Draw();
    EXPECT_EQ(MGShooting2PatternSetUpArg::s_counter, counter);
    SceneCameras.currentPass = savedPass;
    Game().m_resources.m_patternTexture = -1;
}

TEST_F(Shooting2GameFlow, TheWorldPassDrawsTheGroundCellPatternOnce) {
    zelk_test::ScopedGraphics graphics;
    Make();
    Jump(3);
    const int32_t savedPass = SceneCameras.currentPass;
    SceneCameras.currentPass = 1;
    MGShooting2Ground& ground = Game().m_environment.m_ground;
    action->Draw();
    EXPECT_NE(ground.m_patternTexture, -1);
    EXPECT_EQ(ground.m_patternDrawn, 1);
    const int32_t texture = ground.m_patternTexture;
    action->Draw();
    EXPECT_EQ(ground.m_patternTexture, texture);
    SceneCameras.currentPass = savedPass;
    action->DestroyNow();
    action = nullptr;
}


// A layout whose object 1 holds the two text nodes of the button prompt (numbers 9 and 22 of sibling 0).
zelk_test::CsbProjectSpec Gallery2PromptLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(3, 3);
    p.objects[1] = zelk_test::csb_tree({9, 22}, kCsbNodeText);
    return p;
}

// The draw node covers the world and overlay passes and sorts after everything else; the overlay prints the
// button prompt on the layout's prompt object while it is shown.
TEST_F(Shooting2GameFlow, TheDrawNodeTakesBothPassesLastAndTheOverlayPrintsTheButtonPrompt) {
    zelk_test::ScopedGraphics graphics;
    Make();
    Jump(3);  // drawn from state 3 on
    action->CreateDrawNode();
    int32_t nodes = 0;
    for (otl::link<CDrawBase>* l = action->DrawList().next_link(); l != nullptr && l->owner() != nullptr;
         l = l->next_link()) {
        CDrawBase* n = l->owner();
        ++nodes;
        EXPECT_EQ(n->GetPassMask(), 0x40002u);
        EXPECT_TRUE(n->IsRegistered());
        EXPECT_EQ(n->GetVisible(), nullptr);
        for (float depth : n->m_cameraDepth) EXPECT_EQ(depth, -std::numeric_limits<float>::max());
    }
    EXPECT_EQ(nodes, 1);
    zelk_test::CseProjects projects{{{kShooting2LayoutName, Gallery2PromptLayout()}}};
    auto& res = Game().m_resources;
    res.m_layout = new CCSEObjAll(kShooting2LayoutName, 0);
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
    } cases[] = {{1, false, 0}, {18, true, 0}, {18, false, 2}};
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
    action->DestroyNow();
    action = nullptr;
}

TEST_F(Shooting2GameFlow, TitleWithoutAPadWaitsAtTheConfirmWithTheMasksUp) {
    Make();
    GiveGun();
    Jump(4);
    action->PostUpdate();
    ASSERT_NE(Game().m_title, nullptr);
    EXPECT_EQ(Game().m_state, 5);
    for (int32_t i = 0; i < 70; ++i) action->PostUpdate();
    EXPECT_EQ(Game().m_title->m_state, 5);
    EXPECT_EQ(Game().m_title->m_phase, 1);
    EXPECT_EQ(Game().m_state, 5);
    ASSERT_NE(MGShooting2Mask::Instance(), nullptr);
    EXPECT_EQ(MGShooting2Mask::Instance()->m_hiding, 0);
    EXPECT_NE(MGShooting2BGMask::Instance(), nullptr);
    EXPECT_EQ(Game().m_environment.m_background, 6);
    // The player's confirm hands over to the level controller and frees the title record.
    Game().m_title->m_phase = 2;
    action->PostUpdate();
    EXPECT_EQ(Game().m_title, nullptr);
    ASSERT_NE(Game().m_level, nullptr);
    EXPECT_EQ(Game().m_state, 7);
    ASSERT_NE(Game().m_level->m_player, nullptr);
    EXPECT_EQ(MGShooting2Player::Instance(), Game().m_level->m_player);
    Game().m_level->m_state = MGShooting2LevelControl::kStateOver;
    action->PostUpdate();
    EXPECT_EQ(Game().m_state, 9);
    EXPECT_EQ(CScenarioState::TestNamedFlag(958, 1), 1);
}

// Streams that prepare at once and play as soon as they are prepared; a resume starts one.
struct Gallery2Streams {
    static inline std::map<uint32_t, bool> started;
    static inline uint32_t next = 1;
    static uint32_t Prepare(const char*, int32_t) { return started[next] = false, next++; }
    static void Resume(uint32_t h, int32_t, int32_t) { started[h] = true; }
    static void Stop(uint32_t h, int32_t) { started[h] = false; }
    static bool IsStarted(uint32_t h) { return started.count(h) != 0 && started[h]; }
    static bool IsKnown(uint32_t h) { return started.count(h) != 0; }
};

TEST_F(Shooting2GameFlow, ConfirmOnThePadEndsTheTitleAndStartsTheTitleMusic) {
    Gallery2Streams::started.clear();
    const ShootingStreamPort port = {Gallery2Streams::Prepare,   Gallery2Streams::Resume,  Gallery2Streams::Stop,
                                     Gallery2Streams::IsStarted, Gallery2Streams::IsKnown, Gallery2Streams::IsKnown};
    SetShootingStreamPort(&port);
    Make();
    GiveGun();
    CSIXAXISSlot slot;
    auto* pad = new CSIXAXISListener;
    pad->m_slot = &slot;
    Game().m_pad = pad;
    Jump(4);
    for (int32_t i = 0; i < 70; ++i) action->PostUpdate();
    ASSERT_NE(Game().m_title, nullptr);
    EXPECT_EQ(Game().m_title->m_state, 5);
    MGShooting2Sound& sound = Game().m_sound;
    ASSERT_NE(sound.FindPreloaded(0), nullptr);
    EXPECT_EQ(sound.FindPreloaded(0)->state, 2);  // the title music waits prepared and silent
    const uint32_t prepared = sound.FindPreloaded(0)->handle;
    EXPECT_FALSE(Gallery2Streams::IsStarted(prepared));
    slot.m_state.pressed = 1u << ConfirmButtonIndex;
    action->PostUpdate();
    slot.m_state.pressed = 0;
    // Confirmed: phase 2, the title music is the main stream and the masks are switched off.
    EXPECT_EQ(sound.GetMainKind(), 0);
    ASSERT_NE(sound.m_main.head, nullptr);
    const uint32_t title = sound.m_main.head->handle;
    EXPECT_EQ(title, prepared);  // the prepared stream is the one that plays: no new start
    action->PostUpdate();
    EXPECT_TRUE(Gallery2Streams::IsStarted(title));
    ASSERT_NE(sound.FindPreloaded(1), nullptr);  // the first stage's music waits prepared and silent
    EXPECT_EQ(sound.FindPreloaded(1)->state, 2);
    EXPECT_FALSE(Gallery2Streams::IsStarted(sound.FindPreloaded(1)->handle));
    // The title opened the bars; the level controller's set-up closes them again for its intro.
    ASSERT_NE(MGShooting2Mask::Instance(), nullptr);
    EXPECT_EQ(MGShooting2Mask::Instance()->m_hiding, 0);
    EXPECT_EQ(MGShooting2BGMask::Instance()->m_on, 0);
    EXPECT_EQ(Game().m_title, nullptr);  // handed over to the level controller
    EXPECT_NE(Game().m_level, nullptr);
    pad->m_slot = nullptr;
    action->DestroyNow();
    action = nullptr;
    SetShootingStreamPort(nullptr);
}

// A pad the ranking screen reads; a press lasts until the next Press.
struct Shooting2RankingPad {
    Shooting2RankingPad() {
        pad.m_slot = &slot;
        MGShooting2Ranking::s_pad = &pad;
    }
    ~Shooting2RankingPad() { MGShooting2Ranking::s_pad = nullptr; }
    void Press(uint32_t bits) {
        slot.m_state.pressed = bits;
        for (int32_t b = 0; b < 32; ++b) slot.m_state.frames[b] = (bits >> b) & 1u;
    }
    CSIXAXISSlot slot;
    CSIXAXISListener pad;
};
uint32_t Shooting2Confirm() { return 1u << ConfirmButtonIndex; }

class Shooting2RunEndFlow : public Shooting2GameFlow {
protected:
    void SetUp() override {
        Shooting2GameFlow::SetUp();
        Begin();
    }
    void Begin() {
        Make();
        Jump(7);
        GiveGun();
        Game().m_level = MGShooting2LevelControl::Create(nullptr);
        ASSERT_NE(Game().m_level, nullptr);
        Game().m_level->m_runEnd = MGShooting2RunEnd::Create();
        ASSERT_NE(Game().m_level->m_runEnd, nullptr);
        // The controller steps the run end in its run-end wait.
        Game().m_level->m_request = 20;
    }
    MGShooting2RunEnd& End() { return *Game().m_level->m_runEnd; }
};

TEST_F(Shooting2RunEndFlow, TieGoesBelowTheEntryAlreadyThere) {
    Game().m_level->m_level = 14;
    Game().m_score.Set(900000);  // equal to place 5
    action->PostUpdate();
    EXPECT_EQ(End().m_place, 6u);
    const MGShooting2RankEntry own = MGShooting2SaveRecord::ReadEntry(6);
    EXPECT_EQ(own.kind, 1);
    EXPECT_EQ(own.level, 14);
    EXPECT_EQ(own.score.m_digit[0], 900000u);
    EXPECT_EQ(MGShooting2SaveRecord::ReadEntry(5).kind, 0);
    EXPECT_EQ(MGShooting2SaveRecord::GetBestPlace(), 6u);
    EXPECT_EQ(MGShooting2SaveRecord::GetHighestLevel(), 15u);
    MGShooting2Ranking* screen = MGShooting2Ranking::Instance();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_place, 6);
    EXPECT_EQ(screen->m_rows[32].entry.score.m_digit[0], 900000u);  // a copy of its own row
    EXPECT_EQ(screen->m_passMask, 1u << 3);
    ASSERT_NE(End().m_levelMap, nullptr);
    EXPECT_STREQ(End().m_levelMap->m_cells[14].label, "LEVEL 15") << "the level reached";
    EXPECT_EQ(End().m_state, 2);
}

TEST_F(Shooting2RunEndFlow, UnrankedRunIsOnlyTheThirtyThirdRowAndTheRunEndComesToRest) {
    Game().m_score.Set(380000);  // equal to place 31: not ranked
    action->PostUpdate();
    EXPECT_EQ(End().m_place, 32u);
    EXPECT_EQ(MGShooting2SaveRecord::ReadEntry(31).kind, 0);
    EXPECT_EQ(MGShooting2SaveRecord::GetBestPlace(), 32u);
    MGShooting2Ranking* screen = MGShooting2Ranking::Instance();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_place, 32);
    EXPECT_EQ(screen->m_rows[32].entry.kind, 1);
    // The picture darkens for a second, then the run end waits for the ranking screen.
    for (int32_t i = 0; i < 58 && End().m_state == 2; ++i) action->PostUpdate();
    EXPECT_EQ(End().m_state, 2);
    for (int32_t i = 0; i < 5 && End().m_state == 2; ++i) action->PostUpdate();
    EXPECT_EQ(End().m_state, 4);
    EXPECT_EQ(MGShooting2BGMask::Instance()->m_on, 0);
    EXPECT_EQ(Game().m_environment.m_background, 6);
    // The player opens the list with a press, then closes the screen with the next.
    Shooting2RankingPad pad;
    pad.Press(Shooting2Confirm());
    action->PostUpdate();
    EXPECT_EQ(screen->m_state, 5);
    pad.Press(0);
    action->PostUpdate();
    EXPECT_EQ(End().m_state, 4);
    pad.Press(Shooting2Confirm());
    action->PostUpdate();
    EXPECT_TRUE(MGShooting2Ranking::IsDone());
    pad.Press(0);
    action->PostUpdate();
    action->PostUpdate();
    // At rest the controller frees the record and goes on to the closing layout.
    EXPECT_EQ(Game().m_level->m_runEnd, nullptr);
    EXPECT_EQ(Game().m_level->m_request, 21);
    EXPECT_EQ(MGShooting2Ranking::Instance(), nullptr);
    // Entered once: further steps do not insert the run again.
    EXPECT_EQ(MGShooting2SaveRecord::GetHighestLevel(), 1u);
    // A reset readies a record for the next run end: no request, nothing entered.
    std::unique_ptr<MGShooting2RunEnd> next(MGShooting2RunEnd::Create());
    ASSERT_NE(next, nullptr);
    next->m_entered = true;
    next->Reset();
    EXPECT_EQ(next->m_request, MGShooting2RunEnd::kNoRequest);
    EXPECT_EQ(next->m_levelMap, nullptr);
    EXPECT_FALSE(next->m_entered);
}

TEST_F(Shooting2RunEndFlow, RankingWaitsThenOpensOnAPressScrollsWithinItsBoundsAndClosesOnTheNext) {
    const struct {
        uint32_t score;
        int32_t place;
        float bound;
    } cases[] = {{380000, 32, -390.4f}, {900000, 6, -363.2f}};  // the unranked run first: it enters nothing
    for (const auto& c : cases) {
        Shooting2RankingPad pad;
        Game().m_score.Set(c.score);
        action->PostUpdate();
        MGShooting2Ranking* r = MGShooting2Ranking::Instance();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->m_place, c.place);
        EXPECT_FLOAT_EQ(r->m_scroll, float(c.place) * -27.2f);  // its own row at the top of the window
        // A press during the 30-frame wait is not taken.
        pad.Press(Shooting2Confirm());
        int32_t waited = 0;
        while (r->m_state == 3 && waited < 40) {
            action->PostUpdate();
            ++waited;
        }
        EXPECT_EQ(waited, 31) << c.place;
        EXPECT_EQ(r->m_state, 5);
        EXPECT_EQ(r->m_scrollTarget, 0.0f);
        EXPECT_EQ(r->m_heightTarget, 512.0f);
        pad.Press(0);
        // Held down: the list scrolls one row step a frame and stops at the bound; held up, back to the top.
        pad.slot.m_state.held = 0x2000u;
        for (int32_t i = 0; i < 200; ++i) action->PostUpdate();
        EXPECT_FLOAT_EQ(r->m_scroll, c.bound) << c.place;
        EXPECT_FLOAT_EQ(r->m_height, 512.0f);
        pad.slot.m_state.held = 0x1000u;
        action->PostUpdate();
        EXPECT_FLOAT_EQ(r->m_scroll, c.bound + 8.533334f) << c.place;
        for (int32_t i = 0; i < 200; ++i) action->PostUpdate();
        EXPECT_FLOAT_EQ(r->m_scroll, 0.0f);
        pad.slot.m_state.held = 0;
        EXPECT_FALSE(MGShooting2Ranking::IsDone());
        pad.Press(Shooting2Confirm());
        action->PostUpdate();
        EXPECT_EQ(r->m_state, 6);
        EXPECT_TRUE(MGShooting2Ranking::IsDone());
        pad.Press(0);
        for (int32_t i = 0; i < 3; ++i) action->PostUpdate();
        EXPECT_EQ(MGShooting2Ranking::Instance(), nullptr);
        EXPECT_EQ(Game().m_level->m_runEnd, nullptr);  // at rest, freed by the controller
        action->DestroyNow();
        action = nullptr;
        Begin();
    }
}

TEST_F(Shooting2GameFlow, RankingWindowStartsNearTheTopAndCentresAsItGrows) {
    EXPECT_FLOAT_EQ(MGShooting2Ranking::WindowTop(24.0f, 720.0f, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(MGShooting2Ranking::WindowTop(512.0f, 720.0f, 1.0f), 104.0f);
    EXPECT_FLOAT_EQ(MGShooting2Ranking::WindowTop(512.0f, 1080.0f, 1.5f), 156.0f);
}

struct Seen2Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
Seen2Vertex Vertex2Of(const zelk_test::recorded_draw& d, size_t i) {
    Seen2Vertex v{};
    if (d.stride == sizeof v && (i + 1) * sizeof v <= d.vertices.size()) std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
    return v;
}

TEST_F(Shooting2RunEndFlow, RankingDrawsItsOneRowWindowNearTheTopInTheOverlayPass) {
    zelk_test::ScopedGraphics graphics;
    RenderTargetCreate();
    ASSERT_TRUE(CRenderTarget::Exists());
    Game().m_score.Set(900000);
    action->PostUpdate();
    const MGShooting2Ranking* r = MGShooting2Ranking::Instance();
    ASSERT_NE(r, nullptr);
    const int32_t saved = SceneCameras.currentPass;
    SceneCameras.currentPass = 1;
    action->Draw();
    std::vector<zelk_test::recorded_draw> draws;
    float screenHeight = 0.0f;
    {
        zelk_test::recording_context recording;
        SceneCameras.currentPass = 18;
        action->Draw();
        draws = recording.draws();
        if (const vqd::render_context* ctx = vqd::gs_current_render_context()) screenHeight = ctx->transform.screen_size_2d.v[1];
    }
    SceneCameras.currentPass = saved;
    size_t frame = draws.size();
    for (size_t i = 0; i < draws.size() && frame == draws.size(); ++i)
        if (draws[i].count == 12 && Vertex2Of(draws[i], 4).colour == 0xFF0000FFu) frame = i;
    ASSERT_LT(frame + 2, draws.size());
    ASSERT_GT(screenHeight, 0.0f);
    const zelk_test::recorded_draw& title = draws[frame + 1];
    const float s = (Vertex2Of(title, 1).x - Vertex2Of(title, 0).x) / 36.0f;
    ASSERT_GT(s, 0.0f);
    // The inner black frame sits 4 s around the window, whose top is a quarter of its height down.
    const float top = Vertex2Of(draws[frame], 8).y + 4.0f * s;
    EXPECT_NEAR(top, MGShooting2Ranking::WindowTop(r->m_height, screenHeight, s), 1e-2f);
    EXPECT_NEAR(top, 0.25f * 24.0f * s, 1e-2f);
    EXPECT_EQ(draws[frame + 2].count, 132u);  // 33 row backgrounds
    action->DestroyNow();
    action = nullptr;
    RenderTargetDestroy();
}

TEST_F(Shooting2GameFlow, LoadingMakesTheTexturesOnceWithAStripedStripe) {
    zelk_test::ScopedGraphics graphics;
    Make();
    MGShooting2Resource& res = Game().m_resources;
    EXPECT_EQ(res.Load(), 0);  // no sound system answers: the sheets never load
    ASSERT_NE(res.m_stripeTexture, -1);
    ASSERT_NE(res.m_patternTexture, -1);
    ASSERT_NE(res.m_cubeTexture, -1);
    EXPECT_EQ(vqd::gs_get_texture_width(res.m_patternTexture), 128u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; x += 7)
            EXPECT_EQ(zelk_test::ScopedGraphics::TexelByte(res.m_stripeTexture, x, y), y % 2 == 0 ? 255 : 0) << y;
    const int32_t stripe = res.m_stripeTexture, pattern = res.m_patternTexture;
    EXPECT_EQ(res.Load(), 0);
    EXPECT_EQ(res.m_stripeTexture, stripe);
    EXPECT_EQ(res.m_patternTexture, pattern);
    action->DestroyNow();
    action = nullptr;
}

}  // namespace

namespace {

// The level controller made by the core, standing in the state a test puts it.
class Shooting2LevelFlow : public Shooting2GameFlow {
protected:
    void SetUp() override {
        Shooting2GameFlow::SetUp();
        Make();
        Jump(7);
        GiveGun();
        Game().m_level = MGShooting2LevelControl::Create(nullptr);
        ASSERT_NE(Game().m_level, nullptr);
    }
    MGShooting2LevelControl& Level() { return *Game().m_level; }
    void Enter(int32_t state, uint32_t level) {
        Level().m_request = state;
        Level().m_level = level;
    }
    // Spawns level L's formation the way state 5 does.
    void SpawnCore(uint32_t level) {
        ASSERT_NE(Level().m_shapes, nullptr);
        Level().m_phase.Set(uint32_t(MGShooting2PhaseOf(int32_t(level))), *Level().m_shapes);
        const MGShooting2CubeFormGridTable::Entry* e =
            Level().m_phase.EntryFor(uint32_t(MGShooting2LevelInPhase(int32_t(level))), *Level().m_shapes);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(MGShooting2SpawnLevelEnemy(level, *e), 1);
    }
};

TEST_F(Shooting2LevelFlow, SetUpStartsTheRunAtLevelZeroWithNineThousandOnTheClock) {
    Game().m_score.Set(1234);
    Level().Update();
    EXPECT_EQ(Level().m_level, 0u);
    EXPECT_EQ(Level().m_clock.m_time, 9000);
    EXPECT_TRUE(Game().m_score.IsZero());
    EXPECT_NE(Level().m_gameCamera, nullptr);
    EXPECT_EQ(Game().m_environment.m_driftSpeed, 24.0f);
    EXPECT_EQ(Game().m_environment.m_background, 5);
    EXPECT_EQ(Level().m_phase.phase, 0u);
    EXPECT_EQ(Level().m_phase.count, 20u);
    EXPECT_EQ(Level().m_state, 3);  // set-up and intro ran in the same frame
    EXPECT_EQ(Level().m_wait, 179u);  // the intro wait counts from its first frame
    EXPECT_EQ(Level().m_player->m_state, 0);  // falling, from its next update
}

TEST_F(Shooting2LevelFlow, TheFirstLevelIsAnnouncedSpawnedApproachedAndThenFought) {
    int32_t frames = 0;
    bool bannerSeen = false;
    while (Level().m_state != 10 && frames < 600) {
        Level().Update();
        Game().m_objects.Update(1.0f, Game().m_environment.m_driftVelocity);
        if (!bannerSeen && Level().m_bannerShown != 0) {
            bannerSeen = true;
            // The banner names level 1 and the shape of its formation.
            ASSERT_NE(MGShooting2InfoLevel::Instance(), nullptr);
            EXPECT_STREQ(MGShooting2InfoLevel::Instance()->m_title, "LEVEL 1");
            EXPECT_EQ(std::strncmp(MGShooting2InfoLevel::Instance()->m_subText, "ENEMY:", 6), 0);
        }
        ++frames;
    }
    ASSERT_EQ(Level().m_state, 10);
    EXPECT_TRUE(bannerSeen);
    // 180 intro frames, 90 of the enemy shot (a phase's first level), 30 of the blend.
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 304);
    MGShooting2EnemyCubeCore* core = MGShooting2EnemyCube::FirstCore();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->m_fight, 1);
    EXPECT_EQ(MGShooting2EnemyCube::IsFirstCoreAlive(), 1);
    EXPECT_EQ(Level().m_clock.m_running, 1);
    EXPECT_EQ(Level().m_shotCamera, nullptr);
    EXPECT_EQ(Level().m_player->m_state, 5);  // in play
    EXPECT_EQ(MGShooting2EnemyCube::CountEnemies(), core->m_initialCount);
}

TEST_F(Shooting2LevelFlow, TheSpawnedBlockIsTheShapeItsBannerAnnounces) {
    Level().Update();  // set-up: the first phase's shapes
    // From the burst wait of the level before, one frame shows the banner, starts the level and spawns it.
    for (uint32_t level : {1u, 45u, 75u, 99u}) {
        MGShooting2EnemyCube::DestroyAllEnemies();
        Enter(13, level - 1);
        Level().m_wait = 0;
        Level().m_bannerShown = 0;
        Level().Update();
        ASSERT_EQ(Level().m_state, 6) << level;
        ASSERT_EQ(Level().m_level, level);
        ASSERT_NE(MGShooting2InfoLevel::Instance(), nullptr);
        EXPECT_EQ(std::string(MGShooting2InfoLevel::Instance()->m_title), "LEVEL " + std::to_string(level + 1));
        int32_t w = 0, h = 0, d = 0;
        ASSERT_EQ(std::sscanf(MGShooting2InfoLevel::Instance()->m_subText, "ENEMY:%dx%dx%d", &w, &h, &d), 3) << level;
        EXPECT_EQ(MGShooting2EnemyCube::CountEnemies(), w * h * d) << level;
    }
}

TEST_F(Shooting2LevelFlow, EachLevelStartAimsTheCamerasAndTheDayForItsPlaceInThePhase) {
    Level().Update();  // set-up: the game camera and the day
    ASSERT_NE(Level().m_gameCamera, nullptr);
    ASSERT_NE(Game().m_environment.m_backgroundState, nullptr);
    const struct {
        uint32_t level;
        float fraction;       // of the phase done when the level starts
        float rollFrames;     // of the approach shot
        float fov;            // of the play camera after the re-aim
    } cases[] = {
        {0, 0.0f, 90.0f, 0.87266463f},
        {7, 7.0f / 20.0f, 60.0f, 0.87266463f + 0.34906596f * 7.0f / 19.0f},
        {19, 19.0f / 20.0f, 60.0f, 0.87266463f + 0.34906596f},
        {20, 0.0f, 90.0f, 0.87266463f},
        {45, 25.0f / 30.0f, 60.0f, 0.87266463f + 0.34906596f * 25.0f / 29.0f},
        {99, 49.0f / 50.0f, 60.0f, 0.87266463f + 0.34906596f},
    };
    for (const auto& c : cases) {
        MGShooting2EnemyCube::DestroyAllEnemies();
        Level().m_phase.Set(uint32_t(MGShooting2PhaseOf(int32_t(c.level))), *Level().m_shapes);
        Enter(4, c.level);
        Level().Update();  // level start, spawn, the first frame of the approach
        ASSERT_EQ(Level().m_state, 6) << c.level;
        EXPECT_FLOAT_EQ(Game().m_environment.m_backgroundState->m_lastFraction, c.fraction) << c.level;
        const auto* approach = dynamic_cast<MGShooting2CamPlayer2Enemy*>(Level().m_shotCamera);
        ASSERT_NE(approach, nullptr) << c.level;
        EXPECT_EQ(approach->m_rollFrames, c.rollFrames) << c.level;
        EXPECT_EQ(Level().m_wait, uint32_t(c.rollFrames) - 1) << c.level;
        Level().m_wait = 0;
        Level().Update();  // the re-aim
        ASSERT_EQ(Level().m_state, 8) << c.level;
        EXPECT_NEAR(Level().m_gameCamera->GetFov(), c.fov, 1e-5f) << c.level;
        // The view rises with the level: its slope is the aim's height over one unit across.
        const float h = float(c.level) / 99.0f * 0.28284273f - 0.56568545f;
        EXPECT_NEAR(Level().m_gameCamera->m_direction[1], h / std::sqrt(1.0f + h * h), 1e-5f) << c.level;
        EXPECT_NE(dynamic_cast<MGShooting2CamLerp*>(Level().m_shotCamera), nullptr) << c.level;
    }
    // The run end watches the player from a sinking, zooming orbit.
    Enter(19, 30);
    Level().Update();
    const auto* last = dynamic_cast<MGShooting2CamPlayer*>(Level().m_shotCamera);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_zoomMode, 1);
}

TEST_F(Shooting2LevelFlow, TimeUpWithTheCoreAliveEndsTheRunWithoutABonus) {
    SpawnCore(7);
    ASSERT_EQ(MGShooting2EnemyCube::IsFirstCoreAlive(), 1);
    Game().m_score.Set(500);
    Enter(10, 7);
    Level().m_clock.m_time = 300;
    Level().Update();
    EXPECT_EQ(Level().m_state, 10);  // still fighting
    Level().m_clock.m_time = 0;
    Level().Update();
    EXPECT_EQ(Level().m_state, 20);  // through the run end's creation
    ASSERT_NE(Level().m_runEnd, nullptr);
    EXPECT_EQ(Game().m_sound.GetMainKind(), 4);
    EXPECT_EQ(Game().m_score.m_digit[0], 500u);
    EXPECT_EQ(Level().m_player->m_state, 6);  // the autopilot, from its next update
}

TEST_F(Shooting2LevelFlow, ClearingLevelNineteenFadesToANightBackgroundBeforeTheSecondPhase) {
    Level().Update();  // set-up
    Enter(11, 19);
    Level().m_clock.m_time = 600;  // 2 seconds: t = 200
    Level().m_clock.m_running = 1;
    Level().m_clock.m_pause = 5;
    Level().Update();
    EXPECT_EQ(Level().m_clearKind, 2);
    EXPECT_NE(dynamic_cast<MGShooting2CamPlayer*>(Level().m_shotCamera), nullptr);
    EXPECT_EQ(Game().m_score.m_digit[0], 20u * 200u);
    EXPECT_EQ(Level().m_burstFrames, 180u);  // 60 + 60 for kind 2, 60 more before a new phase
    EXPECT_EQ(Game().m_sound.GetMainKind(), 2);
    EXPECT_EQ(Level().m_clock.m_running, 0);
    // The burst wait shows the next banner and starts the fade to black, then waits for the dark.
    for (int32_t i = 0; i < 200 && Level().m_state != 15; ++i) Level().Update();
    EXPECT_EQ(Level().m_state, 15);
    EXPECT_EQ(Level().m_phase.phase, 1u);
    ASSERT_NE(MGShooting2BGMask::Instance(), nullptr);
    MGShooting2BGMask::Instance()->m_level = 1.0f;
    for (int32_t i = 0; i < 3 && Level().m_level == 19; ++i) Level().Update();
    EXPECT_EQ(Level().m_level, 20u);
    EXPECT_GE(Game().m_environment.m_background, 0);
    EXPECT_LE(Game().m_environment.m_background, 4);
}

TEST_F(Shooting2LevelFlow, LevelNinetyNineIsTheBossOfTheLastPhaseAndItsClearEndsTheRun) {
    SpawnCore(99);
    MGShooting2EnemyCubeCore* core = MGShooting2EnemyCube::FirstCore();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->m_colourA.x, 4.0f);  // the colours of boss phase 3
    EXPECT_EQ(core->m_colourB.z, 64.0f);
    core->Detonate(0.0f);
    Enter(10, 99);
    Level().m_clock.m_time = 900;
    Level().Update();
    EXPECT_EQ(Level().m_state, 18);
    EXPECT_EQ(Game().m_score.m_digit[0], 100u * 300u);
    for (int32_t i = 0; i < 400 && Level().m_state == 18; ++i) {
        Level().Update();
        Game().m_objects.Update(1.0f);
    }
    EXPECT_EQ(Level().m_state, 20);
    EXPECT_EQ(MGShooting2EnemyCube::CountEnemies(), 0);
}

TEST_F(Shooting2LevelFlow, RunsEndingPastTheStoryThresholdsSetTheClearedFlag) {
    const struct {
        int32_t flag;
        uint32_t level;
        int32_t cleared;
    } cases[] = {{1387, 25, 1}, {1387, 19, 0}, {1388, 49, 0}, {1388, 50, 1}, {0, 99, 0}};
    for (const auto& c : cases) {
        for (int32_t n : {1387, 1388, 1393}) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(1394, 1);
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        delete Level().m_runEnd;
        Level().m_runEnd = nullptr;
        Enter(19, c.level);
        Level().Update();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.cleared) << c.flag << " " << c.level;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1 - c.cleared) << c.flag << " " << c.level;
    }
}

TEST_F(Shooting2LevelFlow, ANullShotCameraRemovesTheOldOneAndSwitchesToNothing) {
    Level().SetShotCamera(MGShooting2CamPlayer::Start(0));
    ASSERT_NE(Level().m_shotCamera, nullptr);
    Level().SetShotCamera(nullptr);
    EXPECT_EQ(Level().m_shotCamera, nullptr);
    // Without a game camera the view record is left as it was.
    Level().m_frustum.m_rows[7][0] = 123.0f;
    Enter(0, 0);
    Level().Update();
    EXPECT_EQ(Level().m_frustum.m_rows[7][0], 123.0f);
}

// The clear of a level in the middle of a phase with the clock standing: the camera stays as it is and
// the burst is spread over 12 to 60 frames; with the clock running it is the approach shot and 60 or more.
TEST_F(Shooting2LevelFlow, AMidPhaseClearWithTheClockStandingKeepsTheCameraAndClampsTheBurst) {
    Level().Update();  // set-up
    constexpr int32_t kNone = -1;
    const struct {
        int32_t formation;  // the level whose block is alive at the clear, kNone for no enemies
        uint32_t level;
        int32_t running, pause;
        int32_t kind;
        int32_t alive;
        uint32_t burstFrames;  // trunc(b), b = alive x 5/9 clamped to 12..60; kind 2: max(b, 60) + 60
    } cases[] = {
        {kNone, 1, 1, 50, 1, 0, 12},  // nothing left: raised to 12
        {0, 1, 0, 0, 1, 27, 15},      // the clock stopped counts as standing too; 15 within the bounds
        {19, 1, 1, 50, 1, 216, 60},   // 120 cut to 60
        {kNone, 1, 1, 0, 2, 0, 120},  // the clock running: kind 2
        {19, 1, 1, 0, 2, 216, 180},
        {kNone, 0, 1, 50, 2, 0, 120},  // the first level always clears as kind 2
    };
    for (const auto& c : cases) {
        MGShooting2EnemyCube::DestroyAllEnemies();
        if (c.formation != kNone) SpawnCore(uint32_t(c.formation));
        EXPECT_EQ(MGShooting2EnemyCube::CountAliveEnemies(), c.alive) << c.formation;
        Level().SetShotCamera(MGShooting2CamPlayer::Start(0));
        CCameraBase* before = Level().m_shotCamera;
        ASSERT_NE(before, nullptr);
        Enter(11, c.level);
        Level().m_clock.m_time = 600;
        Level().m_clock.m_running = c.running;
        Level().m_clock.m_pause = c.pause;
        Level().Update();
        EXPECT_EQ(Level().m_clearKind, c.kind) << c.formation << " " << c.level << " " << c.running << c.pause;
        if (c.kind == 1) {
            EXPECT_EQ(Level().m_shotCamera, before) << c.formation;
        } else {
            EXPECT_NE(dynamic_cast<MGShooting2CamPlayer2Enemy*>(Level().m_shotCamera), nullptr) << c.formation;
        }
        EXPECT_EQ(Level().m_burstFrames, c.burstFrames) << c.formation << " " << c.kind;
        EXPECT_EQ(Level().m_state, 13);
    }
}

// Counts the level maps among the game's objects.
int32_t CountLevelMaps(const MGShooting2ObjList& list) {
    int32_t n = 0;
    for (MGShooting2Obj* o = list.First(); o != nullptr; o = o->m_link.nextOwner)
        n += dynamic_cast<MGShooting2LevelMap*>(o) != nullptr ? 1 : 0;
    return n;
}

// The closing layout after the run end: it waits five seconds unless the player presses confirm or cancel,
// then plays its leaving animation; the game core fades out once the controller is done and the controller
// comes to rest.
TEST_F(Shooting2LevelFlow, TheClosingLayoutWaitsFiveSecondsOrAPressThenTheRunStops) {
    zelk_test::CseProjects projects{{{kShooting2LayoutName, zelk_test::simple_csb(3, 3)}}};
    const struct {
        uint32_t press;   // bits pressed from frame `at` on; 0: none
        int32_t at;
        int32_t frames;   // from the frame that enters the closing to the one that leaves its wait
    } cases[] = {
        {0, 0, 301},
        {1u << ConfirmButtonIndex, 40, 40},
        {1u << CancelButtonIndex, 1, 1},
        {1u << 30, 1, 301},  // another button does not cut the wait
    };
    for (const auto& c : cases) {
        MGShooting2Resource& res = Game().m_resources;
        res.m_layout = new CCSEObjAll(kShooting2LayoutName, 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*res.m_layout, 0));
        res.m_flags |= 1u;
        CSEObj* closing = res.GetLayoutObj(2);
        ASSERT_NE(closing, nullptr);
        closing->SetHidden(1);
        CSIXAXISSlot slot;
        auto* pad = new CSIXAXISListener;
        pad->m_slot = &slot;
        Game().m_pad = pad;
        // The run end at rest: the controller frees it with its map and moves on to the closing.
        Level().m_runEnd = MGShooting2RunEnd::Create();
        ASSERT_NE(Level().m_runEnd, nullptr);
        Level().m_runEnd->m_request = 0;
        ASSERT_NE(MGShooting2LevelMap::Create(3, nullptr), nullptr);
        Level().m_runEnd->m_levelMap = nullptr;
        for (MGShooting2Obj* o = Game().m_objects.First(); o != nullptr; o = o->m_link.nextOwner)
            if (auto* map = dynamic_cast<MGShooting2LevelMap*>(o)) Level().m_runEnd->m_levelMap = map;
        ASSERT_NE(Level().m_runEnd->m_levelMap, nullptr);
        Enter(20, 3);
        action->PostUpdate();
        EXPECT_EQ(Level().m_runEnd, nullptr);
        EXPECT_EQ(CountLevelMaps(Game().m_objects), 0);
        EXPECT_EQ(Level().m_request, 21);
        int32_t frames = 0;
        while (Level().m_state != 24 && frames < 400) {
            slot.m_state.pressed = c.press != 0 && frames + 1 >= c.at ? c.press : 0;
            action->PostUpdate();
            ++frames;
            if (frames == 1) {
                EXPECT_EQ(Level().m_state == 22 || Level().m_state == 24, true);
                if (Level().m_state == 22) {
                    EXPECT_EQ(closing->m_animId, 0);
                    EXPECT_EQ(closing->m_nextAnim, 1);
                    EXPECT_FALSE(closing->IsHidden());
                }
            }
            if (Level().m_state == 22) {
                EXPECT_EQ(Game().m_state, 7) << frames;
            }
        }
        slot.m_state.pressed = 0;
        EXPECT_EQ(frames, c.frames) << c.press;
        EXPECT_EQ(closing->m_animId, 2) << c.press;
        EXPECT_FALSE(closing->IsHidden());
        // Past state 23 the core fades out; the controller stops in state 0 and stays there.
        action->PostUpdate();
        EXPECT_EQ(Game().m_state, 9);
        EXPECT_EQ(Level().m_state, 0);
        for (int32_t i = 0; i < 3; ++i) action->PostUpdate();
        EXPECT_EQ(Level().m_state, 0);
        EXPECT_EQ(Level().m_request, MGShooting2LevelControl::kNoRequest);
        pad->m_slot = nullptr;
        Game().m_pad = nullptr;
        delete pad;
        // The next case starts over from the controller's run.
        Jump(7);
        res.m_flags &= ~1u;
        delete res.m_layout;
        res.m_layout = nullptr;
    }
}

TEST_F(Shooting2GameOnASoundCore, TheClosingLayoutPlaysTheClosingCue) {
    WriteGallerySheets();
    ASSERT_EQ(snd_cue::LoadSheet(2, nullptr, 0, 0), 1);
    ASSERT_TRUE(StepUntilReady(2));
    Make();
    Jump(7);
    GiveGun();
    Game().m_level = MGShooting2LevelControl::Create(nullptr);
    ASSERT_NE(Game().m_level, nullptr);
    auto voices = [] {
        int32_t n = 0;
        for (int32_t i = 0; i < snd_sys_cue::kVoiceCount; ++i)
            if (const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(i); v != nullptr && v->m_player != nullptr)
                n += v->m_cueId == MakeCue(2, 56) ? 1 : 0;
        return n;
    };
    Game().m_level->m_request = 19;  // the run end's set-up, then its wait
    Game().m_level->m_level = 5;
    action->PostUpdate();
    EXPECT_EQ(Game().m_level->m_state, 20);
    EXPECT_EQ(voices(), 0);
    delete Game().m_level->m_runEnd;  // no run end left: straight on to the closing
    Game().m_level->m_runEnd = nullptr;
    action->PostUpdate();
    action->PostUpdate();
    EXPECT_EQ(Game().m_level->m_state, 22);
    EXPECT_EQ(voices(), 1);
    action->PostUpdate();
    EXPECT_EQ(voices(), 1) << "once, not every frame of the wait";
}

TEST(Shooting2LevelBanner, EnemyTextIsCutToItsBuffer) {
    char text[256];
    Shooting2EnemyBannerText(11, 6, 4, text, sizeof text);
    EXPECT_STREQ(text, "ENEMY:11x6x4");
    char small[10];
    std::memset(small, 'z', sizeof small);
    Shooting2EnemyBannerText(-2147483647 - 1, 2147483647, 5, small, sizeof small);
    EXPECT_EQ(small[9], '\0');
    EXPECT_EQ(std::strncmp(small, "ENEMY:-21", 9), 0);
}

TEST(Shooting2LevelSpawn, AnchorStopsWhereTheViewMeetsTheGroundAndTheSideFacesAwayFromTheMotion) {
    const struct {
        float eye[3], forward[3], want[3];
    } cases[] = {
        {{0, 10, 0}, {0, 0, -1}, {0, 10, -16}},             // level: 16 ahead
        {{0, 4, 0}, {0, -0.70710677f, -0.70710677f}, {0, 0, -4}},  // meets y = 0 after 5.66
        {{0, 40, 0}, {0, -0.70710677f, -0.70710677f}, {0, 28.686292f, -11.313708f}},  // too far down there
        {{0, -3, 0}, {0, -1, 0}, {0, -19, 0}},              // below the ground plane: 16 ahead
    };
    for (const auto& c : cases) {
        float a[4];
        Shooting2SpawnAnchor(c.eye, c.forward, a);
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], c.want[i], 1e-4f) << i;
    }
    // A camera at the origin looking down -z with a 90-degree view: moving right, the block enters from the
    // left, whose inward normal points right... the plane with the smallest dot product is the right one.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0};
    float planes[4][4];
    Shooting2ViewSidePlanes(view, projection, planes);
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    EXPECT_EQ(MGShooting2ChooseSide(planes, right), 0);
    EXPECT_EQ(MGShooting2ChooseSide(planes, up), 2);
    const float inside[3] = {0, 0, -5};
    for (const auto& p : planes) EXPECT_GT(p[0] * inside[0] + p[1] * inside[1] + p[2] * inside[2] + p[3], 0.0f);
}

TEST_F(Shooting2LevelFlow, SpawnedBlockStaysWithinReachAndIsLiftedOntoTheGround) {
    zelk_test::ScopedGraphics graphics;
    ASSERT_TRUE(Game().m_environment.m_ground.Create());
    Game().m_environment.m_ground.m_waterLevel = -100.0f;
    // The history's camera looking steeply down from `eye`, its view `scale` wide at depth 1.
    auto look = [&](const float* eye, float scale) {
        MGShooting2CamSample& s = Game().m_cameras.m_entries[Game().m_cameras.m_latest];
        const float view[16] = {1, 0, 0, 0, 0, 0.2f, 0.97979590f, 0, 0, -0.97979590f, 0.2f, 0, 0, 0, 0, 1};
        std::memcpy(s.view, view, sizeof view);
        for (int32_t c = 0; c < 3; ++c) s.view[12 + c] = -(eye[0] * view[c] + eye[1] * view[4 + c] + eye[2] * view[8 + c]);
        const float projection[16] = {1 / scale, 0, 0, 0, 0, 1 / scale, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0};
        std::memcpy(s.projection, projection, sizeof projection);
        Game().m_cameras.m_entries[1 - Game().m_cameras.m_latest] = s;
    };
    auto centreOf = [](MGShooting2Cube* cube, float* c) {
        float lo[4], hi[4];
        cube->GetBounds(lo, hi);
        for (int32_t i = 0; i < 3; ++i) c[i] = (lo[i] + hi[i]) / 2;
    };
    // Wherever the camera stands, the block is placed within reach of the eye.
    const float high[3] = {40.0f, 3000.0f, 40.0f};
    float c[3];
    for (float scale : {0.01f, 1.0f, 1000.0f}) {
        look(high, scale);
        SpawnCore(12);
        centreOf(MGShooting2EnemyCube::FirstCore()->Cube(), c);
        const float d = std::sqrt((c[0] - high[0]) * (c[0] - high[0]) + (c[1] - high[1]) * (c[1] - high[1]) +
                                  (c[2] - high[2]) * (c[2] - high[2]));
        EXPECT_LE(d, 1024.0f) << scale;
        MGShooting2EnemyCube::DestroyAllEnemies();
    }
    const float eye[3] = {1.0f, 2.0f, 3.0f};
    float far[3] = {1.0f, 2.0f + 3000.0f, 3.0f}, near[3] = {1.0f, 2.0f, 3.0f + 1000.0f};
    Shooting2ClampToReach(eye, far);
    Shooting2ClampToReach(eye, near);
    EXPECT_FLOAT_EQ(far[1], 2.0f + 1024.0f);
    EXPECT_FLOAT_EQ(far[0], 1.0f);
    EXPECT_FLOAT_EQ(near[2], 3.0f + 1000.0f);

    // Low over the ground: the block ends on it, none of its cubes below the ground plane under it.
    const float low[3] = {40.0f, 6.0f, 40.0f};
    look(low, 1.0f);
    SpawnCore(12);
    MGShooting2Cube* cube = MGShooting2EnemyCube::FirstCore()->Cube();
    centreOf(cube, c);
    const float probe[4] = {c[0], c[1] + 128.0f, c[2], 1.0f};
    MGShooting2GroundHit hit;
    ASSERT_TRUE(Game().m_environment.m_ground.QueryHeight(&hit, probe));
    const float plane[4] = {hit.normal[0], hit.normal[1], hit.normal[2],
                            -(hit.normal[0] * hit.point[0] + hit.normal[1] * hit.point[1] + hit.normal[2] * hit.point[2])};
    EXPECT_GE(cube->GetMin(plane), -1e-3f);
    Game().m_environment.m_ground.Destroy();  // its buffers go back while the device lives
}

}  // namespace

namespace {

TEST_F(Shooting2GameFlow, SetUpMakesTheCastersAndTheWorldPassFitsTheLightOverThem) {
    zelk_test::ScopedGraphics graphics;
    Make();
    GiveGun();
    Game().SetUp();
    EXPECT_FALSE(Game().m_environment.m_ground.Exists()) << "the ground is made while loading";
    ASSERT_TRUE(Game().m_environment.m_ground.Create());
    EXPECT_EQ(Game().m_shadows.CountCasters(), 2);  // the explosions' and the cube world's
    ASSERT_NE(Game().m_cubes.m_shadow, nullptr);
    Jump(7);
    Game().m_level = MGShooting2LevelControl::Create(nullptr);
    ASSERT_NE(Game().m_level, nullptr);
    EXPECT_EQ(Game().m_shadows.CountCasters(), 3);  // and the gun's
    {
        zelk_test::recording_context recording;
        Game().DrawWorld();
        EXPECT_EQ(Game().m_shadows.m_active, 1);  // the gun is always active
    }
    delete Game().m_level;
    Game().m_level = nullptr;
    EXPECT_EQ(Game().m_shadows.CountCasters(), 2);
    Game().m_environment.m_ground.Destroy();  // its buffers go back while the device lives
}

}  // namespace
