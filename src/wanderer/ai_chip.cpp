/*
 * Runs trees of AI chips for an entity and manages the memory they live in. A slot points at the
 * head of a queue: m_next links the chips waiting behind it, m_children starts the queues below a
 * chip, and the last chip of a queue carries m_follow, the link to the next sibling queue.
 * AIChipRunner::Step walks a root slot, updates queue heads and then links in the chips that an
 * update left in the pending lists. Those lists and the current owner are global, so
 * SetCurrentOwner has to come before code that asks for the owner.
 */
#include "src/wanderer/ai_chip.h"

#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/entity/geometry.h"
#include "src/entity/translator.h"
#include "src/human.h"
#include "src/otl/delegate_store.h"

namespace {

// The free list has no storage of its own: the first bytes of a free block hold the address of the
// next one. freeCount equal to count means that no chip is alive.
struct ChipPoolState {
    uint8_t* base = nullptr;
    void* head = nullptr;
    uint32_t count = 0;
    uint32_t freeCount = 0;
};
ChipPoolState g_chipPool;

struct ChipRunnerGlobals {
    Entity* ownerEntity = nullptr;
    Human* owner = nullptr;
    uint32_t ownerId = 0;
    AIChip* lastCreated = nullptr;
    // The first index is the kind of linking: 0 for children, 1 for chips appended behind the
    // queue, 2 for chips pushed in front.
    AIChip* pending[3][kAIChipPendingCapacity] = {};
    uint32_t pendingCount[3] = {};
    // The root slot the runner is stepping, and whether code run by that step released the whole tree (a chip
    // that hands its owner a new behaviour): the step then stops without touching a released chip.
    AIChip** steppedRoot = nullptr;
    bool stepAborted = false;
};
ChipRunnerGlobals g_chipRunner;

void ChipCallDelegates(AIChipDelegate* d, AIChip* arg) {
    // Added at the head, called from the oldest: walk to the end first.
    if (d == nullptr) return;
    ChipCallDelegates(d->Next(), arg);
    if (d->function != nullptr) d->function(d->context, arg);
}

void ChipFreeDelegates(AIChipDelegate*& head) {
    while (head != nullptr) {
        AIChipDelegate* next = head->Next();
        head->release();
        delete head;
        head = next;
    }
}

// Takes over the chip. On false a non-null chip has already been deleted, so the caller must not
// touch it again.
bool ChipAddPending(int32_t list, AIChip* chip) {
    if (chip == nullptr) return false;
    uint32_t& n = g_chipRunner.pendingCount[list];
    if (n >= kAIChipPendingCapacity) {
        // A step that queues more than a list holds loses the extra chip (with the queue behind it; none of
        // them ran) rather than overrunning the list.
        while (chip != nullptr) {
            AIChip* next = chip->m_next;
            delete chip;
            chip = next;
        }
        return false;
    }
    g_chipRunner.pending[list][n++] = chip;
    return true;
}

// Clears the running bit of a chip's first child and of everything reached from it.
void ChipClearRunningBelow(AIChip* chip) {
    for (AIChip* c = chip; c != nullptr;) {
        c->m_flags &= ~kAIChipRunningBit;
        if (c->m_children != nullptr) ChipClearRunningBelow(c->m_children);
        if (c->m_follow != nullptr) ChipClearRunningBelow(c->m_follow);
        c = c->m_next;
    }
}

void ChipStepSlot(AIChip** slot);
void ChipReleaseSlot(AIChip** slot);

// Releases one chip after its children; with `rest` the queue behind it too.
void ChipRelease(AIChip* chip, bool rest) {
    while (chip != nullptr) {
        // Children go first, so a chip's Exit runs when nothing is left below it.
        if (chip->m_children != nullptr) ChipReleaseSlot(&chip->m_children);
        chip->m_follow = nullptr;
        if (!chip->HasFlag(kAIChipSkipExit)) chip->Exit();
        // A parent that outlives its released child must not keep pointing at it.
        if (chip->m_handle != nullptr) {
            if (chip->m_handle->chip == chip) chip->m_handle->chip = nullptr;
            chip->m_handle = nullptr;
        }
        // The link is read after Exit and before the delete, since the block returns to the pool.
        AIChip* next = chip->m_next;
        chip->m_next = nullptr;
        delete chip;
        chip = rest ? next : nullptr;
    }
}

// Releases the sibling queues of a slot from the last to the first, then the slot's own queue.
void ChipReleaseSlot(AIChip** slot) {
    AIChip* head = *slot;
    if (head == nullptr) return;
    *slot = nullptr;
    // m_follow sits on the last chip, so it is taken off before the queue is released. For queues
    // A1, A2 and then B, B is released first, then A1, then A2.
    AIChip* tail = AIChipQueueTail(head);
    AIChip* follow = tail->m_follow;
    tail->m_follow = nullptr;
    if (follow != nullptr) ChipReleaseSlot(&follow);
    ChipRelease(head, true);
}

}  // namespace

