// The recording side's shader handles and vertex-format forwarders: every create or load enters the
// constant groups of what it made, the vertex shader's own declaration is found by its handle, and the
// vertex-format records round-trip into the same shared layouts the format words give.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/gs/constant_groups.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/effect_handles.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/system_shaders.h"
#include "engine/gs/vertex_format_handles.h"
#include "engine/model/vertex_decl.h"
#include "engine/model/vertex_format.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/shader_block.h"
#include "tests/support/temp_dir.h"

namespace {
namespace shader_handles_test {

using zelk_test::BuildStageBlock;
using zelk_test::StageBlockSpec;

// Group bits as they appear in a usage word before it is moved up: 0b1010 (10) for the vertex
// stages and 0b100 (4) for the pixel stages. The two differ, so a record filled from the wrong
// kind's groups would not match.
constexpr uint32_t kVertexGroups = (1u << 1) | (1u << 3);
constexpr uint32_t kPixelGroups = 1u << 2;

// Builds the bytes of one shader block of the given kind. Creation shares stages by identity, so
// two blocks meant to become separate stages of one kind need different numbers here; a repeated
// number would give back the stage that already exists.
std::vector<uint8_t> Stage(char kind, uint8_t identity) {
    StageBlockSpec s;
    s.kind = kind;
    s.identity = uint8_t(0xA0 + identity);  // clear of the built-in stages' identities
    if (kind == 'V') {
        s.container = zelk_test::VertexContainer();
        // Each code has a semantic in its low byte and the element index from bit 16 up. The shift
        // binds before the or, so the second code is 0x10021: semantic 33 at element 1.
        s.elements = {1u, 33u | 1u << 16};
        // The groups sit from bit 16 of the usage word upwards, so 10 becomes 0xA0000. Widening
        // comes before the shift, which keeps the arithmetic in 64 bits.
        s.usage = uint64_t{kVertexGroups} << 16;
    } else {
        s.container = zelk_test::PixelContainer();
        s.usage = uint64_t{kPixelGroups} << 16;
    }
    return BuildStageBlock(s);
}

// Fixture that brings up the graphics context and then the constant groups, whose block masks the
// tests use as expected values. Vs and Ps return references into the live global tables, so they
// show a record as it stands at the moment of the call.
class ShaderHandles : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        vqd::gs_init_constant_groups();
        // Both masks have to be non-zero: the tests clear the records to zero first, and a zero
        // expectation would match a record that was never entered. A fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_NE(vqd::gs_vs_groups_block_mask(kVertexGroups), 0u);
        ASSERT_NE(vqd::gs_ps_groups_block_mask(kPixelGroups), 0u);
    }
    // The vertex slot is the low 16 bits of a handle and the pixel slot the next 16. An effect's
    // handle carries both, so 0x00070005 gives vertex record 5 here and pixel record 7 through Ps.
    static vqd::gs_shader_constant_record& Vs(uint64_t handle) { return vqd::g_render.vs_table[handle & 0xFFFF]; }
    static vqd::gs_shader_constant_record& Ps(uint64_t handle) { return vqd::g_render.ps_table[(handle >> 16) & 0xFFFF]; }
};

