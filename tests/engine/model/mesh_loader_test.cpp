#include "engine/model/mesh_loader.h"

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/texture.h"
#include "engine/model/model_async.h"
#include "engine/model/model_instance.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {
namespace mesh_loader_test_detail {

using namespace vqd;

// A graphics layer over a running file system, and one loader.
class MeshLoader : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        ASSERT_EQ(handle_table_init(4096), 0u);
        ASSERT_EQ(time_init(), 0u);
        ASSERT_EQ(file_system_start(128, 0), 0u);
        gs_config c = gs_test::small_config();
        ASSERT_GE(gs_init(&c), 0);
        loader_ = mesh_loader_create(7);
        ASSERT_NE(loader_, nullptr);
        folder_ = dir_.path() + "/tex/";
    }
    void TearDown() override {
        mesh_loader_delete(loader_);
        for (uint32_t a : archives_) archive_unmount(a);
        // The file threads first: a cancelled read's buffer may still be going back to the graphics
        // layer's pool on the callback thread, and the pool must outlive it.
        file_system_stop();
        gs_shutdown();
        handle_table_release();
        plat::gpu::control().reset();
    }
    // A 32-bit RGBA DDS image of width x 4 texels.
    static std::string dds(uint32_t width) {
        gs_test::bytes d;
        d.u32(gs_test::fourcc("DDS "));
        for (uint32_t w : {124u, 0x1007u, 4u, width, 0u, 0u, 1u}) d.u32(w);
        d.zeros(44);
        for (uint32_t w : {32u, 0x41u, 0u, 32u, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, 0x1000u, 0u}) d.u32(w);
        d.zeros(12);
        for (uint32_t i = 0; i < width * 4; ++i) d.u32(0xFF204080u);
        return std::string(d.v.begin(), d.v.end());
    }
    // Waits for the request to end; its final poll result.
    int32_t wait() {
        int32_t r = kMeshLoaderBusy;
        EXPECT_TRUE(zelk_test::eventually([&] {
            r = mesh_loader_poll(loader_);
            return (r & 0xFFFF) != kMeshLoaderBusy;
        }));
        return r;
    }
    static uint32_t width_of(uint32_t handle) {
        cgs_texture* t = cgs_texture_get(handle);
        return t != nullptr ? t->width() : 0;
    }
    static zelk_test::gmd_spec spec(const std::string& name, std::vector<std::string> textures) {
        zelk_test::gmd_spec s;
        s.name = name;
        s.textures = std::move(textures);
        return s;
    }

    zelk_test::TempDir dir_;
    std::string folder_;
    mesh_loader* loader_ = nullptr;
    std::vector<uint32_t> archives_;
};

TEST_F(MeshLoader, BuildsTheModelAndLoadsItsTextures) {
    dir_.write("tex/skin.dds", dds(8));
    dir_.write("tex/cloth.dds", dds(12));
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("body", {"skin", "nowhere", "cloth"}));
    // While this thread holds the model lock the loader's first step (the registry look-up) waits, so the
    // request is still running when the second one is refused; a loader that had already finished would
    // take it.
    uint32_t* model_lock = g_gs_context->lock(kGsLockModel);
    spin_lock_recursive(model_lock);
    const int32_t first = mesh_loader_start_file(loader_, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr);
    const int32_t second = mesh_loader_start_file(loader_, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr);
    spin_unlock_recursive(model_lock);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(second, kGsFail);
    const int32_t id = wait();
    ASSERT_GE(id, 0);
    cgs_model* m = gs_model_from_handle(uint32_t(id) + 1);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->texture_count, 3u);
    EXPECT_EQ(width_of(m->texture_handles[0]), 8u);
    EXPECT_EQ(m->texture_handles[1], kErrorTextureHandle);  // the missing one keeps the error texture
    EXPECT_EQ(width_of(m->texture_handles[2]), 12u);
    const uint32_t* results = mesh_loader_results(m);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results[0], m->texture_handles[0] - 1);
    EXPECT_EQ(results[1], uint32_t(kMeshLoaderErrorTextureId));
    EXPECT_EQ(results[2], m->texture_handles[2] - 1);
    // The table's address sits in the model's first extra block.
    const uint32_t* kept;
    std::memcpy(&kept, m->extra_block(0), sizeof kept);
    EXPECT_EQ(kept, results);
    // The textures were made under their own names.
    const uint32_t found = cgs_texture_find(m->texture_keys[0], 0);
    EXPECT_EQ(found, m->texture_handles[0]);
    cgs_texture_release(found);
    EXPECT_EQ(m->reference_count, 1);  // the loader's, as the finished model
}

