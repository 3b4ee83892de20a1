#include "engine/model/motion_thread.h"

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/model/matrix_stack.h"

namespace vqd {

namespace {
namespace motion_thread_detail {

static_assert(kThreadMatrixBufferNodes <= kPaletteStagingMatrices);

// A thread that has no drawing slot (no render context or pool stack of its own) evaluates on these.
struct spare_state {
    t_matrix_stack<256> stack;
    alignas(16) float buffer[kThreadMatrixBufferNodes * 16];
};
thread_local spare_state t_spare;

}  // namespace motion_thread_detail
}  // namespace

cmm_matrix_stack* cgs_thread_matrix_stack() {
    if (cmm_matrix_stack* s = gs_current_matrix_stack()) return s;
    return &motion_thread_detail::t_spare.stack;
}

float* cgs_thread_matrix_buffer(uint32_t nodes) {
    if (nodes > kThreadMatrixBufferNodes) return nullptr;
    if (render_context* c = gs_current_render_context()) return &c->node_scratch[0].m[0][0];
    return motion_thread_detail::t_spare.buffer;
}

}  // namespace vqd
