// Human motions: requests that wait for their data, the fallback motion, transitions chosen from the
// property records (and skipped by the cut flag or a transition of kind 0), a caller's blend step used for one
// start in place of the transition's rate, the position blend that a
// placement ends, the ground probe's start, the world matrix rebuilt once under several threads, the motions
// handed to the jump solver, sub-motions over the locomotion blend, the data that blend keeps in use, and the
// face bone's turn read back from its scaled matrix.
#include "src/motion/human_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_ctrl.h"
#include "src/human.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/jump_solver.h"
#include "src/wanderer/random15.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {

// The one bank model of the fixture. SetUp creates it and TearDown releases it; it is a global
// because HumanBank, installed as a plain function, has no fixture to read it from.
vqd::cgs_model* g_humanBank = nullptr;
// Answers for bank 10 alone, the bank SetUp passes to CreateMotion; another bank number gets a
// null model.
vqd::cgs_model* HumanBank(int32_t bank) { return bank == 10 ? g_humanBank : nullptr; }

// Adds one list entry of kind 1, the transition record: value holds the blend kind and end the
// length in frames. The tests expect a rate of 0.5 / frames from it, so 5 frames give 0.1 and 10
// frames give 0.05. attr4 lands in attribute byte 4, which the position blend and ground probe
// tests rely on.
zelk_test::motion_property_motion WithTransition(const std::string& name, uint16_t index, uint16_t kind, uint16_t frames,
                                                 uint8_t attr4 = 0) {
    zelk_test::motion_property_motion m = zelk_test::motion_playing(name, index, Motion::kAttrLoops);
    zelk_test::motion_list_entry t;
    t.kind = 1;
    t.value = kind;
    t.end = frames;
    m.alternatives.push_back(t);
    m.attributes[4] = attr4;
    return m;
}

