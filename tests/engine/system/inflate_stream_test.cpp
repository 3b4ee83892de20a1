/*
 * Checks inflate_zlib_exact against zlib on streams that are well formed, cut, altered by one bit
 * or random. Shape makes plain data from a seed, Deflate compresses it with zlib, and the result
 * goes to the decoder under test and, through the helpers of zlib_oracle.h, to zlib. Decoding must
 * succeed only when the stream yields exactly the requested number of bytes. Where overruns are
 * checked, the output has one extra byte, set to 0xCD, that must survive.
 */
#include "engine/system/inflate_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/zlib_oracle.h"

namespace {

using ByteVec = std::vector<uint8_t>;

ByteVec Deflate(const ByteVec& plain, int level, int windowBits, int memLevel, int strategy) {
    z_stream zs;
    // Null allocator fields make zlib use its own allocator; deflateInit2 reads them, so they must
    // be set first.
    std::memset(&zs, 0, sizeof zs);
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, windowBits, memLevel, strategy), Z_OK);
    // The bound depends on the parameters just set, so it is taken after the init. With that much
    // room a single Z_FINISH call can end the stream, as the check for Z_STREAM_END requires.
    ByteVec out(deflateBound(&zs, uLong(plain.size())) + 16);
    zs.next_in = const_cast<Bytef*>(plain.data());
    zs.avail_in = uInt(plain.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Data of several shapes: noise, words, runs of one byte, short periods (distances below 8) and long
// repeats far back.
ByteVec Shape(int kind, size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    ByteVec out;
    out.reserve(size);
    static const char* const words[] = {"stream ", "window ", "block ", "length ", "code ", "match "};
    while (out.size() < size) {
        switch (kind) {
        case 0:
            out.push_back(uint8_t(rng()));
            break;
        case 1: {
            const char* w = words[rng() % 6];
            out.insert(out.end(), w, w + std::strlen(w));
            if (rng() % 7 == 0) out.push_back(uint8_t(rng()));
            break;
        }
        case 2:
            // Runs of 1 to 300 bytes. A deflate match covers at most 258, so the longest runs need
            // more than one.
            out.insert(out.end(), 1 + rng() % 300, uint8_t(rng() % 3));
            break;
        case 3: {
            // Periods of 2 to 7 bytes lead to matches longer than their distance, where a copy has
            // to read bytes it has itself just written.
            const size_t period = 2 + rng() % 6;
            uint8_t pattern[8];
            for (size_t i = 0; i < period; ++i) pattern[i] = uint8_t(rng());
            for (size_t n = 0, reps = 10 + rng() % 90; n < reps * period; ++n) out.push_back(pattern[n % period]);
            break;
        }
        default: {
            if (out.size() > 20000 && rng() % 2 == 0) {
                // Starts 19001 to 20000 bytes back, within a 32 KB window but out of reach of a
                // 12-bit one. At most 449 bytes are copied, so the source stays inside data
                // already written.
                const size_t from = out.size() - 20000 + rng() % 1000;
                const size_t len = 50 + rng() % 400;
                for (size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
            } else {
                for (int i = 0; i < 64; ++i) out.push_back(uint8_t('a' + rng() % 26));
            }
        }
        }
    }
    out.resize(size);
    return out;
}

// Requires the decoder and zlib to agree on whether the stream yields exactly raw bytes, and on
// the bytes if it does. After a refusal the contents are not compared, since decoding may have
// stopped partway, but the byte past the end is still checked.
void ExpectSameAnswer(const ByteVec& stream, uint32_t raw, const std::string& what) {
    ByteVec mine(raw + 1, 0xCD), theirs(raw + 1, 0xCD);
    const bool a = vqd::inflate_zlib_exact(mine.data(), raw, stream.data(), uint32_t(stream.size()));
    const bool b = ZlibInflatesExactly(theirs.data(), raw, stream.data(), uint32_t(stream.size()));
    ASSERT_EQ(a, b) << what;
    if (a) {
        ASSERT_EQ(mine, theirs) << what;
    }
    EXPECT_EQ(mine[raw], 0xCD) << what << ": wrote past the output";
}

TEST(InflateStream, DecodesWhatZlibWritesInEveryModeAndWindow) {
    struct Mode {
        int level, windowBits, memLevel, strategy;
    };
    const Mode modes[] = {
        {0, 15, 8, Z_DEFAULT_STRATEGY}, {1, 15, 8, Z_DEFAULT_STRATEGY}, {6, 15, 8, Z_DEFAULT_STRATEGY},
        {9, 15, 9, Z_DEFAULT_STRATEGY}, {9, 12, 5, Z_DEFAULT_STRATEGY}, {9, 9, 1, Z_DEFAULT_STRATEGY},
        {6, 15, 8, Z_FILTERED},         {6, 15, 8, Z_HUFFMAN_ONLY},     {6, 15, 8, Z_RLE},
        {6, 15, 8, Z_FIXED},            {9, 10, 2, Z_FIXED},
    };
    // 65536 is one byte more than a stored block can hold, and 200000 is several times the largest
    // window.
    const size_t sizes[] = {0, 1, 7, 300, 65536, 200000};
    for (const Mode& m : modes) {
        for (int kind = 0; kind < 5; ++kind) {
            for (size_t size : sizes) {
                const ByteVec plain = Shape(kind, size, uint32_t(kind * 1000 + size));
                const ByteVec stream = Deflate(plain, m.level, m.windowBits, m.memLevel, m.strategy);
                const std::string what = "level " + std::to_string(m.level) + " window " + std::to_string(m.windowBits) +
                                         " strategy " + std::to_string(m.strategy) + " shape " + std::to_string(kind) +
                                         " size " + std::to_string(size);
                ByteVec out(size + 1, 0xCD);
                ASSERT_TRUE(vqd::inflate_zlib_exact(out.data(), uint32_t(size), stream.data(), uint32_t(stream.size())))
                    << what;
                out.resize(size);
                ASSERT_EQ(out, plain) << what;
                // One byte more or less than the stream holds is refused, as zlib refuses it.
                if (size > 0) ExpectSameAnswer(stream, uint32_t(size - 1), what + " (one short)");
                ExpectSameAnswer(stream, uint32_t(size + 1), what + " (one over)");
            }
        }
    }
}

// Every cut of a stream gets zlib's verdict. A single-bit flip gets zlib's verdict too, except where zlib
// refuses only for its stricter reading of the codes: such a stream may be accepted, and then only with
// the original bytes (its size and Adler-32 still match).
TEST(InflateStream, DamagedStreamsAreRefusedOrYieldTheirData) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE};
    int lenient = 0;
    for (int strategy : strategies) {
        // At 1000 bytes shape 4 never gets to its far repeats, which need more than 20000, and
        // yields random lowercase letters alone.
        for (int kind : {1, 3, 4}) {
            const ByteVec plain = Shape(kind, 1000, uint32_t(strategy * 7 + kind));
            const ByteVec stream = Deflate(plain, 9, 12, 5, strategy);
            for (size_t cut = 0; cut < stream.size(); ++cut) {
                const ByteVec part(stream.begin(), stream.begin() + cut);
                ExpectSameAnswer(part, uint32_t(plain.size()), "cut at " + std::to_string(cut));
            }
            for (size_t bit = 0; bit < stream.size() * 8; ++bit) {
                ByteVec flipped = stream;
                // Bit 13, for example, is byte 1 with mask 0x20: the preset dictionary flag of the
                // header.
                flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
                const std::string what = "flip of bit " + std::to_string(bit);
                ByteVec mine(plain.size() + 1, 0xCD), theirs(plain.size());
                const bool a = vqd::inflate_zlib_exact(mine.data(), uint32_t(plain.size()), flipped.data(), uint32_t(flipped.size()));
                const char* refusal = ZlibRefusal(theirs.data(), uint32_t(plain.size()), flipped.data(), uint32_t(flipped.size()));
                EXPECT_EQ(mine[plain.size()], 0xCD) << what << ": wrote past the output";
                mine.resize(plain.size());
                if (refusal == nullptr) {
                    ASSERT_TRUE(a) << what;
                    ASSERT_EQ(mine, theirs) << what;
                } else if (a) {
                    ASSERT_TRUE(ZlibRefusalIsCodeStrictness(refusal)) << what << ": zlib says " << refusal;
                    ASSERT_EQ(mine, plain) << what;
                    ++lenient;
                }
            }
        }
    }
    // Each lenient case passed on its own, so this cap on their sum over all strategies and shapes
    // is what catches a decoder that has become much looser.
    EXPECT_LT(lenient, 20);  // a handful of thousands of flips
}

