// Render surfaces of their own and the view sets of colour textures.
#include "engine/gs/render_surface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/gpu_texture.h"
#include "engine/gs/target_bind.h"
#include "engine/gs/texture.h"
#include "platform/gpu/control.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using RenderSurface = gs_test::Graphics;

TEST_F(RenderSurface, StandaloneDepthSurfaces) {
    vqd::cgs_render_surface* s = vqd::gs_render_surface_create_depth(64, 32, 0x0612162D, 0, 0x30000000);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, 0x30000000u | vqd::kGsSurfaceStandalone | vqd::kGsSurfaceStencil);
    EXPECT_EQ(s->sample_word, 1u);
    EXPECT_NE(s->target.view, nullptr);
    EXPECT_EQ(s->add_ref(), 2u);
    EXPECT_EQ(s->release(), 1u);
    EXPECT_EQ(s->release(), 0u);

    vqd::cgs_render_surface* plain = vqd::gs_render_surface_create_depth(64, 32, 0x021093A8, 0x0401, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->flags, vqd::kGsSurfaceStandalone);
    EXPECT_EQ(plain->sample_word, 1u);  // one sample has quality 0
    plain->release();
    EXPECT_EQ(vqd::gs_render_sample_word(0x0304), 0x0304u);
}

TEST_F(RenderSurface, CubeViewSetHasARecordPerLevelAndFace) {
    const uint32_t id = vqd::cgs_texture_create(3, 32, 32, 1, 4, 0x8110CD9C, 0x2820, vqd::gs_make_name_key("cube_rt"),
                                                0, nullptr, nullptr);
    ASSERT_NE(id, 0u);
    int32_t result = 1;
    vqd::cgs_render_view_set* set = vqd::cgs_render_view_set::create_for_texture(id, 0xFF000080, &result);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(set->record_count, 24u);
    EXPECT_EQ(set->faces, 6u);
    EXPECT_EQ(set->levels, 4u);
    vqd::cgs_render_target* r = set->record_at(5u << 24 | 2);
    EXPECT_EQ(r, &set->records[17]);
    ASSERT_NE(r->view, nullptr);
    EXPECT_EQ(r->width, 8);
    EXPECT_FLOAT_EQ(r->clear_value[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(r->clear_value[3], 1.0f);
    EXPECT_EQ(set->record_at(6u << 24), nullptr);
    EXPECT_EQ(set->record_at(4), nullptr);
    EXPECT_EQ(set->last_record(), &set->records[23]);
    set->release_records();
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
}

TEST_F(RenderSurface, ArrayViewSetsAndRefusedKinds) {
    const uint32_t array = vqd::cgs_texture_create(10, 16, 16, 3, 1, 0x8110CD9C, 0x2820,
                                                   vqd::gs_make_name_key("array_rt"), 0, nullptr, nullptr);
    ASSERT_NE(array, 0u);
    int32_t result = 1;
    vqd::cgs_render_view_set* set = vqd::cgs_render_view_set::create_for_texture(array, 0, &result);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->record_count, 3u);
    EXPECT_EQ(set->record_at(2u << 8), &set->records[2]);
    set->release_records();
    vqd::cgs_texture_release(array);

    const uint32_t volume = vqd::cgs_texture_create(4, 8, 8, 4, 1, 0x8110CD9C, 0x2820,
                                                    vqd::gs_make_name_key("volume_rt"), 0, nullptr, nullptr);
    ASSERT_NE(volume, 0u);
    EXPECT_EQ(vqd::cgs_render_view_set::create_for_texture(volume, 0, &result), nullptr);
    EXPECT_EQ(result, vqd::kGsFail);
    vqd::cgs_texture_release(volume);
    EXPECT_EQ(vqd::cgs_render_view_set::create_for_texture(0, 0, &result), nullptr);
}

TEST_F(RenderSurface, DepthTexturesReadTheirDepth) {
    const uint32_t id = vqd::gs_depth_texture_create(64, 32, 0x0612162D, 0, vqd::gs_make_name_key("shadow_depth"),
                                                     0x20000000, nullptr);
    ASSERT_NE(id, 0u);
    vqd::cgs_texture_info info;
    ASSERT_EQ(vqd::cgs_texture_get_info(&info, id), 0);
    EXPECT_EQ(info.format, 0x0012562Eu);  // R24_UNORM_X8_TYPELESS
    EXPECT_EQ(info.usage, 2080u);
    EXPECT_EQ(info.width, 64);
    vqd::cgs_render_surface* s = vqd::gs_render_surface_get(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture, id);
    EXPECT_EQ(s->flags & (vqd::kGsSurfaceOwned | vqd::kGsSurfaceStencil), vqd::kGsSurfaceOwned | vqd::kGsSurfaceStencil);
    EXPECT_NE(s->target.view, nullptr);
    // An owned surface counts through its texture.
    EXPECT_EQ(s->release(), 1u);
    EXPECT_EQ(vqd::cgs_texture_find(vqd::gs_make_name_key("shadow_depth"), 0x20000000), id);
    EXPECT_EQ(vqd::cgs_texture_release(id), 1);
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    EXPECT_EQ(vqd::gs_render_surface_get(id), nullptr);

    const uint32_t plain = vqd::gs_depth_texture_create(16, 16, 0x021093A8, 0, vqd::gs_make_name_key("d32"), 0, nullptr);
    ASSERT_NE(plain, 0u);
    vqd::cgs_texture_get_info(&info, plain);
    EXPECT_EQ(info.format, 0x811093A9u);
    EXPECT_EQ(vqd::cgs_texture_release(plain), 0);

    const uint32_t array = vqd::gs_depth_texture_create_array(16, 16, 4, 0x021093A8, vqd::gs_make_name_key("cascades"), 0);
    ASSERT_NE(array, 0u);
    vqd::cgs_texture_get_info(&info, array);
    EXPECT_EQ(info.word & 0x1FFF, 4u);
    EXPECT_EQ(vqd::cgs_texture_release(array), 0);
    EXPECT_EQ(vqd::gs_depth_read_format(0x8110CD9C), 0x8110CD9Cu);
}

TEST_F(RenderSurface, RenderTexturesCarryAViewSet) {
    const uint32_t cube = vqd::gs_render_texture_create_cube(32, 4, 0x8110CD9C, vqd::gs_make_name_key("env"), 0,
                                                             nullptr, 0xFF0000FF);
    ASSERT_NE(cube, 0u);
    vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(cube);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->record_count, 24u);
    EXPECT_EQ(set->record_at(5u << 24 | 2), &set->records[17]);
    EXPECT_EQ(vqd::cgs_texture_release(cube), 0);

    const uint32_t plain = vqd::gs_render_texture_create(64, 64, 1, 0x8110CD9C, 1, vqd::gs_make_name_key("rt"), 0,
                                                         nullptr, 0);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(vqd::gs_render_texture_view_set(plain), nullptr);
    EXPECT_EQ(vqd::gs_render_texture_view_set(plain)->record_count, 1u);
    EXPECT_EQ(vqd::gs_render_surface_get(plain), nullptr);
    EXPECT_EQ(vqd::cgs_texture_release(plain), 0);

    const uint32_t slices = vqd::gs_render_texture_create_array(16, 16, 3, 0x8110CD9C, vqd::gs_make_name_key("layers"),
                                                                0, 0);
    ASSERT_NE(slices, 0u);
    EXPECT_EQ(vqd::gs_render_texture_view_set(slices)->record_count, 3u);
    EXPECT_EQ(vqd::cgs_texture_release(slices), 0);
    const uint32_t cubes = vqd::gs_render_texture_create_cube_array(8, 2, 2, 0x8110CD9C, vqd::gs_make_name_key("cubes"),
                                                                    0, nullptr, 0);
    ASSERT_NE(cubes, 0u);
    EXPECT_EQ(vqd::gs_render_texture_view_set(cubes)->record_count, 24u);
    EXPECT_EQ(vqd::cgs_texture_release(cubes), 0);
}

