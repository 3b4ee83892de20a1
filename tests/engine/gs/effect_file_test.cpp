// Effect files: one effect per name, handles that embed their stage slots, stage sets for the optional
// stages, and refusal of images that are old, short or point outside themselves.
#include "engine/gs/effect_file.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/avl_tree.h"
#include "engine/gs/shader_stage.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/shader_block.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::BuildEffect;
using zelk_test::BuildStageBlock;
using zelk_test::EffectSpec;
using zelk_test::StageBlockSpec;

// Counts the nonzero entries over the table's whole capacity, so gaps left by released slots do
// not matter. The result includes what start-up registered; effect_used_slots takes that part off.
uint32_t effect_all_slots(uint32_t table) {
    const vqd::gs_slot_table& t = vqd::g_gs_context->tables[table];
    uint32_t n = 0;
    for (uint32_t i = 0; i < t.capacity; ++i) n += t.entries[i] != 0;
    return n;
}

// What start-up left in each table (the built-in stages and effects) and the registry roots then.
uint32_t g_effect_started[vqd::kGsIdTableCount];
// Taken in SetUp, before a test creates anything. A failed creation or a last release must bring
// the effect tree back to exactly this many nodes.
uint32_t g_started_effect_nodes;
// One count for each root in shader_roots, in the same order.
uint32_t g_effect_started_nodes[7];

// Walks the tree from its first link to its last. The path object carries the position from
// avl_first to each avl_next, so one walk must use the same one throughout.
uint32_t effect_nodes(uint64_t root) {
    vqd::avl_path path;
    uint32_t n = 0;
    for (vqd::avl_link* l = vqd::avl_first(root, path); l != nullptr; l = vqd::avl_next(l, path)) ++n;
    return n;
}

// Slots taken beyond what start-up registered.
uint32_t effect_used_slots(uint32_t table) { return effect_all_slots(table) - g_effect_started[table]; }

// Zero means that no stage, stage set or effect made by the test still holds a slot. The
// subtraction is unsigned, so a single table that fell below its start-up count shows up as a huge
// number and not as zero.
uint32_t used_everywhere() {
    uint32_t n = 0;
    for (uint32_t t : {vqd::kGsTableVertexShader, vqd::kGsTablePixelShader, vqd::kGsTableGeometryShader,
                       vqd::kGsTableHullShader, vqd::kGsTableDomainShader, vqd::kGsTableStageSet, vqd::kGsTableEffect})
        n += effect_used_slots(t);
    return n;
}

// Builds one stage block of the given kind. Kind and identity together decide which stage it is:
// identity 1 becomes 0x81, and two tests' worth of effects with the same kind and identity share
// one stage. Identities must stay below 128, because 0x80 + 128 wraps to 0 in the byte and loses
// the distance from the built-in stages.
std::vector<uint8_t> stage(char kind, uint8_t identity, uint32_t version = 0x00050001) {
    StageBlockSpec s;
    s.kind = kind;
    s.identity = uint8_t(0x80 + identity);  // clear of the built-in stages' identities
    s.version = version;
    if (kind == 'V') s.container = zelk_test::VertexContainer(), s.elements = {1, 33 | 1 << 16};
    if (kind == 'P') s.container = zelk_test::PixelContainer();
    if (kind == 'G') s.container.program_type = 2;
    if (kind == 'H') s.container = zelk_test::HullContainer();
    if (kind == 'D') s.container.program_type = 4;
    return BuildStageBlock(s);
}

// The smallest ordinary effect: a vertex and a pixel stage and no optional ones, so its handle has
// nothing in the top 16 bits. Specs with the same identity hold the same two stages, whatever
// their names.
EffectSpec plain(const std::string& name, uint8_t identity = 1) {
    EffectSpec e;
    e.name = name;
    e.vertex = stage('V', identity);
    e.pixel = stage('P', identity);
    return e;
}

class Effect : public gs_test::Graphics {
protected:
    void SetUp() override {
        // The base must run first, because the baselines below are read from the context in
        // g_gs_context. They are globals rewritten for every test, so each test compares against
        // its own start-up state.
        gs_test::Graphics::SetUp();
        for (uint32_t t = 0; t < vqd::kGsIdTableCount; ++t) g_effect_started[t] = effect_all_slots(t);
        g_started_effect_nodes = effect_nodes(vqd::g_gs_context->effect_root);
        for (int k = 0; k < 7; ++k) g_effect_started_nodes[k] = effect_nodes(vqd::g_gs_context->shader_roots[k]);
    }
};

