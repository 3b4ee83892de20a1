// A fighter's bone matrices come from its motion's posed skeleton; without one every bone sits at the root.
#include <gtest/gtest.h>

#include <cstring>

#include "src/human.h"
#include "src/human_hands.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {
namespace fighter_bone_test {

using hits_test::HitsFighter;

// Bone n sits at (n, 2, 0) in the model, its axes turned a quarter turn about y; the motion stands at x = 5.
const float (*NumberedBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[70][16];
    for (int n = 0; n < 70; ++n) {
        float* b = bones[n];
        std::memset(b, 0, 16 * sizeof(float));
        b[2] = -1.0f;  // x axis -> -z
        b[5] = 1.0f;
        b[8] = 1.0f;   // z axis -> x
        b[15] = 1.0f;
        b[12] = float(n);
        b[13] = 2.0f;
    }
    *count = 70;
    return bones;
}
void AtFive(Motion::HumanMotion*, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
    out[12] = 5.0f;
}

TEST(FighterBones, BoneMatricesFollowTheMotionsSkeletonElseTheRoot) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneMatrices = &NumberedBones;
    g_HumanMotionServices.worldMatrix = &AtFive;
    HitsFighter f{kRoleEnemy};
    f.m_position = {1.0f, 0.5f, -3.0f, 1.0f};
    f.m_angle = 0;
    Motion::HumanMotion* const own = f.m_motion;
    int motionStandIn = 0;
    struct Case {
        bool motion;
        int32_t bone;
        float x, y, z;
        float axisXz;  // the z component of the bone's x axis
    } const cases[] = {
        {true, 10, 15.0f, 2.0f, 0.0f, -1.0f},
        {true, 50, 55.0f, 2.0f, 0.0f, -1.0f},
        {true, 70, 1.0f, 0.5f, -3.0f, 0.0f},  // past the skeleton: the root
        {false, 10, 1.0f, 0.5f, -3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        f.m_motion = c.motion ? reinterpret_cast<Motion::HumanMotion*>(&motionStandIn) : nullptr;
        float body[4][4];
        f.GetBodyBoneMatrix(c.bone, body);
        EXPECT_FLOAT_EQ(body[3][0], c.x) << c.motion << " bone " << c.bone;
        EXPECT_FLOAT_EQ(body[3][1], c.y);
        EXPECT_FLOAT_EQ(body[3][2], c.z);
        EXPECT_FLOAT_EQ(body[0][2], c.axisXz);
        float flat[16];
        f.GetBoneMatrix(c.bone, flat);
        EXPECT_FLOAT_EQ(flat[12], c.x) << c.motion << " bone " << c.bone;
        EXPECT_FLOAT_EQ(flat[13], c.y);
        EXPECT_FLOAT_EQ(flat[14], c.z);
    }
    f.m_motion = own;
    g_HumanMotionServices = saved;
}

}  // namespace fighter_bone_test
}  // namespace
