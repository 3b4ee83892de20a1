#include <gtest/gtest.h>

#include "src/save_data/game_data.h"
#include "tests/support/loadout_save.h"
#include "src/cse/sprite.h"
#include "src/motion/fighter_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/chase_fixture.h"

namespace {

using chase_test::ChaseWorldTest;

class ChaseModeTest : public ChaseWorldTest {};

TEST_F(ChaseModeTest, EnteringTwiceKeepsTheFirstPathParametersAndMarker) {
    BuildPath(3);
    Player* p = Place<Player>(0, kRolePlayer);
    p->EnterChaseMode(kPathId, true);
    ASSERT_TRUE(p->IsChasing());
    EXPECT_TRUE(p->IsPursuer());
    EXPECT_EQ(p->GetPathEntityId(), kPathId);
    EXPECT_EQ(p->GetPathNodeId(), NodeId(0));  // found at once on entry
    EXPECT_EQ(p->markerIndex, 0);
    EXPECT_EQ(p->GetChaseParams()->GetMaxGauge(), 900);  // protagonist 0's row
    ProtagonistStandIn = 4;                              // another row now...
    p->EnterChaseMode(0x00C0FFFF, false);                // ...but the second entry changes nothing
    EXPECT_EQ(p->GetPathEntityId(), kPathId);
    EXPECT_TRUE(p->IsPursuer());
    EXPECT_EQ(p->markerIndex, 0);
    EXPECT_EQ(p->GetChaseParams()->GetMaxGauge(), 900);
    EXPECT_TRUE(chase->hud.badges[0].inUse);
    EXPECT_FALSE(chase->hud.badges[1].inUse);

    p->requestedState = kStateRun;
    p->LeaveChaseMode();
    EXPECT_FALSE(p->IsChasing());
    EXPECT_EQ(p->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(p->markerIndex, -1);
    EXPECT_FALSE(chase->hud.badges[0].inUse);
    EXPECT_EQ(p->GetChaseTarget(), 255);
    p->requestedState = kStateRun;
    p->LeaveChaseMode();  // not chasing: nothing, not even the return to neutral
    EXPECT_EQ(p->GetRequestedState(), kStateRun);

    // A path id of 0 keeps the previous chase's path; the word is bit 31 alone plus bit 28.
    p->chaseFlags |= 1u << 29;
    p->EnterChaseMode(0, false);
    EXPECT_EQ(p->GetPathEntityId(), kPathId);
    EXPECT_EQ(p->chaseFlags, 1u << 31);
    EXPECT_EQ(p->markerIndex, -1);  // runners take no marker
}

TEST_F(ChaseModeTest, AChaserTypePastTheTableChasesWithZeroParameters) {
    fighter_test::Probe* e = Place<fighter_test::Probe>(1, kRoleEnemy, 0, 0, 200);
    e->chaseParams.bytes[0] = 0xAA;
    e->EnterChaseMode(0, false);
    EXPECT_TRUE(e->IsChasing());
    EXPECT_EQ(e->GetChaserType(), 200);
    EXPECT_EQ(e->GetChaseParams()->GetMaxGauge(), 0);
    EXPECT_EQ(e->GetChaseParams()->GetFlags(), 0u);
}

// Gauge use per frame by what the fighter does; the player may empty the gauge down to the floor of 1, others
// keep 1 back; either way the gauge never goes below 1.
TEST_F(ChaseModeTest, GaugeUseDependsOnTheMoveAndNeverTakesTheGaugeBelowOne) {
    struct Case {
        bool player;
        int32_t state, neutralMode;
        int32_t gauge;
        int32_t want;
    };
    constexpr Case kCases[] = {
        {true, 0, 7, 100, 93},  {true, 0, 5, 100, 95},  {true, 0, 4, 100, 96},  {true, 0, 1, 100, 99},
        {true, 21, 0, 100, 93}, {true, 23, 0, 100, 95}, {true, 0, 2, 100, 100}, {true, 3, 7, 100, 100},
        {true, 0, 7, 5, 1},     {false, 0, 7, 5, 1},    {true, 0, 7, 1, 1},     {false, 0, 7, 2, 1},
        {false, 0, 7, 9, 2},
    };
    for (const Case& c : kCases) {
        Fighter* f = c.player ? static_cast<Fighter*>(Place<Player>(0, kRolePlayer, 0, 0, 0))
                              : static_cast<Fighter*>(Place<fighter_test::Probe>(1, kRoleEnemy, 0, 0, 0));
        f->EnterChaseMode(0, false);
        f->status->chaseStaminaMax = 900;
        f->status->chaseStamina = uint16_t(c.gauge);
        f->state = c.state;
        f->neutralMode = c.neutralMode;
        f->UseChaseStamina();
        EXPECT_EQ(f->GetChaseStamina(), c.want) << c.player << " state " << c.state << " mode " << c.neutralMode
                                                << " gauge " << c.gauge;
        fm->fighters[f->GetSlot()] = nullptr;
        delete f;
    }
}

TEST_F(ChaseModeTest, Ability76UsesTheGaugeOnSevenOfTenFramesUnlessTheRowIsImmune) {
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    p->EnterChaseMode(0, false);
    p->state = 0;
    p->neutralMode = 1;  // one point a frame
    struct Case {
        int32_t ability;
        uint32_t flags;
        int32_t used;
    };
    constexpr Case kCases[] = {{76, 0, 7}, {78, 0, 9}, {0, 0, 10}, {76, kChaserTypeGaugeImmune, 10}};
    for (const Case& c : kCases) {
        p->SetAbility(76, c.ability == 76);
        p->SetAbility(78, c.ability == 78);
        p->chaseParams.bytes[68] = uint8_t(c.flags);
        p->status->chaseStaminaMax = 900;
        p->status->chaseStamina = 500;
        for (uint32_t frame = 40; frame < 50; ++frame) {
            manager->m_unpausedFrameCounter = frame;
            p->UseChaseStamina();
        }
        EXPECT_EQ(500 - p->GetChaseStamina(), c.used) << c.ability << " " << c.flags;
    }
}

TEST_F(ChaseModeTest, AFighterInSlotFiveRefreshesAKnownNodeOnlyWhenCounterBitOneIsSet) {
    BuildPath(3);
    fighter_test::Probe* e = Place<fighter_test::Probe>(5, kRoleEnemy, 0, 0, 4);
    e->EnterChaseMode(kPathId, false);
    ASSERT_EQ(e->GetPathNodeId(), NodeId(0));
    e->SetPosition(EntityVec4{0, 0, 20, 0});
    for (uint32_t frame : {0u, 1u, 4u, 5u, 8u}) {
        manager->m_unpausedFrameCounter = frame;
        e->UpdatePathNode(false);
        EXPECT_EQ(e->GetPathNodeId(), NodeId(0)) << frame;
    }
    manager->m_unpausedFrameCounter = 6;
    e->UpdatePathNode(false);
    EXPECT_EQ(e->GetPathNodeId(), NodeId(2));
    // Forced, or without a node yet, the refresh happens on any frame; without a path the node is 0.
    e->SetPosition(EntityVec4{0, 0, 9, 0});
    manager->m_unpausedFrameCounter = 0;
    e->UpdatePathNode(true);
    EXPECT_EQ(e->GetPathNodeId(), NodeId(1));
    e->pathEntityId = 0;
    e->UpdatePathNode(false);
    EXPECT_EQ(e->GetPathNodeId(), 0u);
}

bool g_chaseViewBlocked = false;

TEST_F(ChaseModeTest, ABlockedViewKeepsTheLastSeenRecordAndRoutesAreMeasured) {
    BuildPath(4);
    Player* p = Place<Player>(0, kRolePlayer, 0, 1, 0);
    fighter_test::Probe* e = Place<fighter_test::Probe>(1, kRoleEnemy, 0, 25, 4);
    e->SetAngle(0x1234);
    p->EnterChaseMode(kPathId, true);
    e->EnterChaseMode(kPathId, false);
    p->SetChaseTarget(1);
    EXPECT_EQ(p->GetTargetLastSeen()->z, 25.0f);
    EXPECT_EQ(p->targetHeading, 0x1234);
    EXPECT_EQ(p->targetNodeId, NodeId(2));
    p->UpdateChaseRoute();
    EXPECT_FLOAT_EQ(p->GetPathDistance(), 24.0f);  // from z 1 to z 25 along the path
    EXPECT_EQ(p->GetRouteNodeId(), edges[0]->GetId());

    SetFighterLineQuery([](const float* from, const float* to, uint32_t mask) {
        // The sight line runs 1.15 above both fighters against mask 4.
        EXPECT_FLOAT_EQ(from[1], 1.15f);
        EXPECT_FLOAT_EQ(to[1], 1.15f);
        EXPECT_EQ(mask, 4u);
        return g_chaseViewBlocked;
    });
    e->SetPosition(EntityVec4{0, 0, 35, 0});
    e->SetAngle(0x4000);
    e->UpdatePathNode(true);
    g_chaseViewBlocked = true;
    int32_t blocked = 0;
    EXPECT_EQ(p->UpdateChaseTargetInfo(false, &blocked), nullptr);
    EXPECT_NE(blocked, 0);
    EXPECT_EQ(p->GetTargetLastSeen()->z, 25.0f);
    EXPECT_EQ(p->targetHeading, 0x1234);
    EXPECT_EQ(p->targetNodeId, NodeId(2));
    g_chaseViewBlocked = false;
    EXPECT_EQ(p->UpdateChaseTargetInfo(false), e);
    EXPECT_EQ(p->GetTargetLastSeen()->z, 35.0f);
    EXPECT_EQ(p->targetNodeId, NodeId(3));
    // A target that left the manager leaves the record as it was; no target clears it.
    fm->fighters[1] = nullptr;
    EXPECT_EQ(p->UpdateChaseTargetInfo(false), nullptr);
    EXPECT_EQ(p->targetNodeId, NodeId(3));
    fm->fighters[1] = e;
    p->SetChaseTarget(255);
    EXPECT_EQ(p->targetNodeId, 0u);
    EXPECT_EQ(p->GetTargetLastSeen()->z, 0.0f);
}

TEST_F(ChaseModeTest, PredictionFollowsTheMeanMoveVector) {
    Player* p = Place<Player>(0, kRolePlayer, 2, 4);
    p->chaseVelocity = Vec4f{6, 0, -12, 0};
    float out[4];
    p->PredictPosition(out, 30);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[2], -2.0f);
    p->moveHistory[3] = Vec4f{4, 0, 4, 0};
    p->UpdateChaseVelocity();  // no motion: the newest entry is zero and the history moves down
    EXPECT_FLOAT_EQ(p->GetChaseVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(p->moveHistory[2].x, 4.0f);
}

TEST_F(ChaseModeTest, MarkerLevelsFollowTheRunAndAFullHudLeavesTheOwnGauge) {
    Player* p = Place<Player>(0, kRolePlayer);
    p->EnterChaseMode(0, true);
    ASSERT_EQ(p->markerIndex, 0);
    struct Case {
        int32_t state, mode;
        float level;
        bool still;
        bool posted;
    };
    constexpr Case kCases[] = {{0, 1, 0.0f, true, true},  {20, 0, 0.0f, true, true}, {0, 7, 0.5f, false, true},
                               {0, 5, 0.3f, false, true}, {0, 4, 0.1f, false, true}, {0, 2, 0.0f, false, false},
                               {3, 7, 0.0f, false, false}};
    for (const Case& c : kCases) {
        p->state = c.state;
        p->neutralMode = c.mode;
        chase->hud.badges[0].value = -1.0f;
        const int32_t posts = chase->hud.valuePosts;
        p->UpdateChaseMarker();
        EXPECT_EQ(chase->hud.valuePosts - posts, c.posted ? 1 : 0) << c.state << " " << c.mode;
        if (c.posted) {
            EXPECT_FLOAT_EQ(chase->hud.badges[0].value, c.level) << c.state << " " << c.mode;
            EXPECT_EQ(chase->hud.badges[0].side, c.still ? 1 : 0) << c.state << " " << c.mode;
        }
    }
    EXPECT_TRUE(p->IsChaseMarkerShown());  // shown once without a controller
    EXPECT_TRUE(chase->hud.badges[0].shown);

    // All thirty markers taken: the next pursuer has none and reports through the HUD's own gauge.
    for (uint32_t i = 1; i < kChaseMarkers; ++i) chase->hud.badges[i].inUse = 1;
    fighter_test::Probe* e = Place<fighter_test::Probe>(1, kRoleEnemy, 0, 0, 4);
    e->EnterChaseMode(0, true);
    EXPECT_EQ(e->markerIndex, -1);
    e->state = 0;
    e->neutralMode = 7;
    e->UpdateChaseMarker();
    EXPECT_FLOAT_EQ(chase->hud.playerValue, 0.5f);
    // No HUD update while it is not active.
    chase->hudActive = false;
    const int32_t posts = chase->hud.valuePosts;
    e->UpdateChaseMarker();
    EXPECT_EQ(chase->hud.valuePosts, posts);
}

// The chase inputs of a pad-driven player: tackle or shove, the side dodge window and the protection bits.
TEST_F(ChaseModeTest, AttackTacklesAsPursuerShovesAsRunnerAndTheSideDodgeNeedsARightAngle) {
    Player* p = Place<Player>(0, kRolePlayer);
    struct Case {
        bool pursuer;
        uint32_t protect;
        int32_t want;
    };
    constexpr Case kCases[] = {{true, 0, 2}, {false, 0, 3}, {true, 1u << 16, -1}, {false, 1u << 15, -1}, {true, 1u << 15, 2}};
    for (const Case& c : kCases) {
        p->LeaveChaseMode();
        p->EnterChaseMode(0, c.pursuer);
        p->protectFlags = c.protect;
        p->state = 0;
        p->requestedState = 0;
        p->specialKind = 0;
        p->inputRecord = FighterInputRecord{};
        p->inputRecord.pressed = 1;
        p->UpdateChaseInput();
        EXPECT_EQ(p->GetRequestedState() == kStateSpecial ? int32_t(p->specialKind) : -1, c.want)
            << c.pursuer << " " << c.protect;
    }
    struct Dodge {
        uint16_t angle;
        float stick;
        int32_t mode;
        bool want;
    };
    constexpr Dodge kDodges[] = {{0x4000, 1.0f, 7, true},  {0xC000, 1.0f, 7, true},  {0x2000, 1.0f, 7, true},
                                 {0x6000, 1.0f, 7, true},  {0x1FFF, 1.0f, 7, false}, {0x6001, 1.0f, 7, false},
                                 {0x8000, 1.0f, 7, false}, {0x4000, 0.25f, 7, false}, {0x4000, 1.0f, 5, false}};
    p->protectFlags = 0;
    for (const Dodge& d : kDodges) {
        p->state = 0;
        p->requestedState = 0;
        p->specialKind = 0;
        p->neutralMode = d.mode;
        p->specialWorkWord = 9;
        p->inputRecord = FighterInputRecord{};
        p->inputRecord.pressed = 1u << 5;
        p->inputRecord.stickMagnitude = d.stick;
        p->inputRecord.stickAngle = d.angle;
        p->inputRecord.stickHeading = 0x0123;
        p->UpdateChaseInput();
        const bool dodged = p->GetRequestedState() == kStateSpecial && p->specialKind == 7;
        EXPECT_EQ(dodged, d.want) << std::hex << d.angle << " " << d.stick << " " << d.mode;
        if (dodged) {
            EXPECT_EQ(p->specialEntity, uint32_t(d.angle) << 16 | 0x0123u);
            EXPECT_EQ(p->specialWorkWord, 0);
        }
    }
}

TEST_F(ChaseModeTest, TheStyleButtonsTakeAHeldObjectIntoTheWeaponStyleThroughTheStyleChange) {
    fighter_test::Probe* e = Place<fighter_test::Probe>(1, kRoleEnemy, 0, 0, 0);
    e->newStyle = 0x1000;
    e->inputRecord.pressed = (1u << 9) | (1u << 8);
    e->CheckWeaponStyleSwitch();
    EXPECT_NE(e->GetRequestedState(), kStateStyleChange) << "nothing held";
    WeaponParamRecord bat{3, 0};
    e->m_arms.m_held[0] = &bat;
    e->CheckWeaponStyleSwitch();
    EXPECT_EQ(e->GetRequestedState(), kStateStyleChange);
    EXPECT_EQ(e->oldStyle, 0x1000u);
    EXPECT_EQ(e->newStyle, 0x2000u);
    e->m_arms.m_held[0] = nullptr;
}

TEST_F(ChaseModeTest, ThePlayersTargetIsItsLockOnOrTheFirstRunnerWithParameterAZero) {
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    ChaserControlFactoryStandIn = chase_test::MakeRecordingControl;
    Chaser* a = Place<Chaser>(2, kRoleChaser, 0, 5, 4);
    Chaser* b = Place<Chaser>(3, kRoleChaser, 0, 9, 4);
    p->EnterChaseMode(0, true);
    a->EnterChaseMode(0, false);
    b->EnterChaseMode(0, false);
    static_cast<chase_test::RecordingControl*>(b->control)->paramA = 0;
    p->state = 0;
    p->lockOnSlot = 255;
    p->UpdateChaseInput();
    EXPECT_EQ(p->GetTargetSlot(), 3);
    p->lockOnSlot = 2;
    p->UpdateChaseInput();
    EXPECT_EQ(p->GetTargetSlot(), 2);
    // Others take their chase target in states 0 and 3 only.
    a->SetChaseTarget(0);
    a->state = 3;
    a->Fighter::UpdateChaseInput();
    EXPECT_EQ(a->GetTargetSlot(), 0);
    a->targetSlot = 7;
    a->state = 4;
    a->Fighter::UpdateChaseInput();
    EXPECT_EQ(a->GetTargetSlot(), 7);
}

TEST_F(ChaseModeTest, TheIntroChipStartsOnceAndWaitsWhileTheManagerHoldsIt) {
    BuildPath(2);
    Player* p = Place<Player>(0, kRolePlayer);
    p->EnterChaseMode(kPathId, true);
    p->SetChaseIntro(1);
    p->state = 0;
    // Mode 29 with scenario flag 5 holds the chip back, but the run still counts as started.
    fm->battleEventIndex = 29;
    CScenarioState::SetNamedFlag(5, 1);
    p->UpdateChaseInput();
    EXPECT_EQ(GetRootAIChip(p), nullptr);
    EXPECT_EQ(p->autoRunActive, 1u);
    CScenarioState::SetNamedFlag(5, 0);
    p->UpdateChaseInput();
    EXPECT_EQ(GetRootAIChip(p), nullptr);  // not again until the intro bit was cleared once
    // The intro ends: back to neutral (entry mode 3) and the run is over.
    p->SetChaseIntro(0);
    p->requestedState = 7;
    p->UpdateChaseInput();
    EXPECT_EQ(p->autoRunActive, 0u);
    EXPECT_EQ(p->GetRequestedState(), kStateNeutral);
    // The next intro starts the chip with the fighter and the path.
    p->SetChaseIntro(1);
    p->requestedState = 0;
    p->UpdateChaseInput();
    auto* chip = dynamic_cast<AIChip_Chaser*>(GetRootAIChip(p));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->m_kind, 157);
    EXPECT_EQ(chip->m_runner, p);
    EXPECT_EQ(chip->m_pathEntityId, kPathId);
    EXPECT_EQ(p->autoRunActive, 1u);
    // Leaving the chase drops the chip.
    p->LeaveChaseMode();
    EXPECT_EQ(GetRootAIChip(p), nullptr);
    EXPECT_EQ(p->autoRunActive, 0u);
    fm->battleEventIndex = 0;
}

TEST_F(ChaseModeTest, StartChaseForAllGivesPathsSidesAndTargets) {
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    fighter_test::Probe* runner = Place<fighter_test::Probe>(3, kRoleEnemy, 0, 5, 4);
    fighter_test::Probe* other = Place<fighter_test::Probe>(5, kRoleEnemy, 0, 7, 4);
    chase->runnerPaths[3] = 0x00C0AAAA;
    chase->runnerPaths[5] = 0x00C0BBBB;
    EXPECT_EQ(fm->StartChaseForAll(), 1);
    for (Fighter* f : {static_cast<Fighter*>(p), static_cast<Fighter*>(runner), static_cast<Fighter*>(other)}) {
        EXPECT_TRUE(f->IsChasing());
        EXPECT_EQ(f->GetPathEntityId(), 0x00C0AAAAu);
    }
    EXPECT_FALSE(p->IsPursuer());  // no pursuit mission: the player flees
    EXPECT_TRUE(runner->IsPursuer());
    EXPECT_EQ(p->GetChaseTarget(), 3);
    EXPECT_EQ(runner->GetChaseTarget(), 0);
    EXPECT_EQ(other->GetChaseTarget(), 0);
    fm->EndChaseForAll();
    EXPECT_FALSE(runner->IsChasing());

    PursuitMissionStandIn = 1;
    fm->StartChaseForAll();
    EXPECT_TRUE(p->IsPursuer());
    EXPECT_FALSE(other->IsPursuer());
    fm->EndChaseForAll();

    // Without a runner only the player chases: the scenario flag picks the fixed path, else the old one stays.
    fm->activeOpponentMask = 0;
    CScenarioState::SetNamedFlag(1045, 1);
    fm->StartChaseForAll();
    EXPECT_EQ(p->GetPathEntityId(), 0x7FF4002u);
    EXPECT_FALSE(p->IsPursuer());
    EXPECT_EQ(p->GetChaseTarget(), 255);
    EXPECT_FALSE(runner->IsChasing());
    CScenarioState::SetNamedFlag(1045, 0);
}

// The chase's start fills the player's gauge to the maximum of his chaser-type row, whatever the record held
// before; only a carried-over gauge on the first lap keeps what he has left.
TEST_F(ChaseModeTest, TheStartFillsThePlayersGaugeToHisRowsMaximumUnlessItIsCarriedOver) {
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    Place<fighter_test::Probe>(3, kRoleEnemy, 0, 5, 4);
    struct Case {
        uint32_t chaseFlags;
        int32_t laps;
        uint16_t gauge;
        int32_t max, current;
    };
    constexpr Case kCases[] = {
        {0, 0, 3, 900, 900},
        {kChaseFlagCarryGauge, 0, 3, 40, 3},  // carried over on the first lap: kept as it is
    };
    for (const Case& c : kCases) {
        chase->flags = c.chaseFlags;
        chase->laps = c.laps;
        p->status->chaseStaminaMax = 40;
        p->status->chaseStamina = c.gauge;
        fm->StartChaseForAll();
        ASSERT_TRUE(p->IsChasing());
        EXPECT_EQ(p->GetMaxChaseStamina(), c.max) << c.chaseFlags << " " << c.laps << " " << c.gauge;
        EXPECT_EQ(p->GetChaseStamina(), c.current) << c.chaseFlags << " " << c.laps << " " << c.gauge;
        fm->EndChaseForAll();
    }
}

TEST_F(ChaseModeTest, TheManagerUsesGaugesOnlyWhileTheChaseRunsOutsideTheIntro) {
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    p->EnterChaseMode(0, false);
    p->status->chaseStaminaMax = 900;
    p->status->chaseStamina = 500;
    p->state = 0;
    p->neutralMode = 7;
    p->stateFlags &= ~kStateFlagNew;
    struct Case {
        uint8_t stateByte;
        bool intro;
        int32_t used;
    };
    constexpr Case kCases[] = {{0, false, 0}, {kChaseStateRunning, false, 7}, {kChaseStateRunning, true, 0},
                               {kChaseStateRunning | kChaseStateEnding, false, 0}};
    for (const Case& c : kCases) {
        chase->stateByte = c.stateByte;
        p->SetChaseIntro(c.intro);
        p->status->chaseStamina = 500;
        fm->UpdateChaseMode();
        EXPECT_EQ(500 - p->GetChaseStamina(), c.used) << int(c.stateByte) << " " << c.intro;
    }
}

TEST_F(ChaseModeTest, APickUpThrowNeedsAThrowableObjectOrAChaserAndTheGrabCommand) {
    ChaserControlFactoryStandIn = chase_test::MakeRecordingControl;
    constexpr uint16_t kGrab = 1u << 2;
    struct Case {
        bool chaser, holds, notThrowable, grab;
        bool prompt;  // the player's prompt
        bool throws;
    };
    const Case cases[] = {
        {false, true, false, false, true, false},
        {false, true, false, true, true, true},
        {false, true, true, true, false, false},   // marked not throwable: only chasers throw it
        {true, true, true, true, false, true},
        {false, false, false, true, false, false},  // nothing held
    };
    // The player takes objects up in the weapon style, which its game data keeps.
    zelk_test::LoadoutSave save;
    save.SetStyle(0x2000);
    for (const Case& k : cases) {
        Fighter* f = k.chaser ? static_cast<Fighter*>(Place<Chaser>(2, kRoleChaser, 0, 0, 5))
                              : static_cast<Fighter*>(Place<Player>(0, kRolePlayer, 0, 0, 0));
        f->EnterChaseMode(0, false);
        reactive_object object;
        object.state = k.notThrowable ? 1u << 15 : 0u;
        WeaponParamRecord param{3, 0};
        if (k.holds) {
            ASSERT_TRUE(f->m_arms.Take(&object, &param, 7, 0, 0, 0));
        }
        ClearSubmittedSpriteCommands();
        f->state = 0;
        f->inputRecord = FighterInputRecord{};
        f->inputRecord.pressed = k.grab ? kGrab : 0;
        f->Fighter::PushInputHistory();  // the press itself, not a chase controller's input
        f->requestedState = 0;
        f->specialKind = 0;
        f->UpdateChaseInput();
        bool prompted = false;
        for (const SpriteCommandRecord& c : GetSubmittedSpriteCommands()) prompted = prompted || c.words[0] == 28;
        EXPECT_EQ(prompted, k.prompt) << k.chaser << k.holds << k.notThrowable << k.grab;
        EXPECT_EQ(f->throwPromptSubmitted != 0, k.prompt);
        const bool threw = f->GetRequestedState() == kStateSpecial && f->specialKind == 5;
        EXPECT_EQ(threw, k.throws) << k.chaser << k.holds << k.notThrowable << k.grab;
        f->m_arms.Drop(4, 0);
        delete f;
    }
    ClearSubmittedSpriteCommands();
}

TEST_F(ChaseModeTest, AnObjectOnlyChasersThrowIsNotTakenIntoTheWeaponStyle) {
    fighter_test::Probe* e = Place<fighter_test::Probe>(1, kRoleEnemy, 0, 0, 0);
    reactive_object object;
    object.state = 1u << 15;
    WeaponParamRecord bat{3, 0};
    ASSERT_TRUE(e->m_arms.Take(&object, &bat, 7, 0, 0, 0));
    e->inputRecord.pressed = (1u << 9) | (1u << 8);
    e->CheckWeaponStyleSwitch();
    EXPECT_NE(e->GetRequestedState(), kStateStyleChange);
    object.state = 0;
    e->CheckWeaponStyleSwitch();
    EXPECT_EQ(e->GetRequestedState(), kStateStyleChange);
    e->m_arms.Drop(4, 0);
}

// A reactive object learns that a fighter is using it from the fighter's action object: the id it picks up
// while the pick-up (special action 6) runs, no object in any other special action or state.
TEST_F(ChaseModeTest, OnlyAPickUpUnderWayNamesTheObjectActedOn) {
    fighter_test::Probe* e = Place<fighter_test::Probe>(1, kRoleEnemy, 0, 0, 0);
    EXPECT_EQ(e->GetActionObjectId(), -1) << "neutral";
    struct Case {
        int32_t special;
        int32_t want;
    };
    constexpr Case kCases[] = {{6, 0x3100002A}, {5, -1}, {9, -1}, {0, -1}};
    for (const Case& c : kCases) {
        e->RequestSpecialAction(c.special, 0x3100002A, 0);
        e->UpdateStateChange();
        ASSERT_EQ(e->state, kStateSpecial) << c.special;
        EXPECT_EQ(e->GetActionObjectId(), c.want) << "special " << c.special;
    }
    e->RequestSpecialAction(6, 0x3100002A, 0);
    e->UpdateStateChange();
    e->ReturnToNeutral(0);
    e->UpdateStateChange();
    EXPECT_EQ(e->GetActionObjectId(), -1) << "the pick-up is over";
}

}  // namespace

