// Where the look chips aim, through the default pose body: a conversation partner at the player's key bone,
// a look chip at its target's reference point (a human's key bone, another entity's position).
#include <gtest/gtest.h>

#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/idle_chips.h"
#include "src/wanderer/turn_chips.h"
#include "tests/src/wanderer/idle_pose_fixture.h"

namespace {

constexpr int32_t kLookPointsNeckBone = 7;
// The neck bone stands apart from the eye-height estimate and from the entity's position.
constexpr float kLookPointsNeckHeight = 1.23f;
constexpr float kLookPointsNeckShift = 0.1f;
Human* g_lookPointsHuman = nullptr;

// The motion's bone positions: only the neck bone of the one human the test gives a motion.
bool LookPointsBonePosition(Motion::HumanMotion* motion, int32_t bone, float out[4]) {
    if (g_lookPointsHuman == nullptr || motion != g_lookPointsHuman->m_motion || bone != kLookPointsNeckBone)
        return false;
    EntityVec4 at;
    g_lookPointsHuman->GetPosition(&at);
    out[0] = at.x + kLookPointsNeckShift, out[1] = kLookPointsNeckHeight, out[2] = at.z, out[3] = 1.0f;
    return true;
}

// The recording pose with the default body's reference and key-bone points.
class LookPointsPose : public IdleRecordingPose {
public:
    EntityVec4 RefPosition(Entity* e) override { return ChipPoseBody::RefPosition(e); }
    EntityVec4 KeyBonePosition(Entity* e) override { return ChipPoseBody::KeyBonePosition(e); }
};

class IdleLookPoints : public IdleChipTest {
protected:
    void SetUp() override {
        IdleChipTest::SetUp();
        SetChipPoseBody(&points);
        saved = g_HumanMotionServices;
        g_HumanMotionServices.boneWorldPosition = LookPointsBonePosition;
        motion = Motion::CreateMotion<Motion::HumanMotion>(&target, 0);
        ASSERT_NE(motion, nullptr);
        target.m_motion = motion;
        target.m_neckBone = kLookPointsNeckBone;
        g_lookPointsHuman = &target;
    }
    void TearDown() override {
        IdleChipTest::TearDown();
        g_lookPointsHuman = nullptr;
        target.m_motion = nullptr;
        delete motion;
        g_HumanMotionServices = saved;
    }
    LookPointsPose points;
    HumanMotionServices saved;
    Motion::HumanMotion* motion = nullptr;
    ReactTestHuman target;  // the player, or the look chip's target
};

TEST_F(IdleLookPoints, AConversationPartnerLooksAtThePlayersKeyBone) {
    b.player = &target;
    target.Place(0.5f, 0, 2);
    owner.SetIdFromValue(0x01000007);
    auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
    idle->Begin(700);
    Start(idle);
    Step();
    Step();
    points.conversationState = kConversationStateTalking;
    points.partnerId = 0x01000007;
    Step();
    ASSERT_TRUE(points.looking);
    ASSERT_FALSE(points.aims.empty());
    EXPECT_FLOAT_EQ(points.aims.back().x, 0.5f + kLookPointsNeckShift);
    EXPECT_FLOAT_EQ(points.aims.back().y, kLookPointsNeckHeight);
    EXPECT_FLOAT_EQ(points.aims.back().z, 2.0f);
    ReleaseTree();
}

TEST_F(IdleLookPoints, ALookAimsAtAHumansKeyBoneAndAtAnotherEntitysPosition) {
    Entity post;
    post.SetPositionRaw(EntityVec4{3, 0.25f, 4, 1});
    struct Case {
        Entity* entity;
        EntityVec4 want;
    };
    target.Place(1, 0, 2);
    const Case kCases[] = {
        {&target, EntityVec4{1 + kLookPointsNeckShift, kLookPointsNeckHeight, 2, 1}},
        {&post, EntityVec4{3, 0.25f, 4, 1}},
    };
    for (const Case& c : kCases) {
        points.aims.clear();
        auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt());
        look->Begin(c.entity);
        Start(look);
        Step();
        ASSERT_FALSE(points.aims.empty());
        EXPECT_FLOAT_EQ(points.aims.back().x, c.want.x);
        EXPECT_FLOAT_EQ(points.aims.back().y, c.want.y);
        EXPECT_FLOAT_EQ(points.aims.back().z, c.want.z);
        ReleaseTree();
    }
}

}  // namespace