// Each way of making a shader, for vertex and pixel stages: all of them leave the constant record of the
// new slot filled (the table entry is cleared first so a stale record cannot pass).
TEST_F(ShaderHandles, EveryCreateAndLoadEntersTheConstantGroups) {
    zelk_test::TempDir dir;
    // The blocks made from memory use identity 1 and those loaded from files identity 2. With one
    // identity for both, the load would find the stage made from memory and prove nothing about
    // its own path.
    const std::vector<uint8_t> vb = Stage('V', 1), pb = Stage('P', 1), vf = Stage('V', 2), pf = Stage('P', 2);
    // The string is built from an iterator range, which keeps zero bytes; building it from a
    // character pointer would stop at the first one and write a truncated block.
    const std::string vpath = dir.write("a.vso", std::string(vf.begin(), vf.end()));
    const std::string ppath = dir.write("a.pso", std::string(pf.begin(), pf.end()));
    // Which slots the creates will take is not known beforehand, so both tables are cleared whole.
    // The comma joins the two assignments into the loop's single statement.
    for (uint32_t i = 0; i < vqd::kShaderTableEntries; ++i) vqd::g_render.vs_table[i] = {}, vqd::g_render.ps_table[i] = {};

    const uint64_t v1 = vqd::gs_create_vertex_shader_from_container(vb.data(), vb.size());
    const uint64_t v2 = vqd::gs_load_vertex_shader(vpath.c_str());
    const uint64_t p1 = vqd::gs_create_pixel_shader_from_container(pb.data(), pb.size());
    const uint64_t p2 = vqd::gs_load_pixel_shader(ppath.c_str());
    for (uint64_t v : {v1, v2}) {
        ASSERT_NE(v, 0u);
        EXPECT_EQ(Vs(v).block_mask, vqd::gs_vs_groups_block_mask(kVertexGroups)) << v;
    }
    for (uint64_t p : {p1, p2}) {
        ASSERT_NE(p, 0u);
        EXPECT_EQ(Ps(p).block_mask, vqd::gs_ps_groups_block_mask(kPixelGroups)) << p;
    }
    EXPECT_EQ(vqd::gs_create_vertex_shader_from_container(vb.data(), vb.size() / 2), 0u);  // cut short
    EXPECT_EQ(vqd::gs_load_pixel_shader(dir.file("missing.pso").c_str()), 0u);

    // A creation holds one reference and add_ref returns the count after adding, hence 2. Handle 0
    // names no shader and gives 0.
    EXPECT_EQ(vqd::gs_vertex_shader_add_ref(v1), 2u);
    EXPECT_EQ(vqd::gs_pixel_shader_add_ref(p1), 2u);
    EXPECT_EQ(vqd::gs_vertex_shader_add_ref(0), 0u);
    // v1 and p1 appear twice because each holds two references, one from its creation and one from
    // add_ref.
    for (uint64_t h : {v1, v1, v2}) vqd::gs_release_vertex_shader(h);
    for (uint64_t h : {p1, p1, p2}) vqd::gs_release_pixel_shader(h);
}

// Compares the two ways of making an effect from one image. The bare call leaves the constant
// record empty; the drawing call enters the records even though the effect already exists and no
// new stage is made.
TEST_F(ShaderHandles, EffectsMadeForDrawingEnterTheirGroupsTheBareCreationDoesNot) {
    zelk_test::EffectSpec spec;
    spec.name = "handles_fx";
    spec.vertex = Stage('V', 3);
    spec.pixel = Stage('P', 3);
    const std::vector<uint8_t> image = zelk_test::BuildEffect(spec);
    // Without this clearing, a record left in a reused slot could make the zero check after the
    // bare creation fail for the wrong reason.
    for (uint32_t i = 0; i < vqd::kShaderTableEntries; ++i) vqd::g_render.vs_table[i] = {}, vqd::g_render.ps_table[i] = {};
    const uint64_t bare = vqd::gs_create_effect_from_memory(image.data(), image.size());
    ASSERT_NE(bare, 0u);
    EXPECT_EQ(Vs(bare).block_mask, 0u);
    const uint64_t drawn = vqd::gs_create_effect(image.data(), image.size());
    EXPECT_EQ(drawn, bare);  // the same effect, found by its name
    EXPECT_EQ(Vs(drawn).block_mask, vqd::gs_vs_groups_block_mask(kVertexGroups));
    EXPECT_EQ(Ps(drawn).block_mask, vqd::gs_ps_groups_block_mask(kPixelGroups));
    // Both calls returned the same handle, but each took a reference, so it is released once for
    // each.
    vqd::gs_release_effect(drawn);
    vqd::gs_release_effect(bare);
}

TEST_F(ShaderHandles, TheVertexShaderInputIsItsOwnDeclaration) {
    const std::vector<uint8_t> vb = Stage('V', 4), pb = Stage('P', 4);
    const uint64_t v = vqd::gs_create_vertex_shader_from_container(vb.data(), vb.size());
    const uint64_t p = vqd::gs_create_pixel_shader_from_container(pb.data(), pb.size());
    // The stage lookup takes a slot, not a handle, so the low half is cut out first. The cast to
    // the vertex type is valid because the slot is looked up in the vertex registry.
    auto* stage = static_cast<vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, uint32_t(v) & 0xFFFF));
    ASSERT_NE(stage, nullptr);
    // Compares pointers: the handle leads to the declaration object the stage itself holds, not to
    // an equal one made for the caller.
    EXPECT_EQ(vqd::gs_get_vertex_shader_input(v), stage->declaration);
    EXPECT_EQ(vqd::gs_get_vertex_shader_input(p), nullptr);  // a pixel handle's low half is no vertex slot
    EXPECT_EQ(vqd::gs_get_vertex_shader_input(0), nullptr);
    // This drops the sole reference, so the slot empties and the next lookup finds nothing. The
    // stage pointer taken above must not be used from here on.
    vqd::gs_release_vertex_shader(v);
    EXPECT_EQ(vqd::gs_get_vertex_shader_input(v), nullptr);  // released
    vqd::gs_release_pixel_shader(p);
}

