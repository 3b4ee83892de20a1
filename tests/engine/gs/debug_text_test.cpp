// Debug text: record sizes and the half's limit, the hand-over, and the draw in print order.
#include "engine/gs/debug_printf_at.h"

#include <gtest/gtest.h>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/system_shaders.h"

#include <cstring>
#include <string>

#include "engine/gs/debug_font.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/gs_context.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

class DebugText : public render_test::RenderBackend {
protected:
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        // Start every test on an empty half with nothing to draw.
        vqd::gs_debug_text_hand_over();
        // One hand-over only moves the text of an earlier test to the drawing side. The second
        // passes the other half through as well, so neither holds old text.
        vqd::gs_debug_text_hand_over();
        vqd::gs_debug_text_clear();
    }
    // The texts the graphics layer's queue holds, in queue order.
    static std::vector<std::string> queued() {
        std::vector<std::string> out;
        const auto& q = vqd::g_gs_context->debug_text;
        const auto* base = static_cast<const uint8_t*>(q.buffer);
        for (uint32_t at = 0, n = 0; n < q.record_count; ++n) {
            const char* text = reinterpret_cast<const char*>(base + at + vqd::kDebugTextRecordHeader);
            out.emplace_back(text);
            at += vqd::gs_debug_text_record_size(uint32_t(std::strlen(text)));
        }
        return out;
    }
};

TEST_F(DebugText, RecordsTakeTwentyFourBytesAndAWordPerFourCharacters) {
    struct Case {
        const char* text;
        uint32_t bytes;
    };
    // The closing zero counts: "abc" fills one word with it, while "abcd" needs a second. An empty
    // text is refused and takes no space.
    constexpr Case kCases[] = {{"abc", 24}, {"abcd", 28}, {"abcdefgh", 32}, {"", 0}};
    ASSERT_EQ(vqd::gs_debug_text_used(), 0u);
    for (const Case& c : kCases) {
        const uint32_t before = vqd::gs_debug_text_used();
        EXPECT_EQ(vqd::gs_debug_printf_at(1, 2, "%s", c.text), c.bytes != 0) << c.text;
        // Measured as a difference, since the records of earlier cases stay in the half.
        EXPECT_EQ(vqd::gs_debug_text_used() - before, c.bytes) << c.text;
    }
}

TEST_F(DebugText, AFullHalfStillTakesWhatFits) {
    for (int i = 0; i < 340; ++i) ASSERT_TRUE(vqd::gs_debug_printf_at(0, 0, "%03d", i));
    // 340 records of 24 bytes leave 32 free. Twelve characters need 36 and are refused, nine need
    // exactly 32 and fill the half, so a refusal must not use up space or block later prints.
    ASSERT_EQ(vqd::gs_debug_text_used(), 8160u);
    EXPECT_FALSE(vqd::gs_debug_printf_at(0, 0, "twelve chars"));
    EXPECT_TRUE(vqd::gs_debug_printf_at(0, 0, "nine char"));
    EXPECT_EQ(vqd::gs_debug_text_used(), 8192u);
    // A text longer than 511 characters is cut, not refused, once there is room again.
    vqd::gs_debug_text_hand_over();
    const std::string long_text(600, 'x');
    EXPECT_TRUE(vqd::gs_debug_printf_at(0, 0, "%s", long_text.c_str()));
    // The cut text takes 24 + 127 x 4 = 532 bytes.
    EXPECT_EQ(vqd::gs_debug_text_used(), vqd::gs_debug_text_record_size(511));
}

