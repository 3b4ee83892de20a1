// The booth around the play: what loading builds (meshes, windows, render elements, both machines' layouts),
// the scene's placement, the booth camera's modes and sway, the HUD elements' fades and digit, the onlooker
// and the sort depth of the booth's meshes.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/gs/display_manager.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/model/material_state.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_instance.h"
#include "platform/gpu/control.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/camera/camera_guide_line.h"
#include "src/cse/layout.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/stalker_manager.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"
#include "src/minigame/14Klimbo/render_element.h"
#include "src/minigame/14Klimbo/ufo_files.h"
#include "src/wanderer/random15.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/gmd_writer.h"
#include "src/render_target/render_target.h"
#include "tests/support/recording_context.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

std::string PackText(const zelk_test::Bytes& b) { return std::string(b.begin(), b.end()); }

class CraneBooth : public CraneVisit {
protected:
    // The game made again, after the test has put up the services it should find.
    void Recreate() {
        game->DestroyNow();
        game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
        ASSERT_NE(game, nullptr);
        org = game->organizer;
    }
    static bool Near(const bux::vec4& a, const bux::vec4& b, float eps = 1e-5f) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
    }
};

// ---- loading

TEST_P(CraneBooth, TheScenePlacementTurnsTheBoothAQuarterAboutUpAndMovesItIntoTheRoom) {
    const bux::mat44 t = BoothSceneTransform();
    // The scene origin lands where the second offset, turned, meets the first; +x turns to -z.
    const bux::vec4 origin{t.r[3].x, t.r[3].y, t.r[3].z, 0};
    EXPECT_TRUE(Near(origin, bux::vec4{-1.366573f, 0.238205f, -1.746474f, 0}));
    EXPECT_TRUE(Near(bux::apply(t, bux::vec4{1, 0, 0, 0}), bux::vec4{0, 0, -1, 0}));
    EXPECT_TRUE(Near(bux::apply(t, bux::vec4{0, 1, 0, 0}), bux::vec4{0, 1, 0, 0}));
    ASSERT_TRUE(LoadBooth());
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(Near(org->scene.transform.r[r], t.r[r])) << r;
}

TEST_P(CraneBooth, LoadingStartsEveryMeshLoaderAndSetsUpTheWindowsAndEveryBodysRenderElement) {
    zelk_test::BuxBlueprintSpec floor;
    floor.name = "booth_floor";
    floor.flags = bux::kFixed;
    zelk_test::BuxLayoutRecord prize;
    prize.kind = 0;
    prize.position = {0, 0x10000, 0};
    prize.rotation = {0, 0, 0, 0x10000};
    zelk_test::BuxBlueprintSpec piyo;
    piyo.name = "piyo_y";
    // Both machines' first layouts, whichever variant is drawn.
    std::vector<zelk_test::ParMember> members = {
        {"stage_ufo.bux", PackText(zelk_test::WriteBuxFile({floor}))},
        {"prizes_piyo_y.bux", PackText(zelk_test::WriteBuxFile({piyo}))},
    };
    for (int v = 1; v <= 3; ++v)
        members.push_back({"layout_01_hina_0" + std::to_string(v) + "_s.bux_layout",
                           PackText(zelk_test::WriteBuxLayout({prize, prize}))});
    MountPack(members);
    ASSERT_TRUE(LoadBooth());
    for (int32_t i = 0; i < kUfoMeshes; ++i) {
        ASSERT_NE(org->meshes[i], nullptr) << i;
        char path[128];
        ASSERT_TRUE(UfoMeshPath(i, path, sizeof path));
        EXPECT_NE(std::string(org->meshes[i]->path).find(std::strrchr(path, '/') + 1), std::string::npos) << i;
    }
    const int32_t lightModes[5] = {1, 0, 2, 1, 1};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(org->meshes[30 + i]->lightMode, lightModes[i]) << i;
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(Near(org->meshes[30 + i]->matrix.r[r], org->scene.transform.r[r]));
        // Only the prize-out windows join the scene passes themselves.
        EXPECT_EQ(org->meshes[30 + i]->renderElement != nullptr, i >= 3) << i;
    }
    // Prize set 0 in both machines: two prizes each, placed at load and counted.
    EXPECT_EQ(org->prizesLeft[0], 2);
    EXPECT_EQ(org->prizesLeft[1], 2);
    int32_t bodies = 0;
    for (uint32_t i = 0; i < org->scene.node_count(); ++i) {
        const bux::node* n = org->scene.node_at(i);
        if (n == nullptr) continue;
        ++bodies;
        ASSERT_NE(n->user_data, nullptr) << i;
        const auto* e = static_cast<const render_element*>(n->user_data);
        EXPECT_EQ(e->object, n);
        EXPECT_TRUE(e->IsRegistered());
        EXPECT_EQ(e->GetPassMask(), kRenderElementPasses);
    }
    EXPECT_EQ(bodies, 5);  // the booth's floor and four prizes
    EXPECT_EQ(org->archive, nullptr);
}

// The booth waits for its own models, the claw's and the cabinet's, but not for the prizes'.
TEST_P(CraneBooth, LoadingWaitsForEveryBoothMeshButNotForThePrizeModels) {
    ASSERT_TRUE(LoadBooth());
    const struct {
        int32_t mesh;
        bool waited;
    } cases[] = {{28, true}, {29, true}, {39, true}, {44, true}, {30, true}, {38, true},
                 {45, true}, {79, true}, {0, false}, {5, false}, {27, false}};
    for (const auto& c : cases) {
        org->flags &= ~kUfoMeshesLoaded;
        org->meshes[c.mesh]->loaded = false;
        org->AreMeshesLoaded();
        EXPECT_EQ((org->flags & kUfoMeshesLoaded) == 0, c.waited) << c.mesh;
        org->meshes[c.mesh]->loaded = true;
        org->AreMeshesLoaded();
        EXPECT_NE(org->flags & kUfoMeshesLoaded, 0u) << c.mesh;
    }
}

TEST_P(CraneBooth, AStoryLayoutAskedForBeforeLoadingIsPlacedAtLoad) {
    struct Case {
        int32_t asked, end, done, off;
        int32_t slot0, slot1;  // -1: the drawn layouts
    };
    const Case cases[] = {
        {1, 0, 0, 0, 21, 23}, {1, 1, 0, 0, 21, 23}, {1, 1, 1, 0, 22, 23}, {1, 0, 1, 0, -1, -1},
        {0, 1, 1, 0, -1, -1}, {1, 0, 0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        ASSERT_NE(stage, nullptr);
        stage->m_currentArea = 20;
        org->protagonist = 3;
        CScenarioState::SetNamedFlag(1422, c.asked);
        CScenarioState::SetNamedFlag(1423, c.end);
        CScenarioState::SetNamedFlag(1425, c.done);
        CScenarioState::SetNamedFlag(847, c.off);
        ASSERT_TRUE(LoadBooth());
        if (c.slot0 >= 0) {
            EXPECT_EQ(org->placedSlot[0], c.slot0) << c.asked << c.end << c.done << c.off;
            EXPECT_EQ(org->placedSlot[1], c.slot1);
            EXPECT_EQ(org->prizeSet[0], 0);
            EXPECT_EQ(org->prizeSet[1], 0);
        } else {
            for (int32_t m = 0; m < 2; ++m)
                EXPECT_EQ(org->placedSlot[m], 3 * org->prizeSet[m] + org->variant[m]) << c.asked << c.end << c.done;
        }
        TearDown();
        SetUp();
    }
}

TEST_P(CraneBooth, RemovingABodyTakesItsRenderElementOutOfThePasses) {
    ASSERT_TRUE(LoadBooth());
    AddPrizes(0, 0, 3);  // a blueprint in slot 3
    const auto listed = [&] { return manager->m_framePassLists[1].count; };
    const uint32_t before = listed();
    bux::node* spawned = org->SpawnObject(0x400000u | 0x200000u, 3, bux::vec4{-0.4f, 1.2f, 0, 0}, bux::quat_identity());
    ASSERT_NE(spawned, nullptr);
    auto* e = static_cast<render_element*>(spawned->user_data);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->object, spawned);
    EXPECT_EQ(listed(), before + 1);
    org->RemovePrizes0();
    EXPECT_EQ(listed(), before);
    for (uint32_t i = 0; i < org->scene.node_count(); ++i) EXPECT_NE(org->scene.node_at(i), spawned);
}