// The graphics context makes the built-in stages before the render backend builds the constant groups;
// the backend's start enters their records afterwards, so a draw with a built-in stage carries its stride.
// ("sys_2d0" is in no built-in effect, whose creation would enter it too.)
class BuiltinShaderConstants : public render_test::RenderBackend {};

TEST_F(BuiltinShaderConstants, RenderStartEntersTheBuiltInStagesRecords) {
    // The same number serves as the slot in the stage registry and as the index into the vertex
    // constant table, which is what ties the two checks together.
    constexpr uint32_t kSys2d0 = 2;
    auto* stage = static_cast<vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, kSys2d0));
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->declaration, nullptr);
    // Rules out a zero stride, since an empty record would also give zero and the comparison below
    // would pass without any record being entered.
    ASSERT_NE(stage->declaration->strides[0], 0u);
    // The stride fills the top nine bits of the descriptor, so values up to 511 fit. A stride of
    // 32, for example, is stored as 32 << 55 and comes back as 32 after the shift.
    EXPECT_EQ(vqd::g_render.vs_table[kSys2d0].descriptor >> 55, stage->declaration->strides[0]);
}

// Render start makes the whole system table: the members the built-in set carries are its stages, the
// others ("sys_wivtx0" and four pixel shaders) stages of their own whose constant records are entered.
TEST_F(BuiltinShaderConstants, RenderStartMakesEverySystemShaderOfTheTable) {
    const vqd::gs_system_shader_set& s = vqd::g_system_shaders;
    EXPECT_EQ(s.vertex[0], uint64_t{vqd::kSys2dVertexShader}) << "sys_2d is the built-in 2-D stage";
    // Vertex and pixel handles can share one list: a vertex handle lies below 0x10000 and a pixel
    // handle has a zero low half, so two non-zero handles of different kinds cannot be equal.
    std::vector<uint64_t> seen;
    for (uint32_t i = 0; i < vqd::kSystemVertexShaderCount; ++i) {
        EXPECT_NE(s.vertex[i], 0u) << vqd::kSystemVertexShaderNames[i];
        const uint32_t slot = vqd::gs_shader_stage_slot(vqd::kGsStageVertex, s.vertex[i]);
        EXPECT_NE(vqd::gs_shader_stage_get(vqd::kGsStageVertex, slot), nullptr) << vqd::kSystemVertexShaderNames[i];
        // Finding the stage is not enough: a stage can exist without a constant record, as one
        // made before the constant groups were built does until its record is entered.
        EXPECT_NE(vqd::g_render.vs_table[slot].descriptor, 0u) << vqd::kSystemVertexShaderNames[i];
        seen.push_back(s.vertex[i]);
    }
    for (uint32_t i = 0; i < vqd::kSystemPixelShaderCount; ++i) {
        EXPECT_NE(s.pixel[i], 0u) << vqd::kSystemPixelShaderNames[i];
        EXPECT_EQ(s.pixel[i] & 0xFFFF, 0u) << "a pixel shader's slot is the upper half";
        const uint32_t slot = vqd::gs_shader_stage_slot(vqd::kGsStagePixel, s.pixel[i]);
        EXPECT_NE(vqd::gs_shader_stage_get(vqd::kGsStagePixel, slot), nullptr) << vqd::kSystemPixelShaderNames[i];
        seen.push_back(s.pixel[i]);
    }
    // adjacent_find compares neighbours only, so equal handles must be brought together first; {3,
    // 1, 3} unsorted would pass as free of duplicates.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "every name has a stage of its own";
}

using VertexFormats = gs_test::Graphics;

