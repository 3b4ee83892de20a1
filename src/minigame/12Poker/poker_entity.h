// The poker table's 3-D objects: the card entity that draws one card's face mesh with the matrix its card
// builds, and the poker camera with its shots.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/entity/entity.h"

namespace mng_poker {

// One card's drawable. minimal for now: it keeps what the card hands it each frame (matrix, position,
// visibility); its geometry and draw come with the card entities.
class CPKEntityCard : public Entity {
public:
    explicit CPKEntityCard(int32_t meshId) : meshId(meshId) {}

    void SetFrame(const float matrix[16], const float position[4], int32_t visible);

    int32_t meshId = 0;
    float world[16] = {};
    float position[4] = {};
    int32_t visible = 0;
};

// The poker camera. minimal for now: the shots and the per-frame update come with the poker camera.
class CPKCamera : public CCameraBase {
public:
    void Update() override { ++updates; }
    void SetShot(int32_t shot) { this->shot = shot; }

    int32_t shot = 0;
    int32_t updates = 0;
};

}  // namespace mng_poker
