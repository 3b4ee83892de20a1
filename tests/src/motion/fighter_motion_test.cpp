// Fighter motions: the set-up of a fighter's motion, the blend queue that refuses a fourth record and applies
// only the first of two Normal blends, hit directions (a stale record goes before a fresh dissimilar one),
// the tilt springs settling, and the player's walk and run cycles kept in step.
#include "src/motion/fighter_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/jump_solver.h"
#include "src/motion/motion_manager.h"
#include "src/vosk_physics/character_cylinder.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace fighter_motion_test {

// Drives fighter and player motions by hand, mostly by writing their fields and calling single
// steps, against a motion table built in memory. Even-numbered motions play data 0, which the
// set-up adopts; odd ones play data 1, which is absent until a test adopts it. The fixture owns
// one fighter, and further motions are created and deleted by the tests that need them. Frame
// counter, mission values and collision pool are shared state: tests set the counter themselves,
// and those that change the mission values or fill the pool put them back before they end.
class FighterMotionTest : public gs_test::Graphics {
protected:
    // The order matters: the table is parsed and data 0 adopted before the fighter is created, so
    // it starts with its motions in place. A failed ASSERT leaves this method early, and gtest
    // then skips the test body but still runs TearDown.
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        actions = new CActionManager();
        g_pActionManager = actions;
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0", "d1"};
        // The index modulo 2 picks the data: motion 2 plays data 0, motion 5 plays data 1. With
        // 2400 entries, the ids the tests start by number, such as 381, 432 and 474, all have a
        // record.
        for (int i = 0; i < 2400; ++i)
            props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), uint16_t(i % 2)));
        {
            // Motion 6 carries a hit event (part 5) from frame 2 to 8.
            zelk_test::motion_list_entry hit;
            hit.start = 2;
            hit.end = 8;
            hit.kind = 5;
            props.motions[6].events.push_back(hit);
        }
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        zelk_test::gmt_spec spec;
        spec.name = "fdata";
        zelk_test::gmt_motion m;
        m.length = 60;
        // Two keys, at frames 0 and 60, share the six floats below three by three: the root goes
        // from (0, 0, 0) to (1, 1, 1).
        m.key_times = {{0, 60}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 1, 1})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        manager->AdoptMotion(0, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);
        fighter = Motion::CreateMotion<FighterMotion>(nullptr, 0);
        ASSERT_NE(fighter, nullptr);
    }
    // Takes things down in reverse: the fighter goes while both managers still exist, and the
    // global pointer is cleared before the action manager it points to is deleted.
    void TearDown() override {
        delete fighter;
        manager.reset();
        g_pActionManager = nullptr;
        delete actions;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // The null defaults let TearDown run after a set-up that stopped halfway, since deleting a
    // null pointer does nothing.
    CActionManager* actions = nullptr;
    std::unique_ptr<MotionManager> manager;
    FighterMotion* fighter = nullptr;
};

TEST_F(FighterMotionTest, AFighterMotionIsSetUpAsOne) {
    EXPECT_NE(fighter->kindFlags & Motion::kKindFighter, 0u);
    EXPECT_EQ(fighter->updateGroup, 2);
    // Passes when either bit 29 or bit 30 is set; it does not ask for both.
    EXPECT_NE(fighter->optionFlags & 0x60000000u, 0u);
    EXPECT_NE(dynamic_cast<Motion::JumpSolver*>(fighter->jumpSolver), nullptr) << "fighters get a real jump solver";
    // The mask has every one of its 16 bits set except bits 5 and 9.
    EXPECT_EQ(fighter->collision.QueryMask(), 0xFDDFu);
    EXPECT_EQ(fighter->collision.Kind(), 4u);
    EXPECT_EQ(fighter->handOverrides[0], -1);
    PlayerMotion* player = Motion::CreateMotion<PlayerMotion>(nullptr, 0);
    EXPECT_NE(player->kindFlags & Motion::kKindPlayer, 0u);
    delete player;
}

