/*
 * Runs the turn and look chips on a fixture owner whose bodies record the commands they get, so a
 * test reads the result from those records and the owner's status word. A turn works out an angle,
 * hands it to the body as one facing command and waits on the command state the test sets; a look
 * aims the head again on each step. Headings are 16-bit, 0x4000 a quarter turn, with 0 facing +z
 * and 0x4000 facing +x. The last test swaps the recording body for the real one and a motion
 * module.
 */
#include <gtest/gtest.h>

#include "src/entity/entity.h"
#include "src/motion/motion_module.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/turn_chips.h"
#include "src/wanderer/react_body.h"
#include "tests/src/wanderer/idle_pose_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

class TurnChips : public IdleChipTest {
protected:
    AIChip_Turn* NewTurn() { return static_cast<AIChip_Turn*>(CreateAIChipTurn()); }
    AIChip_LookAt* NewLook() { return static_cast<AIChip_LookAt*>(CreateAIChipLookAt()); }
};

// AngleToTarget is asked directly, so these chips never run and the test deletes them itself.
// Results are compared through AngleDiff16, which makes half a turn equal whichever sign it
// carries. With the owner facing 0x4000 and the point on +z (heading 0), the turn is -0x4000.
TEST_F(TurnChips, TheAngleToTurnByEveryTargetMode) {
    struct Case {
        int mode;          // 0 point, 1 entity, 2 heading
        EntityVec4 point;  // the point or the entity's position (owner at the origin)
        int32_t heading;   // the target heading (mode 2)
        int32_t from;      // the owner's heading
        int32_t want;
    };
    const Case kCases[] = {
        {2, {}, 0x4000, 0, 0x4000},
        {2, {}, 0x1000, 0xF000, 0x2000},   // across zero, the short way
        {2, {}, 0x1000, 0x1000, 0},        // already facing it
        {0, {0, 0, 5, 1}, 0, 0x4000, -0x4000},
        {0, {5, 0, 0, 1}, 0, 0, 0x4000},
        {1, {0, 0, -5, 1}, 0, 0, -0x8000},
    };
    // One target serves the whole table and outlives the turns that refer to it.
    ReactTestHuman target;
    for (const Case& c : kCases) {
        AIChip_Turn* turn = NewTurn();
        if (c.mode == 2) {
            turn->BeginToHeading(c.heading, 0);
        } else if (c.mode == 0) {
            turn->BeginToPoint(c.point, 0, 7, 8);
        } else {
            target.Place(c.point.x, c.point.y, c.point.z);
            turn->BeginToEntity(&target, 0);
        }
        EXPECT_EQ(AngleDiff16(turn->AngleToTarget(c.from), c.want), 0) << c.mode << " " << c.from;
        delete turn;
    }
}

// The turning flag goes up and ground collision goes off in BeginToHeading, before the chip has
// been started. A facing command is sent even for an angle of 0, and the chip's end hangs on that
// command's state, not on the owner's heading.
TEST_F(TurnChips, ATurnFacesByOneCommandThenStandsAndEnds) {
    owner.Place(0, 0, 0, 0x1000);
    AIChip_Turn* turn = NewTurn();
    turn->BeginToHeading(0x1000, 0);  // already facing it
    EXPECT_NE(owner.m_statusWord & kTurnWalkerTurning, 0u);
    EXPECT_FALSE(b.groundCollision);
    Start(turn);
    Step();
    ASSERT_EQ(b.facings.size(), 1u);
    EXPECT_EQ(b.facings[0], 0);  // nothing to turn
    for (int32_t state : {0, 1}) {  // queued, running
        b.commandState = state;
        Step();
        EXPECT_EQ(Root(), turn) << state;
    }
    // State 2 means the command is over: the next step queues the standing motion, drops the flag
    // and empties the tree.
    b.commandState = 2;
    Step();
    EXPECT_EQ(Root(), nullptr);
    ASSERT_FALSE(b.queued.empty());
    EXPECT_EQ(b.queued.back().motion, 95);  // standing
    EXPECT_EQ(owner.m_statusWord & kTurnWalkerTurning, 0u);
    EXPECT_EQ(owner.GetAngle(), 0x1000);  // style 0 leaves the heading to the motion
}

TEST_F(TurnChips, ATurnWhoseTargetIsGoneKeepsTheLastPosition) {
    owner.Place(0, 0, 0, 0);
    auto* target = new ReactTestHuman;
    target->Place(0, 0, 5);
    AIChip_Turn* turn = NewTurn();
    turn->BeginToEntity(target, 0);
    // The move comes after the begin, so a turn that had stored only the starting position (0, 0,
    // 5) would answer 0 here instead of a quarter.
    target->Place(5, 0, 0);
    EXPECT_EQ(turn->AngleToTarget(0), 0x4000);  // follows the target while it exists
    delete target;
    EXPECT_EQ(turn->AngleToTarget(0), 0x4000);
    // What survives the target is its position, not a fixed angle: from heading 0x4000 the same
    // spot needs no turn.
    EXPECT_EQ(turn->AngleToTarget(0x4000), 0);
    delete turn;
}

