/*
 * Exercises a holder that owns one loaded shader archive: opening it, entering its effects in the
 * render backend's constant tables, and giving their references back on close. The fixture starts
 * a file system and the graphics layer, because archives are read from files and their effects
 * become graphics objects. Tests either write an archive file or assemble a loaded archive from
 * effects already created. Registration shows as table records that lost their marker, and dropped
 * references show as names that can no longer be found. The last test covers particle geometry
 * records, which give back two vertex buffers and an effect.
 */
#include "engine/model/shader_archive_holder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/effect_file.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/shader_archive.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/time.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/shader_block.h"
#include "tests/support/temp_dir.h"

namespace {
namespace shader_archive_holder_test_detail {

using namespace vqd;

constexpr uint64_t kUnregistered = 0x5A5A5A5A5A5A5A5Aull;

// A graphics layer over a running engine file system, as at game start.
class ShaderArchiveHolder : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        ASSERT_EQ(handle_table_init(4096), 0u);
        ASSERT_EQ(time_init(), 0u);
        ASSERT_EQ(file_system_start(128, 0), 0u);
        gs_config c = gs_test::small_config();
        ASSERT_GE(gs_init(&c), 0);
    }
    void TearDown() override {
        // Reverse of the start: the graphics layer goes first, while the file system and the
        // handle table it was started on still exist.
        gs_shutdown();
        file_system_stop();
        handle_table_release();
        plat::gpu::control().reset();
    }
    // Every constant record of the render backend holds a value no registration writes.
    static void mark_tables() {
        // The marker goes in after effects are made by hand and before the call that registers, so
        // a changed record can only come from that call.
        for (uint32_t i = 0; i < kShaderTableEntries; ++i)
            g_render.vs_table[i] = {kUnregistered, kUnregistered}, g_render.ps_table[i] = {kUnregistered, kUnregistered};
    }
    // Both stages of the effect have their constant records entered.
    static bool registered(uint64_t effect) {
        // The low 16 bits of a handle index the vertex table and the next 16 the pixel table: a
        // lower half of 0x00050003 means vertex record 3 and pixel record 5.
        return g_render.vs_table[effect & 0xFFFF].block_mask != kUnregistered &&
               g_render.ps_table[(effect >> 16) & 0xFFFF].block_mask != kUnregistered;
    }
    static std::string effect_image(const std::string& name, uint8_t identity) {
        const std::vector<uint8_t> b = zelk_test::BuildEffect(effect_spec(name, identity));
        return std::string(b.begin(), b.end());
    }
    static zelk_test::EffectSpec effect_spec(const std::string& name, uint8_t identity) {
        zelk_test::EffectSpec e;
        e.name = name;
        for (char kind : {'V', 'P'}) {
            zelk_test::StageBlockSpec s;
            s.kind = kind;
            // Both stages of an effect share the identity, and each effect in these tests passes
            // its own number: 4 gives 0x94.
            s.identity = uint8_t(0x90 + identity);
            s.container = kind == 'V' ? zelk_test::VertexContainer() : zelk_test::PixelContainer();
            if (kind == 'V') s.elements = {1, 33 | 1 << 16};
            (kind == 'V' ? e.vertex : e.pixel) = zelk_test::BuildStageBlock(s);
        }
        return e;
    }
    // An effect of its own name, as an archive member would make it.
    uint64_t make_effect(const std::string& name, uint8_t identity) {
        const std::string image = effect_image(name, identity);
        return gs_create_effect_from_memory(image.data(), image.size());
    }
    // An archive file of two effects, "fx_a" and "fx_b", and a member that is no effect.
    std::string write_archive() {
        return dir_.write("data/shader/test_shader.par",
                          zelk_test::write_par({{"a.fxo", effect_image("fx_a", 4)},
                                                {"notes.txt", "not an effect"},
                                                {"b.fxo", effect_image("fx_b", 5)}}));
    }

    zelk_test::TempDir dir_;
    // A loaded archive holding the effects (each keeps the reference its creation gave).
    cgs_shader_archive* archive_of(const std::vector<uint64_t>& handles) {
        // The archive is put together in its loaded state, with a count that starts at 0 and rises
        // as effects go in. With no handles the effects array stays null.
        auto* a = static_cast<cgs_shader_archive*>(g_gs_context->current_allocator->allocate(sizeof(cgs_shader_archive), 16));
        *a = cgs_shader_archive{kGsShaderArchiveLoaded, nullptr, uint32_t(handles.size()), 0, nullptr, 0};
        if (!handles.empty())
            a->effects = static_cast<cgs_effect**>(g_gs_context->current_allocator->allocate(8 * handles.size(), 8));
        for (uint64_t h : handles) {
            // The effects are found by name, so callers must have created them as fx0, fx1 and so
            // on, in the order of the handles.
            a->effects[a->count] = gs_find_effect_object(gs_make_name_key(("fx" + std::to_string(a->count)).c_str()));
            EXPECT_EQ(a->effects[a->count]->handle, h);
            ++a->count;
        }
        return a;
    }
};

TEST_F(ShaderArchiveHolder, MissingArchiveGivesNoHolder) {
    EXPECT_EQ(shader_archive_holder_open("data/shader/none.par"), nullptr);
    // This holder lives on the stack, so it is closed but never released; the tests release only
    // holders that live on the heap.
    shader_archive_holder h{1, nullptr};
    EXPECT_EQ(shader_archive_holder_open_into(&h, "data/shader/none.par"), kGsFail);
    EXPECT_EQ(shader_archive_holder_open_async(&h, "data/shader/none.par"), nullptr);
    EXPECT_EQ(h.archive, nullptr);
    shader_archive_holder_close(&h);  // nothing to close
    // Closing lets go of the archive alone and leaves the holder's own count as it was.
    EXPECT_EQ(h.reference_count, 1);
}

