#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_pass_constants.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "platform/gpu/control.h"
#include "src/fighter/name_key.h"
#include "src/file/file_mesh.h"
#include "src/mesh.h"
#include "src/minigame/15Quelbo/quelbo_character_entity.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/motion/quelbo_motion.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_deferred_mesh.h"
#include "tests/src/minigame/15Quelbo/quelbo_chara_packs.h"
#include "tests/support/recording_context.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/minigame/15Quelbo/quelbo_fixture.h"

namespace {

using namespace mng_quelbo;

// The models are built by the graphics layer, which the tests start.
class QuelboContestantSet : public quelbo_test::QuelboFiles {
protected:
    void SetUp() override {
        QuelboFiles::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
    }
    void TearDown() override {
        set.reset();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
        QuelboFiles::TearDown();
    }
    std::unique_ptr<CContestantSet> set;
    vqd::gs_config config;
    bool LoadSet(CContestantSet& set, int budget = 1000) {
        for (int i = 0; i < budget && !set.IsReady(); ++i) {
            set.Update();
            PumpFiles();
        }
        return set.IsReady();
    }
};

TEST_F(QuelboContestantSet, LoadsBothRecordsModelsAndBindsTheirNamedNodes) {
    Mount("data/minigame/quelbo", quelbo_test::ContestantPackMembers());
    set = std::make_unique<CContestantSet>();
    CContestantSet& s = *set;
    ASSERT_TRUE(LoadSet(s));
    for (int32_t i = 0; i < 2; ++i) {
        const SContestantModel& m = s.Models[i];
        EXPECT_EQ(m.Kind, i);
        EXPECT_EQ(m.Loaded, 1) << i;
        EXPECT_EQ(m.NodeParams[1], -0.4f) << "the bound values replace the defaults";
        EXPECT_EQ(m.ModelParam, -0.3f);
        ASSERT_NE(m.Attachment, nullptr);
        ASSERT_NE(m.Attachment->mesh, nullptr);
    }
    // Contestant 1 draws the female model's second attachment, whose nodes were found by name.
    EXPECT_STREQ(s.Models[1].Attachment->path, "data/minigame/quelbo/quelbo_chara/w00/chara_w00_at_r.gmd");
    vqd::gs_name_key key{};
    MakeNameKey(key.bytes, "zpw00_belt__nnfzp__");
    uint32_t index = 0, subtree = 0;
    EXPECT_LT(vqd::cgs_model_find_node(s.Models[1].Attachment->mesh->model, &index, &subtree, key), 0);
    EXPECT_EQ(s.Models[1].NodeIndex[8], -1) << "a node the model lacks stays unset";
    EXPECT_EQ(s.Models[1].NodeIndex[0], 1);
    EXPECT_EQ(s.Models[0].NodeIndex[5], 4);
    EXPECT_EQ(s.Models[0].NodeIndex[2], -1) << "an empty name is never looked up";
    EXPECT_EQ(s.CharaPack, nullptr) << "the pack goes once the models are in";
    EXPECT_EQ(s.MotionIndex, kContestantMotionFiles) << "every motion file was read";
    EXPECT_NE(s.Models[0].Motion, nullptr);
    EXPECT_NE(s.MotionData[114], nullptr) << "each file's motions were added";
    EXPECT_EQ(s.MotionPack, nullptr);
}

TEST_F(QuelboContestantSet, AMotionWithAFollowUpHandsOverAtItsEndAndAPartialPlayHolds) {
    Mount("data/minigame/quelbo", quelbo_test::ContestantPackMembers());
    set = std::make_unique<CContestantSet>();
    ASSERT_TRUE(LoadSet(*set));
    CPlayerBase player(&set->Models[1]);
    player.SetActive(true);
    SContestantModel& m = set->Models[1];
    ASSERT_EQ(m.Loaded, 1);
    player.PlayMotion(7, 0, 0, 1);  // ten frames, played once
    EXPECT_EQ(m.Motion->GetLayerMotion(), 7);
    for (int i = 0; i < 30 && m.MotionId == 7; ++i) player.Update();
    EXPECT_EQ(m.MotionId, 37);
    EXPECT_EQ(m.Motion->GetLayerMotion(), 37);
    EXPECT_TRUE(m.Motion->IsLooping());
    player.PlayMotion(42, 0, 0, 1);  // no follow-up: it stays at its end
    for (int i = 0; i < 30; ++i) player.Update();
    EXPECT_EQ(m.MotionId, 42);
    player.PlayMotion(20, 0, 0, 1);
    player.SetPartialPlay(2.0f, 5.0f);
    for (int i = 0; i < 30; ++i) player.Update();
    EXPECT_EQ(m.Frozen, 1);
    EXPECT_EQ(m.Motion->GetFrame(), 5.0f) << "held at its frame";
}

TEST_F(QuelboContestantSet, TheEntityDrawsTheAttachmentAndTheMaskOnlyWhileItShows) {
    Mount("data/minigame/quelbo", quelbo_test::ContestantPackMembers());
    set = std::make_unique<CContestantSet>();
    CPlayerBase early(&set->Models[0]);
    ASSERT_NE(early.Entity, nullptr);
    early.Entity->Geometry->DrawMain();
    EXPECT_EQ(early.Entity->Geometry->MainDraws, 0) << "nothing before the models are in";
    ASSERT_TRUE(LoadSet(*set));
    CCharacterGemetry& g = *early.Entity->Geometry;
    EXPECT_STREQ(early.Entity->GetName(), "CCharacterEntity");
    g.DrawMain();
    EXPECT_EQ(g.MainDraws, 1);
    EXPECT_EQ(g.MaskDraws, 0);
    early.SetMaskShown(true);
    g.DrawMain();
    EXPECT_EQ(g.MaskDraws, 1);
    const float p[3] = {-2.3f, 0.0f, 0.0f};
    early.SetPlacement(p, 8192);
    EXPECT_EQ(g.Position[0], -2.3f);
    EXPECT_EQ(g.Heading, 8192);
}

// The frame's update runs the motion under the contestant's placement: the attachment's node matrices
// carry each bone to the world (the models turned half a turn to face their heading), the model matrix is
// the placement times the motion's root, and the draw takes every section's matrix from its node.
TEST_F(QuelboContestantSet, TheFrameUpdatePlacesTheNodesAndTheModelMatrixFromTheMotion) {
    Mount("data/minigame/quelbo", quelbo_test::ContestantPackMembers());
    set = std::make_unique<CContestantSet>();
    ASSERT_TRUE(LoadSet(*set));
    CPlayerBase player(&set->Models[0]);
    player.SetActive(true);
    SContestantModel& m = set->Models[0];
    ASSERT_EQ(m.Loaded, 1);
    ASSERT_EQ(m.NodeMatrixCount, 5u);
    struct Case {
        int32_t heading;
        float row0[3];  // the model matrix's first row: the turned x axis
        float koshi[3];  // where node 4 lands: each bone rests at (i, 0, 0) from the one before, the root 0.9 up
    };
    const float p[3] = {-2.3f, 0.5f, 1.0f};
    const Case cases[] = {{0, {-1.0f, 0.0f, 0.0f}, {-2.3f - 10.0f, 1.4f, 1.0f}},
                          {16384, {0.0f, 0.0f, 1.0f}, {-2.3f, 1.4f, 1.0f + 10.0f}}};
    zelk_test::recording_context rc;  // the world setter records a change only into a context
    for (const Case& c : cases) {
        player.SetPlacement(p, c.heading);
        player.Update();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.ModelMatrix[0][k], c.row0[k], 1e-5f) << c.heading << " " << k;
            EXPECT_NEAR(m.ModelMatrix[3][k], p[k] + (k == 1 ? 0.9f : 0.0f), 1e-5f) << "the root stands 0.9 up " << k;
            // Node matrices are in register layout: the translation is the fourth column.
            EXPECT_NEAR(m.NodeMatrices[4][4 * k + 3], c.koshi[k], 1e-4f) << c.heading << " " << k;
        }
        vqd::gs_thread_draw_record() = vqd::gs_model_draw_record{};
        player.Entity->Geometry->DrawMain();
        // The last section drawn is the root's own (node 0, not a named node): its world matrix is the root's.
        const float* world = vqd::gs_thread_draw_record().last_world;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(world[12 + k], p[k] + (k == 1 ? 0.9f : 0.0f), 1e-4f) << c.heading << " " << k;
        EXPECT_EQ(vqd::gs_thread_draw_record().draws, 5u) << "each section once";
    }
}

