#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/transform_state.h"
#include "engine/system/job.h"
#include "src/scene/culling.h"
#include "src/scene/frame_jobs.h"
#include "src/scene/occlusion.h"
#include "src/scene/visibility_jobs.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/mesh_fixture.h"

namespace {
namespace mesh_shadow_group_test {

using mesh_fixture::MeshGraphics;
using mesh_fixture::ModelBuilder;

const float kGroupIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// The eye at the origin looks along -z. Object 0 stands 10 ahead (its sphere's front at depth -9), object 1
// 50 to the right (out of view), object 2 40 ahead (front at -38). Object 0 lists one plain section (class
// M, section 0) and one cut-out section (class B, section 1); the others one M section each.
ModelBuilder Casters() {
    ModelBuilder b;
    b.Material("s_m1d", 1);   // section 0
    b.Material("s_b1dzt", 1); // section 1
    b.Material("s_m1d", 2);   // sections 2, 3
    const float xs[3] = {0, 50, 0}, zs[3] = {-10, -10, -40};
    const std::vector<uint16_t> lists[3] = {{0, 1}, {2}, {3}};
    for (uint16_t j = 0; j < 3; ++j) {
        const uint32_t o = b.Object("o_" + std::to_string(j), lists[j]);
        float* s = b.spec.objects[o].bounds;
        s[0] = xs[j], s[1] = 0, s[2] = zs[j], s[3] = 2;
        s[4] = 1, s[5] = 1.5f, s[6] = 0.5f;
    }
    float* m = b.spec.bounds;
    m[0] = 25, m[1] = 0, m[2] = -25, m[3] = 60;
    m[4] = 30, m[5] = 2, m[6] = 20;
    return b;
}

class StageShadowGroup : public MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        ASSERT_EQ(vqd::job_system_start(), 0u);
        ASSERT_EQ(FrameTasksInit(64), 0u);
        fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);  // 90 degrees
        g_pCullingFOV = &fov;
        OccluderSet::Create();
        OccluderSet::Rebuild(kGroupIdentity);
        g_CullFarLimit = -1000.0f;
        vqd::gs_set_view_matrix(&kGroupIdentity[0][0]);
        MeshInstallStageShadowGroupOps();
        ops = g_StageShadowGroupOps;
    }
    void TearDown() override {
        g_StageShadowGroupOps = {};
        g_StageCasterDepthLimit = -3.4028235e38f;
        OccluderSet::Destroy();
        g_pCullingFOV = nullptr;
        FrameTasksShutdown();
        vqd::job_frame_end();
        vqd::job_system_stop();
        MeshGraphics::TearDown();
    }
    std::vector<uint32_t> Flags(void* group) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < ops.meshCount(group); ++i) out.push_back(ops.meshDrawFlag(group, i));
        return out;
    }
    CCullingFOV fov;
    StageShadowGroupOps ops{};
};

// The casters a group keeps: those the camera may see and that lie in front of the depth limit the
// shadow map set while the group prepared itself.
TEST_F(StageShadowGroup, PreparationKeepsTheSeenCastersWithinTheDepthLimit) {
    CMesh* mesh = Make<CMesh>(Casters().spec);
    ASSERT_NE(mesh, nullptr);
    void* group = mesh;
    ASSERT_EQ(ops.meshCount(group), 3u);
    struct Case {
        float limit;
        bool volumes;
        std::vector<uint32_t> flags;
    };
    const Case cases[] = {
        {-3.4028235e38f, false, {1, 0, 1}},  // no limit: every seen caster
        {-30.0f, false, {1, 0, 0}},          // the layers' limit drops the far caster
        {-64.0f, true, {1, 0, 1}},           // the volumes' limit keeps it
        {-5.0f, true, {0, 0, 0}},            // nothing this near
    };
    for (const Case& c : cases) {
        g_StageCasterDepthLimit = c.limit;
        (c.volumes ? ops.prepareVolumes : ops.prepareLayers)(group);
        // The limit is the one of the preparation, not the one in force when the flags are read.
        g_StageCasterDepthLimit = -3.4028235e38f;
        ops.update(group);
        EXPECT_EQ(mesh->cullTicket, 0) << c.limit;
        EXPECT_EQ(Flags(group), c.flags) << c.limit;
    }
    delete mesh;
}

