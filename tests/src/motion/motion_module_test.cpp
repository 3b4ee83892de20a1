// Motion module: ids and the queue's room, the start decision (a repeat of the running idle is dropped, a
// motion waits behind a motion that is not endless and for its own data), expiry, the running move that
// returns its id, a move finishing beside its target, and a standing turn choosing its column by the sign.
#include "src/motion/motion_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/wanderer/random15.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/src/motion/human_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/own_talk_emotion.h"

namespace {
namespace motion_module_test {

// Motions 1-13 play data index id % 4; data 0-2 are in memory, 3 is not. Motion 5 is endless.
class MotionModuleTest : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        actions = new CActionManager();
        g_pActionManager = actions;
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0", "d1", "d2", "d3"};
        for (int i = 0; i < 14; ++i)
            props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), uint16_t(i % 4)));
        props.motions[5].attributes[0] = Motion::kAttrEndless;
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        for (int32_t index = 0; index < 3; ++index) manager->AdoptMotion(index, MakeMotion(index), 1u << 8);
        human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 0);
        ASSERT_NE(human, nullptr);
        module = std::make_unique<MotionModule>();
        module->Attach(nullptr, human);
    }
    void TearDown() override {
        module.reset();
        delete human;
        manager.reset();
        actions->DestroyAll();  // the actions a test made (the props' owner) go with it
        g_pActionManager = nullptr;
        delete actions;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    static vqd::cgs_motion* MakeMotion(int32_t index) {
        zelk_test::gmt_spec spec;
        spec.name = "mm" + std::to_string(index);
        zelk_test::gmt_motion m;
        m.length = 30;
        m.key_times = {{0, 30}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 1, 1})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        return Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size()));
    }
    // The human now plays id; `ended` raises the motion's end bit.
    void Plays(int32_t id, bool ended = false) {
        human->current.id = id;
        human->pendingId = 0;
        human->mainStatus = ended ? 0x8000u : 0u;
    }
    void Tick(uint32_t frames = 1) {
        for (uint32_t i = 0; i < frames; ++i) {
            ++actions->m_frameCounter;
            module->Update();
        }
    }
    // An action set 0 holding `entries` (motion name, key).
    void ActionSet(const std::vector<std::pair<std::string, uint16_t>>& entries) {
        zelk_test::action_set_spec sets;
        sets.sets = {"ADV/a"};
        sets.keys.resize(Motion::kActionSetKeyCount);
        for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = Motion::ActionSetKeyName(k);
        sets.entries = entries;
        sets.ends = {uint16_t(entries.size())};
        const std::string bytes = zelk_test::write_action_set(sets, false);
        ASSERT_TRUE(manager->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
        human->actionSet = 0;
    }
    CActionManager* actions = nullptr;
    std::unique_ptr<MotionManager> manager;
    Motion::HumanMotion* human = nullptr;
    std::unique_ptr<MotionModule> module;
};

TEST_F(MotionModuleTest, IdsCountUpAndTheSeventeenthPushIsRefused) {
    EXPECT_FALSE(module->IsBusy());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(module->PushMotion(1, 0), i + 1) << "the first command is 1";
    EXPECT_TRUE(module->IsBusy()) << "commands are queued";
    EXPECT_EQ(module->PushMotion(1, 0), -1);
    EXPECT_EQ(module->QueueCount(), 16u);
    EXPECT_EQ(module->GetCommandState(3), MotionModule::kQueued);
    EXPECT_EQ(module->GetCommandState(99), MotionModule::kUnknown);
    module->ClearCommands();
    EXPECT_EQ(module->QueueCount(), 0u);
    EXPECT_FALSE(module->IsBusy());
    EXPECT_EQ(module->GetCommandState(3), MotionModule::kUnknown);
    EXPECT_EQ(module->PushMotion(1, 0), 17) << "ids are not reused";
}

