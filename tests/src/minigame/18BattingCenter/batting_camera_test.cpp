/*
 * Checks where the cage's cameras put their eye and look-at and how their field of view moves,
 * against geometry simple enough to work out by hand. The cameras ask a scripted scene for the
 * booth, the screen and the target corners, while the targets themselves belong to the field and
 * are matched to their corners by address. Cameras that continue from an earlier shot read it from
 * the camera history, so such tests open a fixed camera and Show it before opening the one under
 * test. Random choices are checked as ranges, from a fixed seed.
 */
#include "src/minigame/18BattingCenter/batting_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "src/minigame/18BattingCenter/batting_ball.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_human.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/18BattingCenter/batting_target.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "engine/collision/collision_world.h"
#include "tests/support/kctd_writer.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"

namespace {

// Angles are in radians: 25 degrees is 25 * pi / 180 = 0.43633.
constexpr float kFov25 = 0.43633235f;
constexpr float kFov40 = 0.69813174f;
constexpr float kFov50 = 0.8726647f;

MGBattingVec V(float x, float y, float z) { return {x, y, z, 0.0f}; }
MGBattingVec EyeOf(const CCameraBase& c) { return V(c.m_eye[0], c.m_eye[1], c.m_eye[2]); }
MGBattingVec LookOf(const CCameraBase& c) { return V(c.m_target[0], c.m_target[1], c.m_target[2]); }
// The order of the arguments sets the sign: x cross y gives +z, and y cross x gives -z.
MGBattingVec Cross(const MGBattingVec& a, const MGBattingVec& b) {
    return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// The vector must have a length, since the division by it is not guarded.
MGBattingVec Unit(const MGBattingVec& v) { return v * (1.0f / Length3(v)); }

// The cage as the cameras see it: one booth, the screen, and targets whose corners are given.
class CageScene final : public MGBattingCamScene {
public:
    // The booth number is ignored, so any booth asked for has the same frame.
    bool Booth(int32_t, MGBattingCamFrame* out) const override {
        *out = booth;
        return true;
    }
    bool ScreenPosition(MGBattingVec* out) const override {
        *out = screen;
        return true;
    }
    // Averages the corners. Unlike Corners and Box, which report an unknown target with 0 or
    // false, at() throws for one, so a target must be entered in the map before a camera asks for
    // its centre.
    MGBattingVec Centre(const MGBattingTarget& t) const override {
        const auto& c = corners.at(&t);
        MGBattingVec sum;
        for (const auto& p : c) sum = sum + p;
        return sum * (1.0f / static_cast<float>(c.size()));
    }
    // Writes as many points as the target has, four for the rectangles made by Target(); the
    // caller's array must have room for them.
    int32_t Corners(const MGBattingTarget& t, MGBattingVec* out) const override {
        const auto it = corners.find(&t);
        if (it == corners.end()) return 0;
        for (size_t i = 0; i < it->second.size(); ++i) out[i] = it->second[i];
        return static_cast<int32_t>(it->second.size());
    }
    bool Box(const MGBattingTarget& t, MGBattingVec* lo, MGBattingVec* hi) const override {
        // A box given by the test wins over the corners, which lets a target be framed in one
        // place and bounded in another.
        if (const auto b = boxes.find(&t); b != boxes.end()) {
            *lo = b->second.first, *hi = b->second.second;
            return true;
        }
        const auto it = corners.find(&t);
        if (it == corners.end()) return false;
        *lo = *hi = it->second[0];
        // Starting from the first corner instead of zero keeps the origin out of the box. Corners
        // from (1, 1, 10) to (3, 2, 10) give exactly those two points as lo and hi, whichever
        // order they are listed in.
        for (const auto& p : it->second) {
            lo->x = std::min(lo->x, p.x), lo->y = std::min(lo->y, p.y), lo->z = std::min(lo->z, p.z);
            hi->x = std::max(hi->x, p.x), hi->y = std::max(hi->y, p.y), hi->z = std::max(hi->z, p.z);
        }
        return true;
    }

    MGBattingCamFrame booth;
    MGBattingVec screen;
    // Keyed by address, so entries must be cleared along with the targets when a test empties the
    // field.
    std::map<const MGBattingTarget*, std::vector<MGBattingVec>> corners;
    // A bounding box of its own, where a test wants one apart from the corners.
    std::map<const MGBattingTarget*, std::pair<MGBattingVec, MGBattingVec>> boxes;
};

// Keeps a camera world, the field, the ball list and the scripted scene alive around each test.
// The scene is installed by address and taken out again first of all in TearDown, before anything
// it refers to goes.
class BattingCameras : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        history = std::make_unique<MGCameraHistory>();
        field = std::make_unique<MGBattingField>();
        balls = std::make_unique<MGBattingBallList>();
        // A booth whose aim is straight down +z from the origin: Z + 0.1 X + 0.05 Y = (0, 0, 1), H = 0.
        scene.booth.z = V(-0.1f, -0.05f, 1.0f);
        // The head point is the origin, 1.2 above this position, so expected eyes and look-ats can
        // be read directly as offsets.
        scene.booth.position = V(0.0f, -1.2f, 0.0f);
        oldScene = SetBattingCamScene(&scene);
        // A fixed seed makes the random side distances and floor positions repeat from run to run.
        g_Random15State = 7;
    }
    void TearDown() override {
        SetBattingCamScene(oldScene);
        balls.reset();
        field.reset();
        history.reset();
        g_Batting = saved;
    }
    // A main (or other) target on the wall with one rectangle between the two corners, at depth z.
    MGBattingTarget* Target(int32_t number, float x0, float y0, float x1, float y1, float z) {
        // The field owns the target; the returned pointer is good until the field is cleared. The
        // corners go round the rectangle, all at the one depth z.
        MGBattingTarget* t = field->Adopt(std::make_unique<MGBattingTarget>(number));
        scene.corners[t] = {V(x0, y0, z), V(x1, y0, z), V(x1, y1, z), V(x0, y1, z)};
        return t;
    }
    // Makes the camera current and takes the history from it.
    void Show(MGBattingCamBase* camera) {
        // The history is reset last, so that it takes the camera made current just before and not
        // the one shown earlier.
        world.cameras->SetCurrentCamera(camera->camId);
        world.cameras->Update();
        history->Reset();
    }

