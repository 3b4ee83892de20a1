#include <gtest/gtest.h>

#include "src/action/act_arms_dispose.h"
#include "src/fighter/fighter_input.h"
#include "src/menu/action_item.h"

#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

#include "tests/src/fighter/scripted_moveset.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {

using player_test::PlayerTest;

using PlayerLockOn = PlayerTest;
using PlayerCombat = PlayerTest;

// The two opponents stand on opposite sides at the same distance, and slot 5 is placed before slot
// 3, so the answer 3 comes from the slot number and not from the order of placing. A squared
// distance of 100 is inside the search radius and one of about 150 is not.
TEST_F(PlayerLockOn, TwoOpponentsAtEqualDistanceGiveTheLowerSlotAndBeyondTheRadiusNone) {
    struct Case {
        float distance;  // of both opponents: squared 100, then 150
        int32_t want;
    };
    for (const Case& c : {Case{10.0f, 3}, Case{12.247449f, kNoSlot}}) {
        Hodan* p = MakePlayer();
        Place(5, c.distance, 0);
        Place(3, -c.distance, 0);
        p->state = 4;  // not a state that falls back to the fighter's own target
        p->UpdateLockOn();
        EXPECT_EQ(p->GetLockOnTarget(), c.want) << c.distance;
        ClearFighters();
    }
}

// Slot 3 is the nearer one, 2 units against 5, and would win on distance. With its bit cleared
// from the sight mask the search has to pass over it and take slot 5.
TEST_F(PlayerLockOn, OpponentsOutOfSightAreNotPicked) {
    Hodan* p = MakePlayer();
    Place(3, 2, 0);
    Place(5, 5, 0);
    fighters->lineOfSightMask &= ~SlotBit(3);
    p->state = 4;
    p->UpdateLockOn();
    EXPECT_EQ(p->GetLockOnTarget(), 5);
}

// A single victim first makes slot 7 the target. When slots 2 and 7 are then hit together, the
// lower-slot rule alone would give 2, so the 7 that stays shows that the previous target is
// preferred among the victims.
TEST_F(PlayerLockOn, AmongSeveralVictimsThePreviousTargetStays) {
    Hodan* p = MakePlayer();
    Place(2, 3, 0);
    Place(7, 1, 0);
    p->state = 4;
    p->hitVictimMask = SlotBit(7);
    p->UpdateLockOn();
    ASSERT_EQ(p->GetLockOnTarget(), 7);
    p->hitVictimMask = SlotBit(2) | SlotBit(7);
    p->UpdateLockOn();
    EXPECT_EQ(p->GetLockOnTarget(), 7);
    EXPECT_EQ(p->hitVictimMask, 0u);  // read and cleared every step
    // Slot 7 stands nearer, 1 unit against 3, so the 2 that comes back shows that victims are
    // ranked by slot and not by distance.
    p->lockOnTarget = kNoSlot;
    p->hitVictimMask = SlotBit(2) | SlotBit(7);
    p->UpdateLockOn();
    EXPECT_EQ(p->GetLockOnTarget(), 2);  // no preference: the lower slot
}

// A hit locks on to an ordinary opponent even far outside the search radius. This kind is refused
// although it was hit and stands 2 units away, and the gauge slot goes to -1 along with the
// target.
TEST_F(PlayerLockOn, KindTwentyNineIsNeverLockedOnAndClearsTheLock) {
    Hodan* p = MakePlayer();
    Place(4, 2, 0, kNeverLockedOnKind);
    p->state = 4;
    p->hitVictimMask = SlotBit(4);
    p->UpdateLockOn();
    EXPECT_EQ(p->GetLockOnTarget(), kNoSlot);
    EXPECT_EQ(p->lockOnGaugeSlot, -1);
}

TEST_F(PlayerLockOn, ALockOnSurvives120FramesThenDrops) {
    Hodan* p = MakePlayer();
    Place(6, 20, 0);  // far outside the search radius: only a hit locks on to it
    p->state = 4;
    p->hitVictimMask = SlotBit(6);
    p->UpdateLockOn();
    ASSERT_EQ(p->GetLockOnTarget(), 6);
    EXPECT_EQ(p->lockOnGaugeSlot, 6);
    // The update that took the hit also cleared the victim mask, so nothing renews the lock in
    // this loop. Updates 1 to 119 after the hit keep the target, and the 120th, after the loop,
    // drops it.
    for (int32_t frame = 1; frame < 120; ++frame) {
        p->UpdateLockOn();
        ASSERT_EQ(p->GetLockOnTarget(), 6) << frame;
    }
    p->UpdateLockOn();
    EXPECT_EQ(p->GetLockOnTarget(), kNoSlot);
}

// The opponent is 1 unit away and marked as a victim, so both the distance search and the hit
// would offer it. Its role rules it out on each path, including an explicit request.
TEST_F(PlayerLockOn, NamedEnemiesAreNoTargets) {
    Hodan* p = MakePlayer();
    Place(2, 1, 0, 4, kRoleNamedEnemy);
    p->state = 4;
    p->hitVictimMask = SlotBit(2);
    p->UpdateLockOn();
    EXPECT_EQ(p->GetLockOnTarget(), kNoSlot);
    p->RequestLockOn(2, 0);  // a pending request on an invalid target is dropped too
    p->UpdateLockOn();
    EXPECT_EQ(p->GetLockOnTarget(), kNoSlot);
    EXPECT_EQ(p->lockOnGaugeSlot, -1);
}