namespace {

// The motion in play decides whether a chase move may cut in: its own gate (closed while a busy motion runs
// short of its interruptible point), or motion part 4 on (the move is over).
class GatedMotion : public FighterMotion {
public:
    using FighterMotion::FighterMotion;
    int32_t CheckMotionGate() override { return gate; }
    int32_t gate = 1;
};

TEST_F(ChaseModeTest, AChaseMoveWaitsForTheMotionsGateOrItsPartFour) {
    Player* p = Place<Player>(0, kRolePlayer);
    p->EnterChaseMode(0, true);
    GatedMotion motion(p, 0);
    Motion::HumanMotion* saved = p->m_motion;
    p->m_motion = &motion;
    struct Case {
        int32_t gate;
        bool partFour;
        bool tackles;
    };
    constexpr Case kCases[] = {{1, false, true}, {0, false, false}, {0, true, true}, {1, true, true}};
    for (const Case& c : kCases) {
        motion.gate = c.gate;
        p->fightMotion.parts = c.partFour ? uint64_t(1) << 4 : 0;
        p->state = 0;
        p->requestedState = 0;
        p->specialKind = 0;
        p->inputRecord = FighterInputRecord{};
        p->inputRecord.pressed = 1;  // attack: a pursuer's tackle
        p->UpdateChaseInput();
        const bool tackled = p->GetRequestedState() == kStateSpecial && p->specialKind == 2;
        EXPECT_EQ(tackled, c.tackles) << c.gate << " " << c.partFour;
    }
    p->m_motion = saved;
}

}  // namespace
