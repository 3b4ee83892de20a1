// The lane's bodies find their models through the game's own look-up: the part meshes ("MDLPRG") that the
// loaded blocks of the stage's current area built.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/effect_file.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/render_context.h"
#include "platform/gpu/control.h"
#include "port/display_info_request.h"
#include "src/action/action_manager.h"
#include "src/async_mesh_loader.h"
#include "src/minigame/07Bowling/bowling_object.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area.h"
#include "src/stage/stage_data_block.h"
#include "src/stage/stage_mesh_load.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/file/file_fixture.h"
#include "tests/src/minigame/07Bowling/bowling_stage_scene.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/stage_mesh_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace {
namespace bowling_stage_mesh {

using namespace mng_bowling;

// A stage model of one object whose section draws with "s_o1d".
std::string LaneModel(const std::string& name) {
    // Builds the smallest model the stage loader needs here, entirely in memory.
    zelk_test::stage_layout layout;
    zelk_test::stage_node body;
    body.name = "body";
    body.sections = {"s_o1d"};
    layout.objects = {body};
    zelk_test::stage_model_spec model = zelk_test::stage_model_from_layout(layout);
    model.name = name;
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(zelk_test::stage_model_gmd(model));
    // Built from a range, not a C string, because the binary model may contain zero bytes that
    // would cut it short.
    return std::string(bytes.begin(), bytes.end());
}

// Combines the pass bits of the entity's renderers by walking their linked list. An entity without
// renderers gives 0, meaning it draws in no pass.
uint32_t PassMasks(Entity& e) {
    uint32_t masks = 0;
    for (otl::ilist_node<render>* n = e.Renderers().first(); n != nullptr; n = n->next)
        masks |= n->element->GetPassMask();
    return masks;
}

// The alley's stage with two areas: the lane's (current), whose block holds model 60, and another, whose
// block holds model 61. The blocks load their part meshes from a pack as the stage's streaming does.
class BowlingStageMeshes : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        // If this fails, SetUp returns at once and gtest skips the test body, but TearDown still
        // runs.
        ASSERT_GE(vqd::gs_init(&config), 0);
        // Registered under the name that LaneModel gives its section, before any model is loaded.
        vqd::gs_create_effect_from_stages(vqd::gs_make_name_key("s_o1d"), 0, 0);
        AsyncMeshLoaderCreate();
        g_pActionManager = &actions;
        previousContext = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(context.get());
        stage::SetMeshTextureFolder("");
        // The fixture never deletes this pointer itself; TearDown uses it for the last time before
        // actions.DestroyAll.
        stageAction = new CActionStage(7, 12, 4, kActionNoParent);
        // Kept in a member, so the packed bytes last through the test and not just through SetUp.
        pack = zelk_test::write_par({{"prg_060.gmd", LaneModel("ball")}, {"prg_061.gmd", LaneModel("pin")}});
        ASSERT_NE(MountInMemory("data/stage/ST_HAZURO/AR12", pack), 0u);
        Hold(*lane, "prg_060.gmd");
        Hold(*other, "prg_061.gmd");
        // A plain pointer: the fixture's lane still owns the area.
        stageAction->streaming.currentArea = lane.get();
    }
    void TearDown() override {
        // Cleared first, because resetting lane would otherwise leave the stage pointing at a
        // destroyed area.
        stageAction->streaming.currentArea = nullptr;
        // The areas own blocks that were built with stageAction, so they go before the actions,
        // the mesh loader and the graphics system are shut down.
        lane.reset();
        other.reset();
        actions.DestroyAll();
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        AsyncMeshLoaderDestroy();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
        Loaders::TearDown();
    }
    // A block of one part mesh file, loaded and set up, then handed to the area.
    void Hold(stage::CStageArea& area, const char* file) {
        // The profile lists a single file under the part mesh tag, so each block builds exactly
        // one model.
        const std::string text = zelk_test::StageProfileWriter().Tag("MDLPRG").Entry(file).Text();
        auto parsed = std::make_unique<stage::CFileStageProfile>();
        parsed->Parse(text.data(), text.size());
        stage::StageProfileEntry entry;
        entry.name = "ar12_base.txt";
        auto block = std::make_unique<stage::CStageData>(stageAction, entry, nullptr, 1, 1, std::move(parsed),
                                                         "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt");
        // Loading needs the file loader, the block and the mesh loader to advance in turn, so each
        // pass drives all three. The limit of 10000 passes turns a stuck load into a failed
        // assertion below, and the short sleep gives other threads time to work.
        for (int i = 0; i < 10000 && block->state < stage::kDataReady; ++i) {
            files->WaitAll();
            files->Update();
            block->Step();
            if (AsyncMeshLoader() != nullptr) AsyncMeshLoader()->Update();
            if (block->state < stage::kDataReady) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failure here returns from Hold only. SetUp carries on, but gtest skips the test body
        // once a fatal failure is recorded.
        ASSERT_EQ(block->state, stage::kDataReady);
        // The state is moved on by hand, since no stage is being updated here to do it; one more
        // Step then takes the block to running.
        block->state = stage::kDataSetUp;
        block->Step();
        ASSERT_EQ(block->state, stage::kDataRunning);
        // The area now owns the block, which is therefore destroyed with it.
        area.blocks.push_back(std::move(block));
    }
    // Reads only the first block, which is enough because Hold adds one block to each area.
    static IStagePartMesh* MeshOf(stage::CStageArea& area, uint16_t id) {
        return area.blocks[0]->AsStageData()->PartMeshById(id);
    }

    vqd::gs_config config;
    CActionManager actions;
    std::unique_ptr<vqd::render_context> context;
    // Whatever context was current before the test, put back in TearDown before the fixture's own
    // is destroyed.
    vqd::render_context* previousContext = nullptr;
    std::string pack;
    CActionStage* stageAction = nullptr;
    std::unique_ptr<stage::CStageArea> lane = zelk_test::EmptyStageArea();
    std::unique_ptr<stage::CStageArea> other = zelk_test::EmptyStageArea();
};