// The dead flag by itself releases nothing: target and gauge stay on the enemy while it still
// occupies its slot. Code that reads the lock-on target therefore has to cope with a dead fighter.
TEST_F(PlayerLockOn, AKnockedOutEnemyKeepsTheLockAndItsGaugeWhileItHoldsItsSlot) {
    Hodan* p = MakePlayer();
    Enemy* e = Place(3, 2, 0);
    player_test::PlayerFrame(*p);  // the nearest opponent in sight is locked on
    ASSERT_EQ(p->GetLockOnTarget(), 3);
    ASSERT_EQ(p->lockOnGaugeSlot, 3);
    e->stateFlags |= kStateFlagDead;
    for (int32_t frame = 0; frame < 3; ++frame) {
        player_test::PlayerFrame(*p);
        EXPECT_EQ(p->GetLockOnTarget(), 3) << frame;
        EXPECT_EQ(p->lockOnGaugeSlot, 3) << frame;
    }
    // Once its slot is gone the lock goes with it.
    fighters->RequestRemoval(3);
    // The enemy pointer is not used from here on. The target is read after one more player frame,
    // so the lock may be let go by the player's next update and need not vanish at the moment of
    // removal.
    fighters->RemoveFighters();
    player_test::PlayerFrame(*p);
    EXPECT_EQ(p->GetLockOnTarget(), kNoSlot);
}

// The property bits choose which groups' percentages are added up, and the sum is taken off the
// damage. With 0x41, group 1 counts twice: 10 + 10 = 20, which leaves 80. The rounding case fixes
// the order of the arithmetic: 7 * (100 - 50) / 100 is 3, while subtracting a truncated share, 7 -
// 3, would give 4. Negative protection raises the damage: -450 would make it 550, and the cap
// holds it at 500.
TEST_F(PlayerCombat, ProtectionLowersDamageByPercentInIntegerSteps) {
    struct Case {
        int32_t damage;
        uint32_t properties;
        int32_t groups[5];
        int32_t want;
    };
    const Case cases[] = {
        {100, 0, {30, 0, 0, 0, 0}, 70},       // no property bits: group 0
        {100, 0, {120, 0, 0, 0, 0}, 0},       // more than 100 protects fully
        {100, 0x41, {0, 10, 0, 0, 0}, 80},    // 0x40 and 0x1 each add group 1
        {100, 0x100 | 0x8, {0, 0, 0, 5, 7}, 88},
        {7, 0x2, {0, 0, 50, 0, 0}, 3},        // integer arithmetic
        {100, 0x10, {30, 30, 30, 30, 30}, 100},  // a bit that adds nothing
        {100, 0x20, {-450, 0, 0, 0, 0}, 500},    // capped at five times
        {0, 0, {30, 0, 0, 0, 0}, 0},
    };
    Hodan* p = MakePlayer();
    for (const Case& c : cases) {
        // The protection table is global and the player is shared by all cases, so all five groups
        // are written each time, zeros included.
        for (int32_t g = 0; g < 5; ++g) g_EquipGroupProtection[g] = c.groups[g];
        EXPECT_EQ(p->FilterDamage(c.damage, c.properties), c.want) << c.damage << " " << c.properties;
    }
    // Group 0 at 30 percent turned 100 into 70 in the first case. With story flag 627 set the same
    // hit passes in full, so the flag switches equipment protection off.
    g_EquipGroupProtection[0] = 30;
    CScenarioState::SetNamedFlag(627, 1);
    EXPECT_EQ(p->FilterDamage(100, 0), 100);
}

// Entry 11 of motionPartState decides which skills count. At 1, skill 49 or skill 64 gives
// immortality, but 64 fails in heat mode. At 2, skill 52 does and 49 does not. At 3 no skill is
// needed, and at 0 skill 49 does not help.
TEST_F(PlayerCombat, ImmortalityNeedsTheImmortalityPartOfTheMotion) {
    struct Case {
        uint8_t part;
        int32_t skill;
        bool heatMode;
        int32_t want;
    };
    const Case cases[] = {
        {0, -1, false, 0},  // no part: mortal (not immortal by default)
        {0, 49, false, 0},
        {1, -1, false, 0}, {1, 49, false, 1}, {1, 64, false, 1}, {1, 64, true, 0},
        {2, 49, false, 0}, {2, 52, false, 1},
        {3, -1, false, 1},  // the part on without a skill condition
    };
    Hodan* p = MakePlayer();
    for (const Case& c : cases) {
        // Learnt skills are kept outside the player and would pass from one case to the next:
        // skill 49 from the second case would make the third, which expects no immortality, answer
        // 1.
        CFileSkill::ResetLearnt();
        if (c.skill >= 0) CFileSkill::SetLearnt(c.skill, 1);
        p->motionPartState[11] = c.part;
        p->stateFlags = c.heatMode ? p->stateFlags | (1u << 24) : p->stateFlags & ~(1u << 24);
        EXPECT_EQ(p->IsImmortalNow(), c.want) << int(c.part) << " " << c.skill;
    }
    p->motionPartState[11] = 0;
    // Bit 16 of the state flags is enough without the motion part. Part 0 with no skill learnt is
    // the setting that answered 0 in the first case, so the 1 here comes from the bit.
    p->stateFlags |= 1u << 16;
    EXPECT_EQ(p->IsImmortalNow(), 1);
}

