// AI chips: the small behaviour objects that drive a scripted or autonomous human. Each human runs a tree
// of chip queues held by its translator's root slot; the runner steps it once a frame, links the chips a
// step queued, ends chips and gives their storage back to the one chip pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/otl/delegate.h"

class Entity;
class Human;
class AIChip;

// Result codes of a step: the first three come from the runner, 3 and 4 from a chip's Update, 5 when the
// runner drops a chip that was abandoned.
constexpr int32_t kAIChipBegun = 0;
constexpr int32_t kAIChipRunning = 1;
constexpr int32_t kAIChipDelayed = 2;
constexpr int32_t kAIChipDone = 3;
constexpr int32_t kAIChipFailed = 4;
constexpr int32_t kAIChipAbandoned = 5;
// The entity flag a chip sets while its owner is engaged by another chip (story walls, interests).
constexpr uint32_t kEntityFlagEngaged = 0x80000000u;
// A handle's result before its child started.
constexpr int32_t kAIChipNotStarted = 8;

// Flag word: the state in the low 16 bits, then these bits.
constexpr uint32_t kAIChipStateMask = 0xFFFF;
constexpr uint32_t kAIChipStateLinked = 0;
constexpr uint32_t kAIChipStateBegin = 1;
constexpr uint32_t kAIChipStateFinished = 3;
constexpr uint32_t kAIChipRunningBit = 1u << 17;
constexpr uint32_t kAIChipPushedOver = 1u << 18;
constexpr uint32_t kAIChipSuspended = 1u << 19;
constexpr uint32_t kAIChipNoSuspend = 1u << 20;
constexpr uint32_t kAIChipSkipExit = 1u << 21;

// The pool: one block of fixed-size storage blocks.
constexpr uint32_t kAIChipPoolBlocks = 1024;
constexpr size_t kAIChipBlockSize = 544;
constexpr const char* kAIChipPoolName = "AIChipPlaceHolder,otl::Pool::AllocCategory<eHEAP_CATEGORY_WANDERER>";
// Chips one pending list holds between two applications.
constexpr uint32_t kAIChipPendingCapacity = 16;

// A parent's record of a child queue it started: the queue's current chip, and the last result (8 before
// the child started, 0 once started, 3, 4 or 5 when the queue ended).
struct AIChipHandle {
    AIChip* chip = nullptr;
    int32_t result = kAIChipNotStarted;
};

// A callback on a chip's suspend or resume list, bound to an object; the argument is the interrupting or the
// ended chip. The bodies are delegate bodies of the engine's delegate store: new takes one from its free list
// (null when the store is full), delete gives it back; without a published store (tools, some tests) they
// come from the heap.
class AIChipDelegate : public otl::delegate {
public:
    using Function = void (*)(void* context, AIChip* chip);
    AIChipDelegate(Function f, void* c) : function(f), context(c) {}
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* body) noexcept;
    void release() override {
        function = nullptr;
        context = nullptr;
    }
    AIChipDelegate* Next() const { return static_cast<AIChipDelegate*>(m_next); }

    Function function = nullptr;
    void* context = nullptr;
};

// Unlinks and deletes the first delegate of a chip list bound to that function and object; false when the
// list has none.
bool AIChipRemoveDelegate(AIChipDelegate*& head, AIChipDelegate::Function function, void* context);

class AIChip {
public:
    AIChip() = default;
    // Clears the running bit and deletes both delegate lists.
    virtual ~AIChip();
    // Runs once when the runner releases the chip (finished, abandoned or thrown away with its tree).
    virtual void Exit() {}
    // One step; returns 1 running, 3 done or 4 done without success.
    virtual int32_t Update() { return kAIChipDone; }

    // Chips live in the pool: a new-expression answers null when every block is taken.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    uint32_t State() const { return m_flags & kAIChipStateMask; }
    void SetState(uint32_t state) { m_flags = (m_flags & ~kAIChipStateMask) | (state & kAIChipStateMask); }
    bool HasFlag(uint32_t bit) const { return (m_flags & bit) != 0; }

