// Layer samples taken ahead on the job workers: a human whose samples ran on the workers ends each frame
// with the same pose as its twin that sampled every layer itself, whether or not the sample had finished
// when the evaluation came, and a released motion waits for its sample.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system/job.h"
#include "engine/system/task_thread.h"
#include "engine/system/thread_block.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/wanderer_motion.h"
#include "tests/src/motion/human_fixture.h"

namespace {
namespace human_motion_jobs_test {

class LayerJobs : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        // Starting the workers makes this thread worker 0; the next test gets the thread as it was.
        savedWorker = vqd::current_thread_block().worker_number;
        ASSERT_EQ(vqd::job_system_start(), 0u);
        manager->SetLayerSamplesAhead(true);
    }
    void TearDown() override {
        vqd::job_frame_end();
        // The humans wait for their samples when they go, so they go while the workers still run.
        for (Motion::HumanMotion* h : others) delete h;
        others.clear();
        delete human;
        human = nullptr;
        vqd::job_system_stop();
        vqd::current_thread_block().worker_number = savedWorker;
        HumanWorld::TearDown();
    }
    decltype(vqd::current_thread_block().worker_number) savedWorker{};
    static bool SamePose(Motion::HumanMotion* a, Motion::HumanMotion* b) {
        const Motion::PoseSlots sa = a->controller->Slots(), sb = b->controller->Slots();
        return std::memcmp(sa.Slot(Motion::kSlotEvaluated), sb.Slot(Motion::kSlotEvaluated),
                           sizeof(Motion::BoneTransform) * a->controller->boneCount) == 0;
    }
};

TEST_F(LayerJobs, SamplesFromTheWorkersGiveTheSamePoseAsSamplingInPlace) {
    constexpr int kPairs = 6;
    std::vector<Motion::HumanMotion*> ahead, inPlace;
    for (int i = 0; i < kPairs; ++i) {
        ahead.push_back(Another());
        inPlace.push_back(Another());
        const int32_t id = i % 2 == 0 ? motion_test::kForward : motion_test::kFast;
        for (Motion::HumanMotion* h : {ahead.back(), inPlace.back()}) {
            ASSERT_NE(h->controller, nullptr);
            h->ChangeMotion(id);
        }
    }
    uint32_t taken = 0;
    for (int frame = 0; frame < 25; ++frame) {
        for (int i = 0; i < kPairs; ++i) {
            ahead[size_t(i)]->UpdateMotion();
            inPlace[size_t(i)]->UpdateMotion();
            inPlace[size_t(i)]->DropLayerSamples();  // its samples run but are never taken
        }
        for (int i = 0; i < kPairs; ++i) {
            Motion::HumanMotion* a = ahead[size_t(i)];
            Motion::HumanMotion* b = inPlace[size_t(i)];
            if ((i + frame) % 3 == 0) a->WaitLayerJobs();  // some find their sample ready, others may not
            a->UpdateAfterPhysics();
            b->UpdateAfterPhysics();
            a->EvaluatePose(0);
            b->EvaluatePose(0);
            EXPECT_TRUE(SamePose(a, b)) << "pair " << i << ", frame " << frame;
        }
        for (int i = 0; i < kPairs; ++i) {
            ahead[size_t(i)]->FinishFrame();
            inPlace[size_t(i)]->FinishFrame();
        }
        vqd::job_frame_end();
    }
    for (Motion::HumanMotion* a : ahead) taken += a->layerSamplesTaken;
    for (Motion::HumanMotion* b : inPlace) EXPECT_EQ(b->layerSamplesTaken, 0u);
    EXPECT_GE(taken, uint32_t(kPairs * 25 / 3)) << "every waited-for sample is taken";
}

