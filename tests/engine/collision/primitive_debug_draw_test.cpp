// Debug drawing of the collision primitives and of the primitive tree: one debug shape packet per
// primitive with its own shape record, and one box per tree node in the tree's colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/primitive_tree.h"
#include "engine/gs/debug_shapes.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/render_globals.h"
#include "platform/gpu/control.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"
#include "tests/engine/gs/render_fixture.h"

namespace {
namespace primitive_debug_draw_test {

using ctt::v3;

class PrimitiveDebugDraw : public render_test::RenderBackend {
protected:
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        ctt::empty_collision_world();
        ASSERT_NE(vqd::gs_current_render_context(), nullptr);
    }
    void TearDown() override {
        ctt::empty_collision_world();
        render_test::RenderBackend::TearDown();
    }
    // The shape packet recorded by `draw`, checked for its kind and colour; its parameter bytes.
    static std::vector<uint8_t> Recorded(uint32_t shape, uint32_t colour, uint32_t bytes, void (*draw)(const void*),
                                         const void* what) {
        vqd::render_context* c = vqd::gs_current_render_context();
        auto* p = reinterpret_cast<vqd::cpacket_primitive_draw*>(c->cursor);
        draw(what);
        EXPECT_EQ(vqd::gs_packet_kind_of(&p->base.header), uint32_t{vqd::kPacketDebugShapeFirst} + shape);
        EXPECT_EQ(p->color, colour);
        const uint8_t* block = vqd::gs_frame_span(p->data_offset, 192 + bytes);
        if (block == nullptr) return {};
        return std::vector<uint8_t>(block + 192, block + 192 + bytes);
    }
};

template <typename T>
std::vector<uint8_t> BytesOf(const T& v, uint32_t n) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    return std::vector<uint8_t>(b, b + n);
}

TEST_F(PrimitiveDebugDraw, EachKindRecordsItsOwnShapeInTheCurrentColour) {
    const ct::aabox box = ctt::box(v3(1, 2, 3, 5), v3(0.5f, 1, 1.5f));
    const ct::orbox obox = ctt::obox(v3(-4, 0, 2), v3(1, 2, 3), ctt::quat_axis_angle(v3(0, 1, 0), ctt::kQuarterTurn));
    const ct::quadrangle quad = ctt::square_z(0, 0, 2, 1);
    const ct::vec4 ball{7, 8, 9, 0.75f};
    const uint32_t handles[] = {ct::add_aabox(box, 0, ~0u), ct::add_orbox(obox, 0, ~0u), ct::add_quadrangle(quad, 0, ~0u, 0),
                                ct::add_sphere(ball, 0, ~0u)};
    struct Row {
        uint32_t shape, bytes;
        std::vector<uint8_t> want;
    } rows[] = {
        {vqd::kShapeAabox, 32, BytesOf(box, 32)},
        {vqd::kShapeOrbox, 48, BytesOf(obox, 48)},
        {vqd::kShapeQuadrangle, 80, BytesOf(quad, 80)},
        {vqd::kShapeSphere, 16, BytesOf(ball, 16)},
    };
    vqd::gs_set_draw_color(0xFF123456u);
    for (int i = 0; i < 4; ++i) {
        const ct::ct_primitive* p = ct::find_primitive(handles[i]);
        ASSERT_NE(p, nullptr) << i;
        const auto draw = [](const void* what) { static_cast<const ct::ct_primitive*>(what)->draw_debug(); };
        EXPECT_EQ(Recorded(rows[i].shape, 0xFF123456u, rows[i].bytes, draw, p), rows[i].want) << i;
    }
}

