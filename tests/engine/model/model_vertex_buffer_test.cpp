/*
 * Packs small models in memory and checks the vertex buffers built from their records. A kept
 * format must give back the record's bytes, a different requested one must convert them, and a bad
 * index, format or record field must give null. Contents are read back through the graphics
 * fixture, so the comparisons see the bytes that reached the buffer.
 */
#include "engine/model/model_vertex_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/model/model_instance.h"
#include "engine/model/vertex_format.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"

namespace {
namespace model_vertex_buffer_test_detail {

using namespace vqd;

class ModelVertexBuffer : public gs_test::Graphics {};

constexpr uint64_t kFloatNormal = 3 | kVfNormal;             // 24 bytes
constexpr uint64_t kHalfNormal = 3 | kVfNormal | 1u << 11;   // 20 bytes

TEST_F(ModelVertexBuffer, KeepsOrConvertsTheRecordsVertices) {
    zelk_test::gmd_spec s;
    const float v[2][6] = {{1, 2, 3, 0, 1, 0}, {4, 5, 6, 0, 0, -1}};
    std::vector<uint8_t> bytes(sizeof v);
    std::memcpy(bytes.data(), v, sizeof v);
    s.vertex_buffers = {zelk_test::gmd_vertex_buffer{kFloatNormal, 2, bytes}};
    const std::vector<uint8_t> d = zelk_test::gmd_build(s);
    const cgs_gmd_view view{d.data(), d.size()};

    // A target of 0 keeps the record's format, and naming that same format must give the same
    // result.
    for (uint64_t target : {uint64_t(0), kFloatNormal}) {
        cgs_vertex_buffer* b = cgs_model_vertex_buffer_create(view, 0, 0x30000000u, target);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->format, kFloatNormal);
        EXPECT_EQ(b->kind, kModelVertexBufferKind);
        const std::vector<uint8_t> got = gs_test::read_buffer(b->inner.buffer);
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 48), bytes);
        cgs_vertex_buffer_release(b);
    }
    cgs_vertex_buffer* h = cgs_model_vertex_buffer_create(view, 0, 0, kHalfNormal);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->format, kHalfNormal);
    EXPECT_EQ(h->stride, 20u);
    const std::vector<uint8_t> got = gs_test::read_buffer(h->inner.buffer);
    uint16_t n[4];
    // Skips the first 20-byte vertex and the 12-byte position of the second, so n[2] is the z of
    // the normal {0, 0, -1}.
    std::memcpy(n, got.data() + 20 + 12, 8);
    EXPECT_EQ(half_to_float(n[2]), -1.0f);
    float p[3];
    std::memcpy(p, got.data() + 20, 12);
    EXPECT_EQ(p[0], 4.0f);
    cgs_vertex_buffer_release(h);

    EXPECT_EQ(cgs_model_vertex_buffer_create(view, 1, 0), nullptr);                // no such record
    EXPECT_EQ(cgs_model_vertex_buffer_create(view, 0, 0, 3 | 1 << 3), nullptr);    // no such format
}

TEST_F(ModelVertexBuffer, RecordsOutsideTheVertexDataAreRefused) {
    zelk_test::gmd_spec s;
    s.vertex_buffers = {zelk_test::gmd_vertex_buffer{3, 4, {}}};
    std::vector<uint8_t> d = zelk_test::gmd_build(s);
    // The 32-bit value at byte 96 is an offset counted from its own position, so the record starts
    // at 96 plus that value.
    const size_t rec = 96 + [&] { int32_t o; std::memcpy(&o, &d[96], 4); return o; }();
    const std::vector<uint8_t> good = d;
    struct Case {
        uint32_t at, value;
    };
    for (const Case& c : {Case{4, 5}, Case{16, 0x100000}, Case{20, 0xFFFFFFF0u}, Case{4, 0}}) {
        // Starting from the unpatched bytes each round leaves one altered field per case, so a
        // refusal can't come from an earlier patch.
        d = good;
        std::memcpy(&d[rec + c.at], &c.value, 4);
        EXPECT_EQ(cgs_model_vertex_buffer_create(cgs_gmd_view{d.data(), d.size()}, 0, 0), nullptr) << c.at;
    }
}

}  // namespace model_vertex_buffer_test_detail
}  // namespace
