// The protagonist's second wind: a charm worn as an accessory saves it from one lethal hit, and is used up.
#include <gtest/gtest.h>

#include "tests/src/fighter/player_fixture.h"

namespace {

class PlayerSecondWind : public player_test::PlayerTest {};

constexpr uint16_t kCharm = 912;

// A lethal blow queued by the enemy and taken through the player's frame (the hit and damage steps of its
// state update).
void TakeLethalHit(Fighter& p, Fighter* enemy) {
    p.QueueHit(enemy, uint16_t(p.GetMaxHealth() * 2), 1.0f, 1, nullptr);
    player_test::PlayerFrame(p);
}

TEST_F(PlayerSecondWind, TheCharmSavesOnceAndIsUsedUpSoTheNextStageDoesNotGrantItAgain) {
    struct Case {
        uint16_t count;
        bool emptiedAfterUse;
    };
    const Case cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases) {
        InventoryEntry* charm = Save().Equip(3, kCharm, 0xFFFF, 0xFFFF, 0);
        charm->count = c.count;
        Hodan* p = MakePlayer();
        Enemy* enemy = Place(1, 0.0f, 3.0f);
        ASSERT_TRUE(p->HasAbility(75)) << c.count;
        p->status->hp = 30;
        TakeLethalHit(*p, enemy);
        EXPECT_FALSE(p->IsDead()) << c.count;
        EXPECT_EQ(p->GetHealth(), p->GetMaxHealth()) << c.count;
        EXPECT_FALSE(p->HasAbility(75)) << c.count;
        const InventoryEntry* worn = Save().Data().GetProtagonistEquip(3, 0);
        ASSERT_NE(worn, nullptr);
        EXPECT_EQ(worn->item, c.emptiedAfterUse ? 0 : kCharm) << c.count;
        if (!c.emptiedAfterUse) {
            EXPECT_EQ(worn->count, c.count - 1);
        }

        // The next stage sets the protagonist up again from what it still wears.
        ClearFighters();
        Hodan* again = MakePlayer();
        enemy = Place(1, 0.0f, 3.0f);
        EXPECT_EQ(again->HasAbility(75) != 0, !c.emptiedAfterUse) << c.count;
        again->status->hp = 30;
        TakeLethalHit(*again, enemy);
        EXPECT_EQ(again->IsDead(), c.emptiedAfterUse) << c.count;
        ClearFighters();
        save.reset();
    }
}

}  // namespace
