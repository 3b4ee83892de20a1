// Hit resolution and the hit step: sums, the main attacker, reaction words, counters and guards.
#include <gtest/gtest.h>

#include "src/reactive_object/file_arms_parameter.h"

#include <vector>

#include "src/action/action_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/support/ptc_test_bodies.h"

#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_sounds.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {

using hits_test::HitsFighter;

struct HitsResolveScene {
    zelk_test::TestFighterSlots slots;
    HitsFighter victim{kRoleEnemy};
    HitsFighter a{kRolePlayer};
    HitsFighter b{kRoleNpc};
    HitsResolveScene() {
        slots.Place(0, &victim, kRoleEnemy);
        slots.Place(1, &a, kRolePlayer);
        slots.Place(2, &b, kRoleNpc);
    }
};

TEST(HitsResolve, TwoStrikersSumAndTheStrongerGivesTheReaction) {
    HitsResolveScene s;
    s.a.Strike(0x0014, 30);
    s.b.Strike(0x0428, 12);
    s.victim.RegisterHit(&s.a, 2, 3, nullptr, nullptr, 0);
    s.victim.RegisterHit(&s.b, 5, 3, nullptr, nullptr, 0);
    s.victim.RegisterHit(&s.a, 6, 3, nullptr, nullptr, 0);  // two points of one swing: resolved once
    s.victim.ResolveHits();
    EXPECT_EQ(s.victim.pendingDamage, 42);
    EXPECT_EQ(s.victim.reactionWord, 0x0014);
    EXPECT_EQ(s.victim.GetRequestedState(), kStateDamage);
    EXPECT_EQ(s.victim.attackerSlot, 1);
    EXPECT_NE(s.victim.damageFlags & 1u, 0u);  // type 31
    EXPECT_EQ(s.a.hitThisSwing & SlotBit(0), SlotBit(0));
}

// A blow of the ringing club plays its cue and its flash at the hit point; other objects do not.
TEST(HitsResolve, TheRingingClubSoundsAndFlashesWhereItLands) {
    static std::vector<uint32_t> cues;
    struct Case {
        const char* model;
        bool rings;
    };
    const Case cases[] = {{"WEJUQ0004", true}, {"WEJUQ0005", false}};
    for (const Case& c : cases) {
        cues.clear();
        CActionManager* saved = g_pActionManager;
        auto* actions = new CActionManager();
        g_pActionManager = actions;
        auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {100360005});
        const auto previous = SetFighterSoundSink(
            [](uint32_t cue, int32_t category, const float*) -> int32_t {
                if (category == 18) cues.push_back(cue);
                return 1;
            },
            [](int32_t) {});
        {
            HitsResolveScene s;
            reactive_object club;
            MakeUpperNameKey16(c.model, club.params.key);
            WeaponParamRecord params;
            params.kind = 1;
            ASSERT_TRUE(s.a.m_arms.Take(&club, &params, 9, 1, 1, 1));
            s.a.Strike(0x0014, 30);
            const float at[4] = {0.0f, 1.0f, 0.5f, 0.0f};
            s.victim.RegisterHit(&s.a, 2, 3, at, at, 0);
            s.victim.ResolveHits();
            EXPECT_EQ(cues == std::vector<uint32_t>{(2u << 16) | 72u}, c.rings) << c.model;
            EXPECT_EQ(ptc->CountLive(100360005), c.rings ? 1 : 0) << c.model;
            s.a.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        }
        SetFighterSoundSink(previous);
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
}

// The flashing weapon plays on the fighter it strikes the effect its row gives the hit's properties, else its
// plain hit effect; another weapon of the same row, or the weapon without a hit effect, plays nothing. A blow
// with the weapon part also shows the weapon's own impact (the plain effect) at the hit point.
TEST(HitsResolve, TheFlashingWeaponPlaysItsHitEffectOnTheStruckFighter) {
    constexpr int32_t kPlain = 77010001, kForProperty = 77010002;
    struct Case {
        const char* model;
        int32_t plainEffect;
        uint32_t propertyWord;  // property 25 (bit 6) is the hit property 0x08
        uint32_t parts;
        int32_t plainCount, propertyCount;
    };
    const uint32_t punch = 0x80000000u >> 3, blade = 0x80000000u >> 16;  // the weapon sits in hand 1
    const Case cases[] = {
        {"WEQEB4021", kPlain, 0, punch, 1, 0},
        {"WEQEB4022", kPlain, 0, punch, 0, 0},
        {"WEQEB4021", -1, 0, punch, 0, 0},
        {"WEQEB4021", -1, 1u << 6, blade, 0, 1},      // the property's effect, no plain one to fall back on
        {"WEQEB4021", kPlain, 1u << 6, blade, 1, 1},  // the property's effect; the plain one is the impact
        {"WEQEB4021", kPlain, 1u << 7, blade, 2, 0},  // a property the row has no effect for
    };
    for (const Case& c : cases) {
        CActionManager* saved = g_pActionManager;
        auto* actions = new CActionManager();
        g_pActionManager = actions;
        auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {kPlain, kForProperty});
        {
            HitsResolveScene s;
            ArmsParameter row{};
            for (int32_t& id : row.effect_ids) id = -1;
            row.effect_ids[3] = c.plainEffect;
            row.effect_slots[0] = 14;  // the trigger of hit property 0x08
            row.effect_ids[reactive_object::kFirstEntryEffect] = kForProperty;
            row.flags_a = 0x40;
            reactive_object weapon;
            weapon.param = &row;
            MakeUpperNameKey16(c.model, weapon.params.key);
            WeaponParamRecord params;
            params.kind = 1;
            params.type = c.propertyWord;
            ASSERT_TRUE(s.a.m_arms.Take(&weapon, &params, 9, 1, 1, 1));
            s.a.Strike(0x0014, 30, c.parts);
            const float at[4] = {0.0f, 1.0f, 0.5f, 0.0f};
            s.victim.RegisterHit(&s.a, 2, c.parts == blade ? 16 : 3, at, at, 0);
            s.victim.ResolveHits();
            EXPECT_EQ(ptc->CountLive(kPlain), c.plainCount) << c.model << " " << c.plainEffect << " " << c.propertyWord;
            EXPECT_EQ(ptc->CountLive(kForProperty), c.propertyCount) << c.model << " " << c.propertyWord;
            s.a.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
            weapon.param = nullptr;
        }
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
}