// Also pins the handle layout: bits 0-15 are the vertex slot, 16-31 the pixel slot, 32-47 the
// effect slot and 48-63 belong to the optional stages. Slots count from 1, so with three built-in
// vertex stages the first new one would be 4, and 0 can mean "none".
TEST_F(Effect, SameNameTwiceGivesTheSameHandleWithCountTwo) {
    const std::vector<uint8_t> image = BuildEffect(plain("model_rigid"));
    const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
    ASSERT_NE(h, 0u);
    // The first slots after the built-ins.
    EXPECT_EQ(h & 0xFFFF, g_effect_started[vqd::kGsTableVertexShader] + 1);
    EXPECT_EQ((h >> 16) & 0xFFFF, g_effect_started[vqd::kGsTablePixelShader] + 1);
    EXPECT_EQ((h >> 32) & 0xFFFF, g_effect_started[vqd::kGsTableEffect] + 1);
    EXPECT_EQ(h >> 48, 0u);
    // A second file of the same name yields the first effect whatever it holds.
    const std::vector<uint8_t> other = BuildEffect(plain("MODEL_RIGID", 9));
    // Names match without regard to case, and the stages in the second image (identity 9) are not
    // registered: the vertex table below still shows one slot in use.
    EXPECT_EQ(vqd::gs_create_effect(other.data(), other.size()), h);
    const vqd::gs_name_key key = vqd::gs_make_name_key("model_rigid");
    // This lookup takes no reference, unlike gs_find_effect; the count stays at the two from the
    // creations.
    vqd::cgs_effect* e = vqd::gs_find_effect_object(key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reference_count, 2u);
    EXPECT_EQ(effect_used_slots(vqd::kGsTableVertexShader), 1u);
    EXPECT_EQ(vqd::gs_release_effect(h), 1u);
    EXPECT_EQ(vqd::gs_release_effect(h), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
    EXPECT_EQ(effect_nodes(vqd::g_gs_context->effect_root), g_started_effect_nodes);
    EXPECT_EQ(vqd::gs_find_effect(key), 0u);
}

// Each image fails at a different point, and whatever was registered before that point must be
// given back. In long_pixel, for example, the vertex block is sound and only the pixel block is
// bad.
TEST_F(Effect, OldOrBrokenImagesLeaveTheRegistriesUntouched) {
    EffectSpec old = plain("old");
    // The highest value below 0x00050000, so only the version comparison can refuse it.
    old.version = 0x0004FFFF;
    EffectSpec old_vertex = plain("old_vertex");
    // One below the version that stage() uses by default. The effect header itself is acceptable
    // here; the refusal comes from the vertex stage.
    old_vertex.vertex = stage('V', 1, 0x00050000);
    std::vector<uint8_t> outside = BuildEffect(plain("outside"));
    // The words are little-endian, so these two bytes make the low half of the offset 0xFFF0, or
    // 65520.
    outside[48] = 0xF0, outside[49] = 0xFF;  // vertex block offset past the file
    std::vector<uint8_t> long_pixel = BuildEffect(plain("long_pixel"));
    long_pixel[60] += 1;  // pixel block one byte longer than the file
    const std::vector<uint8_t> images[] = {BuildEffect(old), BuildEffect(old_vertex), outside, long_pixel};
    for (const std::vector<uint8_t>& image : images) {
        EXPECT_EQ(vqd::gs_create_effect(image.data(), image.size()), 0u);
        EXPECT_EQ(used_everywhere(), 0u);
        EXPECT_EQ(effect_nodes(vqd::g_gs_context->effect_root), g_started_effect_nodes);
        // The slot tables and the name trees are separate records, so a stage could leave its
        // table and still be linked in a tree; both are checked.
        for (int k = 0; k < 7; ++k) EXPECT_EQ(effect_nodes(vqd::g_gs_context->shader_roots[k]), g_effect_started_nodes[k]) << k;
    }
    const std::vector<uint8_t> good = BuildEffect(plain("short"));
    EXPECT_EQ(vqd::gs_create_effect(good.data(), 79), 0u);
    EXPECT_EQ(vqd::gs_create_effect(good.data(), good.size() - 1), 0u);  // the pixel block is cut
    EXPECT_EQ(used_everywhere(), 0u);
}

// An optional stage that cannot be built does not fail the effect, unlike a bad vertex or pixel
// stage. The effect still gets a stage set, an empty one with key 0, and releasing the effect has
// to free that set too.
TEST_F(Effect, CorruptGeometryBuildsTheEffectWithoutIt) {
    EffectSpec spec = plain("geo");
    spec.geometry = stage('G', 1);
    spec.geometry[0] = 'X';
    const std::vector<uint8_t> image = BuildEffect(spec);
    const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h & vqd::kGsEffectHasGeometry, 0u);
    // The low 14 bits of the top field are the set's slot; the mask removes the two bits above
    // them.
    vqd::cgs_stage_set* set = vqd::gs_stage_set_get(uint32_t(h >> 48) & 0x3FFF);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->key, 0u);
    EXPECT_TRUE(set->stages[0] == nullptr && set->stages[1] == nullptr && set->stages[2] == nullptr);
    EXPECT_EQ(vqd::gs_release_effect(h), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
}

