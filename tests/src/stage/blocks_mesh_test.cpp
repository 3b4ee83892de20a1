// Stage-data blocks with real model files: the meshes of several blocks take turns on the one shared model
// builder, and the blocks switch the stage draw action's glare, reflection and water passes from their
// set-up and back off in their release.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "platform/gpu/control.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/async_mesh_loader.h"
#include "src/camera/camera_area_ranges.h"
#include "src/camera/camera_manager.h"
#include "src/effect/cutscene_switches.h"
#include "src/effect/effect_play_screen.h"
#include "src/mesh.h"
#include "src/mesh_stage.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area_io.h"
#include "src/stage/stage_data_block.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_load.h"
#include "src/light_manager/light_manager.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "src/motion/simple_motion.h"
#include "src/stage/stage_prop_anim.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/water.h"
#include "tests/support/scenario_state_writer.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/stage_mesh_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace {
namespace blocks_mesh {

using stage::CStageData;
using zelk_test::StageProfileWriter;

constexpr char kMeshBlockPath[] = "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt";

// A stage model of one object "wall" whose section uses "s_o1d"; glare copies the material's passes into
// the glare bits; an animated prop's model has every node a bone.
std::string StageModel(const std::string& name, bool glare, bool bones = false) {
    zelk_test::stage_layout layout;
    zelk_test::stage_node wall;
    wall.name = "wall";
    wall.sections = {"s_o1d"};
    layout.objects = {wall};
    zelk_test::stage_model_spec model = zelk_test::stage_model_from_layout(layout);
    model.name = name;
    zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(model);
    if (glare)
        for (zelk_test::gmd_material& m : spec.materials) m.flags |= kMaterialCopyPasses;
    if (bones) spec.bones = uint32_t(spec.nodes.size());
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
    return std::string(bytes.begin(), bytes.end());
}
std::string PropModel(const std::string& name) { return StageModel(name, false, true); }

// A motion file of `count` motions of 60 frames; in motion k the node "wall" moves from 0 to
// (10 (k + 1), 0, 0) over frames 0-10.
std::string WallMotions(uint32_t count) {
    zelk_test::gmt_spec spec;
    spec.name = "wall_motions";
    for (uint32_t k = 0; k < count; ++k) {
        zelk_test::gmt_motion m;
        m.name = "m" + std::to_string(k);
        m.length = 60;
        m.loop = 1;
        m.key_times = {{0, 10}};
        const float x = 10.0f * float(k + 1);
        m.nodes = {{"wall", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, x, 0, 0})}}}};
        spec.motions.push_back(m);
    }
    const std::vector<uint8_t> bytes = zelk_test::gmt_build(spec);
    return std::string(bytes.begin(), bytes.end());
}

class BlockMeshes : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        vqd::gs_create_effect_from_stages(vqd::gs_make_name_key("s_o1d"), 0, 0);
        AsyncMeshLoaderCreate();
        manager = new CActionManager();
        g_pActionManager = manager;
        previousContext = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(context.get());
        draw = dynamic_cast<CActionStageDraw*>(CreateAction(kStageDrawActionId, nullptr));
        ASSERT_NE(draw, nullptr);
        stage::SetMeshTextureFolder("");
    }
    void TearDown() override {
        blocks.clear();
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        AsyncMeshLoaderDestroy();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
        Loaders::TearDown();
    }
    void MountArea(const std::vector<zelk_test::ParMember>& members) {
        pack = zelk_test::write_par(members);
        ASSERT_NE(MountInMemory("data/stage/ST_HAZURO/AR12", pack), 0u);
    }
    CStageData& Block(const std::string& profile, CActionStage* stageAction = nullptr) {
        auto parsed = std::make_unique<stage::CFileStageProfile>();
        parsed->Parse(profile.data(), profile.size());
        stage::StageProfileEntry entry;
        entry.name = "ar12_base.txt";
        blocks.push_back(
            std::make_unique<CStageData>(stageAction, entry, nullptr, 1, 1, std::move(parsed), kMeshBlockPath));
        return *blocks.back();
    }
    // One frame: the file manager, every block, then the builder's own step. Every read asked for before
    // the frame completes first, however busy the machine is: the tests count frames, not time (the builds
    // run on the builder's threads and are waited for in time).
    void Frame() {
        files->WaitAll();
        files->Update();
        for (auto& b : blocks) b->Step();
        if (AsyncMeshLoader() != nullptr) AsyncMeshLoader()->Update();
    }
    bool AllReady() const {
        for (const auto& b : blocks)
            if (b->state < stage::kDataReady) return false;
        return true;
    }
    // Frames until the block's files are in and its meshes built (about ten seconds at most), then set up.
    void SetUpBlock(CStageData& b) {
        for (int i = 0; i < 10000 && b.state < stage::kDataReady; ++i) {
            Frame();
            if (b.state < stage::kDataReady) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(b.state, stage::kDataReady);
        b.state = stage::kDataSetUp;
        b.Step();
        ASSERT_EQ(b.state, stage::kDataRunning);
    }
    static stage::CFileMeshStage* Mesh(const CStageData& b, uint32_t kind, uint32_t i) {
        return dynamic_cast<stage::CFileMeshStage*>(b.Loader(kind, i));
    }

    vqd::gs_config config;
    CActionManager* manager = nullptr;
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previousContext = nullptr;
    CActionStageDraw* draw = nullptr;
    std::string pack;
    std::vector<std::unique_ptr<CStageData>> blocks;
};

// A mesh of another area that holds the shared builder.
class OtherAreasMesh : public CAsyncMeshClient {
public:
    bool CreateMeshOn(int32_t) override { return false; }
    void FreeFileImage() override {}
    void OnMeshReady() override {}
};

}  // namespace blocks_mesh
}  // namespace

using namespace blocks_mesh;

