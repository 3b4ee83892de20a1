// Debug text with the built-in 8 x 8 font: the font texture carried in the program, the text records of
// the graphics context's queue (drawn and emptied at the render-side frame end) and the text draw, which
// sends the characters four to a point for the font effect to expand into glyph quads.
#pragma once

#include <cstdint>

namespace vqd {

struct gs_debug_draw_state;

extern const uint8_t kDebugFontImage[];
extern const uint32_t kDebugFontImageSize;

constexpr uint32_t kDebugFontUnpackedBytes = 8192;
constexpr uint32_t kDebugFontImageBytes = 4224;  // DDS header and 128 x 64 DXT1 pixels
constexpr uint32_t kDebugFontColumns = 16;
constexpr uint32_t kDebugFontRows = 8;
constexpr uint32_t kDebugTextFormatBytes = 512;
constexpr uint32_t kDebugTextRecordHeader = 20;
constexpr uint32_t kDebugTextNoPrevious = 0x3FFF;
constexpr uint32_t kDebugTextSecondRects = 2;  // style flag bit 1

struct gs_debug_text_style {
    float height;
    uint32_t colour;
    uint32_t flags;
};

// A queued text: position of its top left corner, glyph height, colour, the link word (bits 0-13 the
// previous record's position in 4-byte units, 0x3FFF for the first; 14-27 the text's position; 30-31
// the style flags), then the text and its terminator.
struct gs_debug_text_record {
    float x;
    float y;
    float height;
    uint32_t colour;
    uint32_t link;
};
static_assert(sizeof(gs_debug_text_record) == kDebugTextRecordHeader);

// floor(length / 4) x 4 + 24.
constexpr uint32_t gs_debug_text_record_size(uint32_t length) { return length / 4 * 4 + 24; }

// Makes the font texture ("debugfont"), the queue buffer of `capacity` bytes, and enables the queue.
void gs_debug_font_init(uint32_t capacity);
// Frees the queue buffer, releases the font texture, disables the queue.
void gs_debug_font_release();
// Queues a text (the queue's spin lock held); false when the queue is off or the record would not fit.
bool gs_debug_text_append(float x, float y, const gs_debug_text_style& style, const char* text);
// Empties the queue without drawing (under its spin lock).
void gs_debug_text_clear();
// Draws the queued records in queue order and empties the queue.
void gs_debug_text_flush(gs_debug_draw_state* state);
void gs_debug_draw_textf(gs_debug_draw_state* state, const gs_debug_text_style& style, float x, float y,
                         const char* format, ...);
void gs_debug_draw_text(gs_debug_draw_state* state, const gs_debug_text_style& style, float x, float y,
                        const char* text);

}  // namespace vqd
