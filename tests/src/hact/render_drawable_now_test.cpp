/*
 * Checks that RenderDrawableNow evaluates a motion once, on worker slot 0, and that the global
 * render state reads the same afterwards. The stub motion overwrites that state inside
 * EvaluatePose, so the test passes only if the caller's values come back.
 */
#include "src/hact/render_drawable_now.h"

#include <gtest/gtest.h>

#include "engine/model/material_state.h"
#include "src/motion/entity_motion.h"

namespace {

// A motion whose evaluation poses its one bone and, as a careless evaluation may, changes the draw state.
class PosingMotion : public Motion::EntityMotion {
public:
    float GetFrame() const override { return 0.0f; }
    float GetLength() const override { return 1.0f; }
    void UpdateMotion() override {}
    void UpdateAfterPhysics() override {}
    void EvaluatePose(uint32_t worker) override {
        ++evaluations;
        lastWorker = worker;
        posedX = 2.5f;
        vqd::gs_render_state().colour[3] = 0.25f;
        vqd::gs_render_state().blend_mode = 7;
    }
    void FinishFrame() override {}
    int32_t evaluations = 0;
    // Starts away from the expected 0, so a missing evaluation cannot pass for slot 0.
    uint32_t lastWorker = 99;
    float posedX = 0.0f;
};

TEST(RenderDrawableNow, PosesTheDrawableAtOnceAndLeavesTheCallersDrawStateAsItWas) {
    PosingMotion motion;
    // Must differ from the 0.25 and 7 that EvaluatePose writes, or a lost restore would go
    // unnoticed.
    vqd::gs_render_state().colour[3] = 0.75f;
    vqd::gs_render_state().blend_mode = 2;
    RenderDrawableNow(&motion);
    EXPECT_EQ(motion.evaluations, 1);
    EXPECT_EQ(motion.lastWorker, 0u) << "evaluated on the calling thread's own slot";
    EXPECT_FLOAT_EQ(motion.posedX, 2.5f);
    EXPECT_FLOAT_EQ(vqd::gs_render_state().colour[3], 0.75f);
    EXPECT_EQ(vqd::gs_render_state().blend_mode, 2);
    RenderDrawableNow(nullptr);  // nothing to evaluate
    EXPECT_EQ(motion.evaluations, 1);
    // The state is global and outlives this test, so 0.75 and 2 would otherwise carry into later
    // tests in the process.
    vqd::gs_render_state().colour[3] = 1.0f;
    vqd::gs_render_state().blend_mode = 0;
}

}  // namespace
