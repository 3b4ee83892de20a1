#include <gtest/gtest.h>

#include <string>

#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/07Bowling/bowling_human.h"

namespace {

using namespace mng_bowling;

TEST(BowlingHuman, TheListHoldsNineteenAndRefusesATwentieth) {
    CBowlingHumanList list;
    for (int32_t i = 0; i < 19; ++i) EXPECT_EQ(list.AddBowler(i % 19), i);
    EXPECT_EQ(list.AddBowler(0), -1);
    EXPECT_EQ(list.Count(), 19u);
    EXPECT_EQ(list.NextBowler(list.Get(18)), list.Get(0));  // the last gives the first
    EXPECT_EQ(list.NextBowler(list.Get(3)), list.Get(4));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.NextBowler(nullptr), nullptr);
    list.AddBowler(7);
    EXPECT_EQ(list.NextBowler(list.Get(0)), list.Get(0));  // one bowler gives itself
}

TEST(BowlingHuman, CharacterTablesGiveModelBallReleaseAndMotions) {
    struct Case {
        int32_t character;
        const char* model;
        int32_t ballKind;
        float release, drop;
        int32_t slot5;
    };
    const Case cases[] = {
        {0, "c_cm_hodan", 5, 77.5f, -0.075f, 2176}, {3, "c_cm_minegawa", 8, 77.5f, -0.075f, 5395},
        {6, "c_ck_tamsel13", 4, 78.0f, -0.1f, 1537}, {7, "c_em_k_bowling_01", 0, 86.5f, -0.075f, 1132},
        {9, "c_et_cb01_001", 3, 78.0f, -0.075f, 2353}, {18, "c_et_cb10_001", 3, 78.0f, -0.075f, 2353},
    };
    for (const Case& c : cases) {
        CBowlingHuman b(c.character, 0);
        EXPECT_STREQ(b.modelName, c.model) << c.character;
        EXPECT_EQ(b.GetBallKind(), c.ballKind) << c.character;  // no special ball in the inventory
        EXPECT_EQ(b.releaseFrame, c.release) << c.character;
        EXPECT_EQ(b.HoldDrop(), c.drop) << c.character;
        b.PlaySlot(5);
        EXPECT_EQ(b.motionId, c.slot5) << c.character;
    }
    CBowlingHuman custom(0, 1, "c_model_1p");
    EXPECT_STREQ(custom.modelName, "c_model_1p");
    EXPECT_EQ(custom.hasCustomModel, 1);
    custom.PlaySlot(11);
    EXPECT_EQ(custom.motionId, 0);
    custom.PlaySlot(12);
    EXPECT_EQ(custom.motionId, kBowlerNoMotion);
}

TEST(BowlingHuman, ReleaseAndPendingSlotsFollowTheMotion) {
    CBowlingHuman b(0, 0);
    b.CreateRenderPasses();
    EXPECT_EQ(b.baseMotionId, 3207);
    b.PlaySlot(2);
    b.motion.currentFrame = 500.0f;
    EXPECT_TRUE(b.IsBeforeRelease());  // any slot but the throw
    b.PlaySlot(1, 1);
    b.motion.currentFrame = 77.0f;
    EXPECT_TRUE(b.IsBeforeRelease());
    b.motion.currentFrame = 77.5f;
    EXPECT_FALSE(b.IsBeforeRelease());

    b.pendingSlot = kBowlerNoSlot;
    b.motion.stateFlags = 1u << 14;
    b.Update();
    EXPECT_EQ(b.currentSlot, 1);  // slot 11 is never started
    b.pendingSlot = 3;
    b.motion.stateFlags = 0;
    b.Update();
    EXPECT_EQ(b.currentSlot, 1);  // no cancel point yet
    b.motion.stateFlags = 1u << 15;
    b.hold = 1;
    b.Update();
    EXPECT_EQ(b.currentSlot, 1);  // held: nothing after the idle step
    b.hold = 0;
    b.Update();
    EXPECT_EQ(b.currentSlot, 3);
    EXPECT_EQ(b.pendingSlot, kBowlerNoSlot);
}

TEST(BowlingHuman, DisplayNamesOfRaisedHostessesComeFromTheClubTraining) {
    CBowlingHuman h(17, 1);
    EXPECT_EQ(std::string(h.GetDisplayName()), std::string(GetCabaikuGirlName(1)));
    CBowlingHuman none(19, 1);
    EXPECT_EQ(none.GetDisplayName(), nullptr);
}

}  // namespace
