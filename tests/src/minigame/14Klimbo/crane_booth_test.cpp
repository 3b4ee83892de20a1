// The booth around the play: what loading builds (meshes, windows, render elements, both machines' layouts),
// the scene's placement, the booth camera's modes and sway, the HUD elements' fades and digit, the onlooker
// and the sort depth of the booth's meshes.
#include "tests/src/minigame/14Klimbo/crane_booth_fixture.h"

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
        ASSERT_NE(StageWithPlayerInArea(20), nullptr);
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
            if (org->cam.GetMode() == 5) {
                EXPECT_GE(before, -0.45f);
            }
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
    ScreenAbove* above = ScreenAbove::Attach();
    struct Case {
        uint32_t held;
        uint32_t taken;  // buttons a screen above holds: they do not count as held here
        int32_t kind, mode;
    } const cases[] = {
        {vqd::ePadL2, 0, 2, 0},
        {vqd::ePadL2 | vqd::ePadR2, 0, 3, 0},
        {vqd::ePadL1, 0, 1, 0},
        {vqd::ePadL1 | vqd::ePadR1, 0, 1, 1},
        {vqd::ePadL1 | vqd::ePadR2, 0, 1, 2},
        {0, 0, 0, 0},
        {vqd::ePadL1 | vqd::ePadR1, vqd::ePadL1, 0, 0},
        {vqd::ePadL1 | vqd::ePadL2 | vqd::ePadR2, vqd::ePadL1, 3, 0},
        {vqd::ePadL1 | vqd::ePadR1, vqd::ePadR1, 1, 0},
        {vqd::ePadL2 | vqd::ePadR2, vqd::ePadR2, 2, 0},
    };
    for (const Case& c : cases) {
        org->flags |= kUfoAudienceMade;  // only the choice is looked at here
        above->takesButtons = c.taken;
        Frame(c.held);
        Frame(c.held);
        EXPECT_EQ(org->audienceKind, c.kind) << c.held << " taken " << c.taken;
        EXPECT_EQ(org->targetMode, c.mode) << c.held << " taken " << c.taken;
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
