/*
 * Unpacks the built-in font, queues text records in one flat buffer, and draws text as point-list
 * vertices of four characters each. Callers either draw at once or append under a spin lock for
 * gs_debug_text_flush, which replays the queue through the same drawing function and then empties
 * it. The queue, its lock and the font texture live in the graphics context, so nothing is queued
 * or drawn when that is null. gs_debug_font_init comes first, since it allocates the buffer and
 * enables both paths.
 */
#include "engine/gs/debug_font.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "engine/base/format.h"
#include "engine/gs/debug_draw.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "engine/system/kvlz.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

constexpr uint32_t kBlendCustom = 14;
constexpr uint32_t kBlendAlpha = 1;
constexpr uint32_t kDepthAlwaysNoWrite = 0x20;

struct text_constants {
    float x, y, columns, rows, height;
    uint32_t colour, flags, unused;
};
static_assert(sizeof(text_constants) == 32);

uint32_t* queue_lock() { return g_gs_context->lock(kGsLockDebugText); }

void draw_run(gs_debug_draw_state* s, text_constants& k, char* run, uint32_t length) {
    if (length == 0) return;
    // Five characters are padded to 8 and drawn as 2 vertices. The padding writes up to three
    // bytes past length, so the caller's run needs that much spare room.
    const uint32_t padded = (length + 3) & ~3u;
    std::memset(run + length, 0, padded - length);
    s->ops->set_draw_constants(s->context, &k, sizeof k);
    gs_debug_set_topology(s, kTopologyPointList);
    s->ops->draw_up(s->context, run, padded / 4, 4);
}

}  // namespace

void gs_debug_font_init(uint32_t capacity) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    std::vector<uint8_t> image(kDebugFontUnpackedBytes);
    uint32_t size = 0;
    if (kvlz_header_check(kDebugFontImage, kDebugFontImageSize)) {
        kvlz_header header;
        if (kvlz_header_read(kDebugFontImage, kDebugFontImageSize, &header) &&
            kvlz_decompress(image.data(), kDebugFontUnpackedBytes, kDebugFontImage, kDebugFontImageSize) >= 0)
            size = header.unpacked_size;
    }
    // A font that fails to unpack leaves size at 0 and no texture is made, yet the queue below is
    // still set up.
    if (size != 0)
        c->debug_text.font_texture = gs_texture_create_from_image(image.data(), size, 0, gs_make_name_key("debugfont"));
    c->debug_text.buffer = c->current_allocator->allocate(capacity, 16);
    // After a failed allocation appends are refused, while direct draws still run.
    c->debug_text.capacity = c->debug_text.buffer != nullptr ? capacity : 0;
    c->debug_text.used = 0;
    c->debug_text.record_count = 0;
    c->debug_text.last_record = 0;
    c->debug_text.enabled = 1;
}

void gs_debug_font_release() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    spin_lock(queue_lock());
    gs_free(c->debug_text.buffer);
    c->debug_text.buffer = nullptr;
    c->debug_text.capacity = c->debug_text.used = c->debug_text.record_count = 0;
    c->debug_text.enabled = 0;
    spin_unlock(queue_lock());
    if (c->debug_text.font_texture != 0) gs_texture_release(c->debug_text.font_texture);
    c->debug_text.font_texture = 0;
}

bool gs_debug_text_append(float x, float y, const gs_debug_text_style& style, const char* text) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return false;
    // Longer text is cut so that it fits, with its terminator, the buffer of the same size that
    // gs_debug_draw_textf formats it into during the flush.
    const uint32_t length = uint32_t(strnlen(text, kDebugTextFormatBytes - 1));
    const uint32_t bytes = gs_debug_text_record_size(length);
    bool queued = false;
    spin_lock(queue_lock());
    auto& q = c->debug_text;
    const uint32_t at = q.used;
    // The link word holds positions in 4-byte units below 0x3FFF: a record must start below that.
    if (q.enabled != 0 && q.buffer != nullptr && uint64_t(at) + bytes <= q.capacity &&
        (at + kDebugTextRecordHeader) / 4 < kDebugTextNoPrevious) {
        auto* base = static_cast<uint8_t*>(q.buffer);
        gs_debug_text_record r{x, y, style.height, style.colour, 0};
        const uint32_t previous = q.record_count == 0 ? kDebugTextNoPrevious : q.last_record / 4;
        // Bits 0-13 hold the previous record's position, 14-27 the position of this text and 30-31
        // the style flags. A previous record at byte 40 is stored as 10 and multiplied back by 4
        // in the flush, so record sizes have to stay multiples of 4.
        r.link = previous | (((at + kDebugTextRecordHeader) / 4) << 14) | ((style.flags & 3) << 30);
        std::memcpy(base + at, &r, sizeof r);
        std::memcpy(base + at + kDebugTextRecordHeader, text, length);
        // gs_debug_text_record_size has to leave at least one byte to zero here, because the flush
        // reads the text as a C string.
        std::memset(base + at + kDebugTextRecordHeader + length, 0, bytes - kDebugTextRecordHeader - length);
        q.last_record = at;
        q.used = at + bytes;
        ++q.record_count;
        queued = true;
    }
    spin_unlock(queue_lock());
    return queued;
}

