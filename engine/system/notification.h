// Notifications: one-shot callbacks owned by engine handles of type 10 ("Notify"). A notification runs
// its callback at most once, when its task group completes or when it is fired by its handle, and can be
// destroyed by its handle at any time, from inside its own callback or while another thread runs it.
// One recursive lock of the library context orders every notification's lifetime against firing.
#pragma once

#include <cstdint>

#include "engine/system/handle.h"

namespace vqd {

class isl_allocator;
struct task_group;
struct notification;

using notification_callback = void (*)(engine_handle handle, int32_t result, uintptr_t owner_value, void* user_data);

constexpr uint32_t kNotificationRunning = 1;           // running or fired
constexpr uint32_t kNotificationDestroyRequested = 2;  // destroyed from inside its own run

// A doubly-linked list of notifications (first and last only).
struct notification_list {
    notification* first;
    notification* last;
};

struct notification {
    uint32_t runner;  // thread index of the thread running its callback, 0 when none
    engine_handle handle;
    uint32_t flags;
    isl_allocator* allocator;
    task_group* group;  // the group it is attached to; exchanged atomically when detaching
    notification* previous;
    notification* next;
    notification_callback callback;  // cleared when it runs
    void* user_data;
};

// A new notification from the allocator (the library context's when null): its handle, or 0.
engine_handle notification_create(notification_callback callback, void* user_data, isl_allocator* allocator);
// Destroys a live notification; waits while another thread runs it; from inside its own callback only
// requests destruction, which happens when the callback returns.
void notification_destroy(engine_handle handle);
// Runs the notification's callback once, as a task group would; nothing for the null or a stale handle,
// nor while the notification is already running.
void notification_fire(engine_handle handle, int32_t result, uintptr_t owner_value);

// Runs a notification whose running bit its caller has set (under the notification lock).
void notification_run(notification* n, int32_t result, uintptr_t owner_value);

// Initialises a record in place: everything null but allocator, callback and user data.
void notification_init(notification* n, notification_callback callback, void* user_data, isl_allocator* allocator);

// The plain list, without lock.
void notification_list_append(notification_list* list, notification* n);
void notification_list_push_front(notification_list* list, notification* n);
void notification_list_remove(notification_list* list, notification* n);
void notification_list_remove_all(notification_list* list);

}  // namespace vqd
