/*
 * Checks the debug shape drawer from the generated vertices and indices, through the shared
 * buffers that hold them, to the calls each draw makes. The draw tests pass a table of callbacks
 * that append to a recorder, then read back effects, topologies, strides and batch sizes. The
 * fixture rebuilds the shared buffers and swaps the built-in effects for numbered values, which it
 * undoes before the base teardown. The draw state persists between calls within a test, so a
 * repeated draw can show that settings already in place are not sent again. The final test binds
 * on the real device context instead.
 */
#include "engine/gs/debug_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_resources.h"
#include "gs_fixture.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu_internal.h"

namespace {

using namespace vqd;

// Records the calls the draws make on the render context.
struct recorder {
    struct call {
        char kind;  // 'e' effect, 't' topology, 'v' vertex buffer, 'd' draw, 'i' instanced draw
        // The effect or topology value, or for an instanced draw the vertex count of one instance.
        // Vertex buffer and plain draw calls leave it 0.
        uint64_t a;
        uint32_t count;
        uint32_t stride;
        // The bound buffer for 'v', the first record of the batch for 'd' and 'i'. Only the
        // address is kept, so it can be compared but not read once the caller's array is gone.
        const void* data;
    };
    std::vector<call> calls;

    // Keeps call order, so index 0 is the first call of that kind since the last clear. The result
    // is a copy and stays valid when the recorder is cleared.
    std::vector<call> of(char kind) const {
        std::vector<call> out;
        for (const call& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
};

recorder* self(void* c) { return static_cast<recorder*>(c); }

// Filled by position, so the lambdas must keep the order of the struct's members. They reach the
// recorder through the context argument because a lambda that captures cannot convert to a
// function pointer. The last two, texture and constants, are ignored here.
const gs_debug_draw_ops kOps = {
    [](void* c, uint64_t e) { self(c)->calls.push_back({'e', e, 0, 0, nullptr}); },
    [](void* c, uint32_t t) { self(c)->calls.push_back({'t', t, 0, 0, nullptr}); },
    [](void* c, const void* b, uint32_t s) { self(c)->calls.push_back({'v', 0, 0, s, b}); },
    [](void* c, const void* v, uint32_t n, uint32_t s) { self(c)->calls.push_back({'d', 0, n, s, v}); },
    [](void* c, uint32_t vertices, const void* r, uint32_t n, uint32_t s) {
        self(c)->calls.push_back({'i', vertices, n, s, r});
    },
    [](void*, uint32_t, uint32_t) {},
    [](void*, const void*, uint32_t) {},
};

TEST(DebugGeometry, SphereAndCapsuleVertices) {
    for (uint32_t n : kDebugLevelSegments) {
        // Sized for the capsule, the larger shape: at 24 segments it has 624 vertices of four
        // floats, against 576 of three for the sphere. Both builds reuse the array.
        std::vector<float> v(size_t(gs_capsule_vertex_count(n)) * 4);
        ASSERT_EQ(gs_build_sphere_vertices(v.data(), n), n * n);
        for (uint32_t i = 0; i < n * n; ++i) {
            const float* p = &v[3 * i];
            EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
        }
        EXPECT_NEAR(v[2], 1.0f, 1e-6f);                      // the +z pole first
        EXPECT_NEAR(v[3 * (n * n - 1) + 2], -1.0f, 1e-5f);  // the -z pole last

        const uint32_t count = gs_build_capsule_vertices(v.data(), n);
        ASSERT_EQ(count, gs_capsule_vertex_count(n));
        // Vertices in one cap. For n = 24 this is 6 x 24 x 2 = 288, so the caps cover 0 to 287 and
        // 336 to 623, with the 48 side vertices between them.
        const uint32_t cap = n / 4 * n * 2;
        for (uint32_t i = 0; i < count; ++i) {
            const float* p = &v[4 * i];
            if (i < cap) {
                // The fourth float tells which end of the capsule a vertex belongs to, +1 or -1.
                // The tolerance on z leaves room for rounding at the equator.
                EXPECT_EQ(p[3], 1.0f);
                EXPECT_GE(p[2], -1e-6f);
            } else if (i < cap + 2 * n) {
                EXPECT_EQ(p[2], 0.0f);
                // Side vertices lie exactly on z = 0 and alternate between the two ends, so only
                // the fourth float separates the ends of the wall.
                EXPECT_EQ(p[3], (i - cap) % 2 == 0 ? 1.0f : -1.0f);
            } else {
                EXPECT_EQ(p[3], -1.0f);
                EXPECT_LE(p[2], 1e-6f);
            }
        }
    }
    EXPECT_EQ(gs_capsule_vertex_count(24), 24u * 24 / 4 * 2 + 48 + 24 * 24 / 4 * 2);
}

class DebugDraw : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        gs_release_debug_geometry();  // what start-up made
        ASSERT_EQ(gs_create_debug_geometry(), 0);
        // Recognisable stand-ins for the built-in effects start-up made; those come back for shutdown.
        for (uint32_t i = 0; i < 12; ++i) {
            started_programs_[i] = g_gs_context->builtin_programs[i];
            // The effect callback then receives 0x100 plus the effect's index, which lets a test
            // name the effect it expects. These are numbers in pointer form and must never be
            // dereferenced.
            g_gs_context->builtin_programs[i] = reinterpret_cast<void*>(uintptr_t(0x100 + i));
        }
        state_ = {};
        state_.context = &rec_;
        state_.ops = &kOps;
        // Bits 0-1 hold the fill mode and bits 2-3 the cull mode, giving 3 + 12 = 15. The
        // wireframe cases put 2 in the low bits.
        state_.rasterizer_word = 3 | (3 << 2);  // solid, cull back
    }
    void TearDown() override {
        // Has to run before the base teardown, which needs the real programs and not the numbered
        // values.
        for (uint32_t i = 0; i < 12; ++i) g_gs_context->builtin_programs[i] = started_programs_[i];
        Graphics::TearDown();
    }
    void* started_programs_[12] = {};
    recorder rec_;
    gs_debug_draw_state state_;
};

TEST_F(DebugDraw, SharedGeometryIsMadeAndReleased) {
    // Row 0 holds spheres and row 1 capsules. The column is the detail level: 24 segments at level
    // 0, 16 at level 1, 8 at level 2.
    for (auto& row : g_gs_context->shared_vertex_buffers)
        for (void* b : row) EXPECT_NE(b, nullptr);
    const auto* sphere0 = static_cast<const cgs_buffer*>(g_gs_context->shared_vertex_buffers[0][0]);
    const auto* capsule2 = static_cast<const cgs_buffer*>(g_gs_context->shared_vertex_buffers[1][2]);
    EXPECT_EQ(sphere0->size, 24u * 24 * 12);
    // At 8 segments a capsule has 32 + 16 + 32 = 80 vertices, so 1,280 bytes at four floats each.
    EXPECT_EQ(capsule2->size, gs_capsule_vertex_count(8) * 16);
    EXPECT_EQ(static_cast<const cgs_buffer*>(g_gs_context->shared_index_buffers[0])->size, 1152u * 2);
    EXPECT_EQ(static_cast<const cgs_buffer*>(g_gs_context->shared_index_buffers[1])->size, 1536u * 2);
    gs_release_debug_geometry();
    EXPECT_EQ(g_gs_context->shared_vertex_buffers[1][1], nullptr);
    EXPECT_EQ(g_gs_context->shared_index_buffers[2], nullptr);
}

template <typename T>
std::vector<T> contents(void* object) {
    // Reads the buffer's whole backing memory, used or not. T must be trivially copyable, and
    // bytes past the last whole T are dropped.
    const auto& memory = static_cast<cgs_buffer*>(object)->buffer->store().memory;
    std::vector<T> out(memory.size() / sizeof(T));
    std::memcpy(out.data(), memory.data(), out.size() * sizeof(T));
    return out;
}

TEST_F(DebugDraw, IndexBuffersHoldQuadsFansAndTheFourIndexStrip) {
    const auto quads = contents<uint16_t>(g_gs_context->shared_index_buffers[0]);
    ASSERT_EQ(quads.size(), 1152u);
    // Quad q uses vertices 4q to 4q + 3. The last of 1152 / 6 = 192 quads is q = 191, so it starts
    // at vertex 764 and index 1146.
    const uint16_t last_quad[6] = {764, 765, 766, 764, 766, 767};
    EXPECT_EQ(std::memcmp(&quads[1146], last_quad, sizeof last_quad), 0);
    // A fan of up to 258 vertices takes its (vertices - 2) x 3 indices from the written part.
    const auto fan = contents<uint16_t>(g_gs_context->shared_index_buffers[1]);
    ASSERT_EQ(fan.size(), 1536u);
    // These 256 triangles cover the first 768 of the 1536 indices, ending with 0, 256, 257. The
    // remainder is not checked.
    for (uint32_t t = 0; t < kDebugFanMaxVertices - 2; ++t) {
        EXPECT_EQ(fan[3 * t], 0u);
        EXPECT_EQ(fan[3 * t + 1], t + 1);
        EXPECT_EQ(fan[3 * t + 2], t + 2);
    }
    EXPECT_EQ(contents<uint16_t>(g_gs_context->shared_index_buffers[2]), (std::vector<uint16_t>{0, 2, 1, 3}));
    std::vector<float> sphere(size_t(gs_sphere_vertex_count(8)) * 3);
    gs_build_sphere_vertices(sphere.data(), 8);
    EXPECT_EQ(contents<float>(g_gs_context->shared_vertex_buffers[0][2]), sphere);
}

TEST_F(DebugDraw, ThreeHundredBoxesTakeTwoCalls) {
    std::vector<uint8_t> boxes(300 * 32);
    gs_draw_debug_aaboxes(&state_, boxes.data(), 300);
    const auto draws = rec_.of('d');
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 256u);
    EXPECT_EQ(draws[1].count, 44u);
    EXPECT_EQ(draws[1].data, boxes.data() + 256 * 32);
    EXPECT_EQ(draws[0].stride, 32u);
    EXPECT_EQ(rec_.of('e')[0].a, 0x100u + kFxPrimAabox);
    // One topology call serves both batches, since the state remembers the current one.
    ASSERT_EQ(rec_.of('t').size(), 1u);
    EXPECT_EQ(rec_.of('t')[0].a, kTopologyPointList);
    gs_draw_debug_aaboxes(&state_, boxes.data(), 1);
    EXPECT_EQ(rec_.of('t').size(), 1u);  // already a point list
}

