/*
 * Starts and stops the engine's library context, whole and in part, and checks what each step
 * leaves behind in the one static context. The first test takes the full route through
 * engine_start, a real file read and engine_stop; the others call init and shutdown directly,
 * mostly with a changed configuration. Context and thread table are shared by the whole process,
 * so a test has to stop what it started, and thread counts are compared with a count taken
 * beforehand.
 */
#include "engine/system/engine_start.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <string>

#include "engine/base/allocator.h"
#include "engine/base/block_pool.h"
#include "engine/base/library_context.h"
#include "engine/base/virtual_block.h"
#include "engine/system/default_file_access.h"
#include "engine/system/disk_file_access.h"
#include "engine/system/file_access.h"
#include "engine/system/file_async.h"
#include "engine/system/file_request.h"
#include "engine/system/thread.h"
#include "engine/system/thread_index.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::eventually;

// Whether the calling thread has an index in the thread table (earlier tests in the same process may
// have left it registered).
bool calling_thread_registered() {
    vqd::library_context& c = *vqd::g_library_context;
    vqd::spin_lock(&c.thread_table_lock.word);
    // The search runs under the table's lock because engine threads add and remove their entries
    // at any time. Index 0 means the thread was not found.
    const uint32_t found = vqd::thread_detail::find_index(c, vqd::thread_detail::system_thread_id());
    vqd::spin_unlock(&c.thread_table_lock.word);
    return found != 0;
}

TEST(EngineStart, StartsEverythingAndStopsItAgainTwice) {
    vqd::library_context& c = vqd::library_context_static();
    zelk_test::TempDir dir;
    const std::string path = dir.write("f.bin", zelk_test::pattern_bytes(3000));
    // The second round shows that the stop returns the static context to a state from which a
    // start works again.
    for (int round = 0; round < 2; ++round) {
        // Threads that earlier tests registered stay in the table: count from what is there now.
        const uint32_t before = zelk_test::engine_thread_count();
        // This has to be asked before the start, which registers the calling thread itself and
        // would make the answer true in every case.
        const bool main_registered = calling_thread_registered();
        ASSERT_EQ(vqd::engine_start(0x400000), 0u) << round;
        EXPECT_EQ(vqd::g_library_context, &c);
        EXPECT_EQ(c.descriptor.size, 16u);
        EXPECT_EQ(c.descriptor.context, reinterpret_cast<uint64_t>(&c));
        EXPECT_NE(c.main_thread_index, 0u);
        EXPECT_EQ(c.main_thread_id, vqd::thread_detail::system_thread_id());
        EXPECT_EQ(c.handle_capacity, vqd::kEngineHandleCount);
        EXPECT_EQ(c.scratch_size, 0x400000u);
        EXPECT_EQ(c.file_object_count, vqd::kEngineFileObjects);
        EXPECT_NE(c.pool, nullptr);
        EXPECT_EQ(c.current_allocator, &c.pool_allocator);
        EXPECT_EQ(c.default_stack_size, vqd::kEngineStackBytes);
        EXPECT_EQ(c.debug_flag, 1u);
        EXPECT_GE(c.processor_count, 1u);
        EXPECT_NE(c.time_frequency, 0);
        // The mask keeps the two rounding bits (0x6000), flush-to-zero (0x8000) and
        // denormals-are-zero (0x0040). The sticky exception flags are left out, since ordinary
        // float arithmetic can set them. The register belongs to the thread, so this speaks only
        // for the calling one.
        EXPECT_EQ(_mm_getcsr() & 0xE040u, 0x8040u);  // nearest, flush-to-zero, denormals-are-zero
        EXPECT_NE(vqd::file_system_current(), nullptr);
        // The file system works end to end.
        const uint32_t f = vqd::file_open_read(path.c_str());
        ASSERT_NE(f, 0u);
        char buffer[3000];
        EXPECT_EQ(vqd::file_read(f, buffer, 3000), 3000);
        EXPECT_EQ(vqd::file_close(f), 0u);
        // Main, file callback, two readers, six job workers and the job server. A new thread registers when it
        // first runs, which under load can be a little after the start returns.
        const uint32_t engine_threads = main_registered ? 10 : 11;
        EXPECT_TRUE(calling_thread_registered());
        EXPECT_TRUE(eventually([&] { return zelk_test::engine_thread_count() == before + engine_threads; }))
            << round << ": " << zelk_test::engine_thread_count() << " after " << before;

        vqd::engine_stop();
        // After the stop the pointers are null and both allocators are the built-in default again,
        // so nothing refers to the pool or the blocks that were given up.
        EXPECT_EQ(c.main_thread_index, 0u);
        EXPECT_EQ(c.pool, nullptr);
        EXPECT_EQ(c.base_allocator, &c.default_allocator);
        EXPECT_EQ(c.current_allocator, &c.default_allocator);
        EXPECT_EQ(c.scratch_block, nullptr);
        EXPECT_EQ(c.file_object_block, nullptr);
        EXPECT_EQ(c.handle_slots, nullptr);
        EXPECT_EQ(vqd::file_system_current(), nullptr);
        EXPECT_EQ(vqd::file_access_get(), nullptr);
        EXPECT_TRUE(eventually([&] { return zelk_test::engine_thread_count() == before; })) << round;
        // The calling thread ends as it began: an entry made by the start is taken out again, one
        // that was there before is kept.
        EXPECT_EQ(calling_thread_registered(), main_registered);
    }
}

