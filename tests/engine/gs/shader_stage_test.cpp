// Shader-stage registries: sharing by identity, refusal of old or malformed blocks, reflection of the
// semantic codes, default input layouts and the per-kind handle shapes.
#include "engine/gs/shader_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/avl_tree.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/input_layout.h"
#include "engine/gs/vertex_semantic.h"
#include "engine/model/vertex_decl.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/shader_block.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::BuildStageBlock;
using zelk_test::StageBlockSpec;

// Counts the occupied entries of one id table by walking its whole capacity; a zero entry is a
// free slot. Slots can be freed in any order, so the walk cannot stop at the first gap.
uint32_t all_slots(uint32_t table) {
    const vqd::gs_slot_table& t = vqd::g_gs_context->tables[table];
    uint32_t n = 0;
    for (uint32_t i = 0; i < t.capacity; ++i) n += t.entries[i] != 0;
    return n;
}

// What start-up left in each table: the built-in stages and effects.
uint32_t g_started[vqd::kGsIdTableCount];

// Node counts of the seven shader trees after start-up, the counterpart of the slot counts: a
// stage is both a table entry and a tree node, and releasing it has to remove both.
uint32_t g_started_shader_nodes[7];

// Slots taken beyond what start-up registered.
uint32_t used_slots(uint32_t table) { return all_slots(table) - g_started[table]; }

// Counts a tree's nodes by walking it in order. The path carries the walk's position from one step
// to the next, so the same object must be handed to each call.
uint32_t nodes(uint64_t root) {
    vqd::avl_path path;
    uint32_t n = 0;
    for (vqd::avl_link* l = vqd::avl_first(root, path); l != nullptr; l = vqd::avl_next(l, path)) ++n;
    return n;
}

// Describes a well-formed vertex block that a test then alters in one respect. Tests that need two
// separate stages at once must pass different identities.
StageBlockSpec vertex_spec(uint8_t identity = 1) {
    StageBlockSpec s;
    s.kind = 'V';
    s.identity = uint8_t(0x80 + identity);  // clear of the built-in stages' identities
    s.container = zelk_test::VertexContainer();
    s.elements = {1u | 0u << 16, 33u | 1u << 16};  // POSITION at element 0, TEXCOORD0 at element 1
    return s;
}

// The pixel counterpart of vertex_spec. It sets no element codes, as those describe vertex input.
StageBlockSpec pixel_spec(uint8_t identity = 1) {
    StageBlockSpec s;
    s.kind = 'P';
    s.identity = uint8_t(0x80 + identity);  // clear of the built-in stages' identities
    s.container = zelk_test::PixelContainer();
    return s;
}

// Records how full each table and tree is once start-up has finished, so the tests can check for
// leaks without knowing how many built-in stages there are. The counts read the graphics context,
// so they have to come after the base SetUp.
class ShaderStage : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        for (uint32_t t = 0; t < vqd::kGsIdTableCount; ++t) g_started[t] = all_slots(t);
        for (int k = 0; k < 7; ++k) g_started_shader_nodes[k] = nodes(vqd::g_gs_context->shader_roots[k]);
    }
};

// Follows one stage through its whole life: creation, a second creation that finds it by identity,
// an added reference, and releases down to zero, after which the handle names nothing.
TEST_F(ShaderStage, SameIdentityGivesOneStage) {
    const std::vector<uint8_t> a = BuildStageBlock(pixel_spec(5));
    StageBlockSpec other = pixel_spec(5);
    // Since this bytecode could not make a stage, getting the first handle back shows that the
    // identity is looked up before the bytecode is used.
    other.bytecode = {1, 2, 3, 4};  // different (and unusable) bytecode, same identity
    const std::vector<uint8_t> b = BuildStageBlock(other);
    const uint64_t h = vqd::gs_create_pixel_shader_locked(a.data(), a.size(), "a");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h & 0xFFFF, 0u);  // pixel handles carry the slot in bits 16-31
    EXPECT_EQ(vqd::gs_create_pixel_shader_locked(b.data(), b.size(), "b"), h);
    EXPECT_EQ(used_slots(vqd::kGsTablePixelShader), 1u);
    // The count is 3 because the second creation also took a reference: one for each creation and
    // one for this call. Each release then returns what is left: 2, 1, 0.
    EXPECT_EQ(vqd::gs_add_pixel_shader_ref(h), 3u);
    EXPECT_EQ(vqd::gs_release_pixel_shader(h), 2u);
    EXPECT_EQ(vqd::gs_release_pixel_shader(h), 1u);
    EXPECT_EQ(vqd::gs_release_pixel_shader(h), 0u);
    EXPECT_EQ(used_slots(vqd::kGsTablePixelShader), 0u);
    // Freeing the slot is not enough. A node left in the tree would let a later creation with this
    // identity find a stage that is gone.
    EXPECT_EQ(nodes(vqd::g_gs_context->shader_roots[vqd::kGsStagePixel]), g_started_shader_nodes[vqd::kGsStagePixel]);
    // Gone: a further release or reference names nothing.
    EXPECT_EQ(vqd::gs_release_pixel_shader(h), 0u);
    EXPECT_EQ(vqd::gs_add_pixel_shader_ref(h), 0u);
    EXPECT_EQ(vqd::gs_release_pixel_shader(uint64_t(40) << 16), 0u);  // a slot never used
    EXPECT_EQ(vqd::gs_release_pixel_shader(uint64_t(0xFFFF) << 16), 0u);  // past the capacity
}

