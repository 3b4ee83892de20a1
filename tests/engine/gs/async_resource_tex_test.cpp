#include "engine/gs/async_resource_tex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/texture.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"
#include "engine/system/notification.h"
#include "engine/system/par_archive.h"
#include "engine/base/path.h"
#include "engine/system/time.h"
#include "gs_fixture.h"
#include "platform/gpu/control.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using vqd::g_gs_context;

// What the notifications of the loads saw.
struct Waiters {
    std::atomic<int> fired{0};
    std::atomic<int> failed{0};
    std::atomic<uintptr_t> last_owner{0};
};

void on_ready(vqd::engine_handle handle, int32_t result, uintptr_t owner, void* user) {
    auto* w = static_cast<Waiters*>(user);
    if (result < 0) w->failed.fetch_add(1);
    w->last_owner.store(owner);
    w->fired.fetch_add(1);
    vqd::notification_destroy(handle);  // done when this call returns
}

// A shared texture load started by the graphics layer over a running file system.
class AsyncTexture : public ::testing::Test {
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
    }
    void TearDown() override {
        // A loader frees itself after its waiters ran: shutdown waits for the last one.
        EXPECT_TRUE(zelk_test::eventually([] { return vqd::cgs_async_resource_tex_live() == 0; }));
        vqd::gs_shutdown();
        vqd::file_system_stop();
        vqd::handle_table_release();
        plat::gpu::control().reset();
    }

    // A 32-bit RGBA DDS file of width x 4 texels, every texel of the colour (r, g, b, 255).
    std::string write_dds(const std::string& name, uint32_t width, uint8_t r, uint8_t g, uint8_t b) {
        gs_test::bytes d;
        d.u32(gs_test::fourcc("DDS "));
        for (uint32_t w : {124u, 0x1007u, 4u, width, 0u, 0u, 1u}) d.u32(w);  // size, flags, height, width, ..., mips
        d.zeros(44);
        for (uint32_t w : {32u, 0x41u, 0u, 32u, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, 0x1000u, 0u}) d.u32(w);
        d.zeros(12);
        for (uint32_t i = 0; i < width * 4; ++i) d.u32(r | g << 8 | b << 16 | 0xFFu << 24);
        return dir_.write(name, std::string(d.v.begin(), d.v.end()));
    }

    vqd::engine_handle notification(Waiters* w) { return vqd::notification_create(&on_ready, w, nullptr); }

    zelk_test::TempDir dir_;
};

bool ready(uint32_t id) {
    vqd::cgs_texture_info info;
    return vqd::cgs_texture_get_info(&info, id) == 0 && (info.word & (1u << 16)) != 0;
}

TEST_F(AsyncTexture, SeveralThreadsLoadSharedTexturesThatFillInTheBackground) {
    constexpr int kFiles = 6;
    constexpr int kThreads = 4;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back(write_dds("tex/wall" + std::to_string(i) + ".dds", 4 + 4 * uint32_t(i), uint8_t(10 * i), 0, 0));
    Waiters waiters;
    uint32_t ids[kThreads][kFiles] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kFiles; ++k) {
                const int i = (k + t) % kFiles;  // the threads meet on every file in another order
                ids[t][i] = vqd::cgs_texture_load(paths[size_t(i)].c_str(), vqd::kTextureFlagShared, notification(&waiters));
            }
        });
    }
    for (std::thread& th : threads) th.join();
    ASSERT_TRUE(zelk_test::eventually([&] { return waiters.fired.load() == kThreads * kFiles; }));
    EXPECT_EQ(waiters.failed.load(), 0);

    const vqd::cgs_gpu_texture* placeholder = vqd::cgs_texture_get_gpu(2);
    for (int i = 0; i < kFiles; ++i) {
        const uint32_t id = ids[0][i];
        ASSERT_NE(id, 0u);
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(ids[t][i], id) << "one texture per file";
        EXPECT_TRUE(ready(id));
        vqd::cgs_texture* tex = vqd::cgs_texture_get(id);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->reference_count, kThreads);
        EXPECT_NE(tex->gpu, placeholder);
        EXPECT_EQ(tex->width(), 4u + 4u * uint32_t(i));
        EXPECT_EQ(tex->height(), 4u);
        for (int t = 0; t < kThreads; ++t) vqd::cgs_texture_release(id);
        EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
    }
}