TEST(EngineStart, ReaderZeroKeepsTheDiskAccessThatWasCurrent) {
    ASSERT_EQ(vqd::library_context::init(nullptr), 0u);
    vqd::isl_file_access* disk = vqd::file_access_get();
    // The cast checks the concrete type: init alone has already put a disk access in place, before
    // any file system exists.
    ASSERT_NE(dynamic_cast<vqd::csl_file_access*>(disk), nullptr);
    ASSERT_EQ(vqd::file_system_install_default(), 0u);
    EXPECT_EQ(vqd::file_access_get(), disk);
    // The file system takes over the current access instead of bringing another one. Its removal
    // below clears only the file system and leaves the same pointer current for the shutdown.
    EXPECT_EQ(vqd::file_system_current()->engine_access(), disk);
    vqd::file_system_remove_default();
    EXPECT_EQ(vqd::file_access_get(), disk);
    EXPECT_EQ(vqd::file_system_current(), nullptr);
    EXPECT_EQ(vqd::library_context::shutdown(), 0u);
}

TEST(EngineStart, ANullRecordGivesTheDefaults) {
    vqd::library_context& c = vqd::library_context_static();
    ASSERT_EQ(vqd::library_context::init(nullptr), 0u);
    // The defaults give a scratch block of 512 KiB, against the 4 MiB asked for in the first test,
    // and a pool of 4096 blocks of 128 bytes, again 512 KiB.
    EXPECT_EQ(c.scratch_size, 0x80000u);
    EXPECT_EQ(vqd::virtual_block_size(c.scratch_block), 0x80000u);
    EXPECT_EQ(c.handle_capacity, 0x10000u);
    EXPECT_EQ(c.file_object_count, 128u);
    EXPECT_NE(c.pool, nullptr);
    EXPECT_EQ(c.pool->block_count, 4096u);
    EXPECT_EQ(c.pool->block_size, 128u);
    EXPECT_EQ(vqd::library_context::shutdown(), 0u);
    // A second shutdown in a row succeeds, so callers need not track whether the context is still
    // up.
    EXPECT_EQ(vqd::library_context::shutdown(), 0u);  // nothing left to stop
}

// Counts what the base allocator hands out and takes back.
class CountingAllocator : public vqd::isl_allocator {
public:
    // The counters are plain integers, so the allocator may be used by one thread at a time only.
    void* allocate(size_t size, uint32_t alignment) override {
        ++allocations;
        return vqd::mem_alloc(size, alignment);
    }
    void free(void* block) override {
        // Freeing null matches no allocation and is not counted; otherwise equal counts would not
        // mean that every block came back.
        if (block != nullptr) ++frees;
        vqd::mem_free(block);
    }
    int allocations = 0;
    int frees = 0;
};

TEST(EngineStart, WithoutPoolTheBaseAllocatorIsCurrent) {
    vqd::library_context& c = vqd::library_context_static();
    CountingAllocator base;
    vqd::engine_config config = vqd::engine_config_default();
    // With no blocks there is no pool, and the base allocator itself has to serve as the current
    // one. It is a local object, so the shutdown must come before it goes out of scope.
    config.pool_block_count = 0;
    config.allocator = &base;
    ASSERT_EQ(vqd::library_context::init(&config), 0u);
    EXPECT_EQ(c.pool, nullptr);
    EXPECT_EQ(c.base_allocator, &base);
    EXPECT_EQ(c.current_allocator, &base);
    // The count is taken just before the shutdown, which has no pool storage to give back and so
    // must free nothing here.
    const int frees = base.frees;
    EXPECT_EQ(vqd::library_context::shutdown(), 0u);
    EXPECT_EQ(base.frees, frees);
    EXPECT_EQ(c.current_allocator, &c.default_allocator);
}

TEST(EngineStart, ThePoolStorageGoesBackToTheBaseAllocator) {
    CountingAllocator base;
    vqd::engine_config config = vqd::engine_config_default();
    config.allocator = &base;
    config.pool_block_count = 16;
    ASSERT_EQ(vqd::library_context::init(&config), 0u);
    vqd::library_context& c = vqd::library_context_static();
    ASSERT_NE(c.pool, nullptr);
    EXPECT_EQ(c.pool->block_count, 16u);
    // The block goes back before the shutdown, because the pool's storage is released there.
    void* small = c.current_allocator->allocate(64, 16);
    EXPECT_NE(small, nullptr);
    c.current_allocator->free(small);
    EXPECT_EQ(vqd::library_context::shutdown(), 0u);
    // Only the balance is checked, not how many blocks the base allocator handed out.
    EXPECT_EQ(base.allocations, base.frees);
}

TEST(EngineStart, AScratchBlockThatCannotBeHadFailsTheStart) {
    vqd::engine_config config = vqd::engine_config_default();
    config.scratch_size = 0;  // the system gives no empty region
    const uint32_t result = vqd::library_context::init(&config);
    if (result == 0) GTEST_SKIP() << "an empty scratch block was granted";
    EXPECT_EQ(result, 0x80004005u);
    // The start gives up before it reserves the file objects. The context is then half built, and
    // the stop below has to cope with parts that were never made.
    EXPECT_EQ(vqd::g_library_context->file_object_block, nullptr);
    vqd::engine_stop();  // stops what was built, without a job system or file system
    EXPECT_EQ(vqd::g_library_context->main_thread_index, 0u);
}

}  // namespace
