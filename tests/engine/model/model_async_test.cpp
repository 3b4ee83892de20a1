#include "engine/model/model_async.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/async_resource_tex.h"
#include "engine/gs/texture.h"
#include "engine/model/model_instance.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "engine/system/par_archive.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vqd;

// What the callbacks of the loads saw; they may run on the file-request threads.
struct outcome {
    std::mutex lock;
    std::vector<int32_t> results;
    std::vector<cgs_model*> models;

    size_t count() {
        std::lock_guard g(lock);
        return results.size();
    }
};

void record(int32_t result, cgs_model* model, void* argument) {
    auto* o = static_cast<outcome*>(argument);
    std::lock_guard g(o->lock);
    o->results.push_back(result);
    o->models.push_back(model);
}

uint32_t state_of(cgs_model* m) { return std::atomic_ref<uint32_t>(m->async_state).load(); }

// A graphics layer over a running engine file system: model and texture files are read by its file
// requests.
class ModelAsync : public ::testing::Test {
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
    }
    void TearDown() override {
        EXPECT_TRUE(zelk_test::eventually([] { return cgs_async_resource_mesh_live() == 0; }));
        EXPECT_TRUE(zelk_test::eventually([] { return cgs_async_resource_tex_live() == 0; }));
        // The file threads before the graphics layer: a buffer may still be going back to its pool.
        file_system_stop();
        gs_shutdown();
        handle_table_release();
        plat::gpu::control().reset();
    }

    // Starts an asynchronous load of a fresh copy of the model while this thread holds the model lock, so
    // that the load stays pending. The read can still end before the load call has marked it started (a
    // busy machine may stall this thread in between); this thread then carries the load on itself: it settles
    // at once, or builds the model and waits on a texture read. Such a load is let go and tried again on
    // another copy. Null when no try left the model file unread.
    cgs_model* load_pending(const std::string& stem, const zelk_test::gmd_spec& spec, outcome*& o,
                            std::string& path, uint32_t flags = kModelAsync) {
        // A small file is often read before the caller looks: it tries again with a fresh file, as often as a
        // busy machine may need (each try costs a few hundred microseconds).
        for (int attempt = 0; attempt < 400; ++attempt) {
            path = write_model(stem + std::to_string(attempt) + ".gmd", spec);
            o = &outcomes_.emplace_back();
            cgs_model* m = cgs_model_load(path.c_str(), nullptr, flags, record, o);
            if (m == nullptr) return nullptr;
            // Pending means the model file itself is still unread. A read that ended inside the call is built
            // there and then, and the load may go on waiting for a texture read alone: its slots are filled
            // already, so a test's own build would only replace them.
            if (state_of(m) == kModelLoading && cgs_async_resource_mesh_live() == 1 && m->mesh_count == 0 &&
                m->texture_count == 0)
                return m;
            spin_unlock_recursive(g_gs_context->lock(kGsLockModel));
            cgs_model_release(m);
            // Its texture reads too: one ending later would give a texture reference back in the next try.
            EXPECT_TRUE(zelk_test::eventually([] { return cgs_async_resource_mesh_live() == 0; }));
            EXPECT_TRUE(zelk_test::eventually([] { return cgs_async_resource_tex_live() == 0; }));
            spin_lock_recursive(g_gs_context->lock(kGsLockModel));
        }
        return nullptr;
    }
    std::deque<outcome> outcomes_;

    std::string write_model(const std::string& file, const zelk_test::gmd_spec& spec) {
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        return dir_.write(file, std::string(data.begin(), data.end()));
    }
    // A 32-bit RGBA DDS image of width x 4 texels.
    static std::string dds_bytes(uint32_t width) {
        gs_test::bytes d;
        d.u32(gs_test::fourcc("DDS "));
        for (uint32_t w : {124u, 0x1007u, 4u, width, 0u, 0u, 1u}) d.u32(w);
        d.zeros(44);
        for (uint32_t w : {32u, 0x41u, 0u, 32u, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, 0x1000u, 0u}) d.u32(w);
        d.zeros(12);
        for (uint32_t i = 0; i < width * 4; ++i) d.u32(0xFF204080u);
        return std::string(d.v.begin(), d.v.end());
    }
    std::string write_dds(const std::string& file, uint32_t width) { return dir_.write(file, dds_bytes(width)); }
    // The callbacks have run and every load has ended.
    static bool settled(outcome& o, size_t n) {
        return zelk_test::eventually([&] { return o.count() >= n && cgs_async_resource_mesh_live() == 0; });
    }

    zelk_test::TempDir dir_;
};