// The cables hang from the carriage to the hub's top: when the claw hangs low they spread towards the hub in
// proportion, the lowest segment never below 0.06; while the claw works the carriage point leans to the hub.
TEST_P(CraneBooth, TheCablesOfALowClawSpreadTowardsTheHubAndNeverDipBelowTheirFloor) {
    ASSERT_TRUE(LoadBooth());
    const auto part = [](const char* name, float mass) {
        zelk_test::BuxBlueprintSpec b;
        b.name = name;
        b.kind = 2;
        b.mass = mass;
        b.bounds_min = {-0.02f, -0.02f, -0.02f, 0.0f};
        b.bounds_size = {0.04f, 0.04f, 0.04f, 0.0f};
        return b;
    };
    const zelk_test::Bytes file =
        zelk_test::WriteBuxFile({part("ufo_body", 1.0f), part("ufo_hub", 0.5f), part("ufo_arm", 0.2f)});
    ASSERT_EQ(org->blueprints.read_blueprints(29, file.data(), uint32_t(file.size())), 3u);
    org->BuildClaws();
    object_catcher& c = org->claws[0];
    ASSERT_NE(c.carriage, nullptr);
    c.carriage->position = bux::vec4{-0.5f, 1.5f, 0.3f, 0};  // base point y -0.2: spread 0.6
    c.hub->position = bux::vec4{-0.4f, 1.2f, 0.2f, 0};
    c.hub->orientation = bux::quat_identity();
    c.ChangeState(ClawState::Hold);
    organizer::claw_rig rig = org->ClawRig(0);
    EXPECT_TRUE(Near(rig.top, bux::vec4{-0.37643f, 0.46f, -0.14117f, 0}));
    EXPECT_TRUE(Near(rig.segment[0], bux::vec4{-0.45645f, 0.06f, -0.06115f, 0}, 2e-5f));
    EXPECT_TRUE(Near(rig.segment[1], bux::vec4{-0.43647f, 0.19f, -0.08113f, 0}, 2e-5f));
    EXPECT_TRUE(Near(rig.segment[2], bux::vec4{-0.41643f, 0.39f, -0.10117f, 0}, 2e-5f));
    EXPECT_TRUE(Near(rig.carriageRail, bux::vec4{-0.47643f, 0, -0.04117f, 0}));
    EXPECT_TRUE(Near(rig.gantryRail, bux::vec4{-0.47643f, 0, 0, 0}));
    c.ChangeState(ClawState::Lower);
    rig = org->ClawRig(0);
    EXPECT_TRUE(Near(rig.carriageRail, bux::vec4{-0.41643f, 0, -0.10117f, 0}));
    // A claw high up: the segments keep the carriage line, spread by the least share 0.4.
    c.carriage->position.y = 1.8f;
    c.ChangeState(ClawState::Hold);
    rig = org->ClawRig(0);
    EXPECT_NEAR(rig.segment[0].y, 0.1f + 0.19f, 1e-5f);
    EXPECT_NEAR(rig.segment[2].x, -0.47643f + 0.1f * 0.4f, 2e-5f);
}

// A booth whose HUD layout cannot be read still loads: its elements have nothing to show.
TEST_P(CraneBooth, AMissingHudLayoutLeavesTheElementsEmptyWithoutHoldingTheLoading) {
    hudLayout.reset();
    Recreate();
    ASSERT_TRUE(LoadBooth());
    Frame();
    EXPECT_TRUE(game->IsReady());
    for (ufo2d_element* e : org->hudElements) {
        ASSERT_NE(e, nullptr);
        e->Show(0);
        EXPECT_FALSE(e->IsVisible());
        EXPECT_EQ(e->GetLayoutObject(), nullptr);
    }
}

// ---- HUD elements

TEST_P(CraneBooth, AnElementDoesNothingBeforeItHasItsObject) {
    ASSERT_TRUE(LoadBooth());
    ufo2d_element early(&org->hud, 1);
    early.Show(0);
    early.ShowDigit(4);
    EXPECT_FALSE(early.IsVisible());
    EXPECT_EQ(early.fade, 0.0f);
    EXPECT_EQ(early.shown, 0);
    EXPECT_FALSE(early.IsDone());
}

TEST_P(CraneBooth, AnElementFadesInOverFifteenFramesAfterAFadeOutAndStopsAtFullAlpha) {
    ASSERT_TRUE(LoadBooth());
    Frame();
    ufo2d_element* e = org->hudElements[kHudPlay];
    ASSERT_NE(e->GetLayoutObject(), nullptr);
    e->Hide(15);
    e->Show(15);
    EXPECT_TRUE(e->IsVisible());
    EXPECT_EQ(e->fade, 1.0f);
    std::vector<float> alphas;
    for (int i = 0; i < 17; ++i) {
        e->OnPostUpdate();
        alphas.push_back(e->GetLayoutObject()->m_alpha);
    }
    EXPECT_NEAR(alphas[0], 0.0f, 1e-6f);
    EXPECT_NEAR(alphas[8], 8.0f / 15.0f, 1e-5f);
    EXPECT_EQ(alphas[16], 1.0f);
    EXPECT_EQ(e->fade, 0.0f);
    EXPECT_EQ(e->fadeStep, 0.0f);
    EXPECT_TRUE(e->IsVisible());
    // Faded out over 15 frames, it stops.
    e->Hide(15);
    for (int i = 0; i < 16; ++i) e->OnPostUpdate();
    EXPECT_FALSE(e->IsVisible());
}

TEST_P(CraneBooth, TheDigitShowsTheLastDecimalAndNothingBelowZero) {
    ASSERT_TRUE(LoadBooth());
    Frame();
    ufo2d_element* e = org->hudElements[kHudCredits];
    const struct {
        int32_t n;
        float frame;
    } cases[] = {{12, 2}, {-3, 0}, {7, 7}, {0, 0}};
    for (const auto& c : cases) {
        e->ShowDigit(c.n);
        const CSENodeRecord* digit = e->GetLayoutObject()->FindNode(0x10002);
        ASSERT_NE(digit, nullptr);
        EXPECT_EQ(digit->frame, c.frame) << c.n;
        EXPECT_NE(digit->flags & kCseNodeFrozen, 0u);
        EXPECT_EQ(digit->flags & kCseNodeForcedHidden, 0u);
    }
}

// Each shown prompt is printed at its layout node, a glyph wider than tall moved left by a tenth of the
// difference; hidden prompts print nothing. No action glyph is found here, so every prompt measures no wider
// than tall and stands exactly at its node: text node 6 at (60, 30), text node 4 at (40, 20), each element
// placed at (100, 10) times its index.
TEST_P(CraneBooth, TheButtonPromptsArePrintedAtTheirNodesShiftedByTheGlyphShape) {
    ASSERT_TRUE(LoadBooth());
    Frame();
    CFont font;
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    const struct {
        int32_t element;
        uint32_t node;
        const char* text;
        int32_t x, y;
    } prompts[] = {{2, 0x30006, "<Action:Button_Cross,Klimbo>", 260, 50},  {3, 0x20006, "<Action:Button_Cross,Klimbo>", 360, 60},
                   {4, 0x40006, "<Action:Button_Cross,Klimbo>", 460, 70},  {5, 0x50004, "<Action:Button_Square,Klimbo>", 540, 70},
                   {6, 0x60004, "<Action:Button_Circle,Klimbo>", 640, 80}, {7, 0x70004, "<Action:Button_Cross,Klimbo>", 740, 90}};
    for (ufo2d_element* e : org->hudElements) e->Hide(0);
    for (const int32_t hidden : {-1, 3}) {
        SCOPED_TRACE(hidden);
        for (const auto& p : prompts) {
            ufo2d_element* e = org->hudElements[p.element];
            ASSERT_NE(e->GetLayoutObject(), nullptr);
            if (p.element == hidden) e->Hide(0);
            else e->Show(0);
            e->SetPosition(100.0f * float(p.element), 10.0f * float(p.element));
        }
        font.m_prints = 0;
        org->OnDraw(4);
        int32_t n = 0;
        for (const auto& p : prompts) {
            if (p.element == hidden) continue;
            ASSERT_LT(n, font.m_prints);
            const CFont::PrintRecord& r = font.m_recent[n % 8];
            ++n;
            org->hudElements[p.element]->GetLayoutObject()->SetupFontFromNode(p.node, 0);
            EXPECT_STREQ(r.text, p.text) << p.element;
            ASSERT_LE(font.GetTextWidth(p.text), float(font.GetTextHeight(p.text))) << p.element;
            EXPECT_EQ(r.x, p.x) << p.element;
            EXPECT_EQ(r.y, p.y) << p.element;
        }
        EXPECT_EQ(font.m_prints, n);
    }
    g_pFont = savedFont;
}

// ---- the booth camera

class CraneCamera : public CraneBooth {
protected:
    void SetUp() override {
        CraneBooth::SetUp();
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        Recreate();
    }
    void Message(int32_t id, int32_t value) { task::SendMessage(&org->cam, id, value, 0); }
    CActionCameraManager* cameras = nullptr;
};

TEST_P(CraneCamera, TheBoothCameraIsRegisteredAndTheStandAloneFieldCameraTakesTheView) {
    ASSERT_NE(org->cam.object, nullptr);
    EXPECT_NE(org->cam.objectId, 0);
    EXPECT_EQ(cameras->FindCamera(org->cam.objectId), org->cam.object);
    EXPECT_STREQ(org->cam.object->GetName(), "camera_object");
    EXPECT_NE(org->cam.quadId, 0);
    EXPECT_EQ(org->cam.returnId, org->cam.quadId);
    EXPECT_EQ(org->cam.GetMode(), 1);
}