TEST_F(LayerJobs, ASampleThatNoLongerMatchesTheLayerIsNotTaken) {
    human->ChangeMotion(motion_test::kForward);
    human->UpdateMotion();
    human->WaitLayerJobs();
    human->SetFrame(human->current.frame + 3.0f);  // the layer moves on after the sample was filed
    human->UpdateAfterPhysics();
    human->EvaluatePose(0);
    EXPECT_EQ(human->layerSamplesTaken, 0u);
    human->FinishFrame();
    vqd::job_frame_end();
    human->UpdateMotion();
    human->WaitLayerJobs();
    human->UpdateAfterPhysics();
    human->EvaluatePose(0);
    EXPECT_EQ(human->layerSamplesTaken, 1u);
}

// The pose-matrix job: matrices built on the workers are those built in place, a reader before the frame's
// end waits for them, and the pose reads its locals back from them afterwards.
TEST_F(LayerJobs, MatricesBuiltOnTheWorkersMatchMatricesBuiltInPlace) {
    constexpr int kPairs = 4;
    std::vector<Motion::HumanMotion*> queued, built;
    for (int i = 0; i < kPairs; ++i) {
        queued.push_back(Another());
        built.push_back(Another());
        const int32_t id = i % 2 == 0 ? motion_test::kForward : motion_test::kFast;
        for (Motion::HumanMotion* h : {queued.back(), built.back()}) {
            ASSERT_NE(h->controller, nullptr);
            ASSERT_NE(h->bones, nullptr);
            h->ChangeMotion(id);
            // Half the pairs carry a face scale: the job and the build in place scale the face alike.
            if (i % 2 == 1) {
                auto* c = dynamic_cast<Motion::HumanMotionCtrl*>(h->controller);
                ASSERT_NE(c, nullptr);
                ASSERT_GE(c->referenceBones[Motion::HumanMotionCtrl::kFace], 0);
                c->faceScale = 1.25f;
            }
        }
    }
    const size_t bytes = sizeof(float) * 16 * queued[0]->boneCount;
    uint32_t jobsSeen = 0;
    for (int frame = 0; frame < 12; ++frame) {
        for (int i = 0; i < kPairs; ++i) {
            Motion::HumanMotion* a = queued[size_t(i)];
            Motion::HumanMotion* b = built[size_t(i)];
            for (Motion::HumanMotion* h : {a, b}) {
                h->UpdateMotion();
                h->WaitLayerJobs();
                h->UpdateAfterPhysics();
            }
            a->EvaluatePose(0);
            jobsSeen += a->MatrixJobQueued() ? 1u : 0u;
            b->EvaluateNow();
            if (i % 2 == 0) {
                // A bone query before the frame's end waits for the job.
                float pa[4], pb[4];
                a->GetBoneWorldPosition(3, pa);
                b->GetBoneWorldPosition(3, pb);
                EXPECT_EQ(std::memcmp(pa, pb, sizeof pa), 0) << "pair " << i << ", frame " << frame;
            }
        }
        for (int i = 0; i < kPairs; ++i) {
            queued[size_t(i)]->FinishFrame();
            built[size_t(i)]->FinishFrame();
            EXPECT_FALSE(queued[size_t(i)]->MatrixJobQueued());
            EXPECT_EQ(std::memcmp(queued[size_t(i)]->bones, built[size_t(i)]->bones, bytes), 0) << "pair " << i << ", frame " << frame;
        }
        vqd::job_frame_end();
    }
    EXPECT_GT(jobsSeen, 0u) << "the matrices went to the workers";
}

TEST_F(LayerJobs, ReleasingThePlayingMotionWaitsForTheMatrixJob) {
    human->ChangeMotion(motion_test::kForward);
    human->UpdateMotion();
    human->UpdateAfterPhysics();
    human->EvaluatePose(0);
    const uint16_t released = uint16_t(human->GetMotionIndex());
    human->OnMotionsReleased(&released, 1);
    EXPECT_FALSE(human->MatrixJobQueued());
    EXPECT_EQ(human->current.id, 12) << "the fallback plays";
    human->FinishFrame();
    vqd::job_frame_end();
}

