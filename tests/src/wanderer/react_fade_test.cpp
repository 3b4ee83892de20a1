#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

class ReactFadeSteps : public ReactChipTest {
protected:
    // Steps until the owner's tree is empty; the number of steps (at most limit).
    int32_t RunToEnd(int32_t limit = 100) {
        int32_t n = 0;
        for (; Root() != nullptr && n < limit; ++n) Step();
        return n;
    }
};

TEST_F(ReactFadeSteps, FadeInEndsWhenFullyVisibleOrWhenItsStepsRunOut) {
    struct Case {
        float start, step;
        int32_t steps, endsAt;
    };
    const Case kCases[] = {{0.0f, 0.25f, 10, 4}, {0.0f, 0.01f, 1, 2}, {0.5f, 0.1f, 100, 5}};
    for (const Case& c : kCases) {
        owner.m_oneShotAlpha = c.start;
        owner.m_oneShotAlphaFlag = 0;
        auto* chip = static_cast<AIChip_FadeIn*>(CreateAIChipFadeIn());
        chip->Begin(c.step, c.steps);
        Start(chip);
        EXPECT_EQ(RunToEnd(), c.endsAt) << c.step;
        EXPECT_EQ(owner.m_oneShotAlphaFlag, 1);
        EXPECT_FLOAT_EQ(owner.m_oneShotAlpha, 1.0f);  // the exit leaves the owner fully visible
    }
}

TEST_F(ReactFadeSteps, FadeOutHidesTheOwnerAndMarksItRecyclableWhenAsked) {
    struct Case {
        float start;
        int32_t hide, endsAt;
        bool recyclable;
        bool setHoldsStand;  // the owner's action set has the standing entry 95
    };
    const Case kCases[] = {{1.04f, 1, 11, true, true}, {0.95f, 0, 10, false, true}, {0.95f, 1, 10, true, false}};
    for (const Case& c : kCases) {
        body.missingMotion = c.setHoldsStand ? -1 : 95;
        owner.m_oneShotAlpha = c.start;
        owner.SetFlags(owner.GetFlags() | kEntityFlagPinned | (c.hide ? 0 : kEntityFlagRecycleAlways));
        body.collisionOn = true;
        body.queued.clear();
        auto* chip = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut());
        chip->Begin(0.1f, c.hide);
        EXPECT_FALSE(body.collisionOn);
        EXPECT_NE(owner.m_statusWord & kWalkerFading, 0u);
        Start(chip);
        Step();
        EXPECT_NEAR(owner.m_oneShotAlpha, c.start - 0.1f, 1e-6f);
        EXPECT_EQ(RunToEnd() + 1, c.endsAt);
        EXPECT_FLOAT_EQ(owner.m_oneShotAlpha, 0.0f);
        EXPECT_EQ(owner.m_statusWord & kWalkerFading, 0u);
        EXPECT_EQ(owner.GetFlags() & kEntityFlagPinned, 0u);
        EXPECT_EQ((owner.GetFlags() & kEntityFlagRecycleAlways) != 0, c.recyclable);
        // The standing motion is the action set's entry, and only when the set holds it.
        ASSERT_EQ(body.queued.size(), c.setHoldsStand ? 1u : 0u);
        if (c.setHoldsStand) {
            EXPECT_EQ(body.queued[0].motion, 95);
            EXPECT_TRUE(body.queued[0].fromSet);
        }
    }
    body.missingMotion = -1;
}

TEST_F(ReactFadeSteps, AFallingHumanLandsWhenItsPredictedPositionPassesTheFloor) {
    body.floor = 0.0f;
    body.collision.group = 0x1234;
    owner.Place(1, 3.0f, 2, 0);
    body.move = EntityVec4{0, -30.0f, 0, 0};  // one unit a step
    auto* chip = static_cast<AIChip_Fall*>(CreateAIChipFall());
    chip->Begin();
    body.collision.group = 0;
    Start(chip);
    int32_t steps = 0;
    while (Root() != nullptr && steps < 10) {
        Step();
        ++steps;
        if (Root() != nullptr) {
            EntityVec4 p;
            owner.GetPosition(&p);
            owner.Place(p.x, p.y - 1.0f, p.z, 0);  // the motion moves the owner on
        }
    }
    // Predictions 2.0, 1.0 and 0.0 do not pass below the floor; -1.0 at the fourth step does.
    EXPECT_EQ(steps, 4);
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_EQ(body.collision.group, 0x1234u);  // the saved collision record is back
}

