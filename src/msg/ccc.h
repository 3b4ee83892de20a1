// CCCC: the conversation-data action (id 37). It holds the placement-active flag, which missions set
// when they start, and the current area's placement set. Minimal for now: the two fields only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_base.h"

class PlacementSet;

constexpr int32_t kCCCCActionId = 37;

// Takes its blocks from the game heap itself, tagged with its source, under a second push of "MSG".
class CCCC final : public CActionBase {
public:
    using CActionBase::CActionBase;
    static void* operator new(size_t size) { return Allocate(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
    static void operator delete(void* block) { ::operator delete(block); }

    uint8_t m_placementActive = 0;
    PlacementSet* m_placementSet = nullptr;  // not owned while minimal

private:
    static void* Allocate(size_t size) noexcept {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
        void* block = vqd::heap_alloc_tagged_alt(size, "src/msg/ccc", __LINE__);
        vqd::heap_pop_category();
        return block;
    }
};