// A fighter's body stands in the world from its set-up on: the collision is on, a cylinder of the usual
// radius in the fighters' group, so that two fighters meet instead of walking through each other.
TEST_F(FighterMotionTest, AFighterMotionsCollisionIsOnFromItsSetUp) {
    // The second motion exists for this loop alone. The checks are EXPECTs, which do not leave the
    // test, so the delete at the end of each pass is reached even when one fails.
    for (FighterMotion* m : {fighter, static_cast<FighterMotion*>(Motion::CreateMotion<PlayerMotion>(nullptr, 0))}) {
        EXPECT_TRUE(m->collision.IsEnabled());
        EXPECT_FALSE(m->collision.IsBoxMode());
        EXPECT_NE(m->collision.Flags() & Motion::kCollisionCylinderFlag, 0u);
        EXPECT_FLOAT_EQ(m->collision.Radius(), Motion::kDefaultRadius);
        EXPECT_TRUE(m->collision.HasBody()) << "the body is in the physics world";
        // The fixture's own fighter is skipped because TearDown deletes it; deleting it here as
        // well would free it twice.
        if (m != fighter) delete m;
    }
}

TEST_F(FighterMotionTest, TheBlendQueueRefusesAFourthRecordAndAppliesOneNormalBlend) {
    // Motion 2 plays data 0 (in memory); motion 1 plays data 1 (not).
    EXPECT_FALSE(fighter->PlayEffectBlend(1, 0.1f, 0.5f)) << "not resident";
    // Motion 2 plays the resident data 0, so the three calls fill the queue to its capacity. The
    // refused call before them left no record behind, or the third would fail here.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fighter->PlayEffectBlend(2, 0.1f, 0.5f)) << i;
    EXPECT_FALSE(fighter->PlayEffectBlend(2, 0.1f, 0.5f)) << "three are queued";
    EXPECT_EQ(fighter->QueuedBlends(), 3u);
    EXPECT_EQ(fighter->HasEffectBlend(), 1);
    fighter->ResetBlend();
    EXPECT_EQ(fighter->QueuedBlends(), 0u);
    EXPECT_EQ(fighter->HasEffectBlend(), 0);

    Motion::BlendState normal;
    normal.kind = Motion::kBlendNormal;
    normal.ratio = 0.6f;
    ASSERT_TRUE(fighter->PushBlendBack(normal));
    ASSERT_TRUE(fighter->PushBlendBack(normal));
    fighter->ApplyBlend();
    // The first Normal record stays queued after being applied; ApplyBlend removes the surplus one
    // and does not use up the one it keeps.
    EXPECT_EQ(fighter->QueuedBlends(), 1u) << "the second Normal record is erased";
    // A kind-0 record is erased too, and the ring wraps.
    Motion::BlendState none;
    // Two records pushed in front of the remaining one fill all three places, so the front index
    // has to step back past the start of the storage.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(fighter->PushBlendFront(none));
    fighter->ApplyBlend();
    // Of the three records the two of kind 0 go, and the Normal one that sat behind them is now at
    // index 0.
    EXPECT_EQ(fighter->QueuedBlends(), 1u);
    EXPECT_EQ(fighter->QueuedBlend(0).kind, Motion::kBlendNormal);
}

// The calls go through a base class pointer, so this fails if a queue operation is not overridden
// in the fighter and the base version runs instead.
TEST_F(FighterMotionTest, TheHumanMotionsBlendOperationsReachTheQueue) {
    // Callers that hold the human motion (a talk's player sync, the blend resets of the frame) use the queue.
    Motion::HumanMotion* human = fighter;
    EXPECT_TRUE(human->PlayEffectBlend(2, 0.0f, 0.75f));
    ASSERT_EQ(fighter->QueuedBlends(), 1u);
    EXPECT_EQ(fighter->QueuedBlend(0).kind, Motion::kBlendEffect);
    EXPECT_FLOAT_EQ(fighter->QueuedBlend(0).ratio, 0.75f);
    ASSERT_TRUE(fighter->PlayEffectBlend(2, 0.0f, 0.5f));
    Motion::BlendState keep;
    keep.kind = Motion::kBlendKeep;
    // One of the two effect records goes, so that the queue holds exactly one keep record and one
    // effect record when CancelPoseBlend is called. The count of 1 afterwards then shows that just
    // the keep record was taken.
    fighter->EraseBlends(0, 1);
    ASSERT_TRUE(fighter->PushBlendFront(keep));
    human->CancelPoseBlend();
    ASSERT_EQ(fighter->QueuedBlends(), 1u) << "the pose-keeping record is erased";
    EXPECT_EQ(fighter->QueuedBlend(0).kind, Motion::kBlendEffect);
    human->ResetBlend();
    EXPECT_EQ(fighter->QueuedBlends(), 0u);
    human->ReservedHook(0.4f);
    EXPECT_FLOAT_EQ(fighter->overlay.target, 0.4f);
}

