#include "src/async_mesh_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/model/mesh_loader.h"
#include "engine/model/model_instance.h"
#include "engine/system/file_access.h"
#include "platform/gpu/control.h"
#include "src/mesh.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/temp_dir.h"

namespace {
namespace async_mesh_test {

// A mesh-file loader that follows the protocol with a file image it owns.
class Client : public CAsyncMeshClient {
public:
    Client(const std::string& name, std::vector<std::string> textures, std::string folder) : folderText(std::move(folder)) {
        zelk_test::gmd_spec s;
        s.name = name;
        s.textures = std::move(textures);
        file = zelk_test::gmd_build(s);
        image = file.data();
        imageSize = file.size();
        textureFolder = folderText.c_str();
    }
    ~Client() override {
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
    std::string ModelName() const {
        return mesh != nullptr && mesh->model != nullptr ? std::string(reinterpret_cast<const char*>(mesh->model->name.bytes + 2)) : "";
    }

    std::vector<uint8_t> file;
    std::string folderText;
    CMesh* mesh = nullptr;
    int freed = 0;
    int ready = 0;
};

// Holds the first read of the file whose path ends in the given name.
class HoldTexture : public zelk_test::RecordingAccess {
public:
    explicit HoldTexture(std::string name) : name_(std::move(name)) {}
    bool open_read(const char* path, uint32_t file) override {
        const std::string p(path);
        if (p.size() >= name_.size() && p.compare(p.size() - name_.size(), name_.size(), name_) == 0) hold(file);
        return RecordingAccess::open_read(path, file);
    }

private:
    std::string name_;
};

// Lets the held read go when a test ends, also when an assertion ends it early: a client's cancel waits for the
// read in flight, which would otherwise never end. Declared after the clients, so that it goes first.
struct ReleaseHeldOnExit {
    HoldTexture* held;
    ~ReleaseHeldOnExit() { held->release(); }
};

// A start hook that counts the starts and waits out the request, as a run that must replay does.
int g_startsWaited = 0;
void WaitOutRequest() {
    ++g_startsWaited;
    const vqd::mesh_loader* l = AsyncMeshLoader()->loader;
    zelk_test::eventually([l] {
        const int32_t r = l->process_result.load();
        return !(r >= 0 && (r & 0xFFFF) == vqd::kMeshLoaderBusy);
    });
}

class AsyncMeshLoaderTest : public ::testing::Test {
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
        ASSERT_NE(AsyncMeshLoader(), nullptr);
        ASSERT_NE(AsyncMeshLoader()->loader, nullptr);
        folder = dir.path() + "/tex/";
    }
    void TearDown() override {
        AsyncMeshLoaderDestroy();
        mesh_fixture::ProcessRenderReleases();
        // A cancelled texture read finishes its buffer's teardown on a reader thread, through the graphics
        // allocator: the reader threads stop before the graphics layer. The file system owns the installed
        // access and a reader may still close a file through a held one, so the saved access goes back first
        // and ours is deleted after the threads have stopped.
        if (access != nullptr) vqd::file_access_set(savedAccess);
        vqd::file_system_stop();
        access.reset();
        vqd::gs_shutdown();
        vqd::handle_table_release();
        plat::gpu::control().reset();
    }
    // Reads go through an access that holds the first read of the named file.
    HoldTexture* Hold(const char* name) {
        access = std::make_unique<HoldTexture>(name);
        savedAccess = vqd::file_access_set(access.get());
        return access.get();
    }
    // One frame: every unsettled client steps in order, then the loader's update.
    static void Frame(const std::vector<Client*>& clients) {
        for (Client* c : clients)
            if (!c->Settled()) c->StepMeshLoad();
        AsyncMeshLoader()->Update();
    }
    static bool RunUntilSettled(const std::vector<Client*>& clients) {
        return zelk_test::eventually([&] {
            Frame(clients);
            for (Client* c : clients)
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
    std::unique_ptr<HoldTexture> access;
    vqd::isl_file_access* savedAccess = nullptr;
};

TEST_F(AsyncMeshLoaderTest, ClientsReadyInTheSameFrameTakeTurns) {
    Client a("crate", {}, folder), b("barrel", {}, folder);
    Frame({&a, &b});
    EXPECT_EQ(AsyncMeshLoader()->current == &a || a.Settled(), true);
    // The loader was taken; only a build that finished within a's first step (it polls at once) frees it
    // for b in the same frame.
    if (!a.Settled()) {
        EXPECT_EQ(b.meshLoadState, CAsyncMeshClient::kMeshLoadWaiting);
    }
    ASSERT_TRUE(RunUntilSettled({&a, &b}));
    EXPECT_EQ(a.meshLoadState, CAsyncMeshClient::kMeshLoadDone);
    EXPECT_EQ(b.meshLoadState, CAsyncMeshClient::kMeshLoadDone);
    EXPECT_EQ(a.ModelName(), "crate");
    EXPECT_EQ(b.ModelName(), "barrel");
    EXPECT_EQ(a.ready, 1);
    EXPECT_EQ(b.ready, 1);
    EXPECT_EQ(a.freed, 1);
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
}

TEST_F(AsyncMeshLoaderTest, AStartHookThatWaitsOutTheRequestLetsTheFirstPollFinishEveryClientInItsOwnStep) {
    g_startsWaited = 0;
    g_pMeshRequestStarted = &WaitOutRequest;
    Client a("crate", {}, folder), b("barrel", {}, folder);
    Frame({&a, &b});
    g_pMeshRequestStarted = nullptr;
    EXPECT_EQ(g_startsWaited, 2);
    EXPECT_EQ(a.meshLoadState, CAsyncMeshClient::kMeshLoadDone);
    EXPECT_EQ(b.meshLoadState, CAsyncMeshClient::kMeshLoadDone) << "a gave the loader back within its step";
    EXPECT_EQ(a.ModelName(), "crate");
    EXPECT_EQ(b.ModelName(), "barrel");
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
}

TEST_F(AsyncMeshLoaderTest, AResidentModelGivesTheClientAMeshOverIt) {
    Client a("crate", {}, folder);
    vqd::cgs_model* resident = vqd::cgs_model_create(a.file.data(), a.file.size(), "", 0);
    ASSERT_NE(resident, nullptr);
    ASSERT_TRUE(RunUntilSettled({&a}));
    ASSERT_NE(a.mesh, nullptr);
    EXPECT_EQ(a.mesh->model, resident);
    EXPECT_EQ(a.ready, 1);
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
    delete a.mesh;
    a.mesh = nullptr;
    // No frames run here: the mesh's model reference went at once, and the request kept none of its own,
    // so only the test's reference is left.
    EXPECT_EQ(resident->reference_count, 1);
    vqd::mesh_loader_cancel(AsyncMeshLoader()->loader);
    AsyncMeshLoaderDestroy();
    EXPECT_EQ(resident->reference_count, 1);
    vqd::cgs_model_release(resident);
}

TEST_F(AsyncMeshLoaderTest, TheMeshExistsWhileTexturesLoadAndTheUpdateTellsTheClientWhenTheyAreDone) {
    dir.write("tex/skin.dds", Dds());
    HoldTexture* held = Hold("skin.dds");
    Client a("body", {"skin"}, folder), b("crate", {}, folder);
    const ReleaseHeldOnExit releaseOnExit{held};
    ASSERT_TRUE(zelk_test::eventually([&] {
        Frame({&a});
        return a.meshLoadState == CAsyncMeshClient::kMeshLoadBackground;
    }));
    ASSERT_NE(a.mesh, nullptr);  // made from the model object while the texture is held
    EXPECT_EQ(a.ready, 0);
    EXPECT_EQ(a.freed, 1);
    EXPECT_EQ(AsyncMeshLoader()->current, &a);  // the claim is kept
    EXPECT_EQ(AsyncMeshLoader()->background, 1);
    Frame({&b});
    EXPECT_EQ(b.meshLoadState, CAsyncMeshClient::kMeshLoadWaiting);
    ASSERT_TRUE(held->wait_held());
    held->release();
    ASSERT_TRUE(RunUntilSettled({&a, &b}));
    EXPECT_EQ(a.meshLoadState, CAsyncMeshClient::kMeshLoadDone);
    EXPECT_EQ(a.ready, 1);
    EXPECT_EQ(b.ModelName(), "crate");
    // Each model is held by its mesh alone: neither request keeps a reference once it has finished.
    EXPECT_EQ(a.mesh->model->reference_count, 1);
    EXPECT_EQ(b.mesh->model->reference_count, 1);
}

TEST_F(AsyncMeshLoaderTest, CancellingABackgroundClientAbandonsTheRequestAndFreesTheLoader) {
    dir.write("tex/skin.dds", Dds());
    HoldTexture* held = Hold("skin.dds");
    auto a = std::make_unique<Client>("body", std::vector<std::string>{"skin"}, folder);
    const ReleaseHeldOnExit releaseOnExit{held};
    ASSERT_TRUE(zelk_test::eventually([&] {
        Frame({a.get()});
        return a->meshLoadState == CAsyncMeshClient::kMeshLoadBackground;
    }));
    ASSERT_TRUE(held->wait_held());
    held->release();  // the cancel waits for the read in flight
    a->CancelMeshLoad();
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
    EXPECT_EQ(AsyncMeshLoader()->background, 0);
    EXPECT_EQ(a->meshLoadState, CAsyncMeshClient::kMeshLoadFailed);
    AsyncMeshLoader()->Update();
    EXPECT_EQ(a->ready, 0);
    Client b("crate", {}, folder);
    ASSERT_TRUE(RunUntilSettled({&b}));
    EXPECT_EQ(b.ModelName(), "crate");
}

TEST_F(AsyncMeshLoaderTest, ARefusedStartGivesTheClaimBackAndNeverTakesAnotherRequestsModel) {
    Client a("crate", {}, std::string(300, 'x'));  // a folder the engine loader refuses
    Client b("barrel", {}, folder);
    Frame({&a, &b});
    EXPECT_EQ(a.meshLoadState, CAsyncMeshClient::kMeshLoadWaiting);
    EXPECT_NE(AsyncMeshLoader()->current, &a);
    EXPECT_NE(b.meshLoadState, CAsyncMeshClient::kMeshLoadWaiting);  // b claimed in the same frame
    ASSERT_TRUE(RunUntilSettled({&b}));
    for (int i = 0; i < 5; ++i) Frame({&a});  // refused every frame, b's finished model is not taken
    EXPECT_EQ(a.mesh, nullptr);
    EXPECT_EQ(a.meshLoadState, CAsyncMeshClient::kMeshLoadWaiting);
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
    a.folderText = folder;
    a.textureFolder = a.folderText.c_str();
    ASSERT_TRUE(RunUntilSettled({&a}));
    EXPECT_EQ(a.ModelName(), "crate");
    EXPECT_EQ(b.ModelName(), "barrel");
}

TEST_F(AsyncMeshLoaderTest, AFailedRequestFailsTheClientAndFreesTheLoader) {
    Client a("crate", {}, folder);
    // A model file whose mesh table runs past its end.
    const uint32_t bad = 0x7FFFFFF0u;
    std::memcpy(a.file.data() + 64, &bad, 4);
    a.file[69] = 1;
    ASSERT_TRUE(RunUntilSettled({&a}));
    EXPECT_EQ(a.meshLoadState, CAsyncMeshClient::kMeshLoadFailed);
    EXPECT_EQ(a.mesh, nullptr);
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
    // An image that is no model file fails without taking the loader.
    Client b("x", {}, folder);
    b.file.assign(300, 0);
    b.image = b.file.data();
    b.imageSize = b.file.size();
    Frame({&b});
    EXPECT_EQ(b.meshLoadState, CAsyncMeshClient::kMeshLoadFailed);
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
}

TEST_F(AsyncMeshLoaderTest, TheModelIsTakenEvenWhenTheRequestFinishesRightAfterTheBuiltPoll) {
    dir.write("tex/skin.dds", Dds());
    HoldTexture* held = Hold("skin.dds");
    Client a("body", {"skin"}, folder);
    const ReleaseHeldOnExit releaseOnExit{held};
    CAsyncMeshLoader* l = AsyncMeshLoader();
    ASSERT_TRUE(l->TryClaim(&a));
    ASSERT_TRUE(l->StartFromFile(a.image, a.imageSize, a.textureFolder, 0, 0, nullptr));
    ASSERT_TRUE(held->wait_held());
    // The loader's thread publishes its built result just after it has started the texture's read.
    int32_t busy = 0;
    ASSERT_TRUE(zelk_test::eventually([&] {
        busy = l->Poll();
        return (uint32_t(busy) & vqd::kMeshLoaderBuilt) != 0;
    }));
    ASSERT_EQ(uint32_t(busy) & 0xFFFFu, uint32_t(vqd::kMeshLoaderBusy));
    // The loader's thread finishes the request between the client's poll and its take.
    held->release();
    ASSERT_TRUE(zelk_test::eventually([&] { return l->loader->state.load() == 0; }));
    const int32_t handle = l->TakeModel();
    ASSERT_GT(handle, 0);
    vqd::cgs_model* m = vqd::gs_model_from_handle(uint32_t(handle));
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(m->name.bytes + 2), "body");
    EXPECT_EQ(m->reference_count, 2) << "the request's reference and the one taken";
    ReleaseModelHandle(handle);
    l->DropFinishedModel();
    // Once the request's model is dropped the loader has none to give.
    EXPECT_EQ(l->TakeModel(), -1);
    l->ReleaseClaim();
}

TEST_F(AsyncMeshLoaderTest, ManyLoadsWhosePollsRaceTheirFinishEachGiveTheClientItsOwnModel) {
    // Each model has a texture of its own that is really read, so that its built result is out while the
    // loader's thread may finish at any moment; the client steps as fast as it can.
    constexpr int kLoads = 150;
    for (int i = 0; i < kLoads; ++i) dir.write("tex/skin" + std::to_string(i) + ".dds", Dds());
    int background = 0;
    for (int i = 0; i < kLoads; ++i) {
        const std::string name = "body" + std::to_string(i);
        Client c(name, {"skin" + std::to_string(i)}, folder);
        bool sawBackground = false;
        // Frames without a pause between them (bounded at about ten seconds).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!c.Settled() && std::chrono::steady_clock::now() < until) {
            c.StepMeshLoad();
            if (c.meshLoadState == CAsyncMeshClient::kMeshLoadBackground) sawBackground = true;
            AsyncMeshLoader()->Update();
        }
        background += sawBackground ? 1 : 0;
        ASSERT_EQ(c.meshLoadState, CAsyncMeshClient::kMeshLoadDone) << name;
        ASSERT_EQ(c.ModelName(), name);
        EXPECT_EQ(c.ready, 1) << name;
        EXPECT_EQ(AsyncMeshLoader()->current, nullptr) << name;
        // The mesh alone holds the model: no reference was lost or left behind.
        EXPECT_EQ(c.mesh->model->reference_count, 1) << name;
    }
    // The run is only worth its time when takes of a model still loading textures happened.
    EXPECT_GT(background, 0);
}

}  // namespace async_mesh_test
}  // namespace
