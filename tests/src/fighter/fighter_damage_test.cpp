#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/fighter/fighter.h"
#include "src/fighter/fighter_classes.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_sounds.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"

namespace {

using fighter_test::Record;

// A fighter set up with the given health, its pending damage applied once.
struct Hurt {
    explicit Hurt(uint16_t maxHp, uint8_t role = kRoleEnemy) : f(Record(role, maxHp)) { f.OnSetup(); }
    void Hit(uint16_t damage, uint32_t flags = 0) {
        f.pendingDamage = damage;
        f.damageFlags = flags;
        f.ApplyDamage();
    }
    Fighter f;
};

TEST(FighterHealth, AddHealthStaysWithinOneAndTheMaximum) {
    struct Case {
        uint16_t hp, max;
        int32_t n;
        uint16_t want;
        int32_t result;
    };
    const Case cases[] = {
        {50, 100, -100, 1, 1},  // never below 1
        {100, 100, 5, 100, 0},  // adding at full changes nothing
        {99, 100, 5, 100, 1},
        {100, 100, -5, 95, 1},
        {0, 0, 5, 0, 0},  // no maximum: nothing to add, nothing divided
    };
    for (const Case& c : cases) {
        Hurt h(c.max);
        h.f.status->hp = c.hp;
        EXPECT_EQ(h.f.AddHealth(c.n), c.result) << c.hp << " " << c.n;
        EXPECT_EQ(h.f.GetHealth(), c.want) << c.hp << " " << c.n;
    }
}

TEST(FighterHealth, CanChangeHealthAndThePercentages) {
    Hurt h(100);
    h.f.status->hp = 90;
    EXPECT_FALSE(h.f.CanChangeHealth(1, 10));
    EXPECT_TRUE(h.f.CanChangeHealth(1, 9));
    EXPECT_FALSE(h.f.CanChangeHealth(-1, -89));
    EXPECT_TRUE(h.f.CanChangeHealth(-1, -88));
    EXPECT_FLOAT_EQ(h.f.GetHealthPercent(), 90.0f);
    h.f.status->maxHp = 0;  // a record without a maximum
    h.f.status->chaseStaminaMax = 0;
    EXPECT_FLOAT_EQ(h.f.GetHealthPercent(), 0.0f);
    h.f.status->hp = 0;
    EXPECT_FLOAT_EQ(h.f.GetHealthPercent(), 100.0f);
    EXPECT_FLOAT_EQ(h.f.GetChaseStaminaPercent(), 0.0f);
}

TEST(FighterDamage, ScaledDamageRemovesAtLeastOnePointAndTheTotalsStop) {
    Hurt h(1000);
    h.f.SetTakenScale(0.1f);
    h.Hit(4);  // 0.4 after scaling
    EXPECT_EQ(h.f.GetHealth(), 999);
    EXPECT_EQ(h.f.rawDamage, 4);
    EXPECT_EQ(h.f.pendingDamage, 1);
    h.f.SetTakenScale(1.0f);
    h.f.damageTotal = 49990;
    h.f.hitCount = 50000;
    h.Hit(20);
    EXPECT_EQ(h.f.damageTotal, 50000);
    EXPECT_EQ(h.f.hitCount, 50000);
    h.f.SetTakenScale(1000.0f);  // far past 16 bits: held at the largest amount, not wrapped
    h.f.status->hp = 900;
    h.f.protectFlags = 1u << 1;
    h.Hit(1000);
    EXPECT_EQ(h.f.GetHealth(), 1);
}

TEST(FighterDamage, ProtectionAndAlliesSurviveALethalHitWithOnePoint) {
    Hurt protectedOne(100);
    protectedOne.f.protectFlags = 1u << 1;
    protectedOne.Hit(500);
    EXPECT_EQ(protectedOne.f.GetHealth(), 1);
    EXPECT_EQ(protectedOne.f.pendingDamage, 0);
    EXPECT_FALSE(protectedOne.f.IsDead());

    Npc ally(Record(kRoleNpc, 100));
    ally.OnSetup();
    ally.pendingDamage = 500;
    ally.ApplyDamage();
    EXPECT_EQ(ally.GetHealth(), 1);
    ally.attributeFlags |= 1u << 3;  // such an ally may be killed
    ally.pendingDamage = 500;
    ally.ApplyDamage();
    EXPECT_TRUE(ally.IsDead());

    Hurt untouchable(100);
    untouchable.f.protectFlags = 1u;  // takes no HP loss at all
    untouchable.Hit(40);
    EXPECT_EQ(untouchable.f.GetHealth(), 100);
}

TEST(FighterDamage, SecondWindSavesOnceThenTheFighterIsKnockedOut) {
    Hurt h(100);
    h.f.SetAbility(75, 1);
    h.Hit(500);
    EXPECT_EQ(h.f.GetHealth(), 1);
    EXPECT_FALSE(h.f.IsDead());
    EXPECT_FALSE(h.f.HasAbility(75));
    EXPECT_TRUE(h.f.attributeFlags & (1u << 9));
    h.f.attributeFlags &= ~(1u << 9);
    h.Hit(500);
    EXPECT_TRUE(h.f.IsDead());
    EXPECT_EQ(h.f.GetHealth(), 0);
    EXPECT_TRUE(h.f.stateFlags & kStateFlagKnockedOut);

    Hurt noSecondWind(100);
    noSecondWind.f.SetAbility(75, 1);
    noSecondWind.f.battleFlags |= 1u << 28;
    noSecondWind.Hit(500);
    EXPECT_TRUE(noSecondWind.f.IsDead());
}

TEST(FighterDamage, WhileChasingTheGaugeProtectsHealthUntilItIsEmpty) {
    Hurt h(5000);
    h.f.chaseFlags |= 1u << 31;
    h.Hit(10, 1u);  // a queued hit drains 2,500 of the gauge
    EXPECT_EQ(h.f.GetChaseStamina(), 2500);
    EXPECT_EQ(h.f.GetHealth(), 5000);
    h.Hit(10, 1u);
    EXPECT_EQ(h.f.GetChaseStamina(), 0);
    EXPECT_EQ(h.f.GetHealth(), 5000);
    h.Hit(10);
    EXPECT_TRUE(h.f.IsDead());
}

TEST(FighterDamage, DeadBitAndHealthAreMadeToAgree) {
    Hurt h(100);
    h.f.stateFlags |= kStateFlagDead;  // dead with health left
    h.f.protectFlags = 1u << 1;
    h.Hit(10);
    EXPECT_FALSE(h.f.IsDead());
    EXPECT_EQ(h.f.GetHealth(), 1);  // repaired to 1, then protected by the floor of 1
}

TEST(FighterAbilities, LevelsAndCombinations) {
    Fighter f(Record());
    f.SetAbility(16, 1);
    f.SetAbility(17, 1);
    EXPECT_FALSE(f.HasAbility(19));
    f.SetAbility(18, 1);
    EXPECT_TRUE(f.HasAbility(19));  // 16, 17 and 18 grant 19
    f.SetAbility(17, 0);
    EXPECT_FALSE(f.HasAbility(19));
    f.SetAbility(20, 1);
    f.SetAbility(21, 1);
    EXPECT_TRUE(f.HasAbility(22));

    f.SetAbility(40, 1);
    f.SetAbility(40, 1);
    f.SetAbility(40, 1);
    f.SetAbility(40, 1);  // a fourth level changes nothing
    EXPECT_TRUE(f.HasAbilityLevel(40, 1) && f.HasAbilityLevel(40, 2) && f.HasAbilityLevel(40, 3));
    f.SetAbility(40, 0);
    EXPECT_FALSE(f.HasAbilityLevel(40, 3));
    EXPECT_TRUE(f.HasAbilityLevel(40, 2));
    f.SetAbility(40, 0);
    f.SetAbility(40, 0);
    EXPECT_FALSE(f.HasAbility(40));
    f.SetAbility(200, 1);  // outside the set: ignored
    EXPECT_FALSE(f.HasAbility(200));

    f.SetAbility(77, 1);
    f.chaseFlags |= 1u << 31;
    EXPECT_FALSE(f.HasAbility(40 - 20));  // while chasing only 76-81 count
    EXPECT_TRUE(f.HasAbility(77));
}

TEST(FighterDamage, DodgeRollsDrawTheSharedGenerator) {
    Fighter f(Record());
    for (int32_t a : {16, 17, 18}) f.SetAbility(a, 1);  // together they grant 19: half of all hits miss
    ASSERT_TRUE(f.HasAbility(19));
    g_Random15State = 0;  // next draw 127: below half
    EXPECT_EQ(f.RollDodge(30, 0), 0);
    g_Random15State = 300;  // next draw 25,627: above half
    EXPECT_EQ(f.RollDodge(30, 0), 30);
    Fighter k(Record());
    k.kind = 30;
    EXPECT_EQ(k.RollDodge(30, 0), 0);
    EXPECT_EQ(k.RollDodge(30, 1), 30);
}

TEST(FighterDamage, AttackPowerScalesByBaseLevelAndWord) {
    FighterSpawnRecord r = Record();
    Fighter f(r);
    f.OnSetup();
    EXPECT_FLOAT_EQ(f.GetAttackPower(0.0f), 1.0f);   // base 10 x 0.1, power 1
    EXPECT_FLOAT_EQ(f.GetAttackPower(20.0f), 2.0f);
    f.SetAbility(62, 1);
    EXPECT_FLOAT_EQ(f.GetAttackPower(20.0f), 4.0f);
    f.SetAttackOverride(1, 0x9000, 7);  // a heavy word takes the power alone
    EXPECT_FLOAT_EQ(f.GetAttackPower(20.0f), 7.0f);
    r.level = 20;
    Fighter strong(r);
    strong.OnSetup();
    EXPECT_FLOAT_EQ(strong.GetAttackPower(0.0f), 2.0f);
}

TEST(FighterDamage, AttackPowerComesFromTheShotRecordTheThrowOrTheAttackRecord) {
    struct Case {
        const char* what;
        bool shot;
        uint8_t shotPower;
        bool throwWindow;
        bool attack;
        uint8_t attackPower;
        int32_t motion;
        bool ability71;
        float want;  // for base 10 (c = 1)
    };
    const Case cases[] = {
        {"no record", false, 0, false, false, 0, 100, false, 1.0f},
        {"the attack record's power byte", false, 0, false, true, 30, 100, false, 30.0f},
        {"ability 71 in its motions", false, 0, false, true, 30, 5535, true, 45.0f},
        {"ability 71 elsewhere", false, 0, false, true, 30, 100, true, 30.0f},
        {"a throw", false, 0, true, true, 30, 100, false, 5.0f},
        {"the shot record first", true, 12, true, true, 30, 100, false, 12.0f},
        {"an empty shot record", true, 0, false, true, 30, 100, false, 1.0f},
    };
    for (const Case& c : cases) {
        Fighter f(Record());
        f.OnSetup();
        f.SetAbility(71, c.ability71 ? 1 : 0);
        ASSERT_EQ(f.HasAbility(71), c.ability71 ? 1 : 0) << c.what;
        f.fightMotion.motionId = c.motion;
        f.fightMotion.hasShotRecord = c.shot ? 1 : 0;
        f.fightMotion.shotPower = c.shotPower;
        f.fightMotion.hasAttackRecord = c.attack ? 1 : 0;
        f.fightMotion.attackPower = c.attackPower;
        f.fightMotion.properties = c.throwWindow ? uint64_t(1) << 7 : 0;
        EXPECT_FLOAT_EQ(f.GetAttackPower(10.0f), c.want) << c.what;
    }
}

}  // namespace

