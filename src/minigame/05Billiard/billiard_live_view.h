// The live view of a shot: while the balls run, the table camera is aimed every frame at the centre of the
// balls it follows and its field of view widened or narrowed so they stay in the picture, both smoothed by a
// spring. The view follows the shot through phases and is idle only once every ball has come to rest and
// the view has settled; the table task waits for that before it ends the shot.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_collision.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

class CBilliardTaskList;

namespace mng_billiard {

class CBilliardTaskCamera;

// What a view follows and from where; the starter hands the block over whole.
struct BilliardLiveViewSettings {
    int32_t useWeights = 0;
    float weights[16] = {};
    int32_t dropBall = 16;
    int32_t contactBall = 16;
    int32_t contactCount = 0;
    int32_t followAll = 0;
    int32_t turnEye = 0;
    int32_t fixedEye = 0;
    BVec4 fixedEyePosition;
    float eyeHeading = 0.0f;
    BVec4 orbitCentre;
    float eyeElevation = 0.33161256f;
    float minFieldOfView = 0.17453292f;
    int32_t useExtraPoint = 0;
    BVec4 extraPoint;
    // nonzero: the target is `viewPoint` instead of the centre of the followed balls
    int32_t useViewPoint = 0;
    BVec4 viewPoint;
};

constexpr float kLiveViewMaxFieldOfView = 0.87266463f;

// The eye of an orbiting view: the line through the centre along the heading is cut with the circle of
// radius 2.5 about the table centre; the eye lies 2.5 from (0, 0.74, 0) toward the cut with the smaller
// line parameter (along the heading when there is no such cut), raised by the elevation.
BVec4 OrbitEyePoint(BVec4 centre, float heading, float elevation);

// The live shot view (task 11001).
class CBilliardTaskLive final : public CBilliardTask<CBilliardTaskLive> {
public:
    CBilliardTaskLive();

    // The task list to look the table and the camera up in instead of the running scene's.
    void Attach(CBilliardTaskList* tasks) { m_tasks = tasks; }

    // Starts a view when idle; ignored while one runs.
    void StartLiveView(const BilliardLiveViewSettings& settings);
    void StopLiveView();
    // The table's shot-camera description at a stroke: starts the view it describes (every ball the table
    // marks followed for view kind 0, else orbiting the cue ball from the far side of the aim). A replay's
    // record may instead name the balls to follow, a point to keep in the picture, or a fixed view of a point.
    void SetCameraData(const BilliardShotCameraData& data);
    // Values the table hands on to the recorder.
    void Forward(float a, float b, float c) {
        m_forwarded[0] = a;
        m_forwarded[1] = b;
        m_forwarded[2] = c;
    }

    void Begin();
    void Frame();
    void Finish();
    void Empty() {}

    // The fitted angle for this frame's followed balls (clamped to the view's bounds).
    float FittedAngle(BVec4 eye, BVec4 toward) const;
    bool IsSettled() const;

    BilliardLiveViewSettings m_settings;
    BilliardShotCameraData m_cameraData;
    int32_t m_cameraDataCount = 0;
    float m_forwarded[3] = {};
    int32_t m_firstFrame = 0;
    int32_t m_phase = 0;
    int32_t m_frameCounter = 0;
    uint32_t m_shotFrameAtStart = 0;
    bool m_follow[16] = {};
    CBilliardTaskTable* m_table = nullptr;
    CBilliardTaskCamera* m_camera = nullptr;
    BVec4 m_eye;
    BVec4 m_lookAt, m_lookAtTarget, m_lookAtVelocity;
    float m_fov = 0.0f, m_fovTarget = 0.0f, m_fovVelocity = 0.0f;

private:
    CBilliardTaskList* Tasks() const;
    void UpdateFollowFlags();
    BVec4 FollowedCentre() const;

    CBilliardTaskList* m_tasks = nullptr;
};

}  // namespace mng_billiard