TEST_F(Effect, GeometryAndTessellationStagesGoIntoOneSharedSet) {
    EffectSpec a = plain("tess_a");
    a.geometry = stage('G', 1);
    a.hull = stage('H', 1);
    a.domain = stage('D', 1);
    // A different identity gives this effect its own vertex and pixel stages, so the stage set is
    // the only thing the two can share.
    EffectSpec b = plain("tess_b", 2);
    b.geometry = a.geometry, b.hull = a.hull, b.domain = a.domain;
    const std::vector<uint8_t> ia = BuildEffect(a), ib = BuildEffect(b);
    const uint64_t ha = vqd::gs_create_effect(ia.data(), ia.size());
    const uint64_t hb = vqd::gs_create_effect(ib.data(), ib.size());
    ASSERT_NE(ha, 0u);
    ASSERT_NE(hb, 0u);
    EXPECT_NE(ha & vqd::kGsEffectHasGeometry, 0u);
    EXPECT_NE(ha & vqd::kGsEffectHasTessellation, 0u);
    EXPECT_EQ(ha >> 48, hb >> 48);  // the same set
    vqd::cgs_stage_set* set = vqd::gs_stage_set_get(uint32_t(ha >> 48) & 0x3FFF);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->reference_count, 2u);
    // The key packs the three stage slots into 16-bit fields, here 0x100010001. The literal ones
    // hold only while start-up leaves the geometry, hull and domain tables empty; a built-in stage
    // in one of them would shift its field.
    EXPECT_EQ(set->key, 1u | 1ull << 16 | 1ull << 32);
    ASSERT_NE(set->stages[1], nullptr);
    EXPECT_EQ(set->stages[1]->reference_count, 1u);  // held by the set only
    EXPECT_EQ(vqd::gs_release_effect(ha), 0u);
    // The first effect is gone, yet the set stays because the second effect still holds a
    // reference to it.
    EXPECT_EQ(effect_used_slots(vqd::kGsTableStageSet), 1u);
    EXPECT_EQ(vqd::gs_release_effect(hb), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
}

// Tessellation needs both stages. The hull on its own is sound, but it must not keep a slot once
// the pair is incomplete, while the vertex and pixel stages still make a valid effect.
TEST_F(Effect, AHullWithoutADomainDropsBoth) {
    EffectSpec spec = plain("half_tess");
    spec.hull = stage('H', 1);
    const std::vector<uint8_t> image = BuildEffect(spec);
    const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h & vqd::kGsEffectHasTessellation, 0u);
    EXPECT_EQ(effect_used_slots(vqd::kGsTableHullShader), 0u);
    EXPECT_EQ(vqd::gs_release_effect(h), 0u);
}

