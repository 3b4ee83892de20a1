/*
 * Changes case and reverses terminated strings in place, and puts thin entries in front of the
 * formatting, number-reading and wildcard cores. Narrow case conversion runs through
 * shift_ascii_range, 16 bytes at a time where SSE2 exists, while wide strings go one unit at a
 * time. The sized formatters hand their core one character less than the buffer holds and write
 * the terminator at the returned count. The _utf8 entries pass their format through
 * string_utf8_format first.
 */
#include "engine/base/string_func.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/format.h"
#include "engine/base/number_parse.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "engine/base/wildcard.h"

// The aligned block loads below may read up to 15 bytes past the terminator, never past the page
// that holds it; the sanitizers cannot know that, so these functions are not instrumented.
#define ZELK_BLOCK_READS __attribute__((no_sanitize_address, no_sanitize_thread))

namespace vqd {

namespace {

// Adds `delta` to every byte in [first, first + 25] of a NUL-terminated string. Whole 16-byte
// blocks are converted with no branch per byte; blocks are 16-byte aligned so a load never leaves
// the string's page, and the block holding the terminator (and the unaligned head) is finished
// byte by byte so no store passes the terminator.
ZELK_BLOCK_READS char* shift_ascii_range(char* text, char first, char delta) {
    char* p = text;
    // The cast to unsigned char folds both range checks into one. With first = 'A', 'C' gives 2
    // and is shifted, '[' gives 26 and stays, and '@' gives -1, which becomes 255 and stays.
    auto scalar_step = [&](char* q) { *q = static_cast<char>(static_cast<unsigned char>(*q - first) < 26 ? *q + delta : *q); };
#if defined(__SSE2__)
    // Takes at most 15 steps to reach a 16-byte boundary; a string that ends before it is finished
    // here.
    while ((reinterpret_cast<uintptr_t>(p) & 15) != 0) {
        if (*p == '\0') return text;
        scalar_step(p++);
    }
    const __m128i zero = _mm_setzero_si128();
    // SSE2 compares bytes only as signed, so the range is moved to the bottom of the signed scale.
    // For 'A' the bias is 63: 'A' lands on -128 and 'Z' on -103, both below the limit of -102,
    // while '[' lands on -102 and '@' on 127.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80 - first));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i add = _mm_set1_epi8(delta);
    for (;;) {
        const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)) != 0) break;
        const __m128i in_range = _mm_cmplt_epi8(_mm_add_epi8(block, bias), limit);
        // The mask is all ones in range and zero elsewhere, so each byte gains either delta or 0.
        _mm_store_si128(reinterpret_cast<__m128i*>(p), _mm_add_epi8(block, _mm_and_si128(in_range, add)));
        p += 16;
    }
#endif
    // Finishes the block that holds the terminator, or does the whole string when SSE2 is absent.
    for (; *p != '\0'; ++p) scalar_step(p);
    return text;
}

// Swaps units from both ends inward, not characters: a multi-byte sequence or a surrogate pair
// comes out with its units in reverse order.
template <typename Char>
Char* reverse(Char* text, size_t length) {
    // For an empty string length - 1 would wrap to the largest size_t and the loop would run far
    // outside the text.
    if (length < 2) return text;
    for (size_t i = 0, j = length - 1; i < j; ++i, --j) {
        const Char c = text[i];
        text[i] = text[j];
        text[j] = c;
    }
    return text;
}

size_t string_wide_length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

char* str_lower(char* text) { return shift_ascii_range(text, 'A', 0x20); }
char* str_upper(char* text) { return shift_ascii_range(text, 'a', -0x20); }

char16_t* wstr_lower(char16_t* text) {
    for (char16_t* p = text; *p != 0; ++p) {
        if (*p >= u'A' && *p <= u'Z') *p = static_cast<char16_t>(*p + 0x20);
    }
    return text;
}

char16_t* wstr_upper(char16_t* text) {
    for (char16_t* p = text; *p != 0; ++p) {
        if (*p >= u'a' && *p <= u'z') *p = static_cast<char16_t>(*p - 0x20);
    }
    return text;
}

char* str_reverse(char* text) { return reverse(text, std::strlen(text)); }
char16_t* wstr_reverse(char16_t* text) { return reverse(text, string_wide_length(text)); }

int wildcard_compare_b(const char* text, const char* pattern) { return wildcard_compare(text, pattern); }
int wwildcard_compare_b(const char16_t* text, const char16_t* pattern) { return wwildcard_compare(text, pattern); }
int filename_wildcard_compare_b(const char* name, const char* pattern) {
    return filename_wildcard_compare(name, pattern);
}
int wfilename_wildcard_compare_b(const char16_t* name, const char16_t* pattern) {
    return wfilename_wildcard_compare(name, pattern);
}