TEST_F(MotionModuleTest, ARepeatOfTheRunningIdleIsDroppedAndAnotherIdleCutsIn) {
    const int32_t first = module->PushIdle(1, 0);
    const int32_t repeat = module->PushIdle(1, 0);
    Tick();
    EXPECT_EQ(module->GetCommandState(first), MotionModule::kRunning);
    EXPECT_EQ(module->GetCommandState(repeat), MotionModule::kCutOff);
    EXPECT_TRUE(module->IsBusy()) << "the idle runs";
    EXPECT_EQ(human->pendingId, 1) << "the idle asks for its motion";
    Tick(61);
    EXPECT_EQ(module->GetCommandState(repeat), MotionModule::kUnknown) << "destroyed 60 frames after it finished";
    const int32_t other = module->PushIdle(2, 0);
    Tick();
    EXPECT_EQ(module->GetCommandState(other), MotionModule::kRunning);
    EXPECT_EQ(module->GetCommandState(first), MotionModule::kCutOff);
}

// A new idle skips its transition while the human plays any motion of a settled key ("Nml_TurnL180" here has
// two), and finding that out draws nothing from the shared generator.
TEST_F(MotionModuleTest, AnIdleAfterAnyMotionOfASettledKeySkipsItsTransition) {
    ActionSet({{"m1", 95}, {"m2", 220}, {"m4", 221}, {"m6", 133}, {"m7", 133}});
    struct Case {
        int32_t playing;
        int32_t phase;  // after the first run: 1 in the transition, 2 settled
    };
    for (const Case& c : {Case{6, 2}, Case{7, 2}, Case{9, 1}}) {
        SCOPED_TRACE(c.playing);
        module->ClearCommands();
        const int32_t id = module->PushIdle(0, 0);
        Plays(c.playing);
        const uint32_t generator = g_Random15State;
        Tick();
        ASSERT_EQ(module->GetCommandState(id), MotionModule::kRunning);
        EXPECT_EQ(static_cast<const MotionModule::CommandIdle*>(module->FindCommand(id))->phase, c.phase);
        EXPECT_EQ(g_Random15State, generator);
    }
}

TEST_F(MotionModuleTest, AMotionWaitsBehindAMotionThatEndsButNotBehindAnEndlessOne) {
    // What follows the motion: an idle, or another (resident) motion.
    for (const bool followerIsMotion : {false, true}) {
        SCOPED_TRACE(followerIsMotion ? "motion behind a motion" : "idle behind a motion");
        module->ClearCommands();
        const int32_t a = module->PushMotion(1, 0);
        Tick();
        EXPECT_EQ(module->GetCommandState(a), MotionModule::kRunning);
        Plays(1);
        const int32_t follower = followerIsMotion ? module->PushMotion(2, 0) : module->PushIdle(2, 0);
        Tick(5);
        EXPECT_EQ(module->GetCommandState(follower), MotionModule::kQueued) << "waits for the motion to end";
        EXPECT_EQ(module->GetCommandState(a), MotionModule::kRunning) << "the running motion is not cut off";
        Plays(1, true);
        Tick();
        EXPECT_EQ(module->GetCommandState(a), MotionModule::kDone);
        Tick();
        EXPECT_EQ(module->GetCommandState(follower), MotionModule::kRunning) << "starts on the next update";

        module->ClearCommands();
        const int32_t endless = module->PushMotion(5, 0);
        Tick();
        Plays(5);
        const int32_t next = followerIsMotion ? module->PushMotion(2, 0) : module->PushIdle(2, 0);
        Tick();
        EXPECT_EQ(module->GetCommandState(endless), MotionModule::kDone) << "an endless motion gives way at once";
        EXPECT_EQ(module->GetCommandState(next), MotionModule::kRunning);
    }
}

