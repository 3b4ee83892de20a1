// The mahjong task tree: every piece of table logic after set-up is a small task (a header of callbacks and
// links followed by the creator's payload), updated once a frame and drawn in three passes. A task dies by
// being flagged killed: its exit runs in the pass that first sees the flag (children first), and it is freed
// in the next update pass. Callers and callbacks only ever hold the payload's address.
#pragma once

#include <cstddef>
#include <cstdint>

using MjTaskFn = void (*)(void* payload);
using MjTaskDraw3DFn = void (*)(void* payload, int32_t arg);

struct MjTaskOps {
    MjTaskFn init;
    MjTaskFn update;
    MjTaskFn draw2D;
    MjTaskFn exit;
    MjTaskFn drawOpaque;
    MjTaskDraw3DFn draw3D;
};

constexpr uint32_t kMjTaskKilled = 0x1;
constexpr uint32_t kMjTaskSkipped = 0x2;
constexpr uint32_t kMjTaskExitCalled = 0x4;

struct MjTask {
    void* blocks;
    MjTask* next;
    MjTask* firstChild;
    MjTaskFn update;
    MjTaskFn draw2D;
    MjTaskFn exit;
    MjTaskFn drawOpaque;
    MjTaskDraw3DFn draw3D;
    uint32_t flags;
    uint32_t pad;  // keeps the payload 8-byte aligned
};

void MjTaskSystemInit();
// Frees every task without running an exit.
void MjTaskSystemShutdown();
bool MjTaskSystemActive();
// Makes a new task the whole root list (the old one is no longer visited); the payload or null.
void* MjTaskCreateRoot(const MjTaskOps* ops, size_t payloadSize);
// Appends a new task at the end of the parent's children; the payload or null.
void* MjTaskCreateChild(void* parent, const MjTaskOps* ops, size_t payloadSize);
void* MjTaskAllocBlock(void* task, size_t size);
int32_t MjTaskFreeBlock(void* task, void* block);

// The header that lies just before a payload.
inline MjTask* MjTaskHeader(void* payload) { return static_cast<MjTask*>(payload) - 1; }
inline void MjTaskKill(void* payload) {
    if (payload != nullptr) MjTaskHeader(payload)->flags |= kMjTaskKilled;
}
inline bool MjTaskIsKilled(void* payload) { return (MjTaskHeader(payload)->flags & kMjTaskKilled) != 0; }
inline void MjTaskSetSkipped(void* payload, bool skipped) {
    MjTask* t = MjTaskHeader(payload);
    t->flags = skipped ? t->flags | kMjTaskSkipped : t->flags & ~kMjTaskSkipped;
}
// The first child's payload, or null.
void* MjTaskFirstChild(void* payload);
int32_t MjTaskLiveCount();

void MjTaskRunUpdate();
void MjTaskRunDraw2D();
void MjTaskRunDrawOpaque();
void MjTaskRunDraw3D();
void MjTaskRunList(MjTask** list, bool doUpdate, bool doDraw2D, bool doOpaque, bool doDraw3D);
