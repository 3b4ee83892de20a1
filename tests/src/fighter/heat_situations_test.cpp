// What a fighter tells the heat-action search about itself, how an enemy's heat damage credits the
// protagonist, which heat actions an enemy remembers, and the scripted-motion state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/effect/entity_highlight.h"
#include "src/effect/entity_module.h"
#include "src/entity/translator.h"
#include "src/fighter/enemy.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/human_info.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_module.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"

namespace {
namespace heat_situations_test {

// A protagonist that logs the lock-on requests and the dealt damage it is told of, in order.
class Protagonist : public Fighter {
public:
    using Fighter::Fighter;
    // Both overrides write to this one log, so a test can check the order between a lock-on and a
    // credit as well as their arguments.
    std::vector<std::string> calls;
    int32_t IsProtagonist() const override { return 1; }
    void RequestLockOn(int32_t s, int32_t force) override {
        calls.push_back("lock " + std::to_string(s) + " " + std::to_string(force));
    }
    // The amount goes back unchanged and the heat factor stays out of the log, so the expected
    // strings hold just the amount, the type and the victim's slot.
    int32_t OnDealtDamage(int32_t amount, int32_t type, int32_t victim, float /*heatFactor*/) override {
        calls.push_back("dealt " + std::to_string(amount) + " " + std::to_string(type) + " " + std::to_string(victim));
        return amount;
    }
};

// Adds to the shared fighter world a collector whose result compares content, order and length in
// a single EXPECT_EQ.
class HeatSituations : public fighter_test::FighterWorld {
protected:
    // CollectHeatSituations fills the array and returns how many ids it wrote. The vector takes
    // just those n: the array starts zeroed and 0 is itself a real id (neutral), so copying all
    // eight would append false neutrals.
    std::vector<int32_t> Collect(Fighter* f) {
        int32_t ids[8] = {};
        const int32_t n = f->CollectHeatSituations(ids, 8);
        return std::vector<int32_t>(ids, ids + n);
    }
};

// The lists are compared in order, so a row fixes both which situations apply and which is
// reported first. The three hit rows show how the reaction word selects: 0xA010 gives 4, 35 and
// 22, 0xA000 loses 35, and 0x6FFF loses 22 as well. In the hold rows the phase matters too: kind 1
// gives 11 in phase 2 but nothing besides 30 in phase 3.
TEST_F(HeatSituations, EachStateReportsItsSituationIdsEndingWithNone) {
    struct Case {
        const char* what;
        // A plain function pointer, so a row's lambda cannot capture anything and works on the
        // fighter it is handed.
        void (*set)(Fighter&);
        // The whole expected list in report order, with the closing 30 included.
        std::vector<int32_t> ids;
    } const cases[] = {
        {"neutral", [](Fighter& f) { f.state = kStateNeutral; }, {0, 30}},
        {"neutral mode 5", [](Fighter& f) { f.state = 0, f.neutralMode = 5; }, {26, 0, 30}},
        {"neutral mode-7 byte", [](Fighter& f) { f.state = 0, f.mode7Byte = 1; }, {27, 0, 30}},
        {"run", [](Fighter& f) { f.state = kStateRun; }, {1, 30}},
        {"hit, weapon touch word", [](Fighter& f) { f.state = kStateDamage, f.reactionWord = 0xA010; }, {4, 35, 22, 30}},
        {"hit, plain 0xA000", [](Fighter& f) { f.state = kStateDamage, f.reactionWord = 0xA000; }, {4, 22, 30}},
        {"hit, light word", [](Fighter& f) { f.state = kStateDamage, f.reactionWord = 0x6FFF; }, {4, 30}},
        {"down kind 9", [](Fighter& f) { f.state = kStateDown, f.phase = 2, f.downKind = 9; }, {31, 30}},
        {"down kind 24", [](Fighter& f) { f.state = kStateDown, f.phase = 2, f.downKind = 24; }, {32, 30}},
        {"down kind 9, phase 3", [](Fighter& f) { f.state = kStateDown, f.phase = 3, f.downKind = 9; }, {30}},
        {"step kind 1 side 0", [](Fighter& f) { f.state = kStateStep, f.stepKind = 1, f.stepSide = 0; }, {24, 8, 30}},
        {"step kind 1 side 1", [](Fighter& f) { f.state = kStateStep, f.stepKind = 1, f.stepSide = 1; }, {8, 30}},
        {"get-up", [](Fighter& f) { f.state = kStateGetUp, f.phase = 1; }, {7, 30}},
        {"get-up phase 2", [](Fighter& f) { f.state = kStateGetUp, f.phase = 2; }, {30}},
        {"get-up in the cooldown", [](Fighter& f) { f.state = kStateGetUp, f.phase = 1, f.heatCooldown = 5; }, {30}},
        {"stance phase 1", [](Fighter& f) { f.state = kStateStance, f.phase = 1; }, {9, 30}},
        {"stance phase 2", [](Fighter& f) { f.state = kStateStance, f.phase = 2; }, {30}},
        {"hold, phase 1", [](Fighter& f) { f.state = 9, f.grabPhase = 1, f.grabKind = 3; }, {10, 30}},
        {"hold, kind 1", [](Fighter& f) { f.state = 9, f.grabPhase = 2, f.grabKind = 1; }, {11, 30}},
        {"held, kind 3", [](Fighter& f) { f.state = 10, f.grabPhase = 2, f.grabKind = 3; }, {19, 30}},
        {"held, kind 34", [](Fighter& f) { f.state = 10, f.grabPhase = 5, f.grabKind = 34; }, {16, 30}},
        {"held, kind 35", [](Fighter& f) { f.state = 10, f.grabPhase = 5, f.grabKind = 35; }, {17, 30}},
        {"held, kind 11", [](Fighter& f) { f.state = 10, f.grabPhase = 2, f.grabKind = 11; }, {18, 30}},
        {"hold, kind 2", [](Fighter& f) { f.state = 9, f.grabPhase = 2, f.grabKind = 2; }, {12, 30}},
        {"hold, kind 5", [](Fighter& f) { f.state = 9, f.grabPhase = 2, f.grabKind = 5; }, {30}},
        {"hold, kind 60", [](Fighter& f) { f.state = 9, f.grabPhase = 2, f.grabKind = 60; }, {30}},
        {"hold, phase 3", [](Fighter& f) { f.state = 9, f.grabPhase = 3, f.grabKind = 1; }, {30}},
        {"throw kind 60 phase 56",
         [](Fighter& f) { f.state = 11, f.stateFlags |= kStateFlagGrab19, f.grabKind = 60, f.grabPhase = 56; },
         {25, 30}},
        {"throw kind 60 phase 12",
         [](Fighter& f) { f.state = 11, f.stateFlags |= kStateFlagGrab19, f.grabKind = 60, f.grabPhase = 12; },
         {30}},
        {"throw kind 2", [](Fighter& f) { f.state = 11, f.stateFlags |= kStateFlagGrab19, f.grabKind = 2; }, {20, 30}},
        {"throw kind 5 at 30",
         [](Fighter& f) { f.state = 11, f.stateFlags |= kStateFlagGrab19, f.grabKind = 5, f.bodyMotion.frame = 30; },
         {33, 30}},
        {"throw kind 5 at 23",
         [](Fighter& f) { f.state = 11, f.stateFlags |= kStateFlagGrab19, f.grabKind = 5, f.bodyMotion.frame = 23; },
         {30}},
        {"throw without bit 19", [](Fighter& f) { f.state = 11, f.grabKind = 2; }, {30}},
        {"thrown", [](Fighter& f) { f.state = 12; }, {34, 30}},
        {"jump-off fall", [](Fighter& f) { f.state = kStateFall, f.fallVariant = 1, f.phase = 0; }, {21, 30}},
        {"jump-off landing", [](Fighter& f) { f.state = kStateFall, f.fallVariant = 1, f.phase = 1; }, {30}},
        {"guard broken", [](Fighter& f) { f.state = 19, f.bodyMotion.code = 2865; }, {29, 30}},
        {"guard", [](Fighter& f) { f.state = 19, f.bodyMotion.code = 146; }, {2, 30}},
        {"stunned with the flag", [](Fighter& f) { f.state = 20, f.stunFlag = 1; }, {23, 30}},
        {"stunned", [](Fighter& f) { f.state = 20; }, {22, 30}},
        {"wait", [](Fighter& f) { f.state = kStateWait; }, {30}},
        // Lying comes before the state: face down, face up, and the get-up phases of a down.
        {"lying face down in a down",
         [](Fighter& f) { f.state = kStateDown, f.phase = 6, f.lyingPose = 1, f.fightMotion.parts |= 1u << 17; },
         {5, 36, 30}},
        {"lying face up", [](Fighter& f) { f.state = kStateDamage, f.fightMotion.parts |= 1u << 17; }, {6, 30}},
        {"lying in the cooldown",
         [](Fighter& f) { f.state = kStateRun, f.heatCooldown = 1, f.fightMotion.parts |= 1u << 17; },
         {30}},
        {"lying while grabbing",
         [](Fighter& f) { f.state = kStateRun, f.grabValue = 1, f.fightMotion.parts |= 1u << 17; },
         {1, 30}},
        // An attack motion in its running phases.
        {"attack phase 2",
         [](Fighter& f) { f.state = kStateAttack, f.fightMotion.parts |= 1u << 5, f.fightMotion.phases[5] = 2; },
         {3, 30}},
        {"attack closing with the guard timer",
         [](Fighter& f) {
             // Phase 3 still counts as attacking while the guard timer runs: with the timer at 2
             // the row expects id 3, and the next row, the same phase without a timer, expects 30
             // alone.
             f.state = kStateAttack, f.fightMotion.parts |= 1u << 5, f.fightMotion.phases[5] = 3, f.guardTimer = 2;
         },
         {3, 30}},
        {"attack closing", [](Fighter& f) { f.state = kStateAttack, f.fightMotion.parts |= 1u << 5, f.fightMotion.phases[5] = 3; },
         {30}},
        {"shot phase 1", [](Fighter& f) { f.state = kStateRun, f.fightMotion.parts |= 1u << 14, f.fightMotion.phases[14] = 1; },
         {3, 30}},
        // Knocked out this frame, or no health left: nothing but none.
        {"knocked out", [](Fighter& f) { f.state = kStateRun, f.stateFlags |= kStateFlagKnockedOut; }, {30}},
        {"state bit 2", [](Fighter& f) { f.state = kStateRun, f.stateFlags |= 1u << 2; }, {30}},
        {"no health", [](Fighter& f) { f.state = kStateRun, f.status->hp = 0; }, {30}},
    };
    for (const Case& c : cases) {
        // Placing a fighter for each row lets a setter name just the fields its case is about. A
        // bit such as part 17 (lying) left over from an earlier row would change the ids of the
        // next one.
        Fighter* f = PlaceFighter(3, kRoleEnemy);
        c.set(*f);
        EXPECT_EQ(Collect(f), c.ids) << c.what;
    }
}

// The attacker decides the first id here: a hit by someone else starts with 4 in the table above,
// while a hit by the protagonist starts with 28. A down keeps its own id after the 28.
TEST_F(HeatSituations, AHitOrDownByTheProtagonistIsReportedAsSuch) {
    PlaceFighter<Protagonist>(0, kRolePlayer);
    Fighter* f = PlaceFighter(3, kRoleEnemy);
    // Slot 0 is where the protagonist was placed, so this makes it the one the fighter is reacting
    // to.
    f->attackerSlot = 0;
    f->state = kStateDamage;
    // One above the light word 0x6FFF of the table above, so 22 is reported again; the two values
    // pin the boundary from both sides.
    f->reactionWord = 0x7000;
    EXPECT_EQ(Collect(f), (std::vector<int32_t>{28, 22, 30}));
    f->state = kStateDown;
    f->phase = 2;
    // Kind 23 is reported as 32, like kind 24 in the table above; kind 9 gives 31 instead.
    f->downKind = 23;
    EXPECT_EQ(Collect(f), (std::vector<int32_t>{28, 32, 30}));
}

// The capture packs the ids into 32-bit words from the top bit down: id n sets 0x80000000 >> (n %
// 32) in word n / 32. Running reports ids 1 and 30, so word 0 becomes 0x40000000 | 0x00000002 =
// 0x40000002.
TEST_F(HeatSituations, TheSearchSeesTheSituationAsBitsAndTheCooldownRunsOut) {
    Fighter* f = PlaceFighter(3, kRoleEnemy);
    f->state = kStateRun;
    CHActFighterState* capture = GetHActInterfaceFighter(f)->GetState();
    // Stops the test here on null, since the capture is dereferenced from the next line on.
    ASSERT_NE(capture, nullptr);
    capture->CaptureState();
    EXPECT_EQ(capture->situationBits[0], (0x80000000u >> 1) | (0x80000000u >> 30));
    EXPECT_EQ(capture->situationBits[1], 0u);
    f->state = kStateDown;
    f->phase = 6;
    f->fightMotion.parts |= 1u << 17;  // lying face up
    // The bits are a snapshot, so a changed state shows after another capture. The exact
    // comparison below also proves that the run's bit for id 1 does not stay behind.
    capture->CaptureState();
    EXPECT_EQ(capture->situationBits[0], (0x80000000u >> 6) | (0x80000000u >> 30));
    // Id 36 falls in the second word: 36 - 32 = 4, so the mark is 0x80000000 >> 4 = 0x08000000.
    EXPECT_EQ(capture->situationBits[1], 0x80000000u >> 4);  // id 36
    // After a heat action a lying fighter offers nothing for 120 frames.
    f->heatCooldown = 120;
    // BeginFrame takes one off the cooldown. After 119 calls 1 of the 120 is left, which still
    // blocks; the call after the first check brings it to 0 and the lying ids return.
    for (int32_t frame = 0; frame < 119; ++frame) f->BeginFrame();
    EXPECT_EQ(Collect(f), std::vector<int32_t>{30});
    f->BeginFrame();
    EXPECT_EQ(Collect(f), (std::vector<int32_t>{6, 36, 30}));
}

// The order of the two strings is the point of this test: the lock-on request has to come before
// the credit.
TEST_F(HeatSituations, AnEnemysHeatDamageTurnsTheProtagonistToItBeforeCreditingIt) {
    auto* p = PlaceFighter<Protagonist>(0, kRolePlayer);
    Fighter* e = PlaceFighter(4, kRoleEnemy);
    // The amount 120 arrives in the credit unchanged, with type 26 and the victim's slot 4. The
    // second argument, 5, does not show up in the log.
    e->TakeHeatActionDamage(120, 5, 0, 0, 0, 0);
    EXPECT_EQ(p->calls, (std::vector<std::string>{"lock 4 0", "dealt 120 26 4"}));
    // An ally's heat damage credits nobody.
    p->calls.clear();
    // Clearing the log first matters, as the enemy's two entries would otherwise make the empty
    // check fail. Role 3 is the difference from the call above; amount and arguments are the same.
    PlaceFighter(5, 3)->TakeHeatActionDamage(120, 5, 0, 0, 0, 0);
    EXPECT_TRUE(p->calls.empty());
}

TEST_F(HeatSituations, AnEnemyRemembersTheHeatActionsThatDamagedIt) {
    // Placed as Enemy because the memory of heat actions is asked through that type.
    auto* e = PlaceFighter<Enemy>(4, kRoleEnemy);
    e->OnHActPlayed(7);  // no stored heat damage: the heat action did not touch it
    EXPECT_EQ(e->WasHeatActionUsed(7), 0);
    // The stored damage is what makes the following OnHActPlayed(7) count. The same call without
    // it, just above, left nothing behind.
    e->TakeHeatActionDamage(50, 5, 0, 0, 0, 0);
    e->OnHActPlayed(7);
    EXPECT_EQ(e->WasHeatActionUsed(7), 1);
    // The memory goes by heat-action number: remembering 7 does not answer for 8.
    EXPECT_EQ(e->WasHeatActionUsed(8), 0);
}

// A controller whose step does nothing but count, so the test can tell how often the fighter's
// late update ran it.
class CountingController : public translator {
public:
    void Step() override { ++steps; }
    int32_t steps = 0;
};

// Goes through both ways of playing a scripted motion on one fighter, first without and then with
// a motion module. The order matters: the 777 left in the fighter's own view by the first part is
// what shows later that the module took 778 over.
TEST_F(HeatSituations, TheScriptedStateRunsTheMotionModuleAndTheController) {
    Fighter* f = PlaceFighter(3, kRoleEnemy);
    // Without a motion module the fighter plays the motion itself.
    f->RequestScriptedMotion(40, 777);
    EXPECT_EQ(f->GetRequestedState(), kStateScripted);
    // The first argument of the request ends up in phaseB.
    EXPECT_EQ(f->phaseB, 40);
    EXPECT_EQ(f->bodyMotion.code, 777);
    // The code alone could not reveal a restart of the same motion, so the number of plays is
    // compared before and after the second request.
    const int32_t plays = f->bodyMotion.plays;
    f->RequestScriptedMotion(0, 777);  // already playing
    EXPECT_EQ(f->bodyMotion.plays, plays);

    auto* module = new MotionModule();
    uint8_t key[32];
    AttachEntityModule(f, key, kMotionModuleName, module);
    ASSERT_EQ(f->GetMotionModule(), module);
    f->RequestScriptedMotion(10, 778);
    // The request merely queues a command; ScriptedUpdate below makes it the current one and
    // empties the queue.
    EXPECT_EQ(module->QueueCount(), 1u);
    EXPECT_EQ(f->bodyMotion.code, 777);  // the module plays it, not the fighter's own view
    f->ScriptedUpdate();
    EXPECT_EQ(module->QueueCount(), 0u);  // the module took the command up
    // An assertion rather than an expectation, because the next line reads through this pointer.
    ASSERT_NE(module->GetCurrentCommand(), nullptr);
    EXPECT_EQ(module->GetCurrentCommand()->kind, int32_t(MotionModule::kMotion));

    auto* controller = new CountingController();
    f->SetTranslator(controller);
    // One late update runs one controller step, so two calls give a count of 2.
    f->ScriptedLateUpdate();
    f->ScriptedLateUpdate();
    EXPECT_EQ(controller->steps, 2);
    // Taken off the fighter before the delete below, so the fighter is not left with a pointer to
    // a freed module.
    f->RemoveModuleByName(kMotionModuleName);
    delete module;
}

// The wait motion is held back until the running motion reports done, so the same late update is
// called twice with nothing but that flag changed between the calls.
TEST_F(HeatSituations, TheWaitStatePlaysItsMotionWithItsLayerOnceThePreviousOneIsDone) {
    Fighter* f = PlaceFighter(3, kRoleEnemy);
    f->SetWaitMotion(900);
    f->SetWaitLayerMotion(901);
    f->PlayBodyMotion(50);
    // Marks motion 50 as still running; the first late update must therefore leave it in place.
    f->bodyMotion.done = 0;
    f->WaitLateUpdate();
    EXPECT_EQ(f->bodyMotion.code, 50);
    f->bodyMotion.done = 1;
    f->WaitLateUpdate();
    EXPECT_EQ(f->bodyMotion.code, 900);
    EXPECT_EQ(f->fightMotion.layerMotion, 901);
    // Without a wait motion of its own the default one plays.
    Fighter* g = PlaceFighter(4, kRoleEnemy);
    g->WaitLateUpdate();
    EXPECT_EQ(g->bodyMotion.code, 461);
}

}  // namespace heat_situations_test
}  // namespace

