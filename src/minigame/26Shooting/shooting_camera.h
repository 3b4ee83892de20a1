// The gallery's cameras. Every shot is a new camera that starts from the pose and motion of the one
// before, which the camera history samples every frame; the owner of a shot removes the previous camera.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace MGShooting {

struct MGShootingCamSample {
    float time = 0.0f;
    float eye[4] = {};
    float target[4] = {};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class MGShootingCamHistory {
public:
    MGShootingCamHistory();
    ~MGShootingCamHistory();
    MGShootingCamHistory(const MGShootingCamHistory&) = delete;
    MGShootingCamHistory& operator=(const MGShootingCamHistory&) = delete;
    static MGShootingCamHistory* Instance();
    void ClearInstance();

    static void Record(MGShootingCamSample& entry, const CCameraBase* camera, float time);
    void Reset();
    void Update(float dt);
    // Per unit of the history's clock; zero when the two samples are no time apart (a time scale of 0).
    void GetEyeVelocity(float* out) const;
    void GetTargetVelocity(float* out) const;
    const MGShootingCamSample& Latest() const { return m_entries[m_latest]; }

    float m_clock = 0.0f;
    int32_t m_latest = 0;
    MGShootingCamSample m_entries[2];

private:
    void Velocity(const float* (*pick)(const MGShootingCamSample&), float* out) const;
};

class MGShootingCamBase : public CCameraBase {
public:
    ~MGShootingCamBase() override = default;
    void Update() override {}
    // Takes the pose, up axis and velocities the history recorded, and stores the look-at matrix.
    void SetUpFromHistory();
    void StoreLookAt();
    // Poses the camera behind an object (its matrix: right, up, forward, position rows) as seen through a
    // reference view: two units to the right of it and eight behind, the eye at least at height 1.
    void PlaceBehind(const float* objectMatrix, const float* referenceView);

    int32_t m_id = -1;
    float m_eyeVelocity[4] = {};
    float m_targetVelocity[4] = {};
};

struct MGShootingCamEnemyParams {
    int32_t aimMode = 0;
    float aimBlend = 0.0f;
    int32_t motionMode = 0;
    float rollRate = 0.0f;
};

class MGShootingCamEnemy final : public MGShootingCamBase {
public:
    static MGShootingCamEnemy* Start(const MGShootingCamEnemyParams* params);
    void Update() override;
    MGShootingCamEnemyParams m_params;
    float m_eyeOffset[4] = {};
};

// Blends from the previous shot's pose and motion onto a destination camera over a number of frames,
// then copies the destination every frame.
class MGShootingCamLerp final : public MGShootingCamBase {
public:
    static MGShootingCamLerp* Start(CCameraBase* destination, float frames);
    void Update() override;
    float m_framesLeft = 0.0f;
    CCameraBase* m_destination = nullptr;
};

// The play camera: follows the player from behind and to the right for the whole game.
class MGShootingCamGame final : public MGShootingCamBase {
public:
    MGShootingCamGame();
    // From the player's world matrix (right, up, forward, position rows).
    static MGShootingCamGame* Start(const float* worldMatrix);
    void Update() override { Follow(); }
    void Follow();
};

// Orbits the look-at point, easing its distance toward 8 and its look-at toward the player.
class MGShootingCamPlayer final : public MGShootingCamBase {
public:
    static MGShootingCamPlayer* Start(int32_t variant);
    void Update() override;
    int32_t m_variant = 0;
    float m_orbitRate = 0.0f;
    float m_rollRate = 0.0f;
    float m_driftCoupling = 0.0f;
    float m_orbitAxis[4] = {};
};

// Opens on the sun with a narrow view that widens to 50 degrees over 180 frames while the gaze sinks to
// the sun's mirror image below the horizon.
class MGShootingCamTitle final : public MGShootingCamBase {
public:
    static MGShootingCamTitle* Start();
    void Update() override;
    void GetGazeDirection(float* out) const;
    uint32_t m_framesLeft = 180;
};

// The camera updates stand still in this game mode.
constexpr uint32_t kShootingFrozenGameMode = 19;
bool ShootingCamerasFrozen();
// The 4x4 turn by `angle` radians about the unit `axis` (right-hand rule), rows 0-2 the turned basis vectors
// for row vectors, row 3 (0, 0, 0, 1); the axis is taken as given.
void MakeAxisRotation(const float* axis, float angle, float* out);

// The roll rate of a level (0-based).
float ShootingRollRate(int32_t level);

// Asks the camera manager to remove a camera (nothing for null).
void RemoveShootingCamera(CCameraBase* camera);

}  // namespace MGShooting