// When two style buttons are held, bit 9 wins over bit 8 and gives 0x2000, and bit 10 wins over
// bit 11 and gives 0x4000. Bits 8 and 11 alone give 0x1000 and 0x8000.
TEST_F(PlayerCombat, StyleButtonsPickTheFirstOfNineEightTenEleven) {
    EquipUnbreakableWeapons();
    Hodan* p = MakePlayer();
    struct Case {
        uint16_t held;
        uint32_t style;
    };
    const Case cases[] = {
        {(1u << 8) | (1u << 9), 0x2000}, {1u << 8, 0x1000}, {(1u << 10) | (1u << 11), 0x4000}, {1u << 11, 0x8000},
    };
    for (const Case& c : cases) {
        // The starting style has to differ from the one the button picks, or there would be no
        // change to request. The case for 0x2000 therefore starts from 0x1000 and the others start
        // from 0x2000.
        const uint32_t before = c.style == 0x2000 ? 0x1000 : 0x2000;
        Save().SetStyle(before);
        p->inputRecord.held = c.held;
        p->HandleStyleInput();
        // The change runs as the style-change state: requested from the current style to the picked one.
        EXPECT_EQ(p->GetRequestedState(), kStateStyleChange) << c.held;
        EXPECT_EQ(p->oldStyle, before) << c.held;
        EXPECT_EQ(p->newStyle, c.style) << c.held;
        // HandleStyleInput is checked for the request and the pair of old and new styles. The test
        // then calls ApplyNewStyle itself, in place of the style-change state, to move the battle
        // style on.
        p->ApplyNewStyle();
        EXPECT_EQ(GetPlayerBattleStyle(), c.style) << c.held;
    }
    // A style whose weapon is worn out is not open: the request changes nothing.
    Save().SetStyle(0x2000);
    // With the durability at 0 in weapon slots 0 to 2, the buttons for 0x1000, 0x4000 and 0x8000
    // must all be refused. Bit 9 is not tried, as it picks 0x2000, which is already the current
    // style.
    for (int32_t slot = 0; slot < 3; ++slot) GetProtagonistEquipEntry(slot, 0)->durability = 0;
    for (uint16_t held : {uint16_t(1u << 8), uint16_t(1u << 10), uint16_t(1u << 11)}) {
        // The accepted changes above left a requested state and a style pair behind. Without this
        // reset the checks below would read those old values and not the outcome of the refused
        // button.
        p->RequestState(kFighterStateNone);
        p->oldStyle = p->newStyle = 0;
        p->inputRecord.held = held;
        p->HandleStyleInput();
        EXPECT_EQ(p->GetRequestedState(), kFighterStateNone) << held;
        EXPECT_EQ(p->newStyle, 0u) << held;
    }
    EXPECT_EQ(GetPlayerBattleStyle(), 0x2000u);
}

// In the style test above, bit 9 pressed in style 0x1000 requests a change to 0x2000. With skill
// 69 learnt and nothing in the hands, the same press requests kStateSpecial with specialKind 1 and
// the style stays as it was.
TEST_F(PlayerCombat, WithSkill69TheBrawlerButtonEmptyHandedStartsThePoseInsteadOfAStyleChange) {
    EquipUnbreakableWeapons();
    Hodan* p = MakePlayer();
    Save().SetStyle(0x1000);
    CFileSkill::SetLearnt(69, 1);
    p->inputRecord.held = 1u << 9;
    p->HandleStyleInput();
    EXPECT_EQ(p->GetRequestedState(), kStateSpecial);
    EXPECT_EQ(p->specialKind, 1u);
    EXPECT_EQ(GetPlayerBattleStyle(), 0x1000u);
}

TEST_F(PlayerCombat, AStyleButtonHeldInNeutralChangesTheStyleThroughTheNeutralThink) {
    EquipUnbreakableWeapons();
    Hodan* p = MakePlayer();
    Save().SetStyle(0x2000);
    // This first frame lets the new player settle in the neutral state, whose think reads the
    // style button. The button is given afterwards so that the second frame enters the style
    // change from neutral.
    player_test::PlayerFrame(*p);
    ASSERT_EQ(p->GetState(), kStateNeutral);
    p->inputRecord = FighterInputRecord{};
    p->inputRecord.held = 1u << 11;
    player_test::PlayerFrame(*p);
    EXPECT_EQ(p->GetState(), kStateStyleChange);
    EXPECT_EQ(GetPlayerBattleStyle(), 0x2000u) << "applied at the motion's part";
    // The button is released so that it cannot ask for anything more while the change is running.
    // Setting body motion part 6 by hand replaces playing the motion up to the point where the
    // state applies the new style; the next frame picks it up.
    p->inputRecord = FighterInputRecord{};
    p->bodyMotion.part[6] = 2;
    player_test::PlayerFrame(*p);
    EXPECT_EQ(GetPlayerBattleStyle(), 0x8000u);
}