// The booth camera and the stand-alone field camera are made where every camera is: their heap blocks
// carry the camera module's source position. Both are made again while the game heap keeps its tracking
// table, and taken down before it stops.
TEST_P(CraneCamera, TheBoothsCamerasCarryTheCameraModulesSourcePosition) {
    camera& cam = org->cam;
    cameras->RemoveCamera(cam.quadId, 0);
    cameras->RemoveCamera(cam.objectId, 0);
    cam.object = nullptr;
    cam.objectId = cam.quadId = 0;
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x100000), 0u);
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    cam.OnStart();
    cam.CreateQuadCamera();
    const void* made[2] = {cam.object, cameras->FindCamera(cam.quadId)};
    for (const void* block : made) {
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(vqd::heap_contains(block));
        const vqd::heap_tracking_record* found = nullptr;
        for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i)
            if (vqd::g_heap_tracking_table.records[i].address == reinterpret_cast<uint64_t>(block))
                found = &vqd::g_heap_tracking_table.records[i];
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->file, "src/camera/camera");
        EXPECT_EQ(found->line, 98u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    }
    EXPECT_EQ(vqd::g_heap_category_stack.top, 1u);  // the category is popped again
    cameras->RemoveCamera(cam.quadId, 0);
    cameras->RemoveCamera(cam.objectId, 0);
    cam.object = nullptr;
    cam.objectId = cam.quadId = 0;
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    cam.OnStart();
    EXPECT_NE(cam.object, nullptr);
}

TEST_P(CraneCamera, SendingTheCurrentModeAgainChangesNothing) {
    Message(1, 3);
    const uint32_t frames = org->cam.modeFrames;
    const float eye = org->cam.eye[0];
    Message(1, 3);
    EXPECT_EQ(org->cam.modeFrames, frames);
    EXPECT_EQ(org->cam.eye[0], eye);
    EXPECT_EQ(org->cam.previousMode, 1);
}

TEST_P(CraneCamera, AFixedModeGlidesToItsTargetsOnTheSprings) {
    Message(1, 3);
    for (int i = 0; i < 600; ++i) org->cam.Step();
    EXPECT_NEAR(org->cam.eye[0], 0.254f, 1e-4f);
    EXPECT_NEAR(org->cam.eye[1], 1.272f, 1e-4f);
    EXPECT_NEAR(org->cam.eye[2], -1.34f, 1e-4f);
    EXPECT_NEAR(org->cam.look[0], -1.924f, 1e-4f);
    EXPECT_NEAR(org->cam.fov.current, 0.9599311f, 1e-4f);
    EXPECT_NEAR(org->cam.object->GetEye()[1], 1.272f, 1e-4f);
    org->machine = 1;
    Message(1, 10);
    for (int i = 0; i < 600; ++i) org->cam.Step();
    EXPECT_NEAR(org->cam.eye[2], -2.1f, 1e-4f);
    EXPECT_NEAR(org->cam.fov.current, 1.0471976f, 1e-4f);
}

TEST_P(CraneCamera, TheSwayCarriesTheSidewaysViewIntoTheDepthViewAndOnlyFarBack) {
    struct Case {
        int32_t machine;
        float push;  // sway input a step in mode 4
    };
    for (const Case c : {Case{0, -0.2f}, Case{1, 0.2f}}) {
        org->machine = c.machine;
        Message(1, 2);
        Message(1, 4);
        int32_t steps = 0;
        while (org->cam.GetMode() == 4 && steps < 200) {
            org->cam.AddSway(c.push);
            org->cam.Step();
            ++steps;
        }
        ASSERT_EQ(org->cam.GetMode(), 5) << c.machine;
        EXPECT_EQ(org->cam.previousMode, 4);
        // Past -0.3 (machine 0) or 0.3 (machine 1) and no sooner.
        EXPECT_GT(steps, 1);
        // In mode 5 the sway must pass -0.45 before the sideways view returns (machine 0's input is
        // mirrored there): a push away from it keeps the depth view, a push towards it ends it.
        const float away = c.machine == 0 ? -0.1f : 0.1f;
        org->cam.AddSway(away);
        for (int i = 0; i < 30; ++i) org->cam.Step();
        EXPECT_EQ(org->cam.GetMode(), 5);
        org->cam.AddSway(-away);
        org->cam.AddSway(-away);
        steps = 0;
        while (org->cam.GetMode() == 5 && steps < 100) {
            const float before = org->cam.sway.current;
            org->cam.Step();
            if (org->cam.GetMode() == 5) EXPECT_GE(before, -0.45f);
            else EXPECT_LT(before, -0.45f);
            ++steps;
        }
        EXPECT_EQ(org->cam.GetMode(), 4);
        EXPECT_EQ(org->cam.previousMode, 5);
    }
}

TEST_P(CraneCamera, ModeSevenSwingsBackToTheSidewaysView) {
    Message(1, 6);
    int32_t steps = 0;
    Message(1, 7);
    while (org->cam.GetMode() == 7 && steps < 100) {
        org->cam.Step();
        ++steps;
    }
    EXPECT_EQ(org->cam.GetMode(), 4);
    EXPECT_EQ(org->cam.previousMode, 7);
}

TEST_P(CraneCamera, HandingBackSwitchesToTheReturnCameraAndWithoutOneLeavesTheView) {
    Message(1, 2);
    cameras->SwitchNow(org->cam.objectId, 1);
    ASSERT_EQ(cameras->GetCurrentCameraId(), org->cam.objectId);
    const int32_t back = org->cam.returnId;
    org->cam.returnId = 0;
    Message(1, 1);
    EXPECT_EQ(cameras->GetCurrentCameraId(), org->cam.objectId);
    Message(1, 2);
    cameras->SwitchNow(org->cam.objectId, 1);
    org->cam.returnId = back;
    Message(1, 1);
    EXPECT_EQ(cameras->GetCurrentCameraId(), back);
}

TEST_P(CraneCamera, AskedForASmoothReturnTheFieldCameraGlidesBackOnceAndOtherwiseCuts) {
    auto* quad = dynamic_cast<CCameraQuad*>(cameras->FindCamera(org->cam.quadId));
    ASSERT_NE(quad, nullptr);
    // It follows a point 0.9 above the one it is given.
    EXPECT_EQ(quad->m_targetOffset[0], 0.0f);
    EXPECT_FLOAT_EQ(quad->m_targetOffset[1], 0.9f);
    EXPECT_EQ(quad->m_targetOffset[2], 0.0f);
    struct Case {
        int32_t smooth;
        float blendTime;
    } cases[] = {{1, 1.25f}, {0, 0.0f}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.smooth);
        quad->m_blendTime = 9.0f;
        quad->m_blendCurve = 4;
        Message(1, 2);
        cameras->SwitchNow(org->cam.objectId, 1);
        Message(2, c.smooth);
        Message(1, 1);
        EXPECT_EQ(cameras->GetCurrentCameraId(), org->cam.quadId);
        EXPECT_FLOAT_EQ(quad->m_blendTime, c.blendTime);
        if (c.smooth != 0) { EXPECT_NE(quad->m_blendCurve, 4); }  // a curve that blends
        EXPECT_EQ(org->cam.smoothReturn, 0);                 // used once
    }
}

