/*
 * Collects formatted texts in one half of a double buffer while the other half is drawn, and can
 * also print at once as textured quads. A print appends a record linked to the one before it; the
 * hand-over publishes the half and its last record, and the draw follows the links back and queues
 * the texts, oldest first, in the debug font's own queue. The hand-over changes the fields of both
 * sides and takes no lock, so it must not overlap a print or a draw. Start-up has to find the font
 * texture before printing is switched on.
 */
#include <cstdarg>
#include <cstring>
#include <vector>

#include "engine/base/string_func.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/debug_font.h"
#include "engine/gs/debug_printf_at.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/system_shaders.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"

namespace vqd {

namespace {
namespace debug_text {

// Two different end marks: this one is for the byte offsets kept in the state, while kFirstLink is
// for the 14-bit link field. As a position kFirstLink would mean byte 65532, far past the 8192 of
// a half, so no real record can have it.
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
constexpr uint32_t kFirstLink = 0x3FFF;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The used, last and draw_last fields are byte offsets into a half, not record numbers.
struct state {
    alignas(16) uint8_t halves[2][kDebugTextHalfBytes];
    uint32_t current = 0;
    uint32_t used = 0;
    uint32_t count = 0;
    uint32_t last = kNoRecord;  // offset of the last record in the current half
    uint32_t colour = 0;
    float scale = 0.0f;
    uint32_t enabled = 0;
    uint32_t font_handle = 0;  // 0: no font
    // Render side.
    uint32_t draw_half = 0;
    uint32_t draw_last = kNoRecord;
    uint32_t draw_count = 0;
};
state g_text;

// Returns the text's length; a null format gives an empty text and 0. The last byte is set to zero
// afterwards, so the strlen stays inside the buffer.
uint32_t format(char (&out)[kDebugTextMaxCharacters + 1], const char* fmt, va_list args) {
    out[0] = '\0';
    if (fmt == nullptr) return 0;
    vqd::vsnprintf(out, static_cast<int32_t>(sizeof out), fmt, args);
    out[kDebugTextMaxCharacters] = '\0';
    return static_cast<uint32_t>(std::strlen(out));
}

// Quads of one string: a shadow and a glyph per character, 24-byte vertices.
struct vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Corners run top left, bottom left, bottom right, top right. Separate top and bottom colours give
// a vertical gradient over the glyph.
void glyph_quad(vertex24* q, float x, float y, float s, uint32_t top, uint32_t bottom, float u, float v, float du,
                float dv) {
    q[0] = {x, y, 0.5f, top, u, v};
    q[1] = {x, y + s, 0.5f, bottom, u, v + dv};
    q[2] = {x + s, y + s, 0.5f, bottom, u + du, v + dv};
    q[3] = {x + s, y, 0.5f, top, u + du, v};
}

}  // namespace debug_text
}  // namespace

bool gs_debug_printf_at(float x, float y, const char* fmt, ...) {
    using namespace debug_text;
    state& t = g_text;
    if (t.enabled == 0) return false;
    char text[kDebugTextMaxCharacters + 1];
    va_list args;
    va_start(args, fmt);
    const uint32_t n = format(text, fmt, args);
    va_end(args);
    if (n == 0) return false;
    // The size covers header, text and terminator, rounded up to 4 bytes: for "hello", 5 / 4 * 4 +
    // 24 = 28, where 20 + 6 are needed. Offsets thus stay multiples of 4, which the link word
    // relies on when it stores them divided by 4.
    const uint32_t size = gs_debug_text_record_size(n);
    // A text that does not fit is refused whole and leaves the half unchanged, so a shorter one
    // may still fit afterwards.
    if (t.used + size > kDebugTextHalfBytes) return false;
    uint8_t* at = t.halves[t.current] + t.used;
    gs_debug_text_record r{x, y, t.scale, t.colour, 0};
    const uint32_t previous = t.last == kNoRecord ? kFirstLink : t.last / 4;
    // With "hello" first in the half, the link holds 0x3FFF and text position 20 / 4 = 5. A second
    // record at byte 28 holds previous 0 / 4 = 0 and text position 48 / 4 = 12.
    r.link = previous | ((t.used + kDebugTextRecordHeader) / 4) << 14 | kDebugTextKindText << 30;
    std::memcpy(at, &r, sizeof r);
    std::memcpy(at + kDebugTextRecordHeader, text, n + 1);
    t.last = t.used;
    t.used += size;
    ++t.count;
    return true;
}

// Applies to records printed from now on, until the next hand-over puts white back; the scale is
// not reset there.
uint32_t gs_set_debug_text_color(uint32_t colour) {
    const uint32_t previous = debug_text::g_text.colour;
    debug_text::g_text.colour = colour;
    return previous;
}

float gs_set_debug_text_scale(float scale) {
    const float previous = debug_text::g_text.scale;
    debug_text::g_text.scale = scale;
    return previous;
}

void gs_enable_debug_text(uint32_t flag) { debug_text::g_text.enabled = flag; }
uint32_t gs_debug_text_used() { return debug_text::g_text.used; }

void gs_debug_text_start() {
    using namespace debug_text;
    state& t = g_text;
    t.font_handle = cgs_texture_find(gs_make_name_key("debugfont"), 0);
    if (t.font_handle != 0) {
        // The handle is the texture index plus one, which leaves 0 free to mean no font.
        gs_set_texture_filter(static_cast<int32_t>(t.font_handle) - 1, 0);
        t.enabled = 1;
    } else {
        t.enabled = 0;
    }
    t.used = t.count = 0;
    t.last = kNoRecord;
    t.current = 0;
    t.draw_count = 0;
    t.draw_last = kNoRecord;
}

void gs_debug_text_release() {
    using namespace debug_text;
    if (g_text.font_handle != 0) cgs_texture_release(g_text.font_handle);
    // Cleared so that a second call does not release the texture again.
    g_text.font_handle = 0;
    g_text.enabled = 0;
}

// The new recording half is not wiped; resetting the used count is enough. Records handed over
// earlier but not drawn are lost, since their half is recorded over.
void gs_debug_text_hand_over() {
    using namespace debug_text;
    state& t = g_text;
    t.draw_half = t.current;
    t.draw_last = t.last;
    t.draw_count = t.count;
    t.current ^= 1;
    t.used = t.count = 0;
    t.last = kNoRecord;
    t.colour = kWhite;
}

void gs_debug_text_draw(cgs_device_context* dc) {
    using namespace debug_text;
    state& t = g_text;
    if (t.draw_count == 0 || t.draw_last == kNoRecord) return;
    const uint8_t* half = t.halves[t.draw_half];
    // Back links from the last record; each is checked against the half before it is followed.
    std::vector<uint32_t> order;
    order.reserve(t.draw_count);
    // Offsets must fall at each step and the count limits the number of steps, so the walk ends
    // even if a link is damaged.
    for (uint32_t at = t.draw_last; order.size() < t.draw_count;) {
        if (at + kDebugTextRecordHeader >= kDebugTextHalfBytes) break;
        order.push_back(at);
        gs_debug_text_record r;
        std::memcpy(&r, half + at, sizeof r);
        const uint32_t previous = r.link & 0x3FFF;
        if (previous == kFirstLink) break;
        if (previous * 4 >= at) break;  // records only link backwards
        at = previous * 4;
    }
    // The records go to the graphics layer's text renderer, which draws them over the finished image
    // at the frame end, in print order.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        gs_debug_text_record r;
        std::memcpy(&r, half + *it, sizeof r);
        const uint32_t text_at = ((r.link >> 14) & 0x3FFF) * 4;
        if (text_at >= kDebugTextHalfBytes) continue;
        char text[kDebugTextMaxCharacters + 1];
        const size_t room = kDebugTextHalfBytes - text_at;
        // The search for the terminator stops at the end of the half or after 511 characters,
        // whichever comes first.
        const size_t n = strnlen(reinterpret_cast<const char*>(half + text_at), room < sizeof text - 1 ? room : sizeof text - 1);
        std::memcpy(text, half + text_at, n);
        text[n] = '\0';
        const gs_debug_text_style style{r.height, r.colour, r.link >> 30};
        gs_debug_text_append(r.x, r.y, style, text);
    }
    if (dc != nullptr) dc->dirty_draw |= kDcDirtyBlend;
    // Emptied here so that a second draw without a hand-over in between does not queue the same
    // texts again.
    t.draw_count = 0;
    t.draw_last = kNoRecord;
}