// The button stays held for all 400 frames, so the gap between acceptances comes from the switch's
// own wait and not from new presses. Acceptances at frames f, f + 181 and f + 362 fit into the
// run, while a fourth at f + 543 cannot, hence exactly three.
TEST_F(PlayerCombat, TheArenaSwitchAcceptsAStyleOnceEvery181Frames) {
    CMission arena;
    arena.m_number = 403;
    CurrentMissionStandIn = &arena;
    g_ArenaTournamentKind = 4;
    Hodan* p = MakePlayer();
    p->inputRecord.held = 1u << 10;
    std::vector<int32_t> accepted;
    for (int32_t frame = 0; frame < 400; ++frame) {
        const int32_t before = p->arenaStyleIndicator;
        // The indicator keeps its value between frames, and accepting the same style again would
        // write the same number. Setting it to -1 first makes each write visible; on a frame
        // without one, the earlier value is put back.
        p->arenaStyleIndicator = -1;
        p->HandleStyleInput();
        if (p->arenaStyleIndicator != -1) accepted.push_back(frame);
        if (p->arenaStyleIndicator == -1) p->arenaStyleIndicator = before;
    }
    ASSERT_EQ(accepted.size(), 3u);
    EXPECT_EQ(accepted[1] - accepted[0], 181);
    EXPECT_EQ(accepted[2] - accepted[1], 181);
    // The two numbers belong to different scales: button bit 10 selects style 0x4000, which has
    // battle style index 2 but arena indicator 1.
    EXPECT_EQ(p->GetBattleStyleIndex(), 2);
    EXPECT_EQ(p->arenaStyleIndicator, 1);
}

// State 24 hides the battle items during a mission battle. The same state outside a battle, or
// state 4 inside one, leaves them shown, so both conditions are needed to hide them.
TEST_F(PlayerCombat, ThePlayerTellsTheItemHudItsItemFlagAndTheArenaStyle) {
    auto* hud = dynamic_cast<CActionItem*>(CreateAction(kItemActionId, nullptr));
    ASSERT_NE(hud, nullptr);
    Hodan* p = MakePlayer();
    struct Case {
        uint32_t attributes;
        int32_t state;
        int32_t shown;
    };
    const Case cases[] = {{player_test::kMissionBattle, 24, 0}, {player_test::kMissionBattle, 4, 1}, {0, 24, 1}};
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        p->state = c.state;
        // The HUD starts from the opposite value, so a BeginFrame that wrote nothing would fail
        // the check.
        hud->m_battleItemShown = 1 - c.shown;
        p->BeginFrame();
        EXPECT_EQ(hud->m_battleItemShown, c.shown) << c.attributes << " " << c.state;
    }
    CMission arena;
    arena.m_number = 403;
    CurrentMissionStandIn = &arena;
    g_ArenaTournamentKind = 4;
    p->inputRecord.held = 1u << 10;
    p->HandleStyleInput();
    EXPECT_EQ(hud->m_arenaStyle, 1) << "style 0x4000 shows indicator 1";
}

// The player faces along positive z, so (0, 5) is ahead, (0, -3) is behind and (3, 0) is exactly a
// quarter turn away, which still counts as in front. A non-zero argument to CanGuard lifts the
// direction test but not the need for sight.
TEST_F(PlayerCombat, GuardingNeedsANearOpponentInFrontAndInSight) {
    struct Case {
        float x, z;
        bool sight;
        int32_t any;
        int32_t want;
    };
    const Case cases[] = {
        {0, 5, true, 0, 1},    // 5 units ahead
        {0, 5.6f, true, 0, 0},  // beyond 5.5
        {0, -3, true, 0, 0},   // behind
        {0, -3, true, 1, 1},   // any direction
        {0, -3, false, 1, 0},  // any direction, but out of sight
        {3, 0, false, 0, 0},   // beside, out of sight
        {3, 0, true, 0, 1},    // a quarter turn is still in front
    };
    for (const Case& c : cases) {
        Hodan* p = MakePlayer();
        Place(4, c.x, c.z);
        if (!c.sight) fighters->lineOfSightMask &= ~SlotBit(4);
        EXPECT_EQ(p->CanGuard(c.any), c.want) << c.x << " " << c.z;
        // Bit 25 of the protect flags forbids guarding outright. It is tried with the argument
        // that accepts any direction, so in the cases with a near, visible opponent the bit alone
        // accounts for the 0.
        p->protectFlags |= 1u << 25;
        EXPECT_EQ(p->CanGuard(1), 0);
        ClearFighters();
    }
}

// The battle's guard ban (attribute bit 23) keeps the player's neutral step from guarding, unless a forward
// or back direction is held with the guard button.
TEST_F(PlayerCombat, TheGuardBanStopsTheNeutralGuardUnlessADirectionIsHeld) {
    struct Case {
        bool ban;
        uint32_t direction;
        bool guards;
    };
    const Case cases[] = {
        {false, 0, true},
        {true, 0, false},
        {true, kCmdBitDir0, true},
        {true, kCmdBitDir1, true},
        {true, kCmdBitDir2, false},  // a side direction does not lift the ban
    };
    fighter_test::ScriptedMoveset moveset;  // the guard's motions are the moveset's
    for (const Case& c : cases) {
        Hodan* p = MakePlayer();
        Place(3, 0.0f, 4.0f);
        if (c.ban) p->attributeFlags |= 1u << 23;
        p->inputRecord.held = kCmdBitGuard | c.direction;
        Fighter* f = p;
        f->NeutralThink();
        // A request for state 19 is what counts as guarding here. Any other request, or none,
        // reads as not guarding, so the check says nothing about what the player does instead.
        EXPECT_EQ(f->GetRequestedState() == 19, c.guards) << c.ban << " " << c.direction;
        ClearFighters();
    }
}

