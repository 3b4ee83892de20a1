// The lock-on choice: the cone search around the facing or a pushed stick.
#include <gtest/gtest.h>

#include "tests/src/fighter/hits_fixture.h"

namespace {

using hits_test::HitsFighter;

struct HitsTargetScene {
    zelk_test::TestFighterSlots slots;
    HitsFighter player{kRolePlayer};
    HitsFighter ahead{kRoleEnemy};
    HitsFighter behind{kRoleEnemy};
    HitsTargetScene(float aheadZ, float aheadY = 0.0f) {
        slots.Place(0, &player, kRolePlayer);
        slots.Place(1, &ahead, kRoleEnemy);
        slots.Place(2, &behind, kRoleEnemy);
        ahead.m_position.z = aheadZ;
        ahead.m_position.y = aheadY;
        behind.m_position.z = -2.0f;
        player.m_angle = 0;
    }
};

TEST(HitsTarget, ConeSearchTakesTheFighterInFrontWithinReach) {
    struct Case { float z, y; int32_t want; };
    const Case cases[] = {
        {3.0f, 0.0f, 1},        // in front, nearer one behind is outside the cone
        {13.0f, 0.0f, kNoSlot}, // beyond 12 units (144 squared)
        {3.0f, 1.5f, kNoSlot},  // more than 1 unit above
    };
    for (const Case& c : cases) {
        HitsTargetScene s(c.z, c.y);
        EXPECT_EQ(s.player.ChooseTarget(), c.want) << c.z << " " << c.y;
    }
}

TEST(HitsTarget, PushedStickTurnsTheSearch) {
    HitsTargetScene s(3.0f);
    s.player.inputRecord.stickMagnitude = 1.0f;
    s.player.inputRecord.stickHeading = 0x8000;  // pushed backwards
    EXPECT_EQ(s.player.ChooseTarget(), 2);
}

TEST(HitsTarget, EnemiesFallBackOnTheProtagonist) {
    zelk_test::TestFighterSlots slots;
    HitsFighter player{kRolePlayer};
    HitsFighter enemy{kRoleEnemy};
    slots.Place(0, &player, kRolePlayer);
    slots.Place(1, &enemy, kRoleEnemy);
    player.m_position.z = -5.0f;  // behind the enemy, outside its cone
    EXPECT_EQ(enemy.ChooseTarget(), 0);
    // A directional run with one candidate keeps the protagonist whatever the stick says.
    enemy.state = kStateRun;
    enemy.phase = 4;
    enemy.inputRecord.stickMagnitude = 0.5f;
    EXPECT_EQ(enemy.ChooseTarget(), 0);
}

}  // namespace
