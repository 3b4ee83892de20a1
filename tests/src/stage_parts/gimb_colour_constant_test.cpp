// The colour constant of the darts lights and the coin lockers, the render flags of the coin lockers and the
// colour-write modes of the material groups reach the calling thread's render context and render state
// (flagged for the next draw's upload).
#include <gtest/gtest.h>

#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "tests/engine/gs/render_fixture.h"

namespace {
namespace gimb_colour_constant {

class OwnGeometryColourConstant : public render_test::RenderBackend {};

}  // namespace gimb_colour_constant
}  // namespace

using namespace gimb_colour_constant;

TEST_F(OwnGeometryColourConstant, GoesIntoTheThreadsRenderContextAndIsFlaggedChanged) {
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    c->colour.color_block_key[0] = 0x1234;  // as left by an earlier colour block
    const float glare[4] = {6.8f, 3.4f, 0.0f, 0.5f};
    StagePartsSetColourConstant(glare);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c->colour.color[i], glare[i]) << i;
    EXPECT_EQ(c->colour.color_block_key[0], 0u);
    float kept[4];
    StagePartsGetColourConstant(kept);
    EXPECT_FLOAT_EQ(kept[0], 6.8f);
}

TEST_F(OwnGeometryColourConstant, RenderFlagsAreTheContextsShaderFlagWordAndKeepItsOtherBits) {
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    constexpr uint64_t kParamsDirty = uint64_t{1} << vqd::kDirtyDrawParams;
    c->draw_params[1] = 0x8;  // the shadow map's bit
    c->dirty = 0;
    StagePartsSetRenderFlags(0x10, 0);
    EXPECT_EQ(c->draw_params[1], 0x18u);
    EXPECT_NE(c->dirty & kParamsDirty, 0u);
    EXPECT_EQ(StagePartsGetRenderFlags(), 0x18u);
    c->dirty = 0;
    StagePartsSetRenderFlags(0x10, 0);  // no change, nothing to send again
    EXPECT_EQ(c->dirty & kParamsDirty, 0u);
    StagePartsSetRenderFlags(0, 0x10);
    EXPECT_EQ(c->draw_params[1], 0x8u);
    EXPECT_NE(c->dirty & kParamsDirty, 0u);
}

TEST_F(OwnGeometryColourConstant, ColourWriteModesSetTheRenderStatesModeField) {
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    for (int32_t mode : {1, 2, 3, 0}) {
        vqd::gs_render_state().changed = 0;
        StagePartsSetColorWriteMode(mode);
        EXPECT_EQ(vqd::gs_render_state().depth_control & 0x0F, mode);
        EXPECT_NE(vqd::gs_render_state().changed & vqd::kGsChangedDepth, 0u) << mode;
    }
}
