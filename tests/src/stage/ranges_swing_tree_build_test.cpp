// Tree models of a swing-tree group read from disk and built by the game's shared model builder (no
// stand-in loader): the model files stay until the builder has finished with them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/system/file_access.h"
#include "engine/system/par_archive.h"
#include "platform/gpu/control.h"
#include "src/action/action_manager.h"
#include "src/async_mesh_loader.h"
#include "src/file/file_mesh.h"
#include "src/mesh.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_swing_tree.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/swing_tree_writer.h"

namespace {
namespace swing_tree_build {

// Passes reads through, except the first read of the pack file at or after the given offset, which waits
// in the reader thread until released.
class HoldPackRead : public zelk_test::RecordingAccess {
public:
    HoldPackRead(std::string pack, uint64_t from) : pack_(std::move(pack)), from_(from) {}
    bool open_read(const char* path, uint32_t file) override {
        if (pack_ == path) packFile_ = file;
        return RecordingAccess::open_read(path, file);
    }
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (file == packFile_ && offset >= from_ && !done_) {
                done_ = true;
                holding_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !holding_; });
            }
        }
        return RecordingAccess::read_at(file, buffer, count, offset);
    }
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return holding_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }

private:
    std::string pack_;
    uint64_t from_;
    uint32_t packFile_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool done_ = false;
};

// A 32-bit RGBA DDS image of 4 x 4 texels.
std::string TreeDds() {
    std::string d = "DDS ";
    auto u32 = [&](uint32_t v) { d.append(reinterpret_cast<const char*>(&v), 4); };
    for (uint32_t w : {124u, 0x1007u, 4u, 4u, 0u, 0u, 1u}) u32(w);
    d.append(44, '\0');
    for (uint32_t w : {32u, 0x41u, 0u, 32u, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, 0x1000u, 0u}) u32(w);
    d.append(12, '\0');
    for (int i = 0; i < 16; ++i) u32(0xFF204080u);
    return d;
}

class SwingTreeModelBuilds : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        AsyncMeshLoaderCreate();
        manager = new CActionManager();
        g_pActionManager = manager;
        stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        ASSERT_NE(stage, nullptr);
        stage::SwingTreeWorldReset();
        trees = std::make_unique<stage::CSwingTreeManager>(stage);
    }
    void TearDown() override {
        trees.reset();
        source.reset();
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        if (access != nullptr) access->Release();
        AsyncMeshLoaderDestroy();
        // A reader may still close a file through the held access: the saved one goes back first.
        if (access != nullptr) vqd::file_access_set(savedAccess);
        vqd::gs_shutdown();
        plat::gpu::control().reset();
        Loaders::TearDown();
    }
    // A pack on disk (read member by member) with a swing-tree file of one tree of model 0, that model
    // and its texture, whose read waits until released; the loaded swing-tree file.
    stage::CFileSwingTree* WriteTrees() {
        zelk_test::SwingTreeSpec spec;
        spec.modelCount = 1;
        spec.trees = {{{1, 0, 2}, 0, 0, {0, 0, 0, 1}}};
        zelk_test::gmd_spec model;
        model.name = "trees_a000";
        model.textures = {"zbark"};
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(model);
        zelk_test::ParLayout layout;
        const std::string pack = dir.write("trees.par", zelk_test::write_par({{"trees_a.bin", zelk_test::SwingTreeFile(spec, false)},
                                                                              {"trees_a000.gmd", std::string(bytes.begin(), bytes.end())},
                                                                              {"ypad.bin", std::string(0x10000, '\0')},
                                                                              {"zbark.dds", TreeDds()}},
                                                                             {}, &layout));
        // A padding member, never read, keeps the texture's sectors apart from the other members' data.
        const size_t pad = size_t(zelk_test::par_file_index(layout, "ypad.bin"));
        const size_t bark = size_t(zelk_test::par_file_index(layout, "zbark.dds"));
        EXPECT_GT(layout.data_offsets[bark], layout.data_offsets[pad]);
        access = std::make_unique<HoldPackRead>(pack, layout.data_offsets[pad] + 1);
        savedAccess = vqd::file_access_set(access.get());
        const uint32_t mount = vqd::archive_load_sync(pack.c_str(), 0, nullptr, nullptr);
        EXPECT_NE(mount, 0u);
        mounted.push_back(mount);
        source = std::make_unique<stage::CFileSwingTree>((dir.path() + "/trees/trees_a.bin").c_str(), 4, 0, 0);
        Pump();
        EXPECT_EQ(source->result, 1);
        return source.get();
    }
    // One frame as the stage data runs it: the file manager, the tree manager, the builder's own step.
    void Frame() {
        files->WaitAll();
        files->Update();
        trees->Update();
        AsyncMeshLoader()->Update();
    }

    vqd::gs_config config{};
    CActionManager* manager = nullptr;
    CActionStage* stage = nullptr;
    std::unique_ptr<stage::CSwingTreeManager> trees;
    std::unique_ptr<stage::CFileSwingTree> source;
    std::unique_ptr<HoldPackRead> access;
    vqd::isl_file_access* savedAccess = nullptr;
};

}  // namespace swing_tree_build
}  // namespace

using namespace swing_tree_build;

TEST_F(SwingTreeModelBuilds, AModelHandedOutEarlyKeepsItsFileUntilTheBuilderHasFinished) {
    trees->AddGroup(WriteTrees());
    // The model exists while its texture is still being read: the group runs with it at once.
    ASSERT_TRUE(zelk_test::eventually([&] {
        Frame();
        return trees->FirstGroup()->state == stage::kSwingTreeRunning;
    }));
    stage::CSwingTreeGroup* group = trees->FirstGroup();
    ASSERT_EQ(group->loaders.size(), 1u);
    CFileMeshT<CMesh>& file = *group->loaders[0];
    ASSERT_EQ(file.buildState, kMeshBuildBackground);
    ASSERT_NE(group->models[0], nullptr);
    EXPECT_NE(file.buffer, nullptr);  // the builder still reads the model file
    ASSERT_TRUE(access->WaitHeld());
    access->Release();
    ASSERT_TRUE(zelk_test::eventually([&] {
        Frame();
        return file.buildState == kMeshBuildDone;
    }));
    EXPECT_EQ(file.buffer, nullptr);  // gone once the build is complete
    EXPECT_EQ(group->models[0], file.GetMesh());
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
}
