/*
 * Creates, fires and destroys one-shot callbacks that are reached through handles. Firing looks
 * the handle up under the library's notification lock, claims the record by setting its running
 * bit, and calls the callback after the lock is left. Destruction takes the same lock and frees
 * the record, waits for another thread's run to end, or, from inside the callback, leaves a
 * request that the run carries out when the callback returns. The list functions take no lock, so
 * the caller must hold whichever lock guards the list.
 */
#include "engine/system/notification.h"

#include <atomic>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/system/lock_word.h"
#include "engine/system/task_group.h"

namespace vqd {

namespace {

uint32_t* global_lock() { return &g_library_context->notification_lock.word; }

std::atomic_ref<uint32_t> flags_of(notification* n) { return std::atomic_ref<uint32_t>(n->flags); }
std::atomic_ref<uint32_t> runner_of(notification* n) { return std::atomic_ref<uint32_t>(n->runner); }

notification* lookup(engine_handle handle) {
    return static_cast<notification*>(handle_lookup(handle, kHandleTypeNotify));
}

// Under the notification lock: frees the notification, or marks it for destruction when a run is
// under way.
void notification_dispose(notification* n) {
    // notification_destroy waits out other threads, so it gets here with the bit set just from
    // inside the callback. Freeing now would pull the record from under notification_run.
    if (flags_of(n).load(std::memory_order_acquire) & kNotificationRunning) {
        flags_of(n).fetch_or(kNotificationDestroyRequested, std::memory_order_acq_rel);
        return;
    }
    n->callback = nullptr;
    n->user_data = nullptr;
    // The exchange gives the group pointer to one party, so the record is unlinked once. The
    // group's lock nests inside the notification lock here.
    task_group* group = std::atomic_ref<task_group*>(n->group).exchange(nullptr, std::memory_order_acq_rel);
    if (group != nullptr) {
        recursive_lock_acquire(&group->lock);
        notification_list_remove(&group->list, n);
        recursive_lock_release(&group->lock);
    }
    if (n->handle != kNullHandle) handle_free(n->handle);
    isl_allocator* allocator = n->allocator;
    allocator->free(n);
}

}  // namespace

void notification_init(notification* n, notification_callback callback, void* user_data, isl_allocator* allocator) {
    *n = notification{};
    n->allocator = allocator;
    n->callback = callback;
    n->user_data = user_data;
}

engine_handle notification_create(notification_callback callback, void* user_data, isl_allocator* allocator) {
    if (allocator == nullptr) allocator = g_library_context->current_allocator;
    auto* n = static_cast<notification*>(allocator->allocate(sizeof(notification), 16));
    if (n == nullptr) return kNullHandle;
    notification_init(n, callback, user_data, allocator);
    n->handle = handle_alloc(n, kHandleTypeNotify);
    if (n->handle == kNullHandle) {
        allocator->free(n);
        return kNullHandle;
    }
    return n->handle;
}

void notification_run(notification* n, int32_t result, uintptr_t owner_value) {
    // The caller has set the running bit; nobody else takes callback and user data meanwhile.
    notification_callback callback = n->callback;
    void* user_data = n->user_data;
    // Cleared before the call, so a later fire of the same handle finds no callback and merely
    // sets and clears the running bit.
    n->callback = nullptr;
    n->user_data = nullptr;
    bool destroy = false;
    if (callback != nullptr) {
        // Stored before the callback, so that a notification_destroy called from within it
        // recognises its own thread and does not wait for itself.
        runner_of(n).store(thread_current_index(), std::memory_order_release);
        callback(n->handle, result, owner_value, user_data);
        if (flags_of(n).load(std::memory_order_acquire) & kNotificationDestroyRequested) {
            handle_free(n->handle);
            // Zeroed so that notification_dispose does not free the handle a second time.
            n->handle = kNullHandle;
            destroy = true;
        }
        runner_of(n).store(0, std::memory_order_release);
    }
    recursive_lock_acquire(global_lock());
    if (destroy) {
        // The running bit must go first: with it still set, notification_dispose would just mark
        // the record again instead of freeing it.
        flags_of(n).fetch_and(~(kNotificationRunning | kNotificationDestroyRequested), std::memory_order_acq_rel);
        notification_dispose(n);
    } else {
        flags_of(n).fetch_and(~kNotificationRunning, std::memory_order_acq_rel);
    }
    recursive_lock_release(global_lock());
}

void notification_destroy(engine_handle handle) {
    const uint32_t me = thread_current_index();
    recursive_lock_acquire(global_lock());
    notification* n = lookup(handle);
    while (n != nullptr && (flags_of(n).load(std::memory_order_acquire) & kNotificationRunning) &&
           runner_of(n).load(std::memory_order_acquire) != me) {
        recursive_lock_release(global_lock());
        lock_detail::pause();
        recursive_lock_acquire(global_lock());
        // The record may have been freed while the lock was open, so the handle is looked up
        // afresh; null ends the wait.
        n = lookup(handle);
    }
    if (n != nullptr) notification_dispose(n);
    recursive_lock_release(global_lock());
}

void notification_fire(engine_handle handle, int32_t result, uintptr_t owner_value) {
    if (handle == kNullHandle) return;
    while (!recursive_lock_try(global_lock())) lock_detail::pause();
    notification* n = lookup(handle);
    // A notification that is already running is not started a second time: the second run would clear
    // the running bit while the first is still in its callback.
    const bool claimed =
        n != nullptr && (flags_of(n).fetch_or(kNotificationRunning, std::memory_order_acq_rel) & kNotificationRunning) == 0;
    recursive_lock_release(global_lock());
    // No lock is held during the callback, so a long one does not block other notifications; the
    // running bit keeps the record alive meanwhile.
    if (claimed) notification_run(n, result, owner_value);
}

void notification_list_append(notification_list* list, notification* n) {
    n->next = nullptr;
    n->previous = list->last;
    if (list->last != nullptr) list->last->next = n;
    else list->first = n;
    list->last = n;
}

void notification_list_push_front(notification_list* list, notification* n) {
    n->previous = nullptr;
    n->next = list->first;
    if (list->first != nullptr) list->first->previous = n;
    else list->last = n;
    list->first = n;
}

// At an end of the list the list's own pointer moves instead of a neighbour's link. A record
// already unlinked changes nothing.
void notification_list_remove(notification_list* list, notification* n) {
    if (n->previous != nullptr) n->previous->next = n->next;
    else if (list->first == n) list->first = n->next;
    if (n->next != nullptr) n->next->previous = n->previous;
    else if (list->last == n) list->last = n->previous;
    n->previous = nullptr;
    n->next = nullptr;
}

// Unlinks the records without freeing them.
void notification_list_remove_all(notification_list* list) {
    while (list->first != nullptr) notification_list_remove(list, list->first);
}

}  // namespace vqd