// Flag 4 stands for a pixel stage and 2 for a vertex stage, so an effect with both reports 6. An
// effect with neither is valid to create but cannot be described.
TEST_F(Effect, DescribesItsStages) {
    EffectSpec pixel_only;
    pixel_only.name = "pixel_only";
    pixel_only.pixel = stage('P', 3);
    EffectSpec empty;
    empty.name = "empty";
    const std::vector<uint8_t> a = BuildEffect(pixel_only), b = BuildEffect(empty), c = BuildEffect(plain("both"));
    const uint64_t ha = vqd::gs_create_effect(a.data(), a.size());
    const uint64_t hb = vqd::gs_create_effect(b.data(), b.size());
    const uint64_t hc = vqd::gs_create_effect(c.data(), c.size());
    ASSERT_TRUE(ha && hb && hc);
    EXPECT_EQ(ha & 0xFFFF, 0u);
    EXPECT_EQ(hb & ~(0xFFFFull << 32), 0u);  // only its effect slot
    vqd::gs_effect_stage_description d;
    EXPECT_EQ(vqd::gs_describe_effect_stages(&d, ha), 0);
    EXPECT_EQ(d.flags, 4u);
    EXPECT_EQ(vqd::gs_describe_effect_stages(&d, hb), vqd::kGsFail);
    // The description still held 4 from the call before, so this shows that a failing call clears
    // the flags too.
    EXPECT_EQ(d.flags, 0u);
    EXPECT_EQ(vqd::gs_describe_effect_stages(&d, hc), 0);
    EXPECT_EQ(d.flags, 6u);
    EXPECT_NE(d.vertex_declaration, nullptr);
    for (uint64_t h : {ha, hb, hc}) EXPECT_EQ(vqd::gs_release_effect(h), 0u);
}

