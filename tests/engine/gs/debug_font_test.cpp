/*
 * Tests debug text from the packed font image to the queue that holds texts until the end of the
 * frame. Direct prints and queue flushes go through recording callbacks that keep each draw's
 * characters together with the constants and rectangle set in force at that moment. Queue tests
 * append until a record is refused, then flush and compare what was drawn. The frame-end tests use
 * the plain graphics fixture and the real device wrapper, because they check the queue reset and
 * the blend and depth state that reach the device.
 */
#include "engine/gs/debug_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/debug_draw.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/texture.h"
#include "engine/system/kvlz.h"
#include "gs_fixture.h"
#include "platform/gpu/device.h"

namespace {

using namespace vqd;

struct text_recorder {
    struct draw {
        std::string bytes;  // the points as sent
        uint32_t points;
        float x, y, height;
        uint32_t colour, flags;
        const void* rects;
    };
    std::vector<draw> draws;
    // The last block sent: x and y in 0 and 1, height in 4, and the raw bits of colour and flags
    // in 5 and 6. It must arrive before the draw, which reads it.
    float constants[8] = {};
    uint32_t texture_binds = 0;
    // Lets the draw callback see which rectangle set is selected during the draw. Looking
    // afterwards would be too late, since a flagged text leaves the default set selected.
    const gs_debug_draw_state* state = nullptr;
};

text_recorder* rec(void* c) { return static_cast<text_recorder*>(c); }

const gs_debug_draw_ops kTextOps = {
    [](void*, uint64_t) {},
    [](void*, uint32_t) {},
    [](void*, const void*, uint32_t) {},
    [](void* c, const void* v, uint32_t n, uint32_t stride) {
        text_recorder* r = rec(c);
        uint32_t colour, flags;
        // Colour and flags travel as integer bits in float slots, so they are copied bytewise and
        // not converted.
        std::memcpy(&colour, &r->constants[5], 4);
        std::memcpy(&flags, &r->constants[6], 4);
        // The string takes an explicit length because the padding zeros belong to the data and
        // would otherwise end it early.
        r->draws.push_back({std::string(static_cast<const char*>(v), n * stride), n, r->constants[0],
                            r->constants[1], r->constants[4], colour, flags, r->state->rects});
    },
    [](void*, uint32_t, const void*, uint32_t, uint32_t) {},
    [](void* c, uint32_t, uint32_t) { ++rec(c)->texture_binds; },
    [](void* c, const void* data, uint32_t bytes) {
        // A failed assertion returns from this lambda only, leaving the old constants in place
        // while the test goes on.
        ASSERT_EQ(bytes, 32u);
        std::memcpy(rec(c)->constants, data, 32);
    },
};

class DebugFont : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        state_ = {};
        state_.context = &rec_;
        state_.ops = &kTextOps;
        rec_.state = &state_;
        g_gs_context->rect_sets[0] = &default_rects_;
        g_gs_context->rect_sets[1] = &second_rects_;
    }
    text_recorder rec_;
    gs_debug_draw_state state_;
    // Only the addresses of these two matter, as they identify the set in use.
    int default_rects_ = 0, second_rects_ = 0;
};

TEST(DebugFontImage, UnpacksToADxt1ImageOfTheFontSize) {
    std::vector<uint8_t> image(kDebugFontUnpackedBytes);
    ASSERT_TRUE(kvlz_header_check(kDebugFontImage, kDebugFontImageSize));
    kvlz_header h;
    ASSERT_TRUE(kvlz_header_read(kDebugFontImage, kDebugFontImageSize, &h));
    EXPECT_EQ(h.unpacked_size, kDebugFontImageBytes);
    // A negative result means the unpacking failed. The output limit passed here is the size of
    // the array above.
    ASSERT_GE(kvlz_decompress(image.data(), kDebugFontUnpackedBytes, kDebugFontImage, kDebugFontImageSize), 0);
    EXPECT_EQ(std::memcmp(image.data(), "DDS ", 4), 0);
    // A DDS file has its four-character format code at byte 84: 4 bytes of magic, 72 to the pixel
    // format, then 8 more.
    EXPECT_EQ(std::memcmp(image.data() + 84, "DXT1", 4), 0);
}

