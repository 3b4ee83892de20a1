// The second gallery's view record: its inner part reaching right of the centre line, the side planes of a
// projection alone, and the record filled as soon as the level controller exists.
#include "src/minigame/31Shooting2/shooting2_view_frustum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/camera/camera_manager.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "src/minigame/31Shooting2/shooting2_level_control.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"

using namespace MGShooting;

namespace {

void Frustum2Projection(float a, float b, float* p) {
    for (int32_t i = 0; i < 16; ++i) p[i] = 0.0f;
    p[0] = 1.0f / a;
    p[5] = 1.0f / b;
    p[10] = -1.0f;
    p[11] = -1.0f;
}

void ExpectPlane(const float* got, const float* want, const char* what) {
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
}

TEST(Shooting2ViewFrustum, InnerPartReachesAsFarRightAsLeft) {
    MGShooting2ViewFrustum f;
    EXPECT_EQ(MGShooting2ViewFrustum::Instance(), &f);
    EXPECT_NE(MGShootingViewFrustum::Instance(), &f);  // the first gallery's slot stays its own
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float p[16];
    Frustum2Projection(0.5f, 0.25f, p);
    f.BuildFrom(identity, p);
    const struct {
        int32_t row;
        float plane[4];
        const char* what;
    } cases[] = {
        {12, {-0.92848f, 0, -0.37139f, 0}, "inner right (view)"},
        {13, {0.92848f, 0, -0.37139f, 0}, "inner left (view)"},
        {14, {0, -0.98058f, -0.19612f, 0}, "inner top (view)"},
        {15, {0, 0.98058f, -0.19612f, 0}, "inner bottom (view)"},
        {8, {-0.92848f, 0, -0.37139f, 0}, "inner right (world)"},
        {9, {0.92848f, 0, -0.37139f, 0}, "inner left (world)"},
        {10, {0, -0.98058f, -0.19612f, 0}, "inner top (world)"},
        {11, {0, 0.98058f, -0.19612f, 0}, "inner bottom (world)"},
    };
    for (const auto& c : cases) ExpectPlane(f.m_rows[c.row], c.plane, c.what);

    // The first gallery keeps its inner right edge on the centre line.
    MGShootingViewFrustum g1;
    g1.BuildFrom(identity, p);
    const float centreLine[4] = {-1, 0, 0, 0};
    ExpectPlane(g1.m_rows[12], centreLine, "gallery 1 inner right");
}

TEST(Shooting2ViewFrustum, TurnedCameraPutsTheInnerRightPlaneRightOfTheAxis) {
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const float axes[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    const float eye[3] = {1, 2, 3};
    float view[16] = {};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t i = 0; i < 3; ++i) view[4 * r + i] = axes[i][r];
    for (int32_t i = 0; i < 3; ++i) view[12 + i] = -(axes[i][0] * eye[0] + axes[i][1] * eye[1] + axes[i][2] * eye[2]);
    view[15] = 1.0f;
    float p[16];
    Frustum2Projection(0.5f, 0.25f, p);
    MGShooting2ViewFrustum f;
    f.BuildFrom(view, p);
    const float want[4] = {-0.77725f, 0, -0.62919f, 2.66481f};
    ExpectPlane(f.m_rows[8], want, "inner right in the world");
    // A point four units ahead on the view axis is well inside; one at 0.4 of the half-width right of it
    // lies on the plane.
    const float* pl = f.m_rows[8];
    const float ahead[3] = {eye[0] - 4 * axes[2][0], eye[1] - 4 * axes[2][1], eye[2] - 4 * axes[2][2]};
    EXPECT_GT(pl[0] * ahead[0] + pl[1] * ahead[1] + pl[2] * ahead[2] + pl[3], 1.0f);
    const float edge[3] = {ahead[0] + 1.6f * c, ahead[1], ahead[2] + 1.6f * s};  // x = 0.8 * 0.5 * 4
    EXPECT_NEAR(pl[0] * edge[0] + pl[1] * edge[1] + pl[2] * edge[2] + pl[3], 0.0f, 1e-5f);
}

TEST(Shooting2ViewFrustum, SidePlanesOfAProjectionAlone) {
    float p[16];
    Frustum2Projection(0.5f, 0.25f, p);
    float planes[4][4];
    for (auto& pl : planes)
        for (float& v : pl) v = 7.0f;
    MGShooting2ViewFrustum::MakeSidePlanes(planes, p);
    const float want[4][4] = {{-0.89443f, 0, -0.44721f, 0},
                              {0.89443f, 0, -0.44721f, 0},
                              {0, -0.97014f, -0.24254f, 0},
                              {0, 0.97014f, -0.24254f, 0}};
    const char* names[4] = {"right", "left", "top", "bottom"};
    for (int32_t i = 0; i < 4; ++i) ExpectPlane(planes[i], want[i], names[i]);

    // The same as the full view planes of the record built from that projection.
    MGShooting2ViewFrustum f;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    f.BuildFrom(identity, p);
    for (int32_t i = 0; i < 4; ++i) ExpectPlane(planes[i], f.m_rows[20 + i], names[i]);

    // A projection with a zero diagonal has no finite planes: nothing is written.
    float flat[16] = {};
    float untouched[4][4];
    for (auto& pl : untouched)
        for (float& v : pl) v = 7.0f;
    MGShooting2ViewFrustum::MakeSidePlanes(untouched, flat);
    for (const auto& pl : untouched)
        for (float v : pl) EXPECT_EQ(v, 7.0f);
}

TEST(Shooting2ViewFrustum, LevelControllerFillsTheRecordFromTheCurrentCamera) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    auto* cam = MGShooting2CamLerp::Start(nullptr, 0.0f);
    ASSERT_NE(cam, nullptr);
    const float eye[3] = {4, 5, 6}, target[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i) cam->m_eye[i] = eye[i], cam->m_target[i] = target[i];
    cam->StoreLookAt();
    world.cameras->Update();
    ASSERT_EQ(world.cameras->GetCurrentCamera(), cam);

    MGShooting2LevelControl control;
    const MGShooting2ViewFrustum& f = control.m_frustum;
    EXPECT_EQ(MGShooting2ViewFrustum::Instance(), &f);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(f.m_rows[7][i], eye[i], 1e-4f) << i;
    // The gun's planes exist at once: the target, straight ahead, lies inside all four.
    for (int32_t k = 8; k < 12; ++k) {
        const float* r = f.m_rows[k];
        EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1.0f, 1e-4f) << k;
        EXPECT_GT(r[0] * target[0] + r[1] * target[1] + r[2] * target[2] + r[3], 0.0f) << k;
    }
}

}  // namespace
