/*
 * Tests the cache of vertex declarations, where equal element lists share one counted object. A
 * declaration can be made from a format name, element words, format words per stream or component
 * codes, and the tests compare its strides, offsets and rebuilt format words with values worked
 * out by hand. Each declaration obtained has to be released, because the number cached must return
 * to the fixture's baseline; the last test checks this with several threads at once.
 */
#include "engine/model/vertex_decl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/model/vertex_format.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {
namespace vertex_decl_test_detail {

using namespace vqd;

// Start-up makes the built-in shaders, whose declarations stay in the cache: counts are taken against them.
class VertexDecl : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        baseline_ = cgs_vertex_decl_cached();
    }
    uint32_t baseline_ = 0;
};

TEST_F(VertexDecl, SameWordsShareOneDeclaration) {
    cgs_vertex_decl* a = cgs_vertex_decl_from_name("GSW4nINTBDVTX2");
    ASSERT_NE(a, nullptr);
    // The array is not cleared here, and the id below is a checksum over all of it, so
    // vertex_format_elements_from_name has to write the unused entries as well.
    uint32_t words[kVfMaxElements];
    ASSERT_EQ(vertex_format_elements_from_name(words, "GSW4nINTBDVTX2"), 9u);
    cgs_vertex_decl* b = cgs_vertex_decl_get(words);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->reference_count, 2);
    EXPECT_EQ(cgs_vertex_decl_cached(), baseline_ + 1);
    EXPECT_EQ(a->element_count, 9u);
    EXPECT_EQ(a->stream_count, 1u);
    EXPECT_EQ(a->strides[0], 76u);
    EXPECT_EQ(a->id, gs_crc32c(words, sizeof words));
    // The word rebuilt from the elements is the word the name describes.
    uint64_t formats[kVfMaxStreams];
    uint32_t flags;
    ASSERT_EQ(vertex_format_parse(formats, &flags, "GSW4nINTBDVTX2"), 1u);
    EXPECT_EQ(a->formats[0], formats[0]);
    // Both pointers are the same object, and each release returns the number of references left.
    EXPECT_EQ(cgs_vertex_decl_release(b), 1u);
    EXPECT_EQ(cgs_vertex_decl_release(a), 0u);
    EXPECT_EQ(cgs_vertex_decl_cached(), baseline_);
}

TEST_F(VertexDecl, EmptyFormatAndNamesWithoutElements) {
    cgs_vertex_decl* empty = cgs_vertex_decl_from_name("GSP0VTX0");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->element_count, 0u);
    EXPECT_EQ(empty->stream_count, 0u);
    const uint8_t zeros[128] = {};
    EXPECT_EQ(empty->id, gs_crc32c(zeros, sizeof zeros));
    cgs_vertex_decl* one = cgs_vertex_decl_from_name("GSP0SVTX0_GSP0VTX0");  // one element
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->element_count, 1u);
    EXPECT_EQ(cgs_vertex_decl_release(one), 0u);
    // Two parts that both lack elements give null, although a single such name gave a valid empty
    // declaration above.
    EXPECT_EQ(cgs_vertex_decl_from_name("GSP0VTX0_GSP0VTX0"), nullptr);
    EXPECT_EQ(cgs_vertex_decl_from_name("nonsense"), nullptr);
    EXPECT_EQ(cgs_vertex_decl_from_format(0), nullptr);
    EXPECT_EQ(cgs_vertex_decl_from_format(3 | 1 << 3), nullptr);
    EXPECT_EQ(cgs_vertex_decl_release(empty), 0u);
}

TEST_F(VertexDecl, TextureSlotsKeepTheirNumbers) {
    // Sets in slots 0 and 2: slot 1 gets the empty descriptor and bit 27.
    uint32_t words[kVfMaxElements] = {};
    words[0] = 1 | kVfCodeFloat3 << 7;
    // The offsets from bit 24 up count 4-byte words: the three floats take words 0 to 2, the first
    // pair starts at 3 and the second at 5, so the stride is 7 x 4 = 28 bytes.
    words[1] = 33 | kVfCodeFloat2 << 7 | 3u << 24;
    words[2] = 35 | kVfCodeFloat2 << 7 | 5u << 24;
    cgs_vertex_decl* d = cgs_vertex_decl_get(words);
    ASSERT_NE(d, nullptr);
    const uint64_t want = 3 | kVfSlotDescriptors | 2ull << kVfSetCountShift | uint64_t(kVfEmptySlot) << 36;
    EXPECT_EQ(d->formats[0], want);
    EXPECT_EQ(d->strides[0], 28u);
    EXPECT_EQ(vertex_format_stride(d->formats[0]), 28u);
    cgs_vertex_decl_release(d);
}