// Kinds 1 and 2 turn into a pair of the protagonist's own: 7 and 8, 12 and 13, or 9 and 10 for
// protagonists 1, 2 and 3. Some kinds become 0, such as 4 for protagonist 1 and 6 for protagonist
// 3. Kinds without a replacement come back unchanged, as 9 does for protagonist 1.
TEST_F(PlayerCombat, GrabKindsFollowTheProtagonist) {
    struct Case {
        int32_t protagonist;
        int32_t in;
        int32_t want;
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 7}, {1, 2, 8}, {1, 4, 0}, {1, 9, 9}, {2, 1, 12},
                          {2, 2, 13}, {2, 4, 4}, {3, 1, 9}, {3, 2, 10}, {3, 6, 0}, {3, 7, 7}};
    for (const Case& c : cases) {
        Hodan* p = MakePlayer(c.protagonist);
        EXPECT_EQ(p->RemapGrabKind(c.in), c.want) << c.protagonist << " " << c.in;
        ClearFighters();
    }
}

TEST_F(PlayerCombat, AKnockOutEndsHeatModeEmptiesTheGaugeAndShakesThePad) {
    Hodan* p = MakePlayer();
    LightAuraKinds({p->GetHeatAuraKind()});
    // This much heat is enough for UpdateHeatMode to switch heat mode on. Both it and the aura are
    // asserted before the knock-out, so that their absence afterwards is known to be its effect.
    p->status->heat = 8000.0f;
    p->UpdateHeatMode();
    ASSERT_TRUE(p->IsInHeatMode());
    ASSERT_EQ(ShownAuraKind(p), p->GetHeatAuraKind()) << "the heat aura glows";
    p->OnKnockOut();
    EXPECT_FALSE(p->IsInHeatMode());
    EXPECT_EQ(p->GetHeat(), 0.0f);
    EXPECT_FALSE(FindHumanParticleAura(p)->HasBodyParticle()) << "the aura is cut at once, not left to die out";
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 13);
}

// The player retires only for the frame in which the conversation's scan starts a talk: an action in the
// conversation's place that starts none leaves the player thinking, with its input.
TEST_F(PlayerCombat, RetirementWaitsForAStartedTalkAndNeverFreezesAPlayerWhoseTalkDidNotStart) {
    Hodan* p = MakePlayer();
    new CActionBase(37, 0, 0, kActionNoParent);  // in the conversation's place, owned by the action manager
    p->state = 0;
    EXPECT_EQ(p->ShouldRetire(), 0);
    // ShouldRetire marks the frame's question as asked with bit 13 of the state flags, even when
    // the answer is 0. BeginFrame clears the bit, and the question can then be put again in the
    // next frame.
    EXPECT_NE(p->stateFlags & (1u << 13), 0u) << "asked once this frame";
    p->BeginFrame();
    EXPECT_EQ(p->stateFlags & (1u << 13), 0u);
    // The stick is pushed fully so that a think that froze the player and wiped its input would
    // show up as a changed magnitude.
    p->inputRecord.stickMagnitude = 1.0f;
    p->UpdateThink();
    EXPECT_EQ(p->stateFlags & kStateFlagFrozen, 0u);
    EXPECT_FLOAT_EQ(p->inputRecord.stickMagnitude, 1.0f);
}

}  // namespace

