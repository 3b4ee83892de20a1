/*
 * Formats a message into a stack buffer and sends it to standard error, provided the shared flag
 * is on and the calling thread is not silenced. The variadic forms only wrap their va_list
 * counterparts, and all of them end in one writer, which applies the thread's flags and keeps the
 * counts.
 */
#include "engine/system/debug_output.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/base/library_context.h"
#include "engine/base/string_func.h"
#include "engine/base/text_encoding.h"
#include "engine/system/thread_block.h"

namespace vqd {
namespace {

// The flag is one word written at start and read by every thread without a lock.
std::atomic_ref<uint32_t> debug_flag() { return std::atomic_ref<uint32_t>(g_library_context->debug_flag); }

// Relaxed order is enough because the flag guards no other data; a thread may notice a change
// slightly late.
bool enabled() { return debug_flag().load(std::memory_order_relaxed) != 0; }

std::atomic<uint64_t> g_texts_written{0};
std::atomic<uint64_t> g_confirmations_written{0};

// The debugger output: standard error, one write per text so lines of different threads do not
// interleave within a text. Nothing is written for a thread that has silenced itself.
void write_text(const char* text) {
    // Read once, so silencing and the choice of counter rest on the same value. With both bits
    // set, silence wins.
    const uint32_t flags = current_thread_block().debug_flags;
    if ((flags & kDebugThreadSilent) != 0) return;
    size_t left = std::strlen(text);
    // Adds one per non-empty text, however many write calls it takes.
    if (left != 0)
        ((flags & kDebugThreadConfirming) != 0 ? g_confirmations_written : g_texts_written)
            .fetch_add(1, std::memory_order_relaxed);
    // A write may accept only part: if 60 of 100 bytes go out, the next round sends the other 40.
    while (left != 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        // An interrupted call is retried; any other error, or no progress, gives up the rest of
        // the text.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

int32_t debug_vprint(const char* format, va_list args) {
    if (!enabled()) return 0;
    char text[kDebugPrintSize];
    vsnprintf_utf8(text, kDebugPrintSize, format, args);
    // The finished text is passed as an argument, not as the format, so percent signs in it are
    // not interpreted again.
    return debug_printf_utf8("%s", text);
}

int32_t debug_print(const char* format, ...) {
    if (!enabled()) return 0;
    va_list args;
    va_start(args, format);
    const int32_t n = debug_vprint(format, args);
    va_end(args);
    return n;
}

int32_t debug_vprintf_utf8(const char* format, va_list args) {
    if (!enabled()) return 0;
    char text[kDebugPrintSize];
    vsnprintf(text, kDebugPrintSize, format, args);
    char sjis[kDebugSjisSize];
    // The conversion buffer is smaller than the formatting one, so it sets the final limit; n
    // describes the converted text.
    const int32_t n = utf8_to_sjis(sjis, kDebugSjisSize, text);
    write_text(sjis);
    return n;
}

int32_t debug_printf_utf8(const char* format, ...) {
    if (!enabled()) return 0;
    va_list args;
    va_start(args, format);
    const int32_t n = debug_vprintf_utf8(format, args);
    va_end(args);
    return n;
}

int32_t debug_vprintf_raw(const char* format, va_list args) {
    if (!enabled()) return 0;
    char text[kDebugRawSize];
    const int32_t n = vsnprintf(text, kDebugRawSize, format, args);
    write_text(text);
    return n;
}

int32_t debug_printf_raw(const char* format, ...) {
    if (!enabled()) return 0;
    va_list args;
    va_start(args, format);
    const int32_t n = debug_vprintf_raw(format, args);
    va_end(args);
    return n;
}

int32_t debug_vwprintf(const char16_t* format, va_list args) {
    if (!enabled()) return 0;
    // The array is sized in units and the formatter takes bytes: 2048 bytes are 1024 units.
    char16_t text[kDebugWideBytes / 2];
    const int32_t n = vsnwprintf_bytes(text, kDebugWideBytes, format, args);
    char sjis[kDebugWideSjisSize];
    utf16_to_sjis(sjis, kDebugWideSjisSize, text);
    write_text(sjis);
    return n;
}

int32_t debug_wprintf(const char16_t* format, ...) {
    if (!enabled()) return 0;
    va_list args;
    va_start(args, format);
    const int32_t n = debug_vwprintf(format, args);
    va_end(args);
    return n;
}

uint64_t debug_texts_written() { return g_texts_written.load(std::memory_order_relaxed); }

uint64_t debug_confirmations_written() { return g_confirmations_written.load(std::memory_order_relaxed); }

void debug_set_enabled(uint32_t flag) { debug_flag().store(flag, std::memory_order_relaxed); }

// Replaces the whole word, so passing only the silent bit clears the confirming one. Callers can
// hand the returned value back to restore the earlier state.
uint32_t debug_set_thread_flags(uint32_t flags) {
    thread_block& block = current_thread_block();
    const uint32_t old = block.debug_flags;
    block.debug_flags = flags;
    return old;
}

}  // namespace vqd
