// The colour constant of the darts lights and the coin lockers reaches the calling thread's render context
// (all four components, flagged for the next draw's upload); the per-draw pair and render flags stay with the
// thread.
#include <gtest/gtest.h>

#include "engine/gs/render_context.h"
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
    c->colour.colour_block_key = 0x1234;  // as left by an earlier colour block
    const float glare[4] = {6.8f, 3.4f, 0.0f, 0.5f};
    StagePartsSetColourConstant(glare);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c->colour.colour[i], glare[i]) << i;
    EXPECT_EQ(c->colour.colour_block_key, 0u);
    float kept[4];
    StagePartsGetColourConstant(kept);
    EXPECT_FLOAT_EQ(kept[0], 6.8f);
}
