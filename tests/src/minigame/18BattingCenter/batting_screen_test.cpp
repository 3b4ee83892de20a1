// The cage's replaceable surfaces: the resource takes the texture lists of stage meshes 101-105 over while a
// game runs, and the pitching machine's screen shows the film's picture through it.
#include "src/minigame/18BattingCenter/mini18_batting_center.h"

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
#include "src/action/action_movie.h"
#include "src/cse/sprite.h"
#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/minigame/18BattingCenter/batting_film_screen.h"
#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/minigame/18BattingCenter/batting_film_kit.h"
#include "tests/src/minigame/18BattingCenter/batting_tec.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/graphics_fixture.h"

using batting_test::BattingFilmKit;
using batting_test::SharedTec;
using batting_test::TecTable;

namespace {

// A stage mesh with a model whose texture list the test writes.
class ListedMesh final : public parts_test::PartsTestMesh {
public:
    // The model points into this object's own list, so the list must not be resized later: the
    // tests compare texture_handles with list.data() to tell the mesh's own list from a
    // replacement.
    explicit ListedMesh(std::vector<uint32_t> handles) : PartsTestMesh(0x10011, {Part{0x01}}), list(std::move(handles)) {
        model.texture_handles = list.data();
        model.texture_count = static_cast<uint32_t>(list.size());
        model.reference_count = 1;  // the loader's reference, as every loaded model carries
    }
    // The const_cast hands out a writable model, which the resource needs in order to swap the
    // texture list pointer.
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model); }
    std::vector<uint32_t> list;
    vqd::cgs_model model{};
};

// Gives each test a graphics context, a film kit, three named render textures and a world to which
// meshes are added by id. The action is left for the test to create, because some tests use a
// resource alone.
class BattingCageSurfaces : public ::testing::Test {
protected:
    // Graphics come first because the render textures are created in them, and those must exist
    // under their names before a resource looks them up.
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        graphics = std::make_unique<zelk_test::ScopedGraphics>();
        films = std::make_unique<BattingFilmKit>();
        BattingFilmKit::AddFilm("pitch_moto_wide", 300);
        for (const char* name : {"rendertex01", "rendertex02", "rendertex03"})
            renderHandles.push_back(vqd::gs_render_texture_create(64, 64, 1, 0x8110CD9C, 1, vqd::gs_make_name_key(name), 0, nullptr, 0));
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            tables.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(),
                                                         TecTable{{"ITEM"}, {}}));
        auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
        stage->m_stageId = kBattingStageId;
        world = std::make_unique<parts_test::PartsWorld>();
    }
    // The action goes first because it still holds models and replaced lists of the meshes in the
    // world. The render textures are released while graphics still stand, and the globals return
    // last.
    void TearDown() override {
        action.reset();
        // The action's model references go back through the release queue: let them go while the test's
        // meshes, which hold those models, still stand.
        vqd::render_release_queue_hand_over();
        vqd::gs_process_deferred_releases();
        world.reset();
        tables.clear();
        films.reset();
        for (uint32_t h : renderHandles) vqd::cgs_texture_release(h);
        graphics.reset();
        g_Batting = saved;
    }
    // The world owns the mesh; the raw pointer is taken before the move and stays valid until the
    // world is reset.
    ListedMesh* AddListedMesh(uint16_t id, std::vector<uint32_t> handles) {
        auto mesh = std::make_unique<ListedMesh>(std::move(handles));
        ListedMesh* m = mesh.get();
        world->AddMesh(id, std::move(mesh));
        return m;
    }

    MGBattingGlobals saved;
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    std::unique_ptr<BattingFilmKit> films;
    std::vector<uint32_t> renderHandles;
    std::vector<std::unique_ptr<SharedTec>> tables;
    std::unique_ptr<parts_test::PartsWorld> world;
    std::unique_ptr<CActionMini18BattingCenter> action;
};