// Each block here is wrong in one respect and must be refused with handle 0. The closing count
// shows that none of the refusals kept a slot.
TEST_F(ShaderStage, RefusesWrongMagicOldVersionsAndOffsetsOutsideTheBlock) {
    StageBlockSpec old = pixel_spec();
    old.version = 0x00050000;
    const std::vector<uint8_t> old_block = BuildStageBlock(old);
    EXPECT_EQ(vqd::gs_create_pixel_shader_locked(old_block.data(), old_block.size(), nullptr), 0u);
    const std::vector<uint8_t> good = BuildStageBlock(pixel_spec());
    EXPECT_EQ(vqd::gs_create_vertex_shader_locked(good.data(), good.size(), nullptr), 0u);  // a "GSPS" block

    std::vector<uint8_t> past = good;
    // Byte 24 is the low byte of the bytecode offset in the header. The copy is otherwise the good
    // block, so the offset alone causes the refusal.
    past[24] = 0xF0;  // bytecode offset past the block
    EXPECT_EQ(vqd::gs_create_pixel_shader_locked(past.data(), past.size(), nullptr), 0u);
    std::vector<uint8_t> long_code = good;
    // Byte 28 is the low byte of the bytecode length. Offset and length have to be checked
    // together: the offset is still valid here, but the end lies one byte outside.
    long_code[28] += 1;  // one byte more than the block holds
    EXPECT_EQ(vqd::gs_create_pixel_shader_locked(long_code.data(), long_code.size(), nullptr), 0u);
    EXPECT_EQ(vqd::gs_create_pixel_shader_locked(good.data(), 100, nullptr), 0u);  // shorter than the header
    const std::vector<uint8_t> vertex = BuildStageBlock(vertex_spec());
    // The header takes 384 bytes, so 383 is the largest size that is still too short.
    EXPECT_EQ(vqd::gs_create_vertex_shader_locked(vertex.data(), 383, nullptr), 0u);
    EXPECT_EQ(used_slots(vqd::kGsTablePixelShader) + used_slots(vqd::kGsTableVertexShader), 0u);
}

// The reflected inputs become semantic codes in signature order. A position in last place is
// dropped, while one in first place stays, so the remaining codes keep their places.
TEST_F(ShaderStage, PixelInputCodesDropOnlyATrailingPosition) {
    const std::vector<uint8_t> trailing = BuildStageBlock(pixel_spec(1));
    // A different identity is needed: with the same one, the second creation would return the
    // first stage and its codes.
    StageBlockSpec first = pixel_spec(2);
    first.container.inputs = {{"SV_POSITION", 0, 0, 1}, {"COLOR", 1, 1}};
    const std::vector<uint8_t> leading = BuildStageBlock(first);
    const uint64_t a = vqd::gs_create_pixel_shader_locked(trailing.data(), trailing.size(), nullptr);
    const uint64_t b = vqd::gs_create_pixel_shader_locked(leading.data(), leading.size(), nullptr);
    // A pixel handle carries its slot in the upper half, so it is shifted down before the lookup;
    // a vertex handle can be passed as it is.
    auto* pa = static_cast<vqd::cgs_pixel_shader*>(vqd::gs_shader_stage_get(vqd::kGsStagePixel, uint32_t(a >> 16)));
    auto* pb = static_cast<vqd::cgs_pixel_shader*>(vqd::gs_shader_stage_get(vqd::kGsStagePixel, uint32_t(b >> 16)));
    ASSERT_TRUE(pa && pb);
    ASSERT_EQ(pa->input_count, 1u);
    EXPECT_EQ(pa->input_codes[0], 33);
    // SV_POSITION comes first here and gives code 1, and COLOR with index 1 gives 26, so both
    // entries are kept.
    ASSERT_EQ(pb->input_count, 2u);
    EXPECT_EQ(pb->input_codes[0], 1);
    EXPECT_EQ(pb->input_codes[1], 26);
    EXPECT_EQ(pa->all_ones, ~0u);
    vqd::gs_release_pixel_shader(a);
    vqd::gs_release_pixel_shader(b);
}

