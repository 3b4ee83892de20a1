// Sprite quads, the sprite list and the immediate-mode batches, recorded into a context of the test's own.
#include "engine/gs/sprite_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/model/vertex_decl.h"
#include "tests/support/recording_context.h"

namespace {

namespace sprite_list_test {

// Mirrors the 24-byte vertex of the one-UV, one-colour format: three floats, a packed colour, two
// floats. Recorded bytes are copied straight into it, so its size and field order must match what
// the sprite code writes.
struct vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The rectangle runs left, top, right, bottom: u goes 0 to 1 and v goes 0.25 to 0.75. The two
// ranges differ, so a swapped axis or corner shows up in the checks. All other fields stay zero.
vqd::gs_sprite_desc desc(uint32_t texture, float w, float h) {
    vqd::gs_sprite_desc d{};
    d.texture = texture;
    d.width = w;
    d.height = h;
    d.uv[0] = 0.0f, d.uv[1] = 0.25f, d.uv[2] = 1.0f, d.uv[3] = 0.75f;
    return d;
}

// A list over a buffer of its own.
struct owned_list {
    // The list holds a raw pointer into these bytes and never owns them, so they must outlive it
    // and must not be resized. A copy of this struct would still point at the first one's storage.
    std::vector<uint8_t> bytes;
    vqd::cgs_sprite_list list{};
    explicit owned_list(uint32_t capacity) : bytes(capacity) {
        list.buffer = bytes.data();
        list.capacity = capacity;
    }
};

}  // namespace sprite_list_test

using sprite_list_test::vertex24;

TEST(SpriteCorners, APivotedQuadAndItsVertices) {
    const vqd::gs_sprite_desc d = sprite_list_test::desc(1, 10, 20);
    const vqd::gs_sprite_corner anchor{100, 50, 0xFF112233u};
    vqd::gs_sprite_corner c[4] = {};
    // Flag 4 centres the quad on the anchor: 100 - 10 / 2 = 95 and 50 - 20 / 2 = 40. Without a
    // turn only c[0], the top-left, and c[1], the bottom-right, are needed, and the flags come
    // back unchanged.
    const uint32_t flags = vqd::gs_sprite_corners(&d, &anchor, 4, c);
    EXPECT_EQ(flags, 4u);
    EXPECT_EQ(c[0].x, 95.0f);
    EXPECT_EQ(c[0].y, 40.0f);
    EXPECT_EQ(c[1].x, 105.0f);
    EXPECT_EQ(c[1].y, 60.0f);
    vertex24 v[4];
    // The two corners expand to four vertices in the order top-left, bottom-left, bottom-right,
    // top-right. Each vertex takes the anchor's colour and the depth passed in.
    vqd::gs_sprite_vertices_uv1(v, &d, c, 0.5f, flags);
    const float want[4][4] = {{95, 40, 0, 0.25f}, {95, 60, 0, 0.75f}, {105, 60, 1, 0.75f}, {105, 40, 1, 0.25f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_EQ(v[i].u, want[i][2]) << i;
        EXPECT_EQ(v[i].v, want[i][3]) << i;
        EXPECT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].colour, 0xFF112233u);
    }
}