TEST_F(BlockMeshes, MeshesOfTwoBlocksTakeTurnsOnTheSharedBuilder) {
    MountArea({{"a.gmd", StageModel("a", false)}, {"b.gmd", StageModel("b", false)},
               {"c.gmd", StageModel("c", false)}, {"d.gmd", StageModel("d", false)}});
    CStageData& one = Block(StageProfileWriter().Tag("MDLNRM").Entry("a.gmd").Entry("b.gmd").Text());
    CStageData& two = Block(StageProfileWriter().Tag("MDLGND").Entry("c.gmd").Tag("MDLSKY").Entry("d.gmd").Text());
    one.Step();
    two.Step();
    std::vector<stage::CFileMeshStage*> meshes = {Mesh(one, stage::kKindMdlNrm, 0), Mesh(one, stage::kKindMdlNrm, 1),
                                                  Mesh(two, stage::kKindMdlGnd, 0), Mesh(two, stage::kKindMdlSky, 0)};
    for (auto* m : meshes) ASSERT_NE(m, nullptr);
    // The data arrives: the first mesh claims the builder (a build can finish at once, handing it on to the
    // next arrival); the others wait in state 2 while it is owned, and asking them changes nothing.
    files->WaitAll();
    files->Update();
    EXPECT_NE(meshes[0]->buildState, kMeshBuildQueued);
    EXPECT_NE(meshes[0]->buildState, kMeshBuildWaiting);
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (meshes[i]->buildState != kMeshBuildWaiting) continue;
        ASSERT_NE(AsyncMeshLoader()->current, nullptr) << i;
        EXPECT_FALSE(meshes[i]->IsLoaded()) << i;
        EXPECT_EQ(meshes[i]->buildState, kMeshBuildWaiting) << i;
    }
    // Frame by frame at most one mesh builds; the blocks wait until all of theirs are made.
    for (int frame = 0; frame < 10000 && !AllReady(); ++frame) {
        Frame();
        uint32_t building = 0;
        for (auto* m : meshes)
            if (m->buildState == kMeshBuildRunning || m->buildState == kMeshBuildBackground) ++building;
        ASSERT_LE(building, 1u);
        if (!AllReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(AllReady());
    for (size_t i = 0; i < meshes.size(); ++i) {
        EXPECT_EQ(meshes[i]->buildState, kMeshBuildDone) << i;
        EXPECT_NE(meshes[i]->GetStageMesh(), nullptr) << i;
        EXPECT_EQ(meshes[i]->buffer, nullptr) << i;
    }
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
    EXPECT_EQ(one.StageMesh(stage::kKindMdlNrm, 1), meshes[1]->GetStageMesh());
    stage::StageAreaArchiveIo io(nullptr);
    EXPECT_TRUE(io.MeshLoaderIdle());
}

TEST_F(BlockMeshes, ABlockWaitsWhileTheBuilderWorksForAnotherAreasMesh) {
    MountArea({{"waits.gmd", StageModel("waits", false)}});
    OtherAreasMesh other;
    ASSERT_TRUE(AsyncMeshLoader()->TryClaim(&other));
    stage::StageAreaArchiveIo io(nullptr);
    EXPECT_FALSE(io.MeshLoaderIdle());  // no area is set up meanwhile
    CStageData& b = Block(StageProfileWriter().Tag("MDLNRM").Entry("waits.gmd").Text());
    for (int i = 0; i < 5; ++i) Frame();
    auto* mesh = Mesh(b, stage::kKindMdlNrm, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->buildState, kMeshBuildWaiting);
    EXPECT_EQ(b.state, stage::kDataWaitFiles);
    AsyncMeshLoader()->ReleaseClaim();
    for (int i = 0; i < 10000 && b.state < stage::kDataReady; ++i) {
        Frame();
        if (b.state < stage::kDataReady) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(b.state, stage::kDataReady);
    EXPECT_EQ(mesh->buildState, kMeshBuildDone);
    EXPECT_TRUE(io.MeshLoaderIdle());
}

TEST_F(BlockMeshes, GlareFollowsTheFirstGlareMeshOfTheDrawnLists) {
    MountArea({{"glare.gmd", StageModel("g", true)}, {"plain.gmd", StageModel("p", false)}});
    struct Row {
        const char* tag;
        const char* file;
        bool glare;
    } rows[] = {
        {"MDLNRM", "glare.gmd", true}, {"MDLFAR", "glare.gmd", true}, {"MDLNRM", "plain.gmd", false},
        {"MDLWAT", "glare.gmd", false}, {"MDLRF1", "glare.gmd", false}, {"MDLRF2", "glare.gmd", false},
    };
    for (const Row& r : rows) {
        CStageData& b = Block(StageProfileWriter().Tag(r.tag).Entry(r.file).Text());
        SetUpBlock(b);
        EXPECT_EQ((b.switchFlags & stage::kSwitchGlare) != 0, r.glare) << r.tag << " " << r.file;
        EXPECT_EQ(draw->glareSwitch->count, r.glare ? 1 : 0) << r.tag << " " << r.file;
        blocks.clear();
        EXPECT_EQ(draw->glareSwitch->count, 0) << r.tag;
        EXPECT_EQ(draw->glareSwitch->object, nullptr) << r.tag;
    }
}

TEST_F(BlockMeshes, WaterAndReflectionStayOnWhileABlockThatSwitchedThemExists) {
    // No model files: the meshes fail, but the lists are there and decide the switches.
    CStageData& a = Block(StageProfileWriter().Tag("MDLWAT").Entry("w.gmd").Tag("MDLRF2").Entry("r.gmd").Text());
    CStageData& b = Block(StageProfileWriter().Tag("MDLWAT").Entry("w2.gmd").Tag("MDLRF1").Entry("r1.gmd").Text());
    SetUpBlock(a);
    SetUpBlock(b);
    EXPECT_EQ(draw->waterSwitch->count, 2);
    EXPECT_EQ(draw->reflectionSwitch->count, 1);  // "MDLRF1" alone does not need the reflection pass
    EXPECT_EQ(a.switchFlags, stage::kSwitchWater | stage::kSwitchReflection);
    EXPECT_EQ(b.switchFlags, stage::kSwitchWater);
    EXPECT_EQ(a.render.contentFlags, 6u);

    blocks.erase(blocks.begin());  // a goes: water stays on for b, reflection goes
    EXPECT_EQ(draw->waterSwitch->count, 1);
    EXPECT_NE(draw->waterSwitch->object, nullptr);
    EXPECT_EQ(draw->reflectionSwitch->count, 0);
    EXPECT_EQ(draw->reflectionSwitch->object, nullptr);
    blocks.clear();
    EXPECT_EQ(draw->waterSwitch->count, 0);
    EXPECT_EQ(draw->waterSwitch->object, nullptr);
}

TEST_F(BlockMeshes, TheDrawNodesWalkTheRunningBlocksOfTheLoadedStage) {
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    stageAction->CreateDrawNode();
    ASSERT_EQ(g_StageForEachBlock, &StageWalkLoadedBlocks);
    // An area of the stage with a running block and one still loading.
    stage::StageProfileEntry areaEntry;
    areaEntry.name = "AR12/ar12.txt";
    auto area = std::make_unique<stage::CStageArea>(&stageAction->streaming, "ST_HAZURO", areaEntry,
                                                    std::make_unique<stage::CFileStageProfile>(), nullptr, "");
    stage::StageProfileEntry blockEntry;
    blockEntry.name = "ar12_base.txt";
    auto running = std::make_unique<CStageData>(stageAction, blockEntry, area.get(), 1, 1,
                                                std::make_unique<stage::CFileStageProfile>(), kMeshBlockPath);
    running->Step();  // creates no loaders
    running->Step();  // no files: on to waiting for the area in one step
    ASSERT_EQ(running->state, stage::kDataReady);
    running->state = stage::kDataSetUp;
    running->Step();
    ASSERT_EQ(running->state, stage::kDataRunning);
    auto loading = std::make_unique<CStageData>(stageAction, blockEntry, area.get(), 1, 1,
                                                std::make_unique<stage::CFileStageProfile>(), kMeshBlockPath);
    CStageDataRender* runningRender = &running->render;
    area->blocks.push_back(std::move(running));
    area->blocks.push_back(std::move(loading));
    stageAction->streaming.areas.push_back(std::move(area));

    static std::vector<CStageDataRender*> s_visited;
    s_visited.clear();
    auto visit = [](CStageDataRender* block, uint32_t) { s_visited.push_back(block); };
    StageForEachBlock(visit, 0);
    EXPECT_TRUE(s_visited.empty());  // the stage has not loaded
    stageAction->stageStateFlags |= CActionStage::kStageLoaded;
    StageForEachBlock(visit, 0);
    EXPECT_EQ(s_visited, (std::vector<CStageDataRender*>{runningRender}));
    stageAction->stageStateFlags &= ~CActionStage::kStageLoaded;
}

TEST_F(BlockMeshes, TheLoadedStageTakesTheSortObjectsAndItsUnloadGivesThemBack) {
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    stageAction->m_stageId = 5;  // a stage without areas: loaded after its readiness steps
    for (int i = 0; i < 3 && stageAction->IsLoaded() == 0; ++i) stageAction->Update();
    ASSERT_NE(stageAction->IsLoaded(), 0);
    EXPECT_EQ(draw->GetFlags() & CActionStageDraw::kFlagSortObjectsTaken, CActionStageDraw::kFlagSortObjectsTaken);
    EXPECT_NE(draw->GetSortObject(0), nullptr);
    stageAction->Unload();
    EXPECT_EQ(draw->GetFlags() & CActionStageDraw::kFlagSortObjectsTaken, 0u);
    EXPECT_EQ(draw->GetSortObject(0), nullptr);
}

TEST_F(BlockMeshes, TheSetUpRegistersTheBlocksCameraFiles) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    MountArea({{"cam/a.txt", "ID 1 NAME DEFAULT CAM 0 PERS 40 INID 3.0"},
               {"cam/b.txt", "ID 2 NAME OFFSTREET CAM 0 PERS 30 INID 5.0"}});
    CStageData& b = Block(StageProfileWriter().Tag("CAMDAT").Entry("cam/a.txt").Entry("cam/b.txt").Text());
    SetUpBlock(b);
    EXPECT_EQ(cameras->GetStageCameraCount(), 2u);
    cameras->UnregisterStageCameras();
}

TEST_F(BlockMeshes, StagePartsFindThePartMeshOfTheirIdInTheAreasBlocks) {
    MountArea({{"prg_007.gmd", StageModel("seven", false)}, {"prg_012.gmd", StageModel("twelve", true)}});
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    stage::StageProfileEntry areaEntry;
    areaEntry.name = "AR12/ar12.txt";
    stage::CStageArea area(&stageAction->streaming, "ST_HAZURO", areaEntry, nullptr, nullptr, "");
    CStageData& b = Block(StageProfileWriter().Tag("MDLPRG").Entry("prg_007.gmd").Entry("prg_012.gmd")
                              .Entry("prg_013.gmd").Text());
    SetUpBlock(b);
    area.blocks.push_back(std::move(blocks.back()));
    blocks.pop_back();

    IStagePartMesh* seven = FindStageMeshById(stageAction, 7, &area);
    IStagePartMesh* twelve = FindStageMeshById(stageAction, 12, &area);
    ASSERT_NE(seven, nullptr);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(FindStageMeshById(stageAction, 13, &area), nullptr);  // its file is missing: no mesh
    EXPECT_EQ(FindStageMeshById(stageAction, 8, &area), nullptr);
    EXPECT_EQ(FindStageMeshById(stageAction, 7, nullptr), nullptr);
    CMesh* mesh = static_cast<stage::CFileMeshStagePart*>(area.blocks[0]->AsStageData()->Loader(stage::kKindMdlPrg, 0))
                      ->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(seven->Model(), mesh->model);
    EXPECT_EQ(seven->PartCount(), mesh->ObjectCount());
    EXPECT_EQ(seven->AttributeWord() & 0xFF00u, 0u);
    EXPECT_NE(twelve->AttributeWord() & 0xFF00u, 0u);  // the glare copy of its material
    EXPECT_NE(seven->AttributeWord() & 0x10000u, 0u);
    float centre[4], half[4];
    seven->GetBoundingBox(centre, half);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(centre[i], mesh->model->bounds[0][i]) << i;
        EXPECT_EQ(half[i], mesh->model->bounds[1][i]) << i;
    }
    EXPECT_EQ(seven->PartMaterialAttribute(seven->PartCount()), 0);  // past the parts
}

