// Two small cameras other subsystems create and switch to. CCameraCliff watches a fighter that went over
// the edge of a circular fighting area: eye, look-at point and field of view each follow a damped spring.
// CCameraCoinLocker shows exactly the eye and target its owner sets.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"
#include "src/fighter/spring_float.h"

// A damped spring on a vector: velocity += (target - current) x stiffness, then loses the damping fraction
// of itself; the current value lands on the target once every lane is within 2^-16 of it.
struct SpringVec {
    float current[4] = {}, target[4] = {}, velocity[4] = {};
    float stiffness = 0.125f, damping = 0.5f;
    void Step();
    void Snap();
};

class CCameraCliff : public CCameraStage {
public:
    static constexpr float kDefaultFov = 0.11111111f;
    static constexpr float kZoomFov = 0.34906584f;  // 20 degrees
    static constexpr float kOrbitRadius = 5.25f;
    static constexpr float kEyeHeight = 2.0f;

    CCameraCliff();
    ~CCameraCliff() override;
    void SetDefaults(int32_t argument) override;
    void EnterBlended() override;
    void Update() override;
    void ApplyToRender() override;
    void OnNotify() override;
    Fighter* GetSubject() override;

    void SetTargetFighter(Fighter* fighter);
    void Hold();
    void StartFinishZoom();

    uint32_t m_fighterSlot = 0;
    SpringFloat m_fovSpring;
    SpringVec m_eyeSpring;
    SpringVec m_lookSpring;
    float m_eyeGoal[4] = {};
    float m_fighterPosition[4] = {};
    uint32_t m_hold = 0;
};

class CCameraCoinLocker : public CCameraBase {
public:
    void Update() override {}
    // The two blend parameters its owner gives it when the hunt switches to it.
    void SetBlendParams(float first, float second) {
        m_blendParams[0] = first;
        m_blendParams[1] = second;
    }
    float m_blendParams[2] = {};
};
