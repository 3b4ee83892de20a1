/*
 * Checks texture-coordinate animation at three levels. The evaluation tests turn a description and
 * a time into eight floats without any graphics layer. The sharing tests acquire and release
 * reference-counted sets, where equal descriptions give the same set and the last release takes it
 * out of the lookup. The apply tests write the eight values into the wrapper's constant bank,
 * whose pending flag decides whether the block is uploaded at the next draw-state apply. A
 * one-entry cache of set and time on the wrapper saves repeated work, so the order of the apply
 * calls matters in those tests.
 */
#include "engine/gs/uv_anim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/gs_constant_bank.h"
#include "engine/gs/gs_resources.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu_internal.h"
#include "gs_fixture.h"

namespace {

using namespace vqd;
using UvAnim = gs_test::Graphics;

// The flags sit in the upper 32 bits of head. Zeroing the whole struct first, padding included,
// makes two descriptions built the same way equal byte for byte.
cgs_uv_anim_desc desc_with(uint32_t flags) {
    cgs_uv_anim_desc d;
    std::memset(&d, 0, sizeof d);
    d.head = uint64_t(flags) << 32;
    return d;
}

// The set lives on the stack and never passes through acquire or release. The result is not
// initialised, so the evaluation has to fill in the values that a test reads.
cgs_uv_anim_result evaluate(const cgs_uv_anim_desc& d, float t) {
    cgs_uv_anim set{1, {}, d};
    cgs_uv_anim_result r;
    gs_uv_anim_evaluate(&set, t, &r);
    return r;
}

// Pulse flags without any layer or wobble flag change nothing. Two parameters are set to non-zero
// values so that a pulse applied by mistake could show.
TEST(UvAnimEvaluate, PulseAloneGivesTheDefaults) {
    cgs_uv_anim_desc d = desc_with(kUvAnimPulseA | kUvAnimPulseB);
    d.pulse_a[0] = 5;
    d.pulse_a[1] = 3;
    const cgs_uv_anim_result r = evaluate(d, 0.3f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.values[i], kUvAnimDefaults.values[i]) << i;
}

TEST(UvAnimEvaluate, ScrollKeepsTheFractionalPart) {
    cgs_uv_anim_desc d = desc_with(0x2);  // layer 1 scrolls
    d.layers[1][0] = 0.25f;
    d.layers[1][4] = -0.75f;
    cgs_uv_anim_result r = evaluate(d, 6.0f);
    // Layer 1 owns values 2 and 3: 0.25 x 6 = 1.5 leaves 0.5, and -0.75 x 6 = -4.5 leaves -0.5.
    EXPECT_FLOAT_EQ(r.values[2], 0.5f);
    EXPECT_FLOAT_EQ(r.values[3], -0.5f);  // trunc keeps the sign
    EXPECT_EQ(r.values[0], 0.0f);
    r = evaluate(d, 4.0f);
    // 0.25 x 4 = 1.0 is a whole turn, which leaves no fraction.
    EXPECT_FLOAT_EQ(r.values[2], 0.0f);
}

TEST(UvAnimEvaluate, WobbleAddsASineOfTurnsAndPulsesACosine) {
    cgs_uv_anim_desc d = desc_with(0x1 | kUvAnimWobbleU | kUvAnimPulseA);
    d.layers[0][1] = 1.0f;    // one turn per unit
    d.layers[0][2] = 0.125f;  // amplitude
    d.layers[0][3] = 0.0f;
    d.pulse_a[0] = 2.0f;
    d.pulse_a[1] = 1.0f;
    d.pulse_a[2] = 1.0f;
    d.pulse_a[3] = 0.25f;  // (0.25 + 0.25) turns: cos = -1
    const cgs_uv_anim_result r = evaluate(d, 0.25f);  // sin of a quarter turn = 1
    // The scroll speed in layers[0][0] is 0, so the value is the sine term alone: 0.125 x 1.
    EXPECT_NEAR(r.values[0], 0.125f, 1e-6f);
    EXPECT_NEAR(r.values[6], -1.0f, 1e-6f);
    // Pulse B is not flagged, so value 7 keeps its default of 1.
    EXPECT_EQ(r.values[7], 1.0f);
}

TEST(UvAnimEvaluate, SpriteSheetSteps) {
    cgs_uv_anim_desc d = desc_with(0x8);  // layer 0 sprite sheet
    float* f = d.layers[0];
    f[0] = 0.25f;  // cell width
    f[1] = 0.5f;   // cell height
    f[2] = 8;      // frames
    f[3] = 0;      // first frame
    f[4] = 4;      // columns
    f[5] = 0.25f;
    f[6] = 2;      // frames per time unit
    cgs_uv_anim_result r = evaluate(d, 2.6f);  // frame 5
    // 2.6 x 2 = 5.2 gives frame 5. With 4 columns that is column 1 of row 1, so the offsets are 1
    // x 0.25 and 1 x 0.5.
    EXPECT_FLOAT_EQ(r.values[0], 0.25f);
    EXPECT_FLOAT_EQ(r.values[1], 0.5f);
    r = evaluate(d, 4.6f);  // frame 9 wraps to 1
    // 4.6 x 2 = 9.2 gives frame 9, and 9 mod 8 = 1 is column 1 of row 0.
    EXPECT_FLOAT_EQ(r.values[0], 0.25f);
    EXPECT_FLOAT_EQ(r.values[1], 0.0f);
}

TEST_F(UvAnim, SameDescriptionSharesOneSet) {
    cgs_uv_anim_desc d = desc_with(0x1);
    d.layers[0][0] = 0.5f;
    cgs_uv_anim* a = gs_uv_anim_acquire(d);
    cgs_uv_anim* b = gs_uv_anim_acquire(d);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->reference_count, 2u);
    EXPECT_EQ(gs_uv_anim_find(d), a);
    cgs_uv_anim_desc other = d;
    // One differing float is enough for a set of its own, so the lookup has to compare this part
    // of the description too.
    other.pulse_b[3] = 1.0f;
    cgs_uv_anim* c = gs_uv_anim_acquire(other);
    EXPECT_NE(c, a);
    // Release returns the references that are left. At 0 the set can no longer be found, and its
    // pointer must not be used again.
    EXPECT_EQ(gs_uv_anim_release(a), 1u);
    EXPECT_EQ(gs_uv_anim_release(b), 0u);
    EXPECT_EQ(gs_uv_anim_find(d), nullptr);
    EXPECT_EQ(gs_uv_anim_find(other), c);
    EXPECT_EQ(gs_uv_anim_release(c), 0u);
}

