#include "engine/gs/gpu_buffer.h"

#include <gtest/gtest.h>

#include "platform/gpu/gpu_internal.h"

#include <memory>
#include <thread>
#include <vector>

#include "engine/gs/release_queue.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

TEST(VertexFormatStride, SumsTheElementsOfTheWord) {
    struct Case { uint64_t format; uint32_t stride; };
    constexpr Case kCases[] = {
        {0xE00003, 16},                          // three floats and a byte colour
        {0x3 | 1u << 10, 24},                    // position, float normal
        {0x3 | 1u << 10 | 3u << 11, 16},         // biased-byte normal
        {0xB, 0},                                // three half floats: invalid
        {0x4 | 0x8, 8},                          // four half floats
        {0x3 | 2u << 28, 28},                    // two plain texture sets
        {0x3 | 4u << 4 | 1u << 9, 12 + 16 + 4},  // four float weights and blend indices
        {0x3 | 1u << 21 | 2u << 22, 0},          // colour encoding 2 is invalid
        {0x3 | 9u << 28, 0},                     // more than eight sets
    };
    for (const Case& c : kCases) EXPECT_EQ(gs_vertex_format_stride(c.format), c.stride) << std::hex << c.format;
    // Individually described sets: slot 0 four half floats (8), slot 1 empty, slot 2 one float (4).
    const uint64_t sets = 0x3 | 1u << 27 | 2ull << 28 | uint64_t(0x3 | 0xF << 8 | (0x6 << 4)) << 32;
    EXPECT_EQ(gs_vertex_format_stride(sets), 12u + 8 + 4);
}

class GpuBuffers : public gs_test::Graphics {
protected:
    static gpu::buffer_desc desc_of(const gs_buffer_head* b) {
        gpu::buffer_desc d;
        b->inner.buffer->get_desc(&d);
        return d;
    }
};

TEST_F(GpuBuffers, ObjectsCarryTheirShapeAndBuffer) {
    const uint8_t data[160] = {7};
    cgs_vertex_buffer* v = cgs_vertex_buffer_create(0xE00003, 10, kGsKindImmutableVertex, 0, data);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->reference_count, 1u);
    EXPECT_EQ(v->stride, 16u);
    EXPECT_EQ(v->size, 160u);
    EXPECT_EQ(v->reserved_ones, 0xFFFFFFFFu);
    EXPECT_EQ(v->self & 0x0000FFFFFFFFFFFFull, reinterpret_cast<uintptr_t>(v) & 0x0000FFFFFFFFFFFFull);
    EXPECT_EQ(v->inner_pointer, &v->inner);
    gpu::buffer_desc d = desc_of(v);
    EXPECT_EQ(d.byte_width, 160u);
    EXPECT_EQ(d.usage, gpu::usage::immutable);
    EXPECT_EQ(d.bind_flags, gpu::bind::vertex_buffer);
    EXPECT_EQ(gs_test::read_buffer(v->inner.buffer)[0], 7);
    EXPECT_EQ(cgs_vertex_buffer_addref(v), 2u);
    EXPECT_EQ(cgs_vertex_buffer_release(v), 1u);
    EXPECT_EQ(cgs_vertex_buffer_release(v), 0u);

    cgs_vertex_buffer* bytes = cgs_vertex_buffer_create(0, 10, kGsKindDynamicVertex, 0, nullptr);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->stride, 1u);
    EXPECT_EQ(desc_of(bytes).byte_width, 12u);  // rounded up to 4
    cgs_vertex_buffer_release(bytes);

    // The pool flag stays with the object and is not passed to the buffer.
    cgs_constant_buffer* cb = cgs_constant_buffer_create(64, kGsKindPooledConstant, kGsConstantPooledFlag, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->flags, kGsConstantPooledFlag);
    d = desc_of(cb);
    EXPECT_EQ(d.usage, gpu::usage::dynamic);
    EXPECT_EQ(d.cpu_access_flags, gpu::cpu_access::write);
    EXPECT_EQ(d.bind_flags, gpu::bind::constant_buffer);
    EXPECT_EQ(cgs_constant_buffer_release(cb), 0u);
}