TEST(HitsResolve, ZeroDamageTouchOfFormTwoBecomesTheWeaponTouchWordAndALightReaction) {
    HitsResolveScene s;
    s.a.Strike(0x00B0, 0);  // form 2, heavy
    s.victim.RegisterHit(&s.a, 0, 3, nullptr, nullptr, 0);
    s.victim.ResolveHits();
    EXPECT_EQ(s.victim.reactionWord, kReactWeaponTouch);
    EXPECT_EQ(s.victim.GetRequestedState(), kStateDamage);
    EXPECT_EQ(s.victim.pendingDamage, 0);
}

TEST(HitsResolve, AFormSixHitKnocksTheObjectOutOfHandOneThenHandZero) {
    HitsResolveScene s;
    WeaponParamRecord left{2, 0}, right{3, 0};
    s.victim.m_arms.m_held[0] = &left;
    s.victim.m_arms.m_held[1] = &right;
    s.victim.stateFlags |= 1u << 5;
    s.a.Strike(0x0014, 5);  // form 0: the hands keep their objects
    s.victim.RegisterHit(&s.a, 2, 3, nullptr, nullptr, 0);
    s.victim.ResolveHits();
    EXPECT_EQ(s.victim.m_arms.GetHeldMask(), 3u);
    EXPECT_EQ(s.victim.stateFlags & (1u << 5), 0u) << "the reseat request is taken";
    for (uint32_t held : {1u, 0u}) {
        s.a.hitThisSwing = 0;
        s.a.Strike(0x0194, 5);  // form 6
        s.victim.RegisterHit(&s.a, 2, 3, nullptr, nullptr, 0);
        s.victim.ResolveHits();
        EXPECT_EQ(s.victim.m_arms.GetHeldMask(), held) << "hand 1 first, then hand 0";
    }
}

TEST(HitsResolve, ReactionWordIsShapedByPropertiesAbilitiesAndClass) {
    struct Case { uint16_t word; uint32_t props; int32_t ability; uint16_t want; int32_t state; };
    const Case cases[] = {
        {0x0014, 0, -1, 0x0014, kStateDamage},
        {0x0014, 0x08, -1, 0x5034, kStateDown},     // class 5 is heavy
        {0x0014, 0x08, 38, 0x5014, kStateDamage},   // ...unless ability 38 makes it light
        {0x0024, 0x40, -1, 0x7024, kStateDamage},   // class 7 is medium
        {0x0014, 0x80, -1, 0xF034, kStateDown},
        {0xC014, 0, -1, 0xC024, kStateDamage},
        {0x1014, 0, -1, 0x0014, kStateDamage},      // class 1 falls to class 0
        {0x0038, 0, 68, 0x0028, kStateDamage},      // height 2 heavy softened by ability 68
        {0x0018, 0, 67, 0x0038, kStateDown},        // height 2 light hardened by ability 67
    };
    for (const Case& c : cases) {
        HitsFighter v;
        if (c.ability >= 0) v.SetAbility(c.ability, 1);
        v.reactionWord = c.word;
        v.ApplyHit(nullptr, 10, c.props, 0, kHitObject, nullptr);
        EXPECT_EQ(v.reactionWord, c.want) << std::hex << c.word << " " << c.props;
        EXPECT_EQ(v.GetRequestedState(), c.state) << std::hex << c.word;
        EXPECT_NE(v.damageFlags & (1u << 3), 0u);
    }
}

TEST(HitsResolve, ObjectsOfKindsFiveAndEightPassAFighterWithAbility84) {
    HitsResolveScene s;
    hits_test::HitsObjectTable table;
    HitObjectView rock;
    rock.kind = 8;
    rock.damage = 50;
    HitObjectView crate;
    crate.kind = 5;
    crate.damage = 40;
    HitObjectView bottle;
    bottle.kind = 3;
    bottle.damage = 7;
    hits_test::HitsObjectTable::Objects()[11] = rock;
    hits_test::HitsObjectTable::Objects()[12] = crate;
    hits_test::HitsObjectTable::Objects()[13] = bottle;
    for (int with84 = 0; with84 < 2; ++with84) {
        HitsFighter v;
        s.slots.Place(3, &v);
        if (with84) v.SetAbility(84, 1);
        v.frameReaction = 0x0014;
        for (uint32_t id = 11; id <= 13; ++id) v.RegisterHit(nullptr, 0, 17, nullptr, nullptr, id);
        v.ResolveHits();
        EXPECT_EQ(v.pendingDamage, with84 ? 7 : 97) << with84;
        EXPECT_NE(v.damageFlags & (1u << 3), 0u);  // type 28
        s.slots.Place(3, nullptr);
    }
}

TEST(HitsResolve, NinthObjectInOneFrameIsIgnored) {
    HitsFighter v;
    for (uint32_t id = 1; id <= 9; ++id) v.RegisterHit(nullptr, int32_t(id), 17, nullptr, nullptr, 100 + id);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(v.hitObjects[i], 101 + i);
    EXPECT_EQ(v.struckPoints & (0x80000000u >> 9), 0u);  // the ninth registration left no trace
    EXPECT_NE(v.struckPoints & (0x80000000u >> 8), 0u);
    EXPECT_EQ(v.contactWord, 0u);                       // part 17 never enters the contact word
}

