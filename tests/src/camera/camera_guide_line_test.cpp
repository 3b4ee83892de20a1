#include "src/camera/camera_guide_line.h"

#include <gtest/gtest.h>

#include "src/camera/camera_chase.h"
#include "src/camera/camera_guide.h"
#include "src/camera/camera_math.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

using Guide = camtest::CameraTest;

// No target offset and no dead zone, so a camera's target snaps exactly onto the player.
void NoOffset(CCameraStage* c) {
    for (float& v : c->m_targetOffset) v = 0.0f;
    c->m_deadZone = 0.0f;
}

TEST(CameraLine, APointBeyondEitherEndTakesThatEnd) {
    const float a[4] = {0, 0, 0, 0}, b[4] = {10, 0, 0, 0};
    struct Case {
        float x, y, t;
    };
    const Case cases[] = {{-5, 3, 0.0f}, {2.5f, 7, 0.25f}, {14, -2, 1.0f}, {10, 0, 1.0f}};
    for (const Case& c : cases) {
        const float p[4] = {c.x, c.y, 0, 0};
        EXPECT_NEAR(CameraLineParameter(p, a, b), c.t, 1e-6f) << c.x;
    }
    EXPECT_EQ(CameraLineParameter(a, a, a), 0.0f);  // a line of no length
}

// Guide points come from the stage's camera data by index: an index beyond the class's guide points is ignored
// and leaves everything after them alone.
TEST_F(Guide, GuidePointsBeyondTheClassesOwnAreIgnored) {
    CCameraAlley alley;
    CCameraPan pan;
    CCameraQuad quad;
    for (CCameraGuideLine* c : {static_cast<CCameraGuideLine*>(&alley), static_cast<CCameraGuideLine*>(&pan),
                                static_cast<CCameraGuideLine*>(&quad)}) {
        const uint32_t lines = c->m_lineCount, points = c->m_pointCapacity;
        for (uint32_t i = 0; i <= 4; ++i) {
            const float p[4] = {float(i + 1), float(i + 2), float(i + 3), 0};
            c->SetLinePoint(i, p);
        }
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(c->m_line[i][0], i < lines ? float(i + 1) : 0.0f) << lines << " lines, row " << i;
        EXPECT_EQ(c->m_lineCount, lines);
        EXPECT_EQ(c->m_pointCapacity, points);
    }
}

TEST_F(Guide, GuidePointsComeFromTheAreasBoxAndTurnWithARotatedBox) {
    zelk_test::RangeFileSpec box = AreaBox(4, {10, 1, 0, 1}, {2, 1, 3, 0}, 0, 0);
    zelk_test::RangeFileSpec turned = AreaBox(5, {10, 1, 0, 1}, {2, 1, 3, 0}, 0, 0);
    turned.shape = stage::kRangeShapeRotatedBox;
    turned.rotation = {0, 1, 0, 0};  // half a turn about y
    ASSERT_NE(LoadStageRanges({box, turned}), nullptr);
    float line[2][4] = {};
    CameraGuidePointsFromArea(4, line, 2);
    EXPECT_EQ(line[0][0], 8.0f);
    EXPECT_EQ(line[0][2], 3.0f);
    EXPECT_EQ(line[1][2], -3.0f);
    CameraGuidePointsFromArea(5, line, 2);
    EXPECT_NEAR(line[0][0], 12.0f, 1e-5f);
    EXPECT_NEAR(line[0][2], -3.0f, 1e-5f);
    float untouched[2][4] = {{7, 7, 7, 0}, {8, 8, 8, 0}};
    CameraGuidePointsFromArea(99, untouched, 2);  // no record: the data's points stay
    EXPECT_EQ(untouched[0][0], 7.0f);
}

