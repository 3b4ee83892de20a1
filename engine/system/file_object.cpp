/*
 * Keeps the pool of file objects and carries a request from its pending mark to its callback.
 * file_object_alloc takes an object from the ring and gives it a new handle; file_object_free
 * withdraws the handle and puts the object back. A lookup takes no reference, so code that depends
 * on the file still being the same compares the handle again under the object's lock. reset_event
 * opens a request and complete ends it: status and event first, then the callback, on the calling
 * thread or through a queue of completion records. Ring, record stack and queue are shared through
 * g_library_context.
 */
#include "engine/system/file_object.h"

#include <atomic>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/system/event.h"
#include "engine/system/file_async.h"
#include "engine/system/file_cache.h"
#include "engine/system/handle.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"
#include "engine/system/semaphore.h"
#include "engine/system/time.h"
#include "platform/os/event.h"

namespace vqd {

namespace {

constexpr uint32_t kObjectFail = 0x80004005;
constexpr uint64_t kPointerMask = (uint64_t{1} << 48) - 1;
constexpr uint64_t kCounterOne = uint64_t{1} << 48;

uint64_t object_self_id() { return thread_detail::system_thread_id(); }

// Gives atomic access to a plain field; while such a reference is in use, other accesses to the
// field must be atomic too.
template <typename T>
std::atomic_ref<T> object_atomic(T& value) {
    return std::atomic_ref<T>(value);
}

// Flags read under the object's read lock.
uint32_t read_flags(file_object* o) {
    rw_lock_read(&o->lock);
    const uint32_t flags = o->flags;
    spin_unlock_read(&o->lock);
    return flags;
}

// file_object_alloc adds 1 to the old value, so the first file gets serial 1 and 0 stays free to
// mean a bad handle.
std::atomic<uint64_t> s_open_serial{0};

// The last index is itself valid: when it is 4, index 3 goes to 4 and 4 goes to 0.
uint32_t ring_next(uint32_t index) {
    return index >= g_library_context->file_ring_last_index ? 0 : index + 1;
}

// Pops the entry at the read index; null when the ring is empty. Called under the ring lock.
file_object* ring_pop() {
    library_context& c = *g_library_context;
    if (c.file_ring_count == 0 || c.file_ring_array == nullptr) return nullptr;
    auto* object = static_cast<file_object*>(c.file_ring_array[c.file_ring_read]);
    file_object_ring_pop_advance();
    return object;
}

}  // namespace

// ---- free ring

bool file_object_ring_init(uint32_t count) {
    library_context& c = *g_library_context;
    // One slot more than count, because count is the last index: 4 gives five slots, 0 to 4. The
    // ring starts empty, and file_ring_count, not the two indices, tells empty from full.
    c.file_ring_array = static_cast<void**>(mem_alloc_zeroed((size_t{count} + 1) * sizeof(void*), 8));
    c.file_ring_last_index = count;
    c.file_ring_count = c.file_ring_read = c.file_ring_write = 0;
    return c.file_ring_array != nullptr;
}

// Takes no lock and does not test for room: the caller guards the ring and must not push more
// objects than it has slots.
void file_object_ring_push(file_object* object) {
    library_context& c = *g_library_context;
    c.file_ring_array[c.file_ring_write] = object;
    c.file_ring_write = ring_next(c.file_ring_write);
    ++c.file_ring_count;
}

// The caller must have seen a count above 0, as ring_pop does, or the count would wrap.
void file_object_ring_pop_advance() {
    library_context& c = *g_library_context;
    c.file_ring_read = ring_next(c.file_ring_read);
    --c.file_ring_count;
}

// Frees the slots, not the objects they point to. With the pointer cleared, a later ring_pop
// returns null.
void file_object_ring_release() {
    library_context& c = *g_library_context;
    if (c.file_ring_array != nullptr) mem_free(c.file_ring_array);
    c.file_ring_array = nullptr;
    c.file_ring_count = c.file_ring_read = c.file_ring_write = c.file_ring_last_index = 0;
}

// ---- completion records

file_completion* file_completion_pop() {
    // The head word holds a record's address in its low 48 bits and a change counter in the upper
    // 16.
    auto head = object_atomic(g_library_context->free_completion_stack);
    uint64_t old = head.load(std::memory_order_acquire);
    for (;;) {
        auto* record = reinterpret_cast<file_completion*>(old & kPointerMask);
        if (record == nullptr) {
            // Four records per file object and one request in flight per file: only a momentary gap.
            yield();
            old = head.load(std::memory_order_acquire);
            continue;
        }
        // Another thread may pop this record meanwhile and reuse the word. The exchange below then
        // fails because the head has changed, and the loop starts over.
        const uint64_t next = object_atomic(record->user_value).load(std::memory_order_relaxed);
        // Each pop and push adds 1 to the counter. If two records are popped and the first is
        // pushed back, the address matches again but the counter reads 8 instead of 5, so the
        // outdated link is not installed.
        const uint64_t desired = ((old & ~kPointerMask) + kCounterOne) | (next & kPointerMask);
        if (head.compare_exchange_weak(old, desired, std::memory_order_acq_rel, std::memory_order_acquire))
            return record;
    }
}

void file_completion_push(file_completion* record) {
    auto head = object_atomic(g_library_context->free_completion_stack);
    uint64_t old = head.load(std::memory_order_relaxed);
    for (;;) {
        // The link has to be stored before the exchange publishes the record; the release order
        // there pairs with the acquire in the pop.
        object_atomic(record->user_value).store(old & kPointerMask, std::memory_order_relaxed);
        const uint64_t desired =
            ((old & ~kPointerMask) + kCounterOne) | (reinterpret_cast<uint64_t>(record) & kPointerMask);
        if (head.compare_exchange_weak(old, desired, std::memory_order_release, std::memory_order_relaxed)) return;
    }
}

// ---- allocation

file_object* file_object_alloc(const char* path) {
    library_context& c = *g_library_context;
    spin_lock(&c.file_ring_lock);
    file_object* object = ring_pop();
    spin_unlock(&c.file_ring_lock);
    if (object == nullptr) return nullptr;

    // The ring lock is already released: here and in file_object_free the two locks are not held
    // together.
    rw_lock_write(&object->lock);
    // The whole record starts clean (a reused object keeps nothing of its last file); the event and the
    // lock word stay.
    const uint32_t event = object->event;
    // Stops short of the lock word because a thread with an old pointer may be spinning on it.
    // open_serial lies behind the lock and is set anew below.
    std::memset(static_cast<void*>(object), 0, offsetof(file_object, lock));
    object->event = event;
    object->system_handle = -1;
    const uint32_t handle = handle_alloc(object, kHandleTypeFile);
    if (handle == kNullHandle) {
        // No handle slot: the object goes back unused rather than out with the null handle.
        rw_unlock_write(&object->lock);
        spin_lock(&c.file_ring_lock);
        file_object_ring_push(object);
        spin_unlock(&c.file_ring_lock);
        return nullptr;
    }
    object->handle = handle;
    object->open_serial = s_open_serial.fetch_add(1, std::memory_order_relaxed) + 1;
    object->set_path(path);
    object->flags = kFileInUse;
    rw_unlock_write(&object->lock);
    return object;
}

void file_object_free(file_object* object) {
    if (object == nullptr) return;
    library_context& c = *g_library_context;
    rw_lock_write(&object->lock);
    if (!(object->flags & kFileInUse)) {
        // Already back in the ring: a second push would hand the object out twice.
        rw_unlock_write(&object->lock);
        return;
    }
    object->flags = 0;
    object->position = 0;
    object->system_handle = -1;
    object->parent_file = 0;
    object->done = 0;
    if (object->handle != 0) {
        handle_free(object->handle);
        object->request_slot = 0;
        object->status = 0;
        object->handle = 0;
        // Just the pointer is cleared. A reference still held must be given back with
        // release_cache before the object is freed.
        object->cache_entry = nullptr;
    }
    object->callback_thread = 0;
    rw_unlock_write(&object->lock);

    // Pushed last, with the fields cleared and the object's lock released, since another thread
    // may take the object as soon as it is in the ring.
    spin_lock(&c.file_ring_lock);
    file_object_ring_push(object);
    spin_unlock(&c.file_ring_lock);
}

file_object* file_object_get(uint32_t file) {
    if (file == 0) return nullptr;
    return static_cast<file_object*>(handle_lookup(file, kHandleTypeFile));
}

// ---- members

bool file_object::attach_member(uint32_t archive, uint32_t index) {
    auto* record = static_cast<csl_archive*>(handle_lookup(archive, kHandleTypeArchive));
    par_file_entry entry{};
    if (record == nullptr || archive_file_entry(archive, index, &entry) != 0) return false;
    rw_lock_write(&lock);
    if (cache_entry != nullptr) filecache_release_entry(static_cast<filecache_entry*>(cache_entry));
    cache_entry = nullptr;
    flags |= kFileArchiveMember | kFileOpenRead;
    flags &= ~(kFileMemoryBacked | kFileCompressed);
    system_handle = archive;
    member = index;
    // These are the bytes as stored in the archive; file_get_size asks the archive for the
    // unpacked size instead.
    size = entry.stored_size;
    if (entry.flags & kParFileCompressed) flags |= kFileCompressed;
    if (record->flags & kArchiveOnMemory) {
        flags |= kFileMemoryBacked;
        parent_file = 0;
        data_offset = 0;
    } else {
        parent_file = record->file;
        // The offset has 36 bits, the top four from offset_high: high part 0x2 and low part 0x100
        // give 0x200000100.
        data_offset = (uint64_t{entry.offset_high & 0xF} << 32) | entry.offset_low;
    }
    rw_unlock_write(&lock);
    return true;
}

void file_object::reset_event() {
    rw_lock_write(&lock);
    // Mark and event change in one hold of the lock, so whoever sees the mark and then waits finds
    // the event already reset.
    flags |= kFilePending;
    if (plat::os::Event* e = event_lookup(event)) e->reset();
    rw_unlock_write(&lock);
}

// The event's state changes under the write lock; its sleepers are woken after the lock is released (the
// events live as long as the file system), so a woken waiter's first look at the object does not spin on
// the lock while the setter is still in the wake.
void file_object::set_event() {
    rw_lock_write(&lock);
    request_slot = 0;
    flags &= ~kFilePending;
    plat::os::Event* e = event_lookup(event);
    if (e != nullptr) e->mark_set();
    rw_unlock_write(&lock);
    if (e != nullptr) e->wake_waiters();
}

bool file_object::is_pending() { return (read_flags(this) & kFilePending) != 0; }

void file_object::wait() {
    // The lock covers just the read of the event number. Sleeping with it held would block
    // complete and set_event, which need the write lock to set the event.
    rw_lock_read(&lock);
    const uint32_t e = event;
    spin_unlock_read(&lock);
    if (plat::os::Event* system = event_lookup(e)) system->wait(plat::os::kInfinite);
}

void file_object::set_callback(uint32_t command_index, file_callback_fn fn, uint64_t value) {
    rw_lock_write(&lock);
    callback_command = command_index;
    callback = fn;
    user_value = value;
    rw_unlock_write(&lock);
}

// Takes no lock itself: file_object_alloc calls it with the write lock held. Null gives an empty
// path.
void file_object::set_path(const char* text) {
    size_t n = 0;
    if (text != nullptr)
        while (n < kFilePathBytes - 1 && text[n] != '\0') ++n;
    if (n) std::memcpy(path, text, n);
    std::memset(path + n, 0, kFilePathBytes - n);
}

void file_object::attach_cache() {
    filecache_entry* entry = filecache_acquire(path);
    rw_lock_write(&lock);
    cache_entry = entry;
    rw_unlock_write(&lock);
}

void file_object::release_cache() {
    rw_lock_write(&lock);
    auto* entry = static_cast<filecache_entry*>(cache_entry);
    // Taken out under the lock, so of two calls at once one gets the entry and the other null, and
    // the reference is given back once.
    cache_entry = nullptr;
    rw_unlock_write(&lock);
    if (entry != nullptr) filecache_release_entry(entry);
}

void file_object::forget_cache() { filecache_forget(path); }

void file_object::complete(uint32_t command_index, uint32_t status_word) {
    rw_lock_read(&lock);
    // The callback answers this request only if it was registered for the same command.
    bool run = command_index == callback_command && callback != nullptr;
    spin_unlock_read(&lock);
    if (run) {
        // Callbacks of one file never overlap: wait for the previous one to return.
        while (read_flags(this) & kFileCallbackPending) yield();
    }

    rw_lock_write(&lock);
    status = status_word;
    // A cancelled request still stores its status and sets the event; it loses its callback, and
    // the mark is used up here.
    if (flags & kFileCancelled) {
        flags &= ~kFileCancelled;
        run = false;
    } else if (run) {
        flags |= kFileCallbackPending | kFileCallbackRunning;
        // Lets file_wait_idle and file_request_wait recognise a callback that closes or waits on
        // its own file, which would otherwise wait for itself.
        if (command_index != kFileCmdRead - 1 && command_index != kFileCmdWrite - 1) callback_thread = object_self_id();
    }
    // Copied under the lock: once the event is set, another thread can start a new request and
    // overwrite these fields.
    const uint32_t file = handle;
    const file_callback_fn fn = callback;
    const uint64_t value = user_value;
    // The same steps as set_event, but in one hold of the lock with the status, so a woken waiter
    // finds the status of the request it waited for.
    request_slot = 0;
    flags &= ~kFilePending;
    plat::os::Event* e = event_lookup(event);
    if (e != nullptr) e->mark_set();
    rw_unlock_write(&lock);
    if (e != nullptr) e->wake_waiters();
    if (!run) return;

    if (command_index != kFileCmdRead - 1 && command_index != kFileCmdWrite - 1) {
        // Called without the lock, because the callback may use functions on this file that take
        // it.
        fn(file, status_word, value);
        rw_lock_write(&lock);
        // The object may have been freed and handed out again during the callback. The marks then
        // belong to another file, so they are touched only while the handle is unchanged.
        const bool free_now = (flags & kFileFreeAfterCallback) != 0 && handle == file;
        if (handle == file) {
            callback_thread = 0;
            flags &= ~(kFileCancelled | kFileFreeAfterCallback | kFileCallbackPending | kFileCallbacksSuppressed |
                       kFileCallbackRunning);
        }
        rw_unlock_write(&lock);
        if (free_now) file_object_free(this);
        return;
    }

    library_context& c = *g_library_context;
    file_completion* record = file_completion_pop();
    record->file = file;
    record->status = status_word;
    record->callback = fn;
    record->user_value = value;
    record->next = nullptr;
    rw_lock_write(&lock);
    // kFileCallbackPending stays set and holds back this file's next callback at the top of the
    // function. The marks change before the record is queued, since the callback thread may take
    // it at once.
    flags &= ~(kFileCancelled | kFileCallbackRunning);
    rw_unlock_write(&lock);
    spin_lock(&c.callback_queue_lock);
    if (c.callback_queue_tail != nullptr)
        static_cast<file_completion*>(c.callback_queue_tail)->next = record;
    else
        c.callback_queue_head = record;
    c.callback_queue_tail = record;
    ++c.callback_queue_count;
    spin_unlock(&c.callback_queue_lock);
    // Signalled after the record is linked and the lock released, so the woken thread finds it in
    // the queue.
    semaphore_signal(c.callback_semaphore);
}

// ---- queries

void file_set_error(uint32_t file, uint32_t code) {
    if (file_object* o = file_object_get(file)) {
        rw_lock_write(&o->lock);
        // The file may have been closed between lookup and lock; without the test the code could
        // land in another file's object.
        if (o->handle == file) o->error_code = code;
        rw_unlock_write(&o->lock);
    }
}

uint32_t file_location(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return 0;
    const uint32_t flags = read_flags(o);
    // Tested first, because a member held in memory carries the archive-member flag as well.
    if (flags & kFileMemoryBacked) return 3;
    if (flags & kFileArchiveMember) return 2;
    return 1;
}

uint64_t file_open_serial(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return 0;
    rw_lock_read(&o->lock);
    const uint64_t serial = o->handle == file ? o->open_serial : 0;
    spin_unlock_read(&o->lock);
    return serial;
}

const char* file_path(uint32_t file) {
    file_object* o = file_object_get(file);
    // Points into the object itself, so the text changes when the file is closed and the object is
    // used for another path.
    return o != nullptr ? o->path : nullptr;
}

uint32_t file_reader_status(file_reader_state* record, uint32_t reader) {
    library_context& c = *g_library_context;
    file_async_reader* r = reader == 0 ? c.async_reader0 : reader == 1 ? c.async_reader1 : nullptr;
    if (r == nullptr || record == nullptr) return kObjectFail;
    const uint32_t served = object_atomic(r->served).load(std::memory_order_acquire);
    if (served == 0) return kObjectFail;
    file_object* o = file_object_get(served);
    if (o == nullptr) return kObjectFail;
    rw_lock_read(&o->lock);
    // The reader may have finished and the file been closed since served was read; a different
    // handle means these fields describe another file.
    const bool same = o->handle == served;
    if (same) {
        record->size = o->size;
        record->done = o->done;
        record->status = o->status;
        record->flags = o->flags;
        std::memcpy(record->path, o->path, kFilePathBytes);
    }
    spin_unlock_read(&o->lock);
    return same ? 0 : kObjectFail;
}

}  // namespace vqd
