#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/minigame/29TableTennis/tt_cameras.h"
#include "src/minigame/29TableTennis/tt_court.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_player.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"

namespace {

class CountedCurve final : public MGTTennisMotSpd {
public:
    explicit CountedCurve(int* released) : released_(released) {}
    void Release() override {
        ++*released_;
        delete this;
    }
    float GetSpeed() const override { return 2.0f; }

private:
    int* released_;
};

TEST(TTennisHuman, AQueuedMotionWaitsForTheEndAndTwoNeverStartOnConsecutiveFrames) {
    MGTTennisHuman h;
    h.SetNextMotion(3, 0.0f, nullptr);
    h.QueueMotion(5);
    h.QueueMotion(6);
    h.Update(1.0f);  // the frame of the start itself
    EXPECT_EQ(h.motionRow, 3);
    h.motionFrame = 29.0f;
    h.Update(1.0f);
    EXPECT_EQ(h.motionRow, 3);  // ends during this frame, starts nothing yet
    h.Update(1.0f);
    EXPECT_EQ(h.motionRow, 5);
    EXPECT_EQ(h.queueStarted, 1);
    h.motionFrame = 100.0f;  // already over: still one frame in between
    h.Update(1.0f);
    EXPECT_EQ(h.motionRow, 5);
    EXPECT_EQ(h.queueStarted, 0);
    h.Update(1.0f);
    EXPECT_EQ(h.motionRow, 6);
    EXPECT_TRUE(h.motionQueue.empty());
}

TEST(TTennisHuman, CurvesAreReleasedWhenReplacedButTheEmbeddedOneStays) {
    int released = 0;
    MGTTennisHuman h;
    h.SetNextMotion(1, 0.0f, new CountedCurve(&released));
    h.Update(1.0f);
    EXPECT_FLOAT_EQ(h.motionFrame, 2.0f);  // the curve's speed
    h.SetNextMotion(2, 0.0f, nullptr);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(h.speedCurve, &h.defaultCurve);
    h.Update(1.0f);
    EXPECT_FLOAT_EQ(h.motionFrame, 1.0f);
}

TEST(TTennisHuman, LeanMovesWithTheStepAndNotAtAZeroStep) {
    MGTTennisHuman h;
    h.leanTarget = -0.2f;
    h.Update(0.0f);
    EXPECT_EQ(h.lean, 0.0f);
    h.Update(1.0f);
    EXPECT_NEAR(h.lean, -0.2f * 0.15f, 1e-6f);
    h.timer = 2.0f;
    h.Update(1.5f);
    EXPECT_FLOAT_EQ(h.timer, 0.5f);
}

TEST(TTennisHumanSet, AVoicePairOrdersItsLinesByOneDrawAndALineThatCannotStartGivesWay) {
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    const uint32_t savedRandom = g_Random15State;
    {
        MGTTennisHumanSet set;
        MGTTennisHuman a, b;
        for (uint32_t seed : {0u, 1u, 2u, 3u, 4u, 5u}) {
            g_Random15State = seed;
            const bool aFirst = static_cast<float>((seed * 85u + 127u) & 0x7FFFu) / 32767.0f < 0.5f;
            g_Random15State = seed;
            set.ClearVoices();
            set.PushVoicePair(&a, 10, &b, 13);
            ASSERT_EQ(set.voices.size(), 2u);
            EXPECT_EQ(set.voices.front().player, aFirst ? &a : &b) << seed;
        }
        // No sound system: no line is ever playing, so the queue empties in one update.
        set.Update(1.0f);
        EXPECT_TRUE(set.voices.empty());
    }
    g_Random15State = savedRandom;
    g_TTennis = saved;
}

TEST(TTennisCameras, ThePickedFramingIsOnlySetZeroOrOne) {
    const uint32_t savedRandom = g_Random15State;
    TTennisCamHumanParam p;
    bool seen[2] = {false, false};
    for (int i = 0; i < 64; ++i) {
        p.PickRandomFraming();
        ASSERT_TRUE(p.framingSet == 0 || p.framingSet == 1);
        seen[p.framingSet] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    g_Random15State = savedRandom;
}

TEST(TTennisCameras, ANarrowBallCameraWidensByATenthOfTheDifferenceAndAWideOneStays) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    MGTTennisCamBall* camera = StartTTennisCamBall(nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_GE(camera->camId, 0);
    constexpr float kForty = 0.69813174f;
    camera->SetFov(0.3f);
    camera->Update();
    EXPECT_NEAR(camera->GetFov(), kForty + (0.3f - kForty) * 0.9f, 1e-5f);
    camera->SetFov(1.0f);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetFov(), 1.0f);
    MGReleaseCamera(camera);
}

TEST(TTennisCameras, TheDollyReachesItsGoalsInItsFrames) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    const uint32_t savedRandom = g_Random15State;
    g_Random15State = 11;
    MGTTennisCamAround* camera = StartTTennisCamAround({-1.6f, 1.0f, 10.0f, 0}, {1.6f, 1.0f, 10.0f, 0}, 10.0f);
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->m_target[0], -1.6f);  // looks at the first point first
    // The start is the farther of the two ends, 16 m either side of the point beside the table.
    const float startDistance = std::hypot(camera->m_eye[0] - 0.0f, camera->m_eye[2] - 10.0f);
    const float goalDistance = std::hypot(camera->goalEye[0] - 0.0f, camera->goalEye[2] - 10.0f);
    EXPECT_GE(startDistance, goalDistance);
    // Up is perpendicular to the way from the players' middle (0, 1, 10) to the middle of the path.
    float way[3] = {(camera->m_eye[0] + camera->goalEye[0]) * 0.5f, (camera->m_eye[1] + camera->goalEye[1]) * 0.5f - 1.0f,
                    (camera->m_eye[2] + camera->goalEye[2]) * 0.5f - 10.0f};
    const float wayLength = std::sqrt(way[0] * way[0] + way[1] * way[1] + way[2] * way[2]);
    ASSERT_GT(std::fabs(way[1]) / wayLength, 0.01f) << "a level path leaves up alone";
    EXPECT_NEAR((camera->m_up[0] * way[0] + camera->m_up[1] * way[1] + camera->m_up[2] * way[2]) / wayLength, 0.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(camera->m_up[0] * camera->m_up[0] + camera->m_up[1] * camera->m_up[1] + camera->m_up[2] * camera->m_up[2]), 1.0f, 1e-5f);
    EXPECT_GT(camera->m_up[1], 0.0f);
    for (int i = 0; i < 10; ++i) camera->Update();
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(camera->m_eye[k], camera->goalEye[k]) << k;
        EXPECT_FLOAT_EQ(camera->m_target[k], camera->goalTarget[k]) << k;
    }
    g_Random15State = savedRandom;
    MGReleaseCamera(camera);
}