// Both draws give each named node its own parameter value before its sections, then the rest of the
// model the whole-model value; the second draw also hands the pass colour constant and the colour scale of
// its distance to the render state.
TEST_F(QuelboContestantSet, EachNamedNodeDrawsUnderItsOwnValueAndTheSecondDrawSetsItsFade) {
    Mount("data/minigame/quelbo", quelbo_test::ContestantPackMembers());
    set = std::make_unique<CContestantSet>();
    ASSERT_TRUE(LoadSet(*set));
    CPlayerBase player(&set->Models[0]);
    player.SetActive(true);
    player.Update();
    CCharacterGemetry& g = *player.Entity->Geometry;
    struct Pass {
        const char* what;
        void (CCharacterGemetry::*draw)();
    };
    const Pass passes[] = {{"main", &CCharacterGemetry::DrawMain}, {"second", &CCharacterGemetry::DrawSecond}};
    // The male kind names nodes 1-4 (hair, arms, body, waist); the root (node 0) is the rest of the model.
    const float values[] = {-0.3f, -0.4f, 0.0f, 0.0f, -0.3f};
    const uint16_t sections[] = {1, 2, 3, 4, 0};
    for (const Pass& pass : passes) {
        vqd::gs_thread_pass_constants() = vqd::gs_pass_constants_record{};
        vqd::gs_thread_draw_record() = vqd::gs_model_draw_record{};
        vqd::gs_clear_mesh_draws();
        (g.*pass.draw)();
        const vqd::gs_pass_constants_record& r = vqd::gs_thread_pass_constants();
        ASSERT_EQ(r.node_param_sets, 5u) << pass.what;
        ASSERT_EQ(vqd::gs_render_state().draw_count, 5u) << pass.what;
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(r.node_params[i].value, values[i]) << pass.what << " " << i;
            EXPECT_EQ(r.node_params[i].draws_before, i) << pass.what << ": one section under each value";
            EXPECT_EQ(vqd::gs_render_state().draws[i].section, sections[i]) << pass.what << " " << i;
        }
    }
    // No camera: the model is at distance 0, so the fade is at its nearest.
    const vqd::gs_pass_constants_record& r = vqd::gs_thread_pass_constants();
    EXPECT_EQ(r.pass_colour_sets, 1u);
    EXPECT_NEAR(r.pass_colour[0], 0.0902f, 1e-6f);
    EXPECT_NEAR(r.pass_colour[1], 0.2706f, 1e-6f);
    EXPECT_NEAR(r.pass_colour[2], 0.3294f, 1e-6f);
    EXPECT_EQ(r.pass_colour[3], 4096.0f);
    EXPECT_EQ(r.colour_scale_sets, 1u);
    const float scale[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.colour_scale[k], scale[k]) << k;
}