// A motion 10 frames long whose root walks 1.0 forward and rises to 2.0 halfway.
EntityVec4 ReactJumpRoot(float t) {
    return EntityVec4{0, 2.0f * std::sin(3.14159265f * t / 10.0f), 0.1f * t, 0};
}
EntityVec4 ReactStillRoot(float) { return EntityVec4{}; }

TEST_F(ReactFadeSteps, AnEdgeActionStretchesTheMotionToLandOnTheSecondPoint) {
    struct Case {
        EntityVec4 (*root)(float);
        float toX, toZ, peak;
    };
    const Case kCases[] = {{ReactJumpRoot, 3.0f, 4.0f, 0.8f}, {ReactJumpRoot, -0.3f, 0.4f, 1.5f},
                           {ReactStillRoot, 2.0f, 0.0f, 1.0f}};
    for (const Case& c : kCases) {
        body.root = c.root;
        body.motionLength = 10.0f;
        body.frameTime = 1.0f;
        owner.Place(0, 0.5f, 0, 0);
        auto* chip = static_cast<AIChip_PathEdgeAction*>(CreateAIChipPathEdgeAction());
        chip->Begin(96, EntityVec4{0, 0.5f, 0, 1}, EntityVec4{c.toX, 0.5f, c.toZ, 1}, c.peak);
        EXPECT_EQ(chip->m_actionMotion, 5000);
        EXPECT_NE(owner.m_statusWord & kWalkerHeldByChip, 0u);
        Start(chip);
        float highest = -1.0f;
        for (int32_t i = 0; i < 40 && Root() != nullptr; ++i) {
            Step();
            EntityVec4 p;
            owner.GetPosition(&p);
            highest = std::max(highest, p.y);
        }
        EXPECT_EQ(Root(), nullptr);
        EntityVec4 p;
        owner.GetPosition(&p);
        EXPECT_NEAR(p.x, c.toX, 1e-4f);
        EXPECT_NEAR(p.z, c.toZ, 1e-4f);
        if (c.root == ReactJumpRoot) {
            EXPECT_LE(highest, 0.5f + c.peak + 1e-5f);
            EXPECT_GT(highest, 0.5f + c.peak * 0.95f);
        } else {
            EXPECT_FLOAT_EQ(highest, 0.5f);  // a flat root keeps the start height
        }
        EXPECT_EQ(owner.GetAngle() & 0xFFFF, ReactHeadingOf(c.toX, c.toZ));
        EXPECT_EQ(owner.m_statusWord & kWalkerHeldByChip, 0u);
        EXPECT_EQ(body.playRate, kEdgeActionPlayRate);
    }
}

// The edge action advances along its motion by the game's own frame step: slowed down, it takes longer
// over the same jump.
TEST_F(ReactFadeSteps, AnEdgeActionAdvancesByTheActionManagersScaledFrameStep) {
    struct ClockBody : ReactRecordingBody {
        float FrameTime() override { return ReactBody::FrameTime(); }
    } clock;
    clock.root = ReactJumpRoot;
    clock.motionLength = 10.0f;
    SetReactBody(&clock);
    CActionManager* saved = g_pActionManager;
    CActionManager actions;
    g_pActionManager = &actions;
    for (float scale : {1.0f, 0.5f}) {
        actions.m_globalTimeScale = scale;
        owner.Place(0, 0.5f, 0, 0);
        auto* chip = static_cast<AIChip_PathEdgeAction*>(CreateAIChipPathEdgeAction());
        chip->Begin(96, EntityVec4{0, 0.5f, 0, 1}, EntityVec4{0, 0.5f, 2.0f, 1}, 1.0f);
        Start(chip);
        const float d = scale * kEdgeActionPlayRate * 0.5f;
        Step();  // queues the motion and takes the first stride
        EXPECT_NEAR(chip->m_elapsed, d, 1e-6f) << scale;
        int32_t steps = 1;
        for (; Root() != nullptr && steps < 100; ++steps) Step();
        EXPECT_EQ(Root(), nullptr);
        // Whole strides up to the motion's end, then the step that ends the chip.
        EXPECT_EQ(steps, int32_t(std::ceil(10.0f / d)) + 1) << scale;
    }
    g_pActionManager = saved;
    SetReactBody(&body);
}

TEST_F(ReactFadeSteps, AnEdgeActionWithoutItsMotionEndsAtOnce) {
    auto* chip = static_cast<AIChip_PathEdgeAction*>(CreateAIChipPathEdgeAction());
    chip->Begin(12, EntityVec4{}, EntityVec4{1, 0, 0, 1}, 1.0f);
    Start(chip);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_TRUE(body.queued.empty());
}

}  // namespace
