/*
 * Builds, runs and frees a tree of tasks, each one heap block holding an MjTask header with a
 * zeroed payload straight after it. Creation links a task into the tree and then runs its init;
 * the run functions walk the tree from g_root, parents before their children. Update passes also
 * carry out deaths, which take two visits: one for the exit, the next for the memory. Blocks
 * allocated for a task hang on its header and go when it goes. The live count is kept in
 * g_MjTable, so MjTaskSystemInit must come before the first task.
 */
#include "src/minigame/17Mahjong/mj_task.h"

#include <cstring>

#include "engine/base/heap.h"
#include "src/minigame/17Mahjong/mj_table.h"

namespace {
constexpr const char* kSource = "src/minigame/17Mahjong/mj_task.cpp";
constexpr int32_t kTaskHeap = 2;

MjTask* g_root = nullptr;
int32_t g_active = 0;

void* PayloadOf(MjTask* t) { return t + 1; }

void* AllocUnderTaskHeap(size_t size, int line) {
    // Pop only after a successful push, or the caller's own category would be taken off the stack.
    const bool pushed = vqd::heap_push_category(kTaskHeap, 0) != vqd::kHeapFail;
    void* p = vqd::heap_alloc_tagged(size, kSource, line);
    if (pushed) vqd::heap_pop_category();
    return p;
}

void FreeBlocks(MjTask* t) {
    void* b = t->blocks;
    while (b != nullptr) {
        // The link is the block's first word, so read it before the block is freed.
        void* next = *static_cast<void**>(b);
        vqd::heap_free(b);
        b = next;
    }
    t->blocks = nullptr;
}

// Recurses into children but loops over siblings, so stack depth follows the depth of the tree,
// not the length of a list.
void MjTaskFreeList(MjTask* t) {
    while (t != nullptr) {
        MjTask* next = t->next;
        MjTaskFreeList(t->firstChild);
        FreeBlocks(t);
        vqd::heap_free(t);
        t = next;
    }
}

MjTask* NewTask(const MjTaskOps* ops, size_t payloadSize, int line) {
    auto* t = static_cast<MjTask*>(AllocUnderTaskHeap(sizeof(MjTask) + payloadSize, line));
    if (t == nullptr) return nullptr;
    g_MjTable.liveTasks += 1;
    // Zeroing leaves flags clear and links null, and init finds an all-zero payload. With null ops
    // the task has no callbacks.
    std::memset(t, 0, sizeof(MjTask) + payloadSize);
    if (ops != nullptr) {
        t->update = ops->update;
        t->draw2D = ops->draw2D;
        t->exit = ops->exit;
        t->drawOpaque = ops->drawOpaque;
        t->draw3D = ops->draw3D;
    }
    return t;
}

void RunInit(MjTask* t, const MjTaskOps* ops) {
    if (ops != nullptr && ops->init != nullptr) ops->init(PayloadOf(t));
}
}  // namespace

void MjTaskSystemInit() {
    g_active = 1;
    g_root = nullptr;
    g_MjTable.liveTasks = 0;
}

void MjTaskSystemShutdown() {
    if (g_active == 0) return;
    MjTaskFreeList(g_root);
    g_root = nullptr;
    g_MjTable.liveTasks = 0;
    g_active = 0;
}

bool MjTaskSystemActive() { return g_active != 0; }

void* MjTaskCreateRoot(const MjTaskOps* ops, size_t payloadSize) {
    MjTask* t = NewTask(ops, payloadSize, __LINE__);
    if (t == nullptr) return nullptr;
    g_root = t;
    RunInit(t, ops);
    return PayloadOf(t);
}

void* MjTaskCreateChild(void* parent, const MjTaskOps* ops, size_t payloadSize) {
    if (parent == nullptr) return nullptr;
    MjTask* t = NewTask(ops, payloadSize, __LINE__);
    if (t == nullptr) return nullptr;
    // Walk to the last link so that siblings run in creation order. The task is linked before its
    // init runs.
    MjTask** at = &MjTaskHeader(parent)->firstChild;
    while (*at != nullptr) at = &(*at)->next;
    *at = t;
    RunInit(t, ops);
    return PayloadOf(t);
}