// ---- chips

AIChip::~AIChip() {
    // Only the callbacks are freed here. Children, waiting chips and the handle are dealt with by
    // ChipRelease, so a linked chip has to go through that.
    m_flags &= ~kAIChipRunningBit;
    ChipFreeDelegates(m_resumeDelegates);
    ChipFreeDelegates(m_suspendDelegates);
}

void* AIChip::operator new(size_t size) noexcept {
    // The pool has a single block size; a larger chip type is refused and its new expression gives
    // null.
    if (size > kAIChipBlockSize) return nullptr;
    return AIChipPool::Allocate();
}

void AIChip::operator delete(void* block) noexcept { AIChipPool::Free(block); }

void* AIChipDelegate::operator new(size_t size) noexcept {
    static_assert(sizeof(AIChipDelegate) <= otl::kDelegateNodeBytes && alignof(AIChipDelegate) <= 16);
    if (size > otl::kDelegateNodeBytes) return nullptr;
    // Before the store exists the nodes come from the global heap, which is why operator delete
    // asks the store whether it owns the block.
    if (!otl::delegate_store_exists()) return ::operator new(size, std::nothrow);
    return otl::delegate_store_take();
}

void AIChipDelegate::operator delete(void* body) noexcept {
    if (body == nullptr) return;
    if (otl::delegate_store_owns(body))
        otl::delegate_store_give(body);
    else
        ::operator delete(body);
}

// Removes one match per call, the one added last, because additions go to the head. A pair of
// function and context added twice needs two calls.
bool AIChipRemoveDelegate(AIChipDelegate*& head, AIChipDelegate::Function function, void* context) {
    AIChipDelegate* previous = nullptr;
    for (AIChipDelegate* d = head; d != nullptr; previous = d, d = d->Next()) {
        if (d->function != function || d->context != context) continue;
        if (previous != nullptr)
            previous->m_next = d->m_next;
        else
            head = d->Next();
        d->release();
        delete d;
        return true;
    }
    return false;
}

// A full delegate store leaves the chip without the callback (the store reports it).
void AIChip::AddSuspendDelegate(void (*function)(void*, AIChip*), void* context) {
    if (auto* d = new AIChipDelegate(function, context)) {
        d->m_next = m_suspendDelegates;
        m_suspendDelegates = d;
    }
}

void AIChip::AddResumeDelegate(void (*function)(void*, AIChip*), void* context) {
    if (auto* d = new AIChipDelegate(function, context)) {
        d->m_next = m_resumeDelegates;
        m_resumeDelegates = d;
    }
}

void AIChip::NotifySuspend(AIChip* by) {
    ChipCallDelegates(m_suspendDelegates, by);
    // The bit changes after the callbacks, so a callback still sees the chip's previous state.
    // NotifyResume keeps the same order.
    m_flags |= kAIChipSuspended;
}

void AIChip::NotifyResume(AIChip* ended) {
    ChipCallDelegates(m_resumeDelegates, ended);
    m_flags &= ~kAIChipSuspended;
}

void AIChip::SuspendTree(AIChip* by) {
    NotifySuspend(by);
    // Steps from queue to queue through the tail's m_follow, so only queue heads are told. With
    // child queues A, B and C, where B waits behind A, the calls reach A and C but not B.
    for (AIChip* c = m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow) c->SuspendTree(by);
}

void AIChip::ResumeTree(AIChip* ended) {
    NotifyResume(ended);
    for (AIChip* c = m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow) c->ResumeTree(ended);
}

