// What dealing and taking damage does beyond the health arithmetic: the heal a held object may give its
// attacker, and what the damage step leaves for the human's draw.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/ptc/ptc_instance.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

// A blow queued by the attacker and taken in the victim's state step, which credits the attacker.
void Blow(hits_test::HitsFighter& victim, Fighter& attacker, uint16_t damage) {
    victim.QueueHit(&attacker, damage, 1.0f, 1, nullptr);
    victim.UpdateState();
}

TEST(FighterDealtDamage, AbilityEightyTwoHealsFromAHeldObjectsHealChance) {
    struct Case {
        bool ability;
        bool holding;
        uint8_t chance;
        int32_t healed;
    };
    const Case cases[] = {
        {true, true, 100, 40},  // always heals by the damage dealt
        {true, true, 0, 0},     // the object gives no chance
        {false, true, 100, 0},  // without the ability
        {true, false, 100, 0},  // nothing held
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        hits_test::HitsFighter attacker, victim;
        slots.Place(1, &attacker);
        slots.Place(2, &victim);
        ArmsParameter row{};
        row.chance_percent = c.chance;
        reactive_object object;
        object.param = &row;
        WeaponParamRecord param;
        if (c.holding) {
            ASSERT_TRUE(attacker.m_arms.Take(&object, &param, 7, 0, 0, 0));
        }
        if (c.ability) attacker.SetAbility(82, 1);
        attacker.status->hp = 500;
        Blow(victim, attacker, 40);
        ASSERT_EQ(victim.GetHealth(), 960) << c.chance;
        EXPECT_EQ(attacker.GetHealth(), 500 + c.healed) << c.ability << " " << c.holding << " " << int(c.chance);
        EXPECT_EQ(attacker.damageDealt, 40);
        if (c.holding) attacker.m_arms.Drop(4, 0);
        object.param = nullptr;
    }
}

// The heal shows the effect the object's row names for trigger 19 where the blow landed on the victim; an
// object without such an entry, or a blow that does not heal, shows nothing.
TEST(FighterDealtDamage, AHealFromAHeldObjectShowsItsHealEffectAtTheVictimsHitPoint) {
    constexpr int32_t kHeal = 74010002;
    struct Case {
        int32_t trigger;
        uint8_t chance;
        bool shown;
    };
    const Case cases[] = {{19, 100, true}, {18, 100, false}, {19, 0, false}};
    for (const Case& c : cases) {
        CActionManager* saved = g_pActionManager;
        auto* actions = new CActionManager();
        g_pActionManager = actions;
        auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {kHeal});
        {
            zelk_test::TestFighterSlots slots;
            hits_test::HitsFighter attacker, victim;
            slots.Place(1, &attacker);
            slots.Place(2, &victim);
            ArmsParameter row{};
            for (int32_t& id : row.effect_ids) id = -1;
            row.effect_slots[2] = c.trigger;  // the second entry
            row.effect_ids[reactive_object::kFirstEntryEffect + 1] = kHeal;
            row.chance_percent = c.chance;
            reactive_object object;
            object.param = &row;
            WeaponParamRecord param;
            ASSERT_TRUE(attacker.m_arms.Take(&object, &param, 7, 1, 0, 0));  // in the second hand
            attacker.SetAbility(82, 1);
            attacker.status->hp = 500;
            const float at[4] = {1.5f, 1.25f, -2.0f, 0.0f};
            victim.QueueHit(&attacker, 40, 1.0f, 1, at);
            victim.UpdateState();
            EXPECT_EQ(attacker.GetHealth(), c.chance != 0 ? 540 : 500) << c.trigger << " " << int(c.chance);
            ASSERT_EQ(ptc->CountLive(kHeal), c.shown ? 1 : 0) << c.trigger << " " << int(c.chance);
            if (c.shown) {
                const CPtcInstance* p = zelk_test::last_live_ptc(*ptc);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->m_matrix[12], at[0]);
                EXPECT_EQ(p->m_matrix[13], at[1]);
                EXPECT_EQ(p->m_matrix[14], at[2]);
            }
            attacker.m_arms.Drop(4, 0);
            object.param = nullptr;
        }
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
}

TEST(FighterTakenDamage, TheDrawsLowHealthSwitchComesOnAtAFifthOfHealth) {
    struct Case {
        uint16_t damage;
        bool on;
    };
    const Case cases[] = {{790, false}, {800, true}, {950, true}};  // of 1,000: 21 %, 20 %, 5 % left
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        hits_test::HitsFighter attacker, victim;
        slots.Place(1, &attacker);
        slots.Place(2, &victim);
        ASSERT_NE(victim.m_humanDraw, nullptr);
        Blow(victim, attacker, c.damage);
        EXPECT_EQ(victim.m_humanDraw->m_lowHealth != 0, c.on) << c.damage;
        victim.status->hp = 1000;  // healed again, the switch stays as it is
        Blow(victim, attacker, 1);
        EXPECT_EQ(victim.m_humanDraw->m_lowHealth != 0, c.on) << c.damage;
    }
}

// A fighter in heat mode with skill 16 lives through a lethal hit and records it six times over; a hit past
// 10,922 would wrap the 16-bit record to a small number, so it is held at the largest.
TEST(FighterTakenDamage, TheHeatSurvivorsSixfoldHitIsHeldAtTheLargestRecord) {
    struct HeatSurvivor : hits_test::HitsFighter {
        int32_t IsInHeatMode() const override { return 1; }
    };
    struct Case {
        uint16_t damage;
        uint16_t recorded;
    };
    const Case cases[] = {{2000, 12000}, {10922, 65532}, {10923, 0xFFFF}, {30000, 0xFFFF}};
    for (const Case& c : cases) {
        HeatSurvivor f;
        f.skills[0] = 16;
        f.pendingDamage = c.damage;
        f.damageFlags = 1u;
        f.ApplyDamage();
        EXPECT_EQ(f.GetHealth(), 1) << c.damage;
        EXPECT_EQ(f.rawDamage, c.recorded) << c.damage;
    }
}

}  // namespace