uint32_t width_of(uint32_t handle) {
    cgs_texture* t = cgs_texture_get(handle);
    return t != nullptr ? t->width() : 0;
}

// Other threads move the count while a read is under way: read as they write it.
int32_t error_texture_references() {
    return std::atomic_ref<int32_t>(cgs_texture_get(kErrorTextureHandle)->reference_count).load();
}

// The texture the model's slot holds, read under the model's lock as the background read stores it.
uint32_t slot_texture(cgs_model* m, uint32_t slot) {
    spin_lock_recursive(&m->lock);
    const uint32_t handle = m->texture_handles[slot];
    spin_unlock_recursive(&m->lock);
    return handle;
}

TEST_F(ModelAsync, LoadSettlesOnceWithItsTexturesAndSharesTheInstanceByPath) {
    zelk_test::gmd_spec spec;
    spec.textures = {"skin", "face", "cloth", "nowhere"};
    const std::string path = write_model("chara/body.gmd", spec);
    dir_.write("tex/skin.tga", zelk_test::tga_2x2());
    write_dds("tex/face.dds", 8);
    write_dds("tex/cloth.dds", 12);
    dir_.write("tex/cloth.tga", zelk_test::tga_2x2());  // the DDS file wins
    const std::string folder = dir_.path() + "/tex/";

    outcome first;
    cgs_model* m = cgs_model_load(path.c_str(), folder.c_str(), kModelAsync, record, &first);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(settled(first, 1));
    EXPECT_EQ(first.results, std::vector<int32_t>{1});
    EXPECT_EQ(first.models, std::vector<cgs_model*>{m});
    EXPECT_EQ(state_of(m), kModelReady);
    EXPECT_EQ(m->async_resource, nullptr);
    EXPECT_TRUE(m->flags & kModelAsync);
    EXPECT_EQ(m->mesh_count, 1u);
    ASSERT_EQ(m->texture_count, 4u);
    EXPECT_EQ(width_of(m->texture_handles[0]), 2u);   // TGA only
    EXPECT_EQ(width_of(m->texture_handles[1]), 8u);   // DDS
    EXPECT_EQ(width_of(m->texture_handles[2]), 12u);  // DDS before TGA
    EXPECT_EQ(m->texture_handles[3], kErrorTextureHandle);
    // Each texture is made under the model's own name key, so other models find it by name.
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t found = cgs_texture_find(m->texture_keys[i], 0);
        EXPECT_EQ(found, m->texture_handles[i]) << i;
        cgs_texture_release(found);
    }
    // Registered under the key of its path, not the data's own name.
    EXPECT_EQ(gs_model_from_handle(m->handle), m);
    cgs_model* by_path = cgs_model_find(gs_make_name_key(path.c_str()), 0);
    EXPECT_EQ(by_path, m);
    cgs_model_release(by_path);

    outcome second;
    EXPECT_EQ(cgs_model_load(path.c_str(), folder.c_str(), kModelAsync, record, &second), m);
    EXPECT_EQ(second.results, std::vector<int32_t>{1});  // settled already: told at once
    EXPECT_EQ(m->reference_count, 2);
    const uint32_t face = m->texture_handles[1];
    cgs_model_release(m);
    EXPECT_EQ(cgs_model_release(m), 0u);
    EXPECT_EQ(cgs_texture_get(face), nullptr);  // the model held the last reference
    EXPECT_EQ(first.count(), 1u);
}