void AIChip::ResumeAfter(AIChip* ended) {
    // A chip pushed quietly never got the pushed-over bit, so its end resumes nothing. Clearing
    // the bit afterwards keeps one ended chip from resuming the tree twice.
    if (ended == nullptr || !ended->HasFlag(kAIChipPushedOver)) return;
    ResumeTree(ended);
    ended->m_flags &= ~kAIChipPushedOver;
}

void AIChip::Abandon(AIChipHandle* handle) {
    if (handle == nullptr) return;
    if (AIChip* child = handle->chip) {
        // The child is only marked here. When its slot is next stepped, the finished state becomes
        // kAIChipAbandoned and the chip is released together with the queue behind it.
        child->SetState(kAIChipStateFinished);
        child->m_handle = nullptr;
    }
    handle->chip = nullptr;
    handle->result = kAIChipAbandoned;
}

AIChip* AIChipQueueTail(AIChip* chip) {
    if (chip == nullptr) return nullptr;
    while (chip->m_next != nullptr) chip = chip->m_next;
    return chip;
}

// ---- pool

void AIChipPool::Init(uint32_t count, const char* /*name*/) {
    // A pool that is already set up keeps its size; a later call with another count has no effect.
    if (g_chipPool.base != nullptr || count == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    auto* base = static_cast<uint8_t*>(vqd::mem_alloc(size_t(count) * kAIChipBlockSize, 16));
    vqd::heap_pop_category();
    // Nothing has been stored yet, so after a failed allocation the next Allocate tries again.
    if (base == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        // Threads the blocks in address order: with a count of 3, block 0 points to 1, 1 to 2, and
        // 2 holds null.
        void* nextBlock = i + 1 < count ? base + size_t(i + 1) * kAIChipBlockSize : nullptr;
        std::memcpy(base + size_t(i) * kAIChipBlockSize, &nextBlock, sizeof nextBlock);
    }
    g_chipPool.base = base;
    g_chipPool.head = base;
    g_chipPool.count = count;
    g_chipPool.freeCount = count;
}

void* AIChipPool::Allocate() {
    // Owners that run chips before the conversation data set the pool up get it on first use.
    if (g_chipPool.base == nullptr) Init(kAIChipPoolBlocks, kAIChipPoolName);
    void* block = g_chipPool.head;
    if (block == nullptr) return nullptr;  // every block is in use: the chip is refused
    // The next free address must be read before the block is handed out, because the chip built
    // there overwrites it.
    std::memcpy(&g_chipPool.head, block, sizeof(void*));
    --g_chipPool.freeCount;
    return block;
}

void AIChipPool::Free(void* block) {
    // Null and addresses that are not the start of a pool block are ignored. A freed block becomes
    // the head and is the next one handed out.
    if (block == nullptr || !Contains(block)) return;
    std::memcpy(block, &g_chipPool.head, sizeof(void*));
    g_chipPool.head = block;
    ++g_chipPool.freeCount;
}

bool AIChipPool::Release() {
    // Refuses while a chip still lives in the pool. After a successful release, the next Allocate
    // sets up a new pool.
    if (g_chipPool.base == nullptr || g_chipPool.freeCount != g_chipPool.count) return false;
    vqd::mem_free(g_chipPool.base);
    g_chipPool.base = nullptr;
    g_chipPool.head = nullptr;
    g_chipPool.count = 0;
    g_chipPool.freeCount = 0;
    return true;
}

uint32_t AIChipPool::Capacity() { return g_chipPool.count; }
uint32_t AIChipPool::FreeCount() { return g_chipPool.freeCount; }

bool AIChipPool::Contains(const void* block) {
    const auto* p = static_cast<const uint8_t*>(block);
    if (g_chipPool.base == nullptr || p < g_chipPool.base) return false;
    const size_t at = size_t(p - g_chipPool.base);
    // The address must also be the start of a block: with 3 blocks of size S, the offsets 0, S and
    // 2S pass, while 3S or an address inside a chip does not.
    return at < size_t(g_chipPool.count) * kAIChipBlockSize && at % kAIChipBlockSize == 0;
}

// ---- runner

void AIChipRunner::SetCurrentOwner(Entity* owner) {
    g_chipRunner.ownerEntity = owner;
    // Null when the entity is not a Human; CurrentOwnerEntity and CurrentOwnerId still work for
    // such an owner.
    g_chipRunner.owner = dynamic_cast<Human*>(owner);
    g_chipRunner.ownerId = owner != nullptr ? owner->GetId() : 0;
    Human* h = g_chipRunner.owner;
    if (h != nullptr && h->Geometries().first() != nullptr) {
        // Making a human current also records where it stands at that moment, provided it has a
        // geometry. The heading is kept in the signed 16-bit range.
        h->GetPosition(&h->m_storedPosition);
        h->m_storedHeading = int32_t(int16_t(h->GetAngle()));
    }
}

Human* AIChipRunner::CurrentOwner() { return g_chipRunner.owner; }
Entity* AIChipRunner::CurrentOwnerEntity() { return g_chipRunner.ownerEntity; }
uint32_t AIChipRunner::CurrentOwnerId() { return g_chipRunner.ownerId; }
AIChip*& AIChipRunner::LastCreated() { return g_chipRunner.lastCreated; }

bool AIChipRunner::AddPendingChild(AIChip* chip) { return ChipAddPending(0, chip); }
bool AIChipRunner::AddPendingAppend(AIChip* chip) { return ChipAddPending(1, chip); }
bool AIChipRunner::AddPendingPush(AIChip* chip) { return ChipAddPending(2, chip); }

uint32_t AIChipRunner::PendingCount(int32_t list) {
    return list >= 0 && list < 3 ? g_chipRunner.pendingCount[list] : 0;
}

void AIChipRunner::DropPending() {
    for (int32_t l = 0; l < 3; ++l) {
        // These chips are deleted directly, so their Exit is not called.
        for (uint32_t i = 0; i < g_chipRunner.pendingCount[l]; ++i) delete g_chipRunner.pending[l][i];
        g_chipRunner.pendingCount[l] = 0;
    }
}

void AIChipRunner::LinkPendingChips(AIChip* chip) {
    uint32_t& n = g_chipRunner.pendingCount[0];
    for (uint32_t i = 0; i < n; ++i) {
        AIChip* p = g_chipRunner.pending[0][i];
        // Each pending chip becomes the first child queue and the older ones follow it. With child
        // X and pending P and Q the order is Q, P, X; queues are stepped from the last, so X still
        // runs first.
        if (chip->m_children != nullptr) AIChipQueueTail(p)->m_follow = chip->m_children;
        chip->m_children = p;
        // A chip abandoned before it was linked keeps its finished state, so its first step
        // releases it instead of beginning it.
        if (p->State() != kAIChipStateFinished) p->SetState(kAIChipStateLinked);
    }
    n = 0;
}

void AIChipRunner::AppendPendingChips(AIChip** slot) {
    uint32_t& n = g_chipRunner.pendingCount[1];
    if (n == 0) return;
    if (*slot == nullptr) {
        // Nothing to append behind: the pending chips become the queue.
        *slot = g_chipRunner.pending[1][0];
        AIChip* tail = AIChipQueueTail(*slot);
        for (uint32_t i = 1; i < n; ++i) {
            tail->m_next = g_chipRunner.pending[1][i];
            tail = AIChipQueueTail(tail->m_next);
        }
        n = 0;
        return;
    }
    AIChip* tail = AIChipQueueTail(*slot);
    // The sibling link must stay on the last chip. When C is appended to A, B with B leading to F,
    // it moves from B to C.
    AIChip* follow = tail->m_follow;
    tail->m_follow = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        tail->m_next = g_chipRunner.pending[1][i];
        // A pending entry may bring a queue of its own, so the tail is searched again after each
        // one.
        tail = AIChipQueueTail(tail->m_next);
    }
    tail->m_follow = follow;
    n = 0;
}

