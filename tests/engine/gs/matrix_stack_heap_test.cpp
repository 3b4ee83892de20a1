/*
 * Exercises the matrix stack alone and then as a pool with one stack per thread slot. A stack is
 * created with a fixed capacity and one identity entry, and push and pop report refusal by
 * returning false. In the pool tests the creating thread uses slot 0, while a worker has no
 * current stack until it attaches a draw context.
 */
#include "engine/gs/matrix_stack_heap.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/gs/draw_context.h"
#include "engine/gs/render_context.h"
#include "engine/system/thread_block.h"

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(MatrixStackHeap, AFreshStackHoldsTheIdentity) {
    vqd::cmm_matrix_stack_heap* s = vqd::cmm_matrix_stack_heap_new(4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->depth, 1u);
    EXPECT_EQ(s->capacity, 4u);
    EXPECT_EQ(s->top, s->base);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s->top[i], kIdentity[i]) << i;
    delete s;
}

TEST(MatrixStackHeap, PushCopiesTheTopAndStopsAtTheCapacity) {
    vqd::cmm_matrix_stack_heap* s = vqd::cmm_matrix_stack_heap_new(3);
    s->top[12] = 5.0f;
    EXPECT_TRUE(s->push());
    EXPECT_EQ(s->top[12], 5.0f);
    s->top[12] = 7.0f;
    EXPECT_TRUE(s->push());
    EXPECT_EQ(s->depth, 3u);
    EXPECT_FALSE(s->push());  // a fourth matrix would pass the array's end
    EXPECT_EQ(s->depth, 3u);
    // Depth goes from 3 to 1, dropping both entries that held 7 and uncovering the untouched 5.
    EXPECT_TRUE(s->pop());
    EXPECT_TRUE(s->pop());
    EXPECT_EQ(s->top[12], 5.0f);
    EXPECT_FALSE(s->pop());  // the first entry stays
    delete s;
}

class MatrixStackPool : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its stacks.
    void SetUp() override { ASSERT_EQ(vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity), 0); }
    void TearDown() override { vqd::gs_destroy_matrix_stacks(); }
};

TEST_F(MatrixStackPool, AWorkerSelectsTheStackOfItsSlotAndLeavesTheMainThreadsAlone) {
    EXPECT_EQ(vqd::gs_current_matrix_stack(), vqd::gs_matrix_stack_of_slot(0));
    for (uint32_t slot = 0; slot < vqd::kMatrixStackPoolSize; ++slot) {
        ASSERT_NE(vqd::gs_matrix_stack_of_slot(slot), nullptr) << slot;
        EXPECT_EQ(vqd::gs_matrix_stack_of_slot(slot)->capacity, 256u);
    }
    // A worker attaching its draw context gets the stack of its slot with it.
    vqd::render_context* context = &vqd::g_render_contexts[3];
    vqd::cmm_matrix_stack* before = nullptr;
    vqd::cmm_matrix_stack* seen = nullptr;
    vqd::render_context* current = nullptr;
    std::thread worker([&] {
        vqd::t_thread_block.worker_number = 3;
        // Still null although the worker number is already set: attaching is what selects the
        // stack.
        before = vqd::gs_current_matrix_stack();
        vqd::gs_attach_draw_context(context);
        seen = vqd::gs_current_matrix_stack();
        current = vqd::gs_current_render_context();
    });
    // The join must precede the checks, because the worker writes these locals by reference.
    worker.join();
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(seen, vqd::gs_matrix_stack_of_slot(3));
    EXPECT_EQ(current, context);
    EXPECT_EQ(vqd::gs_current_matrix_stack(), vqd::gs_matrix_stack_of_slot(0));
}

TEST_F(MatrixStackPool, TheTopMultipliesFromTheRight) {
    vqd::cmm_matrix_stack* s = vqd::gs_current_matrix_stack();
    s->top[12] = 10.0f;  // translate x by 10
    // Translation sits in elements 12 to 14. With the argument on the left, out[12] is 1 * 1 + 1 *
    // 10 = 11; the opposite order would give 10 * 2 + 1 = 21.
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    float out[16];
    EXPECT_EQ(vqd::gs_mul_matrix_stack_top(scale, out), out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[12], 11.0f);  // the matrix's translation moved by the top's
    EXPECT_EQ(out[13], 2.0f);
    vqd::gs_set_matrix_stack_identity();
    // With a null output the product is read through the returned pointer.
    const float* product = vqd::gs_mul_matrix_stack_top(scale, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(product[i], scale[i]) << i;
}

}  // namespace
