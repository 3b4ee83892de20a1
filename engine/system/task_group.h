// A task group: the notifications waiting for one piece of background work (a buffer or a texture being
// loaded). Completing the group detaches every attached notification and runs it once with the result
// and the group's owner value.
#pragma once

#include <cstdint>

#include "engine/system/handle.h"
#include "engine/system/notification.h"

namespace vqd {

struct task_group {
    uint32_t lock;  // recursive lock word over the list
    notification_list list;
    uintptr_t owner_value;  // handed to every callback (the buffer or loader that owns the group)
};

void task_group_init(task_group* group, uintptr_t owner_value);
// Appends a live notification at the end of the group's list.
void task_group_attach(task_group* group, engine_handle notification_handle);
// Removes a live notification from the group's list.
void task_group_detach(task_group* group, engine_handle notification_handle);
// Fires every attached notification in list order, detaching each before it runs; no lock is held
// while a callback runs.
void task_group_complete(task_group* group, int32_t result);
// Detaches every notification without running it.
void task_group_clear(task_group* group);

}  // namespace vqd