namespace {
namespace deferred_turn_test {

using DeferredTurn = fighter_test::FighterWorld;

// A negative angle defers direction 1 and a positive one direction 2. While chasing, a small turn
// gives 0 instead: -4095 still goes straight and -4096 is already a turn to direction 1. The bit
// that asks for every turn lifts this, so 300 gives 2 even in a chase.
TEST_F(DeferredTurn, ATurnIsDeferredByItsSideAndSmallChaseTurnsGoStraight) {
    struct Case {
        const char* what;
        bool mission, chasing, allTurns;
        int32_t angle;
        int32_t direction;  // -1: no request
    } const cases[] = {
        {"left", false, false, false, -5000, 1},
        {"right", false, false, false, 5000, 2},
        {"small turn", false, false, false, 100, 2},
        {"small chase turn", false, true, false, -4095, 0},
        {"large chase turn", false, true, false, -4096, 1},
        {"small chase turn, every turn asked", false, true, true, 300, 2},
        {"mission battle", true, false, false, 5000, -1},
    };
    for (const Case& c : cases) {
        // Bit 30 of this global marks the mission battle in which no turn is deferred. Writing it
        // for each row, set or clear, keeps one row from deciding the next.
        MissionAttributeStandIn = c.mission ? 1u << 30 : 0u;
        Fighter* f = PlaceFighter(3, kRoleEnemy);
        if (c.chasing) f->chaseFlags |= 1u << 31;
        // This assignment has to come before the OR on the next line, as it overwrites the whole
        // byte and would wipe bit 0. With every turn asked for the byte ends up as 4 | 1 = 5,
        // otherwise as 1.
        f->chaseParams.bytes[68] = c.allTurns ? 4 : 0;
        f->chaseParams.bytes[68] |= 1;  // the chase is open
        f->RequestTurn(c.angle);
        if (c.direction < 0) {
            // Without a request the deferred argument has no meaning, so the row ends after the
            // flag check.
            EXPECT_EQ(f->stateFlags & kStateFlagDeferred23, 0u) << c.what;
            continue;
        }
        EXPECT_NE(f->stateFlags & kStateFlagDeferred23, 0u) << c.what;
        EXPECT_EQ(f->deferredArgument, c.direction) << c.what;
    }
    // The global outlives this test, so it is set back to all ones and the last row's value does
    // not stay. The loop has no fatal assertion, so a failing row does not skip this line.
    MissionAttributeStandIn = 0xFFFFFFFFu;
}

}  // namespace deferred_turn_test
}  // namespace

