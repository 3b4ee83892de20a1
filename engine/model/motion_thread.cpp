#include "engine/model/motion_thread.h"

#include "engine/model/matrix_stack.h"

namespace vqd {

namespace {
namespace motion_thread_detail {

// Minimal for now: each thread keeps its own stack and buffer here until the render contexts carry them.
struct thread_state {
    t_matrix_stack<256> stack;
    alignas(16) float buffer[kThreadMatrixBufferNodes * 16];
};
thread_local thread_state t_state;

}  // namespace motion_thread_detail
}  // namespace

cmm_matrix_stack* cgs_thread_matrix_stack() { return &motion_thread_detail::t_state.stack; }

float* cgs_thread_matrix_buffer(uint32_t nodes) {
    return nodes <= kThreadMatrixBufferNodes ? motion_thread_detail::t_state.buffer : nullptr;
}

}  // namespace vqd
