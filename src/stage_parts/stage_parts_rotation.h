// Rotating objects (part type "RotationObj"): copies of a mesh that spin about their vertical axis at a
// speed the record gives in degrees per second, each starting at a random angle.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

constexpr int32_t kRotationObjDefaultSpeed = 96;  // 16-bit angle units a frame without a speed parameter
constexpr int32_t kRotationObjWrap = 65535;       // the angle wraps by this, not by a full 0x10000

class CStagePartsRotationObjModel : public CStagePartsSimpleDrawModel {
public:
    // Placement of point `index`, a random start angle and the speed from parameter 0.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    void Update() override;
    // Spin about Y, then the point's rotation, at the point's position; then the visibility test.
    void ClipSetup() override;

    int32_t m_angle = 0;
    int32_t m_speed = kRotationObjDefaultSpeed;
};

class CStagePartsRotationObj : public CStagePartsBase<CStagePartsRotationObjModel> {};

// The angular speed of a speed parameter in degrees per second: P0 × 65535 / 21600, in 64 bits so that
// no parameter value overflows (the result is cut to 32 bits as the angle arithmetic uses it).
int32_t RotationObjSpeedFromDegrees(int32_t degreesPerSecond);