namespace {

using PlayerActions = player_test::PlayerTest;

// In a mission battle a start needs a pending entry together with heat mode or ability 53, and bit
// 21 of the protect flags must be clear. Heat mode without an entry is not enough. Outside mission
// battles the entry alone will do.
TEST_F(PlayerActions, HeatActionsStartOnlyEngagedInHeatModeOrWithAbility53) {
    Hodan* p = MakePlayer();
    auto* hact = static_cast<CHActInterfaceFighter*>(p->FindModuleByName(kHActInterfaceFighterName));
    ASSERT_NE(hact, nullptr);
    EXPECT_EQ(p->CanStartHeatAction(), 0);  // no heat-action manager
    // The manager is not deleted here because the action manager owns actions created this way.
    // The pending entry 0 set in the loop is the index of the single table row installed below, so
    // the table has to be in place before the cases run.
    auto* manager = new CActionHActManager(112, 0, 0, kActionNoParent);
    zelk_test::HActCsvSpec spec;
    spec.entries.push_back({});
    spec.entries[0].name = "h_press";
    spec.entries[0].kind = 0;  // started by a press
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
    struct Case {
        bool engaged, heatMode, ability53, banned;
        int32_t want;
    };
    const Case cases[] = {
        {true, true, false, false, 1},  {true, false, true, false, 1}, {true, false, false, false, 0},
        {false, true, false, false, 0}, {true, true, false, true, 0},
    };
    for (const Case& c : cases) {
        hact->GetSetup()->entry = c.engaged ? 0 : -1;  // a pending heat action
        p->stateFlags = c.heatMode ? p->stateFlags | (1u << 24) : p->stateFlags & ~(1u << 24);
        p->SetAbility(53, c.ability53 ? 1 : 0);
        p->protectFlags = c.banned ? 1u << 21 : 0;
        EXPECT_EQ(p->CanStartHeatAction(), c.want) << c.engaged << c.heatMode << c.ability53 << c.banned;
    }
    MissionAttributeStandIn = 0;  // outside mission battles heat mode is not needed
    p->protectFlags = 0;
    hact->GetSetup()->entry = 0;
    p->stateFlags &= ~(1u << 24);
    p->SetAbility(53, 0);
    EXPECT_EQ(p->CanStartHeatAction(), 1);
}

// A heat action started by script runs the player's own start: with the heat-action manager taking requests
// the player leads it and enters the heat-action state; knocked out, or without the manager, nothing starts.
TEST_F(PlayerActions, AScriptedHeatActionStartRunsThePlayersOwnStart) {
    Hodan* p = MakePlayer();
    // The request is set to a known state first, so an attempt that is turned down can be
    // recognised by leaving it untouched.
    p->requestedState = kStateNeutral;
    p->RequestHeatAction();
    EXPECT_EQ(p->requestedState, kStateNeutral) << "no heat-action manager";
    auto* manager = new CActionHActManager(112, 0, 0, kActionNoParent);
    zelk_test::HActCsvSpec spec;
    spec.entries.push_back({});
    spec.entries[0].name = "h_press";
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
    // As a mission leaves it: idle, and heat actions may be asked for.
    manager->m_state = eHActIdle;
    manager->m_flags |= kHActFlagEnabled;
    ASSERT_TRUE(manager->CanAcceptRequest());
    p->stateFlags |= kStateFlagKnockedOut;
    p->RequestHeatAction();
    EXPECT_EQ(p->requestedState, kStateNeutral) << "knocked out";
    p->stateFlags &= ~kStateFlagKnockedOut;
    p->RequestHeatAction();
    EXPECT_EQ(p->requestedState, kStateHeatAction);
}

TEST_F(PlayerActions, HeatActionsWaitForTheManagerAndTheChaseBattlesRules) {
    Hodan* p = MakePlayer();
    auto* hact = static_cast<CHActInterfaceFighter*>(p->FindModuleByName(kHActInterfaceFighterName));
    ASSERT_NE(hact, nullptr);
    auto* manager = new CActionHActManager(112, 0, 0, kActionNoParent);
    zelk_test::HActCsvSpec spec;
    spec.entries.push_back({});
    spec.entries[0].name = "h_press";
    spec.entries[0].kind = 0;
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
    hact->GetSetup()->entry = 0;
    p->stateFlags |= 1u << 24;  // heat mode
    ASSERT_EQ(p->CanStartHeatAction(), 1);
    // A heat action already playing: nothing new starts.
    manager->m_state = eHActPlay;
    EXPECT_EQ(p->CanStartHeatAction(), 0);
    // The manager is taken out of its playing state again. Otherwise that alone would refuse each
    // case below and hide the rule the case is about.
    manager->m_state = eHActNotStarted;

    struct Case {
        const char* what;
        int32_t event;
        int32_t escape;
        uint32_t frozen;
        int32_t flag;  // named flag set (0 none)
        bool chaseForbids;
        int32_t want;
    };
    // The rows work in pairs that differ in one condition. A chase that forbids heat actions does
    // so in event 6 but not in event 7, and the frozen flag refuses them in event 6 in an escape
    // mission but not outside one. Flags 1237 and 1238 each refuse them on their own.
    const Case cases[] = {
        {"escape chase battle", 6, 1, 0, 0, false, 1},
        {"frozen in it", 6, 1, kStateFlagFrozen, 0, false, 0},
        {"flag 1237", 9, 1, 0, 1237, false, 0},
        {"flag 1238", 9, 1, 0, 1238, false, 0},
        {"the chase forbids it", 6, 1, 0, 0, true, 0},
        {"the chase forbids it outside its battles", 7, 1, 0, 0, true, 1},
        {"frozen outside escape missions", 6, 0, kStateFlagFrozen, 0, false, 1},
    };
    MissionAttributeStandIn = 1u << 31;  // escape missions are free-roam missions
    auto* chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    for (const Case& c : cases) {
        fighters->battleEventIndex = c.event;
        EscapeMissionStandIn = c.escape;
        // The frozen bit is replaced for each case while the other state bits, heat mode among
        // them, are kept.
        p->stateFlags = (p->stateFlags & ~kStateFlagFrozen) | c.frozen;
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        // A running chase allows them; one whose outcome is decided forbids them.
        chase->stateByte = c.chaseForbids ? (kChaseStateRun | kChaseStateDecided) : kChaseStateRun;
        EXPECT_EQ(p->CanStartHeatAction(), c.want) << c.what;
        // Named flags are shared state, so one left set would still be in force for the rows that
        // follow.
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 0);
    }
    chase->stateByte = kChaseStateRun;
    EscapeMissionStandIn = 0;
    fighters->battleEventIndex = 0;
}

