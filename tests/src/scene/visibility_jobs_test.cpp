#include "src/scene/visibility_jobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/model/motion_ctrl.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"

namespace {

const float kVisIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

struct KernelTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(1024), 0u);
        ASSERT_EQ(vqd::job_system_start(), 0u);
        fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);  // 90 degrees: projection scale 1
        g_pCullingFOV = &fov;
        OccluderSet::Create();
        OccluderSet::Rebuild(kVisIdentity);
        g_CullFarLimit = -1000.0f;
    }
    void TearDown() override {
        vqd::job_frame_end();
        vqd::job_system_stop();
        vqd::handle_table_release();
        OccluderSet::Destroy();
        g_pCullingFOV = nullptr;
    }
    CCullingFOV fov;
};

float DepthOf(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST_F(KernelTest, SpheresAreCulledByVolumeAndScreenSize) {
    const float spheres[][4] = {
        {0, 0, -10, 1},      // in view
        {50, 0, -10, 1},     // outside the right plane
        {0, 0, -500, 1},     // 1 / 500 is below the minimum screen size
        {0, 0, -1.0f, 0.01f}  // tiny, but through the near plane
    };
    uint8_t flags[4] = {9, 9, 9, 9};
    int32_t depths[4] = {};
    vqd::job_wait_batch(CullSpheresJobs(flags, depths, spheres, 4, kVisIdentity));
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(DepthOf(depths[0]), -9.0f);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], 1);
}

TEST_F(KernelTest, ThreeHundredSpheresBecomeThreeJobsOnTheWorkers) {
    std::vector<float> spheres(300 * 4);
    for (int i = 0; i < 300; ++i) {
        spheres[i * 4 + 0] = float(i % 2 == 0 ? 0 : 500);
        spheres[i * 4 + 2] = -10.0f;
        spheres[i * 4 + 3] = 1.0f;
    }
    std::vector<uint8_t> flags(300, 9);
    std::vector<int32_t> depths(300);
    const uint32_t ticket = CullSpheresJobs(flags.data(), depths.data(),
                                            reinterpret_cast<const float (*)[4]>(spheres.data()), 300, kVisIdentity);
    EXPECT_EQ((ticket >> 16) & 0xFF, 3u);
    vqd::job_wait_batch(ticket);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(flags[i], i % 2 == 0 ? 1 : 0) << i;
}

TEST_F(KernelTest, BoxGroupsMatchTheViewVolumeOverTheTaskThreads) {
    std::vector<float> boxes;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        const float b[12] = {float(i) - 99.5f, 0, -20, 1, 1, 1, 1, 0, 0, 0, 0, 1};
        boxes.insert(boxes.end(), b, b + 12);
    }
    auto* list = reinterpret_cast<const float (*)[3][4]>(boxes.data());
    std::vector<uint8_t> a(n), b(n);
    std::vector<int32_t> da(n), db(n);
    vqd::job_wait_batch(CullBoxGroupJobs(a.data(), da.data(), list, n, kVisIdentity));
    CullBoxGroupsParallel(b.data(), db.data(), list, n, kVisIdentity);
    for (int i = 0; i < n; ++i) {
        const float axes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        const int32_t want = g_pPackedView->IsBoxVisible(list[i][0], axes, -1000.0f);
        ASSERT_EQ(a[i], want) << i;
        ASSERT_EQ(b[i], want) << i;
        if (want != 0) {
            ASSERT_EQ(DepthOf(da[i]), -19.0f);
        }
    }
    // Unit boxes 20 in front are in view while |x| < 22: x = -21.5 .. 21.5, 44 of the 200.
    int seen = 0;
    for (uint8_t f : a) seen += f;
    EXPECT_EQ(seen, 44);
}

TEST_F(KernelTest, AShadowCasterSeventyUnitsAwayIsNeverVisible) {
    struct Element {
        float head[4];
        float centre[4];
        float half[4];
    };
    const Element e[2] = {{{}, {0, 1, -10, 0}, {1, 1, 1, 1.8f}}, {{}, {0, 1, -70, 0}, {1, 1, 1, 1.8f}}};
    const float light[3] = {0, -1, 0};
    uint8_t flags[2] = {9, 9};
    CullShadowCasters(flags, reinterpret_cast<const uint8_t*>(e), 2, sizeof(Element), light);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
}

