// The battle framing camera: frames a fight between two sides from the side so that every fighter stays in
// the picture, and hands back smoothly to the free camera when the player takes the camera stick or no good
// framing exists. Its owner registers it, calls its update every frame and copies its eye, target and field
// of view onto the current camera; all motion goes through three damped springs and a small state machine.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"
#include "src/fighter/spring_float.h"

class CCameraFree;

// Flag bits.
constexpr uint8_t kIF7Snap = 0x01;
constexpr uint8_t kIF7Side = 0x04;
constexpr uint8_t kIF7Lost = 0x08;
constexpr uint8_t kIF7ModeChosen = 0x20;
constexpr uint8_t kIF7Returning = 0x80;  // the framing is inactive: the picture follows the free camera
constexpr int32_t kIF7HoldFrames = 60;
constexpr float kIF7Fov = 0.65449846f;

// A damped spring of a point: the same step as SpringFloat on each component.
struct IF7VecSpring {
    float current[4] = {};
    float goal[4] = {};
    float velocity[4] = {};
    float stiffness = 0.12f;
    float damping = 0.5f;
    float unused = 3.6f;
    void Step();
    void Snap();
    void SetBoth(const float* p);
};

struct IF7Framing {
    float eye[4];
    float target[4];
    float up[4];
    float fov;
};

class CCameraIF7 : public CCameraStage {
public:
    enum class State { Idle, Tracking, ReturnBlend, Reacquire, Hold };

    CCameraIF7();
    ~CCameraIF7() override;
    void SetDefaults(int32_t argument) override;
    void EnterBlended() override;
    void Update() override;
    void ApplyToRender() override {}
    void OnNotify() override {}
    int32_t AcceptsCameraInput() override;

    void ChooseMode();
    int32_t IsStickMoving() const;
    bool ComputeFraming(bool otherSide, bool required, IF7Framing* out);
    bool FrameGroups(bool side, IF7Framing* out);

    IF7VecSpring m_eyeSpring;
    IF7VecSpring m_targetSpring;
    SpringFloat m_fovSpring;
    uint8_t m_if7Flags = kIF7Snap;
    uint32_t m_mode = 3;
    int16_t m_yawOffset = 0;
    uint16_t m_frameCounter = 0;
    uint32_t m_returning = 0;
    int32_t m_holdFrames = 0;
    float m_returnPosition = 0.0f;
    float m_savedEye[4] = {};
    float m_savedTarget[4] = {};
    float m_savedFov = 0.0f;
    State m_state = State::Idle;

private:
    void Tracking();
    void StartReturn();
    void ReturnBlend();
    void Reacquire();
    void SetGoals(const IF7Framing& f);
    void FollowFree(CCameraFree* free);
};