TEST_F(QuelboContestantSet, TheSecondDrawFadesWithTheCameraDistance) {
    struct Case {
        float d, w, scale;
    };
    const Case cases[] = {{0.0f, 4096.0f, 1.0f}, {3.2f, 4096.0f, 1.0f}, {5.0f, 4096.0f, 0.7f},
                          {6.2f, 4096.0f + 4096.0f / 7.0f * 1.2f, 0.5f}, {12.0f, 8192.0f, 0.5f}, {40.0f, 8192.0f, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CharacterFadeColourW(c.d), c.w, 1e-2f) << c.d;
        EXPECT_NEAR(CharacterFadeScale(c.d), c.scale, 1e-5f) << c.d;
    }
}

TEST_F(QuelboContestantSet, APackThatNeverLoadsKeepsTheSetWaiting) {
    CContestantSet set;
    EXPECT_FALSE(LoadSet(set, 30));
    EXPECT_EQ(set.Steps.current, &CContestantSet::StepMountChara);
    EXPECT_EQ(set.Models[0].Body, nullptr);
}

TEST_F(QuelboContestantSet, AMissingMotionFileKeepsTheSetOnItsMotions) {
    std::vector<zelk_test::ParMember> members = quelbo_test::ContestantPackMembers();
    members[1].data = zelk_test::write_par({{"f_cls/cls_rst_00_f.gmt", quelbo_test::GmtFile("a")}});
    Mount("data/minigame/quelbo", members);
    set = std::make_unique<CContestantSet>();
    EXPECT_FALSE(LoadSet(*set, 100));
    EXPECT_EQ(set->Steps.current, &CContestantSet::StepLoadMotions);
    EXPECT_EQ(set->MotionIndex, 1);
}

