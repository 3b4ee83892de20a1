// Stage-data blocks loading through the file manager: the loaders each profile kind gets, the shared mesh
// texture folder, the preloaded common-texture pack, the light files' hand-over and what a block's release
// gives back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/collision/collision_world.h"
#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_base.h"
#include "src/file/file_kelth_coli.h"
#include "src/file/file_texture.h"
#include "src/file/file_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/file/file_stage_flag.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/occlusion.h"
#include "src/scene/water.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/effect/screen_effect_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_data_block.h"
#include "src/stage/stage_light_files.h"
#include "src/stage/stage_mesh_load.h"
#include "src/stage/stage_occlusion_file.h"
#include "src/stage/stage_rain.h"
#include "src/stage/stage_range_check_file.h"
#include "src/stage/stage_swing_tree.h"
#include "src/stage/stage_sh_grid.h"
#include "src/stage/stage_water.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/ccr_block_writer.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/light_file_writer.h"
#include "tests/support/occlusion_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/prglay_writer.h"
#include "tests/support/rain_writer.h"
#include "tests/support/range_file_writer.h"
#include "tests/support/sh_grid_writer.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/stage_profile_writer.h"
#include "tests/support/swing_tree_writer.h"

namespace {
namespace blocks_load {

using stage::CStageData;
using zelk_test::StageProfileWriter;

constexpr char kLoadBlockPath[] = "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt";

// Records what a block hands over, in order: "dlb ngt/d.dlb 5", "sh 120", "flag 1"; a file without data
// shows size 0.
class LightLog : public stage::IStageLightReceiver {
public:
    void LightFile(stage::StageLightFileKind kind, const void* data, uint32_t size, const char* name) override {
        static const char* const kKinds[] = {"dlb", "plb", "lsc", "clb"};
        log.push_back(std::string(kKinds[kind]) + " " + name + " " + std::to_string(data != nullptr ? size : 0));
    }
    bool HasSHLightManager() override { return withSH; }
    void SHLightData(void* data, uint32_t size) override {
        log.push_back("sh " + std::to_string(data != nullptr ? size : 0));
    }
    void SetStageLightsFlag(int32_t value) override { log.push_back("flag " + std::to_string(value)); }
    std::vector<std::string> log;
    bool withSH = true;
};

// A preloaded pack that counts its destruction.
class CountedPack : public CFileArchiveTex {
public:
    explicit CountedPack(const char* path) : CFileArchiveTex(path, 12, 1, nullptr, 0, false, false) {}
    ~CountedPack() override { ++destroyed; }
    static inline int destroyed = 0;
};

class BlockFiles : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        files = new CFileManager(256);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        stage::SetMeshTextureFolder("");
        stage::g_stageBlockLinks = {};
        CountedPack::destroyed = 0;
    }
    void TearDown() override {
        // A test's own light receiver lives on its stack: the blocks released here must not reach it.
        stage::g_stageBlockLinks.lights = nullptr;
        blocks.clear();
        stageAction.reset();
        for (uint32_t h : mounted) vqd::archive_unmount(h);
        delete files;
        g_pFileManager = nullptr;
        stage::SetMeshTextureFolder("");
        stage::g_stageBlockLinks = {};
        FileSystemTest::TearDown();
    }
    // The area folder's files, mounted where the block's lines look for them.
    void MountArea(const std::vector<zelk_test::ParMember>& members) {
        pack = zelk_test::write_par(members);
        const uint32_t h = vqd::archive_mount("data/stage/ST_HAZURO/AR12", pack.data(), pack.size(), 0,
                                              vqd::kArchiveOnMemory);
        ASSERT_NE(h, 0u);
        mounted.push_back(h);
    }
    CActionStage* Stage() {
        if (!stageAction) {
            stageAction = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
            stageAction->m_stageId = 0;
        }
        return stageAction.get();
    }
    CStageData& Block(const std::string& profile, CActionStage* stage = nullptr, int32_t mode = 1) {
        auto parsed = std::make_unique<stage::CFileStageProfile>();
        parsed->Parse(profile.data(), profile.size());
        stage::StageProfileEntry entry;
        entry.name = "ar12_base.txt";
        blocks.push_back(std::make_unique<CStageData>(stage, entry, nullptr, 1, mode, std::move(parsed), kLoadBlockPath));
        return *blocks.back();
    }
    // Frames of the file manager and the block until it waits for its area. The reads and builds end in
    // real time, so the frames go on until then (for at most about ten seconds), however busy the machine is.
    bool StepToReady(CStageData& b) {
        zelk_test::eventually([&] {
            if (b.state >= stage::kDataReady) return true;
            files->Update();
            b.Step();
            return b.state >= stage::kDataReady;
        });
        return b.state == stage::kDataReady;
    }
    // File manager frames until the block has settled (for at most about ten seconds).
    bool StepToIdle(CStageData& b) {
        return zelk_test::eventually([&] {
            if (b.IsSettled()) return true;
            files->Update();
            return b.IsSettled();
        });
    }
    void SetUpBlock(CStageData& b) {
        ASSERT_TRUE(StepToReady(b));
        b.state = stage::kDataSetUp;
        b.Step();
        ASSERT_EQ(b.state, stage::kDataRunning);
    }

    CFileManager* files = nullptr;
    std::vector<uint32_t> mounted;
    std::string pack;
    std::unique_ptr<CActionStage> stageAction;
    std::vector<std::unique_ptr<CStageData>> blocks;
};

}  // namespace blocks_load
}  // namespace

using namespace blocks_load;

