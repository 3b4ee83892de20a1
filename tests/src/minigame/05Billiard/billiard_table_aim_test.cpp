/*
 * Drives a billiard table through aiming, stroke, guide line and drawing, frame by frame, with
 * recorded input. The fixture joins the table to a model, a task list, a camera and an input; a
 * test puts balls down, starts a turn and feeds in samples. Confirming the aim leads to the
 * stroke, and letting go of a steady pull leaves the table idle with its shot filled in. Views are
 * read from the camera task's blend target, drawings from a recording context. Several case loops
 * call SetUp again for a fresh table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/debug_shapes.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_globals.h"
#include "port/button_assignment.h"
#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_match_screens.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mt_random.h"

#include "tests/support/debug_shape_reader.h"
#include "tests/support/recording_context.h"
namespace {

using namespace mng_billiard;

using RecordedShape = zelk_test::recorded_shape;
std::vector<RecordedShape> RecordedShapes(const zelk_test::recording_context& rec) { return zelk_test::recorded_shapes(rec); }

constexpr float kAimTestPi = 3.14159265358979f;
// The table keeps its yaw in radians; the turning rates below are written in degrees.
constexpr float kAimTestDegree = kAimTestPi / 180.0f;

// A table on a real model with its camera, live view and rule book, played by a recorded input.
class BilliardAimTest : public ::testing::Test {
protected:
    // Tests that loop over cases call this again to get a new model, task list, camera and table.
    // The input, the random generator, the view mode and the legal balls are plain members and
    // keep what the case before left in them, which is why some loops clear the legal balls
    // themselves.
    void SetUp() override {
        model = std::make_unique<CBilliardModel>(0);
        tasks = std::make_unique<CBilliardTaskList>();
        cameraView = std::make_unique<CBilliardCamera>();
        tasks->Add(new CBilliardTaskCamera(cameraView.get()));
        tasks->Add(new CBilliardTaskLive);
        tasks->Add(new CBilliardTaskRule);
        // The pointer is kept beside the list so that tests can read which player's guide screen
        // is up.
        guide = new CTaskBallGuide;
        tasks->Add(guide);
        table = std::make_unique<CBilliardTaskTable>();
        table->Attach(model.get(), tasks.get(), &random);
        table->AttachInput(&input);
    }
    // Places a ball at rest on the table with its start, rest and current positions equal. Reset
    // comes first so that the number, position and flags set afterwards stand. Calling it again
    // for the same number moves that ball and starts it afresh. Number 0 also becomes the cue
    // ball.
    void Put(uint32_t i, float x, float z) {
        CBilliardBall& b = table->GetBall(i);
        b.Reset();
        b.Number = uint8_t(i);
        b.position = {x, kRestingY, z, 0.0f};
        b.StartPosition = b.RestPosition = b.position;
        b.Set(CBilliardBall::kInPlay);
        if (i == 0) b.Set(CBilliardBall::kCueBall);
    }
    // A turn of the shooter's ball 0 aimed at ball 1, waiting in the aiming handler.
    void StartAiming(int32_t mode) {
        TableTurnParams turn;
        turn.Mode = mode;
        turn.TargetBall = 1;
        turn.ViewMode = &viewMode;
        turn.LegalBalls = &legal;
        table->Start(turn);
        // Without a blended first view the camera counts as arrived at once, so a single update is
        // enough to reach the aiming handler. A turn with BlendFirstCamera set would still be
        // waiting for its camera here.
        table->Update();
        ASSERT_TRUE(table->IsInState(&CBilliardTaskTable::AimHandler));
    }
    // The sample is recorded before the update, so the table sees this frame's buttons and sticks
    // and not those of the frame before. Neither the camera task nor the draw handlers run here; a
    // test that needs them calls them itself.
    void Frame(uint32_t buttons, float lx, float ly, float rx, float ry) {
        input.Record(buttons, lx, ly, rx, ry);
        table->Update();
    }
    // Confirms the aim and waits in the stroke handler.
    void StartStroke(int32_t mode) {
        StartAiming(mode);
        // The button index is reduced to 0 to 31 so that the shift stays inside the 32-bit button
        // mask.
        Frame(1u << (ConfirmButtonIndex & 31), 0, 0, 0, 0);
        Frame(0, 0, 0, 0, 0);  // the aim is done and the stroke set up
        ASSERT_TRUE(table->IsInState(&CBilliardTaskTable::StrokeHandler));
    }

    CMtRandom random;
    CBilliardInput input;
    // The table writes the view mode through a pointer to this byte, so it has to live as long as
    // the turn.
    uint8_t viewMode = 0;
    CBallNumberIterator legal;
    std::unique_ptr<CBilliardModel> model;
    std::unique_ptr<CBilliardTaskList> tasks;
    std::unique_ptr<CBilliardCamera> cameraView;
    // Declared after the model and the task list it is attached to, so it is destroyed before
    // them.
    std::unique_ptr<CBilliardTaskTable> table;
    CTaskBallGuide* guide = nullptr;
};

// Both cases hold the stick at 0.3 and differ only in whether the ball the guide meets is legal.
// The rate then falls to a sixth, 0.09 / 6 = 0.015 degrees a frame, which makes fine aiming at a
// legal ball easier.
TEST_F(BilliardAimTest, TheStickTurnsTheAimSlowerOnALegalBall) {
    struct Case {
        bool onLegal;
        float degreesPerFrame;
    };
    for (const Case c : {Case{false, 0.09f}, Case{true, 0.015f}}) {
        SCOPED_TRACE(c.onLegal);
        SetUp();
        Put(0, -0.5f, 0.0f);
        Put(1, 0.5f, 0.0f);
        legal.Clear();
        if (c.onLegal) legal.Add(1);
        StartAiming(2);
        // Makes sure the guide really meets ball 1; otherwise the legal case would not be the slow
        // one.
        ASSERT_EQ(table->PredictGuide(), 1) << "the guide meets ball 1 straight ahead";
        // Three samples go in before the single update, so the step is measured with the stick
        // already held rather than just pushed.
        for (int32_t k = 0; k < 3; ++k) input.Record(0, 0.3f, 0, 0, 0);
        const float before = table->AimYaw;
        table->Update();
        // Pushing the stick to the right lowers the yaw, hence before minus after.
        EXPECT_NEAR(before - table->AimYaw, c.degreesPerFrame * kAimTestDegree, 1e-6f);
        EXPECT_FLOAT_EQ(table->ViewYaw, table->AimYaw) << "the view follows outside free look";
    }
}

TEST_F(BilliardAimTest, TheViewSwitchFlipsTheViewModeAndTheLagDoesNotTurn) {
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartAiming(2);
    Frame(0x4, 0, 0, 0, 0);
    EXPECT_EQ(viewMode, 1);
    BilliardCameraRecord top;
    MakeTopCamera(top);
    ASSERT_NE(table->CameraTask, nullptr);
    EXPECT_FLOAT_EQ(table->CameraTask->m_blend.to.eye[1], top.eye.y) << "the camera looks down on the table";
    // A frame with the button up separates the two presses, so that the second counts as a new
    // press.
    Frame(0, 0, 0, 0, 0);
    Frame(0x4, 0, 0, 0, 0);
    EXPECT_EQ(viewMode, 0);
}

// The ball-guide screen goes when the aim is done, also for a turn that ends there; a reward turn leaves it
// as it is.
TEST_F(BilliardAimTest, TheDoneAimHidesTheBallGuideUnlessTheTurnIsSpecial) {
    for (const int32_t special : {0, 1}) {
        SCOPED_TRACE(special);
        SetUp();
        Put(0, -0.5f, 0.0f);
        Put(1, 0.5f, 0.0f);
        TableTurnParams turn;
        turn.Mode = 2;
        turn.TargetBall = 1;
        turn.ViewMode = &viewMode;
        turn.LegalBalls = &legal;
        turn.AimOnly = 1;
        turn.SpecialTurn = special;
        turn.PlayerIndex = 1;
        // The screen is put up by hand first, so that a missing hide would show. Afterwards
        // m_shown[1] must be 0 for a normal turn and still 1 for a special one, which is just the
        // value of special.
        guide->Show(1, 0, 120);
        table->Start(turn);
        // The loop is bounded, so a turn that never ends fails at the assertion below instead of
        // hanging the test.
        for (int32_t k = 0; k < 5 && !table->IsIdle(); ++k) Frame(0, 0, 0, 0, 0);
        ASSERT_TRUE(table->IsIdle()) << "an aim-only turn ends after the aim";
        EXPECT_EQ(guide->m_shown[1], special) << "hidden for the turn's player unless special";
    }
}

// The lag takes no aim; its ball-guide screen comes up for the turn's player once the stroke camera stands.
TEST_F(BilliardAimTest, TheLagShowsTheBallGuideWithTheStroke) {
    for (const int32_t special : {0, 1}) {
        SCOPED_TRACE(special);
        SetUp();
        Put(0, -0.5f, 0.0f);
        Put(1, 0.5f, 0.0f);
        TableTurnParams turn;
        turn.Mode = 0;
        turn.ViewMode = &viewMode;
        turn.LegalBalls = &legal;
        turn.SpecialTurn = special;
        turn.PlayerIndex = 1;
        table->Start(turn);
        if (special != 0) {
            // A special lag aims like any turn: confirm it to reach the stroke.
            for (int32_t k = 0; k < 5 && !table->IsInState(&CBilliardTaskTable::AimHandler); ++k) Frame(0, 0, 0, 0, 0);
            Frame(1u << (ConfirmButtonIndex & 31), 0, 0, 0, 0);
        }
        // After the aim, or straight from the start in a normal lag, the table still passes
        // through its camera steps; five frames are the most it may take to reach the stroke.
        for (int32_t k = 0; k < 5 && !table->IsInState(&CBilliardTaskTable::StrokeHandler); ++k) Frame(0, 0, 0, 0, 0);
        ASSERT_TRUE(table->IsInState(&CBilliardTaskTable::StrokeHandler));
        EXPECT_EQ(guide->m_shown[1], special == 0 ? 1 : 0);
        if (special == 0) {
            EXPECT_EQ(guide->m_guideBall[1], 0) << "the shooter's ball";
            EXPECT_EQ(guide->m_guideTime[1], 120);
        }
        // The screen state is kept per player, so showing it for player 1 must leave player 0
        // alone.
        EXPECT_EQ(guide->m_shown[0], 0) << "only the turn's player";
    }
}

// The first view of the aim is taken at once (or blends in over 15 frames when the turn asks for it); then
// the player's own aiming follows the stick one frame at a time.
TEST_F(BilliardAimTest, TheFirstAimViewSnapsOrBlendsInAndTheAimFollowsFrameByFrame) {
    for (const int32_t blendFirst : {0, 1}) {
        SCOPED_TRACE(blendFirst);
        SetUp();
        Put(0, -0.5f, 0.0f);
        Put(1, 0.5f, 0.0f);
        TableTurnParams turn;
        turn.Mode = 2;
        turn.TargetBall = 1;
        turn.ViewMode = &viewMode;
        turn.LegalBalls = &legal;
        turn.BlendFirstCamera = blendFirst;
        table->Start(turn);
        CBilliardTaskCamera* camera = table->CameraTask;
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_blend.length, 15u);
        // A snapped view is a blend that already stands at its last frame, 15 of 15. A blended one
        // starts at 0 and has all 15 frames to go.
        EXPECT_EQ(camera->m_blend.frame, blendFirst != 0 ? 0u : 15u);
        EXPECT_EQ(camera->m_blend.curve, 0) << "linear";
        EXPECT_EQ(camera->m_blend.running, 1);
        if (blendFirst != 0) {
            table->Update();
            EXPECT_TRUE(table->IsInState(&CBilliardTaskTable::WaitCameraForAim)) << "the aim waits for the view";
            // The table's own update does not move the camera on, so the test runs the camera task
            // 15 times, which takes the blend from frame 0 to its end. The next table update then
            // finds the view reached and enters the aim.
            for (int32_t k = 0; k < 15; ++k) camera->Update();
        }
        table->Update();
        ASSERT_TRUE(table->IsInState(&CBilliardTaskTable::AimHandler));
        Frame(0, 0, 0, 0, 0);
        // While aiming, each frame sets a new target with a blend of length 1, so the view trails
        // the stick by one frame instead of 15.
        EXPECT_EQ(camera->m_blend.length, 1u) << "the aim follows in one-frame steps";
        EXPECT_EQ(camera->m_blend.frame, 0u);
    }
}

// The cue view stands behind the cue ball while two or more balls may be hit first, and pitching it draws the
// eye back; otherwise it frames the cue ball and the aimed-at ball from the midpoint between them.
TEST_F(BilliardAimTest, TheCueViewDrawsBackWithThePitchOrFramesTheTwoBalls) {
    Put(0, -0.5f, 0.1f);
    Put(1, 0.5f, -0.1f);
    Put(2, 0.3f, 0.3f);
    legal.Clear();
    // Two legal balls select the view from behind the cue ball; the cases further down have one
    // legal ball and get the view that frames both balls.
    legal.Add(1);
    legal.Add(2);
    StartAiming(2);
    table->ViewPitch = 0.5f;
    Frame(0, 0, 0, 0, 0);
    const BilliardCameraPose& to = table->CameraTask->m_blend.to;
    BilliardCameraRecord behind;
    // The reference camera is built without pitch. The shot runs along the yaw plus pi, so that
    // angle is what the helper needs. At a pitch of 0.5 the eye must then lie 1.5 * 0.5 = 0.75
    // further from the same look-at point.
    MakeBehindCamera(behind, table->GetBall(0).position, table->ViewYaw + kAimTestPi, false);
    const float base = Length3(behind.eye - behind.lookAt);
    const BVec4 eye{to.eye[0], to.eye[1], to.eye[2], 0.0f};
    EXPECT_NEAR(Length3(eye - behind.lookAt), base + 0.75f, 1e-4f) << "1.5 x the pitch further out";
    EXPECT_NEAR(to.lookAt[0], behind.lookAt.x, 1e-5f);

    struct Case {
        float pitch;
        int32_t breakCamera;
    };
    for (const Case c : {Case{0.0f, 0}, Case{1.0f, 0}, Case{0.0f, 1}}) {
        // Gives the three cases the trace values 0, 1 and 10, so a failure tells which one it was.
        SCOPED_TRACE(c.pitch + 10.0f * float(c.breakCamera));
        SetUp();
        Put(0, -0.5f, 0.1f);
        Put(1, 0.3f, -0.1f);
        legal.Clear();
        legal.Add(1);
        TableTurnParams turn;
        turn.Mode = 2;
        turn.TargetBall = 1;
        turn.ViewMode = &viewMode;
        turn.LegalBalls = &legal;
        turn.BreakCameraFlag = c.breakCamera;
        table->Start(turn);
        table->Update();
        // Set after the turn has started and aiming has begun, so that the next frame builds its
        // view from this pitch.
        table->ViewPitch = c.pitch;
        Frame(0, 0, 0, 0, 0);
        const BilliardCameraPose& f = table->CameraTask->m_blend.to;
        // The balls stand at x = -0.5 and 0.3, so their midpoint is (-0.5 + 0.3) / 2 = -0.1. Their
        // z values, 0.1 and -0.1, cancel to 0. The break view drops the x part only.
        EXPECT_NEAR(f.lookAt[0], c.breakCamera != 0 ? 0.0f : -0.1f, 1e-5f) << "the break view centres on x = 0";
        EXPECT_NEAR(f.lookAt[2], 0.0f, 1e-5f) << "the midpoint of the two balls";
        const BVec4 d{f.eye[0] - f.lookAt[0], f.eye[1] - f.lookAt[1], f.eye[2] - f.lookAt[2], 0.0f};
        const float distance = Length3(d);
        EXPECT_GE(distance, 0.5f);
        EXPECT_LE(distance, 3.0f);
        // The pitch setting from 0 to 1 is stretched over camera angles from 0.2006533 to 0.4
        // radians. The sine of that angle is the eye's height over the look-at point divided by
        // the distance between them, so the check holds at any distance in the allowed range.
        const float pitch = 0.2006533f + (0.4f - 0.2006533f) * c.pitch;
        EXPECT_NEAR(d.y / distance, std::sin(pitch), 1e-4f);
        EXPECT_NEAR(f.fov, 0.7853982f, 1e-6f);
    }
}

TEST_F(BilliardAimTest, LookingAroundSetsFreeLookAndTurningEndsIt) {
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartAiming(2);
    // The right stick turns the view alone, so the view yaw leaves the aim yaw and free look stays
    // on until something ends it.
    for (int32_t k = 0; k < 3; ++k) Frame(0, 0, 0, 0.5f, 0);
    EXPECT_TRUE(table->FreeLook);
    EXPECT_NE(table->ViewYaw, table->AimYaw);
    Frame(0x4000, 0, 0, 0, 0);  // direction pad left while looking around: back to the aim
    EXPECT_FALSE(table->FreeLook);
    // The press does not turn the aim yet; the table first goes through a state of its own that
    // brings the view back.
    EXPECT_TRUE(table->IsInState(&CBilliardTaskTable::AimReturn));
}

TEST_F(BilliardAimTest, LookingAroundShowsTheCameraResetHelpUntilTheViewReturns) {
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartAiming(2);
    for (int32_t k = 0; k < 3; ++k) Frame(0, 0, 0, 0.5f, 0);
    ASSERT_TRUE(table->FreeLook);
    // The stick is at rest again, yet free look lasts, so the help has to stay up in this frame
    // too.
    Frame(0, 0, 0, 0, 0);
    EXPECT_EQ(table->MessageShown[1], 1);
    ASSERT_NE(table->HelpText[1], nullptr);
    EXPECT_STREQ(table->HelpText[1], "<Action:Button_L2@Billard>…カメラリセット");
    Frame(0x10, 0, 0, 0, 0);  // the camera-reset button brings the view back and takes the help down
    EXPECT_FALSE(table->FreeLook);
    EXPECT_EQ(table->MessageShown[1], 0);
}

// The stroke: the right stick held for some frames at a value, then let go.
TEST_F(BilliardAimTest, ASteadyPullLetGoStrikesAndAShortOrWobblingOneDoesNot) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t hold;
        float value;
        bool wobble;
        bool fires;
        float power;
    };
    // A normal shot raises the pull to the power 1.5 before the dead zone of 0.1 is taken off: 0.8
    // becomes about 0.716, which gives a power of about 0.684. The break uses the pull directly,
    // (0.8 - 0.1) / 0.9, or about 0.778. A pull of 0.06 lies below the dead zone and still fires,
    // with power 0.
    const float normal = (std::pow(0.8f, 1.5f) - 0.1f) / 0.9f;
    for (const Case c : {Case{"break, 14 frames", 1, 14, 0.8f, false, true, (0.8f - 0.1f) / 0.9f},
                         Case{"normal shot", 2, 14, 0.8f, false, true, normal},
                         Case{"12 frames", 1, 12, 0.8f, false, false, 0.0f},
                         Case{"wobble", 1, 20, 0.8f, true, false, 0.0f},
                         Case{"a touch", 1, 14, 0.06f, false, true, 0.0f}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        Put(0, -0.5f, 0.0f);
        Put(1, 0.5f, 0.0f);
        StartStroke(c.mode);
        // The wobbling case switches between 0.8 and 0.5 from frame to frame. It is held for 20
        // frames, longer than the pulls that fire, so its length cannot be what stops it.
        for (int32_t k = 0; k < c.hold; ++k) Frame(0, 0, 0, 0, c.wobble && (k & 1) ? c.value - 0.3f : c.value);
        EXPECT_FALSE(table->IsIdle()) << "nothing fires while the stick is pulled";
        Frame(0, 0, 0, 0, 0);
        // Letting go decides: a valid stroke ends the turn and leaves the table idle, a refused
        // one keeps it in the turn.
        EXPECT_EQ(table->IsIdle(), c.fires);
        if (!c.fires) continue;
        EXPECT_NEAR(table->Shot.power, c.power, 1e-5f);
        EXPECT_EQ(table->Shot.kind, c.mode);
        EXPECT_NEAR(table->Shot.yaw, table->AimYaw + kAimTestPi, 1e-6f);
        EXPECT_EQ(table->Shot.yawOffset, 0.0f);
    }
}

TEST_F(BilliardAimTest, ASidewaysWobbleBendsTheShotByAtMostAFiftiethOfARadian) {
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartStroke(2);
    // The first four of the 14 frames also push the stick sideways at 0.9 while the pull stays at
    // a steady 0.8. The stroke therefore still counts, and the sideways part shows up in the
    // shot's yaw offset, which is 0 for the straight pulls above.
    for (int32_t k = 0; k < 14; ++k) Frame(0, 0, 0, k < 4 ? 0.9f : 0.0f, 0.8f);
    Frame(0, 0, 0, 0, 0);
    ASSERT_TRUE(table->IsIdle());
    EXPECT_NEAR(table->Shot.yawOffset, 0.05f, 1e-6f);
}

TEST_F(BilliardAimTest, CancelReturnsFromTheStrokeToAiming) {
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartStroke(2);
    Frame(1u << (CancelButtonIndex & 31), 0, 0, 0, 0);
    // One more update without a new sample takes the table from the cancelled stroke back into the
    // aiming handler.
    table->Update();
    EXPECT_TRUE(table->IsInState(&CBilliardTaskTable::AimHandler));
    EXPECT_FALSE(table->StrokeFlag);
}

TEST_F(BilliardAimTest, TheTipPointFollowsTheLeftStickFromTheLowestReachablePoint) {
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartStroke(2);
    EXPECT_TRUE(table->Stroke.baseCentre) << "on an open table the cue reaches the centre";
    // The stick's y is negative upwards while the tip's y is positive upwards, so -1 on the stick
    // gives +1 on the ball, within one frame.
    Frame(0, 0.0f, -1.0f, 0, 0);  // stick up: the top of the ball
    EXPECT_NEAR(table->Stroke.currentTip[1], 1.0f, 1e-6f);
    Frame(0, 0.0f, 0.0f, 0, 0);  // resting stick: back to the lowest point, the centre
    EXPECT_NEAR(table->Stroke.currentTip[1], 0.0f, 1e-6f);
}

// ---- the guide

struct GuideCase {
    const char* name;
    int32_t mode;
    float aim;  // shot direction
    bool withBall;
    int32_t first;
    // With a ball ahead this is the expected x itself. Without one it is a bound: the end must lie
    // on the same side and further out than this.
    float endX;  // sign and size of the last point's x
};

TEST_F(BilliardAimTest, TheGuideEndsAtTheGhostBallTheFirstCushionInTheLagOrTheSecondCushion) {
    for (const GuideCase c : {GuideCase{"ball ahead", 2, 0.0f, true, 1, 0.5f - 0.058f},
                              GuideCase{"lag", 0, 0.0f, false, -1, 1.2f},
                              GuideCase{"two cushions", 2, 0.0f, false, -1, -1.2f}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        Put(0, -0.5f, 0.0f);
        if (c.withBall) Put(1, 0.5f, 0.0f);
        // The turn is not started here, as the prediction needs only the balls, the yaw and the
        // mode. A yaw of pi makes the shot run along +x, because the shot direction is the yaw
        // plus pi.
        table->AimYaw = c.aim + kAimTestPi;
        table->Turn.Mode = c.mode;
        EXPECT_EQ(table->PredictGuide(), c.first);
        ASSERT_GT(table->Guide.count, 1);
        const BVec4 last = table->Guide.points[table->Guide.count - 1];
        // The ghost ball touches ball 1, so its centre lies two radii of 0.029 before it: 0.5 -
        // 0.058 = 0.442. The lag's line stops at the cushion beyond x = 1.2; in a normal shot it
        // comes back from there and stops at the one beyond -1.2.
        if (c.withBall)
            EXPECT_NEAR(last.x, c.endX, 0.003f);
        else
            EXPECT_GT(last.x * (c.endX > 0 ? 1.0f : -1.0f), std::fabs(c.endX));
        EXPECT_EQ(table->Guide.ContactPointIndex, -1) << "no follow on a pocket table";
    }
}

TEST_F(BilliardAimTest, TheSecondBallIsTheNearestCloseToTheDeflectedPath) {
    Put(0, -0.5f, 0.0f);
    // An offset of 0.03 against a contact distance of 0.058 gives a cut of about 31 degrees,
    // enough for the cue ball to leave the contact towards -z.
    Put(1, 0.0f, 0.03f);       // a thin cut from below: the cue ball goes on towards -z
    Put(2, 0.9f, 0.5f);        // far from the deflected path
    table->AimYaw = kAimTestPi;
    table->Turn.Mode = 2;
    ASSERT_EQ(table->PredictGuide(), 1);
    const BVec4 d = table->Guide.GuideResult.direction;
    EXPECT_LT(d.z, 0.0f);
    // A ball right on the deflected path, then one only within the wider band.
    const BVec4 p = table->Guide.GuideResult.contact;
    // A point 0.8 along the unit direction from the contact lies exactly on the path.
    Put(3, p.x + d.x * 0.8f, p.z + d.z * 0.8f);
    ASSERT_EQ(table->PredictGuide(), 1);
    EXPECT_EQ(table->Guide.GuideResult.secondBall, 3);
    // Adds 0.15 along (d.z, -d.x), which is at right angles to the path. That is outside the
    // narrow band of 0.058 but inside the wide one of 0.232.
    Put(3, p.x + d.x * 0.8f + d.z * 0.15f, p.z + d.z * 0.8f - d.x * 0.15f);
    ASSERT_EQ(table->PredictGuide(), 1);
    EXPECT_EQ(table->Guide.GuideResult.secondBall, 3) << "within 0.232 when nothing lies within 0.058";
}

// On the four-ball table a human shooter who asked for the longer guide sees the cue ball's path go on
// along its new direction after the first ball, for as many dots as the opponent allows, and never after an
// almost full hit.
TEST_F(BilliardAimTest, TheFourBallGuideFollowsTheCueBallOnByTheOpponent) {
    struct Case {
        const char* name;
        uint8_t opponent;
        float cutZ;
        int32_t follow;
    };
    const Case cases[] = {
        {"opponent 11", 11, 0.03f, 0},         {"opponent 12", 12, 0.03f, 2}, {"opponent 13", 13, 0.03f, 4},
        {"a numbered opponent", 5, 0.03f, 8},  {"no opponent", 0, 0.03f, 0},  {"an almost full hit", 5, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is not handed the scene; it is enough that the scene exists for its match
        // settings to shape the guide. A new one for each case also starts from fresh settings.
        CBilliardScene scene(0);
        BilliardMatchSettings& s = scene.m_matchSettings;
        // These settings must hold together for a longer guide: the four-ball rules, a human
        // shooter and the aid switched on for that player. The character in the other seat then
        // sets the number of dots.
        s.ruleSet = 3;
        s.isCpu[0] = 0;
        s.fourBallAid[0] = 1;
        s.character[1] = c.opponent;
        table->Turn.PlayerIndex = 0;
        table->Turn.Mode = 2;
        Put(0, -0.5f, 0.0f);
        Put(1, 0.0f, c.cutZ);
        table->AimYaw = kAimTestPi;
        ASSERT_EQ(table->PredictGuide(), 1);
        const BilliardGuide& g = table->Guide;
        if (c.follow == 0) {
            EXPECT_EQ(g.ContactPointIndex, -1) << "the guide ends at the ghost ball";
            continue;
        }
        ASSERT_GE(g.ContactPointIndex, 0);
        // The contact point itself is not counted. With two dots after it, count - 1 is two more
        // than its index.
        EXPECT_EQ(g.count - 1 - g.ContactPointIndex, c.follow) << "dots after the contact";
        const BVec4 step = g.points[g.ContactPointIndex + 1] - g.points[g.ContactPointIndex];
        EXPECT_NEAR(Dot3(Unit(step), g.GuideResult.direction), 1.0f, 1e-3f) << "along the new direction";
    }
}

TEST_F(BilliardAimTest, TheGuideDrawsTheGhostBallFullSizeAndTheDotsSmall) {
    zelk_test::recording_context rec;
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartAiming(2);
    // Two updates bring the light's counter to 2, and 2 / 2 = 1 is the dot expected to be fully
    // lit further down.
    table->UpdateGuide();
    table->UpdateGuide();
    rec.clear();
    table->DrawGuide();
    const std::vector<RecordedShape> drawn = RecordedShapes(rec);
    ASSERT_EQ(int32_t(drawn.size()), table->Guide.count);
    for (const RecordedShape& d : drawn) EXPECT_EQ(d.shape, uint32_t(vqd::kShapeSphere));
    // All spheres but the last are dots with a quarter of the ball radius, 0.029 / 4 = 0.00725;
    // the last is the ghost ball.
    for (size_t i = 0; i + 1 < drawn.size(); ++i) EXPECT_FLOAT_EQ(drawn[i].p[3], 0.00725f);
    EXPECT_FLOAT_EQ(drawn.back().p[3], 0.029f);
    // Shapes are drawn in room coordinates: table x plus 0.769 and table z minus 6.675. Both balls
    // lie on z = 0, so the ghost ball's room z is -6.675.
    EXPECT_NEAR(drawn.back().p[0], table->Guide.points[table->Guide.count - 1].x + 0.769f, 1e-5f);
    EXPECT_NEAR(drawn.back().p[2], -6.675f, 1e-5f);
    EXPECT_EQ(drawn[1].colour >> 24, 255u) << "the running light lights the dot at counter / 2";
    // The top byte of the colour is its alpha. A dot the light is not on has 0.45 * 255 = 114.75,
    // rounded to 115.
    EXPECT_EQ(drawn[0].colour >> 24, uint32_t(std::lround(0.45f * 255.0f)));
    table->FreeLook = true;
    rec.clear();
    table->DrawGuide();
    EXPECT_TRUE(RecordedShapes(rec).empty()) << "nothing is drawn in free look";
}

}  // namespace

namespace {

// A model drawn with several layers keeps the frames before the current one in the layers before it.
TEST_F(BilliardAimTest, EachFrameMovesTheModelsTrailOnByOneLayer) {
    CBilliardSceneEntities set;
    table->AttachEntities(&set);
    CStagePartsBilliardGeometry* geometry = set.balls[0]->GetBilliardGeometry();
    ASSERT_NE(geometry, nullptr);
    geometry->SetLayerCount(2);  // three layers
    for (int32_t k = 0; k < 3; ++k) {
        Put(0, 0.1f * float(k), 0.0f);
        table->Update();
    }
    ASSERT_EQ(geometry->GetLayerCount(), 3u) << "the count stays";
    for (int32_t i = 0; i < 3; ++i) {
        // The three updates saw the ball at x = 0, 0.1 and 0.2. The position at 0 has dropped out
        // by now: layer 0 holds 0.1, and layers 1 and 2 both hold 0.2, each shifted by the room's
        // 0.769.
        const float frameX = 0.1f * float(i == 2 ? 2 : i + 1) + 0.769f;
        EXPECT_NEAR(geometry->layers[i].position[0], frameX, 1e-5f) << i;
    }
    // The entity set is a local and dies before the fixture's table, so the table has to let go of
    // it first.
    table->AttachEntities(nullptr);
}

TEST_F(BilliardAimTest, TheCueModelStandsAtTheBallForTheStrokeAndGoesWhenTheStrokeIsCancelled) {
    CBilliardSceneEntities set;
    table->AttachEntities(&set);
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    auto shown = [&](int32_t k) { return (set.cues[k]->GetFlags() & kEntityFlagHidden) == 0; };
    for (CBilliardEntityCue* cue : set.cues) cue->SetHidden(1);  // left shown by an earlier turn
    StartAiming(2);
    EXPECT_FALSE(shown(0)) << "the aim shows no cue";
    EXPECT_FALSE(shown(1));
    Frame(1u << (ConfirmButtonIndex & 31), 0, 0, 0, 0);
    Frame(0, 0, 0, 0, 0);
    ASSERT_TRUE(table->IsInState(&CBilliardTaskTable::StrokeHandler));
    EXPECT_TRUE(shown(0)) << "the cue stands at the ball once the stroke view is reached";
    Frame(0, 0, 0, 0, 0);
    ASSERT_TRUE(shown(0));
    Frame(1u << (CancelButtonIndex & 31), 0, 0, 0, 0);
    // Frame runs the update alone, so the two draw handlers are called as well to make up whole
    // frames. Five of them leave time for the way back to aiming.
    for (int32_t k = 0; k < 5; ++k) {
        Frame(0, 0, 0, 0, 0);
        table->InvokeHandler(kBindDraw10);
        table->InvokeHandler(kBindDraw12);
    }
    ASSERT_TRUE(table->IsInState(&CBilliardTaskTable::AimHandler));
    EXPECT_FALSE(shown(0)) << "back to aiming, the cue goes";
    table->AttachEntities(nullptr);
}

TEST_F(BilliardAimTest, TheCueModelFollowsTheStrokePullsBackWithThePowerAndGoesOnceStruck) {
    CBilliardSceneEntities set;
    table->AttachEntities(&set);
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    CBilliardEntityCue* cue = set.cues[0];
    cue->SetHidden(0);
    auto shown = [&] { return (cue->GetFlags() & kEntityFlagHidden) == 0; };
    // How far the cue model's origin stands behind the cue ball in the room.
    auto behind = [&] {
        const BilliardDrawLayer& layer = cue->GetBilliardGeometry()->ActiveLayer();
        const BVec4 ball = table->GetBall(0).position;
        const float dx = layer.position[0] - (ball.x + 0.769f), dz = layer.position[2] - (ball.z - 6.675f);
        return std::sqrt(dx * dx + dz * dz);
    };
    StartStroke(1);
    Frame(0, 0, 0, 0, 0);
    ASSERT_TRUE(shown()) << "the stroke shows the shooter's cue";
    // The distance at rest serves as the zero point, because the model's origin is not at its tip;
    // only the change from here tells how far the cue was pulled.
    const float rest = behind();
    EXPECT_GT(rest, 1.0f) << "the model's origin lies far up the cue";
    for (int32_t k = 0; k < 3; ++k) Frame(0, 0, 0, 0, 0.8f);
    // The cue moves back by 0.09 for a full pull, so a pull of 0.8 gives 0.072.
    EXPECT_NEAR(behind() - rest, 0.09f * 0.8f, 0.01f) << "pulled back with the power";
    {
        zelk_test::recording_context rec;
        table->InvokeHandler(kBindDraw10);
        const std::vector<RecordedShape> drawn = RecordedShapes(rec);
        ASSERT_EQ(drawn.size(), 1u) << "the tip marker";
        // The marker's radius is an eighth of the ball's, 0.029 / 8 = 0.003625.
        EXPECT_FLOAT_EQ(drawn[0].p[3], 0.003625f);
        EXPECT_EQ(drawn[0].colour, 0xff0000ffu);
    }
    // With the three frames above this makes 14 at the same pull, a length that fires when the
    // stick is let go.
    for (int32_t k = 0; k < 11; ++k) Frame(0, 0, 0, 0, 0.8f);
    Frame(0, 0, 0, 0, 0);  // let go: the aimed shot is taken
    ASSERT_TRUE(table->IsIdle());
    ShotRequest request;
    request.BreakShot = 1;
    // The request points at the table's own shot, which the released stroke has just filled in; it
    // must not be sent before the table is idle.
    request.shots[0] = &table->Shot;
    table->StartShot(request);
    bool struckWithIt = false;
    // The cue is visible for only part of the shot, so its being shown is collected over all
    // frames. The limit of 2000 ends the loop even if the balls never come to rest.
    for (int32_t k = 0; k < 2000 && !table->IsResting(); ++k) {
        table->Update();
        table->InvokeHandler(kBindDraw10);
        struckWithIt = struckWithIt || shown();
    }
    EXPECT_TRUE(struckWithIt) << "the cue plays the stroke";
    EXPECT_FALSE(shown()) << "the cue goes once it has struck";
    table->AttachEntities(nullptr);
}

}  // namespace

namespace {

TEST_F(BilliardAimTest, TheDebugViewDrawsTheCueAsACapsuleAndEveryBallWithTheCueBallsSpin) {
    CBilliardScene scene(0);
    CBilliardSceneEntities set;
    table->AttachEntities(&set);
    Put(0, -0.5f, 0.0f);
    Put(1, 0.5f, 0.0f);
    StartStroke(1);
    zelk_test::recording_context rec;
    Frame(0, 0, 0, 0, 0);
    // The same frame is recorded with the debug mode off first, so that the capsule found below
    // can only come from the debug mode.
    EXPECT_TRUE(RecordedShapes(rec).empty()) << "outside the debug view the cue is its model";

    scene.m_debugMode = 1;
    set.cues[0]->SetHidden(0);
    rec.clear();
    Frame(0, 0, 0, 0, 0);
    std::vector<RecordedShape> drawn = RecordedShapes(rec);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].shape, uint32_t(vqd::kShapeCapsule));
    ASSERT_TRUE(table->CueClear);
    EXPECT_EQ(drawn[0].colour, 0xff40ff40u) << "green while the cue clears";
    // From the tip, moved back by the rest gap along the cue, to the butt moved the same way.
    const BVec4 axis = Unit(table->CueButt - table->TipPointEnlarged);
    const BVec4 tip = table->TipPointEnlarged + axis * 0.035f, butt = table->CueButt + axis * 0.035f;
    // A capsule keeps its first end in p[0] to p[2] and its second in p[4] to p[6], here tip and
    // butt.
    EXPECT_NEAR(drawn[0].p[0], tip.x + 0.769f, 1e-5f);
    EXPECT_NEAR(drawn[0].p[2], tip.z - 6.675f, 1e-5f);
    EXPECT_NEAR(drawn[0].p[4], butt.x + 0.769f, 1e-5f);
    EXPECT_NEAR(drawn[0].p[6], butt.z - 6.675f, 1e-5f);
    EXPECT_NE(set.cues[0]->GetFlags() & kEntityFlagHidden, 0u) << "the cue model is not placed instead";

    // The scene pass 10 call: the tip marker, then every ball in play, the cue ball with its spin arrow.
    table->GetBall(0).Spin = {0.0f, 0.0f, 3.0f, 0.0f};
    rec.clear();
    table->InvokeHandler(kBindDraw10);
    drawn = RecordedShapes(rec);
    // One tip marker, two balls and one spin arrow make four shapes. The arrow follows the cue
    // ball directly, so ball 1 comes last.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].colour, 0xff0000ffu) << "the tip marker";
    EXPECT_EQ(drawn[1].shape, uint32_t(vqd::kShapeSphere));
    EXPECT_FLOAT_EQ(drawn[1].p[3], kBallRadius);
    EXPECT_NEAR(drawn[1].p[0], -0.5f + 0.769f, 1e-5f);
    EXPECT_EQ(drawn[1].colour, GetDebugColor(0));
    EXPECT_EQ(drawn[2].shape, uint32_t(vqd::kShapeSegment));
    EXPECT_EQ(drawn[2].colour, 0xff00ffffu);
    // The spin is 3 along z, yet the arrow is 0.2 long.
    EXPECT_NEAR(drawn[2].p[6] - drawn[2].p[2], 0.2f, 1e-5f) << "0.2 along the spin";
    EXPECT_NEAR(drawn[2].p[4] - drawn[2].p[0], 0.0f, 1e-5f);
    EXPECT_EQ(drawn[3].colour, GetDebugColor(1));

    // While the match keeps the table as it stood before the shot, that copy is what is drawn.
    table->SaveBallsBeforeShot();
    // Moves the live ball after the copy was taken, so the drawing shows which of the two it uses:
    // 0.5 is the copy, 0.9 would be the live table.
    table->GetBall(1).position.x = 0.9f;
    rec.clear();
    table->InvokeHandler(kBindDraw10);
    drawn = RecordedShapes(rec);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_NEAR(drawn[3].p[0], 0.5f + 0.769f, 1e-5f);
    table->ClearBallsBeforeShot();
    table->AttachEntities(nullptr);
}

}  // namespace