// Each test gets its own manager, a three-bone human and fourteen motions over four data entries,
// of which only 0 to 2 are in memory. Tests name motions by their index in props.motions and data
// by its index in data_names; the two numberings are independent, so motion 2 plays data 1.
class HumanMotions : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        // The order of the names fixes the bone indices the tests use: center_n is 0, kosi_n 1 and
        // face 2.
        const std::vector<uint8_t> data =
            zelk_test::gmd_build(zelk_test::gmd_skeleton("human10", {"center_n", "kosi_n", "face"}, true));
        g_humanBank = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_humanBank, nullptr);
        MotionManager::SetBankModelSource(HumanBank);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0", "d1", "d2", "d3"};
        // Every motion starts as a plain one on data 1 without a transition entry. Those not
        // replaced below keep that form, and motion 8 serves as the case of a motion with no
        // transition.
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 1));
        props.motions[1] = WithTransition("Walk", 0, Motion::kBlendNormal, 10, 1);
        props.motions[2] = WithTransition("Run", 1, Motion::kBlendDual, 5);
        props.motions[3] = WithTransition("Switch", 2, Motion::kBlendDualSwitch, 10);
        // Data 3 is not adopted below, so a request for motion 4 finds nothing to play until a
        // test supplies it.
        props.motions[4] = zelk_test::motion_playing("Far", 3);
        props.motions[5] = WithTransition("NoBlend", 2, Motion::kBlendNone, 10);
        props.motions[6] = WithTransition("ZeroFrames", 2, Motion::kBlendNormal, 0);
        props.motions[7] = WithTransition("Walk2", 0, Motion::kBlendNormal, 10, 1);
        // This index is Motion::kMotionFallback; moving the entry would leave the human without
        // the motion that the first update falls back on.
        props.motions[12] = zelk_test::motion_playing("Fallback", 1, Motion::kAttrLoops);
        // A walk with a part layer of data 2 over its data 0.
        props.motions[13] = zelk_test::motion_playing("LayeredWalk", 0, Motion::kAttrLoops);
        // An entry of kind 2 names a part layer, with the data index in value. Motion 13 therefore
        // needs data 0 for itself and data 2 for the layer.
        zelk_test::motion_list_entry part;
        part.kind = 2;
        part.value = 2;
        part.payload = {0, 0, 0, 0, 0};
        props.motions[13].alternatives.push_back(part);
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        for (int32_t index = 0; index < 3; ++index) manager->AdoptMotion(index, MakeMotion(index), 1u << 8);
        human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
        ASSERT_NE(human, nullptr);
    }
    // The human goes before the manager whose motion data it binds, and the bank source is cleared
    // before the model it hands out is released.
    void TearDown() override {
        delete human;
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_humanBank);
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // Builds a 60-frame loop whose only track moves kosi_n along x from 0 at frame 0 to the data
    // index at frame 10. Data 1 thus moves it 0.1 a frame, data 2 moves it 0.2 a frame up to 2.0,
    // and data 0 keeps it at 0, which lets a test tell from the pose which data was played.
    static vqd::cgs_motion* MakeMotion(int32_t index) {
        zelk_test::gmt_spec spec;
        spec.name = "hdata" + std::to_string(index);
        zelk_test::gmt_motion m;
        m.length = 60;
        m.loop = 1;
        m.key_times = {{0, 10}};
        m.nodes = {{"kosi_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, float(index), 0, 0})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        return Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size()));
    }
    // One frame as the passes run it.
    void Frame() {
        human->UpdateMotion();
        human->UpdateAfterPhysics();
        human->EvaluatePose(0);
        human->FinishFrame();
    }
    std::unique_ptr<MotionManager> manager;
    // Starts null because gtest runs TearDown even when an assertion ends SetUp early, and
    // deleting null does nothing.
    Motion::HumanMotion* human = nullptr;
};

// With no motion playing yet there is nothing to show while waiting, so the request for motion 4
// is given up and the fallback starts at once. Compare the next request test, where a motion
// already plays and the request waits.
TEST_F(HumanMotions, TheFirstUpdatePlaysTheFallbackInPlaceOfAMotionNotInMemory) {
    human->RequestMotion(4);
    Frame();
    EXPECT_EQ(human->current.id, Motion::kMotionFallback);
    EXPECT_EQ(human->pendingId, 0) << "the request is dropped";
    EXPECT_EQ(human->requestFlags & Motion::kRequestWaiting, 0u);
    EXPECT_TRUE(human->IsMotionReady());
}

TEST_F(HumanMotions, TheFirstFullUpdateMarksThePoseComputedForGood) {
    // The services are a global table shared with other tests. The destructor puts the old table
    // back even when an ASSERT leaves the test early.
    struct RestoreServices {
        HumanMotionServices saved = g_HumanMotionServices;
        ~RestoreServices() { g_HumanMotionServices = saved; }
    } restore;
    InstallHumanMotionServices();
    ASSERT_NE(g_HumanMotionServices.poseComputed, nullptr);
    EXPECT_FALSE(g_HumanMotionServices.poseComputed(human)) << "a new motion";
    // The steps of Frame are called one by one here so the mark can be read between them.
    human->UpdateMotion();
    human->UpdateAfterPhysics();
    EXPECT_FALSE(g_HumanMotionServices.poseComputed(human)) << "not before the evaluation";
    human->EvaluatePose(0);
    EXPECT_TRUE(g_HumanMotionServices.poseComputed(human)) << "the first evaluation built the pose";
    human->FinishFrame();
    EXPECT_TRUE(g_HumanMotionServices.poseComputed(human)) << "kept when the frame's evaluation mark goes";
    Frame();
    EXPECT_TRUE(g_HumanMotionServices.poseComputed(human));
}

// Motion 4 needs data 3. The request stays pending across frames, the fallback goes on playing and
// the load is queued with the manager.
TEST_F(HumanMotions, ARequestWaitsForItsDataWhileTheCurrentMotionPlays) {
    Frame();  // the fallback
    human->RequestMotion(4);
    Frame();
    EXPECT_EQ(human->current.id, Motion::kMotionFallback);
    EXPECT_EQ(human->pendingId, 4);
    EXPECT_FALSE(human->IsMotionReady());
    EXPECT_GT(manager->GetMemberQueueCount(), 0u) << "its data was asked for";
    Frame();
    EXPECT_EQ(human->pendingId, 4);
    // Putting the data in memory is enough: the next update finds it and starts the pending motion
    // without a second request.
    manager->AdoptMotion(3, MakeMotion(3), 1u << 31);
    Frame();
    EXPECT_EQ(human->current.id, 4);
    EXPECT_EQ(human->pendingId, 0);
    EXPECT_TRUE(human->IsMotionReady());
}

TEST_F(HumanMotions, ARequestWhoseDataCannotLoadKeepsWaitingWhileTheManagerStandsIdle) {
    // Data 3 is in no pack (no file manager runs here): its load fails.
    Frame();  // the fallback
    human->RequestMotion(4);
    int idleFrames = 0;
    // idleFrames is the length of the idle run that ends at the last pass, since a busy pass sets
    // it back to 0. Two busy passes followed by six idle ones give 6 and pass; a busy fifth pass
    // would leave only 3.
    for (int frame = 0; frame < 8; ++frame) {
        manager->Update();  // the member poll, then the human's own update asks again while idle
        idleFrames = manager->IsIdle() ? idleFrames + 1 : 0;
    }
    EXPECT_GE(idleFrames, 6) << "idle within two frames and from then on";
    EXPECT_EQ(human->pendingId, 4) << "the request still waits";
    EXPECT_EQ(human->current.id, Motion::kMotionFallback);
    // Data that arrives another way still starts it.
    manager->AdoptMotion(3, MakeMotion(3), 1u << 31);
    // No Frame call is needed, because the manager's update also runs the human's.
    manager->Update();
    EXPECT_EQ(human->current.id, 4);
}

// Each case leaves motion 1 for another motion and reads the blend that the start chose. The
// switch kind applies only when coming from a matching blend; from a motion that is not blending
// it turns into a normal blend but keeps its 10 frames, hence 0.05.
TEST_F(HumanMotions, TransitionsBlendUnlessCutOrOfKindZero) {
    struct Case {
        const char* what;
        int32_t id;
        bool cut;
        int32_t kind;
        float rate;
    };
    const Case cases[] = {
        {"dual transition", 2, false, Motion::kBlendDual, 0.1f},
        {"cut flag", 2, true, Motion::kBlendNone, 0.0f},
        {"transition kind 0", 5, false, Motion::kBlendNone, 0.0f},
        {"transition of 0 frames", 6, false, Motion::kBlendNone, 0.0f},
        {"switch from another kind becomes normal", 3, false, Motion::kBlendNormal, 0.05f},
    };
    for (const Case& c : cases) {
        // Motion 1 is entered by a cut and given two frames, so no blend is left over from the
        // previous case when the transition under test begins.
        human->ChangeMotion(1);
        Frame();
        Frame();
        ASSERT_EQ(human->current.id, 1) << c.what;
        ASSERT_FALSE(human->blend.IsRunning()) << c.what;
        if (c.cut)
            human->ChangeMotion(c.id);
        else
            human->RequestMotion(c.id);
        // Only the update runs before the checks, so the blend is seen as the start set it up.
        human->UpdateMotion();
        EXPECT_EQ(human->current.id, c.id) << c.what;
        EXPECT_EQ(human->blend.kind, c.kind) << c.what;
        if (c.kind != 0) {
            EXPECT_FLOAT_EQ(human->blend.rate, c.rate) << c.what;
            // The second side of the blend holds the motion being left.
            EXPECT_EQ(human->blend.second.id, 1) << c.what;
        }
        human->EvaluatePose(0);
        // Drops the blend, which the next round asserts is no longer running.
        human->ResetBlend();
    }
}

// requestBlendStep is good for one start. Every case runs twice, first with a step of 0.25 and
// then without, so the second pass shows that the record's own kind and rate are back.
TEST_F(HumanMotions, ACallersBlendStepReplacesTheTransitionsRateForTheNextStartOnly) {
    struct Case {
        const char* what;
        int32_t id;
        bool cut;
        // A step also turns a start that would not blend into a normal blend: motion 5 with
        // transition kind 0 and motion 8 with no entry both go from no blend to normal. A dual
        // transition stays dual and changes its rate only.
        int32_t kind, ownKind;  // with the caller's step, then the same start without it
        float ownRate;
    };
    const Case cases[] = {
        {"normal transition", 7, false, Motion::kBlendNormal, Motion::kBlendNormal, 0.05f},
        {"dual transition keeps its kind", 2, false, Motion::kBlendDual, Motion::kBlendDual, 0.1f},
        {"transition kind 0", 5, false, Motion::kBlendNormal, Motion::kBlendNone, 0.0f},
        {"no transition entry", 8, false, Motion::kBlendNormal, Motion::kBlendNone, 0.0f},
        {"a cut still takes no blend", 2, true, Motion::kBlendNone, Motion::kBlendDual, 0.1f},
    };
    for (const Case& c : cases) {
        for (const bool asked : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (asked ? " with the step" : " after it"));
            human->ChangeMotion(1);
            Frame();
            Frame();
            ASSERT_EQ(human->current.id, 1);
            ASSERT_FALSE(human->blend.IsRunning());
            // Holds after the cut case too: a cut uses up the step although it makes no blend.
            ASSERT_EQ(human->requestBlendStep, 0.0f) << "the step went with the start that used it";
            if (asked) human->requestBlendStep = 0.25f;
            // The cut belongs to the pass with the step. The second pass requests the same motion
            // normally, which is why that case expects a dual blend at 0.1 there.
            if (asked && c.cut)
                human->ChangeMotion(c.id);
            else
                human->RequestMotion(c.id);
            human->UpdateMotion();
            EXPECT_EQ(human->current.id, c.id);
            EXPECT_EQ(human->requestBlendStep, 0.0f);
            const int32_t kind = asked ? c.kind : c.ownKind;
            EXPECT_EQ(human->blend.kind, kind);
            if (kind != Motion::kBlendNone) {
                EXPECT_FLOAT_EQ(human->blend.rate, asked ? 0.25f : c.ownRate);
            }
            human->EvaluatePose(0);
            human->ResetBlend();
        }
    }
}