TEST(StageLightFileNames, FolderPrefixFileStemAndKindExtension) {
    struct Row {
        const char* path;
        stage::StageLightFileKind kind;
        const char* want;
    } rows[] = {
        {"data/stage/st/ar12/ngt/x.txt", stage::kLightDlb, "ngt/x.dlb"},
        {"data/stage/st/ar12/all/x.txt", stage::kLightPlb, "x.plb"},
        {"data/stage/st/ar12/eve/light.bin", stage::kLightLsc, "eve/light.lsc"},
        {"data/stage/st/ar12/spe/c", stage::kLightClb, "spe/c.clb"},
        {"data/stage/st/ar12/x.txt", stage::kLightDlb, "x.dlb"},             // no time folder
        {"data/stage/st/ngtx/x.txt", stage::kLightDlb, "x.dlb"},             // only a whole folder counts
        {"data/day/stage/ngt/x.txt", stage::kLightDlb, "day/x.dlb"},         // "day" is looked for before "ngt"
        {"data/ngt/all/x.txt", stage::kLightDlb, "x.dlb"},                   // "all" first: no prefix
        {"data/stage/st/day/x.y.txt", stage::kLightDlb, "day/x.y.dlb"},      // the last extension goes
    };
    for (const Row& r : rows) {
        char name[64];
        ASSERT_TRUE(stage::StageLightFileName(r.path, r.kind, name, sizeof name)) << r.path;
        EXPECT_STREQ(name, r.want) << r.path;
    }
    char tiny[8];
    EXPECT_FALSE(stage::StageLightFileName("a/ngt/longname.txt", stage::kLightDlb, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

TEST_F(BlockFiles, LightFilesGoOverInKindOrderUnderTheirTimeFolderNames) {
    MountArea({{"ngt/d.txt", "DDDDD"}, {"spe/d2.txt", "DD"}, {"day/p.bin", "PPP"}, {"all/s.txt", "SSSS"},
               {"ngt/c.txt", "C"}, {"sh.bin", std::string(40, 's')}});
    LightLog lights;
    stage::g_stageBlockLinks.lights = &lights;
    // Profile order is not the hand-over order; a missing file goes over without data.
    CStageData& b = Block(StageProfileWriter()
                              .Tag("LGTSHL").Entry("sh.bin")
                              .Tag("LGTCLB").Entry("ngt/c.txt")
                              .Tag("LGTLSC").Entry("all/s.txt")
                              .Tag("LGTPLB").Entry("day/p.bin").Entry("eve/missing.bin")
                              .Tag("LGTDLB").Entry("ngt/d.txt").Entry("spe/d2.txt")
                              .Text());
    SetUpBlock(b);
    const std::vector<std::string> want = {"dlb ngt/d.dlb 5", "dlb spe/d2.dlb 2",   "plb day/p.plb 3",
                                           "plb eve/missing.plb 0", "lsc s.lsc 4", "clb ngt/c.clb 1",
                                           "sh 40",           "flag 1"};
    EXPECT_EQ(lights.log, want);
    // Lights go over once per block: a refresh of the block's files does not send them again.
    lights.log.clear();
    b.Restart();
    EXPECT_TRUE(lights.log.empty());
}

// The light manager keeps only pointers into a block's banks: an area that streams out takes them back,
// and one that streams in again lists each of its files once.
TEST_F(BlockFiles, AnAreaTakesItsBanksBackWhenItGoesAndListsItsFilesOnceWhenItReturns) {
    CActionManager manager;
    g_pActionManager = &manager;
    // Light files are read in the library's scratch block.
    const bool madeScratch = vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    lights->requestedBankNo = 5;
    zelk_test::LightBankRecord record;
    record.radius = 2.0f;
    zelk_test::LightBankHeader five, six;
    five.bank = 5;
    six.bank = 6;
    record.id = 5001;
    const std::string bank5 = zelk_test::light_bank_file(five, {record});
    record.id = 6001;
    const std::string bank6 = zelk_test::light_bank_file(six, {record, record});
    zelk_test::LightBinaryHeader dirHeader;
    dirHeader.file_no = 100002;
    std::vector<SLightData> dirRecords(3, zelk_test::light_record());
    dirRecords[1].lightKind = 3;  // ambient
    dirRecords[2].lightKind = 4;  // hemisphere
    const std::string dir = zelk_test::light_binary_file(dirHeader, dirRecords);
    MountArea({{"b5.txt", bank5}, {"b6.txt", bank6}, {"d.txt", dir}});
    const std::string profile =
        StageProfileWriter().Tag("LGTPLB").Entry("b5.txt").Entry("b6.txt").Tag("LGTDLB").Entry("d.txt").Text();
    const auto listed = [](const SLightFileNode* node) {
        int n = 0;
        for (; node != nullptr; node = node->next) ++n;
        return n;
    };
    const auto bankLights = [&] {
        int n = 0;
        for (const SLightPoint* l = lights->bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) ++n;
        return n;
    };

    SetUpBlock(Block(profile));
    EXPECT_EQ(lights->bankNo, 5);
    EXPECT_EQ(listed(lights->bankFiles), 2);
    EXPECT_EQ(listed(lights->dirFiles), 1);

    blocks.clear();  // the area streams out: its file data is freed
    EXPECT_EQ(listed(lights->bankFiles), 0);
    EXPECT_EQ(lights->SwitchPointLightBank(6), 0) << "no bank is left to read";
    EXPECT_EQ(bankLights(), 1) << "the lights made from bank 5 are the manager's own";

    SetUpBlock(Block(profile));  // back in
    EXPECT_EQ(listed(lights->bankFiles), 2);
    EXPECT_EQ(listed(lights->dirFiles), 1);
    ASSERT_EQ(lights->SwitchPointLightBank(6), 1);
    EXPECT_EQ(bankLights(), 2);
    ASSERT_NE(lights->bankTable[1], nullptr);
    EXPECT_EQ(lights->bankTable[1]->desc.light.radius, 2.0f);

    blocks.clear();
    manager.DestroyAll();
    g_pActionManager = nullptr;
    if (madeScratch) vqd::scratch_block_release();
}

TEST_F(BlockFiles, WithoutLightFilesOnlyTheFlagIsSetAndWithoutAnSHManagerNoDataGoes) {
    MountArea({{"sh.bin", "x"}});
    LightLog lights;
    lights.withSH = false;
    stage::g_stageBlockLinks.lights = &lights;
    CStageData& plain = Block(StageProfileWriter().Tag("PFNAME").Entry("name").Text());
    SetUpBlock(plain);
    CStageData& sh = Block(StageProfileWriter().Tag("LGTSHL").Entry("sh.bin").Text());
    SetUpBlock(sh);
    EXPECT_EQ(lights.log, (std::vector<std::string>{"flag 1", "flag 1"}));
}

TEST_F(BlockFiles, EachKindGetsItsLoaderAndTheRunningMeshesFollowTheStage) {
    MountArea({{"sdv.gmd", "not a model"}});
    CActionStage* stage = Stage();
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    CStageData& b = Block(StageProfileWriter()
                              .Tag("MDLNRM").Entry("n.gmd")
                              .Tag("MDLLOW").Entry("low.gmd")
                              .Tag("MDLSKY").Entry("sky.gmd")
                              .Tag("MDLSDV").Entry("sdv.gmd")
                              .Tag("MDLWAT").Entry("wat.gmd")
                              .Tag("MDLRF1").Entry("rf1.gmd")
                              .Tag("MDLPRG").Entry("prg.gmd")
                              .Tag("STREET").Entry("street.bin")
                              .Tag("NOSUCH").Entry("ignored.bin")
                              .Tag("LGTDLB").Entry("d.txt")
                              .Text(),
                          stage, 1);
    b.Step();  // creates the loaders
    struct Row {
        uint32_t kind;
        uint32_t count;
    } rows[] = {{stage::kKindMdlNrm, 1}, {stage::kKindMdlLow, 0}, {stage::kKindMdlSky, 1}, {stage::kKindMdlSdv, 1},
                {stage::kKindMdlWat, 1}, {stage::kKindMdlRf1, 1}, {stage::kKindMdlPrg, 1}, {stage::kKindStreet, 0},
                {stage::kKindLgtDlb, 1}};
    for (const Row& r : rows) EXPECT_EQ(b.Count(r.kind), r.count) << r.kind;
    uint32_t total = 0;
    for (uint32_t k = 0; k < stage::kProfileKindCount; ++k) total += b.Count(k);
    EXPECT_EQ(total, 7u);  // the unknown section's line is in no list

    auto* normal = dynamic_cast<stage::CFileMeshStage*>(b.Loader(stage::kKindMdlNrm, 0));
    auto* sky = dynamic_cast<stage::CFileMeshStage*>(b.Loader(stage::kKindMdlSky, 0));
    auto* shadow = dynamic_cast<stage::CFileMeshStageShadow*>(b.Loader(stage::kKindMdlSdv, 0));
    auto* part = dynamic_cast<stage::CFileMeshStagePart*>(b.Loader(stage::kKindMdlPrg, 0));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_NE(dynamic_cast<stage::CFileMeshStage*>(b.Loader(stage::kKindMdlRf1, 0)), nullptr);
    // Queued on the shared builder, except the shadow mesh, built when its data arrives.
    EXPECT_EQ(normal->buildState, kMeshBuildQueued);
    EXPECT_EQ(part->buildState, kMeshBuildQueued);
    EXPECT_EQ(shadow->buildState, kMeshBuildAtOnce);
    EXPECT_EQ(normal->creationFlags, stage::kStageMeshFlags);
    EXPECT_EQ(shadow->creationFlags, stage::kStageShadowMeshFlags);
    EXPECT_EQ(part->creationFlags, stage::kStagePartMeshFlags);
    // With the stage loaded a "running" mesh loads in mode 0; a "block" one keeps the block's mode.
    EXPECT_EQ(normal->loadMode, 0);
    EXPECT_EQ(sky->loadMode, 1);
    EXPECT_STREQ(normal->textureDirectory, "data/stage/ST_HAZURO/AR12/");
    // The draw lists see the stage meshes of their kinds.
    EXPECT_EQ(b.render.lists[CStageDataRender::kNormal].count, 1);
    EXPECT_EQ(b.render.lists[CStageDataRender::kNormal].loaders[0], normal);
    EXPECT_EQ(b.render.lists[CStageDataRender::kWater].count, 1);
    EXPECT_EQ(b.render.lists[CStageDataRender::kLow].count, 0);

    // Missing files and a shadow file that is no model: every mesh ends failed without a mesh, reports
    // loaded, and the block waits for its area.
    ASSERT_TRUE(StepToReady(b));
    EXPECT_EQ(normal->buildState, kMeshBuildFailed);
    EXPECT_EQ(normal->GetStageMesh(), nullptr);
    EXPECT_EQ(shadow->result, 1);
    EXPECT_EQ(shadow->buildState, kMeshBuildFailed);
    EXPECT_EQ(shadow->GetMesh(), nullptr);
    EXPECT_EQ(shadow->buffer, nullptr);
}

TEST_F(BlockFiles, AMountedArchiveSetsTheTextureFolderOfTheMeshesAfterIt) {
    stage::SetMeshTextureFolder("data/old");
    EXPECT_STREQ(stage::MeshTextureFolder(), "data/old/");
    CStageData& b = Block(StageProfileWriter()
                              .Tag("MDLNRM").Entry("a.gmd")
                              .Tag("MEMARC").Entry("tex/common.par")
                              .Tag("MDLGND").Entry("b.gmd")
                              .Text());
    b.Step();
    auto* archive = dynamic_cast<CFileArchiveBase*>(b.Loader(stage::kKindMemArc, 0));
    ASSERT_NE(archive, nullptr);
    EXPECT_STREQ(archive->path, "data/stage/tex/common.par");  // beside the stage folders
    EXPECT_EQ(archive->loadMode, 1);
    EXPECT_STREQ(stage::MeshTextureFolder(), "data/stage/tex/common/");
    auto* before = dynamic_cast<stage::CFileMeshStage*>(b.Loader(stage::kKindMdlNrm, 0));
    auto* after = dynamic_cast<stage::CFileMeshStage*>(b.Loader(stage::kKindMdlGnd, 0));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(before->secondDirectory, "data/old/");
    EXPECT_STREQ(after->secondDirectory, "data/stage/tex/common/");
}

TEST_F(BlockFiles, TheTexturePackNamedByTheProfileIsAdoptedAnyOtherPreloadIsReleased) {
    CActionStage* stage = Stage();
    auto* preload = new CountedPack("data/stage/ST_HAZURO/AR12/prep/x_texcmn.par");
    stage->texturePacks.texturePack = preload;
    CStageData& same = Block(StageProfileWriter().Tag("TEXARC").Entry("prep/x_texcmn.par").Text(), stage);
    same.Step();
    EXPECT_EQ(same.Loader(stage::kKindTexArc, 0), preload);  // no second read
    EXPECT_EQ(stage->texturePacks.texturePack, nullptr);
    EXPECT_TRUE(preload->registerMembers);
    EXPECT_EQ(CountedPack::destroyed, 0);

    auto* other = new CountedPack("data/stage/ST_HAZURO/AR12/prep/y_texcmn.par");
    stage->texturePacks.texturePack = other;
    stage->texturePacks.texturePackStage = 3;
    CStageData& differs = Block(StageProfileWriter().Tag("TEXARC").Entry("prep/x_texcmn.par").Text(), stage);
    differs.Step();
    EXPECT_EQ(CountedPack::destroyed, 1);
    EXPECT_EQ(stage->texturePacks.texturePack, nullptr);
    EXPECT_EQ(stage->texturePacks.texturePackStage, -1);
    auto* made = dynamic_cast<CFileArchiveTex*>(differs.Loader(stage::kKindTexArc, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->path, "data/stage/ST_HAZURO/AR12/prep/x_texcmn.par");
    EXPECT_TRUE(made->registerMembers);

    blocks.clear();  // the adopted pack is the block's now: destroyed with it
    EXPECT_EQ(CountedPack::destroyed, 2);
}

TEST_F(BlockFiles, ReleasingABlockDetachesOnlyItsOwnSHData) {
    zelk_test::ShFileSpec spec;
    spec.grids.resize(1);
    MountArea({{"a.sh", zelk_test::sh_grid_file(spec)}, {"b.sh", zelk_test::sh_grid_file(spec)}});
    CActionSHLightManager manager(122, 0, 2, kActionNoParent);
    ASSERT_EQ(GetSHLightManager(), &manager);
    CStageData& a = Block(StageProfileWriter().Tag("LGTSHL").Entry("a.sh").Text());
    CStageData& b = Block(StageProfileWriter().Tag("LGTSHL").Entry("b.sh").Text());
    SetUpBlock(a);
    ASSERT_EQ(manager.Data()->Data(), a.Loader(stage::kKindLgtShl, 0)->buffer);
    SetUpBlock(b);
    const void* bData = b.Loader(stage::kKindLgtShl, 0)->buffer;
    ASSERT_EQ(manager.Data()->Data(), bData);

    blocks.erase(blocks.begin());  // a goes: b's data stays
    EXPECT_EQ(manager.Data()->Data(), bData);
    blocks.clear();
    EXPECT_EQ(manager.Data()->Data(), nullptr);
}

TEST_F(BlockFiles, StagePartsArePlacedAtSetUpFollowTheBlockAndGoBeforeTheirLayouts) {
    parts_test::PartsWorld world;
    zelk_test::PrglayLayoutSpec spec;
    spec.records.push_back(zelk_test::PrglayRecordSpec::Of("TestBall", 1, 1));
    spec.records.push_back(zelk_test::PrglayRecordSpec::Of("TestBall", 2, 1));
    const std::vector<uint8_t> image = zelk_test::PrglayFile(spec);
    MountArea({{"a.lay", std::string(image.begin(), image.end())}});
    const uint64_t before = StagePartRegistryCount();
    CStageData& b = Block(StageProfileWriter().Tag("PRGLAY").Entry("a.lay").Entry("missing.lay").Text());
    SetUpBlock(b);
    auto* layout = dynamic_cast<CFileStagePgl*>(b.Loader(stage::kKindPrgLay, 0));
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->data, nullptr);
    EXPECT_EQ(StagePartRegistryCount(), before + 2);  // the layout without data places nothing
    EXPECT_EQ(layout->activeWord, 1);                 // the block is active
    b.displayMask = 255;  // never shown from now on
    b.Step();
    EXPECT_EQ(layout->activeWord, 0);
    blocks.clear();  // parts destroyed, then the layouts they were placed from
    EXPECT_EQ(StagePartRegistryCount(), before);
}

TEST_F(BlockFiles, SwitchingTheStageOffSwitchesEveryPartOffAndTheHeatActionsHoldThem) {
    parts_test::PartsWorld world;
    zelk_test::PrglayLayoutSpec spec;
    spec.records.push_back(zelk_test::PrglayRecordSpec::Of("TestBall", 1, 1));
    world.Place(spec);
    const uint64_t n = StagePartRegistryCount();
    ASSERT_GE(n, 1u);
    CActionStage* stage = Stage();
    struct Row {
        uint32_t hide;
        int32_t active;
    } rows[] = {{1, 0}, {0, 1}, {1, 0}};
    for (const Row& r : rows) {
        stage->SetFlag3(r.hide);
        for (uint64_t i = 0; i < n; ++i) EXPECT_EQ(StagePartRegistryAt(i)->IsActive(), r.active) << r.hide;
    }
    stage->SetStagePartsHeld(1);
    for (uint64_t i = 0; i < n; ++i) EXPECT_EQ(StagePartRegistryAt(i)->IsHeld(), 1);
    stage->SetStagePartsHeld(0);
    for (uint64_t i = 0; i < n; ++i) EXPECT_EQ(StagePartRegistryAt(i)->IsHeld(), 0);
}

TEST(StageProfileScenes, NumbersAbove254AreRefused) {
    struct Row {
        const char* prefix;
        uint8_t scene;
    } rows[] = {{"<SO000>", 0}, {"<SO254>", 254}, {"<SO255>", 255}, {"<SO300>", 255}, {"<SX999>", 255}, {"<S256>", 255}};
    for (const Row& r : rows) {
        const std::string text = StageProfileWriter().Tag("MDLNRM").Entry("a.gmd", r.prefix).Text();
        stage::CFileStageProfile p;
        p.Parse(text.data(), text.size());
        ASSERT_EQ(p.EntryCount(), 1u) << r.prefix;
        EXPECT_EQ(p.Entry(0).tagNumber, r.scene) << r.prefix;
    }
}

TEST_F(BlockFiles, WaterComesWithTheStagesLoadAndGoesWithItsUnload) {
    CActionStage* stage = Stage();
    std::vector<zelk_test::StageFlagSpec> records(6);
    records[5].stageBits = kStageBitWater | kStageBitWaterLuminance;
    const std::string flags = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));
    ASSERT_TRUE(stage->Load(5, 0, 0));
    EXPECT_NE(CRippleManager::Get(), nullptr);
    EXPECT_EQ(stage->stageStateFlags & (kStageStateWater | kStageStateWaterLuminance),
              kStageStateWater | kStageStateWaterLuminance);
    stage->Unload();
    EXPECT_EQ(CRippleManager::Get(), nullptr);
    EXPECT_EQ(stage->stageStateFlags & kStageStateWater, 0u);
}

TEST_F(BlockFiles, ACancelledBlockSettlesOnlyOnceItsLoadsHaveEnded) {
    MountArea({{"a.bin", "aaaa"}, {"b.gmd", "not a model"}});
    CStageData& b = Block(StageProfileWriter().Tag("CONFIG").Entry("a.bin").Tag("MDLNRM").Entry("b.gmd").Text());
    b.Step();  // the requests are queued, nothing has arrived
    ASSERT_EQ(b.state, stage::kDataWaitFiles);
    EXPECT_FALSE(b.IsSettled());
    b.CancelLoad();
    EXPECT_EQ(b.state, stage::kDataCancelled);
    EXPECT_EQ(b.render.visible, 0);
    auto* mesh = dynamic_cast<stage::CFileMeshStage*>(b.Loader(stage::kKindMdlNrm, 0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->buildState, kMeshBuildFailed);  // a cancelled mesh reports loaded
    EXPECT_TRUE(StepToIdle(b));
}

TEST_F(BlockFiles, ParticleDataIsRegisteredAtSetUpFollowsTheBlockAndGoesAtRelease) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* particles = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(particles, nullptr);
    particles->SetTextureFolder("data/effect/ptc_arc/old/");  // the folder of an archive loaded earlier
    MountArea({{"fx/a.pib", "pib"}, {"fx/a.ioe", "ioe"}});
    CStageData& b = Block(StageProfileWriter()
                              .Tag("PTCIOE").Entry("fx/a.ioe").Entry("fx/missing.ioe")
                              .Tag("PTCPIB").Entry("fx/a.pib")
                              .Text());
    SetUpBlock(b);
    const void* emitter = b.Loader(stage::kKindPtcIoe, 0)->buffer;
    ASSERT_NE(emitter, nullptr);
    EXPECT_STREQ(particles->GetTextureFolder(), "") << "stage bodies name their textures by themselves";
    EXPECT_EQ(particles->m_sourcesAdded, 1);
    EXPECT_EQ(particles->m_lastOwnerKind, 1);
    EXPECT_TRUE(particles->HasEmitterData(emitter));
    EXPECT_TRUE(particles->IsEmitterDataActive(emitter));  // the block is active
    b.SetFlag3(1);  // the stage's hide operation
    EXPECT_FALSE(particles->IsEmitterDataActive(emitter));
    b.SetFlag3(0);
    EXPECT_TRUE(particles->IsEmitterDataActive(emitter));
    b.displayMask = 255;
    b.Step();
    EXPECT_FALSE(particles->IsEmitterDataActive(emitter));
    b.SetFlag3(1);
    b.SetFlag3(0);  // showing an inactive block leaves its particle data off
    EXPECT_FALSE(particles->IsEmitterDataActive(emitter));
    b.Restart();  // a restart registers the data again, then applies the block's state
    EXPECT_TRUE(particles->HasEmitterData(emitter));
    EXPECT_FALSE(particles->IsEmitterDataActive(emitter));
    blocks.clear();
    EXPECT_FALSE(particles->HasEmitterData(emitter));
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

// An area side with nothing to load: the test hands the area its blocks.
struct NoPackIo : stage::IStageAreaIo {
    void OpenPack(const char*, const char*, bool) override {}
    bool PackLoaded() const override { return true; }
    int32_t PackResult() const override { return 1; }
    void CancelPack() override {}
    void DeletePack() override {}
    bool HasPack() const override { return false; }
    std::unique_ptr<stage::IStageBlock> CreateBlock(const stage::StageProfileEntry&, int32_t, int32_t) override {
        return nullptr;
    }
    bool MeshLoaderIdle() const override { return true; }
};

TEST_F(BlockFiles, AStageResetTakesTheParticleDataAnewWhetherOrNotItKeepsTheObjects) {
    CActionStage* stage = Stage();  // made before the manager, which would own it
    CActionManager manager;
    g_pActionManager = &manager;
    auto* particles = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(particles, nullptr);
    MountArea({{"fx/a.pib", "pib"}, {"fx/a.ioe", "ioe"}});
    auto profile = std::make_unique<stage::CFileStageProfile>();
    const std::string areaText = StageProfileWriter().Entry("ar12_base.txt").Text();
    profile->Parse(areaText.data(), areaText.size());
    stage::StageProfileEntry listEntry;
    listEntry.name = "AR12/ar12.txt";
    stage->streaming.AddArea(std::make_unique<stage::CStageArea>(&stage->streaming, "ST_HAZURO", listEntry,
                                                                 std::move(profile), std::make_unique<NoPackIo>(),
                                                                 "STID_X"));
    stage::CStageArea& area = *stage->streaming.areas.back();
    for (uint8_t keep : {0, 1}) {
        SCOPED_TRACE(int(keep));
        CStageData& b = Block(StageProfileWriter().Tag("PTCIOE").Entry("fx/a.ioe").Tag("PTCPIB").Entry("fx/a.pib").Text(),
                              stage);
        SetUpBlock(b);
        area.blocks.clear();
        area.blocks.push_back(std::move(blocks.back()));
        blocks.pop_back();
        const void* emitter = b.Loader(stage::kKindPtcIoe, 0)->buffer;
        ASSERT_NE(emitter, nullptr);
        const int32_t added = particles->m_sourcesAdded;
        stage->suppressDataRelink = keep;
        stage->ResetAreas();
        EXPECT_EQ(particles->m_sourcesAdded, added + 1);  // the block's sources went in again
        EXPECT_TRUE(particles->HasEmitterData(emitter));
    }
    area.blocks.clear();  // the blocks give their particle data back before the manager goes
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

// Two blocks give region 3 a look, the first a bare body, the second one with a header; the later holds the
// slot when the stage is reset, and every block registers its look again, the first while the slot points at
// the other. Each block's memory is converted once: after the reset both still read as written and the
// later block holds the slot again.
TEST_F(BlockFiles, AStageResetRegistersEveryColourCorrectionAgainWithoutConvertingItTwice) {
    CActionStage* stage = Stage();
    CreateScreenEffectManager();
    CScreenEffectManager* screen = GetScreenEffectManager();
    ASSERT_NE(screen, nullptr);
    struct Look {
        const char* path;
        uint32_t version;
        float scAmount;
        float glowSigma;
        uint32_t bodyAt;
    } const looks[2] = {{"a/0003.ccr", 0, 0.25f, 3.0f, 0}, {"b/0003.ccr", 2, 0.75f, 9.0f, 16}};
    std::vector<zelk_test::ParMember> members;
    for (const Look& l : looks) {
        zelk_test::CcrBlock b;
        b.params.scAmount = l.scAmount;
        b.params.glowSigma = l.glowSigma;
        const std::vector<uint8_t> bytes = zelk_test::WriteCcrBlock(b, l.version);
        members.push_back({l.path, std::string(bytes.begin(), bytes.end())});
    }
    MountArea(members);
    auto profile = std::make_unique<stage::CFileStageProfile>();
    const std::string areaText = StageProfileWriter().Entry("ar12_base.txt").Text();
    profile->Parse(areaText.data(), areaText.size());
    stage::StageProfileEntry listEntry;
    listEntry.name = "AR12/ar12.txt";
    stage->streaming.AddArea(std::make_unique<stage::CStageArea>(&stage->streaming, "ST_HAZURO", listEntry,
                                                                 std::move(profile), std::make_unique<NoPackIo>(),
                                                                 "STID_X"));
    stage::CStageArea& area = *stage->streaming.areas.back();
    const uint8_t* bodies[2] = {};
    for (int i = 0; i < 2; ++i) {
        CStageData& b = Block(StageProfileWriter().Tag("CCRFIN").Entry(looks[i].path).Text(), stage);
        SetUpBlock(b);
        ASSERT_NE(b.Loader(stage::kKindCcrFin, 0), nullptr);
        bodies[i] = static_cast<const uint8_t*>(b.Loader(stage::kKindCcrFin, 0)->buffer) + looks[i].bodyAt;
        area.blocks.push_back(std::move(blocks.back()));
        blocks.pop_back();
    }
    CScreenEffectColorCorrect* cc = screen->ColorCorrect();
    ASSERT_NE(cc, nullptr);
    ASSERT_EQ(cc->regions[3], bodies[1]) << "the later block took the slot";
    stage->ResetAreas();
    EXPECT_EQ(cc->regions[3], bodies[1]) << "registered last again";
    ColorCorrectParams shown;
    ASSERT_TRUE(cc->RegionRecord(3, shown, CScreenEffectColorCorrect::kRegionFlags));
    EXPECT_FLOAT_EQ(shown.scAmount, looks[1].scAmount);
    // Each block's memory holds its look in the machine's order, as a region pointer reads it.
    for (int i = 0; i < 2; ++i) {
        float scAmount = 0.0f, glowSigma = 0.0f;
        std::memcpy(&scAmount, bodies[i] + offsetof(ColorCorrectParams, scAmount) - 4, 4);
        std::memcpy(&glowSigma, bodies[i] + offsetof(ColorCorrectParams, glowSigma) - 4, 4);
        EXPECT_FLOAT_EQ(scAmount, looks[i].scAmount) << looks[i].path;
        EXPECT_FLOAT_EQ(glowSigma, looks[i].glowSigma) << looks[i].path;
    }
    area.blocks.clear();
    DestroyScreenEffectManager();
}

// An area streams out mid-stage while its block gives region 12 (the coverage look) its colour correction,
// whichever list the weather picks: the stage's frame releases the block, the region goes with the file it
// pointed into, and the screen effects' late update that follows reads no freed memory. Region 0, held by a
// block that stays, is kept.
TEST_F(BlockFiles, AnAreaStreamingOutMidStageTakesItsColourCorrectionRegionsWithIt) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->m_stageId = 0;
    CreateScreenEffectManager();
    const uint32_t savedMission = MissionAttributeStandIn;
    CScreenEffectManager* screen = GetScreenEffectManager();
    ASSERT_NE(screen, nullptr);
    zelk_test::CcrBlock covered;
    covered.params.scAmount = 0.5f;
    covered.params.coverageThreshold = 40.0f;
    const std::vector<uint8_t> coveredBytes = zelk_test::WriteCcrBlock(covered, 2);
    const std::vector<uint8_t> baseBytes = zelk_test::WriteCcrBlock(zelk_test::CcrBlock{}, 2);
    const std::string coveredFile(coveredBytes.begin(), coveredBytes.end());
    MountArea({{"base/0000.ccr", std::string(baseBytes.begin(), baseBytes.end())},
               {"fin/0012.ccr", coveredFile},
               {"rai/0012.ccr", coveredFile},
               {"wet/0012.ccr", coveredFile}});
    SetUpBlock(Block(StageProfileWriter().Tag("CCRFIN").Entry("base/0000.ccr").Text(), stage));  // stays
    CScreenEffectColorCorrect* cc = screen->ColorCorrect();
    ASSERT_NE(cc, nullptr);
    const uint8_t* kept = cc->regions[0];
    ASSERT_NE(kept, nullptr);

    auto profile = std::make_unique<stage::CFileStageProfile>();
    const std::string areaText = StageProfileWriter().Entry("ar12_base.txt").Text();
    profile->Parse(areaText.data(), areaText.size());
    stage::StageProfileEntry listEntry;
    listEntry.name = "AR12/ar12.txt";
    stage->streaming.AddArea(std::make_unique<stage::CStageArea>(&stage->streaming, "ST_HAZURO", listEntry,
                                                                 std::move(profile), std::make_unique<NoPackIo>(),
                                                                 "STID_X"));
    stage::CStageArea& area = *stage->streaming.areas.back();
    struct Case {
        int32_t weather;
        const char* tag;
        const char* file;
    };
    const Case cases[] = {{0, "CCRFIN", "fin/0012.ccr"}, {1, "CCRRAI", "rai/0012.ccr"}, {2, "CCRWET", "wet/0012.ccr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        stage->weather = c.weather;
        CStageData& b = Block(StageProfileWriter().Tag(c.tag).Entry(c.file).Text(), stage);
        SetUpBlock(b);
        ASSERT_NE(b.Loader(stage::ColorCorrectionKindOfWeather(c.weather), 0), nullptr);
        const auto* body = static_cast<const uint8_t*>(b.Loader(stage::ColorCorrectionKindOfWeather(c.weather), 0)->buffer) + 16;
        ASSERT_EQ(cc->regions[12], body);
        area.blocks.clear();
        area.blocks.push_back(std::move(blocks.back()));
        blocks.pop_back();
        area.active = 1;
        area.state = 5;  // loaded, and no longer wanted once the stage's frame looks
        stage->Update();
        ASSERT_EQ(area.state, 0) << "the area streamed out";
        EXPECT_EQ(area.blocks[0], nullptr);
        EXPECT_EQ(cc->regions[12], nullptr) << "no region points into the freed file";
        EXPECT_EQ(cc->regions[0], kept);
        // A loaded stage outside an event mission: the coverage look is read each late update.
        stage->stageStateFlags |= CActionStage::kStageLoaded;
        screen->haveStageColorCorrect = 1;
        MissionAttributeStandIn = 0;
        screen->LateUpdate();
        MissionAttributeStandIn = savedMission;
        EXPECT_EQ(cc->IsCoverageActive(), 0);
    }
    blocks.clear();
    DestroyScreenEffectManager();
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

TEST_F(BlockFiles, RangesAndRainGoToTheStageAtSetUpFollowTheBlockAndAreForgottenAtRelease) {
    zelk_test::RangeFileSpec cover;
    cover.id = 4;
    cover.items = {{stage::kRangeKindRainCover, 0}};
    zelk_test::RainStreakSpec streaks;
    streaks.records.resize(1);
    streaks.entries.push_back({1, 2, 3, 4});
    MountArea({{"r.isr", zelk_test::RangeFile(cover)},
               {"rain.bin", zelk_test::RainStreakFile(streaks)},
               {"rain.map", zelk_test::RainMapFile(8, 8, {{1, 1}})}});
    CActionStage* stage = Stage();
    CStageData& b = Block(StageProfileWriter()
                              .Tag("ISRDAT").Entry("r.isr")
                              .Tag("STRAIN").Entry("rain.bin").Entry("second.bin")
                              .Tag("STRMAP").Entry("rain.map")
                              .Text(),
                          stage);
    SetUpBlock(b);
    auto* rainFile = dynamic_cast<stage::CFileStageRain*>(b.Loader(stage::kKindStRain, 0));
    auto* rainMap = dynamic_cast<stage::CFileStageRainMap*>(b.Loader(stage::kKindStRMap, 0));
    ASSERT_NE(rainFile, nullptr);
    ASSERT_NE(rainMap, nullptr);
    ASSERT_NE(dynamic_cast<stage::CFileStageRange*>(b.Loader(stage::kKindIsrDat, 0)), nullptr);
    // The range file's range is the stage's; the first rain file and the map are the rain area's.
    ASSERT_EQ(stage->rangeChecks->GetRangeCount(), 1u);
    EXPECT_EQ(stage->rangeChecks->GetRange(0)->id, 4);
    EXPECT_EQ(stage->rain->rainFile, rainFile);
    EXPECT_EQ(stage->rain->rainMap, rainMap);
    // The streaks follow the block's activity.
    EXPECT_EQ(rainFile->streakSwitch, 1);
    b.displayMask = 255;
    b.Step();
    EXPECT_EQ(rainFile->streakSwitch, 0);
    b.displayMask = 15;
    b.Step();
    EXPECT_EQ(rainFile->streakSwitch, 1);
    stage->rain->StartArea(0);
    EXPECT_EQ(stage->rain->streaksStarted, 1);
    EXPECT_EQ(stage->rain->coverBoxCount, 1u);  // the range's cover item
    // Releasing the block takes its files out of the rain area, and the streaks they started with them.
    blocks.clear();
    EXPECT_EQ(stage->rain->rainFile, nullptr);
    EXPECT_EQ(stage->rain->rainMap, nullptr);
    EXPECT_EQ(stage->rain->streaksStarted, 0);
    // The block's ranges went with it.
    EXPECT_EQ(stage->rangeChecks->GetRangeCount(), 0u);
}

// An area that streams out takes its ranges with it: one that comes back holds them once, and a range of an
// area that is gone binds nothing; the ranges of the areas that stay are kept.
TEST_F(BlockFiles, AnAreaThatStreamsInAgainHasItsRangesOnceAndAGoneAreasRangesNoLongerBind) {
    zelk_test::RangeFileSpec cover;  // around the origin, where the camera's look-at point rests without a camera
    cover.id = 4;
    cover.extents = {5, 5, 5, 0};
    cover.items = {{17, 1}, {stage::kRangeKindMesh, 2}, {stage::kRangeKindSpawnFlag, 3}};
    zelk_test::RangeFileSpec far;
    far.id = 9;
    far.centre = {100, 0, 0, 1};
    MountArea({{"r.isr", zelk_test::RangeFile(cover)}, {"far.isr", zelk_test::RangeFile(far)}});
    CActionStage* stage = Stage();
    stage::CStageRangeCheckMan& ranges = *stage->rangeChecks;
    static int leaves;
    leaves = 0;
    const std::string coverProfile = StageProfileWriter().Tag("ISRDAT").Entry("r.isr").Text();
    SetUpBlock(Block(StageProfileWriter().Tag("ISRDAT").Entry("far.isr").Text(), stage));  // an area that stays

    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        SetUpBlock(Block(coverProfile, stage));
        ranges.leave[17] = [](const stage::SStageRangeItem*, int32_t, int32_t) { ++leaves; };
        ASSERT_EQ(ranges.GetRangeCount(), 2u);
        EXPECT_EQ(ranges.GetMeshRangeItemCount(), 1u);
        EXPECT_EQ(ranges.GetSpawnRangeCount(), 1u);
        ASSERT_NE(ranges.FindRangeById(4), nullptr);
        ranges.Update();
        const stage::SStageRangeItem* bound = ranges.FindEntryByKind(17);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->rangeId, 4u);

        blocks.pop_back();  // the area streams out
        EXPECT_EQ(leaves, visit + 1) << "the camera leaves the cover that went";
        ASSERT_EQ(ranges.GetRangeCount(), 1u);
        EXPECT_EQ(ranges.GetRange(0)->id, 9);
        EXPECT_EQ(ranges.FindRangeById(4), nullptr);
        EXPECT_EQ(ranges.FindEntryByKind(17), nullptr);
        EXPECT_EQ(ranges.GetMeshRangeItemCount(), 0u);
        EXPECT_EQ(ranges.GetSpawnRangeCount(), 0u);
        ranges.Update();
        EXPECT_EQ(ranges.FindEntryByKind(17), nullptr);
        const float origin[4] = {0, 0, 0, 1};
        ranges.QueryAt(origin);
        EXPECT_EQ(ranges.GetQueryResult(17, nullptr), 0);
        EXPECT_EQ(leaves, visit + 1);
    }
}

// Leaving the stage, by its unload or by its destruction, drops the range bindings without leave operations,
// even those of the ranges its streamed areas' blocks brought.
TEST_F(BlockFiles, LeavingTheStageDropsItsRangeBindingsWithoutLeaving) {
    zelk_test::RangeFileSpec cover;  // around the origin, where the camera's look-at point rests without a camera
    cover.id = 4;
    cover.extents = {5, 5, 5, 0};
    cover.items = {{17, 1}};
    MountArea({{"r.isr", zelk_test::RangeFile(cover)}});
    static int leaves;
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "unloaded");
        leaves = 0;
        CActionStage* stage = Stage();
        auto profile = std::make_unique<stage::CFileStageProfile>();
        const std::string areaText = StageProfileWriter().Entry("ar12_base.txt").Text();
        profile->Parse(areaText.data(), areaText.size());
        stage::StageProfileEntry listEntry;
        listEntry.name = "AR12/ar12.txt";
        stage->streaming.AddArea(std::make_unique<stage::CStageArea>(&stage->streaming, "ST_HAZURO", listEntry,
                                                                     std::move(profile), std::make_unique<NoPackIo>(),
                                                                     "STID_X"));
        SetUpBlock(Block(StageProfileWriter().Tag("ISRDAT").Entry("r.isr").Text(), stage));
        stage->streaming.areas.back()->blocks.push_back(std::move(blocks.back()));
        blocks.pop_back();
        stage::CStageRangeCheckMan& ranges = *stage->rangeChecks;
        ranges.leave[17] = [](const stage::SStageRangeItem*, int32_t, int32_t) { ++leaves; };
        ranges.Update();
        ASSERT_NE(ranges.FindEntryByKind(17), nullptr);
        if (destroy) {
            stageAction.reset();
        } else {
            stage->Unload();
            EXPECT_EQ(ranges.GetRangeCount(), 0u);
            EXPECT_EQ(ranges.FindEntryByKind(17), nullptr);
            stageAction.reset();
        }
        EXPECT_EQ(leaves, 0);
    }
}