TEST_F(RenderSurface, DepthLevelViewsAndReadOnlySurfaces) {
    const uint32_t id = vqd::gs_depth_texture_create_array(32, 32, 4, 0x0612162D, vqd::gs_make_name_key("csm"),
                                                           0x10000000);
    ASSERT_NE(id, 0u);
    const uint32_t slice = vqd::gs_depth_texture_create_level_view(id, 2u << 8, vqd::gs_make_name_key("csm2"));
    ASSERT_NE(slice, 0u);
    vqd::cgs_render_surface* s = vqd::gs_render_surface_get(slice);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->code, 2u << 8);
    EXPECT_EQ(s->flags & 0xF0800000u, 0x10800000u);
    s->release();
    // Not of a level view, and not past the array.
    EXPECT_EQ(vqd::gs_depth_texture_create_level_view(slice, 0, vqd::gs_make_name_key("x")), 0u);
    EXPECT_EQ(vqd::gs_depth_texture_create_level_view(id, 4u << 8, vqd::gs_make_name_key("y")), 0u);

    vqd::cgs_render_surface* read_only = vqd::gs_render_surface_create_read_only(id, 1, 0);
    ASSERT_NE(read_only, nullptr);
    EXPECT_EQ(read_only->flags & 0x3F0000u, 0x380000u);  // depth and stencil read-only, stencil format
    EXPECT_EQ(read_only->release(), 0u);
    // The level view keeps the resource alive after the source texture goes.
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    EXPECT_EQ(vqd::cgs_texture_release(slice), 0);
    EXPECT_EQ(vqd::gs_render_surface_create_read_only(0, 1, 0), nullptr);
}

TEST_F(RenderSurface, CopiesALevelOfARenderTextureToStaging) {
    const uint32_t rt = vqd::gs_render_texture_create(8, 8, 2, 0x8110CD9C, 1, vqd::gs_make_name_key("copy_src"), 0,
                                                      nullptr, 0);
    ASSERT_NE(rt, 0u);
    vqd::cgs_render_view_set* set = vqd::gs_render_texture_view_set(rt);
    ASSERT_NE(set, nullptr);
    plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    const float green[4] = {0, 1, 0, 1};
    vqd::gs_clear_colour(ctx, set->record_at(1), green);
    const uint32_t staging = vqd::cgs_texture_create(2, 4, 4, 0, 1, 0x8110CD9C, vqd::kTextureUsageStaging,
                                                     vqd::cgs_texture_unique_key(), 0, nullptr, nullptr);
    ASSERT_NE(staging, 0u);
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, staging, rt, 0, 1), 0);
    vqd::cgs_texture_map_record m{};
    ASSERT_NE(vqd::cgs_texture_map(&m, staging, 1, 0), nullptr);
    uint32_t texel;
    std::memcpy(&texel, m.data, 4);
    EXPECT_EQ(texel, 0xFF00FF00u);
    vqd::cgs_texture_unmap(staging, 0);
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, rt, rt, 0, 1), vqd::kGsFail);  // not a staging texture
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, staging, staging, 0, 0), vqd::kGsFail);  // no view set
    EXPECT_EQ(vqd::gs_copy_render_level_to_staging(ctx, staging, rt, 0, 5), vqd::kGsFail);  // no level 5
    vqd::cgs_texture_release(staging);
    vqd::cgs_texture_release(rt);
}

}  // namespace
