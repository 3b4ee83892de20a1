/*
 * Runs a tree of tasks: a command enters at one task, calls the matching handler and is passed
 * down to its children. Posted events are kept in the task's own list until cleared, while
 * messages call the receiver's handler at once.
 */
#include "src/minigame/14Klimbo/ufo_task.h"

#include "engine/base/heap.h"

namespace mg_ufo {

namespace {
constexpr int32_t kUfoHeapCategory = 2;  // "INSTANCE"
}  // namespace

task::~task() = default;

void task::PostEvent(int32_t id, int32_t value, int32_t extra) { events.push(task_event{id, value, extra}); }

int32_t task::Dispatch(int32_t command, int32_t argument) {
    if (command == 2) {
        // Counting down with the test before the decrement is safe for an unsigned index and an
        // empty list.
        for (uint32_t i = children.count; i-- > 0;) children.data[i]->Dispatch(2, argument);
        OnEnd();
        return command;
    }
    switch (command) {
    case 1: OnStart(); break;
    case 3: OnPostUpdate(); break;
    case 4: OnCommand4(); break;
    case 5: OnUpdate(); break;
    case 6: OnDraw(argument); break;
    case 7: OnCommand7(); break;
    default: break;
    }
    // The count is read anew each time, so a child added by a handler during this command still
    // receives it.
    for (uint32_t i = 0; i < children.count; ++i) children.data[i]->Dispatch(command, argument);
    return command;
}

void task::AddChild(task* child) { children.push(child); }

void task::ClearEvents() { events.release(); }

void task::SendMessage(task* to, int32_t id, int32_t value, int32_t extra) {
    if (to == nullptr) return;
    const task_event message{id, value, extra};
    to->OnMessage(message);
}

// The first match wins. A miss returns id 0, which HasEvent reads as absent.
task_event task::FindEvent(int32_t id) const {
    for (uint32_t i = 0; i < events.count; ++i)
        if (events.data[i].id == id) return events.data[i];
    return task_event{};
}

mg_ufo_allocator_scope::mg_ufo_allocator_scope() { vqd::heap_push_category(kUfoHeapCategory, 0); }
mg_ufo_allocator_scope::~mg_ufo_allocator_scope() { vqd::heap_pop_category(); }

}  // namespace mg_ufo