// Changes the calling thread's depth, blend, texture, sampler and shader state and does not put it
// back; later draws on that thread must set what they need.
void gs_debug_print_now(float x, float y, const char* fmt, ...) {
    using namespace debug_text;
    state& t = g_text;
    render_context* c = gs_current_render_context();
    if (t.enabled == 0 || c == nullptr) return;
    char text[kDebugTextMaxCharacters + 1];
    va_list args;
    va_start(args, fmt);
    const uint32_t n = format(text, fmt, args);
    va_end(args);
    if (n == 0) return;
    gs_set_depth_mode(3);
    uint8_t* key = reinterpret_cast<uint8_t*>(&c->blend_key);
    if ((key[0] & 0xF) == 14)
        for (int i = 1; i <= 6; ++i) key[i] = 0xF0;
    key[0] = static_cast<uint8_t>((key[0] & 0xF0) | 1);
    c->dirty |= 1u << kDirtyBlend;
    const int32_t font = static_cast<int32_t>(t.font_handle) - 1;
    c->ps_textures[0] = static_cast<uint32_t>(font);
    c->ps_sampler_words[0] = gs_texture_sampler_word(font);
    // The system table's first vertex and pixel shaders ("sys_2d", "sys_modulatealpha"): slot 0 binds none.
    c->vs_index = static_cast<uint16_t>(g_system_shaders.vertex[0] & 0xFFFF);
    c->ps_index = static_cast<uint16_t>(g_system_shaders.pixel[0] >> 16);
    c->vertex_format = nullptr;
    c->dirty |= (1u << kDirtyPixelTexture0) | (1u << kDirtyVertexShader) | (1u << kDirtyPixelShader) |
                (1u << kDirtyVertexFormat);
    std::vector<vertex24> quads(size_t(n) * 8);
    const float s = t.scale;
    // The bottom colour is a quarter of each colour channel with full alpha: the shift moves every
    // byte down by two bits and the mask drops bits that came from the neighbour. 0xFFFFFFFF gives
    // 0xFF3F3F3F.
    const uint32_t top = t.colour, bottom = ((t.colour >> 2) & 0x3F3F3F) | 0xFF000000u;
    for (uint32_t i = 0; i < n; ++i) {
        const auto ch = static_cast<uint8_t>(text[i]);
        float u = 0, v = 0, du = 0, dv = 0;
        // Space and characters outside the font keep zero texture coordinates but still take up a
        // cell, so a line break does not start a new line.
        if (ch > 32 && ch <= 126) {
            // The font has 16 columns and 8 rows, starting at the space. 'A' is 65: column 65 & 15
            // = 1 gives u = 0.0625, row (65 - 32) >> 4 = 2 gives v = 0.25.
            u = float(ch & 15) / 16.0f;
            v = float((ch - 32) >> 4) / 8.0f;
            du = 1.0f / 16.0f;
            dv = 1.0f / 8.0f;
        }
        const float cx = x + s * float(i);
        // The black shadow, moved by an eighth of the cell, comes before the glyph so that the
        // glyph is drawn over it.
        glyph_quad(&quads[size_t(i) * 8], cx + s / 8, y + s / 8, s, 0xFF000000u, 0xFF000000u, u, v, du, dv);
        glyph_quad(&quads[size_t(i) * 8 + 4], cx, y, s, top, bottom, u, v, du, dv);
    }
    gs_draw_quads_up(quads.data(), n * 8, sizeof(vertex24));
}

}  // namespace vqd