// The manager's evaluation pass spread over the job workers: four crowds of humans and passers-by given the
// same motions and the same requests, one evaluated and finished in list order on this thread, one evaluated
// on the job workers, one on the task threads, and one evaluated and finished by the manager's frame pass
// (each motion's own finish in its evaluation's job), end every frame with the same matrices, poses,
// placements and flags, byte for byte.
TEST_F(LayerJobs, AnEvaluationPassOnTheJobWorkersOrTaskThreadsMatchesTheSamePassInListOrder) {
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    constexpr int kCrowd = 13;  // more than one job's share, the last job short
    constexpr int32_t kSerial = 5, kOnJobs = 6, kOnTasks = 7, kFramePass = 0;
    human->SetSuspended(1);  // the fixture's own human stays out of the frame pass
    const int32_t kMotions[] = {motion_test::kForward, motion_test::kFast, motion_test::kPatterned, motion_test::kPartLayered,
                                motion_test::kWindows, motion_test::kStill};
    constexpr int kCrowds = 4;
    std::vector<Motion::HumanMotion*> crowds[kCrowds];
    const int32_t groups[kCrowds] = {kSerial, kOnJobs, kOnTasks, kFramePass};
    for (int c = 0; c < kCrowds; ++c)
        for (int i = 0; i < kCrowd; ++i) {
            Motion::HumanMotion* h = nullptr;
            if (i % 4 == 3) {
                h = Motion::CreateMotion<WandererMotion>(nullptr, 10);
                others.push_back(h);
            } else {
                h = Another();
            }
            crowds[c].push_back(h);
            ASSERT_NE(h->controller, nullptr);
            h->updateGroup = groups[c];
            h->ChangeMotion(kMotions[i % 6]);
            h->SetLeanTarget(0.1f * float(i % 4), false);
        }
    const size_t matrixBytes = sizeof(float) * 16 * crowds[0][0]->boneCount;
    const size_t poseBytes = sizeof(Motion::BoneTransform) * crowds[0][0]->controller->boneCount;
    uint32_t builtOnJobs = 0;
    for (int frame = 0; frame < 16; ++frame) {
        for (int c = 0; c < kCrowds; ++c) {
            // Requests in the middle of the run start blends from the evaluated poses.
            if (frame == 5)
                for (int i = 0; i < kCrowd; i += 3) crowds[c][size_t(i)]->RequestMotion(kMotions[(i + 1) % 6]);
            if (frame == 9)
                for (int i = 1; i < kCrowd; i += 4) crowds[c][size_t(i)]->SetBlend(Motion::kBlendNormal, 0.25f);
            manager->UpdateGroup(groups[c]);
            manager->UpdateAfterPhysicsGroup(groups[c]);
            if (c == 3) {
                manager->EvaluateAndFinish();
                continue;
            }
            if (c == 0) {
                vqd::mt_force_single_thread(true);
                manager->EvaluateGroupParallel(groups[c]);
                vqd::mt_force_single_thread(false);
            } else if (c == 1) {
                manager->EvaluateGroupOnJobs(groups[c]);
                for (Motion::HumanMotion* h : crowds[c]) builtOnJobs += h->MatrixJobQueued() ? 0u : 1u;
            } else {
                manager->EvaluateGroupParallel(groups[c]);
            }
            manager->FinishFrameGroup(groups[c]);
        }
        for (int c = 1; c < kCrowds; ++c)
            for (int i = 0; i < kCrowd; ++i) {
                const Motion::HumanMotion* a = crowds[0][size_t(i)];
                const Motion::HumanMotion* b = crowds[c][size_t(i)];
                SCOPED_TRACE(testing::Message() << "crowd " << c << ", human " << i << ", frame " << frame);
                EXPECT_EQ(std::memcmp(a->bones, b->bones, matrixBytes), 0);
                EXPECT_EQ(std::memcmp(a->controller->Slots().Slot(Motion::kSlotEvaluated),
                                      b->controller->Slots().Slot(Motion::kSlotEvaluated), poseBytes),
                          0);
                EXPECT_EQ(std::memcmp(a->controller->Slots().Slot(Motion::kSlotFrom), b->controller->Slots().Slot(Motion::kSlotFrom),
                                      poseBytes),
                          0);
                EXPECT_EQ(std::memcmp(a->rootPosition, b->rootPosition, sizeof a->rootPosition), 0);
                EXPECT_EQ(std::memcmp(a->worldMatrix, b->worldMatrix, sizeof a->worldMatrix), 0);
                EXPECT_EQ(std::memcmp(a->position, b->position, sizeof a->position), 0);
                EXPECT_EQ(a->current.id, b->current.id);
                EXPECT_EQ(a->current.frame, b->current.frame);
                EXPECT_EQ(a->stateFlags2, b->stateFlags2);
                EXPECT_EQ(a->frameFlags, b->frameFlags);
                EXPECT_EQ(a->blend.kind, b->blend.kind);
                EXPECT_EQ(a->blend.ratio, b->blend.ratio);
                EXPECT_EQ(a->worldRebuilds, b->worldRebuilds);
                if (auto* wa = dynamic_cast<const WandererMotion*>(a)) {
                    const auto* wb = dynamic_cast<const WandererMotion*>(b);
                    ASSERT_NE(wb, nullptr);
                    EXPECT_EQ(wa->IsGroundQueryPending(), wb->IsGroundQueryPending());
                    EXPECT_EQ(std::memcmp(&wa->collision.Ground().hit, &wb->collision.Ground().hit, sizeof wa->collision.Ground().hit), 0);
                }
            }
        vqd::job_frame_end();
    }
    EXPECT_EQ(builtOnJobs, uint32_t(16 * kCrowd)) << "every matrix built by the evaluation's own job";
    vqd::mt_task_stop();
}

