// Vertex semantics as small numeric codes, the name helpers that split and match semantic names, and
// the packing of a vertex stage's bytecode words into the compact byte stream kept for input layouts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

constexpr uint32_t kGsSemanticCodeCount = 65;  // 0 (no code) to 64 ("TEXCOORD31")

// The program's name of a semantic code: "-UNUSED-" for 0 and codes past the table.
const char* gs_semantic_code_name(uint32_t code);
// The code of a (semantic name, index) pair, names compared without regard to case; 0 when none.
uint32_t gs_semantic_code(const char* name, uint32_t index);

// Copies the non-digit characters of a semantic, upper-cased, into out (64 bytes) and returns the
// number its digits spell (0 without digits): "TEXCOORD12" gives "TEXCOORD" and 12.
uint32_t gs_split_semantic(char* out, const char* semantic);
// 1-10: the position of the name among the base semantic names; 0 when it is none of them.
uint32_t gs_find_semantic(const char* name);
// Splits, then finds; the index goes to *index.
uint32_t gs_find_semantic_split(const char* semantic, uint32_t* index);
// The base name n (1-10), or null.
const char* gs_semantic_name(uint32_t n);

// Packs the 32-bit words of size bytes (rounded down to 4) into output; a null output only measures.
// Returns the packed size.
size_t gs_pack_bytecode(uint8_t* output, const void* words, size_t size);
// Unpacks packed_size bytes into output (a null output only measures); returns the unpacked size in bytes.
size_t gs_unpack_bytecode(void* output, const uint8_t* packed, size_t packed_size);

}  // namespace vqd
