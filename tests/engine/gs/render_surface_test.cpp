// Render surfaces of their own and the view sets of colour textures.
#include "engine/gs/render_surface.h"

#include <gtest/gtest.h>

#include "engine/gs/gpu_texture.h"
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

}  // namespace
