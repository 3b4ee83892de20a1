/*
 * Exercises the bowling camera on three levels: a bare CBowlingCamera stepped by hand, the
 * numbered shots that effectCameras plays on a manager's camera, and the listing of a camera with
 * live action, entity and camera managers. A goal setter or a shot's Start writes goals, springs
 * and moving flags; Update then brings the current values toward the goals and clears the flags on
 * arrival. The shot tests read the outcome from the camera that m.Camera() returns and from the
 * done flag, so Start has to run before the Update it is paired with.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/07Bowling/bowling_camera.h"
#include "src/minigame/07Bowling/bowling_manager.h"

namespace {

using namespace mng_bowling;

TEST(BowlingCamera, GoalsJumpOrSpringAndMovingFlagsClearOnArrival) {
    CBowlingCamera c;
    c.Enter();
    EXPECT_FLOAT_EQ(c.GetEye()[0], -1.596f);
    EXPECT_FLOAT_EQ(c.fov.current, 0.42596507f);

    c.SetEyeGoal({1, 2, 3, 0}, 0, 1, 0);  // keep 0: on the goal in the same frame
    EXPECT_EQ(c.eye.x, 1.0f);
    c.Update();
    EXPECT_EQ(c.eye.y, 2.0f);

    CObject body(kBowlingMaterialMarks);
    c.SetLookTarget(&body, 1, 0, 0);  // follow 0: tracked exactly
    for (int i = 0; i < 3; ++i) {
        body.position = {float(i), 0.5f, -1.0f, 0};
        c.Update();
        EXPECT_EQ(c.look.x, float(i));
        EXPECT_EQ(c.GetTarget()[2], -1.0f);
    }

    c.SetEyeGoal({5, 2, 3, 0}, 1, 0, 1);  // moving: the spring runs even with follow 0
    int32_t frames = 0;
    // Starts well above the 0.06 limit, so the check after the loop fails if the loop never runs.
    // The distance is taken before Update, which leaves the one ahead of the step that cleared the
    // flag. The cap of 500 frames ends the loop if the flag never clears.
    float lastDistance = 10.0f;
    while (c.eyeMoving != 0 && frames < 500) {
        const float before = std::fabs(c.eye.x - 5.0f);
        c.Update();
        lastDistance = before;
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_LE(lastDistance, 0.06f);  // cleared once the value before the step was within 0.06

    c.SetFovGoal(0.2f, 1, 1);
    frames = 0;
    while (c.fovMoving != 0 && frames < 500) {
        c.Update();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_LE(std::fabs(c.fov.current - 0.2f), 0.008726646f);
    EXPECT_TRUE(!c.IsMoving());

    // The stiffness of 0.25 differs from the 0.0625 expected below, so the check passes only if
    // ResetMotion puts the spring back as well as dropping the target and the flag.
    c.SetEyeSpring(0.25f, 0.1f);
    c.SetEyeTarget(&body, 1, 1, 1);
    c.ResetMotion();
    EXPECT_EQ(c.eyeTarget, nullptr);
    EXPECT_EQ(c.eyeMoving, 0);
    EXPECT_FLOAT_EQ(c.eyeSpring.x, 0.0625f);
    EXPECT_FLOAT_EQ(c.eyeSpring.z, 1.875f);
}

// A manager set up with its camera and marks, the current throw position given.
struct ShotRig {
    CBowlingManager m;
    // Set-up and shutdown are tied to the rig's lifetime, so a test that leaves early still shuts
    // its manager down.
    ShotRig() { m.Setup(); }
    ~ShotRig() { m.Shutdown(); }
};

TEST(BowlingCamera, ThrowShotsSetEveryMovingFlagAndFollowThePositionStep) {
    struct Case {
        int32_t shot, step;
        float eyeX, eyeZ;
    };
    // One position step moves the eye goal 0.068 along z: step -7 gives -0.476 and step 2 gives
    // +0.136. The further 0.358 belongs to shot 8 alone, which also starts from another x.
    const Case cases[] = {{6, 0, -5.037f, -13.437f}, {6, -7, -5.037f, -13.437f - 0.476f}, {8, 2, -5.32f, -13.437f + 0.358f + 0.136f}};
    for (const Case& c : cases) {
        ShotRig r;
        // Set ahead of Start, because the goals checked right after Start already contain the
        // step.
        r.m.throwControl->position = c.step;
        r.m.effectCameras->Start(c.shot);
        CBowlingCamera& cam = *r.m.Camera();
        EXPECT_NEAR(cam.eyeGoal.x, c.eyeX, 1e-5f) << c.shot;
        EXPECT_NEAR(cam.eyeGoal.z, c.eyeZ, 1e-4f) << c.step;
        EXPECT_TRUE(cam.eyeMoving && cam.lookMoving && cam.fovMoving);
        r.m.effectCameras->Update(c.shot);  // the one change to the view behind the bowler
        EXPECT_NEAR(cam.eyeGoal.x, -4.896f, 1e-5f);
        EXPECT_FLOAT_EQ(cam.eyeSpring.x, c.shot == 8 ? 0.015625f : 0.078125f);
        // Wiped so that a repeated change would show: if the second Update wrote the goal again, x
        // would be back at -4.896 instead of 0.
        cam.eyeGoal = {};
        r.m.effectCameras->Update(c.shot);  // done: no second change
        EXPECT_EQ(cam.eyeGoal.x, 0.0f);
        r.m.effectCameras->Start(c.shot);  // a new start clears done
        EXPECT_EQ(r.m.effectCameras->done, 0);
    }
}

TEST(BowlingCamera, FixedShotsStartFromTheirMarks) {
    // Compares x, y and z to within 1e-5 and ignores the fourth component.
    auto near = [](Float4 a, Float4 b) {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
    };
    struct Case {
        int32_t shot;
        int32_t mark;        // the mark of the eye
        float fovNow, fovGoal;  // the field of view right after the start, and its goal
        Float4 lookNow, lookGoal;
        bool anchors;  // eye and look-at tied to the camera's two anchors
        float stiffness;  // of all three springs
    };
    ShotRig r;
    const CCameraMark& m0 = *GetCameraMark(0);
    const CCameraMark& m5 = *GetCameraMark(5);
    const CCameraMark& m6 = *GetCameraMark(6);
    const CCameraMark& m8 = *GetCameraMark(8);
    // Only shot 1 starts with its look-at point away from the goal, and only shots 1 and 2 name a
    // separate starting and final field of view. In the other rows the same mark supplies both
    // values.
    const Case cases[] = {
        {1, 5, 0.06108652f, m5.fieldOfView, {18.258f, 0.347f, -13.423f, 0}, m5.Target(), false, 0.0625f},
        {2, 6, m6.fieldOfView, 0.13962634f, m6.Target(), m6.Target(), false, 0.0625f},
        {3, 0, m0.fieldOfView, m0.fieldOfView, m0.Target(), m0.Target(), true, 0.0625f},
        {10, 8, m8.fieldOfView, m8.fieldOfView, m8.Target(), m8.Target(), false, 0.078125f},
    };
    CBowlingCamera& cam = *r.m.Camera();
    for (const Case& c : cases) {
        r.m.effectCameras->Start(6);  // a throw shot before: every moving flag set
        r.m.effectCameras->Start(c.shot);
        EXPECT_FALSE(cam.IsMoving()) << c.shot;
        EXPECT_FLOAT_EQ(cam.fov.current, c.fovNow) << c.shot;
        EXPECT_FLOAT_EQ(cam.fov.target, c.fovGoal) << c.shot;
        EXPECT_TRUE(near(cam.eye, GetCameraMark(c.mark)->Eye())) << c.shot;
        EXPECT_TRUE(near(cam.look, c.lookNow)) << c.shot;
        EXPECT_TRUE(near(cam.lookGoal, c.lookGoal)) << c.shot;
        EXPECT_EQ(cam.eyeTarget, c.anchors ? static_cast<CObject*>(&cam.eyeMark) : nullptr) << c.shot;
        EXPECT_EQ(cam.lookTarget, c.anchors ? static_cast<CObject*>(&cam.lookMark) : nullptr) << c.shot;
        EXPECT_FLOAT_EQ(cam.eyeSpring.x, c.stiffness) << c.shot;
        EXPECT_FLOAT_EQ(cam.lookSpring.x, c.stiffness) << c.shot;
        // Shots 1 to 3 run the field of view at half the stiffness of eye and look-at, 0.03125
        // against 0.0625; shot 10 uses 0.078125 for all three.
        EXPECT_FLOAT_EQ(cam.fov.stiffness, c.stiffness == 0.0625f ? 0.03125f : c.stiffness) << c.shot;
        // The opening 3.5-degree view of the result widens by the spring; the others stay put.
        const Float4 eye = cam.eye;
        for (int32_t i = 0; i < 10; ++i) cam.Update();
        EXPECT_TRUE(near(cam.eye, eye)) << c.shot;
        // Ten updates have to close at least a tenth of the gap between starting and final field
        // of view, although no moving flag is set. Where the two are equal the bound shrinks to
        // 1e-6, so the value has to stay put.
        EXPECT_LE(std::fabs(cam.fov.current - c.fovGoal), 0.9f * std::fabs(c.fovNow - c.fovGoal) + 1e-6f) << c.shot;
    }
}

TEST(BowlingCamera, TheRollShotTurnsToThePitOnlyPastFourteenAndAHalf) {
    ShotRig r;
    r.m.currentBall = nullptr;
    r.m.effectCameras->Start(4);
    r.m.effectCameras->Update(4);  // no ball: harmless
    CBowlingBowl& ball = *r.m.PlayerLane()->ballSet.GetBall(0);
    r.m.currentBall = &ball;
    r.m.effectCameras->Start(4);
    CBowlingCamera& cam = *r.m.Camera();
    ball.CObject::position = {10.0f, 0.1f, -13.437f, 0};
    r.m.effectCameras->Update(4);
    EXPECT_EQ(r.m.effectCameras->done, 0);
    EXPECT_EQ(cam.lookTarget, static_cast<CObject*>(&ball));
    EXPECT_LT(cam.eyeMark.GetPosition().x, 10.0f);  // the eye trails the ball
    // Just past the limit of 14.5, where 10 was short of it, so done goes from 0 to 1 on this
    // update and the mark's field of view becomes the goal.
    ball.CObject::position.x = 14.6f;
    r.m.effectCameras->Update(4);
    EXPECT_EQ(r.m.effectCameras->done, 1);
    EXPECT_FLOAT_EQ(cam.fov.target, GetCameraMark(4)->fieldOfView);
    EXPECT_FLOAT_EQ(cam.lookSpring.x, 0.09375f);
    for (int32_t shot : {0, 1, 2, 3, 10}) r.m.effectCameras->Update(shot);  // nothing to do, nothing breaks
}

TEST(BowlingCamera, FollowPointOnLineStepsBackAndRises) {
    // The point lies at x 4 on a line along x. Stepping back 1.5 gives x 2.5, and the rise of 0.4
    // becomes the height.
    const Float4 p = FollowPointOnLine({0, 0, 0, 0}, {10, 0, 0, 0}, {4, 0, 0, 0}, 1.5f, 0.4f);
    EXPECT_NEAR(p.x, 2.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.4f, 1e-5f);
    // Here the point is off the line, at z 1. With no step back and no rise the result is its foot
    // on the line, so x stays 4 and z becomes 0.
    const Float4 q = FollowPointOnLine({0, 0, 0, 0}, {10, 0, 0, 0}, {4, 3, 1, 0}, 0.0f, 0.0f);
    EXPECT_NEAR(q.x, 4.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
}

// The game's camera at a live camera manager and entity registry.
TEST(BowlingCameraRegistration, TheCameraIsListedMadeCurrentAndRemovedThroughARequest) {
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    CActEntityManager registry;
    // The registry is a local, so the global has to be cleared before the test returns or it would
    // point at a dead object.
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);

    // Both are filled in by CreateBowlingCamera and handed back to DestroyBowlingCamera, which
    // resets them to these same starting values.
    int32_t id = -1;
    CCameraBase* entry = nullptr;
    const uint32_t changes = g_EntityChangeCounter;
    mng_bowling::CBowlingCamera* camera = mng_bowling::CreateBowlingCamera(id, entry);
    ASSERT_NE(camera, nullptr);
    ASSERT_GE(id, 0);
    EXPECT_GT(g_EntityChangeCounter, changes);
    EXPECT_STREQ(camera->GetName(), "mng_bowling::CBowlingCamera");
    bool listed = false;
    for (uint64_t i = 0; i < registry.ActiveCount(); ++i) listed |= registry.ActiveAt(i) == camera;
    EXPECT_TRUE(listed);
    EXPECT_EQ(entry, camera) << "the camera manager's record is kept";
    EXPECT_EQ(cameras->GetCurrentCamera(), camera);
    EXPECT_EQ(cameras->GetCurrentCameraId(), id);

    mng_bowling::DestroyBowlingCamera(camera, id, entry);
    EXPECT_EQ(camera, nullptr);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(cameras->GetPendingRemovals(), 1u) << "removed on request, not at once";
    // The removal request is carried out here, by the camera manager's own update. The entity
    // registry is compacted separately afterwards, and only then is its active count checked.
    cameras->Update();
    EXPECT_EQ(cameras->GetPendingRemovals(), 0u);
    registry.CompactActive();
    EXPECT_EQ(registry.ActiveCount(), 0u);

    actions->DestroyAll();
    delete actions;
    g_pActionManager = nullptr;
    g_pEntityManager = nullptr;
}

}  // namespace