// The release comes while the facing command is still pending. Style 2 then puts the owner on the
// target heading at once, while style 0 leaves it at 0. The turning flag must be dropped either
// way.
TEST_F(TurnChips, AStyleTwoTurnReleasedEarlySnapsTheRestAtMostHalfATurn) {
    struct Case {
        int32_t style;
        int32_t target;
        int32_t endHeading;
    };
    const Case kCases[] = {{2, 0x3000, 0x3000}, {2, 0x8000, 0x8000}, {2, -0x7000, -0x7000}, {0, 0x3000, 0}};
    for (const Case& c : kCases) {
        owner.Place(0, 0, 0, 0);
        AIChip_Turn* turn = NewTurn();
        turn->BeginToHeading(c.target, c.style);
        Start(turn);
        Step();
        ReleaseTree();  // abandoned before the facing command ended
        EXPECT_EQ(AngleDiff16(owner.GetAngle(), c.endHeading), 0) << c.style << " " << c.target;
        EXPECT_EQ(owner.m_statusWord & kTurnWalkerTurning, 0u);
    }
}

// The aim is taken from the target again on each step, which is why moving it between steps shows
// in the next aim. Deleting the target is what ends the chip.
TEST_F(TurnChips, ALookFollowsItsTargetAndEndsWhenItIsDeleted) {
    auto* target = new ReactTestHuman;
    target->Place(1, 0, 2);
    AIChip_LookAt* look = NewLook();
    look->Begin(target);
    Start(look);
    Step();
    Step();
    ASSERT_EQ(pose.aims.size(), 2u);
    EXPECT_FLOAT_EQ(pose.aims.back().z, 2.0f);
    EXPECT_FLOAT_EQ(pose.aims.back().y, 1.5f);  // at its reference position
    target->Place(3, 0, 4);
    Step();
    EXPECT_FLOAT_EQ(pose.aims.back().x, 3.0f);
    delete target;
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_FALSE(pose.looking);  // the exit let the head go
}

TEST_F(TurnChips, ALookWithinRangeLooksOnlyWhileTheTargetIsNear) {
    auto* target = new ReactTestHuman;
    AIChip_LookAt* look = NewLook();
    look->BeginWithin(target, 3.0f);
    Start(look);
    Step();
    struct Row {
        float z;  // the reference point is 1.5 up: the distance is sqrt(z^2 + 2.25)
        bool looking;
    };
    // The limit of 3 falls between two rows: z 2.59 gives sqrt(6.7081 + 2.25), about 2.993, and
    // looks; 2.6 gives about 3.002 and does not. Going out of range lets the head go without
    // ending the chip, so later rows can look again.
    const Row kRows[] = {{2.0f, true}, {2.6f, false}, {2.59f, true}, {10.0f, false}, {0.0f, true}};
    for (const Row& r : kRows) {
        target->Place(0, 0, r.z);
        Step();
        EXPECT_EQ(pose.looking, r.looking) << r.z;
    }
    delete target;
    Step();
    EXPECT_EQ(Root(), nullptr);
}

TEST_F(TurnChips, ALookAtAPointNeverEndsAndALookAtNothingEndsAtOnce) {
    AIChip_LookAt* look = NewLook();
    look->BeginPoint(EntityVec4{4, 1, 4, 1});
    Start(look);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(Root(), look);
    EXPECT_EQ(pose.aims.size(), 10u);
    EXPECT_FLOAT_EQ(pose.aims.back().x, 4.0f);
    ReleaseTree();
    EXPECT_FALSE(pose.looking);

    look = NewLook();
    // A null target is accepted at the begin; the chip ends on its first step.
    look->Begin(nullptr);
    Start(look);
    Step();
    EXPECT_EQ(Root(), nullptr);
}

TEST_F(TurnChips, TheDefaultChildMakersBuildRealTurnsAndLooks) {
    ReactTestHuman target;
    AIChip* look = CreateLookAtChild(&target);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->m_kind, AIChip_LookAt::kKind);
    EXPECT_EQ(static_cast<AIChip_LookAt*>(look)->m_target.get(), &target);
    AIChip* toHeading = CreateTurnToHeadingChild(0x2000);
    EXPECT_EQ(static_cast<AIChip_Turn*>(toHeading)->m_targetMode, 2);
    AIChip* toPoint = CreateTurnToPointChild(EntityVec4{1, 0, 1, 1});
    EXPECT_EQ(static_cast<AIChip_Turn*>(toPoint)->m_targetMode, 0);
    for (AIChip* c : {look, toHeading, toPoint}) {
        // These children were never started, so no runner will release them: the test calls Exit
        // and then deletes each, while the look's target still exists.
        c->Exit();
        delete c;
    }
}

}  // namespace

namespace {

// The game's own body hands a turn to the owner's motion module as the heading to end on: the owner's
// heading and the angle the chip asks for.
TEST(TurnChipsRealBody, AFacingTurnEndsOnTheOwnersHeadingTurnedByTheAngle) {
    struct Case {
        int32_t heading, angle, want;
    };
    // The sum wraps at 16 bits: 0xF000 + 0x2000 is 0x11000, kept as 0x1000, and 0x1000 - 0x3000 is
    // -0x2000, read as 0xE000.
    for (const Case c : {Case{0x4000, 0x1000, 0x5000}, Case{0xF000, 0x2000, 0x1000}, Case{0x1000, -0x3000, 0xE000}, Case{0x8000, 0, 0x8000}}) {
        ReactTestHuman h;
        h.Place(0, 0, 0, c.heading);
        auto* module = new MotionModule();
        uint8_t key[32];
        AttachEntityModule(&h, key, kMotionModuleName, module);
        ReactBody body;
        EXPECT_GE(body.QueueFacing(&h, c.angle), 0);
        EXPECT_EQ(module->GetTargetHeading() & 0xFFFF, c.want) << std::hex << c.heading << " " << c.angle;
        // The module is detached before it is deleted, so the human's own destruction does not
        // meet a freed module.
        h.RemoveModuleByName(kMotionModuleName);
        delete module;
    }
}

}  // namespace
