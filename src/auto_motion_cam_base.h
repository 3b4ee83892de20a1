// Automatic motion cameras: a shot computed from a few key values instead of authored motion data. The
// camera entity (AutoMotionCam, kind 7) is passive: its eye, target, up and field of view are written from
// outside each frame. A shot (AutoMotionCamBase) holds key arrays and a time window and computes the values
// for a time; the connecting shot (AutoMotionCamRotateConnect) carries the view from the camera current at
// its set-up to the free camera, easing in and out and keeping clear of the player's body.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

class AutoMotionCam : public CCameraBase {
public:
    AutoMotionCam() { m_kind = kCameraKindAutoMotion; }
    void Update() override {}
};

// What a shot is set up for: a position, a heading and a height.
struct AutoMotionSubject {
    float position[4];
    int32_t heading;
    float height;
    uint8_t reserved[8];
};
static_assert(sizeof(AutoMotionSubject) == 32, "one 32-byte record per fighter slot");

class AutoMotionCamBase {
public:
    AutoMotionCamBase() = default;
    virtual void Update(int32_t time) = 0;
    virtual void Setup(const AutoMotionSubject* subjects, int32_t start, int32_t duration) = 0;
    virtual ~AutoMotionCamBase();
    AutoMotionCamBase(const AutoMotionCamBase&) = delete;
    AutoMotionCamBase& operator=(const AutoMotionCamBase&) = delete;

    bool IsInWindow(int32_t time) const { return m_start <= time && time < m_start + m_duration; }

    const float* GetEye() const { return m_eye; }
    const float* GetTarget() const { return m_target; }
    const float* GetUp() const { return m_up; }
    float GetFov() const { return m_fov; }
    int32_t GetStart() const { return m_start; }
    int32_t GetDuration() const { return m_duration; }
    void SetEye(const float* p);
    void SetTarget(const float* p);
    void SetUp(const float* p);
    void SetFov(float fov) { m_fov = fov; }
    void SetStart(int32_t start) { m_start = start; }
    void SetDuration(int32_t duration) { m_duration = duration; }

    // Key arrays: allocate(n) frees the previous array first; n <= 0 leaves it empty. Key i beyond the count
    // is null.
    void AllocEyeKeys(int32_t n);
    void AllocTargetKeys(int32_t n);
    void AllocUpKeys(int32_t n);
    void AllocFovKeys(int32_t n);
    void FreeEyeKeys();
    void FreeTargetKeys();
    void FreeUpKeys();
    void FreeFovKeys();
    float* EyeKey(int32_t i) const { return i >= 0 && i < m_eyeCount ? m_eyeKeys + 4 * i : nullptr; }
    float* TargetKey(int32_t i) const { return i >= 0 && i < m_targetCount ? m_targetKeys + 4 * i : nullptr; }
    float* UpKey(int32_t i) const { return i >= 0 && i < m_upCount ? m_upKeys + 4 * i : nullptr; }
    float* FovKey(int32_t i) const { return i >= 0 && i < m_fovCount ? m_fovKeys + i : nullptr; }
    int32_t EyeKeyCount() const { return m_eyeCount; }
    int32_t TargetKeyCount() const { return m_targetCount; }
    int32_t UpKeyCount() const { return m_upCount; }
    int32_t FovKeyCount() const { return m_fovCount; }

protected:
    int32_t m_duration = 0;
    int32_t m_start = 0;
    float m_eye[4] = {};
    float m_target[4] = {};
    float m_up[4] = {};
    float m_fov = 0.0f;
    float* m_eyeKeys = nullptr;
    int32_t m_eyeCount = 0;
    float* m_targetKeys = nullptr;
    int32_t m_targetCount = 0;
    float* m_upKeys = nullptr;
    int32_t m_upCount = 0;
    float* m_fovKeys = nullptr;
    int32_t m_fovCount = 0;
};

// The connecting shot: from the camera current at set-up (key 0) to the free camera (key 1).
class AutoMotionCamRotateConnect : public AutoMotionCamBase {
public:
    void Update(int32_t time) override;
    void Setup(const AutoMotionSubject* subjects, int32_t start, int32_t duration) override;
    // 1 when set-up found a free camera (without one the keys 1 stay zero and the shot must not play).
    int32_t HasGoal() const { return m_hasGoal; }

private:
    int32_t m_hasGoal = 0;
};