TEST(TTennisCameras, TheFramingFovHoldsTheSpheresInFrontAndIgnoresThoseBehind) {
    CCameraStatic view;
    const float eye[4] = {0, 1.5f, 5, 0}, look[4] = {0, 1.5f, 0, 0};
    std::memcpy(view.m_eye, eye, sizeof eye);
    std::memcpy(view.m_target, look, sizeof look);
    view.UpdateView();
    const TTennisFramingSphere front[1] = {{{0, 1.5f, 0, 0}, 0.5f}};
    EXPECT_NEAR(GetTTennisFramingFov(front, 1, view.m_view), 2.0f * std::atan(0.1f * 1.1111112f), 1e-5f);
    const TTennisFramingSphere behind[2] = {{{0, 1.5f, 10, 0}, 0.5f}, {{1, 1.5f, 9, 0}, 0.2f}};
    EXPECT_EQ(GetTTennisFramingFov(behind, 2, view.m_view), -3.4028235e38f);
    // A sphere behind the camera does not widen a framing of one in front.
    const TTennisFramingSphere mixed[2] = {front[0], behind[0]};
    EXPECT_FLOAT_EQ(GetTTennisFramingFov(mixed, 2, view.m_view), GetTTennisFramingFov(front, 1, view.m_view));
    // The box centre comes back to the world where the spheres are.
    const TTennisFramingSphere pair[2] = {{{-1, 1, 0, 0}, 0.1f}, {{1, 2, 0, 0}, 0.1f}};
    const MGBattingVec c = GetTTennisFramingCentre(pair, 2, view.m_view);
    EXPECT_NEAR(c.x, 0.0f, 1e-4f);
    EXPECT_NEAR(c.y, 1.5f, 1e-4f);
    EXPECT_NEAR(c.z, 0.0f, 1e-4f);
}

}  // namespace

#include "engine/collision/collision_world.h"
#include "tests/support/kctd_writer.h"

namespace {
// The room's walls stop the dolly's ends: a box of walls that only the room's collision category holds.
TEST(TTennisCameras, TheDollysEndsStopAtTheRoomsWalls) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    constexpr float kHalf = 4.0f, kZ = 10.0f;
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<uint32_t, 3>> tris;
    const float corners[4][2] = {{-kHalf, kZ - kHalf}, {kHalf, kZ - kHalf}, {kHalf, kZ + kHalf}, {-kHalf, kZ + kHalf}};
    for (int w = 0; w < 4; ++w) {
        const float* a = corners[w];
        const float* b = corners[(w + 1) % 4];
        const uint32_t base = uint32_t(v.size());
        v.push_back({a[0], -10.0f, a[1]});
        v.push_back({b[0], -10.0f, b[1]});
        v.push_back({b[0], 10.0f, b[1]});
        v.push_back({a[0], 10.0f, a[1]});
        // Both windings, so the wall stops a point from either side.
        tris.push_back({base, base + 1, base + 2});
        tris.push_back({base, base + 2, base + 3});
        tris.push_back({base, base + 2, base + 1});
        tris.push_back({base, base + 3, base + 2});
    }
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, tris, {});
    for (zelk_test::KctdPolygon& t : set.triangles) t.mask = kTTennisRoomMask;
    std::vector<uint8_t> block = zelk_test::write_kctd(set);
    const uint32_t handle = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(handle, ct::kInvalidHandle);
    const uint32_t savedRandom = g_Random15State;
    g_Random15State = 11;
    MGTTennisCamAround* camera = StartTTennisCamAround({-1.6f, 1.0f, kZ, 0}, {1.6f, 1.0f, kZ, 0}, 10.0f);
    g_Random15State = savedRandom;
    ct::remove(handle);
    ASSERT_NE(camera, nullptr);
    const float* ends[2] = {camera->m_eye, camera->goalEye};
    for (const float* e : ends) {
        EXPECT_LT(std::fabs(e[0]), kHalf);
        EXPECT_LT(std::fabs(e[2] - kZ), kHalf);
        EXPECT_GT(std::max(std::fabs(e[0]), std::fabs(e[2] - kZ)), kHalf - 0.1f);  // at the wall, not short of it
    }
    MGReleaseCamera(camera);
}
}  // namespace