TEST_F(MeshLoader, AModelInTheRegistryIsFoundWithoutBuilding) {
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("crate", {}));
    cgs_model* m = cgs_model_create(data.data(), data.size(), "", 0);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), nullptr, 0, 0, -1, nullptr), 0);
    EXPECT_EQ(wait(), int32_t(m->handle) - 1);
    EXPECT_EQ(loader_->result_flags, kMeshLoaderFound);
    EXPECT_EQ(m->reference_count, 2);
    // The finished model goes once, when the next request starts.
    const std::vector<uint8_t> other = zelk_test::gmd_build(spec("barrel", {}));
    ASSERT_EQ(mesh_loader_start_file(loader_, other.data(), other.size(), nullptr, 0, 0, 0, nullptr), 0);
    const int32_t second = wait();
    ASSERT_GE(second, 0);
    EXPECT_EQ(m->reference_count, 1);
    mesh_loader_cancel(loader_);  // nothing runs: the finished model stays
    EXPECT_EQ(m->reference_count, 1);
    EXPECT_EQ(cgs_model_release(m), 0u);
    // Registry -1 is registry 0: the model built above is registered there.
    cgs_model* barrel = cgs_model_find(gs_make_name_key("barrel"), 0);
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(int32_t(barrel->handle) - 1, second);
    cgs_model_release(barrel);
}

TEST_F(MeshLoader, RegisteredTexturesAreNotRead) {
    const gs_name_key key = gs_make_name_key("wood");
    const std::string image = dds(16);
    const uint32_t wood = cgs_texture_create_from_memory(key, image.data(), image.size(), 0);
    ASSERT_NE(wood, 0u);
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("table", {"wood", "wood"}));
    ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), "/nowhere/", 0, 0, 0, nullptr), 0);
    const int32_t id = wait();
    ASSERT_GE(id, 0);
    cgs_model* m = gs_model_from_handle(uint32_t(id) + 1);
    EXPECT_EQ(m->texture_handles[0], wood);
    EXPECT_EQ(m->texture_handles[1], wood);
    EXPECT_EQ(mesh_loader_results(m)[1], wood - 1);
    cgs_texture_release(wood);
}

TEST_F(MeshLoader, TexturesAreReadInPackOrder) {
    // Each pack places its files against their name order: t3 before t1, t2 before t0.
    const std::string a = dir_.write("tex/a.par", zelk_test::write_par({{"t3.dds", dds(3), 0, 0x1000}, {"t1.dds", dds(1), 0, 0x2000}}));
    const std::string b = dir_.write("tex/b.par", zelk_test::write_par({{"t0.dds", dds(4), 0, 0x2000}, {"t2.dds", dds(2), 0, 0x1000}}));
    const uint32_t ha = archive_load_sync(a.c_str(), 0, nullptr, nullptr);
    const uint32_t hb = archive_load_sync(b.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(ha, 0u);
    ASSERT_NE(hb, 0u);
    ASSERT_LT(ha, hb);  // pack a, mounted first, comes first
    archives_ = {ha, hb};
    dir_.write("tex/disk/t4.dds", dds(5));
    // t0, t2 in pack b; t1, t3 in pack a (the alternate folder's); t4 on disk.
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("shelf", {"t0", "t1", "t2", "t3", "t4"}));
    const std::string main_folder = dir_.path() + "/tex/b/";
    const std::string other = dir_.path() + "/tex/a/";
    ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), main_folder.c_str(), 0, 0, 0, other.c_str()), 0);
    const int32_t id = wait();
    ASSERT_GE(id, 0);
    // Pack by pack, each by data position; files outside packs last.
    const uint16_t want[] = {3, 1, 2, 0, 4};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(loader_->texture_order[i], want[i]) << i;
    cgs_model* m = gs_model_from_handle(uint32_t(id) + 1);
    EXPECT_EQ(width_of(m->texture_handles[0]), 4u);
    EXPECT_EQ(width_of(m->texture_handles[1]), 1u);
    EXPECT_EQ(width_of(m->texture_handles[3]), 3u);
    EXPECT_EQ(m->texture_handles[4], kErrorTextureHandle);  // in neither folder
    // With build flag 0x10 only packed files are read.
    const std::vector<uint8_t> checked = zelk_test::gmd_build(spec("rack", {"t1", "t4"}));
    ASSERT_EQ(mesh_loader_start_file(loader_, checked.data(), checked.size(), (dir_.path() + "/tex/disk/").c_str(),
                                     kModelCheckTextureFile, 0, 0, other.c_str()), 0);
    const int32_t rack = wait();
    ASSERT_GE(rack, 0);
    m = gs_model_from_handle(uint32_t(rack) + 1);
    EXPECT_EQ(width_of(m->texture_handles[0]), 1u);         // the alternate folder's packed file
    EXPECT_EQ(m->texture_handles[1], kErrorTextureHandle);  // on disk only: not read
}