TEST(SpriteCorners, AQuarterTurnGivesFourCornersAboutTheAnchor) {
    const vqd::gs_sprite_desc d = sprite_list_test::desc(1, 10, 20);
    const vqd::gs_sprite_corner anchor{100, 50, 7};
    vqd::gs_sprite_corner c[4] = {};
    // The angle sits in the upper 16 bits of the flags, where 0x10000 would be a full turn, so
    // 0x4000 is a quarter. The shift binds tighter than the bitwise or, which leaves flag 4 in the
    // low half.
    const uint32_t flags = vqd::gs_sprite_corners(&d, &anchor, 4 | 0x4000u << 16, c);
    // A turned box can no longer be described by two corners. The returned flags say so, and they
    // are what must go on to the vertex writer, not the ones passed in.
    EXPECT_NE(flags & vqd::kSpriteFourCorners, 0u);
    // Top-left (95, 40) is (-5, -10) from the anchor; turned a quarter it is (10, -5).
    const float want[4][2] = {{110, 45}, {90, 45}, {90, 55}, {110, 55}};
    // Corners come in vertex order, and the quarter turn maps (x, y) to (-y, x). The bottom-left
    // at (-5, 10) from the anchor becomes (-10, -5), which lands on (90, 45).
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, want[i][0], 1e-4f) << i;
        EXPECT_NEAR(c[i].y, want[i][1], 1e-4f) << i;
        EXPECT_EQ(c[i].colour, 7u);
    }
    // Two given corners are drawn as given, whatever the angle.
    const vqd::gs_sprite_corner two[2] = {{1, 2, 3}, {4, 5, 6}};
    vqd::gs_sprite_corner out[4] = {};
    sprite_list_test::owned_list l(1024);
    // The same quarter turn is asked for here, but the two-corner flag wins: the record is stored
    // without the four-corner flag.
    l.list.add_uv1(0, &d, two, 0, vqd::kSpriteTwoCorners | 0x4000u << 16);
    ASSERT_EQ(l.list.count, 1u);
    EXPECT_EQ(l.list.last->flags & vqd::kSpriteFourCorners, 0u);
    // 24 bytes are exactly the two 12-byte corners that follow the header of such a record.
    // Reading four corners here would run past its end.
    std::memcpy(out, l.list.last->corners(), 24);
    EXPECT_EQ(out[1].x, 4.0f);
}

// The turn is read from the shared angle table, so whole quarter turns put every corner exactly on the
// anchor's axes, with no residue of a computed cosine.
TEST(SpriteCorners, QuarterTurnsAreExact) {
    // With no centring flag the anchor is the top-left corner itself, so that corner stays at (0,
    // 0) for every angle and the others swing round it.
    const vqd::gs_sprite_desc d = sprite_list_test::desc(1, 10, 20);
    const vqd::gs_sprite_corner anchor{0, 0, 0};
    struct Case {
        uint32_t angle;
        float want[4][2];  // top-left, bottom-left, bottom-right, top-right
    };
    const Case cases[] = {
        {0x4000, {{0, 0}, {-20, 0}, {-20, 10}, {0, 10}}},
        {0x8000, {{0, 0}, {0, -20}, {-10, -20}, {-10, 0}}},
        {0xC000, {{0, 0}, {20, 0}, {20, -10}, {0, -10}}},
    };
    // For 0x4000 the bottom-left (0, 20) turns to (-20, 0), the bottom-right (10, 20) to (-20, 10)
    // and the top-right (10, 0) to (0, 10). The comparison is exact on purpose: a tolerance would
    // hide a cosine that is only nearly zero.
    for (const Case& k : cases) {
        vqd::gs_sprite_corner c[4] = {};
        vqd::gs_sprite_corners(&d, &anchor, k.angle << 16, c);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c[i].x, k.want[i][0]) << std::hex << k.angle << " corner " << i;
            EXPECT_EQ(c[i].y, k.want[i][1]) << std::hex << k.angle << " corner " << i;
        }
    }
}