// A texture id is its handle minus one, as the first check shows, so lists hold handles while the
// resource's calls take ids. Load alone changes no mesh; Poll swaps in the copies and Release puts
// the original pointers back.
TEST_F(BattingCageSurfaces, ThePollTakesTheListsOfMeshes101To105OverAndTheReleaseGivesThemBack) {
    ASSERT_EQ(MGBattingResource::GetRenderTextureId(0), static_cast<int32_t>(renderHandles[0]) - 1);
    const uint32_t rt1 = renderHandles[0], rt3 = renderHandles[2];
    // Slot 1 holds rendertex03 and slot 3 rendertex01, with unrelated handles between them. The
    // remap should therefore read 3 for the first name, -1 for the absent second and 1 for the
    // third.
    ListedMesh* board = AddListedMesh(101, {7, rt3, 9, rt1});
    ListedMesh* plain = AddListedMesh(103, {7, 8});
    // Lists a render texture too, yet its id lies outside 101-105, so its list must stay
    // untouched.
    ListedMesh* prop = AddListedMesh(106, {rt1});
    world->AddMesh(102, parts_test::PartsTestMesh::WithMaterials({0x01}));  // no model
    // The original pointers are kept because the models point elsewhere after the poll, and
    // Release has to bring back these very addresses.
    const uint32_t* boardOwn = board->model.texture_handles;
    const uint32_t* plainOwn = plain->model.texture_handles;
    {
        MGBattingResource r;
        ASSERT_TRUE(r.Load(0));
        EXPECT_EQ(r.TextureRemap(101), nullptr) << "not before the poll";
        ASSERT_TRUE(r.Poll());
        struct Case {
            int32_t id;
            ListedMesh* mesh;
            std::vector<int32_t> index;  // of rendertex01-03
        };
        const Case cases[] = {{101, board, {3, -1, 1}}, {103, plain, {-1, -1, -1}}};
        for (const Case& c : cases) {
            MGBattingTextureRemap* remap = r.TextureRemap(c.id);
            ASSERT_NE(remap, nullptr) << c.id;
            EXPECT_EQ(remap->mesh, r.StageMesh(c.id)) << c.id;
            EXPECT_EQ(c.mesh->model.texture_handles, remap->copy) << c.id << ": the mesh draws from the copy";
            EXPECT_EQ(std::vector<uint32_t>(remap->copy, remap->copy + c.mesh->list.size()), c.mesh->list) << c.id;
            for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(remap->index[n], c.index[n]) << c.id << " rendertex0" << n + 1;
            // The index array has nine entries; those after the first three find no texture on
            // these meshes and stay at -1.
            for (int32_t n = 3; n < 9; ++n) EXPECT_EQ(remap->index[n], -1) << c.id;
        }
        EXPECT_EQ(r.TextureRemap(102), nullptr) << "a mesh without a model keeps nothing";
        EXPECT_EQ(r.TextureRemap(104), nullptr) << "no mesh";
        EXPECT_EQ(r.TextureRemap(106), nullptr) << "the prop set is not replaced";
        EXPECT_EQ(prop->model.texture_handles, prop->list.data());
        // Entries are replaced in the copy only.
        MGBattingTextureRemap* remap = r.TextureRemap(101);
        // The first argument counts render textures from zero, so 2 is rendertex03, found in slot
        // 1. Id 40 is stored as handle 41, and the mesh's own list keeps rt3.
        EXPECT_TRUE(remap->SetRenderTexture(2, 40));
        EXPECT_EQ(board->model.texture_handles[1], 41u);
        EXPECT_EQ(board->list[1], rt3);
        EXPECT_FALSE(remap->SetRenderTexture(1, 40)) << "rendertex02 is not on this mesh";
        // 9 is one past the last index entry, so the call is refused just as it is for a texture
        // the mesh does not carry.
        EXPECT_FALSE(remap->SetRenderTexture(9, 40));
        r.Release();
        EXPECT_EQ(board->model.texture_handles, boardOwn);
        EXPECT_EQ(plain->model.texture_handles, plainOwn);
        EXPECT_EQ(board->list[1], rt3);
        EXPECT_EQ(r.TextureRemap(101), nullptr);
    }
}