TEST(ClipSegments, DropsOutsideEntriesAndHalvesTheWeightOfOneCutAtItsMiddle) {
    ClipVolumePlane planes[6] = {};
    // A box 0 <= x <= 10 and -100..100 on y and z, as six inward planes.
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float d[6] = {0, -10, -100, -100, -100, -100};
    for (int i = 0; i < 6; ++i) {
        std::memcpy(planes[i].normal, n[i], 12);
        planes[i].distance[3] = d[i];
    }
    ClipSegmentEntry entries[3] = {};
    auto set = [](ClipSegmentEntry& e, float x0, float x1, uint64_t tag) {
        e.start[0] = x0;
        e.end[0] = x1;
        e.end[3] = 2.0f;
        e.tag = tag;
    };
    set(entries[0], 20, 30, 1);  // wholly outside x <= 10
    set(entries[1], 5, 15, 2);   // cut at its middle
    set(entries[2], 1, 9, 3);    // inside
    ASSERT_EQ(ClipSegmentsToVolume(planes, entries, 3), 2);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(entries);
    int32_t count;
    std::memcpy(&count, bytes, 4);
    EXPECT_EQ(count, 2);
    uint64_t tag;
    float weight;
    std::memcpy(&tag, bytes + 16, 8);
    std::memcpy(&weight, bytes + 24, 4);
    EXPECT_EQ(tag, 2u);
    EXPECT_FLOAT_EQ(weight, 1.0f);
    std::memcpy(&tag, bytes + 32, 8);
    std::memcpy(&weight, bytes + 40, 4);
    EXPECT_EQ(tag, 3u);
    EXPECT_FLOAT_EQ(weight, 2.0f);
}

TEST(SortByKeyDescending, IsStableLargestFirst) {
    int32_t keys[6] = {3, 7, 3, -1, 7, 0};
    void* items[6];
    for (int i = 0; i < 6; ++i) items[i] = &keys[i];
    SortByKeyDescending(items, 6, nullptr);
    const int want[6] = {1, 4, 0, 2, 5, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(items[i], &keys[want[i]]) << i;
}

}  // namespace

namespace mesh_parts_test {

MeshPart PartAt(float x, float z, float half = 1.0f) {
    return MeshPart{{}, {x, 0, z, half * 1.7320508f}, {half, half, half, 0}, {0, 0, 0, 1}};
}

}  // namespace mesh_parts_test

TEST_F(KernelTest, MeshPartsOfAFlatListAreTestedOneByOne) {
    using mesh_parts_test::PartAt;
    const MeshPart parts[] = {
        PartAt(0, -10),                 // in view: nearest corner z = -9
        PartAt(100, -10),               // beyond the right plane
        PartAt(0, -400, 0.5f),          // in the volume but too small on screen
        PartAt(0, -1.2f, 0.5f),         // small, but through the near plane
    };
    const MeshPartTree tree{parts, 4, 0, {kMeshPartNone, kMeshPartNone}, nullptr, 0};
    uint8_t flags[4];
    std::memset(flags, 9, sizeof flags);
    int32_t depths[4] = {};
    vqd::job_wait_batch(CullMeshPartsJob(flags, depths, &tree, kVisIdentity));
    EXPECT_EQ(flags[0], 1);
    EXPECT_FLOAT_EQ(DepthOf(depths[0]), -9.0f);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], 1);
}

// A view set up while mesh-part jobs posted under the old view are still queued: each job answers for the
// view it was posted under (as it would have run at once on one thread), never for the new one.
TEST_F(KernelTest, AViewSetUpLetsTheJobsPostedUnderTheOldViewFinishFirst) {
    using mesh_parts_test::PartAt;
    const MeshPart parts[] = {PartAt(5, -10, 0.5f)};  // in a 90-degree view, outside a 20-degree one
    const MeshPartTree tree{parts, 1, 0, {kMeshPartNone, kMeshPartNone}, nullptr, 0};
    uint8_t narrowFlag = 9;
    int32_t depth = 0;
    fov.SetPerspective(0x0E38, 1.0f, 1000.0f, 1.0f);
    OccluderSet::Rebuild(kVisIdentity);
    CullMeshParts(&narrowFlag, &depth, &tree, kVisIdentity, g_CullFarLimit);
    ASSERT_EQ(narrowFlag, 0) << "the narrow view does not see the part";
    for (int round = 0; round < 200; ++round) {
        fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);
        OccluderSet::Rebuild(kVisIdentity);
        uint8_t flag = 9;
        const uint32_t ticket = CullMeshPartsJob(&flag, &depth, &tree, kVisIdentity);
        fov.SetPerspective(0x0E38, 1.0f, 1000.0f, 1.0f);
        OccluderSet::Rebuild(kVisIdentity);
        vqd::job_wait_batch(ticket);
        ASSERT_EQ(flag, 1) << "round " << round;
    }
    fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);
    OccluderSet::Rebuild(kVisIdentity);
}