CCameraPath* MakePath(bool withTargets) {
    auto* path = new CCameraPath();
    const float a[4] = {0, 0, 0, 0}, b[4] = {10, 0, 0, 0};
    path->SetLinePoint(0, a);
    path->SetLinePoint(1, b);
    for (uint32_t i = 0; i < 3; ++i) {
        const float eye[4] = {5.0f * float(i), 3, 5, 0}, target[4] = {5.0f * float(i), 2.0f + float(i), 0, 0};
        path->SetPointFov(i, 40.0f + 10.0f * float(i));
        path->SetPointEye(i, eye);
        if (withTargets) path->SetPointTarget(i, target);
    }
    path->m_pointCount = 3;
    NoOffset(path);
    return path;
}

TEST_F(Guide, ThePathCameraFollowsItsCurveAndTakesItsHeightOnlyFromGivenTargets) {
    PlayerPositionStandIn[0] = 5.0f;  // the middle of the guide line: t = 0.5
    auto* with = MakePath(true);
    cameras->SetCurrentCamera(Add(with), 0);
    EXPECT_NEAR(with->m_eye[0], 5.0f, 1e-4f);
    EXPECT_NEAR(with->GetFovDegrees(), 50.0f, 1e-3f);
    EXPECT_NEAR(with->m_target[1], 3.0f, 1e-4f);  // the curve's target height (2, 3, 4 at t = 0.5)
    auto* without = MakePath(false);
    cameras->SetCurrentCamera(Add(without), 0);
    EXPECT_NEAR(without->m_target[1], 0.0f, 1e-4f);  // the followed point's height
    // No points: the last view stays.
    auto* empty = new CCameraPath();
    const float eye[4] = {1, 2, 3, 0};
    empty->SetEye(eye);
    cameras->SetCurrentCamera(Add(empty), 0);
    EXPECT_EQ(empty->m_eye[2], 3.0f);
}

TEST_F(Guide, APanCameraEnteredFromATalkEasesItsTargetIn) {
    CurrentMissionStandIn = &mission;
    auto* talk = new CCameraStatic(kCameraKindTalk);
    const float te[4] = {0, 2, 10, 0}, tt[4] = {0, 2, 0, 0};
    talk->SetEye(te);
    talk->SetTarget(tt);
    const int32_t it = Add(talk);
    auto* pan = new CCameraPan();
    const float eye0[4] = {0, 3, 8, 0}, a[4] = {-5, 0, 0, 0}, b[4] = {5, 0, 0, 0};
    pan->SetPointFov(0, 45.0f);
    pan->SetPointEye(0, eye0);
    pan->SetLinePoint(0, a);
    pan->SetLinePoint(1, b);
    pan->m_pointCount = 1;
    pan->m_blendCurve = 0;
    pan->m_blendTime = 10.0f / 60.0f;
    NoOffset(pan);
    const int32_t ip = Add(pan);
    PlayerPositionStandIn[0] = 4.0f;
    cameras->SetCurrentCamera(it, 0);
    cameras->RequestSwitch(ip, 1, 0);
    Frame();
    EXPECT_TRUE(pan->m_fromTalk);
    // One frame in, the target has covered about a tenth of the way, not jumped.
    EXPECT_GT(pan->m_target[0], 0.0f);
    EXPECT_LT(pan->m_target[0], 1.0f);
    // After the blend the target is the smoothed point, which closes a quarter of its gap each frame.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(pan->m_target[0], 4.0f, 1e-3f);
}

TEST_F(Guide, ARailPointNearTheTargetStaysTheEye) {
    auto* rail = new CCameraRail();
    const float e0[4] = {0, 1, 1, 0}, e1[4] = {10, 1, 20, 0}, a[4] = {0, 0, 0, 0}, b[4] = {10, 0, 0, 0};
    rail->SetPointFov(0, 40.0f);
    rail->SetPointFov(1, 60.0f);
    rail->SetPointEye(0, e0);
    rail->SetPointEye(1, e1);
    rail->SetLinePoint(0, a);
    rail->SetLinePoint(1, b);
    rail->m_pointCount = 2;
    NoOffset(rail);
    const int32_t id = Add(rail);
    cameras->SetCurrentCamera(id, 0);  // player at the origin: t = 0, rail point (0, 1, 1), within 2.0
    EXPECT_NEAR(rail->m_eye[2], 1.0f, 1e-5f);
    PlayerPositionStandIn[0] = 10.0f;  // t = 1: rail point (10, 1, 20) is far: 0.75 of the way in
    cameras->SetCurrentCamera(0, 0);
    cameras->SetCurrentCamera(id, 0);
    EXPECT_NEAR(rail->m_eye[2], 5.0f, 1e-4f);
    EXPECT_NEAR(rail->GetFovDegrees(), 60.0f, 1e-3f);
}

