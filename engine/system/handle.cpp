/*
 * Maps 32-bit handles to object pointers through one array of 64-bit slot words, each either a
 * live entry or a link in the free list. Allocation pops the head slot and publishes address, type
 * and generation in a single store, so a lookup can check and decode one loaded word without a
 * lock. Freeing appends the slot at the tail, which puts off its reuse as long as possible. The
 * table has to be initialised before handles can be given out, and init and release take no lock
 * against concurrent users.
 */
#include "engine/system/handle.h"

#include <atomic>
#include <cstring>

#include "engine/base/library_context.h"
#include "engine/base/virtual_block.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

constexpr char kBuiltinTypeNames[13][16] = {
    "Unknown", "Thread", "Semaphore", "Event", "RWLock", "File", "Archive", "FindFile",
    "ArchiveDirector",  // "ArchiveDirectory" cut to 15 characters
    "Module", "Notify", "CTNode", "Buffer",
};

// Bits 4-47 of an address: the low four are dropped, so an object that is not 16-byte aligned
// would come back from a lookup as a different pointer.
constexpr uint64_t kSlotAddressMask = 0xFFFFFFFFFFF0ull;

uint64_t* slots() { return static_cast<uint64_t*>(g_library_context->handle_slots); }

std::atomic_ref<uint64_t> slot_word(uint32_t index) { return std::atomic_ref<uint64_t>(slots()[index]); }

// Free slots are linked through their words by the address of the next free slot word (0 at the tail);
// head and tail hold slot index + 1 (0 when the list is empty).
void append_free_slot(library_context& c, uint32_t index) {
    spin_lock(&c.handle_free_lock);
    // Release: a thread that sees the handle gone (an acquire lookup) also sees everything the freeing
    // thread did before, which is what waiting for a handle to go relies on.
    slot_word(index).store(0, std::memory_order_release);
    // The old tail has to link to the new slot before the tail index moves on, or the chain would
    // break there.
    if (c.handle_free_tail != 0)
        slot_word(c.handle_free_tail - 1).store(reinterpret_cast<uint64_t>(&slots()[index]), std::memory_order_relaxed);
    else
        c.handle_free_head = index + 1;
    c.handle_free_tail = index + 1;
    ++c.handle_free_count;
    spin_unlock(&c.handle_free_lock);
}

}  // namespace

uint32_t handle_table_init(uint32_t slot_count) {
    library_context& c = *g_library_context;
    if (slot_count == 0 || slot_count > kHandleMaxCapacity) return kHandleFail;
    void* block = virtual_block_alloc(uint64_t{slot_count} * sizeof(uint64_t));
    if (block == nullptr) return kHandleFail;
    c.handle_slots = block;
    c.handle_capacity = slot_count;
    c.handle_free_head = 0;
    c.handle_free_tail = 0;
    c.handle_free_count = 0;
    // Appending in ascending order makes the first allocations take slots 0, 1, 2 and so on.
    for (uint32_t i = 0; i < slot_count; ++i) append_free_slot(c, i);

    for (uint32_t t = 0; t < kHandleTypeCount; ++t) {
        const char* name = t < 13 ? kBuiltinTypeNames[t] : kHandleUnusedTypeName;
        std::memcpy(c.handle_type_names[t], name, 16);
    }
    return 0;
}

void handle_table_release() {
    library_context& c = *g_library_context;
    if (c.handle_slots == nullptr) return;
    virtual_block_free(c.handle_slots);
    c.handle_slots = nullptr;
    // With capacity 0, lookups and frees reject any index before they touch the null array. The
    // type counters are not reset, so generations carry on if the table is built again.
    c.handle_capacity = 0;
    c.handle_free_head = 0;
    c.handle_free_tail = 0;
    c.handle_free_count = 0;
}

