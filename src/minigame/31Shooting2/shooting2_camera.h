// The second gallery's camera history: every new shot camera starts from the pose, motion and field of
// view the history sampled from the camera in use.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace MGShooting {

struct MGShooting2CamSample {
    float time = 0.0f;
    float fov = 0.0f;
    float eye[4];
    float target[4];
    float view[16];
    float projection[16];
};

class MGShooting2CamHistory {
public:
    // Every vector and matrix element starts at the most negative float; Reset overwrites them before use.
    MGShooting2CamHistory();
    ~MGShooting2CamHistory();
    MGShooting2CamHistory(const MGShooting2CamHistory&) = delete;
    MGShooting2CamHistory& operator=(const MGShooting2CamHistory&) = delete;
    static MGShooting2CamHistory* Instance();
    void ClearInstance();

    static void Record(MGShooting2CamSample& entry, const CCameraBase* camera, float time);
    void Reset();
    // After a cut the history starts again from the new camera, standing still.
    void Update(float dt);
    // Per unit of the history's clock; zero when the two samples are no time apart (a time scale of 0).
    void GetEyeVelocity(float* out) const;
    void GetTargetVelocity(float* out) const;
    const MGShooting2CamSample& Latest() const { return m_entries[m_latest]; }
    float RecordedFov() const { return Latest().fov; }

    float m_clock = 0.0f;
    int32_t m_latest = 0;
    MGShooting2CamSample m_entries[2];

private:
    void Velocity(int32_t which, float* out) const;
};

// Asks the camera manager to remove a camera (nothing for null).
void RemoveShooting2Camera(CCameraBase* camera);

}  // namespace MGShooting
