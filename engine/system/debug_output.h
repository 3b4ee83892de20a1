// Debug output: formatted text written to the debugger output (standard error here) while the library
// context's debug flag is set. Every form formats with the engine's formatter into a fixed stack
// buffer (longer text is cut) and, except the raw form, converts the text to Shift-JIS first.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vqd {

// Size of the buffers the forms format and convert into.
constexpr int32_t kDebugPrintSize = 3072;
constexpr int32_t kDebugSjisSize = 1024;
constexpr int32_t kDebugRawSize = 1024;
constexpr int32_t kDebugWideBytes = 2048;
constexpr int32_t kDebugWideSjisSize = 1025;

// A Shift-JIS or UTF-8 format; the text goes out through debug_printf_utf8.
int32_t debug_print(const char* format, ...);
int32_t debug_vprint(const char* format, va_list args);
// A UTF-8 format; returns the length of the Shift-JIS conversion written.
int32_t debug_printf_utf8(const char* format, ...);
int32_t debug_vprintf_utf8(const char* format, va_list args);
// Written as formatted, unconverted; returns the formatted length.
int32_t debug_printf_raw(const char* format, ...);
int32_t debug_vprintf_raw(const char* format, va_list args);
// A wide format; returns the formatted length in characters.
int32_t debug_wprintf(const char16_t* format, ...);
int32_t debug_vwprintf(const char16_t* format, va_list args);

// The texts written to the debugger output so far (by every form, on every thread; a text that nothing
// wrote, being empty, off or silenced, is not counted). The run's summary reports them.
uint64_t debug_texts_written();
// The texts written while the thread's confirming bit was set: they reach the output like any other but tell
// of something that went right, so the run's summary does not count them with the texts above.
uint64_t debug_confirmations_written();

// Sets the library context's debug flag (the output forms do nothing while it is 0).
void debug_set_enabled(uint32_t flag);
// Stores the calling thread's debug flag word and returns the old one; bit 0 silences the thread.
uint32_t debug_set_thread_flags(uint32_t flags);

constexpr uint32_t kDebugThreadSilent = 1;
constexpr uint32_t kDebugThreadConfirming = 2;

}  // namespace vqd