    mg_camera_test::CameraWorld world;
    MGBattingGlobals saved;
    std::unique_ptr<MGCameraHistory> history;
    std::unique_ptr<MGBattingField> field;
    std::unique_ptr<MGBattingBallList> balls;
    CageScene scene;
    const MGBattingCamScene* oldScene = nullptr;
};

}  // namespace

TEST_F(BattingCameras, TheAimEyeSettlesBehindTheHeadAndTheStickMovesItWithinItsLimits) {
    // The stick's travel is scaled so that two thirds of it reach the limit: 0.3 / (2/3) = 0.45 of
    // the 0.33 limit upward, and everything beyond two thirds is held at the limit.
    struct Case {
        float stickX, stickY;
        bool invert;
        float right, up;
    } cases[] = {
        {0.0f, 0.0f, false, 0.0f, 0.0f},
        {-2.0f / 3.0f, 0.0f, false, 0.792f, 0.0f},  // the limit is reached at two thirds
        {-1.0f, 0.0f, false, 0.792f, 0.0f},
        {1.0f, 0.0f, false, -0.792f, 0.0f},
        {0.0f, 2.0f / 3.0f, false, 0.0f, 0.33f},
        {0.0f, 2.0f / 3.0f, true, 0.0f, -0.33f},  // the inverted view's button
        {0.0f, 0.3f, false, 0.0f, 0.33f * 0.45f},
    };
    const MGBattingVec n = V(0, 0, 1), h = V(0, 0, 0);
    // Built from the direction looking back at the booth, right comes out as world (-1, 0, 0) and
    // up as (0, 1, 0). A stick pushed to the left therefore gives a positive offset along right,
    // which is a move toward world -x.
    const MGBattingVec right = Unit(Cross(V(0, 1, 0), n * -1.0f));
    const MGBattingVec up = Cross(n * -1.0f, right);
    for (const Case& c : cases) {
        CSIXAXISSlot slot;
        MGBattingPad* pad = MGBattingPad::Create();
        ASSERT_NE(pad, nullptr);
        pad->m_slot = &slot;
        slot.m_state.left_x = c.stickX;
        slot.m_state.left_y = c.stickY;
        // Bit 7 of the pressed buttons inverts the view; the same stick push then gives -0.33
        // instead of 0.33.
        slot.m_state.pressed = c.invert ? 1u << 7 : 0u;
        MGBattingCamTargeting* cam = MGBattingCamTargeting::Create();
        ASSERT_NE(cam, nullptr);
        // The eye eases toward its goal, so it needs many updates before it can be compared to
        // within 1e-4.
        for (int i = 0; i < 120; ++i) cam->Update();
        // With a centred stick the eye rests 1.65 behind the head point, at (0, 0, -1.65); the
        // offset is measured from there.
        const MGBattingVec offset = EyeOf(*cam) - (h - n * 1.65f);
        EXPECT_NEAR(Dot3(offset, right), c.right, 1e-4f) << c.stickX << "," << c.stickY;
        EXPECT_NEAR(Dot3(offset, up), c.up, 1e-4f) << c.stickX << "," << c.stickY;
        EXPECT_NEAR(Dot3(offset, n), 0.0f, 1e-4f);
        EXPECT_NEAR(Length3(LookOf(*cam) - h), 0.0f, 1e-6f) << "looks at the head point";
        // The slot is a local of this pass of the loop, so the pad lets go of it before it is
        // deleted.
        pad->m_slot = nullptr;
        delete pad;
        MGReleaseCamera(cam);
        world.cameras->Update();
    }
}

