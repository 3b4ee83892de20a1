// Where evaluation runs by default: the calling thread's matrix stack and its default matrix output buffer
// (one matrix per skeleton node, up to kThreadMatrixBufferNodes), those of its render context for the
// threads that draw, a spare pair of its own for any other thread.
#pragma once

#include <cstdint>

namespace vqd {

class cmm_matrix_stack;

constexpr uint32_t kThreadMatrixBufferNodes = 256;

cmm_matrix_stack* cgs_thread_matrix_stack();
// The thread's default buffer when it holds `nodes` matrices, else null.
float* cgs_thread_matrix_buffer(uint32_t nodes);

}  // namespace vqd
