#include "engine/system/debug_output.h"

#include <cstdarg>
#include <cstdio>

#include "engine/base/library_context.h"

namespace vqd {

// Minimal for now: writes to stderr with the C runtime's formatter.
uint32_t debug_print(const char* format, ...) {
    if (g_library_context->debug_flag == 0) return 0;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    return 0;
}

}  // namespace vqd
