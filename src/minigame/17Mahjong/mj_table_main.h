// The table main task: from the main menu through one match and back; the event pump runs first in every
// state, then the state's own work.
#pragma once

#include <cstdint>

struct MjTableMainTask {
    int32_t state;
    int32_t nextState;
    void* parent;
    int32_t frame;  // frames in play, for the count-up every 8 frames
    int32_t delay;
    void* child;
};

constexpr int32_t kMjTableMenu = 0, kMjTableWaitMission = 1, kMjTableFirstSitting = 2, kMjTableStartMatch = 3, kMjTableLoadSeats = 4,
                  kMjTableCreateTasks = 5, kMjTableMatchOver = 8, kMjTableLeave = 90, kMjTableEnd = 91,
                  kMjTableDelay = 100;

// The story flag that remembers the player has sat at the table once: the first sitting hands the game's
// pause answer to the pause manager.
constexpr int32_t kMjFirstSittingFlag = 613;

// Creates the table main task as a child of `parent` and records it in the table's task 0.
MjTableMainTask* MjCreateTableMainTask(void* parent);
void MjTableMainUpdate(void* payload);
// The table's end-of-visit clean-up (the root task's exit).
void MjTableVisitCleanup(void* rootPayload);