TEST_F(MeshLoader, CapacitiesAndLongPathsAreRefusedNotCut) {
    std::vector<std::string> names;
    for (int i = 0; i < 2053; ++i) names.push_back("n" + std::to_string(i));
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("many", names));
    ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), folder_.c_str(), kModelCheckTextureFile, 0, 0,
                                     nullptr), 0);
    const int32_t id = wait();
    ASSERT_GE(id, 0);
    cgs_model* m = gs_model_from_handle(uint32_t(id) + 1);
    EXPECT_EQ(loader_->texture_total, kMeshLoaderTextureOrder);
    EXPECT_EQ(mesh_loader_results(m)[2052], uint32_t(kMeshLoaderErrorTextureId));
    EXPECT_EQ(m->texture_handles[2052], kErrorTextureHandle);

    // A folder that leaves no room for the name: the texture is not read under a cut path.
    const std::string deep = dir_.path() + "/" + std::string(240 - dir_.path().size(), 'd') + "/";
    dir_.write(deep.substr(dir_.path().size() + 1) + "longtexturename", dds(4));  // what a cut path would name
    const std::vector<uint8_t> one = zelk_test::gmd_build(spec("deep", {"longtexturename_abcdefghij"}));
    ASSERT_EQ(mesh_loader_start_file(loader_, one.data(), one.size(), deep.c_str(), 0, 0, 0, nullptr), 0);
    const int32_t deep_id = wait();
    ASSERT_GE(deep_id, 0);
    cgs_model* d = gs_model_from_handle(uint32_t(deep_id) + 1);
    EXPECT_EQ(d->texture_handles[0], kErrorTextureHandle);
    EXPECT_EQ(mesh_loader_results(d)[0], uint32_t(kMeshLoaderErrorTextureId));
    // Folders longer than a path are refused at the start.
    const std::string huge(300, 'x');
    EXPECT_EQ(mesh_loader_start_file(loader_, one.data(), one.size(), huge.c_str(), 0, 0, 0, nullptr), kGsFail);
    const std::vector<uint8_t> junk(300, 0);
    EXPECT_EQ(mesh_loader_start_file(loader_, junk.data(), junk.size(), nullptr, 0, 0, 0, nullptr), kGsFail);
}

TEST_F(MeshLoader, CancelLeavesTheLoaderReadyForTheNextRequest) {
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        names.push_back("c" + std::to_string(i));
        dir_.write("tex/c" + std::to_string(i) + ".dds", dds(uint32_t(i + 1)));
    }
    for (int round = 0; round < 3; ++round) {
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec("cancelled" + std::to_string(round), names));
        ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr), 0);
        mesh_loader_cancel(loader_);
        EXPECT_EQ(loader_->state.load(), 0u);
        for (const mesh_loader_slot& s : loader_->slots) {
            EXPECT_EQ(s.state.load(), 0u);
            EXPECT_EQ(s.buffer, nullptr);
        }
    }
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("after", {"c3"}));
    ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr), 0);
    const int32_t id = wait();
    ASSERT_GE(id, 0);
    EXPECT_EQ(width_of(gs_model_from_handle(uint32_t(id) + 1)->texture_handles[0]), 4u);
}