TEST_F(ModelAsync, WaitersAttachWhileTheLoadIsPending) {
    zelk_test::gmd_spec spec;
    spec.textures = {"stone"};
    write_dds("stage/stone.dds", 4);

    constexpr int kWaiters = 9;  // more than the resource keeps in itself
    uint32_t* model_lock = g_gs_context->lock(kGsLockModel);
    // While this thread holds the model lock the completion cannot carry the load on: it stays pending.
    spin_lock_recursive(model_lock);
    outcome* o = nullptr;
    std::string path;
    cgs_model* m = load_pending("stage/rock", spec, o, path);
    if (m == nullptr) spin_unlock_recursive(model_lock);
    ASSERT_NE(m, nullptr);
    outcome& waiting = *o;
    EXPECT_EQ(state_of(m), kModelLoading);
    for (int i = 1; i < kWaiters; ++i) EXPECT_EQ(cgs_model_load(path.c_str(), nullptr, kModelAsync, record, &waiting), m);
    EXPECT_EQ(waiting.count(), 0u);
    spin_unlock_recursive(model_lock);

    ASSERT_TRUE(settled(waiting, kWaiters));
    EXPECT_EQ(waiting.results, std::vector<int32_t>(kWaiters, 1));
    EXPECT_EQ(waiting.models, std::vector<cgs_model*>(kWaiters, m));
    EXPECT_EQ(m->reference_count, kWaiters);  // the load kept no reference of its own
    EXPECT_EQ(width_of(m->texture_handles[0]), 4u);
    for (int i = 1; i < kWaiters; ++i) cgs_model_release(m);
    EXPECT_EQ(cgs_model_release(m), 0u);
    EXPECT_EQ(cgs_model_find(gs_make_name_key(path.c_str()), 0), nullptr);
}

// The load's completion builds through cgs_model::build_from_buffer: while the load is pending that build
// takes the load's texture folder and leaves the texture slots to the background reads, which then fill
// them; until then each slot shows the error texture, whose reference the slot gives back when its file
// arrives.
TEST_F(ModelAsync, TheCompletionsBuildLeavesTheTexturesToTheBackgroundReads) {
    zelk_test::gmd_spec spec;
    spec.textures = {"pebble"};
    write_dds("yard/pebble.dds", 4);
    uint32_t* model_lock = g_gs_context->lock(kGsLockModel);
    spin_lock_recursive(model_lock);
    outcome* o = nullptr;
    std::string path;
    cgs_model* m = load_pending("yard/wall", spec, o, path);
    if (m == nullptr) spin_unlock_recursive(model_lock);
    ASSERT_NE(m, nullptr);
    const uint16_t handle = m->handle;
    const int32_t error_references = error_texture_references();
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    EXPECT_EQ(cgs_model::build_from_buffer(m, data.data(), data.size(), m->flags), 0);
    EXPECT_EQ(m->handle, handle);
    EXPECT_TRUE(m->name == gs_make_name_key(path.c_str()));
    EXPECT_EQ(m->mesh_count, 1u);
    ASSERT_EQ(m->texture_count, 1u);
    // Not read here: the load reads it, and meanwhile the slot shows the error texture.
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    EXPECT_EQ(error_texture_references(), error_references + 1);
    EXPECT_NE(m->async_resource, nullptr);
    spin_unlock_recursive(model_lock);

    ASSERT_TRUE(settled(*o, 1));
    EXPECT_EQ(o->results, std::vector<int32_t>{1});
    // The read stores the texture in the slot first and gives the error texture's reference back after.
    EXPECT_TRUE(zelk_test::eventually(
        [&] { return width_of(slot_texture(m, 0)) == 4u && error_texture_references() == error_references; }))
        << "slot width " << width_of(slot_texture(m, 0)) << ", error texture references " << error_texture_references()
        << " against " << error_references;
    EXPECT_EQ(cgs_model_release(m), 0u);
}