void AIChipRunner::PushPendingChips(AIChip** slot) {
    uint32_t& n = g_chipRunner.pendingCount[2];
    if (n == 0) return;
    AIChip* h = *slot;
    AIChip* first = g_chipRunner.pending[2][0];
    if (h == nullptr) {
        *slot = first;
        AIChip* tail = AIChipQueueTail(first);
        for (uint32_t i = 1; i < n; ++i) {
            tail->m_next = g_chipRunner.pending[2][i];
            tail = AIChipQueueTail(tail->m_next);
        }
        n = 0;
        return;
    }
    // The no-suspend bit counts for one push only, so it is read and cleared at once.
    const bool noSuspend = h->HasFlag(kAIChipNoSuspend);
    h->m_flags &= ~kAIChipNoSuspend;
    // The parent's handle follows the head of the queue, so the parent now watches the pushed chip
    // and gets no result for the one put aside.
    if (h->m_handle != nullptr) {
        first->m_handle = h->m_handle;
        first->m_handle->chip = first;
        h->m_handle = nullptr;
    }
    if (!noSuspend) {
        for (uint32_t i = 0; i < n; ++i) {
            AIChip* p = g_chipRunner.pending[2][i];
            // This mark lets ResumeAfter wake the queue when the pushed chip ends.
            p->m_flags |= kAIChipPushedOver;
            h->NotifySuspend(p);
            for (AIChip* c = h->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow) c->SuspendTree(p);
        }
    }
    *slot = first;
    AIChip* tail = AIChipQueueTail(first);
    for (uint32_t i = 1; i < n; ++i) {
        tail->m_next = g_chipRunner.pending[2][i];
        tail = AIChipQueueTail(tail->m_next);
    }
    // The old head keeps its waiting chips and their tail's m_follow, so pushing P and Q onto H, W
    // gives P, Q, H, W with the sibling link untouched.
    tail->m_next = h;
    n = 0;
}