TEST_F(QuelboContestantSet, AMissingModelKeepsTheSetOnItsModels) {
    std::vector<zelk_test::ParMember> members = quelbo_test::ContestantPackMembers();
    members[0].data = zelk_test::write_par({{"m00/chara_m00_bone.gmd", quelbo_test::GmdFile("b", {"center"})}});
    Mount("data/minigame/quelbo", members);
    CContestantSet set;
    EXPECT_FALSE(LoadSet(set, 60));
    EXPECT_EQ(set.Steps.current, &CContestantSet::StepWaitModels);
}

TEST_F(QuelboContestantSet, MotionFilesAreNamedByModelFolderAndName) {
    struct Case {
        int32_t file;
        const char* path;
    };
    const Case cases[] = {
        {0, "f_cls/cls_rst_00_f.gmt"},           {42, "f_qz/qz_wait_01_f.gmt"},
        {50, "f_sel/sel_wait_02_f.gmt"},         {51, "f_vs/zz00_vs_pose_l_f.gmt"},
        {57, "f_vs_rst/vs_rst_win_02_f.gmt"},    {58, "m_cls/cls_rst_00_m.gmt"},
        {63, "m_qz/qz_answer_01_lose_01_m.gmt"}, {114, "m_vs_rst/vs_rst_win_02_m.gmt"},
    };
    for (const Case& c : cases) {
        char path[128] = {};
        ASSERT_TRUE(MotionFilePath(c.file, path, sizeof path)) << c.file;
        EXPECT_STREQ(path, c.path) << c.file;
    }
    char path[8];
    EXPECT_FALSE(MotionFilePath(115, path, sizeof path));
}