TEST_F(DebugText, AFrameIsDrawnInPrintOrderAndTheColourResetsAtTheHandOver) {
    vqd::gs_set_debug_text_color(0xFF00FF00u);
    vqd::gs_set_debug_text_scale(16.0f);
    ASSERT_TRUE(vqd::gs_debug_printf_at(10, 20, "first %d", 1));
    ASSERT_TRUE(vqd::gs_debug_printf_at(10, 40, "second"));
    vqd::gs_debug_text_hand_over();
    // The setter returns the colour it replaces, which is how the test sees that the hand-over
    // went back to white.
    EXPECT_EQ(vqd::gs_set_debug_text_color(0xFF00FF00u), 0xFFFFFFFFu);
    EXPECT_EQ(vqd::gs_debug_text_used(), 0u);
    vqd::gs_debug_text_draw(vqd::g_gs_context->device_context);
    EXPECT_EQ(queued(), (std::vector<std::string>{"first 1", "second"}));
    const auto* first = static_cast<const vqd::gs_debug_text_record*>(vqd::g_gs_context->debug_text.buffer);
    // The colour is stored with each print, so the reset at the hand-over does not touch texts
    // already recorded.
    EXPECT_EQ(first->colour, 0xFF00FF00u);
    EXPECT_EQ(first->height, 16.0f);
    EXPECT_EQ(first->y, 20.0f);
    // Drawn once: the next draw has nothing.
    vqd::gs_debug_text_clear();
    vqd::gs_debug_text_draw(vqd::g_gs_context->device_context);
    EXPECT_TRUE(queued().empty());
}

TEST_F(DebugText, NothingIsRecordedWhileSwitchedOff) {
    vqd::gs_enable_debug_text(0);
    EXPECT_FALSE(vqd::gs_debug_printf_at(0, 0, "off"));
    EXPECT_EQ(vqd::gs_debug_text_used(), 0u);
    // SetUp here does not touch this switch, so it is turned on again before the test ends.
    vqd::gs_enable_debug_text(1);
    EXPECT_TRUE(vqd::gs_debug_printf_at(0, 0, "on"));
}

TEST_F(DebugText, AnImmediatePrintDrawsAShadowAndAGlyphPerCharacter) {
    vqd::render_context* c = vqd::gs_current_render_context();
    vqd::gs_set_debug_text_scale(8.0f);
    vqd::gs_set_debug_text_color(0xFF8040C0u);
    // Taken before the print, because the packet is written at the cursor and the cursor then
    // moves on.
    auto* p = reinterpret_cast<vqd::cpacket_draw_up*>(c->cursor);
    vqd::gs_debug_print_now(100, 50, "A ");
    ASSERT_EQ(vqd::gs_packet_kind_of(&p->base.header), uint32_t{vqd::kPacketDrawUp});
    EXPECT_EQ(p->base.primitive_kind, vqd::kPrimitiveQuads);
    // Two characters, each with a shadow quad and a glyph quad of four vertices. Vertices 0 to 7
    // belong to 'A' and 8 to 15 to the space.
    EXPECT_EQ(p->vertex_count, 16u);
    // Must match the layout of the drawn vertices: 24 bytes each, so the span below covers 384
    // bytes.
    struct vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const auto* v = reinterpret_cast<const vertex*>(vqd::gs_frame_span(p->vertex_offset, 16 * sizeof(vertex)));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].x, 101.0f);  // the shadow, s / 8 right and down
    EXPECT_EQ(v[0].colour, 0xFF000000u);
    EXPECT_EQ(v[4].x, 100.0f);
    EXPECT_EQ(v[4].colour, 0xFF8040C0u);
    EXPECT_EQ(v[5].colour, 0xFF201030u);  // a quarter of each channel, opaque
    // 'A' is 65, so its cell is column 1 of 16 and row (65 - 32) >> 4 = 2 of 8, giving u = 0.0625
    // and v = 0.25.
    EXPECT_EQ(v[4].u, float('A' & 15) / 16.0f);
    EXPECT_EQ(v[4].v, float(('A' - 32) >> 4) / 8.0f);
    // The next character starts one text height further right, 100 + 8.
    EXPECT_EQ(v[12].x, 108.0f);
    EXPECT_EQ(v[14].u, 0.0f);  // a space has an empty cell
    // The texture slot holds the handle less one.
    EXPECT_EQ(c->ps_textures[0] + 1, vqd::g_gs_context->debug_text.font_texture);
    // Drawn with the 2-D vertex stage and the first system pixel shader, never with slot 0 (no shader).
    EXPECT_EQ(c->vs_index, vqd::kSys2dVertexShader);
    EXPECT_NE(c->ps_index, 0u);
    // The upper 16 bits of the system shader entry hold the index that the context stores.
    EXPECT_EQ(c->ps_index, uint16_t(vqd::g_system_shaders.pixel[0] >> 16));
}

}  // namespace