namespace {
// The two-player camera aims at the middle of the box around both players' spheres, so the larger
// framing counts for more than the smaller one.
TEST(TTennisCameras, TheTwoPlayerCameraAimsAtTheMiddleOfTheBoxAroundBothPlayers) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    MGTTennisHumanPlayer a, b;
    a.SetPlacement({0.0f, 0.0f, 10.0f, 0}, {0, 0, 1, 0});
    b.SetPlacement({2.0f, 0.0f, 10.0f, 0}, {0, 0, 1, 0});
    struct Case {
        int32_t setA, setB;
        float x;  // the box's middle across the two players
    };
    // Without bones each player is one sphere at its focus: set 0 radius 0.1, set 4 radius 0.3.
    const Case cases[] = {{0, 4, (-0.1f + 2.3f) * 0.5f}, {4, 0, (-0.3f + 2.1f) * 0.5f}, {0, 0, 1.0f}};
    for (const Case& c : cases) {
        TTennisCamHumansParam p;
        p.framingSetA = c.setA;
        p.framingSetB = c.setB;
        p.playerA = &a;
        p.playerB = &b;
        MGTTennisCamHumans* camera = StartTTennisCamHumans(p);
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(camera->m_target[0], c.x, 1e-5f) << c.setA << " " << c.setB;
        EXPECT_NEAR(camera->m_target[1], a.GetFocusPosition().y, 1e-5f);
        MGReleaseCamera(camera);
    }
}
TEST(TTennisCameras, TheRallyCameraStandsBesideThePlayerAlongTheWayThePlayerFaces) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    struct Case {
        MGBattingVec facing;
        int32_t row;
        MGBattingVec side;  // the player's own x axis for that facing, times the row's sign
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, 1, {0, 0, -1, 0}},  // square to the table: the side's own axis
        {{0.6f, 0, 0.8f, 0}, 1, {0.8f, 0, -0.6f, 0}},  // turned toward the ball
        {{0.6f, 0, 0.8f, 0}, 0, {-0.8f, 0, 0.6f, 0}},
    };
    for (const Case& c : cases) {
        MGTTennisHumanPlayer p;
        p.side = 0;
        p.row = c.row;
        p.SetPlacement({0.5f, 0.0f, 3.0f, 0}, c.facing);
        MGTTennisCamRally* camera = StartTTennisCamRally(&p);
        ASSERT_NE(camera, nullptr);
        const MGBattingVec beside = MGBattingVec{0.5f, 0.0f, 3.0f, 0} + c.side;
        const MGBattingVec t = GetTTennisTablePoint(1, 0.5f, 0.5f);
        MGBattingVec away{beside.x - t.x, 0.0f, beside.z - t.z, 0.0f};
        away = away * (1.0f / std::sqrt(away.x * away.x + away.z * away.z));
        EXPECT_NEAR(camera->m_eye[0], beside.x + 2.0f * away.x, 1e-4f) << c.facing.x << " row " << c.row;
        EXPECT_NEAR(camera->m_eye[2], beside.z + 2.0f * away.z, 1e-4f) << c.facing.x << " row " << c.row;
        EXPECT_NEAR(camera->m_eye[1], p.lean + 2.0f, 1e-5f);
        MGReleaseCamera(camera);
    }
}
}  // namespace

#include "tests/src/human_motion_fixture.h"

namespace {
class TTennisLiveHuman : public human_motion_fixture::LiveHuman {};

// On a real human the queue waits for the human's motion to report its end, however long that takes, and
// each motion takes its row's ground collision and position mode; the lean lifts the motion's root.
TEST_F(TTennisLiveHuman, AQueuedMotionStartsWhenTheHumansMotionReportsItsEnd) {
    MGTTennisHuman h;
    h.human = human_;
    h.SetNextMotion(0, 7.5f, nullptr);  // the body starts where the player asked
    EXPECT_FLOAT_EQ(motion_->requestedStartFrame, 7.5f);
    h.PlayMotionNow(0, 3.0f, nullptr);
    EXPECT_FLOAT_EQ(motion_->requestedStartFrame, 3.0f);
    h.SetNextMotion(0, 0.0f, nullptr);  // ready: free feet, fixed root
    EXPECT_EQ(motion_->pendingId, 4974);
    EXPECT_FALSE(motion_->groundCollision);
    EXPECT_EQ(motion_->positionMode, 0);
    h.QueueMotion(1);  // a run: feet on the ground, the root follows the motion
    motion_->mainStatus = 0;
    for (int i = 0; i < 90; ++i) h.Update(1.0f);
    EXPECT_EQ(h.motionRow, 0);  // still playing, whatever its frame count
    EXPECT_EQ(motion_->pendingId, 4974);
    struct Case {
        uint32_t status;
    };
    const Case ends[] = {{0x2000u}, {0x1000u}};
    const int32_t rows[] = {1, 3};
    h.QueueMotion(3);
    for (int k = 0; k < 2; ++k) {
        h.Update(1.0f);  // never two starts on consecutive frames
        motion_->mainStatus = ends[k].status;
        h.Update(1.0f);
        EXPECT_EQ(h.motionRow, rows[k]) << k;
        EXPECT_EQ(motion_->pendingId, GetTTennisMotionId(rows[k]));
        EXPECT_TRUE(motion_->groundCollision);
        EXPECT_EQ(motion_->positionMode, rows[k] == 1 ? 2 : 0);
        motion_->mainStatus = 0;
    }
    h.leanTarget = -0.2f;
    h.Update(1.0f);
    EXPECT_NE(h.lean, 0.0f);
    EXPECT_FLOAT_EQ(motion_->rootOffset[1], h.lean);
    EXPECT_FLOAT_EQ(motion_->playSpeed, 1.0f);
    h.human = nullptr;  // the fixture owns it
}
}  // namespace