TEST(HitsResolve, CounterStanceTurnsTheHitIntoACounterGrab) {
    HitsResolveScene s;
    s.victim.moveset = 115;
    s.victim.counterByte = 1;
    s.victim.skills[0] = 27;
    s.a.Strike(0x0014, 30);
    s.victim.RegisterHit(&s.a, 0, 3, nullptr, nullptr, 0);
    s.victim.ResolveHits();
    EXPECT_EQ(s.victim.pendingDamage, 0);
    EXPECT_EQ(s.victim.pendingGrabKind, kCounterGrabKind);
    EXPECT_EQ(s.victim.pendingGrabPartner, 1);
    EXPECT_EQ(s.victim.heat, 1000);
    // Without the counter byte the hit lands.
    HitsResolveScene t;
    t.victim.moveset = 115;
    t.a.Strike(0x0014, 30);
    t.victim.RegisterHit(&t.a, 0, 3, nullptr, nullptr, 0);
    t.victim.ResolveHits();
    EXPECT_EQ(t.victim.pendingDamage, 30);
    EXPECT_EQ(t.victim.pendingGrabKind, 0);
}

TEST(HitsResolve, GuardAbsorbsOrBreaks) {
    {
        HitsResolveScene s;
        s.victim.guardAnswer = 1;
        s.a.Strike(0x0014, 30);
        s.victim.RegisterHit(&s.a, 0, 3, nullptr, nullptr, 0);
        s.victim.ResolveHits();
        EXPECT_EQ(s.victim.guardReactions, 1);
        EXPECT_EQ(s.victim.pendingDamage, 0);
        EXPECT_EQ(s.victim.guardedDamageTotal, 30u);
    }
    {
        // An unanswerable form-2 word breaks the guard: class 0xA, light reaction, no damage.
        HitsResolveScene s;
        s.victim.guardAnswer = 1;
        s.a.Strike(0x00A4, 30);
        s.a.attackFlags |= 1u << 25;
        s.victim.RegisterHit(&s.a, 0, 3, nullptr, nullptr, 0);
        s.victim.ResolveHits();
        EXPECT_EQ(s.victim.guardReactions, 0);
        EXPECT_EQ(s.victim.reactionWord, 0xA0A4);
        EXPECT_EQ(s.victim.GetRequestedState(), kStateDamage);
        EXPECT_EQ(s.a.attackFlags & (1u << 25), 0u);
    }
}

// A fighter whose guard test is the fighter's own (not the fixture's canned answer).
struct OwnGuardFighter : HitsFighter {
    using HitsFighter::HitsFighter;
    int32_t TestGuard(int32_t attacker, uint32_t properties, const float* point) override {
        return Fighter::TestGuard(attacker, properties, point);
    }
};

// A bare-handed blow from ahead on a fighter in his guard with the button down costs nothing and counts as
// guarded; the same blow once he lets go takes its damage and throws him into his hit reaction.
TEST(HitsResolve, TheGuardStateStopsABlowFromAheadAndTheOpenFighterTakesIt) {
    for (const bool held : {true, false}) {
        zelk_test::TestFighterSlots slots;
        OwnGuardFighter victim{kRolePlayer};
        HitsFighter enemy{kRoleEnemy};
        slots.Place(0, &victim, kRolePlayer);
        slots.Place(1, &enemy, kRoleEnemy);
        enemy.m_position.z = 0.7f;  // ahead of the victim, who faces +z
        victim.state = 19;
        victim.phase = 1;
        victim.inputRecord.held = held ? 1u << 6 : 0u;
        enemy.Strike(0x0014, 20);
        victim.RegisterHit(&enemy, 0, 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        if (held) {
            EXPECT_EQ(victim.guardReactions, 1);
            EXPECT_EQ(victim.pendingDamage, 0);
            EXPECT_EQ(victim.guardedDamageTotal, 20u);
        } else {
            EXPECT_EQ(victim.guardReactions, 0);
            EXPECT_EQ(victim.pendingDamage, 20);
            EXPECT_EQ(victim.guardedDamageTotal, 0u);
            EXPECT_EQ(victim.GetRequestedState(), kStateDamage);
        }
    }
}

// An enemy in its guard whose moveset counters a blow from ahead answers it with a phase of the tackle's
// grab kind, by moveset (and by the side the blow comes from) or by its own kind.
TEST(HitsResolve, AGuardingEnemysCounterIsATacklePhase) {
    struct Case {
        int32_t moveset, kind;
        float x;  // the attacker stands ahead, a little to one side
        int32_t phase;
    } const cases[] = {{119, 0, 0.2f, 68}, {119, 0, -0.2f, 69}, {154, 0, 0.2f, 70}, {0, 131, 0.2f, 43}};
    struct GuardingEnemy : HitsFighter {
        using HitsFighter::HitsFighter;
        int32_t IsEnemy() const override { return 1; }
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        GuardingEnemy victim{kRoleEnemy};
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim, kRoleEnemy);
        slots.Place(1, &a, kRolePlayer);
        a.m_position.x = c.x;
        a.m_position.z = 0.7f;  // ahead of the victim, who faces +z
        victim.state = 19;
        victim.phase = 1;
        victim.moveset = c.moveset;
        victim.kind = c.kind;
        a.Strike(0x0014, 30);
        victim.RegisterHit(&a, 0, 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.pendingDamage, 0) << c.moveset << " " << c.x;
        EXPECT_EQ(victim.pendingGrabKind, kCounterGrabKind) << c.moveset << " " << c.x;
        EXPECT_EQ(victim.pendingGrabPhase, c.phase) << c.moveset << " " << c.x;
        EXPECT_EQ(victim.pendingGrabPartner, 1) << c.moveset << " " << c.x;
    }
}

