// The port layer's text toolkit: single characters and zero-terminated strings converted between
// Shift-JIS (code page 932), UTF-16 and UTF-8, and a converter to full-width characters.
//
// String forms take (output, size, input): size counts output elements (bytes, or 16-bit units for
// UTF-16 output) including the terminator; at most size - 1 elements are written, always terminated
// when size > 0. They return the number of elements written before the terminator.
#pragma once

#include <cstdint>

namespace Brix {

// The converters know every character of code page 932 except the user-defined area 0xF040-0xF9FC:
// ASCII, the half-width katakana 0xA1-0xDF as one-byte codes, and the double-byte codes of the lead
// bytes 0x81-0x9F, 0xE0-0xEF and 0xFA-0xFC (the engine's code page tables).
constexpr int kCp932CharacterCount = 7787;  // besides ASCII

constexpr char16_t kRegisteredSign = 0x00AE;

// ---- single characters; -1 when the table has no entry
// A byte below 0x80 or a half-width katakana byte gives itself (1); any other byte of 0x80 or above is
// read with the next byte as one code (2).
int sjis_char_to_utf16(char16_t* out, const char* in);
// Writes the unit's code, lead byte first; returns its length (1 for codes up to 0xFF, else 2).
int utf16_char_to_sjis(char* out, char16_t in);
// As sjis_char_to_utf16, then UTF-8 (1 to 3 bytes, *out_length); bytes consumed, 0 when not found.
int sjis_char_to_utf8(const char* in, char* out, int* out_length);
// Decodes one UTF-8 sequence of 1 to 3 bytes and converts it as utf16_char_to_sjis into out (2 bytes,
// zero-padded). Returns the bytes consumed; *out_length is 0 when the table lacks the character.
// A lead byte 0x80-0xBF or 0xF0 and above, or a sequence cut short, gives -1 and an empty output.
int utf8_char_to_sjis(const char* in, char* out, int* out_length);

// ---- strings
int sjis_to_utf16(char16_t* out, int size, const char* in);
int utf16_to_sjis(char* out, int size, const char16_t* in);
// Characters the table lacks are skipped.
int utf8_to_sjis(char* out, int size, const char* in);
// Also turns the three characters "(R)" into the registered sign.
int sjis_to_utf8(char* out, int size, const char* in);
// A new buffer (operator new[], heap category "INSTANCE") of the text's length + 1 bytes holding the text
// converted to Shift-JIS; null for null.
char* dup_utf8_as_sjis(const char* text);
// Copies at most capacity - 1 units, turning printable ASCII and half-width katakana into full-width
// forms (a katakana followed by a voicing or semi-voicing sign becomes one combined form where there is
// one); terminates the output. Returns the units written.
int to_fullwidth(char16_t* out, int capacity, const char16_t* in);

}  // namespace Brix