TEST(SpriteList, SortsAreStableAndRanksOrderRecords) {
    const vqd::gs_sprite_desc d = sprite_list_test::desc(3, 1, 1);
    const vqd::gs_sprite_corner anchor{0, 0, 0};
    sprite_list_test::owned_list l(4096);
    l.list.add_uv1(0, &d, &anchor, 0, 0);  // a
    l.list.add_uv1(0, &d, &anchor, 5, 0);  // b: higher rank
    l.list.add_uv1(0, &d, &anchor, 0, 0);  // c
    std::vector<const vqd::gs_sprite_record*> order(3);
    // Sort mode 0 hands the records back in the order they were added, although the walk starts
    // from the last one. That gives a, b and c their names for the checks below.
    ASSERT_EQ(vqd::cgs_sprite_list_collect(order.data(), l.list.last, 3, 0), 3u);
    const vqd::gs_sprite_record* a = order[0];
    const vqd::gs_sprite_record* b = order[1];
    const vqd::gs_sprite_record* c = order[2];
    // Mode 2 sorts by rising rank and mode 1 by falling rank. a and c share rank 0, and a stays
    // ahead of c in both, so the falling order is not simply the rising one reversed.
    vqd::cgs_sprite_list_collect(order.data(), l.list.last, 3, 2);
    EXPECT_EQ(order, (std::vector<const vqd::gs_sprite_record*>{a, c, b}));
    vqd::cgs_sprite_list_collect(order.data(), l.list.last, 3, 1);
    EXPECT_EQ(order, (std::vector<const vqd::gs_sprite_record*>{b, a, c}));
    // Sorting in place relinks the records.
    l.list.sort(2);
    // After an in-place rising sort the tail is the highest rank, b. Collecting with mode 0 then
    // returns the sorted order, since that mode follows the links as they stand.
    EXPECT_EQ(l.list.last, b);
    vqd::cgs_sprite_list_collect(order.data(), l.list.last, 3, 0);
    EXPECT_EQ(order, (std::vector<const vqd::gs_sprite_record*>{a, c, b}));
}

TEST(SpriteList, AFullListDropsQuadsAndCopiesNeedRoomForTheHeader) {
    const vqd::gs_sprite_desc d = sprite_list_test::desc(3, 1, 1);
    const vqd::gs_sprite_corner anchor{0, 0, 0};
    // A record is a 32-byte header plus 24 bytes for two corners. After the first one 40 bytes
    // remain: the second header fits, but the 8 bytes left over cannot hold its corners.
    sprite_list_test::owned_list l(56 + 40);  // one record of 56 bytes, then only a header fits
    l.list.add_uv1(0, &d, &anchor, 0, 0);
    l.list.add_uv1(0, &d, &anchor, 0, 0);
    EXPECT_EQ(l.list.count, 1u);
    EXPECT_EQ(l.list.used, 56u + 32u);  // the second header stays, unlinked
    // Only 8 bytes are left now, too few even for a header, so this call takes nothing and the
    // used size stays at 88.
    l.list.add_uv1(0, &d, &anchor, 0, 0);
    EXPECT_EQ(l.list.used, 88u);

    sprite_list_test::owned_list big(2048);
    while (big.list.used + 56 <= 1000) big.list.add_uv1(0, &d, &anchor, 0, 0);
    // The loop stops at 17 records, 952 bytes, because an eighteenth would reach 1008. Raising the
    // used size by hand makes the copy need exactly 1000 + 32 bytes, so 1031 must fail and 1032
    // must succeed.
    big.list.used = 1000;
    std::vector<uint8_t> block(1032);
    EXPECT_EQ(big.list.copy_to(block.data(), 1031), nullptr);
    vqd::cgs_sprite_list* copy = big.list.copy_to(block.data(), 1032);
    ASSERT_NE(copy, nullptr);
    // The copied list sits at the start of the block with its records 32 bytes in. Both its buffer
    // and its tail must point into the block, not back at the source, so the tail is compared by
    // offset.
    EXPECT_EQ(copy->buffer, block.data() + 32);
    EXPECT_EQ(copy->used, 1000u);
    EXPECT_EQ(copy->count, big.list.count);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(copy->last) - copy->buffer,
              reinterpret_cast<uint8_t*>(big.list.last) - big.list.buffer);
}

// The gs_ functions take no context argument, yet what they record shows up in this object. Each
// test gets a new one, and it is released before the fixture itself is destroyed.
class ImmediateBatches : public ::testing::Test {
protected:
    void SetUp() override { rc_ = std::make_unique<zelk_test::recording_context>(); }
    void TearDown() override { rc_.reset(); }
    std::unique_ptr<zelk_test::recording_context> rc_;
};

