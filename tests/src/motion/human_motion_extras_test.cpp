// The human motion's hand patterns, effect blends, pose hand-over, the speed blend's root travel and its
// smaller queries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_sample.h"
#include "engine/model/motion_thread.h"

#include "src/motion/human_motion.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/motion/motion_module.h"
#include "tests/src/motion/human_fixture.h"
#include "tests/support/own_talk_emotion.h"

namespace {

using HumanExtras = motion_test::HumanWorld;
using motion_test::kFast;
using motion_test::kForward;
using motion_test::kNotLoaded;
using motion_test::kPatterned;
using motion_test::kStill;
using motion_test::kWindows;

// Drives whole human motions from the shared fixture world and checks what they leave in their
// public state: hand pattern entries, blend slots, speed blend travel, bone matrices and pending
// motions. Tests that need a played motion ask for it with ChangeMotion and run Frame, which
// updates, evaluates and finishes one frame; the others set fields by hand and call a query
// directly. Expected numbers follow from the fixture's ten-frame motions, whose roots travel 0, 1
// or 2 units per loop. The matrix stack belongs to the thread and not to the human, so what one
// call leaves on top can be seen by the next.
TEST_F(HumanExtras, HandPatternsFollowThePatternTrackUnlessOverridden) {
    human->ChangeMotion(kStill);
    Frame(human);
    EXPECT_TRUE(human->IsFacePatternNone()) << "a motion without the track leaves the entries at none";
    EXPECT_EQ(human->handPatterns.entries[0].from, -1);
    human->ChangeMotion(kPatterned);
    Frame(human);
    EXPECT_EQ(human->handPatterns.entries[0].from, 2);
    EXPECT_EQ(human->handPatterns.entries[1].from, 5);
    // The override covers entry 0 alone; entry 1 goes on reading 5 from the track.
    human->SetHandPattern(0, 7);
    Frame(human);
    EXPECT_EQ(human->handPatterns.entries[0].from, 7) << "an override is never overwritten";
    EXPECT_EQ(human->handPatterns.entries[0].to, 7);
    EXPECT_EQ(human->handPatterns.entries[1].from, 5);
    human->SetHandPattern(3, 1);
    human->ClearHandPatternOverrides();
    EXPECT_TRUE(human->handOverride[3]) << "entry 3 keeps its flag";
    // Clearing drops the flag of entry 0, and it takes another frame for the track's value 2 to
    // replace the 7.
    Frame(human);
    EXPECT_EQ(human->handPatterns.entries[0].from, 2);
}

TEST_F(HumanExtras, HandPatternPosesAreSampledFromTheHandPartsMotions) {
    manager->BuildHandPatternPoses();
    const Motion::BankRecord* bank = manager->GetBank(Motion::kRootBank);
    ASSERT_NE(bank->handPoses, nullptr);
    EXPECT_EQ(manager->GetBank(10)->handPoses, nullptr) << "bank 10 has no hands";
    const auto* poses = static_cast<const Motion::BoneTransform*>(bank->handPoses);
    // The hand poses lie in one flat array, stride transforms to a pose, so bone b of pose p is at
    // stride * p + b. Here poses[stride + 1] is kosi_n in pose 1 and poses[1] is kosi_n in pose 0.
    const size_t stride = bank->controller->stride;
    // Pose 1 ("Hand_parts_1_Gu") puts kosi_n (bone 1) at (1, 2, 3); pose 0 is not in memory: identity.
    EXPECT_NEAR(poses[stride + 1].translation[0], 1.0f, 1e-5f);
    EXPECT_NEAR(poses[stride + 1].translation[2], 3.0f, 1e-5f);
    EXPECT_EQ(poses[1].translation[0], 0.0f);
    EXPECT_EQ(poses[1].rotation[3], 1.0f);
}

// A hand pose is the first frame of its hand-part motion.
TEST_F(HumanExtras, HandPatternPosesAreTakenAtTheFirstFrame) {
    // Archive 8 matches bit 8 in the mask the fixture adopts its motions with. Data 3 has to go
    // first, because the moving hand pose below is adopted under the same number.
    manager->ReleaseArchive(8);  // the fixture's data goes, and the banks let go of it
    using zelk_test::gmt_track;
    // x runs from 4 at frame 0 to 14 at frame 10 while y and z stand still, so x alone tells which
    // frame was sampled: frame 5 would give 9.
    manager->AdoptMotion(3, MakeMotionWith("gu_moving", {{"kosi_n", {gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({4, 5, 6, 14, 5, 6})}}}}),
                         1u << 8);
    manager->BuildHandPatternPoses();
    const Motion::BankRecord* bank = manager->GetBank(Motion::kRootBank);
    ASSERT_NE(bank->handPoses, nullptr);
    const auto* poses = static_cast<const Motion::BoneTransform*>(bank->handPoses);
    const size_t stride = bank->controller->stride;
    EXPECT_NEAR(poses[stride + 1].translation[0], 4.0f, 1e-5f);
    EXPECT_NEAR(poses[stride + 1].translation[1], 5.0f, 1e-5f);
}

