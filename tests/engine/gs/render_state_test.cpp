/*
 * Calls the gs_state_* setters on a device context and compares what they leave there with
 * expected rectangles, words and dirty bits. The fixture fakes a 320 x 240 target by writing the
 * target record directly, and later tests change other fields of that record to steer the resets.
 * The viewport tests also read the immediate context's bound state right after the call, with no
 * draw in between, so the setter has to reach the device itself. The reset tests look at the
 * context's own words and dirty bits instead.
 */
#include "engine/gs/render_state.h"

#include <gtest/gtest.h>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/state_cache.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu_internal.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;

class RenderState : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        w_ = g_gs_context->device_context;
        w_->target_record.width = 320;
        w_->target_record.height = 240;
    }
    // Looked up anew on each call, so an expectation placed after a setter reads the state as it
    // is then.
    const plat::gpu::detail::bound_state& bound() { return *w_->immediate->state().bound; }
    cgs_device_context* w_ = nullptr;
};

bool same(const gs_rect& a, const gs_rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(RenderState, NoRectanglesCoverTheWholeTarget) {
    gs_state_set_viewports(w_, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(w_->viewport_count, 1u);
    EXPECT_TRUE(same(w_->viewports[0], {0, 0, 320, 240}));
    EXPECT_TRUE(same(w_->scissors[0], {0, 0, 320, 240}));
    EXPECT_FLOAT_EQ(w_->viewport_scale[0], 320.0f);
    EXPECT_FLOAT_EQ(w_->viewport_scale[3], 1.0f / 240.0f);
    EXPECT_FLOAT_EQ(w_->screen_mapping[0], 320.0f);
    EXPECT_FLOAT_EQ(w_->screen_mapping[1], 240.0f);
    ASSERT_EQ(bound().viewport_count, 1u);
    EXPECT_FLOAT_EQ(bound().viewports[0].width, 320.0f);
    EXPECT_EQ(bound().scissors[0].bottom, 240);
}

TEST_F(RenderState, ScissorsAreClampedAndClippedViewportsKept) {
    const gs_rect rects[3] = {{-10, -5, 100, 50}, {100, 0, 200, 100}, {300, 200, 400, 300}};
    const gs_rect clips[3] = {{0, 0, 320, 240}, {0, 0, 50, 100}, {310, 0, 999, 220}};
    const float offsets[3][2] = {{0.5f, 0}, {0, 0}, {0, 0}};
    // A scissor is the viewport cut by its clip and by the target. Slot 2: {300, 200, 400, 300}
    // cut by {310, 0, 999, 220} gives {310, 200, 400, 220}, and the 320 wide target pulls the
    // right edge in to 320.
    gs_state_set_viewports(w_, rects, clips, offsets, 3);
    EXPECT_TRUE(same(w_->viewports[0], rects[0]));  // unclamped
    EXPECT_TRUE(same(w_->scissors[0], {0, 0, 100, 50}));
    EXPECT_TRUE(same(w_->scissors[1], {100, 0, 100, 100}));  // clip left of the viewport: zero width at its edge
    EXPECT_TRUE(same(w_->scissors[2], {310, 200, 320, 220}));
    ASSERT_EQ(bound().viewport_count, 3u);
    // The offset moves the origin, -10 + 0.5, and leaves the width at 100 - (-10) = 110.
    EXPECT_FLOAT_EQ(bound().viewports[0].top_left_x, -9.5f);
    EXPECT_FLOAT_EQ(bound().viewports[0].width, 110.0f);
    ASSERT_EQ(bound().scissor_count, 3u);
    EXPECT_EQ(bound().scissors[1].left, 100);
    EXPECT_EQ(bound().scissors[1].right, 100);

    // Going from three viewports to two has to clear slot 2, or the old rectangle would still be
    // there.
    gs_state_set_viewports(w_, rects, nullptr, nullptr, 2);
    EXPECT_EQ(w_->viewport_count, 2u);
    EXPECT_TRUE(same(w_->viewports[2], {}));
    EXPECT_TRUE(same(w_->scissors[2], {}));
    EXPECT_TRUE(same(w_->viewports[3], {}));
    gs_state_set_viewports(w_, nullptr, nullptr, nullptr, 9);  // at most four slots
    EXPECT_EQ(w_->viewport_count, 4u);
}

TEST_F(RenderState, BlendAndDepthResetsFollowTheBoundTargets) {
    w_->dirty = 0;
    w_->target_record.count = 3;
    gs_state_reset_blend(w_);
    EXPECT_EQ(w_->blend_word, 0x18F0F0F0F0F0F0F0ull);
    EXPECT_EQ(w_->dirty, kGsDirtyBlend);
    // With no colour target the blend word still carries a count of one.
    w_->target_record.count = 0;
    gs_state_reset_blend(w_);
    EXPECT_EQ(gs_blend_word_count(w_->blend_word), 1u);

    struct Case { bool depth; uint32_t flags; uint64_t low; uint32_t mode; };
    constexpr Case kCases[] = {
        {true, 0, 0x13, 0}, {false, 0, 0x20, 3}, {true, kGsDepthTargetReadOnly, 0x11, 1},
    };
    auto* view = reinterpret_cast<plat::gpu::depth_stencil_view*>(16);  // only compared with null
    for (const Case& c : kCases) {
        w_->target_record.depth = c.depth ? view : nullptr;
        w_->target_record.depth_flags = c.flags;
        gs_state_reset_depth_stencil(w_);
        // The read-only flag turns 0x13 into 0x11, so bit 1 is the one that differs.
        EXPECT_EQ(w_->depth_word & 0x3F, c.low) << c.depth << c.flags;
        // The rest of the word by its fields: stencil off, both masks 0xFF, both faces keep, keep, keep
        // with the function "always" (8), the extra flag and byte 0.
        struct Field { uint32_t shift, bits; uint64_t value; const char* name; };
        constexpr Field kFields[] = {
            {6, 1, 0, "extra flag"},      {7, 1, 0, "stencil enable"},   {8, 8, 0xFF, "read mask"},
            {16, 8, 0xFF, "write mask"},  {24, 8, 0, "extra byte"},      {32, 4, 1, "front fail"},
            {36, 4, 1, "front depth fail"}, {40, 4, 1, "front pass"},    {44, 4, 8, "front function"},
            {48, 4, 1, "back fail"},      {52, 4, 1, "back depth fail"}, {56, 4, 1, "back pass"},
            {60, 4, 8, "back function"},
        };
        // The fields run from bit 6 to bit 63 without a gap, so together with the six low bits
        // checked above the whole word is covered.
        for (const Field& f : kFields)
            EXPECT_EQ((w_->depth_word >> f.shift) & ((1ull << f.bits) - 1), f.value) << f.name;
        EXPECT_EQ(w_->depth_mode, c.mode);
        EXPECT_EQ(w_->depth_state_cache, ~0ull);
        EXPECT_NE(w_->dirty & kGsDirtyDepthStencil, 0u);
    }
    // Takes the made-up pointer out of the context before the fixture is torn down.
    w_->target_record.depth = nullptr;
}

TEST_F(RenderState, SamplerResetsMarkTheirStageLane) {
    struct Case { uint32_t stage; uint64_t draw, stage_word, compute; };
    constexpr Case kCases[] = {
        {0, 0xFFFFull << 16, 0, 0}, {1, 0xFFFFull << 32, 0, 0}, {2, 0, 0xFFFFull << 16, 0},
        {3, 0, 0xFFFFull << 32, 0}, {4, 0, 0xFFFFull << 48, 0}, {5, 0, 0, 0xFFFFull << 16},
        {6, 0, 0, 0},
    };
    // Stages 0 and 1 mark a 16-bit lane of dirty, stages 2 to 4 one of dirty_stage and stage 5 one
    // of dirty_compute. Stage 6 marks nothing.
    for (const Case& c : kCases) {
        w_->dirty = w_->dirty_stage = w_->dirty_compute = 0;
        if (c.stage < kGsStageCount) w_->samplers[c.stage][9] = gs_sampler_slot{};
        gs_state_reset_samplers(w_, c.stage);
        EXPECT_EQ(w_->dirty, c.draw) << c.stage;
        EXPECT_EQ(w_->dirty_stage, c.stage_word) << c.stage;
        EXPECT_EQ(w_->dirty_compute, c.compute) << c.stage;
        if (c.stage < kGsStageCount) {
            EXPECT_EQ(w_->samplers[c.stage][9].word, kGsDefaultSamplerWord);
            EXPECT_EQ(w_->samplers[c.stage][9].companion, 7u);
            EXPECT_EQ(w_->samplers[c.stage][9].flags, kGsSamplerSlotDirty);
        }
    }
}

}  // namespace
