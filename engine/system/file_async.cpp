/*
 * Carries out file commands on a reader's own thread. submit takes a node from the free list,
 * records its slot in the file object, puts it on a fresh queue and signals the semaphore;
 * reader_main picks the node up, runs the command and then either requeues it for another piece or
 * completes the file object and returns the node. cancel and request_status find the node through
 * the recorded slot and check that it still belongs to the file. The critical section makes taking
 * a node off a queue and marking it running one step for cancel, and it is taken before a node's
 * lock.
 */
#include "engine/system/file_async.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/system/file_access.h"
#include "engine/system/file_cache.h"
#include "engine/system/file_object.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/time.h"
#include "platform/os/event.h"
#include "engine/system/event.h"

namespace vqd {

namespace {

constexpr uint32_t kAsyncFail = 0x80004005;
constexpr uint32_t kReaderStackBytes = 0x40000;

std::atomic<uint32_t> s_reader_number{0};

// Gives atomic access to plain integer fields, so the request struct keeps its fixed 24-byte
// layout and can live in zeroed memory.
template <typename T>
std::atomic_ref<T> atomic(T& value) {
    return std::atomic_ref<T>(value);
}

// Appends at the tail, so requests on one queue are served in the order they arrived.
void queue_push(file_async_queue& q, file_async_request* node) {
    spin_lock(&q.lock);
    node->link = nullptr;
    if (q.last != nullptr)
        q.last->link = node;
    else
        q.first = node;
    q.last = node;
    ++q.count;
    spin_unlock(&q.lock);
}

file_async_request* queue_pop(file_async_queue& q) {
    spin_lock(&q.lock);
    file_async_request* node = q.first;
    if (node != nullptr) {
        q.first = node->link;
        // Without this reset the next push would link its node behind the one just taken out, and
        // the queue would lose it.
        if (q.first == nullptr) q.last = nullptr;
        node->link = nullptr;
        --q.count;
    }
    spin_unlock(&q.lock);
    return node;
}


// Ends a request that was cancelled: the file object hears "cancelled", its waiters wake, no callback.
void end_cancelled(file_async_reader* r, file_async_request* node, uint32_t command) {
    atomic(r->served).store(0, std::memory_order_release);
    if (file_object* o = file_object_get(node->file)) {
        rw_lock_write(&o->lock);
        // The object may have been given to another file since the lookup; comparing handles under
        // the lock keeps an old request from marking the new file as cancelled.
        if (o->handle == node->file) o->status = file_status(command, kFileStateDone, kFileResultCancelled);
        rw_unlock_write(&o->lock);
        o->set_event();
    }
    queue_push(r->free_nodes, node);
}

struct piece_result {
    uint32_t result;  // status result code when the request ends
    bool go_on;       // more pieces to read
    bool cancelled;   // the member read stopped on a cancel
};

// Reads one piece. The fields are copied under the lock and the read runs without it, so status
// queries do not wait for the disk. The data comes from the cache, from an archive member or
// straight from the file, in that order of choice.
piece_result run_read(file_object* o, isl_file_access* access, uint32_t file, uint32_t command) {
    rw_lock_read(&o->lock);
    const uint32_t flags = o->flags;
    void* const cache = o->cache_entry;
    const uint64_t requested = o->requested;
    const uint64_t done = o->done;
    const uint64_t size = o->size;
    const uint64_t position = o->position;
    char* const buffer = static_cast<char*>(o->buffer);
    spin_unlock_read(&o->lock);

    int64_t got;
    if (cache != nullptr) {
        // The cache moves the file position itself; a cached read passes true, which loads the
        // block without copying it anywhere.
        got = filecache_read(o, access, command == kFileCmdCachedRead);
    } else if (command == kFileCmdCachedRead) {
        return {kFileResultNoCacheEntry, false, false};
    } else if (flags & kFileArchiveMember) {
        // A member is read with one call for the whole request, not in pieces, so a cancel has to
        // be noticed inside read_at, which answers -2 for it.
        got = access->read_at(file, buffer, static_cast<uint32_t>(requested), position);
        if (got == -2) return {kFileResultCancelled, false, true};
    } else {
        const uint64_t left_in_file = size > done ? size - done : 0;
        // With 150000 bytes requested, 131072 done and a size of 200000, the piece is the smallest
        // of 18928, 65536 and 68928, so 18928. The inner minimum keeps the subtraction from
        // wrapping below zero.
        uint64_t piece = std::min({requested - std::min(done, requested), uint64_t{kFileReadPiece}, left_in_file});
        // At position 0x1F000 this cuts the piece to 0x1000 bytes, so that the following pieces
        // start on a 64 KB boundary.
        if (flags & kFileBoundaryPieces) piece = std::min(piece, kFileReadPiece - position % kFileReadPiece);
        got = access->read_at(file, buffer + done, static_cast<uint32_t>(piece), position);
    }
    if (got < 0) {
        const uint32_t error = o->error_code;
        return {error != 0 ? error : kFileResultReadFailed, false, false};
    }
    rw_lock_write(&o->lock);
    o->done += static_cast<uint64_t>(got);
    // A read of 0 bytes ends the request even when less than the requested count arrived;
    // otherwise a source with nothing left to give would be requeued without end.
    const bool more = got > 0 && o->done < o->requested && o->position < o->size;
    rw_unlock_write(&o->lock);
    return {0, more, false};
}

// Returns the result code for the status word, 0 for success. The two output flags are raised by
// reads alone; other commands finish in one call.
uint32_t run_command(file_async_reader*, file_object* o, isl_file_access* access, uint32_t file, uint32_t command,
                     bool& go_on, bool& cancelled) {
    go_on = false;
    cancelled = false;
    if (access == nullptr) {
        // No file access installed: the command fails as the file access would.
        switch (command) {
            case kFileCmdOpen:
            case kFileCmdOpenWrite: return kFileResultOpenFailed;
            case kFileCmdRead:
            case kFileCmdCachedRead: return kFileResultReadFailed;
            case kFileCmdWrite: return kFileResultWriteFailed;
            default: return 0;
        }
    }
    // This copy is taken before the command changes any flag, so a close sees whether the file had
    // really been opened.
    const uint32_t flags = [o] {
        rw_lock_read(&o->lock);
        const uint32_t f = o->flags;
        spin_unlock_read(&o->lock);
        return f;
    }();
    switch (command) {
        case kFileCmdOpen: {
            if ((flags & kFileDeferred) && !access->exists(o->path)) return kFileResultNotFound;
            if (!access->open_read(o->path, file)) return o->error_code != 0 ? o->error_code : kFileResultOpenFailed;
            const int64_t size = access->size(file);
            rw_lock_write(&o->lock);
            // Size and open flag change under one lock hold, so whoever sees the file as open for
            // reading also sees its size.
            o->size = static_cast<uint64_t>(size);
            o->flags |= kFileOpenRead;
            rw_unlock_write(&o->lock);
            if (!(flags & kFileArchiveMember)) o->attach_cache();
            return 0;
        }
        case kFileCmdOpenWrite: {
            if (!access->open_write(o->path, file)) return o->error_code != 0 ? o->error_code : kFileResultOpenFailed;
            rw_lock_write(&o->lock);
            o->size = 0;
            o->flags |= kFileOpenWrite;
            rw_unlock_write(&o->lock);
            // The file has just been emptied, so blocks cached under its path would serve the old
            // contents.
            o->forget_cache();
            return 0;
        }
        case kFileCmdClose:
            // Closing a file whose open failed skips the file access and still ends with success.
            if (flags & (kFileOpenRead | kFileOpenWrite)) {
                access->close(file);
                if (!(flags & kFileArchiveMember)) o->release_cache();
            }
            return 0;
        case kFileCmdRead:
        case kFileCmdCachedRead: {
            const piece_result p = run_read(o, access, file, command);
            go_on = p.go_on;
            cancelled = p.cancelled;
            return p.result;
        }
        case kFileCmdWrite: {
            rw_lock_read(&o->lock);
            const void* buffer = o->buffer;
            const uint32_t requested = o->requested;
            spin_unlock_read(&o->lock);
            const int64_t put = access->write(file, buffer, requested);
            if (put < 0) return o->error_code != 0 ? o->error_code : kFileResultWriteFailed;
            rw_lock_write(&o->lock);
            o->done = static_cast<uint64_t>(put);
            rw_unlock_write(&o->lock);
            return 0;
        }
        default: return 0;
    }
}

// Holds commands of deferred files back for about a second after they first reach the front. True when
// the node was put back and the iteration is over.
bool defer(file_async_reader* r, file_async_request* node, uint32_t queue_index, uint32_t flags) {
    // The hold belongs to the thread, not to the request. Once a second has passed, further
    // deferred commands run without delay, until a command of an ordinary file resets the hold and
    // the next deferred one starts a new wait.
    if (!(flags & kFileDeferred)) {
        r->hold = 0;
        return false;
    }
    auto put_back = [&] {
        atomic(r->served).store(0, std::memory_order_release);
        spin_lock(&node->lock);
        // Bits 16 to 23 keep the command while bits 8 to 15 go back to queued, so a cancel
        // arriving now treats the request as waiting and not as running.
        node->status = (node->status & 0xFF0000) | kFileStateQueued << 8;
        spin_unlock(&node->lock);
        queue_push(r->continued[queue_index], node);
        // The wait in reader_main used up this request's signal; without a new one the thread
        // would sleep with the node still queued.
        semaphore_signal(r->semaphore);
    };
    if (r->hold == 0) {
        r->hold = 1;
        r->hold_stamp = time_counter();
        atomic(r->hold_windows).fetch_add(1, std::memory_order_release);
        put_back();
        return true;
    }
    const uint32_t waited = time_ticks_to_msec(static_cast<uint64_t>(time_counter() - r->hold_stamp));
    // A stop cuts the wait short, so the destructor does not have to sit out the full second.
    if (waited < kFileDeferMs && atomic(r->stop).load(std::memory_order_acquire) == 0) {
        sleep(0);
        put_back();
        return true;
    }
    return false;
}

// Each turn handles at most one node. The turn ends with the node requeued or back on the free
// list, and the thread returns when a stop is set and no node is left.
uint32_t reader_main(uint64_t argument) {
    auto* r = reinterpret_cast<file_async_reader*>(argument);
    bool go_on = false;
    for (;;) {
        // submit signals once per request, but a long read takes several turns. The turn after a
        // requeued piece therefore skips the wait, since no signal was sent for it.
        if (!go_on) semaphore_wait(r->semaphore);
        go_on = false;

        critical_section_enter(&r->section);
        file_async_request* node = nullptr;
        uint32_t queue_index = 0;
        // Lower indices go first, and at the same index a read already in progress goes ahead of a
        // new request.
        for (; queue_index < kFileQueueCount && node == nullptr; ++queue_index) {
            node = queue_pop(r->continued[queue_index]);
            if (node == nullptr) node = queue_pop(r->fresh[queue_index]);
        }
        if (node == nullptr) {
            // The stop flag is looked at when the queues are empty, which is why requests queued
            // before the destructor still get served.
            const bool stop = atomic(r->stop).load(std::memory_order_acquire) != 0;
            critical_section_leave(&r->section);
            if (stop) return 0;
            continue;
        }
        // The loop steps on once more after it finds a node: one found at index 2 leaves 3 here,
        // and this brings back 2.
        --queue_index;
        spin_lock(&node->lock);
        // The earlier status is kept because it tells a request cancelled in the queue from a live
        // one, which the running mark hides.
        const uint32_t noted = node->status;
        node->status = (noted & ~0xFF00u) | kFileStateRunning << 8;
        spin_unlock(&node->lock);
        critical_section_leave(&r->section);

        const uint32_t command = file_status_command(noted);
        // cancel has already given the file object its final status and woken the waiters, so just
        // the node is left to return.
        if (file_status_state(noted) == kFileStateCancelledQueued) {
            queue_push(r->free_nodes, node);
            continue;
        }
        if (atomic(node->cancel).load(std::memory_order_acquire) != 0) {
            end_cancelled(r, node, command);
            continue;
        }

        const uint32_t file = node->file;
        file_object* o = file_object_get(file);
        if (o == nullptr) {
            // The file was freed under the request (its owner gave up on it): nothing to serve.
            queue_push(r->free_nodes, node);
            continue;
        }
        atomic(r->served).store(file, std::memory_order_release);
        isl_file_access* access = r->source();
        rw_lock_write(&o->lock);
        // Cleared before each command, so that a non-zero code found after a failure comes from
        // this command and not from an earlier one.
        o->error_code = 0;
        const uint32_t flags = o->flags;
        rw_unlock_write(&o->lock);
        if (defer(r, node, queue_index, flags)) continue;

        bool more = false;
        bool member_cancelled = false;
        const uint32_t result = run_command(r, o, access, file, command, more, member_cancelled);
        if (member_cancelled) {
            end_cancelled(r, node, command);
            continue;
        }
        if (more) {
            spin_lock(&node->lock);
            // cancel sets its flag under this same lock. So either the flag is seen here, or
            // cancel finds the node already marked as queued and takes it from there.
            const bool cancel = node->cancel != 0;
            if (!cancel) node->status = file_status(command, kFileStateQueued, 0);
            spin_unlock(&node->lock);
            if (cancel) {
                end_cancelled(r, node, command);
                continue;
            }
            // Putting the piece back instead of looping lets a request on a lower queue index run
            // between two pieces of a long read.
            queue_push(r->continued[queue_index], node);
            go_on = true;
            continue;
        }

        atomic(r->served).store(0, std::memory_order_release);
        spin_lock(&node->lock);
        const bool cancel = node->cancel != 0;
        const uint32_t status = file_status(command, kFileStateDone, result);
        node->status = status;
        spin_unlock(&node->lock);
        // The command finished before the cancel could stop it. The callback is removed, but the
        // completion still runs and wakes the thread waiting in cancel.
        if (cancel) o->set_callback(command - 1, nullptr, 0);
        o->complete(command - 1, status);
        // Freed after the completion, which still works on the object. Commands count from 1 and
        // callback slots from 0, hence the minus one above.
        if (command == kFileCmdClose) file_object_free(o);
        queue_push(r->free_nodes, node);
    }
}

}  // namespace

void file_async_reset_numbering() { s_reader_number.store(0); }

void* file_async_reader::operator new(size_t size) { return mem_alloc(size, 16); }
void file_async_reader::operator delete(void* block) { mem_free(block); }

file_async_reader::file_async_reader(file_access_source access_source, uint32_t count)
    : semaphore(0),
      thread(0),
      source(access_source),
      nodes(nullptr),
      node_count(count),
      stop(0),
      served(0),
      section{},
      free_nodes{},
      continued{},
      fresh{},
      hold(0),
      hold_stamp(0),
      hold_windows(0),
      number(s_reader_number.fetch_add(1)),
      section_ready(false) {
    section_ready = critical_section_init(&section) != 0;
    semaphore = semaphore_create(0);
    nodes = static_cast<file_async_request*>(mem_alloc_zeroed(sizeof(file_async_request) * count, 16));
    // Returning here leaves the thread at 0, so ok() is false; the destructor copes with any mix
    // of parts that were made.
    if (nodes == nullptr || semaphore == 0 || !section_ready) return;
    // The free list hands nodes out in the order pushed, so with a count of 3 the first request
    // gets nodes[2].
    for (uint32_t i = count; i-- > 0;) queue_push(free_nodes, &nodes[i]);
    char name[32];
    std::snprintf(name, sizeof name, "vqd::file_async(%u)", number);
    thread = thread_create(&reader_main, reinterpret_cast<uint64_t>(this), name, kThreadAnyProcessor,
                           kThreadPriorityNormal, kReaderStackBytes);
}

file_async_reader::~file_async_reader() {
    if (thread != 0) {
        // The flag is stored before the signal, so the woken thread sees it. The join must come
        // before the nodes and locks are released, because the thread uses them until it returns.
        atomic(stop).store(1, std::memory_order_release);
        semaphore_signal(semaphore);
        thread_join(thread);
        thread = 0;
    }
    if (nodes != nullptr) mem_free(nodes);
    nodes = nullptr;
    semaphore_destroy(semaphore);
    semaphore = 0;
    if (section_ready) critical_section_delete(&section);
    section_ready = false;
}

void file_async_reader::submit(uint32_t file, uint32_t command, uint32_t queue_index) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return;
    if (queue_index >= kFileQueueCount) queue_index = kFileQueueCount - 1;
    // There is no failure for a full node pool: the caller spins until the reader returns a node.
    file_async_request* node;
    while ((node = queue_pop(free_nodes)) == nullptr) lock_detail::pause();
    const uint32_t status = file_status(command, kFileStateQueued, 0);
    spin_lock(&node->lock);
    // The node may still carry the cancel flag of the request it served before.
    atomic(node->cancel).store(0, std::memory_order_release);
    node->file = file;
    node->status = status;
    spin_unlock(&node->lock);
    rw_lock_write(&o->lock);
    o->status = status;
    // Slots count from 1, so node 0 is stored as 1 and 0 means no request. Status and slot are
    // written before the node is queued; afterwards they could overwrite a completion the reader
    // has already stored.
    o->request_slot = static_cast<uint32_t>(node - nodes) + 1;
    rw_unlock_write(&o->lock);
    critical_section_enter(&section);
    queue_push(fresh[queue_index], node);
    critical_section_leave(&section);
    semaphore_signal(semaphore);
}

