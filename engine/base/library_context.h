// The engine's root object: one per process, in static storage, reached through vqd::g_library_context.
// It holds the allocators and memory callbacks, the handle and thread tables, the time base, the file
// system's state and the lock words that guard them. Groups owned by other units are plain data here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/allocator.h"

namespace vqd {

struct block_pool;
struct engine_config;
class isl_file_access;
class csl_file_access_archive;
struct file_async_reader;

constexpr uint32_t kLibraryContextTag = 0x6C73424C;  // "LBsl" as four bytes in memory order
constexpr uint32_t kLibraryContextVersion = 0x40601;
constexpr uint32_t kLibraryContextFail = 0x80004005;  // E_FAIL
constexpr uint32_t kThreadTableCapacity = 4096;
constexpr uint32_t kHandleTypeCount = 256;
constexpr uint32_t kLockStripeCount = 64;

// Two words another module is handed to attach to this context: 16 and the context's address.
struct library_context_descriptor {
    uint64_t size{};
    uint64_t context{};
};

// A lock word alone on its own 64-byte cache line.
struct alignas(64) cache_line_lock {
    uint32_t word{};
};

// Memory callbacks behind vqd::mem_alloc and friends (the C runtime's aligned heap by default).
using mem_alloc_fn = void* (*)(size_t size, size_t alignment);
using mem_realloc_fn = void* (*)(void* block, size_t size, size_t alignment);
using mem_free_fn = void (*)(void* block);
using mem_block_size_fn = size_t (*)(void* block);

class library_context {
public:
    // --- header
    uint32_t tag{};
    uint32_t version{};
    uint32_t size{};
    library_context_descriptor descriptor{};
    uint32_t processor_count{};
    uint64_t main_thread_id{};  // system id of the thread that ran the start (kernel thread id, gettid)
    uint64_t affinity_mask{};

    // --- scratch block
    void* scratch_block{};
    uint64_t scratch_size{};

    // --- time base
    int64_t time_frequency{};
    double time_ms_per_tick{};
    double time_us_per_tick{};
    double time_ns_per_tick{};
    double time_units3000_per_tick{};

    // --- handle table
    void* handle_slots{};
    uint32_t handle_capacity{};

    // --- file-system state
    uint32_t file_object_count{};
    uint32_t default_stack_size{};
    void* file_object_block{};
    isl_file_access* file_access{};
    file_async_reader* async_reader0{};

    // --- file-cache and preload state
    void* cache_lru_first{};
    void* cache_lru_last{};
    void* cache_pattern_first{};
    void* cache_pattern_last{};
    uint64_t cache_tree_root{};
    void* cache_memory{};
    void* cache_chunk_pool{};
    void* cache_entry_pool{};
    uint32_t preload_thread{};
    uint32_t preload_semaphore{};
    void* cache_request_pool{};
    void* cache_active_first{};
    void* cache_active_last{};
    void* cache_done_first{};
    void* cache_done_last{};

    // --- callback thread
    uint32_t callback_semaphore{};
    uint32_t callback_thread{};

    // --- archive file access and asynchronous reader 1
    csl_file_access_archive* archive_file_access{};
    file_async_reader* async_reader1{};

    // --- allocators
    csl_allocator default_allocator{};
    csl_allocator_with_pool pool_allocator{};
    block_pool* pool{};
    isl_allocator* base_allocator{};
    isl_allocator* current_allocator{};

    // --- memory callbacks
    mem_alloc_fn cb_alloc{};
    mem_realloc_fn cb_realloc{};
    mem_free_fn cb_free{};
    mem_block_size_fn cb_block_size{};

    // --- trees and scratch
    void* vfs_root{};
    uint64_t virtual_block_root{};  // tagged AVL root of the committed-block records
    void* decompress_scratch{};     // 64 KiB, taken and given back by atomic exchange
    uint32_t cache_counter{};
    uint32_t debug_flag{};

