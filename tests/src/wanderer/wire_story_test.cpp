#include <gtest/gtest.h>

#include <vector>

#include "src/mission/mission_flags.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/tag_chips.h"
#include "src/wanderer/walk_entity_trace.h"
#include "src/wanderer/walker_spawn.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

// The recording body, with the stand (95) and hand-holding walk (341) entries in the action set and the looks
// it is asked for.
class WireStoryBody : public ReactRecordingBody {
public:
    int32_t ActionSetMotion(Human*, int32_t entry) override {
        if (entry == 95) return 6095;
        if (entry == 341) return 6341;
        return -1;
    }
    void LookAtPoint(Human* h, const EntityVec4& p) override { looks.push_back({h, p}); }
    void ReleaseLook(Human* h) override { releases.push_back(h); }
    struct Look {
        Human* human;
        EntityVec4 point;
    };
    std::vector<Look> looks;
    std::vector<Human*> releases;
};

class WireStoryTest : public ReactChipTest {
protected:
    void SetUp() override {
        ReactChipTest::SetUp();
        GetStoryChipHooks() = StoryChipHooks{};
        GetStalkerChipHooks() = StalkerChipHooks{};
        GetTagChipHooks() = TagChipHooks{};
        SetReactBody(&story);
    }
    void TearDown() override {
        for (AIChip* c : made) delete c;
        ReactChipTest::TearDown();
    }
    AIChip* Keep(AIChip* c) {
        made.push_back(c);
        return c;
    }
    WireStoryBody story;
    std::vector<AIChip*> made;
};

// Unless a test replaces them, the story chips play, read and wait for the owner's motion through the chip body.
TEST_F(WireStoryTest, StoryChipsDriveTheOwnersMotionThroughTheChipBody) {
    StoryPlayEntry(&owner, 95);   // the stand entry: its motion is queued
    StoryPlayEntry(&owner, 400);  // an entry the set lacks: nothing
    StoryPlayMotion(&owner, 618);  // a motion by its id
    ASSERT_EQ(story.queued.size(), 2u);
    EXPECT_EQ(story.queued[0].motion, 6095);
    EXPECT_EQ(story.queued[1].motion, 618);
    EXPECT_FALSE(story.queued[0].forced);
    story.currentMotion = 77;
    EXPECT_EQ(StoryCurrentMotion(&owner), 77);
    story.motionEnded = false;
    EXPECT_EQ(StoryMotionEnded(&owner), 0);
    story.motionEnded = true;
    EXPECT_EQ(StoryMotionEnded(&owner), 1);
    story.conversation = true;
    EXPECT_EQ(StoryTalkActive(), 1);
}

// The stalker's children that used to be left to hooks are the real chips with the stalker's set-ups.
TEST_F(WireStoryTest, TheStalkersTraceStepControlAndStandTestAreTheRealChips) {
    ReactTestHuman player;
    player.Place(0, 0, 5);
    StalkerChipHooks& hooks = GetStalkerChipHooks();

    auto* trace = static_cast<AIChip_Trace*>(Keep(hooks.createTrace(&player)));
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->m_kind, AIChip_Trace::kKind);
    EXPECT_EQ(trace->m_target.get(), &player);
    EXPECT_FLOAT_EQ(trace->m_offset.x, 0.6f);
    EXPECT_FLOAT_EQ(trace->m_offset.z, 0.75f);
    EXPECT_FLOAT_EQ(trace->m_stopDistance, 0.1f);
    EXPECT_FLOAT_EQ(trace->m_maxSpeed, 1.5f);
    EXPECT_EQ(trace->m_stepAround, 1);

    auto* beside = static_cast<AIChip_Trace*>(Keep(hooks.createTraceAt(&player, EntityVec4{0.75f, 0, 1.0f, 0})));
    ASSERT_NE(beside, nullptr);
    EXPECT_FLOAT_EQ(beside->m_offset.x, 0.75f);
    EXPECT_FLOAT_EQ(beside->m_maxSpeed, 1.0f);
    EXPECT_EQ(beside->m_stepAround, 0);

    auto* control = static_cast<AIChip_MotionStepControl*>(Keep(hooks.createStepControl()));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->m_kind, AIChip_MotionStepControl::kKind);
    EXPECT_EQ(control->m_stepMotion, 6341);
    EXPECT_FLOAT_EQ(control->m_playRate, 2.0f);

    // Standing: the current motion is the set's stand motion.
    story.currentMotion = 6095;
    EXPECT_EQ(hooks.standing(&player), 1);
    story.currentMotion = 6341;
    EXPECT_EQ(hooks.standing(&player), 0);
    EXPECT_EQ(hooks.standing(nullptr), 0);
    EXPECT_EQ(hooks.screenFading(), 0);

    // The smoker's gesture keys are its action set's entries; the protagonist is the one being played.
    EXPECT_EQ(hooks.hasKey(&owner, 95), 1);
    EXPECT_EQ(hooks.hasKey(&owner, 282), 0);
    EXPECT_EQ(hooks.hasKey(nullptr, 95), 0);
    EXPECT_EQ(hooks.playerMayHoldHands(), 0);  // no player fighter: nobody to hold
    const int32_t protagonist = ProtagonistStandIn;
    ProtagonistStandIn = 2;
    EXPECT_EQ(hooks.protagonist(), 2);
    ProtagonistStandIn = protagonist;
}

// The tag hunter's look-out aims and lets go of the look through the chip body; a walker spawned to watch a
// talk looks at the talker's eyes.
TEST_F(WireStoryTest, HuntersAndSpawnedWatchersAimTheirLookThroughTheChipBody) {
    TagChipHooks& tag = GetTagChipHooks();
    tag.aimLook(&owner, EntityVec4{1, 2, 3, 1});
    tag.releaseLook(&owner);
    ASSERT_EQ(story.looks.size(), 1u);
    EXPECT_EQ(story.looks[0].human, &owner);
    EXPECT_FLOAT_EQ(story.looks[0].point.y, 2.0f);
    ASSERT_EQ(story.releases.size(), 1u);

    ReactTestHuman talker;
    talker.Place(4, 0, 6);
    EntityVec4 eyes{};
    talker.GetEyePosition(&eyes);
    GetWalkerSpawnWorld().SetLookTarget(&owner, &talker);
    ASSERT_EQ(story.looks.size(), 2u);
    EXPECT_FLOAT_EQ(story.looks[1].point.x, eyes.x);
    EXPECT_FLOAT_EQ(story.looks[1].point.y, eyes.y);
    EXPECT_FLOAT_EQ(story.looks[1].point.z, eyes.z);
    GetWalkerSpawnWorld().SetLookTarget(&owner, nullptr);  // no target: no look
    EXPECT_EQ(story.looks.size(), 2u);
}

}  // namespace
