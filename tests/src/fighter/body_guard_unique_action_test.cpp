/*
 * Drives fighters through their guard, fall, jump, special-action and stance steps and checks the
 * state, motion and flags that come out. A typical test places a fighter, writes its input record,
 * motion parts or flags by hand, runs one enter, update or late-update step, and reads the
 * requested state and motion code. A state change is a request until UpdateStateChange enters it,
 * so tests that call an enter step directly set phase or requestedState themselves. The moveset
 * resolver, the object factory and the sound sink are shared globals, installed in set-up or for a
 * test's scope and put back afterwards. Slots are often reused from row to row, which is why many
 * loops delete their fighter and clear the manager's masks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_hidden_boss.h"
#include "src/fighter/enemy.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/fighter_sounds.h"
#include "src/mission/mission_costume.h"
#include "src/motion/human_motion.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/fighter/fighter_input.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_motion_system_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"
#include "tests/src/fighter/scripted_moveset.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/worn_costume_scope.h"

namespace {
namespace body_guard_test {

// A fighter whose skills are a bit mask set by the test, so a row can grant skill 23 with 1u << 23
// and nothing else.
class Guarder : public Fighter {
public:
    using Fighter::Fighter;
    uint32_t skills = 0;
    // The range check comes first because shifting a 32-bit value by a negative amount or by 32
    // and more is undefined. The bitwise and binds tighter than the logical ones, so the last
    // operand is the tested skill bit, 0 or 1.
    int32_t HasSkill(int32_t skill) const override { return skill >= 0 && skill < 32 && (skills >> skill) & 1u; }
};

// A sweep control that counts down from its start.
struct CountingSweep : Fighter::SweepControl {
    int32_t counter = 0;
    int32_t starts = 0;
    void StartSweep(int32_t c) override {
        counter = c;
        ++starts;
    }
    // The step returns the value after the decrement: started at 30, the first call gives 29 and
    // the 61st gives -31.
    int32_t SweepStep() override { return --counter; }
};
class Sweeper : public Fighter {
public:
    using Fighter::Fighter;
    // Null means the fighter has no sweep control. The pointer is borrowed: tests aim it at a
    // local object and must do so before the sweep motion starts.
    CountingSweep* control = nullptr;
    SweepControl* GetSweepControl() override { return control; }
};

// The fixture for guards, falls, jumps and special actions. It adds three things to the fighter
// world: a factory for world objects, the action that owns those objects, and a scripted moveset
// in which a code and its motion differ, so a test can tell which of the two the fighter used.
class GuardAndSpecial : public fighter_test::FighterWorld {
protected:
    void SetUp() override {
        FighterWorld::SetUp();
        // The factory has to be in place before any object is spawned, and it is cleared again in
        // TearDown so that it does not reach into tests of other fixtures.
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        FighterWorld::TearDown();
        g_ReactiveObjectFactory = nullptr;
    }
    template <class T>
    T* Place(int32_t slot, float x = 0, float z = 0) {
        return PlaceFighter<T>(slot, kRoleEnemy, x, z);
    }
    // Creates the object through its owner and then moves it, since the spawn call takes no
    // position. The fighter tests pass heights such as -0.65 to put an object just under the feet
    // of a fighter standing at the origin.
    reactive_object* Spawn(const char* name, float x, float y, float z) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName(name, 0, 1, 1, &id);
        o->SetPosition(EntityVec4{x, y, z, 0});
        return o;
    }
    static int32_t MotionOf(int32_t code) { return fighter_test::ScriptedMoveset::MotionOf(code); }
    CActArmsDispose* arms = nullptr;
    // Every moveset code has a motion of its own, unlike the code.
    fighter_test::ScriptedMoveset moveset;
};

TEST_F(GuardAndSpecial, GuardMotionsFollowTheHeldButtonsAndDirection) {
    auto* f = Place<Guarder>(0);
    struct Case {
        uint16_t held;
        int32_t type;
        int32_t want;
    };
    // With type 0 the held bits choose the code: bit 7 alone gives 175, bits 7 and 9 together give
    // 176, and bit 12 moves the choice to another group, 166 alone or 163 with bits 7 and 10.
    // Types 1 to 4 each have one fixed code whatever is held, and types outside 0 to 4 have no
    // motion.
    const Case cases[] = {
        {0, 0, 160},
        {1u << 8, 0, 174},
        {1u << 11, 0, 173},
        {1u << 7, 0, 175},
        {(1u << 7) | (1u << 9), 0, 176},
        {1u << 12, 0, 166},
        {(1u << 12) | (1u << 7) | (1u << 10), 0, 163},
        {(1u << 8) | (1u << 9), 0, 174},  // the first held direction wins
        {0, 1, 159}, {0, 2, 158}, {0, 3, 154}, {0, 4, 153}, {0, 5, 0}, {0, -1, 0},
    };
    for (const Case& c : cases) {
        f->inputRecord.held = c.held;
        // A wanted value of 0 is compared as plain 0 and not sent through MotionOf, because 0
        // means that there is no guard motion rather than code 0.
        EXPECT_EQ(f->GetGuardMotion(c.type), c.want != 0 ? MotionOf(c.want) : 0) << c.held << " " << c.type;
    }
    // A moveset without the code guards with the group's first code, then with the plain guard, else not at all.
    struct Missing {
        std::vector<int32_t> codes;
        uint16_t held;
        int32_t type;
        int32_t want;  // the code whose motion it is (0: none)
    };
    // The fallback is followed one link at a time for the same buttons: without 176 the answer is
    // 175, without 175 as well it is 160, and without 160 there is none. The last row shows that
    // type 1 has no such chain: 159 is gone, 160 is still there, and the answer is nevertheless 0.
    const Missing missing[] = {
        {{176}, (1u << 7) | (1u << 9), 0, 175},
        {{176, 175}, (1u << 7) | (1u << 9), 0, 160},
        {{176, 175, 160}, (1u << 7) | (1u << 9), 0, 0},
        {{160}, 0, 0, 0},
        {{159}, 0, 1, 0},
    };
    for (const Missing& m : missing) {
        for (const int32_t code : m.codes) moveset.Set(code, 0);
        f->inputRecord.held = m.held;
        EXPECT_EQ(f->GetGuardMotion(m.type), m.want != 0 ? MotionOf(m.want) : 0) << m.codes.size() << " " << m.type;
        // Gives the removed codes their motions back, otherwise the gaps of one row would add up
        // in the next and the fallback tested there would start from the wrong moveset.
        for (const int32_t code : m.codes) moveset.Set(code, fighter_test::kScriptedMotionBase + code);
    }
    f->guardSpecialByte = 0;
    f->inputRecord.held = 1u << 12;
    // The return value is ignored on purpose: asking for the motion with bit 12 held also writes
    // guardSpecialByte, so this call is not a pure query and calling it an extra time can change
    // the guard's later course.
    f->GetGuardMotion(0);
    EXPECT_EQ(f->guardSpecialByte, 1);
    // Skill 23 against a lying target: group 4.
    auto* target = Place<Guarder>(1, 0, 1);
    // Group 4 takes three conditions together: the skill bit, a lock-on slot that names a fighter,
    // and motion part 17 open on that fighter. The held bit 9 then picks 157 within the group.
    f->lockOnSlot = 1;
    f->skills = 1u << 23;
    target->bodyMotion.part[17] = 1;
    f->inputRecord.held = 1u << 9;
    EXPECT_EQ(f->GetGuardMotion(0), MotionOf(157));
}

TEST_F(GuardAndSpecial, GuardingAndTheAirTestFollowTheFlagsAndStates) {
    auto* f = Place<Guarder>(0);
    struct Case {
        uint32_t protect, attributes;
        uint16_t held;
        int32_t want;
    };
    // Protect bit 25 bars the guard even with a direction held. Attribute bit 23 makes the guard
    // depend on the buttons: it is refused with nothing held or with bit 10, and allowed with bit
    // 8 or bit 9.
    const Case cases[] = {
        {0, 0, 0, 1}, {1u << 25, 0, 1u << 8, 0}, {0, 1u << 23, 0, 0}, {0, 1u << 23, 1u << 8, 1}, {0, 1u << 23, 1u << 9, 1},
        {0, 1u << 23, 1u << 10, 0},
    };
    for (const Case& c : cases) {
        f->protectFlags = c.protect;
        f->attributeFlags = c.attributes;
        f->inputRecord.held = c.held;
        EXPECT_EQ(f->CanGuard(0), c.want) << c.protect << " " << c.attributes << " " << c.held;
    }
    // The feet are at 1.0, above the 0.8 passed to IsAirborne, so from here on a result of 0 must
    // come from the state and not from the height. The last check lowers them to 0.5 and gets 0 in
    // an ordinary state.
    f->feetHeight = 1.0f;
    for (int32_t s : {0, 1, 2, 3, 5, 19}) {
        f->state = s;
        f->requestedState = s;
        EXPECT_EQ(f->IsAirborne(0.8f), 1) << s;
    }
    // These states count as grounded at any height. Only the current state is changed here;
    // requestedState keeps the 19 that the loop before left, a value already shown not to prevent
    // the airborne answer.
    for (int32_t s : {4, 12, 13, 15, 16, 21, 22, 23, 24}) {
        f->state = s;
        EXPECT_EQ(f->IsAirborne(0.8f), 0) << s;
    }
    f->state = 0;
    // A requested partner state is enough to suppress the airborne answer, although the current
    // state is still 0, so the test has to look at both fields.
    f->requestedState = kStateHeatPartner;
    EXPECT_EQ(f->IsAirborne(0.8f), 0);
    f->requestedState = 0;
    f->feetHeight = 0.5f;
    EXPECT_EQ(f->IsAirborne(0.8f), 0);
}

TEST_F(GuardAndSpecial, LandingKicksLooseObjectsAwayFromTheFighter) {
    auto* f = Place<Guarder>(2);
    // A heading of 0x4000 is a quarter of the 16-bit full turn. It makes the direction of the kick
    // visible: the forward part of the velocity ends up on negative x instead of z.
    f->SetAngle(0x4000);
    // Four objects separate the conditions for a kick. This one is loose and within reach; the
    // next is within reach but already flying, the third is restricted, and the last is loose but
    // a whole unit away to the side.
    reactive_object* under = Spawn("CAN", 0.1f, -0.65f, 0.1f);
    reactive_object* flying = Spawn("CAN", 0.0f, -0.6f, 0.0f);
    flying->state |= kObjFlying;
    reactive_object* fixedOne = Spawn("POST", 0.0f, -0.7f, 0.0f);
    fixedOne->state |= kObjRestricted;
    reactive_object* far = Spawn("CAN", 1.0f, -0.65f, 0.0f);
    EXPECT_TRUE(f->KickObjectsOnLanding());
    EXPECT_NE(under->state & kObjFlying, 0u);
    EXPECT_EQ(flying->velocity[1], 0.0f) << "already flying: not kicked again";
    EXPECT_EQ(fixedOne->state & kObjFlying, 0u);
    EXPECT_EQ(fixedOne->velocity[1], 0.0f);
    EXPECT_EQ(far->state & kObjFlying, 0u);
    // The kick records the fighter's slot on the object, which is how later code can tell who sent
    // it flying. It does not mean that the object is in the fighter's hand.
    EXPECT_EQ(under->HolderFighterSlot(), 2);
    EXPECT_EQ(under->lifetime, 1200.0f);
    // (0, -0.2828, 0.2828) turned about the vertical axis by minus the heading.
    EXPECT_NEAR(under->velocity[1], -0.28284f, 1e-4f);
    // The horizontal length and the x component are both 0.28284, which leaves about nothing for
    // z. Together the two checks pin the direction as well as the speed.
    EXPECT_NEAR(std::hypot(under->velocity[0], under->velocity[2]), 0.28284f, 1e-4f);
    EXPECT_NEAR(under->velocity[0], -0.28284f, 1e-4f);
    EXPECT_EQ(under->state & kObjLandingPending, 0u) << "a kick costs no landing";
    EXPECT_FALSE(f->KickObjectsOnLanding());  // the kicked can is flying now
}

TEST_F(GuardAndSpecial, TheSweepOfAFighterWithoutAControlEndsWithoutSweeping) {
    auto* f = Place<Sweeper>(3);
    f->RequestSpecialAction(14, 0, 0);
    f->UpdateStateChange();
    ASSERT_EQ(f->GetState(), kStateSpecial);
    // Action 14 runs through three motions: 1275 leads in, 1274 is the sweep itself and 1273
    // closes it. The late step leaves for neutral when the last one is done.
    EXPECT_EQ(f->bodyMotion.code, 1275);
    // Opening motion part 6 is one of two ways out of the first motion, and the one that creates
    // the carried prop. If the motion merely ends, the sweep starts without a prop, as the next
    // test shows.
    f->bodyMotion.part[6] = 1;
    f->SpecialUpdate();
    EXPECT_EQ(f->bodyMotion.code, 1274);
    ASSERT_NE(f->GetCarriedObject(), nullptr);
    EXPECT_EQ(f->specialSweepStarted, 0);
    f->SpecialUpdate();  // no control: the sweep is over at once
    EXPECT_EQ(f->bodyMotion.code, 1273);
    f->bodyMotion.done = 1;
    f->SpecialLateUpdate();
    EXPECT_EQ(f->GetCarriedObject(), nullptr);
    EXPECT_EQ(arms->GetObjectCount(), 0u);  // the prop went back to the owner
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
}

TEST_F(GuardAndSpecial, TheSweepRunsUntilItsCounterPassesMinusThirty) {
    auto* f = Place<Sweeper>(4);
    CountingSweep control;
    f->control = &control;
    f->RequestSpecialAction(14, 0, 0);
    f->UpdateStateChange();
    // Setting done by hand takes the place of playing the motion to its end, which no test here
    // does frame by frame.
    f->bodyMotion.done = 1;  // the first motion ends without part 6: no prop
    f->SpecialUpdate();
    EXPECT_EQ(control.starts, 1);
    EXPECT_EQ(control.counter, 30);
    EXPECT_EQ(f->GetCarriedObject(), nullptr);
    int frames = 0;
    // After n steps the counter is 30 - n. The sweep goes on at -30, which is step 60, and stops
    // at -31, which is step 61. The limit of 100 keeps a sweep that fails to end from hanging the
    // test.
    while (f->bodyMotion.code == 1274 && frames < 100) {
        f->SpecialUpdate();
        ++frames;
    }
    EXPECT_EQ(frames, 61);  // 30 down to -31
    // The attack button cuts it short.
    auto* g = Place<Sweeper>(5);
    CountingSweep other;
    g->control = &other;
    g->RequestSpecialAction(14, 0, 0);
    g->UpdateStateChange();
    g->bodyMotion.done = 1;
    g->SpecialUpdate();
    // Held bit 0 ends the sweep in the very next update, while the counter is still close to its
    // start of 30.
    g->inputRecord.held = 1;
    g->SpecialUpdate();
    EXPECT_EQ(g->bodyMotion.code, 1273);
}

TEST_F(GuardAndSpecial, AnEnemysSweepIsItsControlsSweepStrike) {
    auto* e = Place<Enemy>(7);
    ASSERT_NE(e->GetControl(), nullptr);
    // An Enemy supplies its own control, so nothing is plugged in here. The counter lives in the
    // control's kindScratch and the test reads it there; the start value 30, the 61 frames and the
    // final -31 match those of the counting control above.
    EnemyControl& c = *e->GetControl();
    e->RequestSpecialAction(14, 0, 0);
    e->UpdateStateChange();
    e->bodyMotion.done = 1;
    e->SpecialUpdate();
    EXPECT_EQ(e->specialSweepStarted, 1);
    EXPECT_EQ(c.kindScratch[enemy_hidden::kSweepSteps], 30);
    EXPECT_EQ(c.kindTimers[8], 1800);
    int frames = 0;
    while (e->bodyMotion.code == 1274 && frames < 100) {
        e->SpecialUpdate();
        ++frames;
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(c.kindScratch[enemy_hidden::kSweepSteps], -31);
}

TEST_F(GuardAndSpecial, TheKickSendsTheObjectBackWithoutAChaseTarget) {
    auto* f = Place<Guarder>(6);
    reactive_object* can = Spawn("CAN", 0, 0, 0.5f);
    // For kind 9 the second argument is the id of the object to kick. Entering the action already
    // records the kicker's slot on the object, before the foot reaches it.
    f->RequestSpecialAction(9, int32_t(can->GetId()), 0);
    f->UpdateStateChange();
    EXPECT_EQ(f->bodyMotion.code, 4180);
    EXPECT_EQ(can->HolderFighterSlot(), 6);
    // The kick depends on the motion's frame: nothing happens at 14.5, and the object flies once
    // the frame has reached 15. Testing with fractions matters because a frame counter need not
    // land exactly on 15.
    f->bodyMotion.frame = 14.5f;
    f->SpecialUpdate();
    EXPECT_EQ(can->state & kObjFlying, 0u);
    f->bodyMotion.frame = 15.2f;
    f->SpecialUpdate();
    ASSERT_NE(can->state & kObjFlying, 0u);
    EXPECT_NEAR(can->velocity[2], -0.28284f, 1e-4f);  // heading 0: straight back is -z
    // Overwrites the velocity with a value that no kick would give. If a later update kicked again
    // while the frame is past 15, this 0.5 would be replaced.
    can->velocity[2] = 0.5f;
    f->SpecialUpdate();
    EXPECT_EQ(can->velocity[2], 0.5f) << "kicked once";
}

// A ledge fall measures the drop ahead of its feet on the way in: the ground found below a point half a unit
// ahead and 0.1 under the feet. More than 1 down (or no ground within 100) is the high ledge's motion.
TEST_F(GuardAndSpecial, ALedgeFallPlaysTheHighLedgeMotionOverADropOfMoreThanOne) {
    struct Case {
        const char* what;
        float floorY;               // a floor over x in [-2, 2], z in [zFrom, zTo]
        float zFrom, zTo;
        uint16_t heading;
        float drop;
        int32_t motion;
    };
    // The probe starts 0.1 under the feet, so a floor at -0.6 is a drop of 0.5, one at -1.1 is
    // exactly 1.0 and still plays 74, and one at -1.6 is 1.5 and plays 75. A floor ending at z 0.3
    // is missed by a probe at z 0.5 but found when the fighter faces the other way and probes z
    // -0.5. Where no ground is found the drop is recorded as 100.
    const Case cases[] = {
        {"a low step ahead", -0.6f, -2, 2, 0, 0.5f, 74},
        {"a drop of just 1", -1.1f, -2, 2, 0, 1.0f, 74},
        {"a high ledge ahead", -1.6f, -2, 2, 0, 1.5f, 75},
        {"ground only behind", -0.6f, -2, 0.3f, 0, 100.0f, 75},
        {"ground behind, facing it", -0.6f, -2, 0.3f, 0x8000, 0.5f, 74},
        {"nothing below", -200.0f, -2, 2, 0, 100.0f, 75},
    };
    for (const Case& c : cases) {
        // Builds a flat rectangle of two triangles as a one-leaf collision block. The buffer is a
        // local of the loop body and stays alive until after the set has been removed.
        std::vector<uint8_t> block = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
            {{-2, c.floorY, c.zFrom}, {-2, c.floorY, c.zTo}, {2, c.floorY, c.zFrom}, {2, c.floorY, c.zTo}},
            {{0, 1, 2}, {2, 1, 3}}, {}));
        const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
        ASSERT_NE(set, ct::kInvalidHandle) << c.what;
        auto* f = Place<Guarder>(7);
        f->SetAngle(c.heading);
        f->fallVariant = 3;
        f->FallEnter();
        EXPECT_NEAR(f->ledgeDrop, c.drop, 1e-3f) << c.what;
        EXPECT_EQ(f->bodyMotion.code, c.motion) << c.what;
        // The floor has to go before the next row registers its own, or two floors would lie under
        // the same probe and the measured drop could belong to the wrong one.
        ct::remove(set);
        delete f;
    }
}

TEST_F(GuardAndSpecial, FallsPickTheirMotionByVariantAndCountAirFramesUpTo255) {
    struct Case {
        uint8_t variant;
        float floorY;  // the ground under the ledge probe
        int32_t motion;
    };
    auto* f = Place<Guarder>(7);
    // Variants 0 and 1 have one motion each, so the floor makes no difference to them. Variant 3
    // is the ledge and chooses by the drop: 0.5 gives 74 and 1.5 gives 75.
    for (const Case& c : {Case{0, 0, 388}, Case{1, 0, 390}, Case{3, -0.6f, 74}, Case{3, -1.6f, 75}}) {
        std::vector<uint8_t> block = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
            {{-2, c.floorY, -2}, {-2, c.floorY, 2}, {2, c.floorY, -2}, {2, c.floorY, 2}}, {{0, 1, 2}, {2, 1, 3}}, {}));
        const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
        f->fallVariant = c.variant;
        f->FallEnter();
        EXPECT_EQ(f->bodyMotion.code, c.motion) << int(c.variant);
        ct::remove(set);
    }
    f->fallVariant = 0;
    f->FallEnter();
    f->feetHeight = 5.0f;
    // With the feet at 5.0 the fall goes on, and each late step counts a frame in the air. 300
    // steps must stop at 255; a byte that wrapped round would show 44.
    for (int i = 0; i < 300; ++i) f->FallLateUpdate();
    EXPECT_EQ(f->airFrames, 255);
    // At 0.1 the feet count as landed. The same step clears the air frames and asks for neutral.
    f->feetHeight = 0.1f;
    f->FallLateUpdate();
    EXPECT_EQ(f->airFrames, 0);
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
    // Landing during the motion's landing window plays the landing motion first.
    f->fallVariant = 1;
    f->FallEnter();
    // The feet are still at 0.1 from the landing before, so this late step lands too. With motion
    // part 3 open it stays in the fall, moves to phase 1 and plays 391 rather than going straight
    // to neutral.
    f->bodyMotion.part[3] = 1;
    f->FallLateUpdate();
    EXPECT_EQ(f->phase, 1);
    EXPECT_EQ(f->bodyMotion.code, 391);
}

// Off the ground the state step asks for the fall of the way the fighter left it: a marked ledge, a jump off
// from a run or a dash, else the plain fall.
TEST_F(GuardAndSpecial, TheStateStepFallsOffAMarkedLedgeOrJumpsOffARun) {
    struct Case {
        const char* what;
        bool ledge;
        uint32_t neutralMode;
        uint8_t variant;
        int32_t motion;
    };
    // Neutral modes 5 and 7 leave the ground as a jump off, variant 1, while mode 4 falls plainly,
    // variant 0. The last row runs in mode 5 as well and still gets variant 3, so the ledge mark
    // outranks the run.
    const Case cases[] = {
        {"walking", false, 4, 0, 388},
        {"running", false, 5, 1, 390},
        {"dashing", false, 7, 1, 390},
        {"marked ledge", true, 5, 3, 74},
    };
    // A low step below the ledge (half a unit under the probe), so the marked ledge plays the low motion.
    std::vector<uint8_t> block = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
        {{-2, -0.6f, -2}, {-2, -0.6f, 2}, {2, -0.6f, -2}, {2, -0.6f, 2}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(9);
        f->UpdateStateChange();
        ASSERT_EQ(f->GetState(), kStateNeutral) << c.what;
        if (c.ledge) f->MarkLedgeFall();
        // The mode and the height are written after the fighter has entered neutral, so that the
        // entry step has no part in what UpdateState sees.
        f->neutralMode = c.neutralMode;
        f->feetHeight = 1.0f;
        f->UpdateState();
        ASSERT_EQ(f->GetRequestedState(), kStateFall) << c.what;
        EXPECT_EQ(f->fallVariant, c.variant) << c.what;
        EXPECT_EQ(f->battleFlags & 1u, 0u) << c.what;  // the mark is used up
        f->UpdateStateChange();
        EXPECT_EQ(f->bodyMotion.code, c.motion) << c.what;
        delete f;
        // Empties both masks along with the deleted fighter, so the next row begins with no slot
        // marked as alive or active.
        fighters->aliveMask = fighters->activeMask = 0;
    }
    ct::remove(set);
}

TEST_F(GuardAndSpecial, AJumpLandsInABumpWhenItKicksSomething) {
    auto* f = Place<Guarder>(8);
    f->JumpEnter();
    EXPECT_EQ(f->bodyMotion.code, MotionOf(96));  // the action set's jump
    // Phase 3 with the motion done is the moment a jump lands. The same step is run twice, first
    // with nothing under the feet, which gives neutral, and then with a can there, which gives the
    // bump.
    f->phase = 3;
    f->bodyMotion.done = 1;
    f->JumpLateUpdate();
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
    reactive_object* can = Spawn("CAN", 0, -0.65f, 0);
    f->requestedState = 21;  // still jumping
    f->JumpLateUpdate();
    EXPECT_NE(can->state & kObjFlying, 0u);
    EXPECT_EQ(f->GetRequestedState(), kStateSpecial);
    // Kind 0 is the bump. Its entity argument is not an object id here but selects a variant, 4
    // for a jump that hits something.
    EXPECT_EQ(f->specialKind, 0u);
    EXPECT_EQ(f->specialEntity, 4u);
}

// What a landing leaves alone: an object in another fighter's hand under the feet stays in that hand and the
// jump ends standing; a loose object that still records the fighter who last kicked it (and breaks when it
// lands) is loose, so the landing kicks it on.
TEST_F(GuardAndSpecial, ALandingKicksOnlyObjectsNoHandHolds) {
    struct Case {
        const char* what;
        bool inAnotherHand;
        bool kicked;
    } const cases[] = {{"in another fighter's hand", true, false}, {"loose, last kicked by slot 3", false, true}};
    float x = 0;
    for (const Case& c : cases) {
        // Objects of earlier rows stay in the world, so each row moves five units on, well outside
        // the reach of a landing.
        x += 5;  // each case lands on its own spot
        auto* f = Place<Guarder>(8, x);
        reactive_object* can = Spawn("CAN", x, -0.65f, 0);
        if (c.inAnotherHand) {
            // Taking the object into a hand is what marks it as held. The position is written
            // again afterwards so that the object lies under the landing feet whatever the hand
            // did with it.
            can->TakeIntoHand(3);
            can->SetPosition(EntityVec4{x, -0.65f, 0, 0});
        } else {
            // Records slot 3 without putting the object into a hand. A holder slot on its own
            // therefore does not protect an object from being kicked; the landing overwrites it
            // with slot 8.
            can->SetHolderSlot(3);
            can->state |= kObjBreaksOnLanding;
        }
        f->RequestJump(0);  // a standing jump
        f->UpdateStateChange();
        ASSERT_EQ(f->GetState(), 21) << c.what;
        f->phase = 3;  // coming down
        f->bodyMotion.done = 1;
        // Goes through the general state step instead of calling JumpLateUpdate, so this also
        // covers the way from state 21 to the jump's late step. The jump was requested and entered
        // the regular way for the same reason.
        f->UpdateState();  // the late step of the jump lands it
        EXPECT_EQ((can->state & kObjFlying) != 0, c.kicked) << c.what;
        EXPECT_EQ(f->GetRequestedState(), c.kicked ? kStateSpecial : kStateNeutral) << c.what;
        EXPECT_EQ(can->HolderFighterSlot(), c.kicked ? 8 : 3) << c.what;
        if (c.inAnotherHand) {
            EXPECT_NE(can->state & kObjHeld, 0u) << c.what;
        }
        delete f;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

// A plain landing goes back to neutral in the entry mode of a landing: a chase keeps its run going (3), any
// other jump lands standing (1). A take-off window that runs to the motion's end still comes down and lands.
TEST_F(GuardAndSpecial, AJumpLandsInTheEntryModeOfItsChaseOrAStandingLanding) {
    struct Case {
        const char* what;
        bool chasing;
        uint8_t entryMode;
    };
    const Case cases[] = {{"outside a chase", false, 1}, {"while chasing", true, 3}};
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(8);
        // Bit 31 of chaseFlags marks the fighter as being in a chase. It is read at the landing,
        // where it decides between entry modes 3 and 1.
        if (c.chasing) f->chaseFlags |= 1u << 31;
        f->JumpEnter();
        f->JumpUpdate();
        ASSERT_EQ(f->phase, 1) << c.what;
        // The window being open and the motion being done would pull in different directions. The
        // end of the motion has to win, otherwise the jump would stay in phase 1 with no motion
        // left to bring it down.
        f->bodyMotion.part[25] = 2;  // the take-off window is still on when the motion ends
        f->bodyMotion.frame = 30.0f;
        f->bodyMotion.done = 1;
        f->JumpUpdate();
        EXPECT_EQ(f->phase, 3) << c.what;
        f->JumpLateUpdate();
        EXPECT_EQ(f->GetRequestedState(), kStateNeutral) << c.what;
        EXPECT_EQ(f->neutralEntryMode, c.entryMode) << c.what;
        delete f;
    }
}

// The motions the moveset gives the guard decide what follows: some start a special action as the guard starts,
// the plain guard's motion keeps state bit 10 clear whatever it is.
TEST_F(GuardAndSpecial, TheGuardsMovesetMotionStartsItsSpecialAction) {
    struct Case {
        int32_t motion;  // the moveset's motion for the plain guard (code 160)
        uint32_t special;  // 0: none
    } const cases[] = {{1275, 14}, {5338, 8}, {5649, 8}, {6275, 13}, {4000, 0}};
    // A guard motion that opens a special action hands over at once: 1275 asks for kind 14 and
    // 6275 for kind 13, the same motions those kinds begin with. Motion 4000 has no action, so the
    // fighter stays in the guard, state 19.
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(9);
        // The moveset has to be changed before the guard is requested, because entering the guard
        // looks up code 160 and then decides by the motion it got.
        moveset.Set(160, c.motion);
        f->inputRecord.held = 0;
        f->RequestGuard(0, 0);
        f->UpdateStateChange();
        EXPECT_EQ(f->bodyMotion.code, c.motion);
        EXPECT_EQ(f->stateFlags & (1u << 10), 0u) << c.motion;
        if (c.special != 0) {
            EXPECT_EQ(f->GetRequestedState(), kStateSpecial) << c.motion;
            EXPECT_EQ(f->specialKind, c.special) << c.motion;
        } else {
            EXPECT_EQ(f->GetState(), 19) << c.motion;
            EXPECT_EQ(f->GetRequestedState(), 19) << c.motion;
        }
        delete f;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

// A guard loop whose motion is 6278 marks its window; let go after it with skill 18, the guard takes phase 6,
// which a fighter that is not the protagonist has no motion for, and so it is back in neutral.
TEST_F(GuardAndSpecial, LettingGoAfterTheMarkedLoopsWindowEndsThroughPhaseSix) {
    for (const bool skill18 : {true, false}) {
        auto* f = Place<Guarder>(9);
        moveset.Set(159, 6278);
        f->skills = skill18 ? 1u << 18 : 0u;
        f->inputRecord.held = 1u << 6;
        // Puts the fighter straight into phase 1, the guard loop, with state and requestedState
        // agreeing on 19, so that the later UpdateStateChange acts on the phase request made by
        // the release and on nothing older.
        f->phase = 1;
        f->state = 19;
        f->requestedState = 19;
        f->guardSpecialByte = 0;
        f->GuardUpdate();
        ASSERT_EQ(f->bodyMotion.code, 6278);
        // An open part 3 during motion 6278 raises guardSpecialByte from 0 to 2. The byte
        // remembers the window, so the release one update later can still be answered with phase 6
        // if skill 18 is there, and with the ordinary end, phase 2, if not.
        f->bodyMotion.part[3] = 1;
        f->GuardUpdate();
        EXPECT_EQ(f->guardSpecialByte, 2);
        f->inputRecord.held = 0;
        f->GuardUpdate();
        EXPECT_EQ(f->phase, skill18 ? 6 : 2);
        f->UpdateStateChange();
        if (skill18) {
            EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
        } else {
            EXPECT_EQ(f->bodyMotion.code, MotionOf(158));  // the guard end
        }
        delete f;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

// A kind-41 fighter whose guard loop is motion 6429 heals as it holds the guard.
TEST_F(GuardAndSpecial, AKindFortyOneHealsInItsOwnGuardLoop) {
    // The second motion is the control: the kind, phase and held button are the same, and only the
    // loop motion differs, so an unchanged 100 shows that the healing hangs on 6429.
    for (const int32_t loop : {6429, 7000}) {
        auto* f = Place<Guarder>(9);
        moveset.Set(159, loop);
        f->kind = 41;
        // The maximum is far above the current health, so no cap interferes. Two late steps add 2
        // and 3 in either order, and 100 becomes 105 whichever comes first.
        f->status->maxHp = 1000;
        f->status->hp = 100;
        f->inputRecord.held = 1u << 6;
        f->state = 19;
        f->requestedState = 19;
        f->phase = 1;
        f->GuardUpdate();
        f->GuardLateUpdate();
        f->GuardUpdate();
        f->GuardLateUpdate();
        EXPECT_EQ(f->GetHealth(), loop == 6429 ? 105 : 100) << loop;
        delete f;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

TEST_F(GuardAndSpecial, GuardPhasesPlayTheirMotionAndPhaseSixEndsAtOnce) {
    auto* f = Place<Guarder>(9);
    struct Case {
        uint8_t phase;
        int32_t motion;
        bool flag10;
    };
    // Phases 0, 1, 2 and 4 map to codes 160, 159, 158 and 153. State bit 10 is clear in phase 0
    // and set in the others, which means that entering a phase must write the bit both ways, as
    // the same fighter goes through all the rows.
    for (const Case& c : {Case{0, 160, false}, Case{1, 159, true}, Case{2, 158, true}, Case{4, 153, true}}) {
        f->inputRecord.held = 0;
        f->phase = c.phase;
        f->requestedState = 19;
        f->GuardEnter();
        EXPECT_EQ(f->bodyMotion.code, MotionOf(c.motion)) << int(c.phase);
        EXPECT_EQ((f->stateFlags & (1u << 10)) != 0, c.flag10) << int(c.phase);
        EXPECT_EQ(f->GetRequestedState(), 19);
    }
    f->phase = 5;
    // Phase 5 takes its motion from the stick, where 0x4000 gives code 149, so the angle has to be
    // set before the phase is entered.
    f->inputRecord.stickAngle = 0x4000;
    f->GuardEnter();
    EXPECT_EQ(f->bodyMotion.code, MotionOf(149));
    f->phase = 6;
    f->GuardEnter();
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
}

TEST_F(GuardAndSpecial, TheStyleChangeAppliesTheStyleAtItsMotionPart) {
    // Movesets without the switch motions: the default motions play.
    moveset.Set(355, 0);
    moveset.Set(356, 0);
    auto* f = Place<Guarder>(10);
    struct Case {
        uint32_t from, to;
        int32_t motion;
        int32_t part;
        int32_t entry;
    };
    // Each change waits for its own motion part: from 0x1000 to 0x2000 it is part 15 of motion
    // 527, from 0x2000 to 0x4000 part 6 of motion 490. The neutral entry mode afterwards, 1 or 5,
    // also differs by row.
    for (const Case& c : {Case{0x1000, 0x2000, 527, 15, 1}, Case{0x2000, 0x4000, 490, 6, 5}}) {
        f->oldStyle = c.from;
        f->newStyle = c.to;
        f->stylesApplied = 0;
        f->StyleChangeEnter();
        EXPECT_EQ(f->bodyMotion.code, c.motion);
        f->StyleChangeUpdate();
        EXPECT_EQ(f->stylesApplied, 0);
        f->bodyMotion.part[c.part] = 1;
        // The update runs twice with the part still open. A count of 1 shows that the style is
        // applied once per change and not once per frame.
        f->StyleChangeUpdate();
        f->StyleChangeUpdate();
        EXPECT_EQ(f->stylesApplied, 1);
        f->bodyMotion.done = 1;
        f->StyleChangeLateUpdate();
        EXPECT_EQ(f->neutralEntryMode, c.entry);
    }
    // With equal styles there is nothing to change into, so the enter step applies the style and
    // asks for neutral without waiting for a motion part.
    f->oldStyle = f->newStyle = 0x2000;
    f->stylesApplied = 0;
    f->StyleChangeEnter();
    EXPECT_EQ(f->stylesApplied, 1);  // at once
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
}


TEST_F(GuardAndSpecial, SpecialActionsPlayTheirMotionByKindAndSituation) {
    struct Case {
        int32_t kind;
        int32_t value;
        int32_t neutralMode;
        uint8_t fighterKind;
        int32_t motion;
    } const cases[] = {
        {2, 0, 1, 0, 6298},  {3, 0, 1, 0, 414},       {5, 0, 5, 0, 4979},  {5, 0, 7, 0, 4979},
        {5, 0, 1, 0, 5456},  {7, 0x8000, 1, 0, 5228}, {7, 0x100, 1, 0, 5229}, {13, 0, 1, 0, 6275},
    };
    int32_t slot = 0;
    for (const Case& c : cases) {
        // Each row takes a slot of its own, because the fighters are left in place and not deleted
        // between rows.
        auto* f = Place<Guarder>(slot++);
        f->kind = c.fighterKind;
        // The neutral mode must be set before the action is entered, since kind 5 reads it for its
        // motion: modes 5 and 7 give 4979 and mode 1 gives 5456. Kind 7 goes by the value instead,
        // 0x8000 for 5228 and 0x100 for 5229.
        f->neutralMode = c.neutralMode;
        f->RequestSpecialAction(c.kind, 0, c.value);
        f->UpdateStateChange();
        ASSERT_EQ(f->GetState(), kStateSpecial);
        EXPECT_EQ(f->bodyMotion.code, c.motion) << c.kind << " " << c.value;
    }
}

TEST_F(GuardAndSpecial, TheGuardChainFollowsMotionEndsAndTheHeldButtons) {
    struct Case {
        uint8_t fighterKind;
        uint16_t held;  // while the second motion ends
        int32_t second, third;
    } const cases[] = {{0, 0, 6274, 2971}, {0, 1, 6274, 6276}, {0, 2, 6274, 2972}, {72, 0, 7321, 2971}};
    int32_t slot = 0;
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(slot++);
        f->kind = c.fighterKind;
        f->RequestSpecialAction(13, 0, 0);
        f->UpdateStateChange();
        f->bodyMotion.done = 1;
        f->SpecialUpdate();
        EXPECT_EQ(f->bodyMotion.code, c.second);
        // The buttons are read when the second motion ends and not when it starts. Nothing held
        // leads to 2971, bit 0 to 6276, and bit 1 straight to the last motion, 2972.
        f->inputRecord.held = c.held;
        f->SpecialUpdate();  // still playing: nothing
        EXPECT_EQ(f->bodyMotion.code, c.second);
        // done must be set again for every link. Starting the next motion clears it, as the update
        // just before shows by staying on the second motion.
        f->bodyMotion.done = 1;
        f->SpecialUpdate();
        EXPECT_EQ(f->bodyMotion.code, c.third) << c.held;
        // The chain always finishes with 2972, after which the fighter returns to neutral.
        for (int i = 0; i < 3 && f->bodyMotion.code != 2972; ++i) {
            f->bodyMotion.done = 1;
            f->SpecialUpdate();
        }
        EXPECT_EQ(f->bodyMotion.code, 2972);
        // Reaching 2972 is not the end of the action: the first late step finds it still playing
        // and leaves the request alone, and the second one, with the motion done, asks for
        // neutral.
        f->SpecialLateUpdate();
        EXPECT_NE(f->GetRequestedState(), kStateNeutral);
        f->bodyMotion.done = 1;
        f->SpecialLateUpdate();
        EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
    }
}

TEST_F(GuardAndSpecial, AShoveFacesTheTargetAndBumpsItWithTheVariantOfItsSide) {
    struct Case {
        int32_t targetHeading;  // the shover stands at -z from the target
        uint32_t variant;
    } const cases[] = {{0x8000, 0}, {0x4000, 1}, {0, 2}, {0xC000, 4}};
    // Seen from the target the shover lies in direction 0x8000. Less the target's heading that
    // gives the side that was hit: 0 in front is variant 0, 0x4000 is variant 1, 0x8000 behind is
    // variant 2, and 0xC000 is variant 4. The values are single bits or zero, so the fourth side
    // is 4 and not 3.
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(1, 0, 0);
        auto* target = Place<Guarder>(2, 0, 1.5f);
        target->SetAngle(uint16_t(c.targetHeading));
        f->lockOnSlot = 2;
        // The shover starts a quarter turn off its target, so the heading of 0 checked below
        // proves that the shove turned it.
        f->SetAngle(0x4000);
        f->RequestSpecialAction(4, 0, 0);
        f->SpecialEnter();
        EXPECT_EQ(f->GetAngle(), 0);  // faces the target along +z
        EXPECT_EQ(target->GetRequestedState(), kStateSpecial);
        EXPECT_EQ(target->specialKind, 0u);
        EXPECT_EQ(target->specialEntity, c.variant) << c.targetHeading;
        delete target;
        delete f;
    }
    // Out of reach nothing is shoved.
    auto* f = Place<Guarder>(1, 0, 0);
    auto* far = Place<Guarder>(2, 0, 2.5f);
    f->lockOnSlot = 2;
    // The earlier request is kept and compared, so the check holds whatever state a newly placed
    // fighter asks for. The distance here is 2.5, against 1.5 in the rows that hit.
    const int32_t before = far->GetRequestedState();
    f->RequestSpecialAction(4, 0, 0);
    f->SpecialEnter();
    EXPECT_EQ(far->GetRequestedState(), before);
}

TEST_F(GuardAndSpecial, TheMovesTurnTowardTheirTargetOnlyInTheirWindowAndReach) {
    // The mover stands at the origin facing +x; what it may face stands on +z (heading 0).
    struct Case {
        const char* what;
        uint32_t kind;
        float targetZ;
        int part;              // the motion part that must be open (-1: none)
        int32_t code;          // the motion playing
        uint32_t properties;   // the motion's properties
        bool objectTarget;     // kinds 10 and 11 face the entity named by the value, not the lock-on target
        bool turns;
    } const cases[] = {
        {"dash, face window open, near", 2, 2.5f, 5, 0, 0, false, true},
        {"dash, face window closed", 2, 2.5f, -1, 0, 0, false, false},
        {"dash, target past reach", 2, 3.5f, 5, 0, 0, false, false},
        {"shove, near", 4, 1.5f, -1, 0, 0, false, true},
        {"shove, target past reach", 4, 2.5f, -1, 0, 0, false, false},
        {"slide motion 5456, any distance", 5, 50.0f, -1, 5456, 0, false, true},
        {"other slide motion", 5, 1.0f, -1, 4979, 0, false, false},
        {"guard chain while moving", 13, 50.0f, -1, 6275, 1u << 4, false, true},
        {"guard chain standing", 13, 1.0f, -1, 6275, 0, false, false},
        {"vault toward the second entity", 10, 4.0f, -1, 0, 0, true, true},
        {"vault with no second entity", 11, 4.0f, -1, 0, 0, false, false},
    };
    // Pairs of rows enclose each limit: kind 2 turns at 2.5 but not at 3.5, and kind 4 at 1.5 but
    // not at 2.5. Kind 5 with motion 5456 and kind 13 with property bit 4 turn toward a target 50
    // units away, and without that motion or property they do not turn even at 1.
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(1, 0, 0);
        // For the vault row the lock-on fighter is moved to x 9, straight ahead of the mover.
        // Turning toward it would leave the heading at 0x4000, so a heading of 0 can only come
        // from the object at +z.
        auto* target = Place<Guarder>(2, c.objectTarget ? 9.0f : 0.0f, c.objectTarget ? 0.0f : c.targetZ);
        f->lockOnSlot = 2;
        f->SetAngle(0x4000);
        f->specialKind = c.kind;
        // Means that no second entity is named. The last row relies on it: the lock-on target
        // stands at +z within view, and a vault without an entity still must not turn toward it.
        f->specialValue = kEntityNoId;
        if (c.objectTarget) f->specialValue = Spawn("PROP", 0, 0, c.targetZ)->GetId();
        if (c.part >= 0) f->bodyMotion.part[c.part] = 1;
        f->bodyMotion.code = c.code;
        f->bodyMotion.properties = c.properties;
        f->SpecialUpdate();
        EXPECT_EQ(f->GetAngle(), c.turns ? 0 : 0x4000) << c.what;
        delete target;
        delete f;
    }
}

TEST_F(GuardAndSpecial, ThePickUpActionTakesTheItemOnceOnlyInEscapeOrPursuitMissions) {
    moveset.Set(144, 0);  // a moveset without its own pick-up: the default one plays
    struct Case {
        int32_t escape;
        int32_t itemKind;
        bool taken;
    } const cases[] = {{1, 4, true}, {0, 4, false}, {1, 9, false}};
    for (const Case& c : cases) {
        // The global has to be written before the action runs and is put back to 0 after the loop,
        // because it outlives this test.
        EscapeMissionStandIn = c.escape;
        auto* f = Place<Guarder>(1);
        reactive_object* item = Spawn("ITEM", 0, 0, 0.5f);
        item->params.kind = c.itemKind;
        f->RequestSpecialAction(6, int32_t(item->GetId()), 0);
        f->UpdateStateChange();
        EXPECT_EQ(f->bodyMotion.code, 424);  // the moveset has no pick-up motion of its own
        EXPECT_EQ(f->phaseB, 1);
        f->SpecialUpdate();
        EXPECT_EQ(f->m_arms.GetHeldMask(), 0u);
        // phaseB goes from 1 to 2 when part 6 opens, whether or not the item was taken. This is
        // the marker that the attempt is over. The item needs both conditions, the mission and
        // kind 4; each refused row breaks one of them.
        f->bodyMotion.part[6] = 2;
        f->SpecialUpdate();
        EXPECT_EQ(f->m_arms.GetObjectInHand(0) == item, c.taken) << c.escape << " " << c.itemKind;
        EXPECT_EQ(f->phaseB, 2);
        // Empties the hand while part 6 is still open. Without phaseB at 2 the next update would
        // pick the item up again.
        f->DropHeldObjects();
        f->SpecialUpdate();  // once only
        EXPECT_EQ(f->m_arms.GetHeldMask(), 0u);
        delete f;
        arms->DeleteEntity(item);
    }
    EscapeMissionStandIn = 0;
}

TEST_F(GuardAndSpecial, AWallEndsTheMoveInABumpAndAnAttackChainsTheSlide) {
    auto* f = Place<Guarder>(1);
    f->RequestSpecialAction(3, 0, 0);
    f->UpdateStateChange();
    // Bit 20 of stateFlags reports contact with a wall. The update turns it into a bump request,
    // kind 0, and clears it, so that one contact does not cause a second bump.
    f->stateFlags |= 1u << 20;
    f->SpecialUpdate();
    EXPECT_EQ(f->GetRequestedState(), kStateSpecial);
    EXPECT_EQ(f->specialKind, 0u);
    EXPECT_EQ(f->stateFlags & (1u << 20), 0u);

    struct Case {
        uint32_t protect;
        bool chains;
    } const cases[] = {{0, true}, {1u << 15, false}};
    for (const Case& c : cases) {
        auto* g = Place<Guarder>(2);
        g->protectFlags = c.protect;
        g->RequestSpecialAction(7, 0, 0x100);
        g->UpdateStateChange();
        // The press is left set for both updates, so the difference between them is motion part 4
        // alone. Once it is open, kind 7 changes to kind 3, unless protect bit 15 forbids the
        // attack.
        g->inputRecord.pressed = 1;
        g->SpecialUpdate();  // outside motion part 4 the press does nothing
        EXPECT_EQ(g->specialKind, 7u);
        g->bodyMotion.part[4] = 2;
        g->SpecialUpdate();
        EXPECT_EQ(g->specialKind, c.chains ? 3u : 7u) << c.protect;
        delete g;
    }
}

// Holding the guard button in neutral starts the guard, unless the guard is barred.
TEST(BodyGuard, TheGuardButtonHeldInNeutralStartsTheGuardUnlessItIsBarred) {
    struct Case { uint32_t protect; bool guards; bool hasGuard = true; };
    // The moveset without its plain guard and guard loop has nothing to guard with.
    const Case cases[] = {{0, true}, {1u << 25, false}, {0, false, false}};
    for (const Case& c : cases) {
        // Each row builds its own moveset, so removed codes do not carry over. It is declared
        // before the fighter and therefore destroyed after it.
        fighter_test::ScriptedMoveset moveset;
        if (!c.hasGuard) {
            moveset.Set(159, 0);
            moveset.Set(160, 0);
        }
        hits_test::HitsFighter f(kRolePlayer);
        f.protectFlags = c.protect;
        // The two queries answer different questions. Protect bit 25 bars the guard although the
        // motion exists, and the last row has no motion although nothing bars it.
        EXPECT_EQ(f.CanGuardFromNeutral() != 0, c.guards);
        EXPECT_EQ(f.HasPhase1GuardMotion(), c.hasGuard ? 1 : 0);
        f.inputRecord.held = kCmdBitGuard;
        f.NeutralThink();
        EXPECT_EQ(f.GetRequestedState() == 19, c.guards) << c.protect;
    }
}

// On its way down (motion part 26 over) a jump that touches a world object under its feet ends in the bump at
// once; one that touches nothing, or is not on its way down, goes on.
TEST_F(GuardAndSpecial, AJumpComingDownOnAnObjectEndsInTheBump) {
    struct Case {
        const char* what;
        uint8_t part26;
        float objectX;
        bool bump;
    };
    // The order of the rows matters, because the cans are not removed. The can that is left
    // untouched at x 0 in the second row would lie under the feet in the first one if the two were
    // swapped.
    const Case cases[] = {
        {"a step beside it", 3, 1.5f, false},
        {"still rising", 2, 0.0f, false},
        {"coming down on it", 3, 0.0f, true},
    };
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(12);
        f->JumpEnter();
        f->requestedState = 21;
        f->phase = 3;
        // A carrying speed that differs from zero, so the test can see that the bump cancels it
        // and that an ongoing jump keeps it. done is left alone, which means the bump comes from
        // part 26 and the object and not from the motion's end.
        f->moveVector[2] = 2.0f;
        f->bodyMotion.part[26] = c.part26;
        Spawn("CAN", c.objectX, -0.65f, 0);
        f->JumpLateUpdate();
        EXPECT_EQ(f->GetRequestedState(), c.bump ? kStateSpecial : 21) << c.what;
        EXPECT_EQ(f->moveVector[2], c.bump ? 0.0f : 2.0f) << c.what;
        if (c.bump) { EXPECT_EQ(f->specialEntity, 4u) << c.what; }
    }
}

// Where a fall lands: off a ledge lying down, a dead fighter down, during the landing window in the landing
// motion, else back in neutral.
TEST_F(GuardAndSpecial, AFallLandsByItsVariantAndTheFightersLife) {
    struct Case {
        const char* what;
        uint8_t variant;
        bool dead;
        uint8_t part3;
        int32_t state;
        uint16_t reaction;
    };
    // The order of precedence shows in the rows: a ledge fall lies down with reaction 0x30 even
    // with the landing window open, a dead fighter goes down with 0x10, and after those the window
    // keeps the fall state for its landing motion.
    const Case cases[] = {
        {"ledge", 3, false, 0, kStateDown, 0x30},
        {"ledge in the landing window", 3, false, 1, kStateDown, 0x30},
        {"dead", 0, true, 0, kStateDown, 0x10},
        {"landing window", 0, false, 1, kStateFall, 0},
        {"plain", 0, false, 0, kStateNeutral, 0},
    };
    for (const Case& c : cases) {
        auto* f = Place<Guarder>(10);
        f->fallVariant = c.variant;
        f->FallEnter();
        // FallEnter is called directly, so nothing has requested the fall. Without this line the
        // landing-window row could not check that the request stays on it.
        f->requestedState = kStateFall;
        f->reactionWord = 0;
        if (c.dead) f->stateFlags |= kStateFlagDead;
        f->bodyMotion.part[3] = c.part3;
        f->feetHeight = 0.1f;
        f->FallLateUpdate();
        EXPECT_EQ(f->GetRequestedState(), c.state) << c.what;
        EXPECT_EQ(f->reactionWord, c.reaction) << c.what;
        if (c.variant == 3) { EXPECT_EQ(f->phaseB, 120) << c.what << ": lies for the longest time"; }
    }
}

// A jump that ran into a wall ends in the bump when its motion ends, with nothing left to carry it on.
TEST_F(GuardAndSpecial, AJumpIntoAWallEndsInTheBump) {
    auto* f = Place<Guarder>(11);
    f->JumpEnter();
    f->phase = 3;
    f->bodyMotion.done = 1;
    f->moveVector[2] = 3.0f;
    // No object is placed here, so the wall bit alone must turn the landing into the bump. The
    // same phase and finished motion without the bit end in neutral.
    f->stateFlags |= 1u << 20;
    f->JumpLateUpdate();
    EXPECT_EQ(f->GetRequestedState(), kStateSpecial);
    EXPECT_EQ(f->specialEntity, 4u);
    EXPECT_EQ(f->moveVector[2], 0.0f);
}

}  // namespace body_guard_test
}  // namespace

namespace {
namespace body_stance_test {

// A fighter for the stance tests with skills, protagonist status and a count of reported tutorial
// events under the test's control. The event numbers are dropped; the tests compare how many were
// reported.
class Stancer : public Fighter {
public:
    using Fighter::Fighter;
    uint32_t skills = 0;
    int32_t protagonist = 0;
    int32_t tutorials = 0;
    int32_t HasSkill(int32_t skill) const override { return skill >= 0 && skill < 32 && (skills >> skill) & 1u; }
    int32_t IsProtagonist() const override { return protagonist; }
    void ReportTutorialEvent(int32_t) override { ++tutorials; }
};

class Stance : public fighter_test::FighterWorld {
protected:
    void SetUp() override {
        FighterWorld::SetUp();
        // Every code gets the motion 1000 + code, so 1092 in a check is code 92. The resolver is
        // global, hence the reset to null in TearDown before the world is taken down.
        SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    }
    void TearDown() override {
        SetMovesetResolver(nullptr);
        FighterWorld::TearDown();
    }
    Stancer* Place(int32_t slot, float x, float z) { return PlaceFighter<Stancer>(slot, kRoleEnemy, x, z); }
};

TEST_F(Stance, TheStanceStartsLoopsWhileHeldAndEndsWhenReleased) {
    Stancer* f = Place(0, 0, 0);
    f->RequestStance();
    // Bit 4 is the stance button. It has to be held through the start motion, code 92, so that
    // phase 0 passes into the loop, phase 1 with code 84, once the motion is done.
    f->inputRecord.held = 1u << 4;
    f->StanceEnter();
    EXPECT_EQ(f->bodyMotion.code, 1092);
    f->StanceUpdate();
    f->StanceLateUpdate();
    EXPECT_EQ(f->phase, 0);
    f->bodyMotion.done = 1;
    f->StanceLateUpdate();
    EXPECT_EQ(f->phase, 1);
    EXPECT_EQ(f->bodyMotion.code, 1084);
    f->inputRecord.held = 0;
    // The release starts the end motion, code 83, and requests neutral in the same update, without
    // waiting for that motion to finish.
    f->StanceUpdate();
    EXPECT_EQ(f->phase, 2);
    EXPECT_EQ(f->bodyMotion.code, 1083);
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(f->neutralEntryMode, 5);
}

TEST_F(Stance, TurningToATargetPicksTheTurnByQuadrantAndKeepsTheStanceOnlyWhileHeld) {
    struct Case {
        float x, z;
        uint8_t turnMoveset;
        int32_t motion;
    } const cases[] = {
        {0, 2, 0, 1085}, {0, 2, 1, 1085}, {2, 0, 1, 1087}, {0, -2, 1, 1086}, {-2, 0, 1, 1088},
    };
    // The fighter faces +z, so targets at +z, +x, -z and -x give codes 85, 87, 86 and 88. With the
    // turn byte at 0 the motion is 85, the one for a target ahead.
    for (const Case& c : cases) {
        Stancer* f = Place(0, 0, 0);
        Stancer* t = Place(1, c.x, c.z);
        f->protagonist = 1;
        f->stanceByte = c.turnMoveset;
        f->RequestStanceToward(1);
        EXPECT_EQ(f->GetRequestedState(), kStateStance);
        EXPECT_EQ(f->phase, 3);
        EXPECT_EQ(f->stanceWindow, 5);
        EXPECT_EQ(f->tutorials, 2);
        // Both sides of the stance are marked: the request sets bit 28 on the target, and entering
        // the state sets bit 27 on the fighter itself.
        EXPECT_NE(t->controlFlags & (1u << 28), 0u);
        f->StanceEnter();
        EXPECT_EQ(f->bodyMotion.code, c.motion) << c.x << " " << c.z;
        EXPECT_NE(f->controlFlags & (1u << 27), 0u);
        EXPECT_EQ(f->aiMotion.stancePhase, 3);
        delete t;
        delete f;
    }
    // The turn ends in the loop while the button is held, in the end motion otherwise.
    for (const bool held : {true, false}) {
        Stancer* f = Place(0, 0, 0);
        Place(1, 0, 2);
        f->RequestStanceToward(1);
        f->StanceEnter();
        f->inputRecord.held = held ? 1u << 4 : 0;
        f->StanceUpdate();  // phases 3 and 4 do not end on the release
        EXPECT_EQ(f->phase, 3);
        // The button is read when the turn motion is done. Held, the stance goes on to phase 1;
        // released, it takes the end phase 2 and asks for neutral.
        f->bodyMotion.done = 1;
        f->StanceLateUpdate();
        EXPECT_EQ(f->phase, held ? 1 : 2);
        EXPECT_EQ(f->GetRequestedState() == kStateNeutral, !held);
    }
}

TEST_F(Stance, AHeavyAttackFromTheTurnNeedsSkillOneAndTheHeldButton) {
    struct Case {
        uint32_t skills;
        uint16_t held;
        bool attacks;
    } const cases[] = {{1u << 1, 1u << 4, true}, {0, 1u << 4, false}, {1u << 1, 0, false}};
    for (const Case& c : cases) {
        Stancer* f = Place(0, 0, 0);
        f->skills = c.skills;
        // Slot -1 names no target, so the turn phase can be entered, and attacked from, without
        // another fighter in the world.
        f->RequestStanceToward(-1);
        f->StanceEnter();
        f->inputRecord.held = c.held;
        f->inputRecord.pressed = 1u << 1;
        f->StanceUpdate();
        EXPECT_EQ(f->GetRequestedState() == kStateAttack, c.attacks) << c.skills << " " << c.held;
        EXPECT_EQ((f->attackFlags & (1u << 28)) != 0, c.attacks);
        delete f;
    }
}


TEST_F(Stance, TheGuardAnswersItsButtonsAndTheStickWhileHeld) {
    struct Case {
        uint16_t pressed, held;
        float stick;
        uint16_t angle;
        uint8_t special;
        uint32_t skills;
        int32_t requestedPhase;  // -1: stays in the state
        int32_t phase, motion;   // when it stays
    } const cases[] = {
        {1u << 0, 1u << 6, 0, 0, 0, 0, 3, 0, 0},             // attack: the guard attack
        {1u << 1, 1u << 6, 0, 0, 0, 0, 4, 0, 0},             // heavy attack: the heavy guard attack
        {0, 0, 0, 0, 0, 0, 2, 0, 0},                         // released: the guard end
        {0, 0, 0, 0, 2, 1u << 18, 6, 0, 0},                  // released after the window, with skill 18
        {0, 0, 0, 0, 2, 0, 2, 0, 0},
        {0, 1u << 6, 0, 0, 0, 0, -1, 1, 1159},               // held: the guard loop (code 159)
        {0, 1u << 6, 0.5f, 0x4000, 0, 0, -1, 5, 1149},       // held with the stick: the guard walk by side
        {0, 1u << 6, 0.5f, 0x8000, 0, 0, -1, 5, 1146},
    };
    // A row with a requested phase leaves the loop through a new request for state 19. The rows
    // with -1 change the phase and motion in place, without a request: the loop stays in phase 1,
    // and a stick at 0.5 moves to phase 5, with code 149 for angle 0x4000 and 146 for 0x8000.
    for (const Case& c : cases) {
        Stancer* f = Place(0, 0, 0);
        f->phase = 1;
        f->guardSpecialByte = c.special;
        f->skills = c.skills;
        f->inputRecord.pressed = c.pressed;
        f->inputRecord.held = c.held;
        f->inputRecord.stickMagnitude = c.stick;
        f->inputRecord.stickAngle = c.angle;
        const int32_t before = f->GetRequestedState();
        f->GuardUpdate();
        if (c.requestedPhase >= 0) {
            EXPECT_EQ(f->GetRequestedState(), 19) << c.pressed << " " << c.held;
            EXPECT_EQ(f->phase, c.requestedPhase) << c.pressed << " " << c.held;
        } else {
            EXPECT_EQ(f->GetRequestedState(), before);
            EXPECT_EQ(f->phase, c.phase);
            EXPECT_EQ(f->bodyMotion.code, c.motion);
        }
        delete f;
    }
}

TEST_F(Stance, GuardAttacksEndInTheLoopUnlessFlaggedAndKindFortyOneHealsAlternately) {
    for (const bool flagged : {false, true}) {
        Stancer* f = Place(0, 0, 0);
        f->phase = 3;
        // Bit 10 is forced both ways, so the result does not depend on what a newly placed fighter
        // carries. Clear, the guard attack returns to the loop; set, it goes to neutral with entry
        // mode 1.
        f->stateFlags = flagged ? f->stateFlags | (1u << 10) : f->stateFlags & ~(1u << 10);
        const int32_t before = f->GetRequestedState();
        f->GuardLateUpdate();
        EXPECT_EQ(f->GetRequestedState(), before);  // still playing
        f->bodyMotion.done = 1;
        f->GuardLateUpdate();
        if (flagged) {
            EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
            EXPECT_EQ(f->neutralEntryMode, 1);
        } else {
            EXPECT_EQ(f->phase, 1);
            EXPECT_EQ(f->bodyMotion.code, 1159);  // the loop, code 159
        }
        delete f;
    }
    Stancer* k41 = Place(0, 0, 0);
    k41->kind = 41;
    k41->status->maxHp = 1000;
    k41->status->hp = 100;
    k41->phase = 1;
    k41->PlayBodyMotion(6429);
    // The toggle is shared, so the first heal may be 2 or 3; any two frames in a row heal 5.
    k41->GuardLateUpdate();
    // Either 100, 102, 105, 107 or 100, 103, 105, 108. The second step brings both to 105, and the
    // third has to repeat the first amount, which proves that the two amounts alternate.
    const int32_t first = k41->GetHealth() - 100;
    EXPECT_TRUE(first == 2 || first == 3) << first;
    k41->GuardLateUpdate();
    EXPECT_EQ(k41->GetHealth(), 105);
    k41->GuardLateUpdate();
    EXPECT_EQ(k41->GetHealth() - 105, first);
}

TEST_F(Stance, AProtagonistWithSkillSeventeenParriesByLettingGoEarly) {
    struct Case {
        uint8_t part3;
        bool parries;
    } const cases[] = {{0, true}, {2, true}, {1, false}};
    // No button is held in any of the rows, so the guard counts as let go. Part 3 at 0 or 2 turns
    // that into a parry: state 19 is requested again with guardSpecialByte at 1. At 1 the guard
    // simply returns to neutral.
    for (const Case& c : cases) {
        Stancer* f = Place(0, 0, 0);
        f->protagonist = 1;
        f->skills = 1u << 17;
        f->phase = 0;
        f->bodyMotion.part[3] = c.part3;
        f->GuardLateUpdate();
        if (c.parries) {
            EXPECT_EQ(f->GetRequestedState(), 19);
            EXPECT_EQ(f->guardSpecialByte, 1);
        } else {
            EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
        }
        delete f;
    }
}

}  // namespace body_stance_test
}  // namespace

namespace {
namespace special_action_moves_test {

// Collected in a global because the sink is a plain function and has no object to store the cues
// in. It has to be cleared before each part of a test that checks it.
std::vector<uint32_t> g_cues;
int32_t RecordSpecialCue(uint32_t cue, int32_t, const float*) {
    g_cues.push_back(cue);
    return 1;
}

class Hero : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsProtagonist() const override { return 1; }
};

class SpecialMoves : public fighter_test::FighterWorld {
protected:
    void SetUp() override {
        FighterWorld::SetUp();
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        g_cues.clear();
        // The sink that was set before is kept and put back first thing in TearDown, so that cues
        // from taking the world down are no longer recorded.
        previousSink = SetFighterSoundSink(&RecordSpecialCue);
    }
    void TearDown() override {
        SetFighterSoundSink(previousSink);
        FighterWorld::TearDown();
        g_ReactiveObjectFactory = nullptr;
    }
    reactive_object* Spawn(const char* name, float x, float y, float z) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName(name, 0, 1, 1, &id);
        o->SetPosition(EntityVec4{x, y, z, 0});
        return o;
    }
    CActArmsDispose* arms = nullptr;
    FighterSoundSink previousSink = nullptr;
};

TEST_F(SpecialMoves, TheProtagonistsBumpInAChaseSoundsItsCueAndCostsTheStumbleLoss) {
    struct Case {
        const char* what;
        bool chasing;
        int32_t value;
        uint16_t gauge;
        bool costume;
        uint16_t gaugeAfter;
        std::vector<uint32_t> cues;
    } const cases[] = {
        {"chase", true, 0, 500, false, 380, {4}},
        {"chase, costume sheet", true, 0, 500, true, 380, {0x10004}},
        {"chase, a value given", true, 1, 500, false, 500, {4}},
        {"chase, nearly empty", true, 0, 50, false, 1, {4}},
        {"no chase", false, 0, 500, false, 500, {}},
    };
    // The loss is 2 seconds of 60 units, so 500 drops to 380. With 50 left the gauge stops at 1
    // and does not reach 0 or wrap below it. A value other than 0 waives the loss but not the cue,
    // and the costume adds 0x10000 to the cue, making 0x10004. Outside a chase there is neither
    // loss nor cue.
    for (const Case& c : cases) {
        auto* f = PlaceFighter<Hero>(0, kRolePlayer);
        if (c.chasing) f->chaseFlags |= 1u << 31;
        f->chaseParams.bytes[10] = 2;  // two seconds of gauge
        f->status->chaseStaminaMax = 1000;
        f->status->chaseStamina = c.gauge;
        // The current protagonist in costume 0, or in the default clothes (no model of a costume).
        zelk_test::WornCostumeScope worn(c.costume ? GetCostumeTableEntry(GetCurrentProtagonist(), 0) : "");
        g_cues.clear();
        f->RequestSpecialAction(0, 1, c.value);
        f->UpdateStateChange();
        EXPECT_EQ(f->bodyMotion.code, 3158) << c.what;
        EXPECT_EQ(f->GetChaseStamina(), c.gaugeAfter) << c.what;
        EXPECT_EQ(g_cues, c.cues) << c.what;
    }
}

TEST_F(SpecialMoves, TheBumpTurnsByTheStickAndEndsByKickingOrInNeutral) {
    auto* f = PlaceFighter<Fighter>(2, kRoleEnemy);
    f->RequestSpecialAction(0, 0, 0);
    f->UpdateStateChange();
    ASSERT_EQ(f->GetState(), kStateSpecial);
    f->SetAngle(0x1000);
    // As a 16-bit angle -0x100 is 0xFF00. One update moves the heading from 0x1000 to 0x1010, a
    // sixteenth of the stick's angle and with the opposite sign.
    f->inputRecord.stickAngle = uint16_t(-0x100);
    f->SpecialUpdate();
    EXPECT_EQ(f->GetAngle() & 0xFFFF, 0x1010);
    // A loose object at the feet is kicked away and the bump plays again.
    reactive_object* can = Spawn("CAN", 0, -0.65f, 0);
    f->bodyMotion.done = 1;
    f->SpecialLateUpdate();
    EXPECT_NE(can->state & kObjFlying, 0u);
    EXPECT_EQ(f->GetRequestedState(), kStateSpecial);
    EXPECT_EQ(f->specialValue, 1u);  // the second bump costs no gauge
    // Nothing left to kick: neutral with mode 1, or mode 3 in a chase.
    can->SetPosition(EntityVec4{10, 0, 10, 0});
    // The motion is still marked as done, so the late step decides again at once; with the can ten
    // units off there is nothing to kick and the bump ends.
    f->SpecialLateUpdate();
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(f->neutralEntryMode, 1);
    f->chaseFlags |= 1u << 31;
    f->SpecialLateUpdate();
    EXPECT_EQ(f->neutralEntryMode, 3);
}

TEST_F(SpecialMoves, TheKickStopsTheObjectAndLeadsTheChasedFighterBySevenFrames) {
    auto* f = PlaceFighter<Fighter>(3, kRoleEnemy, 0, 0);
    auto* chased = PlaceFighter<Fighter>(4, kRolePlayer, 2, 0);
    chased->chaseVelocity = Vec4f{0, 0, 60.0f, 0};  // 7 frames on it stands at (2, 0, 7)
    f->chaseTarget = 4;
    reactive_object* can = Spawn("CAN", 0, 0, 0.5f);
    // The can arrives in flight, to show that entering the action stops it: the velocity is zero
    // and the flying bit is off until frame 15, where the kick sets both anew.
    can->state |= kObjFlying;
    can->velocity[2] = 0.3f;
    f->RequestSpecialAction(9, int32_t(can->GetId()), 0);
    f->UpdateStateChange();
    EXPECT_EQ(can->velocity[2], 0.0f) << "stopped where it is";
    EXPECT_EQ(can->state & kObjFlying, 0u);
    EXPECT_EQ(can->HolderFighterSlot(), 3) << "the kicker stays its owner";
    f->bodyMotion.frame = 15.0f;
    f->SpecialUpdate();
    ASSERT_NE(can->state & kObjFlying, 0u);
    EXPECT_NEAR(can->velocity[1], -0.28284f, 1e-4f);
    // The aim runs from the kicker at the origin to the led point (2, 0, 7), a ratio of 2/7 or
    // about 0.286. Measured from the can at z 0.5 it would be 2/6.5, about 0.308, which the
    // tolerance rejects.
    EXPECT_NEAR(can->velocity[0] / can->velocity[2], 2.0f / 7.0f, 2e-3f);
}

TEST_F(SpecialMoves, APlayedMotionEndsOneFrameEarlyAndTheVaultSlidesToItsSecondEntity) {
    fighter_test::ScriptedMoveset moveset;
    auto* f = PlaceFighter<Fighter>(5, kRoleEnemy, 0, 0);
    // Kind 12 takes the motion to play as its value, here 900.
    f->RequestSpecialAction(12, 0, 900);
    f->UpdateStateChange();
    ASSERT_EQ(f->bodyMotion.code, 900);
    // With a length of 30 the action still runs at frame 28.5 and ends at 29, one frame before the
    // motion does.
    f->bodyMotion.length = 30.0f;
    f->bodyMotion.frame = 28.5f;
    f->SpecialLateUpdate();
    EXPECT_EQ(f->GetRequestedState(), kStateSpecial);
    f->bodyMotion.frame = 29.0f;
    f->SpecialLateUpdate();
    EXPECT_EQ(f->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(f->neutralEntryMode, 1);  // mode 3 outside a chase

    reactive_object* from = Spawn("CAN", 0, 0, 0);
    reactive_object* to = Spawn("CAN", 4, 0, 0);
    f->RequestSpecialAction(10, int32_t(from->GetId()), int32_t(to->GetId()));
    f->UpdateStateChange();
    ASSERT_EQ(f->bodyMotion.code, fighter_test::ScriptedMoveset::MotionOf(96));  // the action set's vault
    // At frame 10 of 20 ten frames are left, so the step is a tenth of the 4 units to the second
    // entity, 0.4. At 19.5 less than one frame is left and the step covers the whole rest, ending
    // at 4.0 and not beyond.
    f->bodyMotion.length = 20.0f;
    f->bodyMotion.frame = 10.0f;
    f->SpecialUpdate();
    EntityVec4 p;
    f->GetPosition(&p);
    EXPECT_NEAR(p.x, 0.4f, 1e-5f);
    EXPECT_EQ(f->GetAngle() & 0xFFFF, 0x4000);
    f->bodyMotion.frame = 19.5f;
    f->SpecialUpdate();
    f->GetPosition(&p);
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
}

TEST_F(SpecialMoves, TheProtagonistsMovesSoundTheirPartZeroCueOnce) {
    for (const int32_t kind : {2, 5}) {
        auto* f = PlaceFighter<Hero>(0, kRolePlayer);
        f->RequestSpecialAction(kind, 0, 0);
        f->UpdateStateChange();
        // Drops whatever entering the action sounded, so the list holds only what the updates add.
        g_cues.clear();
        f->SpecialUpdate();
        EXPECT_TRUE(g_cues.empty());
        f->bodyMotion.part[0] = 2;
        // The cue number comes from the motion's part 0 value. Two updates with the part open must
        // leave a single entry in the list.
        f->bodyMotion.part0Value = 0x30007;
        f->SpecialUpdate();
        f->SpecialUpdate();
        EXPECT_EQ(g_cues, std::vector<uint32_t>{0x30007}) << kind;
    }
}

TEST_F(SpecialMoves, TheCarriedPropGoesWhenTheStateStopsCarryingIt) {
    auto* f = PlaceFighter<Fighter>(2, kRoleEnemy);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // A release request waits for a posture that drops props (the hit reaction's).
    reactive_object* bag = f->SpawnCarriedObject("ACQEB0001", 45, identity);
    ASSERT_NE(bag, nullptr);
    // Asks for the release while the fighter is in neutral, where the prop is kept and the request
    // stays pending. The change to the damage state carries it out and clears the flag.
    f->stateFlags |= kStateFlagCarriedRelease;
    f->state = f->requestedState = kStateNeutral;
    f->UpdateStateChange();
    EXPECT_EQ(f->GetCarriedObject(), bag);
    f->state = f->requestedState = kStateDamage;
    f->UpdateStateChange();
    EXPECT_EQ(f->GetCarriedObject(), nullptr);
    EXPECT_EQ(f->stateFlags & kStateFlagCarriedRelease, 0u);
    // A talk prop ends with the talk: the guard's prop goes back to the object owner, others are let go.
    for (const char* model : {"ACQEB0612", "ACQEB0101"}) {
        reactive_object* prop = f->SpawnCarriedObject(model, 45, identity);
        ASSERT_NE(prop, nullptr);
        // The id is saved while the prop surely exists. After the state change the object may be
        // gone, so the test looks it up by id and does not touch the old pointer.
        const uint32_t id = prop->GetId();
        f->stateFlags |= kStateFlagTalkEmotion;
        f->state = f->requestedState = kStateNeutral;
        f->UpdateStateChange();
        EXPECT_EQ(f->GetCarriedObject(), nullptr) << model;
        EXPECT_EQ(f->stateFlags & kStateFlagTalkEmotion, 0u);
        const bool stays = f->FindWorldObject(int32_t(id)) != nullptr;
        EXPECT_EQ(stays, std::strcmp(model, "ACQEB0612") != 0) << model;
    }
}

}  // namespace special_action_moves_test
}  // namespace

// The stance on the motion system: the turn toward the stance target waits until the turn motion has started
// on the fighter's motion, so that it turns with the motion and not a frame ahead of it.
namespace {
namespace body_stance_motion_test {

// Makes the fighter's motion object reachable, so the test can see and move along a motion that is
// requested but not yet playing.
class MotionStancer : public Fighter {
public:
    using Fighter::Fighter;
    Motion::HumanMotion* Motion() const { return m_motion; }
};

class StanceOnMotion : public fighter_motion_system::MotionSystemTest {
protected:
    void DescribeMotions(zelk_test::motion_property_spec& properties) override {
        // Defines motions m0 to m99, enough for the stance codes in the eighties and nineties,
        // since the resolver of this fixture returns the code itself as the motion.
        for (int i = 0; i < 100; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
    }
    void SetUp() override {
        MotionSystemTest::SetUp();
        // A failed base set-up leaves the pointers null. TearDown still runs then, and deleting a
        // null pointer does nothing.
        if (HasFatalFailure()) return;
        SetMovesetResolver([](int32_t, int32_t code) { return code; });
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        stancer = Make(0, 0.0f, 0.0f);
        // The target stands to the side at +x while the fighter faces +z, so any turn toward it
        // shows in the heading.
        target = Make(1, 2.0f, 0.0f);
        ASSERT_NE(stancer->Motion(), nullptr);
    }
    void TearDown() override {
        delete target;
        delete stancer;
        SetMovesetResolver(nullptr);
        MotionSystemTest::TearDown();
    }
    MotionStancer* Make(int32_t slot, float x, float z) {
        FighterSpawnRecord r = fighter_test::Record(kRoleEnemy);
        r.slot = uint8_t(slot);
        auto* f = new MotionStancer(r, fighters);
        f->OnSetup();
        f->SetPosition(EntityVec4{x, 0, z, 0});
        f->SetAngle(0);
        // The fighter is entered in the manager's masks and roles by hand, because it is created
        // here directly and the stance looks for its target by slot.
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = kRoleEnemy;
        return f;
    }
    CActionFighterManager* fighters = nullptr;
    MotionStancer* stancer = nullptr;
    MotionStancer* target = nullptr;
};

TEST_F(StanceOnMotion, TheTurnTowardTheTargetWaitsForTheTurnMotionToStart) {
    MotionStancer& f = *stancer;
    f.RequestStanceToward(1);
    ASSERT_EQ(f.phase, 3);
    f.StanceEnter();
    f.inputRecord.held = 1u << 4;  // the stance button
    const int32_t facing = f.GetAngle();
    f.StanceUpdate();
    EXPECT_EQ(f.GetAngle(), facing) << "the turn motion is not handed to the motion yet";
    // Hands the request to the motion object, where it becomes the pending id. Requesting and
    // playing are separate stages, and the heading has to stay put in both the stage before this
    // call and the one after it.
    f.ForwardMotionRequests();
    ASSERT_NE(f.Motion()->pendingId, 0);
    f.StanceUpdate();
    EXPECT_EQ(f.GetAngle(), facing) << "the turn motion waits for its data";
    // Moves the pending id to the current one by hand, as if the motion's data had arrived. From
    // this point the stance may turn.
    f.Motion()->current.id = f.Motion()->pendingId;
    f.Motion()->pendingId = 0;
    f.StanceUpdate();
    EXPECT_NE(f.GetAngle(), facing) << "with its motion playing the stance faces the target";
}

}  // namespace body_stance_motion_test
}  // namespace

namespace {
namespace stance_turn_more_test {

// A moveset with turn motions turns toward the stance target by the quadrant its angle falls in, the quadrants
// centred on ahead, the right, behind and the left.
TEST(StanceTurn, TheTurnMotionFollowsTheQuadrantOfTheStanceAngle) {
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    struct Case {
        uint8_t stanceByte;
        int16_t angle;
        int32_t code;
    };
    // The borders are tested from both sides: 0x1FFF and -0x2000 still count as ahead, while
    // 0x2000 is right and -0x2001 is left. Each quadrant is a quarter turn, 0x4000, wide, and
    // behind joins 0x6000 with -0x6001 across the wrap at 0x8000. With stanceByte 0 the angle has
    // no influence and the code is 85.
    const Case cases[] = {
        {1, 0, 85},       {1, 0x1FFF, 85},  {1, 0x2000, 87},  {1, 0x3000, 87},           {1, 0x6000, 86},
        {1, -0x2000, 85}, {1, -0x2001, 88}, {1, -0x5000, 88}, {1, int16_t(-0x6001), 86}, {0, 0x3000, 85},
    };
    for (const Case& c : cases) {
        Fighter f(fighter_test::Record());
        f.stanceByte = c.stanceByte;
        f.stanceAngle = c.angle;
        EXPECT_EQ(f.GetStanceMotion(3), 1000 + c.code) << int(c.stanceByte) << " " << c.angle;
    }
    // This test has no fixture to clean up after it, so the global resolver is reset here.
    SetMovesetResolver(nullptr);
}

}  // namespace stance_turn_more_test
}  // namespace