TEST(HitsResolve, ThrownProjectileCreditsTheThrower) {
    HitsResolveScene s;
    s.b.lastAttackerSlot = 1;  // b's projectile was thrown by a
    s.victim.reactionWord = 0x00D4;  // form 3
    s.victim.ApplyHit(&s.b, 9, 0, 0, kHitBareHand, nullptr);
    EXPECT_EQ(s.a.damageDealt, 9);
    EXPECT_EQ(s.b.damageDealt, 0);
    EXPECT_NE(s.a.dealtHitFlags & (1u << 9), 0u);
    EXPECT_NE(s.victim.hitMaskAttack & SlotBit(1), 0u);
}

}  // namespace

namespace {

// A fighter holding a weapon with power, durability and wear in hand 0.
class HitsArmed : public HitsFighter {
public:
    using HitsFighter::HitsFighter;
    HitObjectView weapon;
    int32_t GetHeldObjectView(int32_t hand, HitObjectView* out) const override {
        if (hand != 0) return 0;
        if (out != nullptr) *out = weapon;
        return 1;
    }
};

TEST(HitsResolve, WornWeaponScalingSkipsAWeaponWithoutDurability) {
    struct Case { int32_t durability, wear; int32_t damage; };
    const Case cases[] = {{10, 50, 15}, {0, 50, 10}, {-3, 50, 10}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsArmed a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        a.weapon.kind = 3;
        a.weapon.power = 10.0f;
        a.weapon.durability = c.durability;
        a.weapon.wear = c.wear;
        a.SetAbility(23, 1);
        a.Strike(0x0014, 10, 0x80000000u >> 15);  // the weapon in hand 0
        victim.RegisterHit(&a, 0, 15, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.pendingDamage, c.damage) << c.durability;
        EXPECT_NE(victim.damageFlags & (1u << 1), 0u);  // type 30
    }
}

// The weapon really in the attacker's hand gives the strike its base: its kind row's class, grip and
// durability, the power it was taken with and the tenths of durability it has left.
TEST(HitsResolve, AHeldWeaponsOwnPowerGripAndWearSetTheStrikeBase) {
    struct Case {
        uint8_t weaponClass;
        int32_t grip;
        float power;
        int32_t durability, left;  // whole points of its row, tenths left on the object
        bool worn;                 // ability 23
        int32_t damage;
    };
    const Case cases[] = {
        {3, 0, 20.0f, 10, 100, false, 20},  // its power is the base
        {3, 0, 10.0f, 10, 50, true, 15},    // half worn with ability 23: x1.5
        {3, 0, 10.0f, 10, 20, true, 18},    // nearly broken: x1.8
        {3, 0, 10.0f, -1, 0, true, 10},     // unbreakable: not scaled
        {25, 1, 20.0f, 10, 100, false, 20}, // a kind-25 weapon gripped aimed strikes with its power
        {25, 0, 20.0f, 10, 100, false, 10}, // any other grip strikes as an ordinary weapon of base 10
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        ArmsParameter row{};
        row.weapon_class = c.weaponClass;
        row.grip_kind = c.grip;
        row.durability = c.durability;
        reactive_object weapon;
        weapon.param = &row;
        weapon.params.power = c.power;
        weapon.durability = c.left;
        a.HoldObject(&weapon, 0, 1);
        ASSERT_EQ(a.GetHeldKind(), c.weaponClass);
        if (c.worn) a.SetAbility(23, 1);
        a.Strike(0x0014, 10, 0x80000000u >> 15);  // the weapon in hand 0
        victim.RegisterHit(&a, 0, 15, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.pendingDamage, c.damage) << int(c.weaponClass) << " " << c.grip << " " << c.left;
        a.m_arms.Drop(4, 0);
        weapon.param = nullptr;
    }
}

// The objects told they struck someone, and whom.
std::vector<std::pair<uint32_t, int32_t>> g_heldStruck;

// A weapon that touches a fighter while held is told whom it touched, as a flying object is.
TEST(HitsResolve, AHeldWeaponsContactTellsTheWeaponWhomItTouched) {
    HitObjectServices services;
    services.struck = [](uint32_t id, int32_t victim) { g_heldStruck.emplace_back(id, victim); };
    SetHitObjectServices(services);
    for (const int32_t hand : {0, 1}) {
        g_heldStruck.clear();
        HitsResolveScene s;
        ArmsParameter row{};
        row.weapon_class = 3;
        reactive_object bat;
        bat.param = &row;
        bat.SetObjectId(0x0A000041u);
        s.a.HoldObject(&bat, hand, 1);
        s.a.Strike(0x0014, 10);
        s.victim.RegisterHit(&s.a, 0, 17, nullptr, nullptr, 0);  // a held-weapon contact
        s.victim.ResolveHits();
        ASSERT_EQ(g_heldStruck.size(), 1u) << hand;
        EXPECT_EQ(g_heldStruck[0].first, 0x0A000041u);
        EXPECT_EQ(g_heldStruck[0].second, s.victim.slot);
        EXPECT_NE(s.victim.damageFlags & (1u << 2), 0u);  // type 29
        s.a.m_arms.Drop(4, 0);
        bat.param = nullptr;
    }
    SetHitObjectServices(HitObjectServices{});
}

// A guard made with something in hand is the held object's own (3 or 2) only when the object stops what
// property 0x02 stands for; otherwise it is the hit's property 0x02, as with empty hands.
TEST(HitsResolve, TheGuardByteTakesTheHeldObjectsPropertyTwo) {
    struct Case {
        uint32_t ownWord, hitWord;  // property words of the guard's held object and of the striking weapon
        int8_t guardByte;
    };
    const Case cases[] = {
        {0x10, 0x10, 3},  // both carry property 0x02
        {0x10, 0x00, 2},  // only the guard's object
        {0x00, 0x10, 2},  // only the hit
        {0x00, 0x00, 0},  // neither: holding alone does not make it the object's guard
    };
    for (const Case& c : cases) {
        HitsResolveScene s;
        ArmsParameter row{};
        row.weapon_class = 3;
        reactive_object shield, club;
        shield.param = &row;
        club.param = &row;
        shield.weapon.type = c.ownWord;
        club.weapon.type = c.hitWord;
        s.victim.HoldObject(&shield, 0, 1);
        s.a.HoldObject(&club, 0, 1);
        s.victim.guardAnswer = 1;
        s.a.Strike(0x0014, 10);
        s.victim.RegisterHit(&s.a, 0, 17, nullptr, nullptr, 0);
        s.victim.ResolveHits();
        EXPECT_EQ(s.victim.guardReactions, 1);
        EXPECT_EQ(s.victim.guardByte, c.guardByte) << c.ownWord << " " << c.hitWord;
        s.victim.m_arms.Drop(4, 0);
        s.a.m_arms.Drop(4, 0);
        shield.param = club.param = nullptr;
    }
}

}  // namespace