TEST_F(BattingCameras, AResetToTheBoothLeavesACameraWithinOneOfItsGoalsWhereItIs) {
    struct Case {
        MGBattingVec eyeOffset;
        bool moves;
    } cases[] = {{V(0.0f, 0.9f, 0.0f), false}, {V(0.7f, 0.7f, 0.0f), false}, {V(0.0f, 1.01f, 0.0f), true}};
    // The straight-line distance to this goal decides. The offset (0.7, 0.7, 0) is 0.99 long and
    // leaves the eye alone, although its parts add up to 1.4; 1.01 along one axis moves it.
    const MGBattingVec goal = V(0.0f, 0.0f, -1.65f);
    for (const Case& c : cases) {
        MGBattingCamTargeting* cam = MGBattingCamTargeting::Create();
        ASSERT_NE(cam, nullptr);
        const MGBattingVec start = goal + c.eyeOffset;
        // The look-at is already on the head point, so the eye's distance alone decides the
        // outcome.
        const float e[3] = {start.x, start.y, start.z}, t[3] = {0.0f, 0.0f, 0.0f};
        cam->SetEye(e);
        cam->SetTarget(t);
        cam->ResetToBooth(0);
        EXPECT_NEAR(Length3(EyeOf(*cam) - (c.moves ? goal : start)), 0.0f, 1e-5f) << c.eyeOffset.y;
        MGReleaseCamera(cam);
        world.cameras->Update();
    }
}

