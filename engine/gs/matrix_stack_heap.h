// Matrix stacks for the threads that draw: the implementation whose matrices live in a heap array, the
// pool of twelve such stacks (one per drawing-thread slot: 0 main, 1-6 job workers, 7-11 task threads)
// and the selection of the calling thread's stack.
#pragma once

#include <cstdint>

#include "engine/model/matrix_stack.h"

namespace vqd {

class cmm_matrix_stack_heap : public cmm_matrix_stack {
public:
    ~cmm_matrix_stack_heap() override;
};

constexpr uint32_t kMatrixStackPoolSize = 12;
constexpr uint32_t kMatrixStackDefaultCapacity = 256;

// A stack of `capacity` matrices (at least 1) with depth 1 and an identity top; null when the array
// cannot be had.
cmm_matrix_stack_heap* cmm_matrix_stack_heap_new(uint32_t capacity);

// Creates the twelve pool stacks and makes stack 0 the calling thread's; 0, or E_FAIL when stack 0 is
// missing.
int32_t gs_create_matrix_stacks(uint32_t capacity);
// Destroys the pool (application teardown); the calling thread's current stack is cleared.
void gs_destroy_matrix_stacks();
// The calling thread's current stack := the pool stack of its drawing-thread slot.
void gs_select_matrix_stack();
// The counterpart when a draw context ends; it keeps the stack.
void gs_release_matrix_stack();
// The calling thread's current stack, or null.
cmm_matrix_stack* gs_current_matrix_stack();
// MatrixStackRotateZ on the calling thread's current stack.
inline void MatrixStackRotateZ(int32_t angle) { MatrixStackRotateZ(gs_current_matrix_stack(), angle); }
cmm_matrix_stack_heap* gs_matrix_stack_of_slot(uint32_t slot);

// The calling thread's stack top := identity.
void gs_set_matrix_stack_identity();
// matrix x top of the calling thread's stack into out, or into a per-thread scratch matrix when out is
// null; returns the product. Without a stack the top counts as the identity.
float* gs_mul_matrix_stack_top(const float* matrix, float* out);

}  // namespace vqd