// Six threads cycle through five descriptions, so they share sets and often drop one to zero while
// another thread is asking for it. A set must keep its description for as long as a reference is
// held.
TEST_F(UvAnim, AcquireAndReleaseFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 3000; ++i) {
                cgs_uv_anim_desc d = desc_with(0x1);
                d.layers[0][0] = float((i + t) % 5);
                cgs_uv_anim* s = gs_uv_anim_acquire(d);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->desc.layers[0][0], d.layers[0][0]);
                gs_uv_anim_release(s);
            }
        });
    for (std::thread& th : threads) th.join();
    // The low 48 bits of the root must be 0 once the references are gone. The upper 16 bits are
    // masked off and may hold anything.
    EXPECT_EQ(g_gs_context->uv_anim_root & 0x0000FFFFFFFFFFFFull, 0u);
}

// The executing thread's wrapper of a started graphics layer: its effect time, its one-entry cache and the
// animation constants (slot 5, two rows) of its constant bank.
class UvAnimApply : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        dc_ = g_gs_context->device_context;
        ASSERT_NE(dc_, nullptr);
        ASSERT_NE(dc_->constant_bank, nullptr);
        set_ = {1, {}, desc_with(0x1)};
        set_.desc.layers[0][0] = 0.25f;
        // A flag left over from the start-up would look like a write made by the test.
        clean();
    }
    const float* vectors() const {
        // A bank row is 16 bytes, or four floats, so the two animation rows read as eight
        // consecutive values.
        return reinterpret_cast<const float*>(dc_->constant_bank->data + gs_bank_key_row(kBankKeyDefaults0) * 16);
    }
    // The low byte of the key selects the block whose pending flag is tested.
    bool flagged() const { return cgs_constant_bank_pending(dc_->constant_bank, kBankKeyDefaults0 & 0xFF); }
    void clean() { cgs_constant_bank_clear_pending(dc_->constant_bank, kBankKeyDefaults0 & 0xFF); }

    cgs_device_context* dc_ = nullptr;
    cgs_uv_anim set_;
};