// A player watcher that has lost its fighter calls nothing when the area of its range streams out; it only
// loses the binding. The camera's watcher, in the same range, still leaves it.
TEST_F(BlockFiles, AWatcherWithoutItsEntityCallsNothingWhenItsRangeStreamsOut) {
    zelk_test::RangeFileSpec camera;
    camera.id = 4;
    camera.extents = {5, 5, 5, 0};
    camera.items = {{0, 1}, {17, 2}};
    MountArea({{"r.isr", zelk_test::RangeFile(camera)}});
    CActionStage* stage = Stage();
    stage::CStageRangeCheckMan& ranges = *stage->rangeChecks;
    SetUpBlock(Block(StageProfileWriter().Tag("ISRDAT").Entry("r.isr").Text(), stage));
    static int playerLeaves, cameraLeaves;
    playerLeaves = cameraLeaves = 0;
    ranges.enter[0] = [](const stage::SStageRangeItem*, int32_t) {};
    ranges.leave[0] = [](const stage::SStageRangeItem*, int32_t, int32_t) { ++playerLeaves; };
    ranges.leave[17] = [](const stage::SStageRangeItem*, int32_t, int32_t) { ++cameraLeaves; };
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    ranges.Update();
    ASSERT_NE(ranges.PlayerWatcher().bindings[0], nullptr);
    slots.Reset();  // the player goes: its watcher keeps its binding
    ranges.Update();
    ASSERT_NE(ranges.PlayerWatcher().bindings[0], nullptr);
    blocks.pop_back();  // the area streams out
    EXPECT_EQ(ranges.PlayerWatcher().bindings[0], nullptr);
    EXPECT_EQ(playerLeaves, 0);
    EXPECT_EQ(cameraLeaves, 1);
}

