#include "engine/model/shader_archive_holder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/effect_file.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/shader_archive.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/shader_block.h"

namespace {
namespace shader_archive_holder_test_detail {

using namespace vqd;

class ShaderArchiveHolder : public gs_test::Graphics {
protected:
    // An effect of its own name, as an archive member would make it.
    uint64_t make_effect(const std::string& name, uint8_t identity) {
        zelk_test::EffectSpec e;
        e.name = name;
        for (char kind : {'V', 'P'}) {
            zelk_test::StageBlockSpec s;
            s.kind = kind;
            s.identity = uint8_t(0x90 + identity);
            s.container = kind == 'V' ? zelk_test::VertexContainer() : zelk_test::PixelContainer();
            if (kind == 'V') s.elements = {1, 33 | 1 << 16};
            (kind == 'V' ? e.vertex : e.pixel) = zelk_test::BuildStageBlock(s);
        }
        const std::vector<uint8_t> image = zelk_test::BuildEffect(e);
        return gs_create_effect_from_memory(image.data(), image.size());
    }
    // A loaded archive holding the effects (each keeps the reference its creation gave).
    cgs_shader_archive* archive_of(const std::vector<uint64_t>& handles) {
        auto* a = static_cast<cgs_shader_archive*>(g_gs_context->current_allocator->allocate(sizeof(cgs_shader_archive), 16));
        *a = cgs_shader_archive{kGsShaderArchiveLoaded, nullptr, uint32_t(handles.size()), 0, nullptr, 0};
        if (!handles.empty())
            a->effects = static_cast<cgs_effect**>(g_gs_context->current_allocator->allocate(8 * handles.size(), 8));
        for (uint64_t h : handles) {
            a->effects[a->count] = gs_find_effect_object(gs_make_name_key(("fx" + std::to_string(a->count)).c_str()));
            EXPECT_EQ(a->effects[a->count]->handle, h);
            ++a->count;
        }
        return a;
    }
};

TEST_F(ShaderArchiveHolder, MissingArchiveGivesNoHolder) {
    EXPECT_EQ(shader_archive_holder_open("data/shader/none.par"), nullptr);
    shader_archive_holder h{1, nullptr};
    EXPECT_EQ(shader_archive_holder_open_into(&h, "data/shader/none.par"), kGsFail);
    EXPECT_EQ(shader_archive_holder_open_async(&h, "data/shader/none.par"), nullptr);
    EXPECT_EQ(h.archive, nullptr);
    shader_archive_holder_close(&h);  // nothing to close
    EXPECT_EQ(h.reference_count, 1);
}

TEST_F(ShaderArchiveHolder, RegistersEveryEffectAndReleasesThemOnClose) {
    const uint64_t a = make_effect("fx0", 1), b = make_effect("fx1", 2);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    auto* holder = new shader_archive_holder{1, archive_of({a, b})};
    EXPECT_EQ(shader_archive_holder_register(holder), 2u);
    EXPECT_EQ(gs_shader_archive_effect(holder->archive, 1), b);
    EXPECT_EQ(gs_shader_archive_effect(holder->archive, 2), 0u);
    EXPECT_EQ(gs_add_effect_ref(a), 2u);
    shader_archive_holder_close(holder);
    EXPECT_EQ(holder->archive, nullptr);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("fx1")), 0u);  // its only reference went with the archive
    EXPECT_EQ(gs_release_effect(a), 0u);
    EXPECT_EQ(shader_archive_holder_release(holder), 0);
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
    const int64_t live = plat::gpu::control().live_objects();
    r->first_vertex_buffer = cgs_vertex_buffer_create(3, 4, 0x101, 0, std::vector<uint8_t>(48).data());
    r->second_vertex_buffer = cgs_vertex_buffer_create(3, 4, 0x101, 0, std::vector<uint8_t>(48).data());
    const uint64_t effect = make_effect("fx_particle", 3);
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
