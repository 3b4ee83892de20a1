// Wanderer motions: a passer-by stands on the ground it was placed at until its first ground query is read,
// then on the roof below; its collision carries bit 29 and no body; the ground adjustment runs only for a
// pinned or fixed foot; a restart asked twice restarts once.
#include "src/motion/wanderer_motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/primitive_pool.h"
#include "src/motion/foot_solver.h"
#include "src/motion/jump_solver.h"
#include "src/motion/motion_manager.h"
#include "tests/src/motion/human_fixture.h"

namespace {
namespace wanderer_motion_test {

class WandererMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ct::init_primitive_pool();
        wanderer = Motion::CreateMotion<WandererMotion>(nullptr, 0);
        ASSERT_NE(wanderer, nullptr);
    }
    void TearDown() override {
        delete wanderer;
        ct::init_primitive_pool();
    }
    WandererMotion* wanderer = nullptr;
};

TEST_F(WandererMotionTest, APasserByIsSetUpWithoutABody) {
    EXPECT_NE(wanderer->kindFlags & Motion::kKindWanderer, 0u);
    EXPECT_NE(wanderer->collision.Flags() & Motion::kCollisionNoGravity, 0u) << "bit 29";
    EXPECT_NE(wanderer->collision.Flags() & Motion::kCollisionShapeFlag, 0u);
    EXPECT_FALSE(wanderer->collision.IsEnabled());
    EXPECT_FLOAT_EQ(wanderer->collision.Radius(), 0.15f);
    EXPECT_EQ(wanderer->collision.QueryMask(), WandererMotion::kQueryMask);
    EXPECT_EQ(dynamic_cast<Motion::JumpSolver*>(wanderer->jumpSolver), nullptr) << "the stand-by jump solver";
    WandererMotion plain(nullptr, 0, false);
    EXPECT_EQ(plain.collision.Flags() & Motion::kCollisionShapeFlag, 0u);
}

TEST_F(WandererMotionTest, APlacedPasserByStandsWhereItWasPlacedUntilItsQueryIsRead) {
    ct::aabox roof{};
    roof.half = {5.0f, 0.5f, 5.0f, 0.0f};
    roof.centre = {0.0f, 4.5f, 0.0f, 7.1f};  // top at 5.0
    ASSERT_NE(ct::add_aabox(roof, 1, 0xffff), 0xFFFFFFFFu);
    const float placed[4] = {1.0f, 5.3f, 1.0f, 0.0f};
    wanderer->SetPosition(placed);
    EXPECT_TRUE(wanderer->GetCollisionInfo().IsHit());
    EXPECT_FLOAT_EQ(wanderer->GetCollisionInfo().hit.position.y, 5.3f) << "the placed ground, no blocking probe";
    wanderer->FinishFrame();
    EXPECT_TRUE(wanderer->IsGroundQueryPending());
    EXPECT_FLOAT_EQ(wanderer->GetCollisionInfo().hit.position.y, 5.3f);
    wanderer->BeginFrame();
    EXPECT_FALSE(wanderer->IsGroundQueryPending());
    EXPECT_NEAR(wanderer->GetCollisionInfo().hit.position.y, 5.0f, 1e-4f) << "the roof";
    wanderer->SetWarpHeight(7.0f);
    EXPECT_FLOAT_EQ(wanderer->GetCollisionInfo().hit.position.y, 7.0f);
    EXPECT_FLOAT_EQ(wanderer->warpHeight, 7.0f);
}

