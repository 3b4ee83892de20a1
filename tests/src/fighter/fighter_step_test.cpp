#include <gtest/gtest.h>

#include "src/cloth_human.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/mission/mission_flags.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"

namespace {

using fighter_test::Frame;
using fighter_test::Probe;
using fighter_test::Record;
using Log = std::vector<std::string>;

TEST(FighterStep, ANewFighterEntersNeutralInItsFirstFrameAndThinksFromTheNext) {
    Log log;
    Probe f(Record());
    f.log = &log;
    f.OnSetup();
    EXPECT_EQ(f.GetState(), kFighterStateNone);
    Frame(f);
    EXPECT_EQ(log, (Log{"enter 0", "update 0", "late 0"}));
    EXPECT_EQ(f.GetState(), 0);
    EXPECT_FALSE(f.IsNewThisFrame());
    log.clear();
    Frame(f);
    EXPECT_EQ(log, (Log{"think 0", "update 0", "late 0"}));
}

TEST(FighterStep, AQueuedStateIsTakenAfterTheRequestedOne) {
    Log log;
    Probe f(Record());
    f.log = &log;
    f.OnSetup();
    Frame(f);
    log.clear();
    // Requesting the current state with a queued state makes the queued state current.
    f.RequestState(0);
    f.QueueState(5);
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), 5);
    EXPECT_EQ(f.queuedState, kFighterStateNone);
    EXPECT_EQ(f.previousState, 0);
    EXPECT_EQ(log, (Log{"enter 5", "update 5"}));
    // A different request first, then the queued one, in the same loop.
    log.clear();
    f.RequestState(3);
    f.QueueState(5);
    f.UpdateStateChange();
    EXPECT_EQ(log, (Log{"enter 3", "enter 5", "update 5"}));
}

// A state whose update asks to re-enter every time never settles.
class Restless final : public Fighter {
public:
    using Fighter::Fighter;
    int32_t updates = 0, enters = 0;
    void NeutralEnter() override { ++enters; }
    void UpdateMotionState() override {
        ++updates;
        RequestReenter();
    }
};

TEST(FighterStep, AStateLoopThatNeverSettlesEndsAndDropsTheRequest) {
    Restless f(Record());
    f.OnSetup();
    f.inputRecord.pressed = 0x10;
    f.PushInputHistory();
    f.UpdateStateChange();
    EXPECT_LE(f.enters + f.updates, 11);
    EXPECT_EQ(f.GetState(), 0);
    EXPECT_EQ(f.GetRequestedState(), 0);
    EXPECT_EQ(f.stateFlags & kStateFlagReenter, 0u);
    EXPECT_EQ(f.inputRecord.pressed, 0);
    EXPECT_EQ(f.historyWrite, 0);
}

TEST(FighterStep, ARequestForNoSuchStateIsIgnored) {
    Fighter f(Record());
    f.OnSetup();
    Frame(f);
    f.RequestState(40);
    f.QueueState(-3);
    f.UpdateStateChange();
    f.UpdateState();
    EXPECT_EQ(f.GetState(), 0);
    EXPECT_EQ(f.queuedState, kFighterStateNone);
}

TEST(FighterStep, PostureFollowsTheStateTable) {
    struct Case {
        int32_t state, phase, posture;
    };
    const Case cases[] = {{0, 0, 0},  {1, 0, 0},  {2, 0, 3},  {3, 0, 6},   {4, 1, 7},  {4, 8, 13}, {4, 3, 8},
                          {5, 0, 2},  {6, 0, 8},  {6, 2, 9},  {7, 4, 3},   {7, 0, 1},  {8, 0, 13}, {15, 0, 14},
                          {16, 0, 15}, {19, 0, 12}, {23, 0, 13}, {25, 0, 13}, {26, 0, 13}};
    Fighter f(Record());
    for (const Case& c : cases) {
        f.state = c.state;
        f.phase = uint8_t(c.phase);
        f.BeginFrame();
        EXPECT_EQ(f.GetPosture(), c.posture) << c.state << "/" << c.phase;
    }
}

TEST(FighterStep, AKillRequestKnocksTheFighterOutAtFullHealth) {
    Fighter f(Record(kRoleEnemy, 300));
    f.OnSetup();
    Frame(f);
    f.RequestKill();
    Frame(f);
    EXPECT_TRUE(f.IsDead());
    EXPECT_EQ(f.GetHealth(), 0);
    EXPECT_EQ(f.stateFlags & kStateFlagKillRequest, 0u);
    EXPECT_EQ(f.damageTotal, 300);
}

