// Formatted debug text at a screen position, queued for this frame's debug-text draw.
#pragma once

#include <cstdint>

namespace vqd {

// Formats with the engine's printf (at most 511 characters) and queues the text at (x, y) in white at the
// debug font's 14-pixel line height; false when the queue is off or full.
bool gs_debug_printf_at(int32_t x, int32_t y, const char* format, ...);

}  // namespace vqd
