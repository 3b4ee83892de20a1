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

// The camera updates stand still in this game mode.
constexpr uint32_t kShooting2FrozenGameMode = 19;
bool Shooting2CamerasFrozen();

class MGShooting2CamBase : public CCameraBase {
public:
    MGShooting2CamBase() { SetFov(0.87266463f); }
    ~MGShooting2CamBase() override = default;
    void Update() override {}
    // Takes the pose, up axis, velocities and field of view the history recorded, and stores the look-at
    // matrix.
    void SetUpFromHistory();
    void StoreLookAt();

    int32_t m_id = -1;
    float m_eyeVelocity[4] = {};
    float m_targetVelocity[4] = {};
};

struct MGShooting2CamGameParams {
    float fov = 0.87266463f;
    float height = -0.56568545f;  // y of the viewing direction before it is normalised
};

// The play camera: a fixed viewing direction, the player framed off-centre away from the enemy, backing
// off until the enemy's formation fits the view.
class MGShooting2CamGame final : public MGShooting2CamBase {
public:
    static MGShooting2CamGame* Start(const MGShooting2CamGameParams* params);
    // Turns the camera for a new level, looking against the drift.
    static void Reaim(MGShooting2CamGame* camera, const MGShooting2CamGameParams* params);
    static void Frame(const MGShooting2CamGame* camera, float* eye, float* target, const float* up,
                      const float* projection);
    void Update() override;
    void SetUp(float fov, float height);

    float m_direction[4] = {};

private:
    void Aim(float fov);
};

// The play camera's aim at the start of level L (from 0): the field of view widens from 50 degrees at a
// stage's first level to 70 at its last (stages of 20, 30 and 50 levels), the direction rises with L.
MGShooting2CamGameParams MGShooting2LevelStartParams(int32_t level);

// Blends from the previous shot's pose, motion and field of view onto a destination camera.
class MGShooting2CamLerp final : public MGShooting2CamBase {
public:
    static MGShooting2CamLerp* Start(CCameraBase* destination, float frames);
    void Update() override;

    float m_framesLeft = 0.0f;
    CCameraBase* m_destination = nullptr;
};

struct MGShooting2CamPlayer2EnemyParams {
    float rollFactor = 1.0f;
    float rollTarget = 0.9f;
    float rollFrames = 60.0f;
};

// Looks past the player at the enemy, handing over from the previous shot's motion over 15 frames.
class MGShooting2CamPlayer2Enemy final : public MGShooting2CamBase {
public:
    static MGShooting2CamPlayer2Enemy* Start(const MGShooting2CamPlayer2EnemyParams* params);
    // The centre of the focused enemy's cube (or the first enemy's); false with a zero vector without one.
    static bool GetEnemyCentre(float* out);
    void Update() override;

    int32_t m_blendFrames = 0;
    float m_rollFactor = 0.0f;
    float m_rollTarget = 0.0f;
    float m_rollFrames = 0.0f;
};

// Orbits its look-at point at a distance, looking at the player; variant 2 sinks and zooms in steps.
class MGShooting2CamPlayer final : public MGShooting2CamBase {
public:
    static MGShooting2CamPlayer* Start(int32_t variant);
    void Update() override;
    // The zoom step's field of view for a circle of radius 1 around q (view space).
    static float ZoomTarget(const float* q);

    float m_orbitRate = 0.0f;
    float m_rollRate = 0.0f;
    float m_driftCoupling = 0.0f;
    float m_distance = 0.0f;
    int32_t m_zoomMode = 0;
    float m_orbitAxis[4] = {};
    float m_push[4] = {};
};

}  // namespace MGShooting