TEST_F(HumanMotions, APlacementEndsThePositionBlendAndTheWorldMatrixFollowsTheHeading) {
    human->ChangeMotion(1);
    Frame();
    Frame();
    human->RequestMotion(7);  // both ask for the position blend
    Frame();
    ASSERT_EQ(human->current.id, 7);
    ASSERT_NE(human->poseParam, nullptr);
    EXPECT_TRUE(human->poseParam->IsActive());
    // SetPosition is a placement, so a position blend still under way must end, or the human would
    // slide towards the new place.
    const float p[4] = {3.0f, 0.0f, 4.0f, 0.0f};
    human->SetPosition(p);
    EXPECT_FALSE(human->poseParam->IsActive());
    // Headings are 16-bit angles with 0x10000 as the full circle, so 0x4000 is 90 degrees and the
    // first matrix element becomes cos 90 = 0.
    human->SetHeading(0x4000);
    const float* w = human->GetWorldMatrix();
    EXPECT_NEAR(w[12], 3.0f, 1e-6f);
    EXPECT_NEAR(w[14], 4.0f, 1e-6f);
    EXPECT_NEAR(w[0], 0.0f, 1e-6f);  // a quarter turn
    // The counter is read after the matrix was brought up to date, so a change in it would mean
    // that an unchanged transform was built again.
    const uint32_t rebuilt = human->worldRebuilds;
    human->GetWorldMatrix();
    EXPECT_EQ(human->worldRebuilds, rebuilt) << "a second call does not rebuild";
}

