// Strike detection between fighters: swept body points, reach, sides and the per-swing memory.
#include <gtest/gtest.h>

#include "tests/src/fighter/hits_fixture.h"

namespace {

using hits_test::HitsFighter;

// A fighter whose body points are small spheres standing still around its root at fixed heights.
class HitsStriker : public HitsFighter {
public:
    using HitsFighter::HitsFighter;
    float reach = 0.0f;  // how far the striking point 3 sweeps forward (+z) this frame
    int32_t GetBodyPointSweep(int32_t point, StrikeSegment* out) const override {
        EntityVec4 p;
        const_cast<HitsStriker*>(this)->GetPosition(&p);
        const float h = 0.1f * float(point);
        for (int32_t i = 0; i < 4; ++i) out->start[i] = out->end[i] = 0.0f;
        out->start[0] = out->end[0] = p.x;
        out->start[1] = out->end[1] = p.y + h;
        out->start[2] = out->end[2] = p.z;
        if (point == 3) out->end[2] = p.z + reach;
        out->radius = 0.1f;
        return point < 6 ? 1 : 0;
    }
};

struct HitsStrikeScene {
    zelk_test::TestFighterSlots slots;
    HitsStriker player{kRolePlayer};
    HitsStriker enemy{kRoleEnemy};
    HitsStrikeScene(float distance) {
        slots.Place(0, &player, kRolePlayer);
        slots.Place(1, &enemy, kRoleEnemy);
        enemy.m_position.z = distance;
        player.Strike(0x0014, 20, 0x80000000u >> 3);
        player.reach = distance;
    }
};

TEST(HitsStrike, ASwingRegistersEachTouchedPointButResolvesOnce) {
    HitsStrikeScene s(1.0f);
    s.player.UpdateObjectInteraction();
    EXPECT_NE(s.enemy.hitMaskAttack & SlotBit(0), 0u);
    EXPECT_NE(s.enemy.struckPoints & (0x80000000u >> 3), 0u);
    EXPECT_NE(s.enemy.struckPoints & (0x80000000u >> 2), 0u);  // neighbouring points touched too
    EXPECT_NE(s.enemy.contactWord & (0x80000000u >> 3), 0u);
    s.enemy.ResolveHits();
    EXPECT_EQ(s.enemy.pendingDamage, 20);
    // The same swing does not strike again.
    s.enemy.hitMaskAttack = 0;
    s.player.UpdateObjectInteraction();
    EXPECT_EQ(s.enemy.hitMaskAttack, 0u);
    // A new swing may.
    s.player.hitThisSwing = 0;
    s.player.UpdateObjectInteraction();
    EXPECT_NE(s.enemy.hitMaskAttack & SlotBit(0), 0u);
}

TEST(HitsStrike, ReachSidesAndTargetsDecideWhoIsTested) {
    struct Case { float distance; uint8_t enemyRole; int32_t suspended; bool struck; };
    const Case cases[] = {
        {1.0f, kRoleEnemy, 0, true},
        {3.2f, kRoleEnemy, 0, false},  // beyond 3 units: never tested, even though the sweep reaches it
        {1.0f, kRoleNpc, 0, false},    // not an opponent
    };
    for (const Case& c : cases) {
        HitsStrikeScene s(c.distance);
        if (c.enemyRole != kRoleEnemy) {
            HitsStriker ally;
            s.slots.Place(1, &ally, c.enemyRole);
            ally.m_position.z = c.distance;
            s.player.UpdateObjectInteraction();
            EXPECT_EQ(ally.hitMaskAttack, 0u);
            s.slots.Place(1, nullptr);
            continue;
        }
        s.player.UpdateObjectInteraction();
        EXPECT_EQ(s.enemy.hitMaskAttack != 0, c.struck) << c.distance;
    }
}

TEST(HitsStrike, NothingHappensOutsideAnActiveAttack) {
    HitsStrikeScene s(1.0f);
    s.player.SetAttackOverride(0, 0, 0);
    s.player.UpdateObjectInteraction();
    EXPECT_EQ(s.enemy.hitMaskAttack, 0u);
}

}  // namespace
