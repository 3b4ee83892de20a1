// The file cache: recently read 64 KB blocks of files on disk kept in memory, filled on demand or by the
// preload thread.
#pragma once

#include <cstdint>

namespace vqd {

class isl_file_access;
struct file_object;
struct filecache_entry;

// 1 when the size is 0 (no cache), E_FAIL when the memory cannot be reserved, else 0.
uint32_t filecache_start(uint64_t size);
void filecache_stop();
void filecache_release();
// The entry of the path with one more reference, or null when the cache is off or the path excluded.
filecache_entry* filecache_acquire(const char* path);
void filecache_release_entry(filecache_entry* entry);
// Drops every cached block of the path.
void filecache_forget(const char* path);
// Serves the next piece of the object's read from the cache: the bytes served or -1.
int64_t filecache_read(file_object* object, isl_file_access* access, bool load_only);

}  // namespace vqd
