// The table's dice entities, the dice models they can wear and the table's camera.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/entity/entity.h"

// Which of the three dice models a die wears.
enum class TintiroDiceModel : int32_t { kOrdinary = 0, kTripleOnes = 1, kFourFiveSix = 2 };

// One die of the bowl as a world entity.
class CDiceEntity final : public Entity {
public:
    // minimal for now: the die's model and position; its mesh, drawing and playback come with the dice entities.
    TintiroDiceModel model = TintiroDiceModel::kOrdinary;
    float position[3] = {};
    void SetModel(TintiroDiceModel m) { model = m; }
    void MoveTo(float x, float y, float z) {
        position[0] = x;
        position[1] = y;
        position[2] = z;
    }
};

// The camera over the bowl.
class CCameraTintiro final : public CCameraBase {
public:
    // minimal for now: the camera holds still; its framings come with the dice entities and camera.
    void Update() override {}
};
