// The engine's number readers for text data (INI values, CSV cells, settings). Pure functions of their
// text that report no errors: unreadable text gives 0, integers saturate, and the floating reader
// follows its own fixed double-precision steps (not correctly rounded: "0.3" reads as 3 x 0.1).
#pragma once

#include <cstdint>

namespace vqd {

// --- floating point: skips spaces and tabs; the text must not be null. The end pointer, when given,
// receives the position after the last character read.
double str_to_double_end(const char* text, const char** end);
double wstr_to_double_end(const char16_t* text, const char16_t** end);
double str_to_double(const char* text);
double wstr_to_double(const char16_t* text);
float str_to_float(const char* text);
float wstr_to_float(const char16_t* text);

// --- integers with a base (0 or 2 to 36) and an end pointer. Text and end pointer may be null; the
// end pointer goes back to the start of the text when no digit is read.
int64_t str_to_int64_base(const char* text, const char** end, uint64_t base);
uint64_t str_to_uint64_base(const char* text, const char** end, uint64_t base);
int64_t wstr_to_int64_base(const char16_t* text, const char16_t** end, uint64_t base);
uint64_t wstr_to_uint64_base(const char16_t* text, const char16_t** end, uint64_t base);
int32_t str_to_int_base(const char* text, const char** end, uint32_t base);
uint32_t str_to_uint_base(const char* text, const char** end, uint32_t base);
int32_t wstr_to_int_base(const char16_t* text, const char16_t** end, uint32_t base);
uint32_t wstr_to_uint_base(const char16_t* text, const char16_t** end, uint32_t base);

// --- decimal integers, no end pointer; a null text gives 0.
int32_t str_to_int(const char* text);
int32_t wstr_to_int(const char16_t* text);
uint32_t str_to_uint(const char* text);
uint32_t wstr_to_uint(const char16_t* text);
int64_t str_to_int64(const char* text);
int64_t wstr_to_int64(const char16_t* text);
uint64_t str_to_uint64(const char* text);
uint64_t wstr_to_uint64(const char16_t* text);

}  // namespace vqd
