#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/transform_state.h"
#include "engine/system/job.h"
#include "src/scene/culling.h"
#include "src/scene/frame_jobs.h"
#include "src/scene/occlusion.h"
#include "src/scene/visibility_jobs.h"
#include "src/mesh_human.h"
#include "tests/src/mesh_fixture.h"

namespace {
namespace mesh_cull_test {

using mesh_fixture::MeshGraphics;
using mesh_fixture::ModelBuilder;

const float kCullIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Three objects 10 in front of the eye (which looks along -z from the origin): one straight ahead, one 50
// to the right, one 50 to the left; the model box covers all three.
ModelBuilder ThreeObjects() {
    ModelBuilder b;
    b.Material("s_o1d", 3);
    const float xs[3] = {0, 50, -50};
    for (uint16_t j = 0; j < 3; ++j) {
        const uint32_t o = b.Object("o_" + std::to_string(j), {j});
        float* s = b.spec.objects[o].bounds;
        s[0] = xs[j], s[1] = 0, s[2] = -10, s[3] = 1;
        s[4] = s[5] = s[6] = 1;
    }
    float* m = b.spec.bounds;
    m[0] = 0, m[1] = 0, m[2] = -10, m[3] = 52;
    m[4] = 51, m[5] = 1, m[6] = 1;
    return b;
}

class MeshCulling : public MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        ASSERT_EQ(vqd::job_system_start(), 0u);
        ASSERT_EQ(FrameTasksInit(64), 0u);
        fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);  // 90 degrees
        g_pCullingFOV = &fov;
        OccluderSet::Create();
        OccluderSet::Rebuild(kCullIdentity);
        g_CullFarLimit = -1000.0f;
        vqd::gs_set_view_matrix(&kCullIdentity[0][0]);
    }
    void TearDown() override {
        OccluderSet::Destroy();
        g_pCullingFOV = nullptr;
        FrameTasksShutdown();
        vqd::job_frame_end();
        vqd::job_system_stop();
        MeshGraphics::TearDown();
    }
    static float Translation(float (*m)[4], float x) {
        std::memcpy(m, kCullIdentity, sizeof kCullIdentity);
        m[3][0] = x;
        return x;
    }
    CCullingFOV fov;
};

TEST_F(MeshCulling, ObjectCullingRunsAsAJobOverThePlacedObjects) {
    CMesh* mesh = Make<CMesh>(ThreeObjects().spec);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->objectVisible, nullptr);
    // Everything is shown until culled.
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(mesh->objectVisible[j], 1);

    mesh->SubmitObjectCullingStatic();
    EXPECT_NE(mesh->cullTicket, 0);  // the workers run: the test went out as a job
    mesh->WaitCullJob();
    EXPECT_EQ(mesh->cullTicket, 0);
    EXPECT_EQ(mesh->objectVisible[0], 1);
    EXPECT_EQ(mesh->objectVisible[1], 0);
    EXPECT_EQ(mesh->objectVisible[2], 0);
    EXPECT_FLOAT_EQ(mesh->objectDepth[0], -9.0f);  // the sphere's front

    // Moved 50 to the left, the right-hand object is straight ahead.
    float m[4][4];
    Translation(m, -50.0f);
    mesh->SubmitObjectCulling(m);
    mesh->WaitCullJob();
    EXPECT_EQ(mesh->objectVisible[0], 0);
    EXPECT_EQ(mesh->objectVisible[1], 1);
    EXPECT_EQ(mesh->objectVisible[2], 0);

    // The same test at once on this thread leaves no ticket behind.
    mesh->CullObjectsNow();
    EXPECT_EQ(mesh->cullTicket, 0);
    EXPECT_EQ(mesh->objectVisible[0], 1);
    delete mesh;
}

TEST_F(MeshCulling, AModelBoxOutOfViewHidesEveryObjectWithoutAJob) {
    CMesh* mesh = Make<CMesh>(ThreeObjects().spec);
    ASSERT_NE(mesh, nullptr);
    const int32_t used = FrameTasksUsed();
    float m[4][4];
    Translation(m, 1000.0f);
    mesh->SubmitObjectCulling(m);
    EXPECT_EQ(mesh->cullTicket, 0);
    EXPECT_EQ(FrameTasksUsed(), used);  // no job-parameter record was taken
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(mesh->objectVisible[j], 0) << j;
    delete mesh;
}

