/*
 * Packs and unpacks KVLZ streams in two payload versions. Whole-buffer and piecewise decoding
 * share the same two loops, run_v1 and run_v2, which keep their progress in a kvlz_stream and
 * return kNeedMore, kComplete or kKvlzFail; the whole-buffer decoders turn kNeedMore into a
 * failure because no further input will come. Piecewise callers go through init, begin, feed and
 * release in that order, and init borrows a scratch area shared through g_library_context. The
 * encoders write the payload first and the header last, once the total size is known.
 */
#include "engine/system/kvlz.h"

#include <zlib.h>

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/inflate_stream.h"

namespace vqd {
namespace {

// The results of the decoding loops are kept apart by sign: failure is negative, so callers can
// test r < 0 and treat 1 and 0 as progress and completion.
constexpr int32_t kNeedMore = 1;
constexpr int32_t kComplete = 0;

inline uint32_t load_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t load_be32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
inline void store_le32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void write_header(uint8_t* out, uint8_t version, uint32_t unpacked, uint32_t total) {
    store_le32(out, kKvlzMagic);
    out[4] = 0;
    out[5] = version;
    out[6] = uint8_t(kKvlzHeaderSize);
    out[7] = 0;
    store_le32(out + 8, unpacked);
    store_le32(out + 12, total);
}

// ---------------------------------------------------------------- zlib with a stack arena

// zlib's working memory comes from consecutive pieces of an arena on the caller's stack; nothing is
// freed one by one and the arena disappears with the call. 48 KiB holds a deflate state of window
// bits 12 and memory level 5 (about 38 KiB), or an inflate state with a full 15-bit window.
constexpr size_t kArenaSize = 48 * 1024;

// The caller must set used to 0 before handing the arena to zlib, since neither member has an
// initialiser. The 16-byte alignment of bytes, with used growing in multiples of 16, keeps each
// block aligned for zlib's structures.
struct zlib_arena {
    alignas(16) unsigned char bytes[kArenaSize];
    size_t used;
};

voidpf arena_alloc(voidpf opaque, uInt items, uInt size) {
    auto* arena = static_cast<zlib_arena*>(opaque);
    // Multiplying in 64 bits keeps a large items * size from wrapping to a small request. The sum
    // is rounded up to a multiple of 16: a request for 1 item of 20 bytes takes 32.
    const uint64_t want = (uint64_t(items) * size + 15) & ~uint64_t(15);
    // used never exceeds kArenaSize, so the subtraction can't wrap. A null result makes zlib
    // report a memory error, which the callers turn into kKvlzFail.
    if (want > kArenaSize - arena->used) return Z_NULL;
    void* block = arena->bytes + arena->used;
    arena->used += size_t(want);
    return block;
}

// This has to exist although it does nothing: zlib replaces a null zfree with its own default,
// which would pass arena addresses to the heap.
void arena_free(voidpf, voidpf) {}

// ---------------------------------------------------------------- version 1 decoding machine

inline void take_flag(uint32_t& flags, uint32_t& left, uint32_t& state) {
    // Flags are taken from the top bit down. With flags 0xA0 and left 8, the first call sees a
    // match, leaves flags 0x40 and left 7, and selects state 2; the second sees a literal and
    // selects state 5.
    const bool match = (flags & 0x80) != 0;
    flags = (flags << 1) & 0xFF;
    left -= 1;
    if (left == 0) {
        state = match ? 1 : 4;  // the next flag byte sits before this token's data
    } else {
        state = match ? 2 : 5;
    }
}

// Runs the version-1 machine over [p, end). kNeedMore when the input ran out, kComplete when the
// output reached the unpacked size, kKvlzFail for a match that reaches before the output or past its end.
int32_t run_v1(kvlz_stream* st, const uint8_t* p, const uint8_t* end) {
    // Progress is worked on in locals and written back at the single exit below, so a piece may
    // end between any two bytes, even between the two bytes of a match. Matches read earlier
    // output directly, so the output buffer must stay in place and unchanged from one feed to the
    // next.
    uint8_t* const out = st->output;
    const uint32_t unpacked = st->unpacked_size;
    uint32_t produced = st->produced;
    uint32_t flags = st->flags;
    uint32_t left = st->flags_left;
    uint32_t state = st->resume_state;
    uint8_t first = st->match_first;
    int32_t result;

    for (;;) {
        // State 6 is both the start and the finished state. An unpacked size of 0 completes here
        // without reading a byte, and so does a feed after the output is full.
        if (state == 6) {
            if (produced >= unpacked) {
                result = kComplete;
                break;
            }
            if (p == end) {
                result = kNeedMore;
                break;
            }
            flags = *p++;
            left = 8;
            take_flag(flags, left, state);
            continue;
        }
        // Each state below consumes exactly one byte, so this one check covers all their reads.
        if (p == end) {
            result = kNeedMore;
            break;
        }
        if (state == 1 || state == 4) {
            flags = *p++;
            left = 8;
            // The flag that chose this token was the last of the previous flag byte, so only the
            // new byte is loaded here. Its own first flag is taken after the token's data.
            state = state == 1 ? 2 : 5;
            continue;
        }
        if (state == 2) {
            first = *p++;
            state = 3;
            continue;
        }
        if (state == 3) {
            // The low 4 bits hold length - 3 and the upper 12 hold distance - 1, giving lengths 3
            // to 18 and distances 1 to 4096. Bytes 0x21 0x00 give v = 0x0021, so length 4 and
            // distance 3.
            const uint32_t v = uint32_t(first) | uint32_t(*p++) << 8;
            const uint32_t length = (v & 0xF) + 3;
            const uint32_t distance = (v >> 4) + 1;
            // produced is below unpacked at this point, so the subtraction can't wrap. Both tests
            // must pass before the copy, as they are what keeps its reads and writes inside the
            // output.
            if (distance > produced || length > unpacked - produced) {
                result = kKvlzFail;
                break;
            }
            // One byte at a time: a match may overlap the bytes it produces.
            uint8_t* dst = out + produced;
            const uint8_t* src = dst - distance;
            for (uint32_t i = 0; i < length; ++i) dst[i] = src[i];
            produced += length;
        } else {  // state 5: a literal
            out[produced++] = *p++;
        }
        if (produced >= unpacked) {
            state = 6;
            result = kComplete;
            break;
        }
        take_flag(flags, left, state);
    }

    st->produced = produced;
    st->flags = flags;
    st->flags_left = uint16_t(left);
    st->resume_state = uint16_t(state);
    st->match_first = first;
    st->input = p;
    return result;
}

// ---------------------------------------------------------------- version 2 chunks

struct chunk_header {
    bool stored;
    uint32_t size;  // header and data
    uint32_t raw;   // output bytes
};

inline chunk_header parse_chunk(const uint8_t* h) {
    chunk_header c;
    // The top bit marks stored data, the next 23 bits are the big-endian chunk size with its
    // 5-byte header, and the last two bytes are the raw size minus one. For example, 80 01 05 00
    // FF is a stored chunk of 261 bytes that yields 256.
    c.stored = (h[0] & 0x80) != 0;
    c.size = uint32_t(h[0] & 0x7F) << 16 | uint32_t(h[1]) << 8 | h[2];
    c.raw = (uint32_t(h[3]) << 8 | h[4]) + 1;
    return c;
}

// A chunk fits the output that is left and holds at least one data byte.
inline bool chunk_valid(const kvlz_stream* st, const chunk_header& c) {
    return c.size > 5 && c.raw <= st->unpacked_size - st->produced;
}

// Decodes one whole chunk's data into the output.
bool decode_chunk(kvlz_stream* st, const chunk_header& c, const uint8_t* data) {
    // Callers run chunk_valid first: without it this subtraction could wrap and the copy could
    // pass the end of the output. produced moves only after success, so a failed chunk is not
    // counted.
    const uint32_t data_length = c.size - 5;
    uint8_t* dst = st->output + st->produced;
    if (c.stored) {
        if (data_length != c.raw) return false;
        std::memcpy(dst, data, c.raw);
    } else if (!inflate_zlib_exact(dst, c.raw, data, data_length)) {
        return false;
    }
    st->produced += c.raw;
    return true;
}

int32_t run_v2(kvlz_stream* st, const uint8_t* p, const uint8_t* end) {
    // Finishes a chunk cut by the end of an earlier piece before reading new ones. cut_held counts
    // header bytes first and then data. With a 105-byte chunk and cut_held 45, 40 data bytes are
    // held and 60 are wanted; a 30-byte piece raises cut_held to 75 and asks for more.
    if (st->cut_pending) {
        while (st->cut_held < 5 && p < end) st->cut_header[st->cut_held++] = *p++;
        if (st->cut_held < 5) {
            st->input = p;
            return kNeedMore;
        }
        const chunk_header c = parse_chunk(st->cut_header);
        // The header may have been completed only just now, so it is checked here as well as in
        // the loop below. The size limit keeps the copies within the 65,536 bytes of chunk data
        // the buffer must hold.
        if (!chunk_valid(st, c) || c.size - 5 > kKvlzChunkRaw || st->chunk_buffer == nullptr) return kKvlzFail;
        const uint32_t held = st->cut_held - 5;
        const uint32_t wanted = c.size - 5 - held;
        const uint32_t take = uint32_t(end - p) < wanted ? uint32_t(end - p) : wanted;
        std::memcpy(st->chunk_buffer + held, p, take);
        p += take;
        st->cut_held += take;
        if (take < wanted) {
            st->input = p;
            return kNeedMore;
        }
        if (!decode_chunk(st, c, st->chunk_buffer)) return kKvlzFail;
        st->cut_pending = 0;
        st->cut_held = 0;
    }
    while (st->produced < st->unpacked_size) {
        const uint32_t remain = uint32_t(end - p);
        if (remain == 0) {
            st->input = p;
            return kNeedMore;
        }
        // Even the chunk size can't be read from fewer than 5 bytes, so the fragment is kept as it
        // is and the next call completes the header before anything is parsed.
        if (remain < 5) {
            std::memcpy(st->cut_header, p, remain);
            st->cut_held = remain;
            st->cut_pending = 1;
            st->input = end;
            return kNeedMore;
        }
        const chunk_header c = parse_chunk(p);
        if (!chunk_valid(st, c)) return kKvlzFail;
        if (c.size > remain) {
            // The chunk goes on in the next piece: keep its header and the data so far.
            if (c.size - 5 > kKvlzChunkRaw || st->chunk_buffer == nullptr) return kKvlzFail;
            std::memcpy(st->cut_header, p, 5);
            std::memcpy(st->chunk_buffer, p + 5, remain - 5);
            st->cut_held = remain;
            st->cut_pending = 1;
            st->input = end;
            return kNeedMore;
        }
        if (!decode_chunk(st, c, p + 5)) return kKvlzFail;
        p += c.size;
    }
    st->input = p;
    return kComplete;
}

// A decoder state over a caller's output, for the whole-buffer decoders.
kvlz_stream whole_state(uint8_t* output, uint32_t unpacked_size) {
    kvlz_stream st;
    // Zeroing also leaves chunk_buffer null, which makes run_v2 fail on a chunk that is cut after
    // its header instead of collecting it.
    std::memset(&st, 0, sizeof st);
    st.output = output;
    st.unpacked_size = unpacked_size;
    st.resume_state = 6;
    return st;
}

// A ready buffer with a data block of `size` bytes.
csl_buffer* new_buffer(uint32_t size) { return csl_buffer_create(size, kKvlzBufferFlags, nullptr); }

// ---------------------------------------------------------------- version 1 encoder state

constexpr uint32_t kRingSize = 4096;
constexpr int16_t kNone = -1;

// One node stands for one input byte. Nodes are linked by index, and 16-bit signed links suffice
// because indices run from 0 to 4095 and kNone is -1.
struct ring_node {
    uint32_t position;
    int16_t prev;  // newer neighbour in the chain, or kNone at the head
    int16_t next;  // older neighbour
    uint8_t value;
    uint8_t used;
};

// Match finder of the version 1 encoder: a ring of the latest 4096 input positions, threaded into
// one doubly linked chain per byte value, newest first. Reusing the oldest node drops positions
// that have fallen out of the window, so the distances found always fit the 12-bit field.
struct v1_chains {
    int16_t heads[256];
    ring_node nodes[kRingSize];
    uint32_t cursor;

