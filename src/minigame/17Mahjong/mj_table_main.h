// The table main task: from the main menu through one match and back. Minimal for now: the task only keeps
// its state (7 play, 101 waiting for a screen); the table flow fills it in.
#pragma once

#include <cstdint>

struct MjTableMainTask {
    int32_t state;
    int32_t nextState;
    void* parent;
};

// Creates the table main task as a child of `parent` and records it in the table's task 0.
MjTableMainTask* MjCreateTableMainTask(void* parent);
// The table's end-of-visit clean-up (the root task's exit).
void MjTableVisitCleanup(void* rootPayload);
