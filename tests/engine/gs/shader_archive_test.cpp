// Shader archives: one effect per "fxo" member of the root folder, other members ignored, an empty root
// loads, and a broken member or a file that is no archive refuses the whole archive.
#include "engine/gs/shader_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/effect_file.h"
#include "engine/gs/effect_handles.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/shader_stage.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/shader_block.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::ParMember;

// The returned string holds raw bytes, zeros included, because it is built from iterators and not
// from a C string. The identity is shifted into 0xA0 and up, so identity 1 becomes 0xA1 and
// effects built with different identities carry different stage blocks.
std::string archive_stage(char kind, uint8_t identity) {
    zelk_test::StageBlockSpec s;
    s.kind = kind;
    s.identity = uint8_t(0xA0 + identity);
    // The comma operator keeps both assignments under the one if; a semicolon in its place would
    // give pixel stages the vertex elements too. Shift binds tighter than or, so the second
    // element is 33 | 65536 = 65569.
    if (kind == 'V') s.container = zelk_test::VertexContainer(), s.elements = {1, 33 | 1 << 16};
    if (kind == 'P') s.container = zelk_test::PixelContainer();
    const std::vector<uint8_t> b = zelk_test::BuildStageBlock(s);
    return std::string(b.begin(), b.end());
}

// Both stages get the same identity. The name is what the tests later pass through
// gs_make_name_key to find the effect, so effects meant to be live together need different names.
std::string effect_image(const std::string& name, uint8_t identity) {
    zelk_test::EffectSpec e;
    e.name = name;
    const std::string v = archive_stage('V', identity), p = archive_stage('P', identity);
    e.vertex.assign(v.begin(), v.end());
    e.pixel.assign(p.begin(), p.end());
    const std::vector<uint8_t> b = zelk_test::BuildEffect(e);
    return std::string(b.begin(), b.end());
}

class ShaderArchive : public gs_test::Graphics {
protected:
    // Counts the non-zero slots of the effect table. It reads g_gs_context without a null check,
    // so the context must exist. Tests compare a count taken before with one taken after, so
    // effects that were already there do not matter.
    uint32_t effects_in_use() const {
        const vqd::gs_slot_table& t = vqd::g_gs_context->tables[vqd::kGsTableEffect];
        uint32_t n = 0;
        for (uint32_t i = 0; i < t.capacity; ++i) n += t.entries[i] != 0;
        return n;
    }
    zelk_test::TempDir dir_;
};

TEST_F(ShaderArchive, CreatesOneEffectPerFxoMemberInOrder) {
    const uint32_t before = effects_in_use();
    const std::string a = effect_image("alpha", 1), c = effect_image("gamma", 2);
    // Longer than both effects together, so the read buffer check below can only match this
    // member's size.
    const std::string big(a.size() + c.size() + 100, 'x');
    const std::string path = dir_.write("s.par", zelk_test::write_par({{"a.fxo", a}, {"b.txt", big}, {"c.fxo", c}}));
    vqd::cgs_shader_archive* arc = vqd::gs_shader_archive_create(path.c_str(), 0, nullptr);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->state, vqd::kGsShaderArchiveLoaded);
    EXPECT_TRUE(vqd::gs_shader_archive_done(arc));
    EXPECT_FALSE(vqd::gs_shader_archive_failed(arc));
    // Capacity counts all three root members, b.txt included, while the count below covers just
    // the two that became effects.
    EXPECT_EQ(arc->capacity, 3u);
    // The buffer is sized for the largest member, even though that one is ignored and yields no
    // effect.
    EXPECT_EQ(arc->read_buffer_size, big.size());
    ASSERT_EQ(vqd::gs_shader_archive_count(arc), 2u);
    EXPECT_EQ(vqd::gs_shader_archive_effect(arc, 0), vqd::gs_find_effect_object(vqd::gs_make_name_key("alpha"))->handle);
    // gamma is the third member but has index 1: a skipped member leaves no gap.
    EXPECT_EQ(vqd::gs_shader_archive_effect(arc, 1), vqd::gs_find_effect_object(vqd::gs_make_name_key("gamma"))->handle);
    // Index 2 is within the capacity of 3 but past the count of 2, and reads as handle 0.
    EXPECT_EQ(vqd::gs_shader_archive_effect(arc, 2), 0u);
    EXPECT_EQ(effects_in_use(), before + 2);
    vqd::gs_shader_archive_destroy(arc);
    EXPECT_EQ(effects_in_use(), before);
}

TEST_F(ShaderArchive, AnEmptyRootLoads) {
    // The only .fxo lies in a subfolder, so the root has no effect to offer and the load still
    // succeeds with a count of 0.
    const std::string path = dir_.write("e.par", zelk_test::write_par({{"sub/x.fxo", effect_image("deep", 3)}}));
    vqd::cgs_shader_archive* arc = vqd::gs_shader_archive_create(path.c_str(), 0, nullptr);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->state, 1);
    EXPECT_EQ(vqd::gs_shader_archive_count(arc), 0u);
    vqd::gs_shader_archive_destroy(arc);
}

TEST_F(ShaderArchive, RefusedFiles) {
    const uint32_t before = effects_in_use();
    std::string broken = effect_image("broken", 4);
    // Damages the effect image before it is packed, so the archive around it stays well formed and
    // the refusal comes from the member.
    broken[0] = 'X';
    // The good member comes first, so its effect is created before the broken one is reached and
    // has to be undone.
    const std::string bad_member = dir_.write("bad.par", zelk_test::write_par({{"a.fxo", effect_image("good", 5)}, {"b.fxo", broken}}));
    const std::string not_archive = dir_.write("no.par", std::string(200, 'z'));
    std::string truncated = zelk_test::write_par({{"a.fxo", effect_image("cut", 6)}});
    truncated.resize(truncated.size() / 2);
    const std::string cut = dir_.write("cut.par", truncated);
    for (const std::string& p : {bad_member, not_archive, cut, dir_.file("missing.par")})
        EXPECT_EQ(vqd::gs_shader_archive_create(p.c_str(), 0, nullptr), nullptr) << p;
    EXPECT_EQ(effects_in_use(), before);  // the good member's effect went with the refused archive
}

