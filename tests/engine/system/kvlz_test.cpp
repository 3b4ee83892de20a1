/*
 * Checks the KVLZ codec by encoding generated data and decoding it again, by decoding payloads
 * written out byte by byte, and by feeding streams to the incremental decoder in pieces. The
 * helpers build inputs from fixed seeds and turn a failed encode or decode into an empty vector,
 * so tests compare whole vectors or assert that a result is not empty. Refusal tests fill buffers
 * with a marker byte beforehand and look for changes afterwards. Some tests swap the scratch
 * pointer in the global library context, which streams borrow at init and return at release, and
 * restore it at the end.
 */
#include "engine/system/kvlz.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/csl_buffer.h"

namespace {

using bytes = std::vector<uint8_t>;

// Text-like data that compresses: words from a small vocabulary, with some noise.
bytes sample_data(size_t size, uint32_t seed) {
    static const char* const words[] = {"archive ", "member ", "stream ", "chunk ", "window ", "flag ", "match "};
    std::mt19937 rng(seed);
    bytes out;
    // Whole words are appended, so the loop can overshoot; the resize below cuts the last word to
    // give exactly the size asked for.
    while (out.size() < size) {
        const char* w = words[rng() % 7];
        out.insert(out.end(), w, w + std::strlen(w));
        if (rng() % 5 == 0) out.push_back(uint8_t(rng()));
    }
    out.resize(size);
    return out;
}

bytes random_data(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    bytes out(size);
    for (uint8_t& b : out) b = uint8_t(rng());
    return out;
}

bytes compress(const bytes& in, uint32_t version) {
    // The 64 spare bytes let a small input carry the 16-byte header; whether the stream is worth
    // keeping is left to the encoder, whose failure becomes an empty vector here.
    bytes out(in.size() + 64);
    const int32_t total = vqd::kvlz_compress_into(out.data(), uint32_t(out.size()), in.data(), uint32_t(in.size()), version);
    if (total < 0) return {};
    out.resize(size_t(total));
    return out;
}

// A stream from a header and a hand-made payload.
bytes make_stream(uint8_t version, uint32_t unpacked, const bytes& payload) {
    // Header layout: magic in bytes 0-3, byte order in 4 (0 is little-endian), version in 5,
    // header size 16 in 6-7, unpacked size in 8-11, total size with header in 12-15. The unpacked
    // size isn't compared with the payload, so callers can make the two disagree on purpose.
    bytes s(16);
    const uint32_t total = uint32_t(16 + payload.size());
    std::memcpy(s.data(), "KVLZ", 4);
    s[4] = 0;
    s[5] = version;
    s[6] = 16;
    s[7] = 0;
    std::memcpy(s.data() + 8, &unpacked, 4);
    std::memcpy(s.data() + 12, &total, 4);
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// Feeds a stream to the incremental decoder in the given pieces; the output, or empty on failure.
bytes stream_decode(const bytes& stream, const std::vector<size_t>& cuts, uint32_t unpacked) {
    vqd::kvlz_stream st;
    vqd::kvlz_stream_init(&st);
    // Stands in when init could not borrow the scratch area. It must outlive each begin and feed
    // below, because the stream keeps only a pointer to it.
    std::vector<uint8_t> own(vqd::kKvlzChunkBufferSize);
    if (st.chunk_buffer == nullptr) st.chunk_buffer = own.data();
    bytes out(unpacked);
    size_t at = 0;
    // A result above 0 means the decoder wants more input, 0 means done, and below 0 is failure.
    // Starting at 1 makes an empty stream count as unfinished.
    int32_t r = 1;
    // The cuts are ascending end offsets, and the extra pass with i equal to cuts.size() delivers
    // the rest. With cuts {17, 40} and a 100-byte stream the pieces are 0-17, 17-40 and 40-100.
    for (size_t i = 0; i <= cuts.size() && at < stream.size(); ++i) {
        const size_t end = i < cuts.size() ? std::min(cuts[i], stream.size()) : stream.size();
        // A cut that adds no bytes, such as a duplicate, is skipped, so the decoder isn't handed
        // an empty piece.
        if (end <= at) continue;
        r = at == 0 ? vqd::kvlz_stream_begin(&st, out.data(), unpacked, stream.data(), uint32_t(end))
                    : vqd::kvlz_stream_feed(&st, stream.data() + at, uint32_t(end - at));
        at = end;
        if (r < 0) break;
    }
    // Runs after a failure too; otherwise a borrowed scratch area would stay missing from the
    // context for later streams.
    vqd::kvlz_stream_release(&st);
    // Running out of input while the decoder still wants more is treated like an error. An empty
    // result signals failure only when unpacked is above 0.
    if (r != 0) return {};
    return out;
}

// Lists first, first + step and so on below size: every(4096, 4096, 10000) gives 4096 and 8192.
// The step must not be 0, or the loop would not end. Callers that cut early start at 17, since
// begin refuses a piece of 16 bytes.
std::vector<size_t> every(size_t step, size_t first, size_t size) {
    std::vector<size_t> cuts;
    for (size_t c = first; c < size; c += step) cuts.push_back(c);
    return cuts;
}

TEST(Kvlz, RoundTripsBothVersions) {
    struct Case {
        size_t size;
        uint32_t version;
    };
    // Version 2 chunks hold at most 65536 raw bytes, because the length is stored minus one in 16
    // bits. Size 65536 therefore fits one chunk, while 65537 needs a second.
    const Case cases[] = {{36, 1}, {100, 1}, {4097, 1}, {70000, 1}, {300000, 1},
                          {60, 2}, {100, 2}, {65536, 2}, {65537, 2}, {300000, 2}};
    for (const Case& c : cases) {
        // Short inputs are runs of one byte so that they shrink despite the 16-byte header; the
        // encoder refuses input that doesn't.
        const bytes in = c.size <= 100 ? bytes(c.size, 'x') : sample_data(c.size, uint32_t(c.size));
        const bytes s = compress(in, c.version);
        ASSERT_FALSE(s.empty()) << c.size << " v" << c.version;
        EXPECT_EQ(s[5], c.version);
        bytes out(in.size(), 0xCC);
        const int32_t r = vqd::kvlz_decompress(out.data(), uint32_t(out.size()), s.data(), uint32_t(s.size()));
        // The success value depends on the version: version 1 returns the number of bytes written,
        // version 2 returns 0.
        EXPECT_EQ(r, c.version == 1 ? int32_t(in.size()) : 0) << c.size;
        EXPECT_EQ(out, in) << c.size << " v" << c.version;
    }
}

// The match is longer than its distance, so the copy has to read bytes it has just written. Going
// forward one byte at a time turns the single 'A' into 1 + 17 = 18 of them; a block copy would
// read output not yet filled in.
TEST(Kvlz, OverlappingMatchRepeatsTheLiteral) {
    // Flags 0b01: a literal, then a match of length 17 (field 14) at distance 1 (field 0).
    const bytes s = make_stream(1, 18, {0x40, 'A', 0x0E, 0x00});
    bytes out(18);
    EXPECT_EQ(vqd::kvlz_decompress(out.data(), 18, s.data(), uint32_t(s.size())), 18);
    EXPECT_EQ(out, bytes(18, 'A'));
}

// Flag bits are used from the top down, and the next flag byte is loaded as soon as the eighth bit
// is taken, before that token's own data. Hence 0x80 stands ahead of 'h', and its top bit marks
// the ninth token as a match. In 0x75 the low nibble gives length 5 + 3 = 8 and the high nibble
// distance 7 + 1 = 8.
TEST(Kvlz, SecondFlagByteSitsBeforeTheEighthTokensData) {
    // Eight literals then a match: the second flag byte comes after the data of token 7.
    const bytes s = make_stream(1, 16, {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x80, 'h', 0x75, 0x00});
    bytes out(16);
    EXPECT_EQ(vqd::kvlz_decompress(out.data(), 16, s.data(), uint32_t(s.size())), 16);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcdefghabcdefgh");

    // The encoder lays the same input out that way: 8 literals, a match of 8 at 8 and one of 16 at 16.
    const std::string text = "abcdefghabcdefghabcdefghabcdefgh";
    const bytes enc = compress(bytes(text.begin(), text.end()), 1);
    // 0xC0 has two bits set for the two matches. 0xFD decodes to length 13 + 3 = 16 and distance
    // 15 + 1 = 16, so the output adds up to 8 + 8 + 16 = 32 bytes.
    const bytes want = {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xC0, 'h', 0x75, 0x00, 0xFD, 0x00};
    ASSERT_EQ(enc.size(), 16 + want.size());
    EXPECT_EQ(bytes(enc.begin() + 16, enc.end()), want);
    const uint8_t header[8] = {'K', 'V', 'L', 'Z', 0x00, 0x01, 0x10, 0x00};
    EXPECT_EQ(std::memcmp(enc.data(), header, 8), 0);
}

TEST(Kvlz, EncoderNeverMatchesPastItsDistance) {
    // Equal bytes: three literals, then matches no longer than their distance (3 at 3, 6 at 6, 12 at 12).
    const bytes in(36, 'z');
    bytes out(64);
    const int32_t total = vqd::kvlz_compress_v1(out.data(), 64, in.data(), 36);
    // 0x1E is 00011110: three literals, four matches and one unused bit. The matches are 3 at 3, 6
    // at 6 and twice 12 at 12, so 3 + 3 + 6 + 12 + 12 = 36. The last one repeats distance 12
    // because only 12 bytes remain.
    const bytes want = {0x1E, 'z', 'z', 'z', 0x20, 0x00, 0x53, 0x00, 0xB9, 0x00, 0xB9, 0x00};
    ASSERT_EQ(total, int32_t(16 + want.size()));
    EXPECT_EQ(bytes(out.begin() + 16, out.begin() + total), want);
}

TEST(Kvlz, IncompressibleInputFails) {
    const bytes noise = random_data(5000, 7);
    // Room is not what stops version 2 here: one stored chunk would need 16 + 5 + 5000 = 5021 of
    // the 5064 bytes. It fails because the stream would be larger than the input.
    bytes out(noise.size() + 64);
    EXPECT_EQ(vqd::kvlz_compress_into(out.data(), uint32_t(out.size()), noise.data(), 5000, 1), vqd::kKvlzFail);
    EXPECT_EQ(vqd::kvlz_compress_into(out.data(), uint32_t(out.size()), noise.data(), 5000, 2), vqd::kKvlzFail);
    EXPECT_EQ(vqd::kvlz_compress(noise.data(), 5000, 1), nullptr);
    EXPECT_EQ(vqd::kvlz_compress(noise.data(), 5000, 2), nullptr);
    // Refused before encoding: a capacity of 17, an unknown version, version 2 below 27 bytes.
    const bytes text = sample_data(100, 1);
    EXPECT_EQ(vqd::kvlz_compress_into(out.data(), 17, text.data(), 100, 1), vqd::kKvlzFail);
    EXPECT_EQ(vqd::kvlz_compress_into(out.data(), 200, text.data(), 100, 3), vqd::kKvlzFail);
    EXPECT_EQ(vqd::kvlz_compress_into(out.data(), 200, text.data(), 26, 2), vqd::kKvlzFail);
}

TEST(Kvlz, EncoderStaysInsideASmallCapacity) {
    const bytes in = sample_data(10000, 3);
    for (uint32_t version : {1u, 2u}) {
        const bytes full = compress(in, version);
        ASSERT_FALSE(full.empty());
        // One byte short of the stream fails without writing past the capacity.
        bytes out(full.size() + 16, 0xEE);
        const uint32_t cap = uint32_t(full.size() - 1);
        EXPECT_EQ(vqd::kvlz_compress_into(out.data(), cap, in.data(), uint32_t(in.size()), version), vqd::kKvlzFail);
        // Starts at cap, so the stream's own last byte is covered as well as the 16 guard bytes.
        // This has to run before the next call, which may legitimately write that byte.
        for (size_t i = cap; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << version;
        // The exact size must succeed, which rules out a bounds check that demands spare room.
        EXPECT_EQ(vqd::kvlz_compress_into(out.data(), cap + 1, in.data(), uint32_t(in.size()), version),
                  int32_t(full.size()));
    }
}

TEST(Kvlz, BigEndianHeaderDecodesLikeLittleEndian) {
    const bytes in = sample_data(3000, 9);
    bytes s = compress(in, 1);
    uint32_t unpacked, total;
    std::memcpy(&unpacked, &s[8], 4);
    std::memcpy(&total, &s[12], 4);
    // Byte 4 set to 1 marks the header as big-endian, so the header size and both length fields
    // are swapped to match. The payload stays as it is, since byte order concerns the header
    // alone.
    s[4] = 1;
    s[6] = 0;
    s[7] = 16;
    for (int i = 0; i < 4; ++i) {
        // The highest byte goes first: 3000 is 0x0BB8 and becomes 00 00 0B B8.
        s[8 + i] = uint8_t(unpacked >> (24 - 8 * i));
        s[12 + i] = uint8_t(total >> (24 - 8 * i));
    }
    EXPECT_TRUE(vqd::kvlz_header_check(s.data(), uint32_t(s.size())));
    bytes out(in.size());
    EXPECT_EQ(vqd::kvlz_decompress(out.data(), uint32_t(out.size()), s.data(), uint32_t(s.size())), int32_t(in.size()));
    EXPECT_EQ(out, in);
}

TEST(Kvlz, HeaderRefusalsWriteNothing) {
    const bytes in = sample_data(2000, 4);
    const bytes good = compress(in, 2);
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        uint32_t capacity;
    };
    // Each row overwrites one header byte and sets the output capacity. The first row writes back
    // the 'K' already there, so only its capacity of 1999 is wrong.
    const Case cases[] = {
        {"capacity one short", 0, 'K', 1999},
        {"wrong magic", 0, 'k', 2000},
        {"header size 15", 6, 15, 2000},
        {"version 3", 5, 3, 2000},
        {"version 0", 5, 0, 2000},
    };
    for (const Case& c : cases) {
        bytes s = good;
        s[c.offset] = c.value;
        bytes out(2000, 0x5A);
        EXPECT_EQ(vqd::kvlz_decompress(out.data(), c.capacity, s.data(), uint32_t(s.size())), vqd::kKvlzFail) << c.what;
        EXPECT_EQ(out, bytes(2000, 0x5A)) << c.what;
    }
    // 15 bytes is one less than the header, so no field may be relied on.
    EXPECT_EQ(vqd::kvlz_decompress(nullptr, 0, good.data(), 15), vqd::kKvlzFail);
    EXPECT_FALSE(vqd::kvlz_header_check(good.data(), 15));
}

TEST(Kvlz, CorruptStreamsFailInsideTheirBuffers) {
    struct Case {
        const char* what;
        uint8_t version;
        uint32_t unpacked;
        bytes payload;
    };
    // A version 2 chunk starts with three big-endian bytes, whose top bit means stored and whose
    // other bits give the size including this 5-byte header, then the raw length minus one in two
    // bytes. So 00 09 00 03 after 0x80 means 4 stored bytes giving 4 raw bytes, and size 8 leaves
    // only 3. In the version 1 rows, 0x80 opens with a match while nothing has been written, and
    // 'A' plus a match of 17 overruns 5. The last row's match of 3 would fit exactly, so only its
    // distance is wrong.
    const Case cases[] = {
        {"match before the output", 1, 10, {0x80, 0x00, 0x00}},
        {"match past the unpacked size", 1, 5, {0x40, 'A', 0x0E, 0x00}},
        {"payload cut short", 1, 10, {0x00, 'a', 'b'}},
        {"no payload", 1, 1, {}},
        {"chunk size below its header", 2, 10, {0x00, 0x00, 0x03, 0x00, 0x09}},
        {"chunk size of zero", 2, 10, {0x00, 0x00, 0x00, 0x00, 0x09}},
        {"raw lengths beyond the unpacked size", 2, 3, {0x80, 0x00, 0x09, 0x00, 0x03, 1, 2, 3, 4}},
        {"stored size differs from raw length", 2, 4, {0x80, 0x00, 0x08, 0x00, 0x03, 1, 2, 3}},
        {"chunk runs past the stream", 2, 4, {0x80, 0x00, 0x0A, 0x00, 0x03, 1, 2, 3, 4}},
        {"garbage zlib data", 2, 4, {0x00, 0x00, 0x09, 0x00, 0x03, 0x78, 0xDA, 0xFF, 0xFF}},
        {"chunk header cut", 2, 4, {0x80, 0x00}},
        {"match before the output that would fill it", 1, 3, {0x80, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        const bytes s = make_stream(c.version, c.unpacked, c.payload);
        bytes out(c.unpacked + 8, 0x11);
        EXPECT_EQ(vqd::kvlz_decompress(out.data(), c.unpacked, s.data(), uint32_t(s.size())), vqd::kKvlzFail) << c.what;
        // Bytes inside the unpacked size may hold partial output after a failure; the 8 bytes
        // behind it must keep their marker.
        for (size_t i = c.unpacked; i < out.size(); ++i) ASSERT_EQ(out[i], 0x11) << c.what;
        EXPECT_TRUE(stream_decode(s, {}, c.unpacked).empty()) << c.what;
    }
}

TEST(Kvlz, ChunksWithAFullZlibWindowDecode) {
    // A chunk made by zlib's defaults (15-bit window) fits the decoder's arena.
    const bytes in = sample_data(60000, 5);
    bytes z(compressBound(uLong(in.size())));
    uLongf zlen = uLongf(z.size());
    ASSERT_EQ(compress2(z.data(), &zlen, in.data(), uLong(in.size()), 9), Z_OK);
    // The chunk size counts its own 5-byte header, and the top bit stays clear to mark deflated
    // data. The raw length is stored minus one: 60000 becomes 59999, or EA 5F.
    const uint32_t size = uint32_t(zlen + 5);
    bytes payload = {uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), uint8_t((in.size() - 1) >> 8),
                     uint8_t(in.size() - 1)};
    payload.insert(payload.end(), z.begin(), z.begin() + long(zlen));
    const bytes s = make_stream(2, uint32_t(in.size()), payload);
    bytes out(in.size());
    EXPECT_EQ(vqd::kvlz_decompress(out.data(), uint32_t(out.size()), s.data(), uint32_t(s.size())), 0);
    EXPECT_EQ(out, in);
}

TEST(Kvlz, StreamingVersion1ResumesAnywhere) {
    const bytes in = sample_data(20000, 11);
    const bytes s = compress(in, 1);
    ASSERT_FALSE(s.empty());
    // Step 1 puts a cut between the two bytes of a match and between a flag byte and its data, so
    // the decoder has to resume from each of these points. Step 65536 leaves one cut, at 17, with
    // the rest in one piece.
    for (size_t step : {1u, 2u, 3u, 7u, 1000u, 65536u}) {
        EXPECT_EQ(stream_decode(s, every(step, 17, s.size()), uint32_t(in.size())), in) << step;
    }
}

// Offsets of the chunk headers in a version-2 stream.
std::vector<size_t> chunk_offsets(const bytes& s) {
    // Walks from header to header, since each size includes the header itself; the mask removes
    // the stored bit. Only for well-formed streams: a size of 0 would keep p in place forever.
    std::vector<size_t> at;
    for (size_t p = 16; p + 5 <= s.size();) {
        at.push_back(p);
        p += size_t(s[p] & 0x7F) << 16 | size_t(s[p + 1]) << 8 | s[p + 2];
    }
    return at;
}

TEST(Kvlz, StreamingVersion2SurvivesChunkHeadersCutAtPieceEdges) {
    // A stored chunk of noise, then compressible chunks: the stream as a whole still shrinks.
    bytes in = random_data(65536, 2);
    const bytes text = sample_data(400000, 3);
    in.insert(in.end(), text.begin(), text.end());
    const bytes s = compress(in, 2);
    ASSERT_FALSE(s.empty());
    const std::vector<size_t> chunks = chunk_offsets(s);
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_NE(s[chunks[0]] & 0x80, 0);  // stored
    EXPECT_EQ(s[chunks[1]] & 0x80, 0);  // deflated
    // The first piece ends inside the second chunk's header at every offset; 64 KB pieces follow.
    for (size_t cut = 0; cut <= 5; ++cut) {
        std::vector<size_t> cuts = {chunks[1] + cut};
        for (size_t c = cuts[0] + 65536; c < s.size(); c += 65536) cuts.push_back(c);
        EXPECT_EQ(stream_decode(s, cuts, uint32_t(in.size())), in) << cut;
    }
    // The plain 64 KB pieces of the archive reader, and single bytes.
    EXPECT_EQ(stream_decode(s, every(65536, 65536, s.size()), uint32_t(in.size())), in);
    EXPECT_EQ(stream_decode(s, every(1, 17, s.size()), uint32_t(in.size())), in);
}

TEST(Kvlz, StreamingRefusesACutChunkWithoutABuffer) {
    const bytes in = sample_data(100000, 8);
    const bytes s = compress(in, 2);
    vqd::kvlz_stream st;
    // Set up by hand instead of through init, so the buffer is null whatever the context holds.
    // Nothing is borrowed, hence no release at the end.
    std::memset(&st, 0, sizeof st);
    st.resume_state = 6;  // as init leaves it when the scratch area is taken and no buffer was given
    bytes out(in.size());
    const int32_t r = vqd::kvlz_stream_begin(&st, out.data(), uint32_t(out.size()), s.data(), 1000);
    EXPECT_EQ(r, vqd::kKvlzFail);
    // The failure sticks: supplying the rest of the stream afterwards does not revive it.
    EXPECT_EQ(vqd::kvlz_stream_feed(&st, s.data() + 1000, uint32_t(s.size() - 1000)), vqd::kKvlzFail);
}

TEST(Kvlz, WholeVersion1StreamInTheFirstPieceIsDecodedAtOnce) {
    const bytes in = sample_data(3000, 12);
    bytes s = compress(in, 1);
    const size_t total = s.size();
    s.resize(2048 * 2, 0xAB);  // the rest of the member's last sector follows
    vqd::kvlz_stream st;
    vqd::kvlz_stream_init(&st);
    bytes out(in.size());
    // The piece reaches 10 bytes past the stream's end. The total size in the header decides where
    // decoding stops, so the 0xAB filler is ignored.
    EXPECT_EQ(vqd::kvlz_stream_begin(&st, out.data(), uint32_t(out.size()), s.data(), uint32_t(total + 10)), 0);
    EXPECT_EQ(out, in);
    EXPECT_EQ(st.produced, in.size());
    // Feeding a finished stream reports done again and leaves the output alone, so a reader may go
    // on delivering the rest of a sector.
    EXPECT_EQ(vqd::kvlz_stream_feed(&st, s.data() + total + 10, uint32_t(s.size() - total - 10)), 0);
    EXPECT_EQ(out, in);
    vqd::kvlz_stream_release(&st);
}

TEST(Kvlz, StreamBorrowsAndReturnsTheScratchArea) {
    vqd::library_context* ctx = vqd::g_library_context;
    // The context is global, so the old pointer is put back at the end. The checks in between are
    // EXPECT, which carry on after a failure, so that line is always reached.
    void* saved = ctx->decompress_scratch;
    alignas(16) static uint8_t scratch[vqd::kKvlzScratchSize];
    ctx->decompress_scratch = scratch;

    vqd::kvlz_stream a, b;
    vqd::kvlz_stream_init(&a);
    EXPECT_EQ(a.chunk_buffer, scratch);
    EXPECT_EQ(a.resume_state, 6);
    // A null pointer in the context is what tells the next init that the area is taken.
    EXPECT_EQ(ctx->decompress_scratch, nullptr);
    vqd::kvlz_stream_init(&b);  // taken: the caller brings its own buffer
    EXPECT_EQ(b.chunk_buffer, nullptr);
    EXPECT_EQ(b.scratch_borrowed, 0);
    // Releasing a stream that borrowed nothing must leave the context as it is; the area still
    // belongs to the other stream.
    vqd::kvlz_stream_release(&b);
    EXPECT_EQ(ctx->decompress_scratch, nullptr);
    vqd::kvlz_stream_release(&a);
    EXPECT_EQ(ctx->decompress_scratch, scratch);

    ctx->decompress_scratch = saved;
}

TEST(Kvlz, BeginRefusesShortPiecesAndBadHeaders) {
    const bytes in = sample_data(1000, 13);
    bytes s = compress(in, 1);
    bytes out(in.size());
    vqd::kvlz_stream st;
    vqd::kvlz_stream_init(&st);
    // 16 bytes hold the header and no payload; begin needs at least one byte more.
    EXPECT_EQ(vqd::kvlz_stream_begin(&st, out.data(), uint32_t(out.size()), s.data(), 16), vqd::kKvlzFail);
    EXPECT_EQ(vqd::kvlz_stream_begin(&st, out.data(), uint32_t(out.size() - 1), s.data(), uint32_t(s.size())),
              vqd::kKvlzFail);
    s[0] = 'X';
    EXPECT_EQ(vqd::kvlz_stream_begin(&st, out.data(), uint32_t(out.size()), s.data(), uint32_t(s.size())),
              vqd::kKvlzFail);
    vqd::kvlz_stream_release(&st);
}

TEST(Kvlz, BufferFormsRoundTrip) {
    const bytes in = sample_data(50000, 14);
    for (uint32_t version : {1u, 2u}) {
        // The buffer forms allocate their result, which the caller releases, and report failure as
        // nullptr.
        vqd::csl_buffer* packed = vqd::kvlz_compress(in.data(), uint32_t(in.size()), version);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(packed->flags, vqd::kKvlzBufferFlags);
        EXPECT_TRUE(vqd::kvlz_header_check(packed->data, packed->size));
        vqd::csl_buffer* plain = vqd::kvlz_decompress_buffer(packed->data, packed->size);
        ASSERT_NE(plain, nullptr);
        ASSERT_EQ(plain->size, in.size());
        EXPECT_EQ(std::memcmp(plain->data, in.data(), in.size()), 0);
        // A stream cut short gives no buffer.
        EXPECT_EQ(vqd::kvlz_decompress_buffer(packed->data, packed->size - 1), nullptr);
        vqd::csl_buffer_release(plain);
        vqd::csl_buffer_release(packed);
    }
    EXPECT_EQ(vqd::kvlz_compress(in.data(), 17, 1), nullptr);
}

TEST(Kvlz, ConcurrentStreamsShareTheScratchArea) {
    vqd::library_context* ctx = vqd::g_library_context;
    void* saved = ctx->decompress_scratch;
    static std::vector<uint8_t> scratch(vqd::kKvlzScratchSize);
    ctx->decompress_scratch = scratch.data();

    bytes in = random_data(70000, 21);  // a stored first chunk that every piece split cuts
    const bytes text = sample_data(200000, 22);
    in.insert(in.end(), text.begin(), text.end());
    const bytes s = compress(in, 2);
    ASSERT_FALSE(s.empty());
    // Each thread increments only its own element, and the elements are read after the joins, so
    // no lock is needed. A vector<bool> would not do, as its elements can share a byte.
    std::vector<int> good(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads run;
        // the references stay valid since the joins come before the end of the test.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // The piece size differs per thread, from 4096 to 5632 bytes. Whichever stream
                // holds the scratch area gathers there, and the others fall back on the buffer in
                // stream_decode.
                if (stream_decode(s, every(4096 + 512 * size_t(t), 4096, s.size()), uint32_t(in.size())) == in) {
                    ++good[size_t(t)];
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(good[size_t(t)], 25) << t;
    EXPECT_EQ(ctx->decompress_scratch, scratch.data());  // given back by whoever held it last
    ctx->decompress_scratch = saved;
}

// A version-2 chunk whose data is longer than any chunk may hold, cut by the end of a piece: its bytes are
// never gathered past the end of the chunk buffer, whether the cut falls in its data or in its header.
TEST(Kvlz, StreamingNeverGathersACutChunkPastItsBuffer) {
    constexpr uint32_t kData = 100000;
    // The size 100005 is 0x186A5, giving 81 86 A5 with the stored bit. FF FF declares 65536 raw
    // bytes, which agrees with the unpacked size, so only the chunk size is out of range.
    bytes payload = {uint8_t(0x80 | ((kData + 5) >> 16)), uint8_t((kData + 5) >> 8), uint8_t(kData + 5), 0xFF, 0xFF};
    payload.resize(payload.size() + kData, 0x42);
    const bytes s = make_stream(2, 65536, payload);
    // The first cut leaves 80000 bytes of chunk data in the piece; the second comes after two
    // header bytes, before the size can be read in full.
    for (size_t first_piece : {size_t(16 + 5 + 80000), size_t(16 + 2)}) {
        // The guard region is as long as the chunk's data, and its 0x77 differs from the 0x42
        // payload, so an overrun would show.
        bytes guarded(vqd::kKvlzChunkBufferSize + kData, 0x77);
        vqd::kvlz_stream st;
        std::memset(&st, 0, sizeof st);
        st.resume_state = 6;
        st.chunk_buffer = guarded.data();
        bytes out(65536);
        int32_t r = vqd::kvlz_stream_begin(&st, out.data(), uint32_t(out.size()), s.data(), uint32_t(first_piece));
        // Begin may refuse at once or ask for more; only in the second case is there a stream left
        // to feed.
        if (r > 0) r = vqd::kvlz_stream_feed(&st, s.data() + first_piece, uint32_t(s.size() - first_piece));
        EXPECT_EQ(r, vqd::kKvlzFail) << first_piece;
        for (size_t i = vqd::kKvlzChunkBufferSize; i < guarded.size(); ++i)
            ASSERT_EQ(guarded[i], 0x77) << first_piece << " at " << i;
    }
}

// The incremental decoder refuses an output one byte short of the unpacked size before it decodes
// anything, also when the first piece does not hold the whole stream.
TEST(Kvlz, BeginRefusesAShortOutputWhateverThePiece) {
    const bytes in = sample_data(100000, 15);
    for (uint32_t version : {1u, 2u}) {
        const bytes s = compress(in, version);
        ASSERT_FALSE(s.empty());
        vqd::kvlz_stream st;
        vqd::kvlz_stream_init(&st);
        std::vector<uint8_t> own(vqd::kKvlzChunkBufferSize);
        if (st.chunk_buffer == nullptr) st.chunk_buffer = own.data();
        bytes out(in.size(), 0x3C);
        // Half of the stream is passed, so the refusal has to come from the sizes in the header
        // and not from reaching the end of the output.
        EXPECT_EQ(vqd::kvlz_stream_begin(&st, out.data(), uint32_t(in.size() - 1), s.data(), uint32_t(s.size() / 2)),
                  vqd::kKvlzFail) << version;
        EXPECT_EQ(out, bytes(in.size(), 0x3C)) << version;
        vqd::kvlz_stream_release(&st);
    }
}

// A stream that ends with a match, one byte too long for the capacity: the encoder fails without writing
// the match's second byte past the capacity.
TEST(Kvlz, EncoderFailsWhenTheLastMatchWouldPassTheCapacity) {
    std::string text;
    while (text.size() < 100) text += "abcd";
    const bytes in(text.begin(), text.end());
    const bytes full = compress(in, 1);
    ASSERT_FALSE(full.empty());
    bytes out(full.size() + 8, 0xEE);
    // One byte less leaves room for the first byte of the final two-byte match but not the second,
    // so a check for a single free byte would not be enough.
    const uint32_t cap = uint32_t(full.size() - 1);
    EXPECT_EQ(vqd::kvlz_compress_into(out.data(), cap, in.data(), uint32_t(in.size()), 1), vqd::kKvlzFail);
    for (size_t i = cap; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
}

}  // namespace