namespace {
// The match's end is played at full size, whichever of the two motions a smaller opponent plays.
TEST_F(TTennisLiveHuman, TheWinAndLoseMotionsRestoreTheBodysFullSize) {
    using Play = float (MGTTennisHumanPlayer::*)();
    const Play plays[] = {&MGTTennisHumanPlayer::PlayWinMotion, &MGTTennisHumanPlayer::PlayLoseMotion};
    for (Play play : plays) {
        MGTTennisHumanPlayer p;
        p.motionSet = &GetTTennisMotionSet(1);
        p.human = human_;
        human_->SetScale(0.89f);
        ASSERT_FLOAT_EQ(motion_->bodyScale, 0.89f);
        EXPECT_GT((p.*play)(), 0.0f);
        EXPECT_FLOAT_EQ(motion_->bodyScale, 1.0f);
        p.human = nullptr;  // the fixture owns it
    }
}
}  // namespace

namespace {
// The stick moves the first-person aim across the view, whichever way the eye looks at the chest.
TEST(TTennisCameras, TheFirstPersonStickMovesTheAimAcrossTheView) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    const TTennisInput savedInput = g_TTennisInput;
    MGTTennisHumanPlayer player;
    player.SetPlacement({0, 0, 10, 0}, {0, 0, 1, 0});
    const MGBattingVec chest = player.GetChestPoint2();  // no skeleton: 1.25 m over the root
    struct Case {
        float eyeX, eyeZ;     // where the eye stands from the chest
        float h, v;           // the stick
        float dx, dy, dz;     // how far the look-at moves in its first update
    };
    // A full stick asks for 0.1 m at once (0.4 of 0.25), of which the look-at takes a fifth.
    const Case cases[] = {
        {0, 3, 1, 0, 0.02f, 0, 0},    // looking along -z: right is +x
        {3, 0, 1, 0, 0, 0, -0.02f},   // looking along -x: right is -z
        {-3, 0, 1, 0, 0, 0, 0.02f},   // looking along +x: right is +z
        {3, 0, 0, 1, 0, -0.02f, 0},   // a positive vertical stick lowers the aim
    };
    for (const Case& c : cases) {
        CCameraStatic previous;
        const float eye[4] = {chest.x + c.eyeX, chest.y, chest.z + c.eyeZ, 0};
        const float look[4] = {chest.x, chest.y, chest.z, 0};
        std::memcpy(previous.m_eye, eye, sizeof eye);
        std::memcpy(previous.m_target, look, sizeof look);
        previous.UpdateView();
        TTennisCamViewParam p;
        p.previous = &previous;
        p.player = &player;
        MGTTennisCamFirstPersonView* camera = StartTTennisCamFirstPersonView(p);
        ASSERT_NE(camera, nullptr);
        g_TTennisInput = TTennisInput{};
        g_TTennisInput.h = c.h;
        g_TTennisInput.v = c.v;
        camera->Update();
        EXPECT_NEAR(camera->m_target[0] - look[0], c.dx, 1e-5f) << c.eyeX << " " << c.eyeZ;
        EXPECT_NEAR(camera->m_target[1] - look[1], c.dy, 1e-5f) << c.eyeX << " " << c.eyeZ;
        EXPECT_NEAR(camera->m_target[2] - look[2], c.dz, 1e-5f) << c.eyeX << " " << c.eyeZ;
        MGReleaseCamera(camera);
    }
    g_TTennisInput = savedInput;
}
}  // namespace

namespace {
// The ball camera takes over the previous camera's up, so a tilted shot stays tilted.
TEST(TTennisCameras, TheBallCameraKeepsTheUpOfTheViewItTakesOver) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    MGBattingGlobals savedBatting = g_Batting;
    {
        MGCameraHistory history;
        CCameraStatic previous;
        const float eye[4] = {0, 2, 14, 0}, look[4] = {0, 1, 10, 0};
        const float s = std::sin(0.3f), c = std::cos(0.3f);
        const float up[4] = {s, c, 0, 0};
        std::memcpy(previous.m_eye, eye, sizeof eye);
        std::memcpy(previous.m_target, look, sizeof look);
        std::memcpy(previous.m_up, up, sizeof up);
        previous.UpdateView();
        MGCameraHistory::Capture(history.entries[0], &previous, 0.0f);
        MGCameraHistory::Capture(history.entries[1], &previous, 1.0f);
        const float* v = history.Newest().view;
        ASSERT_GT(std::fabs(v[1]), 0.05f);  // the view is tilted
        MGTTennisCamBall* camera = StartTTennisCamBall(nullptr);
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(camera->m_up[0], v[1], 1e-6f);
        EXPECT_NEAR(camera->m_up[1], v[5], 1e-6f);
        EXPECT_NEAR(camera->m_up[2], v[9], 1e-6f);
        MGReleaseCamera(camera);
    }
    g_Batting = savedBatting;
}
}  // namespace

