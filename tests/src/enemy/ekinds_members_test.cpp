// The smaller per-kind routines: their installers, the weak stick of kinds 86-88, kind 130's state-20 draw,
// kind 131's side walk, kind 78's point, kind 100's count and the guard answers of the frame kinds.
#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_sequences.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {
using kinds_test::KindBench;
}  // namespace

TEST(EkindsMembersInstall, EveryKindGetsItsRoutineDistancesListAndFlags) {
    struct Case {
        uint8_t kind;
        EnemyThinkFn think;
        float far, mid, near;
        int32_t list;  // -1: not checked
        uint32_t flags;
        int32_t styleIndex, style;  // -1: not checked
    } const cases[] = {
        {15, &ekinds::ThinkKind15, 2.2f, 3.2f, 1000.0f, 47, 0, 3, 319},
        {21, &ekinds::ThinkKind21, 1.8f, 3.6f, 1.8f, 43, 0, 0, 285},
        {27, &ekinds::ThinkKind27, 1.8f, 3.6f, 1.8f, 26, 0, 0, 320},
        {30, &ekinds::ThinkKind30, 0.0f, 1.2f, 0.0f, -1, 0xF4500004u, 0, 324},
        {32, &ekinds::ThinkKind32, 2.2f, 3.2f, 2.2f, 4, 0xE0000200u, 0, 286},
        {54, &ekinds::ThinkKind54, 1.8f, 2.8f, 1.8f, 42, 0, 13, 158},
        {60, &ekinds::ThinkKind60, 2.2f, 3.2f, 1.8f, 119, 0x19000u, 2, 283},
        {64, &ekinds::ThinkKind64, 2.2f, 3.2f, 1.8f, 126, 0x19000u, 1, 277},
        {78, &ekinds::ThinkKind78, 1.8f, 2.8f, 1.8f, -1, 0, 4, 301},
        {86, &ekinds::ThinkKind86, 2.2f, 3.2f, 1.8f, -1, 0x100u, 0, 150},
        {87, &ekinds::ThinkKind87, 2.2f, 3.2f, 1.8f, -1, 0, 0, 281},
        {88, &ekinds::ThinkKind88, 2.2f, 3.2f, 1.8f, 281, 0xE0000000u, 0, 308},
        {95, &ekinds::ThinkKind95, 1.8f, 3.6f, 1.8f, -1, 0x41D001u, -1, 0},
        {100, &ekinds::ThinkKind100, 5.0f, 8.0f, 8.0f, -1, 0, -1, 0},
        {130, &ekinds::ThinkKind130, 2.2f, 3.2f, 1.8f, 242, 0x419000u, 0, 306},
        {131, &ekinds::ThinkKind131, 2.2f, 3.6f, 1.8f, 314, 0x41D000u, 0, 206},
        {136, &ekinds::ThinkKind136, 2.2f, 3.2f, 1.8f, 232, 0, 0, 222},
        {137, &ekinds::ThinkKind137, 1.8f, 3.2f, 1.8f, 235, 0, 0, 285},
        {138, &ekinds::ThinkKind138, 1.8f, 3.2f, 1.8f, 236, 0, 0, 219},
        {59, &ekinds::ThinkKind137, 1.8f, 3.2f, 1.8f, 235, 0, 0, 285},
        {57, &EnemyControl::ThinkWeapon, -1, -1, -1, -1, 0x41D100u, -1, 0},
        {56, &EnemyControl::ThinkDefault, 1.8f, 2.8f, 1.8f, -1, 0xE041D100u, -1, 0},
    };
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ(b.C().think, c.think) << int(c.kind);
        if (c.far >= 0.0f) {
            EXPECT_FLOAT_EQ(b.C().attackRange, c.far) << int(c.kind);
            EXPECT_FLOAT_EQ(b.C().engageRange, c.mid) << int(c.kind);
            EXPECT_FLOAT_EQ(b.C().closeRange, c.near) << int(c.kind);
        }
        if (c.list >= 0) {
            EXPECT_EQ(ekinds::ChoiceListIndex(b.C()), c.list) << int(c.kind);
        }
        EXPECT_EQ(b.C().behaviourFlags & c.flags, c.flags) << int(c.kind);
        if (c.styleIndex >= 0) {
            EXPECT_EQ(b.enemy.GetMovesetForHeld(c.styleIndex), c.style) << int(c.kind);
        }
    }
    // Kind 86 is profile 5 in its variant 1: that variant's first choice list.
    KindBench k86(86);
    EXPECT_EQ(k86.C().kindScratch[12], 1);
    EXPECT_EQ(k86.C().weightedList, GetEnemyChoiceList(143));
    // Kind 56/57's class-3 handler sets the fighter's flag 0x40000; kind 59 holds attacks and has ability 63.
    KindBench k56(56), k59(59);
    k56.C().postureHooks[3](k56.C(), k56.s);
    EXPECT_TRUE(ekinds::IsCharging(k56.C()));
    EXPECT_EQ(k59.enemy.skill63Flag, 1);
    EXPECT_EQ(k59.enemy.attributeFlags & 0x20000000u, 0x20000000u);  // the attack hold
    EXPECT_EQ(k59.enemy.GetGrabHoldTime(), 120);
}

