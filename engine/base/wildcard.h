// Case-blind matching of names against '*' and '?' patterns, the last-occurrence search it uses,
// and in-place replacement of one character by another. Comparisons return 0 on a match.
#pragma once

namespace vqd {

// A '*' jumps to the last occurrence of the literal run that follows it (no backtracking).
// Texts or patterns of 260 characters or more give -1.
int wildcard_compare(const char* text, const char* pattern);
int wwildcard_compare(const char16_t* text, const char16_t* pattern);

// Compares base name and extension apart (split at the last '.'); a pattern without '.' matches
// nothing, '*.*' matches every name.
int filename_wildcard_compare(const char* name, const char* pattern);
int wfilename_wildcard_compare(const char16_t* name, const char16_t* pattern);

// The last occurrence of sub inside text, or null; an empty sub gives the end of text.
const char* str_rfind(const char* text, const char* sub);
const char16_t* wstr_rfind(const char16_t* text, const char16_t* sub);

// Overwrites every `find` up to the terminator with `replacement`; returns text.
char* str_replace_char(char* text, char find, char replacement);
char16_t* wstr_replace_char(char16_t* text, char16_t find, char16_t replacement);

}  // namespace vqd