TEST(FighterStep, TheStateLockIsNotTheRecordsCollisionFlag) {
    FighterSpawnRecord r = Record();
    r.flags = kSpawnCollisionOff;  // collision off at creation: still returns to neutral
    Fighter f(r);
    f.OnSetup();
    Frame(f);
    f.RequestState(3);
    f.UpdateStateChange();
    f.ReturnToNeutral(0);
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), 0);
    f.SetStateLock();
    f.RequestState(3);
    f.UpdateStateChange();
    f.ReturnToNeutral(0);
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), 3);
    f.ClearStateLock();
    f.ReturnToNeutral(3);
    EXPECT_EQ(f.neutralEntryMode, 1);  // mode 3 becomes 1 outside a chase
}

TEST(FighterStep, RegenerationComesEveryStatedNumberOfFrames) {
    struct Case {
        int32_t ability, second;  // ability 22 is owned through 20 and 21
        int32_t frames;
        int32_t points;
    };
    // Ability 59 gives a point every 2 frames; ability 22 (idle) every 60; ability 58 every 10.
    const Case cases[] = {{59, 59, 20, 10}, {20, 21, 120, 2}, {58, 58, 100, 10}};
    for (const Case& c : cases) {
        Fighter f(Record(kRoleEnemy, 1000));
        f.OnSetup();
        Frame(f);
        f.status->hp = 500;
        f.SetAbility(c.ability, 1);
        f.SetAbility(c.second, 1);
        for (int32_t i = 0; i < c.frames; ++i) Frame(f);
        EXPECT_EQ(f.GetHealth(), 500 + c.points) << c.ability;
    }
}

TEST(FighterStep, TheClearAllBattleFlagKeepsTheRecordsBit27) {
    FighterSpawnRecord r = Record();
    r.flags = kSpawnBattleFlag27;
    Fighter f(r);
    f.OnSetup();
    EXPECT_TRUE(f.IsBattleFlag27());
    f.battleFlags |= (1u << 26) | (1u << 20) | (1u << 28);
    f.RegenerateHealth();
    EXPECT_EQ(f.battleFlags, 1u << 27);
}

TEST(FighterStep, InputHistoryWrapsAndPushesTheReadIndex) {
    Fighter f(Record());
    for (uint32_t i = 0; i < kInputHistoryEntries; ++i) {
        f.inputRecord.pressed = uint16_t(i + 1);
        f.PushInputHistory();
    }
    EXPECT_EQ(f.historyWrite, 0);
    EXPECT_EQ(f.historyRead, 1);  // the write index caught up with it
    EXPECT_EQ(f.inputHistory[59].pressed, 60);
    f.SetInputMode(1);  // entering mode 0 clears; staying in it does nothing
    f.SetInputMode(0);
    EXPECT_EQ(f.inputHistory[59].pressed, 0);
}

using FighterStepWorld = fighter_test::FighterWorld;

// The motion plays at the fighter's time scale; a heat action that slows the world speeds its fighters up
// four-fold while it plays at a speed of its own, and stops them when either speed is 0.
TEST_F(FighterStepWorld, AHeatActionSetsTheMotionSpeedFromTheTimeScale) {
    struct Case {
        bool heat;
        float playSpeed, timeScale, speed;
    };
    const Case cases[] = {
        {false, 0.5f, 0.5f, 0.5f}, {true, 0.5f, 1.0f, 1.0f}, {true, 0.5f, 0.5f, 2.0f},
        {true, 0.0f, 0.5f, 0.0f},  {true, 0.5f, 0.0f, 0.0f}, {false, 0.5f, 0.0f, 0.0f},
    };
    auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    hact->m_playData = new CHActPlayData(0, hact->GetActorSlots(), hact);
    Fighter* f = PlaceFighter(0, kRoleEnemy);
    for (const Case& c : cases) {
        hact->m_state = c.heat ? eHActPlay : eHActIdle;
        hact->m_playData->speed = c.playSpeed;
        actions.m_globalTimeScale = c.timeScale;
        f->BeginFrame();
        EXPECT_FLOAT_EQ(f->fightMotion.speed, c.speed) << c.heat << " " << c.playSpeed << " " << c.timeScale;
    }
    hact->m_state = eHActIdle;
}