TEST_F(DebugFont, StartUpMakesTheFontTextureAndTheQueue) {
    const auto& q = g_gs_context->debug_text;
    ASSERT_NE(q.font_texture, 0u);
    cgs_texture_info info;
    cgs_texture_get_info(&info, q.font_texture);
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(cgs_texture_find(gs_make_name_key("debugfont"), 0), q.font_texture);
    cgs_texture_release(q.font_texture);
    EXPECT_EQ(q.enabled, 1);
    EXPECT_NE(q.buffer, nullptr);
    EXPECT_EQ(q.capacity, config_.debug_text_capacity);
}

TEST_F(DebugFont, SecondLineIsDrawnOneHeightAndAPixelLower) {
    gs_debug_draw_text(&state_, {10.0f, 0xFF00FF00u, 0}, 5.0f, 7.0f, "ab\r\ncd");
    ASSERT_EQ(rec_.draws.size(), 2u);
    EXPECT_EQ(rec_.draws[0].bytes, std::string("ab\0\0", 4));
    EXPECT_EQ(rec_.draws[1].bytes, std::string("cd\0\0", 4));
    EXPECT_EQ(rec_.draws[0].y, 7.0f);
    // The second line sits at 7 + 10 + 1 = 18, and x returns to 5. The carriage return and line
    // feed produce no characters of their own.
    EXPECT_EQ(rec_.draws[1].y, 18.0f);
    EXPECT_EQ(rec_.draws[1].x, 5.0f);
    EXPECT_EQ(rec_.draws[1].height, 10.0f);
    EXPECT_EQ(rec_.draws[1].colour, 0xFF00FF00u);
    EXPECT_EQ(rec_.constants[2], 16.0f);
    EXPECT_EQ(rec_.constants[3], 8.0f);
    EXPECT_EQ(state_.topology, kTopologyPointList);
    EXPECT_EQ(state_.depth_stencil_word & 0x3F, 0x20u);
    EXPECT_EQ(state_.depth_mode, 3u);
    EXPECT_EQ(rec_.texture_binds, 1u);
    gs_debug_draw_text(&state_, {10.0f, 0, 0}, 0, 0, "x");
    EXPECT_EQ(rec_.texture_binds, 1u);  // the font is already bound
}

TEST_F(DebugFont, FiveCharactersAreTwoPointsWithThreePaddingBytes) {
    gs_debug_draw_text(&state_, {8.0f, 0, 0}, 0, 0, "hello");
    // Each point carries four characters, so five round up to two points and eight bytes.
    ASSERT_EQ(rec_.draws.size(), 1u);
    EXPECT_EQ(rec_.draws[0].points, 2u);
    EXPECT_EQ(rec_.draws[0].bytes, std::string("hello\0\0\0", 8));
}

TEST_F(DebugFont, SecondRectangleSetOnlyForTheFlaggedText) {
    gs_debug_draw_text(&state_, {8.0f, 0, kDebugTextSecondRects}, 0, 0, "a");
    ASSERT_EQ(rec_.draws.size(), 1u);
    EXPECT_EQ(rec_.draws[0].rects, &second_rects_);
    // The state started without either set, so this shows that the draw itself selects the default
    // set when it finishes.
    EXPECT_EQ(state_.rects, &default_rects_);
}