TEST_F(BlockFiles, SwingTreesGetAManagerBeforeTheBlockIsReadyAndRunWithIt) {
    zelk_test::SwingTreeSpec spec;
    spec.trees.resize(2);
    MountArea({{"trees.swt", zelk_test::SwingTreeFile(spec, true)}});
    CActionStage* stage = Stage();
    CStageData& plain = Block(StageProfileWriter().Tag("CONFIG").Entry("a.bin").Text(), stage);
    ASSERT_TRUE(StepToReady(plain));
    EXPECT_EQ(plain.SwingTrees(), nullptr);  // no "SWTREE" line: states 3 and 4 pass at once

    CStageData& b = Block(StageProfileWriter().Tag("SWTREE").Entry("trees.swt").Entry("missing.swt").Text(), stage);
    ASSERT_TRUE(StepToReady(b));
    stage::CSwingTreeManager* trees = b.SwingTrees();
    ASSERT_NE(trees, nullptr);
    // Only the loaded file makes a group; the block got ready once it ran.
    ASSERT_NE(trees->FirstGroup(), nullptr);
    EXPECT_EQ(trees->FirstGroup()->next, nullptr);
    EXPECT_EQ(trees->IsAllReady(), 1);
    EXPECT_EQ(trees->FirstGroup()->enabled, 0);
    stage::CSwingTreeGroup* group = trees->FirstGroup();
    ASSERT_GT(group->instanceCount, 0u);
    const uint32_t still = group->instances[0].oscillators[0].phase;
    b.state = stage::kDataSetUp;
    b.Step();
    EXPECT_EQ(group->enabled, 1);  // enabled by the set-up
    // The set-up step goes on into the running step: the enabled trees sway at once.
    EXPECT_EQ(b.state, stage::kDataRunning);
    EXPECT_NE(group->instances[0].oscillators[0].phase, still);
}