TEST_F(HumanExtras, AnEffectBlendRunsOverTheMotionUntilItsEnd) {
    human->ChangeMotion(kStill);
    Frame(human);
    // A motion that is not in memory is refused, and the refusal must leave no blend behind.
    EXPECT_FALSE(human->PlayEffectBlend(kNotLoaded, 0.001f, 0.5f));
    EXPECT_EQ(human->blend.kind, Motion::kBlendNone);
    ASSERT_TRUE(human->PlayEffectBlend(kForward, 0.001f, 0.5f));
    EXPECT_EQ(human->blend.kind, Motion::kBlendEffect);
    EXPECT_EQ(human->blend.second.id, kForward);
    int frames = 0;
    // The cap of 40 turns a blend that does not end into a failed check instead of a hang. The
    // motion has the loop attribute, yet as an effect blend it must stop after one pass.
    while (human->blend.kind == Motion::kBlendEffect && frames < 40) {
        Frame(human);
        ++frames;
    }
    EXPECT_EQ(human->blend.kind, Motion::kBlendNone);
    EXPECT_EQ(frames, 11) << "ten frames of a ten-frame motion, then it is cleared";
}

TEST_F(HumanExtras, TakingAnotherPoseBlendsFromIt) {
    Motion::HumanMotion* other = Another();
    other->ChangeMotion(kForward);
    for (int i = 0; i < 5; ++i) Frame(other);
    human->ChangeMotion(kStill);
    Frame(human);
    // The other human's evaluated pose becomes the pose this one blends from, and a normal blend
    // starts at 0.03.
    human->TakePoseFrom(*other);
    EXPECT_EQ(human->blend.kind, Motion::kBlendNormal);
    EXPECT_FLOAT_EQ(human->blend.rate, 0.03f);
    const Motion::BoneTransform* from = human->controller->Slots().Slot(Motion::kSlotFrom);
    const Motion::BoneTransform* theirs = other->controller->Slots().Slot(Motion::kSlotEvaluated);
    // Comparing bytes demands an exact copy. One bone count serves both sides because both humans
    // are made from bank 10 and share its skeleton.
    EXPECT_EQ(std::memcmp(from, theirs, sizeof(Motion::BoneTransform) * human->controller->boneCount), 0);
}

TEST_F(HumanExtras, TheSpeedBlendParameterForATravelAndTheTravelOfTheBlend) {
    // Root travel at frame 1: still 0, forward 0.1, fast 0.2.
    human->speedBlendMotions[0] = kStill;
    human->speedBlendMotions[1] = kForward;
    human->speedBlendMotions[2] = kFast;
    struct Case {
        float travel, want;
    };
    // The whole part of the parameter is the slot in speedBlendMotions and the fraction is the way
    // to the next slot. A travel of 0.15 lies between 0.1 in slot 1 and 0.2 in slot 2, so it gives
    // 1 + 0.05 / 0.1 = 1.5. Travel below the slowest motion gives 0, and travel beyond the fastest
    // gives 3.
    for (const Case& c : {Case{-1.0f, 0.0f}, Case{0.05f, 0.5f}, Case{0.15f, 1.5f}, Case{5.0f, 3.0f}})
        EXPECT_NEAR(human->SpeedBlendParameterFor(c.travel), c.want, 1e-4f) << c.travel;
    human->speedBlendFrom = kForward;
    human->speedBlendTo = kFast;
    human->speedBlendWeight = 0.5f;
    human->speedBlendLength = 10.0f;
    // Weight 0.5 between 0.1 and 0.2 gives 0.1 + 0.5 * 0.1 = 0.15.
    EXPECT_NEAR(human->GetSpeedBlendTravel(), 0.15f, 1e-4f);
    human->speedBlendTo = kNotLoaded;
    // With one of the two motions not in memory the travel is exactly 0, not the share of the
    // motion that is loaded.
    EXPECT_EQ(human->GetSpeedBlendTravel(), 0.0f);
}