TEST_P(CraneCamera, AfterLeavingTheViewGlidesOverThirtyFramesBeforeTheCameraIsSwitchedBack) {
    SetMoney(0);
    Stock(0, 2);
    EnterMachine(0);
    Run(40);
    ASSERT_NE(org->flags & kUfoCameraTaken, 0u);
    cameras->SwitchNow(org->cam.objectId, 1);  // the booth camera has the view
    Run(FramesFor(1.1f));
    Press(Cancel());
    ASSERT_EQ(org->phase, kPhaseOutside);
    const auto switchesBack = [&] {
        int32_t n = 0;
        for (uint32_t i = 0; i < cameras->GetPendingSwitches(); ++i)
            if (cameras->GetPendingSwitch(i).id == org->cam.returnId) ++n;
        return n;
    };
    const int32_t before = switchesBack();
    int32_t frames = 0;
    while (org->blendLeft > 0 && frames < 100) {
        EXPECT_EQ(switchesBack(), before) << frames;
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    // The frame that ends the glide asks for the switch.
    EXPECT_EQ(switchesBack(), before + 1);
    // The booth camera ends where the returning camera looks from.
    const CCameraBase* back = cameras->FindCamera(org->cam.returnId);
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(org->cam.object->GetEye()[i], back->GetEye()[i], 1e-4f) << i;
}

// While the view glides back, the booth steps the returning camera each frame with its request raised.
TEST_P(CraneCamera, TheGlideStepsTheReturningCameraWithItsRequestRaised) {
    struct Returning final : CCameraStatic {
        void Update() override { seen.push_back(m_requestFlag); }
        std::vector<uint8_t> seen;
    };
    auto* back = new Returning;
    const uint32_t id = cameras->AddCamera(back);
    ASSERT_NE(id, kCameraIdFailure);
    org->cam.returnId = int32_t(id);
    org->blendFrames = org->blendLeft = 3;
    for (int i = 0; i < 5; ++i) game->Update();
    EXPECT_EQ(back->seen, (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(org->blendLeft, 0);
}

TEST_P(CraneCamera, AtSixtyFramesTheViewIsRebuiltEverySecondFrame) {
    // A frame that covers two 60 Hz steps rebuilds it too.
    for (const uint32_t covered : {1u, 2u}) {
        SCOPED_TRACE(covered);
        g_pActionManager->m_gameSpeed = covered;
        Message(1, covered == 1 ? 3 : 2);
        int32_t rebuilt = 0;
        float last[16];
        std::memcpy(last, org->cam.object->m_view, sizeof last);
        for (int i = 0; i < 20; ++i) {
            org->cam.Step();
            if (std::memcmp(last, org->cam.object->m_view, sizeof last) != 0) ++rebuilt;
            std::memcpy(last, org->cam.object->m_view, sizeof last);
        }
        EXPECT_EQ(rebuilt, Fps() == 30 || covered > 1 ? 20 : 10);
    }
    g_pActionManager->m_gameSpeed = 1;
}

// ---- the quit fade

TEST_P(CraneBooth, TheQuitFadeIsOneBlackQuadOverTheTargetInTheLastPassOnly) {
    ASSERT_TRUE(LoadBooth());
    struct QuadVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const auto fadeQuads = [&](int32_t pass) {
        zelk_test::recording_context recording;
        const int32_t kept = SceneCameras.currentPass;
        SceneCameras.currentPass = pass;
        game->Draw();
        SceneCameras.currentPass = kept;
        std::vector<std::vector<QuadVertex>> quads;
        for (const zelk_test::recorded_draw& d : recording.draws()) {
            if (d.stride != sizeof(QuadVertex) || d.count != 4) continue;
            std::vector<QuadVertex> v(4);
            std::memcpy(v.data(), d.vertices.data(), sizeof(QuadVertex) * 4);
            quads.push_back(v);
        }
        return quads;
    };
    EXPECT_TRUE(fadeQuads(22).empty());  // no fade running
    struct Case {
        float level;
        uint32_t top, bottom;
    } cases[] = {{1.0f, 200, 230}, {0.5f, 100, 115}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        org->quitFade = 1;
        org->quitFadeLevel = c.level;
        EXPECT_TRUE(fadeQuads(21).empty());
        const auto quads = fadeQuads(22);
        ASSERT_EQ(quads.size(), 1u);
        const std::vector<QuadVertex>& q = quads[0];
        const float w = CRenderTarget::GetCurrentWidth(), h = CRenderTarget::GetCurrentHeight();
        ASSERT_GT(w, 0.0f);
        ASSERT_GT(h, 0.0f);
        const float corners[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q[i].x, corners[i][0]) << i;
            EXPECT_EQ(q[i].y, corners[i][1]) << i;
            EXPECT_EQ(q[i].colour, (i == 1 || i == 2 ? c.bottom : c.top) << 24) << i;  // black
        }
    }
    org->quitFade = 0;
}

// ---- the onlooker

TEST_P(CraneBooth, TheMissionsTargetBringsOneOnlookerWhoWaitsHiddenAtHisHome) {
    ASSERT_TRUE(LoadBooth());
    Frame();
    EXPECT_EQ(org->audience, nullptr);  // nobody called for
    // The player's two followers: the first is one the follower manager may move away (value 2), the
    // second stays with him (value 1) and is 175 cm tall.
    CActEntityManager registry;
    struct EntitiesScope {
        CActEntityManager* saved = g_pEntityManager;
        ~EntitiesScope() { g_pEntityManager = saved; }
    } entitiesScope;
    g_pEntityManager = &registry;
    Human first, second;
    first.SetIdFromValue(0x0A000101u);
    second.SetIdFromValue(0x0A000102u);
    second.m_humanDraw = new CHumanDraw();
    second.m_humanDraw->m_heightClass = 13;
    registry.RegisterId(&first);
    registry.RegisterId(&second);
    auto* followers = new CActStalkerManager(kStalkerManagerActionId, 23, 2, kActionNoParent);
    struct Scope {
        CActStalkerManager* followers;
        ~Scope() { followers->DestroyNow(); }
    } scope{followers};
    ASSERT_EQ(followers->RegisterStalker(0x0A000101, 2), 0);
    ASSERT_EQ(followers->RegisterStalker(0x0A000102, 1), 1);
    Frame();
    EXPECT_EQ(org->audienceKind, 1);
    EXPECT_EQ(org->targetEntity, 0x0A000102u);
    EXPECT_EQ(org->audienceParam, 175);
    ASSERT_NE(org->audience, nullptr);
    EXPECT_NE(org->flags & kUfoAudienceMade, 0u);
    EXPECT_TRUE(org->HasTask(org->audience));
    human_audience* a = org->audience;
    EXPECT_EQ(a->kind, 1);
    EXPECT_EQ(a->param, 175);
    Frame();
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_NEAR(a->position[0], -0.3f, 1e-6f);  // kind 1 with a parameter of 140 or more
    EXPECT_NEAR(a->position[2], -0.75f, 1e-6f);
    EXPECT_NEAR(a->heading, 3.14159265f / 2.0f, 1e-5f);
    // Its entry never finishes: the game's queue stays busy from now on.
    Run(3);
    EXPECT_FALSE(game->IsReady());
    // A play starts: the onlooker gestures; leaving hides him again.
    task::SendMessage(a, 7, 0, 0);
    EXPECT_EQ(a->GetState(), 3);
    EXPECT_EQ(a->previousState, 1);
    task::SendMessage(a, 6, 0, 0);
    EXPECT_EQ(a->GetState(), 1);
    task::SendMessage(a, 9, 0, 0);
    EXPECT_EQ(a->GetState(), 1);
    // Made once.
    Frame();
    EXPECT_EQ(org->audience, a);
}

TEST_P(CraneBooth, AGestureRequestDuringAGestureStartsANewOneAndALaughComesOncePerCountdown) {
    const float up[4] = {0, 1, 0, 0};
    human_audience a(up, 0.0f, 2, 175);
    ASSERT_NE(a.GetCore(), nullptr);
    EXPECT_NEAR(a.home[2], -0.5f, 1e-6f);  // kind 2's standing point
    const auto savedRandom = g_Random15State;
    struct RandomScope {
        decltype(g_Random15State) saved;
        ~RandomScope() { g_Random15State = saved; }
    } randomScope{savedRandom};
    g_Random15State = 7;
    a.EnterState(3);
    a.EnterState(3);
    EXPECT_EQ(a.GetState(), 3);
    EXPECT_EQ(a.previousState, 3);
    EXPECT_EQ(a.GetCore()->controlled, 1);
    a.EnterState(2);
    a.lookTimer = 20;  // following the claw: no new look is drawn
    a.laughCountdown = 3;
    std::vector<int32_t> countdown;
    std::vector<float> laugh;
    for (int i = 0; i < 6 && a.GetState() == 2; ++i) {
        a.OnPostUpdate();
        countdown.push_back(a.laughCountdown);
        laugh.push_back(a.GetCore()->laughTimer);
    }
    ASSERT_EQ(countdown.size(), 6u);
    EXPECT_EQ(countdown, (std::vector<int32_t>{2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(laugh[1], 0.0f);
    // 20 to 80 frames, run down by one a frame from its first frame on, and never started again.
    EXPECT_GE(laugh[2], 19.0f);
    EXPECT_LE(laugh[2], 79.0f);
    EXPECT_FLOAT_EQ(laugh[3], laugh[2] - 1.0f);
    EXPECT_FLOAT_EQ(laugh[5], laugh[2] - 3.0f);
}

TEST_P(CraneBooth, TheStandAloneShoulderButtonsCallTheOnlookersAndTheTargetModes) {
    ASSERT_TRUE(LoadBooth());
    struct Case {
        uint32_t held;
        int32_t kind, mode;
    } const cases[] = {
        {vqd::ePadL2, 2, 0}, {vqd::ePadL2 | vqd::ePadR2, 3, 0}, {vqd::ePadL1, 1, 0},
        {vqd::ePadL1 | vqd::ePadR1, 1, 1}, {vqd::ePadL1 | vqd::ePadR2, 1, 2}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        org->flags |= kUfoAudienceMade;  // only the choice is looked at here
        Frame(c.held);
        Frame(c.held);
        EXPECT_EQ(org->audienceKind, c.kind) << c.held;
        EXPECT_EQ(org->targetMode, c.mode) << c.held;
    }
}

// ---- render elements

TEST(CraneRenderElement, TheDrawFlagsFollowTheModeSwitchesAndShadowlessBodiesCastNoShadow) {
    bux::node body;
    struct Case {
        int32_t a, b;
        uint32_t bodyFlags;
        uint32_t drawFlags;
    } const cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 6}, {1, 1, 0, 7}, {1, 1, 0x80000, 5}, {0, 1, 0x80000, 4},
    };
    for (const Case& c : cases) {
        render_element e(nullptr, nullptr, &body, nullptr);
        e.modeSwitchA = c.a;
        e.modeSwitchB = c.b;
        body.flags = c.bodyFlags;
        EXPECT_EQ(e.BodyDrawFlags(), c.drawFlags) << c.a << c.b << c.bodyFlags;
    }
}

// The sort depth of a booth mesh comes from where its box stands in view: the centre goes through the
// mesh's matrix and the view, then the box's reach along the view axis is taken off.
TEST(CraneRenderElement, AMeshsSortDepthIsItsBoxsNearestViewDepth) {
    const float centre[4] = {0, 0, 1, 0};
    const float half[4] = {1, 2, 0.5f, 0};
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float moved[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -10, 1}};
    EXPECT_FLOAT_EQ(NearestOrientedBoxDepth(centre, half, identity, identity), 0.5f);
    EXPECT_FLOAT_EQ(NearestOrientedBoxDepth(centre, half, moved, identity), -9.5f);
    // A quarter turn about x swings the box's y half extent onto the view axis.
    const float turned[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, -10, 1}};
    EXPECT_FLOAT_EQ(NearestOrientedBoxDepth(centre, half, turned, identity), -12.0f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBooth, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(FrameRates, CraneCamera, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

}  // namespace
}  // namespace crane_test

// ---- the booth in the scene passes, with models in the pack

namespace crane_test {
namespace {

class CraneBoothDrawing : public CraneBooth {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        CraneBooth::SetUp();
        zelk_test::gmd_spec spec;
        spec.name = "model";
        // Two parts: an opaque one (a lamp on a button) and a faint one.
        spec.meshes = 2;
        spec.materials.resize(2);
        spec.materials[0].colour = 0;
        spec.materials[0].mesh_count = 1;
        spec.materials[1].colour = 1;
        spec.materials[1].first_mesh = 1;
        spec.materials[1].mesh_count = 1;
        // The faint part is drawn in the lit passes (its shader's group letter 'b'), the other in the rest.
        spec.effects = {"s_o1d", "s_b1d"};
        spec.materials[1].shader = 1;
        for (const std::string& e : spec.effects) vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(e.c_str()), 0, 0);
        // One object holding both parts, so that the model's draws reach the graphics log.
        spec.nodes.resize(1);
        spec.nodes[0].name = "root";
        spec.objects.resize(1);
        spec.object_mesh_lists = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
        spec.indices = {0, 1, 2};
        for (uint32_t k = 0; k < 2; ++k) {
            zelk_test::gmd_mesh section;
            section.material = k;
            section.list_count = 3;
            spec.mesh_list.push_back(section);
        }
        spec.colours = {{0x11, 0x22, 0x33, 0xF0, 1, 2, 3, 4}, {0x11, 0x22, 0x33, 0xBF, 1, 2, 3, 4}};
        const std::vector<uint8_t> model = zelk_test::gmd_build_file(spec);
        std::vector<zelk_test::ParMember> members;
        // The booth's own models (the small graphics set-up holds 64 models: the prizes' are left out).
        for (int32_t i = 28; i < kUfoMeshes; ++i) {
            char path[128];
            ASSERT_TRUE(UfoMeshPath(i, path, sizeof path));
            members.push_back({std::strrchr(path, '/') + 1, std::string(model.begin(), model.end())});
        }
        MountPack(members);
    }
    void TearDown() override {
        CraneBooth::TearDown();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    // Model draws of the booth's drawing in one pass.
    int32_t BoothDraws(int32_t pass) {
        const int32_t before = org->meshDraws;
        org->DrawBooth(pass);
        return org->meshDraws - before;
    }
    vqd::gs_config config{};
};

TEST_P(CraneBoothDrawing, NothingOfTheBoothIsDrawnBeforeItsMeshesAreIn) {
    EXPECT_EQ(BoothDraws(4), 0);
    ASSERT_TRUE(LoadBooth());
    for (int32_t i = 28; i < kUfoMeshes; ++i) ASSERT_NE(org->meshes[i]->GetMesh(), nullptr) << i;
    // Shell, four buttons, per claw three cables, the top block and two rails, three fixed parts, one
    // decoration per machine: each twice in pass 4 (its two layers).
    EXPECT_EQ(BoothDraws(4), 2 * (1 + 4 + 2 * 6 + 3 + 2));
}

uint32_t PartColour(mesh* m, uint32_t part, int32_t word) {
    const vqd::cgs_model* model = m->GetMesh()->model;
    EXPECT_LT(part, model->part_count);
    uint32_t w = 0;
    std::memcpy(&w, model->parts[part].attribute->block + 4 * word, sizeof w);
    return w;
}

TEST_P(CraneBoothDrawing, OnlyThePlayedMachinesButtonsLightAndTheMetalPartsAreGrey) {
    ASSERT_TRUE(LoadBooth());
    ASSERT_EQ(org->meshes[37]->GetMesh()->model->part_count, 2u);
    struct Case {
        int32_t machine;
        int32_t lamps[2];
        bool lit[2];  // after the drawing: the buttons last drawn are the second machine's
    } cases[] = {{1, {1, 0}, {true, false}}, {1, {0, 1}, {false, true}}, {0, {1, 1}, {false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine * 10 + c.lamps[0] * 2 + c.lamps[1]);
        org->machine = c.machine;
        org->lampOn[0] = c.lamps[0];
        org->lampOn[1] = c.lamps[1];
        BoothDraws(4);
        for (int b = 0; b < 2; ++b) {
            mesh* button = org->meshes[37 + b];
            EXPECT_EQ(PartColour(button, 0, 0), c.lit[b] ? 0xF00000FFu : 0xF0808080u) << b;
            EXPECT_EQ(PartColour(button, 0, 1), c.lit[b] ? 0xFF0000FFu : 0xC8808080u) << b;
            // Below three quarters opaque: not a lamp.
            EXPECT_EQ(PartColour(button, 1, 0), 0xBF332211u) << b;
            EXPECT_EQ(PartColour(button, 1, 1), 0x04030201u) << b;
        }
    }
    for (int32_t i : {28, 29, 39, 40, 41, 42, 43, 44})
        for (uint32_t part = 0; part < 2; ++part) EXPECT_EQ(PartColour(org->meshes[i], part, 0), 0x80C0C0C0u) << i;
    EXPECT_EQ(PartColour(org->meshes[45], 0, 0), 0xF0332211u);  // not one of them
}

TEST_P(CraneBoothDrawing, AHiddenBodyKeepsItsLastMatrixAndIsNeverSeenAndHighBodiesCastNoShadowBeforePlay) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    struct Case {
        uint32_t flags;
        float y;
        bool moves, seen;
    } cases[] = {{0, 0.5f, true, true}, {0x40, 0.5f, false, false}, {bux::kFixed, 0.5f, true, false}, {0, 1.5f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.y);
        bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, c.y, 0, 0}, bux::quat_identity());
        ASSERT_NE(body, nullptr);
        auto* element = static_cast<render_element*>(body->user_data);
        ASSERT_NE(element, nullptr);
        game->Update();  // the frame's update places every body's model
        const bux::mat44 before = body->draw_matrix;
        body->flags |= c.flags;
        body->position.x += 0.25f;
        game->Update();
        EXPECT_EQ(std::memcmp(&before, &body->draw_matrix, sizeof before) != 0, c.moves);
        SceneCameras.currentCamera = 0;
        const int32_t answer = element->UpdateVisibility();
        EXPECT_EQ(answer != 0, c.seen);
        if (c.seen) {
            EXPECT_TRUE(element->visible);
            // Outside play, a body high above the machines casts no shadow whatever the booth's view.
            EXPECT_EQ(element->shadow, org->machineVisible != 0 && c.y <= 1.2f);
        }
        body->flags &= ~c.flags;
    }
}

TEST_P(CraneBoothDrawing, APrizeSetOutsideTheSevenDrawsNoDecorations) {
    ASSERT_TRUE(LoadBooth());
    const int32_t all = BoothDraws(4);
    for (const int32_t set : {-1, 7, 1000}) {
        org->prizeSet[0] = org->prizeSet[1] = set;
        EXPECT_EQ(BoothDraws(4), all - 2 * 2) << set;
        // Pass 18 draws, as pass 12 (three layers), only the centre window and the three windows.
        EXPECT_EQ(BoothDraws(18), 3 * 4) << set;
    }
    // Spiral (set 4) has eight decorations: seven more in pass 18.
    org->prizeSet[0] = 4;
    org->prizeSet[1] = -1;
    EXPECT_EQ(BoothDraws(18), 3 * (4 + 7));
}

TEST_P(CraneBoothDrawing, DuringAHeatActionNoPrizeOrClawPartIsDrawnButTheBoothIs) {
    ASSERT_TRUE(LoadBooth());
    auto* heat = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(heat, nullptr);
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u | 0x200000u, 30, bux::vec4{-0.4f, 1.2f, 0, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    element->modeSwitchA = element->modeSwitchB = 1;
    const auto elementDraws = [&] {
        const int32_t before = org->meshDraws;
        const int32_t savedPass = SceneCameras.currentPass;
        SceneCameras.currentPass = 4;
        element->Draw();
        SceneCameras.currentPass = savedPass;
        return org->meshDraws - before;
    };
    EXPECT_EQ(elementDraws(), 2);
    const int32_t all = BoothDraws(4);
    heat->m_state = eHActPlay;
    EXPECT_EQ(elementDraws(), 0);
    // The shell, the buttons and the fixed parts: the cables, rails and decorations are left out.
    EXPECT_EQ(BoothDraws(4), 2 * (1 + 4 + 3));
    heat->m_state = eHActIdle;
    EXPECT_EQ(BoothDraws(4), all);
}

// The booth counts as in view while one of its three windows is, or else while the floor mask is; without a
// culling object it never is. The windows stand at the scene origin (-1.367, 0.238, -1.746), the mask at the
// world origin.
TEST_P(CraneBoothDrawing, TheMachinesAreInViewWhileAWindowOrElseTheFloorMaskIs) {
    ASSERT_TRUE(LoadBooth());
    CCullingFOV culling;
    CCullingFOV* savedCulling = g_pCullingFOV;
    struct Case {
        const char* what;
        float eye[3];
        bool back;         // looking down +z instead of -z
        uint32_t fov;      // 16-bit angle units
        bool withCulling;
        int32_t visible;
    } cases[] = {
        {"in front of the windows", {-1.367f, 0.238f, 3.0f}, false, 0x2000, true, 1},
        {"only the mask in a narrow view", {0.0f, 0.0f, 3.0f}, false, 0x0400, true, 1},
        {"turned away", {0.0f, 0.0f, 3.0f}, true, 0x2000, true, 0},
        {"no culling object", {-1.367f, 0.238f, 3.0f}, false, 0x2000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        culling.SetPerspective(c.fov, 0.1f, 100.0f, 16.0f / 9.0f);
        g_pCullingFOV = c.withCulling ? &culling : nullptr;
        // Row vectors: the eye moved to the origin, then turned half about up when looking back.
        const float s = c.back ? -1.0f : 1.0f;
        const float view[16] = {s, 0, 0, 0, 0, 1, 0, 0, 0, 0, s, 0, -c.eye[0] * s, -c.eye[1], -c.eye[2] * s, 1};
        SceneCameras.currentCamera = 0;
        std::memcpy(SceneCameras.view[0], view, sizeof view);
        org->machineVisible = 1 - c.visible;
        game->Update();
        EXPECT_EQ(org->machineVisible, c.visible);
    }
    g_pCullingFOV = savedCulling;
}

// A prize is drawn under the character set's lights; afterwards the drawing thread has the light set it had and
// the character light of that set is as it was.
TEST_P(CraneBoothDrawing, APrizeDrawPutsTheThreadsLightSetAndTheCharacterLightBack) {
    ASSERT_TRUE(LoadBooth());
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    lights->SetAmbientColor(1, 0xFF102030u);
    lights->SetDirLightColor(1, 0, 0xFF405060u);
    lights->SetDirLightIntensity(1, 0, 0.7f);
    const float down[4] = {0, -1, 0, 0};
    lights->SetDirLightDir(1, 0, down);
    struct Case {
        uint32_t flags;  // 0x200000: a prize
        int32_t set;
    } cases[] = {{0x200000u, 0}, {0x200000u, 2}, {0x200000u, 1}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " set " << c.set);
        bux::node* body = org->SpawnObject(0x400000u | c.flags, 30, bux::vec4{-0.4f, 0.5f, 0, 0}, bux::quat_identity());
        ASSERT_NE(body, nullptr);
        auto* element = static_cast<render_element*>(body->user_data);
        ASSERT_NE(element, nullptr);
        element->modeSwitchA = element->modeSwitchB = 1;
        lights->lightSet[slot] = c.set;
        const int32_t before = org->meshDraws;
        const int32_t savedPass = SceneCameras.currentPass;
        SceneCameras.currentPass = 4;
        element->Draw();
        SceneCameras.currentPass = savedPass;
        EXPECT_GT(org->meshDraws, before);
        EXPECT_EQ(lights->lightSet[slot], c.set);
        EXPECT_EQ(lights->GetAmbientColor(1), 0xFF102030u);
        EXPECT_EQ(lights->GetDirLightColor(1, 0), 0xFF405060u);
        EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 0.7f);
        float dir[4] = {}, dir2[4] = {};
        lights->GetDirLightDir(1, 0, dir, dir2);
        EXPECT_FLOAT_EQ(dir[1], -1.0f);
    }
}

// A half-faded body leaves the shadow passes and passes 4, 5, 10 and 13 and is drawn only in pass 12, its
// depth first.
TEST_P(CraneBoothDrawing, AHalfFadedBodyIsDrawnOnlyInTheTranslucentPass) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    auto* body = static_cast<bux::node*>(org->blueprints.instantiate(2));
    ASSERT_TRUE(org->blueprints.bind_blueprint(body, 30));  // drawn with mesh 28
    org->scene.add_node(body);
    const struct {
        int32_t pass;
        int32_t opaque, faded;
    } cases[] = {{3, 2, 0}, {4, 2, 0}, {5, 2, 0}, {10, 1, 0}, {12, 3, 4}, {13, 3, 0}, {7, 0, 0}};
    for (const auto& c : cases) {
        for (const bool faded : {false, true}) {
            body->user_value = faded ? 0.5f : 1.0f;
            const int32_t before = org->meshDraws;
            org->DrawSceneBody(c.pass, body, 7);
            EXPECT_EQ(org->meshDraws - before, faded ? c.faded : c.opaque) << c.pass << " " << faded;
        }
    }
}