TEST_F(QuelboContestantSet, TheFollowUpTableCoversEveryLogicalMotion) {
    CContestantSet set;
    struct Case {
        int32_t motion, followUp;
    };
    const Case cases[] = {{7, 37}, {8, 38}, {6, 39}, {13, 40}, {24, 39}, {42, -1}, {0, -1}, {57, -1}, {58, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(set.FollowUpFile(c.motion, 1), c.followUp) << c.motion;  // female files are the motions
}

// Each frame the motion's face channel (the "zpm00_aa" bone's x and y) chooses a face of the set; the shown
// face is the choice of three frames before, a choice that lasts only a frame is filtered out once the old
// face comes back, and the draw shows that one face of the set alone.
TEST_F(QuelboContestantSet, TheFaceChannelChoosesTheFaceTheDrawShowsThreeFramesLate) {
    const std::vector<std::string> faces = {"a01", "b05", "c03", "j05"};  // nodes 5-8 of the attachment
    const std::pair<float, float> a01{0.1f, -0.05f}, c03{0.5f, -0.25f}, b05{0.95f, -0.15f};
    const std::pair<float, float> e02{0.3f, -0.45f};  // the model has no e02
    const std::pair<float, float> high{3.0f, -2.0f}, low{-1.0f, 0.5f};  // kept to the set's last and first
    struct Frame {
        std::pair<float, float> channel;
        const char* chosen;
        const char* shown;
    };
    const Frame frames[] = {
        {a01, "a01", "a01"},  // frame 0, where the motion starts
        {a01, "a01", "a01"},  // the first choice shows at once
        {a01, "a01", "a01"},
        {c03, "c03", "a01"},  // one frame of c03 ...
        {a01, "a01", "a01"},  // ... then a01 again: the history is refilled with it
        {a01, "a01", "a01"},
        {a01, "a01", "a01"},  // c03 never shows
        {b05, "b05", "a01"},  // a lasting change
        {b05, "b05", "a01"},
        {b05, "b05", "a01"},
        {b05, "b05", "b05"},  // three frames late
        {e02, "a01", "b05"},  // a face the model lacks: ('a', 1)
        {high, "j05", "b05"},
        {high, "j05", "b05"},
        {high, "j05", "a01"},  // the fallback of three frames before shows for its frame
        {high, "j05", "j05"},
        {low, "a01", "j05"},
        {low, "a01", "j05"},
        {low, "a01", "j05"},
        {low, "a01", "a01"},
        {low, "a01", "a01"},
    };
    std::vector<std::pair<float, float>> channel;
    for (const Frame& f : frames) channel.push_back(f.channel);
    const int32_t file = MotionFileOf(42, 0);
    Mount("data/minigame/quelbo", quelbo_test::FacePackMembers(faces, file, channel));
    set = std::make_unique<CContestantSet>();
    ASSERT_TRUE(LoadSet(*set));
    SContestantModel& m = set->Models[0];
    ASSERT_EQ(m.Loaded, 1);
    auto node = [](const char* face) {
        const std::string f = face;
        return f == "a01" ? 5 : f == "b05" ? 6 : f == "c03" ? 7 : 8;
    };
    CPlayerBase player(&set->Models[0]);
    player.SetActive(true);
    player.PlayMotion(42, 0, 0, 1);
    ASSERT_EQ(m.MotionId, file);
    for (size_t i = 1; i < std::size(frames); ++i) {
        player.Update();
        ASSERT_EQ(m.Motion->GetFrame(), float(i)) << "one motion frame per update";
        const Frame& f = frames[i];
        EXPECT_EQ(m.FacePart[0], node(f.chosen)) << "frame " << i;
        EXPECT_EQ(m.ShownFacePart(), node(f.shown)) << "frame " << i;
        vqd::gs_thread_draw_record() = vqd::gs_model_draw_record{};
        vqd::gs_clear_mesh_draws();
        player.Entity->Geometry->DrawMain();
        // The body's five sections and the one face shown.
        ASSERT_EQ(vqd::gs_render_state().draw_count, 6u) << "frame " << i;
        uint32_t faceDrawn = 0;
        for (uint32_t d = 0; d < 6; ++d)
            if (vqd::gs_render_state().draws[d].section >= 5) faceDrawn = vqd::gs_render_state().draws[d].section;
        EXPECT_EQ(faceDrawn, uint32_t(node(f.shown))) << "frame " << i;
    }
}

}  // namespace

namespace {

using namespace mng_quelbo;

// The nose set is found under the model's own part name and follows the chosen face; a faded contestant
// goes to the sorted pass, which shows the same face and nose alone.
TEST_F(QuelboContestantSet, TheNoseFollowsTheFaceAndTheSortedPassShowsTheSamePartsAlone) {
    const std::pair<float, float> a01{0.1f, -0.05f}, b05{0.95f, -0.15f};
    const std::vector<std::pair<float, float>> channel = {a01, a01, a01, b05, b05, b05, b05, b05};
    const int32_t file = MotionFileOf(42, 0);
    // Nodes 5-6 the faces a01 and b05, 7-8 the noses a01 and b05.
    Mount("data/minigame/quelbo",
          quelbo_test::FacePackMembers({"a01", "b05"}, file, channel, {"a01", "b05"}, "hnz"));
    set = std::make_unique<CContestantSet>();
    ASSERT_TRUE(LoadSet(*set));
    SContestantModel& m = set->Models[0];
    EXPECT_EQ(m.NoseNodes[0], 7);
    EXPECT_EQ(m.NoseNodes[1 * kFaceColumns + 4], 8);
    EXPECT_EQ(m.NoseNodes[2], -1);
    CActionManager manager;
    g_pActionManager = &manager;
    auto* deferred = dynamic_cast<CActionDrawMesh*>(CreateAction(151, nullptr));
    ASSERT_NE(deferred, nullptr);
    CPlayerBase player(&m);
    player.SetActive(true);
    player.PlayMotion(42, 0, 0, 1);
    auto sectionsDrawn = [] {
        std::vector<uint32_t> out;
        for (uint32_t d = 0; d < vqd::gs_render_state().draw_count && d < vqd::kGsMeshDrawLog; ++d)
            out.push_back(vqd::gs_render_state().draws[d].section);
        return out;
    };
    // Frames 1-2 show a01; b05 is chosen at frame 3 and shows three frames later, at frame 6.
    const std::vector<uint32_t> withA01 = {1, 2, 3, 4, 0, 5, 7}, withB05 = {1, 2, 3, 4, 0, 6, 8};
    for (int32_t frame = 1; frame <= 6; ++frame) {
        player.Update();
        vqd::gs_clear_mesh_draws();
        player.Entity->Geometry->DrawMain();
        std::vector<uint32_t> drawn = sectionsDrawn();
        EXPECT_EQ(drawn, frame < 6 ? withA01 : withB05) << "frame " << frame;
    }
    // Faded: nothing is drawn at once, and the sorted pass draws the body with the shown face and nose.
    vqd::gs_clear_mesh_draws();
    vqd::gs_render_state().colour[3] = 0.5f;
    player.Entity->Geometry->DrawMain();
    vqd::gs_render_state().colour[3] = 1.0f;
    EXPECT_TRUE(sectionsDrawn().empty());
    ASSERT_EQ(deferred->GetUsedCount(), 1u);
    DrawMeshLit(deferred->GetNode(0));
    std::vector<uint32_t> sorted = sectionsDrawn();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint32_t>{0, 1, 2, 3, 4, 6, 8}));
    deferred->DrawEnd();
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

// The contestant's fade reaches both of its draws: below 1 the model goes to the sorted pass at that
// opacity, at 1 it draws at once; either way the pass's own alpha is back afterwards.
TEST_F(QuelboContestantSet, TheFadeGivesBothDrawsTheContestantsOpacity) {
    Mount("data/minigame/quelbo", quelbo_test::ContestantPackMembers());
    set = std::make_unique<CContestantSet>();
    ASSERT_TRUE(LoadSet(*set));
    CActionManager manager;
    g_pActionManager = &manager;
    auto* deferred = dynamic_cast<CActionDrawMesh*>(CreateAction(151, nullptr));
    ASSERT_NE(deferred, nullptr);
    CPlayerBase player(&set->Models[0]);
    player.SetActive(true);
    player.Update();
    CCharacterGemetry& g = *player.Entity->Geometry;
    struct Pass {
        const char* what;
        void (CCharacterGemetry::*draw)();
    };
    const Pass passes[] = {{"main", &CCharacterGemetry::DrawMain}, {"second", &CCharacterGemetry::DrawSecond}};
    struct Case {
        float fade;
        bool sorted;
    };
    // Full, half, and the last frame of the round result's fade-out.
    const Case cases[] = {{1.0f, false}, {0.5f, true}, {1.0f / 30.0f, true}};
    for (const Pass& pass : passes) {
        for (const Case& c : cases) {
            player.SetFade(c.fade);
            vqd::gs_clear_mesh_draws();
            (g.*pass.draw)();
            EXPECT_EQ(vqd::gs_render_state().colour[3], 1.0f) << pass.what << " " << c.fade;
            if (!c.sorted) {
                EXPECT_EQ(vqd::gs_render_state().draw_count, 5u) << pass.what << ": drawn at once";
                EXPECT_EQ(deferred->GetUsedCount(), 0u) << pass.what;
                continue;
            }
            EXPECT_EQ(vqd::gs_render_state().draw_count, 0u) << pass.what << " " << c.fade;
            ASSERT_EQ(deferred->GetUsedCount(), 1u) << pass.what << " " << c.fade;
            EXPECT_EQ(deferred->GetNode(0)->opacity, c.fade) << pass.what;
            deferred->DrawEnd();
        }
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace
