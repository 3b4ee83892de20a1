// A whole stage loaded through the file manager: the stage list and the area profiles from a mounted profile
// pack, the blocks' files from a mounted data pack, frames stepped until the stage is loaded and the
// numbered area around the player has come in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/file/file_base.h"
#include "src/file/file_manager.h"
#include "src/file/file_stage_area.h"
#include "src/file/file_stage_flag.h"
#include "src/hact/hact_manager.h"
#include "src/mesh_stage.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_config.h"
#include "src/stage/stage_data_block.h"
#include "src/entity/entity_registry.h"
#include "src/effect/effect_reflection.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_effect_link.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "tests/src/stage_parts/gima_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/reflection_record_writer.h"
#include "tests/support/sfg_writer.h"
#include "tests/support/stage_area_writer.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace {
namespace stageact_load {

using zelk_test::StageProfileWriter;

class StageLoadThroughFiles : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        files = new CFileManager(256);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        for (float& v : PlayerPositionStandIn) v = 0.0f;
        MissionAttributeStandIn = 0;
        g_GameTimeOfDay = 1;
        g_GameWeather = 0;
    }
    void TearDown() override {
        stage.reset();
        for (uint32_t h : mounted) vqd::archive_unmount(h);
        delete files;
        g_pFileManager = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        FileSystemTest::TearDown();
    }
    void Mount(const std::string& at, std::string& bytes) {
        const uint32_t h = vqd::archive_mount(at.c_str(), bytes.data(), bytes.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(h, 0u) << at;
        mounted.push_back(h);
    }
    // The district with PREP, ARCMN and AR12 (and AR13, never wanted): ARCMN carries the area boundaries
    // and a configuration block (and a reflection block when one is given), AR12 its models and a sky (and a
    // configuration block of its own when asked).
    void MountDistrict(const std::string& reflectionBlock = std::string(), bool areaConfig = false) {
        StageProfileWriter ar12;
        ar12.Tag("MDLNRM").Entry("mdl/a.gmd").Tag("MDLSKY").Entry("sky.gmd");
        if (areaConfig) ar12.Tag("CONFIG").Entry("snow.sfg");
        StageProfileWriter arcmn;
        arcmn.Tag("ARINFO").Entry("area.bin").Tag("CONFIG").Entry("snow.sfg");
        if (!reflectionBlock.empty()) arcmn.Entry("refl.sfg");
        profiles = zelk_test::write_par({
            {"ST_HAZURO/ST_HAZURO.txt",
             StageProfileWriter().Entry("PREP/prep.txt").Entry("ARCMN/arcmn.txt").Entry("AR12/ar12.txt")
                 .Entry("AR13/ar13.txt").Text()},
            {"ST_HAZURO/PREP/prep.txt", StageProfileWriter().Entry("prep_base.txt", "[D-]").Text()},
            {"ST_HAZURO/PREP/prep_base.txt", StageProfileWriter().Tag("PFNAME").Entry("prep").Text()},
            {"ST_HAZURO/ARCMN/arcmn.txt", StageProfileWriter().Entry("arcmn_base.txt", "[D-]").Text()},
            {"ST_HAZURO/ARCMN/arcmn_base.txt", arcmn.Text()},
            {"ST_HAZURO/AR12/ar12.txt", StageProfileWriter().Entry("ar12_base.txt", "[D-]").Text()},
            {"ST_HAZURO/AR12/ar12_base.txt", ar12.Text()},
            {"ST_HAZURO/AR13/ar13.txt", StageProfileWriter().Entry("ar13_base.txt", "[D-]").Text()},
            {"ST_HAZURO/AR13/ar13_base.txt", StageProfileWriter().Tag("MDLNRM").Entry("b.gmd").Text()},
        });
        auto box12 = zelk_test::AreaRecordSpec::Box(12, -10, 10, -10, 10);
        box12.ids = {12};
        box12.nearCount = 1;
        auto box13 = zelk_test::AreaRecordSpec::Box(13, 10, 30, -10, 10);
        box13.ids = {13};
        box13.nearCount = 1;
        std::vector<zelk_test::ParMember> files = {
            {"ARCMN/area.bin", zelk_test::StageAreaFile({{{box12, box13}}})},
            {"ARCMN/snow.sfg", zelk_test::SfgImage("SNOW", std::string(8, 's'))},
            {"AR12/mdl/a.gmd", "model"},
            {"AR12/sky.gmd", "sky"},
            {"AR13/b.gmd", "model"},
        };
        if (!reflectionBlock.empty()) files.push_back({"ARCMN/refl.sfg", zelk_test::SfgImage("REFL", reflectionBlock)});
        if (areaConfig) files.push_back({"AR12/snow.sfg", zelk_test::SfgImage("SNOW", "ar12")});
        data = zelk_test::write_par(files);
        Mount("data/stage/PROFILE", profiles);
        Mount("data/stage/ST_HAZURO", data);
    }
    // Frames: the file manager, then the stage, until done(). The reads end in real time, so the frames go
    // on until then (for at most about ten seconds), however busy the machine is.
    template <typename F>
    bool RunUntil(F done) {
        return zelk_test::eventually([&] {
            files->Update();
            stage->Update();
            return done();
        });
    }
    stage::CStageArea* Area(int32_t id) const {
        const int32_t i = stage->streaming.FindAreaIndex(id);
        return i >= 0 ? stage->streaming.areas[size_t(i)].get() : nullptr;
    }
    stage::CStageData* FirstBlock(int32_t areaId) const {
        stage::CStageArea* a = Area(areaId);
        if (a == nullptr) return nullptr;
        for (auto& b : a->blocks)
            if (b) return b->AsStageData();
        return nullptr;
    }

    CFileManager* files = nullptr;
    std::vector<uint32_t> mounted;
    std::string profiles, data;
    std::unique_ptr<CActionStage> stage;
};

}  // namespace stageact_load
}  // namespace

using namespace stageact_load;

TEST_F(StageLoadThroughFiles, DistrictLoadsAndBringsInTheAreaAroundThePlayer) {
    MountDistrict();
    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    stage->OnFirstFrame();
    std::vector<zelk_test::StageFlagSpec> records(1);
    records[0].pendingLimitPlusOne = 2;  // one neighbour wanted at a time
    const std::string flags = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));

    PlayerPositionStandIn[0] = 100.0f;  // outside every area until the stage has loaded
    ASSERT_TRUE(stage->Load(0, 0, 0));
    ASSERT_EQ(stage->streaming.areas.size(), 4u);
    EXPECT_EQ(stage->streaming.areas[stage->streaming.prepIndex]->areaId, -2);
    EXPECT_EQ(stage->streaming.areas[stage->streaming.commonIndex]->areaId, -1);

    ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));
    // The common block installed the area boundaries and filled the configuration slot.
    ASSERT_NE(stage->streaming.areaFile, nullptr);
    const uint32_t snow = stage::ConfigTagValue("SNOW");
    const uint32_t slot = stage->stageConfig->SlotOfTag(snow);
    ASSERT_LT(slot, stage::kConfigSlotCount);
    ASSERT_NE(stage->stageConfig->slots[slot], nullptr);
    EXPECT_EQ(stage->stageConfig->slots[slot]->result, 1);

    EXPECT_EQ(stage->streaming.currentArea, Area(-1));  // no record holds the player: the common area
    EXPECT_EQ(FirstBlock(12), nullptr);
    // The player walks into AR12: it comes in after the stage has loaded.
    PlayerPositionStandIn[0] = 0.0f;
    ASSERT_TRUE(RunUntil([&] {
        stage::CStageData* b = FirstBlock(12);
        return b != nullptr && b->state == stage::kDataRunning;
    }));
    EXPECT_EQ(stage->streaming.currentArea, Area(12));
    stage::CStageData* block = FirstBlock(12);
    ASSERT_NE(block->Loader(stage::kKindMdlNrm, 0), nullptr);
    EXPECT_STREQ(block->Loader(stage::kKindMdlNrm, 0)->path, "data/stage/ST_HAZURO/AR12/mdl/a.gmd");
    EXPECT_EQ(block->Loader(stage::kKindMdlNrm, 0)->result, 1);
    // Made after the stage had loaded: normal models in mode 0, the sky in the block's own mode.
    EXPECT_EQ(block->Loader(stage::kKindMdlNrm, 0)->loadMode, 0);
    EXPECT_EQ(block->Loader(stage::kKindMdlSky, 0)->loadMode, 1);
    EXPECT_EQ(block->shown, 1);
    // AR13 is not wanted.
    EXPECT_EQ(FirstBlock(13), nullptr);

    // A story change re-links the blocks: the set-up runs again and the slot points at live records.
    stage->ResetAreas();
    ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));
    EXPECT_EQ(stage->loadedStepCount, 2u);
    ASSERT_NE(stage->stageConfig->slots[slot], nullptr);
    EXPECT_EQ(stage->stageConfig->slots[slot]->result, 1);
    EXPECT_EQ(stage->stageConfig->slots[slot]->size, stage::kSfgHeaderSize + 8);

    // Unload releases everything; the streaming keeps no pointer into the released blocks.
    stage->Unload();
    EXPECT_EQ(stage->streaming.areaFile, nullptr);
    EXPECT_EQ(stage->streaming.areas.size(), 0u);
    EXPECT_EQ(stage->stageConfig->slots[slot], nullptr);
    EXPECT_EQ(stage->m_stageId, -1);
}

// A heat action that is only reserved (not yet playing) already holds the wanted areas: the player walking
// into AR12 brings nothing in until the reservation is gone.
TEST_F(StageLoadThroughFiles, AReservedHeatActionHoldsTheWantedAreas) {
    MountDistrict();
    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    stage->OnFirstFrame();
    std::vector<zelk_test::StageFlagSpec> records(1);
    records[0].pendingLimitPlusOne = 2;
    const std::string flags = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));
    PlayerPositionStandIn[0] = 100.0f;
    ASSERT_TRUE(stage->Load(0, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));

    CActionManager manager;
    g_pActionManager = &manager;
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    heat->m_flags |= kHActFlagReserved;
    ASSERT_FALSE(heat->IsActive()) << "reserved only";
    PlayerPositionStandIn[0] = 0.0f;
    for (int frame = 0; frame < 10; ++frame) {
        files->Update();
        stage->Update();
    }
    EXPECT_EQ(stage->streaming.currentArea, Area(12));
    EXPECT_EQ(Area(12)->want, 0);
    EXPECT_EQ(FirstBlock(12), nullptr);

    heat->m_flags &= ~kHActFlagReserved;
    ASSERT_TRUE(RunUntil([&] {
        stage::CStageData* b = FirstBlock(12);
        return b != nullptr && b->state == stage::kDataRunning;
    }));
    EXPECT_EQ(Area(12)->want, 1);
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

TEST_F(StageLoadThroughFiles, MissingStageListGivesAStageWithoutAreas) {
    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    stage->OnFirstFrame();
    ASSERT_TRUE(stage->Load(3, 0, 0));
    EXPECT_EQ(g_StageId, 3) << "the meshes see the stage being loaded";
    EXPECT_EQ(stage->streaming.areas.size(), 0u);
    ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));
}

// An area whose profile is missing reads as loose files: it asks for no pack, makes no blocks, and the stage
// still finishes loading.
TEST_F(StageLoadThroughFiles, AnAreaWithoutItsProfileLoadsNoPack) {
    profiles = zelk_test::write_par({
        {"ST_HAZURO/ST_HAZURO.txt",
         StageProfileWriter().Entry("PREP/prep.txt").Entry("ARCMN/arcmn.txt").Entry("AR14/ar14.txt").Text()},
        {"ST_HAZURO/PREP/prep.txt", StageProfileWriter().Entry("prep_base.txt", "[D-]").Text()},
        {"ST_HAZURO/PREP/prep_base.txt", StageProfileWriter().Tag("PFNAME").Entry("prep").Text()},
        {"ST_HAZURO/ARCMN/arcmn.txt", StageProfileWriter().Entry("arcmn_base.txt", "[D-]").Text()},
        {"ST_HAZURO/ARCMN/arcmn_base.txt", StageProfileWriter().Tag("MDLNRM").Entry("m.gmd").Text()},
    });
    data = zelk_test::write_par({{"ARCMN/m.gmd", "model"}});
    Mount("data/stage/PROFILE", profiles);
    Mount("data/stage/ST_HAZURO", data);
    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    ASSERT_TRUE(stage->Load(0, 0, 0));
    stage::CStageArea* missing = Area(14);
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->packPath, "") << "no \"_all.par\" pack for a profile that is not there";
    EXPECT_EQ(missing->blockCount, 0u);
    missing->forcedWant = 1;
    ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));
    EXPECT_FALSE(files->HasPendingRequests());
}