TEST_F(BlockFiles, TreeGroupsAllocateFromTheHeapTopWhateverFlagTheLoadingStepRunsUnder) {
    zelk_test::SwingTreeSpec spec;
    spec.trees.resize(1);
    MountArea({{"trees.swt", zelk_test::SwingTreeFile(spec, true)}});
    CActionStage* stage = Stage();
    for (const int callerFlag : {0, 1}) {
        CStageData& b = Block(StageProfileWriter().Tag("SWTREE").Entry("trees.swt").Text(), stage);
        vqd::bool_stack_push(callerFlag);
        const vqd::bool_stack before = vqd::g_bool_stack;
        const bool ready = StepToReady(b);
        EXPECT_EQ(vqd::g_bool_stack.bits, before.bits) << callerFlag;
        EXPECT_EQ(vqd::g_bool_stack.depth, before.depth) << callerFlag;
        vqd::bool_stack_pop();
        ASSERT_TRUE(ready) << callerFlag;
        ASSERT_NE(b.SwingTrees(), nullptr);
        ASSERT_NE(b.SwingTrees()->FirstGroup(), nullptr);
        EXPECT_EQ(b.SwingTrees()->FirstGroup()->allocFlag, 1) << callerFlag;
    }
}

TEST_F(BlockFiles, ACancelledBlockLetsItsTreeGroupsGoBeforeItSettles) {
    zelk_test::SwingTreeSpec spec;
    spec.trees.resize(1);
    MountArea({{"trees.swt", zelk_test::SwingTreeFile(spec, false)}});
    CStageData& b = Block(StageProfileWriter().Tag("SWTREE").Entry("trees.swt").Text(), Stage());
    ASSERT_TRUE(StepToReady(b));
    ASSERT_NE(b.SwingTrees(), nullptr);
    EXPECT_FALSE(b.IsSettled());  // ready, not running: its groups still hold their trees
    b.CancelLoad();
    EXPECT_TRUE(StepToIdle(b));
    EXPECT_EQ(b.SwingTrees()->IsAllReleased(), 1);
}

