// Conversions between Latin-1, Shift-JIS (code page 932), UTF-8 and UTF-16.
//
// Buffer forms: (output, size, input) -> count. The size counts 16-bit units for UTF-16 output and
// bytes otherwise, terminator included. With an output and a size above 0, at most size - 1
// elements and a terminator are written and the result is the number written. With a null output
// or a size of 0 nothing is written and the result is the number of elements the conversion needs.
// Packed forms return the result as a packed string (operator new block).
#pragma once

#include <cstdint>

namespace vqd {

struct packed_string;
struct packed_wstring;

int latin1_to_utf16(char16_t* out, int size, const char* in);
int latin1_to_utf8(char* out, int size, const char* in);
int sjis_to_utf16(char16_t* out, int size, const char* in);
int sjis_to_utf8(char* out, int size, const char* in);
int utf16_to_utf8(char* out, int size, const char16_t* in);
int utf16_to_sjis(char* out, int size, const char16_t* in);
int utf16_to_latin1(char* out, int size, const char16_t* in);
int utf8_to_utf16(char16_t* out, int size, const char* in);
int utf8_to_utf8(char* out, int size, const char* in);
int utf8_to_sjis(char* out, int size, const char* in);
int utf8_to_latin1(char* out, int size, const char* in);

// utf16_to_utf8 into a 260-byte buffer.
int utf16_to_utf8_max(char* out, const char16_t* in);

packed_wstring* latin1_to_utf16_packed(packed_wstring* handle, const char* in);
packed_wstring* sjis_to_utf16_packed(packed_wstring* handle, const char* in);
packed_wstring* utf8_to_utf16_packed(packed_wstring* handle, const char* in);
packed_string* latin1_to_utf8_packed(packed_string* handle, const char* in);
packed_string* sjis_to_utf8_packed(packed_string* handle, const char* in);
packed_string* utf16_to_latin1_packed(packed_string* handle, const char16_t* in);
packed_string* utf16_to_sjis_packed(packed_string* handle, const char16_t* in);
packed_string* utf16_to_utf8_packed(packed_string* handle, const char16_t* in);
packed_string* utf8_to_latin1_packed(packed_string* handle, const char* in);
packed_string* utf8_to_sjis_packed(packed_string* handle, const char* in);
packed_string* utf8_to_utf8_packed(packed_string* handle, const char* in);

// Binary search of a non-decreasing array of 16-bit units: the address of an element equal to
// *sought, or null.
const uint16_t* u16_binary_search(const uint16_t* array, int count, const uint16_t* sought);

}  // namespace vqd