void AIChipRunner::EndChip(AIChip** slot) {
    AIChip* c = *slot;
    if (c == nullptr) return;
    if (AIChip* next = c->m_next) {
        // The next chip is resumed while the ended one still exists, as the resume callbacks
        // receive it.
        next->ResumeAfter(c);
        if (c->m_handle != nullptr) {
            next->m_handle = c->m_handle;
            next->m_handle->chip = next;
            c->m_handle = nullptr;
        }
        c->m_next = nullptr;
        *slot = next;
        ChipRelease(c, false);
        return;
    }
    if (c->m_handle != nullptr) {
        c->m_handle->chip = nullptr;
        // The result reaches the parent only when the last chip of the queue ends. It must be
        // written before ChipRelease, which clears the handle without a result.
        c->m_handle->result = c->m_result;
        c->m_handle = nullptr;
    }
    AIChip* follow = c->m_follow;
    c->m_follow = nullptr;
    *slot = follow;
    ChipRelease(c, false);
}

void AIChipRunner::ReleaseTree(AIChip** slot) {
    // Only a non-empty release of the very slot being stepped raises the abort; other trees can be
    // released during a step without stopping it.
    if (slot == g_chipRunner.steppedRoot && *slot != nullptr) g_chipRunner.stepAborted = true;
    ChipReleaseSlot(slot);
}

void AIChipRunner::Step(AIChip** slot) {
    // An update may step another tree, so the outer step's root and abort flag are kept and put
    // back at the end.
    AIChip** const outerRoot = g_chipRunner.steppedRoot;
    const bool outerAborted = g_chipRunner.stepAborted;
    g_chipRunner.steppedRoot = slot;
    g_chipRunner.stepAborted = false;
    ChipStepSlot(slot);
    // Chips queued by a step whose tree was thrown away have nowhere to go.
    if (g_chipRunner.stepAborted) DropPending();
    g_chipRunner.steppedRoot = outerRoot;
    g_chipRunner.stepAborted = outerAborted;
}