TEST_F(ImmediateBatches, RunsOfQuadsGoOutInChunksOf768Vertices) {
    struct Case {
        uint32_t quads;
        std::vector<uint32_t> chunks;
    };
    // A quad is four vertices: 200 quads make 800, or 768 + 32, and 193 make 772, or 768 + 4. 192
    // quads fill one chunk exactly, and no empty second draw may follow.
    const Case kCases[] = {{200, {768, 32}}, {193, {768, 4}}, {192, {768}}};
    const vqd::gs_sprite_desc d = sprite_list_test::desc(4, 2, 2);
    sprite_list_test::owned_list l(300 * 56);
    for (const Case& k : kCases) {
        // The list and the recording are both reused, so both must be emptied or a case would
        // count the quads and draws of the one before.
        l.list.reset();
        rc_->clear();
        for (uint32_t i = 0; i < k.quads; ++i) {
            const vqd::gs_sprite_corner anchor{float(i), 0, 0xFFFFFFFFu};
            l.list.add_uv1(7u << 16, &d, &anchor, 0, 0);
        }
        l.list.draw_all(0);
        std::vector<uint32_t> chunks;
        for (const auto& draw : rc_->draws()) {
            EXPECT_EQ(draw.kind, vqd::kPrimitiveQuads);
            EXPECT_EQ(draw.stride, 24u);
            chunks.push_back(draw.count);
        }
        EXPECT_EQ(chunks, k.chunks) << k.quads;
    }
    // The last vertex of the last chunk is the last quad's top-right corner at depth 0.
    vertex24 v;
    // These are the draws of the last case, 192 quads, so the last quad has index 191 and its
    // anchor is at x = 191. One copy is kept because both the start and the size are read from the
    // same bytes.
    const auto draws = rc_->draws();
    std::memcpy(&v, draws.back().vertices.data() + draws.back().vertices.size() - 24, 24);
    EXPECT_EQ(v.x, 191.0f + 2.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST_F(ImmediateBatches, RunsChangeStateOnlyBetweenDifferentKeys) {
    vqd::render_context* c = rc_->context();
    const vqd::gs_sprite_desc d = sprite_list_test::desc(4, 2, 2);
    vqd::gs_sprite_desc two_uv = d;
    sprite_list_test::owned_list l(4096);
    const vqd::gs_sprite_corner anchor{0, 0, 0};
    l.list.add_uv1(7u << 16, &d, &anchor, 0, 0);
    l.list.add_uv1(7u << 16, &d, &anchor, 9, 0);  // differs only in rank: same run
    l.list.add_uv2(8u << 16, &two_uv, &anchor, 0, 1u << 4);
    // Clearing the dirty bits first means the draw begins with no state change pending from the
    // setup.
    c->dirty = 0;
    l.list.draw_all(0);
    const auto draws = rc_->draws();
    ASSERT_EQ(draws.size(), 1u);  // the two-UV run changes state but draws nothing
    // Two quads of four vertices share one draw, although their ranks are 0 and 9.
    EXPECT_EQ(draws[0].count, 8u);
    EXPECT_EQ(c->ps_index, 8u);
    // The list's texture numbers start at one here: the description's 4 is bound as 3. The shader
    // index comes from the key's upper half, so the context ends on 8, from the second run.
    EXPECT_EQ(c->ps_textures[0], 3u);
    EXPECT_EQ(c->blend_key & 0xF, 2u);  // selector 1: blend mode 2
    EXPECT_EQ(c->vs_index, vqd::kSys2dVertexShader);
    EXPECT_EQ(vqd::gs_get_depth_mode(), 3u);
    // The first packet carried the first run's state; nothing but the draw in between.
    const auto* first = reinterpret_cast<const vqd::cpacket_draw_up*>(rc_->packets()[0]);
    EXPECT_EQ(first->base.ps_index, 7u);
}

TEST_F(ImmediateBatches, CullColumnsFollowTheModeAndTheMirroredRow) {
    struct Case {
        uint32_t row, mode, cull;
    };
    // On row 0, flag 8 gives cull value 3 and flag 0x10 gives 2. Row 1 swaps the two. With neither
    // flag the value is 1.
    constexpr Case kCases[] = {{0, 8, 3}, {0, 0x10, 2}, {0, 0, 1}, {1, 8, 2}, {1, 0x10, 3}};
    const vqd::gs_sprite_desc d = sprite_list_test::desc(4, 2, 2);
    const vqd::gs_sprite_corner anchor{0, 0, 0};
    sprite_list_test::owned_list l(1024);
    l.list.add_uv1(0, &d, &anchor, 0, 0);
    for (const Case& k : kCases) {
        // The row is context state and must be set before the draw, which combines it with the
        // mode to build the raster key. The same one-quad list is drawn each time without being
        // refilled.
        rc_->context()->raster_extra[1] = k.row;
        l.list.draw_all(k.mode);
        EXPECT_EQ((rc_->context()->raster_key >> 2) & 3, k.cull) << k.row << " " << k.mode;
    }
    // Flag 4 asks for the depth test and selects depth mode 1; a draw without it leaves mode 3.
    l.list.draw_all(4);
    EXPECT_EQ(vqd::gs_get_depth_mode(), 1u);
}

TEST_F(ImmediateBatches, BeginAndEndRecordOneDrawOfTheirKind) {
    struct Case {
        void* (*begin)(uint32_t, uint32_t);
        void (*end)();
        uint32_t kind;
    };
    const Case kCases[] = {
        {vqd::gs_begin_lines, vqd::gs_end_lines, 2},
        {vqd::gs_begin_line_strip, vqd::gs_end_line_strip, 3},
        {vqd::gs_begin_triangles, vqd::gs_end_triangles, 4},
        {vqd::gs_begin_triangle_strip, vqd::gs_end_triangle_strip, 5},
        {vqd::gs_begin_triangle_fan, vqd::gs_end_triangle_fan, vqd::kPrimitiveFan},
        {vqd::gs_begin_quads, vqd::gs_end_quads, vqd::kPrimitiveQuads},
    };
    for (const Case& k : kCases) {
        rc_->clear();
        // Begin returns the memory for the vertices, here 4 * 20 = 80 bytes aligned to 64, and the
        // caller fills it before the matching end. The recorded draw must hold exactly those
        // bytes.
        auto* v = static_cast<uint8_t*>(k.begin(4, 20));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 64, 0u);
        std::memset(v, 0x5A, 80);
        k.end();
        const auto draws = rc_->draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].kind, k.kind);
        EXPECT_EQ(draws[0].count, 4u);
        EXPECT_EQ(draws[0].vertices, std::vector<uint8_t>(80, 0x5A));
    }
    // Stride 0 takes the current vertex format's.
    vqd::cgs_vertex_decl decl{};
    decl.strides[0] = 28;
    rc_->context()->vertex_format = &decl;
    rc_->clear();
    // The vertices are left unwritten, as only the recorded stride is checked.
    ASSERT_NE(vqd::gs_begin_quads(4, 0), nullptr);
    vqd::gs_end_quads();
    EXPECT_EQ(rc_->draws().at(0).stride, 28u);
}