#include "src/minigame/29TableTennis/tt_match.h"
#include "src/motion/look_solver.h"

namespace {
// The player's head follows the ball (aimed a fifth of the way back towards its own half) or looks at the
// other player, as its look mode says.
TEST_F(TTennisLiveHuman, TheHeadFollowsTheBallOrLooksAtTheOtherPlayer) {
    ASSERT_NE(motion_->lookSolvers[1], nullptr);
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    {
        MGTTennisBallList balls;
        MGTTennisPath path;
        ASSERT_TRUE(path.BuildDirect({1.0f, 1.0f, 10.0f, 0}, {1.0f, 1.2f, 11.0f, 0}, 0.5f));
        MGTTennisBallPlaying* ball = MGTTennisBallPlaying::Create(path);
        ASSERT_NE(ball, nullptr);
        MGTTennisMatch match;
        MGTTennisHumanPlayer other;
        other.SetPlacement({0.0f, 0.0f, 8.0f, 0}, {0, 0, 1, 0});
        match.players[1] = &other;
        MGTTennisHumanPlayer p;
        p.side = 0;
        p.motionSet = &GetTTennisMotionSet(1);
        p.human = human_;
        const MGBattingVec b = ball->Position(), own = GetTTennisTablePoint(0, 0.5f, 0.5f);
        struct Case {
            int32_t mode;
            MGBattingVec want;
        };
        const Case cases[] = {{1, b + (own - b) * 0.2f}, {2, other.GetFocusPosition()}};
        for (const Case& c : cases) {
            p.lookMode = c.mode;
            p.Update(0.0f);
            float t[4];
            motion_->lookSolvers[1]->GetTarget(t);
            EXPECT_NEAR(t[0], c.want.x, 1e-5f) << c.mode;
            EXPECT_NEAR(t[1], c.want.y, 1e-5f) << c.mode;
            EXPECT_NEAR(t[2], c.want.z, 1e-5f) << c.mode;
        }
        match.players[1] = nullptr;
        p.human = nullptr;  // the fixture owns it
    }
    g_TTennis = saved;
}
}  // namespace

namespace {
// The body's points are its bones': bone n of this skeleton stands at (n, 2 n, 0) in the model, turned a
// quarter about y (its x axis along -z, its z axis along +x), and the model stands at (1, 0, 2).
const float (*TTennisTestBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[110][16];
    for (int n = 0; n < 110; ++n) {
        const float b[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, float(n), float(2 * n), 0, 1};
        std::memcpy(bones[n], b, sizeof b);
    }
    *count = 110;
    return bones;
}
void TTennisTestWorld(Motion::HumanMotion*, float out[16]) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 2, 1};
    std::memcpy(out, m, sizeof m);
}

TEST_F(TTennisLiveHuman, FocusHandRacketAndChestAreTheSkeletonsBonesAndTheFirstPersonViewAimsAtTheChest) {
    g_HumanMotionServices.boneMatrices = &TTennisTestBones;
    g_HumanMotionServices.worldMatrix = &TTennisTestWorld;
    MGTTennisHumanPlayer p;
    p.human = human_;
    // The fixture owns the human, whatever the test's outcome.
    struct Release {
        MGTTennisHumanPlayer& p;
        ~Release() { p.human = nullptr; }
    } release{p};
    const int32_t savedClass = human_->GetDraw()->m_bodyClass;
    // The hand and racket bones move on the skeletons of body class 28 and up.
    struct Skeleton {
        int32_t bodyClass;
        float hand, racket;  // the bones
    };
    for (const Skeleton& k : {Skeleton{10, 102, 78}, Skeleton{41, 68, 45}}) {
        human_->GetDraw()->m_bodyClass = k.bodyClass;
        struct Case {
            const char* what;
            MGBattingVec got;
            float x, y, z;
        };
        float hand[4][4];
        ASSERT_TRUE(p.GetHandMatrix(hand));
        MGBattingVec racket;
        ASSERT_TRUE(p.GetRacketPoint(&racket));
        const Case cases[] = {
            {"focus: bone 12", p.GetFocusPosition(), 13, 24, 2},
            {"hand, 0.02 back along y", {hand[3][0], hand[3][1], hand[3][2], 1}, k.hand + 1, 2 * k.hand - 0.02f, 2},
            // + 0.03 x (-z) + 0.15 y + 0.03 z (+x)
            {"racket", racket, k.racket + 1.03f, 2 * k.racket + 0.15f, 1.97f},
            // bone 11 + 0.1 y + 0.15 z (+x)
            {"chest: bone 11", p.GetChestPoint(), 12.15f, 22.1f, 2},
        };
        for (const Case& c : cases) {
            EXPECT_NEAR(c.got.x, c.x, 1e-4f) << c.what << " class " << k.bodyClass;
            EXPECT_NEAR(c.got.y, c.y, 1e-4f) << c.what << " class " << k.bodyClass;
            EXPECT_NEAR(c.got.z, c.z, 1e-4f) << c.what << " class " << k.bodyClass;
        }
    }
    human_->GetDraw()->m_bodyClass = savedClass;
    // The first-person view's look-at moves a fifth of the way to the chest in its first update.
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    const TTennisInput savedInput = g_TTennisInput;
    g_TTennisInput = TTennisInput{};
    CCameraStatic previous;
    const float eye[4] = {12, 22, 8, 0}, look[4] = {12, 20, 2, 0};
    std::memcpy(previous.m_eye, eye, sizeof eye);
    std::memcpy(previous.m_target, look, sizeof look);
    previous.UpdateView();
    TTennisCamViewParam param;
    param.previous = &previous;
    param.player = &p;
    MGTTennisCamFirstPersonView* camera = StartTTennisCamFirstPersonView(param);
    ASSERT_NE(camera, nullptr);
    camera->Update();
    EXPECT_NEAR(camera->m_target[0], 12 + (12.15f - 12) * 0.2f, 1e-4f);
    EXPECT_NEAR(camera->m_target[1], 20 + (22.1f - 20) * 0.2f, 1e-4f);
    MGReleaseCamera(camera);
    g_TTennisInput = savedInput;
}
}  // namespace

