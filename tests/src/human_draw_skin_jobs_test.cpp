// The skinning-palette jobs: the palette rows, the list's counters, waiting on a job and the frame close.
#include "src/human_draw_skin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"

namespace {

// A translation by (x, y, z) in the row-vector convention.
std::vector<float> Translation(float x, float y, float z) {
    // The first twelve values are the x, y and z axis rows and the last four hold the offset, so a
    // point is multiplied from the left and products read left to right.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Calls ComputeSkinPalette directly, without jobs. Each node gets 12 floats: the 4x4 product
// without its constant last column, transposed into three rows of four. The first call has no bind
// matrices, so it checks node x world alone.
TEST(SkinPaletteRowsTest, RowsAreNodeThenWorldTransposedWithTheInverseBindFirst) {
    vqd::cgs_model model{};
    vqd::cgs_model_node modelNodes[2]{};
    model.nodes = modelNodes;
    model.node_count = 2;
    model.bone_count = 2;
    std::vector<float> nodes = Translation(1, 0, 0);
    const std::vector<float> second = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};  // a quarter turn, then up 2
    nodes.insert(nodes.end(), second.begin(), second.end());
    const std::vector<float> world = Translation(0, 0, 5);
    float out[24] = {};
    ComputeSkinPalette(&model, reinterpret_cast<float (*)[12]>(out), reinterpret_cast<const float (*)[16]>(nodes.data()), world.data());
    // Node 0: translation (1, 0, 5) in the fourth column of the transposed rows.
    const float want0[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 5};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(out[i], want0[i]) << i;
    // Node 1: x goes to y and y to -x; translation (0, 2, 5).
    const float want1[12] = {0, -1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 5};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(out[12 + i], want1[i]) << i;

    // With inverse bind matrices, each comes first: B x N x W.
    float binds[2][4][4];
    const std::vector<float> b = Translation(0, -3, 0);
    std::memcpy(binds[0], b.data(), 64);
    std::memcpy(binds[1], b.data(), 64);
    model.bone_matrices = binds;
    model.bone_matrix_count = 2;
    ComputeSkinPalette(&model, reinterpret_cast<float (*)[12]>(out), reinterpret_cast<const float (*)[16]>(nodes.data()), world.data());
    EXPECT_FLOAT_EQ(out[7], -3.0f) << "node 0's y translation after the bind offset";
    // Node 1 is what proves the order. Bind first gives (3, 0), and the node's own offset makes it
    // (3, 2); with the node first, x would stay 0. Node 0 is a pure translation and gives -3 in
    // either order.
    EXPECT_FLOAT_EQ(out[12 + 3], 3.0f) << "node 1 turns the bind offset (0, -3) into (3, 0)";
}

TEST(SkinPaletteRowsTest, JobsOnTheWorkersMatchAndTheListCountsEachFrame) {
    // The handle table is set up before the job system starts, and the end of the test undoes the
    // two in reverse order.
    ASSERT_EQ(vqd::handle_table_init(1024), 0u);
    ASSERT_EQ(vqd::job_system_start(), 0u);
    vqd::cgs_model model{};
    vqd::cgs_model_node modelNode{};
    model.nodes = &modelNode;
    model.node_count = 1;
    model.bone_count = 1;
    const std::vector<float> node = Translation(1, 2, 3);
    const std::vector<float> world = Translation(10, 0, 0);
    constexpr int kParts = 40;
    // No expected row value is -1, so rows that a job failed to write show up.
    std::vector<float> outs(kParts * 12, -1.0f);
    ClearSkinJobs();
    BeginSkinJobs();
    EXPECT_TRUE(SkinJobsOpen());
    std::vector<int32_t> indexes;
    for (int i = 0; i < kParts; ++i) indexes.push_back(SubmitSkinningJob(world.data(), reinterpret_cast<float (*)[12]>(&outs[size_t(i) * 12]),
                                               reinterpret_cast<const float (*)[16]>(node.data()), &model));
    // Closing the list turns its 40 submissions into SkinJobsPrevious. Jobs may still be running
    // at this point, so the loop below waits on each index before it reads that part's rows.
    EndSkinJobs();
    EXPECT_FALSE(SkinJobsOpen());
    EXPECT_EQ(SkinJobsPrevious(), kParts);
    for (int i = 0; i < kParts; ++i) {
        EXPECT_EQ(indexes[size_t(i)], i);
        WaitSkinPaletteJob(indexes[size_t(i)]);
        // Float 3 is the x offset, 1 + 10 = 11, and float 11 the z offset, 3 + 0 = 3.
        EXPECT_FLOAT_EQ(outs[size_t(i) * 12 + 3], 11.0f) << i;
        EXPECT_FLOAT_EQ(outs[size_t(i) * 12 + 11], 3.0f) << i;
    }
    EXPECT_EQ(SubmitSkinningJob(world.data(), reinterpret_cast<float (*)[12]>(outs.data()),
                                   reinterpret_cast<const float (*)[16]>(node.data()), nullptr), -1) << "nothing to compute";
    // The jobs were given pointers to this test's locals, so they must all be finished before the
    // system stops and the locals go away.
    vqd::job_wait_all();
    ResetSkinJobCounter();
    EXPECT_EQ(SkinJobsIssued(), 0);
    ClearSkinJobs();
    EXPECT_EQ(SkinJobsPrevious(), 0);
    vqd::job_frame_end();
    vqd::job_system_stop();
    vqd::handle_table_release();
}

}  // namespace
