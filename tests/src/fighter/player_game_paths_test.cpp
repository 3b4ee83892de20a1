// The player's answers as the game's own steps reach them: the neutral step's guard, the target choice and
// the enemies' sight questions, the lock-on gauge of the health step, the meter's pad pulse, the chase
// entry, the parry guard motions, the scene start's talk stance and the scripted state in a battle.
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/fighter/fighter_input.h"
#include "src/hud/enemy_gauge.h"
#include "src/hud/hud_misc.h"
#include "src/motion/human_motion.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/support/chaser_type_writer.h"
#include "tests/src/fighter/scripted_moveset.h"

namespace {
namespace player_game_paths_test {

using PlayerGamePaths = player_test::PlayerTest;

// The neutral step starts the guard only when the player's own guard test holds: an opponent within 5.5,
// in front and in sight (with the parry skill, in any direction).
TEST_F(PlayerGamePaths, TheNeutralStepGuardsOnlyAgainstANearOpponentInFrontAndInSight) {
    struct Case {
        const char* what;
        bool opponent;
        float z;
        bool sight;
        bool parry;
        bool guards;
    };
    const Case cases[] = {
        {"ahead", true, 4.0f, true, false, true},
        {"nobody active", false, 4.0f, true, false, false},
        {"too far", true, 6.0f, true, false, false},
        {"behind", true, -4.0f, true, false, false},
        {"behind, with the parry skill", true, -4.0f, true, true, true},
        {"ahead, out of sight", true, 4.0f, false, false, false},
    };
    fighter_test::ScriptedMoveset moveset;  // a moveset with the guard motions
    for (const Case& c : cases) {
        Hodan* p = MakePlayer();
        if (c.opponent) Place(3, 0.0f, c.z);
        if (!c.sight) fighters->lineOfSightMask &= ~SlotBit(3);
        if (c.parry) CFileSkill::SetLearnt(17, 1);
        p->inputRecord.held = kCmdBitGuard;
        Fighter* f = p;
        f->NeutralThink();
        EXPECT_EQ(f->GetRequestedState() == 19, c.guards) << c.what;
        CFileSkill::ResetLearnt();
        ClearFighters();
    }
}

// The target the fighter step picks for the player, and what an enemy asks about the player, come from the
// manager's line-of-sight pass: no ray of their own (there is no wall here, so a ray would see).
TEST_F(PlayerGamePaths, SightThroughThePlayerReadsTheManagersLineOfSightPass) {
    for (const bool seen : {true, false}) {
        Hodan* p = MakePlayer();
        Enemy* e = Place(3, 0.0f, 3.0f);
        if (!seen) fighters->lineOfSightMask &= ~SlotBit(3);
        p->state = kStateNeutral;
        p->UpdateStateChange();
        EXPECT_EQ(p->lockOnSlot, seen ? 3 : kNoSlot) << seen;
        Fighter* asker = e;
        EXPECT_EQ(asker->HasLineOfSightTo(p, 0), seen);
        EXPECT_EQ(asker->HasLineOfSightToSlot(0, 0), seen);
        ClearFighters();
    }
}

// The health step shows the lock-on target's gauge (kind 3) with its entity id, name and health, and stops
// showing it when the lock goes.
TEST_F(PlayerGamePaths, TheHealthStepPostsTheLockOnTargetsGauge) {
    auto* gauge = dynamic_cast<CActionEnemyGauge*>(CreateAction(kEnemyGaugeActionId, nullptr));
    ASSERT_NE(gauge, nullptr);
    Hodan* p = MakePlayer();
    Enemy* e = Place(4, 0.0f, 3.0f);
    std::strcpy(e->name, "THUG");
    e->status->hp = 62;
    p->state = 4;  // not a state that falls back to the fighter's own target
    Fighter* f = p;
    f->RegenerateHealth();
    ASSERT_EQ(p->GetLockOnTarget(), 4);
    const EnemyGaugeSlot& s = gauge->Slot(0);
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.kind, kBattleGaugeLockOn);
    EXPECT_EQ(s.id, uint32_t(e->GetEntityNumber()));
    EXPECT_STREQ(s.name, "THUG");
    EXPECT_EQ(s.value, 62);
    EXPECT_EQ(s.maximum, e->GetMaxHealth());
    gauge->Update();
    fighters->activeOpponentMask = 0;  // nothing left to lock on to
    f->RegenerateHealth();
    ASSERT_EQ(p->GetLockOnTarget(), kNoSlot);
    gauge->Update();
    gauge->Update();
    EXPECT_EQ(gauge->OpenSlotCount(), 0);
}

// As the meter loses its points outside battles, the pad pulses (pattern 0) on every point that is a
// multiple of 10 - the alcohol gauge's level; without the gauge, without a pad or outside the adventure it
// stays still.
TEST_F(PlayerGamePaths, TheMeterPulsesThePadOnMultiplesOfTheAlcoholLevelsStep) {
    struct Case {
        const char* what;
        bool gauge;
        int32_t level;
        int32_t inputMode;
        uint32_t attributes;
        int32_t pad;
        std::vector<int32_t> pulses;  // the meter values at which the pad pulsed, from 21 down to 10
    };
    const Case cases[] = {
        {"level 3: every 7th", true, 3, 2, 1u << 31, 0, {14}},
        {"level 7: every 3rd, pad 1", true, 7, 3, 1u << 31, 1, {18, 15, 12}},
        {"level 12 clamps to every point", true, 12, 2, 1u << 31, 0, {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
        {"no gauge", false, 3, 2, 1u << 31, 0, {}},
        {"no pad", true, 3, 1, 1u << 31, 0, {}},
        {"a battle", true, 3, 2, player_test::kMissionBattle, 0, {}},
    };
    CMission mission;
    CurrentMissionStandIn = &mission;
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        CActionAlcoholGauge* gauge = nullptr;
        if (c.gauge) {
            gauge = dynamic_cast<CActionAlcoholGauge*>(CreateAction(kAlcoholGaugeActionId, nullptr));
            ASSERT_NE(gauge, nullptr);
            gauge->m_level = uint8_t(c.level);
        }
        Hodan* p = MakePlayer();
        p->inputMode = c.inputMode;
        p->status->meter = 21;
        p->lastMeter = 21;
        p->meterTimer = 0;
        std::vector<int32_t> pulses;
        for (int32_t frame = 0; frame < 20000 && p->status->meter > 10; ++frame) {
            Brix::reset_pad_vibration();
            const uint16_t before = p->status->meter;
            p->RegenerateHealth();
            if (p->status->meter < before && Brix::vibration_state.slots[c.pad].state == 0)
                pulses.push_back(p->status->meter);
        }
        EXPECT_EQ(pulses, c.pulses) << c.what;
        ClearFighters();
        if (gauge != nullptr) gauge->DestroyNow();
    }
}

// Entering the chase: the finisher entry by the chase's distance flag, the chase gauge kept only when a
// carried gauge is on its first lap and not empty (else filled to the chaser-type row's maximum), empty hands and, in battle event 14, the kind-4 prop
// away and the kind-5 prop out.
TEST_F(PlayerGamePaths, EnteringTheChaseSetsTheEntriesTheGaugeAndTheHands) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t laps;
        uint16_t stamina;
        int32_t entry;  // -1: none
        uint16_t staminaAfter;
    };
    const Case cases[] = {
        {"finisher, distance", kChaseOptionFinisher | kChaseFlagHeatDistance, 0, 3, 31080, 900},
        {"finisher", kChaseOptionFinisher, 0, 3, 31070, 900},
        {"carried gauge kept", kChaseFlagCarryGauge, 0, 3, -1, 3},
        {"carried gauge, a later lap", kChaseFlagCarryGauge, 1, 3, -1, 900},
        {"carried gauge, empty", kChaseFlagCarryGauge, 0, 0, -1, 900},
    };
    auto* chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    zelk_test::ChaserTypeRowSpec row;  // the same row for every protagonist
    row.maxGauge = 900;
    zelk_test::ChaserTypeWriter rows;
    rows.Row(row).Row(row).Row(row).Row(row);
    const std::vector<uint8_t> table = rows.Build();
    ASSERT_TRUE(chase->chaserTypes.Parse(table.data(), table.size()));
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    for (const Case& c : cases) {
        chase->flags = c.flags;
        chase->laps = c.laps;
        Hodan* p = MakePlayer(2);
        auto* hact = static_cast<CHActInterfaceFighter*>(p->FindModuleByName(kHActInterfaceFighterName));
        ASSERT_NE(hact, nullptr);
        // The player's own talk emotion, made with him.
        auto* talk = static_cast<HumanTalkEmotion*>(p->FindModuleByName(kHumanTalkEmotionName));
        ASSERT_NE(talk, nullptr);
        talk->propMask = HumanTalkEmotion::PropBit(4);
        fighters->battleEventIndex = 14;
        p->status->chaseStaminaMax = 40;
        p->status->chaseStamina = c.stamina;
        WeaponParamRecord params;
        params.kind = 9;
        reactive_object stick;
        ASSERT_TRUE(p->m_arms.Take(&stick, &params, 11, 0, p->GetSlot(), 1));
        p->EnterChaseMode(0, false);
        ASSERT_TRUE(p->IsChasing()) << c.what;
        if (c.entry < 0) {
            EXPECT_EQ(hact->GetLimitter()->count, 0) << c.what;
        } else {
            ASSERT_EQ(hact->GetLimitter()->count, 1) << c.what;
            EXPECT_EQ(hact->GetLimitter()->items[0], c.entry) << c.what;
        }
        EXPECT_EQ(p->GetChaseStamina(), c.staminaAfter) << c.what;
        EXPECT_EQ(p->m_arms.GetObjectInHand(0), nullptr) << c.what;
        EXPECT_EQ(talk->propMask & HumanTalkEmotion::PropBit(4), 0u) << c.what;
        EXPECT_NE(talk->propMask & HumanTalkEmotion::PropBit(5), 0u) << c.what;
        p->LeaveChaseMode();
        ClearFighters();
    }
}