TEST(EkindsMembersInstall, AttackHoldIsTheFightersOwnFlag) {
    // The attack hold these installers ask for is the fighter's flag 0x20000000, the one its hit resolution
    // reads to soften the reactions it takes.
    struct Case {
        uint8_t kind;
        bool hold;
    } const cases[] = {{130, true}, {59, true}, {45, true}, {137, false}, {131, false}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ((b.enemy.attributeFlags & 0x20000000u) != 0, c.hold) << int(c.kind);
    }
}

TEST(EkindsMembersInstall, KindListsAreTheSharedTablesRows) {
    // The kinds' numbered lists are the rows of the one table every installer and the weapon routine read:
    // kinds 14 and 177 install row 5 (the two-way 78/79 pick), and kind 88 with an object of kind 1 draws from
    // the very list the weapon routine gives that object.
    for (uint8_t kind : {14, 177}) {
        KindBench b(kind);
        const EnemyWeightedEntry* l = b.C().weightedList;
        ASSERT_EQ(l, GetEnemyChoiceList(5)) << int(kind);
        EXPECT_EQ(l[0].weight, 50u);
        EXPECT_EQ(l[0].sequence, 78u);
        EXPECT_EQ(l[1].weight, 50u);
        EXPECT_EQ(l[1].sequence, 79u);
        EXPECT_EQ(l[2].sequence, kEnemySequenceNone);
    }
    KindBench weapon(5);
    weapon.Hold(1);
    const EnemyWeightedEntry* weaponList = GetEnemyChoiceList(weapon.C().SelectWeaponChoices(1, weapon.s, 0));
    KindBench k88(88);
    k88.Hold(1);
    k88.At(3.0f);
    k88.Think();
    EXPECT_EQ(k88.C().weightedList, weaponList);
    EXPECT_EQ(k88.C().weightedList, GetEnemyChoiceList(6));
    k88.Hold(0);
    k88.Think();
    EXPECT_EQ(k88.C().weightedList, GetEnemyChoiceList(281));
}