// Bit 0 of the mask stands for hand 0 and bit 1 for hand 1. One contact wears a single object:
// hand 1's if its bit is set and it holds something, otherwise hand 0's under the same conditions.
// The loss is 10 points, or 5 with ability 3.
TEST_F(PlayerActions, WeaponContactWearsTheObjectOfOneHand) {
    struct Case {
        int32_t mask;
        bool hand0, hand1;
        int32_t ability3;
        int32_t wear0, wear1;
    };
    const Case cases[] = {
        {3, true, true, 0, 0, 10},   // both bits: hand 1 first
        {1, true, true, 0, 10, 0},
        {2, true, false, 0, 0, 0},   // hand 1's bit, but hand 1 is empty
        {3, true, false, 0, 10, 0},  // then hand 0
        {3, true, true, 1, 0, 5},    // ability 3 halves the wear
        {0, true, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Hodan* p = MakePlayer();
        reactive_object objects[2];
        WeaponParamRecord params[2];
        const bool holds[2] = {c.hand0, c.hand1};
        for (int32_t h = 0; h < 2; ++h) {
            objects[h].durability = 100;
            if (holds[h]) {
                ASSERT_TRUE(p->m_arms.Take(&objects[h], &params[h], 10 + h, h, 0, 1));
            }
        }
        // Ability 3 comes with abilities 0, 1 and 2 together.
        for (int32_t a = 0; a < 3; ++a) p->SetAbility(a, c.ability3);
        ASSERT_EQ(p->HasAbility(3), c.ability3);
        p->WearHeldObjects(c.mask);
        EXPECT_EQ(100 - objects[0].durability, c.wear0) << c.mask;
        EXPECT_EQ(100 - objects[1].durability, c.wear1) << c.mask;
        // The objects and their parameters are locals of this pass. They have to leave the
        // player's hands while the player still exists and before they go out of scope, so the
        // drop comes before the fighters are cleared.
        p->m_arms.Drop(4, 1);
        ClearFighters();
    }
}

// The damage state is tried first, while the queue is still empty. In the other order the hit
// queued in neutral would remain, and a touch wrongly accepted during damage could not be told
// from it.
TEST_F(PlayerActions, TouchesQueueAPowerlessHitUnlessAlreadyHit) {
    Hodan* p = MakePlayer();
    const float point[4] = {1, 2, 3, 1};
    p->state = kStateDamage;
    p->QueueTouchHitAt(point);
    EXPECT_EQ(p->queuedHit.kind, 0);
    p->state = kStateNeutral;
    p->QueueTouchHitAt(point);
    EXPECT_EQ(p->queuedHit.kind, 5);
    EXPECT_EQ(p->queuedHit.power, 0.0f);
    EXPECT_EQ(p->queuedHit.point[1], 2.0f);
}

TEST_F(PlayerActions, ChaseModeSwitchesTheHeatActionEntriesAndTakesTheIdleMoveset) {
    Hodan* p = MakePlayer(2);
    auto* hact = static_cast<CHActInterfaceFighter*>(p->FindModuleByName(kHActInterfaceFighterName));
    // The gauge and the held object start out non-zero so that entering the chase has something to
    // change: the stamina of 3 out of 40 must become 0 out of 0, and the object of kind 4 must be
    // gone from the hand.
    p->status->chaseStaminaMax = 40;
    p->status->chaseStamina = 3;
    p->held[0].kind = 4;
    p->EnterChaseMode(0, true);  // a pursuer (chase bit 28) gets the two pursuit entries
    EXPECT_TRUE(p->IsChasing());
    EXPECT_EQ(hact->GetLimitter()->restricted, 1);
    ASSERT_EQ(hact->GetLimitter()->count, 2);
    EXPECT_EQ(hact->GetLimitter()->items[0], 8000);
    // Without a chase table the chaser-type row is empty: the gauge is reset to its maximum of 0.
    EXPECT_EQ(p->GetMaxChaseStamina(), 0);
    EXPECT_EQ(p->GetChaseStamina(), 0);
    EXPECT_FALSE(p->HoldsAnything());
    p->LeaveChaseMode();
    EXPECT_FALSE(p->IsChasing());
    EXPECT_EQ(hact->GetLimitter()->restricted, 0);
    EXPECT_EQ(hact->GetLimitter()->count, 0);
    // For protagonist 2, 291 is what GetIdleMoveset(0) returns, so leaving the chase puts back the
    // idle moveset of the protagonist in play.
    EXPECT_EQ(p->moveset, 291);
}

}  // namespace

namespace {

using PlayerTalk = player_test::PlayerTest;

TEST_F(PlayerTalk, ScriptedEntryDropsHeldStylesUnlessTheTalkIsBusy) {
    CMission mission;
    CurrentMissionStandIn = &mission;
    MissionAttributeStandIn = 1u << 31;
    Hodan* p = MakePlayer();
    auto* talk = static_cast<HumanTalkEmotion*>(p->FindModuleByName(kHumanTalkEmotionName));
    ASSERT_NE(talk, nullptr);
    Save().SetStyle(0x4000);
    p->held[0].kind = 2;
    // While the talk module is not playing, ScriptedEnter leaves style 0x4000 alone. Once it is
    // playing, the same call switches to 0x2000 and stores 0x4000 in previousBattleStyle.
    talk->SetPlaying(0);
    p->ScriptedEnter();
    EXPECT_EQ(GetPlayerBattleStyle(), 0x4000u);
    talk->SetPlaying(1);
    p->ScriptedEnter();
    EXPECT_EQ(GetPlayerBattleStyle(), 0x2000u);
    EXPECT_EQ(p->previousBattleStyle, 0x4000u);
    // Leaving the chase of event 14 takes the kind-5 prop back (its mask bit goes), keeping it in the hand.
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    talk->propMask = HumanTalkEmotion::PropBit(5);
    // Event 13 serves as the control: the same call leaves the prop's bit in the mask, so its
    // release below depends on the event index being 14.
    fighters->battleEventIndex = 13;
    p->LeaveChaseMode();
    EXPECT_EQ(talk->propMask, HumanTalkEmotion::PropBit(5));
    fighters->battleEventIndex = 14;
    p->LeaveChaseMode();
    EXPECT_EQ(talk->propMask, 0u);
}

}  // namespace

