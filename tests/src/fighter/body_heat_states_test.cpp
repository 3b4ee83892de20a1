// The heat-action states: the performer's and the partner's first frame, the partner's reactions and the way
// both leave by the heat action's result code once it has closed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"
#include "tests/src/fighter/player_fixture.h"
#include "src/fighter/enemy.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/hact_writer.h"

namespace {
namespace body_heat_states_test {

constexpr uint32_t kRunning = 1u << 31;
constexpr uint32_t kFinished = 1u << 26;
constexpr uint32_t kDamageStored = 1u << 29;

class BodyHeatStates : public fighter_test::FighterWorld {
protected:
    void SetUp() override {
        FighterWorld::SetUp();
        hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
        MissionAttributeStandIn = 0;  // outside mission battles neutral is entered with mode 0
    }
    void TearDown() override {
        SetMovesetResolver(nullptr);
        MissionAttributeStandIn = 0xFFFFFFFFu;
        FighterWorld::TearDown();
    }
    Fighter* Place(int32_t slot, uint8_t role) { return PlaceFighter(slot, role); }
    static void SetResult(Fighter* f, int32_t code) { GetHActInterfaceFighter(f)->GetSetup()->stateWord = code; }

    CActionHActManager* hact = nullptr;
};

TEST_F(BodyHeatStates, TheFirstFrameLetsTheGrabGoAndPlaysTheHeatMotionOnce) {
    Fighter* f = Place(0, kRolePlayer);
    Fighter* held = Place(1, kRoleEnemy);
    f->grabPartnerSlot = 1;
    held->grabPartnerSlot = 0;
    f->HeatActionEnter();
    ASSERT_NE(f->battleFlags & kRunning, 0u);
    f->HeatActionUpdate();
    EXPECT_EQ(f->bodyMotion.code, 1220);
    EXPECT_EQ(f->battleFlags & kRunning, 0u);
    EXPECT_EQ(f->grabPartnerSlot, kNoSlot);
    EXPECT_EQ(held->grabPartnerSlot, kNoSlot);
    EXPECT_FLOAT_EQ(f->heatResultId, float(hact->GetPlayingArchiveNo()));
    const int32_t plays = f->bodyMotion.plays;
    f->HeatActionUpdate();  // later frames leave the motion alone
    EXPECT_EQ(f->bodyMotion.plays, plays);

    // A partner that was dead (or lying) when the heat action started lies through it, on the lying pose's
    // own motion (not a moveset code) cut in at once.
    struct Case {
        bool dead;
        int32_t previous;
        int32_t lyingPose;
        int32_t heatMotion;   // the body motion played (0: none)
        int32_t lyingMotion;  // the lying motion played (0: none)
    } const cases[] = {{false, 0, 0, 1220, 0}, {true, 0, 0, 0, 144}, {false, kStateDown, 1, 0, 158}};
    for (const Case& c : cases) {
        Fighter* p = Place(2, kRoleEnemy);
        if (c.dead) p->stateFlags |= kStateFlagDead;
        p->previousState = c.previous;
        p->lyingPose = c.lyingPose;
        const int32_t fightPlays = p->fightMotion.playCount;
        p->HeatPartnerEnter();
        p->HeatPartnerUpdate();
        EXPECT_EQ(p->bodyMotion.code, c.heatMotion) << c.lyingMotion;
        EXPECT_EQ((p->battleFlags & (1u << 21)) != 0, c.lyingMotion != 0);
        if (c.lyingMotion != 0) {
            EXPECT_EQ(p->fightMotion.motionId, c.lyingMotion);
            EXPECT_EQ(p->fightMotion.playCount, fightPlays + 1);
            EXPECT_EQ(p->fightMotion.applyNow, 1);
        }
        delete p;
    }
}

TEST_F(BodyHeatStates, ThePartnerReactsOnceARequestComesAndReturnsToTheHeatMotionAfterIt) {
    Fighter* performer = Place(0, kRolePlayer);
    Fighter* partner = Place(1, kRoleEnemy);
    hact->m_leader = 0;
    hact->m_state = eHActPlay;
    partner->HeatPartnerEnter();
    partner->HeatPartnerUpdate();
    ASSERT_EQ(partner->bodyMotion.code, 1220);
    // The performer's club (held kind 3) asks for no reaction motion, but the reaction still counts as running.
    reactive_object club;
    WeaponParamRecord clubParams;
    clubParams.kind = 3;
    ASSERT_TRUE(performer->m_arms.Take(&club, &clubParams, 7, 1, 0, 1));
    partner->battleFlags |= (1u << 24) | (1u << 23);
    partner->bodyMotion.done = 0;
    partner->HeatPartnerUpdate();
    // The random pair (bit 23) picks 168 or 170 whatever is held.
    EXPECT_TRUE(partner->bodyMotion.code == 1168 || partner->bodyMotion.code == 1170) << partner->bodyMotion.code;
    EXPECT_NE(partner->battleFlags & (1u << 22), 0u);
    EXPECT_EQ(partner->battleFlags & ((1u << 23) | (1u << 24)), 0u);
    const int32_t reaction = partner->bodyMotion.code;
    partner->HeatPartnerUpdate();
    EXPECT_EQ(partner->bodyMotion.code, reaction);  // still playing
    partner->bodyMotion.done = 1;
    partner->HeatPartnerUpdate();
    EXPECT_EQ(partner->bodyMotion.code, 1220);
    EXPECT_EQ(partner->battleFlags & (1u << 22), 0u);
    // Without the pair bit the club gives no reaction motion.
    partner->battleFlags |= 1u << 24;
    partner->bodyMotion.done = 0;
    const int32_t plays = partner->bodyMotion.plays;
    partner->HeatPartnerUpdate();
    EXPECT_EQ(partner->bodyMotion.plays, plays);
    EXPECT_NE(partner->battleFlags & (1u << 22), 0u);
    performer->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    // A lying partner never reacts.
    partner->battleFlags = (1u << 21) | (1u << 24);
    partner->HeatPartnerUpdate();
    EXPECT_NE(partner->battleFlags & (1u << 24), 0u);
}

TEST_F(BodyHeatStates, NothingEndsBeforeTheCloseOrWhileThePlayDataHoldsTheEnd) {
    Fighter* f = Place(0, kRolePlayer);
    f->HeatActionEnter();
    f->HeatActionUpdate();
    SetResult(f, 6);
    f->battleFlags |= 1u << 18;
    const int32_t before = f->GetRequestedState();
    for (int32_t s : {int32_t(eHActLoad), int32_t(eHActSetup), int32_t(eHActPlay)}) {
        hact->m_state = s;
        f->HeatActionLateUpdate();
        EXPECT_EQ(f->GetRequestedState(), before) << s;
        EXPECT_EQ(f->heatCooldown, 0);
        EXPECT_NE(f->battleFlags & (1u << 18), 0u);
    }
    hact->m_state = eHActClose;
    hact->m_playData = new CHActPlayData(0, hact->GetActorSlots(), hact);
    hact->m_playData->flags |= 1u << 28;
    f->HeatActionLateUpdate();
    EXPECT_EQ(f->battleFlags & (1u << 18), 0u);  // bit 18 goes as soon as the heat action closes
    EXPECT_EQ(f->GetRequestedState(), before);
    hact->m_playData->flags &= ~(1u << 28);
    f->HeatActionLateUpdate();
    EXPECT_EQ(f->GetRequestedState(), 20);  // result 6: stunned
    EXPECT_EQ(f->phaseB, 120);
    EXPECT_EQ(f->heatCooldown, 120);
    EXPECT_NE(f->battleFlags & kFinished, 0u);
}

TEST_F(BodyHeatStates, TheResultCodeDecidesWhereTheFighterGoes) {
    struct Case {
        int32_t result;
        int32_t previous;
        int32_t state;
        int32_t phase;  // -1: not checked
        bool chasing = false;
        int32_t entry = -1;  // the neutral entry mode, -1: by the result
    } const cases[] = {
        {0, 0, kStateNeutral, -1},   {1, 0, kStateDown, 9},       {3, 0, kStateScripted, -1},
        {4, kStateDown, kStateDown, 9}, {4, 0, kStateNeutral, -1}, {5, kStateDown, kStateDown, 9},
        {5, 0, kStateNeutral, -1},   {6, 0, 20, -1},              {7, 0, kStateNeutral, -1},
        {8, 0, kStateNeutral, -1},   {9, 0, kStateDown, 10},      {10, 0, kStateGetUp, -1},
        {42, 0, kStateNeutral, -1},
        // While chasing result 5 returns to neutral with entry mode 3, even from a down.
        {5, kStateDown, kStateNeutral, -1, true, 3},
    };
    hact->m_state = eHActFinish;
    for (const Case& c : cases) {
        Fighter* f = Place(0, kRolePlayer);
        f->lastGrabPartner = 3;
        f->HeatActionEnter();
        f->HeatActionUpdate();
        f->previousState = c.previous;
        if (c.chasing) f->chaseFlags |= 1u << 31;
        f->battleFlags |= kDamageStored;
        SetResult(f, c.result);
        f->HeatActionLateUpdate();
        EXPECT_EQ(f->GetRequestedState(), c.state) << c.result;
        if (c.phase >= 0) {
            EXPECT_EQ(f->phase, c.phase) << c.result;
        }
        if (c.state == kStateNeutral) {
            EXPECT_EQ(f->neutralEntryMode, c.entry >= 0 ? c.entry : c.result == 7 ? 1 : 0) << c.result;
        }
        if (c.result == 7) {
            EXPECT_EQ(f->fightMotion.motionId, 29);
            EXPECT_FLOAT_EQ(f->fightMotion.playStart, 30.0f);
        }
        if (c.result == 8) {
            EXPECT_EQ(f->pendingGrabKind, 11);
            EXPECT_EQ(f->pendingGrabPhase, 2);
            EXPECT_EQ(f->pendingGrabPartner, 3);
        }
        if (c.result == 10) {
            EXPECT_EQ(f->phaseB, 2);
        }
        EXPECT_EQ(f->battleFlags & (kRunning | kDamageStored), 0u) << c.result;
        EXPECT_NE(f->battleFlags & kFinished, 0u);
        EXPECT_EQ(f->heatCooldown, 120);
        EXPECT_FLOAT_EQ(f->heatResultId, 0.0f);
        delete f;
    }
    // In a mission battle neutral is entered with mode 6.
    MissionAttributeStandIn = 1u << 30;
    Fighter* f = Place(0, kRolePlayer);
    SetResult(f, 0);
    f->HeatActionLateUpdate();
    EXPECT_EQ(f->neutralEntryMode, 6);
}

TEST_F(BodyHeatStates, ALethalResultDropsTheHandsAndKnocksOutButADeadPartnerOnlyReportsIt) {
    hact->m_state = eHActClose;
    Fighter* f = Place(1, kRoleEnemy);
    reactive_object bottle;
    WeaponParamRecord params;
    params.kind = 1;
    ASSERT_TRUE(f->m_arms.Take(&bottle, &params, 9, 1, 1, 1));
    f->HeatPartnerEnter();
    SetResult(f, 2);
    f->HeatPartnerLateUpdate();
    EXPECT_EQ(f->m_arms.GetHeldMask(), 0u);
    EXPECT_EQ(f->pendingDamage, 0xFFFF);
    EXPECT_NE(f->stateFlags & kStateFlagKillRequest, 0u);
    EXPECT_NE(f->battleFlags & (1u << 28), 0u);

    // Dead at the start: result 1 would put it down, but it only reports the knock-out, and only for result 2.
    for (const int32_t result : {1, 2}) {
        Fighter* dead = Place(2, kRoleEnemy);
        dead->stateFlags |= kStateFlagDead;
        dead->HeatPartnerEnter();
        SetResult(dead, result);
        const int32_t before = dead->GetRequestedState();
        dead->HeatPartnerLateUpdate();
        EXPECT_EQ(dead->GetRequestedState(), before) << result;
        EXPECT_EQ((dead->stateFlags & kStateFlagKillRequest) != 0, result == 2);
        EXPECT_EQ(dead->heatCooldown, 120);
        delete dead;
    }
}

TEST_F(BodyHeatStates, AnEnemyRecordsEveryHeatActionOfALargeTable) {
    // A table with more entries than the default count: the used bits cover all of them.
    zelk_test::HactCsvSpec spec;
    for (int i = 0; i < kEnemyHeatActionCount + 88; ++i) spec.entries.push_back({"h" + std::to_string(i), {}, {}, {}});
    std::string bytes = zelk_test::write_hact_csv(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, bytes));
    ASSERT_EQ(hact->GetResources()->GetEntryCount(), uint32_t(kEnemyHeatActionCount + 88));
    Enemy* e = PlaceFighter<Enemy>(3, kRoleEnemy);
    const int32_t last = kEnemyHeatActionCount + 87;
    e->RecordHeatAction(last);
    EXPECT_EQ(e->WasHeatActionUsed(last), 1);
    EXPECT_EQ(e->WasHeatActionUsed(last - 1), 0);
    e->RecordHeatAction(last + 1);  // past the table: nothing
    EXPECT_EQ(e->WasHeatActionUsed(last + 1), 0);
}

}  // namespace body_heat_states_test
}  // namespace