TEST_F(MeshCulling, ShowAllMeshesMarksEveryMeshNumberOnlyWhenTheModelIsInView) {
    CMesh* mesh = Make<CMesh>(ThreeObjects().spec);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->meshVisible, nullptr);
    std::memset(mesh->meshVisible, 0, 3);
    mesh->auxTicket = 0;
    float away[4][4];
    Translation(away, 1000.0f);
    mesh->ShowAllMeshesIfInView(away);
    EXPECT_EQ(mesh->meshVisible[0] + mesh->meshVisible[1] + mesh->meshVisible[2], 0);
    mesh->ShowAllMeshesIfInViewStatic();
    EXPECT_EQ(mesh->meshVisible[0] + mesh->meshVisible[1] + mesh->meshVisible[2], 3);
    EXPECT_EQ(mesh->auxTicket, 0);
    delete mesh;
}

TEST_F(MeshCulling, DestroyingAMeshWaitsForItsPendingCullingJob) {
    // Many objects so the job takes a while; the destructor must not free the block under it.
    ModelBuilder b;
    b.Material("s_o1d", 1);
    for (int j = 0; j < 600; ++j) {
        const uint32_t o = b.Object("o" + std::to_string(j), {0});
        float* s = b.spec.objects[o].bounds;
        s[0] = float(j % 40) - 20.0f, s[2] = -10.0f, s[3] = 1.0f;
    }
    b.spec.bounds[2] = -10.0f, b.spec.bounds[3] = 30.0f;
    b.spec.bounds[4] = b.spec.bounds[5] = b.spec.bounds[6] = 25.0f;
    for (int round = 0; round < 5; ++round) {
        CMesh* mesh = Make<CMesh>(b.spec);
        ASSERT_NE(mesh, nullptr);
        mesh->SubmitObjectCullingStatic();
        EXPECT_NE(mesh->cullTicket, 0);
        delete mesh;  // under ASan a job still writing would be caught here
    }
}

// A human's sphere is placed by the thread's current transform before the view test; its radius is kept,
// so a sphere just beside the view is seen only when its radius reaches in.
TEST_F(MeshCulling, HumanSpheresArePlacedByTheStackTopAndTestedWithTheirRadius) {
    const bool ownStacks = vqd::gs_current_matrix_stack() == nullptr;
    if (ownStacks) {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(8), 0);
    }
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    struct Case {
        float sphere[4];
        float moveZ;  // translation of the stack top along z
        int32_t visible;
        float depth;
    };
    const Case kCases[] = {
        {{0, 0, -10, 1}, 0, 1, -10},
        {{0, 0, -10, 1}, 20, 0, 10},     // moved behind the eye
        {{0, 0, 10, 1}, -20, 1, -10},    // moved in front of it
        {{14, 0, -10, 1}, 0, 0, -10},    // 90 degrees: x beyond 10 + radius x 1.41 is outside
        {{14, 0, -10, 4}, 0, 1, -10},    // the same centre with a radius that reaches into the view
    };
    for (const Case& k : kCases) {
        stack->load_identity();
        stack->top[14] = k.moveZ;
        float depth = 0;
        EXPECT_EQ(HumanSphereVisible(k.sphere, &depth), k.visible) << k.sphere[0] << " " << k.moveZ;
        EXPECT_FLOAT_EQ(depth, k.depth) << k.sphere[0] << " " << k.moveZ;
    }
    stack->load_identity();
    const float sphere[4] = {0, 0, -10, 1};
    EXPECT_EQ(HumanSphereVisible(sphere, nullptr), 1);  // the depth is optional
    g_pCullingFOV = nullptr;
    const float behind[4] = {0, 0, 10, 1};
    float depth = 0;
    EXPECT_EQ(HumanSphereVisible(behind, &depth), 1);  // no view volume: nothing is culled
    EXPECT_FLOAT_EQ(depth, 10.0f);
    if (ownStacks) vqd::gs_destroy_matrix_stacks();
}

}  // namespace mesh_cull_test
}  // namespace
