#include "engine/system/file_cache.h"

#include "engine/base/library_context.h"
#include "engine/system/event.h"
#include "engine/system/file_async.h"
#include "engine/system/lock_word.h"
#include "engine/system/virtual_file_tree.h"
#include "platform/os/event.h"

namespace vqd {

namespace {

constexpr uint32_t kFail = 0x80004005;

// Minimal for now: the cache memory and the preload thread are not built, so a non-zero size is refused
// and every operation answers as it does without a cache (the program configures none).
bool cache_on() { return g_library_context->cache_memory != nullptr; }

}  // namespace

uint32_t filecache_start(uint64_t size) { return size == 0 ? 1 : kFail; }
void filecache_stop() {}
void filecache_release() {}

filecache_entry* filecache_acquire(const char*) { return nullptr; }
void filecache_release_entry(filecache_entry*) {}
void filecache_forget(const char*) {}
int64_t filecache_read(file_object*, isl_file_access*, bool) { return -1; }

uint32_t filecache_exclude(const char*, uint32_t) { return cache_on() ? 0 : kFail; }
uint32_t filecache_preload_file(const char*, uint32_t) { return kFail; }
uint32_t filecache_preload_archive(const char*, const char*, uint32_t) { return kFail; }
void filecache_cancel_preloads() {}
void filecache_flush() {}

uint32_t file_request_open_deferred(const char* path, file_callback_fn callback, uint64_t user_value,
                                    uint32_t queue_index) {
    file_object* o = file_object_alloc(path);
    if (o == nullptr) {
        if (callback != nullptr) callback(0, file_status(kFileCmdOpen, kFileStateDone, kFileResultNoFileObject), user_value);
        return 0;
    }
    rw_lock_write(&o->lock);
    o->flags |= kFileDeferred;
    rw_unlock_write(&o->lock);
    const uint32_t file = o->handle;
    o->set_callback(kFileCmdOpen - 1, callback, user_value);
    o->reset_event();
    uint32_t archive = 0;
    uint32_t index = 0;
    const int32_t where = vfs_lookup(&archive, &index, o->path);
    if (where < 0) {
        if (file_async_reader* r = g_library_context->async_reader0) {
            r->submit(file, kFileCmdOpen, queue_index);
            return file;
        }
    }
    const bool bound = where == 0 && o->attach_member(archive, index);
    const uint32_t status = file_status(kFileCmdOpen, kFileStateDone, bound ? 0 : where < 0 ? kFileResultOpenFailed : kFileResultNotFound);
    rw_lock_write(&o->lock);
    o->status = status;
    if (bound) o->flags |= kFileOpenRead;
    rw_unlock_write(&o->lock);
    o->set_event();
    if (callback != nullptr) callback(bound ? file : 0, status, user_value);
    if (bound) return file;
    file_object_free(o);
    return 0;
}

uint32_t file_request_cached_read(uint32_t file, uint32_t count, file_callback_fn callback, uint64_t user_value,
                                  uint32_t queue_index) {
    file_object* o = file_object_get(file);
    uint32_t code = kFileResultBadHandle;
    uint32_t flags = 0;
    if (o != nullptr) {
        rw_lock_write(&o->lock);
        flags = o->flags;
        if (o->handle != file || !(flags & kFileOpenRead)) {
            code = kFileResultBadHandle;
        } else if (flags & kFilePending) {
            code = kFileResultBusy;
        } else {
            code = 0;
            o->done = 0;
            o->requested = count;
            o->buffer = nullptr;
            o->callback_command = kFileCmdCachedRead - 1;
            o->callback = callback;
            o->user_value = user_value;
            o->flags |= kFilePending;
            if (plat::os::Event* e = event_lookup(o->event)) e->reset();
        }
        rw_unlock_write(&o->lock);
    }
    if (code != 0) {
        if (callback != nullptr) callback(file, file_status(kFileCmdCachedRead, kFileStateDone, code), user_value);
        return kFail;
    }
    library_context& c = *g_library_context;
    file_async_reader* r = (flags & kFileArchiveMember) ? c.async_reader1 : c.async_reader0;
    if (r != nullptr) {
        r->submit(file, kFileCmdCachedRead, queue_index);
    } else {
        o->complete(kFileCmdCachedRead - 1, file_status(kFileCmdCachedRead, kFileStateDone, kFileResultReadFailed));
    }
    return 0;
}

}  // namespace vqd
