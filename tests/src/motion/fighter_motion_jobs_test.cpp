// The fighters' pose pass on the job workers: fighter motions evaluated there end every frame with the same
// bones, poses, roots and world matrices as their twins evaluated on one thread, through blends, part
// layers and motion changes.
#include "src/motion/fighter_motion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system/job.h"
#include "engine/system/task_thread.h"
#include "engine/system/thread_block.h"
#include "src/motion/motion_ctrl.h"
#include "tests/src/motion/human_fixture.h"

namespace {
namespace fighter_motion_jobs_test {

// Owns every fighter it makes: the test borrows the pointers, and TearDown deletes them before the
// human world is taken down.
class FighterJobs : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        // Read before the job system starts, so that TearDown can put back the number this thread
        // had until then.
        savedWorker = vqd::current_thread_block().worker_number;
        ASSERT_EQ(vqd::job_system_start(), 0u);
    }
    void TearDown() override {
        // The job frame is ended and the fighters deleted while the job system is still running.
        vqd::job_frame_end();
        for (FighterMotion* f : fighters) delete f;
        fighters.clear();
        vqd::job_system_stop();
        vqd::current_thread_block().worker_number = savedWorker;
        HumanWorld::TearDown();
    }
    // The group decides which of the manager's group passes reach the fighter. A failed creation
    // is reported with EXPECT, as ASSERT cannot be used in a function that returns a value, and
    // the caller stops on the null.
    FighterMotion* NewFighter(int32_t group) {
        auto* f = Motion::CreateMotion<FighterMotion>(nullptr, 10);
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return nullptr;
        f->collision.SetNoGravity(true);
        f->updateGroup = group;
        fighters.push_back(f);
        return f;
    }
    decltype(vqd::current_thread_block().worker_number) savedWorker{};
    std::vector<FighterMotion*> fighters;
};

TEST_F(FighterJobs, FightersEvaluatedOnTheWorkersMatchTheOnesEvaluatedOnOneThread) {
    // A group for each side, so that a pass over one leaves its twins alone.
    constexpr int32_t kSerial = 5, kOnJobs = 6;
    constexpr int kFighters = 7;  // two jobs' worth, the second short
    human->SetSuspended(1);
    std::vector<FighterMotion*> sides[2];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFighters; ++i) {
            FighterMotion* f = NewFighter(c == 0 ? kSerial : kOnJobs);
            ASSERT_NE(f, nullptr);
            // Twins share an index and so a starting motion: 0, 3 and 6 go forward, 1 and 4 fast,
            // 2 and 5 still.
            f->ChangeMotion(i % 3 == 0 ? motion_test::kForward : i % 3 == 1 ? motion_test::kFast : motion_test::kStill);
            sides[c].push_back(f);
        }
    // Sizes taken from one fighter serve for all, since each is created with the same bank, 10.
    const size_t matrixBytes = sizeof(float) * 16 * sides[0][0]->boneCount;
    const size_t poseBytes = sizeof(Motion::BoneTransform) * sides[0][0]->controller->boneCount;
    for (int frame = 0; frame < 24; ++frame) {
        for (int c = 0; c < 2; ++c) {
            // The same requests to both sides: a blend, a part layer and a change of motion now and then.
            for (int i = 0; i < kFighters; ++i) {
                FighterMotion* f = sides[c][size_t(i)];
                // Blends start one fighter at a time, from fighter 0 in frame 4 to fighter 6 in
                // frame 10. In frame 9, fighter 5 starts its blend while the even ones ask for the
                // part layer.
                if (frame == 4 + i) f->SetBlend(Motion::kBlendNormal, 0.1f);
                if (frame == 9 && i % 2 == 0) f->RequestMotion(motion_test::kPartLayered);
                if (frame == 15 && i % 2 == 1) f->ChangeMotion(motion_test::kFast);
            }
            const int32_t group = c == 0 ? kSerial : kOnJobs;
            manager->UpdateGroup(group);
            if (c == 0) {
                // Forced for this evaluation only; left on, it would still hold when the other
                // side's turn comes.
                vqd::mt_force_single_thread(true);
                manager->EvaluateGroupParallel(group);
                vqd::mt_force_single_thread(false);
            } else {
                manager->EvaluateGroupOnJobs(group);
            }
            manager->UpdateAfterPhysicsGroup(group);
            manager->FinishFrameGroup(group);
        }
        for (int i = 0; i < kFighters; ++i) {
            const FighterMotion* a = sides[0][size_t(i)];
            const FighterMotion* b = sides[1][size_t(i)];
            SCOPED_TRACE(testing::Message() << "fighter " << i << ", frame " << frame);
            // Bytes are compared, with no tolerance: even 0.0 against -0.0 would fail.
            EXPECT_EQ(std::memcmp(a->bones, b->bones, matrixBytes), 0);
            EXPECT_EQ(std::memcmp(a->controller->Slots().Slot(Motion::kSlotEvaluated),
                                  b->controller->Slots().Slot(Motion::kSlotEvaluated), poseBytes),
                      0);
            EXPECT_EQ(std::memcmp(a->rootPosition, b->rootPosition, sizeof a->rootPosition), 0);
            EXPECT_EQ(std::memcmp(a->worldMatrix, b->worldMatrix, sizeof a->worldMatrix), 0);
            EXPECT_EQ(std::memcmp(a->position, b->position, sizeof a->position), 0);
            EXPECT_EQ(a->current.id, b->current.id);
            EXPECT_EQ(a->current.frame, b->current.frame);
            EXPECT_EQ(a->frameFlags, b->frameFlags);
            EXPECT_EQ(a->QueuedBlends(), b->QueuedBlends());
        }
        vqd::job_frame_end();
    }
}

}  // namespace fighter_motion_jobs_test
}  // namespace