#include "src/human_draw.h"

namespace {
// A player with undress models shows the part-mask bit of its stage (the stages' models are extra parts of
// the draw under those bits); a player without them stays on its base model.
TEST_F(TTennisLiveHuman, TheUndressStagesAreDrawPartsShownByTheirMaskBits) {
    MGTTennisHumanSet set;
    struct Case {
        bool undress;
        int32_t stage;
        uint32_t mask;  // the draw's part mask at that stage
    };
    const Case cases[] = {{true, 0, 0x80000000u}, {true, 1, 0x40000000u}, {true, 2, 0x20000000u}, {false, 2, 0x80000000u}};
    for (const Case& c : cases) {
        TTennisPlayerParam param;
        param.transform = GetTTennisSideTransform(1);
        param.side = 1;
        param.modelName = "c_em_a";
        param.modelNames[0] = "c_em_a";
        if (c.undress) {
            param.modelNames[1] = "c_em_a_hadake01";
            param.modelNames[2] = "c_em_a_hadake02";
        }
        MGTTennisHumanPlayer* p = CreateTTennisPlayer(&set, param);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->human, nullptr);
        CHumanDraw* draw = p->human->GetDraw();
        EXPECT_EQ(draw->m_partMask, 0x80000000u);
        p->SetUndressStage(c.stage);
        EXPECT_EQ(draw->m_partMask, c.mask) << c.undress << " " << c.stage;
    }
}
}  // namespace

namespace {
// Facing the table turns the body too, to look down the player's side of it.
TEST_F(TTennisLiveHuman, FacingTheTableTurnsTheBody) {
    for (const int32_t side : {0, 1}) {
        MGTTennisHumanPlayer p;
        p.side = side;
        p.human = human_;
        p.SetPlacement({0.5f, 0, 2, 0}, {1, 0, 0, 0});
        p.FaceTable();
        const MGBattingVec f = GetTTennisSideTransform(side).axis[2];
        const int32_t expected = static_cast<int32_t>(std::atan2(f.x, f.z) * (32768.0f / 3.14159265f)) & 0xFFFF;
        EXPECT_EQ(human_->GetAngle() & 0xFFFF, expected) << side;
        EXPECT_FLOAT_EQ(p.position.z, 2.0f) << "it turns where it stands";
        p.human = nullptr;  // the fixture owns it
    }
}
}  // namespace

namespace {
// A plan counts a motion's own frames once its set is in memory, and a second's worth before that.
TEST_F(TTennisLiveHuman, APlanTakesTheLengthOfTheRowsMotionOnceItIsInMemory) {
    const int32_t id = GetTTennisMotionId(0);
    ASSERT_GT(id, 0);
    EXPECT_FLOAT_EQ(GetTTennisMotionLength(0), 30.0f) << "the fixture's table does not hold the row's motion";
    // The same property table, with the row's motion playing data 0 (the fixture's ten-frame "still").
    zelk_test::motion_property_spec props;
    props.data_names = {"still", "forward", "patterned", "Hand_parts_1_Gu", "fast", "absent"};
    for (int32_t i = 0; i <= id; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 5));
    props.motions[size_t(id)] = zelk_test::motion_playing("TTennisReady", 0);
    const std::string bytes = zelk_test::write_motion_property(props, true);
    ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
    EXPECT_FLOAT_EQ(GetTTennisMotionLength(0), 10.0f);
    EXPECT_FLOAT_EQ(GetTTennisMotionLength(1), 30.0f) << "a row whose data is not in memory";
}
}  // namespace