TEST_F(StageLoadThroughFiles, UnloadWhileLoadingCancelsAndWaits) {
    MountDistrict();
    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    ASSERT_TRUE(stage->Load(0, 0, 0));
    stage->Update();  // the resident areas start; their block files are requested
    EXPECT_EQ(g_StageId, 0) << "the meshes see the stage being loaded";
    stage->Unload();
    EXPECT_FALSE(files->HasPendingRequests());
    EXPECT_EQ(stage->m_stageId, -1);
    EXPECT_EQ(g_StageId, -1);
    // And the stage can be loaded again.
    ASSERT_TRUE(stage->Load(0, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));
}

TEST_F(StageLoadThroughFiles, OnlyTheCommonAreaFillsTheConfigurationSlots) {
    MountDistrict(std::string(), true);
    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    stage->OnFirstFrame();
    std::vector<zelk_test::StageFlagSpec> records(1);
    records[0].pendingLimitPlusOne = 2;
    const std::string flags = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));
    ASSERT_TRUE(stage->Load(0, 0, 0));  // the player stands in AR12
    ASSERT_TRUE(RunUntil([&] {
        stage::CStageData* b = FirstBlock(12);
        return stage->IsLoaded() != 0 && b != nullptr && b->state == stage::kDataRunning;
    }));
    ASSERT_NE(FirstBlock(12)->Loader(stage::kKindConfig, 0), nullptr);
    EXPECT_EQ(FirstBlock(12)->Loader(stage::kKindConfig, 0)->result, 1);
    // AR12's own SNOW block (4 bytes) is read, but the slot keeps the common area's (8 bytes).
    const uint32_t slot = stage->stageConfig->SlotOfTag(stage::ConfigTagValue("SNOW"));
    ASSERT_NE(stage->stageConfig->slots[slot], nullptr);
    EXPECT_EQ(stage->stageConfig->slots[slot]->size, stage::kSfgHeaderSize + 8);
}

TEST_F(StageLoadThroughFiles, AreaMaskSetsTheAreaScenarioFlagAndTheFlaggedAreaComesIn) {
    MountDistrict();
    for (auto& n : CScenarioState::s_bitNames) n = {};
    CScenarioState::s_bitNames[0] = {7, 3, "STID_ST_HAZURO_AR12"};
    CScenarioState::s_bitNames[1] = {7, 4, "STID_ST_HAZURO_AR13"};
    CScenarioState::SetFlag(7, 3, false);
    CScenarioState::SetFlag(7, 4, false);
    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    stage->sceneFlagGroup[0] = 7;
    std::vector<zelk_test::StageFlagSpec> records(1);
    records[0].pendingLimitPlusOne = 1;  // no neighbour wanted by position
    records[0].areaMask = 1u << 13;
    const std::string flags = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));
    ASSERT_TRUE(stage->Load(0, 0, 0));
    ASSERT_NE(Area(13), nullptr);
    EXPECT_EQ(Area(13)->sceneFlagIndex, 4);
    EXPECT_EQ(Area(12)->sceneFlagIndex, 3);
    EXPECT_EQ(CScenarioState::TestFlag(7, 4, 1), 1);  // set by the mask
    EXPECT_EQ(CScenarioState::TestFlag(7, 3, 1), 0);
    ASSERT_TRUE(RunUntil([&] {
        stage::CStageData* b = FirstBlock(13);
        return stage->IsLoaded() != 0 && b != nullptr && b->state == stage::kDataRunning;
    }));
    EXPECT_EQ(FirstBlock(12), nullptr);  // the player's area is not wanted with no neighbours allowed
    stage.reset();
    for (auto& n : CScenarioState::s_bitNames) n = {};
    CScenarioState::SetFlag(7, 4, false);
}

