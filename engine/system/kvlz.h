// KVLZ, the engine's compressed-data format: a 16-byte header, then either a byte-oriented LZ77 payload
// with flag bytes and a 4096-byte window (version 1) or zlib chunks of at most 64 KB (version 2).
// Whole-buffer encoders and decoders, and an incremental decoder fed in pieces while a member is read.
// Every length, distance and count in a stream is checked against the buffers: a corrupt stream fails.
#pragma once

#include <cstdint>

namespace vqd {

class csl_buffer;

constexpr int32_t kKvlzFail = int32_t(0x80004005);  // E_FAIL
constexpr uint32_t kKvlzMagic = 0x5A4C564B;          // "KVLZ" read as a little-endian word
constexpr uint32_t kKvlzHeaderSize = 16;
constexpr uint32_t kKvlzChunkRaw = 65536;            // raw bytes per version-2 chunk
constexpr uint32_t kKvlzScratchSize = 65536;         // the file system's decompression scratch area
constexpr uint32_t kKvlzChunkBufferSize = 65552;     // the caller's chunk buffer when the scratch is taken
constexpr uint32_t kKvlzBufferFlags = 0x80000010;    // flags of the buffers the codec creates

// The header at the start of every stream. Byte order 0 means little-endian fields, anything else big.
struct kvlz_header {
    uint32_t magic;
    uint8_t byte_order;
    uint8_t version;
    uint16_t header_size;
    uint32_t unpacked_size;
    uint32_t total_size;
};
static_assert(sizeof(kvlz_header) == 16);

// True when the stream begins with the magic and a header size of 16 (byte-swapped when the byte-order
// byte is non-zero); length is how many bytes are readable at `stream`.
bool kvlz_header_check(const void* stream, uint32_t length);
// The header's fields in host order; false when fewer than 16 bytes are readable or the magic is wrong.
bool kvlz_header_read(const void* stream, uint32_t length, kvlz_header* out);

// Decodes a whole stream of `length` readable bytes. kKvlzFail for a wrong magic, a header size other
// than 16, a capacity below the unpacked size, an unknown version or corrupt data; otherwise the number
// of bytes produced (version 1) or 0 (version 2).
int32_t kvlz_decompress(void* output, uint32_t capacity, const void* stream, uint32_t length);
// A new buffer (flags kKvlzBufferFlags) holding the decoded stream, or null.
csl_buffer* kvlz_decompress_buffer(const void* stream, uint32_t length);

// Encodes into output; the total stream size, or kKvlzFail when capacity is 17 or less, the version is
// neither 1 nor 2, or the stream would not shrink the data or not fit.
int32_t kvlz_compress_into(void* output, uint32_t capacity, const void* input, uint32_t length, uint32_t version);
// A new buffer of exactly the stream's size, or null.
csl_buffer* kvlz_compress(const void* input, uint32_t length, uint32_t version);

// The two payload coders (output after the header; the header is written by the encoders).
int32_t kvlz_compress_v1(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length);
int32_t kvlz_compress_v2(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length);
// Payload decoders: `payload` holds `payload_length` readable bytes. Version 1 returns the bytes produced
// (the unpacked size) and version 2 returns 0; both kKvlzFail on corrupt data.
int32_t kvlz_decode_v1(uint8_t* output, uint32_t unpacked_size, const uint8_t* payload, uint32_t payload_length);
int32_t kvlz_decode_v2(uint8_t* output, uint32_t unpacked_size, const uint8_t* payload, uint32_t payload_length);

// One zlib stream, level and window as the format uses them. Deflate: 0 with *produced set, or kKvlzFail
// (output too small included). Inflate: 0 when the stream ends having produced *produced bytes.
int32_t zlib_deflate_chunk(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length, int level,
                           uint32_t* produced);
int32_t zlib_inflate_chunk(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length,
                           uint32_t* produced);
// Inflates one zlib stream into a buffer: the bytes produced, or kKvlzFail.
int32_t zlib_inflate_buffer(void* output, uint32_t capacity, const void* input, uint32_t length);

// State of one incremental decode: init, begin with the first piece, feed the following pieces, release.
struct kvlz_stream {
    uint8_t* output;
    const uint8_t* input;      // position in the current piece
    uint32_t produced;
    uint32_t unpacked_size;
    uint32_t flags;            // version 1: the current flag byte, shifted as flags are taken
    uint16_t flags_left;
    uint16_t resume_state;     // version 1: 6 start, 1/4 flag byte before a match/literal, 2/3 match bytes, 5 literal
    uint8_t match_first;
    uint8_t match_second;
    uint32_t piece_length;
    uint32_t piece_consumed;
    uint8_t cut_header[5];     // version 2: a chunk header cut by the end of a piece
    uint32_t cut_held;         // bytes of the cut chunk held so far (its header included)
    uint32_t cut_pending;
    uint8_t version;
    uint8_t scratch_borrowed;
    uint8_t failed;            // a corrupt stream was met: every later feed fails
    uint8_t* chunk_buffer;     // the data of a cut chunk (at most 65,536 bytes)
};

// Clears the state, sets resume state 6 and borrows the file system's 64 KB scratch area. When the
// area is taken, chunk_buffer stays null and the caller sets it to its own kKvlzChunkBufferSize buffer.
void kvlz_stream_init(kvlz_stream* state);
// Checks the header at the start of the first piece and starts decoding. kKvlzFail when the piece is 16
// bytes or shorter, the header is refused or the data is corrupt; else as kvlz_stream_feed.
int32_t kvlz_stream_begin(kvlz_stream* state, void* output, uint32_t capacity, const void* piece, uint32_t length);
// Continues with the next piece: 1 while more input is needed, 0 once the output is complete (further
// feeds then leave it untouched), kKvlzFail when the stream is corrupt.
int32_t kvlz_stream_feed(kvlz_stream* state, const void* piece, uint32_t length);
int32_t kvlz_stream_feed_v2(kvlz_stream* state, const void* piece, uint32_t length);
// Gives the borrowed scratch area back.
void kvlz_stream_release(kvlz_stream* state);

}  // namespace vqd