namespace {
struct TTennisServeProbe : MGTTennisHumanPlayer {
    using MGTTennisHumanPlayer::RunState;
};

// The toss waits for the serve motion that plays: the opening serve's own length at the opening.
TEST_F(TTennisLiveHuman, TheTossWaitsForTheServeMotionThatPlays) {
    const TTennisMotionSet& set = GetTTennisMotionSet(0);
    const int32_t plain = GetTTennisMotionId(set.serveMotion[0]), opening = GetTTennisMotionId(set.serveMotion[1]);
    ASSERT_NE(plain, opening);
    // The opening serve plays the fixture's ten-frame data; the plain serve's data is not in memory (30 frames).
    zelk_test::motion_property_spec props;
    props.data_names = {"still", "forward", "patterned", "Hand_parts_1_Gu", "fast", "absent"};
    const int32_t top = plain > opening ? plain : opening;
    for (int32_t i = 0; i <= top; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 5));
    props.motions[size_t(opening)] = zelk_test::motion_playing("OpeningServe", 0);
    const std::string bytes = zelk_test::write_motion_property(props, true);
    ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
    for (const bool isOpening : {true, false}) {
        TTennisServeProbe p;
        p.motionSet = &set;
        p.human = human_;
        if (isOpening) p.flags |= kTTennisOpeningServe;
        ASSERT_TRUE(p.RunState(6));
        EXPECT_FLOAT_EQ(p.timer, 30.0f * set.tossTime + (isOpening ? 10.0f : 30.0f)) << isOpening;
        p.human = nullptr;  // the fixture owns it
    }
}
}  // namespace

namespace {
// The next n unit draws of the shared generator, the generator left where it was.
void TTennisPeekDraws(float* r, int n) {
    const uint32_t saved = g_Random15State;
    for (int i = 0; i < n; ++i) r[i] = static_cast<float>(Random15()) / 32767.0f;
    g_Random15State = saved;
}

// The two-player camera stands beside the table at v x s along the table's x axis (v = 5.6 r3 - 2.8 from its
// third draw, s = -1 when the previous camera is on the +x side of the target): both signs of v on both
// sides, each on its own side for the draw.
TEST(TTennisCameras, TheTwoPlayerCameraStandsAlongTheTablesXByItsThirdDraw) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    const MGBattingGlobals savedBatting = g_Batting;
    const uint32_t savedRandom = g_Random15State;
    {
        MGCameraHistory history;
        MGTTennisHumanPlayer a, b;
        a.SetPlacement({0.0f, 0.0f, 9.0f, 0}, {0, 0, 1, 0});
        b.SetPlacement({0.0f, 0.0f, 11.0f, 0}, {0, 0, -1, 0});
        const TTennisFrame table = GetTTennisTableMatrix();
        const MGBattingVec x = table.axis[0];
        bool positive = false, negative = false;
        for (uint32_t seed : {1u, 2u, 3u, 7u, 100u, 4000u}) {
            for (float previousSide : {3.0f, -3.0f}) {
                TTennisCamHumansParam p;
                p.playerA = &a;
                p.playerB = &b;
                // Without bones each player's framing is its focus point.
                const MGBattingVec target = (a.GetFocusPosition() + b.GetFocusPosition()) * 0.5f;
                const MGBattingVec previous = target + x * previousSide;
                std::memcpy(history.entries[history.current].eye, &previous.x, 3 * sizeof(float));
                g_Random15State = seed;
                float r[3];
                TTennisPeekDraws(r, 3);
                const float v = 5.6f * r[2] - 2.8f, s = previousSide > 0.0f ? -1.0f : 1.0f;
                (v > 0.0f ? positive : negative) = true;
                MGTTennisCamHumans* camera = StartTTennisCamHumans(p);
                ASSERT_NE(camera, nullptr);
                const MGBattingVec eye{camera->m_eye[0], camera->m_eye[1], camera->m_eye[2], 0};
                EXPECT_NEAR(Dot3(eye - table.axis[3], x), v * s, 1e-4f) << seed << " " << previousSide;
                EXPECT_NEAR(Dot3(eye - table.axis[3], table.axis[2]), 0.5f * r[0] - 0.25f, 1e-4f) << seed;
                EXPECT_NEAR(eye.y, 0.2f + 1.65f * r[1], 1e-4f) << seed;
                MGReleaseCamera(camera);
            }
        }
        EXPECT_TRUE(positive && negative);  // the seeds give both signs of v
    }
    g_Random15State = savedRandom;
    g_Batting = savedBatting;
}

// The one-player camera with the other player in view looks past the player from 16 m back along
// (Q - P) + t L, with L = (Q - P) x up flattened and t = 0.8 + 0.8 r2, negated when r3 < 0.5.
TEST(TTennisCameras, TheOnePlayerCameraLooksPastThePlayerFromTheSideItsDrawsGive) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    const uint32_t savedRandom = g_Random15State;
    MGTTennisHumanPlayer a, b;
    a.SetPlacement({0.0f, 0.0f, 9.0f, 0}, {0, 0, 1, 0});
    b.SetPlacement({0.0f, 0.0f, 12.0f, 0}, {0, 0, -1, 0});
    bool left = false, right = false;
    for (uint32_t seed : {1u, 2u, 3u, 7u, 100u, 4000u}) {
        g_Random15State = seed;
        float r[3];
        TTennisPeekDraws(r, 3);
        TTennisCamHumanParam p;
        p.twoPlayer = 1;
        p.player = &a;
        p.other = &b;
        MGTTennisCamHuman* camera = StartTTennisCamHuman(p);
        ASSERT_NE(camera, nullptr);
        const MGBattingVec pp = a.GetPosition() + MGBattingVec{0, 1, 0, 0};
        const MGBattingVec d = b.GetPosition() + MGBattingVec{0, 0.6f + 0.8f * r[0], 0, 0} - pp;
        // (Q - P) x (0, 1, 0) = (-dz, 0, dx); here Q - P runs along +z, so L is -x.
        const MGBattingVec l{-1.0f, 0.0f, 0.0f, 0.0f};
        const float t = (r[2] < 0.5f ? -1.0f : 1.0f) * (0.8f + 0.8f * r[1]);
        const MGBattingVec dir = d + l * t;
        const MGBattingVec want = pp - dir * (16.0f / Length3(dir));
        EXPECT_NEAR(camera->m_eye[0], want.x, 1e-3f) << seed;
        EXPECT_NEAR(camera->m_eye[1], want.y, 1e-3f) << seed;
        EXPECT_NEAR(camera->m_eye[2], want.z, 1e-3f) << seed;
        (camera->m_eye[0] > 0.0f ? right : left) = true;
        MGReleaseCamera(camera);
    }
    EXPECT_TRUE(left && right);
    g_Random15State = savedRandom;
}

