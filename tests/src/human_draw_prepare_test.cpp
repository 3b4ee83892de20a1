#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/render_context.h"
#include "engine/system/job.h"
#include "engine/system/thread_block.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/face_table.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_skin.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_human.h"
#include "src/scene/scene_frame.h"
#include "src/stage/stage_sh_grid.h"
#include "src/stage/stage_wind.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/human_data_writer.h"
#include "tests/support/sh_grid_writer.h"

namespace {
namespace human_draw_prepare_test {

constexpr float kWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

zelk_test::gmd_node Node(const std::string& name, uint16_t child, uint16_t sibling, float x, float y, float z) {
    zelk_test::gmd_node n;
    n.name = name;
    n.first_child = child;
    n.next_sibling = sibling;
    n.custom_rest = true;
    const float rest[3][4] = {{x, y, z, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
    std::memcpy(n.rest, rest, sizeof rest);
    return n;
}

// The people's skeleton: a base, the face 1.6 above it, two eyes and one eyelid below the face.
zelk_test::gmd_spec SkeletonSpec(const std::string& name) {
    zelk_test::gmd_spec s;
    s.name = name;
    s.nodes = {Node("base", 1, 0xFFFF, 0, 0, 0), Node("face", 2, 0xFFFF, 0, 1.6f, 0),
               Node("_eye_r", 0xFFFF, 3, -0.03f, 0.05f, 0.08f), Node("_eye_l", 0xFFFF, 4, 0.03f, 0.05f, 0.08f),
               Node("_eyelid_r", 0xFFFF, 0xFFFF, -0.03f, 0.07f, 0.08f)};
    s.bones = 5;
    for (uint32_t b = 0; b < s.bones; ++b) s.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return s;
}

// A part of its own two-bone skeleton: the shared "base" and a bone of its own 0.5 above it.
zelk_test::gmd_spec SmallPartSpec(const std::string& name) {
    zelk_test::gmd_spec s;
    s.name = name;
    s.nodes = {Node("base", 1, 0xFFFF, 0, 0, 0), Node("tail", 0xFFFF, 0xFFFF, 0, 0.5f, 0)};
    s.bones = 2;
    for (uint32_t b = 0; b < s.bones; ++b) s.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return s;
}

// A part of the skeleton's first two bones in the same order: it needs no map of its own.
zelk_test::gmd_spec FacePartSpec(const std::string& name) {
    zelk_test::gmd_spec s;
    s.name = name;
    s.nodes = {Node("base", 1, 0xFFFF, 0, 0, 0), Node("face", 0xFFFF, 0xFFFF, 0, 1.6f, 0)};
    s.bones = 2;
    for (uint32_t b = 0; b < s.bones; ++b) s.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return s;
}

// Translation of bone b in a 3x4 palette (the transposed rows hold it in their fourth column).
std::vector<float> PaletteTranslation(const float (*palette)[12], uint32_t b) {
    return {palette[b][3], palette[b][7], palette[b][11]};
}

class HumanDrawPrepare : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        if (HasFatalFailure()) return;
        skeleton_ = Make<CMesh>(SkeletonSpec("c_skeleton"));
        ASSERT_NE(skeleton_, nullptr);
        ASSERT_EQ(skeleton_->model->bone_count, 5u);
        g_pStageWind = nullptr;
        for (auto& p : g_LookPresets) p[0] = p[1] = p[2] = p[3] = 0.0f;
        ClearSkinJobs();
    }
    void TearDown() override {
        draws_.clear();
        HumanCachesCollect();
        delete skeleton_;
        g_pStageWind = nullptr;
        MeshGraphics::TearDown();
    }
    // A draw on the skeleton with no parts yet.
    CHumanDraw* NewDraw() {
        draws_.push_back(std::make_unique<CHumanDraw>());
        CHumanDraw* d = draws_.back().get();
        d->m_bodyClass = 1;
        d->SetSkeleton(skeleton_);
        return d;
    }
    // Adds a part whose mesh is built from the model description and runs its load steps to the end.
    human_draw::CDrawObject* AddPart(CHumanDraw* d, const zelk_test::gmd_spec& spec) {
        uint8_t key[32];
        MakeNameKey(key, spec.name.c_str());
        human_draw::CDrawObject* o = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        EXPECT_NE(o->model, nullptr);
        if (o->model == nullptr) return o;
        if (o->model->state != 3) {  // a part already loaded for another person is shared
            o->model->StartLoad(2);
            o->model->loader->mesh = Make<CHumanMesh>(spec);
        }
        o->prev = d->m_last;
        (d->m_last != nullptr ? d->m_last->next : d->m_first) = o;
        d->m_last = o;
        ++d->m_objectCount;
        d->m_hasPartList = true;
        for (int i = 0; i < 4 && o->loadState != 3; ++i) o->StepLoad(d);
        EXPECT_EQ(o->loadState, 3);
        return o;
    }
    CMesh* skeleton_ = nullptr;
    std::vector<std::unique_ptr<CHumanDraw>> draws_;
};

// ---- skinning

TEST_F(HumanDrawPrepare, PartsOfTheFullSkeletonShareOnePaletteAndAPartOfItsOwnGetsItsOwn) {
    CHumanDraw* d = NewDraw();
    human_draw::CDrawObject* body = AddPart(d, SkeletonSpec("c_bd_body"));
    human_draw::CDrawObject* head = AddPart(d, SkeletonSpec("c_ft_head"));
    human_draw::CDrawObject* tail = AddPart(d, SmallPartSpec("c_ac_tail"));
    ASSERT_TRUE(tail->HasBoneMap());
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    d->WaitSkinning();
    ASSERT_NE(d->m_palette, nullptr);
    EXPECT_EQ(body->palette, d->m_palette);
    EXPECT_EQ(head->palette, d->m_palette);  // not skinned again
    ASSERT_NE(tail->palette, nullptr);
    EXPECT_NE(tail->palette, d->m_palette);
    // Rest pose below the world matrix: the face 1.6 above the base, the person at (3, 4, 5).
    EXPECT_EQ(PaletteTranslation(d->m_palette, 0), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(PaletteTranslation(d->m_palette, 1), (std::vector<float>{3, 5.6f, 5}));
    // The tail's base follows the skeleton's base through its map; its own bone keeps its rest place.
    EXPECT_EQ(PaletteTranslation(tail->palette, 0), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(PaletteTranslation(tail->palette, 1), (std::vector<float>{3, 4.5f, 5}));
    EXPECT_EQ(d->m_position[1], 4.0f);
}

TEST_F(HumanDrawPrepare, ThePoseIsCopiedSoThatTheMotionMayChangeItWhileTheJobsRun) {
    CHumanDraw* d = NewDraw();
    AddPart(d, SkeletonSpec("c_bd_body"));
    float pose[5][16];
    for (auto& m : pose) std::memcpy(m, kWorld, sizeof m);  // identity with translation (3, 4, 5)
    pose[0][12] = 1.0f, pose[0][13] = 0.0f, pose[0][14] = 0.0f;
    const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    d->PrepareDraw(pose, 5, origin, 1);
    pose[1][12] = 99.0f;  // the motion moves on
    d->WaitSkinning();
    EXPECT_EQ(PaletteTranslation(d->m_palette, 0), (std::vector<float>{1, 0, 10}));
    EXPECT_EQ(PaletteTranslation(d->m_palette, 1), (std::vector<float>{3, 4, 15}));
    // The position is the root bone's place in the world.
    EXPECT_EQ(d->m_position[0], 1.0f);
    EXPECT_EQ(d->m_position[2], 10.0f);
}

TEST_F(HumanDrawPrepare, ADrawWithoutSkeletonIsPlacedButSubmitsNothing) {
    CHumanDraw d;
    BeginParallelHumanSection();
    EXPECT_EQ(d.PrepareDraw(nullptr, 0, kWorld, 1), 0);
    EndParallelHumanSection();
    EXPECT_EQ(d.m_position[2], 5.0f);
    EXPECT_EQ(d.m_skinningIdle, 1);
    EXPECT_EQ(d.m_palette, nullptr);
    EXPECT_EQ(SkinJobsPrevious(), 0);
    EXPECT_EQ(d.m_frameFlags & 1u, 1u);
}

TEST_F(HumanDrawPrepare, PartsWithoutMeshOrBonesAreSkipped) {
    CHumanDraw* d = NewDraw();
    zelk_test::gmd_spec rigid = SmallPartSpec("c_ac_rigid");
    rigid.bones = 0;
    rigid.bone_matrices.clear();
    human_draw::CDrawObject* r = AddPart(d, rigid);
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    d->WaitSkinning();
    EXPECT_EQ(r->palette, nullptr);
    EXPECT_EQ(r->jobSlot, -1);
    EXPECT_EQ(d->m_palette, nullptr);
}

// ---- the job list

TEST(HumanSkinJobs, TheSectionCountsTheJobsOfTheWalkAndClosesTheList) {
    // Without workers the palettes are made at once and no list entry is taken.
    BeginParallelHumanSection();
    EXPECT_TRUE(SkinJobsOpen());
    EXPECT_EQ(SkinJobsIssued(), 0);
    EndParallelHumanSection();
    EXPECT_FALSE(SkinJobsOpen());
    EXPECT_EQ(SkinJobsPrevious(), 0);
    WaitSkinPaletteJob(-1);                // nothing to wait for
    WaitSkinPaletteJob(kSkinJobCapacity);  // outside the list
}

// One step of a frame's walk: a person and which of its preparations in the frame this is.
struct WalkStep {
    int person;
    int pass;
};

class HumanSkinThreads : public HumanDrawPrepare {
protected:
    void CompareBatchedWalk(const std::vector<WalkStep>& walk, bool release);
    void SetUp() override {
        HumanDrawPrepare::SetUp();
        if (HasFatalFailure()) return;
        savedWorker_ = vqd::current_thread_block().worker_number;
        ASSERT_EQ(vqd::job_system_start(), 0u);
    }
    void TearDown() override {
        // The draws wait for their jobs when they go, so they go while the workers still run.
        draws_.clear();
        vqd::job_frame_end();
        vqd::job_system_stop();
        vqd::current_thread_block().worker_number = savedWorker_;
        HumanDrawPrepare::TearDown();
    }
    uint32_t savedWorker_ = 0;
};

TEST_F(HumanSkinThreads, EveryPersonsPartsAreSkinnedOnTheWorkersFrameAfterFrame) {
    constexpr int kPeople = 6;
    std::vector<CHumanDraw*> people;
    std::vector<human_draw::CDrawObject*> tails;
    for (int i = 0; i < kPeople; ++i) {
        CHumanDraw* d = NewDraw();
        AddPart(d, SkeletonSpec("c_bd_body"));
        AddPart(d, SkeletonSpec("c_ft_head"));
        tails.push_back(AddPart(d, SmallPartSpec("c_ac_tail")));
        people.push_back(d);
    }
    for (int frame = 0; frame < 20; ++frame) {
        BeginParallelHumanSection();
        for (int i = 0; i < kPeople; ++i) {
            float world[16];
            std::memcpy(world, kWorld, sizeof world);
            world[12] = float(i);
            world[14] = float(frame);
            people[size_t(i)]->PrepareDraw(nullptr, 0, world, 1);
            // The second preparation of a frame waits for the first one's jobs before it rewrites their input.
            if (i == 0) people[0]->PrepareDraw(nullptr, 0, world, 1);
        }
        EndParallelHumanSection();
        // Two jobs a person: the shared palette and the tail's; the repeated preparation took two more.
        EXPECT_EQ(SkinJobsPrevious(), 2 * kPeople + 2);
        for (int i = 0; i < kPeople; ++i) {
            CHumanDraw* d = people[size_t(i)];
            d->WaitSkinning();
            EXPECT_EQ(d->m_skinningIdle, 1);
            EXPECT_EQ(PaletteTranslation(d->m_palette, 1), (std::vector<float>{float(i), 5.6f, float(frame)}));
            EXPECT_EQ(PaletteTranslation(tails[size_t(i)]->palette, 1), (std::vector<float>{float(i), 4.5f, float(frame)}));
        }
        vqd::job_frame_end();
    }
}

// An eyelid record of the two entries the people build: the right eyelid below the face, moved by `lift`.
std::vector<uint8_t> EyelidRecord(float lift) {
    std::vector<uint8_t> r(FacePoseBytes(2), 0);
    const uint32_t count = 2;
    std::memcpy(r.data() + 16, &count, 4);
    for (uint32_t e = 0; e < 2; ++e) {
        uint8_t* entry = r.data() + kFacePoseHeaderBytes + e * kFacePoseEntryBytes;
        MakeNameKey(entry, "_eyelid_r");
        MakeNameKey(entry + 32, "face");
        const float q[4] = {0, 0, 0, 1}, t[4] = {-0.03f, 0.07f + lift * float(e + 1), 0.08f, 1};
        std::memcpy(entry + 64, q, 16);
        std::memcpy(entry + 80, t, 16);
        const int32_t bones[2] = {4, 1};
        std::memcpy(entry + 96, bones, 8);
    }
    return r;
}

// The same walk prepared one by one and as a batch on the workers (with `release`, each person handed to
// the workers as soon as its step is done, as the frame's walk does): every person must end the same.
void HumanSkinThreads::CompareBatchedWalk(const std::vector<WalkStep>& walk, bool release) {
    // More people than two jobs take, each set up differently: face channels, look, head turn, poses.
    constexpr int kPeople = 15;
    auto makeSet = [&] {
        std::vector<CHumanDraw*> set;
        for (int i = 0; i < kPeople; ++i) {
            CHumanDraw* d = NewDraw();
            AddPart(d, SkeletonSpec("c_bd_body"));
            AddPart(d, SkeletonSpec("c_ft_head"));
            AddPart(d, SmallPartSpec("c_ac_tail"));
            AddPart(d, FacePartSpec("c_ft_small"));
            d->m_face.lookYawOffset = int16_t(i * 0x300);
            d->m_face.lookPitch = int16_t(-i * 0x80);
            d->m_face.values[kFaceTalkChannel] = i % 2 != 0 ? 0.5f : 0.0f;
            d->m_headYawLimit = 0x4000;
            d->SetHeadTurn(i * 0x500, 0);
            set.push_back(d);
        }
        return set;
    };
    const std::vector<CHumanDraw*> oneByOne = makeSet(), batched = makeSet();
    // The poses stay as they are until the batch is done (the motions evaluate again only after it).
    std::vector<std::array<float[16], 5>> poses(2 * kPeople);
    auto prepare = [&](CHumanDraw* d, int i, int frame, int pass, std::vector<uint8_t>& record) {
        float (*pose)[16] = poses[size_t(2 * i + pass)].data();
        for (int b = 0; b < 5; ++b) {
            std::memcpy(pose[b], kWorld, sizeof pose[b]);
            pose[b][12] = 0.1f * float(b + i);
            pose[b][13] = 0.2f * float(b) + 0.01f * float(frame + pass);
        }
        float world[16];
        std::memcpy(world, kWorld, sizeof world);
        world[12] = float(i);
        world[14] = float(frame);
        record = EyelidRecord(0.01f * float(i + pass));
        // Some without a pose, some with the eyelids of their own, some with the record.
        const bool posed = i % 4 != 3;
        d->PrepareDraw(posed ? pose : nullptr, posed ? 5 : 0, world, i % 3 == 0 ? 0 : 1, i % 2 == 0 ? record.data() : nullptr);
    };
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<uint8_t> record;
        BeginParallelHumanSection();
        for (const WalkStep& s : walk) prepare(oneByOne[size_t(s.person)], s.person, frame, s.pass, record);
        EndParallelHumanSection();
        std::vector<std::vector<uint8_t>> records(walk.size());
        BeginParallelHumanSection();
        CHumanDraw::BeginPrepareBatch();
        for (size_t k = 0; k < walk.size(); ++k) {
            prepare(batched[size_t(walk[k].person)], walk[k].person, frame, walk[k].pass, records[k]);
            // The caller's record goes out of use at once: the batch must have kept its own copy.
            std::fill(records[k].begin(), records[k].end(), uint8_t(0xA5));
            if (release) CHumanDraw::ReleasePrepared();
        }
        CHumanDraw::FinishPrepareBatch();
        EndParallelHumanSection();
        EXPECT_EQ(SkinJobsPrevious(), int32_t(3 * walk.size()));
        for (int i = 0; i < kPeople; ++i) {
            CHumanDraw* a = oneByOne[size_t(i)];
            CHumanDraw* b = batched[size_t(i)];
            SCOPED_TRACE(testing::Message() << "person " << i << " frame " << frame << " release " << release);
            a->WaitSkinning();
            b->WaitSkinning();
            EXPECT_EQ(b->m_prepareEntry, -1);
            EXPECT_EQ(std::memcmp(a->m_boneMatrices, b->m_boneMatrices, sizeof(float[16]) * a->m_boneCount), 0);
            for (const human_draw::CDrawObject *x = a->m_first, *y = b->m_first; x != nullptr && y != nullptr; x = x->next, y = y->next) {
                ASSERT_NE(x->palette, nullptr);
                ASSERT_NE(y->palette, nullptr);
                EXPECT_EQ(std::memcmp(x->palette, y->palette, sizeof(float[12]) * x->BoneCount()), 0);
                if (x->bones != nullptr) { EXPECT_EQ(std::memcmp(x->bones, y->bones, sizeof(float[16]) * x->boneCount), 0); }
            }
            EXPECT_EQ(std::memcmp(a->m_position, b->m_position, sizeof a->m_position), 0);
            EXPECT_EQ(std::memcmp(a->m_windVector, b->m_windVector, sizeof a->m_windVector), 0);
            EXPECT_EQ(a->m_face.lookYawOffset, b->m_face.lookYawOffset);
            EXPECT_EQ(a->m_face.lookPitchOffset, b->m_face.lookPitchOffset);
            EXPECT_EQ(a->m_faceOn, b->m_faceOn);
            EXPECT_EQ(a->m_eyelidsOn, b->m_eyelidsOn);
            EXPECT_EQ(a->m_lightCount, b->m_lightCount);
            EXPECT_EQ(a->m_flags, b->m_flags);
            EXPECT_EQ(a->m_frameFlags, b->m_frameFlags);
        }
        // The people really differ from each other, so the comparison above holds something.
        EXPECT_NE(std::memcmp(oneByOne[1]->m_boneMatrices, oneByOne[2]->m_boneMatrices, sizeof(float[16]) * 5), 0);
        vqd::job_frame_end();
    }
}

// Every person once, and the fifth twice in a row.
std::vector<WalkStep> WalkWithRepeat() {
    std::vector<WalkStep> walk;
    for (int i = 0; i < 15; ++i) {
        walk.push_back({i, 0});
        if (i == 4) walk.push_back({i, 1});
    }
    return walk;
}

TEST_F(HumanSkinThreads, ABatchedPreparationOnTheWorkersLeavesEveryPersonAsOneByOnePreparationsDo) {
    CompareBatchedWalk(WalkWithRepeat(), false);
}

TEST_F(HumanSkinThreads, PeopleHandedToTheWorkersDuringTheWalkEndAsOneByOnePreparationsDo) {
    // The fifth prepared again while its job is still the walk's; the first and the tenth again once their
    // jobs went to the workers (the second preparation waits for the first).
    std::vector<WalkStep> walk = WalkWithRepeat();
    walk.push_back({0, 1});
    walk.push_back({9, 1});
    CompareBatchedWalk(walk, true);
}

TEST_F(HumanSkinThreads, ABatchBegunAgainFinishesTheOpenOneFirst) {
    CHumanDraw* a = NewDraw();
    AddPart(a, SkeletonSpec("c_bd_body"));
    CHumanDraw* b = NewDraw();
    AddPart(b, SkeletonSpec("c_bd_body"));
    float world[16];
    std::memcpy(world, kWorld, sizeof world);
    world[12] = 0.0f;
    BeginParallelHumanSection();
    CHumanDraw::BeginPrepareBatch();
    a->PrepareDraw(nullptr, 0, world, 1);
    EXPECT_GE(a->m_prepareEntry, 0);
    // Begun again with a listed: its preparation ends, and the new batch starts empty.
    CHumanDraw::BeginPrepareBatch();
    EXPECT_EQ(a->m_prepareEntry, -1);
    EXPECT_EQ(a->m_skinningIdle, 0) << "a's palette job went out";
    b->PrepareDraw(nullptr, 0, world, 1);
    EXPECT_EQ(b->m_prepareEntry, 0) << "the first entry of the new batch";
    // a, prepared again, is not taken for the new batch's first entry.
    world[12] = 7.0f;
    a->PrepareDraw(nullptr, 0, world, 1);
    CHumanDraw::FinishPrepareBatch();
    EndParallelHumanSection();
    a->WaitSkinning();
    b->WaitSkinning();
    EXPECT_EQ(PaletteTranslation(a->m_palette, 1)[0], 7.0f);
    EXPECT_EQ(PaletteTranslation(b->m_palette, 1)[0], 0.0f);
    EXPECT_EQ(a->m_prepareEntry, -1);
    EXPECT_EQ(b->m_prepareEntry, -1);
    vqd::job_frame_end();
}

// The run hook of the test below: a worker holds every job it takes until `g_heldOpen`; the main thread runs
// its own freely.
std::atomic<std::thread::id> g_heldMain{};
std::atomic<uint32_t> g_held{0};
std::atomic<bool> g_heldOpen{false};
void HoldWorkersJobs(uint32_t) {
    if (std::this_thread::get_id() == g_heldMain.load()) return;
    g_held.fetch_add(1);
    while (!g_heldOpen.load()) std::this_thread::yield();
}

// A walk opens the job list again while a person of the walk before has not waited for its palette job, and a
// worker still runs that job (preempted in it, here held). The new walk's job must leave the person's list
// entry alone: else the person's wait finds the other job's ticket, or nothing, and returns while its palette
// is still being written.
TEST_F(HumanSkinThreads, APaletteJobStillRunningWhenTheListOpensAgainIsStillWaitedFor) {
    CHumanDraw* a = NewDraw();
    AddPart(a, SkeletonSpec("c_bd_body"));
    CHumanDraw* b = NewDraw();
    AddPart(b, SkeletonSpec("c_bd_body"));
    float world[16];
    std::memcpy(world, kWorld, sizeof world);
    // A frame before places both elsewhere: a palette that no job has written yet shows that place.
    BeginParallelHumanSection();
    a->PrepareDraw(nullptr, 0, world, 1);
    b->PrepareDraw(nullptr, 0, world, 1);
    EndParallelHumanSection();
    a->WaitSkinning();
    b->WaitSkinning();
    vqd::job_frame_end();

    g_heldMain.store(std::this_thread::get_id());
    g_held.store(0);
    g_heldOpen.store(false);
    vqd::job_set_run_hook(&HoldWorkersJobs);
    struct Release {
        ~Release() {
            g_heldOpen.store(true);
            vqd::job_wait_all();
            vqd::job_set_run_hook(nullptr);
        }
    } release;
    auto heldReach = [](uint32_t n) {
        // Guards against a hang only: sleeping workers are woken one by one while work waits untaken.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_held.load() < n && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return g_held.load() == n;
    };
    auto submit = [](void (*f)()) {
        uint32_t ticket = 0;
        vqd::job_slot* slot = vqd::job_alloc_slot(&ticket);
        ASSERT_NE(slot, nullptr);
        *slot = [f] { f(); };
        vqd::job_add_pending_wake();
    };
    // Every worker but one held in a job of its own, the last in a's palette job: no worker is left.
    for (uint32_t i = 0; i + 1 < vqd::csl_job::kWorkerCount; ++i) submit([] {});
    ASSERT_TRUE(heldReach(vqd::csl_job::kWorkerCount - 1));
    world[12] = 7.0f;
    BeginParallelHumanSection();
    a->PrepareDraw(nullptr, 0, world, 1);
    EndParallelHumanSection();
    ASSERT_TRUE(heldReach(vqd::csl_job::kWorkerCount));
    // The next walk: b's palette job and, after it, the job that lets the workers go, both left to the
    // main thread's waits.
    world[12] = -2.0f;
    BeginParallelHumanSection();
    b->PrepareDraw(nullptr, 0, world, 1);
    EndParallelHumanSection();
    submit([] { g_heldOpen.store(true); });
    a->WaitSkinning();
    EXPECT_EQ(PaletteTranslation(a->m_palette, 1), (std::vector<float>{7, 5.6f, 5})) << "a's wait ended before its job";
    b->WaitSkinning();
    EXPECT_EQ(PaletteTranslation(b->m_palette, 1), (std::vector<float>{-2, 5.6f, 5}));
}

// ---- look

TEST_F(HumanDrawPrepare, LookingAtAPointHalvesItsAngleAndHoldsItWithinTheLimits) {
    struct Case {
        float x, y, z;  // the point relative to the eyes' midpoint (the face 1.6 up, the eyes 0.05 + 0.08 ahead)
        int16_t yawLimit;
        int32_t yaw, pitch;
    };
    const Case kCases[] = {
        {0, 0, 5, 0x1000, 0, 0},           // straight ahead
        {5, 0, 0, 0x4000, 0x2000, 0},      // level, at a right angle: an eighth of a turn
        {5, 0, 0, 0x1000, 0x1000, 0},      // held by the yaw limit
        {-5, 0, 0, 0x1000, -0x1000, 0},
        {0, 0, -5, 0x1000, 0, 0},          // straight behind: no turn
        {0, 5, 5, 0x1000, 0, -0x0800},     // above: the pitch target is held by its limit
    };
    CHumanDraw* d = NewDraw();
    d->PrepareDraw(nullptr, 0, kWorld, 1);  // bone matrices of the rest pose
    for (const Case& c : kCases) {
        d->m_face.lookYawLimit = c.yawLimit;
        const float point[4] = {3 + c.x, 4 + 1.6f + 0.05f + c.y, 5 + 0.08f + c.z, 1};
        d->LookAtPoint(point, kWorld);
        EXPECT_NEAR(d->m_face.lookYaw, c.yaw, 1) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(d->m_face.lookPitch, c.pitch, 1) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(HumanDrawPrepare, LookingNeedsTheFaceAndBothEyes) {
    CHumanDraw* d = NewDraw();
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    d->m_eyeBoneL = -1;
    const float point[4] = {10, 5.65f, 5.08f, 1};
    d->LookAtPoint(point, kWorld);
    EXPECT_EQ(d->m_face.lookYaw, 0);
}

TEST_F(HumanDrawPrepare, AHeldYawTargetBringsTheOffsetToWithinNineOfIt) {
    for (int16_t target : {int16_t(0x1000), int16_t(-0x1000), int16_t(0x200)}) {
        CHumanDraw* d = NewDraw();
        for (int frame = 0; frame < 200; ++frame) {
            d->ClampLookAngles(0, target);
            d->SmoothLookAngles();
        }
        EXPECT_LE(std::abs(d->m_face.lookYawOffset - target), 9) << target;
        EXPECT_GT(std::abs(d->m_face.lookYawOffset - target), 0) << target;  // the truncated tenth stops short
        EXPECT_EQ(d->m_face.lookYaw, 0);  // the target must be set again every frame
    }
}

TEST_F(HumanDrawPrepare, ALookPresetIsLookedAtOnceFromThePersonsMatrix) {
    CHumanDraw* d = NewDraw();
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    const float point[4] = {3 + 5, 5.65f, 5.08f, 1};
    std::memcpy(g_LookPresets[3], point, sizeof point);
    ASSERT_TRUE(d->SetLookPreset(3));
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    EXPECT_EQ(d->m_face.lookPreset, 255);
    // The limited target 0x1000, a tenth of it taken this frame.
    EXPECT_EQ(d->m_face.lookYawOffset, 0x1000 / 10);
}

TEST_F(HumanDrawPrepare, LookOffsetsTurnBothEyesOnceAFrame) {
    CHumanDraw* d = NewDraw();
    AddPart(d, SkeletonSpec("c_bd_body"));
    human_draw::CDrawObject* small = AddPart(d, FacePartSpec("c_ft_small"));
    ASSERT_FALSE(small->HasBoneMap());  // a second part placing the face must not turn the eyes again
    d->m_face.lookYawOffset = 0x4000;  // a quarter turn
    d->m_face.lookPitchOffset = 0;
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    d->WaitSkinning();
    // The small part takes the skeleton's first bones as they are, also into its own matrices.
    ASSERT_NE(small->bones, nullptr);
    EXPECT_EQ(small->bones[1][13], 1.6f);
    EXPECT_EQ(PaletteTranslation(small->palette, 1), (std::vector<float>{3, 5.6f, 5}));
    for (int32_t eye : {d->m_eyeBoneR, d->m_eyeBoneL}) {
        const float* m = d->m_boneMatrices[eye];
        // Ry(quarter turn) x rest: row 0 becomes (0, 0, -1).
        EXPECT_NEAR(m[0], 0.0f, 1e-5f);
        EXPECT_NEAR(m[2], -1.0f, 1e-5f);
        EXPECT_NEAR(m[8], 1.0f, 1e-5f);
    }
}

TEST_F(HumanDrawPrepare, TheHeadTurnTurnsTheFaceAboutItsPlaceAndTakesTheBonesBelowItAlong) {
    struct Case {
        int32_t yaw, pitch;
        float eye[3];  // the right eye's place: 0.05 up and 0.08 ahead of the face, 0.03 to its right
    };
    const Case kCases[] = {
        {0, 0, {-0.03f, 1.65f, 0.08f}},
        {0x4000, 0, {0.08f, 1.65f, 0.03f}},     // a quarter turn about the vertical axis
        {0, 0x4000, {-0.03f, 1.52f, 0.05f}},    // a quarter turn about its side axis
    };
    for (const Case& c : kCases) {
        CHumanDraw* d = NewDraw();
        d->m_headYawLimit = d->m_headPitchLimit = 0x4000;  // room for quarter turns
        d->SetHeadTurn(c.yaw, c.pitch);
        d->PrepareDraw(nullptr, 0, kWorld, 1);
        const float (*b)[16] = d->m_boneMatrices;
        SCOPED_TRACE(c.yaw + c.pitch);
        for (int32_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(b[0][k], k % 5 == 0 ? 1.0f : 0.0f) << "the root stays";
        EXPECT_NEAR(b[1][13], 1.6f, 1e-6f) << "the face turns where it is";
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(b[d->m_eyeBoneR][12 + k], c.eye[k], 1e-5f) << k;
    }
}

TEST(HumanLookMatrix, RotatingAboutXMixesRowsOneAndTwoOnly) {
    const float in[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    float out[16];
    RotateMatrixX16(out, 0x4000, in);  // a quarter turn: row 1 takes row 2, row 2 takes minus row 1
    const float want[16] = {1, 2, 3, 0, 7, 8, 9, 0, -4, -5, -6, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[i], want[i], 1e-4f) << i;
}

// ---- face

class HumanDrawFace : public HumanDrawPrepare {
protected:
    // A channel record moving the right eye to (0.5, 0.05, 0.08) and an offset entry (no such bone).
    std::string Record() {
        zelk_test::FaceRecord eye;
        eye.first = "_eye_r";
        eye.values = {Bits(0), Bits(0), Bits(0), Bits(1), Bits(0.5f), Bits(0.05f), Bits(0.08f), Bits(1)};
        zelk_test::FaceRecord offset;
        offset.first = "face_offset";
        offset.values = {Bits(0), Bits(0), Bits(0), Bits(1), Bits(0.2f), Bits(0), Bits(0), Bits(0)};
        return zelk_test::write_face_table({eye, offset}, true);
    }
};

TEST_F(HumanDrawFace, AChannelMovesItsBonesByItsWeightAndHandsBackTheFaceOffset) {
    struct Case {
        float weight;
        int32_t detail;
        float eyeX;     // the right eye's x below the face (rest -0.03)
        float offsetX;  // row 0 of the constants
    };
    const Case kCases[] = {
        {1.0f, 1, 0.5f, 0.2f},
        {0.5f, 1, 0.235f, 0.1f},
        {1.0f, 3, -0.03f, 0.0f},  // coarse levels have no face
    };
    for (const Case& c : kCases) {
        CHumanDraw* d = NewDraw();
        human_draw::CDrawObject* body = AddPart(d, SkeletonSpec("c_bd_face"));
        std::string record = Record();
        body->SetChannelDataPrepared(3, record.data(), uint32_t(record.size()), 1);
        d->SetEffectChannel(3, c.weight);
        d->m_detailLevel = c.detail;
        d->PrepareDraw(nullptr, 0, kWorld, 1);
        d->WaitSkinning();
        d->UploadConstants();
        EXPECT_NEAR(d->m_boneMatrices[2][12], c.eyeX, 1e-5f) << c.weight << " " << c.detail;
        EXPECT_NEAR(d->m_boneMatrices[2][13], 1.65f, 1e-5f);
        EXPECT_NEAR(d->m_constants[0][0], c.offsetX, 1e-5f) << c.weight << " " << c.detail;
        body->SetChannelData(3, nullptr);  // the record goes with this test case
    }
}

// A big-endian record is swapped only when the caller asks: a record prepared before (shared with another
// part) is taken as it is, and works the same.
TEST_F(HumanDrawFace, ARecordIsSwappedOnlyWhenTheCallerAsks) {
    struct Case {
        bool preparedBefore;
        int32_t swap;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        CHumanDraw* d = NewDraw();
        human_draw::CDrawObject* body = AddPart(d, SkeletonSpec("c_bd_face"));
        std::string record = Record();
        if (c.preparedBefore) {
            ASSERT_NE(SwapFaceChannelData(record.data(), uint32_t(record.size())), nullptr);
        }
        body->SetChannelDataPrepared(3, record.data(), uint32_t(record.size()), c.swap);
        ASSERT_TRUE(body->HasChannelData(3)) << c.swap;
        EXPECT_EQ(FaceTableCount(record.data()), 2u) << c.swap;
        d->SetEffectChannel(3, 1.0f);
        d->PrepareDraw(nullptr, 0, kWorld, 1);
        d->WaitSkinning();
        EXPECT_NEAR(d->m_boneMatrices[2][12], 0.5f, 1e-5f) << c.swap;
        body->SetChannelData(3, nullptr);
    }
}

TEST_F(HumanDrawFace, ARecordWhoseEntriesDoNotFitIsRefused) {
    CHumanDraw* d = NewDraw();
    human_draw::CDrawObject* body = AddPart(d, SkeletonSpec("c_bd_face"));
    std::string record = Record();
    record.resize(record.size() - 1);
    body->SetChannelDataPrepared(3, record.data(), uint32_t(record.size()), 1);
    EXPECT_FALSE(body->HasChannelData(3));
}

TEST_F(HumanDrawFace, ASkipOnceByteLeavesTheFaceForOneFrame) {
    CHumanDraw* d = NewDraw();
    human_draw::CDrawObject* body = AddPart(d, SkeletonSpec("c_bd_face"));
    std::string record = Record();
    body->SetChannelDataPrepared(3, record.data(), uint32_t(record.size()), 1);
    d->SetEffectChannel(3, 1.0f);
    body->skipOnce = 1;
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    EXPECT_NEAR(d->m_boneMatrices[2][12], -0.03f, 1e-5f);
    EXPECT_EQ(body->skipOnce, 0);
    d->PrepareDraw(nullptr, 0, kWorld, 1);
    EXPECT_NEAR(d->m_boneMatrices[2][12], 0.5f, 1e-5f);
    d->WaitSkinning();
    body->SetChannelData(3, nullptr);
}

TEST(HumanFacePose, BlendingMovesFromTheRestPoseAndSlerpsTheShorterWay) {
    // Two opposite quaternions describe one rotation: the blend of a quarter turn about y with its
    // negation stays on that rotation.
    const float s = std::sqrt(0.5f);
    const float a[4] = {0, s, 0, s}, b[4] = {0, -s, 0, -s};
    float out[4];
    human_draw::QuaternionSlerp(out, a, b, 0.5f);
    const float l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    ASSERT_GT(l, 0.5f);
    EXPECT_NEAR(std::fabs(out[1] / l), s, 1e-5f);
    EXPECT_NEAR(out[1] / l, out[3] / l, 1e-5f);
}

TEST_F(HumanDrawPrepare, MergingTwoPosesMeetsHalfWayFromEachOthersRestPose) {
    alignas(16) uint8_t a[FacePoseBytes(4)] = {}, b[FacePoseBytes(4)] = {};
    FacePose pa{a, 4}, pb{b, 4};
    auto entry = [](int32_t bone, float x, float y) {
        std::vector<uint8_t> e(kFacePoseEntryBytes, 0);
        const float q[4] = {0, 0, 0, 1}, t[4] = {x, y, 0, 1};
        std::memcpy(&e[64], q, 16);
        std::memcpy(&e[80], t, 16);
        std::memcpy(&e[96], &bone, 4);
        return e;
    };
    ASSERT_TRUE(pa.Append(entry(2, 1, 0).data()));
    ASSERT_TRUE(pb.Append(entry(3, 0, 1).data()));
    pa.Merge(pb, skeleton_->model, 0.5f);
    ASSERT_EQ(pa.Count(), 2u);
    ASSERT_EQ(pb.Count(), 2u);
    float t[4];
    std::memcpy(t, pa.Find(2) + 80, 16);
    EXPECT_NEAR(t[0], 0.5f * 1.0f + 0.5f * -0.03f, 1e-6f);  // towards the other pose's rest entry for it
    std::memcpy(t, pa.Find(3) + 80, 16);
    EXPECT_NEAR(t[0], 0.5f * 0.03f, 1e-6f);
    EXPECT_NEAR(t[1], 0.5f * 0.05f + 0.5f * 1.0f, 1e-6f);
    // A full pose refuses more entries; a bone the model does not have is not blended in.
    ASSERT_TRUE(pa.Append(entry(4, 0, 0).data()));
    ASSERT_TRUE(pa.Append(entry(0, 0, 0).data()));
    EXPECT_FALSE(pa.Append(entry(1, 0, 0).data()));
    FacePose pc{b, 4};
    pc.Clear();
    pc.Blend(entry(99, 1, 1).data(), skeleton_->model, 1.0f);
    EXPECT_EQ(pc.Count(), 0u);
}

// ---- constants, wind and ambient light

TEST_F(HumanDrawPrepare, TheWindVectorHasLengthOneTenthAlongTheStageWind) {
    CStageWind wind;
    struct Case {
        bool stage;
        float power, maximum;
        float dir[4];
        float want[3];
    };
    const float t = 0.1f / std::sqrt(2.0f);
    const Case kCases[] = {
        {false, 0, 0, {0, 0, 0, 0}, {t, 0, t}},             // no stage: the default wind
        {true, 0.4f, 0.8f, {0, 0, 2, 0}, {0, 0, 0.1f}},     // normalised whatever its strength
        {true, 0.4f, 0.0f, {1, 0, 0, 0}, {t, 0, t}},        // a wind without maximum: the default
        {true, 0.0f, 0.8f, {1, 0, 0, 0}, {0, 0, 0}},        // still air: no direction to take
    };
    for (const Case& c : kCases) {
        wind.power.power = c.power;
        wind.power.maxStrength = c.maximum;
        std::memcpy(wind.dir.current, c.dir, sizeof c.dir);
        g_pStageWind = c.stage ? &wind : nullptr;
        CHumanDraw d;
        d.UpdateWindVector();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.m_windVector[i], c.want[i], 1e-6f) << c.power << " " << i;
        EXPECT_FALSE(std::isnan(d.m_windVector[0]));
    }
    g_pStageWind = nullptr;
}

TEST_F(HumanDrawPrepare, TheConstantRowsReachThePersonsRegisters) {
    vqd::render_context context;
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(&context);
    CHumanDraw* d = NewDraw();
    d->m_registryIdFloat = 7.0f;
    d->m_face.faceOffsetWeight = 0.5f;
    d->m_face.faceTranslation[1] = 2.0f;
    d->m_ambientScale = 0.25f;
    d->m_ambientIntensity = 0.75f;
    d->m_materialOverride[0] = 0.5f;
    d->m_colourScale = 3.0f;
    d->m_windVector[0] = 0.1f;
    d->AmbientBlock()[11][3] = 9.0f;
    d->UploadConstants();
    const vqd::float4* r = context.vs_registers + kHumanConstantRegister;
    EXPECT_EQ(r[0].v[1], 1.0f);  // weight x face translation
    EXPECT_EQ(r[2].v[0], 0.25f);
    EXPECT_EQ(r[2].v[1], 0.75f);
    EXPECT_EQ(r[2].v[2], 0.5f);
    EXPECT_EQ(r[3].v[0], 0.1f);
    EXPECT_EQ(r[3].v[3], 3.0f);
    EXPECT_EQ(r[15].v[3], 9.0f);  // the last row of the ambient block
    EXPECT_EQ(context.ps_registers[kHumanConstantRegister + 3].v[3], 3.0f);
    EXPECT_EQ(d->m_windVector[3], 7.0f);  // the registry id rides in the wind vector
    EXPECT_NE(context.vs_bank_dirty & (uint64_t(1) << (kHumanConstantRegister / 4)), 0u);
    vqd::gs_set_current_render_context(previous);
}

TEST_F(HumanDrawPrepare, TheAmbientBlockIsSetOnceThenBlendedTowardsTheGrid) {
    auto* manager = new CActionManager();
    CActionManager* previousManager = g_pActionManager;
    g_pActionManager = manager;
    CHumanDraw d;
    // No light manager: no ambient scale, the block is cleared, the intensity is 255/256.
    d.AmbientBlock()[0][0] = 5.0f;
    d.UpdateAmbientLight();
    EXPECT_EQ(d.m_ambientScale, 0.0f);
    EXPECT_EQ(d.m_ambientIntensity, 0.99609375f);
    EXPECT_EQ(d.AmbientBlock()[0][0], 0.0f);

    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    lights->albedo[0] = 0.5f;
    lights->hemisphereLevel = 255;
    auto* sh = new CActionSHLightManager(kSHLightManagerActionId, 8, 5, kActionNoParent);
    zelk_test::ShFileSpec spec;
    zelk_test::ShGridSpec grid;
    grid.cells_x = grid.cells_z = 1;
    grid.extent_x = grid.extent_z = 100;
    grid.cell_size = 100;
    grid.origin_x = grid.origin_z = -50;
    grid.cells.assign(48, 8.0f);
    spec.grids = {grid};
    std::string file = zelk_test::sh_grid_file(spec);
    ASSERT_TRUE(sh->SetData(file.data(), file.size()));
    d.m_frameFlags = 3;
    d.UpdateAmbientLight();
    EXPECT_EQ(d.m_ambientScale, 0.5f);
    EXPECT_EQ(d.m_ambientIntensity, 0.99609375f);  // 255/255 held to 255/256
    EXPECT_EQ(d.AmbientBlock()[0][0], 8.0f);       // set outright the first time
    EXPECT_EQ(d.m_flags & CHumanDraw::kFlagAmbientReset, 0u);
    EXPECT_EQ(d.m_frameFlags, 1u);  // queued again with the new light
    d.AmbientBlock()[0][0] = 0.0f;
    d.UpdateAmbientLight();
    EXPECT_EQ(d.AmbientBlock()[0][0], 0.5f);  // a sixteenth of the way
    sh->ClearData();
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previousManager;
}

// ---- effect services

TEST_F(HumanDrawPrepare, ASpecialFaceRecordOutsideThePacksRangeIsRefused) {
    CHumanDraw* d = NewDraw();
    struct Case {
        int32_t record, slot;
    };
    for (const Case& c : {Case{-1, 0}, Case{50, 0}, Case{0, -1}, Case{0, 20}, Case{0, 17}})
        EXPECT_EQ(d->SetSpecialFaceChannel(c.record, c.slot), 0) << c.record << " " << c.slot;  // no pack loaded
}

// The character lights a preparation answers are the ones at this frame's position, whether the person is
// prepared at once or in a batch whose skinning runs later.
TEST_F(HumanDrawPrepare, APreparationAnswersTheLightsAtThisFramesPositionAlsoInABatch) {
    auto* manager = new CActionManager();
    CActionManager* previousManager = g_pActionManager;
    g_pActionManager = manager;
    // The light lists are built in the engine's work area.
    const bool madeScratch =
        vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
    // An identity view on this thread: every light is in front of it.
    vqd::render_context* previousContext = vqd::gs_current_render_context();
    auto ownContext = std::make_unique<vqd::render_context>();
    vqd::render_context* context = ownContext.get();
    vqd::gs_set_current_render_context(context);
    std::memset(context->transform.view.m, 0, sizeof context->transform.view.m);
    for (int i = 0; i < 4; ++i) context->transform.view.m[i][i] = 1.0f;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    for (uint32_t id = 1; id <= 3; ++id) {
        SLightPointDesc l = {};
        l.light.kind = kLightKindPoint;
        l.light.colour[0] = l.light.colour[1] = l.light.colour[2] = l.light.colour[3] = 255;
        l.light.radius = 2.0f;
        l.light.intensity = 1.0f;
        l.light.position[0] = id == 3 ? 20.0f : 0.5f * float(id);  // two lights by the origin, one far off
        l.light.position[2] = -5.0f;
        l.enabled = 1;
        l.mask = 3;
        l.id = id;
        l.animId = -1;
        ASSERT_EQ(lights->AddBankLight(l), int32_t(id));
    }
    lights->PostUpdate();
    struct Case {
        float x;        // where the person stands this frame (z -5)
        int32_t count;  // the lights found there
    };
    constexpr Case kCases[] = {{0.0f, 2}, {40.0f, 0}, {20.0f, 1}, {0.0f, 2}};
    CHumanDraw* alone = NewDraw();
    CHumanDraw* batched = NewDraw();
    for (const Case& c : kCases) {
        float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.x, 0, -5, 1};
        EXPECT_EQ(alone->PrepareDraw(nullptr, 0, world, 1), c.count) << c.x;
        CHumanDraw::BeginPrepareBatch();
        EXPECT_EQ(batched->PrepareDraw(nullptr, 0, world, 1), c.count) << c.x;
        CHumanDraw::FinishPrepareBatch();
        EXPECT_EQ(batched->m_lightCount, c.count) << c.x;
        alone->WaitSkinning();
        batched->WaitSkinning();
    }
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previousManager;
    vqd::gs_set_current_render_context(previousContext);
    if (madeScratch) vqd::scratch_block_release();
}

}  // namespace human_draw_prepare_test
}  // namespace

// Appending a whole pose copies its entries in order until the pose is full.
TEST(HumanFacePose, AppendingAPoseCopiesItsEntriesWhileThereIsRoom) {
    alignas(16) uint8_t src[FacePoseBytes(3)] = {}, dst[FacePoseBytes(4)] = {};
    FacePose from{src, 3}, to{dst, 4};
    for (int32_t bone : {7, 8, 9}) {
        uint8_t e[kFacePoseEntryBytes] = {};
        std::memcpy(&e[96], &bone, 4);
        ASSERT_TRUE(from.Append(e));
    }
    EXPECT_EQ(to.AppendAll(from), 3u);
    EXPECT_EQ(to.AppendAll(from), 1u);  // one place left
    ASSERT_EQ(to.Count(), 4u);
    for (int32_t bone : {7, 8, 9}) EXPECT_NE(to.Find(bone), nullptr) << bone;
    int32_t fourth = 0;
    std::memcpy(&fourth, dst + kFacePoseHeaderBytes + 3 * kFacePoseEntryBytes + 96, 4);
    EXPECT_EQ(fourth, 7);
}