// Follows a film picture from the pitcher to the mesh: the machine holds the remap of mesh 105,
// and draw pass 1 writes the current picture into the slot where rendertex01 was.
TEST_F(BattingCageSurfaces, TheMachinesScreenShowsTheFilmsPictureAtItsFirstRenderTexture) {
    const uint32_t rt1 = renderHandles[0];
    ListedMesh* screen = AddListedMesh(105, {5, rt1});
    action = std::make_unique<CActionMini18BattingCenter>(kBattingCenterActionId, 9, 2, -1);
    MGBattingGame& game = action->game;
    g_Batting.course = kBattingEasy;
    // Load and Poll run before the machine is created, because the remap it takes for its screen
    // does not exist until the poll.
    ASSERT_TRUE(game.resource.Load(0));
    ASSERT_TRUE(game.resource.Poll());
    auto* machine = MGBattingPitcherMovie::Create(g_Batting.machine);
    ASSERT_NE(machine, nullptr);
    game.pitcher = machine;
    EXPECT_EQ(machine->screenRemap, game.resource.TextureRemap(105));
    EXPECT_EQ(machine->screen, game.resource.StageMesh(105));

    action->DrawPass(1);
    EXPECT_EQ(screen->model.texture_handles[1], rt1) << "no film yet: the mesh's own texture";
    ASSERT_TRUE(machine->StartPitch());
    // The film needs several frames before it shows a picture. The limit of 60 rounds makes a film
    // that never starts fail at the next assertion instead of hanging the test.
    for (int i = 0; i < 60 && !machine->film->ShowsFrame(); ++i) {
        machine->Update(0.5f);
        StartPreparedFilm();
        films->Frame();
    }
    ASSERT_TRUE(machine->film->ShowsFrame());
    const int32_t picture = BattingFilmKit::Movie()->GetMovieTexture();
    ASSERT_GE(picture, 0);
    // The picture's id goes in as id + 1 in slot 1; slot 0 keeps its unrelated handle 5.
    action->DrawPass(1);
    EXPECT_EQ(screen->model.texture_handles[1], static_cast<uint32_t>(picture) + 1u);
    EXPECT_EQ(screen->model.texture_handles[0], 5u);
    EXPECT_EQ((vqd::gs_texture_sampler_word(picture) >> 3) & 7u, 3u) << "clamped";
    // The film's picture was written to the copy alone, so once the action is gone the mesh points
    // to its own list, which still holds rt1.
    action.reset();  // the game's end gives the mesh its own list back
    EXPECT_EQ(screen->model.texture_handles, screen->list.data());
    EXPECT_EQ(screen->list[1], rt1);
}

TEST_F(BattingCageSurfaces, TheScreenSpacePassDrawsTheSwingHintOnlyWhileTheGameAsksForIt) {
    action = std::make_unique<CActionMini18BattingCenter>(kBattingCenterActionId, 9, 2, -1);
    // The list of submitted commands is shared, so leftovers from earlier drawing are cleared
    // before counting.
    ClearSubmittedSpriteCommands();
    action->DrawPass(20);
    EXPECT_TRUE(GetSubmittedSpriteCommands().empty());
    action->game.panels.swingHint = true;
    action->DrawPass(20);
    // Pass 4 runs with the hint still on, so a total of one command shows that it added nothing.
    action->DrawPass(4);
    ASSERT_EQ(GetSubmittedSpriteCommands().size(), 1u) << "pass 20 only";
    EXPECT_EQ(GetSubmittedSpriteCommands()[0].words[0], 69);
    ClearSubmittedSpriteCommands();
}

}  // namespace
