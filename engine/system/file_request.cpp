/*
 * Opens, reads, writes, seeks and closes files, either at once or as requests served by two
 * readers. An open for reading asks the mounted archives first and turns to the disk only when
 * none of them covers the path. A request marks its file object pending, is handed to a reader and
 * ends in file_object::complete; a file has one request pending at a time. file_read is built on
 * the request calls, while file_write goes straight to the file access. Before a file goes away,
 * file_request_close uses file_wait_idle to let its request and callbacks finish.
 */
#include "engine/system/file_request.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/library_context.h"
#include "engine/base/path.h"
#include "engine/system/file_access.h"
#include "engine/system/event.h"
#include "engine/system/file_async.h"
#include "engine/system/handle.h"
#include "engine/system/lock_word.h"
#include "engine/system/native_path.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "engine/system/virtual_file_tree.h"
#include "platform/os/event.h"

namespace vqd {

namespace {

constexpr uint32_t kRequestFail = kFileRequestFail;

uint64_t self_id() { return thread_detail::system_thread_id(); }

struct normal_path {
    char text[kPathChars];
    // A null path counts as an empty one. The text lives only as long as this local; a file object
    // keeps its own copy.
    explicit normal_path(const char* path) { path_normalize(text, kPathChars, path != nullptr ? path : ""); }
};

// A snapshot of the fields a caller decides on, taken under the object's read lock.
struct snapshot {
    uint32_t handle;
    uint32_t flags;
    uint64_t callback_thread;
};

// The answer can be out of date once the lock is released. Where that matters, as in file_seek,
// handle and flags are tested again under the write lock.
snapshot look(file_object* o) {
    rw_lock_read(&o->lock);
    const snapshot s{o->handle, o->flags, o->callback_thread};
    spin_unlock_read(&o->lock);
    return s;
}

file_async_reader* reader_for(uint32_t flags) {
    library_context& c = *g_library_context;
    return (flags & kFileArchiveMember) ? c.async_reader1 : c.async_reader0;
}

void submit(file_async_reader* reader, file_object* o, uint32_t file, uint32_t command, uint32_t queue_index) {
    if (reader != nullptr) {
        reader->submit(file, command, queue_index);
        return;
    }
    // No reader (it could not be created): the request fails at once rather than waiting for ever.
    const uint32_t code = command == kFileCmdWrite ? kFileResultWriteFailed
                          : command == kFileCmdRead || command == kFileCmdCachedRead ? kFileResultReadFailed
                          : command == kFileCmdClose ? 0
                                                     : kFileResultOpenFailed;
    // complete takes the command index, one below the command number: a read is command 4 and
    // index 3.
    o->complete(command - 1, file_status(command, kFileStateDone, code));
    if (command == kFileCmdClose) file_object_free(o);
}

// The member's file record, for the unpacked size of an archive member.
int64_t member_unpacked_size(file_object* o) {
    // Both values are copied out first, so the archive is asked without the object's lock held.
    rw_lock_read(&o->lock);
    const uint32_t archive = static_cast<uint32_t>(o->system_handle);
    const uint32_t index = o->member;
    spin_unlock_read(&o->lock);
    par_file_entry entry{};
    if (archive_file_entry(archive, index, &entry) != 0) return -1;
    return entry.unpacked_size;
}

// The shared body of the two asynchronous opens. Returns the handle, or 0 when the open failed at once;
// pass_handle_on_miss gives the callback the handle (not 0) for a path below an archive that lacks it.
uint32_t request_open(const char* path, file_callback_fn callback, uint64_t user_value, uint32_t queue_index,
                      bool pass_handle_on_miss) {
    const normal_path normal(path);
    file_object* o = file_object_alloc(normal.text);
    if (o == nullptr) {
        if (callback != nullptr) callback(0, file_status(kFileCmdOpen, kFileStateDone, kFileResultNoFileObject), user_value);
        return 0;
    }
    // Copied now, because after the submit a callback may close the file and free the object.
    const uint32_t file = o->handle;
    // Callback and pending mark must be in place before the submit, since the reader may finish
    // the command before submit returns.
    o->set_callback(kFileCmdOpen - 1, callback, user_value);
    o->reset_event();
    uint32_t archive = 0;
    uint32_t index = 0;
    // Negative: no mounted archive covers the path, so the disk is asked. 0: a member was found.
    // Positive: the path lies below an archive that lacks it.
    const int32_t where = vfs_find(&archive, &index, normal.text);
    if (where < 0) {
        submit(g_library_context->async_reader0, o, file, kFileCmdOpen, queue_index);
        return file;
    }
    if (where == 0 && o->attach_member(archive, index)) {
        const uint32_t status = file_status(kFileCmdOpen, kFileStateDone, 0);
        rw_lock_write(&o->lock);
        o->status = status;
        o->flags |= kFileOpenRead;
        rw_unlock_write(&o->lock);
        // Clears the pending mark before the callback runs, so the callback can already request a
        // read. It runs on the calling thread, before the caller has received the handle as a
        // result.
        o->set_event();
        if (callback != nullptr) callback(file, status, user_value);
        return file;
    }
    // Below an archive that lacks the path (or a member that could not be bound): the disk is not tried.
    const uint32_t status = file_status(kFileCmdOpen, kFileStateDone, kFileResultNotFound);
    rw_lock_write(&o->lock);
    o->status = status;
    rw_unlock_write(&o->lock);
    o->set_event();
    // A handle passed here is good only during the callback; the object is freed right after it.
    if (callback != nullptr) callback(pass_handle_on_miss ? file : 0, status, user_value);
    file_object_free(o);
    return 0;
}

// The checks and set-up of a read or write request; the command goes to the reader after the lock is
// left (the reader takes the same lock).
uint32_t request_transfer(uint32_t command, uint32_t need_flag, uint32_t file, void* buffer, uint32_t count,
                          file_callback_fn callback, uint64_t user_value, uint32_t queue_index) {
    file_object* o = file_object_get(file);
    uint32_t code = kFileResultBadHandle;
    uint32_t flags = 0;
    if (o != nullptr) {
        // Test and claim happen in one hold of the write lock. Two threads asking at once cannot
        // both find the file idle: the second gets kFileResultBusy.
        rw_lock_write(&o->lock);
        flags = o->flags;
        if (o->handle != file || !(flags & need_flag)) {
            code = kFileResultBadHandle;
        } else if (flags & kFilePending) {
            code = kFileResultBusy;
        } else {
            code = 0;
            o->done = 0;
            o->requested = count;
            o->buffer = buffer;
            // Written directly, because set_callback and reset_event would take the lock that is
            // already held here.
            o->callback_command = command - 1;
            o->callback = callback;
            o->user_value = user_value;
            o->flags |= kFilePending;
            if (plat::os::Event* e = event_lookup(o->event)) e->reset();
        }
        rw_unlock_write(&o->lock);
    }
    if (code != 0) {
        // A refused request is answered on the calling thread, and the fields of a request already
        // running stay untouched.
        if (callback != nullptr) callback(file, file_status(command, kFileStateDone, code), user_value);
        return kRequestFail;
    }
    // A write goes to reader 0 whatever the flags say; for the other commands the flags copied
    // under the lock decide.
    file_async_reader* reader =
        command == kFileCmdWrite ? g_library_context->async_reader0 : reader_for(flags);
    submit(reader, o, file, command, queue_index);
    return 0;
}

}  // namespace

// ---- synchronous calls

uint32_t file_open_read(const char* path) {
    const normal_path normal(path);
    file_object* o = file_object_alloc(normal.text);
    if (o == nullptr) return 0;
    const uint32_t file = o->handle;
    uint32_t archive = 0;
    uint32_t index = 0;
    const int32_t where = vfs_find(&archive, &index, normal.text);
    // A member opens no system file, and attach_member has already set its read flag and size. If
    // the binding fails, the next test ends the open without trying the disk.
    if (where == 0 && o->attach_member(archive, index)) return file;
    if (where >= 0) {
        file_object_free(o);
        return 0;
    }
    isl_file_access* access = file_access_get();
    if (access == nullptr || !access->open_read(normal.text, file)) {
        file_object_free(o);
        return 0;
    }
    const int64_t size = access->size(file);
    if (size < 0) {
        // The system file is open by now and must be closed while the handle is still valid,
        // before the object is freed.
        access->close(file);
        file_object_free(o);
        return 0;
    }
    rw_lock_write(&o->lock);
    o->size = static_cast<uint64_t>(size);
    o->flags |= kFileOpenRead;
    rw_unlock_write(&o->lock);
    // Comes after the unlock, because attach_cache takes the lock itself.
    o->attach_cache();
    return file;
}

// A member held in memory is read on the calling thread. For other files a read without callback
// is queued and waited for, so the call returns -1 while another request on the file is pending.
int64_t file_read(uint32_t file, void* buffer, uint32_t count) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return -1;
    const snapshot s = look(o);
    if (s.handle != file || !(s.flags & kFileOpenRead)) return -1;
    if (s.flags & kFileMemoryBacked) {
        rw_lock_write(&o->lock);
        o->done = 0;
        o->requested = count;
        o->buffer = buffer;
        const uint32_t archive = static_cast<uint32_t>(o->system_handle);
        rw_unlock_write(&o->lock);
        // Held by a reference of our own for the read: an unmount on another thread meanwhile only drops
        // the mount's reference.
        csl_archive* record = archive_acquire(archive);
        if (record == nullptr) return -1;
        const int64_t got = record->read_stream(file, count);
        record->release();
        if (got == -1) return -1;
        rw_lock_write(&o->lock);
        o->position += static_cast<uint64_t>(got);
        rw_unlock_write(&o->lock);
        return got;
    }
    if (file_request_read(file, buffer, count, nullptr, 0, 0) != 0) return -1;
    file_request_sync(file);
    // The wait only tells that the request has ended; the low byte of the status tells whether it
    // succeeded.
    if (file_status_result(file_request_status(file)) != 0) return -1;
    rw_lock_read(&o->lock);
    const int64_t done = static_cast<int64_t>(o->done);
    spin_unlock_read(&o->lock);
    return done;
}