namespace {

TEST(HitsResolve, TurnTowardTheAttackerIsClampedForAnAttackerItHasStruck) {
    struct Case { int32_t struck; int32_t leaving; int32_t angle; int32_t absorbed; };
    const Case cases[] = {
        {0, 0, 0x4000, 0},  // a full turn toward the attacker on the right
        {1, 0, 2048, 0},    // at most 2,048 toward a fighter this one has struck
        {0, 1, 0, 1},       // an untouchable attacker: the attack was absorbed
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter v;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &v);
        slots.Place(1, &a, kRolePlayer);
        a.m_position.x = 2.0f;
        if (c.struck) v.dealtHitFlags |= SlotBit(1);
        if (c.leaving) a.stateFlags |= kStateFlagLeaving;
        v.TurnTowardAttacker(&a, 1, 0);
        EXPECT_EQ(v.m_angle & 0xFFFF, c.angle) << c.struck << c.leaving;
        EXPECT_EQ((v.stateFlags >> 9) & 1u, uint32_t(c.absorbed));
    }
}

}  // namespace

namespace {

uint32_t g_hitsCueHeard = 0;
int32_t g_hitsCueCategory = -1;
int32_t HitsCueSink(uint32_t cue, int32_t category, const float* /*position*/) {
    g_hitsCueHeard = cue;
    g_hitsCueCategory = category;
    return 1;
}

TEST(HitsCues, FightingCuesPlayThroughTheFightersSoundPath) {
    const FighterSoundSink before = SetFighterSoundSink(&HitsCueSink);
    PlayFighterCue(0x00070005u, 2);
    SetFighterSoundSink(before);
    EXPECT_EQ(g_hitsCueHeard, 0x00070005u);
    EXPECT_EQ(g_hitsCueCategory, 2);
}

}  // namespace

