/*
 * Keeps each notification's group pointer in step with the list that holds it: both change
 * together under the global notification lock and that group's own lock. Attach, detach and clear
 * block on the global lock first and the group lock second, while completion only tries them in
 * that order. Completion takes one notification off per round and drops both locks before running
 * it, so callbacks can attach or detach.
 */
#include "engine/system/task_group.h"

#include <atomic>

#include "engine/base/library_context.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

uint32_t* group_global_lock() { return &g_library_context->notification_lock.word; }

notification* group_notification_lookup(engine_handle handle) {
    return static_cast<notification*>(handle_lookup(handle, kHandleTypeNotify));
}

std::atomic_ref<task_group*> group_of(notification* n) { return std::atomic_ref<task_group*>(n->group); }

}  // namespace

// Takes no lock and forgets any nodes still listed, so it must run before other threads can reach
// the group and while nothing is attached.
void task_group_init(task_group* group, uintptr_t owner_value) {
    group->lock = 0;
    group->list = notification_list{};
    group->owner_value = owner_value;
}

void task_group_attach(task_group* group, engine_handle notification_handle) {
    recursive_lock_acquire(group_global_lock());
    if (notification* n = group_notification_lookup(notification_handle)) {
        // A notification is in one list at a time: one attached elsewhere (or here) is unlinked first,
        // or that list would keep a node that the notification's destruction no longer knows about.
        if (task_group* previous = group_of(n).exchange(nullptr, std::memory_order_acq_rel)) {
            recursive_lock_acquire(&previous->lock);
            notification_list_remove(&previous->list, n);
            recursive_lock_release(&previous->lock);
        }
        // Attaching to the same group again moves the notification to the end: with A, B listed,
        // attaching A gives B, A.
        recursive_lock_acquire(&group->lock);
        notification_list_append(&group->list, n);
        group_of(n).store(group, std::memory_order_release);
        recursive_lock_release(&group->lock);
    }
    recursive_lock_release(group_global_lock());
}

void task_group_detach(task_group* group, engine_handle notification_handle) {
    recursive_lock_acquire(group_global_lock());
    notification* n = group_notification_lookup(notification_handle);
    // The group check keeps a notification that sits in another group's list, or in none, from
    // being unlinked through this list.
    if (n != nullptr && group_of(n).load(std::memory_order_acquire) == group) {
        recursive_lock_acquire(&group->lock);
        notification_list_remove(&group->list, n);
        group_of(n).store(nullptr, std::memory_order_release);
        recursive_lock_release(&group->lock);
    }
    recursive_lock_release(group_global_lock());
}

// The list is read afresh each round, so a notification that a callback attaches to this group is
// also run with the same result. The group must outlive the call: its lock is taken again after
// every callback.
void task_group_complete(task_group* group, int32_t result) {
    for (;;) {
        // Both locks by single attempts only: never wait while holding one of them.
        notification* popped = nullptr;
        bool claimed = false;
        for (;;) {
            if (recursive_lock_try(group_global_lock())) {
                if (recursive_lock_try(&group->lock)) break;
                // Gives the global lock back before retrying, so a thread that holds the group
                // lock and needs the global one can go on.
                recursive_lock_release(group_global_lock());
            }
            lock_detail::pause();
        }
        popped = group->list.first;
        if (popped != nullptr) {
            std::atomic_ref<uint32_t> flags(popped->flags);
            // fetch_or returns the flags from before, so just one of several racing claimants
            // finds the bit clear and runs the callback.
            claimed = (flags.fetch_or(kNotificationRunning, std::memory_order_acq_rel) & kNotificationRunning) == 0;
            notification_list_remove(&group->list, popped);
            group_of(popped).store(nullptr, std::memory_order_release);
        }
        recursive_lock_release(&group->lock);
        recursive_lock_release(group_global_lock());
        if (popped == nullptr) return;
        // One already running (fired by its handle) has its callback taken: it is only detached.
        if (claimed) notification_run(popped, result, group->owner_value);
    }
}

// Leaves the running flag untouched, so a notification dropped here can still fire by its handle
// or join another group.
void task_group_clear(task_group* group) {
    recursive_lock_acquire(group_global_lock());
    recursive_lock_acquire(&group->lock);
    while (notification* n = group->list.first) {
        notification_list_remove(&group->list, n);
        group_of(n).store(nullptr, std::memory_order_release);
    }
    recursive_lock_release(&group->lock);
    recursive_lock_release(group_global_lock());
}

}  // namespace vqd