TEST_F(BlockMeshes, TheStagesFrameWalksAndDrawsTheNormalMeshesOfItsRunningBlocks) {
    MountArea({{"a.gmd", StageModel("a", false)}});
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    stageAction->m_stageId = 5;
    stage::StageProfileEntry areaEntry;
    areaEntry.name = "AR12/ar12.txt";
    auto area = std::make_unique<stage::CStageArea>(&stageAction->streaming, "ST_HAZURO", areaEntry, nullptr, nullptr, "");
    CStageData& b = Block(StageProfileWriter().Tag("MDLNRM").Entry("a.gmd").Text());
    SetUpBlock(b);
    CStageMesh* mesh = b.StageMesh(stage::kKindMdlNrm, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsStage());  // built as a stage model
    area->blocks.push_back(std::move(blocks.back()));
    blocks.pop_back();
    stageAction->streaming.areas.push_back(std::move(area));
    stageAction->stageStateFlags |= CActionStage::kStageLoaded;

    // The frame: the stage draw action prepares the blocks, the clip pass lists and walks their meshes.
    stageAction->CreateDrawNode();
    draw->Update();
    stageAction->ClipSetup();
    EXPECT_EQ(stageAction->meshUpdateCount, 1);
    EXPECT_NE(mesh->meshFlags & kStageMeshOpaque, 0);  // the walk found the wall in view
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    stageAction->Draw();
    EXPECT_GT(vqd::gs_render_state().draw_count, 0u);
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    stageAction->SetFlag3(1);  // a hidden stage draws nothing
    stageAction->Draw();
    EXPECT_EQ(vqd::gs_render_state().draw_count, 0u);
    stageAction->SetFlag3(0);
    stageAction->stageStateFlags &= ~CActionStage::kStageLoaded;
}

TEST_F(BlockMeshes, AScreenTextureGoesOnTheMainMeshesOfActiveBlocksAndComesOffAgain) {
    zelk_test::stage_layout layout;
    layout.mesh_flags = kStageMeshTextureTable;  // a mesh with render textures
    zelk_test::stage_node screen;
    screen.name = "screen";
    screen.sections = {"s_o1d"};
    layout.objects = {screen};
    zelk_test::stage_model_spec model = zelk_test::stage_model_from_layout(layout);
    model.name = "screen";
    zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(model);
    spec.textures = {"wall", "rendertex00"};
    ASSERT_FALSE(spec.materials.empty());
    spec.materials[0].texture_slots = 1;
    spec.materials[0].textures[0] = 1;
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
    MountArea({{"screen.gmd", std::string(bytes.begin(), bytes.end())}, {"sky.gmd", StageModel("sky", false)}});
    CStageData& b = Block(StageProfileWriter().Tag("MDLNRM").Entry("screen.gmd").Tag("MDLSKY").Entry("sky.gmd").Text());
    SetUpBlock(b);
    CStageMesh* mesh = b.StageMesh(stage::kKindMdlNrm, 0);
    ASSERT_NE(mesh, nullptr);
    // The built mesh found its slot when its file was done.
    ASSERT_EQ(mesh->RenderTextureIndex(0), 1);
    const uint32_t built = mesh->model->texture_handles[1];
    struct Row {
        int32_t visible;
        bool changes;
    } rows[] = {{0, false}, {1, true}};
    for (const Row& r : rows) {
        b.render.visible = r.visible;
        b.SetMeshTexture(0, 0x5151);
        EXPECT_EQ(mesh->model->texture_handles[1], r.changes ? 0x5151u : built) << r.visible;
        b.SetMeshTexture(3, 0x7777);  // a slot the model does not have
        EXPECT_EQ(mesh->model->texture_handles[0], mesh->modelTextures[0]) << r.visible;
    }
    b.render.visible = 0;
    b.RestoreMeshTextures();
    EXPECT_EQ(mesh->model->texture_handles[1], 0x5151u) << "an inactive block keeps its picture";
    b.render.visible = 1;
    b.RestoreMeshTextures();
    EXPECT_EQ(mesh->model->texture_handles[1], built);
}

TEST_F(BlockMeshes, TheTrafficForgetsItsDriverAndCarLightMeshesWhenTheirBlockGoes) {
    MountArea({{"prg_007.gmd", StageModel("seven", false)}, {"prg_008.gmd", StageModel("eight", false)}});
    for (bool driver : {true, false}) {
        CStageData& holder = Block(StageProfileWriter().Tag("MDLPRG").Entry("prg_007.gmd").Text());
        CStageData& other = Block(StageProfileWriter().Tag("MDLPRG").Entry("prg_008.gmd").Text());
        SetUpBlock(holder);
        SetUpBlock(other);
        IStagePartMesh* mine = holder.PartMeshById(7);
        ASSERT_NE(mine, nullptr);
        (driver ? g_StreetTraffic.driverMesh : g_StreetTraffic.carLightMesh) = mine;
        g_StreetTraffic.driverRemap[0] = static_cast<uint32_t*>(vqd::heap_alloc_tagged(16, "test", 1));
        // Another block going leaves the traffic alone; the holder going takes the meshes and tables along.
        blocks.pop_back();
        EXPECT_EQ(driver ? g_StreetTraffic.driverMesh : g_StreetTraffic.carLightMesh, mine) << driver;
        blocks.pop_back();
        EXPECT_EQ(g_StreetTraffic.driverMesh, nullptr) << driver;
        EXPECT_EQ(g_StreetTraffic.carLightMesh, nullptr) << driver;
        EXPECT_EQ(g_StreetTraffic.driverRemap[0], nullptr) << driver;
    }
}