TEST_F(BattingCameras, TheAimFollowsTheWallsMainTargetsOrTheScreenAndTheBoothAimsWhileAnotherCameraShows) {
    MGBattingCamTargeting* cam = MGBattingCamTargeting::Create();
    ASSERT_NE(cam, nullptr);
    scene.screen = V(0.0f, 2.0f, 20.0f);
    float view[16];
    BattingLookAtView(view, V(0, 0, 0), V(0, 0, 1), V(0, 1, 0));
    // The aim is a slope, sideways or upward distance over depth: the screen at height 2 and depth
    // 20 gives 2 / 20 = 0.1. For the depth of -5 below the result is set to zero and not to a
    // negative slope.
    cam->UpdateAimOffset(view);
    EXPECT_NEAR(cam->aimX, 0.0f, 1e-6f);
    EXPECT_NEAR(cam->aimY, 0.1f, 1e-6f) << "no targets: the screen";
    scene.screen = V(0.0f, 2.0f, -5.0f);
    cam->UpdateAimOffset(view);
    EXPECT_EQ(cam->aimY, 0.0f) << "a screen behind gives no aim";

    // Only this target counts. Its box centre is (2, 1.5, 10), giving slopes of 0.2 and 0.15 in
    // size; if the corners near -9 below were taken in, they would pull the centre far off.
    Target(3, 1.0f, 1.0f, 3.0f, 2.0f, 10.0f);
    Target(-2, -9.0f, -9.0f, -8.0f, -8.0f, 10.0f);  // bonus and billboard targets do not count
    Target(-3, -9.0f, 9.0f, -8.0f, 8.0f, 10.0f);
    cam->UpdateAimOffset(view);
    // The box centre (2, 1.5, 10) seen along +z: the view's x runs along world -x.
    EXPECT_NEAR(cam->aimX, -0.2f, 1e-6f);
    EXPECT_NEAR(cam->aimY, 0.15f, 1e-6f);

    MGBattingVec point, dir;
    cam->GetAimRay(&point, &dir);
    EXPECT_NEAR(Length3(point - V(0, 0, 0)), 0.0f, 1e-6f) << "not current: the booth's head point";
    EXPECT_NEAR(Length3(dir - V(0, 0, 1)), 0.0f, 1e-6f);

    Show(cam);
    for (int i = 0; i < 120; ++i) cam->Update();
    cam->GetAimRay(&point, &dir);
    const MGBattingVec ray = V(0.2f, 0.15f, 1.0f);  // aimX r + aimY u - b with r = -x, u = y, b = -z
    EXPECT_NEAR(Length3(dir - Unit(ray)), 0.0f, 1e-4f);
    // The direction is normalised but the starting point uses the raw ray. From an eye at (0, 0,
    // -1.65) it is (0.33, 0.2475, 0), so the ray begins level with the head point in depth instead
    // of at the eye.
    EXPECT_NEAR(Length3(point - (EyeOf(*cam) + ray * 1.65f)), 0.0f, 1e-4f);
    MGReleaseCamera(cam);
}

TEST_F(BattingCameras, ABallTraceCameraAimsWideUntilTheBallIsMoreThanFiveAway) {
    struct Case {
        // The limit is exclusive: a ball exactly 5.0 from the eye keeps the wide view, and 5.01
        // starts to narrow it.
        float distance;
        bool narrows;
    } cases[] = {{5.0f, false}, {4.0f, false}, {5.01f, true}};
    for (const Case& c : cases) {
        MGBattingBallParams p;
        p.kind = kBallLoose;
        p.mode = kBallFree;
        p.position = V(0.0f, 0.0f, c.distance);
        MGBattingBall* ball = balls->Create(p);
        ASSERT_NE(ball, nullptr);
        MGBattingCamBallTrace* cam = MGBattingCamBallTrace::Open(0, ball);
        ASSERT_NE(cam, nullptr);
        const float e[3] = {0, 0, 0};
        cam->SetEye(e);
        // Open has already chosen an eye and a drift for it. Both are overwritten so that the
        // single Update measures precisely the distance in the table.
        cam->eyeVelocity = MGBattingVec{};
        cam->SetFov(kFov50);
        cam->Update();
        if (c.narrows) {
            EXPECT_LT(cam->GetFov(), kFov50 - 1e-3f) << c.distance;
        }
        else EXPECT_FLOAT_EQ(cam->GetFov(), kFov50) << c.distance;
        balls->Clear();
        cam->Update();  // a ball gone from the list is followed no further
        MGReleaseCamera(cam);
        world.cameras->Update();
    }
}

