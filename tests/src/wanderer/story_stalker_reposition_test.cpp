#include <gtest/gtest.h>

#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/mission/mission_flags.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/story_chips.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// A stalker put behind the player on a street of the default path group: a straight street along x from
// -30 to 30, the player at the origin facing +z.
class StalkerRepositionTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        g = MakeGroup(0);
        MakeEdge(g, MakeNode(g, -30, 0, 0), MakeNode(g, 30, 0, 0));
        slots.SetPlayer(&player);
        player.m_position = EntityVec4{0, 0, 0, 0};
        player.SetAngle(0);
        GetStalkerChipHooks() = StalkerChipHooks{};
        GetStoryChipHooks() = StoryChipHooks{};
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;  // no mission keeps the stalker where it is
        stalkers = new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    }
    void TearDown() override {
        MissionAttributeStandIn = savedAttributes;
        AIChipRunner::SetCurrentOwner(nullptr);
        slots.Reset();
        PathWorldTest::TearDown();
    }

    zelk_test::TestFighterSlots slots;
    Fighter player;
    PathGroup* g = nullptr;
    CActStalkerManager* stalkers = nullptr;
    uint32_t savedAttributes = 0;
};

}  // namespace

// Asked to reposition, the stalker placed behind the player moves on to the first point 20 along the street
// from its spot, and the request is used up; without the request it stays behind the player.
TEST_F(StalkerRepositionTest, ARepositionRequestMovesTheStalkerAlongThePathsOnce) {
    struct Case {
        int32_t reposition;
        float wantX, wantZ;
    };
    const Case kCases[] = {
        {0, 0.65f, -0.65f},
        {1, -19.35f, 0.0f},  // the spot (0.65, -0.65) snaps to the street at x 0.65; the first point 20 on
    };
    uint32_t id = 0x0A000041;
    for (const Case& c : kCases) {
        Human walker;
        walker.SetIdFromValue(id++);
        walker.SetPositionRaw(EntityVec4{0, 0, 10, 0});
        stalkers->repositionWord = c.reposition;
        AIChipRunner::SetCurrentOwner(&walker);
        AIChip* stalk = AIChip_Stalk::Create();
        static_cast<AIChip_Stalk*>(stalk)->Begin();
        EntityVec4 at{};
        walker.GetPosition(&at);
        EXPECT_NEAR(at.x, c.wantX, 1e-3f) << c.reposition;
        EXPECT_NEAR(at.z, c.wantZ, 1e-3f) << c.reposition;
        EXPECT_EQ(stalkers->repositionWord, 0) << c.reposition;
        AIChipRunner::ReleaseTree(&stalk);
    }
}

#include <cstring>

#include "src/entity/translator.h"
#include "src/wanderer/guide_chips.h"

// A guide set up by its command record answers the same request at its first step: from where it stands
// (beside the player, or its own place when it is near him) to the first point 20 along the paths, once.
// A guide that is nobody of the scene leaves the request for the next follower.
TEST_F(StalkerRepositionTest, AGuideAskedToRepositionGoesAlongThePathsAndUsesTheRequestUp) {
    struct Case {
        const char* what;
        uint32_t id;
        float startX, startZ;
        int32_t reposition;
        float wantX, wantZ;
        int32_t repositionAfter;
    };
    const Case kCases[] = {
        {"far, asked", 0x0A000051, 0, 10, 1, -19.35f, 0.0f, 0},
        {"far, not asked", 0x0A000052, 0, 10, 0, 0.65f, -0.65f, 0},
        {"near, asked", 0x0A000053, 1.0f, 0.5f, 1, -19.0f, 0.0f, 0},
        {"nobody of the scene", 0xFFFFFFFFu, 0, 10, 1, -0.65f, -0.65f, 1},  // no slot either: the second side
    };
    for (const Case& c : kCases) {
        Human guide;
        guide.SetIdFromValue(c.id);
        guide.SetPositionRaw(EntityVec4{c.startX, 0, c.startZ, 0});
        stalkers->repositionWord = c.reposition;
        AIChipRunner::SetCurrentOwner(&guide);
        WandererTranslator* t = EnsureWandererTranslator(&guide);
        ASSERT_NE(t, nullptr);
        WandererCommandBlock b{};
        const float speed = 1.5f;
        b.w[0] = 0;  // toward the player
        b.w[1] = 1;
        std::memcpy(&b.w[2], &speed, 4);
        ASSERT_TRUE(t->Set(AIChip_Navi::kKind, &b)) << c.what;
        t->Step();
        EntityVec4 at{};
        guide.GetPosition(&at);
        EXPECT_NEAR(at.x, c.wantX, 1e-3f) << c.what;
        EXPECT_NEAR(at.z, c.wantZ, 1e-3f) << c.what;
        EXPECT_EQ(stalkers->repositionWord, c.repositionAfter) << c.what;
        t->Release();
    }
}