// A read that has finished while the worker is still making the other slot's texture waits for the
// worker; a cancel caught in that moment must not wait for a worker that never took the slot.
TEST_F(MeshLoader, CancelWhileAReadWaitsForTheBusyWorker) {
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) {
        names.push_back("w" + std::to_string(i));
        dir_.write("tex/w" + std::to_string(i) + ".dds", dds(uint32_t(64 + i)));
    }
    for (int round = 0; round < 24; ++round) {
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec("waiting" + std::to_string(round), names));
        ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr), 0);
        // Cancel as soon as a slot is seen waiting for the worker (or once the request has ended).
        for (int look = 0; look < 2000000; ++look) {
            if (loader_->slots[0].state.load() == 3 || loader_->slots[1].state.load() == 3) break;
            if ((mesh_loader_poll(loader_) & 0xFFFF) != kMeshLoaderBusy) break;
        }
        mesh_loader_cancel(loader_);
        EXPECT_EQ(loader_->state.load(), 0u);
        for (const mesh_loader_slot& s : loader_->slots) {
            EXPECT_EQ(s.state.load(), 0u);
            EXPECT_EQ(s.worker_busy.load(), 0u);
            EXPECT_EQ(s.buffer, nullptr);
        }
    }
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("afterwards", {"w2"}));
    ASSERT_EQ(mesh_loader_start_file(loader_, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr), 0);
    const int32_t id = wait();
    ASSERT_GE(id, 0);
    EXPECT_EQ(width_of(gs_model_from_handle(uint32_t(id) + 1)->texture_handles[0]), 66u);
}

TEST_F(MeshLoader, StartingFromAModelObjectLoadsItsPlaceholders) {
    dir_.write("tex/lamp.dds", dds(6));
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("lamp", {"lamp"}));
    cgs_model* m = cgs_model_create(data.data(), data.size(), "", kModelNoTextures);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->texture_handles[0], kErrorTextureHandle);
    ASSERT_EQ(mesh_loader_start_model(loader_, m, folder_.c_str(), 0, 0, nullptr), 0);
    EXPECT_EQ(wait(), int32_t(m->handle) - 1);
    EXPECT_EQ(width_of(m->texture_handles[0]), 6u);
    EXPECT_EQ(loader_->result_flags, kMeshLoaderBuilt | kMeshLoaderTexturesDone);
    mesh_loader_delete(loader_);
    loader_ = nullptr;
    EXPECT_EQ(cgs_model_release(m), 0u);
}

// Forwards to the graphics allocator and counts the loader threads that start and end on it.
class ThreadCountingAllocator : public isl_allocator {
public:
    explicit ThreadCountingAllocator(isl_allocator* parent) : parent_(parent) {}
    void* allocate(size_t size, uint32_t alignment) override { return parent_->allocate(size, alignment); }
    void free(void* block) override { parent_->free(block); }
    void thread_start() override { starts.fetch_add(1); }
    void thread_end() override { ends.fetch_add(1); }
    std::atomic<int> starts{0}, ends{0};

private:
    isl_allocator* parent_;
};

// Forwards to the graphics allocator but refuses the first `refusals` blocks asked for with the alignment
// of the loader's file buffers.
class RefusingAllocator : public isl_allocator {
public:
    RefusingAllocator(isl_allocator* parent, int refusals) : parent_(parent), refusals_(refusals) {}
    void* allocate(size_t size, uint32_t alignment) override {
        if (alignment == 64 && refusals_.fetch_sub(1) > 0) {
            refused.fetch_add(1);
            return nullptr;
        }
        return parent_->allocate(size, alignment);
    }
    void free(void* block) override { parent_->free(block); }
    std::atomic<int> refused{0};

private:
    isl_allocator* parent_;
    std::atomic<int> refusals_;
};

