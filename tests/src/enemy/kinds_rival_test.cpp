// The rival pair.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_rivals.h"
#include "src/hact/hact_interface_fighter.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

struct RivalHeatScope {
    EnemyHeatView saved = GetEnemyHeatView();
    RivalHeatScope() { GetEnemyHeatView() = EnemyHeatView{}; }
    ~RivalHeatScope() { GetEnemyHeatView() = saved; }
};

bool RivalOffers(const EnemyControl& c, int32_t id) {
    int32_t n = 0;
    const int32_t* ids = enemy_kinds::GetHeatOffers(c, &n);
    for (int32_t i = 0; i < n; ++i)
        if (ids[i] == id) return true;
    return false;
}

}  // namespace

TEST(KindsRivalInstall, PairMembersAndTheirEncounterForms) {
    struct Case {
        uint8_t kind;
        int32_t moveset;
        int32_t phase;
        int32_t offer;
    } cases[] = {{49, 193, 0, 1630}, {51, 196, 0, 1450}, {83, 193, 14, 1030}, {85, 196, 14, 1395}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ(b.C().think, &enemy_rival::ThinkRivalPair) << int(c.kind);
        EXPECT_EQ(b.enemy.GetMovesetForHeld(0), c.moveset) << int(c.kind);
        EXPECT_EQ(b.C().kindScratch[enemy_rival::kPhase], c.phase) << int(c.kind);
        EXPECT_TRUE(RivalOffers(b.C(), c.offer)) << int(c.kind);
        EXPECT_EQ(b.enemy.HasSkill(63), 1);
        EXPECT_FLOAT_EQ(b.C().engageRange, 3.6f);
    }
}

TEST(KindsRivalThink, LatePhasesLeadOnInStandingPosture) {
    // 5, 8 and 9 move on once the rival stands; 9 leads to the late phases (10 to 13).
    struct Case {
        int32_t from;
        int32_t posture;
        int32_t to;
    } cases[] = {{5, 0, 6}, {8, 0, 9}, {9, 0, 10}, {9, 6, 9}, {10, 0, 10}};
    for (uint8_t kind : {49, 51}) {
        for (const Case& c : cases) {
            RivalHeatScope heat;
            KindBench b(kind);
            b.C().kindScratch[enemy_rival::kPhase] = c.from;
            b.enemy.posture = c.posture;
            b.At(4.0f);
            b.Think();
            EXPECT_EQ(b.C().kindScratch[enemy_rival::kPhase], c.to) << int(kind) << " from " << c.from;
        }
    }
}

TEST(KindsRivalThink, PartnerFinisherIsPressedAndThenWithdrawnForGood) {
    RivalHeatScope heat;
    KindBench b(51);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 20;
    b.At(4.0f);
    b.Think();
    EXPECT_TRUE(RivalOffers(b.C(), 6360));
    EXPECT_EQ(GetHActInterfaceFighter(&b.enemy)->GetLimitter()->IsAllowed(6360), 1);
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kFinisher], 1);
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 6360;
    b.C().ClearQueue();
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 171u);
    GetEnemyHeatView().playingArchive = 6360;
    b.C().postureHooks[14](b.C(), b.s);
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kFinisher], 2);
    EXPECT_FALSE(RivalOffers(b.C(), 6360));
    EXPECT_EQ(GetHActInterfaceFighter(&b.enemy)->GetLimitter()->IsAllowed(6360), 0);
    // A later heat action does not bring it back.
    GetEnemyHeatView().playingArchive = 1450;
    b.C().postureHooks[14](b.C(), b.s);
    b.C().ClearQueue();
    b.Think();
    EXPECT_FALSE(RivalOffers(b.C(), 6360));
}

// The offers reach the enemy's heat-action limitter: clearing restricts it to nothing, adding and removing
// edit the list, an offer leaves one number alone.
TEST(KindsHeatOffers, OffersEditTheEnemysHeatActionLimitter) {
    KindBench b(50);
    CHActInterfaceFighter* module = GetHActInterfaceFighter(&b.enemy);
    ASSERT_NE(module, nullptr);
    const CHActInterface::Limitter& l = *module->GetLimitter();
    EXPECT_EQ(l.IsAllowed(1550), 1);  // unrestricted before any offer
    const EnemyControl& c = b.C();
    enemy_kinds::ClearHeatOffers(c);
    EXPECT_EQ(l.restricted, 1);
    EXPECT_EQ(l.IsAllowed(1550), 0);
    for (int32_t id : {1550, 5040, 1550}) enemy_kinds::AddHeatOffer(c, id);
    EXPECT_EQ(l.count, 2);  // no number twice
    enemy_kinds::RemoveHeatOffer(c, 5040);
    struct Case {
        int32_t id;
        int32_t allowed;
    };
    for (const Case& k : {Case{1550, 1}, Case{5040, 0}}) EXPECT_EQ(l.IsAllowed(k.id), k.allowed) << k.id;
    enemy_kinds::OfferHeatAction(c, 1020);
    for (const Case& k : {Case{1020, 1}, Case{1550, 0}}) EXPECT_EQ(l.IsAllowed(k.id), k.allowed) << k.id;
}

