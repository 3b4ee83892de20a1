// Formatted debug text at a screen position, collected during the frame and drawn over the finished
// image at the end of the next frame's execution, with the engine's debug font. The recording side
// writes one half of a 16 KB buffer while the render thread draws the other; the frame hand-over swaps
// them.
#pragma once

#include <cstdint>

namespace vqd {

class cgs_device_context;

constexpr uint32_t kDebugTextHalfBytes = 8192;
constexpr uint32_t kDebugTextMaxCharacters = 511;
constexpr uint32_t kDebugTextKindText = 1;

// Formats (at most 511 characters) and records the text at (x, y) in the current colour and scale;
// false when the facility is off, the text is empty, or the record does not fit the rest of the half.
bool gs_debug_printf_at(float x, float y, const char* format, ...);
// Set the colour (0xAARRGGBB) and the glyph cell size of later records; each returns the previous value.
uint32_t gs_set_debug_text_color(uint32_t colour);
float gs_set_debug_text_scale(float scale);
void gs_enable_debug_text(uint32_t flag);
// Bytes used in the half being recorded.
uint32_t gs_debug_text_used();

// Render start-up: finds the "debugfont" texture (on when found) and empties the buffer. Shutdown:
// releases the font.
void gs_debug_text_start();
void gs_debug_text_release();
// The hand-over: the recorded half becomes the one drawn; recording starts on the other half, and the
// colour goes back to opaque white.
void gs_debug_text_hand_over();
// Render thread, after the frame's lists: draws the handed-over records in print order.
void gs_debug_text_draw(cgs_device_context* dc);

// Prints at once into the calling thread's packets as quads (a shadow and a glyph per character).
void gs_debug_print_now(float x, float y, const char* format, ...);

}  // namespace vqd
