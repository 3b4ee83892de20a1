// The game's 2-D primitives (a 32-byte descriptor and one, two or four vertices) as the backend draws them:
// queued ones through the frame's batched list, immediate ones at once, as 24-byte quads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/sprite_list.h"
#include "tests/support/recording_context.h"

namespace {
namespace draw_2d {

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 24);

// The four vertices of every quad the context recorded, in order.
std::vector<Vertex> QuadVertices(const zelk_test::recording_context& rc) {
    std::vector<Vertex> out;
    for (const zelk_test::recorded_draw& d : rc.draws()) {
        if (d.kind != vqd::kPrimitiveQuads || d.stride != sizeof(Vertex)) continue;
        const size_t first = out.size();
        out.resize(first + d.count);
        std::memcpy(out.data() + first, d.vertices.data(), d.count * sizeof(Vertex));
    }
    return out;
}

class Gs2dPrimitive : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vqd::gs_create_batch_list(vqd::kBatchListRecords)); }
    void TearDown() override { vqd::gs_destroy_batch_list(); }
    zelk_test::recording_context rc;
};

struct Case {
    const char* what;
    uint32_t flags;
    float vertices[12];
    float x[4], y[4];  // the drawn corners: top-left, bottom-left, bottom-right, top-right
    uint32_t blend;    // the blend mode the pass draws it with
};
// A 30 x 20 descriptor; the corner forms and the flag bits the 2-D pass reads.
const Case kCases[] = {
    {"one corner: a rectangle of the descriptor's size", 0, {10, 5, 0}, {10, 10, 40, 40}, {5, 25, 25, 5}, 1},
    {"one corner, additive selector", 0x10, {10, 5, 0}, {10, 10, 40, 40}, {5, 25, 25, 5}, 2},
    {"two corners", 0x40, {1, 2, 0, 7, 9, 0}, {1, 1, 7, 7}, {2, 9, 9, 2}, 1},
    {"four corners as given", 0x80, {0, 0, 0, 1, 8, 0, 9, 9, 0, 6, 1, 0}, {0, 1, 9, 6}, {0, 8, 9, 1}, 1},
    {"keep-x and keep-y bits are not a second UV set", 0x600, {10, 5, 0}, {10, 10, 40, 40}, {5, 25, 25, 5}, 1},
};

TEST_F(Gs2dPrimitive, AQueuedPrimitiveIsDrawnByTheBatchedListWithItsColourTextureAndCorners) {
    const vqd::gs_2d_desc desc{int32_t(0x80112233u), 8, 30.0f, 20.0f, {0.25f, 0.5f, 0.75f, 1.0f}};
    for (const Case& c : kCases) {
        rc.clear();
        vqd::gs_reset_batch_list();
        vqd::gs_queue_2d(0, &desc, c.vertices, 0x4321, c.flags);
        ASSERT_EQ(vqd::gs_batch_list()->count, 1u) << c.what;
        vqd::gs_draw_batch_list();
        const std::vector<Vertex> v = QuadVertices(rc);
        ASSERT_EQ(v.size(), 4u) << c.what;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(v[k].x, c.x[k]) << c.what << " " << k;
            EXPECT_EQ(v[k].y, c.y[k]) << c.what << " " << k;
            EXPECT_EQ(v[k].colour, 0x80112233u) << c.what << " " << k;
        }
        EXPECT_EQ(v[0].u, 0.25f) << c.what;
        EXPECT_EQ(v[0].v, 0.5f) << c.what;
        EXPECT_EQ(v[2].u, 0.75f) << c.what;
        EXPECT_EQ(v[2].v, 1.0f) << c.what;
        EXPECT_EQ(rc.context()->ps_textures[0], 7u) << c.what;  // the descriptor holds the id plus one
        EXPECT_EQ(rc.context()->blend_key & 0xF, c.blend) << c.what;
    }
}

TEST_F(Gs2dPrimitive, QueuedPrimitivesDrawInTheOrderOfTheirSortValues) {
    const vqd::gs_2d_desc low{int32_t(0xFF000001u), 0, 4.0f, 4.0f, {}};
    const vqd::gs_2d_desc high{int32_t(0xFF000002u), 0, 4.0f, 4.0f, {}};
    const float at[3] = {0, 0, 0};
    vqd::gs_queue_2d(0, &low, at, 0x10, 0);
    vqd::gs_queue_2d(0, &high, at, 0x3000, 0);
    vqd::gs_draw_batch_list();
    const std::vector<Vertex> v = QuadVertices(rc);
    ASSERT_EQ(v.size(), 8u);
    // The list draws back to front: the higher value first, the lower over it.
    EXPECT_EQ(v[0].colour, 0xFF000002u);
    EXPECT_EQ(v[4].colour, 0xFF000001u);
}

TEST_F(Gs2dPrimitive, AnImmediatePrimitiveIsOneQuadAtItsDepthWithTheBlendLeftAsSet) {
    const vqd::gs_2d_desc desc{int32_t(0xFFFFFFFFu), 3, 30.0f, 20.0f, {0.0f, 0.0f, 1.0f, 1.0f}};
    vqd::gs_set_blend_mode(3);
    for (const Case& c : kCases) {
        rc.clear();
        vqd::gs_draw_2d_now(&desc, c.vertices, 0.5f, c.flags);
        const std::vector<Vertex> v = QuadVertices(rc);
        ASSERT_EQ(v.size(), 4u) << c.what;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(v[k].x, c.x[k]) << c.what << " " << k;
            EXPECT_EQ(v[k].y, c.y[k]) << c.what << " " << k;
            EXPECT_EQ(v[k].z, 0.5f) << c.what << " " << k;
            EXPECT_EQ(v[k].colour, 0xFFFFFFFFu) << c.what << " " << k;
        }
        EXPECT_EQ(rc.context()->ps_textures[0], 2u) << c.what;
        EXPECT_EQ(rc.context()->blend_key & 0xF, 3u) << c.what;
    }
    EXPECT_EQ(vqd::gs_batch_list()->count, 0u);  // nothing left for the 2-D pass
}

}  // namespace draw_2d
}  // namespace