TEST_F(ModelAsync, TheModelFileIsReadOnTheQueueItsCreationFlagsName) {
    // Creation bits 26-27 move to the buffer's queue bits 17-18, over the fixed bit 18.
    struct Case {
        uint32_t bits;
        uint32_t queue;
    };
    constexpr Case kCases[] = {{0, 2}, {1u << 26, 3}, {1u << 27, 2}, {3u << 26, 3}};
    zelk_test::gmd_spec spec;
    uint32_t* model_lock = g_gs_context->lock(kGsLockModel);
    int n = 0;
    for (const Case& c : kCases) {
        spin_lock_recursive(model_lock);
        outcome* o = nullptr;
        std::string path;
        cgs_model* m = load_pending("queue/m" + std::to_string(n++) + "_", spec, o, path, kModelAsync | c.bits);
        if (m == nullptr) spin_unlock_recursive(model_lock);
        ASSERT_NE(m, nullptr) << c.bits;
        ASSERT_NE(m->async_resource, nullptr);
        const csl_buffer* b = m->async_resource->buffer;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ((b->flags >> kBufferPriorityShift) & 7, c.queue) << c.bits;
        EXPECT_NE(b->flags & kBufferDecodeKvlz, 0u) << c.bits;
        spin_unlock_recursive(model_lock);
        ASSERT_TRUE(settled(*o, 1));
        EXPECT_EQ(o->results, std::vector<int32_t>{1});
        EXPECT_EQ(cgs_model_release(m), 0u);
    }
}

TEST_F(ModelAsync, ReleasingALoadingModelCancelsItsLoad) {
    zelk_test::gmd_spec spec;
    spec.textures = {"bark"};
    write_dds("tree/bark.dds", 4);
    uint32_t* model_lock = g_gs_context->lock(kGsLockModel);
    spin_lock_recursive(model_lock);
    outcome* pending = nullptr;
    std::string path;
    cgs_model* m = load_pending("tree/oak", spec, pending, path);
    if (m == nullptr) spin_unlock_recursive(model_lock);
    ASSERT_NE(m, nullptr);
    outcome& o = *pending;
    const uint16_t handle = m->handle;
    // Whether the read has ended (its completion then waits for the model lock) or not, the release ends
    // the load.
    EXPECT_EQ(cgs_async_resource_mesh_live(), 1u);
    EXPECT_EQ(cgs_model_release(m), 0u);  // the load holds no reference: the instance goes at once
    EXPECT_EQ(gs_model_from_handle(handle), nullptr);
    EXPECT_EQ(cgs_async_resource_mesh_live(), 0u);  // and so does its load, read cancelled
    spin_unlock_recursive(model_lock);
    EXPECT_EQ(cgs_model_find(gs_make_name_key(path.c_str()), 0), nullptr);
    // The completion gave up: once the load is gone nobody can be told.
    EXPECT_EQ(o.count(), 0u);
    // Loading the path again reads it afresh.
    outcome again;
    cgs_model* n = cgs_model_load(path.c_str(), nullptr, kModelAsync, record, &again);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(settled(again, 1));
    EXPECT_EQ(again.results, std::vector<int32_t>{1});
    EXPECT_EQ(width_of(n->texture_handles[0]), 4u);
    EXPECT_EQ(cgs_model_release(n), 0u);
}