TEST_F(BlockMeshes, AnAnimatedPropPlaysItsWholeFileOnItsModelAndIsDrawnWithTheBlock) {
    MountArea({{"fan_anm.gmd", PropModel("fan")}, {"fan_anm.gmt", WallMotions(2)},
               {"lone_anm.gmd", PropModel("lone")}});
    // A stage light beside the prop and a nearer one for characters only.
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(125, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(7, 1, 0, 0, 5, kPointLightStage)), 7);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(8, 0.5f, 0, 0, 5, kPointLightChara)), 8);
    CStageData& b =
        Block(StageProfileWriter().Tag("MDLANM").Entry("fan_anm.gmd").Entry("lone_anm.gmd").Text());
    SetUpBlock(b);
    ASSERT_EQ(b.Count(stage::kKindMdlAnm), 2u);
    CStageAnimation* fan = b.Animation(0);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(b.Animation(1), nullptr);  // its animation file is missing: no prop
    ASSERT_EQ(b.render.animationCount, 2);
    EXPECT_EQ(b.render.animations[0], fan);
    EXPECT_STREQ(fan->modelFileName, "fan_anm.gmd");
    ASSERT_TRUE(fan->IsReady());
    // Every motion of the file has its slot.
    EXPECT_EQ(fan->motion->GetNextSlot(), 2u);
    EXPECT_TRUE(fan->motion->IsLooping());
    // The set-up chose the prop's lights once: only the stage light.
    EXPECT_EQ(fan->nearLightCount, 1);
    EXPECT_EQ(fan->nearLights[0], 7);
    EXPECT_EQ(fan->nearLights[1], -1);

    uint32_t wall = 0, subtree = 0;
    ASSERT_GE(vqd::cgs_model_find_node(fan->model, &wall, &subtree, vqd::gs_make_name_key("wall")), 0);
    ASSERT_LT(wall, fan->NodeCount());
    const float* draw = fan->worldMatrices + size_t(wall) * 16;
    EXPECT_EQ(draw[3], 0.0f);  // frame 0 when made: the wall at rest
    // The motion moves on (the motion system steps it); the running block's step hands its pose to the
    // draws, whose matrices are transposed: the x offset is in the first row's last column.
    fan->motion->SetFrame(10.0f);
    fan->motion->EvaluatePose(0);
    EXPECT_NEAR(fan->nodeMatrices[size_t(wall) * 16 + 12], 10.0f, 1e-4f);
    EXPECT_EQ(draw[3], 0.0f);
    b.Step();
    EXPECT_NEAR(draw[3], 10.0f, 1e-4f);
    fan->motion->PlayMotion(1);
    fan->motion->SetFrame(10.0f);
    fan->motion->EvaluatePose(0);
    b.Step();
    EXPECT_NEAR(draw[3], 20.0f, 1e-4f);
    // The clip set-up decides whether the prop is drawn; the block's animated-prop pass draws it.
    b.render.ClipSetup();
    EXPECT_EQ(fan->visible, 1);
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    b.render.DrawAnimationOpaque();
    EXPECT_GT(vqd::gs_render_state().draw_count, 0u);
    fan->visible = 0;
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    b.render.DrawAnimationOpaque();
    EXPECT_EQ(vqd::gs_render_state().draw_count, 0u);

    blocks.clear();  // the props go with their loaders
}

TEST_F(BlockMeshes, AStageThatFoundABlocksPropForgetsItWhenTheBlockGoes) {
    MountArea({{"bed_anm.gmd", PropModel("bed")}, {"bed_anm.gmt", WallMotions(1)}});
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    CStageData& b = Block(StageProfileWriter().Tag("MDLANM").Entry("bed_anm.gmd").Text(), stageAction);
    SetUpBlock(b);
    ASSERT_NE(b.Animation(0), nullptr);
    stageAction->specialMeshes.slots[0] = b.Animation(0);
    stageAction->specialMeshes.count = 1;
    blocks.clear();  // an area streamed out while the stage runs
    EXPECT_EQ(stageAction->specialMeshes.slots[0], nullptr);
}

// A story flag of a stage's animated prop starts its motion when set and stops it when cleared, on that
// stage only.
TEST_F(BlockMeshes, AStoryFlagOfAStagePropPlaysAndStopsItsMotion) {
    MountArea({{"manhole_anm.gmd", PropModel("manhole")}, {"manhole_anm.gmt", WallMotions(1)}});
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    CStageData& b = Block(StageProfileWriter().Tag("MDLANM").Entry("manhole_anm.gmd").Text(), stageAction);
    SetUpBlock(b);
    CStageAnimation* prop = b.Animation(0);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->motion, nullptr);
    vqd::cgs_motion_ctrl* controller = prop->motion->GetController();
    ASSERT_NE(controller, nullptr);
    ASSERT_GT(controller->layer_count, 0u);
    stageAction->specialMeshes.slots[0] = prop;
    stageAction->specialMeshes.count = 1;
    CSaveData save;
    // The story state and the game data go back however the test ends.
    struct Restore {
        CSaveData* data = g_pSaveData;
        ~Restore() {
            CScenarioState::Destroy();
            g_pSaveData = data;
        }
    } restore;
    g_pSaveData = &save;
    zelk_test::ScenarioStateDesc d;
    d.groups = {{"PROPS", {"START", "OPEN"}}};
    d.namedFlags.assign(900, {0, 0});
    d.namedFlags[889] = {0, 1};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    struct Case {
        int32_t stage;
        uint32_t value;
        float speed;
    };
    // Another stage's flag leaves the prop alone; stage 58's flag plays it, and its clear stops it.
    for (const Case c : {Case{57, 1, 0.5f}, Case{58, 1, 1.0f}, Case{58, 0, 0.0f}}) {
        stageAction->m_stageId = c.stage;
        controller->layers[0].speed = 0.5f;
        CScenarioState::SetFlag(0, 1, c.value);
        EXPECT_FLOAT_EQ(controller->layers[0].speed, c.speed) << c.stage << " " << c.value;
        if (c.stage != 58) CScenarioState::SetFlag(0, 1, 0);
    }
    stageAction->specialMeshes.count = 0;
}

TEST_F(BlockMeshes, ALightReloadRePicksTheMeshLightsOfActiveBlocksOnThreeStagesOnly) {
    MountArea({{"a.gmd", StageModel("a", false)}});
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(125, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(7, 1, 0, 0, 5, kPointLightStage)), 7);
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    stage::StageProfileEntry areaEntry;
    areaEntry.name = "AR12/ar12.txt";
    auto area = std::make_unique<stage::CStageArea>(&stageAction->streaming, "ST_HAZURO", areaEntry, nullptr, nullptr, "");
    CStageData& b = Block(StageProfileWriter().Tag("MDLNRM").Entry("a.gmd").Text());
    SetUpBlock(b);
    CStageData* block = blocks.back().get();
    area->blocks.push_back(std::move(blocks.back()));
    blocks.pop_back();
    stageAction->streaming.areas.push_back(std::move(area));
    CStageMesh* mesh = block->StageMesh(stage::kKindMdlNrm, 0);
    ASSERT_NE(mesh, nullptr);
    // One instance lit on its own, near light 7.
    StageNodeInstance lit;
    lit.node = 0;
    lit.fade = 1.0f;
    mesh->draw.mainList.items = {lit};
    mesh->draw.mainList.staticCount = 0;
    mesh->draw.mainList.start = 0;
    mesh->draw.mainList.end = 1;
    StageDrawRecord& record = mesh->draw.mainList.items[0].record;

    struct Row {
        int32_t stageId;
        int32_t active;
        bool repicked;
    } rows[] = {{34, 1, true}, {74, 1, true}, {102, 1, true}, {5, 1, false}, {33, 1, false}, {34, 0, false}};
    for (const Row& r : rows) {
        stageAction->m_stageId = r.stageId;
        block->render.visible = r.active;
        record.lightCount = 0;
        record.lights[0] = 0x55;
        const uint32_t before = stageAction->m_lightRefreshes;
        // The light manager's hook after a bank switch takes the same way.
        stageAction->RefreshStageLights();
        EXPECT_EQ(stageAction->m_lightRefreshes, before + 1) << r.stageId;
        EXPECT_EQ(record.lightCount, r.repicked ? 1 : 0) << r.stageId << " " << r.active;
        EXPECT_EQ(record.lights[0], r.repicked ? 7 : 0x55) << r.stageId << " " << r.active;
    }
    block->render.visible = 1;
    // A block whose set-up hands point-light files to the light manager has the meshes re-pick theirs.
    stageAction->m_stageId = 34;
    record.lightCount = 0;
    const uint32_t before = stageAction->m_lightRefreshes;
    CStageData& plain = Block(StageProfileWriter().Tag("CONFIG").Entry("none.cfg").Text(), stageAction);
    SetUpBlock(plain);
    EXPECT_EQ(stageAction->m_lightRefreshes, before);
    CStageData& handing = Block(StageProfileWriter().Tag("LGTPLB").Entry("ngt/none.plb").Text(), stageAction);
    SetUpBlock(handing);
    EXPECT_EQ(stageAction->m_lightRefreshes, before + 1);
    EXPECT_EQ(record.lightCount, 1);
    blocks.clear();
    stageAction->streaming.areas.clear();
}

