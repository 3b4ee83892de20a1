// The grab queries (grab kind, grab target, grabbable now, throw direction) and the grab states.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_lines.h"
#include "src/fighter/grab_table.h"
#include "src/fighter/stage_part_hit_listener.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"

namespace {
namespace body_grab_states_test {

class Grabber : public Fighter {
public:
    using Fighter::Fighter;
    uint64_t skills = 0;
    int32_t protagonist = 0;
    int32_t HasSkill(int32_t skill) const override { return skill >= 0 && skill < 64 && (skills >> skill) & 1u; }
    int32_t IsProtagonist() const override { return protagonist; }
    int32_t IsEnemy() const override { return role == kRoleEnemy || role == kRoleNamedEnemy ? 1 : 0; }
    int32_t IsOpponentRole(int32_t r) const override {
        return role == kRolePlayer ? (r == kRoleEnemy || r == kRoleNamedEnemy) : r == kRolePlayer;
    }
};

class BodyGrabStates : public fighter_test::FighterWorld {
protected:
    Grabber* Place(int32_t slot, uint8_t role, float x, float z, int32_t heading = 0) {
        Grabber* f = PlaceFighter<Grabber>(slot, role, x, z);
        f->SetAngle(uint16_t(heading));
        f->protagonist = role == kRolePlayer;
        return f;
    }
};

TEST_F(BodyGrabStates, TheGrabKindFollowsTheSideAndALyingTargetsPose) {
    struct Case {
        int32_t targetHeading;  // the grabber stands at -z of the target
        bool lying;
        int32_t pose;
        bool skill39;
        int32_t kind;
    } const cases[] = {
        {0x8000, false, 0, false, 1}, {0, false, 0, false, 2},  {0x3000, false, 0, false, 2},
        {0x9000, false, 0, false, 1}, {0x8000, true, 0, false, 0}, {0x8000, true, 0, true, 3},
        {0x8000, true, 1, true, 6},  {0, true, 0, true, 5},     {0, true, 1, true, 4},
    };
    for (const Case& c : cases) {
        Grabber* g = Place(0, kRolePlayer, 0, 0);
        Grabber* t = Place(1, kRoleEnemy, 0, 1, c.targetHeading);
        g->skills = c.skill39 ? 1ull << 39 : 0;
        t->bodyMotion.part[17] = c.lying ? 2 : 0;
        t->lyingPose = uint8_t(c.pose);
        EXPECT_EQ(g->ChooseGrabKind(1), c.kind) << c.targetHeading << " " << c.lying << " " << c.pose;
        delete t;
        delete g;
    }
}

TEST_F(BodyGrabStates, TheLockOnTargetIsGrabbableUpToTwoUnitsAheadAtTheSameHeight) {
    struct Case {
        float x, y, z;
        bool grabbable;
    } const cases[] = {
        {0, 0, 2.0f, true},   {0, 0, 2.01f, false},                        // distance squared 4 still counts
        {0, 0.3f, 1, true},   {0, 0.31f, 1, false},                        // height difference at most 0.3
        {1.9f, 0, 0.5f, false},                                            // more than 12,743 units to the side
        {0.5f, 0, 1.0f, true},
    };
    for (const Case& c : cases) {
        Grabber* g = Place(0, kRolePlayer, 0, 0);
        Grabber* t = Place(1, kRoleEnemy, c.x, c.z);
        t->SetPosition(EntityVec4{c.x, c.y, c.z, 0});
        g->lockOnSlot = 1;
        EXPECT_EQ(g->FindGrabTarget(0) == 1, c.grabbable) << c.x << " " << c.y << " " << c.z;
        delete t;
        delete g;
    }
}

TEST_F(BodyGrabStates, TargetsThatCannotBeGrabbedAreRefused) {
    struct Case {
        const char* what;
        void (*shape)(Grabber& target);
    } const cases[] = {
        {"dead", [](Grabber& t) { t.stateFlags |= kStateFlagDead; }},
        {"protected", [](Grabber& t) { t.protectFlags |= 1u << 5; }},
        {"kind 15", [](Grabber& t) { t.kind = 15; }},
        {"already grabbing", [](Grabber& t) { t.stateFlags |= kStateFlagGrab19; }},
        {"a friend", [](Grabber& t) { t.role = kRolePlayer; }},
        {"in a heat action", [](Grabber& t) { t.state = kStateHeatAction; }},
        {"down without a pose part", [](Grabber& t) { t.state = kStateDown; }},
    };
    for (const auto& c : cases) {
        Grabber* g = Place(0, kRolePlayer, 0, 0);
        Grabber* t = Place(1, kRoleEnemy, 0, 1);
        g->lockOnSlot = 1;
        ASSERT_EQ(g->FindGrabTarget(0), 1) << c.what;
        c.shape(*t);
        EXPECT_EQ(g->FindGrabTarget(0), -1) << c.what;
        delete t;
        delete g;
    }
}

TEST_F(BodyGrabStates, GrabbableNowByState) {
    struct Case {
        int32_t state, phase, grabPhase;
        uint8_t part17, part23;
        bool yes;
    } const cases[] = {
        {0, 0, 0, 0, 0, true},  {3, 0, 0, 0, 0, true},  {7, 0, 0, 0, 0, true},   {19, 0, 0, 0, 0, true},
        {20, 0, 0, 0, 0, true}, {5, 0, 0, 0, 0, false}, {5, 0, 0, 0, 2, true},   {4, 0, 0, 0, 0, false},
        {4, 0, 0, 2, 0, true},  {6, 0, 0, 0, 0, false}, {6, 1, 0, 0, 0, true},   {12, 0, 6, 0, 0, true},
        {12, 0, 10, 0, 0, false}, {12, 0, 11, 0, 0, true}, {12, 0, 12, 0, 0, false},
    };
    Grabber* t = Place(1, kRoleEnemy, 0, 1);
    for (const Case& c : cases) {
        t->state = c.state;
        t->phase = c.phase;
        t->grabPhase = c.grabPhase;
        t->bodyMotion.part[17] = c.part17;
        t->bodyMotion.part[23] = c.part23;
        EXPECT_EQ(t->CanBeGrabbedNow(0, 0) != 0, c.yes) << c.state << " " << c.phase << " " << c.grabPhase;
        EXPECT_EQ(t->CanBeGrabbedNow(0, 1), 1);  // forced: whatever the state
    }
    // Neither protagonist, enemy nor ally: never.
    Grabber* other = Place(2, 6, 0, 2);
    EXPECT_EQ(other->CanBeGrabbedNow(0, 1), 0);
}

TEST_F(BodyGrabStates, WithoutALockOnTheBestScoreBelowTwoWins) {
    Grabber* g = Place(0, kRolePlayer, 0, 0);
    Place(1, kRoleEnemy, 0.9f, 1.0f);  // nearer but well off to the side
    Place(2, kRoleEnemy, 0, 1.2f);     // straight ahead
    EXPECT_EQ(g->FindGrabTarget(0), 2);
    // Pushing the stick to the right turns the search that way.
    g->inputRecord.stickMagnitude = 1.0f;
    g->inputRecord.stickAngle = uint16_t(-0x2000);
    EXPECT_EQ(g->FindGrabTarget(0), 1);
    EXPECT_EQ(g->FindGrabTarget(1), 2);  // a tackle ignores the stick
    // Nobody scores below 2: none.
    Grabber* lone = Place(3, kRolePlayer, 20, 20);
    EXPECT_EQ(lone->FindGrabTarget(0), -1);
}

TEST_F(BodyGrabStates, ThrowsGoTowardTheNearestFoeNearTheThrowLine) {
    Grabber* g = Place(0, kRolePlayer, 0, 0);
    // Nobody around: straight back.
    EXPECT_EQ(g->FindThrowDirection(), 0x8000);
    g->grabKind = 12;
    EXPECT_EQ(g->FindThrowDirection(), 0x4000);  // kinds 12 and 13 throw to the side
    g->grabKind = 1;
    Place(1, kRoleEnemy, 0.5f, -4.0f);  // behind, a little to the side
    Place(2, kRoleEnemy, 0, 5.0f);      // ahead: off the line
    const int32_t toward = fighters->GetDirection(0, 1);
    EXPECT_EQ(g->FindThrowDirection(), toward & 0xFFFF);
    // With the stick pushed the line follows the stick.
    g->inputRecord.stickMagnitude = 1.0f;
    g->inputRecord.stickHeading = 0;
    EXPECT_EQ(g->FindThrowDirection(), fighters->GetDirection(0, 2) & 0xFFFF);
}

TEST_F(BodyGrabStates, TheGrabAttemptReachesTurnsAndAsksForTheReachGrab) {
    struct Case {
        int32_t targetHeading;  // the target faces the grabber (front grab, kind 1) or away (kind 2)
        int32_t kind, motion;
    } const cases[] = {{0x8000, 14, 3489}, {0, 2, 3487}};
    for (const Case& c : cases) {
        Grabber* g = Place(0, kRoleEnemy, 0, 0, 0x1800);
        Grabber* t = Place(1, kRolePlayer, 0, 1.5f, c.targetHeading);
        g->lockOnSlot = 1;
        g->RequestState(kStateGrabAttempt);
        g->GrabAttemptEnter();
        EXPECT_EQ(g->grabAttemptKind, c.kind);
        EXPECT_EQ(g->bodyMotion.code, c.motion);
        g->GrabAttemptUpdate();
        EXPECT_EQ(g->GetAngle(), 0x1000);  // turned toward the target by one step of 2048
        EXPECT_EQ(g->pendingGrabPhase, 0);
        g->bodyMotion.part[3] = 2;
        g->GrabAttemptUpdate();
        EXPECT_EQ(g->pendingGrabKind, c.kind);
        EXPECT_EQ(g->pendingGrabPhase, 35);
        EXPECT_EQ(g->pendingGrabPartner, 1);
        EXPECT_EQ(g->grabAttemptKind, 0);  // asked once
        g->bodyMotion.done = 1;
        g->GrabAttemptLateUpdate();
        EXPECT_EQ(g->GetRequestedState(), kStateNeutral);
        delete t;
        delete g;
    }
}

TEST_F(BodyGrabStates, AGrabRequestIsKeptOnlyForAPhaseItsKindHas) {
    struct Case {
        int32_t kind, phase;
        bool kept;
    } const cases[] = {
        // The front grab's rows, its stick throw, hold move and guard throw; no toward throw of its own.
        {1, 1, true}, {1, 14, true}, {1, 54, true}, {1, 15, true}, {1, 59, true}, {1, 10, false}, {1, 16, false},
        // The back grab has the front grab's phases and a reach grab, and nothing past them.
        {2, 1, true}, {2, 4, true}, {2, 9, true}, {2, 35, true}, {2, 10, false}, {2, 11, false},
        // Lying grabs: kind 3 goes on to its hold; kinds 5 and 6 only throw.
        {3, 1, true}, {3, 2, true}, {3, 3, false}, {5, 9, true}, {6, 9, true}, {5, 1, false},
        // The stick throws of kinds 9-10 and 46, the hold they turn into, the charged throw's follow-up.
        {9, 54, true}, {10, 54, true}, {46, 54, true}, {11, 2, true}, {11, 12, true}, {27, 2, true},
        {47, 2, true}, {12, 65, true}, {13, 65, true}, {11, 9, false},
        // Enemy grabs: the reach grab and its hold, and the default kinds' broken hold.
        {14, 35, true}, {14, 2, true}, {14, 17, true}, {15, 17, true}, {21, 35, true}, {57, 35, true},
        {16, 17, false}, {18, 35, false}, {14, 1, false},
        // The tackle: its own rows, the direct attacks, the counters.
        {60, 11, true}, {60, 18, true}, {60, 26, true}, {60, 33, true}, {60, 44, true}, {60, 51, true},
        {60, 55, true}, {60, 58, true}, {60, 66, true}, {60, 67, true}, {60, 68, true}, {60, 70, true},
        {60, 43, true}, {60, 1, false}, {60, 34, false}, {60, 52, false}, {60, 59, false}, {60, 71, false},
        {0, 1, false}, {61, 1, false}, {1, 0, false},
    };
    Grabber* g = Place(0, kRolePlayer, 0, 0);
    for (const Case& c : cases) {
        g->ClearPairRequest();
        g->RequestGrabPhase(1, 8, 3);  // an earlier request the refused one must not disturb
        EXPECT_EQ(g->RequestGrabPhase(c.kind, c.phase, 1), c.kept) << c.kind << " " << c.phase;
        EXPECT_EQ(g->pendingGrabKind, c.kept ? c.kind : 1) << c.kind << " " << c.phase;
        EXPECT_EQ(g->pendingGrabPhase, c.kept ? c.phase : 8) << c.kind << " " << c.phase;
        EXPECT_EQ(g->pendingGrabPartner, c.kept ? 1 : 3) << c.kind << " " << c.phase;
    }
}

// Every kind that grabs (phase 1 or a reach grab, 35) has the hold it goes on to at the grab's end.
TEST_F(BodyGrabStates, EveryGrabHasAHoldToGoOnTo) {
    for (int32_t kind = 1; kind < kGrabKindCount; ++kind) {
        if (FindGrabPhase(kind, 1) != nullptr || FindGrabPhase(kind, 35) != nullptr) {
            EXPECT_NE(FindGrabPhase(kind == 4 ? 3 : kind, 2), nullptr) << kind;
        }
    }
}

TEST_F(BodyGrabStates, AGrabFromBehindBecomesTheBackGrabPair) {
    // The grabber stands behind the target and presses grab: the back grab starts with its own motions.
    // The held side of the back grab is not known: the held fighter lets go rather than wait in the pair.
    Grabber* g = Place(0, kRolePlayer, 0, 0);
    Grabber* t = Place(1, kRoleEnemy, 0, 1.0f, 0);  // facing away from the grabber
    ASSERT_EQ(g->ChooseGrabKind(1), 2);
    ASSERT_EQ(g->HasGrabPhase1(2), 1);
    ASSERT_TRUE(g->RequestGrabPhase(2, 1, 1));
    g->StartPairAction(1, 2, 1, 1);
    t->StartPairAction(0, 2, 1, 0);
    ASSERT_EQ(g->GetRequestedState(), 9);
    ASSERT_EQ(t->GetRequestedState(), 10);
    g->HoldEnter();
    t->HeldEnter();
    EXPECT_EQ(g->bodyMotion.code, 447);
    EXPECT_EQ(t->grabPartnerSlot, kNoSlot);
    EXPECT_EQ(t->GetRequestedState(), kStateNeutral);
    g->grabPartnerSlot = 1;  // the holder's side alone, as it runs with a held side that plays
    // At the end of the grab motion the hold follows, with the back grab's hold motion.
    g->ClearPairRequest();
    g->bodyMotion.done = 1;
    g->HoldLateUpdate();
    ASSERT_EQ(g->pendingGrabPhase, 2);
    g->StartPairAction(1, 2, 2, 1);
    g->HoldEnter();
    EXPECT_EQ(g->bodyMotion.code, 452);
}

TEST_F(BodyGrabStates, AGrabOfALyingFighterGoesOnToItsHold) {
    // Kinds 3 and 4 grab a lying fighter; at the grab motion's end both hold as kind 3.
    for (const int32_t kind : {3, 4}) {
        Grabber* g = Place(0, kRolePlayer, 0, 0);
        Grabber* t = Place(1, kRoleEnemy, 0, 1.0f, 0x8000);
        g->StartPairAction(1, kind, 1, 1);
        t->StartPairAction(0, kind, 1, 0);
        g->HoldEnter();
        if (kind == 3) {
            EXPECT_EQ(g->bodyMotion.code, 2411);
        }
        g->HoldLateUpdate();
        EXPECT_EQ(g->pendingGrabPhase, 0);  // the grab motion still plays
        g->bodyMotion.done = 1;
        g->HoldLateUpdate();
        EXPECT_EQ(g->pendingGrabKind, 3) << kind;
        EXPECT_EQ(g->pendingGrabPhase, 2) << kind;
        EXPECT_EQ(g->pendingGrabPartner, 1) << kind;
        EXPECT_EQ(g->grabPartnerSlot, 1) << kind;  // nobody let go
        EXPECT_NE(g->GetRequestedState(), kStateNeutral) << kind;
        delete t;
        delete g;
    }
}

// A row whose halves the content does not give still runs: the performer keeps its motion, the receiver has
// nothing of its own to play and lets go at once in every receiver state, and the holder then gets out too
// (the motion it kept may be one that never ends).
TEST_F(BodyGrabStates, ARowWithoutMotionsLetsTheReceiverGo) {
    struct Case {
        int32_t kind, phase, receiverState;
    } const cases[] = {{14, 35, 10}, {2, 1, 10}, {60, 55, 12}, {60, 26, 12}, {1, 54, 18}, {11, 12, 18}};
    for (const Case& c : cases) {
        Grabber* g = Place(0, kRoleEnemy, 0, 0);
        Grabber* t = Place(1, kRolePlayer, 0, 1.0f, 0x8000);
        g->PlayBodyMotion(461);
        t->PlayBodyMotion(462);
        ASSERT_TRUE(g->RequestGrabPhase(c.kind, c.phase, 1)) << c.kind << " " << c.phase;
        g->StartPairAction(1, c.kind, c.phase, 1);
        t->StartPairAction(0, c.kind, c.phase, 0);
        ASSERT_EQ(t->GetRequestedState(), c.receiverState) << c.kind << " " << c.phase;
        const int32_t performerState = g->GetRequestedState();
        if (performerState == 9) g->HoldEnter();
        if (performerState == 11) g->ThrowEnter();
        if (performerState == 17) g->GrabHoldPostEnter();
        EXPECT_EQ(g->bodyMotion.code, c.kind == 2 ? 447 : 461) << c.kind << " " << c.phase;
        if (c.receiverState == 10) t->HeldEnter();
        if (c.receiverState == 12) t->ThrownEnter();
        if (c.receiverState == 18) t->GrabHeldPostEnter();
        EXPECT_EQ(t->bodyMotion.code, 462) << c.kind << " " << c.phase;
        EXPECT_EQ(t->GetRequestedState(), kStateNeutral) << c.kind << " " << c.phase;
        EXPECT_EQ(t->grabPartnerSlot, kNoSlot) << c.kind << " " << c.phase;
        EXPECT_EQ(g->grabPartnerSlot, kNoSlot) << c.kind << " " << c.phase;
        // The holder, alone, leaves its pair state too, without waiting for the motion it kept to end.
        g->ClearPairRequest();
        g->bodyMotion.done = 0;
        if (performerState == 9) g->HoldUpdate();
        if (performerState == 11) g->ThrowLateUpdate();
        if (performerState == 17) g->GrabHoldPostLateUpdate();
        EXPECT_EQ(g->GetRequestedState(), kStateNeutral) << c.kind << " " << c.phase;
        delete t;
        delete g;
    }
}

// A holder in slot 0 and the fighter it holds in slot 1, both in the states of one grab phase.
struct GrabPair {
    Grabber* holder;
    Grabber* held;
};

class BodyGrabPairs : public BodyGrabStates {
protected:
    GrabPair Pair(int32_t kind, int32_t phase, uint8_t holderRole = kRolePlayer, uint8_t heldRole = kRoleEnemy) {
        Grabber* holder = Place(0, holderRole, 0, 0);
        Grabber* held = Place(1, heldRole, 0, 1.0f, 0x8000);
        holder->StartPairAction(1, kind, phase, 1);
        held->StartPairAction(0, kind, phase, 0);
        return {holder, held};
    }
    static void Clear(Grabber* f) {
        f->ClearPairRequest();
        f->inputRecord = FighterInputRecord{};
    }
};

TEST_F(BodyGrabPairs, TheHolderMovesFromTheGrabToTheHoldAndWalksWithTheStick) {
    GrabPair p = Pair(1, 1);
    ASSERT_EQ(p.holder->GetRequestedState(), 9);
    ASSERT_EQ(p.held->GetRequestedState(), 10);
    p.holder->HoldEnter();
    EXPECT_EQ(p.holder->bodyMotion.code, 438);
    EXPECT_EQ(p.holder->lastGrabPartner, 1);
    p.held->HeldEnter();
    EXPECT_EQ(p.held->bodyMotion.code, 116);
    p.holder->HoldLateUpdate();
    EXPECT_EQ(p.holder->pendingGrabPhase, 0);  // the grab motion still plays
    p.holder->bodyMotion.done = 1;
    p.holder->HoldLateUpdate();
    EXPECT_EQ(p.holder->pendingGrabPhase, 2);
    EXPECT_EQ(p.holder->pendingGrabKind, 1);
    EXPECT_EQ(p.holder->pendingGrabPartner, 1);
    // In the hold the stick starts the hold walk, and letting it go stops it.
    p.holder->StartPairAction(1, 1, 2, 1);
    Clear(p.holder);
    p.holder->inputRecord.stickMagnitude = 0.5f;
    p.holder->HoldLateUpdate();
    EXPECT_EQ(p.holder->pendingGrabPhase, 5);
    p.holder->StartPairAction(1, 1, 5, 1);
    Clear(p.holder);
    p.holder->HoldLateUpdate();
    EXPECT_EQ(p.holder->pendingGrabPhase, 2);
    // A holder whose partner is gone lets go and returns to neutral.
    delete p.held;
    p.holder->HoldUpdate();
    EXPECT_EQ(p.holder->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(p.holder->grabPartnerSlot, kNoSlot);
}

TEST_F(BodyGrabPairs, TheHoldersButtonsPickTheNextPhase) {
    struct Case {
        uint16_t pressed, held;
        float stick;
        uint64_t skills;
        int32_t phase;
    } const cases[] = {
        {1u << 1, 0, 0, 0, 8},              // heavy attack: the throw
        {1u << 1, 0, 0, 1ull << 40, 8},     // skill 40 needs a phase-64 row, which kind 1 lacks
        {1u << 2, 0, 0, 0, 9},              // grab: the throw ahead
        {1u << 2, 1u << 8, 0, 0, 54},       // toward: phase 10, which kind 1 lacks, falls back to 54
        {1u << 2, 1u << 9, 0, 0, 54},       // away: 54
        {1u << 6, 0, 0, 1ull << 24, 59},    // guard with skill 24
        {1u << 6, 0, 0, 0, 0},              // guard without it: nothing
        {1u << 0, 0, 0.5f, 0, 15},          // attack with the stick: the hold move
        {1u << 0, 0, 0, 0, 12},             // attack: the hold punch
    };
    for (const Case& c : cases) {
        GrabPair p = Pair(1, 2);
        p.holder->HoldEnter();
        p.holder->skills = c.skills;
        p.holder->inputRecord.pressed = c.pressed;
        p.holder->inputRecord.held = c.held;
        p.holder->inputRecord.stickMagnitude = c.stick;
        p.holder->HoldThink();
        EXPECT_EQ(p.holder->pendingGrabPhase, c.phase) << c.pressed << " " << c.held;
        EXPECT_EQ(p.held->pendingGrabPhase, 0);
        delete p.held;
        delete p.holder;
    }
    // A held fighter with skill 63 turns the heavy attack round: it takes the escape phase with the holder.
    GrabPair p = Pair(1, 2);
    p.held->skills = 1ull << 63;
    p.holder->inputRecord.pressed = 1u << 1;
    p.holder->HoldThink();
    EXPECT_EQ(p.holder->pendingGrabPhase, 0);
    EXPECT_EQ(p.held->pendingGrabPhase, 6);
    EXPECT_EQ(p.held->pendingGrabPartner, 0);
}

TEST_F(BodyGrabPairs, TheProtagonistBreaksFreeWithItsLastQuickstepPress) {
    GrabPair p = Pair(1, 2, kRoleEnemy, kRolePlayer);
    p.held->HeldEnter();
    const int32_t presses = p.held->escapeCount;
    ASSERT_GT(presses, 0);
    for (int32_t i = 1; i < presses; ++i) {
        p.held->inputRecord.pressed = 1u << 3;
        p.held->HeldThink();
        ASSERT_EQ(p.holder->pendingGrabPhase, 0) << i;
    }
    p.held->HeldThink();
    EXPECT_EQ(p.holder->pendingGrabPhase, 6);
    EXPECT_EQ(p.holder->pendingGrabPartner, 1);
}

TEST_F(BodyGrabPairs, AnAiFighterStrugglesFreeAfterItsRolesFrames) {
    struct Case {
        uint8_t role;
        int32_t frames;
    } const cases[] = {{kRoleEnemy, 900}, {kRoleNamedEnemy, 600}};
    for (const Case& c : cases) {
        GrabPair p = Pair(1, 2, kRolePlayer, c.role);
        p.held->HeldEnter();
        for (int32_t i = 1; i < c.frames; ++i) {
            p.held->HeldLateUpdate();
            ASSERT_EQ(p.holder->pendingGrabPhase, 0) << i;
        }
        p.held->HeldLateUpdate();
        EXPECT_EQ(p.holder->pendingGrabPhase, 6) << int(c.role);
        delete p.held;
        delete p.holder;
    }
    // A protagonist holder that comes too close loses the grab at once.
    GrabPair p = Pair(1, 2);
    p.held->HeldLateUpdate();
    EXPECT_EQ(p.holder->pendingGrabPhase, 0);
    p.held->SetPosition(EntityVec4{0, 0, 0.45f, 0});
    p.held->HeldLateUpdate();
    EXPECT_EQ(p.holder->pendingGrabPhase, 6);
}

// Only one class of wall stands between the two: the line query blocks that class alone.
uint32_t g_blockedLineClass = 0;
bool BlocksOneClass(const float*, const float*, uint32_t collisionClass) { return collisionClass == g_blockedLineClass; }

TEST_F(BodyGrabPairs, AWallThatPartsFightersBetweenTheHeldAndTheHolderBreaksTheHold) {
    struct Case {
        uint32_t blockedClass;
        int32_t phase;  // the phase the holder is asked for (0: none)
    } const cases[] = {{19, 6}, {4, 0}, {0, 0}};
    const FighterLineQuery before = SetFighterLineQuery(&BlocksOneClass);
    for (const Case& c : cases) {
        g_blockedLineClass = c.blockedClass;
        GrabPair p = Pair(1, 2, kRoleEnemy, kRolePlayer);
        p.held->UpdateStateChange();  // enters the held state
        ASSERT_EQ(p.held->GetState(), 10);
        p.held->UpdateState();  // the held state's late step
        EXPECT_EQ(p.holder->pendingGrabPhase, c.phase) << c.blockedClass;
        delete p.held;
        delete p.holder;
    }
    SetFighterLineQuery(before);
}

TEST_F(BodyGrabPairs, TheChargedGrabAttackThrowsWhenTheHeavyAttackIsLetGoOrItsMotionEnds) {
    constexpr uint16_t kHeavy = 1u << 1;
    struct Case {
        bool held;
        uint8_t chargePart;  // motion part 3
        bool done;
        int32_t phase;  // the phase asked for (0: still charging)
    } const cases[] = {
        {true, 1, false, 0},   // the charge part is on, the button still held: the charge goes on
        {true, 2, false, 0},
        {false, 2, false, 65},  // let go after the charge part: the charged throw
        {true, 2, true, 65},    // the motion ran out while held
        {true, 0, false, 0},
    };
    for (const Case& c : cases) {
        GrabPair p = Pair(12, 64);
        p.holder->UpdateStateChange();  // enters the hold move
        ASSERT_EQ(p.holder->GetState(), 17);
        p.holder->inputRecord.held = c.held ? kHeavy : 0;
        p.holder->bodyMotion.part[3] = c.chargePart;
        p.holder->bodyMotion.done = c.done ? 1 : 0;
        p.holder->UpdateState();  // the hold move's late step
        EXPECT_EQ(p.holder->pendingGrabPhase, c.phase) << c.held << " " << int(c.chargePart) << " " << c.done;
        delete p.held;
        delete p.holder;
    }
}

TEST_F(BodyGrabPairs, TheStruggleTimerRunsOutIntoTheEscape) {
    GrabPair p = Pair(1, 3, kRolePlayer, kRoleEnemy);
    p.held->grabHoldTimeBase = 10;
    p.held->GrabHeldPostEnter();
    EXPECT_EQ(p.held->bodyMotion.code, 119);
    EXPECT_EQ(p.held->phaseB, 10);  // facing the holder: the hold time itself
    for (int32_t i = 1; i < 10; ++i) {
        p.held->GrabHeldPostLateUpdate();
        ASSERT_EQ(p.holder->pendingGrabPhase, 0);
    }
    p.held->GrabHeldPostLateUpdate();
    EXPECT_EQ(p.holder->pendingGrabPhase, 6);
    // Facing away the timer is four times as long.
    GrabPair q = Pair(1, 3, kRolePlayer, kRoleEnemy);
    q.held->grabHoldTimeBase = 10;
    q.held->SetAngle(0);
    q.held->GrabHeldPostEnter();
    EXPECT_EQ(q.held->phaseB, 40);
}

TEST_F(BodyGrabPairs, MashingTheGrabButtonAsOftenAsThePartnersEscapeCountThrows) {
    struct Holdee : Grabber {
        using Grabber::Grabber;
        int32_t GetGrabEscapeCount() const override { return 3; }
    };
    Grabber* holder = Place(0, kRolePlayer, 0, 0);
    FighterSpawnRecord r = fighter_test::Record(kRoleEnemy);
    r.slot = 1;
    auto* held = new Holdee(r, fighters);
    held->OnSetup();
    held->SetPosition(EntityVec4{0, 0, 0.6f, 0});
    fighters->aliveMask |= SlotBit(1);
    fighters->activeMask |= SlotBit(1);
    fighters->roles[1] = kRoleEnemy;
    holder->StartPairAction(1, 1, 3, 1);
    holder->GrabHoldPostEnter();
    EXPECT_EQ(holder->bodyMotion.code, 441);
    for (int32_t i = 0; i < 2; ++i) {
        holder->inputRecord.pressed = 1u << 2;
        holder->GrabHoldPostLateUpdate();
        ASSERT_EQ(holder->pendingGrabPhase, 0);
    }
    holder->GrabHoldPostLateUpdate();
    EXPECT_EQ(holder->pendingGrabPhase, 9);
    // Skill 56 counts each press twice.
    holder->ClearPairRequest();
    holder->StartPairAction(1, 1, 3, 1);
    holder->GrabHoldPostEnter();
    holder->skills = 1ull << 56;
    holder->GrabHoldPostLateUpdate();
    EXPECT_EQ(holder->pendingGrabPhase, 0);
    holder->GrabHoldPostLateUpdate();
    EXPECT_EQ(holder->pendingGrabPhase, 9);
}

TEST_F(BodyGrabPairs, AThrownFighterFallsOrLandsByItsPhase) {
    struct Case {
        int32_t phase;
        bool falls;
    } const cases[] = {{6, true}, {7, true}, {8, false}, {9, false}};
    for (const Case& c : cases) {
        GrabPair p = Pair(1, c.phase);
        ASSERT_EQ(p.held->GetRequestedState(), 12);
        p.held->ThrownEnter();
        p.held->stateFlags &= ~(kStateFlagGrab18 | kStateFlagGrab19);  // the holder has let go
        p.held->feetHeight = 0.5f;
        p.held->ThrownUpdate();
        EXPECT_EQ(p.held->phase, 0);  // not yet off the ground
        p.held->feetHeight = 1.0f;
        p.held->ThrownUpdate();
        if (c.falls) {
            EXPECT_EQ(p.held->GetRequestedState(), kStateFall) << c.phase;
        } else {
            EXPECT_EQ(p.held->phase, 1) << c.phase;
            p.held->feetHeight = 0.05f;
            p.held->ThrownUpdate();
            EXPECT_EQ(p.held->phase, 2);
            p.held->bodyMotion.done = 1;
            p.held->ThrownLateUpdate();
            EXPECT_EQ(p.held->GetRequestedState(), kStateDown) << c.phase;
        }
        delete p.held;
        delete p.holder;
    }
}

TEST_F(BodyGrabPairs, TheThrowerLetsGoOnItsReleasePartAndReturnsToNeutral) {
    GrabPair p = Pair(1, 8);
    ASSERT_EQ(p.holder->GetRequestedState(), 11);
    p.holder->ThrowEnter();
    EXPECT_EQ(p.holder->bodyMotion.code, 439);
    p.holder->ThrowLateUpdate();
    EXPECT_NE(p.holder->grabPartnerSlot, kNoSlot);
    p.holder->bodyMotion.part[9] = 1;
    p.holder->ThrowLateUpdate();
    EXPECT_EQ(p.holder->grabPartnerSlot, kNoSlot);
    EXPECT_EQ(p.held->grabPartnerSlot, kNoSlot);
    p.holder->bodyMotion.done = 1;
    p.holder->ThrowLateUpdate();
    EXPECT_EQ(p.holder->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(p.holder->lastGrabPartner, kNoSlot);
}

TEST_F(BodyGrabPairs, TheHoldDropsItsLayerAndTheHoldWalkPlaysTheKindsLayer) {
    struct Case {
        int32_t kind, layer;
    } const cases[] = {{1, 444}, {2, 453}};
    for (const Case& c : cases) {
        GrabPair p = Pair(c.kind, 2);
        p.holder->fightMotion.layerMotion = 338;  // a layer left from before the grab
        p.holder->HoldEnter();
        EXPECT_EQ(p.holder->fightMotion.layerMotion, 0) << c.kind;
        // Walking with the hold: the upper body plays the kind's own layer.
        p.holder->StartPairAction(1, c.kind, 5, 1);
        p.holder->HoldEnter();
        p.holder->inputRecord.stickMagnitude = 1.0f;
        p.holder->inputRecord.stickAngle = 0;
        p.holder->HoldUpdate();
        EXPECT_EQ(p.holder->bodyMotion.code, 477);
        EXPECT_EQ(p.holder->fightMotion.layerMotion, c.layer) << c.kind;
        delete p.held;
        delete p.holder;
    }
}

TEST_F(BodyGrabPairs, AHeldPadPlayerIsShownTheEscapePromptUnlessBarred) {
    struct Case {
        uint32_t protect;
        bool shown;
    } const cases[] = {{0, true}, {1u << 6, false}};
    for (const Case& c : cases) {
        GrabPair p = Pair(1, 2, kRoleEnemy, kRolePlayer);
        p.held->HeldEnter();
        p.held->inputMode = 2;
        p.held->protectFlags = c.protect;
        ClearSubmittedSpriteCommands();
        p.held->HeldThink();
        bool shown = false;
        for (const SpriteCommandRecord& r : GetSubmittedSpriteCommands()) shown |= r.words[1] == 44;
        EXPECT_EQ(shown, c.shown) << c.protect;
        ClearSubmittedSpriteCommands();
        delete p.held;
        delete p.holder;
    }
}

TEST_F(BodyGrabStates, AProtagonistHoldingAnObjectOfParameterKind15CannotBeGrabbed) {
    // The object's own kind decides, not the weapon kind of its parameter record.
    struct Case {
        int32_t objectKind, weaponKind;
        bool grabbable;
    } const cases[] = {{15, 3, false}, {3, 15, true}, {3, 3, true}};
    for (const Case& c : cases) {
        Grabber* g = Place(0, kRoleEnemy, 0, 0);
        Grabber* t = Place(1, kRolePlayer, 0, 1);
        g->lockOnSlot = 1;
        reactive_object object;
        object.kind = c.objectKind;
        WeaponParamRecord params;
        params.kind = c.weaponKind;
        ASSERT_TRUE(t->m_arms.Take(&object, &params, 7, 0, 1, 0));
        EXPECT_EQ(g->FindGrabTarget(0) == 1, c.grabbable) << c.objectKind << " " << c.weaponKind;
        t->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        delete t;
        delete g;
    }
}

TEST_F(BodyGrabPairs, TheStagePartLearnsWhereAThrowEnds) {
    struct Listener : IStagePartHitListener {
        std::vector<std::array<float, 3>> hits;
        int32_t bounces = 0;
        void OnHitReaction(const float p[4]) override { hits.push_back({p[0], p[1], p[2]}); }
        void OnWallBounce(const float*, int32_t) override { ++bounces; }
    } listener;
    SetStagePartHitListener(&listener);
    GrabPair p = Pair(1, 8);
    p.holder->SetPosition(EntityVec4{0.5f, 0, -0.25f, 0});
    p.holder->ThrowEnter();
    p.holder->ThrowLateUpdate();
    EXPECT_TRUE(listener.hits.empty());  // the throw still plays
    p.holder->bodyMotion.done = 1;
    p.holder->ThrowLateUpdate();
    ASSERT_EQ(listener.hits.size(), 1u);
    EXPECT_FLOAT_EQ(listener.hits[0][0], 0.5f);
    EXPECT_FLOAT_EQ(listener.hits[0][2], -0.25f);
    EXPECT_EQ(listener.bounces, 0);
    ClearStagePartHitListener(&listener);
}

TEST_F(BodyGrabPairs, TheHoldMoveAndTurnTakeTheirTurnFromTheMotion) {
    struct Case {
        int32_t phase;
        bool taken;
    } const cases[] = {{15, true}, {34, true}, {3, false}, {12, false}};
    for (const Case& c : cases) {
        GrabPair p = Pair(1, c.phase);
        p.holder->cancelFrame = -5.0f;
        p.holder->GrabHoldPostEnter();
        // A motion with no turning window turns throughout (the attack rule's 9,999.9).
        EXPECT_EQ(p.holder->cancelFrame != -5.0f, c.taken) << c.phase;
        delete p.held;
        delete p.holder;
    }
}

}  // namespace body_grab_states_test

namespace body_grab_frame_test {

using body_grab_states_test::Grabber;

// Two fighters grabbing each other as the game runs them: the action manager's frame steps the fighter
// manager, which grants the pair requests and runs both pair states.
class GrabFrames : public fighter_test::FighterWorld {
protected:
    void SetUp() override {
        FighterWorld::SetUp();
        holder = PlaceFighter<Grabber>(0, kRolePlayer, 0, 0);
        held = PlaceFighter<Grabber>(1, kRoleEnemy, 0, 1.0f);
        holder->protagonist = 1;
        held->SetAngle(0x8000);
    }
    // One frame with the holder's stick at the tilt; the holder's motion ends in it when asked.
    void Frame(float stick = 0.0f, bool holderMotionEnds = false) {
        holder->bodyMotion.done = holderMotionEnds ? 1 : 0;
        holder->inputRecord.stickMagnitude = stick;
        actions.RunFrame();
    }
    Grabber* holder = nullptr;
    Grabber* held = nullptr;
};

TEST_F(GrabFrames, TheHeldFighterTakesUpEachHoldPhasesOwnMotion) {
    ASSERT_TRUE(holder->RequestGrabPhase(1, 1, 1));
    Frame();
    ASSERT_EQ(holder->GetState(), 9);
    ASSERT_EQ(held->GetState(), 10);
    EXPECT_EQ(holder->bodyMotion.code, 438);
    EXPECT_EQ(held->bodyMotion.code, 116);
    // The grab motion ends: the hold follows on both sides.
    Frame(0.0f, true);
    Frame();
    ASSERT_EQ(holder->grabPhase, 2);
    ASSERT_EQ(held->grabPhase, 2);
    EXPECT_EQ(holder->bodyMotion.code, 443);
    EXPECT_EQ(held->bodyMotion.code, 121);
    EXPECT_EQ(held->GetState(), 10);
    // The stick walks the hold, and letting it go holds still again.
    Frame(0.5f);
    Frame(0.5f);
    ASSERT_EQ(held->grabPhase, 5);
    EXPECT_EQ(held->bodyMotion.code, 122);
    Frame();
    Frame();
    ASSERT_EQ(held->grabPhase, 2);
    EXPECT_EQ(held->bodyMotion.code, 121);
    EXPECT_EQ(held->grabPartnerSlot, 0);
    EXPECT_EQ(holder->grabPartnerSlot, 1);
}

// The lying grab's hold gives the held side no motion of its own: it goes on with its grab motion, still held.
TEST_F(GrabFrames, AHoldWithoutAHeldMotionKeepsTheHeldOneInTheGrab) {
    ASSERT_TRUE(holder->RequestGrabPhase(3, 1, 1));
    Frame();
    ASSERT_EQ(held->GetState(), 10);
    EXPECT_EQ(held->bodyMotion.code, 2392);
    Frame(0.0f, true);
    Frame();
    ASSERT_EQ(holder->grabPhase, 2);
    EXPECT_EQ(held->grabPhase, 2);
    EXPECT_EQ(held->GetState(), 10);
    EXPECT_EQ(held->bodyMotion.code, 2392);
    EXPECT_EQ(held->grabPartnerSlot, 0);
    EXPECT_EQ(holder->grabPartnerSlot, 1);
    EXPECT_EQ(holder->GetState(), 9);
}

// In the hold and in the throw the partner is the fighter's target for the frame (the one a heat action
// started from there is aimed at).
TEST_F(GrabFrames, TheHolderAndTheThrowerTargetTheirPartner) {
    struct Case {
        int32_t phase, state;
    } const cases[] = {{1, 9}, {8, 11}};
    for (const Case& c : cases) {
        ASSERT_TRUE(holder->RequestGrabPhase(1, c.phase, 1));
        Frame();
        ASSERT_EQ(holder->GetState(), c.state) << c.phase;  // the pair states think from the next frame
        for (int32_t frame = 0; frame < 2; ++frame) {
            Frame();  // each frame starts without a target
            EXPECT_EQ(holder->GetTargetSlot(), 1) << c.phase << " " << frame;
        }
        holder->ReleaseGrab(0);
        holder->ReturnToNeutral(0);
        Frame();
    }
}

}  // namespace body_grab_frame_test
}  // namespace