// With the parry skill the guard state plays the parry keys of the moveset (phase 6 its counter), except
// in the guard loop; without it the fighter's own guard motions.
TEST_F(PlayerGamePaths, TheParrySkillGivesTheGuardStateTheParryMotions) {
    SetMovesetResolver([](int32_t, int32_t code) { return code >= 150 && code <= 152 ? 9000 + code : 0; });
    Hodan* p = MakePlayer();
    Fighter* f = p;
    const int32_t plainLoop = f->GetGuardMotion(1);
    CFileSkill::SetLearnt(17, 1);
    struct Case {
        int32_t state, phase, type, want;
    } const cases[] = {
        {0, 0, 0, 9152}, {0, 0, 1, 9151}, {0, 0, 2, 9150}, {0, 0, 6, 6280},
        {19, 0, 1, 9151},         // starting the guard: its loop is the parry loop
        {19, 1, 1, plainLoop},    // in the loop the fighter's own
    };
    for (const Case& c : cases) {
        p->state = uint8_t(c.state);
        p->phase = uint8_t(c.phase);
        EXPECT_EQ(f->GetGuardMotion(c.type), c.want) << c.state << " " << c.phase << " " << c.type;
    }
    // Entering the guard plays the parry start; phase 6 (the counter) plays its own motion.
    for (const Case& c : {Case{0, 0, 0, 9152}, Case{0, 6, 6, 6280}}) {
        p->state = kStateNeutral;
        p->RequestGuard(c.phase, 0);
        p->UpdateStateChange();
        ASSERT_EQ(p->GetState(), 19) << c.phase;
        EXPECT_EQ(p->bodyMotion.code, c.want) << c.phase;
    }
    SetMovesetResolver(nullptr);
}