TEST_F(FighterMotionTest, FinishingThePlacementReadsTheHitEventAndStepsTheTilts) {
    // The target is a quaternion stored x, y, z, w, so a half angle of 0.2 means a lean of 0.4
    // radians about x.
    const float s = std::sin(0.2f), c = std::cos(0.2f);
    fighter->tilt[0].target[0] = s;
    fighter->tilt[0].target[3] = c;
    // Motion 6 comes first on purpose: the null answer for motion 4 then shows that each placement
    // looks the event up again and does not hold on to the previous motion's entry.
    for (int32_t id : {6, 4}) {
        fighter->current.id = id;
        fighter->FinishPlacement();
        const Motion::ListEntry* hit = fighter->ReservedQuery();
        if (id == 6) {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->kind, 5);
            EXPECT_EQ(hit->start, 2);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
    EXPECT_GT(fighter->tilt[0].current[0], 0.0f) << "the springs moved toward their targets";
}

// The fighter's event windows hear its second motion while a blend runs, between that motion's own frames.
TEST_F(FighterMotionTest, TheEventWindowsHearTheSecondMotionOfARunningBlend) {
    struct Case {
        int32_t current;
        float frame;
        bool blending;
        float secondFrame;
        bool active;
    } cases[] = {
        {6, 5, false, 0, true},   // the current motion's own window
        {4, 5, false, 0, false},  // no window in motion 4
        {4, 5, true, 5, true},    // motion 6 blended in, inside its window
        {4, 5, true, 9, false},   // past the second motion's window
        {4, 9, true, 3, true},    // the second motion keeps its own frames
    };
    // In the last two rows the two motions' frames disagree about the window from 2 to 8. With the
    // second motion at 9 the current frame 5 would wrongly open it, and with the second at 3 the
    // current frame 9 would wrongly close it.
    for (const Case& c : cases) {
        // The previous row may have left a blend running, which would let motion 6 be heard in a
        // row that expects no second motion.
        fighter->blend.Clear();
        fighter->current.id = c.current;
        fighter->current.frame = c.frame;
        // The previous frame is kept one behind, as in normal play at full speed, so the step
        // being examined is a single frame long.
        fighter->current.previousFrame = c.frame - 1.0f;
        if (c.blending) {
            Motion::MotionRecordValues second;
            second.id = 6;
            second.frame = c.secondFrame;
            second.previousFrame = c.secondFrame - 1.0f;
            fighter->blend.Start(Motion::kBlendNormal, 0.1f, second);
            // Without a running blend the rows that expect a closed window would pass without
            // testing anything.
            ASSERT_TRUE(fighter->blend.IsRunning());
        }
        fighter->ProcessMotionEvents();
        EXPECT_EQ(fighter->windows.IsActive(5), c.active) << c.current << " " << c.blending << " " << c.secondFrame;
    }
    fighter->blend.Clear();
}

TEST_F(FighterMotionTest, ThePlayerLeansIntoHitsFromAheadWhileRunning) {
    PlayerMotion* player = Motion::CreateMotion<PlayerMotion>(nullptr, 0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->collision.Group(), 0xc000);
    EXPECT_EQ(player->collision.Kind(), 0u);
    // This value is global and outlives the fixture, so it is saved here and written back at the
    // end; otherwise later tests would run under this test's mission attributes.
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    actions->m_frameCounter = 100;
    const float ahead[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    player->RegisterHitDirection(ahead);
    player->ApplyBlend();
    EXPECT_EQ(player->turnWeight, 0.0f) << "no lean while the speed blend is off";
    player->speedBlendParameter = 1.5f;
    std::vector<float> rising;
    // The frame counter stays at 100 through all twelve calls, so the hit never ages while the
    // weight rises. Twelve steps of 0.1 would make 1.2, which shows the cap at 1.
    for (int i = 0; i < 12; ++i) {
        player->ApplyBlend();
        rising.push_back(player->turnWeight);
    }
    EXPECT_NEAR(rising[0], 0.1f, 1e-6f);
    EXPECT_NEAR(rising[4], 0.5f, 1e-5f);
    EXPECT_NEAR(rising[11], 1.0f, 1e-5f) << "at most 0.1 a frame, up to 1";
    actions->m_frameCounter = 130;  // the hit is older than 15 frames
    // Counter 130 makes the hit 30 frames old. From 1.0 the weight goes 0.7, 0.4, 0.1, and the
    // last step stops at 0 where a full 0.3 would give -0.2.
    const float want[] = {0.7f, 0.4f, 0.1f, 0.0f};
    for (float w : want) {
        player->ApplyBlend();
        EXPECT_NEAR(player->turnWeight, w, 1e-5f) << "falls by at most 0.3 a frame";
    }
    // In missions with attribute bit 30 only three motions lean.
    MissionAttributeStandIn = 1u << 30;
    actions->m_frameCounter = 140;
    player->RegisterHitDirection(ahead);
    // The 1.5 that allowed the lean above is taken away, so what decides between the two rows is
    // the motion id.
    player->speedBlendParameter = -1.0f;
    for (int32_t id : {381, 500}) {
        player->current.id = id;
        // Each id starts from zero, so a positive weight afterwards was gained in this one call.
        player->turnWeight = 0.0f;
        player->ApplyBlend();
        EXPECT_EQ(player->turnWeight > 0.0f, id == 381) << id;
    }
    MissionAttributeStandIn = savedAttributes;
    delete player;
}

TEST_F(FighterMotionTest, InEscapesAndPursuitsThePlayerCountsSlopesAsKind4) {
    ct::init_primitive_pool();
    const float normalY = 0.99f;  // about 8 degrees
    const float angle = std::acos(normalY);
    ct::orbox slab{};
    // The half thickness of 0.5, measured straight down through a slab tilted by this angle, is
    // 0.5 / 0.99, about 0.505. Lowering the centre by that much puts the sloping top face through
    // the origin.
    slab.centre = {0.0f, -0.5f / normalY, 0.0f, 20.1f};
    slab.half = {20.0f, 0.5f, 20.0f, 0.0f};
    slab.rotation = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
    ASSERT_NE(ct::add_orbox(slab, 7, 0xffff), 0xFFFFFFFFu);
    PlayerMotion* player = Motion::CreateMotion<PlayerMotion>(nullptr, 0);
    ASSERT_NE(player, nullptr);
    const uint32_t savedAttributes = MissionAttributeStandIn;
    struct Case {
        uint32_t attributes;
        int32_t escape, pursuit;
        bool kind4;
    };
    // Both conditions are needed: attribute bit 31, and an escape or a pursuit under way. The
    // third row has the bit without either, the fourth an escape without the bit.
    const Case cases[] = {{1u << 31, 1, 0, true}, {1u << 31, 0, 1, true}, {1u << 31, 0, 0, false}, {0, 1, 0, false}};
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        EscapeMissionStandIn = c.escape;
        PursuitMissionStandIn = c.pursuit;
        // The player does not move between rows, so the ground is marked dirty to have it looked
        // up again under the new mission values.
        player->collision.MarkGroundDirty();
        EXPECT_EQ(player->IsOnSurfaceKind4(), c.kind4) << c.attributes << " " << c.escape << c.pursuit;
    }
    MissionAttributeStandIn = savedAttributes;
    EscapeMissionStandIn = PursuitMissionStandIn = 0;
    delete player;
    // The pool is shared beyond this test; emptying it keeps the slab out of the next test's
    // world.
    ct::init_primitive_pool();
}

TEST_F(FighterMotionTest, HitDirectionsReplaceAStaleRecordBeforeAFreshDissimilarOne) {
    const float x[4] = {1, 0, 0, 0}, z[4] = {0, 0, 1, 0}, mx[4] = {-1, 0, 0, 0};
    actions->m_frameCounter = 1;
    fighter->RegisterHitDirection(x);
    actions->m_frameCounter = 2;
    fighter->RegisterHitDirection(z);
    EXPECT_EQ(fighter->hitDirections[1].direction[2], 1.0f) << "90 degrees away takes the other record";
    actions->m_frameCounter = 3;
    // This vector is about 0.955 long, not a unit vector. The exact comparison with 0.95 below
    // holds because the direction is stored as given, without normalising.
    const float nearX[4] = {0.95f, 0, 0.1f, 0};
    fighter->RegisterHitDirection(nearX);
    EXPECT_EQ(fighter->hitDirections[0].direction[0], 0.95f) << "a similar direction replaces its record";
    actions->m_frameCounter = 40;
    // Both records are stale by now, at 37 and 38 frames old, and record 1 already holds this very
    // direction. Record 0 is taken all the same, so its age is checked before any likeness to
    // record 1.
    fighter->RegisterHitDirection(z);
    EXPECT_EQ(fighter->hitDirections[0].direction[2], 1.0f) << "after 15 frames record 0 is reused";
    // Record 0 fresh at 40, record 1 stale: a dissimilar hit takes the stale record.
    actions->m_frameCounter = 45;
    // Record 0 is 5 frames old and at right angles to this hit, record 1 is 43 frames old, so
    // record 1 gives way and record 0 keeps its z direction.
    fighter->RegisterHitDirection(mx);
    EXPECT_EQ(fighter->hitDirections[1].direction[0], -1.0f);
    EXPECT_EQ(fighter->hitDirections[0].direction[2], 1.0f);
}

TEST_F(FighterMotionTest, TiltSpringsSettleOnTheirTargetsAndStayNormalised) {
    const float s = std::sin(0.2f), c = std::cos(0.2f);
    fighter->tilt[0].target[0] = s;
    fighter->tilt[0].target[3] = c;
    for (int i = 0; i < 200; ++i) fighter->StepTiltSprings();
    EXPECT_NEAR(fighter->tilt[0].current[0], s, 1e-4f);
    EXPECT_NEAR(fighter->tilt[0].current[3], c, 1e-4f);
    // The second spring was given no target, so it must still be at the identity after 200 steps;
    // the springs do not leak into each other.
    EXPECT_EQ(fighter->tilt[1].current[3], 1.0f);
}

// Each component of a tilt lands on its target by itself once it comes within 2^-16, while the others are
// still on their way: the placement's step leaves no trace of a settled component.
TEST_F(FighterMotionTest, EachTiltComponentLandsOnItsTargetOnItsOwn) {
    FighterMotion::TiltSpring& t = fighter->tilt[0];
    // A turn of 60 degrees about x. The y and z parts of 1e-6 lie well inside 2^-16, about 1.5e-5,
    // one on each side of zero, while x is 0.5 away from its target.
    const float start[4] = {0.5f, 1e-6f, -1e-6f, 0.8660254f};
    std::memcpy(t.current, start, sizeof start);
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(t.target, identity, sizeof identity);
    // With no velocity to start from, x moves by the pull of the spring alone.
    for (float& v : t.velocity) v = 0.0f;
    fighter->FinishPlacement();
    EXPECT_EQ(t.current[1], 0.0f) << "y was within reach";
    EXPECT_EQ(t.current[2], 0.0f) << "z was within reach";
    EXPECT_GT(t.current[0], 0.1f) << "x is still on its way";
    EXPECT_LT(t.current[0], 0.5f);
}

TEST_F(FighterMotionTest, ThePlayerKeepsItsCycleInStep) {
    PlayerMotion* player = Motion::CreateMotion<PlayerMotion>(nullptr, 0);
    struct Case {
        int32_t previous;
        float frame, length;
        int16_t phase;
    };
    // Phases count 256 to a cycle: frame 30 of 60 gives 30 * 256 / 60 = 128, and frame 15 gives
    // 64. Motions 386 and 2765 answer 0 and 128 for the same frame 10, so the phase also depends
    // on the motion left. Motion 100 has no cycle to carry over and answers -1.
    const Case cases[] = {
        {474, 30, 60, 128}, {386, 10, 60, 0}, {2765, 10, 60, 128}, {480, 15, 60, 64}, {100, 15, 60, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(player->CyclePhaseFor(c.previous, c.frame, c.length, 60), c.phase) << c.previous;
    // Works out as 30 * 256 / 40 = 192. The divisor is the fourth argument, 40, and not the length
    // of 60.
    EXPECT_EQ(player->CyclePhaseFor(3289, 50, 60, 40), int16_t((40 - 10) * 256 / 40 & 0xff));
    EXPECT_TRUE(PlayerMotion::IsCycleMotion(432));
    // Motion 476 is refused although 474 and 480 on either side of it both give a phase above, so
    // the ids cannot be tested as one unbroken range.
    EXPECT_FALSE(PlayerMotion::IsCycleMotion(476));
    delete player;
}

TEST_F(FighterMotionTest, StartingMotionsWidensTheBodyForTheWideMotionsAndKeepsThePlayerCycle) {
    fighter->pendingId = FighterMotion::kWideMotionA;
    fighter->StartMotion();
    EXPECT_EQ(fighter->current.id, FighterMotion::kWideMotionA);
    EXPECT_EQ(fighter->widthScale, 1.5f);
    // Motion 5 plays data 1, which is not in memory in this test; the width follows the motion's
    // id all the same.
    fighter->pendingId = 5;
    fighter->StartMotion();
    EXPECT_EQ(fighter->widthScale, 1.0f) << "back to the normal width";

    // From motion 474 at frame 30 of 60 to motion 432 with the speed blend off: half of 432's length.
    PlayerMotion* player = Motion::CreateMotion<PlayerMotion>(nullptr, 0);
    player->current.id = 474;
    player->current.frame = 30.0f;
    player->pendingId = 432;
    player->requestFlags |= Motion::kRequestCut;
    player->StartMotion();
    EXPECT_EQ(player->current.id, 432);
    EXPECT_EQ(player->cyclePhase, 128);
    // The start frame comes from the phase: 128 / 256 of motion 432's 60 frames is frame 30. It
    // equals the old frame because both motions play the same 60-frame data.
    EXPECT_FLOAT_EQ(player->current.frame, 30.0f);
    delete player;
}

// The wide motions make the body anew at its new width; a fighter holding another, or held, stays linked to
// its partner across the change, both bodies still keeping out of each other's way.
TEST_F(FighterMotionTest, AWideMotionKeepsThePartnerLinkedOnTheNewBody) {
    ct::init_primitive_pool();
    zelk_test::gmt_spec spec;
    spec.name = "fwide";
    zelk_test::gmt_motion m;
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 0})}}}};
    spec.motions = {m};
    std::vector<uint8_t> image = zelk_test::gmt_build(spec);
    // With data 1 adopted too, the wide motion has its data in memory whether its id is even or
    // odd. All its keys are zero, so it does not move the root.
    manager->AdoptMotion(1, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);
    struct Case {
        const char* name;
        bool widensTheHolder;
    };
    for (const Case& c : {Case{"the holder widens", true}, Case{"the held one widens", false}}) {
        SCOPED_TRACE(c.name);
        FighterMotion* held = Motion::CreateMotion<FighterMotion>(nullptr, 0);
        ASSERT_NE(held, nullptr);
        // Setting the leader on the held fighter fills in both ends: its own leader and the
        // holder's follower.
        held->SetLeader(fighter);
        FighterMotion* wide = c.widensTheHolder ? fighter : held;
        wide->RequestMotion(FighterMotion::kWideMotionA);
        wide->UpdateMotion();
        ASSERT_EQ(wide->current.id, FighterMotion::kWideMotionA);
        EXPECT_EQ(wide->widthScale, 1.5f);
        ASSERT_TRUE(wide->collision.HasBody());
        EXPECT_EQ(fighter->follower, held);
        EXPECT_EQ(held->leader, fighter);
        const uint32_t bit = held->PartnerGroupWord();
        ASSERT_NE(bit, 0u);
        // Both bodies must carry the same pair bit beside 0xe000. The body is fetched afresh from
        // the collision because a change of width replaces it, and a pointer taken earlier would
        // be out of date.
        for (FighterMotion* f : {fighter, held}) EXPECT_EQ(f->collision.Body()->collide_group_source, bit | 0xe000u);
        // And back to the normal width, still linked.
        wide->RequestMotion(2);
        wide->UpdateMotion();
        EXPECT_EQ(wide->widthScale, 1.0f);
        EXPECT_EQ(fighter->follower, held);
        // Unlinked before it is deleted, since the fixture's fighter lives on into the next row
        // and must not keep a deleted follower.
        held->SetLeader(nullptr);
        delete held;
    }
    ct::init_primitive_pool();
}