int64_t file_get_size(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return -1;
    rw_lock_read(&o->lock);
    const uint32_t flags = o->flags;
    const uint64_t size = o->size;
    spin_unlock_read(&o->lock);
    // For a member the size field holds the stored bytes, so the unpacked size comes from the
    // archive's entry.
    if (flags & kFileOpenRead) return (flags & kFileArchiveMember) ? member_unpacked_size(o) : static_cast<int64_t>(size);
    if (flags & kFileOpenWrite) {
        isl_file_access* access = file_access_get();
        return access != nullptr ? access->size(file) : -1;
    }
    return -1;
}

int64_t file_seek(uint32_t file, int64_t offset, uint32_t origin) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return -1;
    const snapshot s = look(o);
    // A file open for writing grows as it is written: its limit is the file access's size, and its
    // writes go where the system's position is, so that position moves with the seek.
    const bool writing = (s.flags & (kFileOpenRead | kFileOpenWrite | kFileArchiveMember)) == kFileOpenWrite;
    isl_file_access* access = writing ? file_access_get() : nullptr;
    int64_t write_size = 0;
    if (writing) {
        if (access == nullptr) return -1;
        write_size = access->size(file);
        if (write_size < 0) write_size = 0;
    }
    rw_lock_write(&o->lock);
    // The snapshot may be out of date, so handle and flags are tested again. A pending request or
    // a compressed member refuses the seek.
    if (o->handle != file || (o->flags & (kFilePending | kFileCompressed))) {
        rw_unlock_write(&o->lock);
        return -1;
    }
    const int64_t limit = writing ? write_size : static_cast<int64_t>(o->size);
    // Origin 0 counts from the start, any other value from the current position. The target is
    // kept between 0 and the limit: at position 90 of 100, an offset of 20 gives 110 and ends at
    // 100, while -200 gives -110 and ends at 0.
    int64_t target = origin == 0 ? offset : static_cast<int64_t>(o->position) + offset;
    if (target < 0) target = 0;
    if (target > limit) target = limit;
    o->position = static_cast<uint64_t>(target);
    rw_unlock_write(&o->lock);
    // Passes on the target after clamping, not the caller's offset, so both positions agree.
    if (writing) access->seek(file, target, 0);
    return target;
}