// A turn asked for in one frame is taken at the next frame start: a bump whose variant is the direction.
TEST_F(FighterStepWorld, ADeferredTurnBecomesABumpOfItsDirection) {
    MissionAttributeStandIn = 0;  // outside mission battles a fighter turns on request
    struct Case {
        int32_t angle, motion;
    };
    const Case cases[] = {{-9000, 3158}, {9000, 3159}};
    for (const Case& c : cases) {
        Fighter* f = PlaceFighter(0, kRoleEnemy);
        fighter_test::Frame(*f);
        f->RequestTurn(c.angle);
        fighter_test::Frame(*f);
        EXPECT_EQ(f->GetState(), kStateSpecial) << c.angle;
        EXPECT_EQ(f->bodyMotion.code, c.motion) << c.angle;
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
}

// The motion that dealt damage is remembered while it plays and forgotten once another motion plays.
TEST_F(FighterStepWorld, TheMotionThatDealtDamageIsForgottenWhenTheMotionMovesOn) {
    Fighter* f = PlaceFighter(0, kRoleEnemy);
    f->fightMotion.Play(81);
    f->OnDealtDamage(10, 30, 1, 1.0f);
    f->UpdateStateChange();
    EXPECT_EQ(f->dealtMotion, 81u);
    f->fightMotion.Play(82);
    f->UpdateStateChange();
    EXPECT_EQ(f->dealtMotion, 0u);
}

// A redraw request settles the cloth of the fighter's draw on the new pose.
TEST_F(FighterStepWorld, ARedrawRequestResetsTheCloth) {
    Fighter* f = PlaceFighter(0, kRoleEnemy);
    CHumanDraw* draw = f->GetDraw();
    draw->m_cloth = new CClothHuman();
    draw->m_cloth->m_reset = 0;
    f->UpdateState();
    EXPECT_EQ(draw->m_cloth->m_reset, 0);
    f->stateFlags |= kStateFlagRedraw;
    f->UpdateState();
    EXPECT_EQ(draw->m_cloth->m_reset, 1);
    EXPECT_EQ(f->stateFlags & kStateFlagRedraw, 0u);
}

// A leaving enemy's countdown waits while the world is paused.
TEST_F(FighterStepWorld, TheLeaveCountdownWaitsWhileTheWorldIsPaused) {
    struct Leaver : Fighter {
        using Fighter::Fighter;
        int32_t IsEnemy() const override { return 1; }
    };
    Fighter* f = PlaceFighter<Leaver>(1, kRoleEnemy);
    f->stateFlags |= kStateFlagLeaving;
    f->leaveCountdown = 10;
    actions.m_currentOrder = &actions.m_passOrders[ePassOrderPaused];
    f->UpdateState();
    EXPECT_EQ(f->leaveCountdown, 10);
    actions.m_currentOrder = nullptr;
    f->UpdateState();
    EXPECT_EQ(f->leaveCountdown, 9);
}

}  // namespace

namespace {
namespace step_order_test {

using StepOrder = fighter_test::FighterWorld;

// A fighter off the ground falls, but a kill or a knock-out in the same frame asks for its own reaction, which
// takes the place of the fall.
TEST_F(StepOrder, AKillOrAKnockOutInTheAirReplacesTheFall) {
    struct Case {
        const char* name;
        bool kill, knockOut;
        int32_t requested;
    };
    const Case cases[] = {
        {"only airborne", false, false, kStateFall},
        {"kill request", true, false, kStateDown},
        {"knocked out at 0 HP", false, true, kStateDown},
    };
    for (const Case& c : cases) {
        Fighter* f = PlaceFighter(0, kRoleEnemy);
        fighter_test::Frame(*f);
        f->feetHeight = 2.0f;
        if (c.kill) f->RequestKill();
        if (c.knockOut) {
            f->stateFlags |= kStateFlagKnockOutAtZero;
            f->status->hp = 0;
        }
        f->UpdateState();
        EXPECT_EQ(f->requestedState, c.requested) << c.name;
    }
}

}  // namespace step_order_test
}  // namespace

namespace {
namespace regen_more_test {

using fighter_test::Record;

// The idle abilities heal only while the fighter stands idle in neutral (mode 1); ability 58 and 59 heal in any
// state. Ability 58's point comes every tenth frame.
TEST(FighterStep, IdleRegenerationNeedsTheIdleNeutralMode) {
    struct Case {
        int32_t ability, second;  // ability 22 is owned through 20 and 21
        bool idle;
        int32_t frames, points;
    };
    const Case cases[] = {
        {57, 57, true, 100, 10}, {57, 57, false, 100, 0}, {20, 21, false, 120, 0}, {20, 21, true, 120, 2},
        {58, 58, false, 100, 10}, {58, 58, false, 101, 11}, {59, 59, false, 20, 10},
    };
    for (const Case& c : cases) {
        Fighter f(Record(kRoleEnemy, 1000));
        f.OnSetup();
        f.status->hp = 500;
        f.SetAbility(c.ability, 1);
        f.SetAbility(c.second, 1);
        f.state = kStateNeutral;
        f.neutralMode = c.idle ? 1 : 0;
        for (int32_t i = 0; i < c.frames; ++i) f.RegenerateHealth();
        EXPECT_EQ(f.GetHealth(), 500 + c.points) << c.ability << " " << c.idle << " " << c.frames;
    }
}

}  // namespace regen_more_test
}  // namespace