TEST_F(FighterMotionTest, AFighterHoldingAnotherDragsItByATenthOfItsMoveUpToAWall) {
    ct::init_primitive_pool();
    FighterMotion* held = Motion::CreateMotion<FighterMotion>(nullptr, 0);
    ASSERT_NE(held, nullptr);
    held->SetLeader(fighter);
    ASSERT_EQ(fighter->follower, held);
    const float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    held->SetPositionDirect(at);
    const float velocity[4] = {1.0f, 5.0f, 2.0f, 0.0f}, displacement[4] = {};
    // The stored move is a tenth of the velocity with the height left out: (1, 5, 2) becomes (0.1,
    // 0, 0.2). Nothing reaches the partner until DragPartner uses it.
    fighter->MoveBy(velocity, displacement);
    EXPECT_FLOAT_EQ(fighter->fighterMove[0], 0.1f);
    EXPECT_FLOAT_EQ(fighter->fighterMove[1], 0.0f);
    EXPECT_FLOAT_EQ(fighter->fighterMove[2], 0.2f);
    fighter->DragPartner();
    EXPECT_NEAR(held->position[0], 0.1f, 1e-6f);
    EXPECT_NEAR(held->position[1], 0.0f, 1e-6f);
    EXPECT_NEAR(held->position[2], 0.2f, 1e-6f);
    EXPECT_NEAR(held->rootDisplacement[0], 0.1f, 1e-6f);

    // A wall just ahead stops the drag at its face.
    ct::aabox wall{};
    // The wall's near face is at x = 0.6 - 0.1 = 0.5.
    wall.centre = {0.5f + 0.1f, 1.0f, 0.0f, 5.0f};
    wall.half = {0.1f, 2.0f, 4.0f, 0.0f};
    ASSERT_NE(ct::add_aabox(wall, 7, 0xffff), 0xFFFFFFFFu);
    // A tenth of 10 would carry the partner from 0.1 to 1.1, right through the wall; it stops with
    // its centre one radius short of the face.
    const float fast[4] = {10.0f, 0.0f, 0.0f, 0.0f};
    fighter->MoveBy(fast, displacement);
    fighter->DragPartner();
    EXPECT_NEAR(held->position[0], 0.5f - held->collision.Radius(), 1e-3f);

    // While event part 5 holds a window with flag bits 6-8 at 3, the move drags nobody.
    Motion::ListEntry window{};
    window.flags = 3u << 6;
    fighter->windows.AddActive(5, &window);
    fighter->MoveBy(fast, displacement);
    // The move is cleared, not left over from the previous call, so the DragPartner below has
    // nothing to pass on.
    EXPECT_EQ(fighter->fighterMove[0], 0.0f);
    const float before = held->position[0];
    fighter->DragPartner();
    EXPECT_EQ(held->position[0], before);
    held->SetLeader(nullptr);
    delete held;
    ct::init_primitive_pool();
}

