/*
 * Runs acquire, bind, evaluate and release from six threads at once to exercise the shared
 * registries and reference counts. A pose is first computed on the main thread, and each worker
 * has to reproduce it bit for bit in every round. Workers share the model and the clip bytes, but
 * have their own motion bytes, controller and output. After the join, the failure count and three
 * registry roots must be 0 and the model must have one reference left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/model/camera_clip.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "tests/engine/model/motion_test_util.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/gmd_writer.h"

namespace {

using namespace vqd;

class MotionThreads : public gs_test::Graphics {};

// Several threads share one model and one motion file: each acquires the file's resource, binds it (the
// node map is shared), evaluates its own controller on its own matrix stack and releases everything, over
// and over, while named camera clips are created and released beside it.
TEST_F(MotionThreads, SharedResourcesNodeMapsAndEvaluation) {
    zelk_test::gmd_spec spec;
    spec.name = "crowd";
    spec.meshes = 0;
    // These are the node names of two_node_spec, so the motion's nodes have counterparts in the
    // model.
    for (const char* name : {"root", "arm"}) {
        zelk_test::gmd_node n;
        n.name = name;
        spec.nodes.push_back(n);
    }
    spec.nodes[0].flags = 1;
    spec.nodes[1].flags = 2;
    spec.nodes[0].first_child = 1;
    spec.bones = 2;
    const std::vector<uint8_t> model_data = zelk_test::gmd_build(spec);
    cgs_model* model = cgs_model_create(model_data.data(), model_data.size(), "", kModelNoTextures);
    ASSERT_NE(model, nullptr);
    const std::vector<uint8_t> motion_file = zelk_test::gmt_build(motion_test::two_node_spec());
    zelk_test::cmt_spec clip_spec;
    zelk_test::cmt_path path;
    const float p[3] = {1, 2, 3}, q[4] = {0, 0, 0, 1};
    path.keys = {zelk_test::cmt_rotation_key(p, 1.0f, q)};
    clip_spec.paths = {path};
    // Little-endian clip data is read in place and never written: every thread may share it.
    std::vector<uint8_t> clip_file = zelk_test::cmt_build(clip_spec);
    const gs_name_key clip_name = motion_test::name_key("shared_clip");

    // The pose every thread must see at time 10.
    float want[2][16];
    {
        // The reference run releases everything before the threads start, so the first worker to
        // acquire the file does not find it already registered by this block.
        std::vector<uint8_t> own = motion_file;
        cgs_gmt_resource* r = cgs_gmt_resource_acquire(own.data(), own.size());
        cgs_motion_bind* b = cgs_motion_bind_create(model, 1);
        ASSERT_EQ(cgs_motion_bind_set_range(b, 0, r), 0);
        ::cgs_motion_ctrl* c = cgs_motion_ctrl_create(b, 1);
        c->layers[0].time = 10.0f;
        c->evaluate_on(nullptr, &want[0][0]);
        cgs_motion_ctrl_delete(c);
        cgs_motion_bind_release(b);
        cgs_gmt_resource_release(r);
    }

    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    // Workers only count failures; the single check after the join reports them.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads run. The locals
        // captured by reference outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            std::vector<uint8_t> own = motion_file;
            for (int round = 0; round < kRounds; ++round) {
                // Each round starts again from the bytes as the writer made them.
                std::memcpy(own.data(), motion_file.data(), own.size());
                cgs_gmt_resource* r = cgs_gmt_resource_acquire(own.data(), own.size());
                cgs_motion_bind* b = cgs_motion_bind_create(model, 2);
                if (r == nullptr || b == nullptr || cgs_motion_bind_set_range(b, t % 2, r) != 0) {
                    ++wrong;
                    continue;
                }
                ::cgs_motion_ctrl* c = cgs_motion_ctrl_create(b, 1);
                // The same t % 2 was given to cgs_motion_bind_set_range, so even and odd threads
                // use different places in their binds but must get the same pose.
                c->set_layer(t % 2, 1, 0);
                // 9 + 1 = 10 is exact in float and is the time of the reference pose, so the
                // comparison below can be bitwise.
                c->layers[0].time = 9.0f;
                c->advance_layer(1.0f, 0);
                float out[2][16];
                c->evaluate_on(nullptr, &out[0][0]);
                if (std::memcmp(out, want, sizeof out) != 0) ++wrong;
                cgs_motion_ctrl_delete(c);
                cgs_motion_bind_release(b);
                cgs_gmt_resource_release(r);

                cgs_motion_clip* clip = cgs_motion_clip_create(clip_file.data(), clip_file.size(), &clip_name);
                if (clip == nullptr) {
                    ++wrong;
                    continue;
                }
                cgs_camera_sample s;
                cgs_camera_motion_evaluate(&clip->paths[0], &s, 0.0f);
                if (s.eye[2] != 3.0f) ++wrong;
                cgs_motion_clip_release(clip);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // These roots can be read only after the join. A root other than 0 would mean that some
    // thread's last release left an entry behind.
    EXPECT_EQ(g_gs_context->motion_resource_root, 0u);
    EXPECT_EQ(g_gs_context->model_data3_root, 0u);
    EXPECT_EQ(g_gs_context->motion_clip_root, 0u);
    EXPECT_EQ(model->reference_count, 1);
    cgs_model_release(model);
}

}  // namespace
