/*
 * Sets up fighters with known health, abilities and flags, puts one hit through them and checks
 * what health, gauge, records and state bits are left. Most tests write pendingDamage and
 * damageFlags straight into the fighter and call ApplyDamage, so no attacker has to queue a blow;
 * the delayed damage test goes through UpdateState instead. Rules that depend on a fighter alone
 * use a free-standing Fighter, while rules about opponents, events, chases or grabs use the
 * FighterWorld fixture, whose fighters object holds the slot masks and the battle event. Attack
 * power, ability levels, dodge rolls and revival are checked by direct calls. Some tests change
 * shared state such as the battle switch, the arena kind or a scenario flag, and put it back at
 * the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/colosseum/arena_state.h"
#include "src/fighter/chaser.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_classes.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_sounds.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"

namespace {

using fighter_test::Record;

// A fighter set up with the given health, its pending damage applied once.
struct Hurt {
    explicit Hurt(uint16_t maxHp, uint8_t role = kRoleEnemy) : f(Record(role, maxHp)) { f.OnSetup(); }
    // Both fields are overwritten on each call, so flags from an earlier hit do not carry over to
    // the next. The damage skips the queue and the dodge roll, which are tested apart from this.
    void Hit(uint16_t damage, uint32_t flags = 0) {
        f.pendingDamage = damage;
        f.damageFlags = flags;
        f.ApplyDamage();
    }
    Fighter f;
};

// The result tells whether health changed: taking 100 from 50 stops at 1 and returns 1, while
// adding 5 at 100 of 100 returns 0. A fighter at 99 still returns 1 although just one of the five
// points fits.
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
    // Both limits are exclusive. From 90 of 100, adding 10 would land on the maximum and is
    // refused, while 9 ends at 99 and is allowed; taking 89 would land on 1 and is refused, while
    // 88 leaves 2.
    EXPECT_FALSE(h.f.CanChangeHealth(1, 10));
    EXPECT_TRUE(h.f.CanChangeHealth(1, 9));
    EXPECT_FALSE(h.f.CanChangeHealth(-1, -89));
    EXPECT_TRUE(h.f.CanChangeHealth(-1, -88));
    EXPECT_FLOAT_EQ(h.f.GetHealthPercent(), 90.0f);
    h.f.status->maxHp = 0;  // a record without a maximum
    h.f.status->chaseStaminaMax = 0;
    // With a maximum of 0 the answer turns on the health: 90 of 0 reads as 0 percent, 0 of 0 as
    // 100 percent. The stamina gauge without a maximum reads as 0 percent.
    EXPECT_FLOAT_EQ(h.f.GetHealthPercent(), 0.0f);
    h.f.status->hp = 0;
    EXPECT_FLOAT_EQ(h.f.GetHealthPercent(), 100.0f);
    EXPECT_FLOAT_EQ(h.f.GetChaseStaminaPercent(), 0.0f);
}

TEST(FighterDamage, ScaledDamageRemovesAtLeastOnePointAndTheTotalsStop) {
    Hurt h(1000);
    h.f.SetTakenScale(0.1f);
    h.Hit(4);  // 0.4 after scaling
    // The scaled 0.4 would round down to nothing, so one point is taken and 1000 becomes 999.
    // rawDamage keeps the 4 from before scaling, and pendingDamage is left holding the 1 that was
    // really applied.
    EXPECT_EQ(h.f.GetHealth(), 999);
    EXPECT_EQ(h.f.rawDamage, 4);
    EXPECT_EQ(h.f.pendingDamage, 1);
    h.f.SetTakenScale(1.0f);
    // Both totals stop at 50,000: 49,990 plus 20 would be 50,010 and is cut back, and a hit count
    // already at the limit does not move.
    h.f.damageTotal = 49990;
    h.f.hitCount = 50000;
    h.Hit(20);
    EXPECT_EQ(h.f.damageTotal, 50000);
    EXPECT_EQ(h.f.hitCount, 50000);
    h.f.SetTakenScale(1000.0f);  // far past 16 bits: held at the largest amount, not wrapped
    h.f.status->hp = 900;
    // Protect bit 1 keeps the last point, so the scaled hit of 1,000,000 against 900 health ends
    // at 1 instead of in a knock-out.
    h.f.protectFlags = 1u << 1;
    h.Hit(1000);
    EXPECT_EQ(h.f.GetHealth(), 1);
}

TEST(FighterDamage, ProtectionAndAlliesSurviveALethalHitWithOnePoint) {
    Hurt protectedOne(100);
    protectedOne.f.protectFlags = 1u << 1;
    protectedOne.Hit(500);
    EXPECT_EQ(protectedOne.f.GetHealth(), 1);
    // The rescue also clears the pending amount, so none of the 500 is left over for a later step.
    EXPECT_EQ(protectedOne.f.pendingDamage, 0);
    EXPECT_FALSE(protectedOne.f.IsDead());

    // An Npc has the floor of 1 without any protect flag. Attribute bit 3 lifts it, and the same
    // 500 damage that left one point the first time then kills.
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
    // Protect bit 0 is stronger than bit 1: bit 1 lets health fall as far as 1, bit 0 lets none of
    // it go, so 100 stays 100 after a hit of 40.
    untouchable.f.protectFlags = 1u;  // takes no HP loss at all
    untouchable.Hit(40);
    EXPECT_EQ(untouchable.f.GetHealth(), 100);
}

TEST(FighterDamage, SecondWindSavesOnceThenTheFighterIsKnockedOut) {
    Hurt h(100);
    // Ability 75 is spent by the rescue: the hit leaves 1 health, removes the ability and sets
    // attribute bit 9. With the ability gone, the second lethal hit finds nothing to stop it.
    h.f.SetAbility(75, 1);
    h.Hit(500);
    EXPECT_EQ(h.f.GetHealth(), 1);
    EXPECT_FALSE(h.f.IsDead());
    EXPECT_FALSE(h.f.HasAbility(75));
    EXPECT_TRUE(h.f.attributeFlags & (1u << 9));
    // The mark of the first rescue is cleared by hand so that the second hit starts without it.
    h.f.attributeFlags &= ~(1u << 9);
    h.Hit(500);
    EXPECT_TRUE(h.f.IsDead());
    EXPECT_EQ(h.f.GetHealth(), 0);
    EXPECT_TRUE(h.f.stateFlags & kStateFlagKnockedOut);

    Hurt noSecondWind(100);
    noSecondWind.f.SetAbility(75, 1);
    // Battle bit 28 refuses the rescue even though the ability is owned and unspent.
    noSecondWind.f.battleFlags |= 1u << 28;
    noSecondWind.Hit(500);
    EXPECT_TRUE(noSecondWind.f.IsDead());
}

TEST(FighterDamage, WhileChasingTheGaugeProtectsHealthUntilItIsEmpty) {
    Hurt h(5000);
    // Bit 31 of chaseFlags puts the fighter in a chase, where a hit goes to the gauge instead of
    // to health. The gauge starts at 5,000 here, so two queued hits of 2,500 empty it exactly.
    h.f.chaseFlags |= 1u << 31;
    h.Hit(10, 1u);  // a queued hit drains 2,500 of the gauge
    EXPECT_EQ(h.f.GetChaseStamina(), 2500);
    EXPECT_EQ(h.f.GetHealth(), 5000);
    h.Hit(10, 1u);
    EXPECT_EQ(h.f.GetChaseStamina(), 0);
    EXPECT_EQ(h.f.GetHealth(), 5000);
    // With the gauge at 0, a hit of just 10 takes all 5,000 health. The hit that emptied the gauge
    // did not do so: its remainder does not spill over into health.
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
    // The combination is worked out from the abilities owned at the time of asking, so giving up
    // 17 takes 19 away again at once.
    f.SetAbility(17, 0);
    EXPECT_FALSE(f.HasAbility(19));
    f.SetAbility(20, 1);
    f.SetAbility(21, 1);
    EXPECT_TRUE(f.HasAbility(22));

    // Each call with 1 raises the ability by one level up to three, and each call with 0 lowers it
    // by one. After four raises a single lowering therefore leaves level 2, and two more are
    // needed before the ability is gone.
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
    // This asks for ability 20, which was set above and is still owned; the chase alone hides it.
    EXPECT_FALSE(f.HasAbility(40 - 20));  // while chasing only 76-81 count
    EXPECT_TRUE(f.HasAbility(77));
}

TEST(FighterDamage, DodgeRollsDrawTheSharedGenerator) {
    Fighter f(Record());
    for (int32_t a : {16, 17, 18}) f.SetAbility(a, 1);  // together they grant 19: half of all hits miss
    ASSERT_TRUE(f.HasAbility(19));
    // The next draw is the state times 85 plus 127, kept to 15 bits. State 0 gives 127 and state
    // 300 gives 25,627, on either side of half of 32,767, so the test fixes the outcome without
    // depending on earlier draws. RollDodge returns 0 for a miss and the unchanged damage for a
    // hit.
    g_Random15State = 0;  // next draw 127: below half
    EXPECT_EQ(f.RollDodge(30, 0), 0);
    g_Random15State = 300;  // next draw 25,627: above half
    EXPECT_EQ(f.RollDodge(30, 0), 30);
    Fighter k(Record());
    k.kind = 30;
    // A fighter of kind 30 avoids the hit without owning any dodge ability, but a second argument
    // of 1 makes the damage count.
    EXPECT_EQ(k.RollDodge(30, 0), 0);
    EXPECT_EQ(k.RollDodge(30, 1), 30);
}

TEST(FighterDamage, AttackPowerScalesByBaseLevelAndWord) {
    FighterSpawnRecord r = Record();
    Fighter f(r);
    f.OnSetup();
    // An argument of 0 makes the fighter's own level the base, which is why the fighter made with
    // level 20 further down answers 2.0 to the same call. A base given by the caller replaces it:
    // 20 x 0.1 gives 2.
    EXPECT_FLOAT_EQ(f.GetAttackPower(0.0f), 1.0f);   // base 10 x 0.1, power 1
    EXPECT_FLOAT_EQ(f.GetAttackPower(20.0f), 2.0f);
    f.SetAbility(62, 1);
    // Ability 62 doubles the result, from 2 to 4. It is still set for the override below, yet that
    // answer is 7, so a word that takes the power alone leaves out this factor as well as the
    // base.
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
    // The sources are tried in a fixed order: shot record, throw, attack record, and then a plain
    // power of 1. A shot record with power 0 gives 1 and does not fall through to the attack
    // record's 30. A throw counts as 5 whatever the attack record says, and ability 71 turns 30
    // into 45 just in its own motions.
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
        // Bit 7 of the motion's properties marks the throw window. It is shifted as a 64-bit value
        // because properties is tested as a 64-bit set.
        f.fightMotion.properties = c.throwWindow ? uint64_t(1) << 7 : 0;
        EXPECT_FLOAT_EQ(f.GetAttackPower(10.0f), c.want) << c.what;
    }
}

}  // namespace

namespace {
namespace fighter_damage_more_test {

using fighter_test::Record;

// The sound sink is a plain function with no place for test data, so the cues it receives are
// gathered here. Each case empties the list before its hit.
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
        // Bit 5 of this parameter byte makes the gauge immune.
        if (c.immune) f.chaseParams.bytes[68] = 1u << 5;
        g_damageCues.clear();
        const FighterSoundSink before = SetFighterSoundSink(&RecordDamageCue);
        f.pendingDamage = 10;
        f.damageFlags = c.flags;
        f.ApplyDamage();
        // The former sink goes back before the checks, because a failed ASSERT leaves the test at
        // once and would leave the recorder installed for later tests.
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
    // The hit is tied to the motion playing at this moment. Combo condition 11 holds while the
    // current motion is the one stored in dealtMotion, so it turns true for 470 and false again as
    // soon as 471 plays.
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
    // KnockOut is called directly with no damage pending, which shows that letting go belongs to
    // the knock-out itself and not to the damage step. Both the held mask and the hand must be
    // emptied.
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
    // With a taken scale of 2, a hit of 10 costs 20. It costs 10 just when all three conditions
    // meet: the protagonist, the switch off and delayed damage. Each later row breaks one of them.
    const Case cases[] = {{true, 0, true, 10}, {true, 1, true, 20}, {true, 0, false, 20}, {false, 0, true, 20}};
    for (const Case& c : cases) {
        std::unique_ptr<Fighter> f = c.protagonist ? std::make_unique<Protagonist>(Record(kRoleEnemy, 100))
                                                   : std::make_unique<Fighter>(Record(kRoleEnemy, 100));
        f->OnSetup();
        f->SetTakenScale(2.0f);
        GetFighterBattleGlobals().battleSwitch = c.battleSwitch;
        (c.delayed ? f->delayedDamage : f->pendingDamage) = 10;
        // The full state step is used here since it is what turns delayedDamage into a loss;
        // ApplyDamage in the other tests starts from pendingDamage.
        f->UpdateState();
        EXPECT_EQ(100 - f->GetHealth(), c.lost) << c.protagonist << c.battleSwitch << c.delayed;
    }
    // The battle globals are shared by all fighters, so the switch is turned off again for the
    // tests that follow.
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
        int32_t arenaKind = 0;  // an arena tournament of this kind runs
    } const cases[] = {
        {"only the ally hit", false, 0, 0, false, false, true},
        {"the player hit too", true, 0, 0, false, false, false},
        {"battle event 47", false, 47, 0, false, false, false},
        {"a kill request", false, 0, 1u << 6, false, false, false},
        {"another opponent stands", false, 0, 0, false, true, false},
        {"a named enemy among others", false, 0, 0, true, true, true},
        {"arena kind 4", false, 0, 0, false, false, false, 4},
        {"arena kind 5", false, 0, 0, false, false, false, 5},
        {"arena kind 20", false, 0, 0, false, false, false, 20},
        {"arena kind 6", false, 0, 0, false, false, true, 6},
    };
    for (const Case& c : cases) {
        Fighter* player = PlaceFighter(0, kRolePlayer);
        Fighter* ally = PlaceFighter(1, kRoleNpc);
        Fighter* foe = PlaceFighter(2, c.named ? kRoleNamedEnemy : kRoleEnemy);
        fighters->activeNpcMask = SlotBit(1);
        // Whether another opponent stands is read from this mask. Slot 3 gets its bit but no
        // fighter, which is enough for the rule.
        fighters->activeOpponentMask = SlotBit(2) | (c.second ? SlotBit(3) : 0u);
        fighters->battleEventIndex = c.event;
        ArenaModeActive = c.arenaKind != 0 ? 1 : 0;
        ArenaTournamentKind = c.arenaKind;
        // The mask collects the slots that have hit the foe, while attackerSlot names who struck
        // this blow. The ally strikes in every case, so a player's bit in the mask alone decides
        // between the first two rows.
        foe->hitMaskAttack = SlotBit(1) | (c.playerHit ? SlotBit(0) : 0u);
        foe->attackerSlot = 1;
        foe->pendingDamage = 500;
        foe->damageFlags = c.flags;
        foe->ApplyDamage();
        EXPECT_EQ(foe->GetHealth() == 1 && !foe->IsDead(), c.survives) << c.what;
        (void)player;
        (void)ally;
    }
    // These two are not part of the fighters object, so they are cleared by hand; otherwise later
    // tests would run as if in an arena tournament.
    ArenaModeActive = 0;
    ArenaTournamentKind = 0;
    fighters->battleEventIndex = 0;
}

}  // namespace allies_last_blow_test
}  // namespace

namespace {
namespace damage_rules_more_test {

using fighter_test::Record;

// A fighter whose class answers are set by the test: protagonist, enemy, heat mode and one learnt skill.
struct Rules : Fighter {
    using Fighter::Fighter;
    bool protagonist = false, enemy = false, heat = false;
    // The value -1 matches no skill number the rules ask about, so a Rules fighter has no skill
    // until a test picks one. The answers replace the class's own, which lets a plain Fighter
    // stand in for a protagonist or an enemy whatever its role.
    int32_t skill = -1;
    int32_t IsProtagonist() const override { return protagonist ? 1 : 0; }
    int32_t IsEnemy() const override { return enemy ? 1 : 0; }
    int32_t IsInHeatMode() const override { return heat ? 1 : 0; }
    int32_t HasSkill(int32_t s) const override { return s == skill ? 1 : 0; }
};

// Which rescue a lethal hit meets, and what each one needs all of.
TEST(FighterLethalHit, EachRescueHoldsOnlyWithAllItsConditions) {
    struct Case {
        const char* what;
        bool heat;
        int32_t skill, ability;
        uint32_t damageFlags, battleFlags;
        bool survives;
        uint16_t recorded;
    };
    // The heat rescue needs heat mode and skill 16, is refused by ability 52, and records 500 x 6
    // = 3,000. The delayed damage rescue needs damage flag bit 5 together with battle bit 30, and
    // records the plain 500. Battle bit 28 overrides both, even when each would otherwise hold.
    const Case cases[] = {
        {"heat mode with skill 16", true, 16, -1, 0, 0, true, 3000},
        {"ability 52 refuses the heat rescue", true, 16, 52, 0, 0, false, 500},
        {"skill 16 outside heat mode", false, 16, -1, 0, 0, false, 500},
        {"delayed damage under battle bit 30", false, -1, -1, 1u << 5, 1u << 30, true, 500},
        {"battle bit 30 without delayed damage", false, -1, -1, 0, 1u << 30, false, 500},
        {"delayed damage alone", false, -1, -1, 1u << 5, 0, false, 500},
        {"battle bit 28 refuses the rescues", true, 16, -1, 1u << 5, (1u << 28) | (1u << 30), false, 500},
    };
    for (const Case& c : cases) {
        Rules f(Record(kRoleEnemy, 100));
        f.OnSetup();
        f.heat = c.heat;
        f.skill = c.skill;
        if (c.ability >= 0) f.SetAbility(c.ability, 1);
        f.battleFlags = c.battleFlags;
        f.pendingDamage = 500;
        f.damageFlags = c.damageFlags;
        f.ApplyDamage();
        EXPECT_EQ(!f.IsDead() && f.GetHealth() == 1, c.survives) << c.what;
        // This is not just the reverse of the check above: a fighter left alive with, say, 40
        // health would pass that one in a lethal case, but fails here.
        EXPECT_EQ(f.IsDead(), !c.survives) << c.what;
        EXPECT_EQ(f.rawDamage, c.recorded) << c.what;
    }
}

// The step mends a fighter left alive at no health, and a knock-out left over from before does not stop the
// next hit from taking its health.
TEST(FighterLethalHit, TheStepMendsAliveAtNoHealthAndAStaleKnockOut) {
    Fighter noHealth(Record(kRoleEnemy, 100));
    noHealth.OnSetup();
    noHealth.status->hp = 0;
    noHealth.protectFlags = 1u;  // takes no loss: only the mend shows
    noHealth.pendingDamage = 5;
    noHealth.ApplyDamage();
    EXPECT_EQ(noHealth.GetHealth(), 1);
    EXPECT_FALSE(noHealth.IsDead());

    Fighter stale(Record(kRoleEnemy, 100));
    stale.OnSetup();
    // The knocked-out bit is set without the dead bit and with full health. The step must clear it
    // and still take the 10 points, leaving 90.
    stale.stateFlags |= kStateFlagKnockedOut;
    stale.pendingDamage = 10;
    stale.ApplyDamage();
    EXPECT_EQ(stale.GetHealth(), 90);
    EXPECT_EQ(stale.stateFlags & kStateFlagKnockedOut, 0u);
    EXPECT_FALSE(stale.IsDead());
}

TEST(FighterAbilities, WhileChasingOnlyTheChaseAbilitiesCount) {
    Fighter f(Record());
    // The numbers sit on both edges of the range: 75 and 82 lie just outside 76 to 81. Clearing
    // chaseFlags brings the others back, so a chase hides abilities without removing them.
    for (int32_t n : {40, 75, 76, 81, 82}) f.SetAbility(n, 1);
    f.chaseFlags |= 1u << 31;
    for (int32_t n : {40, 75, 82}) EXPECT_FALSE(f.HasAbility(n)) << n;
    for (int32_t n : {76, 81}) EXPECT_TRUE(f.HasAbility(n)) << n;
    f.chaseFlags = 0;
    for (int32_t n : {40, 75, 76, 81, 82}) EXPECT_TRUE(f.HasAbility(n)) << n;
}

// The multipliers of an attack's power, each alone, for base 10 (c = 1) unless a skill grows c.
TEST(FighterAttackPower, TheSkillAndAbilityMultipliers) {
    struct Case {
        const char* what;
        int32_t skill, ability;
        uint8_t attackPower;
        int32_t motion;
        uint32_t activeParts;
        uint16_t hp, meter;
        float want;
    };
    // Each row changes the plain 30 by one factor: 36 is 30 x 1.2, 27 is 30 x 0.9 and 45 is 30 x
    // 1.5. Exactly half health, 50 of 100, already counts for abilities 63 and 64, whereas the
    // meter must be above ten, so 11 earns the bonus of skill 29 and 10 does not.
    const Case cases[] = {
        {"plain", -1, -1, 30, 100, 0, 100, 0, 30.0f},
        {"skill 66 grows the base", 66, -1, 30, 100, 0, 100, 0, 36.0f},
        {"ability 44 weakens", -1, 44, 30, 100, 0, 100, 0, 27.0f},
        {"ability 60 with body point 12", -1, 60, 30, 100, SlotBit(12), 100, 0, 36.0f},
        {"ability 60 with body point 14", -1, 60, 30, 100, SlotBit(14), 100, 0, 36.0f},
        {"ability 60 with another point", -1, 60, 30, 100, SlotBit(13), 100, 0, 30.0f},
        {"ability 71 in motion 473", -1, 71, 30, 473, 0, 100, 0, 45.0f},
        {"ability 71 in motion 5563", -1, 71, 30, 5563, 0, 100, 0, 45.0f},
        {"ability 63 at half health", -1, 63, 30, 100, 0, 50, 0, 45.0f},
        {"ability 64 at half health", -1, 64, 30, 100, 0, 50, 0, 45.0f},
        {"ability 64 at full health", -1, 64, 30, 100, 0, 100, 0, 30.0f},
        {"skill 29 with the meter above ten", 29, -1, 30, 100, 0, 100, 11, 36.0f},
        {"skill 29 with the meter at ten", 29, -1, 30, 100, 0, 100, 10, 30.0f},
        {"skill 65", 65, -1, 30, 100, 0, 100, 0, 36.0f},
    };
    for (const Case& c : cases) {
        Rules f(Record(kRoleEnemy, 100));
        f.OnSetup();
        f.skill = c.skill;
        if (c.ability >= 0) f.SetAbility(c.ability, 1);
        f.fightMotion.motionId = c.motion;
        f.fightMotion.hasAttackRecord = 1;
        f.fightMotion.attackPower = c.attackPower;
        f.activeParts = c.activeParts;
        f.status->hp = c.hp;
        f.status->meter = c.meter;
        EXPECT_FLOAT_EQ(f.GetAttackPower(10.0f), c.want) << c.what;
    }
}

// Words of form 3, of classes 5, 6 and 12 and from 0x9000 take the power alone; others c times it.
TEST(FighterAttackPower, TheAttackWordDecidesWhetherTheBaseCounts) {
    struct Case {
        uint16_t word;
        float want;  // base 20 (c = 2), power 7
    };
    // With c = 2 a word that counts the base gives 14 and one that does not gives 7. The class is
    // the word's top hex digit, and 0x8FFF and 0x9000 stand on either side of the upper limit.
    const Case cases[] = {{0x00C0, 7.0f},  {0x0080, 14.0f}, {0x0100, 14.0f}, {0x5000, 7.0f}, {0x6000, 7.0f},
                          {0xC000, 7.0f},  {0x4000, 14.0f}, {0x7000, 14.0f}, {0x8FFF, 14.0f}, {0x9000, 7.0f},
                          {0xB000, 7.0f}};
    for (const Case& c : cases) {
        Fighter f(Record());
        f.OnSetup();
        f.SetAttackOverride(1, c.word, 7);
        EXPECT_FLOAT_EQ(f.GetAttackPower(20.0f), c.want) << std::hex << c.word;
    }
}

using DamageWorld = fighter_test::FighterWorld;

// In a chase the fighter manager's chase flag takes the power from the protagonist's table.
TEST_F(DamageWorld, AChaseTakesTheAttackPowerFromTheProtagonistsTable) {
    Fighter* f = PlaceFighter(1, kRoleEnemy);
    f->fightMotion.hasAttackRecord = 1;
    f->fightMotion.attackPower = 30;
    fighters->managerFlags |= kManagerChase;
    // The table is indexed by the protagonist, not by the attacker. Entry 1 equals the attack
    // record's 30, so it is the other three entries that show the record is being ignored.
    const float want[4] = {40.0f, 30.0f, 60.0f, 40.0f};
    for (int32_t p = 0; p < 4; ++p) {
        fighters->protagonistIndex = p;
        EXPECT_FLOAT_EQ(f->GetAttackPower(10.0f), want[p]) << p;
    }
    fighters->managerFlags &= ~kManagerChase;
    EXPECT_FLOAT_EQ(f->GetAttackPower(10.0f), 30.0f);
    fighters->protagonistIndex = 0;
}

// What a chase hit takes from the gauge: by its kind (a thrown object, a queued hit, any other), the fighter it
// lands on, the player's chase abilities and the chase event. The gauge shields health throughout.
TEST_F(DamageWorld, AChaseHitTakesTheGaugeByItsKindTheVictimAndTheEvent) {
    enum Victim { kEnemy, kRunner, kChaserVictim };
    struct Case {
        const char* what;
        Victim victim;
        uint32_t flags;
        int32_t playerAbility, event;
        bool flag5;
        uint16_t gauge, damage;
        int32_t left;
    };
    constexpr uint32_t kThrown = 1u << 3, kQueued = 1u;
    // A thrown object takes damage x 60, so 10 takes 600; the protagonist loses 300, and ability
    // 77 makes it 900 for the chaser. It stops at 1, so a gauge of 400 is not emptied. A queued
    // hit takes a fixed 2,500 whatever its damage: 1,250 from the protagonist, 3,000 or 5,000 from
    // the chaser with ability 80 or 81, and it may reach 0. In events 12 and 15 an enemy at or
    // below half its gauge loses a quarter, 25 of 100.
    const Case cases[] = {
        {"a thrown object: sixty times its damage", kEnemy, kThrown, -1, 0, false, 10000, 10, 9400},
        {"halved for the protagonist", kRunner, kThrown, -1, 0, false, 10000, 10, 9700},
        {"half again on the chaser of a player with ability 77", kChaserVictim, kThrown, 77, 0, false, 10000, 10, 9100},
        {"ability 77 counts only for the chaser", kEnemy, kThrown, 77, 0, false, 10000, 10, 9400},
        {"the chaser of a player without it", kChaserVictim, kThrown, -1, 0, false, 10000, 10, 9400},
        {"a thrown object never takes the last point", kEnemy, kThrown, -1, 0, false, 400, 10, 1},
        {"a queued hit", kEnemy, kQueued, -1, 0, false, 10000, 10, 7500},
        {"a queued hit on the protagonist", kRunner, kQueued, -1, 0, false, 10000, 10, 8750},
        {"a queued hit on the chaser", kChaserVictim, kQueued, -1, 0, false, 10000, 10, 7500},
        {"on the chaser of a player with ability 80", kChaserVictim, kQueued, 80, 0, false, 10000, 10, 7000},
        {"on the chaser of a player with ability 81", kChaserVictim, kQueued, 81, 0, false, 10000, 10, 5000},
        {"a queued hit takes no more than the gauge", kEnemy, kQueued, -1, 0, false, 2000, 10, 0},
        {"event 30 under scenario flag 5", kEnemy, kQueued, -1, 30, true, 10000, 10, 10000},
        {"event 30 without the flag", kEnemy, kQueued, -1, 30, false, 10000, 10, 7500},
        {"the flag outside event 30", kEnemy, kQueued, -1, 29, true, 10000, 10, 7500},
        {"event 12: an enemy at half its gauge takes a quarter", kEnemy, 0, -1, 12, false, 5000, 100, 4975},
        {"event 15 likewise", kEnemy, 0, -1, 15, false, 4000, 100, 3975},
        {"above half the whole", kEnemy, 0, -1, 12, false, 5001, 100, 4901},
        {"the protagonist the whole", kRunner, 0, -1, 12, false, 5000, 100, 4900},
        {"other events the whole", kEnemy, 0, -1, 16, false, 5000, 100, 4900},
    };
    for (const Case& c : cases) {
        // The player is placed in every case, even when someone else is hit, because the chase
        // abilities are looked up on the player and not on the victim.
        Rules* player = PlaceFighter<Rules>(0, kRolePlayer);
        player->protagonist = true;
        if (c.playerAbility >= 0) player->SetAbility(c.playerAbility, 1);
        Fighter* victim = player;
        if (c.victim == kEnemy) {
            Rules* e = PlaceFighter<Rules>(2, kRoleEnemy);
            // Rules answers IsEnemy from this field and not from the role, so without it the enemy
            // would not be seen as one.
            e->enemy = true;
            victim = e;
        } else if (c.victim == kChaserVictim) {
            victim = PlaceFighter<Chaser>(2, kRoleChaser);
        }
        victim->chaseFlags |= 1u << 31;
        // A maximum of 10,000 puts the half mark at 5,000, which separates the row with 5,000 left
        // from the row with 5,001.
        victim->status->chaseStaminaMax = 10000;
        victim->status->chaseStamina = c.gauge;
        fighters->battleEventIndex = c.event;
        CScenarioState::SetNamedFlag(5, c.flag5 ? 1 : 0);
        victim->pendingDamage = c.damage;
        victim->damageFlags = c.flags;
        victim->ApplyDamage();
        EXPECT_EQ(victim->GetChaseStamina(), c.left) << c.what;
        // This holds for the row that ends with an empty gauge too: the hit that empties it leaves
        // health at 100.
        EXPECT_EQ(victim->GetHealth(), 100) << c.what;
    }
    fighters->battleEventIndex = 0;
    CScenarioState::SetNamedFlag(5, 0);
}

// Once the gauge is empty the next chase hit takes all an opponent's health; the protagonist's health is never
// taken by a chase hit.
TEST_F(DamageWorld, AnEmptyGaugeLetsTheNextHitTakeAllHealthButNotTheProtagonists) {
    struct Case {
        bool protagonist;
        int32_t health;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 100}}) {
        Rules* f = PlaceFighter<Rules>(c.protagonist ? 0 : 2, c.protagonist ? kRolePlayer : kRoleEnemy);
        f->protagonist = c.protagonist;
        f->chaseFlags |= 1u << 31;
        // Starting at 0 makes this the hit after the one that emptied the gauge. Its 10 damage
        // takes all 100 health from the enemy and nothing from the protagonist.
        f->status->chaseStamina = 0;
        f->pendingDamage = 10;
        f->ApplyDamage();
        EXPECT_EQ(f->GetHealth(), c.health) << c.protagonist;
        EXPECT_EQ(f->IsDead() != 0, c.health == 0) << c.protagonist;
    }
}

// The protagonist outlives a lethal hit once no opponent is left, except in the special battles and for
// delayed damage.
TEST_F(DamageWorld, TheLastStandingProtagonistOutlivesALethalHitOutsideTheSpecialBattles) {
    struct Case {
        const char* what;
        int32_t event;
        uint32_t opponents, flags;
        bool survives;
    };
    // The rescue needs an empty opponent mask, a battle other than 1, 5 or 39, and damage that is
    // not delayed. Event 6 shows that a running event alone does not refuse it.
    const Case cases[] = {
        {"no opponent left", 0, 0, 0, true},
        {"event 6", 6, 0, 0, true},
        {"special battle 1", 1, 0, 0, false},
        {"special battle 5", 5, 0, 0, false},
        {"special battle 39", 39, 0, 0, false},
        {"an opponent still stands", 0, SlotBit(3), 0, false},
        {"delayed damage", 0, 0, 1u << 5, false},
    };
    for (const Case& c : cases) {
        Rules* p = PlaceFighter<Rules>(0, kRolePlayer);
        p->protagonist = true;
        fighters->battleEventIndex = c.event;
        fighters->activeOpponentMask = c.opponents;
        p->pendingDamage = 500;
        p->damageFlags = c.flags;
        p->ApplyDamage();
        EXPECT_EQ(!p->IsDead() && p->GetHealth() == 1, c.survives) << c.what;
        EXPECT_EQ(p->IsDead() != 0, !c.survives) << c.what;
    }
    fighters->battleEventIndex = 0;
    fighters->activeOpponentMask = 0;
}

// A fighter knocked out while held in a grab (states 10 and 18) frees its holder, which goes back to neutral.
TEST_F(DamageWorld, AFighterKnockedOutInAHoldFreesItsHolder) {
    struct Case {
        int32_t state;
        bool freed;
    };
    for (const Case& c : {Case{10, true}, Case{18, true}, Case{12, false}}) {
        Fighter* holder = PlaceFighter(1, kRoleEnemy);
        Fighter* held = PlaceFighter(2, kRoleEnemy);
        // The holder starts in state 9 and requests it too, so a neutral request afterwards can
        // come just from the knock-out. Each side names the other's slot, and the held fighter's
        // grabPartnerSlot leads back to the holder.
        holder->state = 9;
        holder->requestedState = 9;
        holder->stateFlags |= kStateFlagGrab19;
        holder->grabPartnerSlot = 2;
        // State 12 has the same grab flags and partner slots as the other two cases, yet the
        // holder is not freed: the state of the held fighter decides.
        held->state = c.state;
        held->stateFlags |= kStateFlagGrab18;
        held->grabPartnerSlot = 1;
        held->pendingDamage = 500;
        held->ApplyDamage();
        EXPECT_TRUE(held->IsDead()) << c.state;
        EXPECT_EQ(holder->GetRequestedState() == kStateNeutral, c.freed) << c.state;
        EXPECT_EQ((holder->stateFlags & kStateFlagGrab19) == 0, c.freed) << c.state;
    }
}

}  // namespace damage_rules_more_test
}  // namespace

namespace {
namespace health_ops_more_test {

using fighter_test::Record;

// Each combination ability is owned while all three of its abilities are, and not while any one is missing.
TEST(FighterAbilities, EachCombinationNeedsAllThreeOfItsAbilities) {
    struct Case {
        int32_t required[3];
        int32_t granted;
    };
    // Ability 22 needs just two others, so 21 is listed twice to fit the three places of the
    // table.
    const Case cases[] = {{{0, 1, 2}, 3},       {{4, 5, 6}, 7},       {{8, 9, 10}, 11},
                          {{12, 13, 14}, 15},   {{16, 17, 18}, 19},   {{20, 21, 21}, 22}};
    for (const Case& c : cases) {
        for (int32_t missing = 0; missing < 3; ++missing) {
            Fighter f(Record());
            // Values are compared, not positions, so leaving out 21 drops both of its entries. By
            // position the second 21 would still be set and the combination would be granted too
            // early.
            for (int32_t k = 0; k < 3; ++k)
                if (c.required[k] != c.required[missing]) f.SetAbility(c.required[k], 1);
            EXPECT_FALSE(f.HasAbility(c.granted)) << c.granted << " without " << c.required[missing];
            f.SetAbility(c.required[missing], 1);
            EXPECT_TRUE(f.HasAbility(c.granted)) << c.granted;
        }
    }
}

using HealthWorld = fighter_test::FighterWorld;

// A killed fighter leaves the battle; revived, it is back at full health, in the battle, its leave count stopped
// and its state entered again.
TEST_F(HealthWorld, KillLeavesTheBattleAndReviveComesBackInFull) {
    Fighter* f = PlaceFighter(2, kRoleEnemy);
    fighters->activeOpponentMask |= SlotBit(2);
    f->status->hp = 40;
    f->Kill();
    EXPECT_TRUE(f->IsDead());
    EXPECT_EQ(f->GetHealth(), 0);
    EXPECT_EQ(fighters->activeMask & SlotBit(2), 0u);
    EXPECT_EQ(fighters->activeOpponentMask & SlotBit(2), 0u);

    // Puts the fighter in the middle of leaving, with its countdown running. The re-enter bit is
    // cleared first so that finding it set afterwards proves that Revive did it.
    f->stateFlags |= kStateFlagLeaving | kStateFlagKnockedOut;
    f->leaveCountdown = 90;
    f->stateFlags &= ~kStateFlagReenter;
    f->Revive();
    EXPECT_FALSE(f->IsDead());
    EXPECT_EQ(f->GetHealth(), 100);
    EXPECT_EQ(f->stateFlags & (kStateFlagLeaving | kStateFlagKnockedOut), 0u);
    EXPECT_EQ(f->leaveCountdown, 0);
    EXPECT_NE(f->stateFlags & kStateFlagReenter, 0u);
    EXPECT_NE(fighters->activeMask & SlotBit(2), 0u);
    EXPECT_NE(fighters->activeOpponentMask & SlotBit(2), 0u);
}

}  // namespace health_ops_more_test
}  // namespace

namespace {
namespace dodge_more_test {

using fighter_test::Record;

// Puts the shared generator where its next draw is the given value.
void NextDrawIs(int32_t value) {
    for (uint32_t s = 0; s < 0x8000u; ++s)
        if (int32_t((s * 85u + 127u) & 0x7FFFu) == value) {
            g_Random15State = s;
            return;
        }
    FAIL() << "no state draws " << value;
}

// Ability 19 (16, 17 and 18 together) dodges below half the range; otherwise each of 16, 17 and 18 owned adds
// a tenth.
TEST(FighterDodge, TheChanceGrowsWithTheDodgeAbilitiesOwned) {
    struct Case {
        std::vector<int32_t> abilities;
        float draw;
        int32_t want;
    };
    // One ability owned gives a tenth, so a draw of 0.05 misses and 0.15 hits. Two give two
    // tenths, so 0.15 now misses and 0.25 hits. All three give half rather than three tenths: 0.40
    // still misses. With none, even 0.01 hits.
    const Case cases[] = {
        {{16, 17, 18}, 0.40f, 0}, {{16, 17, 18}, 0.55f, 30}, {{16}, 0.05f, 0}, {{16}, 0.15f, 30},
        {{17, 18}, 0.15f, 0},     {{17, 18}, 0.25f, 30},     {{}, 0.01f, 30},
    };
    for (const Case& c : cases) {
        Fighter f(Record());
        for (int32_t a : c.abilities) f.SetAbility(a, 1);
        NextDrawIs(int32_t(c.draw * 32767.0f));
        EXPECT_EQ(f.RollDodge(30, 0), c.want) << c.abilities.size() << " " << c.draw;
    }
}

using DodgeWorld = fighter_test::FighterWorld;

// Battle event 40 leaves every fighter but the protagonist untouched.
TEST_F(DodgeWorld, InBattleEventFortyOnlyTheProtagonistTakesDamage) {
    struct Runner : Fighter {
        using Fighter::Fighter;
        int32_t IsProtagonist() const override { return 1; }
    };
    Fighter* p = PlaceFighter<Runner>(0, kRolePlayer);
    Fighter* e = PlaceFighter(2, kRoleEnemy);
    fighters->battleEventIndex = 40;
    // Neither fighter owns a dodge ability, so the event alone decides. Under event 41 the same
    // enemy takes the full 30 again.
    EXPECT_EQ(p->RollDodge(30, 0), 30);
    EXPECT_EQ(e->RollDodge(30, 0), 0);
    fighters->battleEventIndex = 41;
    EXPECT_EQ(e->RollDodge(30, 0), 30);
    fighters->battleEventIndex = 0;
}

}  // namespace dodge_more_test
}  // namespace