TEST_F(BattingCameras, ABoardCameraFramesItsTargetsAndFallsBackToFortyDegreesWithEveryCornerBehind) {
    // The previous camera stands at the booth's side of the wall.
    MGBattingCamFix* fix = MGBattingCamFix::Open(V(0.0f, 1.0f, -2.0f), V(0.0f, 1.0f, 10.0f));
    ASSERT_NE(fix, nullptr);
    Show(fix);

    Target(0, -1.0f, 0.0f, 1.0f, 2.0f, 10.0f);
    MGBattingCamPinup* pinup = MGBattingCamPinup::Open();
    ASSERT_NE(pinup, nullptr);
    EXPECT_GT(pinup->goalFov, 0.0f);
    EXPECT_NE(pinup->goalFov, kFov40);
    EXPECT_FLOAT_EQ(pinup->GetFov(), 0.25f * pinup->goalFov) << "it starts narrow";
    // The countdown stops at zero: 30 updates are six more than it needs, and it does not go
    // negative.
    EXPECT_EQ(pinup->countdown, 24);
    EXPECT_NEAR(Length3(LookOf(*pinup) - V(0.0f, 1.0f, 10.0f)), 0.0f, 1e-5f) << "at the box centre";
    for (int i = 0; i < 30; ++i) pinup->Update();
    EXPECT_EQ(pinup->countdown, 0);

    // The box lies ahead of the shot but every framed corner behind its eye.
    scene.corners.clear();
    field->Clear();
    MGBattingTarget* odd = field->Adopt(std::make_unique<MGBattingTarget>(-3));
    // The box at depth 10 gives the camera something ahead to look at, while the corners at -40
    // leave none in front of the eye to measure an angle from. The goal then has to be the fixed
    // 40 degrees.
    scene.corners[odd] = {V(-1, 0, -40), V(1, 0, -40), V(1, 2, -40), V(-1, 2, -40)};
    scene.boxes[odd] = {V(-1, 0, 10), V(1, 2, 10)};
    MGBattingCamBillboard* behind = MGBattingCamBillboard::Open();
    ASSERT_NE(behind, nullptr);
    EXPECT_FLOAT_EQ(behind->goalFov, kFov40);
    // The list's type is spelled out because the three pointers have different types, from which
    // no common element type can be deduced.
    for (MGBattingCamBase* c : std::initializer_list<MGBattingCamBase*>{fix, pinup, behind}) MGReleaseCamera(c);
    world.cameras->Update();
}

TEST_F(BattingCameras, APinupAreaCameraStartsFromALookAtAlreadyWithinTheRadiusAndArrivesInTwelveFrames) {
    MGBattingCamFix* fix = MGBattingCamFix::Open(V(0.0f, 1.0f, -2.0f), V(0.2f, 1.1f, 10.0f));
    ASSERT_NE(fix, nullptr);
    Show(fix);
    const MGBattingVec p = V(0.0f, 1.0f, 10.0f);
    MGBattingCamPinupAttraction* cam = MGBattingCamPinupAttraction::Open(p, 0.5f);
    ASSERT_NE(cam, nullptr);
    // The previous look-at lies sqrt(0.2² + 0.1²) = 0.224 from the area's centre, inside the
    // radius of 0.5, so it is taken over as it is.
    EXPECT_NEAR(Length3(LookOf(*cam) - V(0.2f, 1.1f, 10.0f)), 0.0f, 1e-6f) << "within the radius: unchanged";
    EXPECT_FLOAT_EQ(EyeOf(*cam).y, 1.0f);
    const float goal = cam->goalFov;
    // The goal is the angle the radius fills as seen from the eye: from 12 away it would be
    // atan2(0.5, 12), about 0.042 radians.
    EXPECT_NEAR(goal, std::atan2(0.5f, Length3(EyeOf(*cam) - p)), 1e-6f);
    // Eleven updates must still fall short and the twelfth must land on the goal, which fixes the
    // length of the move from both sides.
    for (int i = 0; i < 11; ++i) cam->Update();
    EXPECT_NE(cam->GetFov(), goal);
    cam->Update();
    EXPECT_NEAR(cam->GetFov(), goal, 1e-6f) << "exactly after twelve frames";
    const float settled = Length3(LookOf(*cam) - p);
    EXPECT_LT(settled, Length3(V(0.2f, 0.1f, 0.0f))) << "glides toward the area";

    const MGBattingCamFix* far = MGBattingCamFix::Open(V(0.0f, 1.0f, -2.0f), V(5.0f, 1.0f, 10.0f));
    Show(const_cast<MGBattingCamFix*>(far));
    MGBattingCamPinupAttraction* pulled = MGBattingCamPinupAttraction::Open(p, 0.5f);
    ASSERT_NE(pulled, nullptr);
    // This look-at starts 5 away from the centre and is drawn in along the same line until it is
    // 0.5 away: (5, 1, 10) becomes (0.5, 1, 10).
    EXPECT_NEAR(Length3(LookOf(*pulled) - V(0.5f, 1.0f, 10.0f)), 0.0f, 1e-5f) << "pulled onto the radius";
    for (MGBattingCamBase* c : std::initializer_list<MGBattingCamBase*>{fix, cam, const_cast<MGBattingCamFix*>(far), pulled})
        MGReleaseCamera(c);
    world.cameras->Update();
}