TEST_F(GpuBuffers, ReleasingAVertexBufferReleasesItsIndexBuffer) {
    const int64_t before = plat::gpu::control().live_objects();
    cgs_vertex_buffer* v = cgs_vertex_buffer_create(0xE00003, 4, kGsKindDynamicVertex, 0, nullptr);
    ASSERT_NE(v, nullptr);
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    v->index_buffer = cgs_index_buffer_create(6, kGsKindImmutableIndex, 0, idx);
    ASSERT_NE(v->index_buffer, nullptr);
    EXPECT_EQ(plat::gpu::control().live_objects(), before + 2);
    cgs_vertex_buffer_release(v);
    EXPECT_EQ(plat::gpu::control().live_objects(), before);
}

// Buffers are made whole words wide; an odd number of 16-bit indices is copied from the caller's data
// without reading past it (the sanitizer build catches a read of the padding).
TEST_F(GpuBuffers, AnOddIndexCountReadsOnlyTheCallersIndices) {
    for (uint32_t count : {1u, 3u, 15u}) {
        auto idx = std::make_unique<uint16_t[]>(count);
        for (uint32_t i = 0; i < count; ++i) idx[i] = uint16_t(i);
        cgs_index_buffer* b = cgs_index_buffer_create(count, kGsKindImmutableIndex, 0, idx.get());
        ASSERT_NE(b, nullptr) << count;
        EXPECT_EQ(b->size, count * 2) << count;
        cgs_index_buffer_release(b);
    }
}

TEST_F(GpuBuffers, ReadWriteKindsBuildTheirBuffersAndViews) {
    // Structured: the element size is the stride, with both views.
    cgs_rw_buffer* s = cgs_rw_buffer_create(8, 12, kGsRwStructured, 0, nullptr);
    ASSERT_NE(s, nullptr);
    gpu::buffer_desc d = desc_of(s);
    EXPECT_EQ(d.misc_flags, gpu::misc::buffer_structured);
    EXPECT_EQ(d.structure_byte_stride, 12u);
    EXPECT_EQ(d.bind_flags, gpu::bind::shader_resource | gpu::bind::unordered_access);
    ASSERT_NE(s->inner.unordered_view, nullptr);
    ASSERT_NE(s->inner.views[0], nullptr);
    cgs_rw_buffer_release(s);

    // Typed with a listed format: the format fixes the element size.
    cgs_rw_buffer* t = cgs_rw_buffer_create(5, 0x811093A9, kGsRwStructured, 1, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->element_size, 4u);
    EXPECT_EQ(desc_of(t).misc_flags, 0u);
    gpu::unordered_access_view_desc u;
    t->inner.unordered_view->get_desc(&u);
    EXPECT_EQ(u.format, gpu::format::r32_float);
    cgs_rw_buffer_release(t);

    // Append and counter buffers carry their view flags; raw is byte-addressable.
    for (auto [kind, flag] : {std::pair{kGsRwAppend, 2u}, {kGsRwCounter, 4u}, {kGsRwRaw, 1u}}) {
        cgs_rw_buffer* b = cgs_rw_buffer_create(4, 16, kind, 0, nullptr);
        ASSERT_NE(b, nullptr) << std::hex << kind;
        b->inner.unordered_view->get_desc(&u);
        EXPECT_EQ(u.flags, flag) << std::hex << kind;
        cgs_rw_buffer_release(b);
    }
    cgs_rw_buffer* staging = cgs_rw_buffer_create(4, 16, kGsRwStaging, 0, nullptr);
    ASSERT_NE(staging, nullptr);
    EXPECT_EQ(desc_of(staging).usage, gpu::usage::staging);
    EXPECT_EQ(desc_of(staging).byte_width, 64u);
    cgs_rw_buffer_release(staging);

    // A typed request for a kind that cannot be typed, or with an unlisted format, makes nothing.
    EXPECT_EQ(cgs_rw_buffer_create(4, 0x811093A9, kGsRwAppend, 1, nullptr), nullptr);
    EXPECT_EQ(cgs_rw_buffer_create(4, 0x8110ED57, kGsRwStructured, 1, nullptr), nullptr);
}