void gs_debug_text_clear() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    spin_lock(queue_lock());
    // With the count at 0 the next append starts a new chain at byte 0; the buffer itself stays
    // allocated.
    c->debug_text.record_count = 0;
    c->debug_text.last_record = 0;
    c->debug_text.used = 0;
    spin_unlock(queue_lock());
}

void gs_debug_text_flush(gs_debug_draw_state* s) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    // The lock is held until the queue is reset, so an append from another thread waits and lands
    // in the emptied queue instead of being wiped undrawn.
    spin_lock(queue_lock());
    auto& q = c->debug_text;
    std::vector<uint32_t> order;
    if (q.buffer != nullptr && q.record_count != 0) {
        // Back from the last record along the links; the count bounds the walk.
        uint32_t at = q.last_record;
        for (uint32_t n = 0; n < q.record_count; ++n) {
            order.push_back(at);
            gs_debug_text_record r;
            std::memcpy(&r, static_cast<uint8_t*>(q.buffer) + at, sizeof r);
            if ((r.link & 0x3FFF) == kDebugTextNoPrevious) break;
            at = (r.link & 0x3FFF) * 4;
        }
        s->blend_dirty = 1;
        if (s->blend_mode == kBlendCustom) s->blend_mode = 0;
        s->blend_mode = kBlendAlpha;
        // The links lead from newest to oldest, so going through order backwards draws the records
        // as they were appended.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const uint8_t* p = static_cast<uint8_t*>(q.buffer) + *it;
            gs_debug_text_record r;
            std::memcpy(&r, p, sizeof r);
            const gs_debug_text_style style{r.height, r.colour, r.link >> 30};
            // Passing the text through %s keeps a percent sign in it, as in "100%", from being
            // read as a conversion.
            gs_debug_draw_textf(s, style, r.x, r.y, "%s",
                                reinterpret_cast<const char*>(p + kDebugTextRecordHeader));
        }
    }
    q.record_count = 0;
    q.last_record = 0;
    q.used = 0;
    spin_unlock(queue_lock());
}

void gs_debug_draw_textf(gs_debug_draw_state* s, const gs_debug_text_style& style, float x, float y,
                         const char* format, ...) {
    char text[kDebugTextFormatBytes];
    va_list args;
    va_start(args, format);
    format_unbounded(text, kDebugTextFormatBytes, format, args);
    va_end(args);
    gs_debug_draw_text(s, style, x, y, text);
}

void gs_debug_draw_text(gs_debug_draw_state* s, const gs_debug_text_style& style, float x, float y,
                        const char* text) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->debug_text.enabled == 0) return;
    const uint32_t font = c->debug_text.font_texture;
    if (s->ps_texture != font) {
        s->ps_texture = font;
        s->ops->set_ps_texture(s->context, 0, font);
    }
    s->depth_stencil_dirty = 1;
    s->depth_stencil_word = (s->depth_stencil_word & ~0x3Full) | kDepthAlwaysNoWrite;
    s->depth_mode = 3;
    text_constants k{x, y, float(kDebugFontColumns), float(kDebugFontRows), style.height, style.colour,
                     style.flags, 0};
    s->ops->set_effect(s->context, gs_builtin_effect(kFxFont));
    if (style.flags & kDebugTextSecondRects) s->rects = c->rect_sets[1];

    // The four spare bytes take the padding that draw_run adds to a full run.
    char run[kDebugTextFormatBytes + 4];
    uint32_t length = 0;
    // The limit is per line, since length restarts at each newline. A line that fills the run ends
    // the loop, and the rest of the text is dropped.
    for (const char* p = text; length < kDebugTextFormatBytes - 1; ++p) {
        const char ch = *p;
        if (ch == '\r') continue;
        if (ch == '\n' || ch == 0) {
            draw_run(s, k, run, length);
            length = 0;
            if (ch == 0) break;
            // With height 16 and y = 10, lines go to 10, 27 and 44, and empty lines move down too.
            // draw_run sends k afresh for each run, so the new y takes effect.
            k.y += style.height + 1.0f;
            continue;
        }
        run[length++] = ch;
    }
    if (length != 0) draw_run(s, k, run, length);
    // The first rectangle set comes back whatever the flags were, so the second applies to this
    // one text.
    s->rects = c->rect_sets[0];
}

}  // namespace vqd