// A file whose buffer cannot be had is read again on a later step and its texture arrives; a file that is
// not there still settles on the error texture.
TEST_F(MeshLoader, AFileThatFindsNoBufferIsReadAgainOnALaterStep) {
    dir_.write("tex/bark.dds", dds(10));
    RefusingAllocator refusing(g_gs_context->current_allocator, 3);
    mesh_loader* l = mesh_loader_create(8, &refusing);
    ASSERT_NE(l, nullptr);
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("tree", {"bark", "absent"}));
    ASSERT_EQ(mesh_loader_start_file(l, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr), 0);
    int32_t id = kMeshLoaderBusy;
    EXPECT_TRUE(zelk_test::eventually([&] {
        id = mesh_loader_poll(l);
        return (id & 0xFFFF) != kMeshLoaderBusy;
    }));
    ASSERT_GE(id, 0);
    EXPECT_GE(refusing.refused.load(), 3);
    cgs_model* m = gs_model_from_handle(uint32_t(id) + 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(width_of(m->texture_handles[0]), 10u);
    EXPECT_EQ(m->texture_handles[1], kErrorTextureHandle);
    const uint32_t* results = mesh_loader_results(m);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results[0], m->texture_handles[0] - 1);
    EXPECT_EQ(results[1], uint32_t(kMeshLoaderErrorTextureId));
    mesh_loader_delete(l);
}

// A file that never finds a buffer is asked for only so long: then its texture takes the error texture and the
// model finishes loading.
TEST_F(MeshLoader, AFileThatNeverFindsABufferSettlesOnTheErrorTexture) {
    dir_.write("tex/bark.dds", dds(10));
    const uint32_t patience = g_MeshLoaderNoBufferPatienceMs;
    g_MeshLoaderNoBufferPatienceMs = 50;
    RefusingAllocator refusing(g_gs_context->current_allocator, 1 << 30);
    mesh_loader* l = mesh_loader_create(8, &refusing);
    ASSERT_NE(l, nullptr);
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec("tree", {"bark"}));
    ASSERT_EQ(mesh_loader_start_file(l, data.data(), data.size(), folder_.c_str(), 0, 0, 0, nullptr), 0);
    int32_t id = kMeshLoaderBusy;
    EXPECT_TRUE(zelk_test::eventually([&] {
        id = mesh_loader_poll(l);
        return (id & 0xFFFF) != kMeshLoaderBusy;
    }));
    g_MeshLoaderNoBufferPatienceMs = patience;
    ASSERT_GE(id, 0);
    EXPECT_GT(refusing.refused.load(), 1);
    cgs_model* m = gs_model_from_handle(uint32_t(id) + 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    mesh_loader_delete(l);
}

TEST(MeshLoaderLife, BothThreadsTellTheirAllocatorWhenTheyStartAndEnd) {
    plat::gpu::control().reset();
    ASSERT_EQ(handle_table_init(256), 0u);
    gs_config c = gs_test::small_config();
    ASSERT_GE(gs_init(&c), 0);
    ThreadCountingAllocator counting(g_gs_context->current_allocator);
    mesh_loader* l = mesh_loader_create(7, &counting);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(counting.starts.load(), 2);  // both threads run before the loader is handed out
    EXPECT_EQ(counting.ends.load(), 0);
    mesh_loader_delete(l);
    EXPECT_EQ(counting.starts.load(), 2);
    EXPECT_EQ(counting.ends.load(), 2);
    gs_shutdown();
    handle_table_release();
}

TEST(MeshLoaderLife, CreateAndDeleteWhileIdle) {
    plat::gpu::control().reset();
    ASSERT_EQ(handle_table_init(256), 0u);
    gs_config c = gs_test::small_config();
    ASSERT_GE(gs_init(&c), 0);
    for (int i = 0; i < 4; ++i) {
        mesh_loader* l = mesh_loader_create(uint32_t(i));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(mesh_loader_poll(l), -3);  // nothing asked yet
        mesh_loader_delete(l);
    }
    gs_shutdown();
    handle_table_release();
}

}  // namespace mesh_loader_test_detail
}  // namespace
