// Kinds 76 and 77: the starting stage from the story flags, the once-only stage set-up that raises the chances
// (never above 99), the friendly stage and the class handlers.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/mission/scenario_state.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

// Raises one story flag for the lifetime of the object and puts it back to 0 at the end, so a case
// cannot leak its flag into the next one. A negative number stands for "no flag" and touches
// nothing. The old value is not saved: a flag that was already 1 would come out as 0.
struct GuardFlagScope {
    explicit GuardFlagScope(int32_t flag) : flag(flag) {
        if (flag >= 0) CScenarioState::SetNamedFlag(flag, 1);
    }
    ~GuardFlagScope() {
        if (flag >= 0) CScenarioState::SetNamedFlag(flag, 0);
    }
    int32_t flag;
};

}  // namespace

TEST(EkindsGuard, StoryFlagsChooseTheStartingStageAndTheFirstFrameSetsItUpOnce) {
    struct Case {
        int32_t flag;
        int32_t start, after;
        int32_t list;
        uint8_t near, far, defense, sway;
    } const cases[] = {
        // install-time chances 50 / 80 / 75 / 10
        {-1, 8, 9, 284, 80, 99, 99, 40},   // no flag: +30, at most 99
        {1143, 6, 7, 284, 80, 99, 99, 40},
        {1140, 4, 5, 284, 70, 99, 95, 30},  // +20
        {1137, 2, 3, 284, 70, 11, 99, 12},  // near +20, defense +30, the others as they were
        {1134, 0, 1, 283, 11, 11, 11, 12},  // nothing raised
    };
    for (const Case& c : cases) {
        GuardFlagScope flag(c.flag);
        for (uint8_t kind : {76, 77}) {
            // The bench has to be built after the flag is raised, because the starting stage is
            // already fixed here, before any think call.
            KindBench b(kind);
            EXPECT_EQ(b.C().think, &ekinds::ThinkKind76);
            EXPECT_EQ(b.C().kindScratch[0], c.start) << c.flag;
            int32_t* w = b.C().kindScratch;
            // The stored chances and the live ones get different values, so each result shows its
            // source. With no flag, 50 + 30 gives 80, 80 + 30 is cut to 99 and 10 + 30 gives 40; a
            // live chance still at 11 or 12 was not written.
            w[2] = 50, w[3] = 80, w[4] = 75, w[5] = 10;
            b.C().chances[0] = 11, b.C().chances[1] = 11, b.C().chances[2] = 11, b.C().chances[3] = 12;
            b.At(10.0f);
            b.Think();
            EXPECT_EQ(w[0], c.after) << c.flag;
            EXPECT_EQ(ekinds::ChoiceListIndex(b.C()), c.list) << c.flag;
            EXPECT_EQ(b.C().chances[0], c.near) << c.flag;
            EXPECT_EQ(b.C().chances[1], c.far) << c.flag;
            EXPECT_EQ(b.C().chances[2], c.defense) << c.flag;
            EXPECT_EQ(b.C().chances[3], c.sway) << c.flag;
            // The set-up runs once: a later frame raises nothing further.
            b.C().chances[0] = 1;
            // The stage is odd by now, and only the even stages lead into the set-up, so the 1
            // written above must survive.
            b.Think();
            EXPECT_EQ(b.C().chances[0], 1) << c.flag;
            EXPECT_EQ(w[0], c.after) << c.flag;
        }
    }
}

TEST(EkindsGuard, NoTargetKeepsTheStageAndFriendlyFightersTakeStageTenAndTurnPhaseOneIntoSix) {
    KindBench lone(76);
    lone.s.target = nullptr;
    lone.Think();
    EXPECT_EQ(lone.C().kindScratch[0], 8);

    // The role is part of the spawn record and is read during OnSetup, so this fighter is built by
    // hand with its role in place. It starts at 10 where the lone enemy above, also without a
    // flag, starts at 8.
    Enemy friendly(kinds_test::KindRecord(76, kRoleNpc));
    friendly.OnSetup();
    EnemyControl& c = *friendly.GetControl();
    EXPECT_EQ(c.kindScratch[0], 10);
    kinds_test::KindTarget target{kinds_test::KindRecord(0)};
    EnemySituation s;
    s.target = &target;
    // Must be set before the think call: the same frame that moves stage 10 to 11 also rewrites
    // this phase.
    c.groupPhase = 1;
    FighterInputRecord in;
    c.think(c, s, in);
    EXPECT_EQ(c.kindScratch[0], 11);
    EXPECT_EQ(c.groupPhase, 6);
    EXPECT_EQ(ekinds::ChoiceListIndex(c), 284);
    EXPECT_NE(in.held & kEnemyButtonRun, 0);
}

TEST(EkindsGuard, InstallerSetsStyleGrabHandlersAndAbility) {
    KindBench b(76);
    EXPECT_EQ(b.enemy.GetMovesetForHeld(0), 279);
    EXPECT_EQ(b.enemy.GetGrabHoldTime(), 60);
    EXPECT_EQ(b.C().postureHooks[1], &ekinds::HandleKind76Class1);
    EXPECT_EQ(b.C().postureHooks[4], &ekinds::HandleKind76Class4);
    EXPECT_EQ(b.C().behaviourFlags & 0x11000u, 0x11000u);
    // The two shifts give 0x40000000 and 0x20000000; both bits must be clear.
    EXPECT_EQ(b.C().thinkOffMask & ((0x80000000u >> 1) | (0x80000000u >> 2)), 0u);
    EXPECT_EQ(b.enemy.skill63Flag, 1);
}

TEST(EkindsGuard, Class1HandlerAnswersWithTheSwayOnlyOnARollOrWithTheFlag) {
    struct Case {
        bool flag;
        uint8_t defense;
        uint32_t pushed;
    } const cases[] = {{false, 0, 244}, {false, 100, 87}, {true, 0, 87}};
    for (const Case& c : cases) {
        KindBench b(76);
        if (c.flag) b.C().behaviourFlags |= 0x800u;
        // Chances of 0 and 100 pin the roll. The third case keeps 0 and still gets 87, so the flag
        // alone is enough. The handler returns 0 each time, which leaves the pushed sequence as
        // the only visible difference; 244 means none was pushed.
        b.s.chanceDefense = c.defense;
        EXPECT_EQ(b.C().postureHooks[1](b.C(), b.s), 0);
        EXPECT_EQ(b.Last(), c.pushed) << c.flag << " " << int(c.defense);
    }
}

TEST(EkindsGuard, MovingChargeInAFightingStageNeedsSubState3) {
    ekinds::ResetKindFighterExtras();
    KindBench b(76);
    // Stage 9 is entered directly, past the set-up of stage 8.
    b.C().kindScratch[0] = 9;
    b.enemy.posture = 1;
    b.s.targetPosture = 3;
    b.At(3.0f);
    // The quiet half comes first because both halves share one bench, and the charge leaves a
    // queued sequence and a running urge timer behind.
    for (int32_t i = 0; i < 40; ++i) b.Think();
    EXPECT_EQ(b.Last(), 244u);  // not in sub-state 3: no charge
    b.enemy.phase = 3;  // the fighter's own sub-byte
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Head(), 83u);
    EXPECT_EQ(b.C().urgeTimer, 120);
}