TEST_F(HumanExtras, TheSpeedBlendTravelFollowsEveryChangeOfTheBlendAskedAgainInOneFrame) {
    // Asked many times a frame, the travel is kept between questions: each change of the blend's motions,
    // weight or length must still give what a human that never answered before gives.
    Motion::HumanMotion* fresh = Another();
    struct Blend {
        int32_t from, to;
        float weight, length;
    };
    // Neighbouring rows differ in one field, in turn weight, length, from and to, so a kept answer
    // that ignores that field shows up. The last two rows go to a motion that is not loaded and
    // back, so its answer must not stick either.
    const Blend kBlends[] = {
        {kForward, kFast, 0.5f, 10.0f}, {kForward, kFast, 0.25f, 10.0f}, {kForward, kFast, 0.25f, 5.0f},
        {kStill, kFast, 0.25f, 5.0f},   {kStill, kForward, 0.25f, 5.0f}, {kStill, kNotLoaded, 0.25f, 5.0f},
        {kStill, kForward, 0.25f, 5.0f},
    };
    for (const Blend& b : kBlends) {
        for (Motion::HumanMotion* h : {human, fresh}) {
            h->speedBlendFrom = b.from;
            h->speedBlendTo = b.to;
            h->speedBlendWeight = b.weight;
            h->speedBlendLength = b.length;
        }
        // Emptying the memo makes this human work the travel out anew for the row, while the other
        // one still carries its memo from the row before.
        fresh->speedBlendTravelMemo = {};
        const float want = fresh->GetSpeedBlendTravel();
        EXPECT_EQ(human->GetSpeedBlendTravel(), want) << b.from << " " << b.to << " " << b.weight << " " << b.length;
        EXPECT_EQ(human->GetSpeedBlendTravel(), want) << "asked again";
    }
}

TEST_F(HumanExtras, AFollowerKeepingAnOffsetMatchesItsLeadersPaceWithinItsOwnSpeed) {
    // The leader's blend travels 0.15 a frame (parameter 1.5 for the follower, whose blend motions are the
    // same); the follower's move speed is 1.0.
    Motion::HumanMotion* leaderMotion = Another();
    // The follower needs these motions too: they turn a distance or the leader's travel into its
    // own speed parameter.
    for (Motion::HumanMotion* h : {leaderMotion, human}) {
        h->speedBlendMotions[0] = kStill;
        h->speedBlendMotions[1] = kForward;
        h->speedBlendMotions[2] = kFast;
    }
    leaderMotion->speedBlendFrom = kForward;
    leaderMotion->speedBlendTo = kFast;
    leaderMotion->speedBlendWeight = 0.5f;
    leaderMotion->speedBlendLength = 10.0f;
    struct Case {
        float ahead;  // where the kept point lies ahead of the follower
        float want;   // the follower's new move speed
    };
    // 0.05 ahead asks for 0.5: held at 0.99 (the pace is faster, the speed may only drop by 0.01); far
    // ahead asks for 3: held at the leader's pace 1.5.
    for (const Case& c : {Case{0.05f, 0.99f}, Case{5.0f, 1.5f}}) {
        // New modules for each case, so that the speed starts from 1.0 again and not from the last
        // result.
        MotionModule leader, follower;
        leader.Attach(nullptr, leaderMotion);
        follower.Attach(nullptr, human);
        follower.SetMoveSpeed(1.0f);
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The leader stands at the origin and the kept offset is zero, so the point to hold is the
        // origin itself, and placing the follower at -ahead on z puts it that far in front.
        const float at[4] = {0.0f, 0.0f, -c.ahead, 0.0f};
        leaderMotion->SetPosition(zero);
        human->SetPosition(at);
        follower.PairWith(&leader, zero);
        follower.Update();
        // 0.05 / 0.1 asks for 0.5, but one update lowers the speed by 0.01 at most: 1.0 - 0.01 =
        // 0.99. For 5.0 the lookup ends at 3, and the leader's 1.5 is the lower limit that counts.
        EXPECT_NEAR(follower.Move().speed, c.want, 1e-4f) << c.ahead;
        EXPECT_EQ(follower.Move().targetMode, 1);
        EXPECT_NEAR(follower.Move().targetPosition[2], 1.0f, 1e-5f) << "one unit ahead of the point";
        follower.Unpair();
    }
}