namespace {

void ChipStepSlot(AIChip** slot) {
    AIChip* c = *slot;
    if (c == nullptr) return;
    // Sibling queues run from the last to the first.
    if (AIChip* tail = AIChipQueueTail(c); tail->m_follow != nullptr) ChipStepSlot(&tail->m_follow);
    if (g_chipRunner.stepAborted) return;
    // The slot is read again because stepping the siblings can run chip code that changes it.
    c = *slot;
    if (c == nullptr) return;

    c->m_flags &= ~kAIChipRunningBit;
    int32_t result;
    if (c->State() == kAIChipStateFinished) {
        result = kAIChipAbandoned;
    } else if (c->State() == kAIChipStateLinked) {
        // Beginning takes a whole step. A linked chip with m_delay 2 begins in step 1, waits in
        // steps 2 and 3 and gets its first Update in step 4.
        c->SetState(kAIChipStateBegin);
        result = kAIChipBegun;
    } else if (c->m_delay > 0) {
        --c->m_delay;
        result = kAIChipDelayed;
    } else {
        c->m_flags |= kAIChipRunningBit;
        result = c->Update();
        if (g_chipRunner.stepAborted) return;  // c is gone with its tree
    }
    c->m_result = uint16_t(result);

    if (g_chipRunner.pendingCount[0] != 0) AIChipRunner::LinkPendingChips(c);
    if (g_chipRunner.pendingCount[1] != 0) AIChipRunner::AppendPendingChips(slot);
    if (g_chipRunner.pendingCount[2] != 0) AIChipRunner::PushPendingChips(slot);

    // After a push this is the pushed chip, so the switch below looks at its m_result and not at
    // that of the chip just updated.
    AIChip* head = *slot;
    if (head == nullptr) return;
    for (AIChip* w = head->m_next; w != nullptr; w = w->m_next) {
        // Chips waiting behind the head, and everything below them, must not count as running.
        w->m_flags &= ~kAIChipRunningBit;
        if (w->m_children != nullptr) ChipClearRunningBelow(w->m_children);
    }

    switch (head->m_result) {
    case kAIChipDone:
    case kAIChipFailed:
        // The next chip moves up now but is not updated until the slot is stepped again.
        AIChipRunner::EndChip(slot);
        return;
    case kAIChipAbandoned: {
        AIChip* tail = AIChipQueueTail(head);
        if (head->m_handle != nullptr) {
            head->m_handle->chip = nullptr;
            head->m_handle->result = kAIChipAbandoned;
            head->m_handle = nullptr;
        }
        // The sibling queue survives: it is taken from the tail and put in the slot before the
        // whole abandoned queue is released.
        AIChip* follow = tail->m_follow;
        tail->m_follow = nullptr;
        *slot = follow;
        ChipRelease(head, true);
        return;
    }
    default:
        // Children are stepped after their parent, so a child linked by this Update already begins
        // in the same pass.
        if (head->m_children != nullptr) ChipStepSlot(&head->m_children);
        return;
    }
}

}  // namespace

AIChip* GetRootAIChip(Entity* entity) {
    if (entity == nullptr) return nullptr;
    auto* t = dynamic_cast<WandererTranslator*>(entity->GetTranslator());
    // Null also stands for an entity whose translator is of another type.
    return t != nullptr ? t->Root() : nullptr;
}

// ---- the human's chip operations

int32_t Human::GetControllerChipKind() const {
    const AIChip* root = GetRootAIChip(const_cast<Human*>(this));
    return root != nullptr ? int32_t(root->m_kind) : -1;
}

void Human::StartAIChip(AIChip* chip) {
    AIChipRunner::SetCurrentOwner(this);
    WandererTranslator* t = EnsureWandererTranslator(this);
    if (t == nullptr) {
        // The human takes over the chip, so it is deleted when there is no translator to hold it.
        delete chip;
        return;
    }
    // The old tree goes before the new root is stored; the other way round the new chip would be
    // released.
    t->Release();
    t->Root() = chip;
}

namespace {

void ChipPushInFront(Human* human, AIChip* chip, bool quiet) {
    WandererTranslator* t = EnsureWandererTranslator(human);
    // With no running root there is nothing to interrupt, so the chip simply becomes the root and
    // quiet has no effect.
    if (t == nullptr || t->Root() == nullptr) {
        human->StartAIChip(chip);
        return;
    }
    if (chip == nullptr) return;
    AIChipRunner::SetCurrentOwner(human);
    // PushPendingChips reads this bit from the current head and then skips the suspend callbacks.
    if (quiet) t->Root()->m_flags |= kAIChipNoSuspend;
    if (AIChipRunner::AddPendingPush(chip)) AIChipRunner::PushPendingChips(&t->Root());
}

}  // namespace

// The chip underneath is neither told that it was covered nor resumed when the new one ends.
void Human::PushAIChip(AIChip* chip) { ChipPushInFront(this, chip, true); }
// Here the covered tree gets its suspend callbacks now and its resume callbacks when the pushed
// chip ends.
void Human::InterruptWithAIChip(AIChip* chip) { ChipPushInFront(this, chip, false); }
