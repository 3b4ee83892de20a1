// The cage's boards: the load makes the course boards and the swinging bonus boards from the cage's stage
// meshes, the course's targets stand on them, and a board shows the display slots' textures at its
// replaceable entries.
#include "src/minigame/18BattingCenter/batting_resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/minigame/18BattingCenter/batting_film_kit.h"
#include "tests/src/minigame/18BattingCenter/batting_tec.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

using batting_test::BattingFilmKit;
using batting_test::SharedTec;
using batting_test::TecTable;

namespace {

// A loaded stage mesh: a model with the loader's reference and a texture list the test writes.
class CageMesh final : public parts_test::PartsTestMesh {
public:
    // The model borrows the storage of list, so list must not be resized while the mesh lives. The
    // count starts at 1 for the loader, so a count of 2 in a test means that one drawable holds
    // the model as well.
    explicit CageMesh(std::vector<uint32_t> handles) : PartsTestMesh(0x10011, {Part{0x01}}), list(std::move(handles)) {
        model.texture_handles = list.data();
        model.texture_count = static_cast<uint32_t>(list.size());
        model.reference_count = 1;
    }
    // Hands out a mutable model from a const method, because the code under test changes the
    // reference count and swaps the texture_handles pointer in place.
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model); }
    std::vector<uint32_t> list;
    vqd::cgs_model model{};
};

// Holds everything a cage load reads: empty globals, a graphics device, the film kit, the item
// tables and a world of stage meshes. A test adds its meshes first and then runs Load and Poll on
// its own MGBattingResource.
class BattingCageBoards : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        // The device has to exist before the render texture below is made, and the film kit before
        // the stage action, so that the kit's manager is already in g_pActionManager by then.
        graphics = std::make_unique<zelk_test::ScopedGraphics>();
        films = std::make_unique<BattingFilmKit>();
        // A mesh whose texture list contains this handle has a replaceable entry at that place. In
        // {7, rt1} entry 1 can be replaced, while entry 0 is an ordinary texture that must survive
        // drawing.
        rt1 = vqd::gs_render_texture_create(64, 64, 1, 0x8110CD9C, 1, vqd::gs_make_name_key("rendertex01"), 0, nullptr, 0);
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            tables.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(),
                                                         TecTable{{"ITEM"}, {}}));
        auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
        stage->m_stageId = kBattingStageId;
        world = std::make_unique<parts_test::PartsWorld>();
    }
    void TearDown() override {
        // The board's model references go back through the release queue: let them go while the test's
        // meshes, which hold those models, still stand.
        vqd::render_release_queue_hand_over();
        // The hand-over comes first and the deferred releases second; the test that counts
        // references after Release uses the same pair in the same order.
        vqd::gs_process_deferred_releases();
        world.reset();
        tables.clear();
        films.reset();
        vqd::cgs_texture_release(rt1);
        graphics.reset();
        g_Batting = saved;
    }
    // The world takes ownership; the raw pointer is taken before the move and stays usable until
    // TearDown resets the world.
    CageMesh* AddMesh(uint16_t id, std::vector<uint32_t> handles) {
        auto mesh = std::make_unique<CageMesh>(std::move(handles));
        CageMesh* m = mesh.get();
        world->AddMesh(id, std::move(mesh));
        return m;
    }

    MGBattingGlobals saved;
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    std::unique_ptr<BattingFilmKit> films;
    uint32_t rt1 = 0;
    std::vector<std::unique_ptr<SharedTec>> tables;
    std::unique_ptr<parts_test::PartsWorld> world;
};

}  // namespace

