// A game heap for one test: effect and instance sub-heaps, the instance category current (as a creator that
// is not an effect would have it), and this thread standing in as the main one so that plain `new` takes the
// game heap. Everything made inside must be freed before the scope ends.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/library_context.h"

namespace effect_heap_test {

class GameHeapScope {
public:
    GameHeapScope() {
        vqd::g_heap_category_stack.top = 1;
        ok = vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x40000) == 0u;
        if (!ok) return;
        for (int32_t c : {int32_t(vqd::eHEAP_CATEGORY_INSTANCE), int32_t(vqd::eHEAP_CATEGORY_EFFECT)})
            vqd::heap_create_sub_heap(c, 0, 0x10000, 64, 0);
        ok = vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) == 0u;
        savedMain = vqd::g_library_context->main_thread_id;
        vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    }
    ~GameHeapScope() {
        if (savedMain != 0) vqd::g_library_context->main_thread_id = savedMain;
        while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
        vqd::heap_shutdown();
        vqd::heap_release_tracking_table();
    }
    GameHeapScope(const GameHeapScope&) = delete;
    GameHeapScope& operator=(const GameHeapScope&) = delete;

    // True when the block lies in sub-heap 0 of the category.
    static bool In(const void* block, int32_t category) {
        const vqd::block_heap& h = vqd::g_game_heap.sub_heaps[category][0];
        const char* p = static_cast<const char*>(block);
        return h.first_block != nullptr && p >= reinterpret_cast<const char*>(h.first_block) && p < h.end;
    }

    bool ok = false;
    uint64_t savedMain = 0;
};

}  // namespace effect_heap_test