namespace {

using PlayerOverrides = player_test::PlayerTest;

TEST_F(PlayerOverrides, TheFighterStepsReachThePlayersAnswers) {
    Hodan* p = MakePlayer(1);
    // The questions are asked through a Fighter pointer, so a player function that merely hid the
    // base version, without overriding it, would give the wrong answers here.
    Fighter* f = p;
    EXPECT_EQ(f->GetEntryComboTable(0), 151);
    g_EquipGroupProtection[0] = 30;
    EXPECT_EQ(f->FilterDamage(100, 0), 70);
    p->inputRecord.stickMagnitude = 0.1f;
    EXPECT_EQ(f->ChooseGetUpDirection(), 0);  // a slack stick is always 0 for the player
    p->inputRecord.stickMagnitude = 1.0f;
    p->inputRecord.stickAngle = 0xC000;
    EXPECT_EQ(f->ChooseGetUpDirection(), 2);
    EXPECT_EQ(f->IsOffHandReady(), 1);
}

// Bit 26 of the attack flags records a swing that still has to be paid for. Nothing is worn while
// the attack state lasts. The first update after it charges one hand 100 points, or 50 with
// ability 3, and clears the bit, so a second update costs nothing.
TEST_F(PlayerOverrides, AHeldWeaponSwingWearsOneHandOnceOutsideTheAttackState) {
    struct Case {
        int32_t kind;
        bool ability3;
        bool bothHands;
        int32_t hand0Loss, hand1Loss;
    } const cases[] = {
        {9, false, true, 0, 100},   // hand 1 first, and only one hand
        {9, true, true, 0, 50},     // ability 3 halves it
        {9, false, false, 100, 0},  // hand 0 alone
        {7, false, true, 0, 0},     // not a swinging weapon
    };
    for (const Case& c : cases) {
        Save().SetStyle(0x4000);  // not the weapon style: the player cannot be grabbed
        Hodan* p = MakePlayer();
        if (c.ability3) {
            for (int32_t part : {0, 1, 2}) p->SetAbility(part, 1);  // ability 3 comes with the three together
        }
        ASSERT_EQ(p->HasAbility(3), c.ability3 ? 1 : 0);
        WeaponParamRecord params;
        params.kind = c.kind;
        reactive_object stick0, stick1;
        stick0.durability = stick1.durability = 1000;
        ASSERT_TRUE(p->m_arms.Take(&stick0, &params, 11, 0, p->GetSlot(), 1));
        if (c.bothHands) {
            ASSERT_TRUE(p->m_arms.Take(&stick1, &params, 12, 1, p->GetSlot(), 1));
        }
        // This form of taking runs no hooks: the player's view of its hands is given as the hooks would.
        p->held[0].kind = c.kind;
        p->held[1].kind = c.bothHands ? c.kind : 0;
        p->attackFlags |= 1u << 26;
        p->state = kStateAttack;
        Fighter* f = p;
        f->UpdateHeldWeaponAttack();
        // Checking the sum of both durabilities covers the two hands at once, whichever of them
        // the case will wear later.
        EXPECT_EQ(stick0.durability + stick1.durability, 2000) << c.kind << ": nothing worn while swinging";
        p->state = kStateNeutral;
        f->UpdateHeldWeaponAttack();
        f->UpdateHeldWeaponAttack();  // the bit is gone: worn once
        EXPECT_EQ(1000 - stick0.durability, c.hand0Loss) << c.kind << " " << c.ability3;
        EXPECT_EQ(1000 - stick1.durability, c.hand1Loss) << c.kind << " " << c.ability3;
        // The cleared bit is required for the swinging kind alone. For kind 7 the test asks just
        // that no durability is lost and leaves open what becomes of the bit.
        if (c.kind == 9) {
            EXPECT_FALSE(p->attackFlags & (1u << 26));
        }
        // Both sticks are locals of this pass, so they must be out of the player's hands before
        // the player is cleared and they go out of scope.
        p->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        ClearFighters();
    }
}

}  // namespace

namespace {
namespace player_recovery_test {

using PlayerRecovery = player_test::PlayerTest;

TEST_F(PlayerRecovery, TheStopAfterARunFollowsTheSideOfTheLastDown) {
    Hodan* p = MakePlayer();
    // The resolver returns 9000 plus the requested code, so the result shows which code was asked
    // for: 9205 means code 205. A result of 0 cannot come from a non-negative code, so side 4 is
    // answered without a motion from the moveset.
    SetMovesetResolver([](int32_t, int32_t code) { return 9000 + code; });
    // For kinds 0 and 3 the four sides 0 to 3 ask for codes 205, 208, 207 and 206, which do not
    // run in the order of the sides. Kind 7 has codes of its own, 65 for side 0 and 66 for side 3.
    struct Case {
        uint8_t side, kind;
        int32_t motion;
    } const cases[] = {{0, 0, 9205}, {1, 0, 9208}, {2, 3, 9207}, {3, 0, 9206}, {0, 7, 9065}, {3, 7, 9066}, {4, 0, 0}};
    for (const Case& c : cases) {
        p->downSide = c.side;
        p->downKind = c.kind;
        EXPECT_EQ(p->GetRecoveryMotion(), c.motion) << int(c.side) << " " << int(c.kind);
    }
    // The resolver is set globally and would otherwise go on answering with these made-up motion
    // numbers in later tests.
    SetMovesetResolver(nullptr);
}

}  // namespace player_recovery_test
}  // namespace