namespace {
namespace blocks_load {
std::vector<std::pair<CFileKelthColi*, int32_t>> g_walkedCollision;
void RecordCollisionFile(CFileKelthColi* file, int32_t block, void*) { g_walkedCollision.push_back({file, block}); }
}  // namespace blocks_load
}  // namespace

TEST_F(BlockFiles, CollisionFilesRegisterOffFollowTheBlockAndGiveTheStageItsGroundSet) {
    ct::reset_world(0);
    CActionManager manager;
    g_pActionManager = &manager;
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->m_stageId = 0;
    const std::vector<uint8_t> floor = zelk_test::write_kctd(
        zelk_test::kctd_single_leaf({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{0, 1, 2}}, {}));
    const std::string floorBytes(floor.begin(), floor.end());
    MountArea({{"ground.sct", floorBytes}, {"fx.sct", floorBytes}, {"bad.sct", "not a collision set"}});
    CStageData& b = Block(StageProfileWriter()
                              .Tag("STCOLI").Entry("bad.sct").Entry("ground.sct")
                              .Tag("EFCOLI").Entry("fx.sct")
                              .Text(),
                          stage);
    SetUpBlock(b);
    auto* bad = dynamic_cast<CFileKelthColi*>(b.Loader(stage::kKindStColi, 0));
    auto* ground = dynamic_cast<CFileKelthColi*>(b.Loader(stage::kKindStColi, 1));
    auto* effect = dynamic_cast<CFileKelthColi*>(b.Loader(stage::kKindEfColi, 0));
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(effect, nullptr);
    // Refused data registers nothing and is skipped; the others are sets, the stage's switched on with the
    // active block, the effect collision left off.
    EXPECT_EQ(bad->collisionSet, ct::kInvalidHandle);
    ASSERT_NE(ground->collisionSet, ct::kInvalidHandle);
    ASSERT_NE(effect->collisionSet, ct::kInvalidHandle);
    EXPECT_EQ(ground->active, 1);
    EXPECT_EQ(effect->active, 0);
    // The first block's first sets become the stage's; the first stage line failed, so it has none of it.
    EXPECT_EQ(stage->m_collisionHandle, -1);
    EXPECT_EQ(stage->m_effectCollisionHandle, int32_t(effect->collisionSet));
    b.displayMask = 255;
    b.Step();
    EXPECT_EQ(ground->active, 0);
    b.displayMask = 15;
    b.Step();
    EXPECT_EQ(ground->active, 1);

    // The player area's walk visits its blocks' stage collision loaders in order.
    stage::StageProfileEntry entry;
    entry.name = "ar12.txt";
    auto area = std::make_unique<stage::CStageArea>(nullptr, "ST_HAZURO", entry, nullptr, nullptr, "STID_X");
    area->blocks.push_back(std::move(blocks.back()));
    blocks.pop_back();
    stage->streaming.currentArea = area.get();
    g_walkedCollision.clear();
    ASSERT_NE(g_PlayerAreaCollisionFileWalk, nullptr);
    g_PlayerAreaCollisionFileWalk(&RecordCollisionFile, nullptr);
    EXPECT_EQ(g_walkedCollision, (std::vector<std::pair<CFileKelthColi*, int32_t>>{{bad, 0}, {ground, 0}}));
    // Releasing the block removes its sets and the stage's hold on them.
    const uint32_t groundSet = ground->collisionSet;
    ASSERT_NE(ct::set_of_handle(groundSet), nullptr);
    stage->streaming.currentArea = nullptr;
    area.reset();
    EXPECT_EQ(stage->m_effectCollisionHandle, -1);
    EXPECT_EQ(ct::set_of_handle(groundSet), nullptr);
    manager.DestroyAll();
    g_pActionManager = nullptr;
    EXPECT_EQ(g_PlayerAreaCollisionFileWalk, nullptr);
    ct::reset_world(0);
}