// The translucent pass draws a fading body at its fade level and leaves full alpha for what follows:
// the level each section is drawn with is read from the graphics log.
TEST_P(CraneBoothDrawing, AFadingBodyIsDrawnAtItsFadeLevelAndFullAlphaIsRestored) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    auto* body = static_cast<bux::node*>(org->blueprints.instantiate(2));
    ASSERT_TRUE(org->blueprints.bind_blueprint(body, 30));  // drawn with mesh 28
    org->scene.add_node(body);
    for (const float level : {0.5f, 0.25f, 0.75f}) {
        SCOPED_TRACE(level);
        body->user_value = level;
        vqd::gs_render_state_block& s = vqd::gs_render_state();
        s.draw_count = 0;
        org->DrawSceneBody(12, body, 7);
        // The depth draw (the model's other part) comes first at full alpha, then the lit part at the level.
        ASSERT_EQ(s.draw_count, 2u);
        EXPECT_EQ(s.draws[0].section, 0u);
        EXPECT_FLOAT_EQ(s.draws[0].alpha, 1.0f);
        EXPECT_EQ(s.draws[1].section, 1u);
        EXPECT_FLOAT_EQ(s.draws[1].alpha, level);
        EXPECT_FLOAT_EQ(s.colour[3], 1.0f);
    }
}

