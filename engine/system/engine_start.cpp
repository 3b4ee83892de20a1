/*
 * Sets up and tears down the single static library context that the engine shares through
 * g_library_context. engine_start passes a configuration to library_context::init, which chooses
 * the allocators first and then creates the handle table, scratch block, time base and file
 * system. On success the default file access is wrapped around the one in place. engine_stop ends
 * the jobs, removes that wrapper and lets shutdown release the rest, with the pool last among the
 * memory users.
 */
#include "engine/system/engine_start.h"

#include <sched.h>
#include <unistd.h>

#include "engine/base/allocator.h"
#include "engine/base/block_pool.h"
#include "engine/base/library_context.h"
#include "engine/system/debug_output.h"
#include "engine/system/default_file_access.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "engine/system/thread.h"
#include "engine/system/time.h"

namespace vqd {

namespace {

constexpr uint32_t kStartFail = 0x80004005;

uint64_t process_affinity_low32() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Process id 0 means the calling thread. A failed query gives a mask of 0.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    uint64_t mask = 0;
    // CPUs 0 and 2 give 1 + 4 = 5; CPUs from 32 up are left out of the mask.
    for (int cpu = 0; cpu < 32; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
    return mask;
}

// The small-block pool over storage from the base allocator; without storage or header the base
// allocator stays the current one.
void build_pool(library_context& c, uint32_t count) {
    const uint32_t bytes = block_pool_storage_size(kEnginePoolBlockBytes, count);
    // A storage size of 0 counts as no storage. The default 4096 blocks of 128 bytes take 512 KiB
    // for the blocks alone.
    void* storage = bytes != 0 ? c.base_allocator->allocate(bytes, kEnginePoolBlockBytes) : nullptr;
    if (storage == nullptr) return;
    block_pool* pool = block_pool_create_in(kEnginePoolBlockBytes, count, storage);
    if (pool == nullptr) {
        c.base_allocator->free(storage);
        return;
    }
    c.pool_allocator.bind(c.base_allocator, pool);
    c.pool = pool;
    // Switched last, once the pool allocator is bound, so no allocation can reach it half set up.
    c.current_allocator = &c.pool_allocator;
}

}  // namespace

engine_config engine_config_default() {
    // Value initialization leaves the allocator null, the cache size 0 and the reserved fields 0.
    engine_config config{};
    config.handle_count = kEngineHandleCount;
    config.scratch_size = kEngineDefaultScratch;
    config.file_object_count = kEngineFileObjects;
    config.pool_block_count = kEnginePoolBlocks;
    config.thread_stack_size = kEngineStackBytes;
    return config;
}

uint32_t library_context::init(const engine_config* given) {
    library_context& c = library_context_static();
    g_library_context = &c;
    c.descriptor.size = sizeof(library_context_descriptor);
    c.descriptor.context = reinterpret_cast<uint64_t>(&c);

    // The record is copied, so it may go away after the call. An allocator it names is kept by
    // pointer and must last until shutdown.
    const engine_config config = given != nullptr ? *given : engine_config_default();
    c.default_stack_size = config.thread_stack_size;

    thread_attach();
    // Index 0 in the thread block is taken as not set, and the index is then asked for.
    c.main_thread_index = t_thread_block.thread_index != 0 ? t_thread_block.thread_index : thread_current_index();

    c.base_allocator = config.allocator != nullptr ? config.allocator : &c.default_allocator;
    // Must precede build_pool, whose pool header comes from the current allocator.
    c.current_allocator = c.base_allocator;
    if (config.pool_block_count != 0) build_pool(c, config.pool_block_count);

    handle_table_init(config.handle_count);
    c.main_thread_id = thread_detail::system_thread_id();
    thread_set_float_mode();

    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which becomes one processor.
    c.processor_count = processors > 0 ? static_cast<uint32_t>(processors) : 1;
    c.affinity_mask = process_affinity_low32();

    c.debug_flag = 0;
    debug_set_enabled(1);

    // From here the first nonzero result ends init. A scratch failure is reported as kStartFail,
    // while time and file system failures keep their own codes.
    if (scratch_block_create(config.scratch_size) != 0) return kStartFail;
    if (const uint32_t result = time_init(); result != 0) return result;
    if (const uint32_t result = file_system_start(config.file_object_count, config.cache_size); result != 0)
        return result;
    return 0;
}

uint32_t library_context::shutdown() {
    library_context& c = *g_library_context;
    // A context that does not match is left untouched, and the result is 0 just as after a full
    // shutdown.
    if (c.tag != kLibraryContextTag || c.version != kLibraryContextVersion || c.size != sizeof(library_context))
        return 0;
    file_system_stop();
    time_shutdown();
    scratch_block_release();
    handle_table_release();

    // The pool outlives the steps above because current_allocator still leads to it, so blocks
    // taken from it can be given back.
    if (block_pool* pool = c.pool) {
        c.pool = nullptr;
        // The pool's header came from the base allocator, the current one when it was built.
        c.current_allocator = c.base_allocator;
        c.pool_allocator.unbind();
        // Storage the caller supplied is marked in bit 0; the pool keeps it, and it goes back here.
        void* storage = (pool->storage & 1) ? reinterpret_cast<void*>(pool->storage & ~uintptr_t{1}) : nullptr;
        // The storage address was read before this call because the header holding it is destroyed
        // here. Bit 0 is free for the mark since storage is 128-byte aligned: 0x10001 stands for
        // 0x10000.
        block_pool_destroy(pool);
        c.base_allocator->free(storage);
    }
    // Drops the last reference to a caller's allocator, which may be destroyed after this.
    c.base_allocator = &c.default_allocator;
    c.current_allocator = &c.default_allocator;

    thread_detach();
    c.main_thread_index = 0;
    return 0;
}

uint32_t engine_start(uint32_t scratch_size) {
    engine_config config = engine_config_default();
    config.scratch_size = scratch_size;
    const uint32_t result = library_context::init(&config);
    // Its result is not passed on: if the wrapper cannot be allocated, the file access already in
    // place stays in use.
    if (result == 0) file_system_install_default();
    job_system_start();
    return result;
}

void engine_stop() {
    job_system_stop();
    // Has to come before shutdown, since the wrapper's memory goes back through mem_free while the
    // context's allocators are still up.
    file_system_remove_default();
    library_context::shutdown();
}

}  // namespace vqd