TEST_F(HumanExtras, AReactionRaisesTheTalkEmotionAndBecomesTheNextMotion) {
    Human person;
    MotionModule module;
    HumanTalkEmotion emotion;
    uint8_t key[32];
    AttachEntityModule(&person, key, kMotionModuleName, &module);
    zelk_test::UseTalkEmotion(&person, &emotion);
    module.Attach(&person, human);
    struct Case {
        int32_t row, column, id, level;
        bool now;
    };
    for (const Case& c : {Case{0, 0, 1512, 4, false}, Case{0, 3, 1518, 4, true}, Case{1, 4, 1138, 2, false},
                          Case{1, 7, 1132, 2, true}}) {
        // The flags outlive a row: the second one sets kRequestCut and the third expects it clear.
        human->requestFlags = 0;
        manager->PlayReactionMotion(&person, c.row, c.column, c.now);
        // Only the request is checked and no frame is run, since ids such as 1512 lie far past the
        // fixture's 14 motions.
        EXPECT_EQ(human->pendingId, c.id) << c.row << "," << c.column;
        EXPECT_EQ(emotion.emotion, c.level);
        EXPECT_TRUE(emotion.IsPlaying());
        EXPECT_EQ((human->requestFlags & Motion::kRequestCut) != 0, c.now);
        manager->EndReactionMotion(&person);
        EXPECT_FALSE(emotion.IsPlaying());
    }
    // Outside the table nothing happens.
    human->pendingId = -1;
    // Row 2 and column 8 are the first values past the table, which has rows 0 and 1 and columns 0
    // to 7. Both fields are reset beforehand so that a stray write would show.
    emotion.emotion = 0;
    manager->PlayReactionMotion(&person, 2, 0, true);
    manager->PlayReactionMotion(&person, 0, 8, true);
    manager->PlayReactionMotion(&person, 0, -1, true);
    EXPECT_EQ(human->pendingId, -1);
    EXPECT_EQ(emotion.emotion, 0);
    manager->PlayReactionMotion(nullptr, 0, 0, true);  // no human: nothing
    // person is declared first and therefore destroyed last, so the modules are taken off it while
    // they still exist.
    person.RemoveModuleByName(kMotionModuleName);
    person.RemoveModuleByName(kHumanTalkEmotionName);
}

TEST_F(HumanExtras, BoneMatricesDoNotDependOnWhatTheThreadsMatrixStackHolds) {
    human->ChangeMotion(kStill);
    Frame(human);
    float clean[16];
    // Sixteen floats are the matrix of the first bone. The still motion gives the same pose next
    // frame, which is what allows an exact comparison.
    std::memcpy(clean, human->bones, sizeof clean);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const uint32_t depth = stack->depth;
    // A bone matrix built on top of whatever the stack holds would come out shifted by (100, 0,
    // -50).
    stack->translate(100.0f, 0.0f, -50.0f);  // left there by an earlier caller
    float callers[16];
    std::memcpy(callers, stack->top, sizeof callers);
    Frame(human);
    EXPECT_EQ(std::memcmp(clean, human->bones, sizeof clean), 0);
    EXPECT_EQ(stack->depth, depth);
    EXPECT_EQ(std::memcmp(callers, stack->top, sizeof callers), 0) << "the caller's matrix is left as it was";
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The stack outlives this test, so the shift is removed before another test on the same thread
    // reads it.
    stack->load(identity);
}

TEST_F(HumanExtras, SmallQueries) {
    struct Window {
        float frame, want;
    };
    // Inside a window the answer is that window's own start, between windows it is the next one's,
    // and past the last it is 10000. The fixture adds 40-50 before 10-20, so frame 0 must get the
    // earlier start and not the first one added.
    for (const Window& w : {Window{0.0f, 10.0f}, Window{15.0f, 10.0f}, Window{25.0f, 40.0f}, Window{60.0f, 10000.0f}})
        EXPECT_EQ(human->GetEventWindowStart(3, kWindows, w.frame), w.want) << w.frame;
    EXPECT_EQ(human->GetEventWindowStart(4, kWindows, 15.0f), 10000.0f) << "another part";

    EXPECT_EQ(human->FirstLocomotionMotion(), Motion::HumanMotion::kLeanBaseMotion);
    human->speedBlendMotions[0] = kStill;
    EXPECT_EQ(human->FirstLocomotionMotion(), kStill);
    // Slot 3 takes precedence over slot 0, which stays set here; the lean base motion answers only
    // when neither is set.
    human->speedBlendMotions[3] = kFast;
    EXPECT_EQ(human->FirstLocomotionMotion(), kFast);

    EXPECT_EQ(human->FindMotionListIndex(), uint32_t(manager->FindMotionIndex(human)));

    human->ResetPose(kForward);
    EXPECT_EQ(human->current.id, kForward);
    EXPECT_EQ(human->pendingId, kForward);
    // A reset to a motion that is not in memory lands on the fallback motion at once, with no
    // frame run in between.
    human->ResetPose(kNotLoaded);
    EXPECT_EQ(human->current.id, Motion::kMotionFallback);
}

