/*
 * Checks how a binding and a vector count select a slot in the constant buffer pool, and how the
 * pool creates, reuses and fills the buffers behind those slots. The slot arithmetic is tested
 * alone, while the other tests run on a live graphics context whose pool is swapped for an empty
 * one. A get creates a buffer on first use and returns the same one afterwards, and a fill gets
 * the buffer, maps it, copies the vectors and unlocks it.
 */
#include "engine/gs/cb_pool.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;

TEST(ConstantBufferPool, SlotOfEveryRange) {
    struct Case { uint32_t binding, vectors; int32_t slot; uint32_t rounded; };
    // Each range has 32 sizes for each of 96 bindings, 3072 slots in all. Up to 32 vectors the
    // step is 1, up to 288 it is 8 and up to 800 it is 16. For binding 2 with 300 vectors, the
    // count rounds to 304, the first size of the third range, so the slot is 6144 + 2 * 32 + 0 =
    // 6208.
    constexpr Case kCases[] = {
        {0, 1, 0, 1},       {0, 32, 31, 32},      {1, 1, 32, 1},        {0, 33, 3072, 40},
        {0, 40, 3072, 40},  {0, 41, 3073, 48},    {0, 288, 3103, 288},  {0, 289, 6144, 304},
        {2, 300, 6208, 304}, {95, 800, 9215, 800},
        // Outside the table: refused.
        {0, 801, -1, 0},    {96, 1, -1, 0},       {0, 0, -1, 0},
    };
    for (const Case& c : kCases) {
        uint32_t rounded = 0;
        EXPECT_EQ(gs_cb_pool_slot(c.binding, c.vectors, &rounded), c.slot) << c.binding << " " << c.vectors;
        if (c.slot >= 0) {
            EXPECT_EQ(rounded, c.rounded) << c.vectors;
        }
    }
}

class PooledConstants : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        pool_ = std::make_unique<cgs_constant_buffer_pool>();
        cgs_constant_buffer_pool_init(pool_.get());
        wrapper_ = g_gs_context->device_context;
        own_ = wrapper_->cb_pool;
        // Fills that go through the device context now use the empty test pool, so the created
        // count starts from zero.
        wrapper_->cb_pool = pool_.get();
    }
    void TearDown() override {
        // The test pool is cleared while graphics is still running, and the start-up pool is put
        // back before the base class shuts down.
        cgs_constant_buffer_pool_clear(pool_.get());
        wrapper_->cb_pool = own_;
        gs_test::Graphics::TearDown();
    }
    std::unique_ptr<cgs_constant_buffer_pool> pool_;
    cgs_device_context* wrapper_ = nullptr;
    cgs_constant_buffer_pool* own_ = nullptr;  // the context's pool from the graphics start-up
};

TEST_F(PooledConstants, OneBufferPerBindingAndSizeClass) {
    cgs_constant_buffer* b33 = cgs_constant_buffer_pool_get(pool_.get(), 3, 33);
    ASSERT_NE(b33, nullptr);
    EXPECT_EQ(b33->size, 40u * 16);  // 33 vectors use the 40-vector slot
    EXPECT_EQ(b33->kind, kGsKindPooledConstant);
    EXPECT_EQ(cgs_constant_buffer_pool_get(pool_.get(), 3, 40), b33);
    EXPECT_NE(cgs_constant_buffer_pool_get(pool_.get(), 4, 40), b33);
    EXPECT_EQ(pool_->created, 2u);
    // A refused request returns null and creates nothing, so the count stays at 2.
    EXPECT_EQ(cgs_constant_buffer_pool_get(pool_.get(), 3, 801), nullptr);
    EXPECT_EQ(cgs_constant_buffer_pool_get(pool_.get(), 96, 4), nullptr);
    EXPECT_EQ(pool_->created, 2u);
}

TEST_F(PooledConstants, FillCopiesTheVectorsAndReleasesTheLock) {
    float data[8];
    for (int i = 0; i < 8; ++i) data[i] = float(i + 1);
    const uint32_t maps = wrapper_->buffer_maps;
    cgs_constant_buffer* b = cgs_constant_buffer_fill(wrapper_, 0, 2, data);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->lock, 0u);
    EXPECT_EQ(wrapper_->buffer_maps, maps + 1);
    const std::vector<uint8_t> bytes = gs_test::read_buffer(b->inner.buffer);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(std::memcmp(bytes.data(), data, 32), 0);

    // A failed map copies nothing but still hands the buffer out, unlocked.
    plat::gpu::control().fail_next_map();
    // Zeros differ from the first data, so a copy made despite the failed map would show.
    float other[8] = {};
    EXPECT_EQ(cgs_constant_buffer_fill(wrapper_, 0, 2, other), b);
    EXPECT_EQ(b->lock, 0u);
    EXPECT_EQ(std::memcmp(gs_test::read_buffer(b->inner.buffer).data(), data, 32), 0);
}

}  // namespace