TEST_F(DebugFont, QueuedTextsAreDrawnInOrderAndTheQueueEmpties) {
    EXPECT_TRUE(gs_debug_text_append(1, 2, {8.0f, 1, 0}, "first"));
    EXPECT_TRUE(gs_debug_text_append(3, 4, {9.0f, 2, 2}, "second text"));
    EXPECT_TRUE(gs_debug_text_append(5, 6, {10.0f, 3, 1}, "3rd"));
    // A reference, so the checks after the flush read the live queue and not an earlier copy.
    const auto& q = g_gs_context->debug_text;
    EXPECT_EQ(q.record_count, 3u);
    // A record takes 24 bytes plus 4 for each full group of four characters: 28 + 32 + 24 = 84
    // here.
    EXPECT_EQ(q.used, gs_debug_text_record_size(5) + gs_debug_text_record_size(11) + gs_debug_text_record_size(3));
    // A mode other than alpha blending, so the flush has to change it and mark the blend state
    // dirty.
    state_.blend_mode = 14;
    gs_debug_text_flush(&state_);
    ASSERT_EQ(rec_.draws.size(), 3u);
    EXPECT_EQ(rec_.draws[0].bytes.substr(0, 5), "first");
    EXPECT_EQ(rec_.draws[1].bytes.substr(0, 11), "second text");
    EXPECT_EQ(rec_.draws[1].x, 3.0f);
    EXPECT_EQ(rec_.draws[1].flags, 2u);
    EXPECT_EQ(rec_.draws[1].rects, &second_rects_);
    EXPECT_EQ(rec_.draws[2].colour, 3u);
    EXPECT_EQ(state_.blend_mode, 1u);
    EXPECT_EQ(state_.blend_dirty, 1u);
    EXPECT_EQ(q.record_count, 0u);
    EXPECT_EQ(q.used, 0u);
    rec_.draws.clear();
    // Flushing an empty queue must send nothing, which also shows that the first flush left no
    // records behind.
    gs_debug_text_flush(&state_);
    EXPECT_TRUE(rec_.draws.empty());
}

TEST_F(DebugFont, RecordPastTheCapacityIsDropped) {
    const std::string line(200, 'z');
    uint32_t queued = 0;
    while (gs_debug_text_append(0, 0, {8.0f, 0, 0}, line.c_str())) ++queued;
    const uint32_t per = gs_debug_text_record_size(200);
    // 200 characters take 224 bytes, so 36 records fit in 8,192 and use 8,064. The next would end
    // at 8,288 and is refused whole.
    EXPECT_EQ(queued, config_.debug_text_capacity / per);
    EXPECT_LE(g_gs_context->debug_text.used, config_.debug_text_capacity);
    gs_debug_text_flush(&state_);
    EXPECT_EQ(rec_.draws.size(), queued);
}

TEST_F(DebugFont, ARecordThatEndsExactlyAtTheCapacityIsQueued) {
    // 488 characters take 512 bytes: sixteen of them fill the 8,192-byte queue to the last byte.
    ASSERT_EQ(config_.debug_text_capacity, 8192u);
    const std::string line(488, 'q');
    ASSERT_EQ(gs_debug_text_record_size(488), 512u);
    uint32_t queued = 0;
    while (gs_debug_text_append(0, 0, {8.0f, 0, 0}, line.c_str())) ++queued;
    // The sixteenth record ends at exactly 8,192, so the limit check has to accept a record that
    // ends on the capacity. The seventeenth is refused.
    EXPECT_EQ(queued, 16u);
    EXPECT_EQ(g_gs_context->debug_text.used, 8192u);
    gs_debug_text_flush(&state_);
    EXPECT_EQ(rec_.draws.size(), 16u);
}

// A queue larger than its link words can address takes records only as far as the links reach, and all
// of them are drawn back in order.
class DebugFontLargeQueue : public DebugFont {
protected:
    // By size alone, 256 records of 512 bytes would fit, so the refusal in the test below comes
    // from the links and not from the capacity.
    void configure(vqd::gs_config& c) override { c.debug_text_capacity = 128 * 1024; }
};

TEST_F(DebugFontLargeQueue, RecordsStopWhereTheLinkWordsEnd) {
    const std::string line(488, 'q');
    uint32_t queued = 0;
    while (gs_debug_text_append(float(queued), 0, {8.0f, 0, 0}, line.c_str())) ++queued;
    // Records start every 512 bytes; the last whose text starts below 0x3FFF words is the one at 65,024.
    EXPECT_EQ(queued, 128u);
    gs_debug_text_flush(&state_);
    ASSERT_EQ(rec_.draws.size(), queued);
    // Each record was queued with its own number as x, so this catches a record drawn twice,
    // skipped or out of order.
    for (uint32_t i = 0; i < queued; ++i) EXPECT_EQ(rec_.draws[i].x, float(i)) << i;
}

