/*
 * Hands variadic arguments to the engine formatter with a fixed limit, so the buffer must hold
 * kPathBufferSize bytes.
 */
#include "src/action/shared_helpers.h"

#include <cstdarg>

#include "engine/base/format.h"

int32_t FormatPath260(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t written = vqd::format_unbounded(buffer, kPathBufferSize, format, args);
    va_end(args);
    return written;
}