// A scene start puts the player in the talk stance once, in the fists' moveset, with the adventure talk's
// idle left to the scene and talk emotions 5 and 1 out; a street fight's own talk leaves him as he is.
TEST_F(PlayerGamePaths, ASceneStartTakesTheTalkStanceOnce) {
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    Hodan* p = MakePlayer();
    auto* talk = static_cast<HumanTalkEmotion*>(p->FindModuleByName(kHumanTalkEmotionName));
    ASSERT_NE(talk, nullptr);
    p->moveset = 291;
    Fighter* f = p;
    f->RequestNeutralMode4(0);
    EXPECT_EQ(p->talkStanceByte, 0);
    EXPECT_EQ(p->moveset, 291);
    f->RequestNeutralMode4(1);
    EXPECT_EQ(p->talkStanceByte, 1);
    EXPECT_EQ(p->moveset, p->GetMovesetForHeld(0));
    EXPECT_NE(talk->propMask & HumanTalkEmotion::PropBit(5), 0u);
    EXPECT_NE(talk->propMask & HumanTalkEmotion::PropBit(1), 0u);
    EXPECT_EQ(p->GetRequestedState(), kStateNeutral);
    p->moveset = 291;
    f->RequestNeutralMode4(1);  // the stance is taken once
    EXPECT_EQ(p->moveset, 291);
}

