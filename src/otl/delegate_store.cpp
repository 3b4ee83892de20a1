/*
 * Cuts one heap block into fixed-size bodies and lends them out through a free list threaded
 * through the unused bodies. Create publishes the block, and take and give pop and push at the
 * head of the list. With no block published, take, owns and give all refuse, so callers can ask at
 * any time.
 */
#include "src/otl/delegate_store.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"

namespace {
namespace delegate_store_state {

struct FreeNode {
    FreeNode* next;
};

uint8_t* g_block = nullptr;
FreeNode* g_free = nullptr;
uint32_t g_freeCount = 0;
// Counts refused takes since the last create, so only the first one prints.
uint32_t g_refusals = 0;

}  // namespace delegate_store_state
}  // namespace

namespace otl {

bool delegate_store_create() {
    using namespace delegate_store_state;
    if (g_block != nullptr) return false;
    auto* block = static_cast<uint8_t*>(
        vqd::heap_alloc_aligned_tagged(kDelegateStoreNodes * kDelegateNodeBytes, 16, "otl/pool_alloc", __LINE__));
    if (block == nullptr) return false;
    g_block = block;
    g_free = nullptr;
    // Chained so that the first node is taken first.
    for (uint32_t i = kDelegateStoreNodes; i-- > 0;) {
        // Runs from index 1023 down to 0, leaving node 0 at the head. Nodes lie 64 bytes apart,
        // which keeps the block's 16-byte alignment for each.
        auto* node = reinterpret_cast<FreeNode*>(block + size_t(i) * kDelegateNodeBytes);
        node->next = g_free;
        g_free = node;
    }
    g_freeCount = kDelegateStoreNodes;
    g_refusals = 0;
    return true;
}

void delegate_store_destroy() {
    using namespace delegate_store_state;
    if (g_block == nullptr) return;
    vqd::heap_free(g_block);
    g_block = nullptr;
    g_free = nullptr;
    g_freeCount = 0;
}

bool delegate_store_exists() { return delegate_store_state::g_block != nullptr; }

void* delegate_store_take() {
    using namespace delegate_store_state;
    if (g_block == nullptr) return nullptr;
    if (g_free == nullptr) {
        if (g_refusals++ == 0) vqd::debug_print("otl: all %u delegate bodies are in use\n", kDelegateStoreNodes);
        return nullptr;
    }
    FreeNode* node = g_free;
    g_free = node->next;
    --g_freeCount;
    // Clears the old chain link along with the rest of the body.
    std::memset(static_cast<void*>(node), 0, kDelegateNodeBytes);
    return node;
}

bool delegate_store_owns(const void* p) {
    using namespace delegate_store_state;
    if (g_block == nullptr || p == nullptr) return false;
    const auto* b = static_cast<const uint8_t*>(p);
    if (b < g_block || b >= g_block + kDelegateStoreNodes * kDelegateNodeBytes) return false;
    // An address inside a body is refused: offset 128 is node 2, offset 130 is none.
    return size_t(b - g_block) % kDelegateNodeBytes == 0;
}

bool delegate_store_give(void* node) {
    using namespace delegate_store_state;
    if (!delegate_store_owns(node)) return false;
    auto* n = static_cast<FreeNode*>(node);
    n->next = g_free;
    g_free = n;
    ++g_freeCount;
    return true;
}

uint32_t delegate_store_free_count() { return delegate_store_state::g_freeCount; }

}  // namespace otl