TEST(EkindsMembers, Kinds86To88NeverRunAtFullStickAtFourHealthOrLess) {
    ekinds::ResetKindFighterExtras();
    for (uint8_t kind : {86, 87, 88}) {
        for (int32_t hp : {4, 1}) {
            KindBench b(kind);
            b.enemy.AddHealth(hp - b.enemy.GetHealth());
            b.At(6.0f);
            for (int32_t frame = 0; frame < 50; ++frame) {
                FighterInputRecord in;
                b.Think(&in);
                EXPECT_LE(in.stickMagnitude, 0.5f) << int(kind) << " " << hp << " " << frame;
                b.Tick();
            }
            EXPECT_NE(b.C().behaviourFlags & 0x8000000u, 0u) << int(kind);
        }
    }
    // A full stick that the shared routine leaves in the record is cut to half (87) or kept only above 0.25 (88).
    for (uint8_t kind : {87, 88}) {
        KindBench b(kind);
        b.enemy.AddHealth(3 - b.enemy.GetHealth());
        b.s.target = nullptr;
        FighterInputRecord full;
        full.stickMagnitude = 1.0f;
        b.C().think(b.C(), b.s, full);
        EXPECT_FLOAT_EQ(full.stickMagnitude, 0.5f) << int(kind);
        FighterInputRecord slow;
        slow.stickMagnitude = 0.25f;
        b.C().think(b.C(), b.s, slow);
        EXPECT_NE(slow.held & kEnemyButtonGuard, 0) << int(kind);
    }
    // Kind 86 at 4 health holds the guard alone and answers 1; above 4 it is not weakened.
    KindBench weak(86);
    weak.enemy.AddHealth(4 - weak.enemy.GetHealth());
    FighterInputRecord in;
    EXPECT_EQ(weak.Think(&in), 1);
    EXPECT_EQ(in.held, kEnemyButtonGuard);
    KindBench strong(86);
    strong.Think(&in);
    EXPECT_EQ(strong.C().behaviourFlags & 0x8000000u, 0u);
}

TEST(EkindsMembers, Kind130State20DrawNeverDividesByZero) {
    struct Case {
        uint8_t near, far;
        bool grab;
    } const cases[] = {{0, 0, false}, {100, 0, false}, {0, 60, true}};
    for (const Case& c : cases) {
        KindBench b(130);
        b.At(2.0f);
        b.s.targetState20 = 1;
        b.s.chanceNear = c.near;
        b.s.chanceFar = c.far;
        EXPECT_EQ(b.Think(), 2);
        EXPECT_EQ(b.Last() == 168u, c.grab) << int(c.near) << " " << int(c.far);
        EXPECT_NE(b.Last(), 244u);
    }
}

TEST(EkindsMembers, Kind130ListFollowsItsHealth) {
    struct Case {
        int32_t hp;
        int32_t list;
    } const cases[] = {{100, 242}, {75, 242}, {74, 243}, {50, 243}, {49, 242}, {25, 242}, {24, 243}};
    for (const Case& c : cases) {
        KindBench b(130);
        b.enemy.AddHealth(c.hp - b.enemy.GetHealth());
        b.s.target = nullptr;
        b.Think();
        EXPECT_EQ(ekinds::ChoiceListIndex(b.C()), c.list) << c.hp;
    }
}

TEST(EkindsMembers, Kind131WalksSidewaysInItsTimedCycle) {
    KindBench b(131);
    EnemyControl& c = b.C();
    b.At(6.0f);
    EXPECT_EQ(c.kindTimers[0], 1200);
    b.Think();
    EXPECT_EQ(c.kindScratch[0], 1);
    c.kindTimers[0] = -1;
    b.Think();  // 1 -> 2 with timer 0 = 300
    EXPECT_EQ(c.kindScratch[0], 2);
    FighterInputRecord in;
    EXPECT_EQ(b.Think(&in), 1);  // 2 sets the flags and becomes 3; half stick, guard held
    EXPECT_EQ(c.kindScratch[0], 3);
    EXPECT_NE(c.behaviourFlags & 0x1C000000u, 0u);
    EXPECT_FLOAT_EQ(in.stickMagnitude, 0.5f);
    EXPECT_EQ(in.stickAngle, 0xC000);
    EXPECT_NE(in.held & kEnemyButtonGuard, 0);
    c.kindTimers[0] = 100;
    b.Think(&in);
    EXPECT_EQ(in.stickAngle, 0x4000);
    c.kindTimers[0] = -1;
    b.Think(&in);
    EXPECT_EQ(c.kindScratch[0], 0);
    EXPECT_EQ(c.kindTimers[0], 1200);
    EXPECT_EQ(c.behaviourFlags & 0x1C000000u, 0u);
}

TEST(EkindsMembers, Kind100FinishesAfterItsCountAndCountsItsShots) {
    KindBench b(100);
    WeaponParamRecord gun{25, 0};
    b.enemy.m_arms.m_held[1] = &gun;
    b.At(3.0f);
    b.s.selfBearing = 0;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 2u);
    EXPECT_EQ(b.C().kindScratch[1], 1);
    ekinds::ClearSequence(b.C());
    b.C().kindScratch[1] = 21;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 64u);
    EXPECT_EQ(b.C().kindScratch[1], 0);
    b.enemy.m_arms.m_held[1] = nullptr;
}