// A caster counts by where its shadow falls: one high above the view (its shadow straight below, in front
// of the camera) is kept, while one beside the view or more than 64 units away is not.
TEST_F(StageShadowGroup, ACasterOutOfViewIsKeptWhenItsShadowFallsInView) {
    struct Case {
        float x, y, z, radius;
        uint32_t flag;
    };
    // The last object stands beside the view like the second, but its bounding radius reaches into it.
    const Case cases[] = {{0, 30, -10, 1, 1}, {50, 0, -10, 1, 0}, {0, 30, -70, 1, 0}, {0, 0, -10, 1, 1}, {50, 0, -10, 45, 1}};
    constexpr uint16_t kObjects = sizeof cases / sizeof cases[0];
    ModelBuilder b;
    b.Material("s_m1d", kObjects);
    for (uint16_t j = 0; j < kObjects; ++j) {
        const uint32_t o = b.Object("o_" + std::to_string(j), {j});
        float* sphere = b.spec.objects[o].bounds;
        sphere[0] = cases[j].x, sphere[1] = cases[j].y, sphere[2] = cases[j].z, sphere[3] = cases[j].radius;
        sphere[4] = 0.5f, sphere[5] = 0.5f, sphere[6] = 0.5f;
    }
    float* m = b.spec.bounds;
    m[0] = 25, m[1] = 15, m[2] = -40, m[3] = 60;
    m[4] = 30, m[5] = 20, m[6] = 35;
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    for (bool volumes : {false, true}) {
        (volumes ? ops.prepareVolumes : ops.prepareLayers)(mesh);
        ops.update(mesh);
        for (uint32_t j = 0; j < kObjects; ++j)
            EXPECT_EQ(ops.meshDrawFlag(mesh, j), cases[j].flag)
                << cases[j].x << " " << cases[j].y << " " << cases[j].z << " r " << cases[j].radius;
    }
    delete mesh;
}

TEST_F(StageShadowGroup, BoundsAreTheObjectsSphereCentreAndHalfExtents) {
    CMesh* mesh = Make<CMesh>(Casters().spec);
    ASSERT_NE(mesh, nullptr);
    float centre[4] = {9, 9, 9, 9}, half[4] = {9, 9, 9, 9};
    ops.meshBounds(mesh, 2, centre, half);
    EXPECT_EQ((std::vector<float>(centre, centre + 4)), (std::vector<float>{0, 0, -40, 2}));
    EXPECT_EQ((std::vector<float>(half, half + 4)), (std::vector<float>{1, 1.5f, 0.5f, 0}));
    // An object past the model's count leaves the caller's zeroed bounds alone and is never drawn.
    float c2[4] = {}, h2[4] = {};
    ops.meshBounds(mesh, 3, c2, h2);
    EXPECT_EQ(c2[3], 0.0f);
    EXPECT_EQ(ops.meshDrawFlag(mesh, 3), 0u);
    delete mesh;
}

TEST_F(StageShadowGroup, DrawsOneObjectWithTheFlagsClassesOrAllOfItRigid) {
    CMesh* mesh = Make<CMesh>(Casters().spec);
    ASSERT_NE(mesh, nullptr);
    vqd::gs_clear_mesh_draws();
    ops.drawMesh(mesh, 0, 13);  // the volume draw: plain, M and A classes; the cut-out section stays out
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0}));
    vqd::gs_clear_mesh_draws();
    ops.drawRigid(mesh, 0);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1}));
    vqd::gs_clear_mesh_draws();
    ops.drawRigid(mesh, 2);
    ops.drawMesh(mesh, 7, 13);  // no such object
    ops.drawRigid(mesh, 7);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3}));
    delete mesh;
}

TEST_F(StageShadowGroup, AMeshWithoutModelIsAnEmptyGroup) {
    CMesh empty(static_cast<vqd::cgs_model*>(nullptr));
    g_StageCasterDepthLimit = -30.0f;
    ops.prepareLayers(&empty);
    ops.update(&empty);
    EXPECT_EQ(ops.meshCount(&empty), 0u);
    EXPECT_EQ(ops.meshDrawFlag(&empty, 0), 0u);
    vqd::gs_clear_mesh_draws();
    ops.drawRigid(&empty, 0);
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace mesh_shadow_group_test
}  // namespace