TEST_F(DebugFont, NothingIsDrawnOrQueuedWhenTheQueueIsOff) {
    g_gs_context->debug_text.enabled = 0;
    EXPECT_FALSE(gs_debug_text_append(0, 0, {8.0f, 0, 0}, "x"));
    // The switch stops direct drawing as well as queueing.
    gs_debug_draw_text(&state_, {8.0f, 0, 0}, 0, 0, "x");
    EXPECT_TRUE(rec_.draws.empty());
    g_gs_context->debug_text.enabled = 1;
}

TEST_F(DebugFont, FormattedTextIsCutAt511Characters) {
    const std::string long_text(700, 'w');
    gs_debug_draw_textf(&state_, {8.0f, 0, 0}, 0, 0, "%s", long_text.c_str());
    ASSERT_EQ(rec_.draws.size(), 1u);
    // 511 characters and one padding byte make 512, at four per point.
    EXPECT_EQ(rec_.draws[0].points, 128u);  // 511 characters padded to 512
}

}  // namespace

namespace {

using DebugFontFrameEnd = gs_test::Graphics;

TEST_F(DebugFontFrameEnd, FrameEndEmptiesTheWholeQueue) {
    EXPECT_TRUE(vqd::gs_debug_text_append(0, 0, {8.0f, 0, 0}, "old"));
    vqd::gs_frame_end();
    const auto& q = vqd::g_gs_context->debug_text;
    EXPECT_EQ(q.record_count, 0u);
    EXPECT_EQ(q.used, 0u);
    EXPECT_TRUE(vqd::gs_debug_text_append(0, 0, {8.0f, 0, 0}, "new"));
    vqd::gs_debug_text_record r;
    std::memcpy(&r, q.buffer, sizeof r);
    // The low 14 bits of the link point back to the previous record. The "no previous" value shows
    // that "new" was written at the start of the buffer and not chained to "old".
    EXPECT_EQ(r.link & 0x3FFF, vqd::kDebugTextNoPrevious);  // the first record again
}

}  // namespace

namespace {

// The frame end's text step sends the queued text with depth off and alpha blending, whatever state
// the frame left: here it ends in the custom blend mode with depth tests and writes on. (After the
// step the frame end resets the wrapper, so the step is looked at on its own.)
TEST_F(DebugFontFrameEnd, QueuedTextIsDrawnWithoutDepthAndWithAlphaBlending) {
    vqd::cgs_device_context* w = vqd::g_gs_context->device_context;
    ASSERT_NE(w, nullptr);
    plat::gpu::context* device = vqd::g_gs_context->swap_chain.immediate;
    const int32_t back_buffer = 0;
    w->set_render_targets(&back_buffer, 1, -1);
    w->reset_blend();
    w->blend_key |= 14;  // custom: leaving it gives the per-target bytes their plain write masks back
    // Six different bytes in bits 8 to 55, so the check after the draw can tell that each of them
    // was replaced by 0xF0.
    w->blend_key = (w->blend_key & ~(0xFFFFFFFFFFFFull << 8)) | (0x010203040506ull << 8);
    w->reset_depth();
    w->depth_key = (w->depth_key & ~0x3Full) | 0x13;  // depth test and writes on, less-or-equal
    w->depth_mode = 0;
    ASSERT_TRUE(vqd::gs_debug_text_append(4, 4, {8.0f, 0xFFFFFFFFu, 0}, "Tester"));
    // Compared as a difference, because the device may already have counted draws.
    const uint64_t draws = device->counters().draws;
    vqd::gs_debug_font_draw();
    ASSERT_EQ(device->counters().draws, draws + 1);  // one run of six characters
    // What the wrapper sent with that draw.
    EXPECT_EQ(w->applied_depth & 0x3F, 0x20u);  // no depth test, no writes, function always
    EXPECT_EQ(w->applied_depth_mode, 3u);
    EXPECT_EQ(w->applied_blend & 0xF, 1u);      // alpha blending
    EXPECT_EQ((w->applied_blend >> 8) & 0xFFFFFFFFFFFFull, 0xF0F0F0F0F0F0ull);
    // Equal keys mean that the draw sent the wrapper's current blend state and left no change
    // pending.
    EXPECT_EQ(w->applied_blend, w->blend_key);
    EXPECT_EQ(vqd::g_gs_context->debug_text.record_count, 0u);
}

}  // namespace