    // Clearing used matters as much as emptying the heads: insert unlinks a node marked used, and
    // would follow meaningless links on the first trip round the ring.
    void reset() {
        for (int16_t& h : heads) h = kNone;
        std::memset(nodes, 0, sizeof nodes);
        cursor = 0;
    }

    void insert(uint8_t value, uint32_t position) {
        ring_node& n = nodes[cursor];
        // The recycled node must leave its old chain before it joins the new one. If it is the
        // only node for the same value, this sets the head to kNone first; otherwise the node
        // would be linked to itself and a search would never end.
        if (n.used) {
            if (n.prev != kNone) {
                nodes[n.prev].next = n.next;
            } else {
                heads[n.value] = n.next;
            }
            if (n.next != kNone) nodes[n.next].prev = n.prev;
        }
        n.value = value;
        n.position = position;
        n.prev = kNone;
        n.next = heads[value];
        if (n.next != kNone) nodes[n.next].prev = int16_t(cursor);
        heads[value] = int16_t(cursor);
        n.used = 1;
        cursor = (cursor + 1) % kRingSize;
    }
};

}  // namespace

// ---------------------------------------------------------------- header

bool kvlz_header_read(const void* stream, uint32_t length, kvlz_header* out) {
    if (stream == nullptr || length < kKvlzHeaderSize) return false;
    const auto* p = static_cast<const uint8_t*>(stream);
    // The magic is compared as a little-endian word in both byte orders; only the size fields
    // below are swapped. header_size is reported without being judged, so callers compare it with
    // kKvlzHeaderSize themselves.
    if (load_le32(p) != kKvlzMagic) return false;
    out->magic = kKvlzMagic;
    out->byte_order = p[4];
    out->version = p[5];
    if (p[4] == 0) {
        out->header_size = uint16_t(p[6] | p[7] << 8);
        out->unpacked_size = load_le32(p + 8);
        out->total_size = load_le32(p + 12);
    } else {
        out->header_size = uint16_t(p[7] | p[6] << 8);
        out->unpacked_size = load_be32(p + 8);
        out->total_size = load_be32(p + 12);
    }
    return true;
}

bool kvlz_header_check(const void* stream, uint32_t length) {
    kvlz_header h;
    return kvlz_header_read(stream, length, &h) && h.header_size == kKvlzHeaderSize;
}

// ---------------------------------------------------------------- zlib chunks

int32_t zlib_deflate_chunk(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length, int level,
                           uint32_t* produced) {
    zlib_arena arena;
    arena.used = 0;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.zalloc = arena_alloc;
    zs.zfree = arena_free;
    zs.opaque = &arena;
    if (deflateInit2(&zs, level, Z_DEFLATED, 12, 5, Z_DEFAULT_STRATEGY) != Z_OK) return kKvlzFail;
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = length;
    zs.next_out = output;
    zs.avail_out = capacity;
    int r;
    // Z_FINISH returns Z_OK when it needs more output space. The next call then has none left and
    // returns Z_BUF_ERROR, so the loop ends and a too-small output becomes kKvlzFail.
    do {
        r = deflate(&zs, Z_FINISH);
    } while (r == Z_OK);
    deflateEnd(&zs);
    if (r != Z_STREAM_END) return kKvlzFail;
    *produced = uint32_t(zs.total_out);
    return 0;
}

int32_t zlib_inflate_chunk(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length,
                           uint32_t* produced) {
    zlib_arena arena;
    arena.used = 0;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.zalloc = arena_alloc;
    zs.zfree = arena_free;
    zs.opaque = &arena;
    // The input is set before inflateInit because zlib requires next_in and avail_in to be
    // initialised by then.
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = length;
    if (inflateInit(&zs) != Z_OK) return kKvlzFail;
    zs.next_out = output;
    zs.avail_out = capacity;
    int r;
    do {
        r = inflate(&zs, Z_NO_FLUSH);
    } while (r == Z_OK);
    inflateEnd(&zs);
    // A need-dictionary result, a buffer error (output full or input cut short) and every other error
    // are data errors.
    if (r != Z_STREAM_END) return kKvlzFail;
    *produced = uint32_t(zs.total_out);
    return 0;
}

int32_t zlib_inflate_buffer(void* output, uint32_t capacity, const void* input, uint32_t length) {
    uint32_t produced = 0;
    // The count is returned in a signed result where negatives mean failure, so anything above
    // 0x7FFFFFFF is refused.
    if (zlib_inflate_chunk(static_cast<uint8_t*>(output), capacity, static_cast<const uint8_t*>(input), length,
                           &produced) != 0 || produced > 0x7FFFFFFFu) {
        return kKvlzFail;
    }
    return int32_t(produced);
}

// ---------------------------------------------------------------- whole-buffer decoding

int32_t kvlz_decode_v1(uint8_t* output, uint32_t unpacked_size, const uint8_t* payload, uint32_t payload_length) {
    if (unpacked_size > 0x7FFFFFFFu) return kKvlzFail;
    kvlz_stream st = whole_state(output, unpacked_size);
    if (run_v1(&st, payload, payload + payload_length) != kComplete) return kKvlzFail;
    return int32_t(st.produced);
}

int32_t kvlz_decode_v2(uint8_t* output, uint32_t unpacked_size, const uint8_t* payload, uint32_t payload_length) {
    kvlz_stream st = whole_state(output, unpacked_size);
    // No chunk buffer: a chunk that runs past the end of the stream is a truncated stream.
    if (run_v2(&st, payload, payload + payload_length) != kComplete) return kKvlzFail;
    return 0;
}

int32_t kvlz_decompress(void* output, uint32_t capacity, const void* stream, uint32_t length) {
    kvlz_header h;
    if (!kvlz_header_read(stream, length, &h)) return kKvlzFail;
    if (h.header_size != kKvlzHeaderSize || capacity < h.unpacked_size) return kKvlzFail;
    if (h.version != 1 && h.version != 2) return kKvlzFail;
    const uint8_t* payload = static_cast<const uint8_t*>(stream) + kKvlzHeaderSize;
    // A successful header read proves length is at least 16, so this can't wrap. The payload's end
    // comes from the readable length, not from the header's total_size.
    const uint32_t payload_length = length - kKvlzHeaderSize;
    if (h.version == 1) return kvlz_decode_v1(static_cast<uint8_t*>(output), h.unpacked_size, payload, payload_length);
    return kvlz_decode_v2(static_cast<uint8_t*>(output), h.unpacked_size, payload, payload_length);
}

csl_buffer* kvlz_decompress_buffer(const void* stream, uint32_t length) {
    kvlz_header h;
    if (!kvlz_header_read(stream, length, &h) || h.header_size != kKvlzHeaderSize) return nullptr;
    csl_buffer* buffer = new_buffer(h.unpacked_size);
    if (buffer == nullptr) return nullptr;
    // Only a negative result is a failure: version 2 returns 0 on success, so testing for a
    // positive count would reject good streams.
    if (kvlz_decompress(buffer->data, buffer->size, stream, length) < 0) {
        csl_buffer_release(buffer);
        return nullptr;
    }
    return buffer;
}

// ---------------------------------------------------------------- encoders

int32_t kvlz_compress_v1(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length) {
    static_assert(sizeof(v1_chains) < 64 * 1024);
    v1_chains chains;
    chains.reset();

    // Payload bytes may not pass min(capacity, length) - 16: the stream must fit and must not grow.
    const int64_t limit = int64_t(capacity < length ? capacity : length) - int64_t(kKvlzHeaderSize);
    uint8_t* const payload = output + kKvlzHeaderSize;
    int64_t count = 1;  // the first flag byte
    if (count > limit) return kKvlzFail;
    int64_t flag_at = 0;
    uint32_t flags = 0;
    uint32_t flag_count = 0;

    // Shifts one flag in; a full flag byte is stored and the next one reserved at the cursor.
    auto push_flag = [&](uint32_t bit) -> bool {
        // Must run before the token's data is written. On the eighth flag the next flag byte is
        // reserved ahead of that token's data, just where the decoder looks for it: eight literals
        // come out as flag byte, seven literals, flag byte, eighth literal.
        flags = (flags << 1) | bit;
        if (++flag_count < 8) return true;
        payload[flag_at] = uint8_t(flags);
        if (count + 1 > limit) return false;
        flag_at = count;
        count += 1;
        flags = 0;
        flag_count = 0;
        return true;
    };

    uint32_t p = 0;
    while (p < length) {
        const uint32_t max = length - p < 18 ? length - p : 18;
        uint32_t best_length = 1;
        uint32_t best_distance = 0;
        // Chain members already share the first byte, so comparison starts at index 1. A candidate
        // replaces the best only when strictly longer, so the nearest of equal matches wins.
        for (int16_t n = chains.heads[input[p]]; n != kNone; n = chains.nodes[n].next) {
            const uint32_t q = chains.nodes[n].position;
            const uint32_t limit_here = p - q < max ? p - q : max;  // never longer than the distance
            // The byte that would make this candidate longer is tested first, which rejects most
            // losers cheaply. The length test before it keeps both reads inside the input.
            if (limit_here <= best_length || input[q + best_length] != input[p + best_length]) continue;
            uint32_t i = 1;
            while (i < best_length && input[q + i] == input[p + i]) ++i;
            if (i < best_length) continue;
            uint32_t matched = best_length + 1;
            while (matched < limit_here && input[q + matched] == input[p + matched]) ++matched;
            best_length = matched;
            best_distance = p - q;
            if (matched == max) break;
        }

        uint32_t consumed;
        // A 2-byte match is sent as literals, since a match token takes two bytes itself and its
        // length field starts at 3.
        if (best_distance != 0 && best_length >= 3) {
            if (!push_flag(1) || count + 2 > limit) return kKvlzFail;
            // In "abcabc" the second "abc" has distance 3 and length 3, so v = 2 << 4 | 0 = 0x20
            // and the bytes 20 00 are written.
            const uint32_t v = (best_distance - 1) << 4 | (best_length - 3);
            payload[count] = uint8_t(v);
            payload[count + 1] = uint8_t(v >> 8);
            count += 2;
            consumed = best_length;
        } else {
            if (!push_flag(0) || count + 1 > limit) return kKvlzFail;
            payload[count] = input[p];
            count += 1;
            consumed = 1;
        }
        // Bytes covered by a match are inserted too. Skipping them would leave older positions in
        // the ring, and a distance could then outgrow its 12 bits.
        for (uint32_t i = 0; i < consumed; ++i) chains.insert(input[p + i], p + i);
        p += consumed;
    }
    // Left-aligns an unfinished flag byte, because the decoder starts at the top bit: flags 0, 0,
    // 1 become 0x20. After a multiple of eight tokens the reserved byte is simply 0.
    payload[flag_at] = uint8_t(flags << (8 - flag_count));
    const uint32_t total = uint32_t(count) + kKvlzHeaderSize;
    write_header(output, 1, length, total);
    return int32_t(total);
}

int32_t kvlz_compress_v2(uint8_t* output, uint32_t capacity, const uint8_t* input, uint32_t length) {
    if (length < 27) return kKvlzFail;
    // Budget: room for the data of the chunk at the cursor, its 5-byte header already set aside.
    int64_t budget = int64_t(capacity) - 21;
    uint32_t cursor = kKvlzHeaderSize;
    for (uint32_t done = 0; done < length;) {
        const uint32_t piece = length - done < kKvlzChunkRaw ? length - done : kKvlzChunkRaw;
        uint8_t* chunk = output + cursor;
        uint32_t deflated = 0;
        // A chunk is kept deflated only if that makes it smaller. Otherwise the raw bytes
        // overwrite whatever the attempt left behind chunk + 5.
        const bool packed = budget > 0 &&
                            zlib_deflate_chunk(chunk + 5, uint32_t(budget), input + done, piece, 9, &deflated) == 0 &&
                            deflated < piece;
        uint32_t size;
        if (packed) {
            size = deflated + 5;
            chunk[0] = uint8_t((size >> 16) & 0x0F);
        } else if (int64_t(piece) + 5 <= budget) {
            std::memcpy(chunk + 5, input + done, piece);
            size = piece + 5;
            chunk[0] = uint8_t(0x80 | ((size >> 16) & 0x0F));
        } else {
            return kKvlzFail;
        }
        // The raw size is written minus one so that a full 65,536-byte piece fits 16 bits. Stored,
        // such a piece has size 65,541 and the header 81 00 05 FF FF.
        chunk[1] = uint8_t(size >> 8);
        chunk[2] = uint8_t(size);
        chunk[3] = uint8_t((piece - 1) >> 8);
        chunk[4] = uint8_t(piece - 1);
        budget -= size;
        cursor += size;
        done += piece;
    }
    // The finished stream must be strictly smaller than the input; the header is written only
    // after this holds.
    if (cursor >= length) return kKvlzFail;
    write_header(output, 2, length, cursor);
    return int32_t(cursor);
}

int32_t kvlz_compress_into(void* output, uint32_t capacity, const void* input, uint32_t length, uint32_t version) {
    if (capacity <= 17 || (version != 1 && version != 2)) return kKvlzFail;
    // Both encoders refuse a stream larger than the input, so this bound also keeps the returned
    // total within a positive int32_t.
    if (length > 0x7FFFFFFFu) return kKvlzFail;
    auto* out = static_cast<uint8_t*>(output);
    const auto* in = static_cast<const uint8_t*>(input);
    return version == 1 ? kvlz_compress_v1(out, capacity, in, length) : kvlz_compress_v2(out, capacity, in, length);
}

csl_buffer* kvlz_compress(const void* input, uint32_t length, uint32_t version) {
    // A scratch buffer as large as the input is enough, because a longer stream is refused anyway.
    // The result is then copied into a buffer of its exact size, and the scratch is released
    // whether or not encoding worked.
    csl_buffer* scratch = new_buffer(length);
    if (scratch == nullptr) return nullptr;
    csl_buffer* result = nullptr;
    if (length >= 18 && (version == 1 || version == 2)) {
        const int32_t total = kvlz_compress_into(scratch->data, length, input, length, version);
        if (total > 0) {
            result = new_buffer(uint32_t(total));
            if (result != nullptr) std::memcpy(result->data, scratch->data, uint32_t(total));
        }
    }
    csl_buffer_release(scratch);
    return result;
}

// ---------------------------------------------------------------- incremental decoding

void kvlz_stream_init(kvlz_stream* state) {
    // Any area still borrowed by this state must be released first, as clearing it forgets the
    // pointer.
    std::memset(state, 0, sizeof *state);
    state->resume_state = 6;
    // Swapping in null takes the area in one atomic step, so two streams can't both obtain it.
    void* scratch = __atomic_exchange_n(&g_library_context->decompress_scratch, nullptr, __ATOMIC_ACQ_REL);
    if (scratch != nullptr) {
        state->chunk_buffer = static_cast<uint8_t*>(scratch);
        // Records that chunk_buffer came from the shared slot, so that release never publishes a
        // buffer supplied by the caller.
        state->scratch_borrowed = 1;
    }
}

int32_t kvlz_stream_begin(kvlz_stream* state, void* output, uint32_t capacity, const void* piece, uint32_t length) {
    kvlz_header h;
    if (length <= kKvlzHeaderSize || !kvlz_header_read(piece, length, &h)) return kKvlzFail;
    if (h.header_size != kKvlzHeaderSize || (h.version != 1 && h.version != 2) || capacity < h.unpacked_size) {
        return kKvlzFail;
    }
    // The resume state, flags and cut-chunk fields are not reset here; they rely on a fresh
    // kvlz_stream_init before each stream.
    state->output = static_cast<uint8_t*>(output);
    state->unpacked_size = h.unpacked_size;
    state->produced = 0;
    state->version = h.version;
    state->failed = 0;
    if (h.version == 1 && length >= h.total_size) {
        // The whole stream is in hand: decode it at once and mark the output complete, so feeding the
        // rest of the last sector leaves it untouched.
        if (kvlz_decompress(output, capacity, piece, length) < 0) {
            state->failed = 1;
            return kKvlzFail;
        }
        state->produced = h.unpacked_size;
        state->resume_state = 6;
        state->piece_length = length;
        state->piece_consumed = length;
        return kComplete;
    }
    return kvlz_stream_feed(state, static_cast<const uint8_t*>(piece) + kKvlzHeaderSize, length - kKvlzHeaderSize);
}

int32_t kvlz_stream_feed(kvlz_stream* state, const void* piece, uint32_t length) {
    if (state->version == 2) return kvlz_stream_feed_v2(state, piece, length);
    if (state->failed || state->version != 1) return kKvlzFail;
    const auto* p = static_cast<const uint8_t*>(piece);
    state->piece_length = length;
    const int32_t r = run_v1(state, p, p + length);
    // run_v1 stores its position on every exit, including failure, so this difference always
    // refers to the current piece.
    state->piece_consumed = uint32_t(state->input - p);
    if (r < 0) state->failed = 1;
    return r;
}

int32_t kvlz_stream_feed_v2(kvlz_stream* state, const void* piece, uint32_t length) {
    if (state->failed || state->version != 2) return kKvlzFail;
    // Returning here leaves piece_length and piece_consumed as the last decoded piece set them.
    if (state->produced >= state->unpacked_size) return kComplete;
    const auto* p = static_cast<const uint8_t*>(piece);
    state->piece_length = length;
    // run_v2 leaves input alone when it fails, so it must already point into this piece for the
    // subtraction below to be meaningful.
    state->input = p;
    const int32_t r = run_v2(state, p, p + length);
    state->piece_consumed = uint32_t(state->input - p);
    if (r < 0) state->failed = 1;
    return r;
}

void kvlz_stream_release(kvlz_stream* state) {
    // Does nothing for a caller-supplied buffer, which stays the caller's to free, and makes a
    // second release harmless.
    if (!state->scratch_borrowed) return;
    (void)__atomic_exchange_n(&g_library_context->decompress_scratch, static_cast<void*>(state->chunk_buffer),
                        __ATOMIC_ACQ_REL);
    // Dropping the pointer keeps this state from writing into an area another stream may already
    // have taken.
    state->scratch_borrowed = 0;
    state->chunk_buffer = nullptr;
}

}  // namespace vqd