TEST_F(MotionModuleTest, AMotionBehindAMotionWaitsForItsDataAndExpiresAfterItsTimeout) {
    module->PushMotion(1, 0);
    Tick();
    Plays(1);
    const int32_t missing = module->PushMotion(3, 0);  // data index 3 is not in memory
    Tick(10);
    EXPECT_EQ(module->GetCommandState(missing), MotionModule::kQueued);
    EXPECT_GT(manager->GetMemberQueueCount(), 0u) << "its data was asked for";
    Tick(231);
    EXPECT_EQ(module->GetCommandState(missing), MotionModule::kExpired);
    const int32_t resident = module->PushMotion(2, 0);
    Plays(1, true);
    Tick(2);
    EXPECT_EQ(module->GetCommandState(resident), MotionModule::kRunning) << "a resident motion follows a motion that ended";
    EXPECT_EQ(human->pendingId, 2);
}

TEST_F(MotionModuleTest, PushStatusReturnsTheRunningMoveAndAMoveBesideItsTargetCompletes) {
    const int32_t running = module->PushStatus(0);
    Tick();
    EXPECT_EQ(module->GetCommandState(running), MotionModule::kRunning);
    EXPECT_EQ(module->PushStatus(0), running);
    EXPECT_EQ(module->QueueCount(), 0u);
    // A new move with a target 0.04 straight ahead and speed 0: it completes on its first run.
    const int32_t move = module->PushStatus(1);
    const float target[4] = {0.0f, 0.0f, 0.04f, 0.0f};
    module->SetTargetPosition(target);
    module->SetMoveSpeed(0.0f);
    EXPECT_NEAR(module->GetTargetDistance(), 0.04f, 1e-6f);
    Tick();
    EXPECT_EQ(module->GetCommandState(move), MotionModule::kDone);
    EXPECT_NEAR(module->moveVector[2], 0.004f, 1e-6f);
    // A 17th push: the queue is full.
    for (int i = 0; i < 16; ++i) module->PushStatus(1);
    EXPECT_EQ(module->PushStatus(1), -1);
}

TEST_F(MotionModuleTest, AStandingTurnWithOnlyQuarterTurnsPicksItsColumnBySign) {
    ActionSet({{"m1", 134}, {"m2", 136}});
    struct Case {
        float x;
        int32_t column;
        int32_t direction;
        int32_t motion;
    };
    // About 100 degrees to either side; a positive angle is column 0 ("Nml_TurnL90").
    const Case cases[] = {{1.0f, 0, 0, 1}, {-1.0f, 1, 1, 2}};
    for (const Case& c : cases) {
        module->ClearCommands();
        human->transform.heading = 0;
        const int32_t id = module->PushStatus(1);
        module->SetMoveSpeed(0.0f);
        const float target[4] = {c.x * 5.0f, 0.0f, -0.87f, 0.0f};
        module->SetTargetPosition(target);
        Tick();
        ASSERT_EQ(module->GetCommandState(id), MotionModule::kRunning);
        EXPECT_EQ(module->Move().moveState, 2) << c.x;
        EXPECT_EQ(module->Move().turnRow, 0) << c.x;
        EXPECT_EQ(module->Move().turnAvailability, 1) << c.x;
        EXPECT_EQ(module->Move().turnColumn, c.column) << c.x;
        EXPECT_EQ(module->Move().turnDirection, c.direction) << c.x;
        EXPECT_EQ(module->Move().turnMotion, c.motion) << c.x;
        EXPECT_EQ(human->pendingId, c.motion) << c.x;
        // While the turn motion plays the human turns by |signed amount| x 4608 / 32768 a frame at most, scaled
        // by the share of the quarter turn (16384) its root has made so far: the root's heading over the body's.
        Plays(c.motion);
        struct Share {
            int32_t root;  // the motion's root heading so far, in the turn's direction
            int32_t turn;  // the body's turn this frame, in the turn's direction
        } const shares[] = {{0, 0}, {4096, 576}, {8192, 1152}, {16384, 2304}};
        for (const Share& sh : shares) {
            const int32_t sign = c.x > 0 ? 1 : -1;
            human->displayHeading = human->transform.heading + sign * sh.root;
            const int32_t before = human->transform.heading;
            Tick();
            EXPECT_EQ(module->Move().moveState, 2) << c.x << " " << sh.root;
            EXPECT_EQ(human->transform.heading - before, sign * sh.turn) << c.x << " " << sh.root;
        }
    }
}