// The numbers follow one count through every way of taking and dropping a reference: creation
// makes it 1, and gs_find_effect adds one because it returns a handle that the caller must
// release.
TEST_F(Effect, ReferencesByHandleKeyAndObject) {
    const std::vector<uint8_t> image = BuildEffect(plain("refs"));
    const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
    const vqd::gs_name_key key = vqd::gs_make_name_key("refs");
    EXPECT_EQ(vqd::gs_find_effect(key), h);  // 2
    EXPECT_EQ(vqd::gs_add_effect_ref(h), 3u);
    EXPECT_EQ(vqd::gs_add_effect_ref_by_key(key), 4u);
    // No reference is taken here, which is why the next call goes from 4 to 5.
    vqd::cgs_effect* e = vqd::gs_find_effect_object(key);
    EXPECT_EQ(vqd::gs_add_effect_ref_object(e), 5u);
    EXPECT_EQ(vqd::gs_release_effect_object(e), 4u);
    EXPECT_EQ(vqd::gs_release_effect_by_key(key), 3u);
    EXPECT_EQ(vqd::gs_release_effect(h), 2u);
    const vqd::gs_name_key nothing = vqd::gs_make_name_key("nothing");
    EXPECT_EQ(vqd::gs_release_effect_by_key(nothing), 0u);
    EXPECT_EQ(vqd::gs_add_effect_ref_by_key(nothing), 0u);
    // These handles name only an effect slot, and no effect lives there. The 0 returned looks the
    // same as a last release; the next release of the real handle giving 1 shows that its count
    // was not touched.
    EXPECT_EQ(vqd::gs_release_effect(uint64_t(40) << 32), 0u);
    EXPECT_EQ(vqd::gs_release_effect(uint64_t(0xFFFF) << 32), 0u);
    EXPECT_EQ(vqd::gs_release_effect(h), 1u);
    EXPECT_EQ(vqd::gs_release_effect(h), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
}

TEST_F(Effect, FromStagesAndFromAFile) {
    const std::vector<uint8_t> v = stage('V', 7), p = stage('P', 7);
    const uint64_t vh = vqd::gs_create_vertex_shader_locked(v.data(), v.size(), nullptr);
    const uint64_t ph = vqd::gs_create_pixel_shader_locked(p.data(), p.size(), nullptr);
    const vqd::gs_name_key key = vqd::gs_make_name_key("<made>");
    const uint64_t h = vqd::gs_create_effect_from_stages(key, vh, ph);
    // Stage handles already sit in their own fields of the effect handle, so joining them with OR
    // gives its low 32 bits.
    EXPECT_EQ(h & 0xFFFFFFFF, vh | ph);
    // The name is found first, so the zero stage handles are ignored and the existing effect gains
    // a second reference. That is why two releases are needed below.
    EXPECT_EQ(vqd::gs_create_effect_from_stages(key, 0, 0), h);
    EXPECT_EQ(vqd::gs_release_vertex_shader(vh), 1u);  // the effect holds one
    EXPECT_EQ(vqd::gs_release_pixel_shader(ph), 1u);
    EXPECT_EQ(vqd::gs_release_effect(h), 1u);
    EXPECT_EQ(vqd::gs_release_effect(h), 0u);
    EXPECT_EQ(used_everywhere(), 0u);

    const std::vector<uint8_t> image = BuildEffect(plain("filed"));
    zelk_test::TempDir dir;
    // Building the string from iterators keeps the zero bytes of the image; a C string would end
    // at the first one.
    const std::string path = dir.write("filed.fxo", std::string(image.begin(), image.end()));
    const uint64_t f = vqd::gs_load_effect(path.c_str());
    EXPECT_NE(f, 0u);
    EXPECT_EQ(vqd::gs_load_effect(path.c_str()), f);
    EXPECT_EQ(vqd::gs_load_effect(dir.file("missing.fxo").c_str()), 0u);
    // Two loads took two references, so this one only brings the count to 1.
    vqd::gs_release_effect(f);
    EXPECT_EQ(vqd::gs_release_effect(f), 0u);
}

TEST_F(Effect, AFullEffectTableRefusesAndKeepsNoStage) {
    std::vector<uint64_t> handles;
    EffectSpec empty;
    // Starts at the number of built-in effects, so the loop makes exactly as many as there are
    // free slots. Every name must differ, since a repeated one would return an existing effect and
    // take no slot.
    for (uint32_t i = g_effect_started[vqd::kGsTableEffect]; i < vqd::g_gs_context->tables[vqd::kGsTableEffect].capacity; ++i) {
        empty.name = "e" + std::to_string(i);
        const std::vector<uint8_t> image = BuildEffect(empty);
        handles.push_back(vqd::gs_create_effect(image.data(), image.size()));
        ASSERT_NE(handles.back(), 0u);
    }
    // This one does have vertex and pixel stages, so the refusal for want of an effect slot must
    // also give those back.
    const std::vector<uint8_t> image = BuildEffect(plain("one_too_many"));
    EXPECT_EQ(vqd::gs_create_effect(image.data(), image.size()), 0u);
    EXPECT_EQ(effect_used_slots(vqd::kGsTableVertexShader) + effect_used_slots(vqd::kGsTablePixelShader), 0u);
    for (uint64_t h : handles) EXPECT_EQ(vqd::gs_release_effect(h), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
}

TEST_F(Effect, AnImageWithoutPartsIsAnEffectButAShortHeaderIsNot) {
    EffectSpec empty;
    empty.name = "no_parts";
    const std::vector<uint8_t> image = BuildEffect(empty);
    // Makes sure that the image is the bare header, so that cutting one byte really cuts the
    // header.
    ASSERT_EQ(image.size(), vqd::kGsEffectHeaderSize);
    // One byte short of the header: the part words are not all in the image.
    EXPECT_EQ(vqd::gs_create_effect(image.data(), image.size() - 1), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
    const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h & ~0xFFFF00000000ull, 0u);  // only its effect slot
    EXPECT_EQ(vqd::gs_release_effect(h), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
}

// The lower limit is inclusive: exactly kGsEffectVersion is accepted, with both stages present in
// the handle.
TEST_F(Effect, TheOldestAcceptedVersionBuilds) {
    EffectSpec oldest = plain("oldest");
    oldest.version = vqd::kGsEffectVersion;
    const std::vector<uint8_t> image = BuildEffect(oldest);
    const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
    ASSERT_NE(h, 0u);
    EXPECT_NE(h & 0xFFFF, 0u);
    EXPECT_NE(h & 0xFFFF0000, 0u);
    EXPECT_EQ(vqd::gs_release_effect(h), 0u);
    EXPECT_EQ(used_everywhere(), 0u);
}

// One bad offset is enough to lose the pair. In each pass the other stage is sound, and it must
// not keep its slot either.
TEST_F(Effect, TessellationOffsetsPastTheirContainerDropBothStages) {
    for (const size_t word : {size_t(16), size_t(24)}) {  // the hull offset, then the domain offset
        EffectSpec spec = plain(word == 16 ? "far_hull" : "far_domain");
        spec.hull = stage('H', 1);
        spec.domain = stage('D', 1);
        std::vector<uint8_t> image = BuildEffect(spec);
        uint32_t container;
        // The word at 72 is the container's offset in the image, and the two offsets patched below
        // lie inside that container. Copying with memcpy avoids any alignment demand on the byte
        // vector.
        std::memcpy(&container, &image[72], 4);
        const uint32_t far = 0xFFFF0000u;
        std::memcpy(&image[container + word], &far, 4);
        const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
        ASSERT_NE(h, 0u) << word;
        EXPECT_EQ(h & vqd::kGsEffectHasTessellation, 0u) << word;
        EXPECT_EQ(effect_used_slots(vqd::kGsTableHullShader) + effect_used_slots(vqd::kGsTableDomainShader), 0u);
        EXPECT_EQ(vqd::gs_release_effect(h), 0u);
        EXPECT_EQ(used_everywhere(), 0u);
    }
}

// With every stage-set slot taken, an effect that needs a set of its own is refused and keeps nothing.
TEST_F(Effect, AFullStageSetTableRefusesTheEffectThatNeedsOne) {
    const uint32_t free_sets =
        vqd::g_gs_context->tables[vqd::kGsTableStageSet].capacity - g_effect_started[vqd::kGsTableStageSet];
    std::vector<uint64_t> sets;
    // The stage-set calls are made with the stage lock held. It is left again before
    // gs_create_effect, which the other tests also call without it.
    vqd::gs_stage_lock_enter();
    for (uint32_t i = 0; i < free_sets; ++i) {
        EffectSpec spec;
        spec.name = "set" + std::to_string(i);
        // Each i gives a different hull and domain pair: i = 10 gives hull 2 and domain 3. Equal
        // pairs would share one set and leave a slot free. The hull identity stays below 128 as
        // long as i is under 1016.
        spec.hull = stage('H', uint8_t(1 + i / 8));
        spec.domain = stage('D', uint8_t(1 + i % 8));
        const std::vector<uint8_t> image = BuildEffect(spec);
        sets.push_back(vqd::gs_create_stage_set(image.data(), image.size()));
        ASSERT_NE(sets.back(), 0u) << i;
    }
    vqd::gs_stage_lock_leave();
    EffectSpec spec = plain("no_set_left");
    spec.geometry = stage('G', 1);
    const std::vector<uint8_t> image = BuildEffect(spec);
    EXPECT_EQ(vqd::gs_create_effect(image.data(), image.size()), 0u);
    EXPECT_EQ(effect_used_slots(vqd::kGsTableEffect), 0u);
    // Hull and domain slots are left out because the filler sets still hold theirs.
    EXPECT_EQ(effect_used_slots(vqd::kGsTableVertexShader) + effect_used_slots(vqd::kGsTablePixelShader) +
                  effect_used_slots(vqd::kGsTableGeometryShader),
              0u);
    EXPECT_EQ(effect_nodes(vqd::g_gs_context->effect_root), g_started_effect_nodes);
    vqd::gs_stage_lock_enter();
    for (uint64_t id : sets) vqd::gs_destroy_stage_set(vqd::gs_stage_set_get(uint32_t(id >> 48) & 0x3FFF));
    vqd::gs_stage_lock_leave();
    EXPECT_EQ(used_everywhere(), 0u);
}

// Names 0 and 2 share their stages, as do 1 and 3, so threads compete over stage counts as well as
// effect counts. Effects are created and destroyed again and again as their counts reach zero.
TEST_F(Effect, ManyThreadsCreateFindAndReleaseTheSameEffects) {
    std::vector<std::vector<uint8_t>> images;
    for (int i = 0; i < 4; ++i) images.push_back(BuildEffect(plain("shared" + std::to_string(i), uint8_t(1 + i % 2))));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const std::vector<uint8_t>& image = images[(t + round) % images.size()];
                const uint64_t h = vqd::gs_create_effect(image.data(), image.size());
                if (h == 0) {
                    ADD_FAILURE() << "creation failed";
                    return;
                }
                // Must pick the same number as the image above, which holds because there are four
                // images: thread 3 in round 2 uses image 1 and the name "shared1".
                const vqd::gs_name_key key = vqd::gs_make_name_key(("shared" + std::to_string((t + round) % 4)).c_str());
                const uint64_t found = vqd::gs_find_effect(key);
                // The reference held through h keeps the effect alive, so the lookup has to find
                // this same one whatever the other threads release.
                EXPECT_EQ(found, h);
                vqd::gs_effect_stage_description d;
                EXPECT_EQ(vqd::gs_describe_effect_stages(&d, h), 0);
                // Drops the reference taken by the lookup; the next line drops the one from
                // creation. Each round therefore leaves the counts as it found them.
                vqd::gs_release_effect(found);
                vqd::gs_release_effect(h);
            }
        });
    // The threads use images by reference, and the totals below mean something only once every
    // round has finished.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(used_everywhere(), 0u);
    EXPECT_EQ(effect_nodes(vqd::g_gs_context->effect_root), g_started_effect_nodes);
}

}  // namespace
