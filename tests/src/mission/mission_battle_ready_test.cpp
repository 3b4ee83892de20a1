#include <gtest/gtest.h>

#include <new>

#include "src/human_draw.h"
#include "src/mission/mission_compare.h"
#include "tests/src/mission/mission_fixture.h"

namespace {
namespace mission_battle_ready_test {

// The battle wait advances the frame's load selection. A draw that was selected and then went must not be
// reached through it: its memory may already hold another person's draw, which nobody offered.
TEST_F(MissionGame, TheBattleWaitDoesNotReachADrawThatWentAfterBeingSelected) {
    CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    Manager().m_mainMission->m_desc.attributes = MISSION_ATTR_BATTLE;
    g_worldReady = 1;
    alignas(CHumanDraw) unsigned char storage[sizeof(CHumanDraw)];
    CHumanDraw* gone = ::new (storage) CHumanDraw();
    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(gone, 1.0f);
    ASSERT_EQ(CHumanDraw::SelectedForLoad(), gone);
    gone->~CHumanDraw();
    // The same memory, now somebody else's draw: a part list with nothing requested yet.
    CHumanDraw* next = ::new (storage) CHumanDraw();
    next->m_hasPartList = true;
    EXPECT_FALSE(compare.IsBattleReady()) << "the person offered this frame was not in";
    EXPECT_EQ(next->m_state, 0) << "the wait stepped a draw nobody offered";
    next->~CHumanDraw();
    CHumanDraw::BeginLoadSelection();
    g_worldReady = 0;
}

}  // namespace mission_battle_ready_test
}  // namespace