// A mesh id is 100 plus its slot. Slots 1 to 4 are the course boards, stored from index 0, so mesh
// 104 becomes boardModels[3]; a bonus board keeps its slot number, so mesh 109 becomes
// bonusModels[9].
TEST_F(BattingCageBoards, TheLoadMakesEachCoursesBoardAndTheBonusBoardsFromTheCagesMeshes) {
    CageMesh* easy = AddMesh(101, {7});
    CageMesh* ultra = AddMesh(104, {7, rt1});
    CageMesh* prop = AddMesh(106, {7});
    CageMesh* side = AddMesh(109, {7});
    CageMesh* front = AddMesh(111, {7});
    MGBattingResource r;
    ASSERT_TRUE(r.Load(0));
    for (CMesh* m : r.boardModels) EXPECT_EQ(m, nullptr) << "not before the poll";
    // Load leaves the model arrays empty and Poll fills them, so code that reads a board after
    // Load alone sees null.
    ASSERT_TRUE(r.Poll());
    struct Case {
        const char* what;
        CMesh* model;
        CageMesh* mesh;  // null: no model
    };
    const Case cases[] = {
        {"Easy board", r.boardModels[0], easy},     {"Normal board (no mesh 102)", r.boardModels[1], nullptr},
        {"Hard board", r.boardModels[2], nullptr},  {"UltraHard board", r.boardModels[3], ultra},
        {"bonus model 9", r.bonusModels[9], side},  {"bonus model 10", r.bonusModels[10], nullptr},
        {"bonus model 11", r.bonusModels[11], front}, {"slot 6 is a prop, not a bonus", r.bonusModels[6], nullptr},
        {"slot 1 is a board, not a bonus", r.bonusModels[1], nullptr},
    };
    for (const Case& c : cases) {
        // An absent mesh is no failure: Poll still returned true above, and the slot simply stays
        // null.
        if (c.mesh == nullptr) {
            EXPECT_EQ(c.model, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(c.model, nullptr) << c.what;
        EXPECT_EQ(c.model->model, &c.mesh->model) << c.what;
        EXPECT_EQ(c.mesh->model.reference_count, 2) << c.what << ": the drawable holds a reference of its own";
    }
    // Mesh 106 is in the world but gets no drawable, so the loader's reference remains the only
    // one.
    EXPECT_EQ(prop->model.reference_count, 1);
    // Release clears the pointers at once, but the counts fall from 2 back to 1 only after the two
    // queue calls further down.
    r.Release();
    for (CMesh* m : r.boardModels) EXPECT_EQ(m, nullptr);
    for (CMesh* m : r.bonusModels) EXPECT_EQ(m, nullptr);
    // The references go once the frame that may still draw the models has run.
    vqd::render_release_queue_hand_over();
    vqd::gs_process_deferred_releases();
    for (CageMesh* m : {easy, ultra, side, front}) EXPECT_EQ(m->model.reference_count, 1) << "given back";
}

TEST_F(BattingCageBoards, TheUltraHardBoardShowsTheCardAtItsReplaceableEntryAndItsBonusBoardsStand) {
    CageMesh* board = AddMesh(104, {7, rt1});
    AddMesh(109, {7});
    MGBattingResource r;
    ASSERT_TRUE(r.Load(0));
    ASSERT_TRUE(r.Poll());
    {
        // The field lives in a block of its own because its boardModel is the resource's pointer,
        // not a copy; it has to be gone before r.Release() drops that model.
        MGBattingField field;
        ASSERT_EQ(field.BuildLayout(3, nullptr), 1);
        EXPECT_EQ(field.boardModel, r.boardModels[3]);
        ASSERT_NE(field.boardModel, nullptr);
        uint32_t bonus = 0;
        // Bonus targets carry the number -2. The layout has six, so after all are knocked down and
        // two are raised, four are down and two stand.
        for (const auto& t : field.targets) bonus += t->number == -2 ? 1u : 0u;
        EXPECT_EQ(bonus, 6u) << "every bonus board has its model";
        field.KnockDownBonus();
        field.RaiseRandomBonus(2);
        EXPECT_EQ(field.CountDownBonus(), 4u);
        EXPECT_EQ(field.CountStanding(kTargetBonus), 2u);

        const int32_t card = field.overlayTexture;
        ASSERT_GE(card, 0);
        EXPECT_EQ(board->model.texture_handles[1], rt1) << "nothing stored before the 2-D pass";
        zelk_test::recording_context recorder;
        field.Draw2D();
        // The board's list stores a texture index plus one, so a card with index 5 is written as
        // 6, and the 33 used further down arrives as 34.
        EXPECT_EQ(board->model.texture_handles[1], static_cast<uint32_t>(card) + 1u) << "the card on the wall";
        EXPECT_EQ(board->model.texture_handles[0], 7u) << "other entries keep their textures";
        // The drawable swaps the model's texture_handles to an array of its own and writes there,
        // which is why the list supplied by the mesh still reads rt1.
        EXPECT_EQ(board->list[1], rt1) << "the mesh's own list is untouched";
        // While the picture is shown the card is not drawn, but the board still takes slot 0's texture.
        field.slotTextures[0] = 33;
        field.flags |= kBattingFieldNoOverlay;
        field.Draw2D();
        EXPECT_EQ(board->model.texture_handles[1], 34u);
        // The 33 was a mere marker; slot 0 gets the card back before Clear so that the cleanup
        // never meets a number the field did not make.
        field.slotTextures[0] = card;
        field.Clear();
        EXPECT_EQ(field.boardModel, nullptr);
    }
    r.Release();
    // Releasing the resource must point the model back at the mesh's own list, as the replacement
    // array goes with the drawable.
    EXPECT_EQ(board->model.texture_handles, board->list.data());
}
