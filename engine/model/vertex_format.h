// Vertex formats: the 64-bit word that describes one vertex stream (which elements, in which fixed order,
// with how many components and which encoding), its text form ("GSNVTX", "GSW4nINTBDVTX2"), the element
// words input layouts are built from, the stride, the conversion of vertices between two formats and the
// byte-order conversion of vertex data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

// Bits of the vertex format word.
constexpr uint64_t kVfPositionCount = 0x7;         // 0-2: position components (0 none, 1-4)
constexpr uint64_t kVfPositionHalf = 1u << 3;
constexpr uint32_t kVfWeightShift = 4;             // 4-6 weight count, 7-8 weight encoding
constexpr uint64_t kVfIndices = 1u << 9;
constexpr uint64_t kVfNormal = 1u << 10;           // 11-12 encoding
constexpr uint64_t kVfTangent = 1u << 13;          // 14-15 encoding
constexpr uint64_t kVfBinormal = 1u << 16;         // 17-18 encoding
constexpr uint32_t kVfStreamShift = 19;            // 19-20 stream number
constexpr uint64_t kVfColour0 = 1u << 21;          // 22-23 encoding
constexpr uint64_t kVfColour1 = 1u << 24;          // 25-26 encoding
constexpr uint64_t kVfSlotDescriptors = 1u << 27;  // texture sets described by bits 32-63
constexpr uint32_t kVfSetCountShift = 28;          // 28-31 number of texture coordinate sets
constexpr uint32_t kVfEmptySlot = 15;              // slot descriptor of an unused slot

constexpr uint32_t kVfMaxElements = 32;            // element words of one declaration
constexpr uint32_t kVfMaxStreams = 16;             // streams of one name
constexpr size_t kVfNameChars = 256;               // room for the canonical name of one word

// Element word: semantic 0-6, format code 7-18, input slot 19-22, stream flag 23, offset / 4 24-31.
inline uint32_t vertex_element_semantic(uint32_t word) { return word & 0x7F; }
inline uint32_t vertex_element_code(uint32_t word) { return (word >> 7) & 0xFFF; }
inline uint32_t vertex_element_slot(uint32_t word) { return (word >> 19) & 0xF; }
inline uint32_t vertex_element_bytes(uint32_t word) { return ((word >> 14) & 0x1F) + 1; }

// Format codes (number 0-3, component type 4-6, byte size - 1 7-11).
constexpr uint32_t kVfCodeFloat1 = 0x1A0;
constexpr uint32_t kVfCodeFloat2 = 0x3A1;
constexpr uint32_t kVfCodeFloat3 = 0x5A2;
constexpr uint32_t kVfCodeFloat4 = 0x7A3;
constexpr uint32_t kVfCodeHalf2 = 0x194;
constexpr uint32_t kVfCodeHalf4 = 0x395;
constexpr uint32_t kVfCodeUnorm4 = 0x1D6;
constexpr uint32_t kVfCodeUbyte4 = 0x1C7;

// Bytes of one vertex; 0 for an invalid word (and for the empty word 0).
uint32_t vertex_format_stride(uint64_t format);
// The element words of one stream (input slot 0, stream flag 0); 0 for an invalid or empty word.
uint32_t vertex_format_elements(uint32_t (&out)[kVfMaxElements], uint64_t format);
// The element words of several streams: the first word as above, then each further word (at most 15; a
// zero word ends the list) with its place j as input slot and bit j of the flags as stream flag. 0 when a
// word is invalid or the elements would not fit the 32 words.
uint32_t vertex_format_elements_multi(uint32_t (&out)[kVfMaxElements], const uint64_t* formats, uint32_t stream_flags);
// Parses a vertex format name into up to 16 words (cleared first) and its stream flags; the number of
// streams, 0 when the name is invalid.
uint32_t vertex_format_parse(uint64_t (&formats)[kVfMaxStreams], uint32_t* stream_flags, const char* name);
// The element words of every stream of a name; 0 when it does not parse or has no elements.
uint32_t vertex_format_elements_from_name(uint32_t (&out)[kVfMaxElements], const char* name);
// Writes the canonical name of one word into out (at least kVfNameChars) and returns out.
char* vertex_format_name(char* out, uint64_t format);
// Converts count vertices from the source format into the destination format (missing elements take
// their defaults). The number of vertices written: 0 when either word is invalid.
uint32_t vertex_format_convert(void* destination, uint64_t destination_format, const void* source,
                               uint64_t source_format, uint32_t count);
// Converts the byte order of count vertices in place when the two platform ids lie on different sides
// (1, 2, 3 and 6 big-endian, every other id little-endian). False when the word is invalid and a
// conversion was needed.
bool vertex_format_swap(void* data, uint64_t format, uint32_t count, uint32_t from_platform, uint32_t to_platform);
// Platform ids whose vertex data is big-endian.
bool vertex_platform_big_endian(uint32_t platform);
// Four weights stored as unsigned normalised bytes, and blend indices: the skin layout the geometry
// preparation rewrites.
bool vertex_format_packed_skin(uint64_t format);

}  // namespace vqd