TEST_F(ModelAsync, SeveralThreadsLoadModelsSharingTexturesAtOnce) {
    constexpr int kModels = 6;
    constexpr int kThreads = 4;
    const std::string folder = dir_.path() + "/tex/";
    const std::vector<std::string> names = {"wall", "floor", "door", "roof", "gate"};
    for (size_t i = 0; i < names.size(); ++i) write_dds("tex/" + names[i] + ".dds", 4 + 4 * uint32_t(i));
    std::vector<std::string> paths;
    for (int k = 0; k < kModels; ++k) {
        zelk_test::gmd_spec spec;
        spec.name = "room" + std::to_string(k);
        for (int t = 0; t < 3; ++t) spec.textures.push_back(names[size_t(k + t) % names.size()]);
        spec.textures.push_back("missing");
        paths.push_back(write_model("room" + std::to_string(k) + ".gmd", spec));
    }
    outcome outcomes[kThreads];
    cgs_model* models[kThreads][kModels] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int j = 0; j < kModels; ++j) {
                const int k = (j + t) % kModels;  // the threads meet on every model in another order
                models[t][k] = cgs_model_load(paths[size_t(k)].c_str(), folder.c_str(), kModelAsync, record,
                                              &outcomes[t]);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(settled(outcomes[t], kModels)) << t;
        EXPECT_EQ(outcomes[t].results, std::vector<int32_t>(kModels, 1)) << t;
    }
    std::map<std::string, uint32_t> by_name;
    for (int k = 0; k < kModels; ++k) {
        cgs_model* m = models[0][k];
        ASSERT_NE(m, nullptr);
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(models[t][k], m) << "one instance per path";
        EXPECT_EQ(m->reference_count, kThreads);
        ASSERT_EQ(m->texture_count, 4u);
        for (uint32_t i = 0; i < 3; ++i) {
            const size_t name = size_t(k + int(i)) % names.size();
            EXPECT_EQ(width_of(m->texture_handles[i]), 4 + 4 * uint32_t(name)) << k << " " << i;
            // Models naming the same texture share one texture.
            const auto [seen, fresh] = by_name.emplace(names[name], m->texture_handles[i]);
            EXPECT_EQ(seen->second, m->texture_handles[i]) << names[name];
        }
        EXPECT_EQ(m->texture_handles[3], kErrorTextureHandle);
    }
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kModels; ++k) cgs_model_release(models[t][k]);
    for (const auto& [name, handle] : by_name) EXPECT_EQ(cgs_texture_get(handle), nullptr) << name;
}

TEST_F(ModelAsync, MissingFileLeavesAFailedEmptyInstance) {
    outcome o;
    const std::string path = dir_.file("none.gmd");
    cgs_model* m = cgs_model_load(path.c_str(), nullptr, kModelAsync, record, &o);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(settled(o, 1));
    EXPECT_EQ(o.results, std::vector<int32_t>{-1});
    EXPECT_EQ(state_of(m), kModelFailed);
    EXPECT_EQ(m->mesh_count, 0u);
    EXPECT_NE(m->handle, 0);

    // The failed instance has left the name tree: asking again, once the file is there, loads it anew.
    EXPECT_EQ(cgs_model_find(gs_make_name_key(path.c_str()), 0), nullptr);
    write_model("none.gmd", zelk_test::gmd_spec{});
    outcome again;
    cgs_model* fresh = cgs_model_find_or_create_async(gs_make_name_key(path.c_str()), path.c_str(), nullptr,
                                                      kModelAsync, record, &again);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, m);
    ASSERT_TRUE(settled(again, 1));
    EXPECT_EQ(again.results, std::vector<int32_t>{1});
    EXPECT_EQ(state_of(fresh), kModelReady);
    EXPECT_EQ(fresh->mesh_count, 1u);
    EXPECT_EQ(cgs_model_release(fresh), 0u);
    EXPECT_EQ(state_of(m), kModelFailed);  // the old instance stays, empty, with its holder

    // The completion's build fills the kept instance; its slot and key stay.
    zelk_test::gmd_spec spec;
    spec.name = "data's own name";
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    const uint16_t handle = m->handle;
    EXPECT_EQ(cgs_model::build_from_buffer(m, data.data(), data.size(), m->flags), 0);
    EXPECT_EQ(m->handle, handle);
    EXPECT_EQ(m->mesh_count, 1u);
    EXPECT_TRUE(m->name == gs_make_name_key(path.c_str()));
    std::vector<uint8_t> bad = data;
    bad[10] = 0;  // version below the oldest
    EXPECT_EQ(cgs_model::build_from_buffer(m, data.data(), data.size(), m->flags), 0);  // built again
    EXPECT_EQ(cgs_model::build_from_buffer(m, bad.data(), bad.size(), m->flags), kGsFail);
    EXPECT_EQ(cgs_model_release(m), 0u);
    EXPECT_EQ(gs_model_from_handle(handle), nullptr);
}