uint32_t file_close(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return kRequestFail;
    const snapshot s = look(o);
    if (s.handle != file) return kRequestFail;
    // A member has no system file of its own to close; giving back the object is enough.
    if (s.flags & kFileArchiveMember) {
        file_object_free(o);
        return 0;
    }
    uint32_t result = kRequestFail;
    if (s.flags & (kFileOpenRead | kFileOpenWrite)) {
        isl_file_access* access = file_access_get();
        result = access != nullptr && access->close(file) ? 0 : kRequestFail;
    }
    // Must come before the free, which clears the pointer without giving the reference back. Both
    // steps run even after a failed close, so the handle is gone whatever the result.
    o->release_cache();
    file_object_free(o);
    return result;
}

bool file_exists(const char* path) {
    const normal_path normal(path);
    const int32_t where = vfs_find(nullptr, nullptr, normal.text);
    if (where == 0) return true;
    // Below an archive that lacks the path the answer is no, even if the disk has such a file;
    // this agrees with file_open_read.
    if (where == 1) return false;
    isl_file_access* access = file_access_get();
    return access != nullptr && access->exists(normal.text);
}

// Works on the disk alone: mounted archives are not searched, so a path they cover can still be
// created there.
uint32_t file_create_for_write(const char* path) {
    const normal_path normal(path);
    file_object* o = file_object_alloc(normal.text);
    if (o == nullptr) return 0;
    const uint32_t file = o->handle;
    isl_file_access* access = file_access_get();
    if (access == nullptr || !access->open_write(normal.text, file)) {
        file_object_free(o);
        return 0;
    }
    rw_lock_write(&o->lock);
    o->flags |= kFileOpenWrite;
    rw_unlock_write(&o->lock);
    // Blocks cached from the earlier content must not be served to later readers. They are dropped
    // only after the open has succeeded.
    o->forget_cache();
    return file;
}