// Returns the first format word of a name, or all ones if the name does not parse. The parser can
// fill two words, so the buffer has room for both although the second is dropped here.
uint64_t Word(const char* name) {
    vqd::gs_vertex_format words[2];
    return vqd::gs_parse_vertex_format(words, name) != 0 ? words[0] : ~0ull;
}

// Checks the returned word count together with what the parser writes into the words it does not
// use.
TEST_F(VertexFormats, NamesParseIntoAtMostTwoWords) {
    struct Case {
        const char* name;
        uint32_t words;
    };
    const Case kCases[] = {
        {"GSNVTX", 1}, {"GSNVTX_GS1P0DVTX0", 2}, {"GSNVTX_GS1P0DVTX0__GS2P0SVTX0GS3P0VTX1", 2}, {"GSNVT", 0}, {"", 0},
    };
    for (const Case& c : kCases) {
        // The words start at 7, so a zero found afterwards must have been written by the parser. A
        // one-word name clears the second word, and a name that does not parse clears both.
        vqd::gs_vertex_format words[2] = {7, 7};
        EXPECT_EQ(vqd::gs_parse_vertex_format(words, c.name), c.words) << c.name;
        if (c.words < 2) {
            EXPECT_EQ(words[1], 0u) << c.name;
        }
        if (c.words == 0) {
            EXPECT_EQ(words[0], 0u) << c.name;
        }
    }
    char name[vqd::kVfNameChars];
    EXPECT_STREQ(vqd::gs_vertex_format_name(name, Word("GSNVTX")), "GSNVTX");
    EXPECT_EQ(vqd::gs_vertex_format_stride(Word("GSNVTX")), 32u);
}

// Decoding a format and packing its records again gives the very layout the format word gives; each
// record carries its element's semantic, code, offset and stream.
TEST_F(VertexFormats, DecodedRecordsRoundTripIntoTheFormatsLayout) {
    for (const char* name : {"GSNVTX", "GSW4nINTBDVTX2", "GSP4hNhDhVTX"}) {
        const uint64_t format = Word(name);
        // The room has to cover the elements and the end record after them, because records[n] is
        // read below.
        vqd::gs_vertex_element_record records[vqd::kGsVertexDecodeRecords];
        uint32_t stride = 0;
        const uint32_t n = vqd::gs_decode_vertex_format(records, &stride, format);
        uint32_t words[vqd::kVfMaxElements];
        // The element words are unpacked a second time by another function, which gives the
        // decoder's count, semantics and offsets something independent to agree with.
        ASSERT_EQ(n, vqd::vertex_format_elements(words, format)) << name;
        EXPECT_EQ(stride, vqd::vertex_format_stride(format)) << name;
        EXPECT_EQ(records[n].semantic, vqd::kGsVertexRecordEnd) << name;
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(records[i].semantic, vqd::vertex_element_semantic(words[i])) << name << i;
            // The top byte of an element word is its offset in 4-byte units, while a record holds
            // bytes: a top byte of 3 means offset 12.
            EXPECT_EQ(records[i].offset, (words[i] >> 24) * 4) << name << i;
        }
        vqd::cgs_vertex_decl* packed = vqd::gs_create_vertex_layout(records);
        vqd::cgs_vertex_decl* direct = vqd::gs_create_vertex_layout_from_format(format);
        ASSERT_NE(packed, nullptr) << name;
        // Equal layouts are shared, so both routes must return the same pointer. Each call still
        // took a reference of its own, which is why both are released.
        EXPECT_EQ(packed, direct) << name;
        vqd::cgs_vertex_decl_release(packed);
        vqd::cgs_vertex_decl_release(direct);
    }
    // One record of room is enough here: an invalid format writes the end record and no element.
    // The null stride pointer shows that the stride output is optional.
    vqd::gs_vertex_element_record end[1];
    EXPECT_EQ(vqd::gs_decode_vertex_format(end, nullptr, 5), 0u);  // five position components: invalid
    EXPECT_EQ(end[0].semantic, vqd::kGsVertexRecordEnd);
}