TEST_F(ShaderStage, VertexStageKeepsSamplersCodesSignatureAndPackedBytecode) {
    StageBlockSpec spec = vertex_spec();
    spec.samplers = {0x11, 0x22, 0x33};
    spec.usage = 0xABCD;
    spec.hash = 0x5151;
    const std::vector<uint8_t> block = BuildStageBlock(spec);
    const uint64_t h = vqd::gs_create_vertex_shader_locked(block.data(), block.size(), nullptr);
    ASSERT_NE(h, 0u);
    // A vertex handle is the bare slot, so it fits in 16 bits and leaves the bits above free for a
    // pixel slot.
    EXPECT_LT(h, 0x10000u);
    auto* v = static_cast<vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, uint32_t(h)));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->sampler_count, 3u);
    EXPECT_EQ(v->samplers[2], 0x33u);
    // The block's usage word stays in the low half and the sampler count is added from bit 32 up:
    // three samplers give 0x30000ABCD.
    EXPECT_EQ(v->usage, 0xABCDu | 3ull << 32);
    EXPECT_EQ(v->hash, 0x5151u);
    ASSERT_EQ(v->output_count, 2u);
    EXPECT_EQ(v->output_codes[0], 1);  // SV_POSITION
    EXPECT_EQ(v->output_codes[1], 33);
    ASSERT_NE(v->signature, nullptr);
    EXPECT_EQ(v->signature->count, 2u);
    EXPECT_EQ(v->default_layout, nullptr);  // no vertex-format string
    // The bytecode is everything after the 384-byte header. The stage keeps it packed and records
    // this unpacked size, which a caller needs to size the buffer before unpacking.
    const size_t code_size = block.size() - 384;
    EXPECT_EQ(v->bytecode.unpacked_size, code_size);
    std::vector<uint8_t> code(code_size);
    vqd::gs_unpack_bytecode(code.data(), v->bytecode.data, v->bytecode.packed_size);
    EXPECT_TRUE(std::equal(code.begin(), code.end(), block.begin() + 384));
    vqd::gs_release_vertex_shader(h);
}

TEST_F(ShaderStage, VertexStageWithoutAFormatStringDeclaresItsElementCodes) {
    // Element codes: semantic in byte 0, element index in byte 2, component mask in bits 24-27.
    StageBlockSpec spec = vertex_spec(9);
    // The mask gives the number of components: 0x7 is three, 0x3 two and 0xF four. At 4 bytes
    // each, the elements take 12, 8 and 16 bytes.
    spec.elements = {1u | 0u << 16 | 0x7u << 24, 33u | 1u << 16 | 0x3u << 24, 25u | 2u << 16 | 0xFu << 24};
    const std::vector<uint8_t> block = BuildStageBlock(spec);
    const uint64_t h = vqd::gs_create_vertex_shader_locked(block.data(), block.size(), nullptr);
    auto* v = static_cast<vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, uint32_t(h)));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->declaration, nullptr);
    EXPECT_EQ(v->declaration->element_count, 3u);
    EXPECT_EQ(v->declaration->stream_count, 1u);
    // All three elements are laid one after another in stream 0, so its stride is the sum, 36
    // bytes.
    EXPECT_EQ(v->declaration->strides[0], 12u + 8 + 16);
    EXPECT_EQ(v->declaration->strides[1], 0u);
    struct Want {
        uint32_t semantic, format, offset;
    };
    // Offsets count 4-byte units: the second element starts after 12 bytes, which is 3, and the
    // third after 12 + 8 = 20 bytes, which is 5.
    const Want wants[] = {{1, 0x80308286u, 0}, {33, 0x81208790u, 3}, {25, 0x81408082u, 5}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.semantic);
        vqd::gs_input_element e{};
        // The describe call returns 0 on success, so a semantic the declaration lacks stops the
        // test before the empty element is compared.
        ASSERT_EQ(vqd::cgs_vertex_decl_describe(v->declaration, w.semantic, &e), 0u);
        EXPECT_EQ(e.format, w.format);
        EXPECT_EQ(e.offset, w.offset);
        EXPECT_EQ(e.stream, 0u);
        EXPECT_EQ(e.per_instance, 0u);
    }
    // The same codes given straight to the declaration cache name the same declaration.
    uint32_t codes[32] = {};
    // The copy covers the first three entries; the rest of the 32 stay zero from the initialiser.
    std::copy(spec.elements.begin(), spec.elements.end(), codes);
    vqd::cgs_vertex_decl* same = vqd::cgs_vertex_decl_from_codes(codes);
    EXPECT_EQ(same, v->declaration);
    // The lookup took its own reference on the shared declaration. The stage keeps its reference,
    // so v->declaration stays valid.
    vqd::cgs_vertex_decl_release(same);
    EXPECT_EQ(v->default_layout, nullptr);
    EXPECT_EQ(vqd::gs_release_vertex_shader(h), 0u);
}