engine_handle handle_alloc(void* object, uint32_t type) {
    library_context& c = *g_library_context;
    if (c.handle_slots == nullptr) return kNullHandle;
    spin_lock(&c.handle_free_lock);
    const uint32_t head = c.handle_free_head;
    if (head == 0) {
        spin_unlock(&c.handle_free_lock);
        return kNullHandle;
    }
    const uint32_t index = head - 1;
    const uint64_t next = slot_word(index).load(std::memory_order_relaxed);
    c.handle_free_head = next == 0 ? 0 : static_cast<uint32_t>((reinterpret_cast<uint64_t*>(next) - slots()) + 1);
    // Taking the last free slot must empty the tail too, or the next append would link behind a
    // slot now in use.
    if (c.handle_free_tail == head) c.handle_free_tail = 0;
    --c.handle_free_count;
    // Until the entry is published the word is 0, whose even low bits match no issued handle,
    // since generations are odd.
    slot_word(index).store(0, std::memory_order_relaxed);
    spin_unlock(&c.handle_free_lock);

    const uint32_t n =
        std::atomic_ref<uint32_t>(c.handle_type_counters[type & 0xFF]).fetch_add(1, std::memory_order_relaxed);
    const uint64_t generation = ((n & 0x7FF) << 1) | 1;
    const uint64_t address = reinterpret_cast<uint64_t>(object) & kSlotAddressMask;
    // Address bits 4-47 land in bits 12-55, between generation and type. The release store lets a
    // thread whose lookup sees this word also see the object's earlier writes.
    slot_word(index).store((address << 8) | (uint64_t{type & 0xFF} << 56) | generation, std::memory_order_release);
    // Shifting by 21 keeps the counter's low 11 bits, the same ones as in the slot. With index 3
    // and n = 5 the generation is 0xB and the handle 0xB00003, so handle >> 20 gives 0xB again.
    return index | kHandleGenerationBit | (n << 21);
}

void* handle_lookup(engine_handle handle, uint32_t type) {
    const library_context& c = *g_library_context;
    const uint32_t index = handle & kHandleIndexMask;
    if (index >= c.handle_capacity) return nullptr;
    const uint64_t word = slot_word(index).load(std::memory_order_acquire);
    if ((word & 0xFFF) != (handle >> 20)) return nullptr;
    if ((word >> 56) != (type & 0xFF)) return nullptr;
    return reinterpret_cast<void*>((word >> 8) & kSlotAddressMask);
}

uint32_t handle_free(engine_handle handle) {
    library_context& c = *g_library_context;
    if (handle == kNullHandle) return 1;
    const uint32_t index = handle & kHandleIndexMask;
    if (index >= c.handle_capacity) return kHandleFail;
    // A handle with bit 20 clear names no live object; a free slot's link word could match its
    // generation bits, and freeing it would corrupt the free list.
    if ((handle & kHandleGenerationBit) == 0) return kHandleFail;
    if ((slot_word(index).load(std::memory_order_acquire) & 0xFFF) != (handle >> 20)) return kHandleFail;

    // The lock is picked by the low six index bits, so two frees of one slot contend for the same
    // lock; the check is repeated under it so that only one of them appends the slot.
    uint32_t* lock = &c.handle_free_locks[handle & 63];
    spin_lock(lock);
    uint32_t result = 1;
    if ((slot_word(index).load(std::memory_order_acquire) & 0xFFF) == (handle >> 20)) {
        append_free_slot(c, index);
        result = 0;
    }
    spin_unlock(lock);
    return result;
}

uint32_t handle_register_type(const char name[16]) {
    library_context& c = *g_library_context;
    // The whole range is searched for the name before an unused entry is taken, so registering a
    // name again returns its existing number. All 16 bytes are compared, padding included, and no
    // lock is held.
    for (uint32_t t = kHandleFirstRegisteredType; t < kHandleTypeCount; ++t)
        if (std::memcmp(c.handle_type_names[t], name, 16) == 0) return t;
    for (uint32_t t = kHandleFirstRegisteredType; t < kHandleTypeCount; ++t) {
        if (std::memcmp(c.handle_type_names[t], kHandleUnusedTypeName, 16) == 0) {
            std::memcpy(c.handle_type_names[t], name, 16);
            return t;
        }
    }
    return 0;
}

}  // namespace vqd