namespace {
namespace fighter_damage_more_test {

using fighter_test::Record;

std::vector<uint32_t> g_damageCues;
int32_t RecordDamageCue(uint32_t cue, int32_t, const float*) {
    g_damageCues.push_back(cue);
    return 1;
}

TEST(FighterDamage, AGaugeImmuneChaserLosesNoGaugeAndAQueuedHitSoundsItsCue) {
    struct Case {
        bool immune;
        uint32_t flags;
        int32_t gaugeAfter;
        size_t cues;
    } const cases[] = {
        {false, 1u, 2500, 1},  // a queued hit
        {true, 1u, 5000, 1},
        {true, 0u, 5000, 0},   // a plain hit
        {false, 0u, 4990, 0},
    };
    for (const Case& c : cases) {
        Fighter f(Record(kRoleEnemy, 5000));
        f.OnSetup();
        f.chaseFlags |= 1u << 31;
        if (c.immune) f.chaseParams.bytes[68] = 1u << 5;
        g_damageCues.clear();
        const FighterSoundSink before = SetFighterSoundSink(&RecordDamageCue);
        f.pendingDamage = 10;
        f.damageFlags = c.flags;
        f.ApplyDamage();
        SetFighterSoundSink(before);
        EXPECT_EQ(f.GetChaseStamina(), c.gaugeAfter) << c.immune << " " << c.flags;
        ASSERT_EQ(g_damageCues.size(), c.cues);
        if (c.cues != 0) {
            EXPECT_EQ(g_damageCues[0], (599u << 16) | 11u);
        }
    }
}

TEST(FighterDamage, DealingDamageMarksTheMotionThatDealtIt) {
    Fighter f(Record(kRolePlayer, 100));
    f.OnSetup();
    f.fightMotion.Play(470);
    EXPECT_EQ(f.TestComboCondition(11, 0), 0);
    f.OnDealtDamage(12, 3, 1, 1.0f);
    EXPECT_EQ(f.dealtMotion, 470u);
    EXPECT_EQ(f.TestComboCondition(11, 0), 1);
    EXPECT_EQ(f.damageDealt, 12);
    EXPECT_EQ(f.dealtHitFlags, 1u << 28);
    f.fightMotion.Play(471);  // the next motion has dealt nothing yet
    EXPECT_EQ(f.TestComboCondition(11, 0), 0);
}

TEST(FighterDamage, AKnockedOutFighterLetsGoOfWhatItHolds) {
    Fighter f(Record(kRoleEnemy, 10));
    f.OnSetup();
    reactive_object bottle;
    WeaponParamRecord params;
    params.kind = 1;
    ASSERT_TRUE(f.m_arms.Take(&bottle, &params, 9, 1, 1, 1));
    f.KnockOut();
    EXPECT_EQ(f.m_arms.GetHeldMask(), 0u);
    EXPECT_EQ(f.m_arms.GetObjectInHand(1), nullptr);
    EXPECT_TRUE(f.IsDead());
}

// Delayed damage reaches the protagonist unscaled while the battle switch is off; everything else is scaled.
TEST(FighterDamage, TheProtagonistsDelayedDamageOutsideTheBattleSwitchIsNotScaled) {
    struct Protagonist : Fighter {
        using Fighter::Fighter;
        int32_t IsProtagonist() const override { return 1; }
    };
    struct Case {
        bool protagonist;
        int32_t battleSwitch;
        bool delayed;
        int32_t lost;
    };
    const Case cases[] = {{true, 0, true, 10}, {true, 1, true, 20}, {true, 0, false, 20}, {false, 0, true, 20}};
    for (const Case& c : cases) {
        std::unique_ptr<Fighter> f = c.protagonist ? std::make_unique<Protagonist>(Record(kRoleEnemy, 100))
                                                   : std::make_unique<Fighter>(Record(kRoleEnemy, 100));
        f->OnSetup();
        f->SetTakenScale(2.0f);
        GetFighterBattleGlobals().battleSwitch = c.battleSwitch;
        (c.delayed ? f->delayedDamage : f->pendingDamage) = 10;
        f->UpdateState();
        EXPECT_EQ(100 - f->GetHealth(), c.lost) << c.protagonist << c.battleSwitch << c.delayed;
    }
    GetFighterBattleGlobals().battleSwitch = 0;
}

}  // namespace fighter_damage_more_test
}  // namespace

