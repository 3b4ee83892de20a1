#include "src/file/file_mesh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/model/model_instance.h"
#include "src/async_mesh_loader.h"
#include "tests/src/file/human_fixture.h"

namespace {
namespace file_mesh_test {

// A mesh-file loader that counts its ready hook.
class CountingMeshFile : public CFileMeshT<CMesh> {
public:
    explicit CountingMeshFile(const std::string& path, int32_t buildArgument = 1)
        : CFileMeshT<CMesh>(path.c_str(), 2, buildArgument, nullptr, 0, 1, 1, 0, 16, nullptr) {}
    void NotifyMesh() override { ++notified; }
    int notified = 0;
};

// A mesh kind that marks the model it is made over, as the stage's mesh files do.
class MarkingMeshFile : public CountingMeshFile {
public:
    using CountingMeshFile::CountingMeshFile;
    bool CreateMeshOn(int32_t handle) override {
        ++made;
        if (vqd::cgs_model* m = vqd::gs_model_from_handle(uint32_t(handle))) m->kind = 7;
        return CountingMeshFile::CreateMeshOn(handle);
    }
    int made = 0;
};

class MeshFiles : public file_test::HumanData {
protected:
    void SetUp() override {
        HumanData::SetUp();
        AsyncMeshLoaderCreate();
    }
    void TearDown() override {
        AsyncMeshLoaderDestroy();
        HumanData::TearDown();
    }
    // A pack under data/stage with models a.gmd, b.gmd and c.gmd and a file that is no model.
    void MountModels() {
        pack = zelk_test::write_par({{"a.gmd", Model("a")}, {"b.gmd", Model("b")}, {"c.gmd", Model("c")},
                                     {"bad.gmd", std::string(256, 'x')}});
        ASSERT_NE(MountInMemory("data/stage", pack), 0u);
    }
    // Queued loaders for the names, in order.
    std::vector<std::unique_ptr<CountingMeshFile>> Queue(const std::vector<std::string>& names) {
        std::vector<std::unique_ptr<CountingMeshFile>> out;
        for (const std::string& n : names) {
            out.push_back(std::make_unique<CountingMeshFile>("data/stage/" + n));
            out.back()->buildState = kMeshBuildQueued;
        }
        return out;
    }
    // One frame of an owner asking every loader, then the builder's own update; true when all are loaded.
    static bool Frame(const std::vector<std::unique_ptr<CountingMeshFile>>& loaders) {
        bool all = true;
        for (const auto& l : loaders) all = l->IsLoaded() && all;
        AsyncMeshLoader()->Update();
        return all;
    }
    static std::string Name(const CountingMeshFile& l) {
        const CMesh* m = l.GetMesh();
        return m != nullptr && m->model != nullptr ? std::string(reinterpret_cast<const char*>(m->model->name.bytes + 2)) : "";
    }
    std::string pack;
};

TEST_F(MeshFiles, QueuedMeshFilesTakeTurnsWithTheSharedBuilder) {
    MountModels();
    auto loaders = Queue({"a.gmd", "b.gmd", "c.gmd"});
    for (const auto& l : loaders) EXPECT_FALSE(l->IsLoaded());  // nothing has arrived yet
    Pump();  // every file has arrived; the first to arrive took the builder in its data hook
    // Frame by frame: at most one loader builds, and a loader still waiting or building is not loaded.
    bool all = false;
    for (int frame = 0; frame < 10000 && !all; ++frame) {
        all = true;
        uint32_t building = 0;
        for (const auto& l : loaders) {
            const bool loaded = l->IsLoaded();
            all = all && loaded;
            if (l->buildState == kMeshBuildRunning || l->buildState == kMeshBuildBackground) ++building;
            if (l->buildState == kMeshBuildWaiting || l->buildState == kMeshBuildRunning) {
                EXPECT_FALSE(loaded);
            }
        }
        ASSERT_LE(building, 1u);
        AsyncMeshLoader()->Update();
        if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(all);
    for (size_t i = 0; i < loaders.size(); ++i) {
        const CountingMeshFile& l = *loaders[i];
        EXPECT_EQ(l.buildState, kMeshBuildDone) << i;
        EXPECT_EQ(Name(l), std::string(1, char('a' + i)));
        EXPECT_EQ(l.buffer, nullptr) << i;  // the file image goes once the mesh exists
        EXPECT_EQ(l.notified, 1) << i;
    }
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
}

TEST_F(MeshFiles, AFileThatIsNoModelEndsFailedAndLoadedWithoutTakingTheBuilder) {
    MountModels();
    auto loaders = Queue({"bad.gmd", "missing.gmd"});
    Pump();
    ASSERT_TRUE(zelk_test::eventually([&] { return Frame(loaders); }));
    for (const auto& l : loaders) {
        EXPECT_EQ(l->buildState, kMeshBuildFailed);
        EXPECT_EQ(l->GetMesh(), nullptr);
        EXPECT_EQ(l->buffer, nullptr);
        EXPECT_EQ(l->notified, 0);
    }
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
}

TEST_F(MeshFiles, DestroyingOrCancellingTheBuildingFileFreesTheBuilderForTheNext) {
    MountModels();
    auto loaders = Queue({"a.gmd", "b.gmd"});
    Pump();
    // Whichever holds the builder (if the build is still running) goes away.
    for (size_t i = 0; i < loaders.size(); ++i) {
        if (AsyncMeshLoader()->current == static_cast<CAsyncMeshClient*>(loaders[i].get())) {
            if (i == 0) {
                loaders[i]->CancelLoad();
                EXPECT_EQ(loaders[i]->buildState, kMeshBuildFailed);
                EXPECT_TRUE(loaders[i]->IsLoaded());  // a cancelled file settles
            }
            loaders[i].reset();
        }
    }
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
    std::vector<std::unique_ptr<CountingMeshFile>> rest;
    for (auto& l : loaders)
        if (l != nullptr) rest.push_back(std::move(l));
    ASSERT_TRUE(zelk_test::eventually([&] { return Frame(rest); }));
    for (const auto& l : rest) EXPECT_NE(l->GetMesh(), nullptr);
}

TEST_F(MeshFiles, WithoutASharedBuilderAQueuedFileIsBuiltOnArrival) {
    AsyncMeshLoaderDestroy();
    MountModels();
    auto loaders = Queue({"a.gmd"});
    Pump();
    EXPECT_TRUE(loaders[0]->IsLoaded());
    EXPECT_EQ(loaders[0]->buildState, kMeshBuildDone);
    EXPECT_EQ(Name(*loaders[0]), "a");
    EXPECT_EQ(loaders[0]->notified, 1);
}

TEST_F(MeshFiles, AFileBuiltOnArrivalNeverTouchesTheBuilder) {
    MountModels();
    CountingMeshFile now("data/stage/a.gmd");
    EXPECT_FALSE(now.IsLoaded());
    Pump();
    EXPECT_EQ(now.buildState, kMeshBuildDone);
    EXPECT_TRUE(now.IsLoaded());
    EXPECT_EQ(Name(now), "a");
    EXPECT_EQ(now.notified, 1);
    EXPECT_EQ(AsyncMeshLoader()->current, nullptr);
}

TEST_F(MeshFiles, ABuildOnArrivalTakesTheBuildArgumentMakesTheMeshOfItsKindAndKeepsNoReference) {
    MountModels();
    // The build argument is the high nibble of the model's load flags (its registry).
    for (int32_t argument : {1, 3}) {
        MarkingMeshFile now("data/stage/b.gmd", argument);
        Pump();
        ASSERT_EQ(now.buildState, kMeshBuildDone) << argument;
        ASSERT_NE(now.GetMesh(), nullptr);
        const vqd::cgs_model* model = now.GetMesh()->model;
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->flags >> 28, uint32_t(argument));
        EXPECT_EQ(now.made, 1);  // made through the kind's own mesh creation
        EXPECT_EQ(model->kind, 7);
        EXPECT_EQ(model->reference_count, 1);  // the mesh's own; the build's went
    }
}

TEST_F(MeshFiles, ABuildOnArrivalAndAQueuedBuildPutTheModelInTheRegistryOfTheBuildArgument) {
    MountModels();
    struct Case {
        uint8_t state;
        const char* name;
    };
    const Case cases[] = {{kMeshBuildAtOnce, "a.gmd"}, {kMeshBuildQueued, "b.gmd"}};
    for (const Case& c : cases) {
        MarkingMeshFile file(std::string("data/stage/") + c.name, 3);
        file.buildState = c.state;
        Pump();
        for (int frame = 0; frame < 10000 && file.buildState != kMeshBuildDone && file.buildState != kMeshBuildFailed; ++frame) {
            file.IsLoaded();
            AsyncMeshLoader()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(file.buildState, kMeshBuildDone) << c.name;
        const vqd::cgs_model* model = file.GetMesh()->model;
        EXPECT_EQ(model->flags >> 28, 3u) << c.name;
        // A lookup takes a reference of its own.
        vqd::cgs_model* found = vqd::cgs_model_find(model->name, 3u << 28);
        EXPECT_EQ(found, model) << c.name << " is found in registry 3";
        if (found != nullptr) vqd::cgs_model_release(found);
        vqd::cgs_model* other = vqd::cgs_model_find(model->name, 0);
        EXPECT_EQ(other, nullptr) << c.name << " is not in the default registry";
        if (other != nullptr) vqd::cgs_model_release(other);
    }
}

}  // namespace file_mesh_test
}  // namespace