namespace {
namespace wall_bump_test {

using WallBump = fighter_test::FighterWorld;

// Mode and side together choose the bump: mode 5 gives variant 6, or 5 when bit 21 is set, and
// mode 7 gives 0 or 4. The motion is checked separately, since it is chosen when the state is
// entered and not when it is requested.
TEST_F(WallBump, RunningIntoAWallStartsTheBumpOfItsSpeedAndSide) {
    struct Case {
        int32_t mode;
        bool groupAOnly;
        uint32_t variant;
        int32_t motion;
    } const cases[] = {{5, false, 6, 3966}, {5, true, 5, 3288}, {7, false, 0, 3157}, {7, true, 4, 4004}};
    for (const Case& c : cases) {
        Fighter* f = PlaceFighter(2, kRoleEnemy);
        // Takes the first state change before the mode and flags are set, so the request seen
        // later comes from NeutralLateUpdate.
        f->UpdateStateChange();  // settled in neutral
        f->neutralMode = c.mode;
        // Bit 20 reports the wall contact and is set in all rows; bit 21 is added for the rows
        // that expect the other side's variant.
        f->stateFlags |= 1u << 20;
        if (c.groupAOnly) f->stateFlags |= 1u << 21;
        f->NeutralLateUpdate();
        ASSERT_EQ(f->GetRequestedState(), kStateSpecial) << c.mode;
        EXPECT_EQ(f->specialKind, 0u);
        // For this special kind the entity field carries the bump's variant and not a fighter or
        // an object.
        EXPECT_EQ(f->specialEntity, c.variant);
        // The late update just requested the special state; this call enters it and starts the
        // motion checked next.
        f->UpdateStateChange();
        EXPECT_EQ(f->bodyMotion.code, c.motion) << c.mode << " " << c.groupAOnly;
    }
}

}  // namespace wall_bump_test
}  // namespace