// In a mission battle the scripted state lets go of what the player holds, except an object of the kept
// parameter kind; outside battles it keeps everything.
TEST_F(PlayerGamePaths, TheScriptedStateInABattleLetsGoOfAllButTheKeptKind) {
    struct Case {
        const char* what;
        uint32_t attributes;
        int32_t paramKind;
        bool kept;
    };
    const Case cases[] = {
        {"battle", player_test::kMissionBattle, 3, false},
        {"battle, kept kind", player_test::kMissionBattle, 15, true},
        {"adventure", 1u << 31, 3, true},
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        Hodan* p = MakePlayer();
        WeaponParamRecord params;
        params.kind = 2;
        reactive_object bottle;
        bottle.kind = c.paramKind;
        ASSERT_TRUE(p->m_arms.Take(&bottle, &params, 11, 1, p->GetSlot(), 1));
        p->RequestScriptedMotion(30, 0);
        p->UpdateStateChange();
        ASSERT_EQ(p->GetState(), kStateScripted) << c.what;
        Fighter* f = p;
        f->ScriptedUpdate();
        EXPECT_EQ(p->m_arms.GetObjectInHand(1) != nullptr, c.kept) << c.what;
        p->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        ClearFighters();
    }
}

// Without save data every style is open: a style button in neutral starts the change.
TEST_F(PlayerGamePaths, WithoutSaveDataAStyleButtonInNeutralChangesTheStyle) {
    Hodan* p = MakePlayer();
    ASSERT_NE(GetPlayerBattleStyle(), 0x1000u);
    p->inputRecord.held = 1u << 8;
    Fighter* f = p;
    f->NeutralThink();
    EXPECT_EQ(p->GetRequestedState(), kStateStyleChange);
    EXPECT_EQ(p->newStyle, 0x1000u);
}

// While the style buttons are barred, the brawler button with a weapon in hand puts the weapon style back
// and starts the motion over from the moveset's idle before returning to neutral.
TEST_F(PlayerGamePaths, TheBarredBrawlerButtonWithAWeaponRestartsTheIdle) {
    SetMovesetResolver([](int32_t, int32_t code) { return code == 220 ? 9220 : 0; });
    Save().SetStyle(0x2000);
    Hodan* p = MakePlayer();
    p->protectFlags |= 1u << 26;
    p->held[0].kind = 2;
    p->held[0].paramKind = 3;
    p->fightMotion.Play(500);
    p->inputRecord.held = 1u << 9;
    Fighter* f = p;
    f->HandleStyleInput();
    EXPECT_EQ(p->fightMotion.motionId, 9220);
    EXPECT_EQ(p->GetRequestedState(), kStateNeutral);
    SetMovesetResolver(nullptr);
}

}  // namespace player_game_paths_test
}  // namespace