namespace {
namespace body_heat_states_player_test {

using BodyHeatStatesPlayer = player_test::PlayerTest;

TEST_F(BodyHeatStatesPlayer, AnEnemysHeatDamageRewardsTheProtagonistAfterTheDamageStepHasSpentIt) {
    // The damage is taken while the heat action plays; the damage step of the next frames spends it, and the
    // reward at the end still counts all of it.
    struct Case {
        uint8_t role;
        std::vector<int32_t> hits;
        bool ability44;
        int32_t gain;
        bool held = false;  // the fighter manager holds the battle
    } const cases[] = {
        {kRoleEnemy, {250}, false, 25},
        {kRoleEnemy, {250}, false, 0, true},
        {kRoleEnemy, {250}, true, 27},       // 225 taken (x 0.9), 22.5 x 1.2
        {kRoleNamedEnemy, {250}, false, 3},  // 2.5 rounds away from zero
        {kRoleEnemy, {120, 130}, false, 25},  // two hits of one heat action
    };
    Hodan* player = MakePlayer();
    auto* manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    for (const Case& c : cases) {
        std::memset(g_ProtagonistCounters, 0, sizeof g_ProtagonistCounters);
        player->SetAbility(44, c.ability44 ? 1 : 0);
        FighterSpawnRecord r{};
        r.role = c.role;
        r.slot = 1;
        r.baseValueA = 1000;
        auto* e = new Fighter(r, fighters.get());
        Register(1, c.role);
        e->OnSetup();
        const int32_t health = e->GetHealth();
        manager->m_state = eHActPlay;
        e->QueueHeatPartner();
        e->UpdateStateChange();
        ASSERT_EQ(e->GetState(), kStateHeatPartner);
        int32_t taken = 0;
        for (const int32_t hit : c.hits) {
            e->TakeHeatActionDamage(hit, 0, 0, 0, 0, 0);
            taken += e->delayedDamage;
            e->UpdateState();  // the damage step spends the stored damage
            EXPECT_EQ(e->delayedDamage, 0);
        }
        EXPECT_EQ(e->GetHealth(), health - taken);
        GetHActInterfaceFighter(e)->GetSetup()->stateWord = 0;
        fighters->SetLocked(c.held ? 1 : 0);
        manager->m_state = eHActFinish;
        e->UpdateState();  // the late step leaves by the result and rewards
        EXPECT_EQ(g_ProtagonistCounters[0][0], c.gain) << c.hits[0] << " " << int(c.role);
        EXPECT_NE(e->battleFlags & (1u << 26), 0u);
        delete e;
    }
}

}  // namespace body_heat_states_player_test
}  // namespace