void* MjTaskAllocBlock(void* task, size_t size) {
    if (task == nullptr || size == 0) return nullptr;
    constexpr size_t kHeader = 16;  // the link word, padded so the block stays 16-byte aligned
    auto* b = static_cast<uint8_t*>(AllocUnderTaskHeap(kHeader + size, __LINE__));
    if (b == nullptr) return nullptr;
    std::memset(b, 0, kHeader + size);
    MjTask* t = MjTaskHeader(task);
    *reinterpret_cast<void**>(b) = t->blocks;
    t->blocks = b;
    // The caller gets the address 16 bytes past the link word; MjTaskFreeBlock subtracts the same
    // 16, so the two must change together.
    return b + kHeader;
}

int32_t MjTaskFreeBlock(void* task, void* block) {
    if (task == nullptr || block == nullptr) return 0;
    void* head = static_cast<uint8_t*>(block) - 16;
    // Holding the address of the link lets the first block be unlinked like any other. A block not
    // on this task's list is left alone and gives 0.
    void** at = &MjTaskHeader(task)->blocks;
    while (*at != nullptr) {
        if (*at == head) {
            *at = *static_cast<void**>(head);
            vqd::heap_free(head);
            return 1;
        }
        at = static_cast<void**>(*at);
    }
    return 0;
}

void* MjTaskFirstChild(void* payload) {
    MjTask* c = MjTaskHeader(payload)->firstChild;
    return c != nullptr ? PayloadOf(c) : nullptr;
}

int32_t MjTaskLiveCount() { return g_MjTable.liveTasks; }

void MjTaskRunList(MjTask** list, bool doUpdate, bool doDraw2D, bool doOpaque, bool doDraw3D) {
    MjTask** at = list;
    while (*at != nullptr) {
        MjTask* t = *at;
        // Killed is tested before skipped, so a skipped task can still die. Skipping a live task
        // skips its whole subtree.
        if ((t->flags & kMjTaskKilled) == 0) {
            if ((t->flags & kMjTaskSkipped) != 0) {
                at = &t->next;
                continue;
            }
            void* p = PayloadOf(t);
            if (doUpdate && t->update != nullptr) t->update(p);
            if (doDraw2D && t->draw2D != nullptr) t->draw2D(p);
            if (doOpaque && t->drawOpaque != nullptr) t->drawOpaque(p);
            if (doDraw3D && t->draw3D != nullptr) t->draw3D(p, 1);
        }
        if (!doUpdate) {
            MjTaskRunList(&t->firstChild, false, doDraw2D, doOpaque, doDraw3D);
            at = &t->next;
            continue;
        }
        // Tested again because the update above may have killed its own task; its exit then runs
        // in this same pass.
        if ((t->flags & kMjTaskKilled) == 0) {
            MjTaskRunList(&t->firstChild, true, false, false, false);
            at = &t->next;
            continue;
        }
        // The toggle tells the two visits apart: flags 0x1 become 0x5 and the exit runs; on the
        // next update pass 0x5 becomes 0x1 and the task is freed.
        t->flags ^= kMjTaskExitCalled;
        if ((t->flags & kMjTaskExitCalled) != 0) {
            for (MjTask* c = t->firstChild; c != nullptr; c = c->next) c->flags |= kMjTaskKilled;
            MjTaskRunList(&t->firstChild, true, false, false, false);
            if (t->exit != nullptr) t->exit(PayloadOf(t));
            // The count drops at the exit, so an exited task still waiting to be freed is no
            // longer counted.
            g_MjTable.liveTasks -= 1;
            at = &t->next;
        } else {
            // The children got their exits on the previous visit, so this run frees them before
            // their parent.
            MjTaskRunList(&t->firstChild, true, false, false, false);
            FreeBlocks(t);
            *at = t->next;
            vqd::heap_free(t);
        }
    }
}

// Passing the address of g_root lets the pass that frees a killed root overwrite the pointer too.
void MjTaskRunUpdate() { MjTaskRunList(&g_root, true, false, false, false); }
void MjTaskRunDraw2D() { MjTaskRunList(&g_root, false, true, false, false); }
void MjTaskRunDrawOpaque() { MjTaskRunList(&g_root, false, false, true, false); }
void MjTaskRunDraw3D() { MjTaskRunList(&g_root, false, false, false, true); }