TEST_F(Guide, TheQuadCameraIsBilinearInItsRectangle) {
    auto* quad = new CCameraQuad();
    const float p[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        quad->SetLinePoint(i, p[i]);
        const float eye[4] = {float(i) * 4.0f, 5, 0, 0};
        quad->SetPointEye(i, eye);
        quad->SetPointFov(i, 40.0f + 4.0f * float(i));
    }
    quad->m_pointCount = 4;
    NoOffset(quad);
    PlayerPositionStandIn[0] = 5.0f;  // v = 0.5 along P0-P1
    PlayerPositionStandIn[2] = 10.0f;  // u = 0 along P0-P2
    cameras->SetCurrentCamera(Add(quad), 0);
    EXPECT_NEAR(quad->m_eye[0], 2.0f, 1e-4f);  // between points 0 (x 0) and 1 (x 4)
    EXPECT_NEAR(quad->GetFovDegrees(), 42.0f, 1e-3f);
}

// The quad's height comes from its blended control target whenever that is a target at all: a quad whose
// first point has no target still takes the height of the targets it was given.
TEST_F(Guide, TheQuadCameraTakesItsHeightFromTheBlendedTargetsItWasGiven) {
    struct Case {
        const char* what;
        uint32_t firstTarget;  // control points from this index get a target
        float height;
    };
    const Case cases[] = {{"every point has a target", 0, 4.0f}, {"point 0 has none", 1, 4.0f}, {"no targets", 4, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* quad = new CCameraQuad();
        const float p[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}};
        for (uint32_t i = 0; i < 4; ++i) {
            quad->SetLinePoint(i, p[i]);
            const float eye[4] = {float(i) * 4.0f, 5, 0, 0}, target[4] = {float(i), 4, 0, 0};
            quad->SetPointEye(i, eye);
            quad->SetPointFov(i, 40.0f);
            if (i >= c.firstTarget) quad->SetPointTarget(i, target);
        }
        quad->m_pointCount = 4;
        NoOffset(quad);
        PlayerPositionStandIn[0] = 10.0f;  // u = 1 along P0-P2 and v = 1 along P0-P1: all on point 3
        PlayerPositionStandIn[2] = 0.0f;
        cameras->SetCurrentCamera(Add(quad), 0);
        EXPECT_NEAR(quad->m_target[1], c.height, 1e-4f);
        EXPECT_NEAR(quad->m_targetOffset[1], c.height, 1e-4f);
    }
}

TEST_F(Guide, TheSquareCameraLooksAtItsBilinearTargetWhileThePlayerOnlyPicksThePlace) {
    auto* square = new CCameraSquare();
    const float p[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        square->SetLinePoint(i, p[i]);
        const float eye[4] = {float(i) * 4.0f, 5, 0, 0};
        const float target[4] = {20.0f + float(i) * 8.0f, 3, -6, 0};
        square->SetPointEye(i, eye);
        square->SetPointTarget(i, target);
        square->SetPointFov(i, 40.0f + 4.0f * float(i));
    }
    square->m_pointCount = 4;
    NoOffset(square);
    PlayerPositionStandIn[0] = 5.0f;   // v = 0.5 along P0-P1
    PlayerPositionStandIn[2] = 10.0f;  // u = 0 along P0-P2
    cameras->SetCurrentCamera(Add(square), 0);
    // Halfway between control points 0 and 1: the target is theirs, far from the player.
    EXPECT_NEAR(square->m_target[0], 24.0f, 1e-4f);
    EXPECT_NEAR(square->m_target[1], 3.0f, 1e-4f);
    EXPECT_NEAR(square->m_target[2], -6.0f, 1e-4f);
    EXPECT_NEAR(square->m_eye[0], 2.0f, 1e-4f);
    EXPECT_NEAR(square->GetFovDegrees(), 42.0f, 1e-3f);
    // The player walks to u = 1 (the P2-P3 edge), v still 0.5: the place, not the target, follows the player.
    PlayerPositionStandIn[2] = 0.0f;
    for (int i = 0; i < 200; ++i) cameras->Update();
    EXPECT_NEAR(square->m_target[0], 40.0f, 1e-3f);  // between control points 2 (28) and 3 (52)
    EXPECT_NEAR(square->m_eye[0], 10.0f, 1e-3f);
}