namespace {
namespace hits_resolve_more_test {

using hits_test::HitsFighter;

// A victim whose class answers the test sets.
struct HitsVictim : HitsFighter {
    using HitsFighter::HitsFighter;
    bool protagonist = false, heatMode = false;
    int32_t IsProtagonist() const override { return protagonist ? 1 : 0; }
    int32_t IsInHeatMode() const override { return heatMode ? 1 : 0; }
};

// What an object does by its kind to whom: a falling object of kind 8 spares the protagonist a fifth outside the
// battle switch; a ball (kind 10) does nothing to the protagonist in the swing of an attack and half in heat mode.
TEST(HitsResolveObjects, AnObjectsDamageByItsKindTheVictimAndTheBattleSwitch) {
    struct Case {
        const char* what;
        int32_t kind;
        bool protagonist, battleSwitch, swinging, heat;
        int32_t damage;
    };
    const Case cases[] = {
        {"kind 8 on the protagonist", 8, true, false, false, false, 40},
        {"kind 8 on the protagonist under the battle switch", 8, true, true, false, false, 50},
        {"kind 8 on another fighter", 8, false, false, false, false, 50},
        {"another kind on the protagonist", 3, true, false, false, false, 50},
        {"a ball on the protagonist in an attack's swing", 10, true, false, true, false, 0},
        {"a ball on the protagonist in heat mode", 10, true, false, false, true, 25},
        {"a ball on the protagonist", 10, true, false, false, false, 50},
        {"a ball on another fighter in heat mode", 10, false, false, false, true, 50},
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        hits_test::HitsObjectTable table;
        HitsVictim v{c.protagonist ? kRolePlayer : kRoleEnemy};
        slots.Place(0, &v, c.protagonist ? kRolePlayer : kRoleEnemy);
        v.protagonist = c.protagonist;
        v.heatMode = c.heat;
        if (c.swinging) v.SetAttackOverride(1, 0, 0);  // the attack's swing (phase 2)
        GetFighterBattleGlobals().battleSwitch = c.battleSwitch ? 1 : 0;
        HitObjectView o;
        o.kind = c.kind;
        o.damage = 50;
        hits_test::HitsObjectTable::Objects()[21] = o;
        v.frameReaction = 0x0014;
        v.RegisterHit(nullptr, 0, 17, nullptr, nullptr, 21);
        v.ResolveHits();
        EXPECT_EQ(v.pendingDamage, c.damage) << c.what;
    }
    GetFighterBattleGlobals().battleSwitch = 0;
}

// A ball drops the properties the objects before it brought (the objects after it bring theirs again), and a
// fighter with attribute bit 19 takes none at all.
TEST(HitsResolveObjects, ABallOrAttributeNineteenClearsTheObjectsProperties) {
    struct Case {
        std::vector<uint32_t> order;
        uint32_t attributes;
        uint16_t word;
    };
    // Object 31 carries property 0x08 (class 5, heavy); object 32 is a ball.
    const Case cases[] = {
        {{31}, 0, 0x5034}, {{31, 32}, 0, 0x0014}, {{32, 31}, 0, 0x5034}, {{31}, 1u << 19, 0x0014}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        hits_test::HitsObjectTable table;
        HitsFighter v;
        slots.Place(0, &v);
        v.attributeFlags |= c.attributes;
        HitObjectView heavy;
        heavy.kind = 3;
        heavy.damage = 5;
        heavy.propertyWord = 0x40;
        HitObjectView ball;
        ball.kind = 10;
        ball.damage = 5;
        hits_test::HitsObjectTable::Objects()[31] = heavy;
        hits_test::HitsObjectTable::Objects()[32] = ball;
        v.frameReaction = 0x0014;
        for (uint32_t id : c.order) v.RegisterHit(nullptr, 0, 17, nullptr, nullptr, id);
        v.ResolveHits();
        EXPECT_EQ(v.reactionWord, c.word) << c.order.size() << " " << c.order[0];
    }
}

// The attacker's dealt scale shrinks a weapon strike, rounded, and a strike scaled below one point does nothing.
TEST(HitsResolve, ADealtScaleRoundsTheWeaponStrikeAndBelowOnePointDropsIt) {
    struct Case {
        uint16_t power;
        float scale;
        int32_t damage;
    };
    const Case cases[] = {{30, 1.0f, 30}, {15, 0.1f, 2}, {14, 0.1f, 1}, {4, 0.1f, 0}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        a.SetDealtScale(c.scale);
        a.Strike(0x0014, c.power, 0x80000000u >> 15);  // a weapon part, nothing in hand: base 0
        victim.RegisterHit(&a, 0, 15, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.pendingDamage, c.damage) << c.power << " " << c.scale;
    }
}

// Ability 30 adds property 0x40 (class 7) to a weapon strike when bit 5 of the shared generator's draw is 0.
TEST(HitsResolve, AbilityThirtyAddsPropertyFortyOnBitFiveOfTheDraw) {
    struct Case {
        int32_t draw;
        bool ability;
        uint16_t word;
    };
    const Case cases[] = {{0x10, true, 0x7024}, {0x20, true, 0x0014}, {0x10, false, 0x0014}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsArmed a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        a.weapon.kind = 3;
        a.weapon.power = 10.0f;
        if (c.ability) a.SetAbility(30, 1);
        a.Strike(0x0014, 10, 0x80000000u >> 15);
        for (uint32_t s = 0; s < 0x8000u; ++s)
            if (int32_t((s * 85u + 127u) & 0x7FFFu) == c.draw) g_Random15State = s;
        victim.RegisterHit(&a, 0, 15, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.reactionWord, c.word) << c.draw << " " << c.ability;
    }
}

// The contact of a weapon another fighter holds: a fighter of kind 30, untouched by strikes, takes it; with
// attribute bit 11 it takes a fifth, truncated, but at least one point.
TEST(HitsResolve, AHeldWeaponsContactOnKindThirtyAndUnderAttributeEleven) {
    struct Case {
        int32_t kind;
        bool heldContact;
        uint32_t attributes;
        uint16_t power;
        int32_t damage;
    };
    const Case cases[] = {
        {30, true, 0, 12, 12},       {30, false, 0, 12, 0},     {0, false, 0, 12, 12},
        {0, true, 1u << 11, 12, 2},  {0, true, 1u << 11, 3, 1}, {0, true, 0, 3, 3},
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsArmed a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        victim.kind = c.kind;
        victim.attributeFlags |= c.attributes;
        a.weapon.kind = 3;
        a.weapon.power = 10.0f;
        a.Strike(0x0014, c.power, 0x80000000u >> 3);
        victim.RegisterHit(&a, 0, c.heldContact ? 17 : 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.pendingDamage, c.damage) << c.kind << " " << c.heldContact << " " << c.attributes;
    }
}

// Kinds 72 and 73 counter from the counter stance without the counter byte; other fighters need it.
TEST(HitsResolve, KindsSeventyTwoAndSeventyThreeCounterWithoutTheCounterByte) {
    struct Case {
        uint8_t counterByte;
        int32_t kind;
        bool counters;
    };
    const Case cases[] = {{1, 0, true}, {0, 72, true}, {0, 73, true}, {0, 71, false}, {0, 0, false}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        victim.moveset = 115;
        victim.counterByte = c.counterByte;
        victim.kind = c.kind;
        a.Strike(0x0014, 30);
        victim.RegisterHit(&a, 0, 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.pendingGrabKind == kCounterGrabKind, c.counters) << c.kind;
        EXPECT_EQ(victim.pendingDamage, c.counters ? 0 : 30) << c.kind;
    }
}


// The hidden boss's forms (kinds 70 to 73) hit with form 6 whatever their word says.
TEST(HitsResolve, TheBossFormsHitWithFormSix) {
    struct Case {
        int32_t kind;
        uint16_t word;
    };
    const Case cases[] = {{69, 0x0054}, {70, 0x0194}, {71, 0x0194}, {72, 0x0194}, {73, 0x0194}, {74, 0x0054}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsFighter a{kRoleEnemy};
        slots.Place(0, &victim);
        slots.Place(1, &a);
        a.kind = c.kind;
        a.Strike(0x0054, 10);  // form 1
        victim.RegisterHit(&a, 0, 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.reactionWord, c.word) << c.kind;
    }
}

// Ability 29 breaks through a guard with a weapon strike only; a bare-handed blow is still guarded.
TEST(HitsResolve, AbilityTwentyNineBreaksAGuardOnlyWithAWeaponStrike) {
    for (const bool weapon : {true, false}) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        victim.guardAnswer = 1;
        a.SetAbility(29, 1);
        a.Strike(0x0014, 30, weapon ? 0x80000000u >> 15 : 0x80000000u >> 3);
        victim.RegisterHit(&a, 0, weapon ? 15 : 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.guardReactions, weapon ? 0 : 1) << weapon;
        EXPECT_EQ(victim.pendingDamage, weapon ? 30 : 0) << weapon;
    }
}


// A guarded weapon strike wears what the guarding fighter holds, unless it owns ability 24; a guarded bare-handed
// blow wears nothing.
TEST(HitsResolve, AGuardedWeaponStrikeWearsTheGuardsHeldObjects) {
    struct Wearing : HitsFighter {
        using HitsFighter::HitsFighter;
        std::vector<int32_t> worn;
        void WearHeldObjects(int32_t hands) override { worn.push_back(hands); }
    };
    struct Case {
        bool weapon, ability24;
        size_t wears;
    };
    const Case cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        Wearing victim;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        victim.guardAnswer = 1;
        victim.SetAbility(46, 1);  // guards weapon strikes too
        if (c.ability24) victim.SetAbility(24, 1);
        a.Strike(0x0014, 30, c.weapon ? 0x80000000u >> 15 : 0x80000000u >> 3);
        victim.RegisterHit(&a, 0, c.weapon ? 15 : 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.guardReactions, 1) << c.weapon << c.ability24;
        ASSERT_EQ(victim.worn.size(), c.wears) << c.weapon << c.ability24;
        if (c.wears != 0) {
            EXPECT_EQ(victim.worn[0], 255);
        }
    }
}