TEST_F(BlockMeshes, AStageMeshBuiltOnArrivalIsAStageModelToo) {
    AsyncMeshLoaderDestroy();  // no shared builder: the queued meshes build as their data arrives
    MountArea({{"a.gmd", StageModel("a", false)}});
    CStageData& b = Block(StageProfileWriter().Tag("MDLNRM").Entry("a.gmd").Text());
    SetUpBlock(b);
    CStageMesh* mesh = b.StageMesh(stage::kKindMdlNrm, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsStage());
    EXPECT_EQ(mesh->model->flags >> 28, uint32_t(stage::kStageMeshBuildArgument));
}

TEST_F(BlockMeshes, TheWaterDrawOfAStageWithWaterBindsTheRippleHeightField) {
    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    stageAction->m_stageId = 5;  // a stage without areas: loaded after its readiness steps
    for (int i = 0; i < 3 && stageAction->IsLoaded() == 0; ++i) stageAction->Update();
    ASSERT_NE(stageAction->IsLoaded(), 0);
    CRippleManager::Create();
    WaterState::SetRippleAreaSize(20.0f);
    const float eye[3] = {0, 5, 0}, target[3] = {0, 5, -10};
    CRippleManager::MoveArea(eye, target, 0x4000);
    for (bool water : {false, true}) {
        context->vs_registers[224].v[2] = -1.0f;
        if (water)
            stageAction->stageStateFlags |= CActionStage::kWaterOn;
        else
            stageAction->stageStateFlags &= ~CActionStage::kWaterOn;
        stageAction->DrawWater();
        EXPECT_FLOAT_EQ(context->vs_registers[224].v[2], water ? 1.0f / 20.0f : -1.0f) << water;
    }
    stageAction->stageStateFlags &= ~CActionStage::kWaterOn;
    CRippleManager::Destroy();
    stageAction->Unload();
}

TEST_F(BlockMeshes, TwoBlocksWithTheSameAnimationFileEachPlayTheirOwnCopy) {
    MountArea({{"fan_anm.gmd", PropModel("fan")}, {"fan_anm.gmt", WallMotions(1)}});
    CStageData& one = Block(StageProfileWriter().Tag("MDLANM").Entry("fan_anm.gmd").Text());
    CStageData& two = Block(StageProfileWriter().Tag("MDLANM").Entry("fan_anm.gmd").Text());
    SetUpBlock(one);
    SetUpBlock(two);
    ASSERT_NE(one.Animation(0), nullptr);
    CStageAnimation* kept = two.Animation(0);
    ASSERT_NE(kept, nullptr);
    const vqd::cgs_motion_ctrl* a = one.Animation(0)->motion->GetController();
    const vqd::cgs_motion_ctrl* b = kept->motion->GetController();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each prop's motions are made from its own block's file: neither outlives the buffer it points into.
    EXPECT_NE(a->binding->slot(0)->motion, b->binding->slot(0)->motion);
    blocks.erase(blocks.begin());
    kept->motion->SetFrame(10.0f);
    kept->motion->EvaluatePose(0);
    two.Step();
    uint32_t wall = 0, subtree = 0;
    ASSERT_GE(vqd::cgs_model_find_node(kept->model, &wall, &subtree, vqd::gs_make_name_key("wall")), 0);
    EXPECT_NEAR(kept->worldMatrices[size_t(wall) * 16 + 3], 10.0f, 1e-4f);
}

// ---- what the stage's frame hands the stage mesh walks: a loaded stage with one running block whose
// normal mesh comes through its real loader, and the owners of the walks' switches and settings.