TEST_F(ShaderStage, VertexFormatStringBuildsTheDefaultLayout) {
    StageBlockSpec spec = vertex_spec();
    spec.vertex_format = "GSP0VTX0";
    const std::vector<uint8_t> block = BuildStageBlock(spec);
    const uint64_t h = vqd::gs_create_vertex_shader_locked(block.data(), block.size(), nullptr);
    auto* v = static_cast<vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, uint32_t(h)));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->default_layout, nullptr);
    // The key joins two ids: the declaration's in the low 32 bits and the signature's in the high
    // 32. Ids 5 and 9 would give 0x0000000900000005.
    EXPECT_EQ(v->default_key, uint64_t(v->declaration->id) | uint64_t(v->signature->id) << 32);
    EXPECT_NE(v->default_layout->status & vqd::kGsInputLayoutResolved, 0u);
    ASSERT_NE(v->default_layout->layout, nullptr);
    EXPECT_EQ(v->default_layout->layout->element_count(), 2u);
    // Asking with the default key returns the layout the stage already holds.
    EXPECT_EQ(vqd::gs_get_input_layout(v->default_key, v->declaration, v), v->default_layout);
    // Another key asks the signature's cache, which makes the entry once.
    vqd::cgs_input_layout* other = vqd::gs_get_input_layout(0x1234, v->declaration, v);
    // The declaration is the same as before, yet the layout is a different object: the lookup goes
    // by the key it is given and does not compare declarations.
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, v->default_layout);
    EXPECT_EQ(vqd::gs_get_input_layout(0x1234, v->declaration, v), other);
    EXPECT_EQ(vqd::gs_release_vertex_shader(h), 0u);
}

// Makes one stage of each remaining kind. All three land in slot 1 of their own table, so the
// handles show just where each kind puts its slot.
TEST_F(ShaderStage, HullDomainAndGeometryHandles) {
    StageBlockSpec hull;
    hull.kind = 'H';
    hull.container = zelk_test::HullContainer();
    StageBlockSpec domain;
    domain.kind = 'D';
    domain.container.program_type = 4;
    StageBlockSpec geometry;
    geometry.kind = 'G';
    geometry.container.program_type = 2;
    const std::vector<uint8_t> hb = BuildStageBlock(hull), db = BuildStageBlock(domain), gb = BuildStageBlock(geometry);
    const uint64_t h = vqd::gs_create_hull_shader_locked(hb.data(), hb.size(), nullptr);
    const uint64_t d = vqd::gs_create_domain_shader_locked(db.data(), db.size(), nullptr);
    const uint64_t g = vqd::gs_create_geometry_shader_locked(gb.data(), gb.size(), nullptr);
    // A hull slot sits in bits 16 to 31, where a pixel slot also sits, and a geometry slot sits in
    // the low bits like a vertex slot. The number alone does not tell the kind, so the caller must
    // use the matching release.
    EXPECT_EQ(h, 1ull << 16);
    EXPECT_EQ(d, 1ull << 32);
    EXPECT_EQ(g, 1u);
    auto* hs = static_cast<vqd::cgs_hull_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageHull, 1));
    ASSERT_NE(hs, nullptr);
    EXPECT_EQ(hs->control_points, 3);
    EXPECT_EQ(vqd::gs_release_hull_shader(h), 0u);
    EXPECT_EQ(vqd::gs_release_domain_shader(d), 0u);
    EXPECT_EQ(vqd::gs_release_geometry_shader(g), 0u);
}