TEST_F(AsyncTexture, ALoadThatFailsLeavesThePlaceholderAndTellsTheWaiters) {
    const std::string kinds[] = {
        dir_.file("tex/missing.dds"),
        dir_.write("tex/garbage.dds", "DDS but not an image"),
    };
    for (const std::string& path : kinds) {
        Waiters waiters;
        const uint32_t id = vqd::cgs_texture_load(path.c_str(), vqd::kTextureFlagShared, notification(&waiters));
        ASSERT_NE(id, 0u) << path;
        ASSERT_TRUE(zelk_test::eventually([&] { return waiters.fired.load() == 1; })) << path;
        EXPECT_EQ(waiters.failed.load(), 1) << path;
        EXPECT_TRUE(ready(id)) << path;
        EXPECT_EQ(vqd::cgs_texture_get_gpu(id), vqd::cgs_texture_get_gpu(2)) << path;
        // The failed texture has left its registry: its name no longer finds it.
        EXPECT_EQ(vqd::cgs_texture_find(vqd::cgs_texture_path_key(path.c_str()), vqd::kTextureFlagShared), 0u) << path;
        EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    }
}

TEST_F(AsyncTexture, ANameWhoseLoadFailedIsReadAgainByTheNextLoad) {
    const std::string path = dir_.file("tex/late.dds");
    Waiters first;
    const uint32_t failed = vqd::cgs_texture_load(path.c_str(), vqd::kTextureFlagShared, notification(&first));
    ASSERT_NE(failed, 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return first.fired.load() == 1; }));
    EXPECT_EQ(first.failed.load(), 1);
    write_dds("tex/late.dds", 8, 1, 2, 3);
    // The failed texture is still held, yet the same name now loads the file that has appeared.
    Waiters second;
    const uint32_t loaded = vqd::cgs_texture_load(path.c_str(), vqd::kTextureFlagShared, notification(&second));
    ASSERT_NE(loaded, 0u);
    EXPECT_NE(loaded, failed);
    ASSERT_TRUE(zelk_test::eventually([&] { return second.fired.load() == 1; }));
    EXPECT_EQ(second.failed.load(), 0);
    EXPECT_EQ(vqd::cgs_texture_get(loaded)->width(), 8u);
    EXPECT_EQ(vqd::cgs_texture_release(failed), 0);
    EXPECT_EQ(vqd::cgs_texture_release(loaded), 0);
}

TEST_F(AsyncTexture, ALoadWhoseReadCannotStartTellsTheWaitersAndLeavesTheRegistry) {
    // A pack mounted over the folder that lacks the file: the read is refused at once, the disk untried.
    char mount_path[vqd::kPathChars];
    vqd::path_normalize(mount_path, vqd::kPathChars, dir_.file("pack").c_str());
    const std::string pack = zelk_test::write_par({{"other.dds", "in pack"}});
    std::vector<uint64_t> block((pack.size() + 7) / 8);
    std::memcpy(block.data(), pack.data(), pack.size());
    const uint32_t archive = vqd::archive_mount(mount_path, block.data(), pack.size(), 0, vqd::kArchiveOnMemory);
    ASSERT_NE(archive, 0u);
    const std::string path = dir_.file("pack/absent.dds");
    const vqd::gs_name_key key = vqd::cgs_texture_path_key(path.c_str());

    Waiters first;
    const uint32_t dead = vqd::cgs_texture_load(path.c_str(), vqd::kTextureFlagShared, notification(&first));
    ASSERT_NE(dead, 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return first.fired.load() == 1; }));
    EXPECT_EQ(first.failed.load(), 1);
    EXPECT_EQ(vqd::cgs_texture_get(dead)->cpu_object, nullptr);
    EXPECT_EQ(vqd::cgs_texture_get_gpu(dead), vqd::cgs_texture_get_gpu(2));
    EXPECT_EQ(vqd::cgs_texture_find(key, vqd::kTextureFlagShared), 0u);

    // The name is tried again rather than handing out the texture that never loads.
    Waiters second;
    const uint32_t again = vqd::cgs_texture_load(path.c_str(), vqd::kTextureFlagShared, notification(&second));
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, dead);
    ASSERT_TRUE(zelk_test::eventually([&] { return second.fired.load() == 1; }));
    EXPECT_EQ(second.failed.load(), 1);
    EXPECT_EQ(vqd::cgs_texture_release(dead), 0);
    EXPECT_EQ(vqd::cgs_texture_release(again), 0);
    EXPECT_EQ(vqd::archive_unmount(archive), 0u);
}

