/*
 * Builds shader containers in memory, has them reflected and compares the answers with the
 * specification they were built from. No device is involved: bytes go in and a reference-counted
 * reflection object comes out. The last test damages a valid container in one place at a time and
 * expects a refusal each time.
 */
#include "platform/gpu/reflection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/control.h"
#include "tests/support/gpu_container.h"

namespace {

using namespace plat::gpu;
using zelk_test::BuildGpuContainer;
using zelk_test::GpuContainerSpec;

class ReflectionTest : public ::testing::Test {
protected:
    // Records the count without resetting control(), so a test passes only if it releases each
    // reflection it was given.
    void SetUp() override { objects = control().live_objects(); }
    void TearDown() override { EXPECT_EQ(control().live_objects(), objects); }
    int64_t objects = 0;
};

TEST_F(ReflectionTest, ReadsSignaturesOfAVertexStage) {
    // Signatures come in two record layouts, and the same expectations must hold for both.
    for (bool wide : {false, true}) {
        GpuContainerSpec spec;
        spec.wide_signatures = wide;
        spec.inputs = {{"POSITION", 0, 0, 0, 3, 0x7, 0x7}, {"TEXCOORD", 1, 1, 0, 3, 0x3, 0x3},
                       {"SV_VertexID", 0, 2, 6, 1, 0x1, 0x1}};
        spec.outputs = {{"SV_Position", 0, 0, 1, 3, 0xF, 0x0}, {"COLOR", 0, 1, 0, 3, 0xF, 0x0}};
        const std::vector<uint8_t> bytes = BuildGpuContainer(spec);
        shader_reflection* r = nullptr;
        ASSERT_EQ(reflect_shader(bytes.data(), bytes.size(), &r), ok);
        shader_desc d;
        ASSERT_EQ(r->get_desc(&d), ok);
        EXPECT_EQ(d.input_parameters, 3u);
        EXPECT_EQ(d.output_parameters, 2u);
        // The upper 16 bits of the version hold the program type, which is 1 for a vertex stage.
        EXPECT_EQ(d.version >> 16, 1u);
        signature_parameter_desc p;
        ASSERT_EQ(r->get_input_parameter_desc(1, &p), ok);
        EXPECT_STREQ(p.semantic_name, "TEXCOORD");
        EXPECT_EQ(p.semantic_index, 1u);
        EXPECT_EQ(p.register_index, 1u);
        EXPECT_EQ(p.mask, 0x3);
        ASSERT_EQ(r->get_input_parameter_desc(2, &p), ok);
        EXPECT_EQ(p.system_value_type, 6u);
        ASSERT_EQ(r->get_output_parameter_desc(0, &p), ok);
        EXPECT_STREQ(p.semantic_name, "SV_Position");
        EXPECT_EQ(p.system_value_type, 1u);
        // Two outputs have the indices 0 and 1, so 2 is the first one out of range.
        EXPECT_EQ(r->get_output_parameter_desc(2, &p), e_invalidarg);
        // A vertex stage has no thread group, so the product is 0. The three out pointers may be
        // null.
        EXPECT_EQ(r->get_thread_group_size(nullptr, nullptr, nullptr), 0u);
        r->release();
    }
}

TEST_F(ReflectionTest, HullControlPointsAndComputeThreadGroup) {
    GpuContainerSpec hull;
    hull.program_type = 3;
    hull.input_control_points = 3;
    hull.output_control_points = 4;
    // Patch constants have a signature of their own and are counted apart from inputs and outputs.
    hull.patch_constants = {{"SV_TessFactor", 0, 0, 13, 3, 0x1, 0x1}};
    std::vector<uint8_t> bytes = BuildGpuContainer(hull);
    shader_reflection* r = nullptr;
    ASSERT_EQ(reflect_shader(bytes.data(), bytes.size(), &r), ok);
    shader_desc d;
    r->get_desc(&d);
    EXPECT_EQ(d.input_control_points, 3u);
    EXPECT_EQ(d.output_control_points, 4u);
    EXPECT_EQ(d.patch_constant_parameters, 1u);
    r->release();

    GpuContainerSpec cs;
    cs.program_type = 5;
    cs.thread_group[0] = 16;
    cs.thread_group[1] = 8;
    cs.thread_group[2] = 1;
    bytes = BuildGpuContainer(cs);
    ASSERT_EQ(reflect_shader(bytes.data(), bytes.size(), &r), ok);
    uint32_t x = 0, y = 0, z = 0;
    // The return value is the number of threads in a group: 16 * 8 * 1 = 128.
    EXPECT_EQ(r->get_thread_group_size(&x, &y, &z), 128u);
    EXPECT_EQ(x, 16u);
    EXPECT_EQ(y, 8u);
    EXPECT_EQ(z, 1u);
    r->release();
}

TEST_F(ReflectionTest, DamagedContainersAreRefused) {
    GpuContainerSpec spec;
    spec.inputs = {{"POSITION", 0, 0}};
    spec.thread_group[0] = 1;
    spec.thread_group[1] = 1;
    spec.thread_group[2] = 1;
    const std::vector<uint8_t> good = BuildGpuContainer(spec);
    // Copying with memcpy avoids an unaligned write. The caller must leave four bytes from the
    // given offset.
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    uint32_t first_chunk = 0;
    // Offset 32 holds the position of the first chunk, and the cases below count from there: its
    // size is at +4 and its data starts at +8.
    std::memcpy(&first_chunk, good.data() + 32, 4);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case breaks one field that the reader would otherwise follow. The chunk offset of size
    // - 2, for example, leaves two bytes where a chunk header needs eight.
    const Case cases[] = {
        {"magic", [&](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"total size past the end", [&](std::vector<uint8_t>& b) { put(b, 24, static_cast<uint32_t>(b.size() + 4)); }},
        {"chunk count", [&](std::vector<uint8_t>& b) { put(b, 28, 0x10000000u); }},
        {"chunk offset", [&](std::vector<uint8_t>& b) { put(b, 32, static_cast<uint32_t>(b.size() - 2)); }},
        {"chunk size", [&](std::vector<uint8_t>& b) { put(b, first_chunk + 4, 0xFFFFFF00u); }},
        {"signature count", [&](std::vector<uint8_t>& b) { put(b, first_chunk + 8, 1000000u); }},
        {"name offset", [&](std::vector<uint8_t>& b) { put(b, first_chunk + 16, 0xFFFFu); }},
        {"truncated", [&](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        // Starts as a non-null dummy that is never dereferenced, so finding null afterwards proves
        // that the failing call wrote to the pointer.
        shader_reflection* r = reinterpret_cast<shader_reflection*>(1);
        EXPECT_EQ(reflect_shader(bytes.data(), bytes.size(), &r), e_invalidarg) << c.name;
        EXPECT_EQ(r, nullptr) << c.name;
    }
    // Any bytes still make a shader; reflection is what refuses them.
    shader_reflection* r = nullptr;
    // The undamaged bytes are still accepted, so the refusals above come from the damage and not
    // from the container itself.
    ASSERT_EQ(reflect_shader(good.data(), good.size(), &r), ok);
    r->release();
}

}  // namespace
