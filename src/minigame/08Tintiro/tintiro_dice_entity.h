// The table's dice entities, the dice models they can wear and the table's camera.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/entity/entity.h"

// Which of the three dice models a die wears.
enum class TintiroDiceModel : int32_t { kOrdinary = 0, kTripleOnes = 1, kFourFiveSix = 2 };

// What the die's geometry draws: its model where the playback put it, while it is shown.
struct TintiroDiceGeometry {
    TintiroDiceModel model = TintiroDiceModel::kOrdinary;
    float position[4] = {};
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t shown = 1;
};

// One die of the bowl as a world entity.
class CDiceEntity final : public Entity {
public:
    // minimal for now: the die keeps its geometry's state; the stage-part draw nodes that draw it in the
    // shadow, depth and lit passes come with the stage-part render family.
    TintiroDiceGeometry geometry;
    TintiroDiceModel model = TintiroDiceModel::kOrdinary;
    float position[3] = {};
    void SetModel(TintiroDiceModel m) { model = geometry.model = m; }
    // The entity's own place (where it is parked while the throws load).
    void MoveTo(float x, float y, float z) {
        position[0] = x;
        position[1] = y;
        position[2] = z;
    }
    // The geometry's place and world matrix (row-major, translation in the last row).
    void SetPose(const float world[16], const float pos[4]) {
        for (int32_t i = 0; i < 16; ++i) geometry.world[i] = world[i];
        for (int32_t i = 0; i < 4; ++i) geometry.position[i] = pos[i];
    }
};

// The camera over the bowl: a rest view that can slowly circle the bowl.
class CCameraTintiro final : public CCameraBase {
public:
    float distance = 6.0f;
    int32_t yawSpeed = 0;
    int32_t pitch = 0;
    int32_t yawLimit = 0;
    int32_t pitchLimit = 0;
    int32_t distanceLimit = 0;
    int32_t yawStep = 0;
    int32_t pitchStep = 0;
    float distanceStep = 0.0f;

    // Eye (0, 4.9, -2) on the origin, orbit still.
    void ResetView();
    void SetYawSpeed(int32_t speed) { yawSpeed = speed; }
    // Adds the yaw step to the yaw speed, stopped at the yaw limit in the step's direction.
    void StepYaw();
    // Turns the eye about the vertical axis through the origin by the yaw speed.
    void Update() override;
    void SetEyeTo(const float* p) { SetEye(p); }
    void SetTargetTo(const float* p) { SetTarget(p); }
    void SetUpTo(float x, float y, float z) {
        m_up[0] = x;
        m_up[1] = y;
        m_up[2] = z;
    }
    const float* Up() const { return m_up; }
};