TEST_F(HumanMotions, TheGroundIsProbedFromTheTransformForMotionsThatAskWhileAdjusting) {
    human->ChangeMotion(1);  // attribute byte 4 is 1
    Frame();
    const float p[4] = {0.0f, 0.0f, 0.0f, 0.0f}, t[4] = {0.0f, 5.0f, 0.0f, 0.0f};
    // Position and transform are given different heights, 0 and 5, so the result tells which one
    // the probe used: 0 + 0.77 - 100 = -99.23 without the adjust option, 5 + 0.77 - 100 = -94.23
    // with it.
    human->SetPosition(p);
    human->SetTransformPosition(t);
    EXPECT_NEAR(human->GetCollisionInfo().hit.position.y, 0.77f - 100.0f, 1e-4f);
    human->optionFlags |= Motion::kOptionGroundAdjust;
    // The ground result is kept between calls, so changing the option has no effect on it until it
    // is marked dirty.
    human->collision.MarkGroundDirty();
    EXPECT_NEAR(human->GetCollisionInfo().hit.position.y, 5.77f - 100.0f, 1e-4f);
}

// Every asker reads the rebuilt matrix, the one that rebuilt it, those that waited for its lock and those
// that came later, found it fresh and took no lock.
TEST_F(HumanMotions, ThreadsAskingForAStaleWorldMatrixRebuildItOnce) {
    for (int round = 0; round < 50; ++round) {
        // The turn changes the heading and makes the matrix stale before the threads start, so all
        // four may find it out of date together. Repeating the round gives the threads many
        // chances to meet in different orders.
        human->Turn(0x100);  // stale
        const uint32_t before = human->worldRebuilds;
        // Each thread writes to its own array, so the copies need no lock of their own.
        std::array<std::array<float, 16>, 4> seen{};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([this, &seen, t] { std::memcpy(seen[size_t(t)].data(), human->GetWorldMatrix(), sizeof(float[16])); });
        for (auto& th : threads) th.join();
        EXPECT_EQ(human->worldRebuilds, before + 1) << round;
        std::array<float, 16> expected{};
        // Runs after the threads are joined and the counter was checked, so it neither races with
        // them nor disturbs the count; the next round reads the counter afresh. The copies must
        // equal this result exactly, and a half-written matrix would show up as a difference.
        human->RebuildWorldMatrix();
        std::memcpy(expected.data(), human->worldMatrix, sizeof(float[16]));
        for (const auto& m : seen) EXPECT_EQ(m, expected) << round;
    }
}

}  // namespace

