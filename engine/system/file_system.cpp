/*
 * Brings up and tears down the shared state behind file handles, all of it kept in the global
 * library context. One memory block holds the file objects, then the completion records, then a
 * scratch area; objects wait in a ring and records on a free stack until they are needed. Finished
 * requests travel as records through a linked queue under a spin lock, with a semaphore waking the
 * callback thread, which runs the callback and pushes the record back on the free stack. Stopping
 * follows a strict order: readers, callback thread, open files, file access, and the block last,
 * because the earlier parts still use what the later ones free.
 */
#include "engine/system/file_system.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/base/virtual_block.h"
#include "engine/system/archive_file_access.h"
#include "engine/system/disk_file_access.h"
#include "engine/system/event.h"
#include "engine/system/file_async.h"
#include "engine/system/file_cache.h"
#include "engine/system/file_object.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/time.h"

namespace vqd {

namespace {

constexpr uint32_t kFileSystemFail = 0x80004005;
constexpr uint32_t kCompletionsPerObject = 4;

// Handed to the second reader as a function, so the archive access is looked up in the context and
// not fixed at construction. The acquire load pairs with the release stores in file_system_start
// and destroy_reader.
isl_file_access* archive_access_source() {
    return std::atomic_ref<csl_file_access_archive*>(g_library_context->archive_file_access)
        .load(std::memory_order_acquire);
}

// The process's current directory, '/'-separated, into the context (empty when it does not fit).
void store_current_directory() {
    library_context& c = *g_library_context;
    std::memset(c.current_dir, 0, sizeof c.current_dir);
    c.current_dir_length = 0;
    if (getcwd(c.current_dir, sizeof c.current_dir) == nullptr) {
        std::memset(c.current_dir, 0, sizeof c.current_dir);
        return;
    }
    uint32_t n = 0;
    for (; c.current_dir[n] != '\0'; ++n)
        if (c.current_dir[n] == '\\') c.current_dir[n] = '/';
    c.current_dir_length = n;
}

// Called after one semaphore count was taken, so a record is expected and the loop spins until it
// shows up; the result is never null. The lock is dropped between tries so that an appender can
// get in.
file_completion* pop_callback_record() {
    library_context& c = *g_library_context;
    for (;;) {
        spin_lock(&c.callback_queue_lock);
        auto* record = static_cast<file_completion*>(c.callback_queue_head);
        if (record != nullptr) {
            c.callback_queue_head = record->next;
            // An emptied queue must lose its tail too, or the next append would link behind a
            // record that has already left.
            if (c.callback_queue_head == nullptr) c.callback_queue_tail = nullptr;
            --c.callback_queue_count;
        }
        spin_unlock(&c.callback_queue_lock);
        if (record != nullptr) return record;
        lock_detail::pause();
    }
}

// Queues the record without waking anyone: the caller signals the semaphore afterwards, once per
// record. The link is cleared first because the record becomes the new end of the list.
void append_callback_record(file_completion* record) {
    library_context& c = *g_library_context;
    record->next = nullptr;
    spin_lock(&c.callback_queue_lock);
    if (c.callback_queue_tail != nullptr)
        static_cast<file_completion*>(c.callback_queue_tail)->next = record;
    else
        c.callback_queue_head = record;
    c.callback_queue_tail = record;
    ++c.callback_queue_count;
    spin_unlock(&c.callback_queue_lock);
}

// "vqd::file_callback": runs the callbacks of reads and writes one at a time, in completion order.
uint32_t callback_thread_main(uint64_t) {
    library_context& c = *g_library_context;
    const uint64_t me = thread_detail::system_thread_id();
    for (;;) {
        semaphore_wait(c.callback_semaphore);
        file_completion* record = pop_callback_record();
        // File 0 is the request to stop. The queue is first in, first out, so records appended
        // before it have been handled by now.
        if (record->file == 0) {
            file_completion_push(record);
            return 0;
        }
        file_object* object = file_object_get(record->file);
        if (object != nullptr) {
            rw_lock_write(&object->lock);
            // The object may have been given to another handle between the lookup and the lock, so
            // the handle is compared again under the lock. On a mismatch the callback is skipped
            // and the flags stay untouched.
            const bool same = object->handle == record->file;
            bool skip = !same;
            if (same) {
                object->flags |= kFileCallbackRunning;
                object->callback_thread = me;
                skip = (object->flags & (kFileCancelled | kFileCallbacksSuppressed)) != 0;
            }
            rw_unlock_write(&object->lock);
            // The object's lock is not held here, so the callback may itself call functions that
            // take it. Meanwhile the running flag and the thread id tell others who is inside.
            if (!skip && record->callback != nullptr) record->callback(record->file, record->status, record->user_value);

            rw_lock_write(&object->lock);
            bool free_now = false;
            // The callback may have changed the object, hence the second comparison. The request
            // to free is read before the flags are cleared, and acted on only after the lock is
            // released.
            if (object->handle == record->file) {
                object->callback_thread = 0;
                free_now = (object->flags & kFileFreeAfterCallback) != 0;
                object->flags &= ~(kFileCancelled | kFileFreeAfterCallback | kFileCallbackPending |
                                   kFileCallbacksSuppressed | kFileCallbackRunning);
            }
            rw_unlock_write(&object->lock);
            if (free_now) file_object_free(object);
        }
        file_completion_push(record);
    }
}

// Objects of the file system come from the context's memory (their classes free them there).
template <typename T, typename... Args>
T* make(Args... args) {
    // Null when there is no memory; the constructor does not run then.
    void* memory = mem_alloc(sizeof(T), 16);
    return memory != nullptr ? ::new (memory) T(args...) : nullptr;
}

template <typename T>
void destroy_reader(T*& slot) {
    T* object = slot;
    // The slot is emptied before the object is destroyed, so later loads find null and not a dying
    // object.
    std::atomic_ref<T*>(slot).store(nullptr, std::memory_order_release);
    delete object;
}

}  // namespace

uint32_t file_system_start(uint32_t count, uint64_t cache_size) {
    library_context& c = *g_library_context;
    if (c.file_object_block != nullptr) return 0;  // already running
    store_current_directory();

    // Widened to 64 bits before multiplying, so a large count cannot wrap. A count of 100 gives
    // 100 objects, then 400 completion records, then 65536 scratch bytes.
    const uint64_t object_bytes = uint64_t{count} * sizeof(file_object);
    const uint64_t completion_bytes = uint64_t{count} * kCompletionsPerObject * sizeof(file_completion);
    void* block = virtual_block_alloc(object_bytes + completion_bytes + kFileSystemScratchBytes);
    const bool ring = file_object_ring_init(count);
    if (block == nullptr || !ring) {
        // Either part may have failed alone, so whatever was obtained is given back, and the
        // context's block pointer stays null, which lets a later start try again.
        if (block != nullptr) virtual_block_free(block);
        file_object_ring_release();
        return kFileSystemFail;
    }

    c.file_object_block = block;
    c.file_object_count = count;
    auto* objects = static_cast<file_object*>(block);
    for (uint32_t i = 0; i < count; ++i) {
        // The block is raw memory, so each object is constructed in place. Its event is created
        // once here and lives until file_system_stop.
        file_object* object = new (&objects[i]) file_object{};
        object->system_handle = -1;
        object->event = event_create(1);
        file_object_ring_push(object);
    }

    // The free stack must be empty before the first push, since each push builds on what it holds.
    c.free_completion_stack = 0;
    auto* completions = reinterpret_cast<file_completion*>(static_cast<char*>(block) + object_bytes);
    for (uint64_t i = 0; i < uint64_t{count} * kCompletionsPerObject; ++i) {
        new (&completions[i]) file_completion{};
        file_completion_push(&completions[i]);
    }
    c.callback_queue_head = c.callback_queue_tail = nullptr;
    c.callback_queue_count = 0;

    c.callback_semaphore = semaphore_create(0);
    // Started only after the queue and the semaphore are set up, because the thread waits on them
    // at once.
    c.callback_thread = thread_create(&callback_thread_main, 0, "vqd::file_callback", kThreadAnyProcessor,
                                      kThreadPriorityNormal, c.default_stack_size);
    std::atomic_ref<void*>(c.decompress_scratch)
        .store(static_cast<char*>(block) + object_bytes + completion_bytes, std::memory_order_release);

    file_async_reset_numbering();
    file_access_set(make<csl_file_access>());
    auto make_reader = [count](file_access_source source) -> file_async_reader* {
        // A reader that reports a failed construction is deleted and stored as null; the start as
        // a whole still returns 0.
        auto* reader = make<file_async_reader>(source, count + 64);
        if (reader != nullptr && !reader->ok()) {
            delete reader;
            reader = nullptr;
        }
        return reader;
    };
    c.async_reader0 = make_reader(&file_access_get);
    std::atomic_ref<csl_file_access_archive*>(c.archive_file_access)
        .store(make<csl_file_access_archive>(), std::memory_order_release);
    c.async_reader1 = make_reader(&archive_access_source);

    filecache_start(cache_size);
    return 0;
}

void file_system_stop() {
    library_context& c = *g_library_context;
    if (c.file_object_block == nullptr) return;
    filecache_stop();

    // Each reader goes before the access it draws on: the archive reader before the archive
    // access, the disk reader before the disk access further down.
    destroy_reader(c.async_reader1);
    destroy_reader(c.archive_file_access);
    destroy_reader(c.async_reader0);

    if (c.callback_thread != 0) {
        // The stop record queues behind the callbacks still waiting, so those are handled before
        // the thread returns. The join has to finish before the semaphore is destroyed.
        file_completion* sentinel = file_completion_pop();
        sentinel->file = 0;
        append_callback_record(sentinel);
        semaphore_signal(c.callback_semaphore);
        thread_join(c.callback_thread);
        c.callback_thread = 0;
    }
    semaphore_destroy(c.callback_semaphore);
    c.callback_semaphore = 0;

    // Files their owners left open are closed through the file access that opened them, so that no
    // system handle outlives the file system; the access goes after them.
    auto* objects = static_cast<file_object*>(c.file_object_block);
    if (isl_file_access* access = file_access_get()) {
        for (uint32_t i = 0; i < c.file_object_count; ++i) {
            rw_lock_read(&objects[i].lock);
            // Flags and handle are copied under one lock so that they belong together; the close
            // itself runs without the lock.
            const uint32_t flags = objects[i].flags;
            const uint32_t handle = objects[i].handle;
            spin_unlock_read(&objects[i].lock);
            if ((flags & kFileInUse) && !(flags & kFileArchiveMember) && (flags & (kFileOpenRead | kFileOpenWrite)))
                access->close(handle);
        }
    }
    delete file_access_set(nullptr);

    for (uint32_t i = 0; i < c.file_object_count; ++i) {
        // Objects still in use give their engine handles back.
        if (objects[i].flags & kFileInUse) file_object_free(&objects[i]);
        event_destroy(objects[i].event);
        objects[i].event = 0;
    }
    // The scratch area lies inside the block, so its pointer is withdrawn before the block is
    // freed.
    std::atomic_ref<void*>(c.decompress_scratch).store(nullptr, std::memory_order_release);
    c.free_completion_stack = 0;
    c.callback_queue_head = c.callback_queue_tail = nullptr;
    c.callback_queue_count = 0;
    virtual_block_free(c.file_object_block);
    // A null block marks the file system as stopped, which makes a second stop harmless and a new
    // start possible.
    c.file_object_block = nullptr;
    c.file_object_count = 0;

    file_object_ring_release();
    filecache_release();
}

}  // namespace vqd
