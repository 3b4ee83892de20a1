/*
 * Checks what the batting board puts on screen by building small models in memory, drawing them
 * through the field or through the whole action, and reading back the logged mesh draws. Drawn()
 * yields the section numbers and DrawnModels() the model behind each draw. Both fixtures swap in a
 * default g_Batting and later put the saved one back. The tests own the meshes and markers while
 * the game holds plain pointers to them, so those holders are cleared or destroyed first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "tests/src/mesh_fixture.h"
#include "port/graphics_settings.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/mesh.h"
#include "src/minigame/18BattingCenter/mini18_batting_center.h"
#include "tests/support/cse_projects.h"

namespace {

class BattingBoardDraw : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        mesh_fixture::MeshGraphics::SetUp();
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        resource = std::make_unique<MGBattingResource>();
        field = std::make_unique<MGBattingField>();
    }
    void TearDown() override {
        // The order matters: the field points at the board and the resource at the bonus model, so
        // both go before the meshes. The base class comes last, since the meshes were made under
        // its graphics set-up.
        field.reset();
        resource.reset();
        board.reset();
        bonus.reset();
        g_Batting = saved;
        mesh_fixture::MeshGraphics::TearDown();
    }
    // A model of one plain and one translucent material, a section each.
    std::unique_ptr<CMesh> TwoMaterialMesh() {
        mesh_fixture::ModelBuilder b;
        b.Material("s_x1d");
        b.Material("s_b1d");
        b.Object("board", {0, 1});
        return std::unique_ptr<CMesh>(Make<CMesh>(b.spec));
    }
    static std::vector<const vqd::cgs_model*> DrawnModels() {
        std::vector<const vqd::cgs_model*> out;
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        // draw_count may exceed what the log stores, so the loop also stops at the log's size;
        // draws beyond it are not listed.
        for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i) out.push_back(s.draws[i].model);
        return out;
    }

    MGBattingGlobals saved;
    std::unique_ptr<MGBattingResource> resource;
    std::unique_ptr<MGBattingField> field;
    std::unique_ptr<CMesh> board, bonus;
};

}  // namespace

TEST_F(BattingBoardDraw, TheBoardModelIsDrawnThenTheBonusBoards) {
    board = TwoMaterialMesh();
    bonus = TwoMaterialMesh();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(bonus, nullptr);
    // Slot 11 has to agree with d.model below, which is how the bonus target finds its mesh.
    resource->bonusModels[11] = bonus.get();
    MGBattingTargetDesc d;
    d.number = -2;
    d.model = 11;
    d.rects[0][2] = d.rects[0][3] = 1.0f;
    auto target = std::make_unique<MGBattingTargetBonus>();
    ASSERT_TRUE(target->Init(d));
    field->Adopt(std::move(target));

    field->Draw();
    // The bonus target is already in the field, so this shows that a missing board model holds
    // back the bonus boards as well.
    EXPECT_TRUE(Drawn().empty()) << "no board model: nothing";
    field->boardModel = board.get();
    field->Draw();
    // Section numbers start again at 0 for each model, so this list alone cannot tell board from
    // bonus; the model list below settles the order.
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1, 0, 1})) << "both materials of each";
    EXPECT_EQ(DrawnModels(), (std::vector<const vqd::cgs_model*>{board->model, board->model, bonus->model, bonus->model}));
}

namespace {

// The board as the batting action's draw node draws it, scene pass by scene pass.
class BattingBoardPasses : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        mesh_fixture::MeshGraphics::SetUp();
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        // In place before the action is made and cleared only after it is destroyed, so the action
        // never outlives the manager it can reach through this pointer.
        g_pActionManager = &manager;
        action = std::make_unique<CActionMini18BattingCenter>(kBattingCenterActionId, 9, 2, -1);
    }
    void TearDown() override {
        // A marker is a local of its test and already destroyed by now. If an assertion ended the
        // test early, its pointer would still be in the array, so it is dropped before the action
        // goes.
        for (CCSEObjAll*& m : action->game.resource.markers) m = nullptr;
        action.reset();
        manager.DestroyAll();
        g_pActionManager = nullptr;
        board.reset();
        g_Batting = saved;
        mesh_fixture::MeshGraphics::TearDown();
    }

    MGBattingGlobals saved;
    CActionManager manager;
    std::unique_ptr<CActionMini18BattingCenter> action;
    std::unique_ptr<CMesh> board;
};

}  // namespace

TEST_F(BattingBoardPasses, EachPassDrawsOnlyTheBoardsMaterialGroupsOfThatPass) {
    // One section per material: opaque, translucent, the extra pass's, and an opaque one that also glows.
    mesh_fixture::ModelBuilder b;
    b.Material("s_x1d");
    b.Material("s_b1d");
    b.Material("s_a1d");
    b.Material("s_x1d", 1, kMaterialCopyPasses);
    // Sections follow material order, so a section number in the expected lists is also the
    // material's number.
    b.Object("board", {0, 1, 2, 3});
    board.reset(Make<CMesh>(b.spec));
    ASSERT_NE(board, nullptr);
    action->game.field.boardModel = board.get();
    struct Case {
        int32_t pass;
        std::vector<uint32_t> sections;
    };
    // Section 3 is expected in three passes, section 2 in pass 11 alone.
    const Case cases[] = {
        {11, {0, 1, 2, 3}},  // the opaque pass: every layer of the model, once
        {4, {0, 3}},         // the main pass: the opaque layers under the shadow map
        {13, {3}},           // the extra pass: only what glows
        {2, {}},
    };
    for (const Case& c : cases) {
        // Empties the draw log, so each case sees only its own pass.
        vqd::gs_render_state().draw_count = 0;
        action->DrawPass(c.pass);
        EXPECT_EQ(Drawn(), c.sections) << "pass " << c.pass;
    }
    action->game.field.boardModel = nullptr;
}

TEST_F(BattingBoardPasses, TheOpaquePassScalesEveryMarkerLayoutForTheDisplay) {
    zelk_test::CseProjects projects({{"pjs_marker", zelk_test::simple_csb(3, 3, 10)}});
    CCSEObjAll marker("pjs_marker", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(marker, 0));
    ASSERT_EQ(marker.GetObjCount(), 3);
    board.reset(Make<CMesh>([] {
        mesh_fixture::ModelBuilder b;
        b.Material("s_x1d");
        b.Object("board", {0});
        return b.spec;
    }()));
    action->game.field.boardModel = board.get();
    action->game.resource.markers[9] = &marker;

    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    // The settings are one shared instance; without saving and restoring the scale, later tests
    // would run at 0.5.
    float savedScale[2];
    settings.get_ui_scale(&savedScale[0], &savedScale[1], false);
    settings.set_ui_scale(0.5f, 0.5f, false);
    float unitX = 1.0f, unitY = 1.0f;
    Brix::adjust_xy(&unitX, &unitY);
    // If the unit stayed 1, its inverse would be 1 too, and a scale that was set could not be told
    // from one left alone.
    ASSERT_NE(unitX, 1.0f) << "the display adapts a layout unit";
    // Pass 4 has to come before pass 11, because the scale stays on the objects once set.
    action->DrawPass(4);
    EXPECT_EQ(marker.GetObj(0)->m_scaleX, 1.0f) << "only the opaque pass sets the scale";
    action->DrawPass(11);
    for (int32_t n = 0; n < 3; ++n) {
        // The layout scale is the inverse of the display's: a unit that became 0.5 would call for
        // a scale of 2.
        EXPECT_FLOAT_EQ(marker.GetObj(n)->m_scaleX, 1.0f / unitX) << n;
        EXPECT_FLOAT_EQ(marker.GetObj(n)->m_scaleY, 1.0f / unitY) << n;
    }
    settings.set_ui_scale(savedScale[0], savedScale[1], false);
    // The marker dies at the end of this test, before TearDown, so it is detached here.
    action->game.resource.markers[9] = nullptr;
    action->game.field.boardModel = nullptr;
}