TEST_F(UvAnimApply, WritesOnceForTheSameSetAndTime) {
    dc_->effect_time = 1.0f;
    gs_apply_uv_anim(&set_, dc_);
    EXPECT_FLOAT_EQ(vectors()[0], 0.25f);
    EXPECT_EQ(vectors()[6], 1.0f);
    EXPECT_TRUE(flagged());
    clean();
    gs_apply_uv_anim(&set_, dc_);
    // With the same set and time the call returns from the cache and leaves the flag alone.
    EXPECT_FALSE(flagged());
    dc_->effect_time = 5.0f;  // 1.25 -> 0.25 again: evaluated, but the values did not change
    gs_apply_uv_anim(&set_, dc_);
    // The cached time moves on even though the values stayed equal and nothing was flagged.
    EXPECT_EQ(dc_->effect_cache_time, 5.0f);
    EXPECT_FALSE(flagged());
    dc_->effect_time = 2.0f;  // 0.5: a changed vector flags the block
    gs_apply_uv_anim(&set_, dc_);
    EXPECT_FLOAT_EQ(vectors()[0], 0.5f);
    EXPECT_TRUE(flagged());
}

TEST_F(UvAnimApply, OffsetsAreAddedAndForceTheNextWrite) {
    const float offsets[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    dc_->effect_time = 1.0f;
    gs_apply_uv_anim_offset(&set_, dc_, offsets);
    EXPECT_FLOAT_EQ(vectors()[0], 1.25f);
    // Value 7 has the default 1, and 1 + 8 = 9.
    EXPECT_FLOAT_EQ(vectors()[7], 9.0f);
    gs_apply_uv_anim(&set_, dc_);  // same set and time, but an offset came between
    EXPECT_FLOAT_EQ(vectors()[0], 0.25f);
    gs_apply_uv_anim_offset(nullptr, dc_, offsets);
    // Without a set the offsets are added to the defaults: 0 + 1 for value 0 and 1 + 7 for value
    // 6.
    EXPECT_FLOAT_EQ(vectors()[0], 1.0f);
    EXPECT_FLOAT_EQ(vectors()[6], 8.0f);
}

TEST_F(UvAnimApply, NoSetBindsTheDefaultBufferAndLeavesTheBlockClean) {
    plat::gpu::context* ctx = dc_->immediate;
    const auto* fallback = static_cast<const cgs_buffer*>(g_gs_context->constant_buffer);
    ASSERT_NE(fallback, nullptr);
    auto bound = [&](plat::gpu::shader_stage s) {
        return ctx->state().bound->stages[static_cast<uint32_t>(s)].cb[5].get();
    };
    dc_->effect_time = 1.0f;
    gs_apply_uv_anim(&set_, dc_);
    dc_->apply_draw_state();  // the animated pair goes up and is bound at slot 5
    ASSERT_NE(bound(plat::gpu::shader_stage::vertex), nullptr);
    ASSERT_NE(bound(plat::gpu::shader_stage::vertex), fallback->buffer);

    gs_apply_uv_anim(nullptr, dc_);
    EXPECT_EQ(bound(plat::gpu::shader_stage::vertex), fallback->buffer);
    EXPECT_EQ(bound(plat::gpu::shader_stage::pixel), fallback->buffer);
    EXPECT_EQ(vectors()[0], 0.0f);
    EXPECT_EQ(vectors()[6], 1.0f);
    EXPECT_EQ(vectors()[7], 1.0f);
    // A pending block would be uploaded by the next draw-state apply and bound over the default
    // buffer.
    EXPECT_FALSE(flagged());
    EXPECT_EQ(dc_->effect_cache, nullptr);

    // The default buffer already bound is not bound again.
    ctx->enable_call_log(true);
    ctx->clear_call_log();
    dc_->effect_time = 2.0f;
    // The effect time has changed since the last call, yet the reset must still see that slot 5
    // already holds the default buffer.
    gs_reset_uv_anim(dc_);
    size_t binds = 0;
    for (size_t i = 0; i < ctx->call_log_size(); ++i) binds += std::string(ctx->call_log_entry(i)) == "set_constant_buffers";
    ctx->enable_call_log(false);
    EXPECT_EQ(binds, 0u);

    // Animated again: its values go up and replace the default buffer.
    gs_apply_uv_anim(&set_, dc_);
    EXPECT_TRUE(flagged());
    dc_->apply_draw_state();
    EXPECT_NE(bound(plat::gpu::shader_stage::vertex), nullptr);
    EXPECT_NE(bound(plat::gpu::shader_stage::vertex), fallback->buffer);
}

}  // namespace