struct run_case {
    void (*draw)(gs_debug_draw_state*, const void*, uint32_t);
    uint32_t stride;
    // The most records one draw may carry. In each row below it equals 8192 / stride rounded down,
    // for example 8192 / 48 = 170.
    uint32_t per_call;
    uint32_t solid;
    // The effect expected for wireframe fill. Segments and triangles repeat their solid effect
    // because the fill does not change it.
    uint32_t line;
};

TEST_F(DebugDraw, EveryPointDrawSplitsByItsCallSizeAndPicksItsEffect) {
    const run_case cases[] = {
        {gs_draw_debug_orboxes, 48, 170, kFxPrimOrbox, kFxLineOrbox},
        {gs_draw_debug_quadrangles, 80, 102, kFxPrimQuadrangle, kFxLineQuadrangle},
        {gs_draw_debug_segments, 48, 170, kFxPrimSegment, kFxPrimSegment},
        {gs_draw_debug_triangles, 64, 128, kFxPrimTriangle, kFxPrimTriangle},
    };
    for (const run_case& c : cases) {
        for (uint64_t fill : {3u, 2u}) {
            // The recorder is emptied but state_ is kept, so the effect check below relies on the
            // effect being sent by every draw, even when it is the same as in the previous run.
            rec_.calls.clear();
            state_.rasterizer_word = fill | (3 << 2);
            std::vector<uint8_t> records(size_t(c.per_call + 1) * c.stride);
            c.draw(&state_, records.data(), c.per_call + 1);
            const auto draws = rec_.of('d');
            ASSERT_EQ(draws.size(), 2u);
            EXPECT_EQ(draws[0].count, c.per_call);
            EXPECT_EQ(draws[1].count, 1u);
            EXPECT_EQ(draws[0].stride, c.stride);
            EXPECT_EQ(rec_.of('e')[0].a, 0x100u + (fill == 2 ? c.line : c.solid)) << c.stride;
        }
    }
}

