// The grab queries (grab kind, grab target, grabbable now, throw direction) and the grab states.
#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/grab_table.h"
#include "tests/src/fighter/fighter_fixture.h"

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
    int32_t MayTargetRole(int32_t r) const override {
        return role == kRolePlayer ? (r == kRoleEnemy || r == kRoleNamedEnemy) : r == kRolePlayer;
    }
};

class BodyGrabStates : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &actions;
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = saved;
    }
    Grabber* Place(int32_t slot, uint8_t role, float x, float z, int32_t heading = 0) {
        FighterSpawnRecord r = fighter_test::Record(role);
        r.slot = uint8_t(slot);
        auto* f = new Grabber(r, fighters);
        f->OnSetup();
        f->SetPosition(EntityVec4{x, 0, z, 0});
        f->SetAngle(uint16_t(heading));
        f->protagonist = role == kRolePlayer;
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = role;
        if (role == kRolePlayer) fighters->playerSlot = int8_t(slot);
        return f;
    }
    CActionManager* saved = nullptr;
    CActionManager actions;
    CActionFighterManager* fighters = nullptr;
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
    g->inputRecord.stick = 1.0f;
    g->inputRecord.relativeAngle = uint16_t(-0x2000);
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
    g->inputRecord.stick = 1.0f;
    g->inputRecord.absoluteAngle = 0;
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
        EXPECT_EQ(g->grabAttemptKind, 0);
        g->bodyMotion.done = 1;
        g->GrabAttemptLateUpdate();
        EXPECT_EQ(g->GetRequestedState(), kStateNeutral);
        delete t;
        delete g;
    }
}

}  // namespace body_grab_states_test
}  // namespace