namespace {
namespace held_look_test {

// Keeps the last look target and counts the calls, so a look that was never set differs from one
// set to zeros.
class LookRecorder : public Motion::ILookSolver {
public:
    void SetTarget(const float* point) override {
        // Copies the four floats, as the caller's array need not live on after the call.
        for (int i = 0; i < 4; ++i) target[i] = point[i];
        ++sets;
    }
    float target[4] = {};
    int32_t sets = 0;
};

// Records the slots of the lock-on requests without passing them to the base class, so the request
// itself is what the test sees.
class HeldFighter : public Fighter {
public:
    using Fighter::Fighter;
    std::vector<int32_t> lockOns;
    void RequestLockOn(int32_t s, int32_t) override { lockOns.push_back(s); }
};

using HeldLook = fighter_test::FighterWorld;

// The turn to the holder is expected in both postures, the look ahead just when lying. The first
// HeldUpdate therefore checks that no target is set, and the second that exactly one is.
TEST_F(HeldLook, AHeldFighterTurnsToItsHolderAndLooksAheadWhileHeldDown) {
    Fighter* holder = PlaceFighter(1, kRolePlayer);
    auto* held = PlaceFighter<HeldFighter>(2, kRoleEnemy);
    // The holder is found through this slot, which is where it was placed above; the expected
    // lock-on target is the same 1.
    held->grabPartnerSlot = 1;
    held->SetAngle(0x4000);  // facing +x
    held->m_motion = new Motion::HumanMotion(held, 0);
    LookRecorder look;
    // The recorder lives on the stack and is merely lent to the motion, so it has to be taken out
    // again before the motion is deleted.
    held->m_motion->lookSolvers[0] = &look;
    held->HeldUpdate();
    EXPECT_EQ(held->lockOns, std::vector<int32_t>{1});
    EXPECT_EQ(look.sets, 0);  // standing: the look is left alone
    // Part 17 is the lying bit used in the situation tests. The cast makes the shifted value as
    // wide as 64 bits.
    held->fightMotion.parts |= uint64_t(1) << 17;
    held->HeldUpdate();
    ASSERT_EQ(look.sets, 1);
    // Facing 0x4000 points along +x, so the direction is near 1 in x and 0 in z; the tolerance
    // absorbs rounding in the angle conversion.
    EXPECT_NEAR(look.target[0], 1.0f, 1e-3f);
    EXPECT_NEAR(look.target[2], 0.0f, 1e-3f);
    held->m_motion->lookSolvers[0] = nullptr;
    delete held->m_motion;
    // The fighter outlives the deleted motion here, so its pointer is cleared.
    held->m_motion = nullptr;
    (void)holder;
}

}  // namespace held_look_test
}  // namespace