TEST_F(AsyncTexture, TheFileIsReadOnTheQueueItsCreationFlagsName) {
    // Creation bits 26-27 move to the buffer's queue bits 17-18, over the fixed bit 18.
    struct Case {
        uint32_t bits;
        uint32_t queue;
    };
    constexpr Case kCases[] = {{0, 2}, {1u << 26, 3}, {1u << 27, 2}, {3u << 26, 3}};
    uint32_t* lock = g_gs_context->lock(vqd::kGsLockTexture);
    int n = 0;
    for (const Case& c : kCases) {
        // While this thread holds the texture lock the load stays pending. A read that ends inside the start
        // finishes there at once: that load is let go and another file tried.
        bool seen = false;
        for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
            const std::string path = write_dds("queue/t" + std::to_string(n++) + ".dds", 4, 1, 2, 3);
            Waiters waiters;
            vqd::spin_lock_recursive(lock);
            const uint32_t id = vqd::cgs_texture_load(path.c_str(), vqd::kTextureFlagShared | c.bits, notification(&waiters));
            ASSERT_NE(id, 0u);
            auto* loader = static_cast<vqd::cgs_async_resource_tex*>(vqd::cgs_texture_get(id)->cpu_object);
            if (loader != nullptr && loader->buffer != nullptr) {
                seen = true;
                EXPECT_EQ((loader->buffer->flags >> vqd::kBufferPriorityShift) & 7, c.queue) << c.bits;
                EXPECT_NE(loader->buffer->flags & vqd::kBufferDecodeKvlz, 0u) << c.bits;
            }
            vqd::spin_unlock_recursive(lock);
            ASSERT_TRUE(zelk_test::eventually([&] { return waiters.fired.load() == 1; }));
            EXPECT_EQ(waiters.failed.load(), 0);
            EXPECT_EQ(vqd::cgs_texture_release(id), 0);
        }
        EXPECT_TRUE(seen) << c.bits;
    }
}

TEST_F(AsyncTexture, ATextureReleasedWhileLoadingIsNotTouchedByItsLoad) {
    const std::string path = write_dds("tex/gone.dds", 8, 1, 2, 3);
    Waiters waiters;
    uint32_t* lock = g_gs_context->lock(vqd::kGsLockTexture);
    // While this thread holds the texture lock the load cannot finish: the texture goes first.
    vqd::spin_lock_recursive(lock);
    const uint32_t id = vqd::cgs_texture_load(path.c_str(), vqd::kTextureFlagShared, notification(&waiters));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    static const uint8_t texel[4] = {9, 9, 9, 9};
    const uint32_t other = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049,
                                                   vqd::gs_make_name_key("<unique>"), 0, texel, nullptr);
    EXPECT_EQ(other, id);  // the slot is taken again
    vqd::spin_unlock_recursive(lock);
    ASSERT_TRUE(zelk_test::eventually([&] { return waiters.fired.load() == 1; }));
    EXPECT_EQ(waiters.failed.load(), 1);
    EXPECT_EQ(waiters.last_owner.load(), 0u);
    EXPECT_EQ(vqd::cgs_texture_get(other)->width(), 1u);  // the new texture kept its own contents
    vqd::cgs_texture_release(other);
}

}  // namespace