TEST_F(BowlingStageMeshes, ABodyShowsTheModelOfTheStagesCurrentAreaOnly) {
    IStagePartMesh* ball = MeshOf(*lane, 60);
    ASSERT_NE(ball, nullptr);
    // Proves that model 61 did load, so the null mesh expected for it below comes from the choice
    // of area and not from a failed load.
    ASSERT_NE(MeshOf(*other, 61), nullptr);
    ASSERT_NE(ball->AttributeWord() & 0x11u, 0u) << "the model has lit parts";
    struct Case {
        int32_t model;
        IStagePartMesh* mesh;
        uint32_t passMasks;
    } cases[] = {
        {60, ball, 1024u | 16u | 2u | 4u},
        {61, nullptr, 0u},  // only the other area holds it
        {62, nullptr, 0u},  // no area holds it
    };
    for (const Case& c : cases) {
        CBowlingEntity e(c.model);
        // A model that is not found still leaves the body with a geometry; only the mesh inside it
        // is null.
        ASSERT_NE(e.GetGeometry(), nullptr) << c.model;
        EXPECT_EQ(e.GetGeometry()->mesh, c.mesh) << c.model;
        // Without a mesh the mask must be 0, so such a body is drawn in no pass.
        EXPECT_EQ(PassMasks(e), c.passMasks) << c.model;
    }
    // A later model is looked for in the same area; one the area lacks leaves the model shown.
    CBowlingEntity later(62);
    // This body began with no mesh, so a successful later look-up must fill the geometry it
    // already has.
    later.SetModel(60);
    EXPECT_EQ(later.GetGeometry()->mesh, ball);
    later.SetModel(61);
    EXPECT_EQ(later.GetGeometry()->mesh, ball);
}

TEST_F(BowlingStageMeshes, BeforeTheStageHasItsAreaABodyHasNoGeometry) {
    // Undoes the last step of SetUp: the block with model 60 stays loaded, but the stage no longer
    // leads to it.
    stageAction->streaming.currentArea = nullptr;
    CBowlingEntity early(60);
    // Unlike a missing model, a missing area leaves no geometry object at all, so users of a body
    // must allow for null here.
    EXPECT_EQ(early.GetGeometry(), nullptr);
    EXPECT_EQ(early.Geometries().count(), 0u);
    EXPECT_EQ(early.Renderers().count(), 0u);
    // Forwarding has to cope with the absent geometry and report 0.
    EXPECT_EQ(early.ForwardToModule(), 0);
}

}  // namespace bowling_stage_mesh
}  // namespace
