/*
 * Checks the defaults of a fresh render_context, the call that makes its record of sent state
 * disagree with the current state, and the small table of pending uploads kept sorted by object
 * address. Every test builds its own context, so nothing carries over from one to the next.
 */
#include "engine/gs/render_context.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderContext, FreshContextsCarryTheDefaults) {
    vqd::render_context c;
    EXPECT_EQ(c.dirty, 0u);
    EXPECT_EQ(c.bound_target_key, ~uint64_t{0});
    EXPECT_EQ(c.raster_key, 0x9Fu);
    EXPECT_EQ(c.sent_raster_key, 0x9Fu);
    EXPECT_EQ(c.blend_key, 0x08F0F0F0F0F0F0F0u);
    EXPECT_EQ(c.depth_stencil_key & 0xFFFFFFFF, 0x00FFFF13u);
    EXPECT_EQ(c.depth_stencil_key >> 32, 0x81118111u);
    EXPECT_EQ(c.draw_colours[0], 0x00010040u);
    EXPECT_EQ(c.draw_colours[3], 0x00A0A0A0u);
    EXPECT_EQ(c.stencil_func[0], INT_MAX);
    EXPECT_EQ(c.command_buffer_size, 8u << 20);
    EXPECT_EQ(c.data_buffer_size, 136u << 20);
    EXPECT_EQ(c.pending_upload_capacity, 16u);
    EXPECT_EQ(c.reversed_depth, 1u);
    EXPECT_EQ(c.light.lightCache[0].words[0], INT_MAX);
}

TEST(RenderContext, InvalidatingTheSentCopiesResendsEverything) {
    vqd::render_context c;
    c.sent_vs_index = 3;
    c.vertex_buffers[0] = &c;
    // The sent copy starts out equal to the default blend key. After the call it differs in bit 63
    // alone (top byte 0x88 instead of 0x08), which is enough for a comparison with that key to
    // fail.
    c.sent_blend_key = 0x08F0F0F0F0F0F0F0u;
    vqd::gs_context_invalidate_sent(&c);
    // Bit 11 (0x800) is the one dirty bit left clear.
    EXPECT_EQ(c.dirty, 0xFFFFF7FFu);
    EXPECT_EQ(c.vs_bank_dirty, ~uint64_t{0});
    EXPECT_EQ(c.ps_bank_dirty, ~uint64_t{0});
    EXPECT_EQ(c.sent_vs_index, 0u);
    EXPECT_EQ(c.sent_raster_key, ~uint64_t{0});
    EXPECT_EQ(c.sent_blend_key, 0x88F0F0F0F0F0F0F0u);
    EXPECT_EQ(c.sent_depth_stencil_key, ~uint64_t{0});
    EXPECT_EQ(c.sent_stencil_ref, ~uint32_t{0});
    EXPECT_EQ(c.vertex_buffers[0], nullptr);
    EXPECT_EQ(c.sent_draw_params[2], ~uint32_t{0});
}

TEST(RenderContext, PendingUploadsKeepTheFirstPointerAndStaySorted) {
    vqd::render_context c;
    int objects[20];
    char data[20];
    EXPECT_TRUE(vqd::gs_pending_upload_insert(&c, &objects[5], &data[0]));
    // A second insert for the same object is refused and must not replace the pointer, so the take
    // below still returns data[0].
    EXPECT_FALSE(vqd::gs_pending_upload_insert(&c, &objects[5], &data[1]));
    EXPECT_TRUE(vqd::gs_pending_upload_insert(&c, &objects[1], &data[2]));
    EXPECT_TRUE(vqd::gs_pending_upload_insert(&c, &objects[9], &data[3]));
    EXPECT_EQ(c.pending_uploads[0].object, &objects[1]);
    EXPECT_EQ(c.pending_uploads[2].object, &objects[9]);
    EXPECT_EQ(vqd::gs_pending_upload_take(&c, &objects[5]), &data[0]);
    EXPECT_EQ(vqd::gs_pending_upload_take(&c, &objects[5]), nullptr);
    EXPECT_EQ(c.pending_upload_count, 2u);
}

TEST(RenderContext, ASeventeenthPendingUploadIsRefused) {
    vqd::render_context c;
    int objects[17];
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(vqd::gs_pending_upload_insert(&c, &objects[i], nullptr));
    // False also stands for a full table. Null data pointers were accepted above and each used up
    // one of the 16 places.
    EXPECT_FALSE(vqd::gs_pending_upload_insert(&c, &objects[16], nullptr));
    EXPECT_EQ(c.pending_upload_count, 16u);
}

}  // namespace