class StageWalkSettings : public BlockMeshes {
protected:
    void SetUp() override {
        BlockMeshes::SetUp();
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;  // a mission without attribute bit 29
        savedQuality = Brix::get_graphics_settings()->get_geometry_quality(false);
        // An earlier test of the program may have left a camera cut or a walk switch raised.
        ResetWalkGlobals();
    }
    void TearDown() override {
        if (stageAction != nullptr) stageAction->stageStateFlags &= ~CActionStage::kStageLoaded;
        MissionAttributeStandIn = savedAttributes;
        Brix::get_graphics_settings()->set_geometry_quality(savedQuality, false);
        ResetWalkGlobals();
        BlockMeshes::TearDown();
    }
    static void ResetWalkGlobals() {
        StageCameraCutFlag = 0;
        g_EffectFarShadowSwitch = 0;
        EntityDetailFlag = 0;
        CActionStage::s_cutsceneHidesStageMeshes = 0;
        CActionStage::s_stageMeshCameraByte = 1;
        g_StageFrameStep = 1.0f / 60.0f;
        g_StageFadingOn = g_StageDrawOn = true;
        g_StageImmediateFade = g_StageFarSwitch = g_StageFadesFrozen = g_StageHighDetail = false;
        g_StageGeometryQuality = 0;
        g_StageLodScale = 1.0f;
    }
    // Loads the stage model of the layout as the normal mesh of a running block of a loaded stage.
    CStageMesh* LoadStage(const zelk_test::stage_layout& layout) {
        zelk_test::stage_model_spec model = zelk_test::stage_model_from_layout(layout);
        model.name = "a";
        specNodes = model.nodes;
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(zelk_test::stage_model_gmd(model, nullptr, &objectOf));
        MountArea({{"a.gmd", std::string(bytes.begin(), bytes.end())}});
        stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        EXPECT_NE(stageAction, nullptr);
        if (stageAction == nullptr) return nullptr;
        stageAction->m_stageId = 5;
        stage::StageProfileEntry areaEntry;
        areaEntry.name = "AR12/ar12.txt";
        auto area =
            std::make_unique<stage::CStageArea>(&stageAction->streaming, "ST_HAZURO", areaEntry, nullptr, nullptr, "");
        CStageData& b = Block(StageProfileWriter().Tag("MDLNRM").Entry("a.gmd").Text());
        SetUpBlock(b);
        mesh = b.StageMesh(stage::kKindMdlNrm, 0);
        EXPECT_NE(mesh, nullptr);
        area->blocks.push_back(std::move(blocks.back()));
        blocks.pop_back();
        stageAction->streaming.areas.push_back(std::move(area));
        stageAction->stageStateFlags |= CActionStage::kStageLoaded;
        stageAction->CreateDrawNode();
        // The camera at the origin looking down -z: an object's view depth is its z.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) context->transform.view.m[i][j] = i == j ? 1.0f : 0.0f;
        return mesh;
    }
    // One frame of the stage: the stage draw action prepares the meshes, the clip pass walks them.
    void Frame() {
        draw->Update();
        stageAction->ClipSetup();
    }
    StageObjectRecord* Named(const std::string& name) const {
        for (size_t i = 0; i < specNodes.size(); ++i)
            if (specNodes[i].name == name && objectOf[i] >= 0 && uint32_t(objectOf[i]) < mesh->ObjectRecordCount())
                return mesh->Record(uint32_t(objectOf[i]));
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    static zelk_test::stage_node Node(const std::string& name, float depth, uint8_t flags = 0) {
        zelk_test::stage_node n;
        n.name = name;
        n.sections = {"s_o1d"};
        n.sphere[2] = depth;  // a point: its view depth under the identity camera
        n.attributes.flags = flags;
        return n;
    }

    CActionStage* stageAction = nullptr;
    CStageMesh* mesh = nullptr;
    std::vector<zelk_test::stage_node> specNodes;  // the model's nodes and the object of each
    std::vector<int> objectOf;
    uint32_t savedAttributes = 0;
    int32_t savedQuality = 0;
};

TEST_F(StageWalkSettings, FadesStepByTheActionManagersFrameTimeAndHoldStillInMode19) {
    zelk_test::stage_layout layout;
    layout.objects = {Node("post", -1.4f, kStageObjFadeNear)};  // nearer than the near fade threshold
    ASSERT_NE(LoadStage(layout), nullptr);
    StageObjectRecord* post = Named("post");
    ASSERT_NE(post, nullptr);
    struct Case {
        float frameLength;
        uint32_t mode;
        uint8_t state;  // after two frames
        float alpha;
    };
    constexpr Case kCases[] = {{0.1f, 0, 1, 0.6f}, {0.05f, 0, 1, 0.8f}, {0.1f, 19, 0, 1.0f}};
    for (const Case& c : kCases) {
        post->fadeState = 0;
        post->alpha = 1.0f;
        manager->m_frameLength = c.frameLength;
        manager->m_gameMode = c.mode;
        Frame();
        Frame();
        EXPECT_FLOAT_EQ(post->depth, -1.4f);
        EXPECT_EQ(post->fadeState, c.state) << c.frameLength << " mode " << c.mode;
        EXPECT_NEAR(post->alpha, c.alpha, 1e-5f) << c.frameLength << " mode " << c.mode;
    }
}

TEST_F(StageWalkSettings, ACameraCutMakesTheFadesJumpToTheirEndForThatFrameOnly) {
    zelk_test::stage_layout layout;
    layout.objects = {Node("sign", -200.0f, kStageObjFadeFar)};  // beyond every far fade threshold
    ASSERT_NE(LoadStage(layout), nullptr);
    StageObjectRecord* sign = Named("sign");
    ASSERT_NE(sign, nullptr);
    Frame();  // no cut: the sign starts fading out
    EXPECT_EQ(sign->fadeState, 4);
    EXPECT_EQ(sign->alpha, 1.0f);
    sign->fadeState = 0;
    StageCameraCutFlag = 1;  // what the camera manager raises in the frame of a cut
    Frame();
    EXPECT_EQ(sign->fadeState, 5);  // hidden at once
    EXPECT_EQ(sign->alpha, 0.0f);
    EXPECT_NE(mesh->meshFlags & kStageMeshImmediate, 0);
    EXPECT_EQ(StageCameraCutFlag, 0);  // taken by the frame that walked with it
    EXPECT_FALSE(g_StageImmediateFade);
    sign->fadeState = 0;
    sign->alpha = 1.0f;
    Frame();
    EXPECT_EQ(mesh->meshFlags & kStageMeshImmediate, 0);
    EXPECT_EQ(sign->fadeState, 4);  // fading normally again
}

TEST_F(StageWalkSettings, TheGeometryQualityAndTheCutsceneFullDetailChooseTheInstanceVariants) {
    zelk_test::stage_layout layout;
    layout.objects = {Node("wall", -5.0f)};
    zelk_test::stage_node nearTree = Node("tree_near", -40.0f), farTree = Node("tree_far", -60.0f);
    nearTree.attributes.instance = 0, farTree.attributes.instance = 1;
    nearTree.attributes.variant_group = farTree.attributes.variant_group = 0;
    layout.instances[3] = {nearTree, farTree};
    layout.groups = {Node("tree_v0", -1000.0f)};
    layout.group_variants = {Node("tree_v1", -1000.0f)};  // switch distance 50 (no distance byte)
    layout.instance_count = 2;
    ASSERT_NE(LoadStage(layout), nullptr);
    ASSERT_EQ(mesh->VariantGroupCount(), 1u);
    const StageVariantGroup* group = mesh->VariantGroup(0);
    StageObjectRecord* nearRecord = Named("tree_near");
    StageObjectRecord* farRecord = Named("tree_far");
    ASSERT_NE(nearRecord, nullptr);
    ASSERT_NE(farRecord, nullptr);
    struct Case {
        int32_t quality;
        uint8_t fullDetail;
        int32_t nearVariant, farVariant;  // 40 and 60 units away
    };
    // The quality's distance scale: 0.5 for quality 0 (variant 1 beyond 25), 1.0 for quality 1 (beyond 50);
    // qualities 2 and 3, or full detail at a non-zero quality, keep variant 0 at any distance.
    constexpr Case kCases[] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 0}, {0, 1, 1, 1}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    for (const Case& c : kCases) {
        Brix::get_graphics_settings()->set_geometry_quality(c.quality, false);
        EntityDetailFlag = c.fullDetail;
        Frame();
        EXPECT_EQ(nearRecord->object, group->variant[c.nearVariant]) << c.quality << " detail " << int(c.fullDetail);
        EXPECT_EQ(farRecord->object, group->variant[c.farVariant]) << c.quality << " detail " << int(c.fullDetail);
    }
}