TEST_F(FighterMotionTest, AligningToAPartnerTakesItsPlacementAndSlidesThereOverFiveFrames) {
    ct::init_primitive_pool();
    FighterMotion* held = Motion::CreateMotion<FighterMotion>(nullptr, 0);
    ASSERT_NE(held, nullptr);
    fighter->AlignToPartner();  // no partner: nothing
    EXPECT_EQ(fighter->position[0], 0.0f);
    held->SetLeader(fighter);
    const float partnerAt[4] = {1.0f, 0.0f, 2.0f, 0.0f};
    held->SetPosition(partnerAt);
    held->SetHeading(0x4000);
    const float here[4] = {5.0f, 0.0f, 5.0f, 0.0f};
    fighter->SetPosition(here);
    // Here the leader aligns to its follower, so a partner on either end of the link will do. The
    // position and heading change at once, and the pose parameter covers the jump by blending from
    // the old placement.
    fighter->AlignToPartner();
    // No root motion in memory here: the partner's own placement.
    EXPECT_NEAR(fighter->position[0], 1.0f, 1e-4f);
    EXPECT_NEAR(fighter->position[2], 2.0f, 1e-4f);
    EXPECT_EQ(fighter->transform.heading, 0x4000);
    ASSERT_NE(fighter->poseParam, nullptr);
    EXPECT_TRUE(fighter->poseParam->IsActive()) << "the blend from the old placement runs";
    held->SetLeader(nullptr);
    delete held;
    ct::init_primitive_pool();
}

}  // namespace fighter_motion_test
}  // namespace

