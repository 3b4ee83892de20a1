/*
 * Keeps a pool of heap-backed matrix stacks and a per-thread pointer to the one in use.
 * gs_create_matrix_stacks fills the pool, then each drawing thread calls gs_select_matrix_stack
 * before it uses the helpers that work on the current stack. Those helpers accept a missing stack.
 * The pool has no lock, so creation and destruction must not overlap with drawing.
 */
#include "engine/gs/matrix_stack_heap.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace matrix_stack_pool {

cmm_matrix_stack_heap* g_pool[kMatrixStackPoolSize];
thread_local cmm_matrix_stack* t_current = nullptr;
constexpr int32_t kStackFail = static_cast<int32_t>(0x80004005u);

}  // namespace matrix_stack_pool
}  // namespace

cmm_matrix_stack_heap::~cmm_matrix_stack_heap() {
    heap_free_any_thread(base);
    base = top = nullptr;
    depth = capacity = 0;
}

cmm_matrix_stack_heap* cmm_matrix_stack_heap_new(uint32_t capacity) {
    if (capacity == 0) capacity = 1;
    // A matrix is 16 floats, 64 bytes, so capacity 256 takes 16384 bytes.
    auto* array = static_cast<float*>(heap_alloc_any_thread(size_t{capacity} * 64));
    if (array == nullptr) return nullptr;
    auto* stack = new (std::nothrow) cmm_matrix_stack_heap();
    if (stack == nullptr) {
        heap_free_any_thread(array);
        return nullptr;
    }
    stack->base = stack->top = array;
    stack->depth = 1;
    stack->capacity = capacity;
    // Comes last because the base, top and depth must be in place before the top is written.
    stack->load_identity();
    return stack;
}

int32_t gs_create_matrix_stacks(uint32_t capacity) {
    // Only empty slots are filled: a repeated call keeps existing stacks with their old capacity
    // and retries those that failed.
    for (cmm_matrix_stack_heap*& s : matrix_stack_pool::g_pool)
        if (s == nullptr) s = cmm_matrix_stack_heap_new(capacity);
    matrix_stack_pool::t_current = matrix_stack_pool::g_pool[0];
    return matrix_stack_pool::g_pool[0] != nullptr ? 0 : matrix_stack_pool::kStackFail;
}

void gs_destroy_matrix_stacks() {
    for (cmm_matrix_stack_heap*& s : matrix_stack_pool::g_pool) {
        delete s;
        s = nullptr;
    }
    // Clears the calling thread's pointer only; other threads must not use theirs until they
    // select again.
    matrix_stack_pool::t_current = nullptr;
}

void gs_select_matrix_stack() {
    const uint32_t slot = gs_worker_slot();
    if (slot >= kMatrixStackPoolSize) {
        debug_print("render: drawing-thread slot %u has no matrix stack\n", slot);
        matrix_stack_pool::t_current = nullptr;
        return;
    }
    matrix_stack_pool::t_current = matrix_stack_pool::g_pool[slot];
}

void gs_release_matrix_stack() {}

cmm_matrix_stack* gs_current_matrix_stack() { return matrix_stack_pool::t_current; }

cmm_matrix_stack_heap* gs_matrix_stack_of_slot(uint32_t slot) {
    return slot < kMatrixStackPoolSize ? matrix_stack_pool::g_pool[slot] : nullptr;
}

void gs_set_matrix_stack_identity() {
    if (cmm_matrix_stack* s = matrix_stack_pool::t_current) s->load_identity();
}

float* gs_mul_matrix_stack_top(const float* matrix, float* out) {
    thread_local float scratch[16];
    float* product = out != nullptr ? out : scratch;
    const cmm_matrix_stack* s = matrix_stack_pool::t_current;
    // The product is built in a local array so that out may be the input matrix or the stack top
    // itself. A scratch result lasts until the thread's next call with a null out.
    float result[16];
    if (s == nullptr || s->top == nullptr) {
        for (int i = 0; i < 16; ++i) result[i] = matrix[i];
    } else {
        const float* t = s->top;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                result[r * 4 + c] = matrix[r * 4 + 0] * t[0 * 4 + c] + matrix[r * 4 + 1] * t[1 * 4 + c] +
                                    matrix[r * 4 + 2] * t[2 * 4 + c] + matrix[r * 4 + 3] * t[3 * 4 + c];
    }
    for (int i = 0; i < 16; ++i) product[i] = result[i];
    return product;
}

}  // namespace vqd