// A frame whose job functor arena is already full: the evaluation pass cannot place its jobs, and evaluates
// those motions on the calling thread instead of leaving them unevaluated.
TEST_F(LayerJobs, AnEvaluationPassWithTheFunctorArenaFullEvaluatesOnTheCallingThread) {
    constexpr int32_t kSerial = 5, kOnJobs = 6;
    human->SetSuspended(1);
    std::vector<Motion::HumanMotion*> crowds[2];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 6; ++i) {
            Motion::HumanMotion* h = Another();
            h->updateGroup = c == 0 ? kSerial : kOnJobs;
            h->ChangeMotion(i % 2 == 0 ? motion_test::kForward : motion_test::kFast);
            crowds[c].push_back(h);
        }
    const size_t matrixBytes = sizeof(float) * 16 * crowds[0][0]->boneCount;
    for (int frame = 0; frame < 3; ++frame) {
        // Fill this frame's arena with jobs that do nothing.
        struct Ballast {
            char bytes[4000];
        };
        bool full = false;
        for (int i = 0; i < 1000 && !full; ++i) {
            uint32_t ticket = 0;
            vqd::job_slot* slot = vqd::job_alloc_slot(&ticket);
            ASSERT_NE(slot, nullptr);
            const Ballast ballast{};
            *slot = [ballast] { (void)ballast; };
            full = slot->load() == vqd::csl_job::functor_allocator_t::refused_word();
            vqd::job_add_pending_wake();
        }
        ASSERT_TRUE(full) << "the arena filled";
        vqd::job_wait_all();
        for (int c = 0; c < 2; ++c) {
            manager->UpdateGroup(c == 0 ? kSerial : kOnJobs);
            manager->UpdateAfterPhysicsGroup(c == 0 ? kSerial : kOnJobs);
        }
        vqd::mt_force_single_thread(true);
        manager->EvaluateGroupParallel(kSerial);
        vqd::mt_force_single_thread(false);
        manager->EvaluateGroupOnJobs(kOnJobs);
        manager->FinishFrameGroup(kSerial);
        manager->FinishFrameGroup(kOnJobs);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(std::memcmp(crowds[0][size_t(i)]->bones, crowds[1][size_t(i)]->bones, matrixBytes), 0)
                << "human " << i << ", frame " << frame;
        vqd::job_frame_end();
    }
}