double str_to_double_end_b(const char* text, const char** end) { return str_to_double_end(text, end); }
double wstr_to_double_end_b(const char16_t* text, const char16_t** end) { return wstr_to_double_end(text, end); }
// Parsed at double precision and then narrowed, so the value may be rounded twice; end is where
// the double reader stopped.
float str_to_float_end(const char* text, const char** end) { return static_cast<float>(str_to_double_end(text, end)); }
float wstr_to_float_end(const char16_t* text, const char16_t** end) {
    return static_cast<float>(wstr_to_double_end(text, end));
}

// From here to wparse_uint the base comes before the end pointer, while the cores take them the
// other way round.
int64_t parse_int64(const char* text, uint64_t base, const char** end) { return str_to_int64_base(text, end, base); }
int64_t wparse_int64(const char16_t* text, uint64_t base, const char16_t** end) {
    return wstr_to_int64_base(text, end, base);
}
int32_t parse_int(const char* text, uint32_t base, const char** end) { return str_to_int_base(text, end, base); }
int32_t wparse_int(const char16_t* text, uint32_t base, const char16_t** end) { return wstr_to_int_base(text, end, base); }
uint64_t parse_uint64(const char* text, uint64_t base, const char** end) { return str_to_uint64_base(text, end, base); }
uint64_t wparse_uint64(const char16_t* text, uint64_t base, const char16_t** end) {
    return wstr_to_uint64_base(text, end, base);
}
uint32_t parse_uint(const char* text, uint32_t base, const char** end) { return str_to_uint_base(text, end, base); }
uint32_t wparse_uint(const char16_t* text, uint32_t base, const char16_t** end) {
    return wstr_to_uint_base(text, end, base);
}

namespace {

// The format itself when it reads as UTF-8, else its conversion from Shift-JIS into work.
const char* string_utf8_format(char (&work)[kFormatUtf8WorkSize], const char* format) {
    // The result points either at the caller's format or into work, so it must not outlive the
    // work array.
    if (IsValidUtf8(format)) return format;
    std::memset(work, 0, sizeof work);
    sjis_to_utf8(work, kFormatUtf8WorkSize, format);
    return work;
}

}  // namespace

// A null buffer with no room makes the core count only. The call uses up args, so a caller that
// formats afterwards needs its own va_copy made beforehand.
int32_t vscprintf(const char* format, va_list args) { return format_count(nullptr, 0, format, args); }
int32_t vscwprintf(const char16_t* format, va_list args) { return wformat_count(nullptr, 0, format, args); }

int32_t vscprintf_utf8(const char* format, va_list args) {
    char work[kFormatUtf8WorkSize];
    return format_count_utf8(nullptr, 0, string_utf8_format(work, format), args);
}

int32_t vsnprintf(char* buffer, int32_t size, const char* format, va_list args) {
    // Has to come first: with size 0 the core would get a room of -1 and there would be no place
    // for the terminator.
    if (size <= 0) return 0;
    // Relies on the core returning the characters written, not the length wanted. With size 8, n
    // is at most 7 and the terminator still fits at buffer[7].
    const int32_t n = format_bounded(buffer, size - 1, format, args);
    buffer[n] = '\0';
    return n;
}

int32_t vsnprintf_b(char* buffer, int32_t size, const char* format, va_list args) {
    return vsnprintf(buffer, size, format, args);
}

int32_t vsnprintf_utf8(char* buffer, int32_t size, const char* format, va_list args) {
    if (size <= 0) return 0;
    // Lives on this frame because the converted format is read until the core returns.
    char work[kFormatUtf8WorkSize];
    const int32_t n = format_bounded_utf8(buffer, size - 1, string_utf8_format(work, format), args);
    buffer[n] = '\0';
    return n;
}

int32_t vsnwprintf(char16_t* buffer, int32_t size, const char16_t* format, va_list args) {
    if (size <= 0) return 0;
    const int32_t n = wformat_bounded(buffer, size - 1, format, args);
    buffer[n] = 0;
    return n;
}

int32_t vsnwprintf_bytes(char16_t* buffer, int32_t size, const char16_t* format, va_list args) {
    if (size < 2) return 0;  // a half of 0, or a negative size, writes nothing
    // An odd byte is left unused: 9 bytes make 4 units, room for 3 characters and the terminator.
    return vsnwprintf(buffer, size / 2, format, args);
}

// Unlike vsnprintf, passes the full room down and writes no terminator itself; cutting and
// terminating are the core's part.
int32_t vsprintf_room(char* buffer, int32_t room, const char* format, va_list args) {
    return format_unbounded(buffer, room, format, args);
}

int32_t vswprintf_room(char16_t* buffer, int32_t room, const char16_t* format, va_list args) {
    return wformat_unbounded(buffer, room, format, args);
}

}  // namespace vqd