TEST_F(WandererMotionTest, TheGroundAdjustmentWaitsForAFootThatNeedsItAndARestartHappensOnce) {
    EXPECT_FALSE(wanderer->WantsGroundAdjust()) << "both feet free";
    wanderer->footSolver->GetFoot(0).active = 1;
    EXPECT_TRUE(wanderer->WantsGroundAdjust()) << "a pinned foot";
    wanderer->footSolver->GetFoot(0).active = 0;
    wanderer->footSolver->GetFoot(0).mode = 1;
    EXPECT_TRUE(wanderer->WantsGroundAdjust());
    wanderer->footSolver->GetFoot(0).mode = 0;
    wanderer->optionFlags |= WandererMotion::kGroundAdjustOverride;
    EXPECT_TRUE(wanderer->WantsGroundAdjust());

    wanderer->RequestRestart();
    wanderer->RequestRestart();
    EXPECT_TRUE(wanderer->TakeRestart());
    EXPECT_NE(wanderer->frameFlags & Motion::kFrameRestarted, 0u);
    EXPECT_FALSE(wanderer->TakeRestart()) << "one restart for two requests";
}

// The game places a passer-by between two frames: after the finish has filed the next ground query from where
// it stood, before the next frame begins (a human's placement, a stalker's warp). The placed ground holds
// through that begin; the query filed from the new place then brings the ground under it.
class WandererInTheFrame : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        human->SetSuspended(1);  // the fixture's own human stays out of the passes
        wanderer = Motion::CreateMotion<WandererMotion>(nullptr, 10);
        ASSERT_NE(wanderer, nullptr);
        others.push_back(wanderer);
        ct::aabox roof{};
        roof.half = {5.0f, 0.5f, 5.0f, 0.0f};
        roof.centre = {0.0f, 4.5f, 0.0f, 7.1f};  // top at 5.0
        ASSERT_NE(ct::add_aabox(roof, 1, 0xffff), 0xFFFFFFFFu);
    }
    // One frame through the manager's passes: the update (its begin reads the last query), the evaluation and
    // the finish (which files the next query).
    void Frame() {
        manager->UpdateGroup(0);
        manager->UpdateAfterPhysicsGroup(0);
        manager->EvaluateAndFinish();
    }
    WandererMotion* wanderer = nullptr;
};

TEST_F(WandererInTheFrame, APlacementBetweenFramesHoldsUntilTheQueryFromTheNewPlaceIsRead) {
    struct Case {
        const char* what;
        void (*place)(WandererMotion*);
        float placedHeight;
        bool hitBelowNewPlace;  // the roof under the new place, or nothing
    };
    const Case cases[] = {
        {"placed off the roof, in the air",
         [](WandererMotion* w) {
             const float p[4] = {12.0f, 8.0f, 12.0f, 0.0f};
             w->SetPosition(p);
         },
         8.0f, false},
        {"warped to a height over the roof", [](WandererMotion* w) { w->SetWarpHeight(7.0f); }, 7.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float onRoof[4] = {0.0f, 5.0f, 0.0f, 0.0f};
        wanderer->SetPosition(onRoof);
        Frame();
        Frame();
        ASSERT_NEAR(wanderer->GetCollisionInfo().hit.position.y, 5.0f, 1e-4f) << "on the roof, from its query";
        ASSERT_TRUE(wanderer->IsGroundQueryPending()) << "the finish filed the next query from the roof";

        c.place(wanderer);
        manager->UpdateGroup(0);
        EXPECT_TRUE(wanderer->GetCollisionInfo().IsHit());
        EXPECT_FLOAT_EQ(wanderer->GetCollisionInfo().hit.position.y, c.placedHeight)
            << "the placed ground, not a probe from where the passer-by stood before";
        manager->UpdateAfterPhysicsGroup(0);
        manager->EvaluateAndFinish();

        Frame();
        EXPECT_EQ(wanderer->GetCollisionInfo().IsHit(), c.hitBelowNewPlace);
        if (c.hitBelowNewPlace)
            EXPECT_NEAR(wanderer->GetCollisionInfo().hit.position.y, 5.0f, 1e-4f);
        else
            EXPECT_LT(wanderer->GetCollisionInfo().hit.position.y, -50.0f) << "nothing below: 100 under the probe";
    }
}

}  // namespace wanderer_motion_test
}  // namespace