// Random bytes behind a valid header reach every table-building and code error.
TEST(InflateStream, RandomBlocksGetZlibsVerdict) {
    std::mt19937 rng(77);
    for (int round = 0; round < 200000; ++round) {
        ByteVec stream(2 + rng() % 64);
        stream[0] = 0x78;
        stream[1] = 0x01;  // (0x78 << 8 | 0x01) % 31 == 0
        // The low three bits of the first random byte are the final-block flag and the block type,
        // so stored, fixed, dynamic and reserved types each come up in about a quarter of the
        // streams that have a body.
        for (size_t i = 2; i < stream.size(); ++i) stream[i] = uint8_t(rng());
        ExpectSameAnswer(stream, uint32_t(rng() % 512), "round " + std::to_string(round));
    }
}

TEST(InflateStream, HeaderRulesAndTrailingBytes) {
    const ByteVec plain = Shape(1, 500, 3);
    ByteVec stream = Deflate(plain, 6, 15, 8, Z_DEFAULT_STRATEGY);
    ByteVec out(plain.size());
    struct Case {
        const char* what;
        uint8_t cmf, flg;
    };
    // A preset dictionary, a method other than deflate, a window above 32 KB and a bad header check.
    const Case refused[] = {{"dictionary", 0x78, 0x20}, {"method 7", 0x77, 0x09}, {"window 64K", 0x88, 0x1C},
                            {"header check", 0x78, 0x02}};
    // The first three headers are multiples of 31 (0x7820 is 31 * 992, 0x7709 is 31 * 983, 0x881C
    // is 31 * 1124), so the header check passes and only the named rule can refuse them. 0x7802
    // leaves a remainder of 1.
    for (const Case& c : refused) {
        ByteVec bad = stream;
        bad[0] = c.cmf;
        bad[1] = c.flg;
        EXPECT_FALSE(vqd::inflate_zlib_exact(out.data(), uint32_t(out.size()), bad.data(), uint32_t(bad.size()))) << c.what;
        EXPECT_FALSE(ZlibInflatesExactly(out.data(), uint32_t(out.size()), bad.data(), uint32_t(bad.size()))) << c.what;
    }
    // Bytes after the check are not read.
    stream.insert(stream.end(), {1, 2, 3});
    EXPECT_TRUE(vqd::inflate_zlib_exact(out.data(), uint32_t(out.size()), stream.data(), uint32_t(stream.size())));
    EXPECT_EQ(out, plain);
    // A wrong check is refused.
    stream[stream.size() - 4] ^= 1;
    // With three extra bytes at the end, the altered byte at size - 4 is the last and lowest of
    // the big-endian Adler-32. The compressed data is untouched, so only the comparison of the
    // check can refuse the stream.
    EXPECT_FALSE(vqd::inflate_zlib_exact(out.data(), uint32_t(out.size()), stream.data(), uint32_t(stream.size())));
}

}  // namespace
