// Minimal for now: the cache is always off.
#include "engine/system/file_cache.h"

namespace vqd {

uint32_t filecache_start(uint64_t size) { return size == 0 ? 1 : 0x80004005; }
void filecache_stop() {}
void filecache_release() {}
filecache_entry* filecache_acquire(const char*) { return nullptr; }
void filecache_release_entry(filecache_entry*) {}
void filecache_forget(const char*) {}
int64_t filecache_read(file_object*, isl_file_access*, bool) { return -1; }

}  // namespace vqd