TEST_F(Guide, TheBothCameraTakesTheSideOfTheNearerHalf) {
    auto* both = new CCameraBoth();
    const float a[4] = {0, 0, 0, 0}, b[4] = {10, 0, 0, 0};
    both->SetLinePoint(0, a);
    both->SetLinePoint(1, b);
    for (uint32_t i = 0; i < 4; ++i) {
        const float eye[4] = {float(i), 2, 5, 0};
        both->SetPointEye(i, eye);
        both->SetPointFov(i, 50.0f);
    }
    both->m_pointCount = 4;
    NoOffset(both);
    PlayerPositionStandIn[0] = 2.0f;
    cameras->SetCurrentCamera(Add(both), 0);
    EXPECT_EQ(both->m_side, 1u);
    // Side 1 at t = 0.2: eye = 0.8 x eye1 + 0.2 x eye3.
    EXPECT_NEAR(both->m_eye[0], 1.4f, 1e-4f);
}

TEST_F(Guide, TheAlleyEyeKeepsItsOffsetFromTheTargetAtEntry) {
    auto* alley = new CCameraAlley();
    const float offset[4] = {0, 2, 4, 0};
    alley->SetPointEye(3, offset);  // the index is ignored
    alley->SetPointFov(5, 35.0f);
    NoOffset(alley);
    PlayerPositionStandIn[0] = 1.0f;
    cameras->SetCurrentCamera(Add(alley), 0);
    EXPECT_NEAR(alley->m_eye[0], 1.0f, 1e-5f);
    EXPECT_NEAR(alley->m_eye[2], 4.0f, 1e-5f);
    EXPECT_NEAR(alley->GetFovDegrees(), 35.0f, 1e-3f);
    PlayerPositionStandIn[0] = 5.0f;
    Frame();
    EXPECT_NEAR(alley->m_eye[0], 1.0f, 1e-5f);  // no blend: the eye stays
    EXPECT_GT(alley->m_target[0], 1.0f);
}

// ---- chase camera

CCameraChase* MakeChase(uint32_t points) {
    auto* chase = new CCameraChase();
    for (uint32_t i = 0; i < points; ++i) {
        const float eye[4] = {-10.0f + 20.0f * float(i) / float(points > 1 ? points - 1 : 1), 2, 0, 0};
        chase->SetPointEye(i, eye);
        chase->SetPointFov(i, 50.0f);
    }
    chase->m_pointCount = points;
    chase->m_distance = 4.0f;
    NoOffset(chase);
    return chase;
}

TEST_F(Guide, AChaseCameraWithOnePointOnlyMovesItsTarget) {
    auto* chase = MakeChase(1);
    cameras->SetCurrentCamera(Add(chase), 0);
    PlayerPositionStandIn[2] = 3.0f;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(chase->m_eye[0], -10.0f);
    EXPECT_GT(chase->m_target[2], 0.0f);
}