TEST_F(HumanExtras, BoneAndAttachmentMatricesGoOnTheThreadsMatrixStack) {
    human->ChangeMotion(kForward);
    Frame(human);
    const float p[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    human->SetPosition(p);
    float world[4];
    human->GetBoneWorldPosition(1, world);
    human->LoadBoneMatrix(1);
    // The pointer is kept and read again after AttachToNode, so it relies on the stack being back
    // at the same depth by then.
    const float* top = vqd::cgs_thread_matrix_stack()->top;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(top[12 + k], world[k], 1e-5f) << k;

    human->ChangeMotion(kPatterned);
    Frame(human);
    EXPECT_EQ(human->AttachToNode("none_n", false), 0);
    ASSERT_EQ(human->AttachToNode("attach_n", false), 1);
    float root[4];
    human->GetBoneWorldPosition(0, root);
    // attach_n stands at (1, 2, 3) from the root, which is not turned, so its offset simply adds
    // to the root's world position.
    EXPECT_NEAR(top[12], root[0] + 1.0f, 1e-4f);
    EXPECT_NEAR(top[13], root[1] + 2.0f, 1e-4f);
    EXPECT_NEAR(top[14], root[2] + 3.0f, 1e-4f);

    // Eleven bones standing at (n, 10 n, 0), under a world matrix that moves by (100, 200, 300).
    std::vector<float> bones(11 * 16, 0.0f);
    for (int n = 0; n < 11; ++n) {
        float* b = &bones[16 * n];
        b[0] = b[5] = b[10] = b[15] = 1.0f;
        b[12] = float(n);
        b[13] = 10.0f * float(n);
    }
    float w[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 200, 300, 1};
    struct Case {
        int32_t bone;
        uint32_t flags;
        bool direct;
        float x, y;
    };
    // Bone 3 at (3, 30) lands at (103, 230) under the world matrix and stays at (3, 30) when
    // direct leaves that matrix out. Bones 4 and 8 average to (6, 60), hence (106, 260) for -2.
    // Keeping the height takes x from the bone but y from the world matrix, giving (103, 200).
    constexpr Case kCases[] = {
        {-1, 0, false, 100.0f, 200.0f},
        {3, 0, false, 103.0f, 230.0f},
        {3, 0, true, 3.0f, 30.0f},
        {-2, 0, false, 106.0f, 260.0f},  // halfway between bones 4 and 8
        {3, Motion::HumanMotion::kAttachKeepHeight, false, 103.0f, 200.0f},
        {40, 0, false, 100.0f, 200.0f},  // no such bone: the world matrix
    };
    for (const Case& c : kCases) {
        Motion::HumanMotion::AttachPoint a;
        a.bone = c.bone;
        a.flags = c.flags;
        const float* m = Motion::HumanMotion::ComputeAttachMatrix(a, w, bones.data(), 11, c.direct);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m[12], c.x, 1e-4f) << c.bone << " " << c.direct;
        EXPECT_NEAR(m[13], c.y, 1e-4f) << c.bone << " " << c.direct;
    }
}

}  // namespace

namespace {

// A layer's motion answers for its named nodes, bones of the skeleton or not, at the layer's frame.
TEST_F(HumanExtras, ALayersMotionIsSampledAtANamedNode) {
    human->ChangeMotion(kPatterned);
    Frame(human);
    struct Case {
        const char* node;
        uint32_t layer;
        bool found;
    };
    constexpr Case kCases[] = {{"attach_n", 0, true}, {"nothere", 0, false}, {"attach_n", 5, false}};
    for (const Case& c : kCases) {
        uint8_t key[32];
        MakeNameKey(key, c.node);
        vqd::cgs_channel_record r;
        // The 99 shows whether the record is written: a failed lookup returns null and must still
        // set the translation to zero.
        r.translation[0] = 99.0f;
        const vqd::cgs_channel_record* got = human->controller->SampleLayerNode(&r, key, c.layer);
        EXPECT_EQ(got != nullptr, c.found) << c.node << " " << c.layer;
        const float want[3] = {c.found ? 1.0f : 0.0f, c.found ? 2.0f : 0.0f, c.found ? 3.0f : 0.0f};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.translation[k], want[k], 1e-5f) << c.node << " " << k;
    }
}

}  // namespace
