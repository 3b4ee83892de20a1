#include "src/minigame/17Mahjong/mj_table_main.h"

#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_task.h"

namespace {
void TableMainExit(void*) { g_MjTable.tasks[0] = nullptr; }
constexpr MjTaskOps kTableMainOps = {nullptr, nullptr, nullptr, TableMainExit, nullptr, nullptr};
}  // namespace

// Minimal for now.
MjTableMainTask* MjCreateTableMainTask(void* parent) {
    auto* task = static_cast<MjTableMainTask*>(MjTaskCreateChild(parent, &kTableMainOps, sizeof(MjTableMainTask)));
    if (task != nullptr) {
        task->parent = parent;
        g_MjTable.tasks[0] = task;
    }
    return task;
}

// Minimal for now: the table flow's clean-up forgets the table tasks.
void MjTableVisitCleanup(void*) {
    for (void*& t : g_MjTable.tasks) t = nullptr;
}