namespace {

TEST_F(HumanMotions, ActionSetsGiveTheRequestsAndTheSpeedBlendMotions) {
    zelk_test::action_set_spec sets;
    sets.sets = {"ADV/a", "ADV/b"};
    sets.keys.resize(Motion::kActionSetKeyCount);
    for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = Motion::ActionSetKeyName(k);
    // Set 0: Idle (no Stand), Walk, Run, Dash. Set 1: Stand, Walk.
    sets.entries = {{"Fallback", Motion::kKeyIdle}, {"Walk", Motion::kKeyWalk}, {"Run", Motion::kKeyRun},
                    {"Switch", Motion::kKeyDash},  {"Walk2", Motion::kKeyStand}, {"Walk", Motion::kKeyWalk}};
    // Entries of all sets lie in one list, and each number is the index just past a set's last
    // entry: set 0 has entries 0 to 3 and set 1 has entries 4 and 5.
    sets.ends = {4, 6};
    const std::string bytes = zelk_test::write_action_set(sets, false);
    ASSERT_TRUE(manager->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
    human->SetActionSet(0);
    EXPECT_EQ(human->speedBlendMotions[0], 12) << "Idle stands in for a missing Stand";
    EXPECT_EQ(human->speedBlendMotions[1], 1);
    EXPECT_EQ(human->speedBlendMotions[2], 2);
    EXPECT_EQ(human->speedBlendMotions[3], 3);
    human->SetActionSet(1);
    EXPECT_EQ(human->speedBlendMotions[0], 7);
    // Set 1 has no Dash, so the slot goes to 0 and does not keep the 3 from set 0.
    EXPECT_EQ(human->speedBlendMotions[3], 0);
    // An override fills a key the set lacks and takes effect on the speed blend motions without
    // selecting the set again. The call with key 100 after it must leave them alone.
    human->SetActionSetOverride(Motion::kKeyDash, 4);
    human->SetActionSetOverride(100, 5);
    EXPECT_EQ(human->speedBlendMotions[3], 4);
    // Goes through the same pending request as RequestMotion, with the key remembered beside it.
    // In set 1 the walk is motion 1, which starts on the next frame.
    human->RequestActionSetMotion(Motion::kKeyWalk);
    EXPECT_EQ(human->pendingId, 1);
    EXPECT_EQ(human->actionSetKey, Motion::kKeyWalk);
    EXPECT_NE(human->requestFlags & Motion::kRequestWaiting, 0u);
    Frame();
    EXPECT_EQ(human->current.id, 1);
    EXPECT_EQ(human->GetActionSetMotion(Motion::kKeyRun), 0);
    EXPECT_TRUE(manager->IsTalkKey(Motion::FindActionSetKey("Talk_No")));
    EXPECT_FALSE(manager->IsTalkKey(Motion::kKeyWalk));
    EXPECT_FALSE(manager->IsTalkKey(-1));
    EXPECT_EQ(manager->FindActionSet("ADV/b"), 1);
}

}  // namespace

namespace {

// The parameter places stand, walk, run and dash at 0, 1, 2 and 3. Its whole part picks the
// segment and the rest is the weight of the segment's second motion: 2.5 gives segment 2, from run
// to dash, at weight 0.5.
TEST_F(HumanMotions, TheSpeedBlendRunsBetweenTheSegmentsOfItsParameter) {
    human->SetActionSetOverride(Motion::kKeyIdle, 12);
    human->SetActionSetOverride(Motion::kKeyWalk, 1);
    human->SetActionSetOverride(Motion::kKeyRun, 2);
    human->SetActionSetOverride(Motion::kKeyDash, 3);
    Frame();
    human->SetSpeedBlendTarget(2.5f, 1.0f, 0.0f);
    Frame();
    ASSERT_TRUE(human->IsSpeedBlendRunning());
    EXPECT_EQ(human->speedBlendSegment, 2);
    EXPECT_EQ(human->speedBlendFrom, 2);
    EXPECT_EQ(human->speedBlendTo, 3);
    EXPECT_FLOAT_EQ(human->speedBlendWeight, 0.5f);
    EXPECT_EQ(human->current.id, 3) << "the current id follows the segment's to-motion";
    const float before = human->current.frame;
    Frame();
    const float normalStep = human->current.frame - before;
    // While the speed blend runs, current.frame is a phase that moves 0.5 / 60 an update, not a
    // frame number as for a motion played on its own.
    EXPECT_NEAR(normalStep, 0.5f / 60.0f, 1e-6f);
    // Beyond the dash there is no further motion, so the weight stays at 1 and the excess goes
    // into the pace: at 4 the phase moves twice as far.
    human->SetSpeedBlendTarget(4.0f, 1.0f, 0.0f);
    const float before4 = human->current.frame;
    Frame();
    EXPECT_FLOAT_EQ(human->speedBlendWeight, 1.0f);
    EXPECT_NEAR(human->current.frame - before4, 2.0f * normalStep, 1e-6f) << "past 3 the phase runs faster";
    human->SetSpeedBlendTarget(0.5f, 1.0f, 0.0f);
    Frame();
    EXPECT_EQ(human->speedBlendSegment, 0);
    EXPECT_EQ(human->speedBlendFrom, 12);
    EXPECT_EQ(human->speedBlendTo, 1);
    human->SetSpeedBlendTarget(-1.0f, 1.0f, 0.0f);
    // Only the update runs, so the lite blend that leads out of the locomotion is still there to
    // be read.
    human->UpdateMotion();
    EXPECT_FALSE(human->IsSpeedBlendRunning());
    EXPECT_EQ(human->blend.kind, Motion::kBlendLite);
}

}  // namespace

namespace {

// Slowing a walk to a standstill is a speed-blend target of 0: the blend keeps running and settles on the
// stand. Only a target of -1 switches it off, leaving the current motion to play on its own.
TEST_F(HumanMotions, ASpeedBlendSlowedToZeroSettlesOnTheStandInsteadOfStoppingOnTheWalk) {
    human->SetActionSetOverride(Motion::kKeyIdle, 12);
    human->SetActionSetOverride(Motion::kKeyWalk, 1);
    human->SetActionSetOverride(Motion::kKeyRun, 2);
    Frame();
    human->SetSpeedBlendTarget(1.0f, 1.0f, 0.0f);
    Frame();
    Frame();
    ASSERT_TRUE(human->IsSpeedBlendRunning());
    // A parameter of exactly 1 still belongs to segment 0 at full weight, so the current motion is
    // its second one, the walk, and not the run.
    ASSERT_EQ(human->current.id, 1) << "walking";
    human->SetSpeedBlendTarget(0.0f, 1.0f, 0.0f);
    Frame();
    EXPECT_TRUE(human->IsSpeedBlendRunning()) << "a target of 0 is a target: the blend runs on to the stand";
    EXPECT_FLOAT_EQ(human->speedBlendParameter, 0.0f);
    EXPECT_EQ(human->speedBlendSegment, 0);
    EXPECT_EQ(human->speedBlendFrom, 12) << "the stand";
    EXPECT_FLOAT_EQ(human->speedBlendWeight, 0.0f) << "nothing of the walk is left";
    // A second frame at rest makes sure that 0 is not taken for the switched-off state, which is
    // the parameter -1.
    Frame();
    EXPECT_TRUE(human->IsSpeedBlendRunning()) << "standing at parameter 0 still counts as running";
    human->SetSpeedBlendTarget(-1.0f, 1.0f, 0.0f);
    Frame();
    EXPECT_FALSE(human->IsSpeedBlendRunning());
    EXPECT_FLOAT_EQ(human->speedBlendParameter, -1.0f);
}

// Sub-motion 2 plays data 1 and moves kosi_n, while main motions 1 and 7 play data 0 and hold it
// still, so a moved kosi_n can only come from the overlay.
TEST_F(HumanMotions, SubMotionsOverlayTheirMaskUntilTheMainMotionRestarts) {
    human->ChangeMotion(1);
    Frame();
    human->QueueSubMotion(2, Motion::kMaskLowerBody);  // "kosi_n" and below
    EXPECT_TRUE(human->IsSubMotionRequested(2));
    Frame();
    ASSERT_TRUE(human->HasSubMotion(2));
    EXPECT_EQ(human->subMotions[0].started, 1u);
    EXPECT_EQ(human->subMotions[0].mask, int32_t(Motion::kMaskLowerBody));
    // At frame 0 the overlay and the main motion both give 0, and the check below would pass
    // without any overlay.
    ASSERT_GT(human->subMotions[0].frame, 0.0f);
    // The main motion keeps kosi_n at 0; the sub-motion's moves it by 0.1 a frame.
    EXPECT_NEAR(human->controller->poseSlots[1].translation[0], 0.1f * human->subMotions[0].frame, 1e-4f);
    int32_t used[40];
    const uint32_t n = human->CollectUsedMotions(used);
    // CollectUsedMotions returns data indices, not motion ids: motion 2 is reported as data 1,
    // here as the last entry.
    EXPECT_EQ(used[n - 1], 1) << "the sub-motion's data is in use";
    Frame();
    EXPECT_EQ(human->subMotions[0].started, 0u);
    EXPECT_TRUE(human->HasSubMotion(2));
    human->QueueSubMotion(4, Motion::kMaskLowerBody);  // not in memory: asked for and dropped
    Frame();
    EXPECT_FALSE(human->HasSubMotion(4));
    EXPECT_FALSE(human->IsSubMotionRequested(4));
    human->ChangeMotion(7);
    Frame();
    EXPECT_FALSE(human->HasSubMotion(2)) << "dropped when the main motion restarts";
    human->QueueSubMotion(2, Motion::kMaskLowerBody);
    Frame();
    ASSERT_TRUE(human->HasSubMotion(2));
    // The released list also holds data indices. Data 1 belongs to the sub-motion alone; the main
    // motion 7 plays data 0 and goes on, and a normal blend is in place after the overlay is
    // dropped.
    const uint16_t released[] = {1};
    human->OnMotionsReleased(released, 1);
    EXPECT_FALSE(human->HasSubMotion(2));
    EXPECT_EQ(human->blend.kind, Motion::kBlendNormal);
}

}  // namespace

namespace {

TEST_F(HumanMotions, TheLeanFollowsItsTargetAndSnapsOnceClose) {
    Frame();
    human->SetLeanTarget(1.0f, false);
    human->StepLean();
    EXPECT_EQ(human->leanValue, 0.0f) << "without the lean option the target is 0";
    human->optionFlags |= Motion::kOptionLean;
    // 3 is outside the range of the lean and is clamped to 1. The exact comparison in the loop can
    // end only because the value snaps to its target once close; the step limit keeps a failure
    // from looping forever.
    human->SetLeanTarget(3.0f, false);
    float previous = 0.0f;
    int steps = 0;
    while (human->leanValue != 1.0f && steps < 1000) {
        human->StepLean();
        // The value need not rise on every step: it may fall back by up to 0.2.
        EXPECT_GE(human->leanValue, previous - 0.2f);
        previous = human->leanValue;
        ++steps;
    }
    EXPECT_EQ(human->leanValue, 1.0f) << "clamped to the limit, then snapped";
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(human->leanLayer.baseMotion, 1136);
    EXPECT_EQ(human->leanLayer.leanMotion, 5666);
    EXPECT_EQ(human->leanLayer.weight, 1.0f);
    // With true the value takes the target in a single step. A negative lean selects the other
    // lean motion, and the layer's weight is the size of the lean without its sign.
    human->SetLeanTarget(-0.5f, true);
    human->StepLean();
    EXPECT_EQ(human->leanValue, -0.5f);
    EXPECT_EQ(human->leanLayer.leanMotion, 5667);
    EXPECT_EQ(human->leanLayer.weight, 0.5f);
    human->optionFlags &= ~Motion::kOptionLean;
    human->ResetBlend();
    EXPECT_EQ(human->leanValue, 0.0f) << "a blend reset drops the lean unless the option keeps it";
}

}  // namespace

namespace {

// The speed scale paces the locomotion cycle (a follower catching up walks faster) and leaves other
// motions at their own speed.
TEST_F(HumanMotions, TheSpeedScalePacesTheLocomotionCycleOnly) {
    human->SetActionSetOverride(Motion::kKeyIdle, 12);
    human->SetActionSetOverride(Motion::kKeyWalk, 1);
    human->SetActionSetOverride(Motion::kKeyRun, 2);
    human->SetActionSetOverride(Motion::kKeyDash, 3);
    Frame();
    // 1.5 lies below 3, so the pace is not raised by the parameter itself and only the speed scale
    // changes it.
    human->SetSpeedBlendTarget(1.5f, 1.0f, 0.0f);
    Frame();
    ASSERT_TRUE(human->IsSpeedBlendRunning());
    float before = human->current.frame;
    Frame();
    const float plain = human->current.frame - before;
    // If the phase stood still, every factor would multiply 0 and the cases would prove nothing.
    ASSERT_GT(plain, 0.0f);
    struct Case { float scale; float factor; };
    // A negative scale is stored and read back as given, but the cycle treats it as 0 and stops
    // instead of running backwards.
    constexpr Case kCases[] = {{2.0f, 2.0f}, {0.3f, 0.3f}, {-1.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : kCases) {
        human->SetSpeedScale(c.scale);
        EXPECT_FLOAT_EQ(human->GetSpeedScale(), c.scale);
        before = human->current.frame;
        Frame();
        EXPECT_NEAR(human->current.frame - before, plain * c.factor, 1e-6f) << c.scale;
    }
    // Out of the locomotion blend a motion plays one frame a frame whatever the scale.
    human->SetSpeedBlendTarget(-1.0f, 1.0f, 0.0f);
    human->SetSpeedScale(2.0f);
    human->ChangeMotion(1);
    Frame();
    Frame();
    ASSERT_FALSE(human->IsSpeedBlendRunning());
    before = human->current.frame;
    Frame();
    EXPECT_NEAR(human->current.frame - before, 1.0f, 1e-5f);
}

}  // namespace

namespace {

// The face bone's matrix carries the face scale; the human's pose takes that scale out of the axes before it
// reads the face's turn back from the matrix.
TEST_F(HumanMotions, ThePoseReadsTheFacesTurnBackFromItsScaledMatrix) {
    // faceScale belongs to the human's own controller class, so the base pointer has to be cast
    // first.
    auto* ctrl = dynamic_cast<Motion::HumanMotionCtrl*>(human->controller);
    ASSERT_NE(ctrl, nullptr);
    ctrl->faceScale = 1.5f;
    constexpr uint32_t kFace = 2;
    Motion::BoneTransform* locals = ctrl->poseSlots;
    const float turn[4] = {0.0f, 0.70710678f, 0.0f, 0.70710678f};  // a quarter turn about y
    std::memcpy(locals[kFace].rotation, turn, sizeof turn);
    // Fills human->bones, 16 floats per bone, from the local transforms; rotation and scale must
    // be set before it.
    ctrl->BuildModelMatrices(human->bones, locals);
    const float* m = human->bones + 16 * kFace;
    ASSERT_NEAR(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), 1.5f, 1e-4f) << "the matrix is scaled";
    // Without this the pose could answer from locals it already holds, and the matrix would not be
    // read at all.
    human->pose->InvalidateLocals();
    const Motion::BoneTransform& face = human->pose->GetLocal(kFace);
    // A quaternion and its negative describe the same turn, so the result is flipped to a positive
    // w before it is compared.
    const float sign = face.rotation[3] < 0.0f ? -1.0f : 1.0f;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(sign * face.rotation[k], turn[k], 1e-4f) << k;
}

}  // namespace

namespace {

// A jump solver that notes which motions it was told to follow.
class StartRecorder : public Motion::IJumpSolver {
public:
    explicit StartRecorder(Motion::HumanMotion* owner_) : Motion::IJumpSolver(owner_) {}
    // Notes the id and does nothing else, so the list shows the starts in order, repeats included.
    void Start(int32_t motion) override { started.push_back(motion); }
    std::vector<int32_t> started;
};

// Every started motion, cut or blended, restarted by a request or by a released fallback, is handed to the
// jump solver, which follows that motion's jump events from its first frame.
TEST_F(HumanMotions, EveryStartedMotionIsHandedToTheJumpSolver) {
    // The human's own solver is freed before its pointer is overwritten. The recorder is not
    // deleted by the test and stays with the human, while the local pointer is used to read the
    // list.
    delete human->jumpSolver;
    auto* recorder = new StartRecorder(human);
    human->jumpSolver = recorder;
    Frame();
    human->ChangeMotion(1);
    Frame();
    human->RequestMotion(2);
    Frame();
    const uint16_t released[] = {1};  // the data of motion 2: the fallback takes over
    // Only the human is told of the release; the manager still holds the data. The fallback is
    // started inside this call, which is why the last 12 is expected with no Frame after it.
    human->OnMotionsReleased(released, 1);
    EXPECT_EQ(recorder->started, (std::vector<int32_t>{12, 1, 2, 12}));
}

}  // namespace

namespace {

// Locomotion is a motion like any other for the partial-body sub-motions: one queued while the speed blend
// runs lays its mask over the blended pose.
TEST_F(HumanMotions, ASubMotionOverlaysTheLocomotionBlend) {
    human->SetActionSetOverride(Motion::kKeyIdle, 12);
    human->SetActionSetOverride(Motion::kKeyWalk, 1);
    human->SetActionSetOverride(Motion::kKeyRun, 2);
    Frame();
    human->SetSpeedBlendTarget(0.5f, 1.0f, 0.0f);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(human->IsSpeedBlendRunning());
    human->QueueSubMotion(3, Motion::kMaskLowerBody);  // moves kosi_n 0.2 a frame up to 2.0
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(human->HasSubMotion(3));
    ASSERT_TRUE(human->IsSpeedBlendRunning());
    const float frame = human->subMotions[0].frame;
    // Motion 3 plays data 2, whose last key is at frame 10: frame 3 gives 0.6, and from frame 10
    // on the value stays at 2.0. The stand in the blend below moves kosi_n as well, so a match
    // means that the sub-motion replaced the blended value.
    const float expected = 0.2f * (frame < 10.0f ? frame : 10.0f);
    ASSERT_GT(expected, 0.0f);
    EXPECT_NEAR(human->controller->poseSlots[1].translation[0], expected, 1e-4f) << "kosi_n of the evaluated pose";
}

}  // namespace

namespace {

// Every data file a playing motion needs stays bound and is named when data is released: the current
// motion's entries, the stand's and, while the locomotion blend runs, its two motions' entries, part layers
// included.
TEST_F(HumanMotions, TheLocomotionMotionsPartLayersCountAsUsed) {
    // The stand, motion 13, needs data 0 and 2, and the walk, motion 2, needs data 1. Data 2 is
    // reached only through the part layer, so leaving layers out would lose exactly that index.
    human->SetActionSetOverride(Motion::kKeyIdle, 13);  // a stand with a part layer
    human->SetActionSetOverride(Motion::kKeyWalk, 2);
    Frame();
    human->SetSpeedBlendTarget(0.5f, 1.0f, 0.0f);
    Frame();
    Frame();
    ASSERT_TRUE(human->IsSpeedBlendRunning());
    ASSERT_EQ(human->speedBlendFrom, 13);
    // The current id names only the walk, so the stand's data has to be collected from the blend's
    // other motion.
    ASSERT_EQ(human->current.id, 2);
    int32_t used[Motion::kMaxUsedMotions + 1];
    const uint32_t n = human->CollectUsedMotions(used);
    const std::vector<int32_t> got(used, used + n);
    for (int32_t index : {0, 1, 2}) EXPECT_NE(std::find(got.begin(), got.end(), index), got.end()) << index;
    EXPECT_TRUE(human->IsBound(2)) << "the part layer's data is bound for the blend";
}

}  // namespace