TEST_F(VertexDecl, SeveralStreamsGetStridesAndWords) {
    const uint64_t list[4] = {0x10000403ull, 1ull << 19 | kVfColour0 | 3u << 22, 2ull << 19 | kVfColour1, 0};
    // Bits 1 and 2 of the mask mark streams 1 and 2 as per instance. The zero word at the end of
    // the list adds no stream.
    cgs_vertex_decl* d = cgs_vertex_decl_from_streams(list, 0b110);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->stream_count, 3u);
    EXPECT_NE(d->formats, d->inline_formats);
    EXPECT_EQ(d->strides[0], vertex_format_stride(list[0]));
    EXPECT_EQ(d->strides[1], 4u);
    EXPECT_EQ(d->strides[2], 16u);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(d->formats[s], list[s]) << s;
    gs_input_element e{};
    // Each stream moves the colour numbers on by two: 26 + 2 x 2 = 30, and counted from 25 as
    // COLOR0 that is COLOR5.
    ASSERT_EQ(cgs_vertex_decl_describe(d, 26 + 4, &e), 0u);  // colour 1 of stream 2
    EXPECT_EQ(e.format, 0x81408082u);
    EXPECT_EQ(e.stream, 2u);
    EXPECT_EQ(e.per_instance, 1u);
    EXPECT_STREQ(e.semantic_name, "COLOR5");
    cgs_vertex_decl_release(d);
}

TEST_F(VertexDecl, DescribeFallsBackForAMissingSemantic) {
    cgs_vertex_decl* d = cgs_vertex_decl_from_name("GSNVTX");
    ASSERT_NE(d, nullptr);
    gs_input_element e{};
    ASSERT_EQ(cgs_vertex_decl_describe(d, 13, &e), 0u);
    EXPECT_STREQ(e.semantic_name, "NORMAL");
    EXPECT_EQ(e.format, 0x80308286u);
    EXPECT_EQ(e.offset, 3u);
    // These markers show what the fallback writes: the stream is set to 0 but the offset stays 77,
    // so after a result of 1 the offset is still the caller's own.
    e.offset = 77;
    e.stream = 5;
    EXPECT_EQ(cgs_vertex_decl_describe(d, 25, &e), 1u);
    EXPECT_STREQ(e.semantic_name, "COLOR0");
    EXPECT_EQ(e.format, 0x8110CD9Cu);
    EXPECT_EQ(e.offset, 77u);
    EXPECT_EQ(e.stream, 0u);
    cgs_vertex_decl_release(d);
}

TEST_F(VertexDecl, CodesWithoutANameBecomeFloatElements) {
    uint32_t codes[kVfMaxElements] = {};
    codes[0] = 1 | 0x7u << 24;   // position, three components
    codes[1] = 33 | 0x3u << 24;  // texture set, two
    // Offsets follow the order of the list, not the code numbers: the colour comes after 12 + 8
    // bytes, which is word 5.
    codes[2] = 25 | 0xFu << 24;  // colour, four
    cgs_vertex_decl* d = cgs_vertex_decl_from_codes(codes);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->element_count, 3u);
    EXPECT_EQ(d->strides[0], 12u + 8 + 16);
    gs_input_element e{};
    ASSERT_EQ(cgs_vertex_decl_describe(d, 25, &e), 0u);
    EXPECT_EQ(e.offset, 5u);
    EXPECT_EQ(e.format, 0x81408082u);
    cgs_vertex_decl_release(d);
}

TEST_F(VertexDecl, ManyThreadsGetAndReleaseOneDeclaration) {
    const char* names[3] = {"GSNVTX", "GSW4nINTBDVTX2", "GSP4hNhDhVTX"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // At equal i, threads 0 and 3 ask for the same name, as do 1 and 4, and 2 and 5.
                // One thread can therefore drop the last reference to a declaration while another
                // is asking for it.
                cgs_vertex_decl* d = cgs_vertex_decl_from_name(names[(t + i) % 3]);
                if (d == nullptr) {
                    ADD_FAILURE();
                    return;
                }
                cgs_vertex_decl* again = cgs_vertex_decl_from_name(names[(t + i) % 3]);
                EXPECT_EQ(again, d);
                cgs_vertex_decl_release(again);
                cgs_vertex_decl_release(d);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(cgs_vertex_decl_cached(), baseline_);
}

}  // namespace vertex_decl_test_detail
}  // namespace
