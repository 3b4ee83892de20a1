// Start and stop of the engine's file system: the pool of file objects and completion records, the
// callback thread "vqd::file_callback", the disk and archive file accesses, the two asynchronous readers
// and the file cache.
#pragma once

#include <cstdint>

namespace vqd {

constexpr uint32_t kFileSystemScratchBytes = 0x10000;

// 0, or E_FAIL when the file-object block cannot be allocated (nothing after it is created then).
uint32_t file_system_start(uint32_t file_object_count, uint64_t cache_size);
// Does nothing when the file system was not started.
void file_system_stop();

}  // namespace vqd