TEST(EkindsMembers, Kind100WaitsOnTheControlsBusyWordNotOnAPlayingSequence) {
    // The control's busy word (set in its per-frame step before the think routine runs) decides: a sequence
    // still playing while the fighter is neutral does not hold the finisher back, a busy word does.
    struct Case {
        uint8_t busy;
        bool playing;
        uint32_t last;
        int32_t count;
    } const cases[] = {{0, false, 64, 0}, {0, true, 64, 0}, {1, false, 244, 21}, {1, true, 5, 21}};
    for (const Case& c : cases) {
        KindBench b(100);
        b.Hold(25);
        b.At(3.0f);
        b.s.selfBearing = 0;
        b.C().kindScratch[1] = 21;
        if (c.playing) b.C().currentSequence = 5;
        b.C().busy = c.busy;
        EXPECT_EQ(b.Think(), 2) << int(c.busy) << " " << c.playing;
        EXPECT_EQ(b.Last(), c.last) << int(c.busy) << " " << c.playing;
        EXPECT_EQ(b.C().kindScratch[1], c.count) << int(c.busy) << " " << c.playing;
    }
}

TEST(EkindsMembers, Kind100sFreeClassHandlerDefendsAsEveryEnemyDoesAndCountsItsHeavyShot) {
    // The free-class handler of kind 100 is the default one (here: full defense against an attacking target
    // within reach guards, sequence 87), and a queued 61 adds 4 to the count.
    struct Case {
        bool threatened;
        bool heavyQueued;
        uint32_t last;
        int32_t count;
    } const cases[] = {{true, false, 87, 0}, {false, false, 244, 0}, {false, true, 61, 4}};
    for (const Case& c : cases) {
        KindBench b(100);
        EnemyControl& control = b.C();
        ASSERT_NE(control.postureHooks[0], nullptr);
        control.behaviourFlags &= ~0x100u;
        b.target.SetAttackOverride(c.threatened ? 1 : 0, 0, 0);
        b.s.selfBearing = 0;
        b.At(2.0f);
        b.s.chanceDefense = 100;
        control.ClearQueue();
        if (c.heavyQueued) control.PushSequence(61);
        control.postureHooks[0](control, b.s);
        EXPECT_EQ(b.Last(), c.last) << c.threatened << " " << c.heavyQueued;
        EXPECT_EQ(control.kindScratch[1], c.count) << c.threatened << " " << c.heavyQueued;
    }
}

TEST(EkindsMembers, Kind136BacksOffForAsLongAsTheTargetStaysInState20ThenWalksBackIn) {
    KindBench b(136);
    b.At(3.0f);
    b.s.targetState20 = 1;
    b.C().kindTimers[6] = 50;
    for (int32_t frame = 0; frame < 120; ++frame) {
        FighterInputRecord in;
        ASSERT_EQ(b.Think(&in), 1) << frame;
        EXPECT_FLOAT_EQ(in.stickMagnitude, 1.0f);
        EXPECT_EQ(in.stickAngle, 0x8000);
        EXPECT_NE(in.held & kEnemyButtonRun, 0);
        EXPECT_EQ(b.C().kindTimers[6], 300) << frame;
        b.Tick();
    }
    // The target leaves state 20: with the timer still running the enemy walks back in.
    b.s.targetState20 = 0;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 121u);
    EXPECT_EQ(b.C().kindTimers[2], 10);
}

TEST(EkindsMembers, Kind137sQuietStepWaitsWhileTheTargetIsDown) {
    struct Case {
        uint8_t down;
        int32_t pending;
    } const cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        KindBench b(137);
        b.At(3.0f);
        b.C().waitTimer = 30;
        b.s.targetHelpless = c.down;
        const int32_t answer = b.Think();
        EXPECT_EQ(b.C().kindScratch[1], c.pending) << int(c.down);
        if (c.down == 0) {
            EXPECT_EQ(answer, 2);
        }
    }
}

