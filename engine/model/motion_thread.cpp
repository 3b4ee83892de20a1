#include "engine/model/motion_thread.h"

#include <cstdlib>
#include <new>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/model/matrix_stack.h"

namespace vqd {

namespace {
namespace motion_thread_detail {

static_assert(kThreadMatrixBufferNodes <= kPaletteStagingMatrices);

// A thread that has no drawing slot (no render context or pool stack of its own) evaluates on these,
// made the first time it needs them. They live in C-runtime memory, not in the thread's own storage
// (which comes out of its stack) and not in the game heap (a thread may end after that heap is gone).
struct spare_state {
    t_matrix_stack<256> stack;
    alignas(16) float buffer[kThreadMatrixBufferNodes * 16];
};

struct spare_holder {
    spare_state* state = nullptr;
    ~spare_holder() {
        if (state == nullptr) return;
        state->~spare_state();
        std::free(state);
    }
    spare_state* get() {
        if (state == nullptr) {
            void* block = std::aligned_alloc(alignof(spare_state), (sizeof(spare_state) + 63) & ~size_t(63));
            if (block != nullptr) state = new (block) spare_state();
        }
        return state;
    }
};
thread_local spare_holder t_spare;

}  // namespace motion_thread_detail
}  // namespace

cmm_matrix_stack* cgs_thread_matrix_stack() {
    if (cmm_matrix_stack* s = gs_current_matrix_stack()) return s;
    motion_thread_detail::spare_state* spare = motion_thread_detail::t_spare.get();
    return spare != nullptr ? &spare->stack : nullptr;
}

float* cgs_thread_matrix_buffer(uint32_t nodes) {
    if (nodes > kThreadMatrixBufferNodes) return nullptr;
    if (render_context* c = gs_current_render_context()) return &c->node_scratch[0].m[0][0];
    motion_thread_detail::spare_state* spare = motion_thread_detail::t_spare.get();
    return spare != nullptr ? spare->buffer : nullptr;
}

}  // namespace vqd
