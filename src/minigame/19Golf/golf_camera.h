// The one camera of a round of golf: an orbit about a target point that keeps its eye out of the ground and
// pulls its near clip forward when an obstacle stands between the target and the eye.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/minigame/19Golf/golf_vec.h"

class Human;

namespace mng_golf {

class CGolfCamera : public CCameraBase {
public:
    using EyeFunc = GolfVec (CGolfCamera::*)();

    CGolfCamera();
    ~CGolfCamera() override;

    void Enter() override;
    void Update() override;
    void ApplyToRender() override {}

    // Placements: each fixes target, direction and distance and places the eye at once (angles in degrees).
    void ApplyEye(int32_t raise);
    void SetBehind(float yaw, int32_t raise);
    void SetOrbitAndYaw(float yaw, float pitch, float distance, int32_t raise);
    void SetOrbit(GolfVec target, float distance, float yaw, float pitch);
    void LookAtFrom(GolfVec target, GolfVec from, float tilt);
    void SetPuttView(GolfVec target);
    void FocusHuman(Human* human, int32_t unused);
    void FocusHumanWide(Human* human);
    void TurnYaw(float degrees);
    void UsePlainEye() { m_eyeFunc = &CGolfCamera::EyePlain; }
    float CommitEye();

    GolfVec EyePlain();
    GolfVec EyeAvoidGround();

    // The golf fields shadow the base camera's vectors on purpose: the base's copies are what is rendered,
    // these are the placement the golf code reasons about; Enter and Update copy one to the other.
    EyeFunc m_eyeFunc = &CGolfCamera::EyeAvoidGround;
    GolfVec m_eye{27, 8, 160, 0};
    GolfVec m_target{27, 7, 150, 0};
    GolfVec m_up{0, 1, 0, 0};
    GolfVec m_dir{};
    float m_distance = 0;
    float m_pitch = 0;
    float m_yaw = 0;
    int32_t m_placed = 1;
    int32_t m_highClearance = 0;

private:
    void CopyToBase();
    void WrapAngles();
    void FocusAt(Human* human, float lift, float distance);
};

}  // namespace mng_golf
