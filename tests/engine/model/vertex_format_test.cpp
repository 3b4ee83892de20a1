/*
 * Checks the life of a vertex format: a name is parsed into one 64-bit word per stream, and the
 * word then yields the name again, the vertex stride and the element words, and steers conversion
 * and byte swapping of vertex data. Valid words come largely from parse_one, while malformed ones
 * are put together bit by bit. The stride, element, conversion and swap functions answer a
 * malformed word with zero or false. The tests share no state beyond the constant name table.
 */
#include "engine/model/vertex_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/gs/gpu_buffer.h"

namespace {
namespace vertex_format_test_detail {

using namespace vqd;

// Returns all ones when the name is refused, because 0 is itself a valid word (GSP0VTX0 parses to
// it) and could not signal failure. For a name of several streams the result is the first stream's
// word.
uint64_t parse_one(const char* name, uint32_t* streams = nullptr) {
    uint64_t words[kVfMaxStreams];
    uint32_t flags = 0;
    const uint32_t n = vertex_format_parse(words, &flags, name);
    if (streams != nullptr) *streams = n;
    return n == 0 ? ~0ull : words[0];
}

std::string name_of(uint64_t word) {
    char text[kVfNameChars];
    return vertex_format_name(text, word);
}

struct NameCase {
    const char* name;
    uint32_t stride;
};
// Strides are sums of the parts a name lists. GSW4nINTBDVTX2 is 12 position + 4 weights + 4
// indices + 3 x 12 normal, tangent and binormal + 4 colour + 2 x 8 texture sets = 76. In
// GSVTX3_02041 the 3 counts occupied slots: slots 1, 3 and 4 hold 2, 4 and 1 floats, and the zeros
// leave slots 0 and 2 empty.
constexpr NameCase kNames[] = {
    {"GSP0VTX0", 0},         {"GSNVTX", 32},          {"GSW4nINTBDVTX2", 76}, {"GSNVTX2_2h4n", 32},
    {"GSP2hVTX0", 4},        {"GSP4hNhDhVTX", 32},    {"GS2NsTuBVTX3", 12 + 4 + 4 + 12 + 24},
    {"GSW2hIDfSVTX0", 12 + 4 + 4 + 16 + 4}, {"GSP1W3VTX_1", 4 + 12 + 4}, {"GSVTX3_02041", 12 + 8 + 16 + 4},
};

TEST(VertexFormat, CanonicalNamesParseAndComeBack) {
    for (const NameCase& c : kNames) {
        uint32_t streams = 0;
        const uint64_t word = parse_one(c.name, &streams);
        ASSERT_EQ(streams, 1u) << c.name;
        EXPECT_EQ(vertex_format_stride(word), c.stride) << c.name;
        // Holds only for names in the spelling the name writer produces. GSPVTX0 could not join
        // the table, since its word is the same as that of the name without the P.
        EXPECT_EQ(name_of(word), c.name) << c.name;
        // The graphics layer's own stride agrees with the format's.
        EXPECT_EQ(gs_vertex_format_stride(word), c.stride) << c.name;
    }
}

TEST(VertexFormat, ParsedWords) {
    EXPECT_EQ(parse_one("GSP0VTX0"), 0u);
    // VTX without a digit means one texture set, so the set count is 1, not 0.
    EXPECT_EQ(parse_one("GSNVTX"), 3u | kVfNormal | 1ull << kVfSetCountShift);
    // Slot 0 two half floats, slot 1 four normalised bytes.
    EXPECT_EQ(parse_one("GSNVTX2_2h4n"), 3u | kVfNormal | kVfSlotDescriptors | 2ull << kVfSetCountShift | 4ull << 32 | 14ull << 36);
    // "P" with no digit and no "P" at all both mean three floats; "W" is one float.
    EXPECT_EQ(parse_one("GSPVTX0"), 3u);
    EXPECT_EQ(parse_one("GSWVTX0"), 3u | 1u << kVfWeightShift);
    EXPECT_EQ(parse_one("GS3VTX0"), 3u | 3ull << kVfStreamShift);
}

TEST(VertexFormat, InvalidNamesAndWords) {
    std::string seventeen;
    // Four slot bits in an element word can number sixteen streams; this name has one more, and
    // the parser refuses it whole instead of keeping the first sixteen.
    for (int i = 0; i < 17; ++i) seventeen += "GSNVTX";
    const std::string bad[] = {"", "GS", "GSNVT", "XXNVTX", "GSP3hVTX", "GSNVTX2_2x", "GSNVTX_9", "GSVTX9", "GSNVTX_",
                               seventeen};
    for (const std::string& text : bad) {
        const char* name = text.c_str();
        uint64_t words[kVfMaxStreams];
        uint32_t flags = 7;
        EXPECT_EQ(vertex_format_parse(words, &flags, name), 0u) << name;
        // The array starts uninitialised, so this holds only if a failed parse clears every entry,
        // including those of streams read before the error.
        for (uint64_t w : words) EXPECT_EQ(w, 0u) << name;
    }
    // Each word breaks one rule of the encoding. In 0xFFFFFFF0 slot 0 holds a set and the nibble
    // 0xF marks the other seven slots empty, so the count of two can't be met.
    const uint64_t invalid[] = {
        3 | 1 << 3,                       // three half floats
        5,                                // five position components
        3 | 2u << 4 | 2u << 7,            // weight encoding 2
        3 | 1u << 4 | 1u << 7,            // one half-float weight
        3 | kVfColour0 | 2u << 22,        // colour encoding 2
        3 | 9ull << kVfSetCountShift,     // nine sets
        3 | kVfSlotDescriptors | 2ull << kVfSetCountShift | 0xFFFFFFF0ull << 32,  // one described set of two
        3 | kVfSlotDescriptors | 1ull << kVfSetCountShift | 5ull << 32,           // three half floats
    };
    for (uint64_t w : invalid) {
        EXPECT_EQ(vertex_format_stride(w), 0u) << std::hex << w;
        EXPECT_EQ(gs_vertex_format_stride(w), 0u) << std::hex << w;
        uint32_t out[kVfMaxElements];
        EXPECT_EQ(vertex_format_elements(out, w), 0u) << std::hex << w;
    }
}

TEST(VertexFormat, ElementWordsOfOneStream) {
    uint32_t out[kVfMaxElements];
    ASSERT_EQ(vertex_format_elements(out, parse_one("GSW4nINTBDVTX2")), 9u);
    // A word holds the semantic from bit 0, the type code from bit 7 and the offset from bit 24,
    // counted in units of 4 bytes. The last set starts at unit 17 and takes two, which ends the
    // vertex at 19 x 4 = 76 bytes, the stride in the name table.
    const uint32_t want[9] = {
        1 | kVfCodeFloat3 << 7 | 0u << 24,     // position
        5 | kVfCodeUnorm4 << 7 | 3u << 24,     // four normalised byte weights
        9 | kVfCodeUbyte4 << 7 | 4u << 24,     // blend indices
        13 | kVfCodeFloat3 << 7 | 5u << 24,    // normal
        17 | kVfCodeFloat3 << 7 | 8u << 24,    // tangent
        21 | kVfCodeFloat3 << 7 | 11u << 24,   // binormal
        25 | kVfCodeUnorm4 << 7 | 14u << 24,   // byte colour 0
        33 | kVfCodeFloat2 << 7 | 15u << 24,   // texture set 0
        34 | kVfCodeFloat2 << 7 | 17u << 24,   // texture set 1
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], want[i]) << i;
    // Stream 2's semantics, and a described set in slot 3.
    ASSERT_EQ(vertex_format_elements(out, parse_one("GS2DhSVTX_004h")), 4u);
    // Semantics move with the stream number: one position, two colours and eight texture sets per
    // stream. For stream 2 that gives 1 + 2 = 3 here, 25 + 4 for the first colour and 33 + 16 for
    // the first set; the set described by 4h has index 2 counted from 0. The slot bits stay 0, as
    // a single word is declared alone.
    EXPECT_EQ(out[0], 3u | kVfCodeFloat3 << 7);
    EXPECT_EQ(out[1], (25u + 4) | kVfCodeHalf4 << 7 | 3u << 24);
    EXPECT_EQ(out[2], (26u + 4) | kVfCodeUnorm4 << 7 | 5u << 24);
    EXPECT_EQ(out[3], (33u + 16 + 2) | kVfCodeHalf4 << 7 | 6u << 24);
}

TEST(VertexFormat, StreamsOfANameGetSlotsAndFlags) {
    uint64_t words[kVfMaxStreams];
    uint32_t flags = 0;
    // Stream 1 follows "_", stream 2 "__", stream 3 directly.
    ASSERT_EQ(vertex_format_parse(words, &flags, "GSNVTX_GS1P0DVTX0__GS2P0SVTX0GS3P0VTX1"), 4u);
    // Bit i belongs to stream i. One underscore or none before a stream sets its bit, two leave it
    // clear, so streams 1 and 3 are marked. The same bit returns as bit 23 of the stream's
    // elements.
    EXPECT_EQ(flags, 0b1010u);
    EXPECT_EQ(words[1], kVfColour0 | 3u << 22 | 1ull << kVfStreamShift);
    uint32_t out[kVfMaxElements];
    ASSERT_EQ(vertex_format_elements_from_name(out, "GSNVTX_GS1P0DVTX0__GS2P0SVTX0GS3P0VTX1"), 6u);
    EXPECT_EQ(vertex_element_slot(out[3]), 1u);
    EXPECT_EQ((out[3] >> 23) & 1, 1u);
    EXPECT_EQ(vertex_element_slot(out[4]), 2u);
    EXPECT_EQ((out[4] >> 23) & 1, 0u);
    EXPECT_EQ(vertex_element_slot(out[5]), 3u);
    EXPECT_EQ((out[5] >> 23) & 1, 1u);
    // The list form: a zero word ends it.
    const uint64_t list[3] = {parse_one("GSNVTX"), parse_one("GS1P0DVTX0"), 0};
    // The last argument is the same per-stream flag mask: 2 marks stream 1, whose colour follows
    // the three elements of stream 0.
    ASSERT_EQ(vertex_format_elements_multi(out, list, 2), 4u);
    EXPECT_EQ(out[3] >> 19 & 0x1F, 1u | 1u << 4);
}

TEST(VertexFormat, ElementsBeyondThirtyTwoAreRefused) {
    // Three full streams of 16 elements each cannot fit one declaration.
    const uint64_t full = 3 | 4u << 4 | 3u << 7 | kVfIndices | kVfNormal | kVfTangent | kVfBinormal | kVfColour0 |
                          3u << 22 | kVfColour1 | 3u << 25 | 8ull << kVfSetCountShift;
    // One or two of these streams would stay within the limit, at 16 and 32 elements; the third
    // brings the total to 48.
    const uint64_t list[4] = {full, full | 1ull << kVfStreamShift, full | 2ull << kVfStreamShift, 0};
    uint32_t out[kVfMaxElements];
    EXPECT_EQ(vertex_format_elements_multi(out, list, 0), 0u);
    // A refused list leaves no partial declaration behind, not even the streams that would have
    // fitted.
    for (uint32_t w : out) EXPECT_EQ(w, 0u);
}

// Must match GSNTBVTX0 byte for byte: twelve packed floats, 48 bytes, in the order position,
// normal, tangent, binormal.
struct float_vertex {
    float p[3], n[3], t[3], b[3];
};

TEST(VertexFormat, ConversionKeepsTangentHandedness) {
    // Right-handed and left-handed frames into four half-float tangents without binormal.
    const float_vertex in[2] = {{{1, 2, 3}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{4, 5, 6}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const uint64_t from = parse_one("GSNTBVTX0");
    const uint64_t to = parse_one("GSNThVTX0");
    ASSERT_EQ(vertex_format_stride(from), 48u);
    ASSERT_EQ(vertex_format_stride(to), 32u);
    uint8_t out[64];
    ASSERT_EQ(vertex_format_convert(out, to, in, from, 2), 2u);
    uint16_t t[4];
    std::memcpy(t, out + 24, 8);
    EXPECT_EQ(half_to_float(t[0]), 1.0f);
    // The fourth tangent component keeps the sign of the dropped binormal. Normal x tangent is (0,
    // 1, 0) x (1, 0, 0) = (0, 0, -1): the first vertex's binormal agrees and gives 1, the second's
    // is opposite and gives -1.
    EXPECT_EQ(half_to_float(t[3]), 1.0f);
    std::memcpy(t, out + 32 + 24, 8);
    EXPECT_EQ(half_to_float(t[3]), -1.0f);
    float p[3];
    std::memcpy(p, out + 32, 12);
    EXPECT_EQ(p[2], 6.0f);
}

TEST(VertexFormat, ConversionEncodingsAndDefaults) {
    // Source: position only. Destination: byte normal, biased tangent, byte colour, two sets.
    const float in[3] = {1, 2, 3};
    const uint64_t to = parse_one("GSNuTsDVTX2");
    ASSERT_EQ(vertex_format_stride(to), 12u + 4 + 4 + 4 + 16);
    // Filled with 0xEE so that the zeros expected in the texture sets must have been written by
    // the conversion.
    std::vector<uint8_t> out(vertex_format_stride(to), 0xEE);
    ASSERT_EQ(vertex_format_convert(out.data(), to, in, 3, 1), 1u);
    // The missing normal defaults to (0, 1, 0), and this byte encoding stores plain integers, so 1
    // stays 1 and is not scaled to 255.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 12, out.begin() + 16), (std::vector<uint8_t>{0, 1, 0, 0}));
    // Tangent (1, 0, 0, 1) biased: x x 127 + 127.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.begin() + 20), (std::vector<uint8_t>{254, 127, 127, 254}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 20, out.begin() + 24), (std::vector<uint8_t>{255, 255, 255, 255}));
    for (size_t i = 24; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
    // Equal words copy.
    uint8_t same[12];
    EXPECT_EQ(vertex_format_convert(same, 3, in, 3, 1), 1u);
    EXPECT_EQ(std::memcmp(same, in, 12), 0);
    // An invalid destination writes nothing.
    uint8_t untouched[16] = {};
    EXPECT_EQ(vertex_format_convert(untouched, 3 | 1 << 3, in, 3, 1), 0u);
}

TEST(VertexFormat, TextureSetsMatchBySlot) {
    // Source sets in slots 0 and 1 (two floats each); destination has only slot 1, as four half floats.
    const float in[7] = {0, 0, 0, 0.5f, 0.25f, 2.0f, 4.0f};
    // Slot 0 is marked empty and slot 1 holds four half floats. The count of one is met there, so
    // the zero nibbles above add nothing: 12 + 8 = 20 bytes.
    const uint64_t to = 3 | kVfSlotDescriptors | 1ull << kVfSetCountShift | uint64_t(kVfEmptySlot) << 32 | 6ull << 36;
    ASSERT_EQ(vertex_format_stride(to), 20u);
    uint8_t out[20];
    ASSERT_EQ(vertex_format_convert(out, to, in, 3 | 2ull << kVfSetCountShift, 1), 1u);
    uint16_t h[4];
    std::memcpy(h, out + 12, 8);
    // Matching by order instead of slot would give 0.5 here, from source slot 0. Components the
    // source lacks are filled, the third with 0.
    EXPECT_EQ(half_to_float(h[0]), 2.0f);
    EXPECT_EQ(half_to_float(h[1]), 4.0f);
    EXPECT_EQ(half_to_float(h[2]), 0.0f);
}

TEST(VertexFormat, ByteOrderSwapsFloatsAndHalvesOnly) {
    const uint64_t word = parse_one("GSP4hW4nINhDfVTX");  // 8 + 4 + 4 + 8 + 16 + 8 = 48
    ASSERT_EQ(vertex_format_stride(word), 48u);
    std::vector<uint8_t> v(96);
    // Each byte holds its own index, so a swapped value tells where it came from: offset 24
    // receiving byte 27 means a four-byte reversal, offset 0 receiving byte 1 a two-byte one.
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i);
    std::vector<uint8_t> swapped = v;
    ASSERT_TRUE(vertex_format_swap(swapped.data(), word, 2, 2, 32));
    for (size_t base : {size_t(0), size_t(48)}) {
        EXPECT_EQ(swapped[base + 0], v[base + 1]);   // half position
        EXPECT_EQ(swapped[base + 8], v[base + 8]);   // weight bytes stay
        EXPECT_EQ(swapped[base + 12], v[base + 12]); // indices stay
        EXPECT_EQ(swapped[base + 16], v[base + 17]); // half normal
        EXPECT_EQ(swapped[base + 24], v[base + 27]); // float colour
        EXPECT_EQ(swapped[base + 40], v[base + 43]); // float texture set
    }
    // Same side, or equal ids: nothing happens.
    std::vector<uint8_t> same = v;
    // True means the word was usable, not that data changed. Ids 2 and 6 lie on one side, 32 and 0
    // on the other.
    EXPECT_TRUE(vertex_format_swap(same.data(), word, 2, 2, 6));
    EXPECT_TRUE(vertex_format_swap(same.data(), word, 2, 32, 0));
    EXPECT_EQ(same, v);
    // Swapping back restores the data.
    ASSERT_TRUE(vertex_format_swap(swapped.data(), word, 2, 32, 1));
    EXPECT_EQ(swapped, v);
    // The ids 1 and 32 call for a swap, so the false can only come from the malformed word.
    EXPECT_FALSE(vertex_format_swap(same.data(), 3 | 1 << 3, 1, 1, 32));
}

// Needs four weights, stored as normalised bytes, together with indices. The three refused names
// each miss one of these: float weights, no indices, three weights.
TEST(VertexFormat, PackedSkinTest) {
    EXPECT_TRUE(vertex_format_packed_skin(parse_one("GSW4nIVTX0")));
    EXPECT_FALSE(vertex_format_packed_skin(parse_one("GSW4IVTX0")));
    EXPECT_FALSE(vertex_format_packed_skin(parse_one("GSW4nVTX0")));
    EXPECT_FALSE(vertex_format_packed_skin(parse_one("GSW3nIVTX0")));
}

}  // namespace vertex_format_test_detail
}  // namespace
