// The quiz camera: the shots of the round start, the questions, the round result and the final.
// Minimal for now: the match registers it with the camera manager and switches to it, but it keeps only the
// last shot asked for and never moves.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace mng_quelbo {

class CQuelboCamera final : public CCameraBase {
public:
    void Update() override {}
    bool IsReady() const { return true; }
    // The shot and its arguments (the question shot's later-question flag; the round result's focus
    // contestant, model kind and reaction band).
    void Shot(int32_t shot, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
        LastShot = shot;
        ShotArgs[0] = a;
        ShotArgs[1] = b;
        ShotArgs[2] = c;
    }
    int32_t LastShot = -1;
    int32_t ShotArgs[3] = {};
};

}  // namespace mng_quelbo