namespace {
namespace fighter_voice_test {

using FighterVoice = fighter_test::FighterWorld;

// For kinds 0, 3, 4 and 5 the body kind decides alone: kind 4 gives 11 although its voice byte is
// 7. Kind 20 falls back to the byte, where 6 is taken as it is while 1 and 0 both give voice 0.
TEST_F(FighterVoice, TheVoiceKindFollowsTheBodyKindOrTheModelsVoiceByte) {
    struct Case {
        uint8_t kindCode, voiceByte;
        uint8_t voice;
    } const cases[] = {{0, 0, 9}, {3, 0, 10}, {4, 7, 11}, {5, 0, 12}, {20, 6, 6}, {20, 1, 0}, {20, 0, 0}};
    for (const Case& c : cases) {
        Fighter* f = PlaceFighter(3, kRoleEnemy);
        uint8_t record[32] = {};
        // SetupVoice reads the body kind from byte 24 of the model record and the voice byte from
        // byte 27; the rest stays zero.
        record[24] = c.kindCode;
        record[27] = c.voiceByte;
        human_draw::CHumanInfo info;
        info.record = record;
        f->m_info = &info;
        f->SetupVoice();
        EXPECT_EQ(f->voiceKind, c.voice) << int(c.kindCode) << " " << int(c.voiceByte);
        // The info and its record are locals of this loop pass, so both links are cut before they
        // go out of scope.
        f->m_info = nullptr;
        info.record = nullptr;
    }
}

// The second highlight is checked by its values: preset 3 and mode 4 must have replaced preset 2.
// After the end the lookup has to give null again, so the module is gone and not just switched
// off.
TEST_F(FighterVoice, HighlightsComeAndGoThroughTheHighlightModule) {
    Fighter* f = PlaceFighter(3, kRoleEnemy);
    f->Highlight();
    ASSERT_NE(FindEntityHighlight(f), nullptr);
    EXPECT_EQ(FindEntityHighlight(f)->m_preset, 2);
    f->HighlightKind4();
    EXPECT_EQ(FindEntityHighlight(f)->m_preset, 3);
    EXPECT_EQ(FindEntityHighlight(f)->m_mode, 4);
    f->EndHighlight();
    EXPECT_EQ(FindEntityHighlight(f), nullptr);
}

}  // namespace fighter_voice_test
}  // namespace