TEST_F(BattingCameras, AHumanCameraKeepsThePreviousLookAtWhenAskedYetFollowsTheFocusAfterwards) {
    MGBattingCamFix* fix = MGBattingCamFix::Open(V(0.0f, 1.5f, -3.0f), V(4.0f, 1.0f, 0.0f));
    ASSERT_NE(fix, nullptr);
    Show(fix);
    MGBattingHuman subject;  // a human without a body stands at the origin
    const MGBattingVec focus = BattingFocusPoint(subject, 0);
    EXPECT_NEAR(Length3(focus - V(0.0f, 0.8f / 3.0f, 0.0f)), 0.0f, 1e-6f);
    struct Case {
        // The two settings are independent. lookAtFocus picks the first look-at; placement 1 picks
        // a new eye, while 0, and 7 as well, leave the eye where the previous camera had it.
        int32_t lookAtFocus, placement;
        bool eyeStays;
    } cases[] = {{0, 0, true}, {1, 0, true}, {0, 7, true}, {1, 1, false}};
    for (const Case& c : cases) {
        MGBattingCamHumanShot shot;
        shot.human = &subject;
        shot.lookAtFocus = c.lookAtFocus;
        shot.placement = c.placement;
        shot.followRate = 0.5f;
        MGBattingCamHuman* cam = MGBattingCamHuman::Open(shot);
        ASSERT_NE(cam, nullptr);
        const MGBattingVec look = c.lookAtFocus == 1 ? focus : V(4.0f, 1.0f, 0.0f);
        EXPECT_NEAR(Length3(LookOf(*cam) - look), 0.0f, 1e-5f) << c.lookAtFocus << "/" << c.placement;
        if (c.eyeStays) {
            EXPECT_NEAR(Length3(EyeOf(*cam) - V(0.0f, 1.5f, -3.0f)), 0.0f, 1e-5f);
        }
        else {
            // The height is left out, because the range of 1.5 to 2.5 holds for the horizontal
            // distance alone.
            const float r = Length3(V(EyeOf(*cam).x - focus.x, 0.0f, EyeOf(*cam).z - focus.z));
            EXPECT_GE(r, 1.5f - 1e-4f) << "placement 1 stands 1.5-2.5 off horizontally";
            EXPECT_LE(r, 2.5f + 1e-4f);
        }
        const float before = Length3(LookOf(*cam) - focus);
        cam->Update();
        // One update must close at least a quarter of the gap. Where the look-at began on the
        // focus the gap is already zero, and the small tolerance is all that the check allows.
        EXPECT_LE(Length3(LookOf(*cam) - focus), before * 0.75f + 1e-6f) << "the look-at follows the focus";
        MGReleaseCamera(cam);
    }
    MGReleaseCamera(fix);
    world.cameras->Update();
}

TEST_F(BattingCameras, AStruckBallIsWatchedFromTheSideOfItsPathWhereThePreviousEyeWas) {
    struct Case {
        int32_t mode;
        // The ball flies along x = 0, so the sign of the previous eye's x says which side it was
        // on, and the new eye's x must have the same sign.
        float previousX;
    } cases[] = {{1, 3.0f}, {1, -3.0f}, {2, 3.0f}, {2, -3.0f}};
    for (const Case& c : cases) {
        MGBattingCamFix* fix = MGBattingCamFix::Open(V(c.previousX, 1.0f, -2.0f), V(0.0f, 1.0f, 10.0f));
        ASSERT_NE(fix, nullptr);
        Show(fix);
        MGBattingBallParams p;
        p.kind = kBallStruck;
        BallFlightPath::Aim(p.path, V(0.0f, 1.0f, 0.0f), V(0.0f, 1.0f, 20.0f), 1.0f, V(0.0f, 0.0f, 0.0f), 0.74f);
        MGBattingBall* ball = balls->Create(p);
        ASSERT_NE(ball, nullptr);
        MGBattingCamBallTrace* cam = MGBattingCamBallTrace::Open(c.mode, ball);
        ASSERT_NE(cam, nullptr);
        const MGBattingVec e = EyeOf(*cam);
        EXPECT_GT(e.x * c.previousX, 0.0f) << "mode " << c.mode << " from x " << c.previousX;
        EXPECT_NEAR(Length3(LookOf(*cam) - V(0.0f, 1.0f, 0.0f)), 0.0f, 1e-5f) << "looks at the ball";
        if (c.mode == 1) {
            EXPECT_GE(std::fabs(e.x), 1.0f - 1e-5f);
            EXPECT_LE(std::fabs(e.x), 2.0f + 1e-5f);
            EXPECT_FLOAT_EQ(e.y, 1.0f);
            EXPECT_GT(e.z, 0.0f) << "ahead along the path";
            EXPECT_GT(cam->lookAtVelocity.z, 0.0f) << "the look-at leads along the path";
        } else {
            // In mode 2 the side distance is also the drop below the ball's height of 1: an eye
            // 0.15 to the side stands at height 0.85.
            EXPECT_NEAR(std::fabs(e.x), 1.0f - e.y, 1e-5f) << "lowered by its side distance";
            EXPECT_GE(std::fabs(e.x), 0.1f - 1e-5f);
            EXPECT_LE(std::fabs(e.x), 0.2f + 1e-5f);
            EXPECT_LE(e.z, 1e-5f) << "a little behind the start";
            EXPECT_EQ(Length3(cam->eyeVelocity), 0.0f);
        }
        balls->Clear();
        MGReleaseCamera(cam);
        MGReleaseCamera(fix);
        world.cameras->Update();
    }
}