TEST_F(KernelTest, APartTreeHidesTheSubtreeOfACulledPartButNotItsSiblings) {
    using mesh_parts_test::PartAt;
    // Tree 0: root 0 -> {1 (culled) -> {2}, 3 (seen) -> {4}}; tree 1: root 5 -> {6, 7 untested} -> 6 -> {8}.
    std::vector<MeshPart> parts = {PartAt(0, -10), PartAt(100, -10), PartAt(0, -10), PartAt(0, -12), PartAt(1, -12),
                                   PartAt(0, -10), PartAt(100, -10), PartAt(0, -20), PartAt(0, -10)};
    const MeshPartNode nodes[] = {
        {0, 1, kMeshPartNone, 0}, {1, 2, 3, 0}, {2, kMeshPartNone, kMeshPartNone, 0}, {3, 4, kMeshPartNone, 0},
        {4, kMeshPartNone, kMeshPartNone, 0}, {5, 6, kMeshPartNone, 0}, {6, 8, 7, 0}, {7, kMeshPartNone, kMeshPartNone, 0},
        {8, kMeshPartNone, kMeshPartNone, 0},
    };
    const MeshPartTree tree{parts.data(), uint32_t(parts.size()), kMeshPartTreeKind, {0, 5}, nodes, 9};
    uint8_t flags[9];
    int32_t depths[9] = {};
    CullMeshParts(flags, depths, &tree, kVisIdentity, g_CullFarLimit);
    const uint8_t want[9] = {0, 0, 0, 1, 1, 0, 1, 1, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(flags[i], want[i]) << "part " << i << (i == 0 || i == 5 ? " (a root: never tested)" : "");

    // A link outside the nodes is not followed: the parts are tested one by one instead.
    MeshPartNode bad[9];
    std::memcpy(bad, nodes, sizeof bad);
    bad[3].firstChild = 40;
    const MeshPartTree broken{parts.data(), uint32_t(parts.size()), kMeshPartTreeKind, {0, 5}, bad, 9};
    CullMeshParts(flags, depths, &broken, kVisIdentity, g_CullFarLimit);
    const uint8_t each[9] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(flags[i], each[i]) << "part " << i;
}

// Trees whose data goes wrong just past what a walk may read: each is refused as a whole and every part
// is tested on its own. The arrays hold one spare node and part past the counts the tree gives, so a walk
// that reads one too far finds a plausible entry there instead of crashing.
TEST_F(KernelTest, APartTreeWithALinkOrPartJustPastItsCountsIsTestedPartByPart) {
    using mesh_parts_test::PartAt;
    std::vector<MeshPart> parts = {PartAt(0, -10), PartAt(100, -10), PartAt(0, -10), PartAt(0, -12), PartAt(1, -12),
                                   PartAt(0, -10), PartAt(100, -10), PartAt(0, -20), PartAt(0, -10), PartAt(0, -10)};
    const MeshPartNode good[10] = {
        {0, 1, kMeshPartNone, 0}, {1, 2, 3, 0}, {2, kMeshPartNone, kMeshPartNone, 0}, {3, 4, kMeshPartNone, 0},
        {4, kMeshPartNone, kMeshPartNone, 0}, {5, 6, kMeshPartNone, 0}, {6, 8, 7, 0}, {7, kMeshPartNone, kMeshPartNone, 0},
        {8, kMeshPartNone, kMeshPartNone, 0}, {2, kMeshPartNone, kMeshPartNone, 0},
    };
    struct Case {
        const char* what;
        int node;
        int field;  // 0 part, 1 first child, 2 next sibling
        uint16_t value;
        uint16_t secondRoot;
    };
    const Case cases[] = {
        {"a child link equal to the node count", 3, 1, 9, 5},
        {"a part index equal to the part count", 4, 0, 9, 5},
        {"a second root equal to the node count", 0, 0, 0, 9},
        {"a second-tree start whose part equals the part count", 7, 0, 9, 5},
        {"a child looping back to its parent", 4, 1, 3, 5},
    };
    const uint8_t each[9] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    for (const Case& c : cases) {
        MeshPartNode nodes[10];
        std::memcpy(nodes, good, sizeof nodes);
        uint16_t* fields[3] = {&nodes[c.node].part, &nodes[c.node].firstChild, &nodes[c.node].nextSibling};
        if (c.secondRoot == 5) *fields[c.field] = c.value;
        const MeshPartTree tree{parts.data(), 9, kMeshPartTreeKind, {0, c.secondRoot}, nodes, 9};
        uint8_t flags[10] = {};
        int32_t depths[10] = {};
        CullMeshParts(flags, depths, &tree, kVisIdentity, g_CullFarLimit);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(flags[i], each[i]) << c.what << ": part " << i;
        EXPECT_EQ(flags[9], 0) << c.what << ": nothing past the part count is written";
    }
}

// The second tree's first four children are taken as seen untested and its walk starts below them: a fifth
// child is not reached, even in plain view.
TEST_F(KernelTest, OnlyTheFirstFourChildrenOfTheSecondRootAreTakenAsSeen) {
    using mesh_parts_test::PartAt;
    std::vector<MeshPart> parts(7, PartAt(100, -10));  // beyond the right plane
    parts[6] = PartAt(0, -10);
    const MeshPartNode nodes[] = {
        {0, kMeshPartNone, kMeshPartNone, 0}, {1, 2, kMeshPartNone, 0}, {2, kMeshPartNone, 3, 0},
        {3, kMeshPartNone, 4, 0}, {4, kMeshPartNone, 5, 0}, {5, kMeshPartNone, 6, 0}, {6, kMeshPartNone, kMeshPartNone, 0},
    };
    const MeshPartTree tree{parts.data(), 7, kMeshPartTreeKind, {0, 1}, nodes, 7};
    uint8_t flags[7];
    int32_t depths[7] = {};
    CullMeshParts(flags, depths, &tree, kVisIdentity, g_CullFarLimit);
    const uint8_t want[7] = {0, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(flags[i], want[i]) << "part " << i;
}

TEST(PoseMatrixTest, NodesChainTheirTranslationAndRotationAndPopBackToTheParent) {
    vqd::cgs_model model{};
    model.node_count = 3;
    model.bone_count = 3;
    uint8_t flagBytes[3] = {1, 2, 0};  // node 0 pushes, node 1 pops: node 2 hangs from node 0's parent
    model.bone_flags = flagBytes;
    const float s = 0.70710678f;
    vqd::cgs_local_pose pose[3] = {
        {{0, 1, 0, 0}, {0, 0, s, s}},  // up 1, a quarter turn about z
        {{2, 0, 0, 0}, {0, 0, 0, 1}},  // 2 along the parent's x, which now points along y
        {{5, 0, 0, 0}, {0, 0, 0, 1}},
    };
    float out[3][16];
    PoseMatrixJob(&out[0][0], pose, &model, 1, 2.0f);
    EXPECT_NEAR(out[1][12], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1][13], 3.0f, 1e-6f) << "node 1 sits 2 up the turned x axis";
    EXPECT_NEAR(out[1][1] / 2.0f, out[0][1], 1e-6f) << "the scaled node's rows are scaled";
    EXPECT_NEAR(std::fabs(out[1][1]), 2.0f, 1e-6f);
    EXPECT_NEAR(out[2][12], 5.0f, 1e-6f) << "after the pop node 2 starts from the identity again";
    EXPECT_NEAR(out[2][13], 0.0f, 1e-6f);

    // The scale stays on the scaled node: its child hangs from the unscaled matrix.
    PoseMatrixJob(&out[0][0], pose, &model, 0, 3.0f);
    EXPECT_NEAR(std::fabs(out[0][1]), 3.0f, 1e-6f) << "node 0's rows are scaled";
    EXPECT_NEAR(out[0][13], 1.0f, 1e-6f) << "its translation is not";
    EXPECT_NEAR(std::fabs(out[1][1]), 1.0f, 1e-6f) << "node 1's axes are not scaled";
    EXPECT_NEAR(out[1][13], 3.0f, 1e-6f) << "node 1 sits 2 (not 6) up the turned x axis";
}

TEST_F(KernelTest, TheViewSetUpRebuildsTheOccludersAndKeepsTheNearerFarLimit) {
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}};
    struct Case {
        float far;
        float want;
    };
    const Case cases[] = {{500.0f, -500.0f}, {2000.0f, -1000.0f}};  // the volume's far depth is -1000
    for (const Case& c : cases) {
        CullingSetView(view, c.far);
        EXPECT_EQ(g_CullFarLimit, c.want) << c.far;
        EXPECT_EQ(g_pPackedView->view[3][2], -5.0f) << "the packed view is the new one";
    }
    g_CullFarLimit = -1000.0f;
}