TEST_F(ImmediateBatches, AnImmediateQuadBindsItsTextureAndDrawsFourVertices) {
    vqd::render_context* c = rc_->context();
    vqd::gs_sprite_desc d = sprite_list_test::desc(12, 10, 20);
    const vqd::gs_sprite_corner anchor{100, 50, 0xFF0000FFu};
    c->dirty = 0;
    vqd::gs_draw_quad_immediate(&d, &anchor, 0.25f, 0);
    // Unlike the list, an immediate quad binds the description's texture number as it is, 12, with
    // nothing taken off.
    EXPECT_EQ(c->ps_textures[0], 12u);
    EXPECT_NE(c->dirty & (1u << vqd::kDirtyPixelTexture0), 0u);
    const auto draws = rc_->draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 4u);
    vertex24 v[4];
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    // Vertex 2 is the bottom-right corner. No centring is asked for, so it lies at 100 + 10 and 50
    // + 20.
    EXPECT_EQ(v[2].x, 110.0f);
    EXPECT_EQ(v[2].y, 70.0f);
    EXPECT_EQ(v[2].z, 0.25f);
}

TEST_F(ImmediateBatches, TheGlobalListTakesZeroBasedTexturesAndIsEmptiedEachFrame) {
    ASSERT_TRUE(vqd::gs_create_batch_list(vqd::kBatchListRecords));
    // 286720 bytes is room for 5120 records of 56 bytes.
    EXPECT_EQ(vqd::gs_batch_list()->capacity, 286720u);
    vqd::gs_sprite_desc d = sprite_list_test::desc(0, 2, 2);
    d.word1 = 99;
    const vqd::gs_sprite_corner anchor{0, 0, 0};
    vqd::gs_batch_add_quad(3u << 16, &d, &anchor, 0, 0);
    ASSERT_EQ(vqd::gs_batch_list()->count, 1u);
    // The global list adds one when it stores a texture and the draw takes one off again, so
    // texture 0 is kept as 1 and bound as 0. The 99 in the second word reaches neither.
    EXPECT_EQ(vqd::gs_batch_list()->last->texture, 1u);
    vqd::gs_draw_batch_list();
    EXPECT_EQ(rc_->draws().size(), 1u);
    EXPECT_EQ(rc_->context()->ps_textures[0], 0u);
    vqd::gs_reset_batch_list();
    EXPECT_EQ(vqd::gs_batch_list()->count, 0u);
    vqd::gs_destroy_batch_list();
    // Destroying frees the buffer but the list object can still be asked for; a null buffer marks
    // it as not created.
    EXPECT_EQ(vqd::gs_batch_list()->buffer, nullptr);
}