// Damage gathered in one frame is held at the largest 16-bit amount, not wrapped to a small one.
TEST(HitsResolve, PendingDamageIsHeldAtTheLargestAmount) {
    struct Case {
        uint16_t before;
        int32_t damage;
        uint16_t after;
    };
    const Case cases[] = {{65000, 535, 0xFFFF}, {65000, 1000, 0xFFFF}, {65000, 534, 65534}, {10, -5, 10}};
    for (const Case& c : cases) {
        HitsFighter v;
        v.pendingDamage = c.before;
        v.ApplyHit(nullptr, c.damage, 0, 0, kHitObject, nullptr);
        EXPECT_EQ(v.pendingDamage, c.after) << c.before << " + " << c.damage;
    }
}


// A hit whose word has class 0xA credits its attacker with nothing; any other credits the damage.
TEST(HitsResolve, AClassTenWordCreditsTheAttackerWithNothing) {
    for (const uint16_t word : {uint16_t(0xA014), uint16_t(0x0014)}) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        a.Strike(word, 30);
        victim.RegisterHit(&a, 0, 3, nullptr, nullptr, 0);
        victim.ResolveHits();
        EXPECT_EQ(victim.pendingDamage, 30) << std::hex << word;
        EXPECT_EQ(a.damageDealt, word == 0xA014 ? 0 : 30) << std::hex << word;
    }
}

// A light or medium blow from outside on a fighter held in grab kinds 14 and 15 breaks the hold: the holder
// takes phase 17 against the attacker.
TEST(HitsResolve, ABlowFromOutsideBreaksTheEnemysHoldOfKindsFourteenAndFifteen) {
    struct Case {
        int32_t grabKind;
        uint16_t word;
        bool breaks;
    };
    const Case cases[] = {{14, 0x0014, true}, {15, 0x0014, true}, {15, 0x0024, true},
                          {15, 0x0034, false}, {1, 0x0014, false}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter held;
        HitsFighter holder{kRoleEnemy};
        HitsFighter a{kRolePlayer};
        slots.Place(0, &held);
        slots.Place(1, &a, kRolePlayer);
        slots.Place(2, &holder);
        held.state = 10;
        held.stateFlags |= kStateFlagGrab18;
        held.grabKind = c.grabKind;
        held.grabPartnerSlot = 2;
        a.Strike(c.word, 10);
        held.RegisterHit(&a, 0, 3, nullptr, nullptr, 0);
        held.ResolveHits();
        EXPECT_EQ(holder.pendingGrabPhase == 17, c.breaks) << c.grabKind << " " << std::hex << c.word;
        if (c.breaks) {
            EXPECT_EQ(holder.pendingGrabKind, c.grabKind);
            EXPECT_EQ(holder.pendingGrabPartner, 0);
            EXPECT_EQ(held.attackerSlot, 1);
        }
    }
}


