// The quiz host's motion: bones copied by name onto a second skeleton of another layout, and the
// single-layer bone that never cross-fades.
#include "src/motion/quelbo_motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/gmt_format.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_resource.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"

namespace {

// Builds skeletons and a two-motion file in memory, then runs one QuelboMotion through a
// cross-fade and checks the matrices it produces. The fixture owns both models and QuelboFile owns
// the motion data. One evaluation fills the motion's own bones and, through the name map, the
// target buffer attached for the second skeleton.
vqd::cgs_model* QuelboSkeleton(const std::string& name, const std::vector<std::string>& bones) {
    const std::vector<uint8_t> data = zelk_test::gmd_build(zelk_test::gmd_skeleton(name, bones));
    return vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
}

// Two motions: in motion k "root" goes to (10 (k + 1), 0, 0) and "zpm00_aa" to (0, 100 (k + 1), 0) by frame 10.
struct QuelboFile {
    QuelboFile() {
        zelk_test::gmt_spec spec;
        spec.name = "quelbo_file";
        for (uint32_t k = 0; k < 2; ++k) {
            zelk_test::gmt_motion m;
            m.name = "q" + std::to_string(k);
            m.length = 60;
            m.loop = 1;
            m.key_times = {{0, 10}};
            // Motion 0 ends at x 10 and y 100, motion 1 at x 20 and y 200, so a result shows which
            // motion it came from.
            const float x = 10.0f * float(k + 1), y = 100.0f * float(k + 1);
            m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, x, 0, 0})}}},
                       {"zpm00_aa", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, y, 0})}}}};
            spec.motions.push_back(m);
        }
        bytes = zelk_test::gmt_build(spec);
        EXPECT_EQ(vqd::cgs_gmt_link(bytes.data(), bytes.size()), 0);
        resource = vqd::cgs_gmt_resource_acquire(bytes.data(), bytes.size());
    }
    ~QuelboFile() {
        if (resource != nullptr) vqd::cgs_gmt_resource_release(resource);
    }
    // The resource is acquired from this buffer. The destructor body releases it before the
    // members are destroyed, so the bytes outlive it.
    std::vector<uint8_t> bytes;
    vqd::cgs_gmt_resource* resource = nullptr;
};

class QuelboMotions : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        host = QuelboSkeleton("quelbo_host", {"root", "zpm00_aa", "head"});
        // The shared bones sit at other indices here: root is 0 in the host and 1 in this one,
        // head is 2 and 0.
        shown = QuelboSkeleton("quelbo_shown", {"head", "root", "extra"});
        ASSERT_NE(host, nullptr);
        ASSERT_NE(shown, nullptr);
    }
    void TearDown() override {
        vqd::cgs_model_release(host);
        vqd::cgs_model_release(shown);
        Graphics::TearDown();
    }
    vqd::cgs_model* host = nullptr;
    vqd::cgs_model* shown = nullptr;
};

TEST_F(QuelboMotions, BonesGoByNameAndTheSingleLayerBoneNeverFades) {
    QuelboFile file;
    auto* m = Motion::CreateMotion<Motion::QuelboMotion>(host, shown, 4u);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SingleLayerBone(), 1);
    EXPECT_EQ(m->HeadBone(), 2);
    EXPECT_EQ(m->MapOf(0), 1);
    EXPECT_EQ(m->MapOf(1), -1) << "the second skeleton has no zpm00_aa";
    EXPECT_EQ(m->MapOf(2), 0);
    ASSERT_TRUE(m->AddMotions(file.resource));
    // The fill of 7 makes a matrix that was never written differ from an identity one.
    std::vector<float> targets(3 * 16, 7.0f);
    m->AttachBoneMatrices(targets.data(), 3, 3);
    m->PlayMotion(0);
    m->SetFrame(10.0f);
    // The fade starts between the two plays, so motion 0 moves to layer 1 and motion 1 starts on
    // layer 0. No update follows, so the weights stay where the fade begins.
    m->StartCrossFade();
    m->PlayMotion(1);
    m->SetFrame(10.0f);
    // Mid-fade: layer 1 (motion 0) still has all the weight, except on the single-layer bone.
    m->EvaluatePose(0);
    ASSERT_NE(m->bones, nullptr);
    EXPECT_NEAR(m->bones[12], 10.0f, 1e-4f) << "root follows the fade";
    // Bone 1 starts at float 16, and 13 is its y translation. Following the fade would give motion
    // 0's 100 instead.
    EXPECT_NEAR(m->bones[16 + 13], 200.0f, 1e-4f) << "zpm00_aa follows layer 0";
    // The shown skeleton: root (its bone 1) takes the host's root, head (0) the host's head, extra stays identity.
    EXPECT_NEAR(targets[16 + 12], 10.0f, 1e-4f);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(targets[k], m->bones[32 + k]) << k;
    for (int k = 0; k < 16; ++k) EXPECT_EQ(targets[32 + k], (k % 5 == 0) ? 1.0f : 0.0f) << k;
    delete m;
}

}  // namespace