TEST_F(ShaderArchiveHolder, RegistersEveryEffectAndReleasesThemOnClose) {
    const uint64_t a = make_effect("fx0", 1), b = make_effect("fx1", 2);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    auto* holder = new shader_archive_holder{1, archive_of({a, b})};
    mark_tables();
    EXPECT_EQ(shader_archive_holder_register(holder), 2u);
    EXPECT_TRUE(registered(a));
    EXPECT_TRUE(registered(b));
    EXPECT_EQ(gs_shader_archive_effect(holder->archive, 1), b);
    EXPECT_EQ(gs_shader_archive_effect(holder->archive, 2), 0u);
    // A second reference lets fx0 outlive the archive. Close must drop just one per effect: fx0
    // goes from 2 to 1 and the release below takes it to 0, while fx1 is gone at once.
    EXPECT_EQ(gs_add_effect_ref(a), 2u);
    shader_archive_holder_close(holder);
    EXPECT_EQ(holder->archive, nullptr);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("fx1")), 0u);  // its only reference went with the archive
    EXPECT_EQ(gs_release_effect(a), 0u);
    // The holder came from new and gets no delete here: the release that returns 0 is its last
    // use.
    EXPECT_EQ(shader_archive_holder_release(holder), 0);
}

TEST_F(ShaderArchiveHolder, OpensAnArchiveFileAndRegistersItsEffects) {
    const std::string path = write_archive();
    // Opening registers the effects by itself, so the marker has to be in place before it.
    mark_tables();
    shader_archive_holder* holder = shader_archive_holder_open(path.c_str());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->reference_count, 1);
    ASSERT_NE(holder->archive, nullptr);
    // The text member is passed over and takes no index, so b.fxo, third in the file, is effect 1.
    ASSERT_EQ(gs_shader_archive_count(holder->archive), 2u);
    const uint64_t a = gs_shader_archive_effect(holder->archive, 0), b = gs_shader_archive_effect(holder->archive, 1);
    EXPECT_EQ(a, gs_find_effect_object(gs_make_name_key("fx_a"))->handle);
    EXPECT_EQ(b, gs_find_effect_object(gs_make_name_key("fx_b"))->handle);
    EXPECT_TRUE(registered(a));
    EXPECT_TRUE(registered(b));
    // No close comes first: the last release of the holder drops the archive too.
    EXPECT_EQ(shader_archive_holder_release(holder), 0);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("fx_a")), 0u);  // the archive held the only references
}

TEST_F(ShaderArchiveHolder, OpensAnArchiveAsynchronously) {
    const std::string path = write_archive();
    shader_archive_holder h{1, nullptr};
    cgs_shader_archive* archive = shader_archive_holder_open_async(&h, path.c_str());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(h.archive, archive);
    // Nothing waits here: the archive already reports done when the call returns.
    EXPECT_TRUE(gs_shader_archive_done(archive));
    EXPECT_FALSE(gs_shader_archive_failed(archive));
    EXPECT_EQ(gs_shader_archive_count(archive), 2u);
    // A file that is no archive fails: the holder keeps nothing (the previous archive closed first).
    const std::string bad = dir_.write("data/shader/bad.par", "no archive at all");
    EXPECT_EQ(shader_archive_holder_open_async(&h, bad.c_str()), nullptr);
    EXPECT_EQ(h.archive, nullptr);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("fx_b")), 0u);
}

TEST_F(ShaderArchiveHolder, AnEmptyArchiveRegistersNothing) {
    shader_archive_holder h{1, archive_of({})};
    EXPECT_EQ(shader_archive_holder_register(&h), 0u);
    shader_archive_holder_close(&h);
}

TEST_F(ShaderArchiveHolder, ParticleGeometryRecords) {
    auto* r = static_cast<particle_geometry_record*>(g_gs_context->current_allocator->allocate(sizeof(particle_geometry_record), 16));
    *r = particle_geometry_record{1, 0, nullptr, 0x7FFFFFFF, nullptr, nullptr};
    particle_geometry_release_contents(r);  // nothing held: nothing happens
    EXPECT_EQ(r->first_vertex_buffer, nullptr);
    // Counted before the buffers and the effect exist, so an equal count at the end means that
    // none of their GPU objects is left.
    const int64_t live = plat::gpu::control().live_objects();
    // The initial bytes sit in a temporary vector that dies with the statement, so the pointer is
    // good only during the call.
    r->first_vertex_buffer = cgs_vertex_buffer_create(3, 4, 0x101, 0, std::vector<uint8_t>(48).data());
    r->second_vertex_buffer = cgs_vertex_buffer_create(3, 4, 0x101, 0, std::vector<uint8_t>(48).data());
    const uint64_t effect = make_effect("fx_particle", 3);
    // The record stores an index and not the whole handle: bits 32 to 47, so 0x0000000700050003
    // gives 7.
    r->effect_index = uint32_t(effect >> 32) & 0xFFFF;
    particle_geometry_release_contents(r);
    EXPECT_EQ(r->first_vertex_buffer, nullptr);
    EXPECT_EQ(r->second_vertex_buffer, nullptr);
    EXPECT_EQ(plat::gpu::control().live_objects(), live);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("fx_particle")), 0u);
    particle_geometry_free(r);
    particle_geometry_free(nullptr);
}

}  // namespace shader_archive_holder_test_detail
}  // namespace