// Without samples ahead (the manager's default) the update files no layer job and the evaluation samples its
// layers itself, to the same pose as a twin whose samples ran ahead on the workers.
TEST_F(LayerJobs, WithoutSamplesAheadTheUpdateFilesNoJobAndThePoseIsTheSame) {
    Motion::HumanMotion* ahead = Another();
    Motion::HumanMotion* own = Another();
    for (Motion::HumanMotion* h : {ahead, own}) h->ChangeMotion(motion_test::kForward);
    const size_t poseBytes = sizeof(Motion::BoneTransform) * ahead->controller->boneCount;
    for (int frame = 0; frame < 8; ++frame) {
        manager->SetLayerSamplesAhead(true);
        ahead->UpdateMotion();
        ahead->WaitLayerJobs();
        manager->SetLayerSamplesAhead(false);
        own->UpdateMotion();
        EXPECT_FALSE(own->layerSamples[0].armed);
        EXPECT_EQ(own->layerSamples[0].ticket, 0u);
        for (Motion::HumanMotion* h : {ahead, own}) {
            h->UpdateAfterPhysics();
            h->EvaluatePose(0);
            h->FinishFrame();
        }
        EXPECT_EQ(std::memcmp(ahead->controller->Slots().Slot(Motion::kSlotEvaluated), own->controller->Slots().Slot(Motion::kSlotEvaluated),
                              poseBytes),
                  0)
            << "frame " << frame;
        vqd::job_frame_end();
    }
    EXPECT_EQ(ahead->layerSamplesTaken, 8u);
    EXPECT_EQ(own->layerSamplesTaken, 0u);
}

// In a manager as it starts every update files the main layer's sample once the frames have advanced, and the
// evaluation takes it; the looks take their once-a-frame step before the frame's movement (they see the
// position the character had when the update began).
class LayerSampleOrder : public motion_test::HumanWorld {};

class PositionSeenByTheLook : public Motion::ILookSolver {
public:
    explicit PositionSeenByTheLook(const Motion::HumanMotion* h) : human(h) {}
    bool IsActive() const override { return true; }
    void Update() override {
        seenZ = human->position[2];
        samplesArmed = human->layerSamples[0].armed;
    }
    const Motion::HumanMotion* human;
    float seenZ = -1000.0f;
    bool samplesArmed = false;
};

TEST_F(LayerSampleOrder, EveryUpdateFilesItsLayerSampleAndTheLookStepsBeforeTheMove) {
    EXPECT_TRUE(manager->SamplesLayersAhead()) << "the manager's default";
    auto* probe = new PositionSeenByTheLook(human);
    delete human->lookSolvers[1];
    human->lookSolvers[1] = probe;
    human->ChangeMotion(motion_test::kForward);
    Frame(human);
    const uint32_t takenBefore = human->layerSamplesTaken;
    for (int frame = 0; frame < 5; ++frame) {
        const float before = human->position[2];
        human->UpdateMotion();
        EXPECT_EQ(probe->seenZ, before) << "frame " << frame;
        EXPECT_GT(human->position[2], before) << "the motion walks forward";
        EXPECT_TRUE(probe->samplesArmed) << "filed before the look's step";
        human->UpdateAfterPhysics();
        human->EvaluatePose(0);
        human->FinishFrame();
    }
    EXPECT_EQ(human->layerSamplesTaken, takenBefore + 5u);
}

}  // namespace human_motion_jobs_test
}  // namespace