TEST_F(GpuBuffers, RawBufferOfTenBytesHasThreeElements) {
    cgs_gpu_buffer b{};
    ASSERT_EQ(gs_create_raw_buffer(&b, nullptr, 10, kGsKindReadWrite, 0), 0);
    EXPECT_EQ(b.size, 12u);
    EXPECT_EQ(b.flags & 0xFFFF0000u, kGsBufferRawStride4);
    gpu::unordered_access_view_desc u;
    b.unordered_view->get_desc(&u);
    EXPECT_EQ(u.num_elements, 3u);
    EXPECT_EQ(u.format, gpu::format::r32_typeless);
    gpu::shader_resource_view_desc s;
    b.views[0]->get_desc(&s);
    EXPECT_EQ(s.flags, gpu::buffer_srv_flags::raw);
    gs_buffer_core_release(&b);
    EXPECT_EQ(b.buffer, nullptr);
    EXPECT_EQ(b.size, 0u);
}

// Ten bytes of data fill a twelve-byte raw buffer: the last two bytes are zero, never read from past the data.
TEST_F(GpuBuffers, ARawBufferOfAnOddSizeTakesItsTailAsZeros) {
    const std::vector<uint8_t> data(10, 0xAB);
    cgs_gpu_buffer b{};
    ASSERT_EQ(gs_create_raw_buffer(&b, data.data(), 10, kGsKindReadWrite, 0), 0);
    ASSERT_NE(b.buffer, nullptr);
    const auto& memory = b.buffer->store().memory;
    ASSERT_EQ(memory.size(), 12u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(memory[i], 0xAB) << i;
    EXPECT_EQ(memory[10], 0);
    EXPECT_EQ(memory[11], 0);
    gs_buffer_core_release(&b);
}

TEST_F(GpuBuffers, FailedCreationLeavesNothingBehind) {
    const int64_t before = plat::gpu::control().live_objects();
    EXPECT_EQ(cgs_constant_buffer_create(0, kGsKindConstant, 0, nullptr), nullptr);
    EXPECT_EQ(cgs_vertex_buffer_create(0xB, 4, kGsKindDynamicVertex, 0, nullptr), nullptr);  // invalid format
    // An immutable read-only buffer without data is refused by the device after the object was made.
    EXPECT_EQ(cgs_rw_buffer_create(4, 16, kGsRwReadOnly, 0, nullptr), nullptr);
    EXPECT_EQ(plat::gpu::control().live_objects(), before);
}

TEST_F(GpuBuffers, ReferencesTakenAndDroppedFromManyThreads) {
    cgs_vertex_buffer* v = cgs_vertex_buffer_create(0xE00003, 4, kGsKindDynamicVertex, 0, nullptr);
    ASSERT_NE(v, nullptr);
    const int64_t live = plat::gpu::control().live_objects();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([v] {
            for (int i = 0; i < 5000; ++i) {
                cgs_vertex_buffer_addref(v);
                cgs_vertex_buffer_release(v);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(v->reference_count, 1u);
    EXPECT_EQ(plat::gpu::control().live_objects(), live);
    EXPECT_EQ(cgs_vertex_buffer_release(v), 0u);
    EXPECT_EQ(plat::gpu::control().live_objects(), live - 1);
}

class DeferredBufferRelease : public GpuBuffers {
protected:
    void configure(vqd::gs_config& c) override { c.deferred_release_thread = 1; }
};

TEST_F(DeferredBufferRelease, VertexBuffersGoThroughTheReleaseQueue) {
    const int64_t before = plat::gpu::control().live_objects();
    cgs_vertex_buffer* v = cgs_vertex_buffer_create(0xE00003, 4, kGsKindDynamicVertex, 0, nullptr);
    ASSERT_NE(v, nullptr);
    v->index_buffer = cgs_index_buffer_create(6, kGsKindDynamicIndex, 0, nullptr);
    ASSERT_NE(v->index_buffer, nullptr);
    EXPECT_EQ(cgs_vertex_buffer_release(v), 1u);  // queued
    EXPECT_EQ(plat::gpu::control().live_objects(), before + 2);
    gs_frame_end();
    gs_deferred_release_flush();
    EXPECT_EQ(plat::gpu::control().live_objects(), before);
}

}  // namespace
