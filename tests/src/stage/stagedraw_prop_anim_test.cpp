/*
 * Checks how an animated stage prop is set up from a mesh and an optional animation file: the
 * light-state tag in the material name, the matrix buffer, the enlarged bounds and the motion
 * slots. The tests build a small model in memory, construct a CStageAnimation over it and read its
 * fields. The prop does not own the mesh or the file, so both must outlive it: the fixture deletes
 * the mesh after the test body, and the motion test closes the prop's scope before releasing the
 * file.
 */
#include "src/stage/stage_prop_anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/model/gmt_format.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_resource.h"
#include "src/mesh.h"
#include "src/motion/simple_motion.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/gmt_writer.h"

namespace {
namespace stagedraw_prop_anim_test {

// A 30-character name field: the text, then zeros (or no terminator when it fills the field).
std::string Field(const std::string& text) {
    // Longer text is cut at 30 and shorter text is padded: "[lsoff]" becomes 7 characters and 23
    // zeros. Text that fills the field has no zero inside it.
    std::string f = text.substr(0, 30);
    f.resize(30, '\0');
    return f;
}

TEST(StageLightStateTag, OnlyTheWholeBracketedTagCounts) {
    struct Case {
        std::string name;
        bool want;
    };
    const Case cases[] = {
        {"m_stage_[lsoff]", true},
        {"[lsoff]", true},
        {"a[b[lsoff]x", true},
        {"m_stage_lsoff", false},
        {"m_stage_[lsof]", false},
        {"m_stage_[lsoff", false},
        {"m_stage_(lsoff)", false},
        {"", false},
        // Exactly 30 characters, no terminator: scanned in full and no further.
        {"0123456789012345678901[lsoff]", true},
        {"01234567890123456789012[lsoff", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StageNameHasLightStateOff(Field(c.name).data()), c.want) << c.name;
    // Whatever follows the 30 characters in memory is not read.
    std::string wide = "012345678901234567890123456789[lsoff]";
    // The tag begins at index 30, just behind the field, so finding it would mean reading too far.
    EXPECT_FALSE(StageNameHasLightStateOff(wide.data()));
    EXPECT_FALSE(StageNameHasLightStateOff(nullptr));
}

class StagePropAnimation : public mesh_fixture::MeshGraphics {
protected:
    CMesh* MakeProp(const std::string& shader, uint32_t extraNodes) {
        mesh_fixture::ModelBuilder b;
        b.Material(shader);
        // One node exists without any extras, so 2 extras give a model of 3 nodes; the extras are
        // named part0, part1 and so on.
        for (uint32_t i = 0; i < extraNodes; ++i) b.Object("part" + std::to_string(i), {0});
        // The centre (3, 4, 5) with 9 beside it, then the half-extent (1, 2, 2) with 0.5; the last
        // four floats are zero. The 9 must not turn up as the sphere's radius.
        const float bounds[12] = {3, 4, 5, 9, 1, 2, 2, 0.5f};
        std::memcpy(b.spec.bounds, bounds, sizeof bounds);
        // Call this once per test: a second call would overwrite the only pointer that TearDown
        // deletes.
        mesh = Make<CMesh>(b.spec);
        return mesh;
    }
    void TearDown() override {
        delete mesh;
        MeshGraphics::TearDown();
    }
    CMesh* mesh = nullptr;
};

TEST_F(StagePropAnimation, ABufferOf128BytesANodeWithTheDrawMatricesInTheSecondHalf) {
    CMesh* m = MakeProp("s_o_fan", 2);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->model, nullptr);
    CStageAnimation prop(m, nullptr);
    const uint32_t n = m->model->node_count;
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(prop.NodeCount(), n);
    ASSERT_TRUE(prop.IsReady());
    // One matrix is 64 bytes, so with 3 nodes the draw matrices start 192 bytes into a buffer of
    // 384.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(prop.worldMatrices) - reinterpret_cast<uint8_t*>(prop.nodeMatrices),
              ptrdiff_t(n) * 64);
    EXPECT_EQ(prop.model, m->model);
}

TEST_F(StagePropAnimation, TheBoxIsTheModelBoundsGrownBy1Point6) {
    CMesh* m = MakeProp("s_o_fan", 0);
    ASSERT_NE(m, nullptr);
    CStageAnimation prop(m, nullptr);
    const float* c = m->model->bounds[0];
    const float* e = m->model->bounds[1];
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(prop.boundingSphere[a], c[a]) << a;
    for (int a = 0; a < 4; ++a) EXPECT_FLOAT_EQ(prop.extent[a], e[a] * 1.6f) << a;
    // The radius is the length of the grown half-extent: sqrt(2.56 + 10.24 + 10.24) = sqrt(23.04)
    // = 4.8. The fourth extent value is scaled as well but plays no part in the radius.
    const float r = std::sqrt(prop.extent[0] * prop.extent[0] + prop.extent[1] * prop.extent[1] +
                              prop.extent[2] * prop.extent[2]);
    EXPECT_FLOAT_EQ(prop.boundingSphere[3], r);
    // Half-extent (1, 2, 2): extent (1.6, 3.2, 3.2) and a radius of 4.8.
    ASSERT_EQ(e[0], 1.0f);
    ASSERT_EQ(e[1], 2.0f);
    ASSERT_EQ(e[2], 2.0f);
    EXPECT_FLOAT_EQ(prop.boundingSphere[3], 4.8f);
    EXPECT_EQ(prop.lightStateOff, 0);
    EXPECT_EQ(prop.nearLightCount, 0);
    EXPECT_EQ(prop.nearLights[0], -1);
}

TEST_F(StagePropAnimation, TheFirstMaterialsNameCarriesTheLightStateTag) {
    CMesh* m = MakeProp("s_o_sign[lsoff]", 0);
    ASSERT_NE(m, nullptr);
    CStageAnimation prop(m, nullptr);
    EXPECT_EQ(prop.lightStateOff, 1);
}

TEST_F(StagePropAnimation, TheMotionHasASlotForEveryEntryOfTheAnimationFile) {
    CMesh* m = MakeProp("s_o_fan", 1);
    ASSERT_NE(m, nullptr);
    for (uint32_t count : {1u, 3u}) {
        zelk_test::gmt_spec spec;
        spec.name = "fan" + std::to_string(count);
        for (uint32_t k = 0; k < count; ++k) {
            zelk_test::gmt_motion motion;
            motion.name = "m" + std::to_string(k);
            motion.length = 30 + k;
            motion.key_times = {{0, 10}};
            // The track is bound to a node by name, here the one extra node that MakeProp added.
            motion.nodes = {{"part0", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 0, 0})}}}};
            spec.motions.push_back(motion);
        }
        std::vector<uint8_t> bytes = zelk_test::gmt_build(spec);
        // Linking works on the bytes in place and comes before the acquire, which takes the same
        // buffer. The vector stays in scope until after the release.
        ASSERT_EQ(vqd::cgs_gmt_link(bytes.data(), bytes.size()), 0);
        vqd::cgs_gmt_resource* file = vqd::cgs_gmt_resource_acquire(bytes.data(), bytes.size());
        ASSERT_NE(file, nullptr);
        {
            CStageAnimation prop(m, file);
            ASSERT_TRUE(prop.IsReady());
            EXPECT_EQ(prop.motion->GetNextSlot(), count);
            // Lengths are 30, 31 and 32 for three motions, so the last slot must report 32; this
            // shows that slots follow the order of the file.
            EXPECT_EQ(prop.motion->GetSlotFrameCount(count - 1), int32_t(30 + count - 1));
            EXPECT_TRUE(prop.motion->IsLooping());
        }
        vqd::cgs_gmt_resource_release(file);
    }
}

TEST(StagePropAnimationNoModel, AnEntryWithoutAModelGetsNoBufferAndNoMotion) {
    CMesh empty(static_cast<vqd::cgs_model*>(nullptr));
    CStageAnimation prop(&empty, nullptr);
    EXPECT_FALSE(prop.IsReady());
    EXPECT_EQ(prop.nodeMatrices, nullptr);
    EXPECT_EQ(prop.motion, nullptr);
    prop.ChooseNearLights();  // no light manager: none chosen
    EXPECT_EQ(prop.nearLightCount, 0);
}

}  // namespace stagedraw_prop_anim_test
}  // namespace
