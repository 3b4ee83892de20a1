// The file cache: recently read 64 KB blocks of files on disk kept in memory in one block reserved at
// start, filled on demand, least recently used first to go; paths can be excluded by patterns. Also the
// two requests that go with it (the deferred open and the cached read). The program configures no cache
// (size 0): then no memory is reserved, every path has no entry and preloads are refused.
#pragma once

#include <cstdint>

#include "engine/system/file_object.h"

namespace vqd {

class isl_file_access;
struct filecache_entry;
struct filecache_name;

// Length in bits 0-8, the sum of the lower-cased bytes from bit 9.
using filecache_name_code = uint32_t;

// Fills a coded name (length in bits 0-8, the sum of the lower-cased bytes from bit 9, then the
// lower-cased path cut to 259 bytes); returns the length.
uint32_t filecache_make_code(filecache_name* out, const char* path);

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
// Exclusion patterns (only with a cache): 0, or E_FAIL without a cache.
uint32_t filecache_exclude(const char* pattern, uint32_t flags);
// Whether a coded name matches one of the exclusion patterns.
bool filecache_is_excluded(const filecache_name& name);
// Preload requests: 0, or E_FAIL (no cache, no request block).
uint32_t filecache_preload_file(const char* path, uint32_t flags);
uint32_t filecache_preload_archive(const char* path, const char* mount_path, uint32_t flags);
void filecache_cancel_preloads();
void filecache_flush();

// Like file_request_open, with the path used as given and the file marked deferred before anything else:
// the open fails with 129 when the path does not exist, and the reader holds the file's commands back.
uint32_t file_request_open_deferred(const char* path, file_callback_fn callback, uint64_t user_value,
                                    uint32_t queue_index);
// A read through the cache into the cache only (command 6): 0, or E_FAIL (the callback gets 0x60100 with
// code 133 when the file is not open for reading, 134 while a request is pending).
uint32_t file_request_cached_read(uint32_t file, uint32_t count, file_callback_fn callback, uint64_t user_value,
                                  uint32_t queue_index);

}  // namespace vqd