TEST_F(BlockFiles, ParticleAndKeptTexturesGetTextureLoadersOfTheirKinds) {
    CStageData& b = Block(StageProfileWriter().Tag("PTCDDS").Entry("p.dds").Tag("ALWDDS").Entry("a.dds").Text());
    b.Step();  // creates the loaders
    struct Row {
        uint32_t kind;
        uint32_t textureFlags;
    } rows[] = {{stage::kKindPtcDds, 3}, {stage::kKindAlwDds, 1}};
    for (const Row& r : rows) {
        auto* texture = dynamic_cast<CFileTexture*>(b.Loader(r.kind, 0));
        ASSERT_NE(texture, nullptr) << r.kind;
        EXPECT_EQ(texture->textureFlags, r.textureFlags);
        EXPECT_TRUE(texture->createOnLoad);
        EXPECT_EQ(texture->heapCategory, 12u);
    }
    // Missing files end failed without a texture; the block still gets ready.
    ASSERT_TRUE(StepToReady(b));
    EXPECT_EQ(static_cast<CFileTexture*>(b.Loader(stage::kKindPtcDds, 0))->texture, -1);
}

TEST(StageOcclusionFile, MalformedFilesAreRefusedWhole) {
    const zelk_test::OccluderQuad quad = {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}};
    struct Row {
        std::string bytes;
        bool ok;
        int32_t count;
    } rows[] = {
        {zelk_test::OcclusionFile({quad, quad}), true, 2},
        {zelk_test::OcclusionFile({}), true, 0},
        {zelk_test::OcclusionFile({quad}, 2), false, 0},              // the count runs past the end
        {zelk_test::OcclusionFile({quad}, 0x80000000u), false, 0},    // negative
        {zelk_test::OcclusionFile({quad}, -1, 1), false, 0},          // a record cut short
        {std::string(15, '\0'), false, 0},                             // shorter than the header
    };
    for (const Row& r : rows) {
        alignas(16) uint8_t data[16 + 2 * 256] = {};
        std::memcpy(data, r.bytes.data(), r.bytes.size());
        stage::CFileOcclusion file(nullptr, 2, 0, 0);
        EXPECT_EQ(file.Parse(data, r.bytes.size()), r.ok) << r.bytes.size();
        EXPECT_EQ(file.Count(), r.count);
    }
}