namespace {
namespace state_step_test {

using StateStep = fighter_test::FighterWorld;

// The two halves take different paths to a striker. The last attacker's ability scales the damage;
// the fighter merely reacted to is credited with the plain amount, so 55 - 20 leaves 35.
TEST_F(StateStep, MotionBorneDamageIsCreditedToTheLastAttackerOrElseTheOneReactedTo) {
    Fighter* striker = PlaceFighter(1, kRolePlayer);
    striker->SetAbility(44, 1);  // its motion damage is worth nine tenths
    Fighter* victim = PlaceFighter(2, kRoleEnemy);
    victim->UpdateStateChange();
    // The amount counts through this motion property, so both are set before the state step.
    victim->fightMotion.SetPropertyOn(10);
    victim->fightMotion.damageAmount = 50;
    victim->lastAttackerSlot = 1;
    victim->UpdateState();
    EXPECT_EQ(victim->GetHealth(), 55);  // 100 - 50 x 0.9
    EXPECT_EQ(striker->damageDealt, 45);
    // Flags are numbered from the top bit: 31 - 27 = 4, so number 27 is bit 4. The other path
    // below marks number 24, which is bit 7.
    EXPECT_NE(striker->dealtHitFlags & (1u << (31 - 27)), 0u);
    // Without a last attacker the fighter reacted to is told, and its strike counts.
    victim->lastAttackerSlot = kNoSlot;
    victim->attackerSlot = 1;
    victim->fightMotion.damageAmount = 20;
    // Cleared so that the bit checked at the end can come from the second hit alone.
    striker->dealtHitFlags = 0;
    victim->BeginFrame();  // a new frame: the last frame's damage is spent
    victim->fightMotion.SetPropertyOn(10);
    victim->UpdateState();
    EXPECT_EQ(victim->GetHealth(), 35);  // the fighter reacted to gets no ability bonus
    EXPECT_NE(striker->dealtHitFlags & (1u << (31 - 24)), 0u);
}

TEST_F(StateStep, AFighterOffTheGroundFallsAndAnObjectOfKind26IsLetGoAfterItsMotion) {
    Fighter* f = PlaceFighter(2, kRoleEnemy);
    f->UpdateStateChange();
    ASSERT_EQ(f->GetState(), kStateNeutral);
    // Half a unit off the ground is still tolerated and a whole one starts the fall, so the limit
    // lies between them.
    f->feetHeight = 0.5f;
    f->UpdateState();
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
    f->feetHeight = 1.0f;
    f->UpdateState();
    EXPECT_EQ(f->GetRequestedState(), kStateFall);
    // Variant 0 is the plain fall; the jump-off in the situation table is variant 1.
    EXPECT_EQ(f->fallVariant, 0);

    Fighter* g = PlaceFighter(3, kRoleEnemy);
    g->UpdateStateChange();
    reactive_object crate;
    WeaponParamRecord params;
    params.kind = 26;
    ASSERT_TRUE(g->m_arms.Take(&crate, &params, 9, 1, 3, 1));
    // Property 5 is what keeps the object in hand; once the properties are cleared, the next state
    // step lets it go.
    g->fightMotion.SetPropertyOn(5);
    g->UpdateState();
    EXPECT_NE(g->m_arms.GetHeldMask(), 0u);  // kept while the motion uses it
    g->fightMotion.properties = 0;
    g->UpdateState();
    EXPECT_EQ(g->m_arms.GetHeldMask(), 0u);
}

}  // namespace state_step_test
}  // namespace