TEST_F(StageLoadThroughFiles, TheStageGimmicksStartWhenTheStageHasLoaded) {
    MountDistrict();
    CActEntityManager registry;
    CActEntityManager* const previousRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    CFileStagePgl layout(nullptr, 4, 0, 0);
    CStageParts* part = CreateStagePart(39);  // a plain part: no maker of its own
    ASSERT_NE(part, nullptr);
    part->SetLayout(&layout);
    part->RunDeactivation();

    stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    stage->OnFirstFrame();
    std::vector<zelk_test::StageFlagSpec> records(1);
    records[0].pendingLimitPlusOne = 1;
    const std::string flags = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));
    ASSERT_TRUE(stage->Load(0, 0, 0));
    stage->Update();
    EXPECT_EQ(part->IsActive(), 0) << "nothing starts while the areas are still loading";
    ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));
    EXPECT_EQ(stage->loadedStepCount, 1u);
    EXPECT_EQ(part->IsActive(), 1);
    EXPECT_FALSE(part->IsHiddenEntity());

    stage.reset();
    CFileStagePgl* layouts[] = {&layout};
    DestroyLayoutStageParts(layouts, 1);
    g_pEntityManager = previousRegistry;
}

// The stage's gimmicks start before its configuration blocks are applied, so a water pool has made the
// reflection by the time the stage's record asks for floor reflection: the stage's request must join it,
// and the pool going away must leave the floors reflecting until the stage unloads.
TEST_F(StageLoadThroughFiles, AStageAskingForFloorReflectionKeepsItWhenItsWaterPoolGoes) {
    ReflectionParam asks = kReflectionParamBuiltIn;
    asks.stageReflection = 1;
    const std::vector<uint8_t> record = zelk_test::WriteReflectionRecord(asks);
    MountDistrict(std::string(record.begin(), record.end()));
    zelk_test::ScopedGraphics graphics(false);  // the reflection's water maps; the file system has the handles
    CActionManager actions;
    CActionManager* const previousActions = g_pActionManager;
    g_pActionManager = &actions;
    {
        parts_test::PartsWorld world;
        world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
        auto* pool = gima_test::FirstPartOf<CStagePartsWaterPool>(
            gima_test::PlaceOne(world, "WaterPool", 2, {gima_test::PointAt(0, 0, 0)}));
        ASSERT_NE(pool, nullptr);
        pool->RunDeactivation();
        ASSERT_EQ(EffectReflection::GetInstance(), nullptr);

        stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
        stage->OnFirstFrame();
        std::vector<zelk_test::StageFlagSpec> flagRecords(1);
        flagRecords[0].pendingLimitPlusOne = 1;
        const std::string flags = zelk_test::StageFlagFile(flagRecords);
        ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));
        ASSERT_TRUE(stage->Load(0, 0, 0));
        ASSERT_TRUE(RunUntil([&] { return stage->IsLoaded() != 0; }));
        ASSERT_EQ(pool->IsActive(), 1);
        EffectReflection* reflection = EffectReflection::GetInstance();
        ASSERT_NE(reflection, nullptr);
        EXPECT_EQ(reflection->requests, kReflectionRequestStage | kReflectionRequestSurfaces);

        // The pool goes (its part is destroyed); the stage's request keeps the manager.
        world.DestroyAll();
        ASSERT_EQ(EffectReflection::GetInstance(), reflection) << "the stage still wants its floors reflected";
        EXPECT_EQ(reflection->requests, kReflectionRequestStage);

        stage->Unload();
        EXPECT_EQ(EffectReflection::GetInstance(), nullptr) << "the stage's teardown lets it go";
        stage.reset();
    }
    DestroyReflection();
    actions.DestroyAll();
    g_pActionManager = previousActions;
}
