// ASCII case conversion and reversal of narrow and wide strings, and the entries that put other
// argument orders or argument lists in front of the formatting, number-reading and wildcard cores.
#pragma once

#include <cstdarg>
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

}  // namespace vqd