// What a booth model's draws were made under: at each draw (of any pass mask) the thread's shadow-receive
// word, the shadow map's receiver variant and whether its state was applied since the draw before, the
// first two colour words of the model's first part and the height of its placement (the palette is
// transposed: the height is row 1, column 3).
struct SeenDraw {
    uint32_t passMask;
    int32_t receive;
    int32_t variant;
    bool applied;
    uint32_t colour[2];
    float y;
};

class DrawSpy final : public CMesh {
public:
    // Over the loader's model, with a reference of its own.
    explicit DrawSpy(vqd::cgs_model* m) : CMesh((vqd::cgs_model_add_ref(m), m)) {}
    void Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16], uint32_t first,
              uint32_t end) override {
        SeenDraw d{passMask, StageShadowReceive(), -1, false, {}, matrices != nullptr ? matrices[0][7] : 0.0f};
        if (CShadowMap* s = g_pShadowMap) {
            const uint32_t slot = vqd::gs_worker_slot() < kShadowMapSlots ? vqd::gs_worker_slot() : 0;
            d.variant = s->m_receiverVariant[slot];
            // Applying the receiver state settles the projector switch: the mark tells whether it ran.
            d.applied = s->m_projectorOn != kUnapplied;
            s->m_projectorOn = kUnapplied;
        }
        if (model->parts != nullptr && model->parts[0].attribute != nullptr)
            std::memcpy(d.colour, model->parts[0].attribute->block, sizeof d.colour);
        seen.push_back(d);
        CMesh::Draw(passMask, depthMode, blendMode, matrices, first, end);
    }
    static constexpr uint32_t kUnapplied = 77;
    std::vector<SeenDraw> seen;
};

// A spy in place of a booth mesh's model for the length of a scope.
class SpyOn {
public:
    explicit SpyOn(mesh* m) : loader_(m), kept_(m->GetMesh()), spy_(new DrawSpy(kept_->model)) { loader_->CFileMeshT<CMesh>::mesh = spy_; }
    ~SpyOn() {
        loader_->CFileMeshT<CMesh>::mesh = kept_;
        delete spy_;
    }
    SpyOn(const SpyOn&) = delete;
    SpyOn& operator=(const SpyOn&) = delete;
    std::vector<SeenDraw>& seen() { return spy_->seen; }

private:
    mesh* loader_;
    CMesh* kept_;
    DrawSpy* spy_;
};

class CraneBoothShadows : public CraneBoothDrawing {
protected:
    // The shadow map is made before the graphics start and goes after they stop: it then holds no
    // occlusion query of theirs.
    void SetUp() override {
        hadShadowMap = CShadowMap::Exists();
        if (!hadShadowMap) CShadowMap::Create();
        ASSERT_NE(g_pShadowMap, nullptr);
        g_pShadowMap->m_projectorTexture = 0;
        CraneBoothDrawing::SetUp();
    }
    void TearDown() override {
        StageSetShadowReceive(0);
        CraneBoothDrawing::TearDown();
        if (!hadShadowMap) CShadowMap::Destroy();
    }
    static int32_t Slot() { return int32_t(vqd::gs_worker_slot() < kShadowMapSlots ? vqd::gs_worker_slot() : 0); }
    bool hadShadowMap = false;
};