TEST_F(ModelAsync, BadModelFileFailsAndGivesEverythingBack) {
    zelk_test::gmd_spec spec;
    spec.mesh_list.resize(1);
    spec.mesh_list[0].vertex_buffer = 3;
    const std::string path = write_model("bad.gmd", spec);
    const int64_t live = plat::gpu::control().live_objects();
    outcome o;
    cgs_model* m = cgs_model_load(path.c_str(), nullptr, kModelAsync, record, &o);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(settled(o, 1));
    EXPECT_EQ(o.results, std::vector<int32_t>{-1});
    EXPECT_EQ(state_of(m), kModelFailed);
    EXPECT_EQ(m->vertex_buffer_count, 0u);
    EXPECT_EQ(plat::gpu::control().live_objects(), live);
    EXPECT_EQ(cgs_model_release(m), 0u);
}

TEST_F(ModelAsync, TextureFlagsOfTheBackgroundLoad) {
    zelk_test::gmd_spec spec;
    spec.textures = {"leaf", "bark"};
    const std::string path = write_model("tree.gmd", spec);
    dir_.write("leaf.tga", zelk_test::tga_2x2());
    struct row {
        uint32_t flags;
        uint32_t leaf_width;  // 0: the error texture
    } rows[] = {
        {kModelAsync, 2},
        {kModelAsync | kModelCheckTextureFile, 0},  // a file on disk in no archive is not in the file tree
        {kModelAsync | kModelNoTextures, 0},
    };
    for (const row& r : rows) {
        outcome o;
        cgs_model* m = cgs_model_load(path.c_str(), nullptr, r.flags, record, &o);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(settled(o, 1));
        EXPECT_EQ(o.results, std::vector<int32_t>{1});
        ASSERT_EQ(m->texture_count, 2u);
        if (r.leaf_width == 0)
            EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
        else
            EXPECT_EQ(width_of(m->texture_handles[0]), r.leaf_width);
        EXPECT_EQ(m->texture_handles[1], kErrorTextureHandle);
        EXPECT_EQ(cgs_model_release(m), 0u);
    }
}

TEST_F(ModelAsync, ATextureUnderAPackThatLacksItIsNotLookedForElsewhere) {
    zelk_test::gmd_spec spec;
    spec.textures = {"leaf", "bark"};
    const std::string path = write_model("tree.gmd", spec);
    // The pack "tex" covers the texture folder: it holds "leaf.tga" and "bark.dds" but no "leaf.dds".
    const std::string pack = dir_.write(
        "tex.par", zelk_test::write_par({{"leaf.tga", zelk_test::tga_2x2()}, {"bark.dds", dds_bytes(8)}}));
    const uint32_t archive = archive_load_sync(pack.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, 0u);
    const std::string folder = dir_.path() + "/tex/";
    struct row {
        uint32_t flags;
        uint32_t leaf_width;  // 0: the error texture
    } rows[] = {
        {kModelAsync, 0},                           // "leaf.dds" is missing from the pack: skipped
        {kModelAsync | kModelCheckTextureFile, 2},  // checked: the ".tga" the pack holds is read
    };
    for (const row& r : rows) {
        outcome o;
        cgs_model* m = cgs_model_load(path.c_str(), folder.c_str(), r.flags, record, &o);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(settled(o, 1));
        EXPECT_EQ(o.results, std::vector<int32_t>{1});
        ASSERT_EQ(m->texture_count, 2u);
        if (r.leaf_width == 0)
            EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle) << r.flags;
        else
            EXPECT_EQ(width_of(m->texture_handles[0]), r.leaf_width) << r.flags;
        EXPECT_EQ(width_of(m->texture_handles[1]), 8u) << r.flags;
        EXPECT_EQ(cgs_model_release(m), 0u);
    }
    archive_unmount(archive);
}

}  // namespace