TEST_F(VertexFormats, RecordListsLongerThanADeclarationOrWithoutAnEndAreRefused) {
    std::vector<vqd::gs_vertex_element_record> list(40, {1, vqd::kVfCodeFloat4, 0, 0});
    // The end record at index 33 leaves indices 0 to 32 as elements, which is 33 and one more than
    // a declaration holds.
    list[33] = {vqd::kGsVertexRecordEnd, 0, 0, 0};
    EXPECT_EQ(vqd::gs_create_vertex_layout(list.data()), nullptr);  // 33 elements
    // The list has exactly kGsVertexRecordsMax entries and no end record, so the walk has to stop
    // at that bound; going further would read past the vector.
    std::vector<vqd::gs_vertex_element_record> endless(vqd::kGsVertexRecordsMax, {1, vqd::kVfCodeFloat4, 0, 0});
    for (uint32_t i = 32; i < endless.size(); ++i) endless[i].semantic = 0;  // no end record anywhere
    EXPECT_EQ(vqd::gs_create_vertex_layout(endless.data()), nullptr);
}

TEST_F(VertexFormats, CommonLayoutsKeepBsElementsThatAAlsoHas) {
    const uint64_t a = Word("GSNVTX"), b = Word("GSW4nINTBDVTX2");
    vqd::cgs_vertex_decl* common = vqd::gs_create_vertex_layout_common(a, b);
    ASSERT_NE(common, nullptr);
    uint32_t wa[vqd::kVfMaxElements], wb[vqd::kVfMaxElements];
    const uint32_t na = vqd::vertex_format_elements(wa, a), nb = vqd::vertex_format_elements(wb, b);
    // The loops work out the expected layout from the two element lists. The break counts an
    // element of b once even if several elements of a share its semantic.
    uint32_t want = 0, at = 0;
    for (uint32_t i = 0; i < nb; ++i)
        for (uint32_t j = 0; j < na; ++j)
            if (vqd::vertex_element_semantic(wa[j]) == vqd::vertex_element_semantic(wb[i])) {
                EXPECT_EQ(common->elements[at++], wb[i]) << i;  // b's word, in b's order
                ++want;
                break;
            }
    // The two bounds make sure that the pair overlaps in part. If all of b were shared, simply
    // returning b's layout would pass as well.
    EXPECT_GT(want, 0u);
    EXPECT_LT(want, nb);
    EXPECT_EQ(common->element_count, want);
    vqd::cgs_vertex_decl_release(common);
    // Nothing shared: the empty layout.
    vqd::cgs_vertex_decl* none = vqd::gs_create_vertex_layout_common(Word("GSP2hVTX0"), Word("GS1P0DVTX0"));
    // Formats with nothing in common still give a real declaration that holds a reference, so
    // callers can tell it from a failure and must release it.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->element_count, 0u);
    vqd::cgs_vertex_decl_release(none);
}

TEST_F(VertexFormats, RawDescriptorsTakeAtMostSixteen) {
    std::vector<uint64_t> descriptors(20);
    // Each 64-bit descriptor packs two element words, the first in the low half. Descriptor 0
    // holds 1 and 2, and descriptor 15 holds 31 and 32; the sixteen accepted ones therefore fill
    // 32 elements, and 33 onwards are dropped.
    for (uint32_t i = 0; i < descriptors.size(); ++i)
        descriptors[i] = uint64_t{1u + 2 * i} | uint64_t{2u + 2 * i} << 32;
    vqd::cgs_vertex_decl* d = vqd::gs_create_vertex_layout_raw(descriptors.data(), 20);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->element_count, 32u);
    EXPECT_EQ(d->elements[31], 32u);
    vqd::cgs_vertex_decl_release(d);
}

TEST_F(VertexFormats, ConvertingBetweenEqualFormatsIsAPlainCopy) {
    const uint64_t f = Word("GSNVTX");
    std::vector<uint8_t> source(32 * 3), destination(32 * 3, 0);
    // The step of 7 is odd, so the values do not repeat within 256 bytes. All 96 bytes differ, and
    // a byte copied to the wrong place shows up.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(vqd::gs_convert_vertices(destination.data(), f, source.data(), f, 3), 3u);
    EXPECT_EQ(destination, source);
    // Both words are equal here too, so equality alone is not enough for the plain copy: an
    // invalid format still converts no vertices.
    EXPECT_EQ(vqd::gs_convert_vertices(destination.data(), 5, source.data(), 5, 3), 0u);  // invalid word
}

}  // namespace shader_handles_test
}  // namespace