TEST_F(ShaderArchive, MembersClaimingHugeSizesAreRefusedNotAllocated) {
    zelk_test::ParLayout layout;
    const std::string good = effect_image("fine", 7);
    std::string bytes = zelk_test::write_par({{"a.fxo", good}, {"b.fxo", effect_image("huge", 8)}}, {}, &layout);
    // b.fxo's unpacked size (the second word of its 32-byte file record) claims 4 GB.
    const uint32_t huge = 0xFFFF0000u;
    // Skipping a.fxo's 32-byte record and the first word of b.fxo's puts the write at file_offset
    // + 36.
    std::memcpy(&bytes[layout.file_offset + 32 + 4], &huge, 4);
    const std::string path = dir_.write("huge.par", bytes);
    // Loading into a local object keeps it readable after the failure; gs_shader_archive_create
    // would return only nullptr.
    vqd::cgs_shader_archive arc = {};
    EXPECT_EQ(vqd::gs_shader_archive_load(&arc, path.c_str(), 0, nullptr), vqd::kGsFail);
    EXPECT_EQ(arc.read_buffer_size, uint32_t(good.size()));  // the read buffer never took the claimed size
    EXPECT_TRUE(vqd::gs_shader_archive_failed(&arc));
    vqd::gs_shader_archive_release(&arc);
    EXPECT_EQ(vqd::gs_shader_archive_create(path.c_str(), 0, nullptr), nullptr);
}

TEST_F(ShaderArchive, EffectsByIdGoThroughTheOneEntryCache) {
    const std::string image = effect_image("cached", 9);
    const uint64_t handle = vqd::gs_create_effect_from_memory(image.data(), image.size());
    ASSERT_NE(handle, 0u);
    const uint32_t id = vqd::gs_find_effect_id(vqd::gs_make_name_key("cached"));
    // The id is bits 32 to 47 of the handle: 0x0001000500000000 would give id 5.
    EXPECT_EQ(id, uint32_t(handle >> 32) & 0xFFFF);
    EXPECT_EQ(vqd::gs_find_effect_id(vqd::gs_make_name_key("absent")), 0u);
    vqd::cgs_effect* e = vqd::gs_find_effect_object(vqd::gs_make_name_key("cached"));
    // The id lookup filled the cache: no search for it, and one search for another id.
    const uint32_t searches = vqd::gs_effect_id_searches();
    EXPECT_EQ(vqd::gs_get_effect(id), e);
    EXPECT_EQ(vqd::gs_get_effect(id), e);
    EXPECT_EQ(vqd::gs_effect_id_searches(), searches);
    EXPECT_EQ(vqd::gs_get_effect(id + 100), nullptr);
    EXPECT_EQ(vqd::gs_get_effect(id), e);  // searched again after the miss, then cached
    EXPECT_EQ(vqd::gs_get_effect(id), e);
    // The two searches are the miss on id + 100 and the repeat for id right after it; the last
    // lookup adds none.
    EXPECT_EQ(vqd::gs_effect_id_searches(), searches + 2);
    EXPECT_EQ(vqd::gs_find_effect_by_id(id), e);
    // Creation holds the first reference, so this one makes 2 and the effect needs two releases to
    // go.
    EXPECT_EQ(vqd::gs_effect_add_ref(id), 2u);
    EXPECT_EQ(vqd::gs_release_effect_by_id(id), 1u);
    // Id 0 is what a failed name lookup returns; releasing it gives 0 and leaves the other
    // effect's count alone.
    EXPECT_EQ(vqd::gs_release_effect_by_id(0), 0u);
    EXPECT_EQ(vqd::gs_release_effect_by_id(id), 0u);  // destroyed: the cache is emptied
    EXPECT_EQ(vqd::gs_get_effect(id), nullptr);
    // One more than at the previous check, for all six calls in between.
    EXPECT_EQ(vqd::gs_effect_id_searches(), searches + 3);
    EXPECT_EQ(vqd::gs_effect_add_ref(id), 0u);
    // An effect destroyed by handle leaves no stale cache entry either.
    const uint64_t again = vqd::gs_create_effect_from_memory(image.data(), image.size());
    const uint32_t id2 = uint32_t(again >> 32) & 0xFFFF;
    // This lookup also puts id2 in the cache; without it the check after the release would not
    // exercise a stale entry.
    ASSERT_NE(vqd::gs_get_effect(id2), nullptr);
    vqd::gs_release_effect(again);
    EXPECT_EQ(vqd::gs_get_effect(id2), nullptr);
}

TEST_F(ShaderArchive, ScanStatesOnAnObject) {
    vqd::cgs_shader_archive arc = {};
    // A zeroed object that was never loaded does not count as done.
    EXPECT_FALSE(vqd::gs_shader_archive_done(&arc));
    const std::string not_archive = dir_.write("no.par", std::string(64, 'q'));
    EXPECT_EQ(vqd::gs_shader_archive_load(&arc, not_archive.c_str(), 0, nullptr), vqd::kGsFail);
    EXPECT_TRUE(vqd::gs_shader_archive_failed(&arc));
    vqd::gs_shader_archive_release(&arc);
}

}  // namespace
