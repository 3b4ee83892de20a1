// The engine's own printf-style formatter: one small fixed dialect (no octal, no '%n', no '*'
// precision, '%f' with three decimals by default, '%g' that keeps trailing zeros, '%e' with a
// three-digit exponent), in narrow and 16-bit wide text. Nothing is reported: every input yields
// text, unknown directives are echoed and output beyond a buffer's room is cut.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace vqd {

// Room of the work buffer a UTF-8 core uses for one converted string argument.
constexpr int32_t kFormatUtf8WorkSize = 3072;
// Room of the area that holds the text of one floating conversion (127 characters and a terminator).
constexpr int32_t kFormatFloatAreaSize = 128;

// --- formatting cores (output, limit, format, argument list) -> characters

// Writes at most limit characters and returns how many it wrote; the terminator only when that
// count is below the limit.
int32_t format_bounded(char* out, int32_t limit, const char* format, va_list args);
// As format_bounded; every '%s' text is first taken through ensure_utf8.
int32_t format_bounded_utf8(char* out, int32_t limit, const char* format, va_list args);
// Writes the whole text and a terminator into a buffer of `room` characters: at most room - 1
// characters, always terminated when room is above 0. Returns the characters before the terminator.
int32_t format_unbounded(char* out, int32_t room, const char* format, va_list args);
// Writes nothing (out may be null); the length the text would have, terminator excluded.
int32_t format_count(char* out, int32_t limit, const char* format, va_list args);
int32_t format_count_utf8(char* out, int32_t limit, const char* format, va_list args);

int32_t wformat_bounded(char16_t* out, int32_t limit, const char16_t* format, va_list args);
int32_t wformat_unbounded(char16_t* out, int32_t room, const char16_t* format, va_list args);
int32_t wformat_count(char16_t* out, int32_t limit, const char16_t* format, va_list args);

// --- variadic entries (results count characters, terminator excluded)

// size 0: writes nothing and returns 0; otherwise at most size - 1 characters and a terminator.
int32_t snprintf(char* buffer, int32_t size, const char* format, ...);
int32_t snprintf_b(char* buffer, int32_t size, const char* format, ...);
// As snprintf, with a Shift-JIS format and Shift-JIS '%s' texts converted to UTF-8 first.
int32_t snprintf_utf8(char* buffer, int32_t size, const char* format, ...);
int32_t scprintf(const char* format, ...);
int32_t scprintf_utf8(const char* format, ...);
int32_t snwprintf(char16_t* buffer, int32_t size, const char16_t* format, ...);
// size counts bytes: at most size / 2 - 1 characters and a terminator; below 2 bytes, nothing.
int32_t snwprintf_bytes(char16_t* buffer, int32_t size, const char16_t* format, ...);
int32_t scwprintf(const char16_t* format, ...);

// The forms without a size take the buffer as an array, so its room is always known and the text
// is cut to it and terminated.
template <size_t N>
int32_t sprintf(char (&buffer)[N], const char* format, ...) {
    static_assert(N > 0 && N <= 0x7FFFFFFF);
    va_list args;
    va_start(args, format);
    const int32_t n = format_unbounded(buffer, static_cast<int32_t>(N), format, args);
    va_end(args);
    return n;
}
template <size_t N>
int32_t sprintf_b(char (&buffer)[N], const char* format, ...) {
    static_assert(N > 0 && N <= 0x7FFFFFFF);
    va_list args;
    va_start(args, format);
    const int32_t n = format_unbounded(buffer, static_cast<int32_t>(N), format, args);
    va_end(args);
    return n;
}
template <size_t N>
int32_t swprintf(char16_t (&buffer)[N], const char16_t* format, ...) {
    static_assert(N > 0 && N <= 0x7FFFFFFF);
    va_list args;
    va_start(args, format);
    const int32_t n = wformat_unbounded(buffer, static_cast<int32_t>(N), format, args);
    va_end(args);
    return n;
}
template <size_t N>
int32_t swprintf_b(char16_t (&buffer)[N], const char16_t* format, ...) {
    static_assert(N > 0 && N <= 0x7FFFFFFF);
    va_list args;
    va_start(args, format);
    const int32_t n = wformat_unbounded(buffer, static_cast<int32_t>(N), format, args);
    va_end(args);
    return n;
}

// --- helpers of the cores

// The text itself when it reads as UTF-8, otherwise its conversion from Shift-JIS into `work`
// (kFormatUtf8WorkSize bytes).
const char* ensure_utf8(char* work, const char* text);
// Exponent form of `value` into `out` (kFormatFloatAreaSize characters): "1.234568e+004".
// letter is 'e' or 'E'. Returns the characters written.
int32_t format_exponent(char* out, int32_t precision, double value, char letter);
int32_t wformat_exponent(char16_t* out, int32_t precision, double value, char16_t letter);

}  // namespace vqd