TEST_F(MotionModuleTest, ASyncedPartsMotionKeepsItsPlaceInTheLocomotionCycle) {
    // Motion 1 plays 30 frames; the locomotion cycle lasts 10: the parts motion spreads over three cycles.
    for (uint8_t sync : {uint8_t(1), uint8_t(0)}) {
        human->subMotions[0] = Motion::HumanMotion::SubMotion{};
        human->subMotionRequest = {};
        module->PlayPartsMotion(1, 3, sync);
        human->speedBlendParameter = 0.5f;
        human->speedBlendLength = 10.0f;
        module->Update();
        ASSERT_EQ(human->subMotionRequest.id, 1) << "asked for as the human's sub-motion";
        human->subMotionRequest = {};
        human->subMotions[0].id = 1;  // the human took it
        human->subMotions[0].frame = 7.0f;
        struct Step {
            float phase;
            uint32_t status;
            float frame;
        };
        const Step steps[] = {{0.5f, 0, 15.0f}, {0.25f, 0x4000, 22.5f}, {0.5f, 0, 25.0f}, {0.1f, 0x4000, 1.0f}};
        for (const Step& st : steps) {
            human->current.frame = st.phase;
            human->mainStatus = st.status;
            module->Update();
            if (sync != 0) {
                EXPECT_NEAR(human->subMotions[0].frame, st.frame, 1e-4f) << st.phase << " " << st.status;
            } else {
                EXPECT_FLOAT_EQ(human->subMotions[0].frame, 7.0f) << "without the sync flag the frame is its own";
            }
        }
        if (sync != 0) {
            EXPECT_EQ(module->Parts().repeatCount, 3);
        }
    }
}

TEST_F(MotionModuleTest, ARunningTurnThatHasEndedHandsOnAtTheMoveSpeedAtOnce) {
    // The running turns (row 1) of the set; a target far behind at a run turns the standing human in row 1.
    ActionSet({{"m1", 191}, {"m2", 193}, {"m3", 190}, {"m4", 192}});
    human->transform.heading = 0;
    const int32_t id = module->PushStatus(1);
    module->SetMoveSpeed(2.0f);
    const float target[4] = {-5.0f, 0.0f, -5.0f, 0.0f};
    module->SetTargetPosition(target);
    Tick();
    ASSERT_EQ(module->GetCommandState(id), MotionModule::kRunning);
    ASSERT_EQ(module->Move().moveState, 2);
    ASSERT_EQ(module->Move().turnRow, 1);
    const int32_t turn = module->Move().turnMotion;
    ASSERT_NE(turn, 0);
    // A running turn takes the full rate from its first frame, whatever share its root has made.
    Plays(turn);
    human->displayHeading = human->transform.heading;
    const int32_t before = human->transform.heading;
    Tick();
    ASSERT_EQ(module->Move().moveState, 2);
    const int32_t amount = int16_t(uint16_t(module->Move().turnAmount & 0xFFFF));
    EXPECT_EQ(std::abs(human->transform.heading - before), std::abs(amount) * 4608 / 32768);
    EXPECT_NE(human->transform.heading, before);
    // The turn motion reports its end: the turn ends, the human moves on while the motion plays out.
    Plays(turn, true);
    Tick();
    ASSERT_EQ(module->Move().moveState, 1);
    // Still playing out, the ended turn keeps the speed target at the move speed reached at once, not at the
    // slow move rate of an ordinary walk.
    Tick();
    EXPECT_FLOAT_EQ(human->speedBlendTarget, 2.0f);
    EXPECT_FLOAT_EQ(human->speedBlendRate, 1.0f);
}

