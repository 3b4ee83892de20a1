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
