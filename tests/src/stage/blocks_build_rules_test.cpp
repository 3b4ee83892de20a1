// The shared-builder rules of the stage's queued mesh files: a build the builder refuses fails the file
// without touching another request's status, and the file image stays until the builder has finished the
// request it handed a model out of early.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/system/file_access.h"
#include "platform/gpu/control.h"
#include "src/async_mesh_loader.h"
#include "src/mesh.h"
#include "src/stage/stage_mesh_load.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/temp_dir.h"

namespace {
namespace blocks_build_rules {

// A client with its own model image (and texture names), under the stage's rules.
class StageClient : public CAsyncMeshClient {
public:
    StageClient(const std::string& name, std::vector<std::string> textures, std::string folder)
        : folderText(std::move(folder)) {
        zelk_test::gmd_spec s;
        s.name = name;
        s.textures = std::move(textures);
        file = zelk_test::gmd_build(s);
        image = file.data();
        imageSize = file.size();
        textureFolder = folderText.c_str();
        stage::UseStageBuildRules(*this);
    }
    ~StageClient() override {
        CancelMeshLoad();
        delete mesh;
    }
    bool CreateMeshOn(int32_t handle) override {
        mesh = new CMesh(handle);
        return mesh->model != nullptr;
    }
    void FreeFileImage() override { ++freed; }
    void OnMeshReady() override { ++ready; }
    bool Settled() const { return meshLoadState == kMeshLoadDone || meshLoadState == kMeshLoadFailed; }

    std::vector<uint8_t> file;
    std::string folderText;
    CMesh* mesh = nullptr;
    int freed = 0;
    int ready = 0;
};

// Holds the first read of the file whose path ends in the given name.
class HoldRead : public zelk_test::RecordingAccess {
public:
    explicit HoldRead(std::string name) : name_(std::move(name)) {}
    bool open_read(const char* path, uint32_t file) override {
        const std::string p(path);
        if (p.size() >= name_.size() && p.compare(p.size() - name_.size(), name_.size(), name_) == 0) hold(file);
        return RecordingAccess::open_read(path, file);
    }

private:
    std::string name_;
};

class StageBuildRules : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        ASSERT_EQ(vqd::handle_table_init(4096), 0u);
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(128, 0), 0u);
        vqd::gs_config c = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&c), 0);
        AsyncMeshLoaderCreate();
        folder = dir.path() + "/tex/";
    }
    void TearDown() override {
        AsyncMeshLoaderDestroy();
        // A reader may still close a file through the held access: the saved one goes back first and ours is
        // deleted once the reader threads have stopped.
        if (access != nullptr) vqd::file_access_set(savedAccess);
        vqd::file_system_stop();
        access.reset();
        vqd::gs_shutdown();
        vqd::handle_table_release();
        plat::gpu::control().reset();
    }
    HoldRead* Hold(const char* name) {
        access = std::make_unique<HoldRead>(name);
        savedAccess = vqd::file_access_set(access.get());
        return access.get();
    }
    static void Frame(const std::vector<StageClient*>& clients) {
        for (StageClient* c : clients)
            if (!c->Settled()) c->StepMeshLoad();
        AsyncMeshLoader()->Update();
    }
    static bool RunUntilSettled(const std::vector<StageClient*>& clients) {
        return zelk_test::eventually([&] {
            Frame(clients);
            for (StageClient* c : clients)
                if (!c->Settled()) return false;
            return true;
        });
    }
    // A 32-bit RGBA DDS image of 4 x 4 texels.
    static std::string Dds() {
        std::string d = "DDS ";
        auto u32 = [&](uint32_t v) { d.append(reinterpret_cast<const char*>(&v), 4); };
        for (uint32_t w : {124u, 0x1007u, 4u, 4u, 0u, 0u, 1u}) u32(w);
        d.append(44, '\0');
        for (uint32_t w : {32u, 0x41u, 0u, 32u, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, 0x1000u, 0u}) u32(w);
        d.append(12, '\0');
        for (int i = 0; i < 16; ++i) u32(0xFF204080u);
        return d;
    }

    zelk_test::TempDir dir;
    std::string folder;
    std::unique_ptr<HoldRead> access;
    vqd::isl_file_access* savedAccess = nullptr;
};

}  // namespace blocks_build_rules
}  // namespace

using namespace blocks_build_rules;

TEST_F(StageBuildRules, ARefusedBuildFailsTheFileAndFreesTheBuilderForTheNext) {
    StageClient refused("crate", {}, std::string(300, 'x'));  // a folder the engine builder refuses
    StageClient next("barrel", {}, folder);
    Frame({&refused});
    EXPECT_EQ(refused.meshLoadState, CAsyncMeshClient::kMeshLoadFailed);
    EXPECT_EQ(refused.mesh, nullptr);
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
    ASSERT_TRUE(RunUntilSettled({&next}));
    EXPECT_EQ(next.meshLoadState, CAsyncMeshClient::kMeshLoadDone);
    // The failed file stays failed; it never takes the finished request's model.
    Frame({&refused});
    EXPECT_EQ(refused.mesh, nullptr);
}

TEST_F(StageBuildRules, TheImageStaysUntilTheBuilderHasFinishedTheEarlyHandedOutModel) {
    dir.write("tex/skin.dds", Dds());
    HoldRead* held = Hold("skin.dds");
    StageClient a("body", {"skin"}, folder);
    ASSERT_TRUE(zelk_test::eventually([&] {
        Frame({&a});
        return a.meshLoadState == CAsyncMeshClient::kMeshLoadBackground;
    }));
    ASSERT_NE(a.mesh, nullptr);  // made while the texture is still held
    EXPECT_EQ(a.freed, 0);       // the builder may still read the image
    ASSERT_TRUE(held->wait_held());
    held->release();
    ASSERT_TRUE(RunUntilSettled({&a}));
    EXPECT_EQ(a.meshLoadState, CAsyncMeshClient::kMeshLoadDone);
    EXPECT_EQ(a.freed, 1);
    EXPECT_EQ(a.ready, 1);
}
