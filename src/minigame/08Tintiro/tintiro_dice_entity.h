// The table's dice entities, the dice models they can wear and the table's camera.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/entity/entity.h"
#include "src/stage_parts/stage_parts_dice.h"

// Which of the three dice models a die wears.
enum class TintiroDiceModel : int32_t { kOrdinary = 0, kTripleOnes = 1, kFourFiveSix = 2 };

// One die of the bowl as a world entity, drawn through its stage-part geometry and four render nodes.
class CDiceEntity final : public Entity {
public:
    CDiceEntity() { geometry = AttachDiceGeometry(this, nullptr); }
    ~CDiceEntity() override {
        ReleaseAttachments();
        geometry = nullptr;
    }
    CDiceEntity(const CDiceEntity&) = delete;
    CDiceEntity& operator=(const CDiceEntity&) = delete;

    CStagePartsDiceGeometry* geometry = nullptr;
    TintiroDiceModel model = TintiroDiceModel::kOrdinary;
    // The die wears `m`, drawn with `mesh` (null: the die draws nothing but its caster bound).
    void SetModel(TintiroDiceModel m, IStagePartMesh* mesh = nullptr) {
        model = m;
        geometry->m_model = mesh;
    }
    // The entity's own place in the world (where it is parked while the throws load, and where it lands).
    void MoveTo(float x, float y, float z) { SetPosition(EntityVec4{x, y, z, 1.0f}); }
    // The geometry's place and world matrix (row-major, translation in the last row).
    void SetPose(const float world[16], const float pos[4]) {
        for (int32_t i = 0; i < 16; ++i) geometry->m_world[i / 4][i % 4] = world[i];
        geometry->SetPosition(EntityVec4{pos[0], pos[1], pos[2], pos[3]});
    }
    bool Shown() const { return geometry->m_shown != 0; }
    void SetShown(bool shown) { geometry->m_shown = shown ? 1 : 0; }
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