// A destroyed enemy gives its offers back: a new enemy starts without offers, and a full field of live
// enemies each keeps its own.
TEST(KindsHeatOffers, GoneEnemiesLeaveNoOffersBehind) {
    {
        std::vector<std::unique_ptr<KindBench>> gone;
        for (int32_t i = 0; i < 4; ++i) {
            gone.push_back(std::make_unique<KindBench>(48));  // its installer offers three heat actions
            enemy_kinds::AddHeatOffer(gone.back()->C(), 4000 + i);
        }
    }
    std::vector<std::unique_ptr<KindBench>> live;
    for (int32_t i = 0; i < 32; ++i) {
        live.push_back(std::make_unique<KindBench>(154));  // offers nothing of its own
        int32_t n = -1;
        enemy_kinds::GetHeatOffers(live.back()->C(), &n);
        EXPECT_EQ(n, 0) << i;  // nothing taken over from an enemy that was where this one is now
        enemy_kinds::AddHeatOffer(live.back()->C(), 100 + i);
    }
    for (int32_t i = 0; i < 32; ++i) {
        int32_t n = 0;
        const int32_t* ids = enemy_kinds::GetHeatOffers(live[size_t(i)]->C(), &n);
        ASSERT_EQ(n, 1) << i;
        EXPECT_EQ(ids[0], 100 + i) << i;
    }
}

// When every row is taken, a newcomer reuses a row that holds no offers, never the offers of another enemy.
TEST(KindsHeatOffers, ANewcomerToAFullFieldTakesARowWithoutOffers) {
    std::vector<std::unique_ptr<KindBench>> field;
    for (int32_t i = 0; i < 32; ++i) {
        field.push_back(std::make_unique<KindBench>(154));
        if (i == 0) {
            enemy_kinds::AddHeatOffer(field.back()->C(), 4321);
        } else {
            int32_t n = -1;
            enemy_kinds::GetHeatOffers(field.back()->C(), &n);  // asks, and holds a row with nothing in it
            EXPECT_EQ(n, 0);
        }
    }
    KindBench newcomer(154);
    enemy_kinds::AddHeatOffer(newcomer.C(), 1234);
    EXPECT_TRUE(RivalOffers(field[0]->C(), 4321));
    EXPECT_TRUE(RivalOffers(newcomer.C(), 1234));
    EXPECT_FALSE(RivalOffers(field[0]->C(), 1234));
}

TEST(KindsRivalThink, PowerPhaseOfKind51RaisesNearAndSwayAndHalvesTheRest) {
    RivalHeatScope heat;
    KindBench b(51);
    for (int32_t k = 0; k < 4; ++k) b.C().kindScratch[enemy_rival::kSavedNear + k] = 80;
    b.C().kindScratch[enemy_rival::kPhase] = 3;
    b.At(4.0f);
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kPhase], 4);
    EXPECT_EQ(b.C().chances[0], 99);
    EXPECT_EQ(b.C().chances[3], 99);
    EXPECT_EQ(b.C().chances[1], 40);
    EXPECT_EQ(b.C().chances[2], 40);
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kLastHeat], -1);
    EXPECT_FLOAT_EQ(b.C().closeRange, 3.2f);
}

TEST(KindsRivalInstall, Kind48InItsEventFightsStartsWithTwiceTheHealth) {
    for (int32_t event : {0, 49, 53}) {
        CActionFighterManager manager(3, 0, 0, -1);
        manager.battleEventIndex = event;
        Enemy e(kinds_test::KindRecord(48));
        e.OnSetup();
        const int32_t base = e.GetMaxHealth();
        ASSERT_GT(base, 0);
        e.status->hp = 1;
        e.GetControl()->InstallByKind();
        const bool doubled = event != 0;
        EXPECT_EQ(e.GetMaxHealth(), doubled ? 2 * base : base) << event;
        EXPECT_EQ(e.GetHealth(), doubled ? 2 * base : 1) << event;
        EXPECT_EQ(e.GetControl()->think, &enemy_rival::ThinkRival48);
        EXPECT_TRUE(RivalOffers(*e.GetControl(), 5040));
    }
    KindBench k82(82);
    EXPECT_EQ(k82.C().kindScratch[enemy_rival::kPhase], 8);
}