TEST_F(DebugDraw, WireframeBoxesTellTheLineEffectTheCullMode) {
    struct cull_case {
        uint32_t cull;
        uint32_t bits;
    };
    const cull_case cases[] = {{3, 1}, {2, 2}, {1, 0}};
    std::vector<uint8_t> boxes(32);
    for (const cull_case& c : cases) {
        state_.rasterizer_word = 2 | (c.cull << 2);
        // Starts with both low bits opposite to the expected ones, so each has to be written. For
        // cull 3 the word goes from 0xF2 to 0xF1, and the upper bits 0xF0 must survive.
        state_.stage_flags = 0xF0 | (c.bits ^ 3);
        state_.constants_dirty = 0;
        gs_draw_debug_aaboxes(&state_, boxes.data(), 1);
        EXPECT_EQ(state_.stage_flags, 0xF0u | c.bits) << c.cull;
        EXPECT_EQ(state_.constants_dirty, 1u);
        state_.constants_dirty = 0;
        gs_draw_debug_aaboxes(&state_, boxes.data(), 1);
        EXPECT_EQ(state_.constants_dirty, 0u);  // unchanged bits stay clean
    }
}

TEST_F(DebugDraw, SpheresAndCapsulesDrawTheirLevelBufferInstanced) {
    std::vector<uint8_t> spheres(600 * 16);
    gs_draw_debug_spheres(&state_, spheres.data(), 600, 1);
    auto inst = rec_.of('i');
    ASSERT_EQ(inst.size(), 2u);
    // Here `a` is the vertex count of the level 1 sphere, 16 x 16 = 256, while the count field
    // holds instances: 600 splits into 512 and 88.
    EXPECT_EQ(inst[0].a, gs_sphere_vertex_count(16));
    EXPECT_EQ(inst[0].count, 512u);
    EXPECT_EQ(inst[1].count, 88u);
    EXPECT_EQ(inst[0].stride, 16u);
    ASSERT_EQ(rec_.of('v').size(), 1u);
    EXPECT_EQ(rec_.of('v')[0].data, g_gs_context->shared_vertex_buffers[0][1]);
    EXPECT_EQ(rec_.of('v')[0].stride, 12u);
    EXPECT_EQ(rec_.of('t')[0].a, kTopologyTriangleStrip);
    gs_draw_debug_spheres(&state_, spheres.data(), 1, 1);
    EXPECT_EQ(rec_.of('v').size(), 1u);  // already bound

    rec_.calls.clear();
    std::vector<uint8_t> capsules(171 * 48);
    // One capsule over the limit of 170 forces a second call. The sphere buffer is still bound, so
    // a new vertex buffer call is expected too.
    gs_draw_debug_capsules(&state_, capsules.data(), 171, 0);
    inst = rec_.of('i');
    ASSERT_EQ(inst.size(), 2u);
    EXPECT_EQ(inst[0].a, gs_capsule_vertex_count(24));
    EXPECT_EQ(inst[0].count, 170u);
    EXPECT_EQ(inst[0].stride, 48u);
    EXPECT_EQ(rec_.of('v')[0].data, g_gs_context->shared_vertex_buffers[1][0]);
    EXPECT_EQ(rec_.of('v')[0].stride, 16u);
    EXPECT_EQ(rec_.of('e')[0].a, 0x100u + kFxPrimCapsule);
}