// Bone n of the test skeleton stands at (n, 0, 0).
bool TTennisBoneOnX(Motion::HumanMotion*, int32_t bone, float out[4]) {
    out[0] = static_cast<float>(bone), out[1] = out[2] = 0.0f, out[3] = 1.0f;
    return true;
}

// The framing follows the draw's skeleton, not the character number: a protagonist's skeleton (body
// class below 28) frames bones 13 and 85 of set 0, any other bones 13 and 51, whatever number the
// character carries.
TEST_F(TTennisLiveHuman, TheFramingBonesAreTheDrawsSkeletons) {
    g_HumanMotionServices.boneWorldPosition = &TTennisBoneOnX;
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    MGTTennisHumanPlayer p;
    p.human = human_;
    struct Release {
        MGTTennisHumanPlayer& p;
        int32_t bodyClass;
        ~Release() {
            p.human->GetDraw()->m_bodyClass = bodyClass;
            p.human = nullptr;
        }
    } release{p, human_->GetDraw()->m_bodyClass};
    struct Case {
        int32_t bodyClass, characterNumber;
        float secondBone;
    };
    const Case cases[] = {{10, 20, 85}, {10, 16, 85}, {41, 16, 51}, {41, 20, 51}};
    for (const Case& c : cases) {
        human_->GetDraw()->m_bodyClass = c.bodyClass;
        p.characterNumber = c.characterNumber;
        TTennisCamHumanParam param;
        param.framingSet = 0;
        param.player = &p;
        MGTTennisCamHuman* camera = StartTTennisCamHuman(param);
        ASSERT_NE(camera, nullptr);
        // The box runs from bone 13 - 0.1 to the second bone + 0.05 along x.
        EXPECT_NEAR(camera->m_target[0], (13.0f - 0.1f + c.secondBone + 0.05f) * 0.5f, 1e-4f)
            << "class " << c.bodyClass << " character " << c.characterNumber;
        MGReleaseCamera(camera);
    }
}

// A wrapper's human takes the creation record's ground collision.
TEST_F(TTennisLiveHuman, TheWrappersHumanTakesTheRecordsGroundCollision) {
    for (int32_t ground : {0, 1}) {
        MGTTennisHuman h;
        TTennisPlayerParam param;
        param.transform = GetTTennisSideTransform(0);
        param.modelName = "c_em_a";
        param.groundCollision = ground;
        ASSERT_TRUE(h.Init(param));
        ASSERT_NE(h.human, nullptr);
        ASSERT_NE(h.human->m_motion, nullptr);
        EXPECT_EQ(h.human->m_motion->groundCollision, ground != 0) << ground;
    }
}
}  // namespace

namespace {
// The first-person view's slow motion lasts 180 updates: it is held through the 179th and gone at the
// 180th, from when the view widens toward a 0.6 m half-height at the chest instead of 0.25 m.
TEST(TTennisCameras, TheFirstPersonSlowMotionEndsAfter180Updates) {
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    const TTennisInput savedInput = g_TTennisInput;
    g_TTennisInput = TTennisInput{};
    MGTTennisHumanPlayer p;
    p.SetPlacement({0.0f, 0.0f, 10.0f, 0}, {0, 0, 1, 0});
    CCameraStatic previous;
    const MGBattingVec chest = p.GetChestPoint2();
    const float eye[4] = {chest.x, chest.y, chest.z - 4.0f, 0}, look[4] = {chest.x, chest.y, chest.z, 0};
    std::memcpy(previous.m_eye, eye, sizeof eye);
    std::memcpy(previous.m_target, look, sizeof look);
    previous.UpdateView();
    TTennisCamViewParam param;
    param.previous = &previous;
    param.player = &p;
    param.wantSlowMotion = 1;
    MGTTennisCamFirstPersonView* camera = StartTTennisCamFirstPersonView(param);
    ASSERT_NE(camera, nullptr);
    for (int u = 1; u <= 179; ++u) {
        camera->Update();
        ASSERT_TRUE(camera->slowMotionHeld) << u;
    }
    const float narrow = std::atan2(0.25f, 4.0f), wide = std::atan2(0.6f, 4.0f);
    EXPECT_NEAR(camera->GetFov(), narrow, 0.01f);  // settled on the slow motion's framing
    camera->Update();
    EXPECT_FALSE(camera->slowMotionHeld);
    EXPECT_EQ(camera->updates, 180);
    const float before = camera->GetFov();
    camera->Update();
    EXPECT_NEAR(camera->GetFov(), before + (wide - before) * 0.1f, 1e-3f);
    MGReleaseCamera(camera);
    g_TTennisInput = savedInput;
}
}  // namespace
