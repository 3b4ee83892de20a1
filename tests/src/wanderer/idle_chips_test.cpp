#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "src/entity/translator.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/idle_chips.h"
#include "src/wanderer/random15.h"
#include "tests/src/wanderer/idle_pose_fixture.h"
#include "tests/support/wanderer_placement_writer.h"

namespace {

class IdleChips : public IdleChipTest {
protected:
    AIChip_Idle* StartIdle(int32_t motion) {
        auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
        idle->Begin(motion);
        Start(idle);
        return idle;
    }
    void PlayerAt(float x, float y, float z) { GetWandererPlayerCache().position = EntityVec4{x, y, z, 1}; }
};

TEST_F(IdleChips, BeginChoosesTheMotionTheParameterAndTheFlags) {
    struct Case {
        int32_t motion;
        uint32_t walker;      // owner's walker flags
        uint32_t properties;  // property flags of the idle motion
        bool cabaret;         // the club game runs
        int32_t mode, idleMotion, queued;
        float parameter;
        bool humanFlag;
    };
    const Case kCases[] = {
        {700, 0, 0, false, 1, 700, 700, 0.15f, true},
        {0, 0, 0, false, 2, 4095, 0, 0.15f, true},             // the action set's own idle
        {700, 0, 0x10, false, 1, 700, 700, 0.35f, true},       // a motion that asks for the middle value
        {700, 0x400000, 0x10, false, 1, 700, 700, 0.45f, true},  // a held walker wins
        {700, 0, 0x20, false, 1, 700, 700, 0.15f, false},      // the motion keeps the human-motion flag clear
        {700, 0, 0, true, 1, 700, 700, 0.15f, false},          // so does the club game
    };
    for (const Case& c : kCases) {
        owner.m_statusWord = c.walker;
        pose = IdleRecordingPose{};
        pose.properties[c.idleMotion] = c.properties;
        if (c.cabaret) pose.liveActions[kIdleCabaretActionId] = 1;
        b.queued.clear();
        auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
        idle->Begin(c.motion);
        EXPECT_EQ(idle->m_idleMode, c.mode) << c.motion;
        EXPECT_EQ(idle->m_idleMotion, c.idleMotion);
        ASSERT_EQ(b.queued.size(), 1u);
        EXPECT_TRUE(b.queued[0].idle);
        EXPECT_EQ(b.queued[0].motion, c.queued);
        EXPECT_FLOAT_EQ(pose.idleParameter, c.parameter) << c.motion << " " << c.walker << " " << c.properties;
        EXPECT_EQ(pose.moduleFlags, 1u << 30);  // bit 31 only for placed humans
        EXPECT_EQ((pose.humanMotionFlags & 0x10) != 0, c.humanFlag) << c.properties << " " << c.cabaret;
        EXPECT_EQ(idle->m_lookingAtPlayer, 0);
        delete idle;
    }
}

TEST_F(IdleChips, APlacedOwnersSecondFlagWordDecidesModuleBit31) {
    owner.SetFlags(owner.GetFlags() | kEntityFlagPlaced);
    for (uint32_t placement : {0u, 0x1000u}) {
        owner.m_placementFlags = placement;
        pose.moduleFlags = 0;
        auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
        idle->Begin(700);
        EXPECT_EQ(pose.moduleFlags, placement == 0 ? 0xC0000000u : 0x40000000u) << placement;
        delete idle;
    }
}

TEST_F(IdleChips, BeginByNameAndBeginDefault) {
    pose.motionNames["e_stand_loop"] = 812;
    auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
    idle->BeginByName("e_stand_loop");
    EXPECT_EQ(idle->m_idleMode, 1);
    EXPECT_EQ(idle->m_idleMotion, 812);
    idle->BeginByName("no_such_motion");  // unknown names idle on the action set's own idle
    EXPECT_EQ(idle->m_idleMode, 2);
    EXPECT_EQ(idle->m_idleMotion, 4095);
    delete idle;

    b.queued.clear();
    idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
    idle->BeginDefault();
    EXPECT_EQ(idle->m_idleMode, 2);
    EXPECT_EQ(idle->m_idleMotion, 4095);
    EXPECT_TRUE(b.queued.empty());  // nothing is queued
    delete idle;
}

// Between 4.0 and 6.0 the collision keeps what it had: off beyond 6.0, on again only within 4.0.
TEST_F(IdleChips, CollisionFollowsThePlayersDistanceWithAGap) {
    b.collisionOn = true;
    PlayerAt(1, 0, 0);
    StartIdle(700);
    Step();  // begun
    Step();  // first step: the module's collision setting is reset and counted on
    const int32_t resets = b.moduleResets;
    struct Row {
        float x;
        bool on;
    };
    const Row kRows[] = {{5.9f, true}, {6.0f, true}, {6.1f, false}, {5.0f, false}, {4.0f, false},
                         {3.9f, true}, {5.9f, true}, {0.0f, true}};
    for (const Row& r : kRows) {
        PlayerAt(r.x, 0, 0);
        Step();
        EXPECT_EQ(static_cast<AIChip_Idle*>(Root())->m_collisionOn != 0, r.on) << r.x;
    }
    EXPECT_EQ(b.moduleResets, resets + 1);  // switched on again once (at 3.9)
    // The distance is three-dimensional: a player 6.1 above counts as far.
    PlayerAt(0, 6.1f, 0);
    Step();
    EXPECT_EQ(static_cast<AIChip_Idle*>(Root())->m_collisionOn, 0);
    EXPECT_FALSE(b.collisionOn);
}

TEST_F(IdleChips, TheConversationPartnerLooksAtThePlayerOnlyInFrontAndStopsAfterTheTalk) {
    ReactTestHuman player;
    b.player = &player;
    owner.SetIdFromValue(0x01000007);
    StartIdle(700);
    Step();
    Step();
    struct Row {
        int32_t state;
        uint32_t partner;
        uint32_t placement;
        float playerZ;  // the owner faces +z
        bool looking;
    };
    const Row kRows[] = {
        {kConversationStateTalking, 0x01000007, 0, 2.0f, true},
        {kConversationStateTalking, 0x01000007, 0, -2.0f, true},  // keeps looking (only -1 releases)
        {kConversationStateNone, 0x01000007, 0, -2.0f, false},
        {kConversationStateTalking, 0x01000007, 0, -2.0f, false},  // behind: no look
        {kConversationStateTalking, 0x01000008, 0, 2.0f, false},   // someone else's talk
        {kConversationStateTalking, 0x01000007, 0x1000000, 2.0f, false},  // the placement forbids it
        {kConversationStateTalking, 0x01000007, 0, 2.0f, true},
    };
    for (const Row& r : kRows) {
        pose.conversationState = r.state;
        pose.partnerId = r.partner;
        owner.m_placementFlags = r.placement;
        player.Place(0, 0, r.playerZ);
        Step();
        EXPECT_EQ(pose.looking, r.looking) << r.state << " " << r.partner << " " << r.playerZ;
    }
    ASSERT_FALSE(pose.aims.empty());
    EXPECT_FLOAT_EQ(pose.aims.back().y, 1.5f);  // at the player's key bone
    // Released with its tree while looking, the idle lets the head go.
    ReleaseTree();
    EXPECT_FALSE(pose.looking);
}

TEST_F(IdleChips, AnIdleCommandTheModuleEndedIsQueuedAgainAndTheExitResetsTheCollision) {
    StartIdle(0);
    Step();
    Step();
    ASSERT_EQ(b.queued.size(), 1u);
    b.commandState = 2;  // another motion was forced
    Step();
    ASSERT_EQ(b.queued.size(), 2u);
    EXPECT_TRUE(b.queued[1].idle);
    EXPECT_EQ(b.queued[1].motion, 0);  // still the action set's own idle
    b.commandState = 1;
    Step();
    EXPECT_EQ(b.queued.size(), 2u);
    const int32_t resets = b.moduleResets;
    ReleaseTree();
    EXPECT_EQ(b.moduleResets, resets + 1);
}

TEST_F(IdleChips, RandomIdlePlaysFromItsListOneGestureAfterTheOther) {
    const std::set<int32_t> shortList = {322, 315, 287, 267};
    const std::set<int32_t> fullList = {322, 315, 301, 287, 291, 262, 257, 267, 278, 305, 306};
    for (bool shortMode : {true, false}) {
        b.queued.clear();
        auto* random = static_cast<AIChip_RandomIdle*>(CreateAIChipRandomIdle());
        if (shortMode) random->UseShortList();
        Start(random);
        Step();
        b.motionEnded = true;
        b.commandState = 1;
        const size_t first = b.queued.size();
        EXPECT_EQ(first, 1u);
        for (int i = 0; i < 200; ++i) Step();
        ASSERT_EQ(b.queued.size(), first + 200);  // the next gesture as soon as one has ended
        for (const auto& q : b.queued)
            EXPECT_EQ((shortMode ? shortList : fullList).count(q.motion), 1u) << q.motion;
        // A gesture still queued (state 0) or playing holds the next one back.
        b.commandState = 0;
        for (int i = 0; i < 5; ++i) Step();
        b.commandState = 1;
        b.motionEnded = false;
        for (int i = 0; i < 5; ++i) Step();
        EXPECT_EQ(b.queued.size(), first + 200);
        ReleaseTree();
    }
}

TEST_F(IdleChips, RandomIdleDrawsItsEntryFromTheSharedGenerator) {
    g_Random15State = 5;  // next x = 5 * 85 + 127 = 552: full entry 552 % 12 = 0, short entry 552 & 3 = 0
    auto* random = static_cast<AIChip_RandomIdle*>(CreateAIChipRandomIdle());
    Start(random);
    Step();
    Step();
    ASSERT_EQ(b.queued.size(), 1u);
    EXPECT_EQ(b.queued[0].motion, 322);
    g_Random15State = 1;    // x = 212: entry 212 % 12 = 8 (267)
    b.motionEnded = true;
    Step();
    ASSERT_EQ(b.queued.size(), 2u);
    EXPECT_EQ(b.queued[1].motion, 267);
}

TEST_F(IdleChips, DummyIdleGivesWayToAQueuedChipWithoutTouchingTheOwner) {
    owner.Place(0, 1.0f, 0);
    b.floor = 0.9f;
    auto* dummy = CreateAIChipDummyIdle();
    auto* behind = CreateAIChipEmpty();
    dummy->m_next = behind;
    Start(dummy);
    Step();
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, AIChip_Empty::kKind);
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
}

