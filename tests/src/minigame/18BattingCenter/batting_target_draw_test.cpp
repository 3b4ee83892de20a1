#include <gtest/gtest.h>

#include <memory>

#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "tests/src/mesh_fixture.h"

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
    resource->bonusModels[11] = bonus.get();
    MGBattingTargetDesc d;
    d.number = -2;
    d.model = 11;
    d.rects[0][2] = d.rects[0][3] = 1.0f;
    auto target = std::make_unique<MGBattingTargetBonus>();
    ASSERT_TRUE(target->Init(d));
    field->Adopt(std::move(target));

    field->Draw();
    EXPECT_TRUE(Drawn().empty()) << "no board model: nothing";
    field->boardModel = board.get();
    field->Draw();
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1, 0, 1})) << "both materials of each";
    EXPECT_EQ(DrawnModels(), (std::vector<const vqd::cgs_model*>{board->model, board->model, bonus->model, bonus->model}));
}
