// A fighter's bone matrices come from its motion's posed skeleton; without one every bone sits at the root.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/fighter/fighter_body.h"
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

// Bone 10's third axis: (0, h, sqrt(1 - h^2)) with h scripted; the motion plays a scripted motion id.
float g_bone10Height = 0.0f;
int32_t g_playing = 0;
const float (*TiltedBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[16][16];
    for (auto& b : bones) {
        std::memset(b, 0, sizeof b);
        b[0] = b[5] = b[10] = b[15] = 1.0f;
    }
    bones[10][8] = 0.0f;
    bones[10][9] = g_bone10Height;
    bones[10][10] = std::sqrt(1.0f - g_bone10Height * g_bone10Height);
    *count = 16;
    return bones;
}
int32_t PlayingId(Motion::HumanMotion*) { return g_playing; }

TEST(FighterBones, LyingPoseFromTheMotionAndBoneTen) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneMatrices = &TiltedBones;
    g_HumanMotionServices.worldMatrix = &AtFive;
    g_HumanMotionServices.currentMotionId = &PlayingId;
    HitsFighter f{kRoleEnemy};
    Motion::HumanMotion* const own = f.m_motion;
    int motionStandIn = 0;
    struct Case {
        bool motion;
        int32_t playing;
        float height;
        uint8_t field;
        int32_t pose;
        int32_t playingNo;
    } const cases[] = {
        {true, 100, 0.0f, 0, 1, 100},     // axis level: -0 is below 0.4
        {true, 100, -0.3f, 0, 1, 100},    // 0.3 below 0.4
        {true, 100, -0.5f, 1, 0, 100},    // 0.5 is not
        {true, 229, -0.9f, 0, 1, 229},    // the two lying motions answer 1 whatever the bone
        {true, 2864, -0.9f, 0, 1, 2864},
        {false, 229, 0.0f, 0, 0, 7},      // no motion: the fields
        {false, 229, 0.0f, 1, 1, 7},
    };
    for (const Case& c : cases) {
        f.m_motion = c.motion ? reinterpret_cast<Motion::HumanMotion*>(&motionStandIn) : nullptr;
        g_playing = c.playing;
        g_bone10Height = c.height;
        f.lyingPose = c.field;
        f.playingMotionNo = 7;
        EXPECT_EQ(f.TestLyingPose(), c.pose) << c.motion << " " << c.playing << " " << c.height;
        EXPECT_EQ(f.GetPlayingMotionNo(), c.playingNo);
    }
    f.m_motion = own;
    g_HumanMotionServices = saved;
}


// The body points of one pose: each point is its offset carried by its bone's world matrix (the root past the
// skeleton), as the bone query answers it alone, while the motion is asked for its matrices once a call.
int g_boneFetches = 0;
int g_worldFetches = 0;
uint32_t g_skeletonBones = 0;
const float (*CountedBones(Motion::HumanMotion*, uint32_t* count))[16] {
    ++g_boneFetches;
    static float bones[70][16];
    for (int n = 0; n < 70; ++n) {
        float* b = bones[n];
        std::memset(b, 0, 16 * sizeof(float));
        b[1] = 1.0f;  // x axis -> y
        b[4] = -1.0f;  // y axis -> -x
        b[10] = 1.0f;
        b[15] = 1.0f;
        b[12] = 0.25f * float(n);
        b[13] = 1.0f + 0.125f * float(n);
        b[14] = -0.5f * float(n);
    }
    *count = g_skeletonBones;
    return bones;
}
void CountedWorld(Motion::HumanMotion* m, float out[16]) {
    ++g_worldFetches;
    AtFive(m, out);
    out[13] = 0.75f;
}

TEST(FighterBones, BodyPointsOfOnePoseFetchTheMotionsMatricesOnce) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneMatrices = &CountedBones;
    g_HumanMotionServices.worldMatrix = &CountedWorld;
    HitsFighter f{kRoleEnemy};
    f.m_position = {1.0f, 0.5f, -3.0f, 1.0f};
    f.m_angle = 0x2000;
    Motion::HumanMotion* const own = f.m_motion;
    int motionStandIn = 0;
    f.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    float offsets[kBodyPointCount][4];
    for (int32_t i = 0; i < kBodyPointCount; ++i)
        for (int k = 0; k < 4; ++k) offsets[i][k] = 0.1f * float(i + 1) - 0.3f * float(k);
    struct Case {
        uint32_t skeleton;  // bones the posed skeleton has
        int worldFetches;   // the world matrix is wanted only for a bone the skeleton has
    } const cases[] = {{70, 1}, {27, 1}, {0, 0}};
    for (const Case& c : cases) {
        g_skeletonBones = c.skeleton;
        float expected[kBodyPointCount][4];
        for (int32_t i = 0; i < kBodyPointCount; ++i) {
            float m[4][4];
            f.GetBodyBoneMatrix(kBodyPointBones[i], m);
            const float* o = offsets[i];
            for (int k = 0; k < 3; ++k) expected[i][k] = o[0] * m[0][k] + o[1] * m[1][k] + o[2] * m[2][k] + m[3][k];
            expected[i][3] = o[3];
        }
        g_boneFetches = g_worldFetches = 0;
        float points[kBodyPointCount][4];
        f.UpdateBodyPoints(points, kBodyPointCount, offsets);
        EXPECT_EQ(std::memcmp(points, expected, sizeof points), 0) << "skeleton " << c.skeleton;
        EXPECT_EQ(g_boneFetches, 1) << "skeleton " << c.skeleton;
        EXPECT_EQ(g_worldFetches, c.worldFetches) << "skeleton " << c.skeleton;
    }
    f.m_motion = own;
    g_HumanMotionServices = saved;
}

}  // namespace fighter_bone_test
}  // namespace