// Writes on the calling thread through the file access, with no reader, pending mark or callback
// involved.
int64_t file_write(uint32_t file, const void* buffer, uint32_t count) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return -1;
    const snapshot s = look(o);
    if (s.handle != file || !(s.flags & kFileOpenWrite)) return -1;
    isl_file_access* access = file_access_get();
    return access != nullptr ? access->write(file, buffer, count) : -1;
}

bool file_remove(const char* path) {
    const normal_path normal(path);
    isl_file_access* access = file_access_get();
    return access != nullptr && access->remove(normal.text);
}

bool dir_create(const char* path) {
    const normal_path normal(path);
    const native_path native(normal.text);
    if (!native.ok) return false;
    // Makes just the last directory of the path, so a missing parent is a failure. The process's
    // umask narrows the mode.
    if (::mkdir(native.c_str(), 0777) == 0) return true;
    struct stat st;
    // errno is tested before stat runs, because stat may overwrite it.
    return errno == EEXIST && ::stat(native.c_str(), &st) == 0;
}

bool dir_remove(const char* path) {
    const normal_path normal(path);
    const native_path native(normal.text);
    // rmdir refuses a directory that still has entries.
    return native.ok && ::rmdir(native.c_str()) == 0;
}

// ---- asynchronous requests

uint32_t file_request_open(const char* path, file_callback_fn callback, uint64_t user_value, uint32_t queue_index) {
    return request_open(path, callback, user_value, queue_index, false);
}

uint32_t file_request_open_rc(uint32_t* file_out, const char* path, file_callback_fn callback, uint64_t user_value,
                              uint32_t queue_index) {
    const uint32_t file = request_open(path, callback, user_value, queue_index, true);
    // After a miss this is 0 although the callback was given a handle, because the object is
    // already freed when request_open returns.
    if (file_out != nullptr) *file_out = file;
    return file != 0 ? 0 : kRequestFail;
}

// Goes to reader 0 without asking the mounted archives. The handle comes back before the file is
// open; whether the open worked is told by the callback and the status.
uint32_t file_request_open_write(const char* path, file_callback_fn callback, uint64_t user_value,
                                 uint32_t queue_index) {
    const normal_path normal(path);
    file_object* o = file_object_alloc(normal.text);
    if (o == nullptr) {
        if (callback != nullptr)
            callback(0, file_status(kFileCmdOpenWrite, kFileStateDone, kFileResultNoFileObject), user_value);
        return 0;
    }
    const uint32_t file = o->handle;
    o->set_callback(kFileCmdOpenWrite - 1, callback, user_value);
    o->reset_event();
    submit(g_library_context->async_reader0, o, file, kFileCmdOpenWrite, queue_index);
    return file;
}

uint32_t file_request_read(uint32_t file, void* buffer, uint32_t count, file_callback_fn callback,
                           uint64_t user_value, uint32_t queue_index) {
    return request_transfer(kFileCmdRead, kFileOpenRead, file, buffer, count, callback, user_value, queue_index);
}

uint32_t file_request_write(uint32_t file, const void* buffer, uint32_t count, file_callback_fn callback,
                            uint64_t user_value, uint32_t queue_index) {
    return request_transfer(kFileCmdWrite, kFileOpenWrite, file, const_cast<void*>(buffer), count, callback,
                            user_value, queue_index);
}

