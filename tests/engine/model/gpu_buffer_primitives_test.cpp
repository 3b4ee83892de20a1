// The buffer primitives and index buffers the model data is uploaded through.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/buffer_view.h"
#include "engine/gs/gpu_buffer.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {
namespace gpu_buffer_primitives_test_detail {

using namespace vqd;
namespace gpu = plat::gpu;

class GpuBufferPrimitives : public gs_test::Graphics {};

gpu::buffer_desc desc_of(const cgs_gpu_buffer& b) {
    gpu::buffer_desc d;
    b.buffer->get_desc(&d);
    return d;
}

TEST_F(GpuBufferPrimitives, ByteWidthAndBindings) {
    cgs_gpu_buffer b{};
    // Element size 0 counts as 1, rounded up to whole words: 10 elements make 12 bytes.
    ASSERT_GE(gs_buffer_core_create(&b, nullptr, 10, 0, 0x100), 0);
    EXPECT_EQ(b.size, 12u);
    EXPECT_EQ(b.flags, 0x100u);
    EXPECT_EQ(desc_of(b).byte_width, 12u);
    gs_buffer_core_release(&b);
    EXPECT_EQ(b.buffer, nullptr);
    EXPECT_EQ(b.size, 0u);
    EXPECT_EQ(b.flags, 0u);
    // A staging buffer asked for with shader-resource binding binds nothing and keeps its CPU access.
    ASSERT_GE(gs_buffer_core_create(&b, nullptr, 4, 16, 0x800 | 0x18 | 3), 0);
    const gpu::buffer_desc d = desc_of(b);
    EXPECT_EQ(d.bind_flags, 0u);
    EXPECT_EQ(d.misc_flags, 0u);
    EXPECT_EQ(d.structure_byte_stride, 0u);
    EXPECT_EQ(d.cpu_access_flags, 0x30000u);
    // Releasing a record whose views were never made releases the buffer alone.
    const int64_t live = plat::gpu::control().live_objects();
    gs_buffer_core_release(&b);
    EXPECT_EQ(plat::gpu::control().live_objects(), live - 1);
}

TEST_F(GpuBufferPrimitives, AFailedCreationLeavesTheRecord) {
    cgs_gpu_buffer b{};
    b.size = 7;
    b.flags = 9;
    EXPECT_LT(gs_buffer_core_create(&b, nullptr, 0, 4, 0x101), 0);
    EXPECT_EQ(b.size, 7u);
    EXPECT_EQ(b.flags, 9u);
    EXPECT_EQ(b.buffer, nullptr);
}

TEST_F(GpuBufferPrimitives, StructuredRawAndTypedKinds) {
    cgs_gpu_buffer s{}, r{}, t{};
    ASSERT_GE(gs_create_structured_buffer(&s, nullptr, 8, 12, 0x800, 0), 0);
    EXPECT_EQ(desc_of(s).misc_flags, uint32_t(gpu::misc::buffer_structured));
    EXPECT_EQ(desc_of(s).structure_byte_stride, 12u);
    EXPECT_EQ((s.flags >> 16) & 0xFFF, 12u);
    EXPECT_NE(s.views[0], nullptr);
    ASSERT_GE(gs_create_raw_buffer(&r, nullptr, 64, 0x800, 0), 0);
    EXPECT_EQ(desc_of(r).misc_flags, uint32_t(gpu::misc::buffer_allow_raw_views | gpu::misc::draw_indirect_args));
    ASSERT_GE(gs_create_typed_buffer(&t, nullptr, 0x81408082u, 4, 0x800, 0), 0);  // four floats: 16 bytes
    EXPECT_EQ(desc_of(t).misc_flags, 0u);
    EXPECT_EQ(t.size, 64u);
    for (cgs_gpu_buffer* b : {&s, &r, &t}) gs_buffer_core_release(b);
}

TEST_F(GpuBufferPrimitives, IndexBuffersAreSharedByReference) {
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    cgs_index_buffer* b = cgs_index_buffer_create(6, kGsKindImmutableIndex, 0, indices);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size, 12u);
    EXPECT_EQ(b->count, 6u);
    const std::vector<uint8_t> got = gs_test::read_buffer(b->inner.buffer);
    EXPECT_EQ(std::memcmp(got.data(), indices, 12), 0);
    EXPECT_EQ(cgs_index_buffer_addref(b), 2u);
    EXPECT_EQ(cgs_index_buffer_release(b), 1u);
    EXPECT_EQ(cgs_index_buffer_release(b), 0u);
    // Kind 59 makes a staging buffer with CPU read and write, keeping the caller's top bits.
    cgs_index_buffer* s = cgs_index_buffer_create(4, kGsKindStaging, 0x30000000u, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->inner.flags, 0x3000003Bu);
    EXPECT_EQ(desc_of(s->inner).cpu_access_flags, 0x30000u);
    EXPECT_EQ(cgs_index_buffer_release(s), 0u);
    // Other kinds keep every bit the caller adds (model building passes its request's top bits).
    cgs_index_buffer* k = cgs_index_buffer_create(4, kGsKindImmutableIndex, 0x20000000u, indices);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->inner.flags, 0x20000201u);
    EXPECT_EQ(cgs_index_buffer_release(k), 0u);
    // A buffer the device refuses gives no object.
    EXPECT_EQ(cgs_index_buffer_create(0, kGsKindImmutableIndex, 0, nullptr), nullptr);
}

}  // namespace gpu_buffer_primitives_test_detail
}  // namespace