// Drawing the frame's batched list (sorted, many runs) takes nothing from the heap on the recording side:
// the game heap is brought up around the draw and tracks every block it hands out.
TEST_F(ImmediateBatches, DrawingTheGlobalListTakesNothingFromTheHeap) {
    ASSERT_TRUE(vqd::gs_create_batch_list(vqd::kBatchListRecords));
    const vqd::gs_sprite_corner anchor{0, 0, 0xFFFFFFFFu};
    // The list is created and filled before the heap comes up, so nothing done here is counted
    // against the draw.
    for (uint32_t i = 0; i < 300; ++i) {
        const vqd::gs_sprite_desc d = sprite_list_test::desc(i % 7, 2, 2);
        vqd::gs_batch_add_quad(3u << 16, &d, &anchor, 0, 0);
    }
    ASSERT_EQ(vqd::gs_batch_list()->count, 300u);
    const uint32_t depth = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x80000), 0u);
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    const uint64_t main_thread = vqd::g_library_context->main_thread_id;
    // The calling thread stands in as the main thread while the heap is used. The old id is put
    // back afterwards, as is the category stack's depth.
    vqd::g_library_context->main_thread_id = static_cast<uint64_t>(syscall(SYS_gettid));
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    // The cursor is read after the category push and again straight after the draw, so only blocks
    // taken by the draw can move it. Both values are copied out because the table is released
    // before they are compared.
    const uint32_t tracked = vqd::g_heap_tracking_table.cursor;
    vqd::gs_draw_batch_list();
    const uint32_t tracked_after = vqd::g_heap_tracking_table.cursor;
    vqd::heap_pop_category();
    vqd::g_library_context->main_thread_id = main_thread;
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = depth;
    EXPECT_EQ(tracked_after, tracked);
    // Seven runs, one per texture, in descending key order: the last texture's 42 quads, then 43 of each.
    std::vector<uint32_t> counts;
    for (const auto& draw : rc_->draws()) counts.push_back(draw.count);
    // 300 = 7 * 42 + 6, so textures 0 to 5 have 43 quads, or 172 vertices, and texture 6 has 42,
    // or 168.
    EXPECT_EQ(counts, (std::vector<uint32_t>{168, 172, 172, 172, 172, 172, 172}));
    vqd::gs_destroy_batch_list();
}

}  // namespace