TEST_F(Guide, AChaseCameraStartsAtTheNearerEndAndKeepsItsDistance) {
    auto* chase = MakeChase(2);  // a straight curve from x = -10 to x = 10 at height 2
    PlayerPositionStandIn[0] = 5.0f;
    const int32_t id = Add(chase);
    cameras->SetCurrentCamera(id, 0);
    // Entered near the x = 10 end: the search runs from t = 1 toward the point 4 away from the target
    // (x = 5 + 3.46).
    const CameraVec gap = CameraVec::Load(chase->m_eye) - CameraVec::Load(chase->m_target);
    EXPECT_NEAR(gap.Length3(), 4.0f, 0.05f);
    EXPECT_GT(chase->m_eye[0], 8.0f);
    PlayerPositionStandIn[0] = -5.0f;
    cameras->SetCurrentCamera(0, 0);
    cameras->SetCurrentCamera(id, 0);
    EXPECT_LT(chase->m_eye[0], -8.0f);
    float eye[4];
    chase->EvaluateCurve(0.5f, nullptr, eye, nullptr);
    EXPECT_NEAR(eye[0], 0.0f, 1e-5f);
}

// A target curve sets the height of the target and of the target offset to the curve's target at the eye's
// point; without targets both keep what they had.
TEST_F(Guide, AChaseTargetCurveDrivesTheTargetHeightAndUnsetTargetsLeaveIt) {
    for (const bool withTargets : {false, true}) {
        auto* chase = MakeChase(2);
        chase->m_targetOffset[1] = 0.5f;
        if (withTargets) {
            const float low[4] = {-10, 1, 0, 0}, high[4] = {10, 3, 0, 0};
            chase->SetPointTarget(0, low);
            chase->SetPointTarget(1, high);
        }
        PlayerPositionStandIn[0] = 4.0f;
        PlayerPositionStandIn[2] = 2.0f;
        const int32_t id = Add(chase);
        cameras->SetCurrentCamera(id, 0);
        for (int frame = 0; frame < 3; ++frame) {
            PlayerPositionStandIn[0] -= 1.0f;  // the eye slides along with the player
            Frame();
            float g[4];
            chase->EvaluateCurve(chase->m_curve, nullptr, nullptr, g);
            const float want = withTargets ? g[1] : 0.5f;
            if (withTargets) {
                ASSERT_NEAR(want, 1.0f + 2.0f * chase->m_curve, 1e-4f);
            }
            EXPECT_FLOAT_EQ(chase->m_targetOffset[1], want) << withTargets << " " << frame;
            EXPECT_FLOAT_EQ(chase->m_target[1], want) << withTargets << " " << frame;
        }
        cameras->SetCurrentCamera(0, 0);
        cameras->RemoveCamera(id, 0);
        Frame();
    }
}

// Where no point of the curve lies at the stage distance the search stops where the distance comes nearest
// to it: at the curve's closest point to a target too far away, and at the end it started from when that
// end is a local farthest point for a target too near.
TEST_F(Guide, AChaseSearchWithoutAPointAtTheDistanceSettlesWhereItComesNearest) {
    struct Case {
        float x, z, distance;
        float eyeX;
    };
    const Case cases[] = {
        {3.0f, 20.0f, 4.0f, 3.0f},    // every point too far: the closest point of the curve
        {20.0f, 10.0f, 4.0f, 10.0f},  // too far, the closest point is the end itself
        {3.0f, 1.0f, 30.0f, 10.0f},   // every point too near: it stays at the end it entered from
        {-3.0f, 1.0f, 30.0f, -10.0f},
    };
    for (const Case& c : cases) {
        auto* chase = MakeChase(2);
        chase->m_distance = c.distance;
        PlayerPositionStandIn[0] = c.x;
        PlayerPositionStandIn[2] = c.z;
        const int32_t id = Add(chase);
        cameras->SetCurrentCamera(id, 0);
        for (int frame = 0; frame < 3; ++frame) Frame();
        EXPECT_NEAR(chase->m_eye[0], c.eyeX, 0.05f) << c.x << " " << c.z << " " << c.distance;
        cameras->SetCurrentCamera(0, 0);
        cameras->RemoveCamera(id, 0);
        Frame();
    }
}

}  // namespace