// Each draw of a body (through its render element) and of a free booth mesh (through its mesh element) is
// made with the shadow-receive word its draw flags ask for (a body always receives in the glare pass) and
// the word is put back after; before each lit draw the shadow map's receiver variant follows the flags and
// its state is applied again only when the variant changed.
TEST_P(CraneBoothShadows, EachDrawReceivesShadowsAsItsFlagsSayAndTheWordIsPutBack) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, 1.2f, 0, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* bodyElement = static_cast<render_element*>(body->user_data);
    mesh* window = org->meshes[33];
    ASSERT_NE(window->renderElement, nullptr);
    struct Case {
        const char* what;
        bool isBody;
        int32_t receiver;  // body: its second mode switch; window: its draw flags' receiver bit
        int32_t pass;
        int32_t draws;
        int32_t receive;  // the word (passes 10-13) or the receiver variant (pass 4) at every draw
    };
    const Case cases[] = {
        {"receiving body", true, 1, 4, 2, 1},     {"receiving body", true, 1, 10, 1, 1},
        {"receiving body", true, 1, 12, 3, 1},    {"receiving body", true, 1, 13, 3, 1},
        {"plain body", true, 0, 4, 2, 0},         {"plain body", true, 0, 10, 1, 0},
        {"plain body", true, 0, 12, 3, 0},        {"plain body", true, 0, 13, 3, 1},
        {"receiving window", false, 1, 4, 2, 1},  {"receiving window", false, 1, 10, 1, 1},
        {"receiving window", false, 1, 12, 3, 1}, {"receiving window", false, 1, 13, 3, 1},
        {"plain window", false, 0, 4, 2, 0},      {"plain window", false, 0, 10, 1, 0},
        {"plain window", false, 0, 12, 3, 0},     {"plain window", false, 0, 13, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " pass " << c.pass);
        bodyElement->modeSwitchA = 1;
        bodyElement->modeSwitchB = c.receiver;
        window->drawFlags = c.receiver != 0 ? 4u : 0u;
        SpyOn spy(c.isBody ? org->meshes[28] : window);
        // The thread starts from the other word and the other variant.
        StageSetShadowReceive(1 - c.receive);
        g_pShadowMap->m_receiverVariant[Slot()] = 1 - c.receive;
        g_pShadowMap->m_projectorOn = DrawSpy::kUnapplied;
        const int32_t kept = SceneCameras.currentPass;
        SceneCameras.currentPass = c.pass;
        (c.isBody ? bodyElement : window->renderElement)->Draw();
        SceneCameras.currentPass = kept;
        ASSERT_EQ(int32_t(spy.seen().size()), c.draws);
        for (int32_t d = 0; d < c.draws; ++d) {
            const SeenDraw& seen = spy.seen()[size_t(d)];
            if (c.pass == 4) {
                EXPECT_EQ(seen.variant, c.receive) << d;
                EXPECT_EQ(seen.applied, d == 0) << d;  // the second layer finds the variant unchanged
            } else {
                EXPECT_EQ(seen.receive, c.receive) << d;
            }
        }
        EXPECT_EQ(StageShadowReceive(), 1 - c.receive);
    }
}