TEST_F(DebugDraw, SpheresAndCapsulesBindTheirLevelBufferOnTheDeviceContext) {
    // The recorder's calls, except that buffers are bound on the graphics context's wrapper as every
    // wrapper-side drawer binds them.
    gs_debug_draw_ops ops = kOps;
    ops.set_vertex_buffer = [](void*, const void* b, uint32_t stride) {
        gs_bind_debug_vertex_buffer(g_gs_context->device_context, b, stride);
    };
    state_.ops = &ops;
    cgs_device_context* w = g_gs_context->device_context;
    // A reference, so each pass of the loop sees the binding its own draw has just made.
    const auto& bound = *w->immediate->state().bound;
    struct level_case {
        bool sphere;
        uint32_t level;
        uint32_t stride;
    };
    const level_case cases[] = {{true, 0, 12}, {true, 2, 12}, {false, 1, 16}};
    // One capsule record takes 48 bytes and a sphere record 16, so this array serves either.
    std::vector<uint8_t> records(48);
    for (const level_case& c : cases) {
        if (c.sphere)
            gs_draw_debug_spheres(&state_, records.data(), 1, c.level);
        else
            gs_draw_debug_capsules(&state_, records.data(), 1, c.level);
        void* shared = g_gs_context->shared_vertex_buffers[c.sphere ? 0 : 1][c.level];
        EXPECT_EQ(bound.vb[0].get(), static_cast<cgs_buffer*>(shared)->buffer) << c.level;
        EXPECT_EQ(bound.vb_stride[0], c.stride) << c.level;
        // The wrapper remembers the address of the shared buffer object, while the device state
        // above holds the GPU buffer inside it.
        EXPECT_EQ(w->vb_id[0], reinterpret_cast<uintptr_t>(shared)) << c.level;
    }
}

}  // namespace
