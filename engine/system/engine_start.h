// Engine start and stop: fills the library context from a configuration record, registers the main
// thread, builds the small-block pool, the handle table, the scratch block, the time base and the file
// system, installs the default file access and starts the job system; the stop takes it all down again
// in reverse order.
#pragma once

#include <cstdint>

namespace vqd {

class isl_allocator;

struct engine_config {
    uint32_t handle_count;       // capacity of the handle table
    uint32_t scratch_size;       // bytes of the scratch block
    uint32_t file_object_count;
    uint32_t pool_block_count;   // 128-byte blocks of the small-block pool; 0 = no pool
    isl_allocator* allocator;    // base allocator; null = the context's own
    uint64_t cache_size;         // bytes of the file cache
    uint32_t thread_stack_size;  // default stack of engine threads
    uint16_t reserved16;
    uint8_t reserved8;
    uint64_t reserved64;
};

constexpr uint32_t kEngineHandleCount = 0x10000;
constexpr uint32_t kEngineDefaultScratch = 0x80000;
constexpr uint32_t kEngineFileObjects = 128;
constexpr uint32_t kEnginePoolBlocks = 0x1000;
constexpr uint32_t kEnginePoolBlockBytes = 128;
constexpr uint32_t kEngineStackBytes = 0x40000;

// The record the start uses when given none.
engine_config engine_config_default();

// Brings the engine up on the calling (main) thread: the result of library_context::init.
uint32_t engine_start(uint32_t scratch_size);
void engine_stop();

}  // namespace vqd