    // Delegates are added at the head of a list and called from the oldest to the newest.
    void AddSuspendDelegate(void (*function)(void*, AIChip*), void* context);
    void AddResumeDelegate(void (*function)(void*, AIChip*), void* context);
    // Calls the suspend delegates with `by` and sets the suspended bit; the resume form clears it.
    void NotifySuspend(AIChip* by);
    void NotifyResume(AIChip* ended);
    // The same for the chip, its first child and every sibling queue reached from that child.
    void SuspendTree(AIChip* by);
    void ResumeTree(AIChip* ended);
    // Called on the chip behind one that ended: resumes it when the ended chip had been pushed over it.
    void ResumeAfter(AIChip* ended);
    // Abandons the child queue a handle names: its chip is finished, the handle forgets it and reads 5.
    static void Abandon(AIChipHandle* handle);

    uint32_t m_flags = kAIChipStateBegin;
    AIChip* m_children = nullptr;  // first child queue
    AIChip* m_follow = nullptr;    // next sibling queue (kept on the tail of a queue)
    AIChip* m_next = nullptr;      // the chip that takes over when this one ends
    AIChipHandle* m_handle = nullptr;
    int32_t m_delay = 0;
    uint16_t m_kind = 0;
    uint16_t m_result = 0;
    AIChipDelegate* m_suspendDelegates = nullptr;
    AIChipDelegate* m_resumeDelegates = nullptr;
    Human* m_owner = nullptr;
    int32_t m_motionCommand = -1;
};

// The one chip pool: a free list running through the first word of each free block.
class AIChipPool {
public:
    // Takes count blocks at once (16-aligned) and chains them in address order. A second call does nothing.
    static void Init(uint32_t count, const char* name);
    // The head block, or null when every block is in use: the pool never grows, and the chip asked for is
    // refused (its creator answers null).
    static void* Allocate();
    static void Free(void* block);
    static uint32_t Capacity();
    static uint32_t FreeCount();
    static bool Contains(const void* block);
    // Gives the storage back once every block has come home; a pool with blocks still out is kept (its
    // holders would otherwise write into freed storage). True when the storage was freed.
    static bool Release();
};

// Steps chip trees and holds the protocol's globals.
class AIChipRunner {
public:
    // The human chips are made and stepped for (an entity that is no human leaves the human null). The
    // stored position and heading of a human that is set up for drawing are refreshed.
    static void SetCurrentOwner(Entity* owner);
    static Human* CurrentOwner();
    static Entity* CurrentOwnerEntity();
    static uint32_t CurrentOwnerId();
    // The chip the latest creator built.
    static AIChip*& LastCreated();

    // One step of the tree in a slot.
    static void Step(AIChip** slot);
    // Releases every sibling queue of a slot from the last to the first, then the slot's own queue.
    static void ReleaseTree(AIChip** slot);

    // The pending lists: code of a step queues chips here; the runner links them after the step. Each
    // answers false (and deletes the chip) when the list already holds 16.
    static bool AddPendingChild(AIChip* chip);
    static bool AddPendingAppend(AIChip* chip);
    static bool AddPendingPush(AIChip* chip);
    static uint32_t PendingCount(int32_t list);  // 0 children, 1 append, 2 push

    // Applying the pending lists to a stepped chip or a slot.
    static void LinkPendingChips(AIChip* chip);
    static void AppendPendingChips(AIChip** slot);
    static void PushPendingChips(AIChip** slot);
    // Ends the head chip of a slot with result 3 or 4.
    static void EndChip(AIChip** slot);
    // Forgets every pending chip (deleting it); for owners that must not leave chips queued.
    static void DropPending();
};

// The tail of a chip's queue (along the next links).
AIChip* AIChipQueueTail(AIChip* chip);

// Makes a chip of kind T in a pool block: the common part and T's defaults, left as the last-created
// chip, with its kind code and the current owner. Null when the pool is exhausted.
template <class T>
T* CreateAIChipOfKind(uint16_t kind) {
    static_assert(sizeof(T) <= kAIChipBlockSize, "a chip must fit one pool block");
    T* chip = new T;
    AIChipRunner::LastCreated() = chip;
    if (chip == nullptr) return nullptr;
    chip->m_kind = kind;
    chip->m_owner = AIChipRunner::CurrentOwner();
    return chip;
}

// The root chip of an entity's translator (null without one).
AIChip* GetRootAIChip(Entity* entity);