TEST_F(IdleChips, DummyIdleSettlesOnNearGroundThenIdlesInFrontOfItself) {
    struct Case {
        float floor;
        float endY;
    };
    const Case kCases[] = {{0.85f, 0.85f}, {0.8f, 0.8f}, {0.7f, 1.0f}, {1.1f, 1.1f}};
    for (const Case& c : kCases) {
        owner.Place(0, 1.0f, 0);
        b.floor = c.floor;
        Start(CreateAIChipDummyIdle());
        Step();
        Step();
        EntityVec4 p;
        owner.GetPosition(&p);
        EXPECT_NEAR(p.y, c.endY, 1e-5f) << c.floor;
        ASSERT_NE(Root(), nullptr);
        auto* idle = dynamic_cast<AIChip_Idle*>(Root());
        ASSERT_NE(idle, nullptr);
        EXPECT_EQ(idle->m_idleMode, 2);
        ASSERT_NE(idle->m_next, nullptr);
        EXPECT_EQ(idle->m_next->m_kind, AIChip_DummyIdle::kKind);  // the placeholder waits behind
        ReleaseTree();
    }
}

TEST_F(IdleChips, AWaitLastsSixtyStepsASecondPlusOne) {
    struct Case {
        float seconds;
        int32_t steps;
    };
    const Case kCases[] = {{0.0f, 1}, {0.05f, 4}, {1.0f, 61}};
    for (const Case& c : kCases) {
        b.queued.clear();
        auto* wait = static_cast<AIChip_Wait*>(CreateAIChipWait());
        wait->Begin(c.seconds);
        EXPECT_EQ(wait->m_waitMotion, 4095);
        Start(wait);
        int32_t steps = 0;
        do {
            Step();
            ++steps;
        } while (Root() != nullptr && steps < 200);
        EXPECT_EQ(steps, c.steps) << c.seconds;
        // Its idle child was made at the first step, with the wait's motion.
        ASSERT_FALSE(b.queued.empty()) << c.seconds;
        EXPECT_EQ(b.queued[0].motion, 4095);
    }
}

TEST_F(IdleChips, TheWaitCommandTakesItsSecondsAndMotionNameFromTheRecord) {
    pose.motionNames["e_wait_phone"] = 931;
    WandererTranslator* t = EnsureWandererTranslator(&owner);
    // A "Wait" record as placement and talk data hold it: the seconds in its first word, the motion name as
    // its data.
    test_support::WandererCommandRecordSpec spec;
    spec.chipName = "Wait";
    spec.data = "e_wait_phone";
    const float seconds = 0.5f;
    std::memcpy(&spec.words[0], &seconds, 4);
    const std::vector<uint8_t> record = test_support::WriteWandererCommandRecord(spec);
    ASSERT_TRUE(t->SetFromRecord(record.data(), record.size()));
    auto* wait = dynamic_cast<AIChip_Wait*>(t->Root());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->m_waitMotion, 931);
    EXPECT_FLOAT_EQ(wait->m_framesLeft, 30.0f);
}

}  // namespace