TEST_F(MotionModuleTest, RestoringTheCollisionKeepsFixedModesPlacementAndDropsTheBoxOverACharacterBody) {
    Motion::CollisionParam fixed;
    fixed.flags = Motion::kCollisionEnabled | Motion::kCollisionBox;
    // Saved while fixed; the human then turns and stands in an ordinary body.
    human->SetCollisionParam(fixed);
    module->SaveCollisionState();
    Motion::CollisionParam free;
    free.flags = Motion::kCollisionEnabled;
    human->SetCollisionParam(free);
    human->SetHeading(0x2000);
    ASSERT_FALSE(human->IsFixedMode());
    module->RestoreCollisionState();
    EXPECT_TRUE(human->IsFixedMode());
    EXPECT_EQ(human->storedHeading, human->displayHeading) << "fixed mode returns to where the human stood when it was restored";
    // Over a character body (the cylinder flag up) the saved box is not put back.
    Motion::CollisionParam body;
    body.flags = Motion::kCollisionEnabled | Motion::kCollisionCylinderFlag;
    human->SetCollisionParam(body);
    module->RestoreCollisionState();
    EXPECT_FALSE(human->IsFixedMode());
    EXPECT_NE(human->collision.Flags() & Motion::kCollisionEnabled, 0u);
}

TEST_F(MotionModuleTest, UnpairDissolvesTheChainBelowAndClearingCommandsUnpairs) {
    MotionModule a, b, c;
    const float offset[4] = {1, 0, 0, 0};
    b.PairWith(&a, offset);
    c.AttachTo(&b);
    EXPECT_TRUE(a.IsPaired());
    EXPECT_EQ(c.FollowMode(), 1);
    b.ClearCommands();
    EXPECT_EQ(b.Leader(), nullptr);
    EXPECT_EQ(a.Follower(), nullptr);
    EXPECT_EQ(c.Leader(), nullptr) << "the links below go too";
    EXPECT_FALSE(a.IsPaired());
}

// A move toward an entity reads as no target once the entity is gone, instead of reading where it was.
TEST_F(MotionModuleTest, AMoveTowardAnEntityLosesItsTargetWhenTheEntityGoes) {
    std::optional<Human> target;
    target.emplace();
    target->SetPosition(EntityVec4{3.0f, 0.0f, 4.0f, 1.0f});
    module->PushStatus(1);
    module->SetTargetEntity(&*target);
    EXPECT_NEAR(module->GetTargetDistance(), 5.0f, 1e-5f);
    target.reset();
    target.emplace();  // another entity where the first one lived
    target->SetPosition(EntityVec4{30.0f, 0.0f, 40.0f, 1.0f});
    EXPECT_EQ(module->GetTargetDistance(), 0.0f);
    Tick();
}

}  // namespace motion_module_test
}  // namespace

