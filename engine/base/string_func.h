// ASCII case conversion and reversal of narrow and wide strings, and the entries that put other
// argument orders or argument lists in front of the formatting, number-reading and wildcard cores.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace vqd {

// In place; only ASCII letters change (no double-byte protection). Each returns its argument.
char* str_lower(char* text);
char* str_upper(char* text);
char16_t* wstr_lower(char16_t* text);
char16_t* wstr_upper(char16_t* text);
char* str_reverse(char* text);
char16_t* wstr_reverse(char16_t* text);

// Forwarders to the wildcard comparisons (0 on a match).
int wildcard_compare_b(const char* text, const char* pattern);
int wwildcard_compare_b(const char16_t* text, const char16_t* pattern);
int filename_wildcard_compare_b(const char* name, const char* pattern);
int wfilename_wildcard_compare_b(const char16_t* name, const char16_t* pattern);

// Number readers with other argument orders; the end pointer may be null.
double str_to_double_end_b(const char* text, const char** end);
double wstr_to_double_end_b(const char16_t* text, const char16_t** end);
float str_to_float_end(const char* text, const char** end);
float wstr_to_float_end(const char16_t* text, const char16_t** end);
int64_t parse_int64(const char* text, uint64_t base, const char** end);
int64_t wparse_int64(const char16_t* text, uint64_t base, const char16_t** end);
int32_t parse_int(const char* text, uint32_t base, const char** end);
int32_t wparse_int(const char16_t* text, uint32_t base, const char16_t** end);
uint64_t parse_uint64(const char* text, uint64_t base, const char** end);
uint64_t wparse_uint64(const char16_t* text, uint64_t base, const char16_t** end);
uint32_t parse_uint(const char* text, uint32_t base, const char** end);
uint32_t wparse_uint(const char16_t* text, uint32_t base, const char16_t** end);

// Formatting entries that take an argument list. Results count characters, terminator excluded.
int32_t vscprintf(const char* format, va_list args);
int32_t vscwprintf(const char16_t* format, va_list args);
// A format that does not read as UTF-8 is taken as Shift-JIS and converted first.
int32_t vscprintf_utf8(const char* format, va_list args);
// size 0: writes nothing and returns 0; otherwise at most size - 1 characters and a terminator.
int32_t vsnprintf(char* buffer, int32_t size, const char* format, va_list args);
int32_t vsnprintf_b(char* buffer, int32_t size, const char* format, va_list args);
int32_t vsnprintf_utf8(char* buffer, int32_t size, const char* format, va_list args);
int32_t vsnwprintf(char16_t* buffer, int32_t size, const char16_t* format, va_list args);
// size counts bytes and is halved; a half of 0 writes nothing and returns 0.
int32_t vsnwprintf_bytes(char16_t* buffer, int32_t size, const char16_t* format, va_list args);

// The forms without a size take the buffer as an array, so the text is always cut to its room and
// terminated.
int32_t vsprintf_room(char* buffer, int32_t room, const char* format, va_list args);
int32_t vswprintf_room(char16_t* buffer, int32_t room, const char16_t* format, va_list args);
template <size_t N>
int32_t vsprintf(char (&buffer)[N], const char* format, va_list args) {
    static_assert(N > 0 && N <= 0x7FFFFFFF);
    return vsprintf_room(buffer, static_cast<int32_t>(N), format, args);
}
template <size_t N>
int32_t vsprintf_b(char (&buffer)[N], const char* format, va_list args) {
    return vsprintf(buffer, format, args);
}
template <size_t N>
int32_t vswprintf(char16_t (&buffer)[N], const char16_t* format, va_list args) {
    static_assert(N > 0 && N <= 0x7FFFFFFF);
    return vswprintf_room(buffer, static_cast<int32_t>(N), format, args);
}
template <size_t N>
int32_t vswprintf_b(char16_t (&buffer)[N], const char16_t* format, va_list args) {
    return vswprintf(buffer, format, args);
}

}  // namespace vqd