uint32_t file_async_reader::cancel(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return 1;
    // Held while the node's state is read, so the reader cannot take the node off its queue
    // between the check and the change.
    critical_section_enter(&section);
    rw_lock_read(&o->lock);
    const bool same = o->handle == file;
    const uint32_t slot = o->request_slot;
    spin_unlock_read(&o->lock);
    if (!same || slot == 0 || slot > node_count) {
        critical_section_leave(&section);
        return 1;
    }
    file_async_request* node = &nodes[slot - 1];
    spin_lock(&node->lock);
    if (node->file != file) {
        // The request ended meanwhile and its node serves another file.
        spin_unlock(&node->lock);
        critical_section_leave(&section);
        return 1;
    }
    const uint32_t status = node->status;
    const uint32_t command = file_status_command(status);
    if (command == kFileCmdClose) {
        spin_unlock(&node->lock);
        critical_section_leave(&section);
        return kAsyncFail;
    }
    switch (file_status_state(status)) {
        case kFileStateRunning:
            // The reader checks this flag between pieces and at the end of the command. Both locks
            // are released before the wait, because the reader needs them to get there.
            atomic(node->cancel).store(1, std::memory_order_release);
            spin_unlock(&node->lock);
            critical_section_leave(&section);
            o->wait();
            return 0;
        case kFileStateQueued: {
            const uint32_t cancelled = file_status(command, kFileStateCancelledQueued, kFileResultCancelled);
            // The node stays in its queue; the reader returns it to the free list when it reaches
            // the front and finds this state.
            node->status = cancelled;
            spin_unlock(&node->lock);
            critical_section_leave(&section);
            // As for any completion: the event's state changes under the lock, its sleepers wake after it.
            plat::os::Event* e = nullptr;
            rw_lock_write(&o->lock);
            if (o->handle == file) {
                o->status = cancelled;
                // With the slot cleared, request_status answers from the file object and not from
                // a node that may soon serve another file.
                o->request_slot = 0;
                o->flags &= ~kFilePending;
                e = event_lookup(o->event);
                if (e != nullptr) e->mark_set();
            }
            rw_unlock_write(&o->lock);
            if (e != nullptr) e->wake_waiters();
            return 0;
        }
        default:
            atomic(node->cancel).store(1, std::memory_order_release);
            spin_unlock(&node->lock);
            critical_section_leave(&section);
            rw_lock_write(&o->lock);
            if (o->handle == file) o->flags |= kFileCancelled;
            rw_unlock_write(&o->lock);
            return 0;
    }
}

uint32_t file_async_reader::request_status(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return 0;
    rw_lock_read(&o->lock);
    const uint32_t slot = o->handle == file ? o->request_slot : 0;
    const uint32_t own = o->status;
    spin_unlock_read(&o->lock);
    if (slot != 0 && slot <= node_count) {
        file_async_request* node = &nodes[slot - 1];
        spin_lock(&node->lock);
        // Nodes are reused, so a recorded slot may point at another file's request; then the
        // status copied from the object is the answer.
        const bool mine = node->file == file;
        const uint32_t status = node->status;
        spin_unlock(&node->lock);
        if (mine) return status;
    }
    return own;
}

}  // namespace vqd