TEST(KindsRivalInstall, Kind48DoubledHealthStopsAtTheRecordsLimitInsteadOfWrapping) {
    CActionFighterManager manager(3, 0, 0, -1);
    manager.battleEventIndex = 49;
    Enemy e(kinds_test::KindRecord(48));
    e.OnSetup();
    e.status->maxHp = e.status->hp = 40000;  // doubled, past the 16-bit health fields
    e.GetControl()->InstallByKind();
    EXPECT_EQ(e.GetMaxHealth(), 0xFFFF);
    EXPECT_EQ(e.GetHealth(), 0xFFFF);
}

TEST(KindsRivalThink, Kind48GuardBreakLeadsToThePoweredPhase) {
    RivalHeatScope heat;
    KindBench b(48);
    for (int32_t k = 0; k < 4; ++k) b.C().kindScratch[enemy_rival::kSavedNear + k] = 60;
    b.At(4.0f);
    b.Think();  // phase 0 enters phase 1 with a 1,200-frame calm
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kPhase], 1);
    EXPECT_EQ(b.C().kindTimers[0], 1200);
    b.C().kindTimers[0] = -1;  // the calm has run out
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kPhase], 2);
    b.Think();
    EXPECT_EQ(b.Last(), 91u);
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kPhase], 3);
    b.C().ClearQueue();
    b.C().kindTimers[1] = -1;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_rival::kPhase], 4);
    EXPECT_EQ(b.C().chances[0], 90);
    EXPECT_EQ(b.C().chances[2], 30);
}

TEST(KindsRivalHooks, OwnHitAndAttackHooksFallThroughToTheDefaultHooks) {
    // None of these kinds' own cases applies (full health, phase 0): what is left is the default hook of the
    // posture, which against a swinging target close ahead guards (hit reaction) or drops the plan (attacking).
    struct Case {
        uint8_t kind;
        int32_t posture;
        uint32_t pushed;  // kEnemySequenceNone: the queue is only cleared
    } cases[] = {{48, 6, 87}, {42, 6, 87}, {44, 6, 87}, {51, 3, kEnemySequenceNone}};
    for (const Case& k : cases) {
        RivalHeatScope heat;
        KindBench b(k.kind);
        b.enemy.status->maxHp = b.enemy.status->hp = 100;
        b.target.attackOverrideActive = 1;
        b.s.targetMotionFlag17 = 1;
        b.s.chanceDefense = 99;
        b.At(1.5f);
        b.C().PushSequence(61);
        ASSERT_NE(b.C().postureHooks[k.posture], nullptr) << int(k.kind);
        EXPECT_EQ(b.C().postureHooks[k.posture](b.C(), b.s), 0) << int(k.kind);
        EXPECT_FALSE(b.C().IsSequencePending(61)) << int(k.kind);
        EXPECT_EQ(b.Last(), k.pushed) << int(k.kind);
    }
}

TEST(KindsRivalThink, PairGrabsAStandingTargetInTheirGrabPhases) {
    // The target stands (not in stance) 1.5 away. Phases 4 (kind 49) and 7 (kind 51) grab on the far roll;
    // phase 13 grabs a target that faces the rival while the rival stands well off the target's facing.
    struct Case {
        uint8_t kind;
        int32_t phase;
        int32_t selfBearing;
        bool grab;
    } cases[] = {{49, 4, 0, true},      {51, 7, 0, true},      {51, 13, 0x5000, true}, {49, 13, 0x5000, true},
                 {51, 13, 0x2000, false}};
    for (const Case& k : cases) {
        RivalHeatScope heat;
        KindBench b(k.kind);
        b.C().waitTimer = 0;
        b.C().kindScratch[enemy_rival::kPhase] = k.phase;
        b.C().kindScratch[enemy_rival::kHeatReady] = 1;
        b.s.chanceFar = 100;
        b.s.targetPosture = 0;
        b.s.selfBearing = k.selfBearing;
        b.At(1.5f);
        b.Think();
        EXPECT_EQ(b.C().IsSequencePending(168), k.grab) << int(k.kind) << " phase " << k.phase;
    }
}

TEST(KindsRivalThink, ThePairWaitsActivelyOnlyAboveDifficultyTwoOrInItsPowerPhases) {
    RivalHeatScope heat;
    struct Case {
        uint8_t kind, level;
        int32_t phase;
        bool walks;
    } const cases[] = {{51, 3, 1, true}, {51, 2, 1, false}, {51, 2, 4, true}, {51, 2, 13, true},
                       {49, 2, 4, false}, {49, 2, 7, true}};
    for (const Case& k : cases) {
        KindBench b(k.kind);
        EnemyControl& c = b.C();
        c.kindScratch[enemy_rival::kPhase] = k.phase;
        c.waitTimer = 10;
        b.s.difficulty = k.level;
        b.At(4.0f);  // beyond the far distance: the wait walks in
        b.Think();
        EXPECT_EQ(b.Last() == 131u, k.walks) << int(k.kind) << " " << int(k.level) << " " << k.phase;
    }
}
