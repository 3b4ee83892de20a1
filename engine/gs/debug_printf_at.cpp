/*
 * Formats a text into a stack buffer and queues it at an integer position through
 * gs_debug_text_append, always 14 high, opaque white and without style flags; a null format queues
 * nothing.
 */
#include "engine/gs/debug_printf_at.h"

#include <cstdarg>

#include "engine/base/string_func.h"
#include "engine/gs/debug_font.h"

namespace vqd {

bool gs_debug_printf_at(int32_t x, int32_t y, const char* format, ...) {
    if (format == nullptr) return false;
    char text[kDebugTextFormatBytes];
    va_list args;
    va_start(args, format);
    vqd::vsnprintf(text, static_cast<int32_t>(sizeof text), format, args);
    va_end(args);
    const gs_debug_text_style style{14.0f, 0xFFFFFFFFu, 0};
    return gs_debug_text_append(static_cast<float>(x), static_cast<float>(y), style, text);
}

}  // namespace vqd