TEST_F(BlockFiles, OcclusionFilesInstallTheirOccludersAtSetUpAndTakeThemBackAtRelease) {
    OccluderSet::Create();
    ASSERT_NE(g_pOccluderSet, nullptr);
    const zelk_test::OccluderQuad a = {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}};
    const zelk_test::OccluderQuad b = {{{10, 0, 4}, {10, 0, 8}, {10, 6, 8}, {10, 6, 4}}};
    MountArea({{"o.occ", zelk_test::OcclusionFile({a, b})}});
    CStageData& block = Block(StageProfileWriter().Tag("OCCDAT").Entry("o.occ").Text());
    SetUpBlock(block);
    auto* file = dynamic_cast<stage::CFileOcclusion*>(block.Loader(stage::kKindOccDat, 0));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Count(), 2);
    EXPECT_EQ(g_pOccluderSet->occluders, file->Occluders());
    EXPECT_EQ(g_pOccluderSet->occluderCount, 2);
    EXPECT_EQ(g_pOccluderSet->enabled, 1);
    // Bounds from the corners: the second quad's centre (10, 3, 6), half extents (0, 3, 2).
    const Occluder* second = file->Occluders()[1];
    EXPECT_FLOAT_EQ(second->boundCentre[1], 3.0f);
    EXPECT_FLOAT_EQ(second->boundCentre[2], 6.0f);
    EXPECT_FLOAT_EQ(second->boundExtents[0], 0.0f);
    EXPECT_FLOAT_EQ(second->boundExtents[2], 2.0f);
    blocks.clear();
    EXPECT_EQ(g_pOccluderSet->enabled, 0);
    OccluderSet::Destroy();
}