TEST_F(BattingCameras, ATargetShotStandsOnTheFloorBetweenTheBoothAndTheTargetAndNarrowsAfterItsDelay) {
    // A floor at height 0 under the cage.
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf({{-20, 0, -20}, {-20, 0, 40}, {20, 0, -20}, {20, 0, 40}},
                                                         {{0, 1, 2}, {2, 1, 3}}, {});
    std::vector<uint8_t> block = zelk_test::write_kctd(set);
    const uint32_t handle = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(handle, ct::kInvalidHandle);
    MGBattingTarget* bonus = Target(-2, -1.0f, 3.0f, 1.0f, 5.0f, 20.0f);
    const MGBattingVec start = V(0.0f, 0.5f, 0.0f);
    MGBattingCamTarget* cam = MGBattingCamTarget::Open(bonus, start);
    // The floor is needed only while Open finds its place to stand. It is removed before the first
    // ASSERT, which returns on failure and would otherwise leave the floor registered for later
    // tests.
    ct::remove(handle);
    ASSERT_NE(cam, nullptr);
    const MGBattingVec e = EyeOf(*cam);
    // The height comes from the floor and not from the start point's 0.5: 0 + 0.1 + 1.6 = 1.7.
    EXPECT_NEAR(e.y, 0.1f + 1.6f, 1e-4f) << "dropped to the floor, then at eye height";
    EXPECT_NEAR(e.x, 0.0f, 1e-5f);
    // The place along the line is chosen between 5 and 80 percent of the way, so for a target at
    // depth 20 the eye's z is from 1 to 16.
    EXPECT_GE(e.z, 0.05f * 20.0f - 1e-4f) << "on the line toward the target";
    EXPECT_LE(e.z, 0.8f * 20.0f + 1e-4f);
    EXPECT_NEAR(Length3(LookOf(*cam) - V(0.0f, 4.0f, 20.0f)), 0.0f, 1e-5f) << "looks at the target's centre";
    EXPECT_GE(cam->followRate, 0.1f);
    EXPECT_LE(cam->followRate, 0.3f);
    cam->SetFov(kFov50);
    int updates = 0;
    // The cap of 1000 ends the loop if the delay never runs out. Inside, the view is checked only
    // while some delay remains, since the update that uses up the last of it may already begin to
    // narrow.
    while (cam->delay > 0.0f && updates < 1000) {
        cam->Update();
        ++updates;
        if (cam->delay > 0.0f) { EXPECT_FLOAT_EQ(cam->GetFov(), kFov50) << "the field of view waits out the delay"; }
    }
    for (int i = 0; i < 200; ++i) cam->Update();
    EXPECT_NEAR(cam->GetFov(), kFov25, 1e-3f);
    EXPECT_NEAR(Length3(EyeOf(*cam) - e), 0.0f, 1e-6f) << "the eye stays";
    MGReleaseCamera(cam);
    world.cameras->Update();
}