TEST_F(StageWalkSettings, TheFadingFarAndHideSwitchesComeFromTheMissionTheCameraAndTheCutscene) {
    zelk_test::stage_layout layout;
    layout.objects = {Node("post", -1.4f, kStageObjFadeNear), Node("tower", -80.0f)};
    ASSERT_NE(LoadStage(layout), nullptr);
    StageObjectRecord* post = Named("post");
    StageObjectRecord* tower = Named("tower");
    ASSERT_NE(post, nullptr);
    ASSERT_NE(tower, nullptr);
    struct Case {
        const char* what;
        void (*set)();
        bool fades;   // the post fades out once it is too near
        bool far;     // the tower, 80 away, counts as far
        bool handed;  // the fading post goes to the stage's sorted pass
    };
    const Case kCases[] = {
        {"defaults", [] {}, true, true, true},
        {"mission attribute bit 29", [] { MissionAttributeStandIn = 1u << 29; }, false, true, false},
        {"camera byte off", [] { CActionStage::s_stageMeshCameraByte = 0; }, false, true, false},
        {"far-shadow element", [] { g_EffectFarShadowSwitch = 1; }, true, false, true},
        {"cut-scene hides the stage", [] { CActionStage::s_cutsceneHidesStageMeshes = 1; }, true, true, false},
    };
    manager->m_frameLength = 0.1f;
    for (const Case& c : kCases) {
        MissionAttributeStandIn = 0;
        CActionStage::s_stageMeshCameraByte = 1;
        g_EffectFarShadowSwitch = 0;
        CActionStage::s_cutsceneHidesStageMeshes = 0;
        c.set();
        post->fadeState = 0;
        post->alpha = 1.0f;
        Frame();
        Frame();
        StageDrawNodesReset();
        stageAction->Draw();  // the stage's draw hands the fading post over
        EXPECT_EQ(post->alpha < 1.0f, c.fades) << c.what;
        EXPECT_EQ((tower->flags & kStageObjFar) != 0, c.far) << c.what;
        EXPECT_EQ(StageDrawNodesAdded() != 0, c.handed) << c.what;
    }
}

// An instance the walk placed goes to the sorted passes from the stage's draws, drawn where its placement
// puts it, also when the walk ran on a thread without a render context; the walk leaves the frame's
// default world matrix behind.
TEST_F(StageWalkSettings, InstancesGoToTheSortedPassesWithTheirOwnPlacement) {
    vqd::gs_create_effect_from_stages(vqd::gs_make_name_key("s_b1d"), 0, 0);
    zelk_test::stage_layout layout;
    layout.objects = {Node("wall", -5.0f)};
    zelk_test::stage_node lamp = Node("lamp", -10.0f);
    lamp.sections = {"s_b1d"};  // blended and casting: the individually drawn and the near plain lists
    lamp.attributes.instance = 0;
    lamp.custom_rest = true;
    const float rest[3][4] = {{5, 6, 7, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};  // translation, rotation, scale
    std::memcpy(lamp.rest, rest, sizeof rest);
    layout.instances[3] = {lamp};  // rigid: placed by the mesh matrix alone
    layout.instance_count = 1;
    ASSERT_NE(LoadStage(layout), nullptr);
    StageObjectRecord* record = Named("lamp");
    ASSERT_NE(record, nullptr);
    draw->TakeSortObjects();
    // Walked on this thread, then as on a task thread, which has no render context.
    for (const bool withContext : {true, false}) {
        context->transform.world.m[3][0] = 100.0f;  // whatever the thread drew last
        for (uint32_t i = 0; i < CActionStageDraw::kSortObjectCount; ++i)  // and the objects' last frame
            if (CStageDrawSortObject* o = draw->GetSortObject(i)) o->world[3][0] = -1.0f;
        draw->Update();
        if (!withContext) vqd::gs_set_current_render_context(nullptr);
        stageAction->ClipSetup();
        vqd::gs_set_current_render_context(context.get());
        if (withContext) {
            EXPECT_FLOAT_EQ(context->transform.world.m[3][0], 0.0f);
            EXPECT_FLOAT_EQ(context->transform.world.m[0][0], 1.0f);
        }
        // The stage's opaque pass queues its translucent parts, the luminance map its kind-A parts.
        stageAction->Draw();
        mesh->DrawLuminanceMap();
        std::vector<uint32_t> passes;
        for (uint32_t i = 0; i < draw->GetUsedCount(); ++i) {
            const CStageDrawSortObject* o = draw->GetSortObject(i);
            if (o == nullptr || o->data != mesh) continue;
            passes.push_back(o->GetPassMask());
            EXPECT_EQ(static_cast<const StageNodeInstance*>(o->part)->node, uint32_t(record->object)) << i << withContext;
            EXPECT_FLOAT_EQ(o->world[3][0], 5.0f) << i << withContext;
            EXPECT_FLOAT_EQ(o->world[3][1], 6.0f) << i << withContext;
            EXPECT_FLOAT_EQ(o->world[3][2], 7.0f) << i << withContext;
        }
        EXPECT_EQ(passes, (std::vector<uint32_t>{4096u, 32u})) << withContext;  // blended, then luminance
    }
    draw->ReleaseSortObjects();
}