namespace {
namespace allies_last_blow_test {

using AlliesLastBlow = fighter_test::FighterWorld;

TEST_F(AlliesLastBlow, AnAllyCannotLandTheLastBlowOnTheLastOpponent) {
    struct Case {
        const char* what;
        bool playerHit;
        int32_t event;
        uint32_t flags;
        bool named, second;
        bool survives;
    } const cases[] = {
        {"only the ally hit", false, 0, 0, false, false, true},
        {"the player hit too", true, 0, 0, false, false, false},
        {"battle event 47", false, 47, 0, false, false, false},
        {"a kill request", false, 0, 1u << 6, false, false, false},
        {"another opponent stands", false, 0, 0, false, true, false},
        {"a named enemy among others", false, 0, 0, true, true, true},
    };
    for (const Case& c : cases) {
        Fighter* player = PlaceFighter(0, kRolePlayer);
        Fighter* ally = PlaceFighter(1, kRoleNpc);
        Fighter* foe = PlaceFighter(2, c.named ? kRoleNamedEnemy : kRoleEnemy);
        fighters->activeNpcMask = SlotBit(1);
        fighters->activeOpponentMask = SlotBit(2) | (c.second ? SlotBit(3) : 0u);
        fighters->battleEventIndex = c.event;
        foe->hitMaskAttack = SlotBit(1) | (c.playerHit ? SlotBit(0) : 0u);
        foe->attackerSlot = 1;
        foe->pendingDamage = 500;
        foe->damageFlags = c.flags;
        foe->ApplyDamage();
        EXPECT_EQ(foe->GetHealth() == 1 && !foe->IsDead(), c.survives) << c.what;
        (void)player;
        (void)ally;
    }
    fighters->battleEventIndex = 0;
}

}  // namespace allies_last_blow_test
}  // namespace