// Each machine's own button draws show its lamps and its press: the played machine's lit as its lamp flags
// say and pressed by its levels, the other machine's dark and at rest, whichever machine is drawn last.
TEST_P(CraneBoothShadows, EachMachinesButtonDrawsShowItsOwnLampsAndPress) {
    ASSERT_TRUE(LoadBooth());
    struct Case {
        int32_t machine;
        int32_t lamps[2];
        float levels[2];
        float press[2];
    } cases[] = {{0, {1, 0}, {1.0f, 0.5f}, {0.0065f, 0.00325f}},
                 {1, {0, 1}, {0.5f, 0.0f}, {0.00325f, 0.0f}},
                 {0, {1, 1}, {0.0f, 1.0f}, {0.0f, 0.0065f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine * 10 + c.lamps[0] * 2 + c.lamps[1]);
        org->machine = c.machine;
        for (int b = 0; b < 2; ++b) {
            org->lampOn[b] = c.lamps[b];
            org->lampLevel[b] = c.levels[b];
        }
        SpyOn first(org->meshes[37]), second(org->meshes[38]);
        org->DrawBooth(4);
        SpyOn* spies[2] = {&first, &second};
        for (int b = 0; b < 2; ++b) {
            const std::vector<SeenDraw>& seen = spies[b]->seen();
            ASSERT_EQ(seen.size(), 4u) << b;  // machine 0's two layers, then machine 1's
            for (int m = 0; m < 2; ++m)
                for (int layer = 0; layer < 2; ++layer) {
                    const SeenDraw& d = seen[size_t(2 * m + layer)];
                    const bool lit = m == c.machine && c.lamps[b] != 0;
                    EXPECT_EQ(d.colour[0], lit ? 0xF00000FFu : 0xF0808080u) << b << m;
                    EXPECT_EQ(d.colour[1], lit ? 0xFF0000FFu : 0xC8808080u) << b << m;
                }
            const float played = seen[size_t(2 * c.machine)].y, other = seen[size_t(2 * (1 - c.machine))].y;
            EXPECT_NEAR(other - played, c.press[b], 1e-5f) << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothShadows, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothDrawing, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

}  // namespace
}  // namespace crane_test

namespace crane_test {
namespace {

// Every node's palette matrix of each draw, untransposed back to rows (row 3 the translation).
class NodeSpy final : public CMesh {
public:
    explicit NodeSpy(vqd::cgs_model* m) : CMesh(m) {}
    void Draw(uint32_t, int32_t, int32_t, const float (*matrices)[16], uint32_t, uint32_t) override {
        std::vector<bux::mat44> nodes(model->node_count);
        for (uint32_t n = 0; n < model->node_count && matrices != nullptr; ++n)
            for (int r = 0; r < 4; ++r) {
                const float row[4] = {matrices[n][r], matrices[n][4 + r], matrices[n][8 + r], matrices[n][12 + r]};
                std::memcpy(&nodes[n].r[r], row, sizeof row);
            }
        seen.push_back(nodes);
    }
    std::vector<std::vector<bux::mat44>> seen;
};

class CraneBoothNodes : public CraneBoothShadows {
protected:
    // A model of two nodes: a root moved along x and a child of it moved up and turned a quarter about y.
    static vqd::cgs_model* TwoNodeModel() {
        zelk_test::gmd_spec spec;
        spec.name = "nodes";
        spec.nodes.resize(2);
        spec.nodes[0].name = "root";
        spec.nodes[0].first_child = 1;
        spec.nodes[1].name = "child";
        const float half = std::sqrt(0.5f);
        const float rest[2][3][4] = {{{0.1f, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}},
                                     {{0, 0.25f, 0.05f, 1}, {0, half, 0, half}, {1, 1, 1, 0}}};
        for (int n = 0; n < 2; ++n) {
            spec.nodes[size_t(n)].custom_rest = true;
            std::memcpy(spec.nodes[size_t(n)].rest, rest[n], sizeof rest[n]);
        }
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
        return vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
    }
};

// p x M for a point in row-vector order.
bux::vec4 Apply(const bux::mat44& m, float x, float y, float z) {
    return bux::vec4{x * m.r[0].x + y * m.r[1].x + z * m.r[2].x + m.r[3].x,
                     x * m.r[0].y + y * m.r[1].y + z * m.r[2].y + m.r[3].y,
                     x * m.r[0].z + y * m.r[1].z + z * m.r[2].z + m.r[3].z, 0};
}

// A mesh of more than one node is drawn with each node at its own place under the world matrix: the root
// at world x its rest transform, the child further by its own offset and turn; for a scene body (through
// its render element) and for a fixed booth mesh (the booth's parts at the scene origin).
TEST_P(CraneBoothNodes, EachNodeOfAMeshIsDrawnAtTheWorldMatrixTimesItsOwnTransform) {
    ASSERT_TRUE(LoadBooth());
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, 1.2f, 0.3f, 0},
                                       bux::vec4{0, std::sin(0.3f), 0, std::cos(0.3f)});
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    element->modeSwitchA = 1;
    org->UpdateRenderMatrices();
    ASSERT_GT(std::fabs(body->draw_matrix.r[3].y), 0.1f);  // the body is drawn where it stands
    vqd::cgs_model* model = TwoNodeModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->node_count, 2u);
    struct Case {
        const char* what;
        int32_t mesh;
        bool isBody;
    } cases[] = {{"body", 28, true}, {"fixed part", 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mesh* loader = org->meshes[c.mesh];
        CMesh* kept = loader->GetMesh();
        vqd::cgs_model_add_ref(model);
        auto* spy = new NodeSpy(model);
        loader->CFileMeshT<CMesh>::mesh = spy;
        const int32_t keptPass = SceneCameras.currentPass;
        SceneCameras.currentPass = 4;
        if (c.isBody) element->Draw();
        else org->DrawBooth(4);
        SceneCameras.currentPass = keptPass;
        loader->CFileMeshT<CMesh>::mesh = kept;
        const bux::mat44 world = c.isBody ? body->draw_matrix : org->scene.transform;
        ASSERT_FALSE(spy->seen.empty());
        for (const std::vector<bux::mat44>& nodes : spy->seen) {
            ASSERT_EQ(nodes.size(), 2u);
            // The root: world moved by (0.1, 0, 0) in its own axes.
            const bux::vec4 root = Apply(world, 0.1f, 0, 0);
            EXPECT_NEAR(nodes[0].r[3].x, root.x, 1e-5f);
            EXPECT_NEAR(nodes[0].r[3].y, root.y, 1e-5f);
            EXPECT_NEAR(nodes[0].r[3].z, root.z, 1e-5f);
            // The child sits (0, 0.25, 0.05) from the root, and its x axis is the root's z axis turned back:
            // a quarter turn about y takes x to -z.
            const bux::vec4 child = Apply(world, 0.1f, 0.25f, 0.05f);
            EXPECT_NEAR(nodes[1].r[3].x, child.x, 1e-5f);
            EXPECT_NEAR(nodes[1].r[3].y, child.y, 1e-5f);
            EXPECT_NEAR(nodes[1].r[3].z, child.z, 1e-5f);
            const bux::vec4 axis = Apply(world, 0, 0, -1) - bux::xyz(world.r[3]);
            EXPECT_NEAR(nodes[1].r[0].x, axis.x, 1e-5f);
            EXPECT_NEAR(nodes[1].r[0].y, axis.y, 1e-5f);
            EXPECT_NEAR(nodes[1].r[0].z, axis.z, 1e-5f);
        }
        delete spy;
    }
    vqd::cgs_model_release(model);
}

// The rows of a move by t.
bux::mat44 MovedBy(const bux::vec4& t) {
    bux::mat44 m = bux::mat_identity();
    m.r[3] = bux::vec4{t.x, t.y, t.z, 1.0f};
    return m;
}

class CraneBoothPasses : public CraneBoothShadows {
protected:
    // The shadow casters registered since the list was last cleared: centre and radius, then half extents.
    static std::vector<std::array<float, 8>> Casters() {
        std::vector<std::array<float, 8>> out;
        for (uint32_t i = 0; i < vqd::gs_shadow_bounds_registered(); ++i) {
            const float* slot = vqd::gs_shadow_bounds_slot(i);
            if (slot == nullptr) break;
            std::array<float, 8> c{};
            std::memcpy(c.data(), slot, sizeof c);
            out.push_back(c);
        }
        return out;
    }
};

// The shadow pass registers one sphere per casting draw: a body's at its place in the room with the length
// of its shape's size as the radius (only while it is opaque and casts); a fixed mesh's at its model's
// bounding centre moved by its placement, the radius as the model gives it.
TEST_P(CraneBoothPasses, TheShadowPassRegistersEachCastersBoundingSphere) {
    ASSERT_TRUE(LoadBooth());
    ASSERT_GT(vqd::gs_shadow_bounds_capacity(), 0u);
    zelk_test::BuxBlueprintSpec hub;
    hub.name = "hub";
    hub.bounds_size = {0.3f, 0.4f, 1.2f, 0};  // length 1.3
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({hub});
    ASSERT_EQ(org->blueprints.read_blueprints(30, file.data(), uint32_t(file.size())), 1u);
    bux::node* body = org->SpawnObject(0x400000u, 30, bux::vec4{-0.4f, 1.2f, 0.3f, 0}, bux::quat_identity());
    ASSERT_NE(body, nullptr);
    auto* element = static_cast<render_element*>(body->user_data);
    element->modeSwitchA = element->modeSwitchB = 1;  // drawn, casting and receiving
    const bux::vec4 placed = Apply(org->scene.transform, -0.4f, 1.2f, 0.3f);
    struct BodyCase {
        float fade;
        uint32_t flags;  // 0x80000: shadowless
        bool casts;
    } bodies[] = {{1.0f, 0, true}, {0.5f, 0, false}, {1.0f, 0x80000u, false}};
    for (const BodyCase& c : bodies) {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade << " flags " << c.flags);
        body->user_value = c.fade;
        body->flags = (body->flags & ~0x80000u) | c.flags;
        vqd::gs_shadow_bounds_clear();
        const int32_t kept = SceneCameras.currentPass;
        SceneCameras.currentPass = 1;
        element->Draw();
        SceneCameras.currentPass = kept;
        const std::vector<std::array<float, 8>> casters = Casters();
        ASSERT_EQ(casters.size(), c.casts ? 1u : 0u);
        if (!c.casts) continue;
        EXPECT_NEAR(casters[0][0], placed.x, 1e-5f);
        EXPECT_NEAR(casters[0][1], placed.y, 1e-5f);
        EXPECT_NEAR(casters[0][2], placed.z, 1e-5f);
        EXPECT_NEAR(casters[0][3], 1.3f, 1e-5f);
        for (int k = 4; k < 7; ++k) EXPECT_NEAR(casters[0][size_t(k)], 1.3f, 1e-5f) << k;
    }
    // A fixed mesh, its model's sphere centred off its origin, placed turned a quarter about up and moved.
    mesh* fixedMesh = org->meshes[45];
    float* sphere = fixedMesh->GetMesh()->model->bounds[0];
    const float keptSphere[4] = {sphere[0], sphere[1], sphere[2], sphere[3]};
    const float own[4] = {0.1f, 0.2f, 0.3f, 0.75f};
    std::memcpy(sphere, own, sizeof own);
    const float half = std::sqrt(0.5f);
    const bux::vec4 turn{0, half, 0, half}, at{0.5f, 0.25f, -0.2f, 0};
    struct FixedCase {
        uint32_t drawFlags;
        bool casts;
    } fixed[] = {{7, true}, {5, false}};
    for (const FixedCase& c : fixed) {
        SCOPED_TRACE(c.drawFlags);
        vqd::gs_shadow_bounds_clear();
        org->DrawMeshAt(1, fixedMesh, c.drawFlags, at, turn, bux::vec4{1, 1, 1, 1});
        const std::vector<std::array<float, 8>> casters = Casters();
        ASSERT_EQ(casters.size(), c.casts ? 1u : 0u);
        if (!c.casts) continue;
        // The model's centre turned by the quarter turn, moved to the place, then into the room.
        const bux::mat44 local =
            bux::multiply(bux::multiply(bux::rotation_rows(turn), MovedBy(at)), org->scene.transform);
        const bux::vec4 centre = Apply(local, 0.1f, 0.2f, 0.3f);
        EXPECT_NEAR(casters[0][0], centre.x, 1e-5f);
        EXPECT_NEAR(casters[0][1], centre.y, 1e-5f);
        EXPECT_NEAR(casters[0][2], centre.z, 1e-5f);
        EXPECT_NEAR(casters[0][3], 0.75f, 1e-6f);
    }
    std::memcpy(sphere, keptSphere, sizeof keptSphere);
    vqd::gs_shadow_bounds_clear();
}

// Every draw of a mesh's model under the light-set-1 direction the light manager holds at that moment.
class LightSpy final : public CMesh {
public:
    explicit LightSpy(vqd::cgs_model* m) : CMesh((vqd::cgs_model_add_ref(m), m)) {}
    void Draw(uint32_t, int32_t, int32_t, const float (*)[16], uint32_t, uint32_t) override {
        std::array<float, 4> d{}, d2{};
        GetLightManager()->GetDirLightDir(1, 0, d.data(), d2.data());
        seen.push_back(d);
    }
    std::vector<std::array<float, 4>> seen;
};

// A window mesh with a light mode of its own is drawn under that mode's light direction, and the direction
// the light manager had is put back after; a window of mode 0 is drawn under the direction as it was.
TEST_P(CraneBoothPasses, EachWindowIsLitFromItsModesDirectionAndTheLightIsPutBack) {
    ASSERT_TRUE(LoadBooth());
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    const float kept[4] = {0.6f, -0.8f, 0, 0};
    struct Case {
        int32_t mode;
        float dir[3];
    } cases[] = {{0, {0.6f, -0.8f, 0}},
                 {2, {-0.018f, -0.808f, 0.587f}},
                 {3, {0.691f, -0.562f, 0.453f}},
                 {1, {0.02f, -0.999f, 0.008f}},
                 {7, {0.02f, -0.999f, 0.008f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        lights->SetDirLightDir(1, 0, kept);
        for (int32_t w : {30, 31, 32}) org->meshes[w]->lightMode = w == 31 ? c.mode : 0;
        mesh* window = org->meshes[31];
        CMesh* own = window->GetMesh();
        auto* spy = new LightSpy(own->model);
        window->CFileMeshT<CMesh>::mesh = spy;
        org->DrawBooth(18);
        window->CFileMeshT<CMesh>::mesh = own;
        ASSERT_EQ(spy->seen.size(), 3u);  // drawn as the translucent pass: three pass masks
        const float len = std::sqrt(c.dir[0] * c.dir[0] + c.dir[1] * c.dir[1] + c.dir[2] * c.dir[2]);
        for (const std::array<float, 4>& d : spy->seen) {
            // The manager may keep the direction normalised.
            const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            ASSERT_GT(dl, 0.0f);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[size_t(k)] / dl, c.dir[k] / len, 1e-4f) << k;
        }
        delete spy;
        float after[4] = {}, after2[4] = {};
        lights->GetDirLightDir(1, 0, after, after2);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], kept[k], 1e-5f) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothPasses, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneBoothNodes, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "fps" + std::to_string(info.param); });

}  // namespace
}  // namespace crane_test