uint32_t file_request_close(uint32_t file, file_callback_fn callback, uint64_t user_value, uint32_t queue_index) {
    // Lets the pending request and callbacks finish first, except for a callback running on this
    // same thread. Null means the handle is bad or the file went away during the wait.
    file_object* o = file_wait_idle(file);
    if (o == nullptr) {
        if (callback != nullptr)
            callback(file, file_status(kFileCmdClose, kFileStateDone, kFileResultBadHandle), user_value);
        return kRequestFail;
    }
    rw_lock_write(&o->lock);
    o->callback_thread = 0;
    o->callback_command = kFileCmdClose - 1;
    o->callback = callback;
    o->user_value = user_value;
    const uint32_t flags = o->flags;
    rw_unlock_write(&o->lock);
    o->reset_event();

    // Members, and objects whose open did not succeed, have no system file to close, so they are
    // finished below on the calling thread.
    if (!(flags & kFileArchiveMember) && (flags & (kFileOpenRead | kFileOpenWrite))) {
        submit(g_library_context->async_reader0, o, file, kFileCmdClose, queue_index);
        return 0;
    }
    const uint32_t status = file_status(kFileCmdClose, kFileStateDone, 0);
    rw_lock_write(&o->lock);
    o->status = status;
    // Closed from inside one of its own callbacks: the object goes once that callback has returned.
    const bool deferred = (o->flags & kFileCallbackRunning) != 0;
    if (deferred) o->flags |= kFileFreeAfterCallback;
    rw_unlock_write(&o->lock);
    o->set_event();
    if (callback != nullptr) callback(file, status, user_value);
    // Freed after the callback, so the handle is still valid inside it.
    if (!deferred) file_object_free(o);
    return 0;
}

uint32_t file_request_sync(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return kRequestFail;
    const snapshot s = look(o);
    // 1 means nothing was pending, 0 that the call has waited. Neither tells how the request
    // ended; file_request_status does.
    if (s.handle != file || !(s.flags & kFilePending)) return 1;
    o->wait();
    return 0;
}

uint32_t file_request_status(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return 0;
    file_async_reader* reader = reader_for(look(o).flags);
    // The reader answers for the request when there is one; the status stored in the object is
    // used only without a reader.
    if (reader != nullptr) return reader->request_status(file);
    rw_lock_read(&o->lock);
    const uint32_t status = o->status;
    spin_unlock_read(&o->lock);
    return status;
}

// Works in two steps: the first loop cancels the pending request, the second waits for callbacks
// still due or running. Unlike file_wait_idle it does not let the request run its course.
uint32_t file_request_wait(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return kRequestFail;
    const uint64_t me = self_id();
    for (;;) {
        const snapshot s = look(o);
        // Another handle means the file was closed meanwhile, so nothing is left to wait for.
        if (s.handle != file) return 0;
        if (!(s.flags & kFilePending)) break;
        file_async_reader* reader = reader_for(s.flags);
        // The cancel is repeated each round until the pending mark is gone; if the reader refuses
        // it, the call fails without waiting for callbacks.
        if (reader != nullptr && reader->cancel(file) == kRequestFail) return kRequestFail;
        yield();
    }
    for (;;) {
        rw_lock_write(&o->lock);
        const bool same = o->handle == file;
        const bool busy = same && (o->flags & (kFileCallbackPending | kFileCallbackRunning)) != 0;
        // A thread inside the file's own callback must not wait, since that callback could then
        // never return.
        const bool mine = o->callback_thread == me;
        // With this mark set, file_wait_idle no longer waits for a callback that is due but not
        // running.
        if (busy && !mine) o->flags |= kFileCallbacksSuppressed;
        rw_unlock_write(&o->lock);
        if (!busy || mine) break;
        yield();
    }
    return 0;
}

file_object* file_wait_idle(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return nullptr;
    snapshot s = look(o);
    if (s.handle != file) return nullptr;
    // The event covers the request alone; its callback may still be to come, hence the loop below.
    if (s.flags & kFilePending) o->wait();
    const uint64_t me = self_id();
    for (;;) {
        s = look(o);
        if (s.handle != file) return nullptr;
        // Example: a callback is due but not running. If callbacks are suppressed, only the
        // running mark counts and the file is idle at once; otherwise the loop goes on until both
        // marks are clear.
        const uint32_t counted =
            (s.flags & kFileCallbacksSuppressed) ? kFileCallbackRunning : (kFileCallbackPending | kFileCallbackRunning);
        if (!(s.flags & counted) || s.callback_thread == me) return o;
        yield();
    }
}

bool file_callbacks_suppressed(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return false;
    const snapshot s = look(o);
    // The handle is compared as well, so an object reused for another file does not answer for the
    // old one.
    return s.handle == file && (s.flags & kFileCallbacksSuppressed) != 0;
}

}  // namespace vqd
