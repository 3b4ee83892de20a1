// The table camera. Minimal for now: it holds the view the frame shows (0 seated, 1 overhead); where it looks
// is filled in with the table camera itself.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace mng_mahjong {
class CMahjongCamera : public CCameraBase {
public:
    // Minimal for now: the view stays where the camera was placed.
    void Update() override {}
    int32_t viewIndex = 0;
};
}  // namespace mng_mahjong