// Loading from a file gives the same handle shape as creating from memory, and a path that does
// not exist gives 0.
TEST_F(ShaderStage, LoadsADomainStageFromAFile) {
    StageBlockSpec domain;
    domain.kind = 'D';
    domain.container.program_type = 4;
    const std::vector<uint8_t> block = BuildStageBlock(domain);
    zelk_test::TempDir dir;
    const std::string path = dir.write("a.dso", std::string(block.begin(), block.end()));
    const uint64_t h = vqd::gs_load_domain_shader(path.c_str());
    EXPECT_EQ(h, 1ull << 32);
    EXPECT_EQ(vqd::gs_load_domain_shader(dir.file("missing.dso").c_str()), 0u);
    EXPECT_EQ(vqd::gs_release_domain_shader(h), 0u);
}

TEST_F(ShaderStage, AFullTableLeavesNoTrace) {
    std::vector<uint64_t> handles;
    // The built-in stages already occupy part of the table, so the free slots are the capacity
    // less the start-up count.
    for (uint32_t i = 0; i < config_.pixel_shader_capacity - g_started[vqd::kGsTablePixelShader]; ++i) {
        // Steps of 3 repeat a byte value only after 256 rounds, so each block has its own
        // identity. The extra block's 125 is first reached at i = 127 (381 - 256), so it is new as
        // long as at most 127 slots were free.
        const std::vector<uint8_t> b = BuildStageBlock(pixel_spec(uint8_t(i * 3)));
        handles.push_back(vqd::gs_create_pixel_shader_locked(b.data(), b.size(), nullptr));
        ASSERT_NE(handles.back(), 0u) << i;
    }
    const std::vector<uint8_t> extra = BuildStageBlock(pixel_spec(125));
    EXPECT_EQ(vqd::gs_create_pixel_shader_locked(extra.data(), extra.size(), nullptr), 0u);
    // Each release must return 0 at once. A higher count would mean that two rounds had shared one
    // stage and the table was not really full.
    for (uint64_t h : handles) EXPECT_EQ(vqd::gs_release_pixel_shader(h), 0u);
    EXPECT_EQ(used_slots(vqd::kGsTablePixelShader), 0u);
}

// With no element codes the input signature is empty, and there is nothing to make a device layout
// from. The entry still counts as resolved, so its status has to be read to tell this case from
// one not yet resolved; the null layout does not show it.
TEST_F(ShaderStage, SignatureWithoutEntriesResolvesWithoutADeviceLayout) {
    StageBlockSpec spec = vertex_spec();
    spec.elements.clear();
    spec.vertex_format = "GSP0VTX0";
    const std::vector<uint8_t> block = BuildStageBlock(spec);
    const uint64_t h = vqd::gs_create_vertex_shader_locked(block.data(), block.size(), nullptr);
    auto* v = static_cast<vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, uint32_t(h)));
    ASSERT_TRUE(v && v->default_layout);
    EXPECT_EQ(v->default_layout->layout, nullptr);
    EXPECT_EQ(v->default_layout->status, vqd::kGsInputLayoutResolved);
    vqd::gs_release_vertex_shader(h);
}

// Eight threads ask for the same key at once, and all of them must get one object. Twenty rounds,
// each with a fresh key, repeat the moment when the entry does not exist yet.
TEST_F(ShaderStage, ThreadsAskingForTheSameNewLayoutMakeItOnce) {
    const std::vector<uint8_t> block = BuildStageBlock(vertex_spec());
    const uint64_t h = vqd::gs_create_vertex_shader_locked(block.data(), block.size(), nullptr);
    auto* v = static_cast<vqd::cgs_vertex_shader*>(vqd::gs_shader_stage_get(vqd::kGsStageVertex, uint32_t(h)));
    ASSERT_NE(v, nullptr);
    for (uint64_t key = 1; key <= 20; ++key) {
        // The vector has its full size before any thread starts, and each thread writes its own
        // element, so the results need no lock. The thread number is captured by value because the
        // loop changes it.
        std::vector<vqd::cgs_input_layout*> got(8, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] { got[t] = vqd::gs_get_input_layout(key, v->declaration, v); });
        // All threads must be finished before the results are read and before key and got, which
        // they hold by reference, go out of scope.
        for (std::thread& t : threads) t.join();
        for (vqd::cgs_input_layout* l : got) EXPECT_EQ(l, got[0]) << key;
        ASSERT_NE(got[0], nullptr);
        EXPECT_EQ(got[0]->key, key);
    }
    vqd::gs_release_vertex_shader(h);
}

}  // namespace