namespace {
namespace motion_module_follow {

using Follow = motion_test::HumanWorld;

// Keeping an offset from a leader: the target point is the leader's position plus the offset turned by the
// leader's heading (its height added as it is), the target one unit further along the leader's heading; the
// move speed is the pace that reaches the point, kept between the leader's pace and the current speed
// widened by 0.01; and the follower takes up the kind of command the leader runs.
TEST_F(Follow, KeepingAnOffsetAimsPastThePointAtALimitedPaceAndTakesUpTheLeadersCommand) {
    using motion_test::kFast;
    using motion_test::kForward;
    using motion_test::kStill;
    struct Case {
        const char* what;
        float ahead;      // how far ahead of the follower the point lies
        bool leaderMoves;  // else the leader stands in an idle command
        float speed;      // the pace the follower takes
        int32_t pushed;   // the kind of command the follower pushes
    };
    // Root travel per frame: still 0, forward 0.1, fast 0.2; the leader's pace is the travel of a half blend
    // between forward and fast (parameter 1.5), the follower's move speed 1.0 before.
    const Case cases[] = {{"far ahead: the leader's pace", 10.0f, true, 1.5f, MotionModule::kMove},
                          {"just ahead: not below the speed less 0.01", 0.05f, true, 0.99f, MotionModule::kMove},
                          {"between: the pace that reaches it", 0.125f, false, 1.25f, MotionModule::kIdle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Motion::HumanMotion* leaderMotion = Another();
        Motion::HumanMotion* followerMotion = Another();
        MotionModule leader, follower;
        leader.Attach(nullptr, leaderMotion);
        follower.Attach(nullptr, followerMotion);
        const float at[4] = {3.0f, 0.0f, 0.0f, 1.0f}, origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        leaderMotion->SetPositionDirect(at);
        leaderMotion->transform.heading = 0x4000;  // facing +x
        followerMotion->SetPositionDirect(origin);
        followerMotion->transform.heading = 0;  // facing +z
        leaderMotion->speedBlendFrom = kForward;
        leaderMotion->speedBlendTo = kFast;
        leaderMotion->speedBlendWeight = 0.5f;
        leaderMotion->speedBlendLength = 10.0f;
        followerMotion->speedBlendMotions[0] = kStill;
        followerMotion->speedBlendMotions[1] = kForward;
        followerMotion->speedBlendMotions[2] = kFast;
        // 2 ahead of the leader and -ahead to its side: (5, 0.5, ahead) once turned by its heading.
        const float offset[4] = {-c.ahead, 0.5f, 2.0f, 0.0f};
        follower.PairWith(&leader, offset);
        if (c.leaderMoves) leader.PushStatus(1);
        else leader.PushIdle(kStill, 0);
        leader.Update();
        ASSERT_NE(leader.GetCurrentCommand(), nullptr);
        follower.Update();
        ASSERT_EQ(follower.QueueCount(), 1u) << "the follower takes up the leader's command";
        // The command starts on the next update, which aims again (a pushed move resets the move values).
        follower.Update();
        ASSERT_NE(follower.GetCurrentCommand(), nullptr);
        EXPECT_EQ(follower.GetCurrentCommand()->kind, c.pushed);
        const MotionModule::CommandMove& move = follower.Move();
        EXPECT_EQ(move.targetMode, 1);
        EXPECT_NEAR(move.targetPosition[0], 6.0f, 1e-4f);
        EXPECT_NEAR(move.targetPosition[1], 0.5f, 1e-4f);
        EXPECT_NEAR(move.targetPosition[2], c.ahead, 1e-4f);
        EXPECT_NEAR(move.speed, c.speed, 1e-3f);
        EXPECT_EQ(move.speedLatch, 1);
        EXPECT_EQ(move.forcedSpeed, 0);
        follower.Unpair();
    }
}

}  // namespace motion_module_follow
}  // namespace

namespace {
namespace motion_module_stance {

using Stance = motion_module_test::MotionModuleTest;

// The module reads the stance from its human: the human's own flags and those of its character record.
class PersonStance : public motion_module_test::MotionModuleTest {
protected:
    void SetUp() override {
        MotionModuleTest::SetUp();
        person.m_humanDraw = new CHumanDraw();
        module->Attach(&person, human);
    }
    // The character record's flags on top of the ones a draw starts with.
    void CharacterFlags(uint32_t flags) { person.m_humanDraw->m_flags = CHumanDraw().m_flags | flags; }
    Human person;
};

TEST_F(PersonStance, TheStanceChoosesTheActionSetOrOnlyTheWalk) {
    struct Case {
        bool staggering;
        uint32_t character, human;
        int32_t bank, set;  // set -1: left as it was
    };
    for (const Case& c : {Case{true, 0x20000, 0x800000, 23, 63}, Case{false, 0x20000, 0, 23, 14}, Case{false, 0x20000, 0, 51, 14},
                          Case{false, 0x20000, 0, 10, 62}, Case{false, 0, 0x800000, 51, 15}, Case{false, 0, 0x800000, 0, 62},
                          Case{false, 0, 0, 23, -1}}) {
        human->actionSet = 0;
        human->bank = c.bank;
        CharacterFlags(c.character);
        person.m_stateFlagsB = c.human;
        module->ApplyStanceActionSet(c.staggering);
        EXPECT_EQ(human->actionSet, c.set < 0 ? 0 : c.set) << c.staggering << " " << c.character << " " << c.human << " " << c.bank;
    }
    human->bank = 0;
}

TEST_F(PersonStance, APhoneOrMailInHandOverridesOnlyTheWalk) {
    ActionSet({{"m1", 341}, {"m2", 344}, {"m3", 345}});
    human->SetActionSet(0);
    person.m_stateFlagsB = 0x1000000 | 0x800000;  // the phone or mail wins over carrying
    module->ApplyStanceActionSet(false);
    EXPECT_EQ(human->speedBlendMotions[1], 2) << "Walk_Mail";
    EXPECT_EQ(human->actionSet, 0);
    person.m_stateFlagsB = 0x1000000 | 0x8000;
    module->ApplyStanceActionSet(false);
    EXPECT_EQ(human->speedBlendMotions[1], 3) << "Walk_Phone";
}

// A human with an umbrella in hand (a large prop) holds it over its head and cheers under it.
TEST_F(PersonStance, AnUmbrellaInHandGivesTheUmbrellaOverlayAndCheer) {
    ActionSet({{"m1", 333}, {"m2", 60}, {"m3", 332}});
    struct Case {
        uint32_t flags;
        int32_t overlay, cheer;
    };
    for (const Case& c : {Case{0x400000, 1, 3}, Case{0, 0, 2}}) {
        SCOPED_TRACE(c.flags);
        module->ClearCommands();
        person.m_stateFlagsB = c.flags;
        const int32_t id = module->PushMotionIfAvailable(60, 0);
        ASSERT_NE(id, -1);
        const auto* cheer = static_cast<const MotionModule::CommandMotion*>(module->FindCommand(id));
        ASSERT_NE(cheer, nullptr);
        EXPECT_EQ(cheer->motion, c.cheer);
        module->Update();
        EXPECT_EQ(human->subMotions[1].id, c.overlay);
        if (c.overlay != 0) {
            EXPECT_EQ(human->subMotions[1].mask, 5);
        }
    }
}

// The walk's overlay follows the props the human's own talk emotion has handed out: the phone (kind 1) over
// an idle gives the phone loop on the second sub-motion, and the phone taken back takes the overlay off again.
TEST_F(PersonStance, TheTalkEmotionsPhoneGivesThePhoneOverlay) {
    ActionSet({{"m1", 293}});  // the phone-loop key plays motion 1
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);  // the props go through it
    HumanTalkEmotion talk;
    zelk_test::UseTalkEmotion(&person, &talk);
    ASSERT_EQ(person.FindModuleByName(kHumanTalkEmotionName), &talk);
    module->PushIdle(2, 0);
    Tick();
    EXPECT_EQ(human->subMotions[1].id, 0) << "no props, no overlay";
    talk.SetIdle(false);  // an emotion shown is no phone in hand
    talk.SetEffect11(true);
    Tick();
    EXPECT_EQ(human->subMotions[1].id, 0);
    talk.Play(1, 1, 0, 0);  // on the phone
    Tick();
    EXPECT_EQ(human->subMotions[1].id, 1);
    EXPECT_EQ(human->subMotions[1].mask, 5);
    talk.Play(1, 0, 0, 0);
    Tick();
    EXPECT_EQ(human->subMotions[1].id, 0) << "the props read again each frame";
    person.DropHeldObjects();
    person.RemoveModuleByName(kHumanTalkEmotionName);
}

TEST_F(Stance, AMoveDirectionBecomesTheHumansMoveVector) {
    struct Case {
        float direction[4];
        float speed;
        float want[3];
    };
    for (const Case& c : {Case{{3, 7, 4, 0}, 2.0f, {1.2f, 0.0f, 1.6f}}, Case{{0, 5, 0, 0}, 0.5f, {0.0f, 0.0f, 0.5f}}}) {
        module->SetMoveDirection(c.direction, c.speed);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(human->GetMoveVector()[k], c.want[k], 1e-6f) << k;
    }
}

}  // namespace motion_module_stance
}  // namespace