namespace {
namespace leave_countdown_test {

using LeaveCountdown = fighter_test::FighterWorld;

TEST_F(LeaveCountdown, ALeavingEnemyFadesOverItsLastSecondAndIsRemovedAtZero) {
    auto* e = PlaceFighter<Enemy>(4, kRoleEnemy);
    e->UpdateStateChange();
    e->stateFlags |= kStateFlagLeaving;
    // Starts above 60 so the opaque part is covered too: the first frame leaves 61, still fully
    // opaque, and the third leaves 59, the first value drawn as 59 / 60.
    e->leaveCountdown = 62;
    // One frame: the state step, then the visibility pass that decides the opacity it is drawn with.
    auto frame = [&] {
        // The countdown runs in the state step and the opacity is worked out from it in the
        // visibility pass, so swapping the two would read the previous frame's count.
        e->UpdateState();
        e->UpdateVisibility(nullptr, 0);
        return e->m_alpha;
    };
    EXPECT_FLOAT_EQ(frame(), 1.0f);
    EXPECT_EQ(e->leaveCountdown, 61);
    frame();
    EXPECT_FLOAT_EQ(frame(), 59.0f / 60.0f);  // 59 left
    EXPECT_FLOAT_EQ(frame(), 58.0f / 60.0f);  // still fading a frame later
    fighters->SetLocked(1);  // a held battle holds the countdown
    frame();
    EXPECT_EQ(e->leaveCountdown, 58);
    fighters->SetLocked(0);
    // Any frame run with this above zero leaves the count at 58, so it is set back to 0 before the
    // countdown is tried again.
    e->damageCooldown = 3;  // so does a fresh hit
    frame();
    EXPECT_EQ(e->leaveCountdown, 58);
    e->damageCooldown = 0;
    e->leaveCountdown = 30;
    EXPECT_FLOAT_EQ(frame(), 29.0f / 60.0f);
    // The last step goes from 1 to 0: opacity 0 / 60 and, in the same frame, the slot's bit in the
    // manager's remove mask.
    e->leaveCountdown = 1;
    EXPECT_FLOAT_EQ(frame(), 0.0f);
    EXPECT_NE(fighters->removeMask & SlotBit(4), 0u);
}

// A leaving enemy whose first module hides it is removed on its next counted frame, with time still left; one
// whose module lets it show, or one that is not counting down, stays.
TEST_F(LeaveCountdown, ALeavingEnemyHiddenByItsFirstModuleIsRemovedAtOnce) {
    // Answers the query with a value set by the test: 0 hides the fighter, 1 lets it show.
    struct Module : EntityModule {
        int32_t ForwardQuery() override { return answer; }
        int32_t answer = 1;
    };
    struct Case {
        int32_t answer;
        bool leaving;
        bool removed;
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {0, false, false}};
    // A new slot for each row, 4 to 6, because the remove mask is not cleared and an earlier row's
    // bit would count for a later one.
    int32_t slot = 4;
    for (const Case& c : cases) {
        auto* e = PlaceFighter<Enemy>(slot, kRoleEnemy);
        e->UpdateStateChange();
        if (c.leaving) e->stateFlags |= kStateFlagLeaving;
        // Far from zero, so a removal after one step cannot come from the countdown running out.
        e->leaveCountdown = 200;
        auto* module = new Module;
        module->answer = c.answer;
        uint8_t key[32];
        AttachEntityModule(e, key, "Module", module);
        e->UpdateState();
        EXPECT_EQ((fighters->removeMask & SlotBit(slot)) != 0, c.removed) << c.answer << " " << c.leaving;
        RemoveEntityModule(e, "Module");
        ++slot;
    }
}

}  // namespace leave_countdown_test
}  // namespace