// The hit step's shaping of the reaction word: the class each property gives, the strength each class takes
// and the abilities, attributes and victims that change them.
TEST(HitsApply, TheReactionWordByPropertyClassAbilityAndVictim) {
    struct Case {
        const char* what;
        uint16_t word;
        uint32_t props;
        int32_t ability;
        uint8_t role;
        int32_t kind;
        uint32_t attributes;
        bool battleSwitch;
        uint16_t want;
        int32_t state;
    };
    const Case cases[] = {
        {"property 0x10 gives class 6, heavy", 0x0014, 0x10, -1, kRoleEnemy, 0, 0, false, 0x6034, kStateDown},
        {"property 0x20 gives class 8, heavy", 0x0014, 0x20, -1, kRoleEnemy, 0, 0, false, 0x8034, kStateDown},
        {"property 0x40 gives class 7, medium", 0x0014, 0x40, -1, kRoleEnemy, 0, 0, false, 0x7024, kStateDamage},
        {"class 9 is heavy", 0x9014, 0, -1, kRoleEnemy, 0, 0, false, 0x9034, kStateDown},
        {"class 0xB is heavy", 0xB014, 0, -1, kRoleEnemy, 0, 0, false, 0xB034, kStateDown},
        {"class 0xD is medium", 0xD014, 0, -1, kRoleEnemy, 0, 0, false, 0xD024, kStateDamage},
        {"class 2 is heavy", 0x2014, 0, -1, kRoleEnemy, 0, 0, false, 0x2034, kStateDown},
        {"ability 41 makes class 8 light", 0x8014, 0, 41, kRoleEnemy, 0, 0, false, 0x8014, kStateDamage},
        {"ability 74 makes class 8 light", 0x8034, 0, 74, kRoleEnemy, 0, 0, false, 0x8014, kStateDamage},
        {"ability 39 makes class 6 light", 0x0034, 0x10, 39, kRoleEnemy, 0, 0, false, 0x6014, kStateDamage},
        {"class 1 of sub-class 3 knocks down", 0x1614, 0, -1, kRoleEnemy, 0, 0, false, 0x1614, kStateDown},
        {"but not a fighter of kind 15", 0x1614, 0, -1, kRoleEnemy, 15, 0, false, 0x0614, kStateDamage},
        {"a named enemy under the switch drops class 0xD", 0xD014, 0, -1, kRoleNamedEnemy, 0, 0, true, 0x0024,
         kStateDamage},
        {"a named enemy drops class 7", 0x0014, 0x40, -1, kRoleNamedEnemy, 0, 0, true, 0x0024, kStateDamage},
        {"a named enemy keeps form 4", 0xD114, 0, -1, kRoleNamedEnemy, 0, 0, true, 0xD124, kStateDamage},
        {"a named enemy keeps the class outside the switch", 0xD014, 0, -1, kRoleNamedEnemy, 0, 0, false, 0xD024,
         kStateDamage},
        {"attribute 29 softens class 4", 0x4014, 0, -1, kRoleEnemy, 0, 1u << 29, true, 0x4024, kStateDamage},
        {"attribute 29 softens class 0xE", 0xE014, 0, -1, kRoleEnemy, 0, 1u << 29, true, 0xE024, kStateDamage},
        {"attribute 29 leaves class 5", 0x0014, 0x08, -1, kRoleEnemy, 0, 1u << 29, true, 0x5034, kStateDown},
        {"attribute 29 needs the switch", 0x4014, 0, -1, kRoleEnemy, 0, 1u << 29, false, 0x4034, kStateDown},
        {"ability 72 turns class 4 into the light word", 0x4014, 0, 72, kRoleEnemy, 0, 0, false, 0x0014,
         kStateDamage},
        {"ability 72 turns class 0xE into it", 0xE034, 0, 72, kRoleEnemy, 0, 0, false, 0x0014, kStateDamage},
    };
    for (const Case& c : cases) {
        HitsFighter v{c.role};
        v.kind = c.kind;
        v.attributeFlags |= c.attributes;
        if (c.ability >= 0) v.SetAbility(c.ability, 1);
        GetFighterBattleGlobals().battleSwitch = c.battleSwitch ? 1 : 0;
        v.reactionWord = c.word;
        v.ApplyHit(nullptr, 10, c.props, 0, kHitObject, nullptr);
        EXPECT_EQ(v.reactionWord, c.want) << c.what;
        EXPECT_EQ(v.GetRequestedState(), c.state) << c.what;
    }
    GetFighterBattleGlobals().battleSwitch = 0;
}

// An attacker with ability 60 whose attack uses body point 12 or 14 hits one strength harder.
TEST(HitsApply, AbilitySixtyOnBodyPointsTwelveAndFourteenHitsHarder) {
    struct Case {
        uint16_t word;
        uint32_t parts;
        uint16_t want;
    };
    const Case cases[] = {{0x0014, SlotBit(12), 0x0024}, {0x0024, SlotBit(14), 0x0034}, {0x0024, SlotBit(3), 0x0024}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim;
        HitsFighter a{kRolePlayer};
        slots.Place(0, &victim);
        slots.Place(1, &a, kRolePlayer);
        a.SetAbility(60, 1);
        a.Strike(c.word, 10, c.parts);
        victim.reactionWord = c.word;
        victim.ApplyHit(&a, 10, 0, 0, kHitBareHand, nullptr);
        EXPECT_EQ(victim.reactionWord, c.want) << std::hex << c.word << " " << c.parts;
    }
}


// A heavy word becomes medium for a fighter in heat mode that knows skill 20 or 21.
TEST(HitsApply, HeatModeWithSkillTwentyOrTwentyOneSoftensAHeavyHit) {
    struct Case {
        bool heat;
        int32_t skill;
        uint16_t want;
    };
    const Case cases[] = {{true, 20, 0x5024}, {true, 21, 0x5024}, {true, 22, 0x5034}, {false, 21, 0x5034}};
    for (const Case& c : cases) {
        HitsVictim v;
        v.heatMode = c.heat;
        v.skills[0] = c.skill;
        v.reactionWord = 0x0014;
        v.ApplyHit(nullptr, 10, 0x08, 0, kHitObject, nullptr);
        EXPECT_EQ(v.reactionWord, c.want) << c.heat << " " << c.skill;
    }
}

}  // namespace hits_resolve_more_test
}  // namespace