TEST(EkindsMembers, OnlyKinds60And64AnswerATargetInState20BeyondTheFarDistance) {
    // The state-20 step clears the queue, pushes a pick from the state-20 list and leaves a pick pending
    // (work 1); the other frame kinds take it only within their far distance.
    struct Case {
        uint8_t kind;
        uint8_t held;
        float distance;
        bool taken;
    } const cases[] = {
        {137, 0, 2.4f, false},  // far 1.8: too far
        {137, 0, 1.5f, true},
        {138, 0, 2.4f, false},
        {60, 2, 3.0f, true},    // far 2.2: any distance
        {64, 0, 3.0f, true},
    };
    for (const Case& c : cases) {
        KindBench b(c.kind);
        b.Hold(c.held);
        b.At(c.distance);
        b.s.targetState20 = 1;
        const int32_t answer = b.Think();
        EXPECT_EQ(b.C().kindScratch[1] == 1, c.taken) << int(c.kind) << " at " << c.distance;
        if (c.taken) {
            EXPECT_EQ(answer, 2) << int(c.kind) << " at " << c.distance;
        }
    }
}

TEST(EkindsMembers, GuardAnswersOfKind60ByDistance) {
    struct Case {
        float distance;
        uint8_t near;
        uint32_t pushed;
        int32_t timer3;
    } const cases[] = {{1.5f, 100, 80, 480}, {1.5f, 0, 91, 900}, {2.4f, 0, 133, -1}};
    for (const Case& c : cases) {
        KindBench b(60);
        b.Hold(2);
        b.At(c.distance);
        b.s.targetMotionFlag17 = 1;
        b.s.chanceNear = c.near;
        b.s.chanceSway = 0;
        EXPECT_EQ(b.Think(), 2) << c.distance;
        EXPECT_EQ(b.Last(), c.pushed) << c.distance;
        EXPECT_EQ(b.C().kindTimers[3], c.timer3) << c.distance;
    }
}

TEST(EkindsMembers, EveryRegisteredKindHasOneOfTheseInstallers) {
    for (int32_t kind : {14, 15, 16, 21, 23, 24, 25, 26, 27, 29, 30, 32, 33, 37, 38, 40, 43, 45, 54, 56, 57, 59, 60,
                         64, 74, 76, 77, 78, 80, 86, 87, 88, 95, 100, 130, 131, 136, 137, 138, 177}) {
        EXPECT_NE(GetEnemyInstaller(kind), &EnemyControl::InstallDefault) << kind;
    }
    EXPECT_EQ(GetEnemyInstaller(16), &ekinds::InstallKind16);
    EXPECT_EQ(GetEnemyInstaller(77), &ekinds::InstallKind77);
}

TEST(EkindsMembers, Kind33TakesItsListByTheHeldObjectAndItsDistancesBySlot) {
    struct Case {
        uint8_t held;
        uint8_t slot;
        int32_t list;
        float x;
    } const cases[] = {{0, 4, 97, 0.75f}, {2, 4, 98, 0.75f}, {5, 5, 97, 1.5f}, {2, 3, 98, 0.0f}};
    for (const Case& k : cases) {
        Enemy e(kinds_test::KindRecord(33));
        WeaponParamRecord object{k.held, 0};
        if (k.held != 0) e.m_arms.m_held[1] = &object;
        e.slot = k.slot;
        e.OnSetup();
        const EnemyControl& c = *e.GetControl();
        EXPECT_EQ(ekinds::ChoiceListIndex(c), k.list) << int(k.held);
        EXPECT_FLOAT_EQ(c.attackRange, 1.8f + k.x) << int(k.slot);
        EXPECT_FLOAT_EQ(c.engageRange, 3.2f + k.x) << int(k.slot);
        EXPECT_FLOAT_EQ(c.closeRange, 1.8f + k.x) << int(k.slot);
        EXPECT_EQ(c.behaviourFlags & 0x415000u, 0x415000u);
        EXPECT_EQ(c.behaviourFlags & 0x8000u, 0u);
        e.m_arms.m_held[1] = nullptr;
    }
}