namespace {
namespace motion_damage_more_test {

using MotionDamage = fighter_test::FighterWorld;

// Knows exactly the one skill set by the test; the default -1 stands for none.
struct Striker : Fighter {
    using Fighter::Fighter;
    int32_t skill = -1;
    int32_t HasSkill(int32_t s) const override { return s == skill ? 1 : 0; }
};

// The damage a motion carries grows by what its last attacker knows: skill 50 by a fifth, ability 65 by a tenth
// while the victim is held in the phases of grab kind 9 that hold it.
TEST_F(MotionDamage, TheLastAttackersSkillAndAbilityGrowTheMotionsDamage) {
    struct Case {
        const char* what;
        int32_t skill, ability, grabKind, grabPhase;
        int32_t lost;
    };
    // From a base of 50, skill 50 gives 50 x 1.2 = 60 and ability 65 gives 50 x 1.1 = 55. The
    // ability rows hold the limits: phases 1, 8, 11 and 13 of grab kind 9 count, phases 4 and 14
    // do not, nor does phase 1 of kind 8.
    const Case cases[] = {
        {"plain", -1, -1, 0, 0, 50},
        {"skill 50", 50, -1, 0, 0, 60},
        {"ability 65 held in phase 1", -1, 65, 9, 1, 55},
        {"ability 65 held in phase 8", -1, 65, 9, 8, 55},
        {"ability 65 held in phase 11", -1, 65, 9, 11, 55},
        {"ability 65 held in phase 13", -1, 65, 9, 13, 55},
        {"ability 65 in phase 4", -1, 65, 9, 4, 50},
        {"ability 65 in phase 14", -1, 65, 9, 14, 50},
        {"ability 65 in another grab kind", -1, 65, 8, 1, 50},
    };
    for (const Case& c : cases) {
        Striker* striker = PlaceFighter<Striker>(1, kRolePlayer);
        striker->skill = c.skill;
        // -1 marks a row without an ability and must not reach SetAbility as an index.
        if (c.ability >= 0) striker->SetAbility(c.ability, 1);
        Fighter* victim = PlaceFighter(2, kRoleEnemy);
        victim->UpdateStateChange();
        victim->grabKind = c.grabKind;
        victim->grabPhase = c.grabPhase;
        victim->fightMotion.SetPropertyOn(10);
        victim->fightMotion.damageAmount = 50;
        victim->lastAttackerSlot = 1;
        victim->UpdateState();
        // The fighter starts with 100 health, so the difference is what the motion took.
        EXPECT_EQ(100 - victim->GetHealth(), c.lost) << c.what;
        EXPECT_EQ(victim->damageFlags, 1u << 4) << c.what;  // credited to the last attacker
    }
}

// Without a last attacker the fighter reacted to is credited and marked as a striker of this frame; a motion
// damage that rounds to nothing credits no one.
TEST_F(MotionDamage, TheFighterReactedToIsMarkedAndNothingIsCreditedForNoDamage) {
    Fighter* striker = PlaceFighter(1, kRolePlayer);
    Fighter* victim = PlaceFighter(2, kRoleEnemy);
    victim->UpdateStateChange();
    victim->fightMotion.SetPropertyOn(10);
    victim->fightMotion.damageAmount = 20;
    victim->lastAttackerSlot = kNoSlot;
    victim->attackerSlot = 1;
    victim->UpdateState();
    EXPECT_EQ(victim->GetHealth(), 80);
    EXPECT_NE(victim->hitMaskAttack & SlotBit(1), 0u);
    // Bit 7 marks the credit by reaction, where the last attacker's credit above is bit 4.
    EXPECT_EQ(victim->damageFlags, 1u << 7);

    // 1 x 0.9 = 0.9 drops to 0 whole points, so health stays at 80 and neither side gets a flag.
    striker->SetAbility(44, 1);  // nine tenths of one point is none
    striker->dealtHitFlags = 0;
    victim->BeginFrame();
    // Bit 7 from the first half would otherwise still be set and hide whether this step credited
    // anyone.
    victim->damageFlags = 0;
    victim->fightMotion.SetPropertyOn(10);
    victim->fightMotion.damageAmount = 1;
    victim->lastAttackerSlot = 1;
    victim->UpdateState();
    EXPECT_EQ(victim->GetHealth(), 80);
    EXPECT_EQ(striker->dealtHitFlags, 0u);
    EXPECT_EQ(victim->damageFlags, 0u);
}

}  // namespace motion_damage_more_test
}  // namespace