    // --- input-device state (input subsystem)
    uint32_t input_device_count{};
    void* input_device_table{};
    uint32_t input_combined_flag{};
    uint32_t input_setting{};
    uint32_t input_flag{};
    uint64_t input_last_change_time{};
    uint32_t input_change_pending{};
    uint32_t input_arrival{};

    // --- threads
    uint32_t main_thread_index{};
    uint32_t thread_last_index{};
    uint32_t thread_count{};

    // --- current directory
    uint32_t current_dir_length{};
    char current_dir[260]{};

    // --- handle free list
    uint32_t handle_free_head{};
    uint32_t handle_free_tail{};
    uint32_t handle_free_lock{};
    uint32_t handle_free_count{};

    // --- free completion-node stack (48-bit address, 16-bit change counter)
    uint64_t free_completion_stack{};

    // --- callback queue
    void* callback_queue_head{};
    void* callback_queue_tail{};
    uint32_t callback_queue_lock{};
    uint32_t callback_queue_count{};

    // --- preload request queue and stop flag
    void* preload_queue_head{};
    void* preload_queue_tail{};
    uint32_t preload_queue_lock{};
    uint32_t preload_queue_count{};
    uint32_t preload_stop{};

    // --- handle type names and per-type counters
    char handle_type_names[kHandleTypeCount][16]{};
    uint32_t handle_type_counters[kHandleTypeCount]{};

    // --- free file-object ring
    uint32_t file_ring_lock{};
    void** file_ring_array{};
    uint32_t file_ring_last_index{};
    uint32_t file_ring_count{};
    uint32_t file_ring_read{};
    uint32_t file_ring_write{};

    // --- six lock words, one per cache line
    cache_line_lock archive_lock{};        // recursive
    cache_line_lock virtual_block_lock{};  // plain spin lock
    cache_line_lock cache_chunk_lock{};    // recursive
    cache_line_lock cache_tree_lock{};     // recursive
    cache_line_lock thread_table_lock{};   // plain spin lock
    cache_line_lock notification_lock{};

    // --- striped locks
    uint32_t handle_free_locks[kLockStripeCount]{};
    uint32_t buffer_locks[kLockStripeCount]{};

    // --- thread table
    uint64_t thread_bits[kThreadTableCapacity / 64]{};
    uint64_t thread_system_ids[kThreadTableCapacity]{};  // index i + 1 at entry i
    uint32_t thread_attach_counts[kThreadTableCapacity]{};

    constexpr library_context();
    ~library_context();
    library_context(const library_context&) = delete;
    library_context& operator=(const library_context&) = delete;

    // Constructs the context's values on its storage (run once, on the static context).
    static void create(library_context* storage);
    // Empties the context's containers at process exit.
    static void destroy();
    static library_context_descriptor* get_descriptor();
    // Points g_library_context at another module's context; 0 or kLibraryContextFail.
    static uint32_t attach(library_context_descriptor* descriptor);
    // Points g_library_context back at the static context; 0 or kLibraryContextFail.
    static uint32_t use_own();
    // Engine start and stop (owned by the engine start unit).
    static uint32_t init(const engine_config* config);
    static uint32_t shutdown();
};

// Construction values; everything not named here is zero. Constant so that the static context exists
// before any dynamic initialiser of the program runs (operator new may be called that early).
constexpr library_context::library_context()
    : tag(kLibraryContextTag),
      version(kLibraryContextVersion),
      size(sizeof(library_context)),
      processor_count(1),
      cb_alloc(&crt_aligned_alloc),
      cb_realloc(&crt_aligned_realloc),
      cb_free(&crt_aligned_free),
      cb_block_size(&crt_aligned_block_size),
      debug_flag(1),
      input_combined_flag(1),
      input_setting(9),
      input_flag(1) {
    base_allocator = &default_allocator;
    current_allocator = &default_allocator;
}

extern library_context* g_library_context;

// The static context itself.
library_context& library_context_static();

uint32_t scratch_block_create(uint64_t size);
void scratch_block_release();

}  // namespace vqd