TEST_F(PrimitiveDebugDraw, TheTreeDrawsEveryNodeBoxAndPutsTheColourBack) {
    // Ten spheres spread along x split the root into two leaves: three nodes.
    for (int i = 0; i < 10; ++i) ct::add_sphere(ct::vec4{float(i) * 10.0f, 0, 0, 1}, 0, ~0u);
    ct::build_primitive_tree();
    const uint32_t nodes = ct::primitive_tree_node_count();
    ASSERT_GE(nodes, 3u);
    vqd::gs_set_draw_color(0xFF00FF00u);
    vqd::render_context* c = vqd::gs_current_render_context();
    const uint8_t* first = c->cursor;
    ct::draw_primitive_tree();
    EXPECT_EQ(vqd::gs_set_draw_color(0xFF00FF00u), 0xFF00FF00u);  // restored
    const uint8_t* at = first;
    for (uint32_t n = 0; n < nodes; ++n) {
        const auto* p = reinterpret_cast<const vqd::cpacket_primitive_draw*>(at);
        ASSERT_EQ(vqd::gs_packet_kind_of(&p->base.header), uint32_t{vqd::kPacketDebugShapeFirst} + vqd::kShapeAabox) << n;
        EXPECT_EQ(p->color, 0xFF0000FFu) << n;
        const uint8_t* block = vqd::gs_frame_span(p->data_offset, 224);
        ASSERT_NE(block, nullptr);
        float centre[4], half[4];
        std::memcpy(centre, block + 192, 16);
        std::memcpy(half, block + 208, 16);
        if (n == 0) {
            EXPECT_FLOAT_EQ(centre[0], 45.0f);  // the root box spans every sphere's box
            EXPECT_FLOAT_EQ(half[0], 46.0f);
            EXPECT_FLOAT_EQ(half[1], 1.0f);
        }
        EXPECT_EQ(half[3], 0.0f) << n;  // the node word stays out of the drawn box
        at += p->base.header.next_offset;
    }
    EXPECT_EQ(at, c->cursor);
}

// The tree's boxes switch the thread's debug-draw mode bits and hand the thread's own mode back, marking
// each change in the flags word.
TEST_F(PrimitiveDebugDraw, TheTreeDrawRestoresTheThreadsDebugDrawMode) {
    for (int i = 0; i < 10; ++i) ct::add_sphere(ct::vec4{float(i) * 10.0f, 0, 0, 1}, 0, ~0u);
    ct::build_primitive_tree();
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    for (uint32_t state : {0u, 1u, 2u, 3u, 0x105u}) {
        c->debug_draw_state = state;
        c->debug_draw_flags = 0;
        ct::draw_primitive_tree();
        EXPECT_EQ(c->debug_draw_state, state) << state;
        EXPECT_EQ(c->debug_draw_flags & 1u, 1u) << state;
    }
    c->debug_draw_state = 0;
    c->debug_draw_flags = 0;
}

// The mode the main thread's context held at each draw its boxes made.
std::vector<uint32_t> g_modes_at_draw;
void NoteModeAtDraw(plat::gpu::context&) { g_modes_at_draw.push_back(vqd::g_render_contexts[0].debug_draw_state); }

// Played as they are recorded, the boxes show the mode they are drawn in: the mode bits switched for
// debug drawing (bit 1 on, bit 0 off), the thread's other bits kept.
TEST_F(PrimitiveDebugDraw, TheTreeBoxesDrawInTheDebugDrawMode) {
    for (int i = 0; i < 10; ++i) ct::add_sphere(ct::vec4{float(i) * 10.0f, 0, 0, 1}, 0, ~0u);
    ct::build_primitive_tree();
    const uint32_t nodes = ct::primitive_tree_node_count();
    ASSERT_GE(nodes, 3u);
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_EQ(c, &vqd::g_render_contexts[0]);
    vqd::gs_set_immediate_execution(1);
    plat::gpu::control().set_draw_observer(&NoteModeAtDraw);
    const struct {
        uint32_t thread, drawn;
    } rows[] = {{0u, 2u}, {1u, 2u}, {2u, 2u}, {3u, 2u}, {0x105u, 0x106u}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.thread);
        g_modes_at_draw.clear();
        c->debug_draw_state = row.thread;
        ct::draw_primitive_tree();
        EXPECT_EQ(g_modes_at_draw, std::vector<uint32_t>(nodes, row.drawn));
        EXPECT_EQ(c->debug_draw_state, row.thread);
    }
    plat::gpu::control().set_draw_observer(nullptr);
    vqd::gs_set_immediate_execution(0);
    c->debug_draw_state = 0;
    c->debug_draw_flags = 0;
}

}  // namespace primitive_debug_draw_test
}  // namespace
